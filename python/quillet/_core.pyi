from typing import Any, Dict, List, Literal, Optional, SupportsIndex, Tuple, Union, overload

import math
import os

import numpy as np
import numpy.typing as npt

from ._distortion_results import BandDistortion, DistortionFigures, Harmonics, Intermodulation, TwoToneFigures
from ._bilevel import BilevelMetrics
from ._columns import ColumnsFile
from ._jitter import Jitter
from ._readout_statistics import ReadoutStatistics
from ._skew import Skew
from ._results import LineStatistics, PeakProminences, Peaks, PeakWidths
from ._spectral import Acpr, ChannelPower, OccupiedBandwidth, Spectrum

__version__: str

_Samples = Union[npt.ArrayLike, np.ndarray]
_Number = Union[float, int, np.floating, np.integer]

def call(name: str, *args: Any, nargout: Optional[SupportsIndex] = None) -> Tuple[Any, ...]:
    """Call entry point `name` with `args`; max(nargout, 1) results (all when None)."""

def entry_points() -> List[Dict[str, Any]]:
    """The entry-point table: Name, NumberOfInputs, NumberOfOutputs, ConstantInputs."""

def option_table() -> Dict[str, Any]:
    """The options of the functions by meaning and the subcommands: key, kind, default, rule, unit, help."""

def release_kept_memory() -> None:
    """Give back the freed blocks the host keeps for later calls on data of the same sizes, and the
    spectrum transform and window kept on the calling thread."""

def statistics(y: _Samples, x: Optional[_Samples] = None) -> LineStatistics:
    """Line statistics of `y`; `x` is its abscissa (default: the 0-based sample index)."""

_Limit = Union[None, _Number, np.ndarray]
_Range = Union[_Limit, Tuple[_Limit, _Limit], List[_Limit]]

def find_peaks(x: _Samples, *, min_height: _Number = -math.inf, threshold: _Number = 0.0,
               min_distance: _Number = 0.0, n_peaks: Optional[SupportsIndex] = None,
               sort: Literal["location", "descend"] = "location", plateau_size: _Range = None,
               prominence: _Range = None, width: _Range = None, wlen: Optional[_Number] = None,
               rel_height: _Number = 0.5) -> Peaks:
    """Peaks of `x` as (values, indices), 0-based indices; the properties of the filters as attributes."""

def peak_prominences(x: _Samples, peaks: npt.ArrayLike, wlen: Optional[_Number] = None) -> PeakProminences:
    """The prominences and bases of the peaks of `x`, as scipy.signal.peak_prominences gives them."""

def peak_widths(x: _Samples, peaks: npt.ArrayLike, rel_height: _Number = 0.5,
                prominence_data: Optional[Tuple[npt.ArrayLike, npt.ArrayLike, npt.ArrayLike]] = None,
                wlen: Optional[_Number] = None) -> PeakWidths:
    """The widths of the peaks of `x`, as scipy.signal.peak_widths gives them."""

@overload
def harmonic_distortion(spectrum: Spectrum, rbw: Optional[_Number] = None, *, power_spectrum: Optional[bool] = None,
                        db: bool = False, two_sided: bool = False, n_harmonics: SupportsIndex = 6) -> Harmonics: ...
@overload
def harmonic_distortion(y: _Samples, f: _Samples, rbw: _Number, *, power_spectrum: bool = False, db: bool = False,
                        two_sided: bool = False, n_harmonics: SupportsIndex = 6) -> Harmonics:
    """The fundamental and its harmonics of a one-tone spectrum (linear powers)."""

@overload
def imod_distortion(spectrum: Spectrum, rbw: Optional[_Number] = None, *, power_spectrum: Optional[bool] = None,
                    db: bool = False, two_sided: bool = False) -> Intermodulation: ...
@overload
def imod_distortion(y: _Samples, f: _Samples, rbw: _Number, *, power_spectrum: bool = False, db: bool = False,
                    two_sided: bool = False) -> Intermodulation:
    """The two tones and third-order products of a two-tone spectrum (powers in dB), with the intercepts."""

