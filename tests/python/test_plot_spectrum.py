"""quillet.plot.spectrum: one PNG per kind of measurement, the marks placed
at the measured values, the checked arguments and a clear error without
matplotlib."""

import math
import sys

import numpy as np
import pytest

import quillet
import quillet.plot

PNG = b"\x89PNG\r\n\x1a\n"
FS, N = 8000.0, 800
T = np.arange(N) / FS
RECORD = 0.5 * np.cos(2 * np.pi * 1000 * T) + 0.01 * np.cos(2 * np.pi * 2000 * T) + 0.2 * np.cos(2 * np.pi * 1500 * T)
F, PXX = quillet.spectrum(RECORD, FS, "rectangular")
RBW = FS / N  # the rectangular window's noise bandwidth
ACPR = dict(center=1000.0, offsets=[500.0, 1000.0], adjacent_width=200.0, channel_width=200.0)


def drawings():
    return {
        "channel": dict(channel=(900.0, 1100.0)),
        "obw": dict(channel=(500.0, 1200.0), obw=quillet.obw(PXX, F, 500.0, 1200.0)),
        "acpr": dict(acpr=ACPR),
        "harmonics": dict(rbw=RBW, harmonics=quillet.harmonic_distortion(PXX, F, RBW)),
        "intermodulation": dict(rbw=RBW, intermodulation=quillet.imod_distortion(PXX, F, RBW)),
        "band_distortion": dict(band_distortion=quillet.band_distortion(PXX, F, RBW, weighting="A", full_scale=1.0),
                                weighting="A"),
        "two_tone": dict(rbw=RBW, two_tone=quillet.two_tone_figures(PXX, F, RBW, gain=3.0)),
    }


@pytest.mark.parametrize("kind", list(drawings()))
def test_one_image_per_kind(tmp_path, kind):
    path = tmp_path / f"{kind}.png"
    figure = quillet.plot.spectrum(PXX, F, file=path, title=kind, **drawings()[kind])
    data = path.read_bytes()
    assert data.startswith(PNG) and len(data) > 10000
    assert figure.axes[0].get_title() == kind


def lines_by_label(ax):
    return {line.get_label(): line for line in ax.get_lines()}


def test_harmonics_are_marked_at_their_density_with_the_noise_floor():
    from matplotlib.figure import Figure
    ax = Figure().add_subplot()
    h = quillet.harmonic_distortion(PXX, F, RBW, n_harmonics=3)
    assert quillet.plot.spectrum(PXX, F, rbw=RBW, harmonics=h, ax=ax) is ax.figure
    lines = lines_by_label(ax)
    np.testing.assert_allclose(lines["fundamental"].get_xdata(), [1000.0])
    np.testing.assert_allclose(lines["fundamental"].get_ydata(), 10 * np.log10([0.125 / RBW]), rtol=1e-12)
    assert lines["harmonics"].get_xdata()[0] == 2000.0
    floor = lines["noise floor"].get_ydata()[0]
    assert floor == pytest.approx(10 * math.log10(h.noise_power / (F.size * RBW)))
    np.testing.assert_allclose(lines["density"].get_ydata(), 10 * np.log10(PXX))


def test_band_distortion_shades_its_band_draws_the_weighting_and_writes_its_figures():
    from matplotlib.figure import Figure
    ax = Figure().add_subplot()
    b = quillet.band_distortion(PXX, F, RBW, band=(500, 2500), weighting="A", full_scale=1.0)
    quillet.plot.spectrum(PXX, F, band_distortion=b, weighting="A", ax=ax)
    (band,) = [p for p in ax.patches if p.get_label() == "band"]
    assert (min(band.get_xy()[:, 0]), max(band.get_xy()[:, 0])) == (500.0, 2500.0)
    weighted = lines_by_label(ax)["A-weighted"]
    with np.errstate(divide="ignore"):  # 0 at DC: -inf dB
        np.testing.assert_allclose(weighted.get_ydata(), 10 * np.log10(PXX * quillet.a_weighting(F)))
    (box,) = ax.texts
    text = box.get_text()
    assert "A-weighted" in text and f"THD+N(F) {b.thd_n:.2f} dB" in text and "dBFS" in text


