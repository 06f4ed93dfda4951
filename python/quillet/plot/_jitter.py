"""quillet.plot.jitter: the TIE of a clock's edges over time and the
histograms of its TIE and period jitter, each with its rms and peak-to-peak."""

import math

from ._axes import label_axis, quantity_text
from ._files import save


def _figures_text(figures, unit):
    return (f"rms {quantity_text(figures.rms, unit)}\npk-pk {quantity_text(figures.peak_to_peak, unit)}\n"
            f"n {figures.count}")


def _write_figures(ax, figures, unit):
    ax.text(0.99, 0.95, _figures_text(figures, unit), transform=ax.transAxes, ha="right", va="top", fontsize=8,
            family="monospace", bbox=dict(facecolor="white", alpha=0.85, edgecolor="none"))


def jitter(result, *, figure=None, file=None, title=None, bins=50, t_name="t", t_unit=None):
    """Draw a ``quillet.jitter`` result: the TIE trend (each edge's TIE at its
    instant), and the histograms of the TIE and of the period jitter
    (``bins`` bins each), each with its rms and peak-to-peak written on it.

    ``t_name`` and ``t_unit`` (None: unknown) name the instants and their
    unit, which label the axes with its SI prefix ("TIE (ps)").
    ``figure``: the matplotlib Figure to draw on (three Axes are added);
    None makes a new one (no pyplot, so no window opens). ``file``: also save
    it there, under exactly that name (the format from its suffix: .png,
    .svg, .pdf; PNG without one). ``title``: the Figure's title.
    The trend is the Line2D with gid "tie". Returns the Figure.

    ValueError when the suffix of ``file`` is no format matplotlib writes;
    OSError when ``file`` cannot be written; ImportError when matplotlib is
    missing.
    """
    try:
        from matplotlib.figure import Figure
    except ImportError as error:
        raise ImportError("quillet.plot needs matplotlib (Debian's python3-matplotlib)") from error
    if figure is None:
        figure = Figure(figsize=(10, 6), dpi=100)
    trend = figure.add_subplot(2, 1, 1)
    tie_histogram = figure.add_subplot(2, 2, 3)
    period_histogram = figure.add_subplot(2, 2, 4)
    trend.plot(result.edge_times, result.tie, color="tab:blue", linewidth=1, marker=".", markersize=3, gid="tie")
    trend.axhline(0, color="0.6", linewidth=0.8)
    unit = t_unit or "t"
    label_axis(trend.xaxis, t_name, t_unit, result.edge_times)
    label_axis(trend.yaxis, "TIE", unit, result.tie)
    for ax, series, name, label in ((tie_histogram, result.tie, "tie", "TIE"),
                                    (period_histogram, result.period_jitter, "period", "period jitter")):
        finite = series[[not math.isnan(v) for v in series]]
        if finite.size:
            ax.hist(finite, bins=bins, color="tab:blue", alpha=0.8)
        label_axis(ax.xaxis, label, unit, finite)
        ax.set_ylabel("edges" if name == "tie" else "periods")
        _write_figures(ax, result.figures[name], t_unit)
    _write_figures(trend, result.figures["tie"], t_unit)
    for ax in (trend, tie_histogram, period_histogram):
        ax.grid(True, color="0.85", linewidth=0.6)
    if title:
        figure.suptitle(title)
    figure.tight_layout()
    if file is not None:
        save(figure, file)
    return figure
