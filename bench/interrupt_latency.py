"""How soon Ctrl-C ends a long call from Python: a thread sends SIGINT to
the main thread while it runs a call on 1e8 samples, and the time from the
signal to the KeyboardInterrupt is printed beside the time of the whole call.

    PYTHONPATH=build/python /usr/bin/python3 bench/interrupt_latency.py
"""
import os
import signal
import sys
import threading
import time

import peer_timing  # noqa: F401  (drops the old-OpenBLAS settings first)
import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build", "python"))
import quillet  # noqa: E402

N = 100_000_000
DELAYS = [0.05, 0.3, 0.6, 1.0]


def main():
    x = np.random.default_rng(1).standard_normal(N)
    calls = {
        "statistics(y)": lambda: quillet.statistics(x),
        "call Statistics": lambda: quillet.call("Statistics", x, x),
        "find_peaks(sort=descend)": lambda: quillet.find_peaks(x, sort="descend"),
    }
    main_thread = threading.main_thread().ident
    print(f"{'call on 1e8 samples':28s} {'whole call s':>12s} {'signal at s':>11s} {'ended after s':>14s}")
    for name, call in calls.items():
        start = time.perf_counter()
        call()
        whole = time.perf_counter() - start
        for delay in DELAYS:
            if delay >= whole:
                continue
            sent = []

            def send():
                sent.append(time.perf_counter())
                signal.pthread_kill(main_thread, signal.SIGINT)
            timer = threading.Timer(delay, send)
            timer.start()
            try:
                call()
                ended = None
            except KeyboardInterrupt:
                ended = time.perf_counter()
            try:
                timer.join()
            except KeyboardInterrupt:  # the call was over before the signal
                ended = None
            after = "ended first" if ended is None else f"{ended - sent[0]:.4f}"
            print(f"{name:28s} {whole:12.3f} {delay:11.2f} {after:>14s}")


if __name__ == "__main__":
    main()
