"""Reading one line of many numbers: `quillet stats FILE` (which reads every
column) on a CSV of one line of 1e4, 1e5 and 1e6 numbers, its time and its
peak memory per byte of the file (above those of `quillet list`), and each
as a ratio to the 1e4 line's.
Reading is linear in the file's size whatever its shape: the ratios of the
time stay near 1.

    /usr/bin/python3 bench/wide_line_read.py [path/to/quillet]

The files are written to a temporary directory and removed afterwards.
"""
import argparse
import os
import tempfile

import peer_timing  # noqa: F401  (drops the old-OpenBLAS settings first)
import numpy as np
from compare_csv_read import REPEATS, best, run_timed

HERE = os.path.dirname(os.path.abspath(__file__))
COLUMNS = [10_000, 100_000, 1_000_000]


def write_line(path, columns):
    values = np.random.default_rng(1).standard_normal(columns).tolist()
    with open(path, "w") as f:
        f.write(",".join(map(repr, values)) + "\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli", nargs="?", default=os.path.join(HERE, "..", "build", "cli", "quillet"))
    args = parser.parse_args()
    core = peer_timing.pin_to_one_core()
    start, baseline = best([run_timed([args.cli, "list"]) for _ in range(REPEATS)])
    print(f"one line of numbers, `quillet stats FILE`, one core ({core}); above the tool's own "
          f"{start:.3f} s and {baseline / 1e6:.0f} MB")
    print(f"{'columns':>9s} {'MB':>6s} {'s':>7s} {'ns/byte':>8s} {'ratio':>6s} "
          f"{'peak MB':>8s} {'bytes/byte':>10s} {'ratio':>6s}")
    first = None
    with tempfile.TemporaryDirectory() as directory:
        for columns in COLUMNS:
            path = os.path.join(directory, f"line{columns}.csv")
            write_line(path, columns)
            size = os.path.getsize(path)
            seconds, peak = best([run_timed([args.cli, "stats", path]) for _ in range(REPEATS)])
            per_byte, memory_per_byte = (seconds - start) / size, (peak - baseline) / size
            first = first or (per_byte, memory_per_byte)
            print(f"{columns:9d} {size / 1e6:6.1f} {seconds:7.3f} {per_byte * 1e9:8.1f} {per_byte / first[0]:6.2f} "
                  f"{peak / 1e6:8.0f} {memory_per_byte:10.1f} {memory_per_byte / first[1]:6.2f}")


if __name__ == "__main__":
    main()