def distortion_figures(harmonics: Harmonics) -> DistortionFigures:
    """THD, SNR, SINAD, SFDR (dB) and ENOB (bits) from the powers of harmonic_distortion."""

@overload
def band_distortion(spectrum: Spectrum, rbw: Optional[_Number] = None, *,
                    band: Tuple[_Number, _Number] = (20.0, 20000.0), weighting: Optional[Literal["A"]] = None,
                    full_scale: Optional[_Number] = None, power_spectrum: Optional[bool] = None, db: bool = False,
                    two_sided: bool = False, n_harmonics: SupportsIndex = 6) -> BandDistortion: ...
@overload
def band_distortion(y: _Samples, f: _Samples, rbw: _Number, *, power_spectrum: bool = False,
                    band: Tuple[_Number, _Number] = (20.0, 20000.0), weighting: Optional[Literal["A"]] = None,
                    full_scale: Optional[_Number] = None, db: bool = False, two_sided: bool = False,
                    n_harmonics: SupportsIndex = 6) -> BandDistortion:
    """THD+N and SINAD in a band (optionally A-weighted), THD and THD+N as (F) and (R), levels in dBFS."""

def a_weighting(f: _Samples) -> np.ndarray:
    """IEC 61672's A-weighting at the frequencies f (Hz), power gains, 1 at 1 kHz."""

@overload
def two_tone_figures(spectrum: Spectrum, rbw: Optional[_Number] = None, *, gain: Optional[_Number] = None,
                     power_spectrum: Optional[bool] = None, db: bool = False,
                     two_sided: bool = False) -> TwoToneFigures: ...
@overload
def two_tone_figures(y: _Samples, f: _Samples, rbw: _Number, *, power_spectrum: bool = False,
                     gain: Optional[_Number] = None, db: bool = False, two_sided: bool = False) -> TwoToneFigures:
    """IMD2 and IMD3 products in dBc, OIP3 and (for a gain) IIP3 of a two-tone spectrum."""
@overload
def channel_power(spectrum: Spectrum, f1: _Number, f2: _Number) -> ChannelPower: ...
@overload
def channel_power(pxx: _Samples, f: _Samples, f1: _Number, f2: _Number) -> ChannelPower:
    """Power of the density `pxx` at frequencies `f` between f1 and f2."""

@overload
def obw(spectrum: Spectrum, f1: _Number, f2: _Number, pct: _Number = 99.0) -> OccupiedBandwidth: ...
@overload
def obw(pxx: _Samples, f: _Samples, f1: _Number, f2: _Number, pct: _Number = 99.0) -> OccupiedBandwidth:
    """Occupied bandwidth of [f1, f2]: the frequencies around pct percent of its power."""

@overload
def acpr(spectrum: Spectrum, center: _Number, offsets: _Samples, *, adjacent_width: _Number,
         channel_width: _Number,
         filter: Optional[Tuple[Literal["gaussian", "rrc"], _Number]] = None) -> Acpr: ...
@overload
def acpr(pxx: _Samples, f: _Samples, center: _Number, offsets: _Samples, *, adjacent_width: _Number,
         channel_width: _Number,
         filter: Optional[Tuple[Literal["gaussian", "rrc"], _Number]] = None) -> Acpr:
    """Main-channel power and adjacent-to-main power ratios in dB."""

def spectrum(x: _Samples, fs: _Number,
             window: Literal["rectangular", "hann", "flattop", "blackmanharris", "kaiser"] = "hann", *,
             beta: _Number = 14.0, detrend: Literal["constant", "none"] = "constant",
             segment_length: Optional[_Number] = None, overlap: Optional[_Number] = None,
             average: Literal["mean", "median", "max", "min"] = "mean",
             scaling: Literal["density", "spectrum"] = "density") -> Spectrum:
    """One-sided spectrum (f, pxx) of the record `x` sampled at `fs`, with its enbw, coherent_gain, rbw, units."""

