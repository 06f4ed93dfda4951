#!/usr/bin/env python3
"""Times the FindPeaks benchmark and scipy.signal.find_peaks in the same run
and prints ratios.

Run with Debian's interpreter, which sees NumPy and SciPy:
    /usr/bin/python3 bench/compare_scipy_find_peaks.py [path/to/bench_find_peaks]

The signal is the benchmark's own: a sine of period 1000 samples plus 0.3 x
Gaussian noise drawn with splitmix64 and Box-Muller from the sample index,
rebuilt here in NumPy. The filters are the benchmark's: height 0.5,
threshold 0.05, MinPeakDistance 50. FindPeaks removes the peaks at most
MinPeakDistance apart and SciPy those closer than its distance, so SciPy
gets distance = MinPeakDistance + 1. A ratio is printed only when both sides
found the same peaks: the Python module (the same computation as the
benchmark, whose peak count must agree) against SciPy, index by index.
quillet is timed through its whole gateway call. Targets: ratio <= 0.5, and
no slower than SciPy at 1e3; peak extra heap <= 4 input bytes per input
byte.
"""
import os
import sys

from peer_timing import REPETITIONS, SIZES, benchmark_binary, peer_seconds, run_benchmark

import numpy as np
from scipy.signal import find_peaks
import scipy

MASK64 = np.uint64(0xFFFFFFFFFFFFFFFF)


def splitmix64(z):
    with np.errstate(over="ignore"):
        z = z + np.uint64(0x9E3779B97F4A7C15)
        z = (z ^ (z >> np.uint64(30))) * np.uint64(0xBF58476D1CE4E5B9)
        z = (z ^ (z >> np.uint64(27))) * np.uint64(0x94D049BB133111EB)
        return z ^ (z >> np.uint64(31))


def uniform(counter):
    return ((splitmix64(counter) >> np.uint64(11)).astype(np.float64) + 1.0) * 2.0 ** -53


def noisy_sine(n):
    i = np.arange(n, dtype=np.uint64)
    u1 = uniform(np.uint64(2) * i)
    u2 = uniform(np.uint64(2) * i + np.uint64(1))
    two_pi = 6.283185307179586
    gauss = np.sqrt(-2.0 * np.log(u1)) * np.cos(two_pi * u2)
    return np.sin(two_pi * np.arange(n, dtype=np.float64) / 1000.0) + 0.3 * gauss


MIN_PEAK_DISTANCE = 50.0  # bench_find_peaks' MinPeakDistance
SCIPY_FILTERS = {"height": 0.5, "threshold": 0.05, "distance": int(MIN_PEAK_DISTANCE) + 1}


def same_peaks(quillet, x, scipy_locations, bench_count):
    ours = quillet.find_peaks(x, min_height=0.5, threshold=0.05, min_distance=MIN_PEAK_DISTANCE)
    return len(ours.indices) == bench_count and np.array_equal(ours.indices, scipy_locations)


def main():
    binary = benchmark_binary("bench_find_peaks")
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(binary)), "..", "python"))
    import quillet

    medians = run_benchmark(binary)
    runs = {int(name.split("/")[1]): b for name, b in medians.items()}
    ours = {n: b["seconds"] for n, b in runs.items()}
    heap = {n: b["peak_heap_per_input_byte"] for n, b in runs.items()}
    ours_peaks = {n: int(b["peaks"]) for n, b in runs.items()}
    print(f"SciPy {scipy.__version__}, NumPy {np.__version__}; {REPETITIONS} repetitions, "
          "median time per call\n")
    print(f"{'n':>9} {'quillet':>12} {'find_peaks':>12} {'ratio':>7} {'target':>7} "
          f"{'heap/byte':>10} {'peaks':>8} {'scipy':>8}")
    for n in SIZES:
        x = noisy_sine(n)
        theirs = peer_seconds(lambda: find_peaks(x, **SCIPY_FILTERS))
        scipy_locations = find_peaks(x, **SCIPY_FILTERS)[0]
        ratio = ours[n] / theirs
        limit = 1.0 if n <= 1000 else 0.5
        if same_peaks(quillet, x, scipy_locations, ours_peaks[n]):
            met = ratio <= limit and heap[n] <= 4.0
            shown, verdict = f"{ratio:>7.2f}", "ok" if met else "MISSED"
        else:
            shown, verdict = "   DIFF", "DIFF"
        print(f"{n:>9} {ours[n] * 1e3:>10.3f}ms {theirs * 1e3:>10.3f}ms {shown} "
              f"{verdict:>7} {heap[n]:>10.2f} {ours_peaks[n]:>8} {len(scipy_locations):>8}")


if __name__ == "__main__":
    main()
