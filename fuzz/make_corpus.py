#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets: corpus/gateway holds calls in
the byte layout of call_decoder.h, built from the argument lists the tests
use; corpus/readers holds small CSV, WAV, FLAC and AIFF files and binary
captures (NumPy .npy and .npz, sigrok sessions, raw dumps; the target leaves
HDF5 out). Run it again after
changing the layout."""
import io
import math
import pathlib
import struct
import sys
import zipfile

import numpy as np
import soundfile

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "tests" / "support"))
from captures import sigrok_metadata  # noqa: E402

ENTRY_POINTS = ["FindPeaks", "BilevelMetrics", "computeChannelPower", "OBW", "ACPR",
                "HarmonicDistortion", "ImodDistortion", "Statistics"]
RAW, REAL, LOGICAL, CHAR = 0, 0, 4, 5
ASCENDING, SMALL = 2, 4  # value forms: a ramp from two special bytes; one signed byte each


def matrix(rows, cols, values, kind=REAL):
    assert rows < 240 and cols < 240 and len(values) == rows * cols
    return bytes([kind | RAW << 3, rows, cols]) + b"".join(struct.pack("<d", v) for v in values)


def col(values):
    return matrix(len(values), 1, list(values))


def small_col(values):
    """A column of small integers, one byte each."""
    return bytes([REAL | SMALL << 3, len(values), 1]) + bytes(v & 0xFF for v in values)


def ramp_col(extent_byte):
    """0, 1, 2, ... down an extent byte's length (special bytes 0 and 2: start 0, step 1)."""
    return bytes([REAL | ASCENDING << 3, extent_byte, 1, 0, 2])


def row(values):
    return matrix(1, len(values), list(values))


def scalar(value):
    return matrix(1, 1, [float(value)])


def logical(value):
    return matrix(1, 1, [1.0 if value else 0.0], LOGICAL)


def chars(text):
    return bytes([CHAR, 1, len(text)]) + text.encode()


def call(entry, out_count, inputs):
    """The entry point under its exact name, its own input count."""
    return bytes([ENTRY_POINTS.index(entry), 0, out_count & 0xFF, 0]) + b"".join(inputs)


def find_peaks(x, sort="ascend ", threshold=0.0, height=-math.inf, distance=1.0, npeaks=math.inf):
    return call("FindPeaks", 2, [col(x), chars("SortStr"), chars(sort), chars("Threshold"), scalar(threshold),
                                 chars("MinPeakHeight"), scalar(height), chars("MinPeakDistance"),
                                 scalar(distance), chars("NPeaks"), scalar(npeaks)])


def bilevel(x, t, auto=True, levels=(0.0, 1.0), lines=15.0, xlim=(0.0, 1.0), seek=0.0):
    return call("BilevelMetrics", 5, [col(x), col(t), logical(auto), row(levels), scalar(2.0),
                                      row([10.0, 50.0, 90.0]), scalar(seek), row(xlim), logical(True),
                                      logical(True), logical(True), scalar(lines)])


def spectrum_call(entry, f, y, rbw=1.0, power=True, decibel=False, two_sided=False, extra=()):
    return call(entry, 6 if extra else 5, [col(f), col(y), scalar(rbw), logical(power), logical(decibel), logical(two_sided),
                           *extra])


