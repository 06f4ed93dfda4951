"""quillet.bilevel_metrics: readouts by name, per-transition arrays, lines,
options checked by name, and a realistic clock measured back."""

import math

import numpy as np
import pytest

import quillet

pulse = np.array([0.0, 0.0, 1.0, 1.0, 1.0, 0.0, 0.0])


def test_readouts_bit_for_bit_and_named():
    r = quillet.bilevel_metrics(pulse, np.arange(7.0), state_levels=(0, 1))
    assert isinstance(r, quillet.BilevelMetrics)
    assert r[:9] == (0.0, 1.0, 1.0, 1, 0.7999999999999998, 1.0000000000000002, 1, 0.8000000000000007,
                     -0.9999999999999992)
    assert type(r.rising_count) is int and type(r.rise_time) is float
    np.testing.assert_array_equal(r.transitions.polarity, [1, -1])
    np.testing.assert_array_equal(r.transitions.mid_cross_times, [1.5, 4.5])
    np.testing.assert_array_equal(r.transitions.lower_cross_times, [1.1, 4.9])
    np.testing.assert_array_equal(r.transitions.upper_cross_times, [1.9, 4.1])
    np.testing.assert_allclose(r.transitions.durations, [0.8, 0.8], rtol=1e-12)
    np.testing.assert_allclose(r.transitions.slew_rates, [1, -1], rtol=1e-12)
    assert r.lines == {}


def test_time_forms_and_estimated_levels():
    by_index = quillet.bilevel_metrics(pulse)
    by_interval = quillet.bilevel_metrics(pulse, 0.25)
    by_instants = quillet.bilevel_metrics(pulse, np.arange(7) * 0.25)
    assert (by_index.lower_level, by_index.upper_level) == (0.005, 0.995)
    np.testing.assert_array_equal(by_index.transitions.mid_cross_times, [1.5, 4.5])
    np.testing.assert_array_equal(by_interval.transitions.mid_cross_times, [0.375, 1.125])
    assert by_interval[:9] == by_instants[:9]
    # A column works as well as a 1-D array; integers are read as doubles.
    assert quillet.bilevel_metrics(pulse.reshape(-1, 1).astype(int), state_levels=[0, 1])[:9] == \
        quillet.bilevel_metrics(pulse, state_levels=[0, 1])[:9]


def test_window_and_lines():
    r = quillet.bilevel_metrics(pulse, state_levels=(0, 1), x_lim=(2, 6), lines=True)
    assert (r.rising_count, r.falling_count) == (0, 1)
    assert math.isnan(r.rise_time) and r.fall_time == 0.8000000000000007
    assert list(r.lines) == ["upper_band_top", "upper_band_bottom", "upper_ref", "mid_ref", "lower_ref",
                             "lower_band_top", "lower_band_bottom", "lower_crossings", "mid_crossings",
                             "upper_crossings"]
    np.testing.assert_array_equal(r.lines["mid_ref"].x, [2, 6])
    np.testing.assert_array_equal(r.lines["mid_ref"].y, [0.5, 0.5])
    np.testing.assert_array_equal(r.lines["upper_band_top"].y, [1.02, 1.02])
    # Crossing marks cover every transition, not only the window's.
    np.testing.assert_array_equal(r.lines["upper_crossings"].x, [1.9, 4.1])
    np.testing.assert_array_equal(r.lines["upper_crossings"].y, [0.9, 0.9])


def test_no_transition_gives_zero_counts_and_nan_means():
    r = quillet.bilevel_metrics([0.5, 0.5, 0.5], state_levels=(0, 1), lines=True)
    assert (r.rising_count, r.falling_count) == (0, 0)
    assert all(math.isnan(v) for v in (r.amplitude, r.rise_time, r.fall_time, r.rise_slew_rate))
    assert r.transitions.mid_cross_times.shape == (0,)
    assert r.lines["mid_crossings"].x.shape == (0,)


