"""quillet.harmonic_distortion, imod_distortion and distortion_figures: the
entry points' results by name, the options refused by name, the figures'
formulas."""

import math

import numpy as np
import pytest

import quillet


def one_tone():
    """20 bins over an alternating floor with DC, a fundamental at f = 4 and
    harmonics at 8 and 12 (the figures of the entry point's own tests)."""
    f = np.arange(20.0)
    y = np.where(np.arange(20) % 2 == 0, 0.125, 0.0625)
    y[[0, 4, 8, 12]] = [0.25, 8, 0.5, 0.25]
    return f, y


def test_harmonics_are_the_entry_points_results_by_name():
    f, y = one_tone()
    for kwargs, flags, orders in [({}, (False, False, False), 6),
                                  ({"power_spectrum": True, "n_harmonics": 3}, (True, False, False), 3),
                                  ({"db": True, "two_sided": True, "n_harmonics": 1}, (False, True, True), 1)]:
        h = quillet.harmonic_distortion(y, f, 2.0, **kwargs)
        raw = quillet.call("HarmonicDistortion", f, y, 2.0, *flags, float(orders), nargout=6)
        for got, want in zip(h, raw):
            np.testing.assert_array_equal(got, np.ravel(want))
        assert isinstance(h, quillet.Harmonics) and h.powers.dtype == np.float64
    h = quillet.harmonic_distortion(list(y), list(f), 1, n_harmonics=5)
    np.testing.assert_array_equal(h.frequencies, [4, 8, 12, 16, np.nan])
    assert (h.total_harmonic_power, h.noise_power, h.max_spur_power) == (0.875, 2.4375, 0.5)


def test_intermodulation_is_the_entry_points_results_by_name():
    f = np.arange(30.0)
    y = np.where(np.arange(30) % 2 == 0, 0.125, 0.0625)
    y[[10, 14, 6, 18]] = [8, 4, 0.25, 0.5]
    m = quillet.imod_distortion(y, f, 1.0)
    raw = quillet.call("ImodDistortion", f, y, 1.0, False, False, False, nargout=5)
    for got, want in zip(m, raw):
        np.testing.assert_array_equal(got, np.ravel(want))
    np.testing.assert_array_equal(m.frequencies, [10, 14, 6, 18])
    assert m.toi_lower == (m.powers_db[1] - m.powers_db[2]) * 0.5 + m.powers_db[0]


def test_figures_follow_their_formulas():
    h = quillet.Harmonics(np.array([2.0, 0.02, 0.01]), np.zeros(3), np.zeros(3), 0.03, 0.002, 0.02)
    d = quillet.distortion_figures(h)
    assert d.thd == 10 * math.log10(0.03 / 2.0)
    assert d.snr == 10 * math.log10(2.0 / 0.002)
    assert d.sinad == 10 * math.log10(2.0 / (0.002 + 0.03))
    assert d.sfdr == 10 * math.log10(2.0 / 0.02)
    assert d.enob == (d.sinad - 1.76) / 6.02
    nothing = quillet.distortion_figures(h._replace(noise_power=math.nan, total_harmonic_power=0.0))
    assert nothing.thd == -math.inf and math.isnan(nothing.snr) and math.isnan(nothing.enob)


@pytest.mark.parametrize("kwargs, error, text", [
    ({"rbw": math.nan}, ValueError, "rbw must be a number, not NaN"),
    ({"rbw": 0.0}, ValueError, "rbw must be a positive finite number"),
    ({"rbw": -1.0}, ValueError, "rbw must be a positive finite number"),
    ({"rbw": math.inf}, ValueError, "rbw must be a positive finite number"),
    ({"rbw": "1"}, TypeError, "rbw"),
    ({"rbw": True}, TypeError, "rbw"),
    ({"n_harmonics": 0}, ValueError, "n_harmonics must be from 1"),
    ({"n_harmonics": 2**31}, ValueError, "^n_harmonics must be from 1 to 2147483647, not 2147483648$"),
    ({"n_harmonics": math.inf}, ValueError, "^n_harmonics must be a whole number, not inf$"),
    ({"n_harmonics": 2.5}, ValueError, "n_harmonics"),
    ({"n_harmonics": math.nan}, ValueError, "n_harmonics"),
    ({"n_harmonics": None}, TypeError, "n_harmonics"),
    ({"n_harmonics": True}, TypeError, "n_harmonics"),
    ({"db": 1}, TypeError, "db must be a bool"),
    ({"power_spectrum": None}, TypeError, "power_spectrum"),
    ({"two_sided": "yes"}, TypeError, "two_sided"),
])
def test_options_are_refused_by_name(kwargs, error, text):
    f, y = one_tone()
    rbw = kwargs.pop("rbw", 1.0)
    with pytest.raises(error, match=text):
        quillet.harmonic_distortion(y, f, rbw, **kwargs)
    if "n_harmonics" not in kwargs:
        with pytest.raises(error, match=text):
            quillet.imod_distortion(y, f, rbw, **kwargs)


