"""The module hands every value it can represent to the gateway as the host
array it stands for, so that the gateway's checks and their order decide;
it refuses the rest before converting anything."""

import pickle

import numpy as np
import pytest

import quillet


def gateway_error(*args, nargout=1):
    with pytest.raises(quillet.QuilletError) as caught:
        quillet.call(*args, nargout=nargout)
    return caught.value.identifier, caught.value.arguments


@pytest.mark.parametrize("value", [np.zeros(3, complex), np.zeros(2, np.complex64), 1 + 2j])
def test_complex_values_reach_the_gateway_as_complex_arrays(value):
    assert gateway_error("Statistics", value, [1.0]) == ("QHOST:import:complexInput", ("lineXData",))
    # The gateway checks the result count before any input.
    assert gateway_error("Statistics", value, [1.0], nargout=9)[0] == "VEKRT:runTime:TooManyOutputArguments"


def test_text_arrays_reach_the_gateway_as_char():
    assert gateway_error("Statistics", np.array(["ab", "c"]), [1.0]) == \
        ("QHOST:import:wrongClass", ("lineXData", "double", "char"))
    assert gateway_error("Statistics", np.array(["ab", "c"]), [1.0], nargout=9)[0] == \
        "VEKRT:runTime:TooManyOutputArguments"
    # A 0-D text array is the text itself, a size error for a 7-character name.
    x = [0.0, 2.0, 0.0]
    for order in (np.array("descend"), np.array(b"descend"), np.str_("descend")):
        values, _ = quillet.call("FindPeaks", x, "SortStr", order, "Threshold", 0.0, "MinPeakHeight", -np.inf,
                                 "MinPeakDistance", 1.0, "NPeaks", np.inf)
        assert values.tolist() == [[2.0]]
    assert gateway_error("FindPeaks", x, np.array(["SortStr", "SortStr"]), "descend", "Threshold", 0.0,
                         "MinPeakHeight", 0.0, "MinPeakDistance", 1.0, "NPeaks", 1.0)[1] == \
        ("varargin_1", "1x7", "2x7")


@pytest.mark.parametrize("value", [
    np.array([2**53 + 1], np.int64), np.array([-(2**53) - 1], np.int64), np.array([2**63 - 1], np.int64),
    np.array([2**64 - 1], np.uint64),
])
def test_integer_arrays_convert_only_when_exact(value):
    with pytest.raises(ValueError, match="2\\*\\*53"):
        quillet.call("Statistics", value, value, nargout=1)
    with pytest.raises(ValueError, match="2\\*\\*53"):
        quillet.statistics(value)


@pytest.mark.parametrize("shape", [(2**32,), (2**16, 2**16), (2**31,)])
def test_sizes_are_checked_before_anything_is_converted(shape):
    # Zero-stride views: converting any of them first would take 4 GiB or more.
    for dtype in (np.int64, np.float32, np.bool_, np.complex128):
        view = np.broadcast_to(np.ones(1, dtype), shape)
        with pytest.raises(ValueError, match="2147483647 elements"):
            quillet.call("Statistics", view, [1.0], nargout=1)
    if len(shape) == 1:
        with pytest.raises(ValueError, match="2147483647 elements"):
            quillet.find_peaks(np.broadcast_to(np.ones(1, np.int32), shape))


@pytest.mark.parametrize("value, words", [
    (None, "None"), ({"a": 1}, "dict"), ({1.0, 2.0}, "set"), ("abc", "str"), (b"abc", "bytes"), (3.0, "float"),
    (True, "bool"), (np.array([True, False]), "bool"), (np.zeros(2, complex), "complex"),
    (np.array(["1", "2"]), "<U1"),
])
def test_non_arrays_where_an_array_belongs_are_type_errors(value, words):
    functions = [lambda v: quillet.statistics(v), lambda v: quillet.find_peaks(v)]
    if value is not None:  # x=None is the sample index
        functions.append(lambda v: quillet.statistics([1.0, 2.0], v))
    for function in functions:
        with pytest.raises(TypeError, match=words):
            function(value)


def test_masked_arrays_are_refused_not_unmasked():
    masked = np.ma.masked_array([1.0, 9.0, 2.0], mask=[False, True, False])
    with pytest.raises(TypeError, match="masked"):
        quillet.call("Statistics", masked, masked, nargout=1)
    with pytest.raises(TypeError, match="masked"):
        quillet.statistics(masked)
    with pytest.raises(TypeError, match="masked"):
        quillet.find_peaks(masked)


@pytest.mark.parametrize("nargout", [np.int64(2), np.uint8(2), np.int32(2), 2])
def test_nargout_of_any_integer_type(nargout):
    assert len(quillet.call("Statistics", [0.0, 1.0], [3.0, 4.0], nargout=nargout)) == 2


@pytest.mark.parametrize("nargout, error", [
    (2**70, ValueError), (-(2**70), ValueError), (np.uint64(2**64 - 1), ValueError), (2.0, TypeError),
    (np.float64(2.0), TypeError), (np.bool_(True), TypeError),
])
def test_nargout_refuses_huge_values_and_other_types_cleanly(nargout, error):
    with pytest.raises(error, match="nargout"):
        quillet.call("Statistics", [0.0], [1.0], nargout=nargout)


def test_quillet_error_survives_pickling():
    with pytest.raises(quillet.QuilletError) as caught:
        quillet.call("Statistics", [], [1.0, 2.0], nargout=1)
    error = caught.value
    copy = pickle.loads(pickle.dumps(error))
    assert type(copy) is quillet.QuilletError
    assert (copy.identifier, copy.arguments, copy.message, copy.sites) == \
        (error.identifier, error.arguments, error.message, error.sites)
    assert str(copy) == str(error) and copy.arguments == (2, 1, 0)
