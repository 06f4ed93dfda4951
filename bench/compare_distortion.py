#!/usr/bin/python3
"""Harmonic and intermodulation distortion: quillet's figures against a
NumPy/SciPy computation of the same figures in the same run.

    /usr/bin/python3 bench/compare_distortion.py [--build build] [--quick]

The script pins itself to one core (the first it may run on) when it is not
pinned already; the benchmark program it starts inherits that.

- bench_distortion (median of its repetitions): HarmonicDistortion with 6
  orders and ImodDistortion through the gateway on 1e6 bins (goal <= 25 ns
  per bin), and the host's peak extra heap of one call per input byte.
- The harmonic figures from a periodogram (given): quillet.harmonic_distortion
  + quillet.distortion_figures against the same steps written in NumPy (DC
  doubled and cleared, the fundamental's centroid, harmonics at multiples of
  it, skirts cleared, the median floor of the bins left), both from Python,
  interleaved, each repetition on its own record. A ratio is printed only
  when both sides agree: the same frequencies and cleared bins, the figures
  within 1e-9 dB (NumPy adds pairwise, quillet left to right).
- The WAV path: a 24-bit WAV of a tone with harmonics to its figures.
  quillet: the command line's `quillet thd FILE --window hann --json` when
  the build has it (said so in the output when not), and soundfile.read +
  quillet.spectrum + harmonic_distortion + distortion_figures; against
  soundfile.read + scipy.signal.periodogram + the NumPy steps. The command
  is timed as a process of its own against the peer's Python process (its
  start and imports included, as a user meets them), the library route in
  one process against the peer in the same one; THD, SNR, SINAD, SFDR and
  ENOB must agree to 1e-9 dB first.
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

from peer_timing import bench_medians, mark, pin_to_one_core  # first: drops the old-OpenBLAS settings

import numpy as np
import scipy
import scipy.signal
import soundfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPETITIONS = 7
FS = 48000.0
ORDERS = 6


def record(n, seed):
    """A tone between bins with harmonics 2 ... 5, DC and white noise."""
    rng = np.random.default_rng(seed)
    t = np.arange(n) / FS
    f0 = rng.uniform(900.0, 1100.0)
    x = 0.01 + 0.9 * np.sin(2 * np.pi * f0 * t)
    for h, a in ((2, 1e-3), (3, 5e-4), (4, 1e-4), (5, 5e-5)):
        x += a * np.sin(2 * np.pi * h * f0 * t + h)
    return x + 1e-5 * rng.standard_normal(n)


def enbw(window, n):
    w = scipy.signal.get_window(window, n)
    return FS * np.sum(w * w) / np.sum(w) ** 2


# The NumPy computation of the same figures, step by step.

def clear_local_peak(W, k):
    """Zeroes bin k and the skirts that do not rise away from it; returns
    the number of bins zeroed."""
    left_side = W[:k]
    stops = np.flatnonzero(~(W[1:k + 1] >= left_side))  # W[l + 1] >= W[l] carries the walk on
    left = stops[-1] if stops.size else -1
    right_side = W[k + 1:]
    stops = np.flatnonzero(~(W[k:-1] >= right_side))
    right = k + 1 + stops[0] if stops.size else W.size
    W[left + 1:right] = 0.0
    return right - left - 1


def tone(f, W, rbw, df):
    c = int(np.nanargmax(W)) if not np.all(np.isnan(W)) else 0
    span = max(math.ceil(rbw / df), 1) if not math.isnan(rbw / df) else 1
    lo, hi = max(0, c - span), min(c + span, f.size - 1)
    centroid = np.dot(f[lo:hi + 1], W[lo:hi + 1]) / np.sum(W[lo:hi + 1])
    return centroid, f[c], rbw * W[c], c


def numpy_harmonics(f, pxx, rbw, orders=ORDERS):
    W = pxx.copy()
    df = np.mean(np.diff(f))
    half = df * 0.5
    powers = np.full(orders, np.nan)
    freqs = np.full(orders, np.nan)
    J = 0
    dc = np.flatnonzero(np.abs(f) <= half)
    if dc.size:
        W[dc[0]] = 2 * pxx[dc[0]]
        J += clear_local_peak(W, dc[0])
    f0, freqs[0], powers[0], c = tone(f, W, rbw, df)
    J += clear_local_peak(W, c)
    for h in range(2, orders + 1):
        near = np.flatnonzero(np.abs(f - h * f0) < half)
        if not near.size:
            continue
        lo, hi = max(0, near[0] - 1), min(near[0] + 1, f.size - 1)
        k = lo + int(np.nanargmax(W[lo:hi + 1]))
        freqs[h - 1], powers[h - 1] = f[k], W[k] * rbw
        J += clear_local_peak(W, k)
    total = np.nansum(powers[1:])
    m = np.nanmax(W)
    spur = np.nanmax(np.r_[m * rbw, powers[1:]])
    noise = np.nan if J > 0.7 * f.size else np.sum(W) * df + (J * df) * np.median(W[W > 0])
    return powers, freqs, total, noise, spur


def numpy_figures(powers, total, noise, spur):
    p1 = powers[0]
    sinad = 10 * np.log10(p1 / (noise + total))
    return (10 * np.log10(total / p1), 10 * np.log10(p1 / noise), sinad, 10 * np.log10(p1 / spur),
            (sinad - 1.76) / 6.02)


def quillet_figures(quillet, f, pxx, rbw):
    h = quillet.harmonic_distortion(pxx, f, rbw, n_harmonics=ORDERS)
    return h, quillet.distortion_figures(h)


def figures_agree(ours, theirs):
    h, d = ours
    powers, freqs, total, noise, spur = theirs
    same_freqs = np.array_equal(h.frequencies, freqs, equal_nan=True)
    close = np.allclose(d, numpy_figures(powers, total, noise, spur), rtol=0, atol=1e-9)
    return same_freqs and close


def figure_rows(quillet, sizes, repetitions):
    rows = []
    for n in sizes:
        spectra = []
        for r in range(repetitions):
            f, pxx = scipy.signal.periodogram(record(n, 1000 * r + 3), FS, window="hann")
            spectra.append((f, pxx))
        rbw = enbw("hann", n)
        ours = lambda s: quillet_figures(quillet, s[0], s[1], rbw)  # noqa: E731
        theirs = lambda s: numpy_harmonics(s[0], s[1], rbw)  # noqa: E731
        same = all(figures_agree(ours(s), theirs(s)) for s in (spectra[0], spectra[-1]))
        ours_t, theirs_t = [], []
        for r, s in enumerate(spectra):
            order = (ours, theirs) if r % 2 == 0 else (theirs, ours)
            for side in order:
                start = time.perf_counter()
                if side is theirs:
                    numpy_figures(*[v for i, v in enumerate(theirs(s)) if i != 1])
                else:
                    ours(s)
                (ours_t if side is ours else theirs_t).append(time.perf_counter() - start)
        rows.append({"bins": spectra[0][0].size, "ours": stats.median(ours_t), "theirs": stats.median(theirs_t),
                     "agree": same})
    return rows


PEER_SCRIPT = r"""
import sys
import numpy as np, scipy.signal, soundfile
sys.path.insert(0, sys.argv[2])
from compare_distortion import FS, enbw, numpy_harmonics, numpy_figures
x, fs = soundfile.read(sys.argv[1])
f, pxx = scipy.signal.periodogram(x, fs, window="hann")
powers, freqs, total, noise, spur = numpy_harmonics(f, pxx, enbw("hann", x.size))
print(*numpy_figures(powers, total, noise, spur))
"""


def thd_arguments(build, path):
    return [os.path.join(build, "cli", "quillet"), "thd", path, "--window", "hann", "--json"]


FIGURES = ("thd", "snr", "sinad", "sfdr", "enob")


def cli_has_thd(build, path):
    """Whether the build's command line measures the file with thd."""
    arguments = thd_arguments(build, path)
    return os.path.exists(arguments[0]) and subprocess.run(arguments, capture_output=True).returncode == 0


