#!/usr/bin/python3
"""One table of quillet against its peers, every ratio from the same run,
each with its goal and whether it is met.

    taskset -c 3 /usr/bin/python3 bench/compare_all.py [--build build] [--quick]

The script pins itself to one core (the first it may run on) when it is not
pinned already; the benchmark programs it starts inherit that.

- FindPeaks / scipy.signal.find_peaks, through the Python module, for white
  noise and a noisy sine (period 1000 samples, noise 0.3), with no filters,
  height only (0.5) and height + threshold + distance (0.5, 0.05, SciPy
  distance 50 = quillet min_distance 49: SciPy keeps peaks at least d apart,
  quillet removes those at most min_distance apart). Both sides run
  interleaved, each repetition on its own input arrays (small sizes cycle
  through many distinct arrays), and a ratio is printed only once both sides
  found the same peaks.
- Peak extra memory of one call per input byte, as the growth of the
  resident set of a fresh process over its input (both sides the same way).
- Per-call cost on 8 samples: Python find_peaks and statistics against
  SciPy's find_peaks, and the C++ API from bench_call_overhead.
- The stable sort with positions against numpy.argsort(kind="stable"): the
  bench_sort program (one repetition a run, distinct inputs per iteration)
  alternating with NumPy on distinct arrays.
"""
import argparse
import json
import math
import os
import statistics as stats
import subprocess
import sys
import tempfile
import time

from peer_timing import mark, peak_extra_bytes, pin_to_one_core  # first: drops the old-OpenBLAS settings

import numpy as np
import scipy
from scipy.signal import find_peaks as scipy_find_peaks

HERE = os.path.dirname(os.path.abspath(__file__))
REPETITIONS = 7
# Samples timed per repetition at small sizes: many distinct arrays of n.
SAMPLES_PER_REPETITION = 2_000_000

REGIMES = {
    # name: (quillet min_height, threshold, min_distance), SciPy keywords
    "no filters": ((-math.inf, 0.0, 1.0), {}),
    "height": ((0.5, 0.0, 1.0), {"height": 0.5}),
    "height+thr+dist": ((0.5, 0.05, 49.0), {"height": 0.5, "threshold": 0.05, "distance": 50}),
}


def signal(kind, n, seed):
    rng = np.random.default_rng(seed)
    if kind == "white noise":
        return rng.standard_normal(n)
    phase = rng.uniform(0.0, 2.0 * np.pi)
    x = np.sin(2.0 * np.pi * np.arange(n) / 1000.0 + phase)
    x += 0.3 * rng.standard_normal(n)
    return x


def quillet_peaks_function(quillet):
    """find_peaks by meaning (0-based indices)."""

    def peaks(x, min_height, threshold, min_distance):
        return quillet.find_peaks(x, min_height=min_height, threshold=threshold, min_distance=min_distance)
    return peaks


def time_loop(function, arrays):
    start = time.perf_counter()
    for x in arrays:
        function(x)
    return (time.perf_counter() - start) / len(arrays)


def same_peaks(quillet_result, scipy_result, x):
    values, locations = quillet_result
    locations = np.asarray(locations).astype(np.int64)
    return np.array_equal(locations, scipy_result[0]) and np.array_equal(values, x[scipy_result[0]])


