"""quillet.jitter: known answers on clocks with linear edges four samples
wide (so that each middle crossing is interpolated exactly), figures of the
series given back, options checked by name."""

import math

import numpy as np
import pytest

import quillet


def clock(rising, falling, n, width=4.0):
    """Levels 0 and 1, t = 0, 1, 2, ...: high from each rising[k] to falling[k]."""
    rising, falling = np.asarray(rising, dtype=float), np.asarray(falling, dtype=float)
    knots = np.stack([rising - width / 2, rising + width / 2, falling - width / 2, falling + width / 2], axis=1)
    levels = np.tile([0.0, 1.0, 1.0, 0.0], len(rising))
    return np.interp(np.arange(n, dtype=float), knots.ravel(), levels)


def white_clock(cycles, sigma, seed):
    rng = np.random.default_rng(seed)
    start = 20.25 + 100.0 * np.arange(cycles)
    return clock(start + rng.normal(0, sigma, cycles), start + 50 + rng.normal(0, sigma, cycles), 100 * cycles + 40)


def test_white_edge_jitter_has_the_known_ratios():
    r = quillet.jitter(white_clock(10000, 1.0, 7), state_levels=(0, 1), max_n=5)
    figures = r.figures
    assert list(figures) == ["tie", "period", "cycle_to_cycle", "n_period_2", "n_period_3", "n_period_4",
                             "n_period_5"]
    # 1e4 edges give each rms to about 0.7 % (one standard error); the
    # 1e5-edge figure (within 2 %) is bench_jitter's.
    assert figures["tie"].rms == pytest.approx(1.0, rel=0.03)
    assert figures["period"].rms == pytest.approx(math.sqrt(2), rel=0.03)
    assert figures["cycle_to_cycle"].rms == pytest.approx(math.sqrt(6), rel=0.03)
    assert figures["cycle_to_cycle"].rms / figures["period"].rms == pytest.approx(math.sqrt(3), rel=0.03)
    assert r.ideal_period == pytest.approx(100, abs=0.01)


def test_figures_are_those_of_the_series():
    r = quillet.jitter(white_clock(300, 0.5, 3), 1e-9, state_levels=(0, 1), edges="both")
    assert np.all(r.polarity[::2] == 1) and np.all(r.polarity[1::2] == -1)
    for name, series in (("tie", r.tie), ("period", r.period_jitter), ("cycle_to_cycle", r.cycle_to_cycle)):
        f = r.figures[name]
        assert isinstance(f, quillet.JitterFigures) and type(f.count) is int
        assert f.count == len(series)
        assert (f.min, f.max, f.peak_to_peak) == (series.min(), series.max(), series.max() - series.min())
        assert f.rms == pytest.approx(np.std(series, ddof=1), rel=1e-12)
    # Both edges: periods from each edge to the next of its direction.
    periods = r.edge_times[2:] - r.edge_times[:-2]
    np.testing.assert_allclose(r.period_jitter, periods - periods.mean(), rtol=0, atol=1e-21)
    assert r.mean_period == pytest.approx(100e-9, rel=1e-3)
    sums = r.edge_times[20:] - r.edge_times[:-20]   # ten periods of each direction
    assert r.figures["n_period_10"].rms == pytest.approx(np.std(sums, ddof=1), rel=1e-9)


def test_nominal_clock_and_duty_cycle_distortion():
    k = np.arange(401)  # whole cycles of the wander: the pulse widths average to 60 and 40
    start = 20.25 + 100.0 * k
    wander = 2.0 * np.sin(2 * np.pi * k / 8)
    x = clock(start + wander, start + 60 + wander, 100 * 401 + 40)
    r = quillet.jitter(x, state_levels=(0, 1), nominal_frequency=0.01, nominal_phase=20.25)
    np.testing.assert_allclose(r.tie, wander, rtol=0, atol=1e-9)
    assert r.figures["tie"].peak_to_peak == pytest.approx(4.0, rel=1e-9)
    assert (r.ideal_period, r.ideal_phase) == (100.0, 20.25)
    assert r.duty_cycle_distortion == pytest.approx(10, abs=1e-9)
    assert r.duty_cycle_distortion_pct == pytest.approx(10, abs=1e-9)


@pytest.mark.parametrize("options, error, message", [
    (dict(edges="up"), ValueError, "edges"),
    (dict(edges=1), TypeError, "edges"),
    (dict(nominal_frequency=-1.0), ValueError, "nominal_frequency must be a positive finite number"),
    (dict(nominal_phase=0.0), ValueError, "nominal_phase must come with a nominal frequency"),
    (dict(nominal_frequency=1.0, nominal_phase="0"), TypeError, "nominal_phase"),
    (dict(max_n=0), ValueError, "max_n must be at least 1"),
    (dict(max_n=2.5), ValueError, "max_n"),
    (dict(max_n=float("inf")), ValueError, "^max_n must be a whole number, not inf$"),
    (dict(max_n=None), TypeError, "^max_n must be an int, not NoneType$"),
    (dict(tolerance=-1), ValueError, "tolerance"),
    (dict(x_lim=(2, 1)), ValueError, "x_lim must not decrease"),
])
def test_refused_options_name_themselves(options, error, message):
    with pytest.raises(error, match=message):
        quillet.jitter(clock([10.0], [60.0], 80), **options)


def test_time_forms_agree_and_few_edges_give_nan():
    x = white_clock(20, 0.3, 1)
    by_interval = quillet.jitter(x, 0.5, state_levels=(0, 1))
    by_instants = quillet.jitter(x, np.arange(len(x)) * 0.5, state_levels=(0, 1))
    np.testing.assert_array_equal(by_interval.tie, by_instants.tie)
    with pytest.raises(ValueError, match="^t must be a positive finite number$"):
        quillet.jitter(x, 0.0)
    one = quillet.jitter(clock([10.0], [60.0], 80), state_levels=(0, 1))
    assert one.edge_times.tolist() == [10.0] and one.period_jitter.shape == (0,)
    assert one.figures["period"].count == 0 and math.isnan(one.figures["tie"].rms)
