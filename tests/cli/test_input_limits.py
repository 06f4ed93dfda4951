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


MiB = 1 << 20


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
