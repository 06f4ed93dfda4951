"""Throughput of quillet.batch on a local cluster of 1, 2, 4 and 8 worker
processes, beside a plain Python loop over the same records with quillet and
with SciPy/NumPy, all in one run.

    PYTHONPATH=build/python /usr/bin/python3 bench/compare_batch.py [RECORDS] [SAMPLES]

Each batch measures every record twice, with find_peaks (height, threshold
and distance filters on) and with statistics. The per-record overhead is the
one-worker batch time less the serial quillet loop's, per record.
"""
import sys
import time

import peer_timing  # noqa: F401  (drops old-OpenBLAS settings before NumPy loads)
import numpy as np
import scipy.signal

import quillet
import quillet.batch as batch

RECORDS = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
SAMPLES = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
PEAK_OPTIONS = dict(min_height=0.5, threshold=0.01, min_distance=49.0)


def records():
    rng = np.random.default_rng(11)
    t = np.arange(SAMPLES) / SAMPLES
    rows = np.empty((RECORDS, SAMPLES))
    for i in range(RECORDS):
        rows[i] = np.sin(2 * np.pi * 50 * t + rng.uniform(0, 6.3)) + rng.normal(scale=0.3, size=SAMPLES)
    return rows


def seconds(work):
    start = time.perf_counter()
    work()
    return time.perf_counter() - start


def quillet_loop(rows):
    for row in rows:
        quillet.find_peaks(row, **PEAK_OPTIONS)
        quillet.statistics(row)


def peer_loop(rows):
    for row in rows:
        scipy.signal.find_peaks(row, height=0.5, threshold=0.01, distance=50)
        row.max(), row.argmax(), row.min(), row.argmin(), np.ptp(row), row.mean(), np.median(row)
        np.sqrt(np.mean(row * row))


def batch_run(rows, workers):
    batch.run("find_peaks", rows, workers=workers, progress=False, **PEAK_OPTIONS)
    batch.run("statistics", rows, workers=workers, progress=False)


def main():
    rows = records()
    serial = seconds(lambda: quillet_loop(rows))
    peer = seconds(lambda: peer_loop(rows))
    print(f"{RECORDS} records of {SAMPLES} samples, find_peaks (filters on) + statistics")
    print(f"{'how':<28}{'records/s':>12}{'vs 1 worker':>14}")
    print(f"{'quillet, Python loop':<28}{RECORDS / serial:>12.0f}{'':>14}")
    print(f"{'SciPy/NumPy, Python loop':<28}{RECORDS / peer:>12.0f}{'':>14}")
    one = None
    for workers in (1, 2, 4, 8):
        elapsed = seconds(lambda: batch_run(rows, workers))
        one = one or elapsed
        print(f"{f'quillet.batch, {workers} workers':<28}{RECORDS / elapsed:>12.0f}{one / elapsed:>14.2f}")
        if workers == 1:
            # Both batches of the run start a cluster; their start-up is part
            # of what a user waits for, but not per-record overhead.
            start_up = seconds(lambda: batch.run("statistics", rows[:1], workers=1, progress=False))
            overhead = (elapsed - 2 * start_up - serial) / (2 * RECORDS)
            print(f"{'':<4}cluster start-up {start_up:.2f} s a batch; per-record overhead "
                  f"{overhead * 1e3:.3f} ms")


if __name__ == "__main__":
    main()