@pytest.mark.parametrize("options, error, name", [
    (dict(tolerance=math.nan), ValueError, "tolerance"),
    (dict(tolerance=-1), ValueError, "tolerance"),
    (dict(tolerance="2"), TypeError, "tolerance"),
    (dict(tolerance=True), TypeError, "tolerance"),
    (dict(state_levels=(0, math.nan)), ValueError, "state_levels"),
    (dict(state_levels=(0, 1, 2)), TypeError, "state_levels"),
    (dict(ref_levels=(10, 90)), TypeError, "ref_levels"),
    (dict(x_lim=(math.nan, 1)), ValueError, "x_lim"),
    (dict(seek_duration=-1), ValueError, "seek_duration"),
    (dict(lines=1), TypeError, "lines"),
])
def test_refused_options_name_themselves(options, error, name):
    with pytest.raises(error, match=name):
        quillet.bilevel_metrics(pulse, **options)


def test_bad_time_and_samples():
    with pytest.raises(ValueError, match="t has 3 elements but x has 7"):
        quillet.bilevel_metrics(pulse, [0, 1, 2])
    for dt in (0.0, -1.0, math.nan):
        with pytest.raises(ValueError, match="^t must be a positive finite number$"):
            quillet.bilevel_metrics(pulse, dt)
    with pytest.raises(TypeError, match="x"):
        quillet.bilevel_metrics("0101")
    with pytest.raises(ValueError, match="x must be 1-D"):
        quillet.bilevel_metrics(np.zeros((2, 3)))


def test_measurement_errors_are_quillet_errors():
    with pytest.raises(quillet.QuilletError) as caught:
        quillet.bilevel_metrics([])
    assert caught.value.identifier == "Vantor:toolbox:vek_min_or_max_varDimZero"
    with pytest.raises(quillet.QuilletError) as caught:
        quillet.bilevel_metrics([0, 0, math.nan, 1, 1], state_levels=(0, 1))
    assert caught.value.identifier == "QHOST:check:subAssignMismatch"


def clock(low, high, period, edge, jitter, noise, cycles, dt, seed):
    """A clock from `low` to `high` with linear edges of 0-100 % duration
    `edge`, each edge displaced by Gaussian jitter and every sample by
    Gaussian noise (both standard deviations). Returns t, x, ideal edge
    instants."""
    rng = np.random.default_rng(seed)
    t = np.arange(int(round(cycles * period / dt))) * dt
    ideal = period / 4 + np.arange(2 * cycles - 1) * (period / 2)
    edges = ideal + rng.normal(0, jitter, ideal.size)
    x = np.full(t.size, float(low))
    for k, e in enumerate(edges):
        step = np.clip((t - e) / edge + 0.5, 0, 1) * (high - low)
        x += step if k % 2 == 0 else -step
    return t, x + rng.normal(0, noise, t.size), ideal


def test_realistic_clock_measured_back():
    # 10 MHz, 0.2 V to 3.3 V, 1 GS/s, 5 ns 10-90 % edges (6.25 ns 0-100 %),
    # 0.2 ns RMS jitter, 5 mV RMS noise, 100 cycles.
    low, high, edge, jitter = 0.2, 3.3, 6.25e-9, 0.2e-9
    t, x, ideal = clock(low, high, 100e-9, edge, jitter, 0.005, 100, 1e-9, seed=3)
    r = quillet.bilevel_metrics(x, t)
    amplitude = high - low
    # Levels: within half a histogram bin plus the noise (1 % of the amplitude).
    assert abs(r.lower_level - low) < 0.01 * amplitude
    assert abs(r.upper_level - high) < 0.01 * amplitude
    assert (r.rising_count, r.falling_count) == (100, 99)
    # 10-90 % time of a linear edge: 0.8 of its full duration, within 3 %.
    assert r.rise_time == pytest.approx(0.8 * edge, rel=0.03)
    assert r.fall_time == pytest.approx(0.8 * edge, rel=0.03)
    assert r.rise_slew_rate == pytest.approx(amplitude / edge, rel=0.03)
    assert r.fall_slew_rate == pytest.approx(-amplitude / edge, rel=0.03)
    # Jitter: the RMS deviation of the middle crossings from the ideal edges,
    # within 15 % for 199 edges.
    deviation = r.transitions.mid_cross_times - ideal
    assert np.std(deviation) == pytest.approx(jitter, rel=0.15)
    assert abs(np.mean(deviation)) < 0.1e-9
    np.testing.assert_array_equal(r.transitions.polarity[:4], [1, -1, 1, -1])


