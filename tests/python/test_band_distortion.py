"""band_distortion on records of known content: THD+N of a full-scale 16-bit
sine is its quantisation noise (6.02 x 16 + 1.76 dB below the sine over
0 ... fs/2, white), a known harmonic and noise add up, a band leaves out what
lies beyond it, A-weighting weights the residual as IEC 61672's formula."""

import math

import numpy as np
import pytest

import quillet

FS = 48000.0
N = 1 << 16
# Kaiser, beta 20: sidelobes below the 16-bit floor of each bin, so the
# fundamental's cleared skirts hold all of its power.
WINDOW = dict(window="kaiser", beta=20.0)
QUANTISATION_DB = -(6.02 * 16 + 1.76)  # -98.09


def pcm16(x):
    """Rounded to 16-bit codes, as a WAV reader gives them back (code / 32768)."""
    return np.clip(np.round(x * 32768), -32768, 32767) / 32768


def measured(x, fs=FS, **options):
    s = quillet.spectrum(x, fs, **WINDOW)
    rbw = quillet.noise_bandwidth(WINDOW["window"], x.size, fs, beta=WINDOW["beta"])
    return quillet.band_distortion(s.pxx, s.f, rbw, **options)


def sine(frequency, amplitude=32767 / 32768, phase=0.3, n=N, fs=FS):
    return amplitude * np.sin(2 * np.pi * frequency * np.arange(n) / fs + phase)


@pytest.mark.parametrize("frequency", [997.123, 1234.5678, 5003.7])
def test_full_scale_sine_reads_its_quantisation_noise(frequency):
    x = pcm16(sine(frequency))
    whole = measured(x, band=(0, FS / 2), full_scale=1.0)
    audio = measured(x, full_scale=1.0)
    assert whole.thd_n == pytest.approx(QUANTISATION_DB, abs=0.1)
    assert audio.thd_n == pytest.approx(QUANTISATION_DB - 10 * math.log10(24000 / 19980), abs=0.1)
    assert audio.band == (20.0, 20000.0)
    assert audio.fundamental_dbfs == pytest.approx(20 * math.log10(32767 / 32768), abs=1e-4)
    assert audio.band_sinad == -audio.thd_n


def test_known_harmonic_and_noise_add_to_the_quantisation_noise():
    rng = np.random.default_rng(7)
    amplitude, harmonic, sigma = 0.99, 1e-3, 2e-5  # peaks below full scale: nothing clips
    x = pcm16(sine(1001.7, amplitude) + sine(3 * 1001.7, harmonic, 1.0) + sigma * rng.standard_normal(N))
    in_band = 19980 / 24000
    residual = harmonic ** 2 / 2 + (sigma ** 2 + (1 / 32768) ** 2 / 12) * in_band
    b = measured(x, n_harmonics=3)
    assert b.thd_n == pytest.approx(10 * math.log10(residual / (amplitude ** 2 / 2)), abs=0.05)
    assert b.thd_n_r == pytest.approx(10 * math.log10(residual / (amplitude ** 2 / 2 + residual)), abs=0.05)
    assert b.thd_n_percent == pytest.approx(100 * math.sqrt(residual / (amplitude ** 2 / 2)), rel=0.006)
    figures = quillet.distortion_figures(
        quillet.harmonic_distortion(quillet.spectrum(x, FS, **WINDOW),
                                    quillet.noise_bandwidth("kaiser", N, FS, beta=20.0), n_harmonics=3))
    # THD counts the peak bins' powers, as distortion_figures does.
    assert b.thd == figures.thd
    ratio = 10 ** (b.thd / 10)
    assert b.thd_percent == pytest.approx(100 * math.sqrt(ratio), rel=1e-12)
    assert b.thd_r == pytest.approx(10 * math.log10(ratio / (1 + ratio)), abs=1e-12)


def test_band_leaves_out_the_harmonics_beyond_it():
    """19,998 Hz at 96 kHz with its second harmonic at 39,996 Hz: a 20 kHz
    band reads the noise alone, a band to fs/2 the harmonic too."""
    fs, n = 96000.0, 1 << 17
    rng = np.random.default_rng(3)
    amplitude, harmonic, sigma = 0.5, 0.05, 1e-3
    x = sine(19998, amplitude, n=n, fs=fs) + sine(39996, harmonic, 1.0, n=n, fs=fs) + sigma * rng.standard_normal(n)
    p1 = amplitude ** 2 / 2
    limited = measured(x, fs, band=(20, 20000))
    full = measured(x, fs, band=(20, fs / 2))
    assert limited.thd_n == pytest.approx(10 * math.log10(sigma ** 2 * 19980 / 48000 / p1), abs=0.05)
    assert full.thd_n == pytest.approx(10 * math.log10((harmonic ** 2 / 2 + sigma ** 2 * 47980 / 48000) / p1), abs=0.05)


