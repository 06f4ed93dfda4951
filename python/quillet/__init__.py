"""quillet: the measurement mathematics of oscilloscope and spectrum display
panels, called through the module's gateway.

    >>> import numpy as np, quillet
    >>> quillet.statistics(np.array([0.0, 1.0]), np.array([3.0, 4.0])).mean
    3.5
    >>> y_max, y_min = quillet.call("Statistics", [0.0, 1.0], [3.0, 4.0], nargout=2)

``call`` reaches every entry point by name (see ``entry_points()``);
``statistics`` and ``find_peaks`` take their arguments by meaning. Failed
calls raise ``QuilletError``; Ctrl-C ends a call with ``KeyboardInterrupt``.
"""

from ._errors import QuilletError
from ._core import call, entry_points, release_kept_memory
from ._measurements import LineStatistics, find_peaks, statistics

__all__ = [
    "QuilletError", "call", "entry_points", "release_kept_memory", "LineStatistics", "statistics", "find_peaks",
]
