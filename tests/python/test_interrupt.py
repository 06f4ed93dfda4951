"""Ctrl-C during a call ends it with KeyboardInterrupt; the next call works."""

import signal
import threading

import numpy as np
import pytest

import quillet


def test_ctrl_c_during_a_call_raises_keyboard_interrupt():
    # A thread sends SIGINT to the main thread every half millisecond while
    # the main thread runs a long call; signals that land between calls go to
    # a Python handler that only counts them. Should every signal miss the
    # call (it ended first), the signal grows and the call runs again.
    main = threading.main_thread().ident
    missed = []
    previous = signal.signal(signal.SIGINT, lambda *_: missed.append(1))
    try:
        interrupted = None
        n = 1 << 16
        while interrupted is None and n <= 1 << 22:
            x = np.random.default_rng(5).standard_normal(n)
            kept = x.copy()
            stop = threading.Event()

            def send():
                while not stop.wait(0.0005):
                    signal.pthread_kill(main, signal.SIGINT)

            sender = threading.Thread(target=send)
            sender.start()
            try:
                quillet.call("Statistics", x, x)
            except KeyboardInterrupt as error:
                interrupted = error
            finally:
                stop.set()
                sender.join()
            assert x.tobytes() == kept.tobytes()
            n *= 4
    finally:
        signal.signal(signal.SIGINT, previous)
    assert interrupted is not None, "no SIGINT landed during a call"
    assert "interrupted" in str(interrupted)
    assert not isinstance(interrupted, quillet.QuilletError)
    assert quillet.call("Statistics", [0.0, 1.0], [3.0, 4.0], nargout=1)[0][0, 0] == 4.0


def test_sigint_reaches_python_again_after_the_call():
    quillet.call("Statistics", [0.0], [1.0])
    with pytest.raises(KeyboardInterrupt):
        signal.raise_signal(signal.SIGINT)
