"""The named results of the functions by meaning."""

from typing import NamedTuple

import numpy as np


class LineStatistics(NamedTuple):
    """The line statistics of ``y``; units of ``y`` except ``x_at_max`` and ``x_at_min`` (units of ``x``)."""

    y_max: float         #: largest y, NaN ignored (NaN when every y is NaN)
    y_min: float         #: smallest y, NaN ignored
    x_at_max: float      #: x at the first position of y_max
    x_at_min: float      #: x at the first position of y_min
    peak_to_peak: float  #: y_max - y_min
    mean: float          #: sum of y (left to right) / n; NaN when y holds a NaN
    median: float        #: median of y; NaN when y holds a NaN
    rms: float           #: sqrt(sum of y*y / n); NaN when y holds a NaN


class Peaks(NamedTuple):
    """The peaks of a signal ``x``, in the order asked for: ``x[indices] == values``."""

    values: np.ndarray   #: float64, x at each peak (units of x)
    indices: np.ndarray  #: np.intp, 0-based sample indices into x
