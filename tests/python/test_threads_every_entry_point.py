"""Many threads calling every entry point at once get the results of
single-threaded calls; a thread writing into the arrays another thread's
call is reading (the module reads NumPy buffers in place, with the GIL
released) may make that call's results meaningless, never crashes it, and
later calls are right."""

import threading

import numpy as np

import quillet
from every_entry_point import as_bytes, calls


def test_threads_calling_every_entry_point_get_the_single_threaded_results():
    entries, _ = calls(4000)
    expected = [as_bytes(call()) for _, call in entries]
    wrong = []

    def caller(start):
        for round_ in range(4):
            for i in range(len(entries)):
                k = (start + i) % len(entries)
                if as_bytes(entries[k][1]()) != expected[k]:
                    wrong.append(entries[k][0])

    threads = [threading.Thread(target=caller, args=(s,)) for s in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert wrong == []


SPECIAL = np.array([np.nan, np.inf, -np.inf, -0.0, 1e308, 5e-324, -1.0])


def test_arrays_written_during_calls_of_every_entry_point():
    entries, inputs = calls(20_000)
    for name, call in entries:
        expected = as_bytes(call())
        arrays = inputs[name]
        kept = [a.copy() for a in arrays]
        stop = threading.Event()
        steps = [0]

        def writer():
            rng = np.random.default_rng(1)
            while not stop.is_set():
                which = steps[0] % 4
                for a, k in zip(arrays, kept):
                    if which == 0:
                        a[rng.integers(0, a.size, 64)] = SPECIAL[rng.integers(0, SPECIAL.size, 64)]
                    elif which == 1:
                        a[:] = a[::-1].copy()
                    elif which == 2:
                        np.negative(a, out=a)
                    else:
                        a[:] = k
                steps[0] += 1

        thread = threading.Thread(target=writer)
        thread.start()
        try:
            calls_made = 0
            while calls_made < 30 or steps[0] < 30:
                try:
                    call()  # meaningless results are allowed, and so are errors
                except ValueError:  # QuilletError, or an option the values made invalid
                    pass
                calls_made += 1
        finally:
            stop.set()
            thread.join()
        for a, k in zip(arrays, kept):
            a[:] = k
        assert as_bytes(call()) == expected, name
