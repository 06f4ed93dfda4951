"""``python3 -m quillet plot-spectrum MEASUREMENT.json FILE.png``: the drawing
of the command line's --plot for chanpower, obw, acpr, thd and imd. The
measurement is a JSON object of "pxx" and "f" and the keywords of
quillet.plot.spectrum that the subcommand marks; numbers that are not finite
are the strings "NaN", "Infinity" and "-Infinity"."""

import json
import sys

import numpy as np

from .._distortion_results import BandDistortion, Harmonics, Intermodulation, TwoToneFigures
from .._spectral import OccupiedBandwidth
from ._files import drawn_into
from ._spectrum import spectrum

_SPECIAL = {"NaN": np.nan, "Infinity": np.inf, "-Infinity": -np.inf}


def _number(value):
    return _SPECIAL[value] if isinstance(value, str) else float(value)


def _numbers(values):
    return np.array([_number(v) for v in values], dtype=np.float64)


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


def main(argv) -> int:
    if len(argv) != 2:
        print("usage: python3 -m quillet plot-spectrum MEASUREMENT.json FILE.png", file=sys.stderr)
        return 2
    with open(argv[0]) as source:
        drawing = json.load(source)
    return drawn_into(argv[1], lambda: spectrum(_numbers(drawing["pxx"]), _numbers(drawing["f"]), file=argv[1],
                                                **_keywords(drawing)))
