"""Axis labels of the plots: the quantity's name and its unit with the SI
prefix of its largest value ("t (ns)", "CH1 (V)", "f (MHz)"), the tick
labels in that unit; the data drawn stay as they are."""

import numpy as np

from .._core import _scaled_unit


def quantity_text(value, unit):
    """ "6.754 ns": a value in its unit with the SI prefix it takes, 4 digits."""
    scaled = _scaled_unit(unit, value, 4) if unit else None
    if scaled is None:
        return f"{value:.4g} {unit or ''}".rstrip()
    exponent, prefixed = scaled
    return f"{value / 10.0 ** exponent:.4g} {prefixed}"


def label_axis(axis, name, unit, values):
    """Label a matplotlib Axis (``ax.xaxis``) ``name (unit)``, prefixed for
    ``values``; ``name`` alone without a unit."""
    from matplotlib.ticker import FuncFormatter

    if not unit:
        axis.set_label_text(name)
        return
    finite = np.abs(np.asarray(values, dtype=np.float64))
    finite = finite[np.isfinite(finite)]
    scaled = _scaled_unit(unit, float(finite.max()), 6) if finite.size else None
    if scaled is None:
        axis.set_label_text(f"{name} ({unit})")
        return
    exponent, prefixed = scaled
    if exponent != 0:
        scale = 10.0 ** exponent
        axis.set_major_formatter(FuncFormatter(lambda v, _: f"{v / scale:g}"))
    axis.set_label_text(f"{name} ({prefixed})")