def wav_rows(quillet, build, n, repetitions):
    """Seconds from the WAV file to the figures, per side and route."""
    rows = {}
    with tempfile.TemporaryDirectory() as tmp:
        paths = []
        for r in range(repetitions):
            path = os.path.join(tmp, f"take{r}.wav")
            soundfile.write(path, 0.5 * record(n, 77 + r), int(FS), subtype="PCM_24")
            paths.append(path)

        def library_ours(path):
            x, fs = soundfile.read(path)
            s = quillet.spectrum(x, fs, "hann")
            return quillet.distortion_figures(quillet.harmonic_distortion(s, enbw("hann", x.size),
                                                                          n_harmonics=ORDERS))

        def library_theirs(path):
            x, fs = soundfile.read(path)
            f, pxx = scipy.signal.periodogram(x, fs, window="hann")
            powers, freqs, total, noise, spur = numpy_harmonics(f, pxx, enbw("hann", x.size))
            return numpy_figures(powers, total, noise, spur)

        agree = np.allclose(library_ours(paths[0]), library_theirs(paths[0]), rtol=0, atol=1e-9)
        rows["library"] = (interleaved(library_ours, library_theirs, paths), agree)

        if cli_has_thd(build, paths[0]):
            command = lambda path: subprocess.run(thd_arguments(build, path), check=True,  # noqa: E731
                                                  capture_output=True)
            script = lambda path: subprocess.run([sys.executable, "-c", PEER_SCRIPT, path, HERE],  # noqa: E731
                                                 check=True, capture_output=True, text=True)
            # The figures are ratios: the readers' scales of the 24-bit codes do not enter them.
            ours = json.loads(command(paths[0]).stdout)
            theirs = [float(v) for v in script(paths[0]).stdout.split()]
            agree = np.allclose([ours[name] for name in FIGURES], theirs, rtol=0, atol=1e-9)
            rows["command"] = (interleaved(command, script, paths), agree)
    return rows


