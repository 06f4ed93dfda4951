"""Throughput of quillet.batch on a local cluster of 1, 2, 4 and 8 worker
processes, beside a plain Python loop over the same records with quillet and
with SciPy/NumPy, all in one run.

    /usr/bin/python3 bench/compare_batch.py [RECORDS] [SAMPLES]

Each batch measures every record twice, with find_peaks (height, threshold
and distance filters on) and with statistics; every time is the best of three
runs. Batches run on a local cluster
started beforehand (its start-up is printed apart); the same records are
measured from a 2-D array (which the workers read from this process's
memory) and from WAV files read on the workers. The per-record overhead is the
one-worker batch time less the serial quillet loop's, per measurement. The
same batches run on threads of this process too (``threads=N``).

Then 200 small files (CSV, 100 rows): a plain loop of read_columns and
statistics beside a batch of them on 4 threads (target: within 2x the loop
plus 0.2 s) and on 4 worker processes.

The machine's load average is printed: on a shared machine the workers get
fewer cores than there are, so compare the ratios of one run.
"""
import os
import sys
import tempfile
import time

import peer_timing  # noqa: F401  (drops old-OpenBLAS settings before NumPy loads)
import numpy as np
import scipy.signal

import quillet
import quillet.batch as batch

RECORDS = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
SAMPLES = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
REPEATS = 3
WORKERS = (1, 2, 4, 8)
SMALL_FILES = 200
PEAK_OPTIONS = dict(min_height=0.5, threshold=0.01, min_distance=49.0)


def records():
    rng = np.random.default_rng(11)
    t = np.arange(SAMPLES) / SAMPLES
    rows = np.empty((RECORDS, SAMPLES))
    for i in range(RECORDS):
        rows[i] = np.sin(2 * np.pi * 50 * t + rng.uniform(0, 6.3)) + rng.normal(scale=0.3, size=SAMPLES)
    return rows


def seconds(work):
    """The best of REPEATS runs of work."""
    best = float("inf")
    for _ in range(REPEATS):
        start = time.perf_counter()
        work()
        best = min(best, time.perf_counter() - start)
    return best


def quillet_loop(rows):
    for row in rows:
        quillet.find_peaks(row, **PEAK_OPTIONS)
        quillet.statistics(row)


def peer_loop(rows):
    for row in rows:
        scipy.signal.find_peaks(row, height=0.5, threshold=0.01, distance=50)
        row.max(), row.argmax(), row.min(), row.argmin(), np.ptp(row), row.mean(), np.median(row)
        np.sqrt(np.mean(row * row))


def batch_run(rows, cluster):
    batch.run("find_peaks", rows, scheduler=cluster, progress=False, **PEAK_OPTIONS)
    batch.run("statistics", rows, scheduler=cluster, progress=False)


def warm_up(cluster):
    """Every worker imports quillet before the batches are timed (the tasks
    of a small batch may all go to one worker)."""
    from distributed import Client

    with Client(cluster) as client:
        client.run(lambda: __import__("quillet.batch") and None)


def wav_files(rows, folder):
    import soundfile

    paths = []
    for i, row in enumerate(rows):
        paths.append(os.path.join(folder, f"take{i:04d}.wav"))
        soundfile.write(paths[-1], row / 8, 48000, subtype="DOUBLE")
    return paths


def timed_batch(workers, data, rows):
    """One batch of every record on a fresh local cluster of `workers`
    processes, after a warm-up; the cluster's start-up time, the batch's,
    and the CPU time this process (the caller, and the scheduler it runs)
    spent on the batch."""
    start = time.perf_counter()
    with batch.local_cluster(workers) as cluster:
        start_up = time.perf_counter() - start
        warm_up(cluster)
        batch.run("statistics", rows[:workers], scheduler=cluster, progress=False)
        start, cpu = time.perf_counter(), time.process_time()
        batch_run(data, cluster)
        return start_up, time.perf_counter() - start, time.process_time() - cpu


