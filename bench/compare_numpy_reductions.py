#!/usr/bin/env python3
"""Times the reductions benchmark and NumPy in the same run and prints ratios.

Run with Debian's interpreter, which sees NumPy:
    /usr/bin/python3 bench/compare_numpy_reductions.py [path/to/bench_reductions]

Figures (median of the repetitions, per call):
  sum / dependent chain      the left-to-right sum against a plain chain of
                             dependent additions (target <= 1.05)
  median / numpy.median      (target <= 1.0)
  Statistics / NumPy calls   the eight figures of Statistics against the NumPy
                             calls that compute them (target <= 1.0 at 1e6)
and the host's peak extra heap per input byte of one median.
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
    path = os.path.join(here, "..", "build", "bench", "bench_reductions")
    if not os.path.exists(path):
        sys.exit("bench_reductions not found; pass its path")
    return path


def run_benchmark(binary):
    out = subprocess.run(
        [binary, "--benchmark_format=json", f"--benchmark_repetitions={REPETITIONS}",
         "--benchmark_report_aggregates_only=true"],
        check=True, capture_output=True, text=True).stdout
    seconds, counters = {}, {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name = b["run_name"]  # e.g. BM_Median/1000000
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        seconds[name] = b["real_time"] * scale
        if "peak_heap_per_input_byte" in b:
            counters[name] = b["peak_heap_per_input_byte"]
    return seconds, counters


def numpy_seconds(function):
    """Median over repetitions of the time per call, each repetition >= 0.2 s."""
    timer = timeit.Timer(function)
    number, _ = timer.autorange()
    return sorted(t / number for t in timer.repeat(REPETITIONS, number))[REPETITIONS // 2]


def numpy_statistics(x, y):
    """The NumPy calls that give the eight figures of Statistics."""
    y_max = y.max()
    y_min = y.min()
    x_at_max = x[y.argmax()]
    x_at_min = x[y.argmin()]
    return (y_max, y_min, x_at_max, x_at_min, y_max - y_min, y.mean(), np.median(y),
            np.sqrt(np.mean(y * y)))


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else default_binary()
    ours, heap = run_benchmark(binary)
    rng = np.random.default_rng(2)
    print(f"NumPy {np.__version__}; {REPETITIONS} repetitions, median time per call\n")
    header = f"{'n':>9} {'what':<28} {'quillet':>12} {'reference':>12} {'ratio':>7}"
    print(header)
    print("-" * len(header))
    for n in SIZES:
        y = rng.standard_normal(n)
        x = np.arange(n) * 1e-3
        rows = [
            ("sum / dependent chain", ours[f"BM_Sum/{n}"], ours[f"BM_DependentChain/{n}"]),
            ("median / numpy.median", ours[f"BM_Median/{n}"], numpy_seconds(lambda: np.median(y))),
            ("Statistics / NumPy calls", ours[f"BM_Statistics/{n}"],
             numpy_seconds(lambda: numpy_statistics(x, y))),
        ]
        for what, mine, reference in rows:
            print(f"{n:>9} {what:<28} {mine * 1e3:>10.4f}ms {reference * 1e3:>10.4f}ms "
                  f"{mine / reference:>7.3f}")
    print("\npeak extra heap of one median per input byte:")
    for n in SIZES:
        print(f"{n:>9} {heap[f'BM_Median/{n}']:.4f}")


if __name__ == "__main__":
    main()
