"""Recorded signals for the spectral and distortion subcommands: sums of
sines at bin centres, written as CSV samples or 16-bit WAV files."""

import math
import struct
import wave


def tones(n, rate, components, offset=0.0):
    """n samples at `rate` of offset + sum of a * cos(2 pi f t) for (a, f)."""
    return [offset + sum(a * math.cos(2 * math.pi * f * i / rate) for a, f in components) for i in range(n)]


def pcm16(samples):
    """The samples rounded to 16-bit codes, as libsndfile reads them back (code / 32768)."""
    return [max(-32768, min(32767, round(x * 32768))) / 32768 for x in samples]


def write_wav(path, samples, rate, channels=1):
    """A 16-bit WAV of the samples (already on the 16-bit grid); extra channels are silent."""
    with wave.open(str(path), "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<" + "h" * channels, round(x * 32768), *[0] * (channels - 1))
                               for x in samples))
    return str(path)


def csv_text(samples, header="x"):
    return header + "\n" + "".join(f"{x!r}\n" for x in samples)
