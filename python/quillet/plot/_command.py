"""``python3 -m quillet plot KIND -- DRAWING.json FILE``: the drawing of the
command line's --plot. The tool hands over what it measured as a JSON
document (numbers that are not finite are the strings "NaN", "Infinity"
and "-Infinity"); nothing is measured here."""

import json
import sys
from types import SimpleNamespace

import numpy as np

from ._files import drawn_into

_SPECIAL = {"NaN": np.nan, "Infinity": np.inf, "-Infinity": -np.inf}


def number(value):
    return _SPECIAL[value] if isinstance(value, str) else float(value)


def numbers(values):
    return np.array([number(v) for v in values], dtype=np.float64)


def _pulse(drawing, out):
    """quillet.plot.bilevel of the tool's result: its readouts and display lines."""
    import quillet

    fields = dict(drawing["result"])
    lines = {name: SimpleNamespace(x=numbers(line["x"]), y=numbers(line["y"]))
             for name, line in fields.pop("lines").items()}
    result = SimpleNamespace(lines=lines, **{name: value if isinstance(value, int) else number(value)
                                             for name, value in fields.items()})
    return quillet.plot.bilevel(result, numbers(drawing["x"]), numbers(drawing["t"]), file=out,
                                title=drawing["title"], names=(drawing["x_name"], drawing["t_name"]),
                                units=(drawing.get("x_unit"), drawing.get("t_unit")))


def _jitter(drawing, out):
    """quillet.plot.jitter of the tool's result: the edges' TIE and period jitter and their figures."""
    import quillet

    fields = drawing["result"]
    figures = {name: SimpleNamespace(count=f["count"], rms=number(f["rms"]), peak_to_peak=number(f["peak_to_peak"]))
               for name, f in fields["figures"].items()}
    result = SimpleNamespace(edge_times=numbers(fields["edge_times"]), tie=numbers(fields["tie"]),
                             period_jitter=numbers(fields["period_jitter"]), figures=figures)
    return quillet.plot.jitter(result, file=out, title=drawing["title"], t_name=drawing["t_name"],
                               t_unit=drawing.get("t_unit"))


def _spectrum(drawing, out):
    from ._spectrum_command import draw

    return draw(drawing, out)


_KINDS = {"pulse": _pulse, "jitter": _jitter, "spectrum": _spectrum}


def main(argv) -> int:
    if len(argv) != 4 or argv[0] not in _KINDS or argv[1] != "--":
        print("usage: python3 -m quillet plot {pulse,jitter,spectrum} -- DRAWING.json FILE", file=sys.stderr)
        return 2
    kind, _, source, out = argv
    with open(source) as f:
        drawing = json.load(f)
    return drawn_into(out, lambda: _KINDS[kind](drawing, out))
