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
from peer_timing import REPETITIONS, SIZES, benchmark_binary, peer_seconds, run_benchmark

import numpy as np


def main():
    medians = run_benchmark(benchmark_binary("bench_sort"), "--benchmark_filter=BM_SortAscend")
    ours = {n: medians[f"BM_SortAscend/{n}"]["seconds"] for n in SIZES}
    heap = {n: medians[f"BM_SortAscend/{n}"]["peak_heap_per_input_byte"] for n in SIZES}
    rng = np.random.default_rng(12345)
    print(f"NumPy {np.__version__}; {REPETITIONS} repetitions, median time per call\n")
    print(f"{'n':>9} {'quillet':>12} {'argsort':>12} {'ratio':>7} {'target':>7} {'heap/byte':>10}")
    for n in SIZES:
        x = rng.standard_normal(n)
        theirs = peer_seconds(lambda: np.argsort(x, kind="stable"))
        ratio = ours[n] / theirs
        print(f"{n:>9} {ours[n] * 1e3:>10.3f}ms {theirs * 1e3:>10.3f}ms {ratio:>7.2f} "
              f"{'ok' if ratio <= 0.5 else 'MISSED':>7} {heap[n]:>10.2f}")


if __name__ == "__main__":
    main()
