"""Shared pieces of the scripts that time a quillet benchmark program and a
peer library in the same run: finding the program, reading its median
figures, and timing the peer the same way.

Import this module before NumPy: it drops, for this process only, settings
meant for old OpenBLAS builds that slow a current NumPy.
"""
import json
import os
import subprocess
import sys
import timeit

os.environ.pop("OPENBLAS_CORETYPE", None)
os.environ.pop("OPENBLAS_L2_SIZE", None)

SIZES = [1000, 100000, 1000000, 10000000]
REPETITIONS = 5


def benchmark_binary(name):
    """The program named on the command line, else the default build's."""
    if len(sys.argv) > 1:
        return sys.argv[1]
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build", "bench", name)
    if not os.path.exists(path):
        sys.exit(f"{name} not found; pass its path")
    return path


def run_benchmark(binary, *arguments):
    """The median aggregate of every benchmark, keyed by run name (e.g.
    "BM_Median/1000"), each with its time per iteration in "seconds"."""
    out = subprocess.run(
        [binary, "--benchmark_format=json", f"--benchmark_repetitions={REPETITIONS}",
         "--benchmark_report_aggregates_only=true", *arguments],
        check=True, capture_output=True, text=True).stdout
    medians = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        b["seconds"] = b["real_time"] * scale
        medians[b["run_name"]] = b
    return medians


def peer_seconds(function):
    """Median over repetitions of the time per call, each repetition >= 0.2 s."""
    timer = timeit.Timer(function)
    number, _ = timer.autorange()
    return sorted(t / number for t in timer.repeat(REPETITIONS, number))[REPETITIONS // 2]
