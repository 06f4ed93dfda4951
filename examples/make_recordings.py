"""Writes the recordings the README's commands measure into FOLDER (default
recordings/): take1.wav and take2.wav (48 kHz, 16 bit: a 1 kHz tone with its
2nd and 3rd harmonics), cut.wav (take1.wav cut short of the frames its header
states), two_tone.csv and two_tone.wav (samples of 1 and 1.1 kHz with
third-order products),
spectrum.csv (f and the density of a 3.84 MHz channel over a floor),
export.csv (two lines of notes, then semicolons and decimal commas),
two_channels.csv (a clock and its copy 0.3 samples later, columns t, ch1,
ch2) and captures/capture_K.csv (pulse records, columns t and x). Standard library
only. Run from the repository: python3 examples/make_recordings.py"""

import math
import os
import struct
import sys
import wave

RATE = 48000


def tone(n, rate, components):
    """n samples of the sum of a * cos(2 pi f k / rate) for (a, f)."""
    return [sum(a * math.cos(2 * math.pi * f * k / rate) for a, f in components) for k in range(n)]


def write_wav(path, samples, rate=RATE):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", max(-32768, min(32767, round(x * 32768)))) for x in samples))


def write_rows(path, header, rows):
    with open(path, "w") as f:
        f.write(header + "\n")
        f.writelines(",".join(repr(v) for v in row) + "\n" for row in rows)


def main(folder):
    os.makedirs(os.path.join(folder, "captures"), exist_ok=True)
    take = tone(RATE, RATE, [(0.5, 1000), (0.005, 2000), (0.002, 3000)])
    write_wav(os.path.join(folder, "take1.wav"), take)
    write_wav(os.path.join(folder, "take2.wav"), [0.5 * x for x in take])
    cut = os.path.join(folder, "cut.wav")
    write_wav(cut, take)
    with open(cut, "r+b") as f:  # the header still states every frame
        f.truncate(44 + 2 * 4800)

    two_tone = tone(4800, RATE, [(0.5, 1000), (0.5, 1100), (1e-3, 900), (1e-3, 1200)])
    write_rows(os.path.join(folder, "two_tone.csv"), "x", [(x,) for x in two_tone])
    write_wav(os.path.join(folder, "two_tone.wav"), two_tone)

    bins = 1025
    f = [-15.36e6 + k * 30.72e6 / (bins - 1) for k in range(bins)]
    write_rows(os.path.join(folder, "spectrum.csv"), "f,pxx",
               [(fk, 1e-9 if abs(fk) <= 1.92e6 else 1e-13) for fk in f])

    with open(os.path.join(folder, "export.csv"), "w") as out:
        out.write("Messung vom 3.1.\nGerät 7\nZeit;Spannung\n[s];[V]\n")
        out.writelines(f"{k * 0.001:.3f};{x:.4f}\n".replace(".", ",") for k, x in enumerate(take[:480]))

    def clock(u):
        """A clock of period 100 samples with edges 4 samples wide, at sample u."""
        phase = u % 100
        return min(1.0, phase / 4) if phase < 50 else max(0.0, 1 - (phase - 50) / 4)

    write_rows(os.path.join(folder, "two_channels.csv"), "t,ch1,ch2",
               [(k * 1e-9, clock(k), clock(k - 0.3)) for k in range(1000)])

    for n in range(4):
        rows = [(k * 1e-9, 3.3 if (k // 50 + n) % 2 else 0.0) for k in range(400)]
        write_rows(os.path.join(folder, "captures", f"capture_{n}.csv"), "t,x", rows)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "recordings")
