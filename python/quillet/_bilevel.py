"""The named results of quillet.bilevel_metrics."""

from typing import Dict, NamedTuple

import numpy as np

from ._readout_statistics import ReadoutStatistics


class Line(NamedTuple):
    """One display line: instants ``x`` (t units) and levels ``y`` (x units)."""

    x: np.ndarray
    y: np.ndarray


class Transitions(NamedTuple):
    """One element per transition in the whole record, in time order, read
    from its crossing marks. The aberration arrays are NaN unless
    ``aberrations=True``, and for a last transition whose windows run past
    the record's end."""

    polarity: np.ndarray           #: +1 rising, -1 falling
    lower_cross_times: np.ndarray  #: instant of the lower reference crossing, t units
    mid_cross_times: np.ndarray    #: instant of the middle reference crossing, t units
    upper_cross_times: np.ndarray  #: instant of the upper reference crossing, t units
    durations: np.ndarray          #: last minus first reference crossing, t units
    slew_rates: np.ndarray         #: (upper - lower reference) / (upper - lower crossing), x/t units
    preshoots: np.ndarray          #: before the transition, beyond the state it leaves, %
    overshoots: np.ndarray         #: after it, beyond the state it reaches, %
    undershoots: np.ndarray        #: after it, back short of the state it reaches, %
    settling_times: np.ndarray     #: middle crossing to the last entry into the final band, t units


class Cycles(NamedTuple):
    """One element per cycle of the transitions the cycle readouts count
    (``cycles=True``): a cycle starts at their first middle crossing and at
    every second one after it, as the mean period counts them, and holds a
    positive and a negative pulse. A pulse's duty cycle is its width over the
    time from its crossing to the next crossing of the same direction. NaN
    where the crossings end first. ``pandas.DataFrame(cycles._asdict())``
    makes a table of them."""

    polarity: np.ndarray              #: direction of the crossing that starts it: +1 rising, -1 falling
    start_times: np.ndarray           #: its middle crossing, t units
    periods: np.ndarray               #: to the next crossing of that direction, t units
    positive_pulse_widths: np.ndarray #: rising crossing to the next crossing, t units
    negative_pulse_widths: np.ndarray #: falling crossing to the next crossing, t units
    positive_duty_cycles: np.ndarray  #: %
    negative_duty_cycles: np.ndarray  #: %


class BilevelMetrics(NamedTuple):
    """Readouts of a two-level waveform; counts and means are over the
    transitions whose middle crossing lies in ``x_lim`` (aberrations and
    settling: whose measured point lies there). Percentages are of the
    amplitude."""

    lower_level: float     #: lower state level, x units
    upper_level: float     #: upper state level, x units
    amplitude: float       #: upper_level - lower_level, x units (NaN without a transition)
    rising_count: int      #: rising transitions in the window
    rise_time: float       #: mean lower-to-upper reference crossing time, t units
    rise_slew_rate: float  #: mean slew rate of the rising transitions, x/t units
    falling_count: int     #: falling transitions in the window
    fall_time: float       #: mean upper-to-lower reference crossing time, t units
    fall_slew_rate: float  #: mean slew rate of the falling transitions (negative), x/t units
    rise_preshoot: float       #: dip below the lower level before a rise, % (aberrations=True)
    rise_overshoot: float      #: excursion above the upper level after a rise, %
    rise_undershoot: float     #: dip back below the upper level after a rise, %
    rise_settling_time: float  #: middle crossing to the last entry into the upper band, t units
    fall_preshoot: float       #: bump above the upper level before a fall, %
    fall_overshoot: float      #: excursion below the lower level after a fall, %
    fall_undershoot: float     #: rise back above the lower level after a fall, %
    fall_settling_time: float  #: middle crossing to the last entry into the lower band, t units
    period: float                #: mean time between every second middle crossing, t units (cycles=True)
    frequency: float             #: 1 / period, 1/t units
    positive_pulse_count: int    #: rising crossings followed by another crossing
    positive_pulse_width: float  #: mean rising-to-next-crossing time, t units
    positive_duty_cycle: float   #: mean positive width over its cycle, %
    negative_pulse_count: int    #: falling crossings followed by another crossing
    negative_pulse_width: float  #: mean falling-to-next-crossing time, t units
    negative_duty_cycle: float   #: mean negative width over its cycle, %
    transitions: Transitions
    cycles: Cycles  #: per cycle (empty unless cycles=True)
    #: of each mean readout, by name: over the transitions or cycles it
    #: counts; the mean is the readout (frequency: of each cycle's 1/period)
    statistics: Dict[str, ReadoutStatistics]
    lines: Dict[str, Line]  #: display lines by name (empty unless lines=True)
