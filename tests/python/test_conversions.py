"""Python values become host arrays of the class and extents they stand for,
results come back as NumPy arrays, str and lists of dicts, and no input is
ever modified."""

import math
import mmap

import numpy as np
import pytest

import quillet
from expected_entry_points import EXPECTED_ENTRY_POINTS


def import_check(value):
    """The arguments of the host's refusal of `value` as lineXData."""
    with pytest.raises(quillet.QuilletError) as caught:
        quillet.call("Statistics", value, [1.0], nargout=1)
    return caught.value.identifier, caught.value.arguments


@pytest.mark.parametrize("value, identifier, arguments", [
    (True, "QHOST:import:wrongClass", ("lineXData", "double", "logical")),
    (np.bool_(False), "QHOST:import:wrongClass", ("lineXData", "double", "logical")),
    (np.array([True, False]), "QHOST:import:wrongClass", ("lineXData", "double", "logical")),
    ("abc", "QHOST:import:wrongClass", ("lineXData", "double", "char")),
    (b"ab", "QHOST:import:wrongClass", ("lineXData", "double", "char")),
    ([[1.0, 2.0], [3.0, 4.0]], "QHOST:import:wrongSize", ("lineXData", "Nx1", "2x2")),
    (np.zeros((1, 3)), "QHOST:import:wrongSize", ("lineXData", "Nx1", "1x3")),
    (np.zeros((3, 2), order="C"), "QHOST:import:wrongSize", ("lineXData", "Nx1", "3x2")),
    (np.zeros((0, 0)), "QHOST:import:wrongSize", ("lineXData", "Nx1", "0x0")),
])
def test_inputs_have_the_class_and_extents_they_stand_for(value, identifier, arguments):
    assert import_check(value) == (identifier, arguments)


base = np.array([10.0, 20.0, 30.0, 40.0])


@pytest.mark.parametrize("x", [
    base,                                           # lent as it is
    list(base),                                     # a list of floats
    [10, 20, 30, 40],                               # a list of ints
    base.reshape(4, 1),                             # an Nx1 column
    np.ascontiguousarray(np.repeat(base, 2).reshape(4, 2)[:, :1]),  # Nx1, C order
    np.repeat(base, 3)[::3],                        # strided view
    base.astype(">f8"),                             # other byte order
    base.astype(np.float32),
    base.astype(np.float16),
    base.astype(np.int64),
    base.astype(np.uint8),
    base.astype(np.int32),
], ids=lambda x: type(x).__name__ + str(getattr(x, "dtype", "")))
def test_columns_reach_the_module_in_order(x):
    y = [1.0, 5.0, 2.0, 0.0]  # maximum at the second position, minimum at the fourth
    _, _, x_at_max, x_at_min = quillet.call("Statistics", x, y, nargout=4)
    assert x_at_max[0, 0] == 20.0 and x_at_min[0, 0] == 40.0


@pytest.mark.parametrize("value, expected", [
    (2.5, 2.5), (-3, -3.0), (np.float64(1.25), 1.25), (np.int64(7), 7.0),
    (np.array(4.5), 4.5), (2**53, 2.0**53), (-(2**60), -(2.0**60)),
])
def test_scalars_become_1x1_doubles(value, expected):
    (y_max,) = quillet.call("Statistics", value, value, nargout=1)
    assert y_max.shape == (1, 1) and y_max[0, 0] == expected


@pytest.mark.parametrize("value, error, words", [
    (np.zeros((2, 2, 2)), ValueError, "3-D"),
    (np.array([2**53 + 2], np.int64), ValueError, "2**53"),
    (np.array([2**64 - 1], np.uint64), ValueError, "2**53"),
    (2**53 + 1, ValueError, "exact double"),
    (10**30, ValueError, "exact double"),
    (np.zeros(2, np.longdouble), TypeError, "float128"),
    (None, TypeError, "None"),
    ({"a": 1}, TypeError, "dict"),
    (np.array([object()]), TypeError, "object"),
    ([[1.0], [2.0, 3.0]], TypeError, "cannot be read"),
    (np.array(["2020-01-01"], "datetime64[D]"), TypeError, "datetime64"),
])
def test_unsupported_values_are_refused_naming_the_argument(value, error, words):
    with pytest.raises(error) as caught:
        quillet.call("Statistics", [1.0], value, nargout=1)
    assert "argument 2" in str(caught.value) and words in str(caught.value)


