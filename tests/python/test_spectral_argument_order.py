"""Every spectral function takes (values, frequencies), or a Spectrum in their
place. Values and frequencies the other way round are refused by name:
before, channel_power(*s, 900, 1100) gave NaN and
harmonic_distortion(s.pxx, s.f, rbw) a fundamental at the frequency of a
density, without a word."""

import math

import numpy as np
import pytest

import quillet

FS = 8000.0
N = 1024


def two_tone_record():
    """1000 Hz and 1300 Hz through a weak cubic, over a little noise."""
    t = np.arange(N) / FS
    tones = np.sin(2 * np.pi * 1000 * t) + 0.7 * np.sin(2 * np.pi * 1300 * t)
    return tones + 0.01 * tones ** 3 + 1e-4 * np.random.default_rng(5).standard_normal(N)


S = quillet.spectrum(two_tone_record(), FS)
LEVELS = 10 * np.log10(S.pxx)
INCREASE = "f must increase from bin to bin (the values come first, the frequencies second): "


def draw(*args, **keywords):
    pytest.importorskip("matplotlib")
    from matplotlib.figure import Figure
    return quillet.plot.spectrum(*args, ax=Figure().add_subplot(), **keywords)


# Each spectral function as its users swap it: Spectrum unpacked (f first),
# the arrays named the other way round, levels in dB given as frequencies.
SWAPPED = [
    ("channel_power", lambda: quillet.channel_power(*S, 900, 1100), INCREASE),
    ("obw", lambda: quillet.obw(*S, 900, 1100), INCREASE),
    ("acpr", lambda: quillet.acpr(*S, 1000, [300], adjacent_width=100, channel_width=100), INCREASE),
    ("harmonic_distortion", lambda: quillet.harmonic_distortion(*S, S.rbw), INCREASE),
    ("harmonic_distortion in dB", lambda: quillet.harmonic_distortion(S.f, LEVELS, S.rbw, db=True), INCREASE),
    ("imod_distortion", lambda: quillet.imod_distortion(S.f, S.pxx, S.rbw), INCREASE),
    ("band_distortion", lambda: quillet.band_distortion(*S, S.rbw), INCREASE),
    ("two_tone_figures", lambda: quillet.two_tone_figures(*S, S.rbw, gain=3.0), INCREASE),
    ("plot.spectrum", lambda: draw(*S), INCREASE),
    ("plot.spectrum in dB", lambda: draw(S.f, LEVELS, db=True), INCREASE),
    # levels in dB read as linear powers: negative ones are no power
    ("harmonic_distortion of levels", lambda: quillet.harmonic_distortion(LEVELS, S.f, S.rbw),
     "y must hold finite numbers of at least 0 only: y[0] (f = 0) is negative"),
    ("plot.spectrum of levels", lambda: draw(LEVELS, S.f),
     "pxx must hold finite numbers of at least 0 only: pxx[0] (f = 0) is negative"),
]


@pytest.mark.parametrize("call, message", [case[1:] for case in SWAPPED], ids=[case[0] for case in SWAPPED])
def test_swapped_calls_are_refused_naming_the_argument(call, message):
    with pytest.raises(ValueError) as caught:
        call()
    assert type(caught.value) is ValueError and str(caught.value).startswith(message), str(caught.value)


def test_levels_in_db_below_zero_are_measured():
    assert LEVELS.max() < 0
    linear = quillet.harmonic_distortion(10 ** (LEVELS / 10), S.f, S.rbw)
    levels = quillet.harmonic_distortion(LEVELS, S.f, S.rbw, db=True)
    np.testing.assert_allclose(levels.powers, linear.powers, rtol=1e-12)


def as_floats(result):
    """A result's numbers in order, nested results and arrays flattened."""
    if isinstance(result, tuple):
        return [x for field in result for x in as_floats(field)]
    if result is None:
        return [math.nan]
    return np.asarray(result, dtype=np.float64).ravel().tolist()


# Each spectral function with a Spectrum in place of (values, frequencies)
# and with the Spectrum's two arrays.
SPECTRUM_FIRST = [
    ("channel_power", lambda s: quillet.channel_power(s, 900, 1100),
     lambda: quillet.channel_power(S.pxx, S.f, 900, 1100)),
    ("channel_power by keyword", lambda s: quillet.channel_power(s, f1=900, f2=1100),
     lambda: quillet.channel_power(pxx=S.pxx, f=S.f, f1=900, f2=1100)),
    ("obw", lambda s: quillet.obw(s, 900, 1400, 90), lambda: quillet.obw(S.pxx, S.f, 900, 1400, 90)),
    ("acpr", lambda s: quillet.acpr(s, 1000, [300, 600], adjacent_width=100, channel_width=120,
                                    filter=("gaussian", 0.5)),
     lambda: quillet.acpr(S.pxx, S.f, 1000, [300, 600], adjacent_width=100, channel_width=120,
                          filter=("gaussian", 0.5))),
    ("harmonic_distortion", lambda s: quillet.harmonic_distortion(s, s.rbw, n_harmonics=3),
     lambda: quillet.harmonic_distortion(S.pxx, S.f, S.rbw, n_harmonics=3)),
    ("imod_distortion", lambda s: quillet.imod_distortion(s, s.rbw), lambda: quillet.imod_distortion(S.pxx, S.f, S.rbw)),
    ("band_distortion", lambda s: quillet.band_distortion(s, s.rbw, band=(100, 3500), weighting="A", full_scale=1.0),
     lambda: quillet.band_distortion(S.pxx, S.f, S.rbw, band=(100, 3500), weighting="A", full_scale=1.0)),
    ("two_tone_figures", lambda s: quillet.two_tone_figures(s, s.rbw, gain=3.0),
     lambda: quillet.two_tone_figures(S.pxx, S.f, S.rbw, gain=3.0)),
]


