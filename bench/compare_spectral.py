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
- channel_power, obw and acpr from Python on a 1 % band of 1e7 bins against
  one streaming pass over f (numpy.sum over f, timed before and after each):
  channel_power reads f once and the band's bins (goal <= 1.2x); obw and acpr
  also check every density.
- quillet.spectrum against scipy.signal.periodogram (and welch for Welch
  segments), both called from Python on the same records, interleaved, each
  repetition on its own record: smooth lengths, prime ones (1e5+3, 1e6+3,
  1e7+19) and others with a prime factor above 5, every window at 1e5+3, Welch segments of a power of two, of
  the prime 1009 and of 984 = 8 x 3 x 41, and the THD path from samples (spectrum, harmonics and
  figures against periodogram and the NumPy steps of compare_distortion.py).
  A ratio is printed only when both sides agree: every bin within 1e-12 of
  the largest bin (the FFTs add their rounding differently), the figures
  within 1e-9 dB. Goal: no slower than SciPy at 1e6 and wherever it is
  marked.
- Peak extra memory of one call of a case, as the growth of the resident
  set of a fresh process over its input (both sides the same way, C++
  allocations included), against SciPy's.
"""
import argparse
import json
import os
import statistics as stats
import sys
import tempfile

from peer_timing import bench_medians, mark, peak_extra_bytes, peer_seconds, pin_to_one_core  # first: drops the old-OpenBLAS settings

import numpy as np
import scipy
import scipy.signal

from compare_distortion import enbw, interleaved, numpy_figures, numpy_harmonics, quillet_figures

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


SCIPY_WINDOWS = {"rectangular": "boxcar", "kaiser": ("kaiser", 14.0)}


def case(label, n, window="hann", segment=None, goal=False):
    """A spectrum of n samples: quillet's window and keywords, SciPy's
    function, window and keywords."""
    theirs = {"window": SCIPY_WINDOWS.get(window, window)}
    ours = {}
    if segment:
        ours["segment_length"] = segment
        theirs["nperseg"] = segment
    return {"label": label, "n": n, "window": window, "ours": ours,
            "peer": "welch" if segment else "periodogram", "theirs": theirs, "goal": goal}


def thd_case(label, n, goal):
    return {"label": label, "n": n, "thd": True, "goal": goal}


def spectrum_cases(quick):
    cases = [case("periodogram hann", n, goal=n == 1000000) for n in (1000, 100000, 1000000, 1 << 20)]
    cases += [case("periodogram flattop", n, "flattop") for n in (1000, 1000000)]
    primes = (100003, 1000003) if quick else (100003, 1000003, 10000019)
    cases += [case("periodogram hann, prime", n, goal=True) for n in primes]
    cases += [case(f"periodogram hann, {label}", n, goal=True)
              for label, n in (("2 x prime", 2 * 500009), ("293 x 1024", 293 * 1024), ("43 x 1024", 43 * 1024),
                               ("97 x 1024", 97 * 1024), ("3 x 5 x 7 x 1024", 3 * 5 * 7 * 1024),
                               ("11 x 13 x 1024", 11 * 13 * 1024))]
    cases += [case(f"periodogram {w}, prime", 100003, w, goal=True)
              for w in ("rectangular", "flattop", "blackmanharris", "kaiser")]
    cases += [case("welch hann 1024", 100000, segment=1024, goal=True),
              case("welch hann 4096", 1000000, segment=4096, goal=True),
              case("welch hann 1009 (prime)", 100000, segment=1009, goal=True),
              case("welch hann 1009 (prime)", 1000000, segment=1009, goal=True),
              case("welch hann 984 (8 x 3 x 41)", 100000, segment=984, goal=True)]
    if not quick:
        cases.append(case("welch hann 65536", 10000000, segment=65536, goal=True))
    cases += [thd_case("THD from samples, prime", 1000003, True),
              thd_case("THD from samples", 1000000, False)]
    return cases


def sides(quillet, c):
    """The two calls of a case and whether their results agree."""
    if c.get("thd"):

        def ours(x):
            s = quillet.spectrum(x, FS, "hann")
            return quillet_figures(quillet, s.f, s.pxx, enbw("hann", x.size))[1]

        def theirs(x):
            f, pxx = scipy.signal.periodogram(x, FS, window="hann")
            powers, _, total, noise, spur = numpy_harmonics(f, pxx, enbw("hann", x.size))
            return numpy_figures(powers, total, noise, spur)

        return ours, theirs, lambda a, b: np.allclose(a, b, rtol=0, atol=1e-9)
    peer = getattr(scipy.signal, c["peer"])
    window = c["theirs"]["window"]
    theirs = {**c["theirs"], "window": tuple(window) if isinstance(window, list) else window}  # a list from JSON
    return (lambda x: quillet.spectrum(x, FS, c["window"], **c["ours"]),
            lambda x: peer(x, FS, **theirs), agree)


def spectrum_rows(quillet, cases, repetitions):
    rows = []
    for c in cases:
        records = [record(c["n"], 100 * c["n"] + r) for r in range(repetitions)]
        ours, theirs, same = sides(quillet, c)
        agreed = all(same(ours(x), theirs(x)) for x in (records[0], records[-1]))
        ours_s, theirs_s = interleaved(ours, theirs, records)
        rows.append({**c, "ours_s": ours_s, "theirs_s": theirs_s, "agree": agreed})
        del records
    return rows


# One call of a case (a JSON argument) by the side named first; the probe's
# warm-up call on a few samples is a periodogram with the case's window.
CASE_RUN = """
import json
c = json.loads(arguments[1])
sys.path.insert(0, arguments[2])
import compare_spectral
quillet = __import__("quillet") if arguments[0] == "quillet" else None
side = 0 if quillet else 1
full = compare_spectral.sides(quillet, c)[side]
warm = compare_spectral.sides(quillet, compare_spectral.case("", 64, c.get("window", "hann")))[side]
run = lambda v: (full if v.size == c["n"] else warm)(v)
"""


def memory_rows(python_path, cases):
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        for c in cases:
            path = os.path.join(tmp, "x.npy")
            np.save(path, record(c["n"], 7))
            extra = {side: peak_extra_bytes(CASE_RUN, path, python_path, side, json.dumps(c), HERE)
                     for side in ("quillet", "scipy")}
            rows.append({**c, **extra})
    return rows


def band_rows(quillet):
    """channel_power, obw and acpr on a 1 % band of 1e7 bins, each timed
    between two timings of numpy.sum over f (the pass of the bin width)."""
    n = 10_000_000
    f = np.arange(n) * (FS / 2 / n)
    pxx = np.random.default_rng(1).random(n)
    f1, f2 = f[n // 2], f[n // 2 + n // 100]
    width = f2 - f1
    calls = [
        ("channel_power", lambda: quillet.channel_power(pxx, f, f1, f2), 1.2),
        ("obw", lambda: quillet.obw(pxx, f, f1, f2, 99.0), None),
        ("acpr, one offset", lambda: quillet.acpr(pxx, f, f1 + width / 2, [width], adjacent_width=width,
                                                  channel_width=width), None),
    ]
    rows = []
    for label, call, goal in calls:
        before = peer_seconds(lambda: np.sum(f))
        ours = peer_seconds(call)
        after = peer_seconds(lambda: np.sum(f))
        rows.append({"label": label, "ours_s": ours, "pass_s": stats.median([before, after]),
                     "goal": goal})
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

    print("\nA 1 % band of 1e7 bins from Python against one streaming pass over f (numpy.sum)")
    print(f"{'function':<20} {'time':>10} {'pass':>10} {'ratio':>6} {'goal':>5} {'':>6}")
    for row in band_rows(quillet):
        goal = row["goal"]
        print(f"{row['label']:<20} {row['ours_s'] * 1e3:>8.3f}ms {row['pass_s'] * 1e3:>8.3f}ms "
              f"{row['ours_s'] / row['pass_s']:>6.2f} {goal or '':>5} "
              f"{mark(row['ours_s'] <= goal * row['pass_s']) if goal else '':>6}")

    cases = spectrum_cases(args.quick)
    print("\nquillet.spectrum / scipy.signal (time per call from Python)")
    print(f"{'case':<34} {'n':>9} {'quillet':>11} {'scipy':>11} {'ratio':>6} {'goal':>5} {'':>6}")
    for row in spectrum_rows(quillet, cases, repetitions):
        ratio = row["ours_s"] / row["theirs_s"]
        shown = f"{ratio:6.3f}" if row["agree"] else "  DIFF"
        ok = row["agree"] and ratio <= 1.0
        print(f"{row['label']:<34} {row['n']:>9} {row['ours_s'] * 1e3:>9.3f}ms {row['theirs_s'] * 1e3:>9.3f}ms "
              f"{shown} {'1' if row['goal'] else '':>5} {mark(ok) if row['goal'] else '':>6}")

    print("\npeak extra memory of one call, MiB (fresh process)")
    print(f"{'case':<34} {'n':>9} {'quillet':>9} {'scipy':>9} {'ratio':>6} {'goal':>5} {'':>6}")
    memory_cases = [c for c in cases if c["goal"] and c["n"] >= 100000]
    for row in memory_rows(python_path, memory_cases):
        ratio = row["quillet"] / row["scipy"]
        print(f"{row['label']:<34} {row['n']:>9} {row['quillet'] / 2**20:>9.1f} {row['scipy'] / 2**20:>9.1f} "
              f"{ratio:>6.3f} {1:>5} {mark(ratio <= 1.0):>6}")


if __name__ == "__main__":
    main()
