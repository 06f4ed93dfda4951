"""How soon Ctrl-C ends a long call from Python: a thread sends SIGINT to
the main thread while it runs a call on 1e8 samples, or reads a CSV of one
line of 2e6 numbers or of 1e7 rows, or a WAV whose samples are followed by
200 MB of zeros (26 million empty chunks), and the time from the signal to
the KeyboardInterrupt is printed beside the time of the whole call.

    /usr/bin/python3 bench/interrupt_latency.py
"""
import os
import signal
import struct
import sys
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


def write_wav_then_zeros(path, zeros):
    """A mono 16-bit WAV of four samples, then `zeros` bytes of zeros (a
    sparse file)."""
    samples = struct.pack("<4h", 1, 2, 3, 4)
    body = (b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, 1, 8000, 16000, 2, 16)
            + b"data" + struct.pack("<I", len(samples)) + samples)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)
        f.truncate(f.tell() + zeros)


def main():
    x = np.random.default_rng(1).standard_normal(N)
    with tempfile.TemporaryDirectory() as directory:
        wide, long = os.path.join(directory, "wide.csv"), os.path.join(directory, "long.csv")
        write_csv(wide, x[:2_000_000], 2_000_000)
        write_csv(long, x[:20_000_000], 2)
        zeros = os.path.join(directory, "zeros.wav")
        write_wav_then_zeros(zeros, 200 << 20)
        time_interrupts({
            "statistics(y)": lambda: quillet.statistics(x),
            "call Statistics": lambda: quillet.call("Statistics", x, x),
            "find_peaks(sort=descend)": lambda: quillet.find_peaks(x, sort="descend"),
            "read_columns, 1 x 2e6": lambda: quillet.read_columns(wide),
            "read_columns, 1e7 x 2": lambda: quillet.read_columns(long),
            "read_columns, WAV + 200 MB 0": lambda: quillet.read_columns(zeros),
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
