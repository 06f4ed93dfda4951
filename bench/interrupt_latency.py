"""How soon Ctrl-C ends a long call from Python: a thread sends SIGINT to
the main thread while it runs a call on 1e8 samples, or reads a CSV of one
line of 2e6 numbers or of 1e7 rows, and the time from the signal to the
KeyboardInterrupt is printed beside the time of the whole call.

    /usr/bin/python3 bench/interrupt_latency.py
"""
import os
import signal
import tempfile
import threading
import time

import peer_timing  # noqa: F401  (first: the build's package, and no old-OpenBLAS settings)
import numpy as np
import quillet

N = 100_000_000
DELAYS = [0.05, 0.3, 0.6, 1.0]


def write_csv(path, values, columns):
    """`values` as a CSV of rows of `columns` numbers."""
    rows = values.reshape(-1, columns)
    step = max(1, 1_000_000 // columns)
    with open(path, "w") as f:
        for start in range(0, len(rows), step):
            f.write("".join(",".join(map(repr, row)) + "\n" for row in rows[start:start + step].tolist()))


def main():
    x = np.random.default_rng(1).standard_normal(N)
    with tempfile.TemporaryDirectory() as directory:
        wide, long = os.path.join(directory, "wide.csv"), os.path.join(directory, "long.csv")
        write_csv(wide, x[:2_000_000], 2_000_000)
        write_csv(long, x[:20_000_000], 2)
        time_interrupts({
            "statistics(y)": lambda: quillet.statistics(x),
            "call Statistics": lambda: quillet.call("Statistics", x, x),
            "find_peaks(sort=descend)": lambda: quillet.find_peaks(x, sort="descend"),
            "read_columns, 1 x 2e6": lambda: quillet.read_columns(wide),
            "read_columns, 1e7 x 2": lambda: quillet.read_columns(long),
        })


def time_interrupts(calls):
    main_thread = threading.main_thread().ident
    print(f"{'call':28s} {'whole call s':>12s} {'signal at s':>11s} {'ended after s':>14s}")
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
