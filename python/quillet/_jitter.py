"""The named results of quillet.jitter."""

from typing import Dict, NamedTuple

import numpy as np


class JitterFigures(NamedTuple):
    """The spread of one jitter series, t units; NaN values left out."""

    count: int
    mean: float
    rms: float           #: standard deviation about the mean (n - 1)
    peak_to_peak: float  #: max - min
    min: float
    max: float


class Jitter(NamedTuple):
    """Jitter of a clock from the middle crossings of its edges, t units."""

    edge_times: np.ndarray      #: the edges timed, in time order
    polarity: np.ndarray        #: +1 rising, -1 falling, per edge
    ideal_period: float         #: the ideal clock's period (nominal or fitted)
    ideal_phase: float          #: its instant of the first edge
    mean_period: float          #: mean of the periods
    tie: np.ndarray             #: per edge: its instant minus the ideal clock's
    period_jitter: np.ndarray   #: per period: it minus the mean period
    cycle_to_cycle: np.ndarray  #: per pair of adjacent periods: the later minus the earlier
    #: "tie", "period", "cycle_to_cycle", "n_period_2" ... "n_period_<max_n>"
    figures: Dict[str, JitterFigures]
    duty_cycle_distortion: float      #: (mean positive - mean negative pulse width) / 2
    duty_cycle_distortion_pct: float  #: the same, % of the mean period
