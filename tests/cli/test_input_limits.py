"""Inputs at the limits of memory: a WAV of more frames than a column holds
is refused before anything is allocated; input that shows no line end in its
first MiB (a binary file, /dev/zero) is refused there, not read on; the
peaks table is written as it is formatted, taking no memory beyond the
results."""

import os
import resource
import struct
import subprocess
import sys

import numpy as np
import pytest
import soundfile

from conftest import CLI, run

# The sanitizers reserve terabytes of address space and hold freed memory:
# neither an address limit nor resident memory means the same under them.
SANITIZED = "ASAN_OPTIONS" in os.environ
COLUMN_MOST = 2**31 - 1


def eight_bit_mono_wav(path, frames, present):
    """A WAV header stating `frames` frames of 8-bit mono, then `present`
    bytes of them (sparse: a file of 2 GB takes no room)."""
    header = (b"RIFF" + struct.pack("<I", 36 + frames) + b"WAVE" + b"fmt " +
              struct.pack("<IHHIIHH", 16, 1, 1, 8000, 8000, 1, 8) + b"data" + struct.pack("<I", frames))
    with open(path, "wb") as f:
        f.write(header)
        f.truncate(len(header) + present)


def limit_address_space():
    resource.setrlimit(resource.RLIMIT_AS, (8_000_000_000, 8_000_000_000))


@pytest.mark.parametrize("present, message", [
    (COLUMN_MOST + 6, "2147483653 frames, more than the 2147483647 samples a column holds"),
    (1000, "the header says 2147483653 frames but the file holds 1000; --allow-truncated reads them"),
], ids=["frames-there", "cut-short"])
def test_a_wav_of_more_frames_than_a_column_holds(tmp_path, present, message):
    path = tmp_path / "take.wav"
    eight_bit_mono_wav(path, COLUMN_MOST + 6, present)
    done = subprocess.run([CLI, "stats", str(path)], capture_output=True, text=True, timeout=60,
                          preexec_fn=None if SANITIZED else limit_address_space)
    assert (done.returncode, done.stdout, done.stderr) == (2, "", f"quillet: {path}: {message}\n")


MiB = 1 << 20

# (bytes, stderr after "quillet: SOURCE: "; None: read as a table)
TEXTS = [
    (b"\0" * (3 * MiB), "a binary file of a kind not read here, not a capture (text tables, WAV, FLAC, AIFF, "
                         "NumPy .npy and .npz, sigrok .sr and HDF5 are read, and a raw sample dump when its format "
                         "is given)"),
    (b"a" * (2 * MiB), "not a text table: its first MiB holds no line end and no delimiter"),
    (b"0.5," * (MiB // 3) + b"1", None),  # one line of numbers longer than a MiB
]


@pytest.mark.parametrize("data, message", TEXTS, ids=["zeros", "one-cell", "one-line"])
@pytest.mark.parametrize("source", ["file", "pipe"])
def test_input_without_a_line_end_in_its_first_mib(tmp_path, data, message, source):
    if source == "file":
        path = tmp_path / "capture.csv"
        path.write_bytes(data)
        name, done = str(path), subprocess.run([CLI, "stats", str(path)], capture_output=True, timeout=60)
    else:
        name, done = "-", subprocess.run([CLI, "stats", "-"], input=data, capture_output=True, timeout=60)
    if message is None:
        assert done.returncode == 0, done.stderr
    else:
        assert (done.returncode, done.stdout, done.stderr.decode()) == (2, b"", f"quillet: {name}: {message}\n")


# A device that never ends is refused from its first bytes; under the
# address limit a read to its end fails within seconds instead of going on.
@pytest.mark.skipif(SANITIZED, reason="the address limit means other things under the sanitizers")
@pytest.mark.parametrize("source", ["path", "stdin"])
def test_a_device_of_nul_bytes_is_refused_from_its_first_bytes(source):
    with open("/dev/zero", "rb") as zeros:
        done = subprocess.run([CLI, "stats", "/dev/zero" if source == "path" else "-"], stdin=zeros,
                              capture_output=True, text=True, timeout=60, preexec_fn=limit_address_space)
    name = "/dev/zero" if source == "path" else "-"
    assert (done.returncode, done.stdout) == (2, "")
    assert done.stderr.startswith(f"quillet: {name}: a binary file of a kind not read here, not a capture")


@pytest.fixture(scope="module")
def noise_wav(tmp_path_factory):
    """3e6 samples of noise: a peak every third sample or so."""
    path = tmp_path_factory.mktemp("noise") / "noise.wav"
    soundfile.write(path, np.random.default_rng(3).uniform(-0.9, 0.9, 3_000_000), 1_000_000, subtype="PCM_16")
    return str(path)


def peak_resident_bytes(args):
    """The peak resident memory of `quillet ARGS`, its output dropped."""
    probe = ("import resource, subprocess, sys\n"
             "subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)\n"
             "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
    done = subprocess.run([sys.executable, "-c", probe, CLI, *args], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    return int(done.stdout) * 1024


@pytest.mark.skipif(SANITIZED, reason="resident memory means other things under the sanitizers")
@pytest.mark.parametrize("options", [[], ["--json"]], ids=["table", "json"])
def test_the_peaks_output_is_not_held_whole(noise_wav, options):
    output = run("peaks", noise_wav, *options).stdout
    assert len(output) > 10 * MiB
    # The results, 16 bytes a peak, are well under the text of the output;
    # holding the text (or a cell of it per peak) takes more than it.
    assert peak_resident_bytes(["peaks", noise_wav, *options]) < peak_resident_bytes(["stats", noise_wav]) + len(output)


@pytest.mark.parametrize("options", [[], ["--json"]], ids=["table", "json"])
def test_a_failed_write_stops_a_long_output(noise_wav, options):
    with open("/dev/full", "w") as full:
        done = subprocess.run([CLI, "peaks", noise_wav, *options], stdout=full, stderr=subprocess.PIPE, text=True,
                              timeout=60)
    assert (done.returncode, done.stderr) == (1, "quillet: write error: No space left on device\n")
    # A reader that stops after the first bytes (as `| head -c 100`).
    with subprocess.Popen([CLI, "peaks", noise_wav, *options], stdout=subprocess.PIPE, stderr=subprocess.PIPE) as p:
        first = p.stdout.read(100)
        p.stdout.close()
        assert p.wait(timeout=60) == 1 and p.stderr.read() == b"quillet: write error: Broken pipe\n"
    assert first.lstrip().startswith(b"index" if not options else b'{"values":[')
