#!/usr/bin/python3
"""Channel power, occupied bandwidth, ACPR and the spectrum of a record:
quillet's figures and, for the spectrum, scipy.signal's in the same run.

    /usr/bin/python3 bench/compare_spectral.py [--build build] [--quick]

The script pins itself to one core (the first it may run on) when it is not
pinned already; the benchmark program it starts inherits that.

- bench_spectral (median of its repetitions): computeChannelPower and OBW
  through the gateway on 1e6 bins (goal <= 3 ns per bin), ACPR with 4 offsets
  (nine channels a tenth of the spectrum wide) with no filter, a Gaussian and
  a root-raised-cosine filter, per channel against the channel power of one
  channel-wide band (goal <= 5x), and the host's peak extra heap of one call.
- quillet.spectrum against scipy.signal.periodogram (and welch for Welch
  segments), both called from Python on the same records, interleaved, each
  repetition on its own record; a ratio is printed only when both sides
  agree: every bin within 1e-12 of the largest bin (the FFTs add their
  rounding differently). Goal at 1e6 samples: no slower than SciPy.
- Peak extra memory of one spectrum per input byte, as the growth of the
  resident set of a fresh process over its input (both sides the same way).
"""
import argparse
import os
import statistics as stats
import sys
import tempfile
import time

from peer_timing import bench_medians, mark, peak_extra_bytes, pin_to_one_core  # first: drops the old-OpenBLAS settings

import numpy as np
import scipy
import scipy.signal

HERE = os.path.dirname(os.path.abspath(__file__))
REPETITIONS = 7
FS = 48000.0


def record(n, seed):
    """A tone between bins with two harmonics over white noise."""
    rng = np.random.default_rng(seed)
    t = np.arange(n) / FS
    f0 = rng.uniform(900.0, 1100.0)
    return (np.sin(2 * np.pi * f0 * t) + 1e-3 * np.sin(4 * np.pi * f0 * t) + 3e-4 * np.sin(6 * np.pi * f0 * t)
            + 1e-4 * rng.standard_normal(n))


def agree(ours, theirs):
    f, pxx = theirs
    return np.array_equal(ours.f, f) and np.max(np.abs(ours.pxx - pxx)) <= 1e-12 * np.max(np.abs(pxx))


CASES = {
    # name: quillet keywords, scipy function and keywords
    "periodogram hann": ({}, scipy.signal.periodogram, {"window": "hann"}),
    "periodogram flattop": ({"window": "flattop"}, scipy.signal.periodogram, {"window": "flattop"}),
    "welch hann 4096": ({"segment_length": 4096}, scipy.signal.welch, {"window": "hann", "nperseg": 4096}),
}


def spectrum_rows(quillet, sizes, repetitions):
    rows = []
    for n in sizes:
        records = [record(n, 100 * n + r) for r in range(repetitions)]
        for name, (ours_kw, peer, theirs_kw) in CASES.items():
            if name.startswith("welch") and n < 4096:
                continue
            window = ours_kw.get("window", "hann")
            options = {k: v for k, v in ours_kw.items() if k != "window"}

            def ours(x):
                return quillet.spectrum(x, FS, window, **options)

            def theirs(x):
                return peer(x, FS, **theirs_kw)
            same = all(agree(ours(x), theirs(x)) for x in (records[0], records[-1]))
            ours_t, theirs_t = [], []
            for r, x in enumerate(records):
                order = (ours, theirs) if r % 2 == 0 else (theirs, ours)
                for side in order:
                    start = time.perf_counter()
                    side(x)
                    elapsed = time.perf_counter() - start
                    (ours_t if side is ours else theirs_t).append(elapsed)
            rows.append({"n": n, "case": name, "ours": stats.median(ours_t), "theirs": stats.median(theirs_t),
                         "agree": same})
        del records
    return rows


# One Hann periodogram by the side named first in the probe's arguments.
SPECTRUM_RUN = """
if arguments[0] == "quillet":
    import quillet
    run = lambda v: quillet.spectrum(v, 48000.0, "hann")
else:
    from scipy.signal import periodogram
    run = lambda v: periodogram(v, 48000.0, window="hann")
"""


