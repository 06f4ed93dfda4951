"""quillet.plot.peaks: a signal with its peaks, and for each the bases, the
prominence and the width line that find_peaks measured."""

from typing import Optional

import numpy as np

from ._spectrum import _figure_and_axes, _vector


def peaks(x, found, *, title: Optional[str] = None, ax=None, file=None):
    """Draw the signal ``x`` (against its sample index) with the peaks of
    ``found`` (the result of ``find_peaks`` on it) marked.

    Where ``find_peaks`` computed them: each peak's bases (triangles), its
    prominence (a vertical line from the peak down to its lowest contour
    line, the higher base) and its width line (a horizontal line at
    ``width_heights`` from ``left_ips`` to ``right_ips``).

    ``ax``: draw into these matplotlib axes; ``file``: write the figure there
    (PNG by the name's extension) with the Agg backend, no window. Returns the
    matplotlib ``Figure``. ImportError when matplotlib is missing.
    """
    x = _vector("x", x)
    indices = np.asarray(found.indices)
    if indices.size and (indices.min() < 0 or indices.max() >= x.size):
        raise ValueError(f"the peaks' indices must be indices of x ({x.size} samples)")
    figure, ax = _figure_and_axes(ax, file)
    ax.plot(np.arange(x.size), x, color="tab:blue", linewidth=1, label="x")
    ax.plot(indices, x[indices], "x", color="tab:red", markersize=7, label="peaks")
    if found.prominences is not None:
        bases = np.concatenate([found.left_bases, found.right_bases])
        ax.plot(bases, x[bases], "^", color="tab:green", markersize=6, label="bases")
        heights = x[indices]
        ax.vlines(indices, heights - found.prominences, heights, color="tab:orange", linewidth=1.2,
                  label="prominence")
    if found.widths is not None:
        ax.hlines(found.width_heights, found.left_ips, found.right_ips, color="tab:purple", linewidth=1.2,
                  label="width")
    ax.set_xlabel("sample index")
    ax.set_ylabel("x")
    if title is not None:
        ax.set_title(title)
    ax.legend(loc="best", fontsize=8)
    ax.grid(True, alpha=0.3)
    if file is not None:
        figure.savefig(file, dpi=110, bbox_inches="tight")
    return figure