def threaded_batch(threads, data):
    start = time.perf_counter()
    batch.run("find_peaks", data, threads=threads, progress=False, **PEAK_OPTIONS)
    batch.run("statistics", data, threads=threads, progress=False)
    return time.perf_counter() - start


def small_files(folder):
    rng = np.random.default_rng(12)
    paths = []
    for i in range(SMALL_FILES):
        paths.append(os.path.join(folder, f"small{i:03d}.csv"))
        np.savetxt(paths[-1], np.c_[np.arange(100) * 1e-3, rng.normal(size=100)], delimiter=",", header="t,x")
    return paths


def small_file_loop(paths):
    for path in paths:
        found = quillet.read_columns(path)
        quillet.statistics(found.columns[1], found.columns[0])


def compare_small_files(folder):
    paths = small_files(folder)
    loop = seconds(lambda: small_file_loop(paths))
    threads = seconds(lambda: batch.run("statistics", paths, threads=4, progress=False))
    with batch.local_cluster(4) as cluster:
        warm_up(cluster)
        processes = seconds(lambda: batch.run("statistics", paths, scheduler=cluster, progress=False))
    print(f"\n{SMALL_FILES} small files (100 rows), statistics")
    print(f"{'plain loop':<34}{loop:>10.4f} s")
    limit = 2 * loop + 0.2
    print(f"{'quillet.batch, 4 threads':<34}{threads:>10.4f} s   (target <= {limit:.4f} s: "
          f"{'ok' if threads <= limit else 'MISSED'})")
    print(f"{'quillet.batch, 4 workers':<34}{processes:>10.4f} s")


def main():
    rows = records()
    serial = seconds(lambda: quillet_loop(rows))
    peer = seconds(lambda: peer_loop(rows))
    load = os.getloadavg()
    print(f"{RECORDS} records of {SAMPLES} samples, find_peaks (filters on) + statistics; "
          f"{os.cpu_count()} cores, load average {load[0]:.1f} / {load[1]:.1f} / {load[2]:.1f}")
    print("(batches on a local cluster started beforehand; its start-up is shown apart)")
    print(f"{'how':<34}{'records/s':>12}{'vs 1 worker':>14}{'caller CPU/record':>19}")
    print(f"{'quillet, Python loop':<34}{RECORDS / serial:>12.0f}{'':>14}")
    print(f"{'SciPy/NumPy, Python loop':<34}{RECORDS / peer:>12.0f}{'':>14}")
    with tempfile.TemporaryDirectory() as folder:
        paths = wav_files(rows, folder)
        for kind, data in (("2-D array", rows), ("WAV files", paths)):
            # Rounds over every count of workers, so that a slow spell of a
            # shared machine falls on all counts alike, not on one.
            best = {workers: (0.0, float("inf"), 0.0) for workers in WORKERS}
            for _ in range(REPEATS):
                for workers in WORKERS:
                    timed = timed_batch(workers, data, rows)
                    if timed[1] < best[workers][1]:
                        best[workers] = timed
            one = best[1][1]
            for workers in WORKERS:
                start_up, elapsed, cpu = best[workers]
                label = f"quillet.batch, {kind}, {workers} workers"
                print(f"{label:<34}{RECORDS / elapsed:>12.0f}{one / elapsed:>14.2f}"
                      f"{cpu / (2 * RECORDS) * 1e3:>16.3f} ms   (start-up {start_up:.2f} s)")
                if workers == 1 and kind == "2-D array":
                    overhead = (elapsed - serial) / (2 * RECORDS)
                    print(f"{'':<4}per-record overhead on top of the measurement: {overhead * 1e3:.3f} ms")
        threaded = {threads: float("inf") for threads in WORKERS}
        for _ in range(REPEATS):
            for threads in WORKERS:
                threaded[threads] = min(threaded[threads], threaded_batch(threads, rows))
        for threads in WORKERS:
            label = f"quillet.batch, 2-D array, {threads} threads"
            print(f"{label:<34}{RECORDS / threaded[threads]:>12.0f}{threaded[1] / threaded[threads]:>14.2f}")
        compare_small_files(folder)


if __name__ == "__main__":
    main()
