"""Shared pieces of the scripts that time a quillet benchmark program and a
peer library in the same run: finding the program, reading its median
figures, timing the peer the same way, pinning the run to one core, and
probing the peak extra memory of one call in a fresh process.

Import this module before NumPy: it drops, for this process only, settings
meant for old OpenBLAS builds that slow a current NumPy. It also makes the
default build's Python package importable, here and in the processes the
script starts, unless a quillet package is importable already (PYTHONPATH,
an installed one).
"""
import importlib.util
import json
import os
import subprocess
import sys
import timeit

os.environ.pop("OPENBLAS_CORETYPE", None)
os.environ.pop("OPENBLAS_L2_SIZE", None)

BUILD_PYTHON = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build", "python")
_FOUND = importlib.util.find_spec("quillet")
# (the C++ API's folder quillet/ of the checkout, when on the path, is no package: it has no origin)
if (_FOUND is None or _FOUND.origin is None) and os.path.isdir(BUILD_PYTHON):
    sys.path.insert(0, BUILD_PYTHON)
    os.environ["PYTHONPATH"] = os.pathsep.join(filter(None, [BUILD_PYTHON, os.environ.get("PYTHONPATH")]))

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


def pin_to_one_core():
    """Pins this process (and the programs it starts) to the first core it may
    run on, when it is not pinned already; returns that core."""
    cores = os.sched_getaffinity(0)
    if len(cores) > 1:
        os.sched_setaffinity(0, {min(cores)})
    return min(os.sched_getaffinity(0))


def mark(ok):
    return "ok" if ok else "MISSED"


def run_benchmark(binary, *arguments, repetitions=REPETITIONS):
    """The median aggregate of every benchmark, keyed by run name (e.g.
    "BM_Median/1000"), each with its time per iteration in "seconds"."""
    out = subprocess.run(
        [binary, "--benchmark_format=json", f"--benchmark_repetitions={repetitions}",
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


def bench_medians(build, name, benchmark_filter, repetitions):
    """run_benchmark on the build's bench/NAME, only the benchmarks the filter
    matches."""
    return run_benchmark(os.path.join(build, "bench", name), f"--benchmark_filter={benchmark_filter}",
                         repetitions=repetitions)


def peer_seconds(function):
    """Median over repetitions of the time per call, each repetition >= 0.2 s."""
    timer = timeit.Timer(function)
    number, _ = timer.autorange()
    return sorted(t / number for t in timer.repeat(REPETITIONS, number))[REPETITIONS // 2]


MEMORY_PROBE = r"""
import sys
import numpy as np
path, python_path, arguments = sys.argv[1], sys.argv[2], sys.argv[3:]
sys.path[:0] = [python_path]
x = np.load(path)
def status(field):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(field):
                return int(line.split()[1]) * 1024
{RUN}
run(x[:64].copy())
with open("/proc/self/clear_refs", "w") as f:
    f.write("5")
before = status("VmRSS:")
result = run(x)
print(status("VmHWM:") - before)
"""


def peak_extra_bytes(run_code, path, python_path, *arguments):
    """The growth of a fresh process's peak resident set over one call on the
    array saved at `path`, after a warm-up call on its first 64 values.
    `run_code` defines run(x); it sees the strings `arguments`."""
    probe = MEMORY_PROBE.replace("{RUN}", run_code)
    out = subprocess.run([sys.executable, "-c", probe, path, python_path, *arguments],
                         check=True, capture_output=True, text=True).stdout
    return int(out.split()[-1])
