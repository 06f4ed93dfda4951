"""The named results of the functions by meaning."""

from typing import NamedTuple, Optional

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


class _PeakPair(NamedTuple):
    values: np.ndarray   #: float64, x at each peak (units of x)
    indices: np.ndarray  #: np.intp, 0-based sample indices into x


class Peaks(_PeakPair):
    """The peaks of a signal ``x``, in the order asked for: ``x[indices] == values``.

    A pair (values, indices); the properties that find_peaks computed for its
    filters are attributes aligned with them, None when not computed.
    """

    plateau_sizes: Optional[np.ndarray] = None  #: np.intp, the flat top's length in samples
    left_edges: Optional[np.ndarray] = None     #: np.intp, its first sample
    right_edges: Optional[np.ndarray] = None    #: np.intp, its last sample
    prominences: Optional[np.ndarray] = None    #: float64, units of x
    left_bases: Optional[np.ndarray] = None     #: np.intp, index of the left base
    right_bases: Optional[np.ndarray] = None    #: np.intp, index of the right base
    widths: Optional[np.ndarray] = None         #: float64, in samples
    width_heights: Optional[np.ndarray] = None  #: float64, the height of the width line (units of x)
    left_ips: Optional[np.ndarray] = None       #: float64, interpolated left crossing (fractional index)
    right_ips: Optional[np.ndarray] = None      #: float64, interpolated right crossing


class PeakProminences(NamedTuple):
    """The prominences of peaks and their bases, as scipy.signal.peak_prominences returns them."""

    prominences: np.ndarray  #: float64, units of x
    left_bases: np.ndarray   #: np.intp, index of the left base
    right_bases: np.ndarray  #: np.intp, index of the right base


class PeakWidths(NamedTuple):
    """The widths of peaks, as scipy.signal.peak_widths returns them."""

    widths: np.ndarray         #: float64, right_ips - left_ips, in samples
    width_heights: np.ndarray  #: float64, the height of the width line (units of x)
    left_ips: np.ndarray       #: float64, interpolated left crossing (fractional index)
    right_ips: np.ndarray      #: float64, interpolated right crossing
