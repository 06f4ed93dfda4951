"""Calls of every entry point by meaning on signals of about n samples, and
the bytes of a result, for the tests of concurrent use, fork and Ctrl-C."""

import struct

import numpy as np

import quillet


def pulse_train(n, periods=8):
    """Levels 0 and 1, edges of four samples, ringing after each edge."""
    period = max(40, n // periods)
    phase = np.arange(n) % period
    high = (phase >= period // 4) & (phase < period // 4 + period // 2)
    since = np.where(high, phase - period // 4, (phase - period // 4 - period // 2) % period)
    ringing = 0.08 * np.exp(-np.maximum(since - 4, 0) / 4.0) * np.cos(1.3 * (since - 4))
    x = np.where(high, 1.0 + ringing, -ringing)
    edge = since < 4
    x[edge] = np.where(high[edge], (since[edge] + 1) / 5.0, 1.0 - (since[edge] + 1) / 5.0)
    return x


def spectrum_floor(n):
    return 1e-6 * (1.5 + np.sin(0.7 * np.arange(n)))


def with_tones(y, tones):
    y = y.copy()
    for at, power in tones:
        y[at - 1:at + 2] += power * np.array([0.3, 1.0, 0.2])
    return y


def calls(n):
    """(name, zero-argument callable) for each of the eight entry points; the
    callables share the arrays they read (see `inputs`)."""
    rng = np.random.default_rng(5)
    noise = rng.standard_normal(n)
    x = pulse_train(n)
    t = np.arange(n) * 1e-3
    f = np.arange(n, dtype=float)
    channel = spectrum_floor(n) + np.exp(-((f - n / 2) / (n / 20)) ** 2)
    width = n / 10
    fundamental = n // 13
    one_tone = with_tones(spectrum_floor(n), [(fundamental, 1.0)] + [(h * fundamental, 1e-3 / h) for h in range(2, 11)])
    a, b = n // 4, n // 4 + max(6, n // 50)
    two_tones = with_tones(spectrum_floor(n), [(a, 1.0), (b, 0.8), (2 * a - b, 1e-3), (2 * b - a, 2e-3)])
    offsets = np.array([width, 2 * width, 3 * width])
    entries = [
        ("FindPeaks", lambda: quillet.find_peaks(noise, min_height=-0.5, threshold=0.01, min_distance=3,
                                                 n_peaks=50, sort="descend")),
        ("BilevelMetrics", lambda: quillet.bilevel_metrics(x, t, aberrations=True, cycles=True, lines=True,
                                                           seek_duration=max(40, n // 8) * 1e-3 / 4)),
        ("computeChannelPower", lambda: quillet.channel_power(channel, f, n / 4 + 0.3, 3 * n / 4 - 0.2)),
        ("OBW", lambda: quillet.obw(channel, f, 0.0, n - 1.0, 99.0)),
        ("ACPR", lambda: quillet.acpr(channel, f, n / 2 + 0.25, offsets, adjacent_width=width / 2,
                                      channel_width=width, filter=("gaussian", 0.5))),
        ("HarmonicDistortion", lambda: quillet.harmonic_distortion(one_tone, f, 0.5, n_harmonics=10)),
        ("ImodDistortion", lambda: quillet.imod_distortion(two_tones, f, 0.5)),
        ("Statistics", lambda: quillet.statistics(noise, t)),
    ]
    inputs = {"FindPeaks": [noise], "BilevelMetrics": [x, t], "computeChannelPower": [channel, f],
              "OBW": [channel, f], "ACPR": [channel, f, offsets], "HarmonicDistortion": [f, one_tone],
              "ImodDistortion": [f, two_tones], "Statistics": [noise, t]}
    return entries, inputs


def as_bytes(result):
    """Everything a result holds, nested tuples, dicts and arrays included."""
    if isinstance(result, np.ndarray):
        return str((result.dtype, result.shape)).encode() + result.tobytes()
    if isinstance(result, float):
        return struct.pack("<d", result)
    if isinstance(result, (int, np.integer)):
        return b"i" + str(int(result)).encode()
    if isinstance(result, str):
        return b"s" + result.encode()
    if isinstance(result, dict):
        return b"{" + b"".join(as_bytes(k) + as_bytes(v) for k, v in result.items()) + b"}"
    if isinstance(result, (tuple, list)):
        return b"(" + b",".join(as_bytes(v) for v in result) + b")"
    raise TypeError(f"no bytes for {type(result).__name__}")