def find_peaks_rows(quillet, sizes, repetitions):
    peaks = quillet_peaks_function(quillet)
    rows = []
    for kind in ("white noise", "noisy sine"):
        for n in sizes:
            per_rep = max(1, min(1000, SAMPLES_PER_REPETITION // n))
            inputs = [[signal(kind, n, 1000 * r + k) for k in range(per_rep)] for r in range(repetitions)]
            for regime, (ours_args, theirs_args) in REGIMES.items():
                def ours(x):
                    return peaks(x, *ours_args)

                def theirs(x):
                    return scipy_find_peaks(x, **theirs_args)
                agree = all(same_peaks(ours(x), theirs(x), x) for x in (inputs[0][0], inputs[-1][-1]))
                count = len(theirs(inputs[0][0])[0])
                ours(inputs[0][0])  # warm both up once
                theirs(inputs[0][0])
                ours_t, theirs_t = [], []
                for r, arrays in enumerate(inputs):
                    if r % 2 == 0:
                        ours_t.append(time_loop(ours, arrays))
                        theirs_t.append(time_loop(theirs, arrays))
                    else:
                        theirs_t.append(time_loop(theirs, arrays))
                        ours_t.append(time_loop(ours, arrays))
                rows.append({"kind": kind, "n": n, "regime": regime, "ours": stats.median(ours_t),
                             "theirs": stats.median(theirs_t), "agree": agree, "peaks": count})
            del inputs
    return rows


# find_peaks of one regime by one side, both named in the probe's arguments.
FIND_PEAKS_RUN = """
from math import inf
side, regime = arguments
ARGS = {ARGS}
if side == "quillet":
    import quillet
    ours, _ = ARGS[regime]
    run = lambda v: quillet.find_peaks(v, min_height=ours[0], threshold=ours[1], min_distance=ours[2])
else:
    from scipy.signal import find_peaks
    _, theirs = ARGS[regime]
    run = lambda v: find_peaks(v, **theirs)
"""


def memory_rows(python_path, sizes):
    rows = []
    run_code = FIND_PEAKS_RUN.replace("{ARGS}", repr(REGIMES))
    with tempfile.TemporaryDirectory() as tmp:
        for kind in ("white noise", "noisy sine"):
            for n in sizes:
                path = os.path.join(tmp, "x.npy")
                np.save(path, signal(kind, n, 7))
                for regime in REGIMES:
                    extra = {}
                    for side in ("quillet", "scipy"):
                        extra[side] = peak_extra_bytes(run_code, path, python_path, side, regime) / (8.0 * n)
                    rows.append({"kind": kind, "n": n, "regime": regime, **extra})
    return rows


def per_call_rows(quillet, build, repetitions):
    x = np.array([0.0, 2.0, 0.5, 3.0, 0.0, 1.0, 0.2, 0.0])
    t = np.arange(8.0)
    cases = {
        "Python find_peaks": lambda: quillet.find_peaks(x),
        "Python statistics": lambda: quillet.statistics(x, t),
        "SciPy find_peaks": lambda: scipy_find_peaks(x),
    }
    figures = {name: [] for name in cases}
    for _ in range(repetitions):
        for name, run in cases.items():
            number = 2000
            start = time.perf_counter()
            for _ in range(number):
                run()
            figures[name].append((time.perf_counter() - start) / number)
    result = {name: stats.median(v) for name, v in figures.items()}
    binary = os.path.join(build, "bench", "bench_call_overhead")
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_filter=BM_Api(FindPeaks|Statistics)",
                          f"--benchmark_repetitions={repetitions}", "--benchmark_report_aggregates_only=true",
                          "--benchmark_min_time=0.1"], check=True, capture_output=True, text=True).stdout
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            result["C++ " + b["run_name"].replace("BM_Api", "API ")] = b["real_time"] * scale[b["time_unit"]]
    return result


