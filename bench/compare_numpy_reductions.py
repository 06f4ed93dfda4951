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
from peer_timing import REPETITIONS, SIZES, benchmark_binary, peer_seconds, run_benchmark

import numpy as np


def numpy_statistics(x, y):
    """The NumPy calls that give the eight figures of Statistics."""
    y_max = y.max()
    y_min = y.min()
    x_at_max = x[y.argmax()]
    x_at_min = x[y.argmin()]
    return (y_max, y_min, x_at_max, x_at_min, y_max - y_min, y.mean(), np.median(y),
            np.sqrt(np.mean(y * y)))


def main():
    medians = run_benchmark(benchmark_binary("bench_reductions"))
    ours = {name: b["seconds"] for name, b in medians.items()}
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
            ("median / numpy.median", ours[f"BM_Median/{n}"], peer_seconds(lambda: np.median(y))),
            ("Statistics / NumPy calls", ours[f"BM_Statistics/{n}"],
             peer_seconds(lambda: numpy_statistics(x, y))),
        ]
        for what, mine, reference in rows:
            print(f"{n:>9} {what:<28} {mine * 1e3:>10.4f}ms {reference * 1e3:>10.4f}ms "
                  f"{mine / reference:>7.3f}")
    print("\npeak extra heap of one median per input byte:")
    for n in SIZES:
        print(f"{n:>9} {medians[f'BM_Median/{n}']['peak_heap_per_input_byte']:.4f}")


if __name__ == "__main__":
    main()
