"""Array arguments of the functions by meaning: pandas Series, lists, tuples
and buffer objects of numbers are read as NumPy arrays are, float64 memory
without a copy; masked arrays, object arrays and None stay refused."""

import array
import tracemalloc

import numpy as np
import pytest

import quillet

pd = pytest.importorskip("pandas")

SAMPLES = [2.0, -1.0, 7.0, 3.5]

ACCEPTED = [
    pytest.param(lambda v: pd.Series(v), id="Series"),
    pytest.param(lambda v: pd.Series(v, index=range(10, 10 + len(v))), id="Series with an index"),
    pytest.param(lambda v: pd.Series(v, dtype="float32"), id="Series of float32"),
    pytest.param(list, id="list"),
    pytest.param(tuple, id="tuple"),
    pytest.param(lambda v: array.array("d", v), id="array.array"),
    pytest.param(lambda v: memoryview(np.array(v)), id="memoryview"),
    pytest.param(lambda v: pd.DataFrame({"y": v})["y"], id="DataFrame column"),
]


@pytest.mark.parametrize("make", ACCEPTED)
def test_array_likes_measure_as_their_numpy_array(make):
    expected = quillet.statistics(np.array(SAMPLES), np.arange(4.0))
    assert quillet.statistics(make(SAMPLES), make([0.0, 1.0, 2.0, 3.0])) == expected
    peaks = quillet.find_peaks(make([0.0, 2.0, 0.0, 3.0, 0.0]))
    assert peaks.indices.tolist() == [1, 3]


def test_a_series_of_instants_is_instants_not_a_sample_interval():
    x = np.r_[np.zeros(50), np.ones(50)]
    t = np.arange(100.0) * 1e-3
    expected = quillet.bilevel_metrics(x, t).transitions.mid_cross_times
    assert quillet.bilevel_metrics(pd.Series(x), pd.Series(t)).transitions.mid_cross_times.tolist() == \
           expected.tolist()


REFUSED = [
    pytest.param(np.ma.array(SAMPLES), "masked", id="masked array"),
    pytest.param(np.array(SAMPLES, dtype=object), "object", id="object array"),
    pytest.param(pd.Series(["a", "b"]), "object", id="Series of str"),
    pytest.param(pd.Series([1.0, None], dtype="Float64"), "object", id="Series with NA"),
    pytest.param(None, "NoneType", id="None"),
    pytest.param(bytearray(b"\x02\x01\x07"), "not bytearray", id="bytearray"),
    pytest.param(memoryview(b"\x02\x01\x07"), "not memoryview", id="memoryview of bytes"),
    pytest.param((v for v in SAMPLES), "real numbers, not object", id="generator"),
    pytest.param(pd.NA, "real numbers, not object", id="pd.NA"),
]


@pytest.mark.parametrize("value,words", REFUSED)
def test_what_is_no_array_of_numbers_stays_refused(value, words):
    with pytest.raises(TypeError, match=words):
        quillet.statistics(value)


def test_a_series_is_no_number_for_an_option():
    with pytest.raises(TypeError, match="min_height must be a number, not Series"):
        quillet.find_peaks([0.0, 1.0, 0.0], min_height=pd.Series([0.5]))


N = 1 << 20

LENT = [
    pytest.param(lambda v: pd.Series(v), id="Series"),
    pytest.param(lambda v: memoryview(v), id="memoryview"),
    pytest.param(lambda v: array.array("d", v.tobytes()), id="array.array"),
]


@pytest.mark.parametrize("make", LENT)
def test_float64_memory_is_read_without_a_copy(make):
    signal = make(np.random.default_rng(1).normal(size=N))
    quillet.statistics(signal)  # the first call sets up what every later one shares
    tracemalloc.start()
    try:
        quillet.statistics(signal)
        _, peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    assert peak < N * 8 // 4  # a copy would be N * 8 bytes