def test_lengths_and_empty_spectra():
    f, y = one_tone()
    with pytest.raises(ValueError, match="f has 20 elements but y has 19"):
        quillet.harmonic_distortion(y[:19], f, 1.0)
    with pytest.raises(ValueError, match="f has 19 elements but y has 20"):
        quillet.imod_distortion(y, f[:19], 1.0)
    h = quillet.harmonic_distortion([1.0, 2.0], [-2.0, -1.0], 1.0, two_sided=True, n_harmonics=2)
    assert np.isnan(h.powers).all() and math.isnan(h.noise_power)


def two_tones_with(bin_, value, db=False):
    """30 bins 1 apart: two tones and their products over a floor, linear or
    in dB, with bin_ set to value."""
    f = np.arange(30.0)
    y = np.where(np.arange(30) % 2 == 0, 0.125, 0.0625)
    y[[10, 14, 6, 18]] = [8, 4, 0.25, 0.5]
    if db:
        y = 10 * np.log10(y)
    y[bin_] = value
    return f, y


LINEAR_Y = "y must hold finite numbers of at least 0 only: "
DB_Y = "y must hold numbers below inf only (dB; -inf is a power of 0): "


# One NaN gave thd -inf, snr, sinad nan and sfdr inf without a word; a
# negative linear value the host's log10 domain error in imod_distortion; an
# empty f the host's index error.
@pytest.mark.parametrize("spectrum, db, message", [
    (two_tones_with(17, math.nan), False, LINEAR_Y + "y[17] (f = 17) is nan"),
    (two_tones_with(17, -0.5), False, LINEAR_Y + "y[17] (f = 17) is negative (-0.5)"),
    (two_tones_with(17, -math.inf), False, LINEAR_Y + "y[17] (f = 17) is negative (-inf)"),
    (two_tones_with(17, math.inf), False, LINEAR_Y + "y[17] (f = 17) is inf"),
    (two_tones_with(17, math.nan, db=True), True, DB_Y + "y[17] (f = 17) is nan"),
    (two_tones_with(17, math.inf, db=True), True, DB_Y + "y[17] (f = 17) is inf"),
    ((np.r_[0.0, 1.0, math.inf], np.ones(3)), False, "f must hold finite frequencies only: f[2] is inf"),
    ((np.array([]), np.array([])), False, "f must hold at least one bin"),
])
@pytest.mark.parametrize("measure", [quillet.harmonic_distortion, quillet.imod_distortion])
def test_bad_bins_are_refused_by_name(measure, spectrum, db, message):
    f, y = spectrum
    with pytest.raises(ValueError) as caught:
        measure(y, f, 1.0, db=db)
    assert type(caught.value) is ValueError and str(caught.value) == message


def test_levels_in_db_below_zero_and_at_minus_inf_are_powers():
    f, y = two_tones_with(17, -math.inf, db=True)
    m = quillet.imod_distortion(y, f, 1.0, db=True)
    raw = quillet.call("ImodDistortion", f, y, 1.0, False, True, False, nargout=1)
    np.testing.assert_array_equal(m.powers_db, np.ravel(raw[0]))
    np.testing.assert_array_equal(m.frequencies, [10, 14, 6, 18])


def test_the_entry_point_keeps_its_figures_of_a_nan_bin():
    f, y = two_tones_with(17, math.nan)
    noise = quillet.call("HarmonicDistortion", f, y, 1.0, False, False, False, 6.0, nargout=5)[4]
    assert math.isnan(noise[0, 0])


def test_options_are_keyword_only_and_inputs_unchanged():
    f, y = one_tone()
    with pytest.raises(TypeError):
        quillet.harmonic_distortion(y, f, 1.0, False)
    f2, y2 = np.arange(-19.0, 20.0), np.concatenate([y[:0:-1], y])
    f2c, y2c = f2.copy(), y2.copy()
    quillet.harmonic_distortion(y2, f2, 1.0, two_sided=True)
    quillet.imod_distortion(y2, f2, 1.0, two_sided=True)
    assert f2.tobytes() == f2c.tobytes() and y2.tobytes() == y2c.tobytes()