def test_integers_at_the_exact_limit_are_accepted():
    big = np.array([2**53, -(2**53)], np.int64)
    y_max, y_min = quillet.call("Statistics", big, big, nargout=2)
    assert (y_max[0, 0], y_min[0, 0]) == (2.0**53, -(2.0**53))


def test_double_results_are_column_major_arrays_with_their_extents():
    results = quillet.call("Statistics", [0.0, 1.0], [3.0, 4.0])
    assert len(results) == 8
    for r in results:
        assert isinstance(r, np.ndarray) and r.dtype == np.float64 and r.shape == (1, 1)
        assert r.flags.f_contiguous and r.flags.writeable


def test_records_become_lists_of_dicts():
    # A pulse from 0 to 1 and back: 15 measure lines, the reference levels
    # as 1x2 rows across xLim, the reference crossings as 2x1 columns.
    t = np.arange(6.0)
    x = np.array([0.0, 0.0, 1.0, 1.0, 0.0, 0.0])
    results = quillet.call("BilevelMetrics", x, t, True, np.array([[0.0, 1.0]]), 2.0,
                           np.array([[10.0, 50.0, 90.0]]), 0.0, np.array([[0.0, 5.0]]),
                           True, True, True, 15.0)
    levels, lines = results[0], results[4]
    assert levels.shape == (1, 2)
    assert isinstance(lines, list) and len(lines) == 15
    for line in lines:
        assert list(line) == ["xData", "yData"]
        for v in line.values():
            assert isinstance(v, np.ndarray) and v.dtype == np.float64 and v.ndim == 2
            assert v.flags.f_contiguous and v.shape == line["xData"].shape
    mid_level, mid_crossings = lines[3], lines[8]
    assert np.array_equal(mid_level["xData"], [[0.0, 5.0]])
    assert mid_level["yData"][0, 0] == mid_level["yData"][0, 1]
    assert np.array_equal(mid_crossings["xData"], [[1.5], [3.5]])
    assert np.array_equal(mid_crossings["yData"], mid_level["yData"].T)


def test_entry_points_lists_the_table():
    table = quillet.entry_points()
    assert [(e["Name"], e["NumberOfInputs"], e["NumberOfOutputs"]) for e in table] == EXPECTED_ENTRY_POINTS
    assert all(e["ConstantInputs"] == (False,) * e["NumberOfInputs"] for e in table)


def calls_of_every_entry_point(a, b):
    """Calls that hand `a` and `b` to every column input there is."""
    row2, row3 = np.array([[0.0, 1.0]]), np.array([[10.0, 50.0, 90.0]])
    inf = math.inf
    return [
        ("FindPeaks", a, "SortStr", "descend", "Threshold", 0.0, "MinPeakHeight", -inf,
         "MinPeakDistance", 2.0, "NPeaks", inf),
        ("BilevelMetrics", a, b, True, row2, 2.0, row3, 0.0, row2, True, True, True, 15.0),
        ("computeChannelPower", a, b, 1.0, 3.0),
        ("OBW", a, b, 0.0, 4.0, 99.0),
        ("ACPR", a, b, 2.0, a, 1.0, 1.0, 0.0, 0.0, 1.0),
        ("HarmonicDistortion", a, b, 1.0, True, False, False, 3.0),
        ("ImodDistortion", a, b, 1.0, True, False, False),
        ("Statistics", a, b),
    ]


def run_all(a, b):
    # Each call must succeed: one refused before it read its inputs would
    # prove nothing about them.
    for name, *args in calls_of_every_entry_point(a, b):
        quillet.call(name, *args)


def test_inputs_never_change():
    rng = np.random.default_rng(3)
    values = np.concatenate([rng.standard_normal(61), [np.inf, -np.inf, np.nan]])
    lent = values.copy()                                # read in place
    strided = np.repeat(values, 2)[::2]                 # copied before the call
    kept = (lent.copy(), strided.copy())
    run_all(lent, strided)
    run_all(strided, lent)
    assert lent.tobytes() == kept[0].tobytes() and strided.tobytes() == kept[1].tobytes()


def test_read_only_memory_is_only_read(tmp_path):
    # Pages mapped without write permission: a write through a lent buffer
    # would end the process.
    path = tmp_path / "signal.bin"
    np.linspace(0.0, 1.0, 64).tofile(path)
    with open(path, "rb") as f:
        pages = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
        a = np.frombuffer(pages, dtype=np.float64)
        assert not a.flags.writeable
        run_all(a, a)
        del a
        pages.close()
