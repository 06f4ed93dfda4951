#!/usr/bin/python3
"""Calls from several Python threads at once: how much faster 8 threads on
8 distinct records go than one thread, each measurement side by side with a
streaming NumPy sum on the same records in the same run.

    PYTHONPATH=build/python /usr/bin/python3 bench/compare_threads.py [--threads 8] [--rounds 5] [--n 2000000]
        [--calls 4] [--seconds 0.2]

Each workload runs on `threads` records of n samples (or bins), one record per
thread: first one thread calls it on one record some times (at least
`calls`, and for at least `seconds`), then every thread calls it on its own
record as many times, all starting together. The
scaling is the throughput of the threads over that of the one thread (8.0:
eight threads go eight times as fast). Each round measures every workload
once, in turn, so that a build elsewhere on the machine slows them alike;
the median of the rounds is printed, with the lowest and highest.

"cpu/call" is the CPU time of a call on 8 threads over that on one (the
median of the rounds): near 1 when the threads share nothing, higher when
they wait for one another or for memory. On a machine that other work keeps
busy, the scaling falls short of it by the cores the threads did not get.

Before timing, every thread's results are compared with those of a call on
the same record from the main thread alone: they must be bit for bit the
same ("same" in the table).

Goals: 6x on 8 threads for the peaks, the bilevel metrics, the spectrum and
the distortion figures; for the statistics (a few passes over memory, as a
sum is) at least 0.8 of the scaling of NumPy's sum.
"""
import argparse
import math
import os
import statistics as stats
import sys
import threading
import time

from peer_timing import mark  # first: drops the old-OpenBLAS settings

import numpy as np

import quillet

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "python"))
from every_entry_point import as_bytes  # noqa: E402  (the tests' bytes of a result)

FS = 48000.0


def pulse_train(n, seed):
    rng = np.random.default_rng(seed)
    period = 4000 + 40 * seed
    x = np.where((np.arange(n) % period) < period // 2, 1.0, 0.0)
    return x + rng.normal(0.0, 0.01, n)


def tone(n, seed):
    rng = np.random.default_rng(seed)
    t = np.arange(n) / FS
    f0 = 1000.0 + 10.0 * seed
    x = 0.9 * np.sin(2 * np.pi * f0 * t) + 1e-3 * np.sin(4 * np.pi * f0 * t + 1.0)
    return x + rng.normal(0.0, 1e-5, n)


def distortion_input(n, seed):
    """A periodogram of n bins of a tone with a harmonic."""
    s = quillet.spectrum(tone(2 * n - 2, seed), FS)
    return s.f, s.pxx


def figures(inp):
    f, power = inp
    return quillet.distortion_figures(quillet.harmonic_distortion(power, f, FS / (2 * len(f) - 2) * 1.5))


WORKLOADS = [
    # name, one record from (n, seed), the call on it
    ("find_peaks", lambda n, s: np.random.default_rng(s).standard_normal(n),
     lambda x: quillet.find_peaks(x, min_height=0.5, threshold=0.01, min_distance=25, sort="descend")),
    ("bilevel_metrics", pulse_train, lambda x: quillet.bilevel_metrics(x, aberrations=True, cycles=True)),
    ("spectrum", tone, lambda x: quillet.spectrum(x, FS, segment_length=4096)),
    ("distortion_figures", distortion_input, figures),
    ("statistics", lambda n, s: np.random.default_rng(s).standard_normal(n), quillet.statistics),
    ("numpy sum", lambda n, s: np.random.default_rng(s).standard_normal(n), np.sum),
]


def timed_threads(call, records, calls):
    """Seconds for len(records) threads to make `calls` calls each, one
    record per thread, started together; the CPU seconds of a call, averaged
    over the threads; and every thread's last result."""
    start = threading.Barrier(len(records) + 1)
    results = [None] * len(records)
    cpu = [0.0] * len(records)

    def worker(i):
        start.wait()
        began = time.thread_time()
        for _ in range(calls):
            results[i] = call(records[i])
        cpu[i] = (time.thread_time() - began) / calls

    threads = [threading.Thread(target=worker, args=(i,)) for i in range(len(records))]
    for thread in threads:
        thread.start()
    start.wait()
    began = time.perf_counter()
    for thread in threads:
        thread.join()
    return time.perf_counter() - began, sum(cpu) / len(cpu), results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--threads", type=int, default=8)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--n", type=int, default=2_000_000)
    parser.add_argument("--calls", type=int, default=4, help="the fewest calls a thread makes")
    parser.add_argument("--seconds", type=float, default=0.2, help="the least time a thread calls for")
    args = parser.parse_args()

    inputs = {}
    same = {}
    calls = {}
    for name, make, call in WORKLOADS:
        records = [make(args.n, seed) for seed in range(args.threads)]
        inputs[name] = records
        began = time.perf_counter()
        expected = [as_bytes(call(r)) for r in records]
        each = (time.perf_counter() - began) / len(records)
        calls[name] = max(args.calls, math.ceil(args.seconds / each))
        _, _, results = timed_threads(call, records, 1)
        same[name] = [as_bytes(r) for r in results] == expected

    scaling = {name: [] for name, _, _ in WORKLOADS}
    single = {name: [] for name, _, _ in WORKLOADS}
    cpu_growth = {name: [] for name, _, _ in WORKLOADS}
    for _ in range(args.rounds):
        for name, _, call in WORKLOADS:
            records = inputs[name]
            one, cpu_one, _ = timed_threads(call, records[:1], calls[name])
            many, cpu_many, _ = timed_threads(call, records, calls[name])
            scaling[name].append(args.threads * one / many)
            single[name].append(one / calls[name])
            cpu_growth[name].append(cpu_many / cpu_one)

    numpy_scaling = stats.median(scaling["numpy sum"])
    print(f"{args.threads} threads on {args.threads} distinct records of {args.n} against one thread "
          f"({args.rounds} rounds; {len(os.sched_getaffinity(0))} cores, load {os.getloadavg()[0]:.1f})")
    print(f"{'workload':<20} {'one call':>10} {'scaling':>8} {'low':>6} {'high':>6} {'cpu/call':>8}  {'results':<8} goal")
    for name, _, _ in WORKLOADS:
        s = scaling[name]
        median = stats.median(s)
        if name == "numpy sum":
            goal = "(the reference)"
        elif name == "statistics":
            goal = f">= 0.8 x numpy sum = {0.8 * numpy_scaling:.1f}: {mark(median >= 0.8 * numpy_scaling)}"
        else:
            goal = f">= 6: {mark(median >= 6)}"
        print(f"{name:<20} {stats.median(single[name]) * 1e3:>8.2f}ms {median:>7.2f}x {min(s):>5.1f}x {max(s):>5.1f}x"
              f" {stats.median(cpu_growth[name]):>7.2f}x  {'same' if same[name] else 'DIFFER':<8} {goal}")


if __name__ == "__main__":
    main()
