"""quillet.plot.jitter: the TIE of a clock's edges over time and the
histograms of its TIE and period jitter, each with its rms and peak-to-peak."""

import math

from ._files import save


def _figures_text(figures):
    return f"rms {figures.rms:.4g}\npk-pk {figures.peak_to_peak:.4g}\nn {figures.count}"


def _write_figures(ax, figures):
    ax.text(0.99, 0.95, _figures_text(figures), transform=ax.transAxes, ha="right", va="top", fontsize=8,
            family="monospace", bbox=dict(facecolor="white", alpha=0.85, edgecolor="none"))


def jitter(result, *, figure=None, file=None, title=None, bins=50):
    """Draw a ``quillet.jitter`` result: the TIE trend (each edge's TIE at its
    instant), and the histograms of the TIE and of the period jitter
    (``bins`` bins each), each with its rms and peak-to-peak written on it.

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
    trend.set_xlabel("t")
    trend.set_ylabel("TIE (t)")
    for ax, series, name, label in ((tie_histogram, result.tie, "tie", "TIE (t)"),
                                    (period_histogram, result.period_jitter, "period", "period jitter (t)")):
        finite = series[[not math.isnan(v) for v in series]]
        if finite.size:
            ax.hist(finite, bins=bins, color="tab:blue", alpha=0.8)
        ax.set_xlabel(label)
        ax.set_ylabel("edges" if name == "tie" else "periods")
        _write_figures(ax, result.figures[name])
    _write_figures(trend, result.figures["tie"])
    for ax in (trend, tie_histogram, period_histogram):
        ax.grid(True, color="0.85", linewidth=0.6)
    if title:
        figure.suptitle(title)
    figure.tight_layout()
    if file is not None:
        save(figure, file)
    return figure
