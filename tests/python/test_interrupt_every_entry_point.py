"""Ctrl-C during a call of each entry point ends it with KeyboardInterrupt,
leaves its inputs as they were, and the next call gives the results of a
call made before."""

import signal
import threading
import time

import pytest

import quillet
from every_entry_point import as_bytes, calls

MAIN = threading.main_thread().ident


def ctrl_c_during(call, delay):
    """Runs `call` with a SIGINT sent to the main thread `delay` seconds after
    it starts. True when a call of quillet ended with KeyboardInterrupt;
    False when the signal came while Python ran (its own handler then raises
    KeyboardInterrupt, with no message)."""
    sender = threading.Timer(delay, lambda: signal.pthread_kill(MAIN, signal.SIGINT))
    try:
        sender.start()
        call()
        sender.join()
        time.sleep(0.05)  # Python's own handler raises here
    except KeyboardInterrupt as caught:
        sender.join()
        if "interrupted" not in str(caught):
            return False
        assert not isinstance(caught, quillet.QuilletError)
        return True
    raise AssertionError("SIGINT was not delivered")


@pytest.fixture
def python_handles_sigint():
    """Python's own SIGINT handler, also when the tests were started with
    SIGINT ignored (a shell's background job): quillet then leaves Ctrl-C
    alone, as it should."""
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    yield
    signal.signal(signal.SIGINT, previous)


def test_ctrl_c_during_a_call_of_each_entry_point(python_handles_sigint):
    entries, inputs = calls(1_000_000)
    missed = []
    for name, call in entries:
        kept = [a.copy() for a in inputs[name]]
        expected = as_bytes(call())

        # Calls one after the other: a signal lands inside one of them unless
        # it meets the few microseconds of Python between two; then it is
        # tried again.
        def calls_in_a_row():
            deadline = time.perf_counter() + 2.0
            while time.perf_counter() < deadline:
                call()

        # On a loaded machine the share of Python between two calls grows
        # (a short call such as channel power's takes about a millisecond).
        for _ in range(40):
            if ctrl_c_during(calls_in_a_row, 0.05):
                break
        else:
            missed.append(name)
        assert all(a.tobytes() == k.tobytes() for a, k in zip(inputs[name], kept)), name
        assert as_bytes(call()) == expected, name
    assert missed == []
