"""An input that another thread writes while a call runs: the module lends
NumPy buffers without a copy and releases the GIL, so the values may change
between two passes of a computation. The results may then be meaningless,
but nothing is read or written outside a buffer and later calls are right."""

import threading

import numpy as np

import quillet

FIND_PEAKS_OPTIONS = ("SortStr", "ascend ", "Threshold", 0.0, "MinPeakHeight", -np.inf,
                      "MinPeakDistance", 1.0, "NPeaks", np.inf)


def test_find_peaks_with_a_signal_flipping_between_finite_and_infinite():
    n = 200_000
    x = np.zeros(n)
    x[0] = -np.inf  # some infinity is always there: FindPeaks takes a private copy
    flipping = np.arange(2, n - 1, 2)
    stop = threading.Event()

    def writer():
        infinite = False
        while not stop.is_set():
            x[flipping] = np.inf if infinite else 1.0
            infinite = not infinite

    thread = threading.Thread(target=writer)
    thread.start()
    try:
        for _ in range(300):
            values, locations = quillet.call("FindPeaks", x, *FIND_PEAKS_OPTIONS, nargout=2)
            assert values.shape == locations.shape
    finally:
        stop.set()
        thread.join()

    x[flipping] = np.inf
    values, locations = quillet.call("FindPeaks", x, *FIND_PEAKS_OPTIONS, nargout=2)
    assert np.array_equal(locations[:, 0], flipping + 1.0)
    assert np.all(values == np.inf)
