#!/usr/bin/python3
"""Per-call overhead of a tiny call through each front end, in microseconds,
beside NumPy doing similar work, all in one run.

The tiny call is Statistics of three samples (and FindPeaks of seven). The
NumPy peers: one call (np.max) as the floor of any NumPy call, and the
one-liner that computes the same eight statistics. The C++ figures come from
bench_call_overhead (Google Benchmark), run by this script.

    /usr/bin/python3 bench/compare_call_overhead.py --cpp build/bench/bench_call_overhead
"""

import argparse
import json
import subprocess
import timeit

import peer_timing  # noqa: F401  (first: the build's package, and no old-OpenBLAS settings)
import numpy as np

import quillet


def python_figures():
    x = np.array([0.0, 1.0, 2.0])
    y = np.array([3.0, 5.0, 4.0])
    signal = np.array([0.0, 2.0, 0.0, 3.0, 0.0, 1.0, 0.0])
    cases = {
        "Python quillet.call('Statistics', x, y)": lambda: quillet.call("Statistics", x, y),
        "Python quillet.statistics(y, x)": lambda: quillet.statistics(y, x),
        "Python quillet.find_peaks(signal)": lambda: quillet.find_peaks(signal),
        "NumPy np.max(y)": lambda: np.max(y),
        "NumPy the eight statistics": lambda: (
            y.max(), y.min(), x[y.argmax()], x[y.argmin()], np.ptp(y), y.mean(), np.median(y),
            np.sqrt(np.mean(y * y))),
    }
    figures = {}
    for name, run in cases.items():
        timer = timeit.Timer(run)
        number, _ = timer.autorange()
        figures[name] = min(timer.repeat(repeat=7, number=number)) / number * 1e6
    return figures


def cpp_figures(binary):
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_min_time=0.2"],
                         capture_output=True, text=True, check=True).stdout
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}
    return {f"C++ {b['name']}": b["real_time"] * scale[b["time_unit"]] for b in json.loads(out)["benchmarks"]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cpp", help="path of bench_call_overhead")
    args = parser.parse_args()
    figures = cpp_figures(args.cpp) if args.cpp else {}
    figures.update(python_figures())
    peer = figures["NumPy the eight statistics"]
    width = max(map(len, figures))
    print(f"{'per call':<{width}}  {'us':>8}  {'/ NumPy 8 stats':>15}")
    for name, us in figures.items():
        print(f"{name:<{width}}  {us:8.3f}  {us / peer:15.3f}")


if __name__ == "__main__":
    main()
