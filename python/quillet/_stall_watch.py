"""Telling that a running batch makes no progress: when no task has ended
for a while (its workers died, or none joined the scheduler), a warning
says so, again as long as it lasts; the batch goes on waiting, as a long
task may be working."""

import threading
import time
import warnings
from typing import Callable


class BatchStalledWarning(UserWarning):
    """No task of a running batch has ended for a while."""


class StallWatch:
    """Within ``with``, warns each ``seconds`` that pass without a call of
    ``progressed``; ``state()`` tells what the batch has done, for the
    warning. The warning comes from a thread of its own."""

    def __init__(self, seconds: float, state: Callable[[], str]):
        self.seconds, self.state = seconds, state
        self._lock = threading.Lock()
        self._last = time.monotonic()
        self._told = 0  # warnings since the last progress
        self._stop = threading.Event()

    def progressed(self):
        with self._lock:
            self._last, self._told = time.monotonic(), 0

    def __enter__(self):
        self.progressed()
        threading.Thread(target=self._watch, name="quillet batch stall watch", daemon=True).start()
        return self

    def __exit__(self, *exception):
        # Not joined: asking the scheduler for the state may take its time.
        self._stop.set()

    def _watch(self):
        while True:
            with self._lock:
                due = self._last + (self._told + 1) * self.seconds
            if self._stop.wait(max(due - time.monotonic(), 0.0)):
                return
            with self._lock:
                if time.monotonic() < self._last + (self._told + 1) * self.seconds:
                    continue  # progress while it waited
                self._told += 1
                idle = self._told * self.seconds
            state = self.state()
            # Not after the batch has ended, whose caller no longer shows the warnings as its own.
            if self._stop.is_set():
                return
            warnings.warn(f"quillet.batch: no task has ended for {idle:g} s ({state})", BatchStalledWarning)
