#!/usr/bin/python3
"""Budgets: the time per element of a measurement as a multiple u of a
streaming numpy.sum's time per element on a record of the same size, both in
the same run.

    /usr/bin/python3 bench/compare_budgets.py [--build build] [--quick]

The script pins itself to one core (the first it may run on) when it is not
pinned already; the benchmark programs it starts inherit that. numpy.sum is
timed before and after each benchmark program and its median taken, so that
a machine that grows busier during the run moves both sides.

- bench_bilevel on the pulse train of 1e6 samples (a transition per 1000):
  BilevelMetrics with levels by histogram, transitions and measure lines (no
  switches; goal <= 16 u), and with every switch and levels by histogram
  (goal <= 20 u).
- bench_distortion: HarmonicDistortion with 6 orders on 1e6 bins
  (goal <= 25 u).
"""
import argparse
import os
import statistics as stats

from peer_timing import bench_medians, mark, peer_seconds, pin_to_one_core  # first: drops the old-OpenBLAS settings

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
N = 1_000_000

CASES = [
    # (program, run name, what, goal in u)
    ("bench_bilevel", f"BM_BilevelLevelsTransitionsLines/{N}/1000", "BilevelMetrics, no switches", 16.0),
    ("bench_bilevel", f"BM_BilevelEverySwitchLevelsByHistogram/{N}/1000", "BilevelMetrics, every switch", 20.0),
    ("bench_distortion", f"BM_HarmonicDistortion/{N}", "HarmonicDistortion, 6 orders", 25.0),
]


def numpy_sum_seconds(x):
    return peer_seconds(lambda: np.sum(x)) / x.size


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--quick", action="store_true", help="fewer repetitions")
    args = parser.parse_args()
    repetitions = 3 if args.quick else 7
    core = pin_to_one_core()
    x = np.random.default_rng(1).standard_normal(N)
    print(f"NumPy {np.__version__}; core {core}; {N:.0e} elements, medians of {repetitions} repetitions\n")
    header = f"{'case':<32} {'ns/element':>11} {'u (ns)':>8} {'multiple':>9} {'goal':>7}"
    print(header)
    print("-" * (len(header) + 8))
    for program, run_name, what, goal in CASES:
        units = [numpy_sum_seconds(x)]
        ours = bench_medians(args.build, program, f"^{run_name}$", repetitions)[run_name]["seconds"] / N
        units.append(numpy_sum_seconds(x))
        u = stats.median(units)
        multiple = ours / u
        print(f"{what:<32} {ours * 1e9:>11.3f} {u * 1e9:>8.3f} {multiple:>8.1f}u {f'<={goal:.0f}u':>7} "
              f"{mark(multiple <= goal)}")


if __name__ == "__main__":
    main()
