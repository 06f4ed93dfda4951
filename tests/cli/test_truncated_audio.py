"""An audio file that holds fewer frames than its header states is a usage
error of every command that reads files, naming both counts and the option
that reads it all the same; --allow-truncated reads the frames there are and
says how many of how many on stderr. One whose header states none is a usage
error naming it, as an empty text file is."""

import pytest
import soundfile

import numpy as np

from conftest import run

SPECTRAL = ["--f1", "900", "--f2", "1100"]
ACPR = ["--center", "1000", "--channel-width", "200", "--adjacent-width", "200", "--offsets", "500"]

# Each command that reads a file, {file} where the file goes.
COMMANDS = [
    ["stats", "{file}"],
    ["peaks", "{file}"],
    ["pulse", "{file}"],
    ["chanpower", "{file}", *SPECTRAL],
    ["obw", "{file}"],
    ["acpr", "{file}", *ACPR],
    ["thd", "{file}"],
    ["imd", "{file}"],
    ["call", "Statistics", "@{file}:2", "@{file}:1"],
]

# (damage, stderr after "quillet: FILE: the header says 48000 frames but ",
# stderr with --allow-truncated after "quillet: warning: FILE: ")
DAMAGED = [
    ("cut.wav", lambda data: data[:1000], "the file holds 478; --allow-truncated reads them\n",
     "478 of the 48000 frames the header says were read; the file holds no more\n"),
    ("half.flac", lambda data: data[:len(data) // 2], "the audio fails to decode after ",
     " of the 48000 frames the header says were read; the audio fails to decode after them ("),
]


@pytest.fixture(params=DAMAGED, ids=[d[0] for d in DAMAGED])
def damaged(request, tmp_path):
    name, damage, refused, warned = request.param
    whole = tmp_path / ("whole" + name[name.index("."):])
    soundfile.write(whole, np.random.default_rng(2).uniform(-0.5, 0.5, 48000), 48000, subtype="PCM_16")
    path = tmp_path / name
    path.write_bytes(damage(whole.read_bytes()))
    return str(path), refused, warned


@pytest.mark.parametrize("args", COMMANDS, ids=[c[0] for c in COMMANDS])
def test_refused_with_both_counts_unless_allowed(damaged, args):
    path, refused, warned = damaged
    args = [a.replace("{file}", path) for a in args]
    done = run(*args)
    assert done.returncode == 2 and done.stdout == ""
    assert done.stderr.startswith(f"quillet: {path}: the header says 48000 frames but {refused}")
    assert done.stderr.rstrip().endswith("; --allow-truncated reads them")
    done = run(*args, "--allow-truncated")
    assert done.returncode == 0, done.stderr
    assert done.stderr.startswith(f"quillet: warning: {path}: ") and warned in done.stderr
    assert done.stderr.count("quillet: warning:") == 1  # once, though call names the file twice


@pytest.mark.parametrize("args", [["stats", "{file}"], ["peaks", "{file}"]], ids=["stats", "peaks"])
@pytest.mark.parametrize("name, message", [
    ("empty.wav", "an audio file without frames"),  # stats: '--y must hold at least one sample'; peaks: exit 0
    ("empty.aiff", "an audio file without frames"),
    ("empty.csv", "the file is empty"),
])
def test_a_file_without_samples_is_a_usage_error_naming_it(tmp_path, args, name, message):
    path = tmp_path / name
    if name.endswith(".csv"):
        path.write_text("")
    else:
        soundfile.write(path, np.zeros(0), 48000, subtype="PCM_16")
    done = run(*[a.replace("{file}", str(path)) for a in args])
    assert (done.returncode, done.stdout) == (2, "")
    assert done.stderr == f"quillet: {path}: {message}\n"
