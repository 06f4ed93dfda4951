"""--plot FILE.png of chanpower, obw, acpr, thd and imd: the drawing is made
by the Python package beside the tool (not built in the sanitizer builds)."""

import os
import pathlib
import subprocess

import pytest

from conftest import CLI, run
from records import csv_text, tones

PACKAGE = pathlib.Path(CLI).resolve().parent.parent / "python"
pytestmark = pytest.mark.skipif(not (PACKAGE / "quillet" / "_core.pyi").exists() or
                                not any((PACKAGE / "quillet").glob("_core*.so")),
                                reason="the Python package is not built beside this tool")

PNG = b"\x89PNG\r\n\x1a\n"
RECORD = tones(800, 8000, [(0.5, 1000), (0.01, 2000), (0.2, 1500), (0.002, 2500)])


@pytest.mark.parametrize("args", [
    ["chanpower", "--f1", "900", "--f2", "1100"],
    ["obw", "--f1", "500", "--f2", "1200"],
    ["acpr", "--center", "1000", "--channel-width", "200", "--adjacent-width", "200", "--offsets", "500,1000"],
    ["thd", "--window", "flattop"],
    ["imd", "--window", "flattop"],
    ["thd", "--window", "flattop", "--band", "100,3000", "--weighting", "A"],
    ["imd", "--window", "flattop", "--gain", "10"],
])
def test_one_image_per_kind(csv, tmp_path, args):
    image = tmp_path / f"{args[0]}.png"
    done = run(args[0], csv(csv_text(RECORD)), "--samples", "--rate", 8000, *args[1:], "--plot", image, "--json")
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith("{") and done.stdout.count("\n") == 1  # the results alone
    data = image.read_bytes()
    assert data.startswith(PNG) and len(data) > 10000


def test_missing_matplotlib_is_a_clear_error(csv, tmp_path):
    fake = tmp_path / "no_matplotlib" / "matplotlib"
    fake.mkdir(parents=True)
    (fake / "__init__.py").write_text("raise ImportError('matplotlib is not installed')\n")
    env = dict(os.environ, PYTHONPATH=str(fake.parent))
    image = tmp_path / "thd.png"
    done = subprocess.run([CLI, "thd", csv(csv_text(RECORD)), "--samples", "--rate", "8000", "--plot", str(image)],
                          capture_output=True, text=True, env=env, timeout=60)
    assert done.returncode == 1 and done.stdout == ""
    assert "python3-matplotlib" in done.stderr and f"--plot {image}" in done.stderr
    assert not image.exists()


def test_unwritable_plot_file_is_an_error(csv, tmp_path):
    done = run("chanpower", csv(csv_text(RECORD)), "--samples", "--rate", 8000, "--plot",
               tmp_path / "no" / "such" / "folder.png")
    assert done.returncode == 1 and done.stdout == "" and "--plot" in done.stderr
