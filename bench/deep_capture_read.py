"""A deep int16 record as a raw dump and as an .npy: reading and converting it
to float64 (quillet.read_columns beside NumPy's np.fromfile(...).astype and
np.load(mmap_mode="r").astype, timed inside the process, in input-file bytes
per second from the page cache), and `quillet stats`, `peaks` and `pulse` on
it (the whole run), each with its peak resident memory as a ratio to the
float64 record (8 bytes a sample). Each run is a fresh process on one core;
the best of three.

    /usr/bin/python3 bench/deep_capture_read.py [path/to/quillet] [--samples N]

The default N is 1e8 (a 200 MB file); --samples 1e9 is the 2 GB record.
The files are written to a temporary directory and removed afterwards.
"""
import argparse
import os
import subprocess
import sys
import tempfile

import peer_timing  # noqa: F401  (drops the old-OpenBLAS settings first)
import numpy as np
from compare_csv_read import REPEATS, best, run_timed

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
        print(f"{'command':32s} {'s':>7s} {'GB/s':>6s} {'peak MB':>8s} {'x record':>8s}")
        for command in (["stats"], ["peaks", "--min-height", "7000", "--min-distance", "900"], ["pulse"]):
            argv = [args.cli, *command, raw, "--format", "int16"]
            seconds, peak = best([run_timed(argv) for _ in range(REPEATS)])
            print(f"{'quillet ' + command[0]:32s} {seconds:7.3f} {file_bytes / seconds / 1e9:6.2f} {peak / 1e6:8.0f} "
                  f"{peak / record:8.2f}")


if __name__ == "__main__":
    main()
