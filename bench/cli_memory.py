"""Peak memory of the command line's measurements against the record they
read: `quillet stats` and `quillet peaks` (table and --json) on a mono 16-bit
WAV of 1e8 samples (200 MB; its float64 record is 0.8 GB: its time column is
not built),
each with its peak resident memory (GNU time) as a multiple of the record;
the time until `quillet peaks FILE | head -1` has its first line; and the
peak memory `quillet stats` takes to refuse 2 GB of NUL bytes.

    /usr/bin/python3 bench/cli_memory.py [path/to/quillet] [--samples N]

Needs GNU time (/usr/bin/time). The files are written to a temporary
directory and removed afterwards.
"""
import argparse
import os
import re
import subprocess
import tempfile
import time
import wave

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))


def write_wav(path, samples):
    rng = np.random.default_rng(1)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(1_000_000)
        for start in range(0, samples, 10_000_000):
            block = rng.integers(-20000, 20000, min(10_000_000, samples - start), dtype=np.int16)
            w.writeframes(block.tobytes())


def peak_memory(command):
    """(peak resident bytes, seconds, exit status) of `command`, output dropped."""
    start = time.perf_counter()
    run = subprocess.run(["/usr/bin/time", "-v", *command], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         text=True)
    seconds = time.perf_counter() - start
    rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", run.stderr).group(1)) * 1024
    return rss, seconds, run.returncode


def first_line_seconds(command):
    start = time.perf_counter()
    with subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL) as p:
        p.stdout.readline()
        seconds = time.perf_counter() - start
        p.kill()
    return seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("quillet", nargs="?", default=os.path.join(HERE, "..", "build", "cli", "quillet"))
    parser.add_argument("--samples", type=int, default=100_000_000)
    args = parser.parse_args()
    record = 8 * args.samples
    with tempfile.TemporaryDirectory() as folder:
        wav = os.path.join(folder, "noise.wav")
        write_wav(wav, args.samples)
        print(f"{args.samples:.0e} samples, float64 record {record / 1e9:.2f} GB")
        for name, command in [("stats", ["stats", wav]), ("peaks", ["peaks", wav]),
                              ("peaks --json", ["peaks", wav, "--json"])]:
            rss, seconds, status = peak_memory([args.quillet, *command])
            print(f"{name:14s} peak {rss / 1e9:6.2f} GB = {rss / record:4.2f} x record, {seconds:6.1f} s, exit {status}")
        print(f"peaks | head -1: first line after {first_line_seconds([args.quillet, 'peaks', wav]):.1f} s")
        os.remove(wav)
        zeros = os.path.join(folder, "zeros.csv")
        with open(zeros, "wb") as f:
            f.truncate(2_000_000_000)
        rss, seconds, status = peak_memory([args.quillet, "stats", zeros])
        print(f"2 GB of NUL bytes: refused with exit {status} after {seconds:.1f} s, peak {rss / 1e9:.2f} GB")


if __name__ == "__main__":
    main()
