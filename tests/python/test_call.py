"""quillet.call: errors as QuilletError with identifier, arguments and a
readable message; the number of results; calls from several threads with the
GIL released."""

import threading

import numpy as np
import pytest

import quillet


@pytest.mark.parametrize("name, args, nargout, identifier, arguments, words", [
    ("Statistics", ([1.0],), None, "VEKRT:runTime:WrongNumberOfInputs", (2, "Statistics"), "expects 2 inputs"),
    ("Statistics", ([1.0], [2.0]), 9, "VEKRT:runTime:TooManyOutputArguments", ("Statistics",), "Too many"),
    ("Nope", (), None, "QHOST:dispatch:unknownEntryPoint", ("Nope",), "'Nope'"),
    ("Statistics", ("x", [2.0]), 1, "QHOST:import:wrongClass", ("lineXData", "double", "char"), "'lineXData'"),
    ("Statistics", ([1.0], []), 1, "Vantor:toolbox:vek_min_or_max_varDimZero", (), "empty"),
    ("Statistics", ([], [1.0, 2.0]), 1, "QHOST:check:indexOutOfRange", (2, 1, 0), "Index 2"),
])
def test_errors_carry_identifier_arguments_and_message(name, args, nargout, identifier, arguments, words):
    with pytest.raises(quillet.QuilletError) as caught:
        quillet.call(name, *args, nargout=nargout)
    error = caught.value
    assert isinstance(error, ValueError)
    assert (error.identifier, error.arguments) == (identifier, arguments)
    assert words in error.message and identifier in str(error)
    assert all(isinstance(site, str) for site in error.sites)
    # The failed call left nothing behind that would upset the next one.
    assert quillet.call("Statistics", [0.0], [1.0], nargout=1)[0][0, 0] == 1.0


@pytest.mark.parametrize("nargout, count", [(None, 8), (0, 1), (1, 1), (3, 3), (8, 8)])
def test_nargout_sets_the_number_of_results(nargout, count):
    results = quillet.call("Statistics", [0.0, 1.0], [3.0, 4.0], nargout=nargout)
    assert isinstance(results, tuple) and len(results) == count
    assert results[0][0, 0] == 4.0


@pytest.mark.parametrize("nargout, error", [(-1, ValueError), (65, ValueError), (1.5, TypeError),
                                            ("2", TypeError), (True, TypeError)])
def test_nargout_must_be_a_count(nargout, error):
    with pytest.raises(error):
        quillet.call("Statistics", [0.0], [1.0], nargout=nargout)


def test_calls_from_several_threads_all_succeed():
    wrong = []

    def work(k):
        y = np.array([k, k + 5.0, 2.0])
        for _ in range(200):
            y_max, x_at_max = quillet.call("Statistics", [0.0, 1.0, 2.0], y, nargout=3)[0::2]
            if (y_max[0, 0], x_at_max[0, 0]) != (k + 5.0, 1.0):
                wrong.append(k)

    threads = [threading.Thread(target=work, args=(k,)) for k in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not wrong


def test_other_threads_run_while_a_call_computes():
    # While the module computes, the GIL is free: the main thread keeps
    # counting. Should a call end before the count gets going, the signal
    # grows and the call runs again.
    n = 1 << 18
    while True:
        y = np.random.default_rng(1).standard_normal(n)
        state = {"started": False, "done": False}

        def work():
            state["started"] = True
            quillet.call("Statistics", y, y)
            state["done"] = True

        worker = threading.Thread(target=work)
        worker.start()
        while not state["started"]:
            pass
        counted = 0
        while not state["done"]:
            counted += 1
        worker.join()
        if counted > 1000 or n >= 1 << 22:
            break
        n *= 4
    assert counted > 1000


def test_release_kept_memory_leaves_later_calls_working():
    x = np.linspace(0.0, 1.0, 100000)
    quillet.call("Statistics", x, x, nargout=1)
    assert quillet.release_kept_memory() is None
    assert quillet.call("Statistics", x, x, nargout=1)[0][0, 0] == 1.0


def test_results_are_arrays_over_the_blocks_the_module_wrote():
    """The peaks' arrays are the module's own blocks: given back when the
    arrays go, they hold the next call's peaks (a copy would be in a block
    of its own), and the results are those of find_peaks."""
    x = np.random.default_rng(3).standard_normal(300000)
    options = ("SortStr", "ascend ", "Threshold", 0.0, "MinPeakHeight", -np.inf, "MinPeakDistance", 1.0,
               "NPeaks", np.inf)
    values, locations = quillet.call("FindPeaks", x, *options)
    assert not values.flags.owndata and values.flags.f_contiguous and values.shape == (values.size, 1)
    peaks = quillet.find_peaks(x)
    assert np.array_equal(values[:, 0], peaks.values) and np.array_equal(locations[:, 0] - 1, peaks.indices)
    blocks = {values.ctypes.data, locations.ctypes.data, peaks.values.ctypes.data, peaks.indices.ctypes.data}
    del values, locations, peaks
    again = quillet.call("FindPeaks", x, *options)
    assert {again[0].ctypes.data, again[1].ctypes.data} <= blocks