def interleaved(ours, theirs, inputs):
    ours_t, theirs_t = [], []
    for r, x in enumerate(inputs):
        order = (ours, theirs) if r % 2 == 0 else (theirs, ours)
        for side in order:
            start = time.perf_counter()
            side(x)
            (ours_t if side is ours else theirs_t).append(time.perf_counter() - start)
    return stats.median(ours_t), stats.median(theirs_t)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--quick", action="store_true", help="fewer sizes and repetitions")
    args = parser.parse_args()
    core = pin_to_one_core()
    build = os.path.abspath(args.build)
    sys.path.insert(0, os.path.join(build, "python"))
    import quillet

    repetitions = 3 if args.quick else REPETITIONS
    print(f"core {core}; SciPy {scipy.__version__}, NumPy {np.__version__}; median of {repetitions} "
          "repetitions\n")

    b = bench_medians(build, "bench_distortion", "/1000000", repetitions)
    print("through the gateway, 1e6 bins (bench_distortion)")
    print(f"{'benchmark':<32} {'time':>10} {'ns/bin':>8} {'goal':>5} {'':>6} {'heap/input byte':>16}")
    for name in ("BM_HarmonicDistortion/1000000", "BM_ImodDistortion/1000000"):
        ns = b[name]["seconds"] / 1e6 * 1e9
        print(f"{name:<32} {b[name]['seconds'] * 1e3:>8.3f}ms {ns:>8.3f} {25:>5} {mark(ns <= 25):>6} "
              f"{b[name]['peak_heap_per_input_byte']:>16.3f}")

    print("\nharmonic figures from a given periodogram: quillet / NumPy steps (time per call from Python)")
    print(f"{'bins':>9} {'quillet':>11} {'numpy':>11} {'ratio':>6}")
    sizes = [1 << 12, 1 << 17, 2000000] if not args.quick else [1 << 12, 2000000]
    for row in figure_rows(quillet, sizes, repetitions):
        ratio = row["ours"] / row["theirs"]
        shown = f"{ratio:6.3f}" if row["agree"] else "  DIFF"
        print(f"{row['bins']:>9} {row['ours'] * 1e3:>9.3f}ms {row['theirs'] * 1e3:>9.3f}ms {shown}")

    n = 1 << 20
    print(f"\nWAV ({n} samples, 24-bit, 48 kHz) to the figures")
    print(f"{'route':<52} {'quillet':>11} {'peer':>11} {'ratio':>6}")
    rows = wav_rows(quillet, build, n, repetitions)
    (ours, theirs), same = rows["library"]
    shown = f"{ours / theirs:6.3f}" if same else "  DIFF"
    print(f"{'soundfile + spectrum + figures, one process':<52} {ours * 1e3:>9.3f}ms {theirs * 1e3:>9.3f}ms {shown}")
    if "command" in rows:
        (ours, theirs), same = rows["command"]
        shown = f"{ours / theirs:6.3f}" if same else "  DIFF"
        print(f"{'quillet thd FILE / python3 script, a process each':<52} {ours * 1e3:>9.3f}ms "
              f"{theirs * 1e3:>9.3f}ms {shown}")
    else:
        print("(this build's command line has no thd subcommand: the library route stands for it)")


if __name__ == "__main__":
    main()
