"""quillet: the measurement mathematics of oscilloscope and spectrum display
panels, called through the module's gateway.

    >>> import numpy as np, quillet
    >>> quillet.statistics([3.0, 4.0]).mean
    3.5
    >>> p = quillet.find_peaks(np.array([0.0, 2.0, 0.0, 3.0, 0.0]))
    >>> p.indices.tolist(), p.values.tolist()
    ([1, 3], [2.0, 3.0])
    >>> y_max, y_min = quillet.call("Statistics", [0.0, 1.0], [3.0, 4.0], nargout=2)

``statistics`` and ``find_peaks`` take the signal first and their options by
name, return named results and 0-based indices; ``call`` reaches every entry
point by name exactly as the gateway takes it (see ``entry_points()``).
Failed calls raise ``QuilletError``; Ctrl-C ends a call with
``KeyboardInterrupt``.
"""

from types import BuiltinFunctionType as _BuiltinFunctionType

from . import _signatures
from ._errors import FileWarning, PeakPropertyWarning, QuilletError
from ._core import __version__, call, entry_points, release_kept_memory, find_peaks, statistics
from ._core import peak_prominences, peak_widths
from ._results import LineStatistics, PeakProminences, Peaks, PeakWidths
from ._core import a_weighting, band_distortion, distortion_figures, harmonic_distortion, imod_distortion, two_tone_figures
from ._distortion_results import BandDistortion, DistortionFigures, Harmonics, Intermodulation, TwoToneFigures
from ._core import acpr, channel_power, noise_bandwidth, obw, spectrum
from ._spectral import Acpr, ChannelPower, OccupiedBandwidth, Spectrum
from ._core import bilevel_metrics
from ._bilevel import BilevelMetrics, Cycles, Line, Transitions
from ._core import combine_statistics
from ._core import readout_units, unit_symbol
from ._readout_statistics import ReadoutStatistics
from ._core import jitter
from ._jitter import Jitter, JitterFigures
from ._core import skew
from ._skew import Skew
from . import plot
from ._core import read_columns
from ._columns import ColumnsFile

__all__ = [
    "__version__", "FileWarning", "QuilletError", "call", "entry_points", "release_kept_memory",
    "LineStatistics", "Peaks", "statistics", "find_peaks",
    "PeakProminences", "PeakWidths", "PeakPropertyWarning", "peak_prominences", "peak_widths",
    "Harmonics", "Intermodulation", "DistortionFigures", "harmonic_distortion", "imod_distortion", "distortion_figures",
    "BandDistortion", "band_distortion", "a_weighting", "TwoToneFigures", "two_tone_figures",
    "ChannelPower", "OccupiedBandwidth", "Acpr", "Spectrum", "channel_power", "obw", "acpr", "spectrum", "noise_bandwidth",
    "BilevelMetrics", "Transitions", "Line", "bilevel_metrics", "plot",
    "Cycles", "ReadoutStatistics", "combine_statistics", "Jitter", "JitterFigures", "jitter",
    "Skew", "skew", "readout_units", "unit_symbol",
    "ColumnsFile", "read_columns",
]

# The functions of _core, typed: inspect.signature and help() show their
# arguments, types and defaults.
for _name in __all__:
    if isinstance(globals()[_name], _BuiltinFunctionType):
        globals()[_name] = _signatures.typed(globals()[_name])
del _name
