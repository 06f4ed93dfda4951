"""quillet.skew: known delays between two clocks with linear edges four
samples wide, each channel's own levels, options named by channel."""

import math

import numpy as np
import pytest

import quillet


def clock(cycles, shift=0.0, high=1.0):
    """100 samples a period, high for 50, rising middle crossings at
    20.25 + shift + 100 k, t = 0, 1, 2, ..."""
    rising = 20.25 + shift + 100.0 * np.arange(cycles)
    knots = np.stack([rising - 2, rising + 2, rising + 48, rising + 52], axis=1).ravel()
    return high * np.interp(np.arange(100 * cycles + 10, dtype=float), knots, np.tile([0.0, 1, 1, 0], cycles))


def test_known_delay_and_phase():
    r = quillet.skew(clock(40), clock(40, 0.3), 1e-9, state_levels=(0, 1))
    assert isinstance(r, quillet.Skew) and isinstance(r.delay, quillet.ReadoutStatistics)
    assert r.delay.count == 40 == len(r.delays)
    assert abs(r.delay.mean - 0.3e-9) < 0.01e-9  # within 1 % of a sample interval
    assert r.delay.mean == pytest.approx(0.3e-9, rel=1e-9)
    np.testing.assert_allclose(r.second_edge_times - r.first_edge_times, r.delays, rtol=0, atol=1e-24)
    assert r.period == pytest.approx(100e-9, rel=1e-12)
    assert r.phase == pytest.approx(0.3 / 100 * 360, rel=1e-9)


def test_each_channel_has_its_levels_and_edges():
    # A 3.3 V second channel timed at its 40 % level: 0.4 samples earlier.
    r = quillet.skew(clock(10), clock(10, 0.3, 3.3), state_levels=(0, 1), second_state_levels=(0, 3.3),
                     second_ref_levels=(10, 40, 90))
    assert r.delay.mean == pytest.approx(-0.1, abs=1e-9)
    # Estimated levels for each channel by default; falling edges of the second.
    f = quillet.skew(clock(10), clock(10, 0.3), second_edges="falling")
    assert f.delays[0] == pytest.approx(50.3, abs=1e-9) and f.delays[4] == pytest.approx(-49.7, abs=1e-9)
    none = quillet.skew(clock(5), np.zeros(510))
    assert none.delays.shape == (0,) and none.delay.count == 0 and math.isnan(none.phase)


@pytest.mark.parametrize("args, options, error, message", [
    ((clock(3), clock(3)[:5]), {}, ValueError, "x2 must have as many elements as x1"),
    ((clock(3), "01"), {}, TypeError, "x2"),
    ((clock(3), clock(3), [0, 1]), {}, ValueError, "t has 2 elements but x1 has 310"),
    ((clock(3), clock(3)), dict(second_ref_levels=(90, 50, 10)), ValueError,
     "second_ref_levels must increase: 90, 50, 10"),
    ((clock(3), clock(3)), dict(second_edges="up"), ValueError, "second_edges"),
    ((clock(3), clock(3)), dict(tolerance=-1), ValueError, "^tolerance"),
])
def test_refusals_name_the_channel(args, options, error, message):
    with pytest.raises(error, match=message):
        quillet.skew(*args, **options)


def test_a_nan_sample_of_the_second_channel_is_named_so():
    x2 = clock(3)
    x2[21] = np.nan
    with pytest.raises(ValueError, match=r"^x2\[21\] is NaN inside the rising transition"):
        quillet.skew(clock(3), x2, state_levels=(0, 1))