def memory_rows(python_path, sizes):
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        for n in sizes:
            path = os.path.join(tmp, "x.npy")
            np.save(path, record(n, 7))
            extra = {}
            for side in ("quillet", "scipy"):
                extra[side] = peak_extra_bytes(SPECTRUM_RUN, path, python_path, side) / (8.0 * n)
            rows.append({"n": n, **extra})
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--quick", action="store_true", help="fewer sizes and repetitions")
    args = parser.parse_args()
    core = pin_to_one_core()
    build = os.path.abspath(args.build)
    python_path = os.path.join(build, "python")
    sys.path.insert(0, python_path)
    import quillet

    repetitions = 3 if args.quick else REPETITIONS
    print(f"core {core}; SciPy {scipy.__version__}, NumPy {np.__version__}; median of {repetitions} "
          "repetitions\n")

    b = bench_medians(build, "bench_spectral", "BM_ChannelPower|BM_OBW|BM_ACPR", repetitions)
    print("band measurements through the gateway, 1e6 bins (bench_spectral)")
    print(f"{'benchmark':<20} {'time':>10} {'ns/bin':>8} {'goal':>6} {'':>6} {'peak heap':>11}")
    for name in ("BM_ChannelPower/0", "BM_ChannelPower/1", "BM_OBW"):
        ns = b[name]["seconds"] / 1e6 * 1e9
        goal = name != "BM_ChannelPower/1"
        print(f"{name:<20} {b[name]['seconds'] * 1e3:>8.3f}ms {ns:>8.3f} {'3' if goal else '':>6} "
              f"{mark(ns <= 3) if goal else '':>6} {b[name]['peak_heap_bytes'] / 1e6:>9.3f}MB")
    channel = b["BM_ChannelPower/1"]["seconds"]
    print(f"\nACPR, 4 offsets = 9 channels, per channel / one channel-wide band ({channel * 1e6:.1f} us)")
    print(f"{'filter':<20} {'time':>10} {'/channel':>10} {'ratio':>6} {'goal':>5} {'':>6} {'peak heap':>11}")
    for code, label in ((0, "none"), (2, "Gaussian BT 0.5"), (3, "rrc 0.22")):
        r = b[f"BM_ACPR/{code}"]
        per = r["seconds"] / 9
        ratio = per / channel
        print(f"{label:<20} {r['seconds'] * 1e3:>8.3f}ms {per * 1e6:>8.1f}us {ratio:>6.2f} {5:>5} "
              f"{mark(ratio <= 5) if code else '':>6} {r['peak_heap_bytes'] / 1e6:>9.3f}MB")

    sizes = [1000, 100000, 1000000, 1 << 20, 1000003]
    if args.quick:
        sizes = [1000, 1000000]
    print("\nquillet.spectrum / scipy.signal (time per call from Python)")
    print(f"{'case':<22} {'n':>9} {'quillet':>11} {'scipy':>11} {'ratio':>6} {'goal':>5} {'':>6}")
    for row in spectrum_rows(quillet, sizes, repetitions):
        ratio = row["ours"] / row["theirs"]
        shown = f"{ratio:6.3f}" if row["agree"] else "  DIFF"
        goal = row["n"] == 1000000
        ok = row["agree"] and ratio <= 1.0
        print(f"{row['case']:<22} {row['n']:>9} {row['ours'] * 1e3:>9.3f}ms {row['theirs'] * 1e3:>9.3f}ms {shown} "
              f"{'1' if goal else '':>5} {mark(ok) if goal else '':>6}")

    print("\npeak extra memory of one Hann periodogram, bytes per input byte (fresh process)")
    print(f"{'n':>9} {'quillet':>8} {'scipy':>8}")
    for row in memory_rows(python_path, [1000000]):
        print(f"{row['n']:>9} {row['quillet']:>8.3f} {row['scipy']:>8.3f}")


if __name__ == "__main__":
    main()
