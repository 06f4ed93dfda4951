"""quillet.spectrum against scipy.signal's periodogram and welch, and the
spectral measurements (channel_power, obw, acpr) on spectra formed from
samples: named results, checked arguments, the band power against a direct
rectangle-rule sum."""

import copy
import math
import pickle

import numpy as np
import pytest
import scipy.signal

import quillet

RNG = np.random.default_rng(20261231)


def assert_close(ours, theirs):
    # 1e-12 relative, bins at rounding level of the largest one aside (the
    # mean bin of a detrended record is zero up to rounding).
    np.testing.assert_allclose(ours, theirs, rtol=1e-12, atol=1e-15 * np.max(np.abs(theirs)))


WINDOWS = [("rectangular", 14.0, "boxcar"), ("hann", 14.0, "hann"), ("flattop", 14.0, "flattop"),
           ("blackmanharris", 14.0, "blackmanharris"), ("kaiser", 0.0, ("kaiser", 0.0)),
           ("kaiser", 8.6, ("kaiser", 8.6)), ("kaiser", 30.0, ("kaiser", 30.0))]


# 1009 (a prime) and 1324 (4 x 331) take the chirp transform.
@pytest.mark.parametrize("n", [1000, 1001, 1009, 1324, 4096])
@pytest.mark.parametrize("window, beta, peer", WINDOWS)
@pytest.mark.parametrize("detrend, peer_detrend", [("constant", "constant"), ("none", False)])
@pytest.mark.parametrize("scaling", ["density", "spectrum"])
def test_periodogram_as_scipy_scales_it(n, window, beta, peer, detrend, peer_detrend, scaling):
    x = 3.0 + RNG.standard_normal(n) + np.sin(0.1 * np.arange(n))
    ours = quillet.spectrum(x, 48000.0, window, beta=beta, detrend=detrend, scaling=scaling)
    f, pxx = scipy.signal.periodogram(x, 48000.0, window=peer, detrend=peer_detrend, scaling=scaling)
    np.testing.assert_array_equal(ours.f, f)
    assert_close(ours.pxx, pxx)


@pytest.mark.parametrize("segment_length, overlap", [(256, None), (256, 0), (100, 99), (1000, 250), (4000, None)])
def test_welch_as_scipy_averages_it(segment_length, overlap):
    x = RNG.standard_normal(4000)
    s = quillet.spectrum(x, 10.0, "hann", segment_length=segment_length, overlap=overlap)
    f, pxx = scipy.signal.welch(x, 10.0, window="hann", nperseg=segment_length, noverlap=overlap)
    np.testing.assert_array_equal(s.f, f)
    assert_close(s.pxx, pxx)


# Lengths with large prime factors take the chirp, whose convolution has an
# FFT of a length 2^a 3^b of its own; Welch's segments go two at a time.
@pytest.mark.parametrize("n, segment_length, overlap", [
    (100003, None, None), (2 * 50021, None, None), (999983, None, None), (43 * 1024, None, None),
    (20000, 1009, None), (20000, 1009, 0), (5 * 307, 307, 0), (20000, 4999, 1000), (20000, 27 * 37, None),
    (20000, 4 * 5 * 7 * 7, None)])
def test_awkward_lengths_as_scipy_takes_them(n, segment_length, overlap):
    x = 1.0 + RNG.standard_normal(n) + np.sin(0.01 * np.arange(n))
    s = quillet.spectrum(x, 48000.0, "flattop", segment_length=segment_length, overlap=overlap)
    f, pxx = scipy.signal.welch(x, 48000.0, window="flattop", nperseg=segment_length or n, noverlap=overlap)
    np.testing.assert_array_equal(s.f, f)
    np.testing.assert_allclose(s.pxx, pxx, rtol=0, atol=1e-12 * np.max(pxx))


