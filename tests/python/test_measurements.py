"""quillet.statistics and quillet.find_peaks: arguments by meaning, results
named; each option reaches its place in the entry point's argument list."""

import math

import numpy as np
import pytest

import quillet


def test_statistics_names_each_result():
    s = quillet.statistics(np.array([10.0, 20.0, 30.0, 40.0, 50.0]), np.array([2.0, np.nan, 7.0, -1.0, 7.0]))
    assert isinstance(s, quillet.LineStatistics)
    assert (s.y_max, s.y_min, s.x_at_max, s.x_at_min, s.peak_to_peak) == (7.0, -1.0, 30.0, 40.0, 8.0)
    assert math.isnan(s.mean) and math.isnan(s.median) and math.isnan(s.rms)
    s = quillet.statistics([0.0, 1.0], [3.0, 4.0])
    assert s == (4.0, 3.0, 1.0, 0.0, 1.0, 3.5, 3.5, math.sqrt(12.5))
    assert all(type(v) is float for v in s)


def test_statistics_errors_are_quillet_errors():
    with pytest.raises(quillet.QuilletError) as caught:
        quillet.statistics([1.0], [])
    assert caught.value.identifier == "Vantor:toolbox:vek_min_or_max_varDimZero"


signal7 = np.array([0.0, 2.0, 0.0, 3.0, 0.0, 1.0, 0.0])


@pytest.mark.parametrize("options, values, locations", [
    ({}, [2.0, 3.0, 1.0], [2.0, 4.0, 6.0]),
    ({"sort": "descend"}, [3.0, 2.0, 1.0], [4.0, 2.0, 6.0]),
    ({"min_distance": 2}, [3.0], [4.0]),
    ({"min_height": 1}, [2.0, 3.0], [2.0, 4.0]),
    ({"threshold": 2.5}, [3.0], [4.0]),
    ({"n_peaks": 2}, [2.0, 3.0], [2.0, 4.0]),
    ({"n_peaks": 2, "sort": "descend"}, [3.0, 2.0], [4.0, 2.0]),
    ({"n_peaks": 0}, [], []),
])
def test_find_peaks_options(options, values, locations):
    v, loc = quillet.find_peaks(signal7, **options)
    assert v.shape == loc.shape == (len(values),)
    assert v.dtype == loc.dtype == np.float64
    assert v.tolist() == values and loc.tolist() == locations


def test_find_peaks_zero_based_locations_index_the_signal():
    v, loc = quillet.find_peaks(list(signal7), zero_based=True)
    assert loc.dtype == np.intp and loc.tolist() == [1, 3, 5]
    assert signal7[loc].tolist() == v.tolist()


def test_find_peaks_keeps_infinities_and_the_input():
    x = np.array([np.inf, 1.0, 2.0])
    kept = x.copy()
    v, loc = quillet.find_peaks(x, min_height=math.nan)
    assert v.tolist() == [math.inf] and loc.tolist() == [1.0]
    assert x.tobytes() == kept.tobytes()


def test_find_peaks_errors():
    with pytest.raises(quillet.QuilletError) as caught:
        quillet.find_peaks(signal7, n_peaks=1.5)
    assert caught.value.identifier == "QHOST:check:nonInteger"
    with pytest.raises(ValueError, match="sort"):
        quillet.find_peaks(signal7, sort="ascend")
    with pytest.raises(ValueError, match="1-D"):
        quillet.find_peaks(np.zeros((2, 3)))
