#!/usr/bin/env python3
"""Times quillet.peak_prominences, peak_widths and find_peaks(prominence=)
against scipy.signal's in the same run, on one core, and prints ratios.

Run with Debian's interpreter, which sees NumPy and SciPy:
    /usr/bin/python3 bench/compare_scipy_peak_properties.py [path/to/build]

Signals (each peak list is SciPy's find_peaks of the signal):
  staircase  6e5 samples, 3e5 peaks, each a new high: SciPy walks back to
             the start from every peak, O(n**2). Target: >= 1000x SciPy.
  ramp       1e6 samples of a ramp plus a ripple of period 20 (5e4 peaks):
             target >= 300x SciPy.
  noise      1e6 samples of white noise (333k peaks): target <= 0.5x
             SciPy's time; widths are shown without a target.
  find_peaks find_peaks(x, prominence=1) on the noise against
             scipy.signal.find_peaks(x, prominence=1): target <= 0.3x.
A ratio is printed only when both sides give the same arrays bit for bit.
A call of SciPy that takes over a second is timed once; others are the
median of five repetitions, as quillet's are.
"""
import os
import sys
import time

from peer_timing import mark, peer_seconds, pin_to_one_core

import numpy as np
import scipy
from scipy import signal


def build_path():
    if len(sys.argv) > 1:
        return sys.argv[1]
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build")


def seconds(function):
    """One call's time when it is over a second, else peer_seconds."""
    start = time.perf_counter()
    function()
    once = time.perf_counter() - start
    return once if once > 1.0 else peer_seconds(function)


def same(ours, theirs):
    return all(a.dtype == b.dtype and a.tobytes() == b.tobytes() for a, b in zip(ours, theirs))


def staircase():
    x = np.zeros(600000)
    x[1::2] = np.arange(1.0, 300001.0)
    return x


def ramp():
    t = np.arange(1000000, dtype=np.float64)
    return t + 5.0 * np.sin(2.0 * np.pi * t / 20.0)


def noise():
    return np.random.default_rng(1).standard_normal(1000000)


def row(name, ours, theirs, identical, target, met):
    ratio = ours / theirs
    shown = f"{ratio:>10.4f}" if identical else "      DIFF"
    verdict = mark(met(ratio)) if identical else "DIFF"
    faster = f"{1 / ratio:.0f}x" if ratio < 0.1 else f"{1 / ratio:.2f}x"
    print(f"{name:<30} {ours * 1e3:>10.2f}ms {theirs * 1e3:>12.2f}ms {shown} {faster:>10} {target:>9} {verdict:>7}")


def main():
    sys.path.insert(0, os.path.join(build_path(), "python"))
    import quillet

    core = pin_to_one_core()
    print(f"SciPy {scipy.__version__}, NumPy {np.__version__}; core {core}\n")
    print(f"{'case':<30} {'quillet':>12} {'scipy':>14} {'ratio':>10} {'speed-up':>10} {'target':>9}")
    for name, make, target, met in [
        ("staircase 6e5", staircase, ">=1000x", lambda r: r <= 1e-3),
        ("ramp+ripple 1e6", ramp, ">=300x", lambda r: r <= 1 / 300),
        ("noise 1e6", noise, "<=0.5", lambda r: r <= 0.5),
    ]:
        x = make()
        peaks = signal.find_peaks(x)[0]
        ours = seconds(lambda: quillet.peak_prominences(x, peaks))
        theirs = seconds(lambda: signal.peak_prominences(x, peaks))
        identical = same(quillet.peak_prominences(x, peaks), signal.peak_prominences(x, peaks))
        row(f"prominences, {name}", ours, theirs, identical, target, met)
        data = signal.peak_prominences(x, peaks)
        ours = seconds(lambda: quillet.peak_widths(x, peaks, prominence_data=data))
        theirs = seconds(lambda: signal.peak_widths(x, peaks, prominence_data=data))
        identical = same(quillet.peak_widths(x, peaks, prominence_data=data),
                         signal.peak_widths(x, peaks, prominence_data=data))
        row(f"widths, {name}", ours, theirs, identical, "-", lambda r: True)

    x = noise()
    ours = seconds(lambda: quillet.find_peaks(x, prominence=1.0))
    theirs = seconds(lambda: signal.find_peaks(x, prominence=1.0))
    p = quillet.find_peaks(x, prominence=1.0)
    indices, properties = signal.find_peaks(x, prominence=1.0)
    identical = same((p.indices, p.prominences, p.left_bases, p.right_bases),
                     (indices, properties["prominences"], properties["left_bases"], properties["right_bases"]))
    row("find_peaks prominence=1", ours, theirs, identical, "<=0.3", lambda r: r <= 0.3)


if __name__ == "__main__":
    main()
