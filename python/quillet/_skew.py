"""The named results of quillet.skew."""

from typing import NamedTuple

import numpy as np

from ._readout_statistics import ReadoutStatistics


class Skew(NamedTuple):
    """Timing between two channels, t units unless said."""

    first_edge_times: np.ndarray   #: the first channel's edges in the window
    second_edge_times: np.ndarray  #: for each, the nearest edge of the second
    delays: np.ndarray             #: second minus first
    delay: ReadoutStatistics       #: of the delays
    period: float                  #: the first channel's mean period
    phase: float                   #: 360 * mean delay / period: the second channel's lag, degrees