def noise_bandwidth(window: Literal["rectangular", "hann", "flattop", "blackmanharris", "kaiser"],
                    n: SupportsIndex, fs: _Number, *, beta: _Number = 14.0) -> float:
    """Equivalent noise bandwidth (Hz) of `window` over n samples at fs: the rbw of its spectrum."""

def bilevel_metrics(x: _Samples, t: Union[_Samples, _Number, None] = None, *,
                    state_levels: Optional[Tuple[_Number, _Number]] = None, tolerance: _Number = 2.0,
                    ref_levels: Tuple[_Number, _Number, _Number] = (10.0, 50.0, 90.0),
                    x_lim: Optional[Tuple[_Number, _Number]] = None, aberrations: bool = False,
                    cycles: bool = False, lines: bool = False,
                    seek_duration: Optional[_Number] = None) -> BilevelMetrics:
    """Levels, transitions, aberrations, settling and cycles of `x`; t: instants, a sample interval or None."""

def readout_units(measurement: str, *, values: str = "x", abscissa: str = "t", shown: str = "") -> Dict[str, str]: ...
def unit_symbol(written: str) -> str: ...
def _is_decibel_level(unit: str) -> bool: ...
def _scaled_unit(unit: str, value: float, digits: int) -> Optional[Tuple[int, str]]: ...
def combine_statistics(a: ReadoutStatistics, b: ReadoutStatistics) -> ReadoutStatistics:
    """The statistics of the values of two records together, from their statistics alone."""

def jitter(x: _Samples, t: Union[_Samples, _Number, None] = None, *,
           state_levels: Optional[Tuple[_Number, _Number]] = None, tolerance: _Number = 2.0,
           ref_levels: Tuple[_Number, _Number, _Number] = (10.0, 50.0, 90.0),
           x_lim: Optional[Tuple[_Number, _Number]] = None,
           edges: Literal["rising", "falling", "both"] = "rising", nominal_frequency: Optional[_Number] = None,
           nominal_phase: Optional[_Number] = None, max_n: SupportsIndex = 50) -> Jitter:
    """TIE, period, cycle-to-cycle and N-period jitter and duty-cycle distortion of the clock `x`."""

def skew(x1: _Samples, x2: _Samples, t: Union[_Samples, _Number, None] = None, *,
         state_levels: Optional[Tuple[_Number, _Number]] = None, tolerance: _Number = 2.0,
         ref_levels: Tuple[_Number, _Number, _Number] = (10.0, 50.0, 90.0),
         x_lim: Optional[Tuple[_Number, _Number]] = None, edges: Literal["rising", "falling", "both"] = "rising",
         second_state_levels: Optional[Tuple[_Number, _Number]] = None, second_tolerance: Optional[_Number] = None,
         second_ref_levels: Optional[Tuple[_Number, _Number, _Number]] = None,
         second_edges: Optional[Literal["rising", "falling", "both"]] = None) -> Skew:
    """The delay from each edge of `x1` to the nearest edge of `x2`, and their phase."""

def read_columns(path: Union[str, "os.PathLike[str]"], *, delimiter: Optional[Literal[",", ";", "\t", " "]] = None,
                 decimal: Optional[Literal[".", ","]] = None, skip_rows: SupportsIndex = 0,
                 channel: Optional[SupportsIndex] = None, allow_truncated: bool = False,
                 format: Optional[Literal["int8", "uint8", "int16", "uint16", "int32", "float32", "float64"]] = None,
                 endian: Optional[Literal["little", "big"]] = None, header_bytes: Optional[SupportsIndex] = None,
                 scale: Optional[float] = None, offset: Optional[float] = None,
                 interleaved: Optional[SupportsIndex] = None, dt: Optional[float] = None, rate: Optional[float] = None,
                 dataset: Optional[str] = None, raw_values: bool = False) -> ColumnsFile:
    """The columns of samples of a text table, an audio file (WAV, FLAC, AIFF) or a binary capture (NumPy .npy and
    .npz, sigrok .sr, HDF5, a raw sample dump with ``format``)."""
