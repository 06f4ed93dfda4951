"""quillet.plot.spectrum: a power spectral density in dB with the bands and
components that channel_power, obw, acpr, harmonic_distortion,
band_distortion, imod_distortion and two_tone_figures measure."""

import math
from typing import Mapping, Optional, Tuple

import numpy as np

from .._core import _check_spectrum, _is_decibel_level
from .._spectral import Spectrum
from ._axes import label_axis
from ._files import save


def _figure_and_axes(ax, file):
    """The given axes; for a file, a figure of its own drawn by Agg (no
    window, no pyplot state); otherwise a new pyplot figure."""
    if ax is not None:
        return ax.figure, ax
    try:
        from matplotlib.backends.backend_agg import FigureCanvasAgg
        from matplotlib.figure import Figure
    except ImportError as error:
        raise ImportError("quillet.plot needs matplotlib (Debian: apt install python3-matplotlib)") from error
    if file is None:
        import matplotlib.pyplot as plt
        return plt.subplots(figsize=(9, 4.5))
    figure = Figure(figsize=(9, 4.5))
    FigureCanvasAgg(figure)
    return figure, figure.add_subplot()


def _db(values):
    with np.errstate(divide="ignore", invalid="ignore"):
        return 10 * np.log10(np.asarray(values, dtype=np.float64))


def _density(pxx, rbw, power_spectrum, db):
    linear = np.power(10.0, pxx / 10) if db else pxx
    return linear / rbw if power_spectrum else linear


def _spectrum_power_flag(s, power_spectrum):
    """power_spectrum for a Spectrum: None reads it from its units; a flag that says otherwise is refused."""
    powers = s.units == "V**2"
    if power_spectrum is None:
        return powers
    if bool(power_spectrum) != powers:
        raise ValueError(f"power_spectrum must be {powers} (or None) for a Spectrum of units {s.units}")
    return power_spectrum


def _one_sided(f, density):
    """The bins the distortion measurements keep: f >= 0 when f starts below 0."""
    if f.size and f[0] < 0:
        keep = f >= 0
        return f[keep], density[keep]
    return f, density


def _shade(ax, lo, hi, color, label, alpha=0.18):
    if math.isfinite(lo) and math.isfinite(hi):
        ax.axvspan(lo, hi, color=color, alpha=alpha, linewidth=0, label=label)


def _mark(ax, frequencies, density_db, labels, color, name):
    shown = [(x, y, text) for x, y, text in zip(frequencies, density_db, labels)
             if math.isfinite(x) and math.isfinite(y)]
    if not shown:
        return
    ax.plot([x for x, _, _ in shown], [y for _, y, _ in shown], "v", color=color, markersize=7, label=name)
    for x, y, text in shown:
        ax.annotate(text, (x, y), textcoords="offset points", xytext=(0, 8), ha="center", fontsize=8, color=color)


def _floor(ax, level, label):
    if math.isfinite(level) and level > 0:
        ax.axhline(10 * math.log10(level), color="tab:blue", linestyle="--", linewidth=1, label=label)


def _decibels_text(value):
    return f"{value:.2f} dB" if math.isfinite(value) else "nan"


def _figures_box(ax, lines):
    ax.text(0.01, 0.02, "\n".join(lines), transform=ax.transAxes, fontsize=8, family="monospace",
            va="bottom", ha="left", bbox=dict(boxstyle="round", facecolor="white", alpha=0.85, linewidth=0.5))


def _band_figures(b, weighting):
    """The lines of band_distortion's figures."""
    residual = "residual, A-weighted" if weighting == "A" else "residual"
    lines = [f"band {b.band[0]:g} - {b.band[1]:g} Hz, {residual}",
             f"THD+N(F) {_decibels_text(b.thd_n)} ({b.thd_n_percent:.4g} %)",
             f"THD+N(R) {_decibels_text(b.thd_n_r)} ({b.thd_n_r_percent:.4g} %)",
             f"SINAD    {_decibels_text(b.band_sinad)}",
             f"THD(F)   {_decibels_text(b.thd)} ({b.thd_percent:.4g} %)",
             f"THD(R)   {_decibels_text(b.thd_r)} ({b.thd_r_percent:.4g} %)"]
    if math.isfinite(b.fundamental_dbfs):
        lines.append(f"fundamental {b.fundamental_dbfs:.2f} dBFS, residual {b.residual_dbfs:.2f} dBFS")
    return lines


def _two_tone_lines(t):
    """The lines of two_tone_figures' figures."""
    lines = [f"IMD2 f2-f1 {_decibels_text(t.imd2_difference_dbc)}c, f1+f2 {_decibels_text(t.imd2_sum_dbc)}c",
             f"IMD3 2f1-f2 {_decibels_text(t.imd3_lower_dbc)}c, 2f2-f1 {_decibels_text(t.imd3_upper_dbc)}c",
             f"OIP3 {_decibels_text(t.oip3_lower)} / {_decibels_text(t.oip3_upper)}"]
    if math.isfinite(t.iip3_lower) or math.isfinite(t.iip3_upper):
        lines.append(f"IIP3 {_decibels_text(t.iip3_lower)} / {_decibels_text(t.iip3_upper)}")
    return lines