def sort_rows(build, sizes, repetitions):
    binary = os.path.join(build, "bench", "bench_sort")
    rows = []
    for n in sizes:
        per_rep = max(1, min(1000, SAMPLES_PER_REPETITION // n))
        ours_t, theirs_t = [], []
        for r in range(repetitions):
            out = subprocess.run([binary, "--benchmark_format=json", f"--benchmark_filter=BM_SortAscend/{n}$",
                                  "--benchmark_min_time=0.1", f"--seed={r}"],
                                 check=True, capture_output=True, text=True).stdout
            b = json.loads(out)["benchmarks"][0]
            ours_t.append(b["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3}[b["time_unit"]])
            arrays = [np.random.default_rng(100 * r + k).standard_normal(n) for k in range(per_rep)]
            theirs_t.append(time_loop(lambda v: np.argsort(v, kind="stable"), arrays))
        rows.append({"n": n, "ours": stats.median(ours_t), "theirs": stats.median(theirs_t)})
    return rows


def seconds_text(seconds):
    if seconds >= 1e-3:
        return f"{seconds * 1e3:.3f} ms"
    return f"{seconds * 1e6:.3f} us"


def sizes_text(n):
    return f"1e{round(math.log10(n))}"


class Table:
    """The one table of every figure: what is measured, quillet's figure, the
    peer's, their ratio (or the figure itself when it has no peer), the goal
    and whether it is met."""

    def __init__(self):
        self.rows = []

    def add(self, measure, case, ours, theirs, value, goal_text, ok):
        self.rows.append((measure, case, ours, theirs, value, goal_text, mark(ok)))
        print(f"  {measure}, {case}: {value} ({mark(ok)})", file=sys.stderr, flush=True)

    def print(self):
        header = ("measure", "case", "quillet", "peer", "ratio", "goal", "")
        widths = [max(len(str(row[i])) for row in self.rows + [header]) for i in range(len(header))]
        line = lambda row: "  ".join(str(v).ljust(w) if i < 2 else str(v).rjust(w)
                                     for i, (v, w) in enumerate(zip(row, widths)))
        print(line(header))
        print("-" * len(line(header)))
        last = None
        for row in self.rows:
            if last is not None and row[0] != last:
                print()
            last = row[0]
            print(line(row))
        missed = sum(row[-1] == "MISSED" for row in self.rows)
        print(f"\n{len(self.rows) - missed} of {len(self.rows)} goals met")


def find_peaks_table(table, quillet, sizes, repetitions):
    rows = find_peaks_rows(quillet, sizes, repetitions)
    for row in rows:
        n = row["n"]
        goal = 1.0 if n <= 1000 else (0.25 if n == 1000000 and row["regime"] == "height+thr+dist" else 0.5)
        ratio = row["ours"] / row["theirs"]
        case = f"{row['kind']}, {row['regime']}, {sizes_text(n)} ({row['peaks']} peaks)"
        table.add("FindPeaks time / SciPy", case, seconds_text(row["ours"]), seconds_text(row["theirs"]),
                  f"{ratio:.3f}" if row["agree"] else "DIFF", f"<= {goal}", row["agree"] and ratio <= goal)
    for kind in ("white noise", "noisy sine"):
        for regime in REGIMES:
            per = [r["ours"] / r["n"] for r in rows if r["kind"] == kind and r["regime"] == regime and r["n"] >= 10000]
            spread = max(per) / min(per)
            table.add("FindPeaks time per sample, largest / smallest from 1e4 up", f"{kind}, {regime}",
                      f"{max(per) * 1e9:.2f} ns", f"{min(per) * 1e9:.2f} ns", f"{spread:.2f}", "<= 1.5",
                      spread <= 1.5)


def memory_table(table, python_path, sizes):
    for row in memory_rows(python_path, sizes):
        few = row["regime"] == "height+thr+dist"
        ratio = row["quillet"] / row["scipy"]
        ok = ratio <= 1.0 and (not few or row["quillet"] <= 1.0)
        table.add("FindPeaks peak extra memory / SciPy (bytes per input byte)",
                  f"{row['kind']}, {row['regime']}, {sizes_text(row['n'])}", f"{row['quillet']:.3f}",
                  f"{row['scipy']:.3f}", f"{ratio:.3f}", "<= 1, and quillet <= 1" if few else "<= 1", ok)


def calls_table(table, quillet, build, repetitions):
    calls = per_call_rows(quillet, build, repetitions)
    peer = calls["SciPy find_peaks"]
    for name, seconds in calls.items():
        if name.startswith("Python"):
            table.add("per call on 8 samples / SciPy find_peaks", name, seconds_text(seconds), seconds_text(peer),
                      f"{seconds / peer:.3f}", "<= 1", seconds <= peer)
        elif name.startswith("C++"):
            table.add("per call on 8 samples / 1 us", name, seconds_text(seconds), "", f"{seconds / 1e-6:.3f}",
                      "<= 1", seconds <= 1e-6)


def sort_table(table, build, sizes, repetitions):
    for row in sort_rows(build, sizes, repetitions):
        goal = 0.5 if row["n"] < 100000 else 0.25
        ratio = row["ours"] / row["theirs"]
        table.add("stable sort with positions / numpy.argsort(kind='stable')", sizes_text(row["n"]),
                  seconds_text(row["ours"]), seconds_text(row["theirs"]), f"{ratio:.3f}", f"<= {goal}",
                  ratio <= goal)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--quick", action="store_true", help="fewer sizes and repetitions")
    parser.add_argument("--only", choices=["peaks", "memory", "calls", "sort"], help="one part only")
    args = parser.parse_args()
    core = pin_to_one_core()
    python_path = os.path.join(os.path.abspath(args.build), "python")
    sys.path.insert(0, python_path)
    import quillet

    repetitions = 3 if args.quick else REPETITIONS
    sizes = [1000, 10000, 100000, 1000000] + ([] if args.quick else [10000000])
    want = lambda part: args.only in (None, part)
    table = Table()
    if want("peaks"):
        find_peaks_table(table, quillet, sizes, repetitions)
    if want("memory"):
        memory_table(table, python_path, [n for n in sizes if n >= 1000000])
    if want("calls"):
        calls_table(table, quillet, args.build, repetitions)
    if want("sort"):
        sort_table(table, args.build, [1000, 100000, 1000000] + ([] if args.quick else [10000000]), repetitions)
    print(f"core {core}; SciPy {scipy.__version__}, NumPy {np.__version__}; median of {repetitions} "
          "repetitions, distinct inputs in each\n")
    table.print()


if __name__ == "__main__":
    main()
