"""The named result of read_columns."""

import operator
from typing import NamedTuple, Optional, Tuple, Union

import numpy as np


class ColumnsFile(NamedTuple):
    """The columns of samples of a file: ``columns[k]`` is named ``names[k]`` and measured in ``units[k]``."""

    names: Tuple[str, ...]           #: one per column; "" where the file names none
    columns: Tuple[np.ndarray, ...]  #: float64, one array per column of samples
    units: Tuple[str, ...]           #: one per column; "" without a units line
    positions: Tuple[int, ...]       #: 0-based column of the file (audio, binary: channel, -1 for time)
    sample_rate: Optional[float]     #: audio, binary with a time base: samples per second (Hz); else None
    first_line: Optional[int]        #: text: 1-based line of the first sample row; None for audio
    sample_interval: Optional[float] = None  #: seconds per sample the file states (audio: 1 / rate); else None
    time_base: str = ""              #: the file's words the interval was read from ("Samplerate: 1 MHz"), or ""
    time_column: Optional[int] = None  #: index into columns of the time column (in seconds); None when none is known
    sample_bits: Optional[int] = None  #: audio (or a raw dump so scaled) of integer codes: bits per sample (full scale 1 as read); else None

    def column(self, key: Union[str, int]) -> np.ndarray:
        """The column named ``key`` (a name no other column shares), or at 0-based index ``key``
        (negative from the end). KeyError for another name, IndexError for another index (both
        list the columns there are), TypeError for a key of another type."""
        if isinstance(key, str):
            found = [k for k, name in enumerate(self.names) if name == key]
            if len(found) > 1:
                raise KeyError(f"columns {found[0]} and {found[1]} are both named {key!r}; choose one by index")
            if not found:
                raise KeyError(f"no column named {key!r} ({self._listed()})")
            return self.columns[found[0]]
        if isinstance(key, bool) or not hasattr(key, "__index__"):
            raise TypeError(f"key must be a column name (str) or a 0-based index (int), not {type(key).__name__}")
        index = operator.index(key)
        if not -len(self.columns) <= index < len(self.columns):
            raise IndexError(f"no column {index} ({self._listed()})")
        return self.columns[index]

    def _listed(self) -> str:
        """The columns by index and name: "columns: 0 'time', 1 'channel_0'"."""
        if not self.columns:
            return "the file has no column"
        return "columns: " + ", ".join(f"{k} {name!r}" if name else str(k) for k, name in enumerate(self.names))
