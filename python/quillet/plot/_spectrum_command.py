"""The drawing of the command line's --plot for chanpower, obw, acpr, thd and
imd: a JSON object of "pxx" and "f" and the keywords of quillet.plot.spectrum
that the subcommand marks."""

import numpy as np

from .._distortion_results import BandDistortion, Harmonics, Intermodulation, TwoToneFigures
from .._spectral import OccupiedBandwidth
from ._command import number as _number, numbers as _numbers
from ._spectrum import spectrum


def _record(kind, fields):
    return kind(**{name: _numbers(v) if isinstance(v, list) else _number(v) for name, v in fields.items()})


def _keywords(drawing):
    keywords = {}
    for flag in ("power_spectrum", "db"):
        if flag in drawing:
            keywords[flag] = bool(drawing[flag])
    if "rbw" in drawing:
        keywords["rbw"] = _number(drawing["rbw"])
    if "channel" in drawing:
        keywords["channel"] = tuple(_numbers(drawing["channel"]))
    if "obw" in drawing:
        edges = {name: _number(v) for name, v in drawing["obw"].items()}
        keywords["obw"] = OccupiedBandwidth(np.nan, edges["f_lower"], edges["f_upper"],
                                            edges["f_upper"] - edges["f_lower"])
    if "acpr" in drawing:
        keywords["acpr"] = {name: _numbers(v) if isinstance(v, list) else _number(v)
                            for name, v in drawing["acpr"].items()}
    if "harmonics" in drawing:
        keywords["harmonics"] = _record(Harmonics, drawing["harmonics"])
    if "intermodulation" in drawing:
        keywords["intermodulation"] = _record(Intermodulation, drawing["intermodulation"])
    if "band_distortion" in drawing:
        fields = dict(drawing["band_distortion"])
        band = tuple(_numbers(fields.pop("band")))
        keywords["band_distortion"] = BandDistortion(band=band, **{k: _number(v) for k, v in fields.items()})
    for unit in ("f_unit", "y_unit"):
        if unit in drawing:
            keywords[unit] = drawing[unit]
    if "weighting" in drawing:
        keywords["weighting"] = drawing["weighting"]
    if "two_tone" in drawing:
        fields = dict(drawing["two_tone"])
        tones = _record(Intermodulation, fields.pop("tones"))
        keywords["two_tone"] = TwoToneFigures(tones=tones, **{k: _numbers(v) if isinstance(v, list) else _number(v)
                                                               for k, v in fields.items()})
    return keywords


def draw(drawing, out):
    return spectrum(_numbers(drawing["pxx"]), _numbers(drawing["f"]), file=out, **_keywords(drawing))
