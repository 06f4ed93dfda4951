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


class _SpectrumPair(NamedTuple):
    f: np.ndarray    #: Hz, 0 to fs/2
    pxx: np.ndarray  #: V**2/Hz (scaling="density") or V**2 per bin (scaling="spectrum")


class Spectrum(_SpectrumPair):
    """A one-sided spectrum: bin frequencies and one value per bin, unpacked as
    the pair (f, pxx), and what the window made of it as attributes."""

    enbw: float           #: the window's equivalent noise bandwidth, in bins
    coherent_gain: float  #: the window's gain for a tone on a bin, sum(w) / n
    rbw: float            #: Hz, the resolution bandwidth enbw * fs / n: pxx * rbw is each bin's power
    units: str            #: "V**2/Hz" or "V**2" as SciPy's documentation writes them, V the unit of x

    def __new__(cls, f: np.ndarray, pxx: np.ndarray, *, enbw: float, coherent_gain: float, rbw: float,
                units: str) -> "Spectrum":
        spectrum = super().__new__(cls, f, pxx)
        spectrum.__dict__.update(enbw=enbw, coherent_gain=coherent_gain, rbw=rbw, units=units)
        return spectrum

    def __getnewargs_ex__(self):
        return tuple(self), dict(self.__dict__)

    def _replace(self, **fields) -> "Spectrum":
        return type(self)(**{**self._asdict(), **fields}, **self.__dict__)