def iec_a_weighting_db(f):
    """IEC 61672's formula, written out: 0 dB at 1 kHz."""
    def r(x):
        return 12194 ** 2 * x ** 4 / ((x ** 2 + 20.6 ** 2) * np.sqrt((x ** 2 + 107.7 ** 2) * (x ** 2 + 737.9 ** 2))
                                      * (x ** 2 + 12194 ** 2))
    return 20 * np.log10(r(f) / r(1000.0))


def test_a_weighting_weights_each_bin_of_the_residual():
    rng = np.random.default_rng(11)
    x = sine(1000.3, 0.5) + 1e-3 * rng.standard_normal(N)
    s = quillet.spectrum(x, FS, **WINDOW)
    flat, weighted = measured(x), measured(x, weighting="A")
    assert weighted.fundamental_power == flat.fundamental_power
    # The residual is white: its weighted power is its flat power times the
    # mean power gain of the weighting over the band.
    f = s.f[(s.f >= 20) & (s.f <= 20000)]
    gain = np.mean(10 ** (iec_a_weighting_db(f) / 10))
    assert weighted.residual_power / flat.residual_power == pytest.approx(gain, rel=0.02)


# IEC 61672-1's nominal A-weightings (dB, to their 0.1 dB) at the exact
# frequencies 1000 x 10^(k/10) Hz that the nominal ones stand for.
A_TABLE = [(-20, -70.4), (-17, -50.5), (-15, -39.4), (-12, -26.2), (-10, -19.1), (-6, -8.6), (-3, -3.2),
           (0, 0.0), (3, 1.2), (6, 1.0), (9, -1.1), (10, -2.5), (12, -6.6), (13, -9.3)]


@pytest.mark.parametrize("k, level", A_TABLE)
def test_a_weighting_of_a_bin_is_the_nominal_table(k, level):
    """One bin of residual at 1000 x 10^(k/10) Hz, the rest cleared with the
    fundamental: weighted over flat is the weighting there."""
    at = 1000 * 10 ** (k / 10)
    f = np.arange(5) * at / 4
    y = np.array([0.0, 1.0, 0.0, 0.0, 1e-6])
    flat = quillet.band_distortion(y, f, at / 4, band=(0, math.inf))
    weighted = quillet.band_distortion(y, f, at / 4, band=(0, math.inf), weighting="A")
    assert flat.residual_power == pytest.approx(1e-6 * at / 4, rel=1e-12)
    assert 10 * math.log10(weighted.residual_power / flat.residual_power) == pytest.approx(level, abs=0.1)


REFUSED = [
    (dict(band=(float("nan"), 20000)), ValueError, "band must be two numbers, not NaN"),
    (dict(band=(-1, 20000)), ValueError, "band must start at a finite frequency of at least 0"),
    (dict(band=(100, 100)), ValueError, "band must end above its start: 100, 100"),
    (dict(band=20000), TypeError, "band must be a pair of numbers"),
    (dict(band=("a", 1)), TypeError, "band must be a number"),
    (dict(weighting="C"), ValueError, "weighting must be one of 'A', not 'C'"),
    (dict(full_scale=0), ValueError, "full_scale must be a positive finite number"),
    (dict(full_scale=float("inf")), ValueError, "full_scale must be a positive finite number"),
    (dict(n_harmonics=0), ValueError, "n_harmonics"),
]


@pytest.mark.parametrize("options, error, message", REFUSED)
def test_refused_options_are_named(options, error, message):
    f = np.arange(100.0)
    y = np.ones(100)
    with pytest.raises(error, match=message.replace("(", r"\(").replace(")", r"\)")):
        quillet.band_distortion(y, f, 1.0, **options)


def test_band_beyond_the_spectrum_is_measured_inside_it_or_not_at_all():
    f = np.arange(0.0, 1000.0, 10.0)
    y = np.where(np.arange(f.size) % 2 == 0, 1.0, 0.5)
    y[30] = 1e6  # cleared with its neighbours 29 and 31, where the floor rises again
    inside = quillet.band_distortion(y, f, 10.0, band=(500, 1e9))
    assert inside.band == (500.0, 995.0)
    outside = quillet.band_distortion(y, f, 10.0, band=(2000, 3000))
    assert all(math.isnan(v) for v in (*outside.band, outside.residual_power, outside.thd_n))
    assert outside.fundamental_power == (1e6 + 0.5 + 0.5) * 10
    assert math.isnan(inside.fundamental_dbfs)
