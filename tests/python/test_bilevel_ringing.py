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
    levels, transitions, aberrations, cycles, lines = quillet.call(
        "BilevelMetrics", x, t, False, np.array([[0.0, 1.0]]), TOL_PCT, np.array([[10.0, 50.0, 90.0]]), seek,
        np.array([[0.0, 40.0]]), True, True, True, 15.0, nargout=5)
    transitions, aberrations = transitions.ravel(), aberrations.ravel()
    assert transitions[3] == 1          # one rising transition
    # Overshoot: 100 * exp(-pi zeta / sqrt(1 - zeta^2)) above the upper level.
    overshoot = 100 * math.exp(-math.pi * ZETA / math.sqrt(1 - ZETA * ZETA))
    assert abs(aberrations[1] - overshoot) < 1e-4
    # Settling time: from the 50 % crossing to the last entry into the band.
    t50 = bisect(lambda s: float(response(s)) - 0.5, STEP_AT, STEP_AT + 2)
    settling = closed_form_settling_instant() - t50
    assert abs(aberrations[3] - settling) < 1e-5
    # The settling point is drawn on the band edge.
    settle_line = lines[14]
    assert abs(abs(settle_line["yData"].ravel()[0] - 1) - TOL_PCT / 100) < 1e-6
    # No falling transition: the falling readouts stay NaN.
    assert all(math.isnan(v) for v in aberrations[4:])
