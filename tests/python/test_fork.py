"""fork() while another thread is inside a call: the child gets a host it
can call (the other thread's call holds no lock the child could wait for),
and so does the parent."""

import os
import threading
import time

import numpy as np

import quillet


def wait_for(pid, seconds):
    """The exit status of the child, or None if it is still running then."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return status
        time.sleep(0.01)
    return None


def test_a_child_forked_during_a_call_can_call_too():
    x = np.random.default_rng(3).normal(size=2_000_000)
    stop = threading.Event()
    calls = []

    def caller():
        while not stop.is_set():
            calls.append(quillet.call("Statistics", x, x, nargout=1)[0][0, 0])

    thread = threading.Thread(target=caller)
    thread.start()
    try:
        while not calls:
            time.sleep(0.001)
        for _ in range(5):
            pid = os.fork()
            if pid == 0:
                ok = quillet.call("Statistics", [0.0, 1.0], [3.0, 4.0], nargout=1)[0][0, 0] == 4.0
                os._exit(0 if ok else 1)
            status = wait_for(pid, 20.0)
            if status is None:
                os.kill(pid, 9)
                os.waitpid(pid, 0)
            assert status is not None, "the child hung in its call"
            assert os.waitstatus_to_exitcode(status) == 0
    finally:
        stop.set()
        thread.join()
    assert quillet.call("Statistics", [0.0, 1.0], [3.0, 4.0], nargout=1)[0][0, 0] == 4.0
