#!/usr/bin/env python3
"""Times the gateway form quillet.call("FindPeaks", ...) beside
quillet.find_peaks and scipy.signal.find_peaks in the same run, and probes
the peak extra memory of one call of each in a fresh process.

Run with Debian's interpreter, which sees NumPy and SciPy:
    /usr/bin/python3 bench/compare_gateway_find_peaks.py [N]

The signal is N samples of white noise (default 1e7: about N/3 peaks), no
filter. The gateway's results are NumPy arrays over the blocks the module
wrote them into, as find_peaks' are. One pinned core; the three are timed in
turn, round after round, so that a load that comes and goes meets all
three. Targets: the gateway within 1.2x find_peaks' time, its extra memory
at most SciPy's.
"""
import os
import sys
import tempfile

from peer_timing import REPETITIONS, mark, peak_extra_bytes, peer_seconds, pin_to_one_core

import numpy as np
import scipy
from scipy.signal import find_peaks as scipy_find_peaks

import quillet

# The entry point's name-value pairs that find_peaks gives it for its defaults.
OPTIONS_CODE = ('("SortStr", "ascend ", "Threshold", 0.0, "MinPeakHeight", -np.inf, "MinPeakDistance", 1.0, '
                '"NPeaks", np.inf)')
GATEWAY_OPTIONS = eval(OPTIONS_CODE)

RUNS = {
    "gateway": f"import quillet\nOPTIONS = {OPTIONS_CODE}\ndef run(x):\n    return quillet.call('FindPeaks', x, *OPTIONS)",
    "find_peaks": "import quillet\ndef run(x):\n    return quillet.find_peaks(x)",
    "scipy": "from scipy.signal import find_peaks\ndef run(x):\n    return find_peaks(x)",
}


def main():
    n = int(float(sys.argv[1])) if len(sys.argv) > 1 else 10_000_000
    core = pin_to_one_core()
    x = np.random.default_rng(2027).standard_normal(n)
    values, locations = quillet.call("FindPeaks", x, *GATEWAY_OPTIONS)
    peaks = quillet.find_peaks(x)
    same = np.array_equal(locations[:, 0] - 1, peaks.indices) and np.array_equal(values[:, 0], peaks.values)
    calls = {
        "gateway": lambda: quillet.call("FindPeaks", x, *GATEWAY_OPTIONS),
        "find_peaks": lambda: quillet.find_peaks(x),
        "scipy": lambda: scipy_find_peaks(x),
    }
    del values, locations, peaks
    rounds = {name: [] for name in calls}
    for _ in range(3):
        for name, call in calls.items():
            rounds[name].append(peer_seconds(call))
    seconds = {name: float(np.median(times)) for name, times in rounds.items()}

    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "x.npy")
        np.save(path, x)
        package = os.path.dirname(os.path.dirname(os.path.abspath(quillet.__file__)))
        extra = {name: peak_extra_bytes(code, path, package)
                 for name, code in RUNS.items()}

    load = os.getloadavg()
    print(f"SciPy {scipy.__version__}, NumPy {np.__version__}; n = {n:.0e}, {len(calls['find_peaks']().indices)} "
          f"peaks, core {core}; median of 3 rounds x {REPETITIONS} repetitions; load {load[0]:.1f} / {load[1]:.1f}")
    print(f"the gateway's peaks are find_peaks' (1-based, bit for bit): {same}\n")
    print(f"{'':12} {'time':>10} {'/find_peaks':>12} {'extra MiB':>10} {'rounds (ms)':>26}")
    for name in calls:
        shown = " ".join(f"{t * 1e3:7.2f}" for t in rounds[name])
        print(f"{name:12} {seconds[name] * 1e3:8.2f}ms {seconds[name] / seconds['find_peaks']:>12.2f} "
              f"{extra[name] / 2**20:>10.1f} {shown:>26}")
    ratio = seconds["gateway"] / seconds["find_peaks"]
    print(f"\ngateway / find_peaks time {ratio:.2f} (target <= 1.2: {mark(ratio <= 1.2)}); "
          f"gateway extra memory / SciPy's {extra['gateway'] / extra['scipy']:.2f} "
          f"(target <= 1: {mark(extra['gateway'] <= extra['scipy'])})")


if __name__ == "__main__":
    main()
