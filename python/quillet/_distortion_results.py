"""The named results of the distortion measurements (docs/distortion.md)."""

from typing import NamedTuple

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
