#!/usr/bin/env python3
"""Times the sort benchmark and numpy.argsort(kind="stable") in the same run
and prints ratios.

Run with Debian's interpreter, which sees NumPy:
    /usr/bin/python3 bench/compare_numpy_sort.py [path/to/bench_sort]

Both sides sort standard-normal doubles ascending; quillet returns the sorted
values and their positions, NumPy the positions only, and each quillet
iteration also restores its unsorted input. Target: ratio <= 0.5 at every
size. The last column is the host's peak extra heap of one sort per input
byte.
"""
import json
import os
import subprocess
import sys
import timeit

# Settings meant for old OpenBLAS builds slow a current NumPy; drop both for
# this process only, before NumPy loads.
os.environ.pop("OPENBLAS_CORETYPE", None)
os.environ.pop("OPENBLAS_L2_SIZE", None)

import numpy as np  # noqa: E402

SIZES = [1000, 100000, 1000000, 10000000]
REPETITIONS = 5


def default_binary():
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "..", "build", "bench", "bench_sort")
    if not os.path.exists(path):
        sys.exit("bench_sort not found; pass its path")
    return path


def run_benchmark(binary):
    out = subprocess.run(
        [binary, "--benchmark_format=json", "--benchmark_filter=BM_SortAscend",
         f"--benchmark_repetitions={REPETITIONS}", "--benchmark_report_aggregates_only=true"],
        check=True, capture_output=True, text=True).stdout
    seconds, heap = {}, {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        n = int(b["run_name"].split("/")[1])
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        seconds[n] = b["real_time"] * scale
        heap[n] = b["peak_heap_per_input_byte"]
    return seconds, heap


def numpy_seconds(function):
    """Median over repetitions of the time per call, each repetition >= 0.2 s."""
    timer = timeit.Timer(function)
    number, _ = timer.autorange()
    return sorted(t / number for t in timer.repeat(REPETITIONS, number))[REPETITIONS // 2]


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else default_binary()
    ours, heap = run_benchmark(binary)
    rng = np.random.default_rng(12345)
    print(f"NumPy {np.__version__}; {REPETITIONS} repetitions, median time per call\n")
    print(f"{'n':>9} {'quillet':>12} {'argsort':>12} {'ratio':>7} {'target':>7} {'heap/byte':>10}")
    for n in SIZES:
        x = rng.standard_normal(n)
        theirs = numpy_seconds(lambda: np.argsort(x, kind="stable"))
        ratio = ours[n] / theirs
        print(f"{n:>9} {ours[n] * 1e3:>10.3f}ms {theirs * 1e3:>10.3f}ms {ratio:>7.2f} "
              f"{'ok' if ratio <= 0.5 else 'MISSED':>7} {heap[n]:>10.2f}")


if __name__ == "__main__":
    main()
