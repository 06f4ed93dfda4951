"""fork() while another thread is inside a call of any entry point: the child
gets a host on which every entry point gives the parent's results, and so
does the parent."""

import os
import threading
import time

import quillet
from every_entry_point import as_bytes, calls


def exit_status(pid, seconds):
    """The child's exit code, or None if it is still running then (it is killed)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return os.waitstatus_to_exitcode(status)
        time.sleep(0.005)
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    return None


def test_a_child_forked_during_calls_of_every_entry_point_can_call_them_all():
    entries, _ = calls(200_000)
    expected = [as_bytes(call()) for _, call in entries]
    stop = threading.Event()
    made = [0]

    def caller():
        while not stop.is_set():
            entries[made[0] % len(entries)][1]()
            made[0] += 1

    thread = threading.Thread(target=caller)
    thread.start()
    try:
        for i in range(2 * len(entries)):
            while made[0] <= i:  # a fork during another call each time
                time.sleep(0.0005)
            pid = os.fork()
            if pid == 0:
                ok = all(as_bytes(call()) == e for (_, call), e in zip(entries, expected))
                os._exit(0 if ok else 1)
            assert exit_status(pid, 30.0) == 0, "the child hung or got other results"
    finally:
        stop.set()
        thread.join()
    assert [as_bytes(call()) for _, call in entries] == expected
