"""quillet.bilevel_metrics: the per-cycle table, the statistics of each mean
readout, and combine_statistics across records."""

import math

import numpy as np
import pytest

import quillet


def clock(edges, n, width=4.0):
    """Levels 0 and 1, linear edges `width` samples wide with middle crossings
    at `edges` (rising first), t = 0, 1, 2, ..."""
    i = np.arange(n, dtype=float)[:, None]
    ramps = np.clip((i - np.asarray(edges)[None, :]) / width + 0.5, 0, 1)
    signs = np.where(np.arange(len(edges)) % 2 == 0, 1.0, -1.0)
    return ramps @ signs


def wandering_edges(count, seed):
    rng = np.random.default_rng(seed)
    return 20.25 + np.cumsum(np.r_[0, rng.uniform(40, 60, count - 1)])


def test_cycles_make_a_data_frame_as_they_are():
    pd = pytest.importorskip("pandas")
    r = quillet.bilevel_metrics(clock([10.5, 40.5, 110.5, 150.5, 230.5], 260), state_levels=(0, 1), cycles=True)
    frame = pd.DataFrame(r.cycles._asdict())
    assert list(frame.columns) == ["polarity", "start_times", "periods", "positive_pulse_widths",
                                   "negative_pulse_widths", "positive_duty_cycles", "negative_duty_cycles"]
    assert frame["periods"].tolist() == [100, 120]
    assert frame["positive_pulse_widths"].tolist() == [30, 40]
    assert frame["negative_pulse_widths"].tolist() == [70, 80]
    assert frame["positive_duty_cycles"].tolist() == [30, 40 / 120 * 100]
    assert frame["negative_duty_cycles"].iloc[0] == 70 / 110 * 100 and math.isnan(frame["negative_duty_cycles"].iloc[1])
    # Without cycles=True the table is empty and has no cycle statistics.
    off = quillet.bilevel_metrics(clock([10.5, 40.5], 60), state_levels=(0, 1))
    assert off.cycles.start_times.shape == (0,)
    assert list(off.statistics) == ["rise_time", "rise_slew_rate", "fall_time", "fall_slew_rate"]


COUNTS = {"rise_time": "rising_count", "fall_slew_rate": "falling_count",
          "positive_pulse_width": "positive_pulse_count", "negative_pulse_width": "negative_pulse_count"}


@pytest.mark.parametrize("options", [
    {}, dict(x_lim=(70e-9, 1200e-9)), dict(aberrations=True), dict(aberrations=True, x_lim=(300e-9, 900e-9)),
])
def test_means_are_the_readouts_bit_for_bit(options):
    x = clock(wandering_edges(30, 3), 1500) + 0.02 * np.sin(0.9 * np.arange(1500))
    r = quillet.bilevel_metrics(x, 1e-9, state_levels=(0, 1), cycles=True, seek_duration=20e-9, lines=True,
                                **options)
    assert len(r.statistics) == (18 if options.get("aberrations") else 10)
    for name, s in r.statistics.items():
        assert isinstance(s, quillet.ReadoutStatistics) and type(s.count) is int
        if name != "frequency":
            assert s.mean == getattr(r, name) or (math.isnan(s.mean) and math.isnan(getattr(r, name))), name
    for name, count in COUNTS.items():
        assert r.statistics[name].count == getattr(r, count)
    periods = r.cycles.periods[~np.isnan(r.cycles.periods)]
    period = r.statistics["period"]
    assert (period.count, period.min, period.max) == (len(periods), periods.min(), periods.max())
    assert period.std == pytest.approx(np.std(periods, ddof=1), rel=1e-12)
    assert r.statistics["frequency"].mean == pytest.approx(np.mean(1 / periods), rel=1e-12)
    # The rows hold the very values the entry point averages: their mean,
    # summed in order, is the readout bit for bit.
    for column, readout in (("periods", "period"), ("positive_pulse_widths", "positive_pulse_width"),
                            ("negative_pulse_widths", "negative_pulse_width")):
        values = getattr(r.cycles, column)
        values = values[~np.isnan(values)].tolist()
        assert sum(values) / len(values) == getattr(r, readout), column
    if options.get("aberrations"):
        # An overshoot counts when its maximum lies in the window (the display
        # line keeps every transition but a last one cut short).
        lo, hi = options.get("x_lim", (-math.inf, math.inf))
        at = r.lines["postshoot_maxima"].x
        rising = r.transitions.polarity[:len(at)] > 0
        kept = r.transitions.overshoots[:len(at)][rising & (at >= lo) & (at <= hi)]
        s = r.statistics["rise_overshoot"]
        assert (s.count, s.min, s.max) == (len(kept), kept.min(), kept.max())
        assert s.std == pytest.approx(np.std(kept, ddof=1), rel=1e-9)


def test_records_combine_to_the_statistics_of_all_their_values():
    records = [quillet.bilevel_metrics(clock(wandering_edges(25, seed), 1300), 1e-9, state_levels=(0, 1),
                                       cycles=True) for seed in (1, 2, 3)]
    for name in ("period", "rise_time", "positive_duty_cycle"):
        merged = records[0].statistics[name]
        for r in records[1:]:
            merged = quillet.combine_statistics(merged, r.statistics[name])
        if name == "period":
            values = np.concatenate([r.cycles.periods for r in records])
        elif name == "positive_duty_cycle":
            values = np.concatenate([r.cycles.positive_duty_cycles for r in records])
        else:
            values = np.concatenate([r.transitions.durations[r.transitions.polarity > 0] for r in records])
        values = values[~np.isnan(values)]
        assert merged.count == len(values)
        assert (merged.min, merged.max) == (values.min(), values.max())
        assert merged.mean == pytest.approx(values.mean(), rel=1e-12)
        assert merged.std == pytest.approx(np.std(values, ddof=1), rel=1e-9, abs=1e-12 * abs(values.mean()))


def test_combine_statistics_refuses_what_is_no_statistics():
    s = quillet.ReadoutStatistics(2, 1.0, 0.5, 0.5, 1.5)
    assert quillet.combine_statistics(s, quillet.ReadoutStatistics(0, math.nan, math.nan, math.nan, math.nan)) == s
    with pytest.raises(TypeError, match="b must be a ReadoutStatistics"):
        quillet.combine_statistics(s, (1, 2))
    with pytest.raises(ValueError, match="a.count"):
        quillet.combine_statistics((-1, 0.0, 0.0, 0.0, 0.0), s)