def gateway_seeds():
    spectrum = [1.0, 2.0, 4.0, 2.0, 1.0]
    freqs = [0.0, 1.0, 2.0, 3.0, 4.0]
    pulse = [0.0] * 10 + [1.1, 0.95, 1.02, 1.0] + [1.0] * 12 + [-0.1, 0.03] + [0.0] * 12
    pulse_t = [k * 0.5 for k in range(len(pulse))]
    harmonics = [1e-3] * 64
    for k, level in ((5, 1.0), (10, 0.1), (15, 0.03), (20, 0.01)):
        harmonics[k] = level
    tones = [1e-4] * 64
    for k, level in ((20, 1.0), (24, 1.0), (16, 0.01), (28, 0.01), (44, 0.001)):
        tones[k] = level
    bins = [float(k) for k in range(64)]
    noise = [(k * 7919) % 61 - 30 for k in range(230)]
    seeds = {
        "find_peaks": find_peaks([0, 2, 0, 3, 0, 1, 0]),
        "find_peaks_descend": find_peaks([0, 2, 0, 3, 0, 1, 0, 3, 3, 0], sort="descend", npeaks=2.0),
        "find_peaks_nan": find_peaks([0, math.nan, 1, 0, math.inf, 2, 0], threshold=0.5, height=0.1,
                                     distance=2.0),
        "find_peaks_empty": find_peaks([]),
        # Hundreds of peaks sorted by height: merges of entries at unaligned addresses.
        "find_peaks_many_descend": call("FindPeaks", 2, [small_col(noise), chars("SortStr"), chars("descend"),
                                                         chars("Threshold"), scalar(0.0), chars("MinPeakHeight"),
                                                         scalar(-math.inf), chars("MinPeakDistance"), scalar(1.0),
                                                         chars("NPeaks"), scalar(math.inf)]),
        "bilevel": bilevel([0, 0, 1, 1, 0, 0], [0, 1, 2, 3, 4, 5]),
        "bilevel_pulse": bilevel(pulse, pulse_t, xlim=(0.0, pulse_t[-1]), seek=1.0),
        "bilevel_fixed_levels": bilevel(pulse, pulse_t, auto=False, levels=(0.0, 1.0), lines=15.0,
                                        xlim=(2.0, 12.0)),
        "channel_power": call("computeChannelPower", 5, [col(spectrum), col(freqs), scalar(1.0), scalar(3.0)]),
        "obw": call("OBW", 3, [col(spectrum), col(freqs), scalar(0.0), scalar(4.0), scalar(99.0)]),
        "acpr": call("ACPR", 2, [col(spectrum), col(freqs), scalar(2.0), col([1.0]),
                                 *map(scalar, (1.0, 1.0, 0.0, 0.0, 1.0))]),
        "acpr_filters": call("ACPR", 2, [col(tones), col(bins), scalar(22.0), col([4.0, 8.0]),
                                         *map(scalar, (2.0, 3.0, 3.0, 0.35, 4.0))]),
        "acpr_gaussian": call("ACPR", 2, [col(tones), col(bins), scalar(22.0), col([4.0, 8.0, 12.0]),
                                          *map(scalar, (3.0, 2.0, 2.0, 0.5, 4.0))]),
        "harmonic": spectrum_call("HarmonicDistortion", freqs, spectrum, power=True, extra=[scalar(3.0)]),
        "harmonic_many": spectrum_call("HarmonicDistortion", bins, harmonics, extra=[scalar(6.0)]),
        "harmonic_decibel": spectrum_call("HarmonicDistortion", bins, [10 * math.log10(v) for v in harmonics],
                                          power=False, decibel=True, extra=[scalar(4.0)]),
        # A thousand harmonics over 1024 bins.
        "harmonic_long_search": call("HarmonicDistortion", 6, [ramp_col(246), ramp_col(246), scalar(1.0),
                                                               logical(True), logical(False), logical(False),
                                                               scalar(1000.0)]),
        # A billion harmonics: results far beyond the fuzz host's largest block.
        "harmonic_too_many": spectrum_call("HarmonicDistortion", freqs, spectrum, power=True, extra=[scalar(1e9)]),
        "imod": spectrum_call("ImodDistortion", freqs, spectrum),
        "imod_tones": spectrum_call("ImodDistortion", bins, tones, two_sided=True),
        "statistics": call("Statistics", 8, [col([10, 20, 30]), col([1, 3, 2])]),
        "statistics_special": call("Statistics", 8, [col([0, 1, 2, 3]), col([-0.0, math.nan, 5e-324, -math.inf])]),
        "no_inputs": bytes([7, 13, 1, 0]),
        "misspelt": bytes([7, 9, 1, 0]) + col([1, 2]) + col([3, 4]),
        "name_not_char": bytes([7, 12, 1, 0]) + col([1, 2]) + col([3, 4]),
        "row_for_column": call("Statistics", 8, [row([1, 2, 3]), row([4, 5, 6])]),
        "complex_input": bytes([7, 0, 8, 0, 3, 2, 1]) + b"\0" * 32 + col([1, 2]),
    }
    return seeds


def wav(channels, rate, bits, frames):
    """A PCM WAV file of `frames` (tuples of integer samples)."""
    width = bits // 8
    data = b"".join(s.to_bytes(width, "little", signed=bits > 8) if bits > 8 else bytes([s & 0xFF])
                    for frame in frames for s in frame)
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * width, channels * width, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def encoded(frames, rate, format, subtype):
    """An audio file of `frames` (an array of frames by channels) in one of the audio library's formats."""
    out = io.BytesIO()
    soundfile.write(out, frames, rate, format=format, subtype=subtype)
    return out.getvalue()


def npy(array):
    out = io.BytesIO()
    np.save(out, array)
    return out.getvalue()


def npz(**arrays):
    out = io.BytesIO()
    np.savez(out, **arrays)
    return out.getvalue()


def sigrok(metadata, logic, analog):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        entries = {"version": b"2", "metadata": metadata.encode(), "logic-1-1": logic}
        entries.update({f"analog-1-{k}-1": np.asarray(v, "<f4").tobytes() for k, v in analog.items()})
        for name, data in entries.items():
            archive.writestr(dated(name), data)
    return out.getvalue()