def test_two_tone_marks_the_second_order_products_and_writes_its_figures():
    from matplotlib.figure import Figure
    ax = Figure().add_subplot()
    t = quillet.two_tone_figures(PXX, F, RBW, gain=3.0)
    quillet.plot.spectrum(PXX, F, rbw=RBW, two_tone=t, intermodulation=t.tones, ax=ax)
    lines = lines_by_label(ax)
    finite = np.isfinite(t.imd2_frequencies)
    np.testing.assert_array_equal(lines["second-order products"].get_xdata(), t.imd2_frequencies[finite])
    assert "tones" in lines
    assert f"IIP3 {t.iip3_lower:.2f} dB" in ax.texts[-1].get_text()


@pytest.mark.parametrize("form", ["power_spectrum", "db"])
def test_other_display_forms_draw_the_same_density(form):
    from matplotlib.figure import Figure
    y = PXX * RBW if form == "power_spectrum" else 10 * np.log10(PXX)
    ax = Figure().add_subplot()
    quillet.plot.spectrum(y, F, rbw=RBW, **{form: True}, ax=ax)
    np.testing.assert_allclose(lines_by_label(ax)["density"].get_ydata(), 10 * np.log10(PXX), rtol=1e-12, atol=1e-9)


def test_intermodulation_tones_and_products_are_marked():
    from matplotlib.figure import Figure
    ax = Figure().add_subplot()
    m = quillet.imod_distortion(PXX, F, RBW)
    quillet.plot.spectrum(PXX, F, rbw=RBW, intermodulation=m, ax=ax)
    lines = lines_by_label(ax)
    np.testing.assert_allclose(lines["tones"].get_xdata(), m.frequencies[:2])
    np.testing.assert_allclose(lines["tones"].get_ydata(), m.powers_db[:2] - 10 * math.log10(RBW), rtol=1e-12)


def test_bands_are_shaded_where_measured():
    from matplotlib.figure import Figure
    ax = Figure().add_subplot()
    quillet.plot.spectrum(PXX, F, acpr=ACPR, ax=ax)
    spans = sorted((min(p.get_xy()[:, 0]), max(p.get_xy()[:, 0])) for p in ax.patches)
    assert spans == [(-100.0, 100.0), (400.0, 600.0), (900.0, 1100.0), (1400.0, 1600.0), (1900.0, 2100.0)]


@pytest.mark.parametrize("args, keywords, error, words", [
    ((PXX, F[:-1]), {}, ValueError, "f has 400 elements but pxx has 401"),
    ((np.ones((3, 2)), [1.0, 2.0, 3.0]), {}, ValueError, "pxx must be 1-D"),
    ((PXX, F), {"harmonics": "h"}, ValueError, "rbw is needed"),
    ((PXX, F), {"weighting": "C"}, ValueError, "weighting must be None or 'A', not 'C'"),
    ((PXX, F), {"power_spectrum": True, "rbw": -1.0}, ValueError, "rbw must be a positive finite number"),
    ((PXX, F), {"power_spectrum": True, "rbw": "1"}, TypeError, "rbw must be a number"),
])
def test_bad_arguments(args, keywords, error, words):
    with pytest.raises(error, match=words):
        quillet.plot.spectrum(*args, **keywords)


def test_column_input_is_accepted(tmp_path):
    quillet.plot.spectrum(PXX[:, None], F[:, None], file=tmp_path / "column.png")
    assert (tmp_path / "column.png").read_bytes().startswith(PNG)


def test_missing_matplotlib_names_the_package(monkeypatch, tmp_path):
    for name in [m for m in sys.modules if m == "matplotlib" or m.startswith("matplotlib.")]:
        monkeypatch.delitem(sys.modules, name)
    monkeypatch.setitem(sys.modules, "matplotlib", None)
    with pytest.raises(ImportError, match="python3-matplotlib"):
        quillet.plot.spectrum(PXX, F, file=tmp_path / "none.png")