def test_window_of_the_clock_counts_its_own_edges():
    t, x, ideal = clock(0, 1, 100e-9, 5e-9, 0, 0, 20, 1e-9, seed=1)
    r = quillet.bilevel_metrics(x, t, state_levels=(0, 1), x_lim=(ideal[4], ideal[9]))
    assert (r.rising_count, r.falling_count) == (3, 3)


def test_aberrations_by_name_and_per_transition():
    # One rising transition with a pre-shoot of 10 %, an overshoot of 20 %
    # and an undershoot of 5 %; its mirror falls.
    rising = np.array([0, -0.1, 0, 1.2, 0.95, 1, 1, 1, 1, 1])
    r = quillet.bilevel_metrics(rising, state_levels=(0, 1), seek_duration=2, aberrations=True)
    assert (r.rise_preshoot, r.rise_overshoot, r.rise_undershoot, r.rise_settling_time) == \
        (10.0, 19.999999999999996, 5.000000000000004, 2.183333333333334)
    assert math.isnan(r.fall_overshoot) and math.isnan(r.period)
    tr = r.transitions
    assert (tr.preshoots[0], tr.overshoots[0], tr.undershoots[0], tr.settling_times[0]) == r[9:13]
    f = quillet.bilevel_metrics(1 - rising, state_levels=(0, 1), seek_duration=2, aberrations=True, lines=True)
    assert f.fall_preshoot == pytest.approx(10) and f.fall_overshoot == pytest.approx(20)
    assert f.fall_undershoot == pytest.approx(5)
    assert f.transitions.overshoots[0] == f.fall_overshoot
    assert list(f.lines)[10:] == ["preshoot_minima", "preshoot_maxima", "postshoot_minima", "postshoot_maxima",
                                  "settling_points"]
    np.testing.assert_array_equal(f.lines["postshoot_minima"].y, [-0.19999999999999996])
    # Without aberrations the per-transition arrays hold NaN, one per transition.
    off = quillet.bilevel_metrics(rising, state_levels=(0, 1))
    assert off.transitions.overshoots.shape == (1,) and np.isnan(off.transitions.overshoots).all()


def test_cycles_by_name_in_windows():
    clock24 = np.tile([0.0, 0, 0, 0, 1, 1, 1, 1], 3)
    cycle_names = ["period", "frequency", "positive_pulse_count", "positive_pulse_width", "positive_duty_cycle",
                   "negative_pulse_count", "negative_pulse_width", "negative_duty_cycle"]
    whole = quillet.bilevel_metrics(clock24, state_levels=(0, 1), cycles=True)
    assert [getattr(whole, n) for n in cycle_names] == [8.0, 0.125, 2, 4.0, 50.0, 2, 4.0, 50.0]
    assert type(whole.positive_pulse_count) is int
    window = quillet.bilevel_metrics(clock24, state_levels=(0, 1), cycles=True, x_lim=(5, 17))
    values = [getattr(window, n) for n in cycle_names]
    assert values[:3] == [8.0, 0.125, 0] and math.isnan(values[3]) and values[5:] == [1, 4.0, 50.0]
    # Cut after 22 samples with aberrations: the last rise is left out.
    cut = quillet.bilevel_metrics(clock24[:22], state_levels=(0, 1), cycles=True, aberrations=True,
                                  seek_duration=1)
    assert cut.rising_count == 2
    assert [getattr(cut, n) for n in cycle_names] == [8.0, 0.125, 2, 4.0, 50.0, 1, 4.0, 50.0]
    assert math.isnan(cut.transitions.overshoots[-1])
