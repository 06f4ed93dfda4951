"""Reading a 2-column CSV of 1e7 rows and its statistics, on one core:
`quillet stats FILE` against pandas.read_csv plus the NumPy statistics in the
same run, standard input (redirected from the file, and through a pipe)
against the file, quillet.read_columns in Python, and the peak memory of
each against the parsed columns (2 x 8 bytes a row).

    /usr/bin/python3 bench/compare_csv_read.py [path/to/quillet] [--rows N]

The file is written to a temporary directory and removed afterwards.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

import peer_timing  # noqa: F401  (drops the old-OpenBLAS settings first)
import numpy as np
import pandas as pd

HERE = os.path.dirname(os.path.abspath(__file__))
REPEATS = 3


def one_core():
    """The core every timed piece runs on: the first this process may use."""
    return min(os.sched_getaffinity(0))


def write_table(path, rows):
    rng = np.random.default_rng(1)
    t = np.arange(rows) * 1e-6
    x = rng.standard_normal(rows)
    with open(path, "w") as f:
        f.write("t,x\n")
        step = 1_000_000
        for start in range(0, rows, step):
            f.write("".join(f"{a!r},{b!r}\n" for a, b in zip(t[start:start + step].tolist(),
                                                                x[start:start + step].tolist())))


def run_timed(command, stdin=None):
    """Wall time and peak resident memory (bytes) of one run of a program, as
    GNU time reports it for that program alone (this process's own memory,
    which a forked child starts with, is not counted)."""
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%M", *command], stdin=stdin, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{command} failed: {done.stderr}")
    return elapsed, int(done.stderr.split()[-1]) * 1024


def best(runs):
    return min(r[0] for r in runs), max(r[1] for r in runs)


def pandas_stats(path):
    frame = pd.read_csv(path)
    x, y = frame["t"].to_numpy(), frame["x"].to_numpy()
    k_max, k_min = int(np.nanargmax(y)), int(np.nanargmin(y))
    return (y[k_max], y[k_min], x[k_max], x[k_min], y[k_max] - y[k_min], y.mean(), np.median(y),
            np.sqrt(np.mean(y * y)))


def time_in_process(work):
    times = []
    for _ in range(REPEATS):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return min(times)


def python_peak(path, build_python):
    """Peak memory that quillet.read_columns adds to a fresh Python process."""
    setup = f"import sys; sys.path.insert(0, {build_python!r}); import numpy, quillet"
    alone = run_timed([sys.executable, "-c", setup])[1]
    reading = run_timed([sys.executable, "-c", setup + f"; quillet.read_columns({path!r})"])[1]
    return reading - alone


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli", nargs="?", default=os.path.join(HERE, "..", "build", "cli", "quillet"))
    parser.add_argument("--rows", type=int, default=10_000_000)
    args = parser.parse_args()
    build_python = os.path.join(os.path.dirname(os.path.abspath(args.cli)), "..", "python")
    sys.path.insert(0, build_python)
    import quillet

    os.sched_setaffinity(0, {one_core()})
    with tempfile.TemporaryDirectory() as directory:
        path = os.path.join(directory, "table.csv")
        write_table(path, args.rows)
        size = os.path.getsize(path)
        parsed = 2 * 8 * args.rows

        baseline = best([run_timed([args.cli, "list"]) for _ in range(REPEATS)])[1]
        file_time, file_peak = best([run_timed([args.cli, "stats", path]) for _ in range(REPEATS)])
        redirected = []
        for _ in range(REPEATS):
            with open(path, "rb") as f:
                redirected.append(run_timed([args.cli, "stats", "-"], stdin=f))
        redirect_time, redirect_peak = best(redirected)
        pipe_time, pipe_peak = best([run_timed(["sh", "-c", f"cat '{path}' | '{args.cli}' stats -"])
                                     for _ in range(REPEATS)])
        pandas_time = time_in_process(lambda: pandas_stats(path))
        python_time = time_in_process(lambda: quillet.statistics(*reversed(quillet.read_columns(path).columns)))
        python_extra = python_peak(path, build_python)

    mb = size / 1e6
    print(f"table: {args.rows} rows, {mb:.0f} MB; parsed columns {parsed / 1e6:.0f} MB; one core ({one_core()})")
    print(f"{'read + statistics':34s} {'s':>7s} {'MB/s':>7s} {'peak MB':>8s}")
    rows = [("quillet stats FILE", file_time, file_peak), ("quillet stats - < FILE", redirect_time, redirect_peak),
            ("cat FILE | quillet stats -", pipe_time, pipe_peak), ("pandas.read_csv + NumPy", pandas_time, None),
            ("quillet.read_columns + statistics", python_time, None)]
    for name, seconds, peak in rows:
        print(f"{name:34s} {seconds:7.3f} {mb / seconds:7.0f} {'' if peak is None else f'{peak / 1e6:8.0f}'}")
    print(f"quillet stats FILE / pandas:             {file_time / pandas_time:.2f}  (at most 0.3)")
    print(f"stdin redirected / file:                 {redirect_time / file_time:.2f}")
    print(f"stdin through a pipe / file:             {pipe_time / file_time:.2f}  (the pipe's writer on the same core)")
    print(f"CLI peak / parsed columns:               {file_peak / parsed:.2f}  "
          f"({(file_peak - baseline) / parsed:.2f} above the tool's own {baseline / 1e6:.0f} MB; "
          f"statistics copies y for the median)")
    print(f"pipe peak / parsed columns:              {pipe_peak / parsed:.2f}")
    print(f"read_columns peak added / parsed:        {python_extra / parsed:.2f}")


if __name__ == "__main__":
    main()
