"""quillet.plot.bilevel: a two-level waveform with every display line of its
measurement, the way an oscilloscope's measurement view draws them."""

import math

import numpy as np

from .._core import readout_units
from ._axes import label_axis, quantity_text
from ._files import save

# name -> (colour, line style, marker, legend label)
_LEVELS = {
    "upper_band_top": ("tab:green", ":", None, None),
    "upper_band_bottom": ("tab:green", ":", None, "state bands (tolerance)"),
    "upper_ref": ("tab:orange", "--", None, "reference levels"),
    "mid_ref": ("tab:orange", "--", None, None),
    "lower_ref": ("tab:orange", "--", None, None),
    "lower_band_top": ("tab:green", ":", None, None),
    "lower_band_bottom": ("tab:green", ":", None, None),
}
_MARKS = {
    "lower_crossings": ("tab:orange", "o", "lower reference crossings"),
    "mid_crossings": ("tab:red", "D", "middle reference crossings"),
    "upper_crossings": ("tab:orange", "s", "upper reference crossings"),
    "preshoot_minima": ("tab:purple", "v", "pre-shoot minima"),
    "preshoot_maxima": ("tab:purple", "^", "pre-shoot maxima"),
    "postshoot_minima": ("tab:brown", "v", "post-shoot minima"),
    "postshoot_maxima": ("tab:brown", "^", "post-shoot maxima"),
    "settling_points": ("black", "X", "settling points"),
}
# The readouts shown beside the plot.
_READOUTS = [
    "amplitude", "rise_time", "fall_time", "rise_slew_rate", "fall_slew_rate", "rise_preshoot", "rise_overshoot",
    "rise_undershoot", "rise_settling_time", "fall_preshoot", "fall_overshoot", "fall_undershoot",
    "fall_settling_time", "period", "frequency", "positive_duty_cycle",
]


def _instants(x, t):
    if t is None:
        return np.arange(x.size, dtype=float)
    if np.ndim(t) == 0:
        return np.arange(x.size) * float(t)
    t = np.asarray(t, dtype=float).ravel()
    if t.size != x.size:
        raise ValueError(f"t has {t.size} elements but x has {x.size}")
    return t


def _drawn_span(span, t):
    """The level lines' extent x_lim, an infinite end drawn at the record's
    first or last instant."""
    finite_t = t[np.isfinite(t)]
    if np.isfinite(span).all() or finite_t.size == 0:
        return span
    return np.where(np.isfinite(span), span, np.clip(span, finite_t.min(), finite_t.max()))


def _readout_text(result, units):
    rows = [f"{name} {quantity_text(getattr(result, name), units[name])}"
            for name in _READOUTS if not math.isnan(getattr(result, name))]
    rows.append(f"rising_count {result.rising_count}, falling_count {result.falling_count}")
    return "\n".join(rows)


def bilevel(result, x, t=None, *, ax=None, file=None, title=None, names=("x", "t"), units=(None, None)):
    """Draw the waveform ``x`` over ``t`` (instants, a sample interval, or
    None for 0, 1, 2, ...) with every display line of ``result``, a
    ``quillet.bilevel_metrics(..., lines=True)`` result of the same record:
    the state levels with their tolerance bands, the three reference levels
    (over ``x_lim``; an infinite end at the record's first or last instant), the lower, middle and upper reference crossing of every
    transition, and with ``aberrations=True`` the pre-shoot and post-shoot
    extremes and the settling points; the main readouts (those not NaN) are
    listed beside the plot.

    ``names``: of the samples and the instants, and ``units`` their units
    (None: unknown), label the axes with the units' SI prefixes ("CH1 (V)",
    "t (ns)") and give the readouts' units (quillet.readout_units).
    ``ax``: the matplotlib Axes to draw on; None makes a new Figure (no
    pyplot, so no window opens). ``file``: also save the figure there, under
    exactly that name (the format from its suffix: .png, .svg, .pdf; PNG
    without one). ``title``: the Axes' title.
    Each line is a Line2D whose gid is its name in ``result.lines``; the
    waveform's gid is "waveform". Returns the Axes.

    ValueError when ``result`` has no lines, ``t`` does not fit ``x`` or the
    suffix of ``file`` is no format matplotlib writes; OSError when ``file``
    cannot be written; ImportError when matplotlib is missing.
    """
    if not result.lines:
        raise ValueError("result has no display lines: measure with lines=True")
    x = np.asarray(x, dtype=float).ravel()
    t = _instants(x, t)
    try:
        from matplotlib.figure import Figure
    except ImportError as error:
        raise ImportError("quillet.plot needs matplotlib (Debian's python3-matplotlib)") from error
    if ax is None:
        figure = Figure(figsize=(10, 5), dpi=100)
        ax = figure.add_subplot()
        figure.subplots_adjust(left=0.08, right=0.68, top=0.92, bottom=0.11)
    ax.plot(t, x, color="tab:blue", linewidth=1.2, label="waveform", gid="waveform", zorder=2)

    span = _drawn_span(result.lines["upper_ref"].x, t)
    for level, name in ((result.upper_level, "upper_level"), (result.lower_level, "lower_level")):
        ax.plot(span, [level, level], color="tab:green", linewidth=1.5, gid=name,
                label="state levels" if name == "upper_level" else None, zorder=1)
    for top, bottom in (("upper_band_top", "upper_band_bottom"), ("lower_band_top", "lower_band_bottom")):
        ax.fill_between(span, result.lines[bottom].y, result.lines[top].y, color="tab:green", alpha=0.12,
                        linewidth=0, zorder=0)
    amplitude = result.upper_level - result.lower_level
    for name, (colour, style, _, label) in _LEVELS.items():
        line = result.lines[name]
        ax.plot(span, line.y, color=colour, linestyle=style, linewidth=1, gid=name, label=label, zorder=1)
        if name.endswith("_ref") and amplitude != 0 and np.isfinite(span[-1:]).all() and span.size:
            percent = (line.y[-1] - result.lower_level) / amplitude * 100
            ax.annotate(f"{percent:.3g} %", (span[-1], line.y[-1]), xytext=(3, 0), textcoords="offset points",
                        va="center", fontsize=8, color=colour, annotation_clip=False)
    for name, (colour, marker, label) in _MARKS.items():
        if name in result.lines:
            line = result.lines[name]
            ax.plot(line.x, line.y, linestyle="none", marker=marker, markersize=6, color=colour,
                    markerfacecolor="none" if marker in "os" else colour, gid=name, label=label, zorder=3)

    label_axis(ax.xaxis, names[1], units[1], t)
    label_axis(ax.yaxis, names[0], units[0], x)
    ax.grid(True, color="0.85", linewidth=0.6)
    if title:
        ax.set_title(title)
    ax.legend(loc="upper left", bbox_to_anchor=(1.07, 1.0), fontsize=8, frameon=False)
    readouts = readout_units("pulse", values=units[0] or "x", abscissa=units[1] or "t")
    ax.text(1.08, 0.0, _readout_text(result, readouts), transform=ax.transAxes, va="bottom", ha="left", fontsize=8,
            family="monospace")
    if file is not None:
        save(ax.figure, file)
    return ax