def capture_seeds():
    """Binary captures; readers 0 (by their content) and 4 (raw, the second byte its description)."""
    ramp = np.arange(24, dtype="<i2") * 100
    return {
        "npy_int16": b"\0" + npy(ramp),
        "npy_fortran_f4": b"\0" + npy(np.asfortranarray(ramp.astype(">f4").reshape(12, 2))),
        "npy_float16": b"\0" + npy(ramp.astype("<f2")),
        "npz_two_arrays": b"\0" + npz(t=np.arange(6.0), xy=ramp[:12].reshape(6, 2)),
        "sigrok_logic_analog": b"\0" + sigrok(sigrok_metadata("1 MHz", {1: "D0", 2: "D1"}, {3: "A0"}),
                                               bytes(range(8)), {3: np.linspace(-1, 1, 8)}),
        "zip_no_capture": b"\0" + zipfile_of({"readme.txt": "hello"}),
        # The second byte 2 + 7 + 14 + 56: int16, big endian, 2 channels, 1 header byte.
        "raw_int16_big_stereo": b"\4" + bytes([2 + 7 + 14 + 56]) + b"H" + ramp.astype(">i2").tobytes(),
        "raw_float64_cut": b"\4\6" + np.linspace(0, 1, 5).tobytes()[:-3],
    }


def zipfile_of(entries):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as archive:
        for name, text in entries.items():
            archive.writestr(dated(name), text)
    return out.getvalue()


def dated(name):
    """A ZIP entry of a fixed date and time, so that the seeds are made alike each time."""
    return zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))


def reader_seeds():
    """The first byte chooses the reader (see reader_fuzz.cpp)."""
    square = [(0 if (k // 4) % 2 == 0 else 20000, k * 100) for k in range(24)]
    flac = encoded(np.array(square, dtype=np.int16), 8000, "FLAC", "PCM_16")
    return {
        "csv_header": b"\0t,x\n0,0\n1,1\n2,0.5\n",
        "csv_plain": b"\0" + b"1\n2\n3\n",
        "csv_quoted": b"\0\"time\" , \"value\"\r\n 0 , nan\r\n1,inf\r\n\r\n2,-1e308\r\n",
        "csv_settings_beside": b"\0Record Length,3,,0,1,\nSample Interval,1,,1,3,\n,,,2,2,\n",
        "csv_units_comments": b"\0; export\n# two channels\nTIME,CH1,CH1\ns,V,V\n0,1,2\n1e-9,3,4\n",
        "csv_semicolons": b"\1\x05Zeit;Spannung\n0,0;1,5\n0,1;-2,25\n",  # ';', decimal ',', no skip
        "csv_blanks": b"\1\x0b skipped line\n t  x\n 0  1\n 1  2\n",  # blanks, '.', skip 1
        "pulse_export": b"\2Model,XYZ\nSample Interval,1e-9\n\nTime,Ch1\n0,0\n1e-9,0\n2e-9,1\n3e-9,1\n4e-9,0\n",
        "pulse_steps": b"\3t,level\n0,0\n1.5,1\n3,0\n4.25,1\n",
        "wav_mono": b"\2" + wav(1, 8000, 16, [(s,) for s, _ in square]),
        "wav_stereo": b"\0" + wav(2, 44100, 16, square),
        "wav_8bit": b"\2" + wav(1, 1000, 8, [(128 + k,) for k in range(16)]),
        # A read block of 65536 frames of 129 channels was 64 MiB for this file of 300 bytes.
        "wav_many_channels": b"\0" + wav(129, 8000, 16, [tuple(range(129))]),
        # LIST parts whose sizes wrap the audio library's count: it looped without end on this file.
        "wav_wrapping_list": b"\0RIFF" + struct.pack("<I", 0x84) + b"WAVELIST" + struct.pack("<I", 0xFFFFFFFF)
        + b"\0\0\0\xff" + (b"\xff" * 4 + b"\0\0\0\xff") * 11 + b"\xdf\xff\xff\xff",
        "flac_stereo": b"\0" + flac,
        # Fewer frames than the header states.
        "flac_cut": b"\0" + flac[: len(flac) * 2 // 3],
        "aiff_mono": b"\2" + encoded(np.array([s for s, _ in square], dtype=np.int16), 8000, "AIFF", "PCM_16"),
        "aiff_24bit": b"\0" + encoded(np.array(square, dtype=np.int32) << 8, 44100, "AIFF", "PCM_24"),
        **capture_seeds(),
    }


def write(folder, seeds):
    target = HERE / "corpus" / folder
    target.mkdir(parents=True, exist_ok=True)
    for old in target.iterdir():
        old.unlink()
    for name, data in seeds.items():
        (target / name).write_bytes(data)


if __name__ == "__main__":
    write("gateway", gateway_seeds())
    write("readers", reader_seeds())
