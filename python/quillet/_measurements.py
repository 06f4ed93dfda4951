"""Convenience functions over the entry points."""

import math
from typing import NamedTuple, Tuple

import numpy as np

from ._core import call


class LineStatistics(NamedTuple):
    """The eight results of the Statistics entry point."""

    y_max: float         #: largest y, NaN ignored
    y_min: float         #: smallest y, NaN ignored
    x_at_max: float      #: x at the first position of y_max
    x_at_min: float      #: x at the first position of y_min
    peak_to_peak: float  #: y_max - y_min
    mean: float          #: mean of y (NaN when y holds a NaN)
    median: float        #: median of y (NaN when y holds a NaN)
    rms: float           #: root mean square of y (NaN when y holds a NaN)


def statistics(x, y) -> LineStatistics:
    """Line statistics of ``y``; ``x`` supplies the abscissas of the extremes.

    ``x`` and ``y`` are 1-D (they need not have the same length: ``x`` is read
    only at the positions of the extremes). Raises QuilletError for an empty
    ``y`` or an ``x`` shorter than a position found.
    """
    results = call("Statistics", x, y, nargout=8)
    return LineStatistics(*(float(r[0, 0]) for r in results))


def find_peaks(x, *, min_height: float = -math.inf, threshold: float = 0.0,
               min_distance: float = 1.0, n_peaks: float = math.inf,
               sort: str = "location", zero_based: bool = False) -> Tuple[np.ndarray, np.ndarray]:
    """Peaks of the 1-D signal ``x``: ``(values, locations)`` as 1-D arrays.

    A peak is a local maximum (a flat top counts once, at its first sample)
    strictly higher than ``min_height`` that rises at least ``threshold`` over
    both neighbours; of peaks closer than ``min_distance`` samples the higher
    one stays; at most ``n_peaks`` are kept. +Inf samples are always peaks.
    ``sort="location"`` orders by location, ``sort="descend"`` by height.

    Locations are 1-based sample positions as float64, the way the entry
    point returns them; with ``zero_based=True`` they are 0-based indices
    (an ``np.intp`` array), so that ``x[locations]`` gives the values.
    """
    if sort not in ("location", "descend"):
        raise ValueError(f"sort must be 'location' or 'descend', not {sort!r}")
    signal = np.asarray(x)
    if signal.ndim == 2 and signal.shape[1] == 1:
        signal = signal[:, 0]
    if signal.ndim != 1:
        raise ValueError(f"x must be 1-D, not {signal.ndim}-D")
    # The entry point takes name-value pairs in a fixed order; the names only
    # need their exact lengths, and any order but "descend" is by location.
    values, locations = call(
        "FindPeaks", signal, "SortStr", "descend" if sort == "descend" else "ascend ",
        "Threshold", float(threshold), "MinPeakHeight", float(min_height),
        "MinPeakDistance", float(min_distance), "NPeaks", float(n_peaks), nargout=2)
    values = values.reshape(-1)
    locations = locations.reshape(-1)
    if zero_based:
        return values, (locations - 1).astype(np.intp)
    return values, locations
