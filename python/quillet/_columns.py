"""The named result of read_columns."""

from typing import NamedTuple, Optional, Tuple, Union

import numpy as np


class ColumnsFile(NamedTuple):
    """The columns of samples of a file: ``columns[k]`` is named ``names[k]`` and measured in ``units[k]``."""

    names: Tuple[str, ...]           #: one per column; "" where the file names none
    columns: Tuple[np.ndarray, ...]  #: float64, one array per column of samples
    units: Tuple[str, ...]           #: one per column; "" without a units line
    positions: Tuple[int, ...]       #: 0-based column of the file (audio: channel, -1 for time)
    sample_rate: Optional[float]     #: audio: frames per second (Hz); None for text
    first_line: Optional[int]        #: text: 1-based line of the first sample row; None for audio

    def column(self, key: Union[str, int]) -> np.ndarray:
        """The column named ``key`` (a name no other column shares), or at 0-based index ``key``."""
        if isinstance(key, str):
            found = [k for k, name in enumerate(self.names) if name == key]
            if len(found) > 1:
                raise KeyError(f"columns {found[0]} and {found[1]} are both named {key!r}; choose one by index")
            if not found:
                raise KeyError(f"no column named {key!r} (names: {', '.join(map(repr, self.names))})")
            return self.columns[found[0]]
        return self.columns[key]
