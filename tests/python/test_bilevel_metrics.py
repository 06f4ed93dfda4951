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


def with_nan(x, *positions):
    x = np.array(x, dtype=float)
    x[list(positions)] = np.nan
    return x


# A pulse of 30 samples (1 from 10 to 19) and a step at 15.
pulse30 = np.where((np.arange(30) >= 10) & (np.arange(30) < 20), 1.0, 0.0)
step30 = np.where(np.arange(30) >= 15, 1.0, 0.0)
NAN_AT_MIDDLE = ", where the waveform crosses the middle reference level 0.5: its crossing instants cannot be measured"
BANDS_15 = ": the state bands (tolerance 15 %) reach beyond it"

# (x, options, exception type, message): each refusal names what the caller
# gave, by its name and as it gave it.
REFUSALS = [
    # A NaN where the waveform crosses the middle reference level.
    (with_nan(pulse30, 9), {}, ValueError,
     "x[9] is NaN inside the rising transition between t = 8 and t = 10" + NAN_AT_MIDDLE),
    (with_nan(pulse30, 10), {}, ValueError,
     "x[10] is NaN inside the rising transition between t = 9 and t = 11" + NAN_AT_MIDDLE),
    (with_nan(pulse30, 19), {}, ValueError,
     "x[19] is NaN inside the falling transition between t = 18 and t = 20" + NAN_AT_MIDDLE),
    (with_nan(pulse30, 20), {}, ValueError,
     "x[20] is NaN inside the falling transition between t = 19 and t = 21" + NAN_AT_MIDDLE),
    (with_nan(step30, 14), {}, ValueError,
     "x[14] is NaN inside the rising transition between t = 13 and t = 15" + NAN_AT_MIDDLE),
    (with_nan(step30, 15), {}, ValueError,
     "x[15] is NaN inside the rising transition between t = 14 and t = 16" + NAN_AT_MIDDLE),
    # The first NaN of the run across which it crosses; the NaN before it is
    # beside the lower reference crossing only.
    ([0, np.nan, 0.3, np.nan, np.nan, 0.7, 1], dict(state_levels=(0, 1)), ValueError,
     "x[3] is NaN inside the rising transition between t = 0 and t = 6"
     + NAN_AT_MIDDLE),
    ([1, 0.7, np.nan, np.nan, np.nan, 0.3, 0], dict(state_levels=(0, 1)), ValueError,
     "x[2] is NaN inside the falling transition between t = 0 and t = 6"
     + NAN_AT_MIDDLE),
    # State bands wider than the reference levels leave.
    (pulse30 + 0.12 * (pulse30 == 0), dict(state_levels=(0, 1), tolerance=15), ValueError,
     "x[9] = 0.12, the last sample in the lower state before the rising transition between t = 9 and "
     "t = 10, already lies past the lower reference level 0.1 (10 %)" + BANDS_15),
    (pulse30 - 0.12 * pulse30, dict(state_levels=(0, 1), tolerance=15), ValueError,
     "x[10] = 0.88, the first sample in the upper state after the rising transition between t = 9 and "
     "t = 10, has not reached the upper reference level 0.9 (90 %)" + BANDS_15),
    ([0.45] + [1] * 7, dict(state_levels=(0, 1), tolerance=60, ref_levels=(50, 60, 70), aberrations=True,
                            seek_duration=3), ValueError,
     "tolerance must be below 50 % with aberrations, not 60 %: a state sample before a transition lies "
     "inside its final band, so no settling instant can be found"),
    ([], {}, ValueError, "x must hold at least one sample when the state levels are estimated"),
    # Ranges out of order.
    (pulse30, dict(ref_levels=(90, 50, 10)), ValueError, "ref_levels must increase: 90, 50, 10"),
    (pulse30, dict(ref_levels=(10, 90, 50)), ValueError, "ref_levels must increase: 10, 90, 50"),
    (pulse30, dict(ref_levels=(10, 50, 50)), ValueError, "ref_levels must increase: 10, 50, 50"),
    (pulse30, dict(state_levels=(3.3, 0)), ValueError, "state_levels must increase: 3.3, 0"),
    (pulse30, dict(state_levels=(1, 1)), ValueError, "state_levels must increase: 1, 1"),
    (pulse30, dict(x_lim=(5e-7, 1e-7)), ValueError, "x_lim must not decrease: 5e-07, 1e-07"),
]


@pytest.mark.parametrize("x, options, error, message", REFUSALS)
def test_refusals_say_what_and_where(x, options, error, message):
    with pytest.raises(error) as caught:
        quillet.bilevel_metrics(x, **options)
    assert type(caught.value) is error and str(caught.value) == message


def gateway_fails(x):
    """Whether the entry point refuses x with the levels estimated and the
    default options of bilevel_metrics."""
    t = np.arange(float(x.size))
    try:
        quillet.call("BilevelMetrics", x, t, True, np.array([[0.0, 0.0]]), 2.0, np.array([[10.0, 50.0, 90.0]]),
                     0.0, np.array([[t[0], t[-1]]]), False, False, True, 15.0, nargout=5)
    except quillet.QuilletError as error:
        assert error.identifier == "QHOST:check:subAssignMismatch"
        return True
    return False


def test_a_nan_fails_exactly_where_the_entry_point_fails_and_is_named():
    # A noisy clock whose edges span a few samples: one NaN at each position
    # in turn. The function refuses the record exactly when the entry point
    # does, and then names that sample; otherwise the readouts are those the
    # entry point gives.
    _, x, _ = clock(0, 1, 40, 3, 0, 0.02, 4, 1, seed=2)
    failing = []
    for i in range(x.size):
        y = with_nan(x, i)
        if gateway_fails(y):
            failing.append(i)
            with pytest.raises(ValueError, match=rf"^x\[{i}\] is NaN inside the (rising|falling) transition"):
                quillet.bilevel_metrics(y)
        else:
            quillet.bilevel_metrics(y)
    assert 7 <= len(failing) < 7 * 3  # one to a few samples at each of the 7 edges


def test_nan_samples_beside_a_crossing_or_away_from_edges_are_no_error():
    # Beside the lower reference crossing: that instant and the rise time are NaN.
    r = quillet.bilevel_metrics([0, np.nan, 0.3, 0.7, 1], state_levels=(0, 1))
    assert r.rising_count == 1 and math.isnan(r.rise_time) and r.transitions.mid_cross_times[0] == 2.5
    # Next to the state samples around an edge: the transition runs over it.
    for i in (8, 11, 18, 21):
        r = quillet.bilevel_metrics(with_nan(pulse30, i))
        assert (r.rising_count, r.falling_count) == (1, 1)


def test_equal_window_ends_count_the_crossing_at_that_instant():
    r = quillet.bilevel_metrics(pulse30, x_lim=(9.5, 9.5))
    assert (r.rising_count, r.falling_count) == (1, 0)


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
