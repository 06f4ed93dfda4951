"""SIGTERM during a batch: the batch ends as Python's own exit would end it,
so that its local cluster is shut down and its folder removed (the
default action ends the process at once, leaving the workers' folders and
lock files behind)."""

import contextlib
import signal
import threading

# The exit status of a process ended by SIGTERM, as a shell shows it.
TERMINATED_STATUS = 128 + signal.SIGTERM


@contextlib.contextmanager
def sigterm_exits():
    """Within the block, SIGTERM raises SystemExit(TERMINATED_STATUS), once:
    a second one waits until the block has cleaned up. Nothing changes where
    the program has a handler of its own, or outside the main thread, where
    no handler can be set."""
    if threading.current_thread() is not threading.main_thread() or \
            signal.getsignal(signal.SIGTERM) is not signal.SIG_DFL:
        yield
        return
    received = False

    def exit_once(signum, frame):
        nonlocal received
        if not received:
            received = True
            raise SystemExit(TERMINATED_STATUS)

    signal.signal(signal.SIGTERM, exit_once)
    try:
        yield
    finally:
        signal.signal(signal.SIGTERM, signal.SIG_DFL)