def _vector(name, values):
    """A 1-D float64 array; an N x 1 column is accepted."""
    array = np.asarray(values, dtype=np.float64)
    if array.ndim == 2 and array.shape[1] == 1:
        array = array[:, 0]
    if array.ndim != 1:
        raise ValueError(f"{name} must be 1-D (or an N x 1 column), not of shape {array.shape}")
    return array


def _need_rbw(rbw, why):
    if rbw is None:
        raise ValueError(f"rbw is needed with {why}")
    if isinstance(rbw, bool) or not isinstance(rbw, (int, float, np.floating, np.integer)):
        raise TypeError(f"rbw must be a number, not {type(rbw).__name__}")
    if not (rbw > 0) or math.isinf(rbw):
        raise ValueError(f"rbw must be a positive finite number, not {rbw}")
    return float(rbw)


def spectrum(pxx, f=None, *, rbw: Optional[float] = None, power_spectrum: Optional[bool] = None, db: bool = False,
             channel: Optional[Tuple[float, float]] = None, obw=None,
             acpr: Optional[Mapping[str, object]] = None, harmonics=None, intermodulation=None,
             band_distortion=None, weighting: Optional[str] = None, two_tone=None,
             title: Optional[str] = None, ax=None, file=None, f_unit: Optional[str] = None,
             y_unit: Optional[str] = None):
    """Draw a power spectral density in dB with what was measured on it marked.

    ``pxx`` and ``f``: the spectrum as ``channel_power`` takes it, a linear
    one-sided density (units**2/Hz) at the bin frequencies ``f`` (equal
    lengths, increasing), or a ``Spectrum`` in their place
    (``spectrum(quillet.spectrum(x, fs))``), whose ``rbw`` is the default
    and whose units say ``power_spectrum`` when it is None (True for "V**2",
    ``scaling="spectrum"``; a flag that says otherwise is a ValueError).
    With ``power_spectrum`` or
    ``db`` it is read as
    ``harmonic_distortion`` reads y (powers per ``rbw``; 10 log10 of the
    linear values) and drawn as the density it stands for: the curve is
    10 log10 of the linear density.

    Marked (each optional):

    - ``channel=(f1, f2)``: the band of ``channel_power`` or ``obw``, shaded.
    - ``obw``: an ``OccupiedBandwidth`` (the result of ``obw``): the band from
      ``f_lower`` to ``f_upper`` shaded and its edges drawn.
    - ``acpr``: a mapping of ``acpr``'s arguments ``center``, ``offsets``,
      ``adjacent_width`` and ``channel_width``: the main channel and every
      adjacent channel (at ``center`` - and + each offset) shaded.
    - ``harmonics``: a ``Harmonics``: the fundamental and each harmonic found
      marked at its density (power / ``rbw``) and labelled by its order, and
      the noise floor, ``noise_power`` spread evenly over the one-sided band.
    - ``intermodulation``: an ``Intermodulation``: both tones (f1 < f2) and
      both third-order products marked, and the median density of the
      one-sided band as the floor.
    - ``band_distortion``: a ``BandDistortion``: its band shaded and its
      figures (THD+N and THD as (F) and (R), SINAD, dBFS levels) written in a
      box; with ``weighting="A"`` (as it was measured) the A-weighted
      density (the density times ``a_weighting(f)``) is drawn too.
    - ``two_tone``: a ``TwoToneFigures``: the second-order products marked
      and the figures (IMD in dBc, OIP3, IIP3) written in a box; with
      ``intermodulation=two_tone.tones`` the tones and third-order products
      are marked too.

    ``f_unit``: the unit of ``f`` ("Hz"), which labels the axis with its SI
    prefix ("f (MHz)"). ``y_unit``: the unit of ``pxx`` as given; a level in
    decibels of a unit (dBm, dBV, dBFS) with ``db`` is drawn as it is given,
    per bin with ``power_spectrum``, and every mark at its level in that
    unit; a linear unit ("V**2/Hz") names the decibels' reference.

    ``rbw`` (the resolution bandwidth of the measurement, > 0) is needed with
    ``power_spectrum``, ``harmonics``, ``intermodulation`` and ``two_tone``.
    ``ax``: draw into these matplotlib axes; ``file``: write the figure there, under
    exactly that name (the format from its suffix: .png, .svg, .pdf; PNG
    without one), with the Agg backend, no window. Returns the matplotlib
    ``Figure``. ImportError when matplotlib is missing; ValueError for a
    spectrum that ``harmonic_distortion`` refuses (frequencies that do not
    increase, as when pxx and f are given the other way round, or a value
    that is no power), and for a suffix that is no format matplotlib writes;
    OSError when ``file`` cannot be written.
    """
    if isinstance(pxx, Spectrum) and f is None:
        power_spectrum = _spectrum_power_flag(pxx, power_spectrum)
        rbw = pxx.rbw if rbw is None else rbw
        pxx, f = pxx.pxx, pxx.f
    elif f is None:
        raise TypeError("spectrum needs f, unless its first argument is a Spectrum")
    pxx, f = _vector("pxx", pxx), _vector("f", f)
    _check_spectrum(pxx, f, "pxx", bool(db))
    if weighting not in (None, "A"):
        raise ValueError(f"weighting must be None or 'A', not {weighting!r}")
    if power_spectrum or harmonics is not None or intermodulation is not None or two_tone is not None:
        rbw = _need_rbw(rbw, "power_spectrum, harmonics, intermodulation or two_tone")
    density = _density(pxx, rbw, power_spectrum, db)
    # Levels as the spectrum shows them: a density, or a power per bin.
    shown = db and bool(y_unit) and _is_decibel_level(y_unit)
    per = rbw if shown and power_spectrum else 1.0
    per_db = 10 * math.log10(per)

    figure, ax = _figure_and_axes(ax, file)
    ax.plot(f, pxx if shown else _db(density), color="0.3", linewidth=0.8, label="level" if shown else "density")
    label_axis(ax.xaxis, "f", f_unit, f)
    if shown:
        ax.set_ylabel(f"level ({y_unit})")
    elif y_unit and not db:
        ax.set_ylabel(f"power spectral density (dB re 1 {y_unit})")
    else:
        ax.set_ylabel("power spectral density (dB)")
    ax.grid(True, alpha=0.3)
    if channel is not None:
        f1, f2 = channel
        _shade(ax, float(f1), float(f2), "tab:green", "channel")
    if obw is not None:
        _shade(ax, obw.f_lower, obw.f_upper, "tab:purple", "occupied bandwidth", alpha=0.25)
        for edge in (obw.f_lower, obw.f_upper):
            if math.isfinite(edge):
                ax.axvline(edge, color="tab:purple", linewidth=1)
    if acpr is not None:
        center = float(acpr["center"])
        main_half, adjacent_half = float(acpr["channel_width"]) / 2, float(acpr["adjacent_width"]) / 2
        _shade(ax, center - main_half, center + main_half, "tab:green", "main channel")
        offsets = np.atleast_1d(np.asarray(acpr["offsets"], dtype=np.float64))
        for k, offset in enumerate(offsets):
            for middle in (center - offset, center + offset):
                _shade(ax, middle - adjacent_half, middle + adjacent_half, "tab:orange",
                       "adjacent channels" if k == 0 and middle < center else None)
    one_f, one_density = _one_sided(f, density)
    if harmonics is not None:
        levels = _db(np.asarray(harmonics.powers, dtype=np.float64) / rbw * per)
        frequencies = np.asarray(harmonics.frequencies, dtype=np.float64)
        _mark(ax, frequencies[:1], levels[:1], ["1"], "tab:red", "fundamental")
        _mark(ax, frequencies[1:], levels[1:], [str(h) for h in range(2, levels.size + 1)], "tab:orange",
              "harmonics")
        if one_f.size > 1:
            band = one_f.size * float(np.mean(np.diff(one_f)))
            _floor(ax, harmonics.noise_power / band * per, "noise floor")
    if intermodulation is not None:
        levels = np.asarray(intermodulation.powers_db, dtype=np.float64) - 10 * math.log10(rbw) + per_db
        frequencies = np.asarray(intermodulation.frequencies, dtype=np.float64)
        _mark(ax, frequencies[:2], levels[:2], ["f1", "f2"], "tab:red", "tones")
        _mark(ax, frequencies[2:], levels[2:], ["2f1-f2", "2f2-f1"], "tab:orange", "third-order products")
        floor = one_density[np.isfinite(one_density) & (one_density > 0)]
        if floor.size:
            _floor(ax, float(np.median(floor)) * per, "median floor")
    if band_distortion is not None:
        _shade(ax, *band_distortion.band, "tab:cyan", "band", alpha=0.08)
        if weighting == "A":
            from .. import a_weighting
            ax.plot(one_f, _db(one_density * a_weighting(one_f) * per), color="tab:cyan", linewidth=0.6,
                    label="A-weighted")
        _figures_box(ax, _band_figures(band_distortion, weighting))
    if two_tone is not None:
        second = np.asarray(two_tone.imd2_powers_db, dtype=np.float64) - 10 * math.log10(rbw) + per_db
        _mark(ax, np.asarray(two_tone.imd2_frequencies, dtype=np.float64), second, ["f2-f1", "f1+f2"],
              "tab:purple", "second-order products")
        _figures_box(ax, _two_tone_lines(two_tone))
    if title is not None:
        ax.set_title(title)
    ax.legend(loc="upper right", fontsize=8)
    if file is not None:
        save(figure, file, dpi=100, bbox_inches="tight")
    return figure
