"""BilevelMetrics on a step with second-order ringing made with NumPy: the
overshoot and the settling time measured back against the closed-form
response."""

import math

import numpy as np

import quillet

ZETA = 0.3          # damping ratio
OMEGA = 2.0         # natural frequency, rad/s
STEP_AT = 5.0       # the step's instant, s
TOL_PCT = 2.0       # state tolerance, % of the amplitude
DT = 1e-3           # sampling interval, s


def response(t):
    """Unit step response of the second-order system, 0 before the step."""
    t = np.asarray(t, dtype=float)
    tau = np.maximum(t - STEP_AT, 0.0)
    wd = OMEGA * math.sqrt(1 - ZETA * ZETA)
    phi = math.acos(ZETA)
    y = 1 - np.exp(-ZETA * OMEGA * tau) / math.sqrt(1 - ZETA * ZETA) * np.sin(wd * tau + phi)
    return np.where(t > STEP_AT, y, 0.0)


def bisect(f, lo, hi):
    """The root of f between lo and hi, where f changes sign."""
    flo = f(lo)
    for _ in range(200):
        mid = 0.5 * (lo + hi)
        if (f(mid) > 0) == (flo > 0):
            lo, flo = mid, f(mid)
        else:
            hi = mid
    return 0.5 * (lo + hi)


def closed_form_settling_instant():
    """The last instant |y - 1| = tol: scan the envelope's reach, then refine."""
    tol = TOL_PCT / 100
    t = np.arange(STEP_AT, STEP_AT + 40, 1e-4)
    outside = np.nonzero(np.abs(response(t) - 1) > tol)[0]
    last = outside[-1]
    return bisect(lambda s: abs(float(response(s)) - 1) - tol, t[last], t[last + 1])


def test_overshoot_and_settling_time_of_a_ringing_step():
    t = np.arange(0.0, 40.0, DT)
    x = response(t)
    seek = 25.0
    r = quillet.bilevel_metrics(x, t, state_levels=(0, 1), tolerance=TOL_PCT, seek_duration=seek,
                                aberrations=True, cycles=True, lines=True)
    assert r.rising_count == 1
    # Overshoot: 100 * exp(-pi zeta / sqrt(1 - zeta^2)) above the upper level.
    overshoot = 100 * math.exp(-math.pi * ZETA / math.sqrt(1 - ZETA * ZETA))
    assert abs(r.rise_overshoot - overshoot) < 1e-4
    assert r.transitions.overshoots[0] == r.rise_overshoot
    # Settling time: from the 50 % crossing to the last entry into the band.
    t50 = bisect(lambda s: float(response(s)) - 0.5, STEP_AT, STEP_AT + 2)
    settling = closed_form_settling_instant() - t50
    assert abs(r.rise_settling_time - settling) < 1e-5
    # The settling point is drawn on the band edge.
    assert abs(abs(r.lines["settling_points"].y[0] - 1) - TOL_PCT / 100) < 1e-6
    # No falling transition: the falling readouts stay NaN, and one edge is
    # no cycle.
    assert all(math.isnan(v) for v in (r.fall_preshoot, r.fall_overshoot, r.fall_undershoot,
                                       r.fall_settling_time, r.period))
    assert r.positive_pulse_count == 0