@pytest.mark.parametrize("with_spectrum, with_arrays", [case[1:] for case in SPECTRUM_FIRST],
                         ids=[case[0] for case in SPECTRUM_FIRST])
def test_a_spectrum_first_gives_the_results_of_its_arrays_bit_for_bit(with_spectrum, with_arrays):
    expected = with_arrays()
    got = with_spectrum(S)
    assert type(got) is type(expected)
    assert np.array(as_floats(got)).tobytes() == np.array(as_floats(expected)).tobytes()
    assert not math.isnan(as_floats(expected)[0])


def test_a_spectrum_of_powers_gives_its_values_as_they_are():
    power = quillet.spectrum(two_tone_record(), FS, scaling="spectrum")
    expected = quillet.harmonic_distortion(power.pxx, power.f, power.rbw, power_spectrum=True)
    got = quillet.harmonic_distortion(power, power.rbw, power_spectrum=True)
    assert np.array(as_floats(got)).tobytes() == np.array(as_floats(expected)).tobytes()


def test_plot_spectrum_draws_a_spectrum_as_its_arrays():
    lines = [draw(S).axes[0].lines[0], draw(S.pxx, S.f).axes[0].lines[0]]
    assert lines[0].get_xydata().tobytes() == lines[1].get_xydata().tobytes()


@pytest.mark.parametrize("call, error, words", [
    # a tuple of the two arrays is no Spectrum: it is the values, refused as such
    (lambda: quillet.channel_power((S.pxx, S.f), 900, 1100), TypeError, "incompatible function arguments"),
    (lambda: quillet.harmonic_distortion(S.pxx, S.f), TypeError, "incompatible function arguments"),
    (lambda: draw(S.pxx), TypeError, "spectrum needs f, unless its first argument is a Spectrum"),
])
def test_only_a_spectrum_stands_for_both_arrays(call, error, words):
    with pytest.raises(error, match=words):
        call()


POWERS = quillet.spectrum(two_tone_record(), FS, scaling="spectrum")
DENSITY_ONLY = "spectrum must hold densities (units V**2/Hz, scaling=\"density\"), not powers per bin"

# A Spectrum of powers per bin where a density is read, or with a flag that
# says otherwise: each was measured as a density, a number off by rbw.
POWERS_MISREAD = [
    ("channel_power", lambda: quillet.channel_power(POWERS, 900, 1100), DENSITY_ONLY),
    ("obw", lambda: quillet.obw(POWERS, 900, 1100), DENSITY_ONLY),
    ("acpr", lambda: quillet.acpr(POWERS, 1000, [300], adjacent_width=100, channel_width=100), DENSITY_ONLY),
    ("harmonic_distortion", lambda: quillet.harmonic_distortion(POWERS, power_spectrum=False),
     "power_spectrum must be True (or None) for a Spectrum of units V**2"),
    ("two_tone_figures of densities", lambda: quillet.two_tone_figures(S, power_spectrum=True),
     "power_spectrum must be False (or None) for a Spectrum of units V**2/Hz"),
    ("plot.spectrum", lambda: draw(POWERS, power_spectrum=False),
     "power_spectrum must be True (or None) for a Spectrum of units V**2"),
]


@pytest.mark.parametrize("call, message", [case[1:] for case in POWERS_MISREAD],
                         ids=[case[0] for case in POWERS_MISREAD])
def test_a_spectrum_read_in_the_other_scaling_is_refused(call, message):
    with pytest.raises(ValueError) as caught:
        call()
    assert str(caught.value).startswith(message), str(caught.value)


# A Spectrum alone, each scaling: its rbw, and power_spectrum from its units.
OWN_RBW_AND_SCALING = [
    ("harmonic_distortion", lambda s: quillet.harmonic_distortion(s, n_harmonics=3),
     lambda s, powers: quillet.harmonic_distortion(s.pxx, s.f, s.rbw, power_spectrum=powers, n_harmonics=3)),
    ("imod_distortion", lambda s: quillet.imod_distortion(s),
     lambda s, powers: quillet.imod_distortion(s.pxx, s.f, s.rbw, power_spectrum=powers)),
    ("band_distortion", lambda s: quillet.band_distortion(s, band=(100, 3500), full_scale=1.0),
     lambda s, powers: quillet.band_distortion(s.pxx, s.f, s.rbw, band=(100, 3500), full_scale=1.0,
                                               power_spectrum=powers)),
    ("two_tone_figures", lambda s: quillet.two_tone_figures(s, gain=3.0),
     lambda s, powers: quillet.two_tone_figures(s.pxx, s.f, s.rbw, gain=3.0, power_spectrum=powers)),
]


@pytest.mark.parametrize("scaling", ["density", "spectrum"])
@pytest.mark.parametrize("with_spectrum, with_arrays", [case[1:] for case in OWN_RBW_AND_SCALING],
                         ids=[case[0] for case in OWN_RBW_AND_SCALING])
def test_a_spectrum_alone_is_measured_at_its_rbw_in_its_scaling(with_spectrum, with_arrays, scaling):
    s = POWERS if scaling == "spectrum" else S
    expected = with_arrays(s, scaling == "spectrum")
    got = with_spectrum(s)
    assert np.array(as_floats(got)).tobytes() == np.array(as_floats(expected)).tobytes()
    assert not math.isnan(as_floats(expected)[0])


def test_plot_spectrum_draws_a_spectrum_of_powers_as_the_density_it_stands_for():
    lines = [draw(POWERS).axes[0].lines[0], draw(S).axes[0].lines[0]]
    np.testing.assert_allclose(lines[0].get_xydata(), lines[1].get_xydata(), rtol=1e-9)
