"""HarmonicDistortion and ImodDistortion on periodograms of known signals:
the powers and frequencies of a sine's harmonics, and the intercept of a
two-tone signal through a cubic nonlinearity, to within the window's leakage."""

import math

import numpy as np
import pytest
from scipy.signal import get_window, periodogram

import quillet

FS = 48000.0
N = 1 << 16


def enbw(window, n=N, fs=FS):
    w = get_window(window, n)
    return fs * np.sum(w * w) / np.sum(w) ** 2


def harmonic_call(f, pxx, rbw, orders):
    return quillet.harmonic_distortion(pxx, f, rbw, n_harmonics=orders)


def imod_call(f, pxx, rbw):
    return quillet.imod_distortion(pxx, f, rbw)


def test_sine_with_harmonics_on_bins():
    rng = np.random.default_rng(1)
    t = np.arange(N) / FS
    f1 = 1000 * FS / N * 1.5  # bin 1500 exactly
    amplitudes = [1.0, 1e-2, 3e-3, 1e-3]
    x = sum(a * np.sin(2 * np.pi * (h + 1) * f1 * t + h) for h, a in enumerate(amplitudes))
    x = x + 0.3 + 1e-5 * rng.standard_normal(N)  # DC and a floor
    f, pxx = periodogram(x, FS, window="hann")
    powPow, powSpec, freq, total, noise, spur = harmonic_call(f, pxx, enbw("hann"), 6)
    expected = np.array([a * a / 2 for a in amplitudes])
    np.testing.assert_allclose(powPow[:4], expected, rtol=2e-3)
    np.testing.assert_array_equal(freq[:4], [f1, 2 * f1, 3 * f1, 4 * f1])
    np.testing.assert_array_equal(powSpec, powPow / enbw("hann"))
    np.testing.assert_allclose(total, expected[1:].sum() + powPow[4:].sum(), rtol=2e-3)
    assert spur == powPow[1]
    # White noise of variance s^2 has the one-sided density 2 s^2 / fs: the
    # noise power over 0 ... fs/2 is s^2.
    assert noise == pytest.approx(1e-10, rel=0.05)


def test_flat_top_window_measures_a_tone_between_bins():
    t = np.arange(N) / FS
    f1 = 1234.5678
    x = 0.5 * np.sin(2 * np.pi * f1 * t) + 0.05 * np.sin(2 * np.pi * 2 * f1 * t)
    f, pxx = periodogram(x, FS, window="flattop")
    powPow, _, freq, _, _, _ = harmonic_call(f, pxx, enbw("flattop"), 2)
    assert 10 * np.log10(powPow[0] / 0.125) == pytest.approx(0, abs=0.02)
    assert 10 * np.log10(powPow[1] / 0.00125) == pytest.approx(0, abs=0.02)
    df = FS / N
    assert abs(freq[0] - f1) <= df / 2 and abs(freq[1] - 2 * f1) <= df / 2


def test_two_tones_through_a_cubic_nonlinearity():
    """y = x - a3 x^3 with x = A cos(w1 t) + A cos(w2 t): each tone comes out
    with amplitude A - (9/4) a3 A^3, each product at 2 w1 - w2 and 2 w2 - w1
    with (3/4) a3 A^3."""
    t = np.arange(N) / FS
    df = FS / N
    f1, f2 = 4000 * df, 4200 * df
    A, a3 = 0.05, 0.2
    x = A * np.cos(2 * np.pi * f1 * t) + A * np.cos(2 * np.pi * f2 * t)
    y = x - a3 * x ** 3
    f, pxx = periodogram(y, FS, window="blackmanharris")
    powDb, spec, freq, toiUpper, toiLower = imod_call(f, pxx, enbw("blackmanharris"))
    tone = 10 * np.log10((A - 9 / 4 * a3 * A ** 3) ** 2 / 2)
    product = 10 * np.log10((3 / 4 * a3 * A ** 3) ** 2 / 2)
    np.testing.assert_allclose(powDb, [tone, tone, product, product], atol=1e-3)
    np.testing.assert_array_equal(freq, [f1, f2, 2 * f1 - f2, 2 * f2 - f1])
    intercept = tone + (tone - product) / 2
    assert toiUpper == pytest.approx(intercept, abs=1e-3)
    assert toiLower == pytest.approx(intercept, abs=1e-3)
    # The small-signal intercept: input amplitude sqrt(4 / (3 a3)), gain 1.
    assert toiUpper == pytest.approx(10 * np.log10(4 / (3 * a3) / 2), abs=0.05)


def test_either_tone_may_be_stronger():
    t = np.arange(N) / FS
    df = FS / N
    for a1, a2 in ((0.1, 0.05), (0.05, 0.1)):
        x = a1 * np.sin(2 * np.pi * 3000 * df * t) + a2 * np.sin(2 * np.pi * 3100 * df * t)
        f, pxx = periodogram(x + 1e-4 * x ** 3, FS, window="hann")
        powDb, _, freq, _, _ = imod_call(f, pxx, enbw("hann"))
        np.testing.assert_array_equal(freq, [3000 * df, 3100 * df, 2900 * df, 3200 * df])
        assert powDb[0] == pytest.approx(10 * math.log10(a1 * a1 / 2), abs=1e-3)
        assert powDb[1] == pytest.approx(10 * math.log10(a2 * a2 / 2), abs=1e-3)
