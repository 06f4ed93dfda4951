"""The named results of the distortion measurements (docs/distortion.md)."""

from typing import NamedTuple, Tuple

import numpy as np


class Harmonics(NamedTuple):
    """Components of a one-tone spectrum. Powers are linear: rbw times the
    density of the component's strongest bin (units of y times units of f
    for a density, units of y for a power spectrum in linear units)."""

    powers: np.ndarray          #: [0] fundamental, [h - 1] order h; NaN where not found
    display_values: np.ndarray  #: powers in y's units (density or power, dB or linear)
    frequencies: np.ndarray     #: frequency of each component's strongest bin (unit of f)
    total_harmonic_power: float  #: sum of the harmonics (orders 2 ...) found; 0 when none was
    noise_power: float           #: the floor with the tones taken out; NaN when over 70 % of the bins were cleared
    max_spur_power: float        #: the largest remaining bin (as a power) or harmonic


class DistortionFigures(NamedTuple):
    """The usual figures formed from Harmonics (P1 the fundamental's power)."""

    thd: float    #: 10 log10(total_harmonic_power / P1), dBc
    snr: float    #: 10 log10(P1 / noise_power), dB
    sinad: float  #: 10 log10(P1 / (noise_power + total_harmonic_power)), dB
    sfdr: float   #: 10 log10(P1 / max_spur_power), dBc
    enob: float   #: (sinad - 1.76) / 6.02, bits (a full-scale sine)


class Intermodulation(NamedTuple):
    """Components of a two-tone spectrum, each array in the order lower tone,
    upper tone, lower product (2 x lower - upper), upper product (2 x upper -
    lower); lower and upper by frequency."""

    powers_db: np.ndarray       #: 10 log10 of each power (rbw x peak density); NaN where not found
    display_values: np.ndarray  #: the linear powers in y's units
    frequencies: np.ndarray     #: frequency of each component's strongest bin; NaN where not found
    toi_upper: float            #: (powers_db[0] - powers_db[3]) / 2 + powers_db[1], dB
    toi_lower: float            #: (powers_db[1] - powers_db[2]) / 2 + powers_db[0], dB


class BandDistortion(NamedTuple):
    """The figures of an audio analyser (band_distortion): powers are linear,
    the density integrated; P1 and H are harmonic_distortion's fundamental and
    total harmonic power."""

    band: Tuple[float, float]  #: (lo, hi) measured, Hz; NaN when no part lies in the spectrum
    fundamental_power: float   #: the fundamental's bins, integrated (never weighted)
    residual_power: float      #: every bin but DC's and the fundamental's in the band (weighted)
    thd_n: float               #: THD+N(F), 10 log10(residual / fundamental), dB
    thd_n_percent: float       #: 100 sqrt(residual / fundamental)
    thd_n_r: float             #: THD+N(R), 10 log10(residual / (fundamental + residual)), dB
    thd_n_r_percent: float     #: 100 sqrt(residual / (fundamental + residual))
    band_sinad: float          #: SINAD in the band, 10 log10(fundamental / residual), dB
    thd: float                 #: THD(F), 10 log10(H / P1), dB
    thd_percent: float         #: 100 sqrt(H / P1)
    thd_r: float               #: THD(R), 10 log10(H / (P1 + H)), dB
    thd_r_percent: float       #: 100 sqrt(H / (P1 + H))
    fundamental_dbfs: float    #: 10 log10(fundamental_power / (full_scale**2 / 2)); NaN without full_scale
    residual_dbfs: float       #: the residual likewise


class TwoToneFigures(NamedTuple):
    """The figures of a two-tone test (two_tone_figures): f1 < f2 the tones,
    P1 and P2 their powers in dB; NaN where a component is not found."""

    tones: Intermodulation        #: imod_distortion's tones, third-order products and intercepts
    imd2_frequencies: np.ndarray  #: products at f2 - f1 and f1 + f2: their strongest bins' frequencies
    imd2_powers_db: np.ndarray    #: their powers, 10 log10 (rbw x peak density)
    imd2_difference_dbc: float    #: product at f2 - f1 relative to P1, dB
    imd2_sum_dbc: float           #: product at f1 + f2 relative to P2, dB
    imd3_lower_dbc: float         #: product at 2 f1 - f2 relative to P1, dB
    imd3_upper_dbc: float         #: product at 2 f2 - f1 relative to P2, dB
    oip3_upper: float             #: output-referred intercept, toi_upper, dB
    oip3_lower: float             #: output-referred intercept, toi_lower, dB
    iip3_upper: float             #: input-referred, oip3_upper - gain, dB; NaN without gain
    iip3_lower: float             #: input-referred, oip3_lower - gain, dB; NaN without gain
