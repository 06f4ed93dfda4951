"""--plot PATH of every subcommand that draws: the drawing goes to exactly the
file named, in the format its suffix names (PNG without one), and a file that
cannot be written is exit status 1 with the path and the reason on stderr."""

import os
import pathlib
import re
import subprocess

import pytest

from conftest import CLI, EXAMPLES, run
from records import csv_text, tones

PACKAGE = pathlib.Path(CLI).resolve().parent.parent / "python"
pytestmark = pytest.mark.skipif(not (PACKAGE / "quillet" / "_core.pyi").exists() or
                                not any((PACKAGE / "quillet").glob("_core*.so")),
                                reason="the Python package is not built beside this tool")

PNG = b"\x89PNG\r\n\x1a\n"
RECORD = csv_text(tones(800, 8000, [(0.5, 1000), (0.01, 2000), (0.2, 1500), (0.002, 2500)]))
SPECTRAL = "--samples", "--rate", "8000"

# Each subcommand with --plot, after its file.
COMMANDS = {
    "pulse": ["pulse", f"{EXAMPLES}/clock.csv"],
    "jitter": ["jitter", f"{EXAMPLES}/clock.csv"],
    "chanpower": ["chanpower", "{record}", *SPECTRAL, "--f1", "900", "--f2", "1100"],
    "obw": ["obw", "{record}", *SPECTRAL, "--f1", "500", "--f2", "1200"],
    "acpr": ["acpr", "{record}", *SPECTRAL, "--center", "1000", "--channel-width", "200", "--adjacent-width", "200",
             "--offsets", "500,1000"],
    "thd": ["thd", "{record}", *SPECTRAL],
    "imd": ["imd", "{record}", *SPECTRAL],
}


def drawing(csv, command, path):
    return run(*[a.replace("{record}", csv(RECORD)) if a == "{record}" else a for a in COMMANDS[command]],
               "--plot", path)


@pytest.mark.parametrize("command", COMMANDS)
def test_a_write_error_is_exit_status_1_naming_the_path(csv, command):
    done = drawing(csv, command, "/dev/full")
    assert done.returncode == 1 and done.stdout == ""
    assert done.stderr.startswith("quillet: --plot /dev/full: cannot write: No space left on device\n")


# (path under the test's folder, exit status, stderr, what the file begins with)
CASES = [
    ("drawing", 0, "", PNG),
    ("drawing.svg", 0, "", b"<?xml"),
    ("drawing.PDF", 0, "", b"%PDF"),
    ("drawing.xyz", 1, "quillet: --plot {path}: Format 'xyz' is not supported (supported formats: ", None),
    ("missing/drawing.png", 1, "quillet: --plot {path}: cannot write: No such file or directory\n", None),
]


@pytest.mark.parametrize("command", ["pulse", "thd"])
@pytest.mark.parametrize("name, status, stderr, start", CASES, ids=[c[0] for c in CASES])
def test_the_file_named_and_no_other(csv, tmp_path, command, name, status, stderr, start):
    folder = tmp_path / "drawings"
    folder.mkdir()
    path = folder / name
    done = drawing(csv, command, path)
    assert done.returncode == status, done.stderr
    assert done.stderr.startswith(stderr.format(path=path))
    made = sorted(p.relative_to(folder) for p in folder.rglob("*") if p.is_file())
    assert made == ([pathlib.Path(name)] if start else [])
    if start:
        assert path.read_bytes().startswith(start)


def pulse_in_volts_over_seconds():
    """Three 0 V / 3.3 V pulses, 1 ns a sample, in columns named time (s) and CH1 (V)."""
    y = [0.0] * 160
    for start in (20, 70, 120):
        y[start:start + 20] = [3.3] * 20
        y[start - 1] = y[start + 20] = 1.65
    return "time,CH1\ns,V\n" + "".join(f"{k * 1e-9!r},{v!r}\n" for k, v in enumerate(y))


# Texts each drawing shows: its axes labelled with the file's column names and their units prefixed
# for the values; the pulse drawing's counts as whole numbers.
LABELS = [
    ("pulse", ["time (ns)", "CH1 (V)", "rising_count 3, falling_count 3"]),
    ("jitter", ["time (ns)", "TIE (s)"]),
]


@pytest.mark.parametrize("command, labels", LABELS, ids=[c[0] for c in LABELS])
def test_a_drawing_labels_its_axes_with_the_file_s_names_and_units(csv, tmp_path, command, labels):
    """The drawings made from the measured result were labelled t and x, whatever the file named them,
    and counted 3.0 transitions."""
    (tmp_path / "matplotlibrc").write_text("svg.fonttype: none\n")  # the labels as text in the SVG
    path = tmp_path / "drawing.svg"
    done = subprocess.run([CLI, command, csv(pulse_in_volts_over_seconds()), "--plot", path], capture_output=True,
                          text=True, timeout=120, env={**os.environ, "MATPLOTLIBRC": str(tmp_path)})
    assert done.returncode == 0, done.stderr
    shown = set(re.findall(r"<text[^>]*>([^<]*)</text>", path.read_text()))
    assert set(labels) <= shown, shown
