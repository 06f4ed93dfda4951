"""The one-command path `quillet thd take.wav` beside the same figures from
Python: soundfile reading the file, scipy.signal.periodogram and a NumPy
computation of THD, SNR, SINAD, SFDR and ENOB; both run as a fresh process
(interpreter or program start, reading, spectrum, figures), in one run.

    /usr/bin/python3 bench/compare_thd_wav.py [QUILLET] [SAMPLES]

The record is a 16-bit WAV at 48 kHz: a sine at 997 Hz with its second and
third harmonics and white noise; both sides use the Hann window and take
the window's noise bandwidth as rbw. The figures of both are printed so that
the timing compares like with like.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import peer_timing  # noqa: F401  (drops old-OpenBLAS settings before NumPy loads)
import numpy as np
import soundfile

HERE = os.path.dirname(os.path.abspath(__file__))
QUILLET = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "cli", "quillet")
SAMPLES = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
RATE = 48000
REPETITIONS = 7

# A tone is taken out with its skirts as far as they fall away; the noise is
# the remaining floor plus the median floor for every cleared bin, as
# docs/distortion.md forms it.
PEER = r"""
import json, sys
import numpy as np, scipy.signal, soundfile
x, fs = soundfile.read(sys.argv[1])
w = scipy.signal.get_window("hann", x.size)
f, pxx = scipy.signal.periodogram(x, fs, window="hann")
rbw = fs * np.sum(w * w) / np.sum(w) ** 2
p = pxx * rbw
work = p.copy()
def clear(k):
    power = work[k]
    lo = k
    while lo > 0 and work[lo - 1] <= work[lo]:
        lo -= 1
    hi = k
    while hi + 1 < work.size and work[hi + 1] <= work[hi]:
        hi += 1
    work[lo:hi + 1] = 0
    return power
clear(0)
k1 = int(np.argmax(work))
p1 = clear(k1)
harmonics = [clear(h * k1 + int(np.argmax(work[h * k1 - 1:h * k1 + 2])) - 1)
             for h in range(2, 7) if h * k1 + 1 < work.size]
floor = np.median(work[work > 0]) if np.any(work > 0) else np.nan
cleared = np.count_nonzero(work == 0)
noise = (np.sum(work) + cleared * floor) / rbw * (f[1] - f[0])
total = sum(harmonics)
sinad = 10 * np.log10(p1 / (noise + total))
print(json.dumps({"thd": 10 * np.log10(total / p1), "snr": 10 * np.log10(p1 / noise), "sinad": sinad,
                  "sfdr": 10 * np.log10(p1 / max(max(harmonics), np.max(work))), "enob": (sinad - 1.76) / 6.02}))
"""


def timed(command):
    times, out = [], None
    for _ in range(REPETITIONS):
        start = time.perf_counter()
        out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
        times.append(time.perf_counter() - start)
    return statistics.median(times), json.loads(out)


def main():
    rng = np.random.default_rng(997)
    t = np.arange(SAMPLES) / RATE
    x = (0.5 * np.sin(2 * np.pi * 997 * t) + 0.003 * np.sin(2 * np.pi * 1994 * t) +
         0.001 * np.sin(2 * np.pi * 2991 * t) + rng.normal(scale=1e-4, size=SAMPLES))
    with tempfile.TemporaryDirectory() as folder:
        wav = os.path.join(folder, "take.wav")
        soundfile.write(wav, x, RATE, subtype="PCM_16")
        ours, our_figures = timed([QUILLET, "thd", wav, "--window", "hann", "--json"])
        peer, peer_figures = timed([sys.executable, "-c", PEER, wav])
    print(f"{SAMPLES} samples, 16-bit WAV, Hann window; median of {REPETITIONS} fresh processes")
    print(f"{'':18}{'seconds':>10}{'thd':>10}{'snr':>10}{'sinad':>10}{'sfdr':>10}{'enob':>8}")
    for name, seconds, figures in (("quillet thd", ours, our_figures),
                                   ("soundfile+scipy", peer, peer_figures)):
        print(f"{name:18}{seconds:10.4f}" + "".join(f"{figures[k]:10.2f}" for k in ("thd", "snr", "sinad", "sfdr"))
              + f"{figures['enob']:8.2f}")
    print(f"ratio quillet / peer: {ours / peer:.2f}")


if __name__ == "__main__":
    main()
