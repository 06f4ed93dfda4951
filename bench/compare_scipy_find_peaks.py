#!/usr/bin/env python3
"""Times the FindPeaks benchmark and scipy.signal.find_peaks in the same run
and prints ratios.

Run with Debian's interpreter, which sees NumPy and SciPy:
    /usr/bin/python3 bench/compare_scipy_find_peaks.py [path/to/bench_find_peaks]

The signal is the benchmark's own: a sine of period 1000 samples plus 0.3 x
Gaussian noise drawn with splitmix64 and Box-Muller from the sample index,
rebuilt here in NumPy. SciPy gets the same filters (height 0.5, threshold
0.05, distance 50); its height and distance tests are inclusive where
FindPeaks' are strict and the other way round, so the peak counts differ a
little. quillet is timed through its whole gateway call. Targets: ratio <=
0.5, and no slower than SciPy at 1e3; peak extra heap <= 4 input bytes per
input byte.
"""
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


def main():
    medians = run_benchmark(benchmark_binary("bench_find_peaks"))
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
        theirs = peer_seconds(lambda: find_peaks(x, height=0.5, threshold=0.05, distance=50))
        scipy_peaks = len(find_peaks(x, height=0.5, threshold=0.05, distance=50)[0])
        ratio = ours[n] / theirs
        limit = 1.0 if n <= 1000 else 0.5
        met = ratio <= limit and heap[n] <= 4.0
        print(f"{n:>9} {ours[n] * 1e3:>10.3f}ms {theirs * 1e3:>10.3f}ms {ratio:>7.2f} "
              f"{'ok' if met else 'MISSED':>7} {heap[n]:>10.2f} {ours_peaks[n]:>8} {scipy_peaks:>8}")


if __name__ == "__main__":
    main()
