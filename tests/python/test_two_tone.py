"""two_tone_figures on y = x + a2 x^2 + a3 x^3 of two equal tones: the
second-order products at f2 - f1 and f1 + f2 and the third-order ones at
2 f1 - f2 and 2 f2 - f1 in dBc, the intercepts referred to output and input."""

import math

import numpy as np
import pytest
from scipy.signal import get_window, periodogram

import quillet

FS = 48000.0
N = 1 << 16
DF = FS / N


def enbw(window, n=N, fs=FS):
    w = get_window(window, n)
    return fs * np.sum(w * w) / np.sum(w) ** 2


def spectrum_of(y, window="blackmanharris"):
    f, pxx = periodogram(y, FS, window=window)
    return pxx, f, enbw(window)


def two_tones(f1, f2, amplitude=0.05):
    t = np.arange(N) / FS
    return amplitude * np.cos(2 * np.pi * f1 * t) + amplitude * np.cos(2 * np.pi * f2 * t)


def test_products_of_a_second_and_third_order_nonlinearity():
    """x^2 gives a2 A^2 at f2 - f1 and f1 + f2; x^3 gives 3/4 a3 A^3 at
    2 f1 - f2 and 2 f2 - f1 and each tone A + 9/4 a3 A^3."""
    A, a2, a3, gain = 0.05, 0.1, 0.2, 6.0
    f1, f2 = 4000 * DF, 4200 * DF
    x = two_tones(f1, f2, A)
    t = quillet.two_tone_figures(*spectrum_of(x + a2 * x ** 2 + a3 * x ** 3), gain=gain)
    tone = A + 9 / 4 * a3 * A ** 3
    np.testing.assert_array_equal(t.imd2_frequencies, [f2 - f1, f1 + f2])
    assert t.imd2_difference_dbc == pytest.approx(20 * math.log10(a2 * A ** 2 / tone), abs=1e-3)
    assert t.imd2_sum_dbc == pytest.approx(20 * math.log10(a2 * A ** 2 / tone), abs=1e-3)
    assert t.imd3_lower_dbc == pytest.approx(20 * math.log10(3 / 4 * a3 * A ** 3 / tone), abs=1e-3)
    assert t.imd3_upper_dbc == pytest.approx(20 * math.log10(3 / 4 * a3 * A ** 3 / tone), abs=1e-3)
    m = quillet.imod_distortion(*spectrum_of(x + a2 * x ** 2 + a3 * x ** 3))
    assert (t.oip3_upper, t.oip3_lower) == (m.toi_upper, m.toi_lower)
    assert (t.iip3_upper, t.iip3_lower) == (m.toi_upper - gain, m.toi_lower - gain)
    np.testing.assert_array_equal(t.tones.powers_db, m.powers_db)
    assert t.imd3_lower_dbc == m.powers_db[2] - m.powers_db[0]
    assert t.imd3_upper_dbc == m.powers_db[3] - m.powers_db[1]


def test_a_sum_beyond_the_spectrum_is_not_found_and_no_gain_no_input_intercept():
    x = two_tones(30000 * DF, 32000 * DF)
    t = quillet.two_tone_figures(*spectrum_of(x + 0.1 * x ** 2))
    assert math.isnan(t.imd2_frequencies[1]) and math.isnan(t.imd2_sum_dbc)
    assert t.imd2_frequencies[0] == 2000 * DF
    assert math.isnan(t.iip3_upper) and math.isnan(t.iip3_lower)


@pytest.mark.parametrize("gain, error", [(float("nan"), ValueError), (float("inf"), ValueError), ("6", TypeError)])
def test_refused_gain_is_named(gain, error):
    with pytest.raises(error, match="gain must be"):
        quillet.two_tone_figures(np.ones(10), np.arange(10.0), 1.0, gain=gain)
