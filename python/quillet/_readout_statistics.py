"""The spread of a readout over the transitions, cycles or edges it counts."""

from typing import NamedTuple


class ReadoutStatistics(NamedTuple):
    """NaN values are left out of every field."""

    count: int    #: values that are numbers
    mean: float   #: their mean (NaN over no value)
    std: float    #: sample standard deviation, n - 1 (NaN below two values)
    min: float
    max: float