@pytest.mark.parametrize("n", [2, 3, 5, 101, 1009])
def test_a_prime_length_is_the_direct_dft(n):
    x = RNG.standard_normal(n)
    k = np.arange(n // 2 + 1)
    X = np.exp(-2j * np.pi * (np.outer(k, np.arange(n)) % n) / n) @ x
    power = np.abs(X) ** 2 / n ** 2
    power[1:(n + 1) // 2] *= 2
    s = quillet.spectrum(x, 1.0, "rectangular", detrend="none", scaling="spectrum")
    np.testing.assert_allclose(s.pxx, power, rtol=0, atol=1e-12 * np.max(power))


@pytest.mark.parametrize("window, bins", [("rectangular", 1.0), ("hann", 1.5)])
def test_noise_bandwidth_turns_the_density_into_the_power_spectrum(window, bins):
    x = RNG.standard_normal(64)
    assert quillet.noise_bandwidth(window, 64, 32.0) == pytest.approx(bins * 32.0 / 64, rel=1e-12)
    density = quillet.spectrum(x, 32.0, window).pxx
    power = quillet.spectrum(x, 32.0, window, scaling="spectrum").pxx
    np.testing.assert_allclose(density * quillet.noise_bandwidth(window, 64, 32.0), power, rtol=1e-12)


@pytest.mark.parametrize("window, n, fs, beta, key", [
    ("hann", 0, 1.0, 14.0, "n"), ("hann", 2.5, 1.0, 14.0, "n"), ("hann", 8, 0.0, 14.0, "fs"),
    ("hamming", 8, 1.0, 14.0, "window"), ("kaiser", 8, 1.0, -1.0, "beta"), ("kaiser", 8, 1.0, 720.0, "beta"),
])
def test_noise_bandwidth_refuses_bad_arguments_by_name(window, n, fs, beta, key):
    with pytest.raises(ValueError, match=key):
        quillet.noise_bandwidth(window, n, fs, beta=beta)


def test_the_narrowest_kaiser_window_is_finite():
    x = np.random.default_rng(14).normal(size=64)
    assert np.isfinite(quillet.spectrum(x, 8.0, "kaiser", beta=700.0).pxx).all()
    assert math.isfinite(quillet.noise_bandwidth("kaiser", 64, 8.0, beta=700.0))


def test_spectrum_is_a_named_pair():
    s = quillet.spectrum(np.ones(8), 8.0)
    assert isinstance(s, quillet.Spectrum)
    f, pxx = s
    assert f is s.f and pxx is s.pxx and f.dtype == np.float64 and f.shape == (5,)
    assert f.tolist() == [0, 1, 2, 3, 4]
    assert quillet.spectrum([2.0], 1.0, detrend="none") == (pytest.approx([0.0]), pytest.approx([4.0]))


# Odd and even numbers of segments (a median of the middle two), the bias of
# 1, 2, 3 and 40 segments, the paired chirp lengths and Eigen's lanes.
@pytest.mark.parametrize("n, segment_length, overlap", [
    (4000, 256, None), (4000, 256, 0), (1000, 250, 0), (2000, 1009, None), (3000, 1000, 0), (1000, 1000, None),
    (800, 400, 0), (20000, 1000, 500)])
@pytest.mark.parametrize("window, beta, peer", WINDOWS[:3])
@pytest.mark.parametrize("scaling", ["density", "spectrum"])
def test_median_as_scipy_welch_corrects_it(n, segment_length, overlap, window, beta, peer, scaling):
    x = 2.0 + RNG.standard_normal(n) + np.sin(0.3 * np.arange(n))
    s = quillet.spectrum(x, 48000.0, window, beta=beta, segment_length=segment_length, overlap=overlap,
                         average="median", scaling=scaling)
    f, pxx = scipy.signal.welch(x, 48000.0, window=peer, nperseg=segment_length, noverlap=overlap,
                                average="median", scaling=scaling)
    np.testing.assert_array_equal(s.f, f)
    assert_close(s.pxx, pxx)


def segment_periodograms(x, n, step, window, detrend):
    """Each segment's one-sided power spectrum, written out with NumPy."""
    w = scipy.signal.get_window(window, n)
    starts = range(0, len(x) - n + 1, step)
    segments = np.array([x[i:i + n] - (np.mean(x[i:i + n]) if detrend else 0.0) for i in starts])
    power = np.abs(np.fft.rfft(segments * w, axis=1)) ** 2 / np.sum(w) ** 2
    power[:, 1:(n + 1) // 2] *= 2
    return power


@pytest.mark.parametrize("average, combine", [("max", np.max), ("min", np.min), ("mean", np.mean)])
@pytest.mark.parametrize("n, segment_length, overlap, detrend", [
    (4000, 256, 128, "constant"), (3001, 1009, 0, "none"), (1000, 100, 99, "constant"), (4096, 1024, 0, "none")])
def test_max_min_and_mean_hold_each_bins_extreme_or_mean(average, combine, n, segment_length, overlap, detrend):
    x = RNG.standard_normal(n) * np.linspace(0.1, 3.0, n) + np.sin(0.05 * np.arange(n))
    s = quillet.spectrum(x, 1.0, "hann", segment_length=segment_length, overlap=overlap, detrend=detrend,
                         average=average, scaling="spectrum")
    expected = combine(segment_periodograms(x, segment_length, segment_length - overlap, "hann",
                                            detrend == "constant"), axis=0)
    assert_close(s.pxx, expected)


def test_one_segment_is_its_own_median_max_and_min():
    x = RNG.standard_normal(999)
    mean = quillet.spectrum(x, 3.0, "flattop")
    for average in ["median", "max", "min"]:
        np.testing.assert_array_equal(quillet.spectrum(x, 3.0, "flattop", average=average).pxx, mean.pxx)


@pytest.mark.parametrize("window, beta, peer", WINDOWS)
@pytest.mark.parametrize("n", [1000, 1001, 1009])
@pytest.mark.parametrize("detrend", ["constant", "none"])
def test_density_times_the_bin_width_is_the_window_weighted_mean_square(window, beta, peer, n, detrend):
    # Parseval: sum(pxx) * fs / n = sum((w x_d)**2) / sum(w**2), x_d the
    # record with its mean removed (detrend="constant") or as it is.
    x = 3.0 + RNG.standard_normal(n) + np.sin(0.1 * np.arange(n))
    s = quillet.spectrum(x, 48000.0, window, beta=beta, detrend=detrend)
    w = scipy.signal.get_window(peer, n)
    x_d = x - np.mean(x) if detrend == "constant" else x
    assert math.isclose(np.sum(s.pxx) * (s.f[1] - s.f[0]), np.sum((w * x_d) ** 2) / np.sum(w ** 2), rel_tol=1e-12)
    if window == "rectangular" and detrend == "none":
        assert math.isclose(np.sum(s.pxx) * 48000.0 / n, np.mean(x ** 2), rel_tol=1e-12)


@pytest.mark.parametrize("window, beta, peer", WINDOWS)
@pytest.mark.parametrize("n", [64, 1001])
def test_a_spectrum_carries_its_windows_figures(window, beta, peer, n):
    w = scipy.signal.get_window(peer, n)
    s = quillet.spectrum(RNG.standard_normal(3 * n), 48000.0, window, beta=beta, segment_length=n)
    assert s.enbw == pytest.approx(n * np.sum(w ** 2) / np.sum(w) ** 2, rel=1e-12)
    assert s.coherent_gain == pytest.approx(np.mean(w), rel=1e-12)
    assert s.rbw == pytest.approx(s.enbw * 48000.0 / n, rel=1e-12)
    assert s.rbw == quillet.noise_bandwidth(window, n, 48000.0, beta=beta)
    assert s.units == "V**2/Hz"
    assert quillet.spectrum(np.ones(n), 48000.0, window, beta=beta, scaling="spectrum").units == "V**2"


def test_the_windows_figures_survive_copies_and_replacement():
    s = quillet.spectrum(RNG.standard_normal(64), 8.0)
    assert (s.enbw, s.coherent_gain, s.units) == (pytest.approx(1.5), pytest.approx(0.5), "V**2/Hz")
    for other in [pickle.loads(pickle.dumps(s)), copy.deepcopy(s), s._replace(pxx=2 * s.pxx)]:
        assert isinstance(other, quillet.Spectrum)
        assert (other.enbw, other.coherent_gain, other.rbw, other.units) == (s.enbw, s.coherent_gain, s.rbw, s.units)
    f, pxx = pickle.loads(pickle.dumps(s))
    np.testing.assert_array_equal(pxx, s.pxx)


@pytest.mark.parametrize("call, name", [
    (lambda: quillet.spectrum(np.ones(100), 1.0, segment_length=101), "segment_length"),
    (lambda: quillet.spectrum(np.ones(100), 1.0, segment_length=10.5), "segment_length"),
    (lambda: quillet.spectrum(np.ones(100), 1.0, segment_length=0), "segment_length"),
    (lambda: quillet.spectrum(np.ones(100), 1.0, segment_length=10, overlap=10), "overlap"),
    (lambda: quillet.spectrum(np.ones(100), 1.0, segment_length=10, overlap=-1), "overlap"),
    (lambda: quillet.spectrum(np.r_[1.0, np.nan, 2.0], 1.0), "x"),
    (lambda: quillet.spectrum(np.r_[1.0, np.inf], 1.0), "x"),
    (lambda: quillet.spectrum(np.array([]), 1.0), "x"),
    (lambda: quillet.spectrum(np.ones(10), 0.0), "fs"),
    (lambda: quillet.spectrum(np.ones(10), -5.0), "fs"),
    (lambda: quillet.spectrum(np.ones(10), math.nan), "fs"),
    (lambda: quillet.spectrum(np.ones(10), 1.0, "hamming"), "window"),
    (lambda: quillet.spectrum(np.ones(10), 1.0, "kaiser", beta=-1.0), "beta"),
    (lambda: quillet.spectrum(np.ones(10), 1.0, "kaiser", beta=720.0), "beta"),  # every value was NaN
    (lambda: quillet.spectrum(np.ones(10), 1.0, detrend="linear"), "detrend"),
    (lambda: quillet.spectrum(np.ones(10), 1.0, scaling="psd"), "scaling"),
    (lambda: quillet.spectrum(np.ones(10), 1.0, average="mode"), "average"),
])
def test_bad_spectrum_input_names_the_argument(call, name):
    with pytest.raises(ValueError, match=rf"^{name} must "):
        call()


@pytest.mark.parametrize("call, name", [
    (lambda: quillet.spectrum(np.ones(10), "1000"), "fs"),
    (lambda: quillet.spectrum(np.ones(10), True), "fs"),
    (lambda: quillet.spectrum("abc", 1.0), "x"),
    (lambda: quillet.spectrum(np.ones(10), 1.0, 3), "window"),
    (lambda: quillet.channel_power([1.0, 1.0], [0.0, 1.0], None, 1.0), "f1"),
    (lambda: quillet.acpr([1.0], [0.0], 0.0, [1.0], adjacent_width=1, channel_width=1, filter="rrc"), "filter"),
])
def test_wrong_types_raise_type_error(call, name):
    with pytest.raises(TypeError, match=rf"^{name} must "):
        call()


def direct_channel_power(pxx, f, f1, f2):
    """The rectangle rule written out with Python floats, left to right."""
    d = [f[i + 1] - f[i] for i in range(len(f) - 1)]
    total = d[0]
    for v in d[1:]:
        total += v
    w = total / len(d)
    h = w * 0.5
    i1 = max(i for i in range(len(f)) if f1 >= f[i] - h)
    i2 = min(i for i in range(len(f)) if f2 <= f[i] + h)
    s = pxx[i1]
    for v in pxx[i1 + 1:i2 + 1]:
        s += v
    low = (f1 - (f[i1] - h)) * pxx[i1]
    high = ((f[i2] + h) - f2) * pxx[i2]
    return (w * s - low) - high, i1, i2, low, high


def test_band_power_of_a_sine_in_noise_is_the_rectangle_rule():
    fs, n, amplitude, tone = 1000.0, 8000, 2.0, 123.4
    t = np.arange(n) / fs
    x = amplitude * np.sin(2 * np.pi * tone * t) + 0.01 * RNG.standard_normal(n)
    f, pxx = quillet.spectrum(x, fs, "flattop")
    f1, f2 = tone - 7.3, tone + 6.1
    p = quillet.channel_power(pxx, f, f1, f2)
    expected = direct_channel_power(pxx.tolist(), f.tolist(), f1, f2)
    assert tuple(p) == expected
    assert isinstance(p, quillet.ChannelPower) and type(p.lower_index) is int
    assert f[p.lower_index] - 0.0625 <= f1 <= f[p.lower_index] + 0.0625
    # The tone's power, amplitude**2 / 2, within the flat-top window's ripple.
    assert p.power == pytest.approx(amplitude ** 2 / 2, rel=1e-3)


def grid_from_zero(n, step, change=None):
    f = np.arange(n) * step
    if change is not None:
        at, how = change
        f[at:] = how(f[at:])
    return f


# Grids from 0 whose bin width is read, in blocks, off the last frequency
# while the differences stay exact, and summed from where they stop being.
@pytest.mark.parametrize("f", [
    grid_from_zero(9001, 0.0048),                                        # rounded steps throughout
    np.fft.rfftfreq(16384, 1 / 48000.0),
    grid_from_zero(9001, 0.0048, (5000, lambda g: g + 1e-7)),           # an inexact step in a later block
    grid_from_zero(9001, 0.0048, (2, lambda g: g * 3.0)),               # a jump of more than twice
    grid_from_zero(9001, 0.0048, (8999, lambda g: g - 1.0)),            # a step down near the end
    grid_from_zero(4100, 1.0, (4097, lambda g: g - 4000.0)),            # a drop below half in the last block
    np.concatenate([[-0.0], grid_from_zero(5000, 0.25)[1:]]),
], ids=["rounded", "rfftfreq", "inexact-step", "jump", "step-down", "drop", "negative-zero"])
def test_bin_width_is_the_left_to_right_mean_of_the_differences(f):
    pxx = np.random.default_rng(5).random(f.size)
    f1, f2 = f[10] + 0.3 * (f[11] - f[10]), f[40] - 0.2 * (f[40] - f[39])
    got = quillet.call("computeChannelPower", pxx, f, f1, f2)
    power, i1, i2, low, high = direct_channel_power(pxx.tolist(), f.tolist(), f1, f2)
    assert [float(np.asarray(v).ravel()[0]) for v in got] == [power, i1 + 1.0, i2 + 1.0, low, high]


def test_ninety_nine_percent_bandwidth_of_band_limited_noise():
    fs, n, low, high = 1000.0, 1 << 18, 100.0, 300.0
    spectrum = np.fft.rfft(RNG.standard_normal(n))
    freqs = np.fft.rfftfreq(n, 1 / fs)
    spectrum[(freqs < low) | (freqs > high)] = 0
    x = np.fft.irfft(spectrum, n)
    s = quillet.spectrum(x, fs, "hann", segment_length=4096)
    bin_width = fs / 4096
    o = quillet.obw(s.pxx, s.f, 0.0, fs / 2, pct=99)
    # A flat band of width B holds 99 % of its power in its middle 0.99 B.
    assert isinstance(o, quillet.OccupiedBandwidth)
    assert abs(o.f_lower - (low + 0.005 * (high - low))) <= bin_width
    assert abs(o.f_upper - (high - 0.005 * (high - low))) <= bin_width
    assert o.bandwidth == o.f_upper - o.f_lower
    assert o.power == pytest.approx(np.var(x), rel=1e-2)


def test_channel_power_and_obw_that_cannot_be_measured():
    p = quillet.channel_power([1.0, 1.0, 1.0], [0.0, 1.0, 2.0], 1.0, 2.6)
    assert math.isnan(p.power) and p.lower_index is None and p.upper_index is None
    o = quillet.obw(np.zeros(4), np.arange(4.0), -0.5, 3.5)
    assert o.power == 0 and math.isnan(o.f_lower) and math.isnan(o.f_upper)
    assert quillet.obw(np.ones(4), np.arange(4.0), -0.5, 3.5, pct=50)[1:] == (0.5, 2.5, 2.0)


@pytest.mark.parametrize("call, message", [
    (lambda: quillet.channel_power([1.0, 1.0], [0.0, 1.0, 2.0], 0, 1), "f has 3 elements but pxx has 2"),
    (lambda: quillet.channel_power([1.0, 1.0], [0.0, 1.0], math.nan, 1), "f1 must be"),
    (lambda: quillet.obw([1.0, 1.0], [0.0, 1.0], 0, 1, pct=101), "pct must be from 0 to 100"),
    (lambda: quillet.obw([1.0, 1.0], [0.0, 1.0], 0, 1, pct=math.nan), "pct must be"),
    (lambda: quillet.acpr([1.0], [0.0], 0.0, [1.0], adjacent_width=-1, channel_width=1), "adjacent_width must"),
    (lambda: quillet.acpr([1.0], [0.0], 0.0, [math.nan], adjacent_width=1, channel_width=1), "offsets must"),
    (lambda: quillet.acpr([1.0], [0.0], 0.0, [1.0], adjacent_width=1, channel_width=1, filter=("rrc", 1.5)),
     "filter must"),
    (lambda: quillet.acpr([1.0], [0.0], 0.0, [1.0], adjacent_width=1, channel_width=1, filter=("gaussian", 0)),
     "filter must"),
    (lambda: quillet.acpr([1.0], [0.0], 0.0, [1.0], adjacent_width=1, channel_width=1, filter=("raised", 1)),
     "filter must"),
])
def test_bad_measurement_arguments_raise_value_error(call, message):
    with pytest.raises(ValueError, match=message):
        call()


def test_acpr_of_a_band_limited_signal():
    f = np.arange(0.0, 100.0, 0.5)
    pxx = np.where(np.abs(f - 50) <= 5, 1.0, 1e-4)
    a = quillet.acpr(pxx, f, 50.0, [15.0, 25.0, 60.0], adjacent_width=10, channel_width=10)
    assert isinstance(a, quillet.Acpr)
    assert a.main_power_db == pytest.approx(10 * math.log10(10.0), abs=1e-3)
    np.testing.assert_allclose(a.lower_db[:2], [-40.0, -40.0], atol=1e-2)
    assert math.isnan(a.lower_db[2]) and math.isnan(a.upper_db[2])  # outside the spectrum
    g = quillet.acpr(pxx, f, 50.0, [10.0], adjacent_width=10, channel_width=10, filter=("gaussian", 0.5))
    r = quillet.acpr(pxx, f, 50.0, [10.0], adjacent_width=10, channel_width=10, filter=("rrc", 0.35))
    assert g.main_power_db < a.main_power_db and r.main_power_db < a.main_power_db


F20 = np.arange(20) * 100.0


def flat_with_17(value):
    """A flat density of 20 bins 100 Hz apart, bin 17 (1700 Hz) set to value."""
    pxx = np.full(20, 2.0)
    pxx[17] = value
    return pxx


def nan_at_3(f):
    f = f.copy()
    f[3] = math.nan
    return f


LINEAR = "pxx must hold finite numbers of at least 0 only: "
ACPR_WIDTHS = {"adjacent_width": 100, "channel_width": 100}

# A reversed band gave power NaN; an empty one a power of 0 up to rounding
# (below 0 about one time in four); a NaN density NaN powers, a negative one
# the host's log10 domain error in acpr; a channel of width 0 that error too.
@pytest.mark.parametrize("function, args, kwargs, message", [
    (quillet.channel_power, (flat_with_17(2.0), F20, 1100, 900), {}, "f2 must be greater than f1 (f1 = 1100, f2 = 900)"),
    (quillet.channel_power, (flat_with_17(2.0), F20, 1100, 1100), {},
     "f2 must be greater than f1 (f1 = 1100, f2 = 1100)"),
    (quillet.obw, (flat_with_17(2.0), F20, 1100, 900), {}, "f2 must be greater than f1 (f1 = 1100, f2 = 900)"),
    (quillet.channel_power, (flat_with_17(math.nan), F20, 1600, 1800), {}, LINEAR + "pxx[17] (f = 1700) is nan"),
    (quillet.obw, (flat_with_17(math.nan), F20, 0, 500), {}, LINEAR + "pxx[17] (f = 1700) is nan"),
    (quillet.acpr, (flat_with_17(math.nan), F20, 500, [200]), ACPR_WIDTHS, LINEAR + "pxx[17] (f = 1700) is nan"),
    (quillet.channel_power, (flat_with_17(-0.5), F20, 1600, 1800), {},
     LINEAR + "pxx[17] (f = 1700) is negative (-0.5)"),
    (quillet.channel_power, (flat_with_17(-0.5), F20, 1720, 1730), {},
     LINEAR + "pxx[17] (f = 1700) is negative (-0.5)"),                   # the band inside one bin
    (quillet.channel_power, (flat_with_17(math.nan), nan_at_3(F20), 1600, 1800), {},
     "f must hold finite frequencies only: f[3] is nan"),                 # a frequency before a density
    (quillet.acpr, (flat_with_17(-0.5), F20, 500, [200]), ACPR_WIDTHS,
     LINEAR + "pxx[17] (f = 1700) is negative (-0.5)"),
    (quillet.obw, (flat_with_17(math.inf), F20, 0, 500), {}, LINEAR + "pxx[17] (f = 1700) is inf"),
    (quillet.channel_power, (flat_with_17(2.0), nan_at_3(F20), 0, 500), {},
     "f must hold finite frequencies only: f[3] is nan"),
    (quillet.acpr, (flat_with_17(2.0), F20, 950, [300]), {"adjacent_width": 0, "channel_width": 200},
     "adjacent_width must be greater than 0, not 0"),
    (quillet.acpr, (flat_with_17(2.0), F20, 950, [300]), {"adjacent_width": 200, "channel_width": 0},
     "channel_width must be greater than 0, not 0"),
])
def test_bad_spectra_and_bands_are_refused_by_name(function, args, kwargs, message):
    with pytest.raises(ValueError) as caught:
        function(*args, **kwargs)
    assert type(caught.value) is ValueError and str(caught.value) == message


def test_channel_power_reads_only_the_densities_of_its_band():
    # Bin 17 lies outside 0 .. 500 Hz: its value is never read.
    p = quillet.channel_power(flat_with_17(math.nan), F20, 0, 500)
    assert p == quillet.channel_power(flat_with_17(2.0), F20, 0, 500) and p.power == 2.0 * 500


def test_the_entry_points_keep_their_nan_for_a_reversed_band_and_a_nan_bin():
    assert math.isnan(quillet.call("computeChannelPower", flat_with_17(2.0), F20, 1100.0, 900.0, nargout=1)[0][0, 0])
    assert math.isnan(quillet.call("OBW", flat_with_17(math.nan), F20, 0.0, 1900.0, 99.0, nargout=1)[0][0, 0])


@pytest.mark.parametrize("options, error, message", [
    (dict(segment_length=math.inf), ValueError, "^segment_length must be a finite number at least 1, not inf$"),
    (dict(segment_length=0), ValueError, "^segment_length must be a finite number at least 1, not 0$"),
    (dict(segment_length=8.5), ValueError, "^segment_length must be a whole number, not 8.5$"),
    (dict(segment_length="8"), TypeError, "^segment_length must be an int or None, not str$"),
    (dict(segment_length=True), TypeError, "^segment_length must be an int or None, not bool$"),
    (dict(segment_length=2000), ValueError, r"^segment_length must be from 1 to the number of samples \(1024\)"),
    (dict(segment_length=64, overlap=math.inf), ValueError, "^overlap must be a finite number at least 0, not inf$"),
    (dict(segment_length=64, overlap=64), ValueError, r"^overlap must be from 0 to segment_length - 1 \(63\)"),
])
def test_spectrum_refuses_segment_counts_by_name(options, error, message):
    with pytest.raises(error, match=message):
        quillet.spectrum(np.sin(np.arange(1024) * 0.3), 1.0, **options)
