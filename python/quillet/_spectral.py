"""The named results of the spectral functions by meaning."""

from typing import NamedTuple, Optional

import numpy as np


class ChannelPower(NamedTuple):
    """The power of a band of a power spectral density."""

    power: float                #: units**2; NaN when the band cannot be measured
    lower_index: Optional[int]  #: 0-based bin holding f1; None when the band cannot be measured
    upper_index: Optional[int]  #: 0-based bin holding f2; None when the band cannot be measured
    low_excess: float           #: units**2, power of bin lower_index below f1
    high_excess: float          #: units**2, power of bin upper_index above f2


class OccupiedBandwidth(NamedTuple):
    """The occupied bandwidth of a band: the frequencies around pct percent of its power."""

    power: float      #: units**2, the power between f1 and f2
    f_lower: float    #: Hz, below it (100 - pct)/2 percent of the power lies; NaN when it cannot be placed
    f_upper: float    #: Hz, below it (100 + pct)/2 percent of the power lies; NaN when it cannot be placed
    bandwidth: float  #: Hz, f_upper - f_lower


class Acpr(NamedTuple):
    """The main channel's power and the adjacent-to-main power ratios."""

    main_power_db: float  #: dB of units**2, 10 log10 of the main channel's power
    lower_db: np.ndarray  #: dB, one ratio per offset: the channel at center - offset
    upper_db: np.ndarray  #: dB, one ratio per offset: the channel at center + offset


class Spectrum(NamedTuple):
    """A one-sided spectrum: bin frequencies and one value per bin."""

    f: np.ndarray    #: Hz, 0 to fs/2
    pxx: np.ndarray  #: units**2/Hz (scaling="density") or units**2 per bin (scaling="spectrum")
