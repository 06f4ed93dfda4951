"""The named results of quillet.bilevel_metrics."""

from typing import Dict, NamedTuple

import numpy as np


class Line(NamedTuple):
    """One display line: instants ``x`` (t units) and levels ``y`` (x units)."""

    x: np.ndarray
    y: np.ndarray


class Transitions(NamedTuple):
    """One element per transition in the whole record, in time order, read
    from its crossing marks."""

    polarity: np.ndarray           #: +1 rising, -1 falling
    lower_cross_times: np.ndarray  #: instant of the lower reference crossing, t units
    mid_cross_times: np.ndarray    #: instant of the middle reference crossing, t units
    upper_cross_times: np.ndarray  #: instant of the upper reference crossing, t units
    durations: np.ndarray          #: last minus first reference crossing, t units
    slew_rates: np.ndarray         #: (upper - lower reference) / (upper - lower crossing), x/t units


class BilevelMetrics(NamedTuple):
    """Readouts of a two-level waveform; counts and means are over the
    transitions whose middle crossing lies in ``x_lim``."""

    lower_level: float     #: lower state level, x units
    upper_level: float     #: upper state level, x units
    amplitude: float       #: upper_level - lower_level, x units (NaN without a transition)
    rising_count: int      #: rising transitions in the window
    rise_time: float       #: mean lower-to-upper reference crossing time, t units
    rise_slew_rate: float  #: mean slew rate of the rising transitions, x/t units
    falling_count: int     #: falling transitions in the window
    fall_time: float       #: mean upper-to-lower reference crossing time, t units
    fall_slew_rate: float  #: mean slew rate of the falling transitions (negative), x/t units
    transitions: Transitions
    lines: Dict[str, Line]  #: display lines by name (empty unless lines=True)
