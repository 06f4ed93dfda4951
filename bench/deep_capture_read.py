"""A deep int16 record as a raw dump and as an .npy: reading and converting it
to float64 (quillet.read_columns beside NumPy's np.fromfile(...).astype and
np.load(mmap_mode="r").astype, timed inside the process, in input-file bytes
per second from the page cache), and `quillet stats`, `peaks` and `pulse` on
it (the whole run), each with its peak resident memory as a ratio to the
float64 record (8 bytes a sample), less the results it writes (peaks: 16
bytes a row, index and value), beside the most it may take: stats 2.25x (the
record and the median's scratch copy), peaks and pulse 1.25x. Each run is a
fresh process on one core; the best of three.

    /usr/bin/python3 bench/deep_capture_read.py [path/to/quillet] [--samples N]

The default N is 1e8 (a 200 MB file); --samples 1e9 is the 2 GB record.
The files are written to a temporary directory and removed afterwards.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

import peer_timing  # noqa: F401  (drops the old-OpenBLAS settings first)
import numpy as np
from compare_csv_read import REPEATS, best

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD_PYTHON = os.path.join(HERE, "..", "build", "python")

READERS = {
    "quillet.read_columns (raw)": "quillet.read_columns({raw!r}, format='int16')",
    "quillet.read_columns (.npy)": "quillet.read_columns({npy!r})",
    "numpy fromfile + astype": "np.fromfile({raw!r}, '<i2').astype(np.float64)",
    "numpy load mmap + astype": "np.load({npy!r}, mmap_mode='r').astype(np.float64)",
}


def write_record(directory, samples):
    """A square wave of 1000-sample periods with noise, int16, as raw and .npy, a block at a time."""
    raw, npy = os.path.join(directory, "deep.bin"), os.path.join(directory, "deep.npy")
    rng = np.random.default_rng(2)
    block = 10_000_000
    stored = np.lib.format.open_memmap(npy, mode="w+", dtype="<i2", shape=(samples,))
    with open(raw, "wb") as out:
        for at in range(0, samples, block):
            k = np.arange(at, min(at + block, samples))
            values = (np.where(k % 1000 < 500, -8000, 8000) + rng.integers(-50, 50, k.size)).astype("<i2")
            out.write(values.tobytes())
            stored[at:at + k.size] = values
    stored.flush()
    del stored
    return raw, npy


def python_run(statement):
    """The seconds of `statement` timed inside a fresh Python, and that process's peak memory."""
    code = ("import sys, time; sys.path.insert(0, %r); import numpy as np, quillet; start = time.perf_counter(); "
            "x = %s; sys.stderr.write('%%r\\n' %% (time.perf_counter() - start))" % (BUILD_PYTHON, statement))
    done = subprocess.run(["/usr/bin/time", "-f", "%M", sys.executable, "-c", code], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{statement} failed: {done.stderr}")
    seconds, peak = done.stderr.split()[-2:]
    return float(seconds), int(peak) * 1024


# The commands measured, each with the most memory it may take beyond its
# results, in float64 records. --rate gives the capture a time base.
COMMANDS = [
    (["stats"], 2.25),
    (["stats", "--rate", "1e6"], 2.25),
    (["peaks", "--min-height", "7000"], 1.25),
    (["peaks", "--min-height", "7000", "--min-distance", "900"], 1.25),
    (["pulse"], 1.25),
    (["pulse", "--rate", "1e6", "--cycles"], 1.25),
]


def run_counted(command):
    """Wall time, peak resident memory (bytes, GNU time's figure for the program alone) and the lines
    written of one run of a program."""
    start = time.perf_counter()
    with subprocess.Popen(["/usr/bin/time", "-f", "%M", *command], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE) as done:
        lines = sum(block.count(b"\n") for block in iter(lambda: done.stdout.read(1 << 20), b""))
        errors = done.stderr.read().decode()
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{command} failed: {errors}")
    return elapsed, int(errors.split()[-1]) * 1024, lines


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli", nargs="?", default=os.path.join(HERE, "..", "build", "cli", "quillet"))
    parser.add_argument("--samples", type=float, default=1e8)
    args = parser.parse_args()
    samples = int(args.samples)
    core = peer_timing.pin_to_one_core()
    record = 8 * samples
    with tempfile.TemporaryDirectory(dir=os.environ.get("TMPDIR", "/var/tmp")) as directory:
        raw, npy = write_record(directory, samples)
        file_bytes = os.path.getsize(raw)
        _, baseline = best([python_run("None") for _ in range(REPEATS)])
        print(f"{samples:.3g} int16 samples ({file_bytes / 1e6:.0f} MB file, float64 record {record / 1e6:.0f} MB), "
              f"one core ({core}); Python's own {baseline / 1e6:.0f} MB subtracted")
        print(f"{'reader':32s} {'s':>7s} {'GB/s':>6s} {'peak MB':>8s} {'x record':>8s}")
        for name, statement in READERS.items():
            seconds, peak = best([python_run(statement.format(raw=raw, npy=npy)) for _ in range(REPEATS)])
            print(f"{name:32s} {seconds:7.3f} {file_bytes / seconds / 1e9:6.2f} {(peak - baseline) / 1e6:8.0f} "
                  f"{(peak - baseline) / record:8.2f}")
        print(f"{'command':48s} {'s':>7s} {'GB/s':>6s} {'peak MB':>8s} {'results MB':>10s} {'x record':>8s} "
              f"{'most':>5s}")
        for command, most in COMMANDS:
            argv = [args.cli, command[0], raw, "--format", "int16", *command[1:]]
            runs = [run_counted(argv) for _ in range(REPEATS)]
            seconds, peak = best([run[:2] for run in runs])
            # peaks: a heading row, then one row (an int64 index and a double value) per peak.
            results = 16 * (runs[0][2] - 1) if command[0] == "peaks" else 0
            print(f"{'quillet ' + ' '.join(command):48s} {seconds:7.3f} {file_bytes / seconds / 1e9:6.2f} "
                  f"{peak / 1e6:8.0f} {results / 1e6:10.0f} {(peak - results) / record:8.2f} {most:5.2f}")


if __name__ == "__main__":
    main()
