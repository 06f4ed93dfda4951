"""Ctrl-C during a call of each entry point ends it with KeyboardInterrupt,
leaves its inputs as they were, and the next call gives the results of a
call made before."""

import signal
import threading
import time

import quillet
from every_entry_point import as_bytes, calls

MAIN = threading.main_thread().ident


def ctrl_c_during(call, delay):
    """Runs `call` with a SIGINT sent to the main thread `delay` seconds after
    it starts. True when it was the call that ended with KeyboardInterrupt;
    False when the signal came after the call (Python then raises it in the
    code after the call, with no message)."""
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


def test_ctrl_c_during_a_call_of_each_entry_point():
    entries, inputs = calls(1_000_000)
    missed = []
    for name, call in entries:
        kept = [a.copy() for a in inputs[name]]
        start = time.perf_counter()
        expected = as_bytes(call())
        duration = time.perf_counter() - start
        # A signal at a third of the call's time lands inside it unless the
        # machine is busy; then it is tried again sooner.
        delay = duration / 3
        for _ in range(8):
            if ctrl_c_during(call, delay):
                break
            delay /= 2
        else:
            missed.append(name)
        assert all(a.tobytes() == k.tobytes() for a, k in zip(inputs[name], kept)), name
        assert as_bytes(call()) == expected, name
    assert missed == []
