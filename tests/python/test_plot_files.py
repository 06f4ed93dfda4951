"""quillet.plot's file=: the drawing goes to exactly the path given, in the
format its suffix names and as PNG without one (matplotlib alone writes
NAME.png); a suffix of no format and a path that cannot be written raise."""

import io
import pathlib

import numpy as np
import pytest

import quillet
import quillet.plot

pytest.importorskip("matplotlib")

T = np.arange(200) * 1e-9
X = (np.sin(2 * np.pi * T / 80e-9) > 0).astype(float)
F, PXX = quillet.spectrum(np.cos(2 * np.pi * 1000 * np.arange(800) / 8000), 8000.0, "rectangular")


def bilevel(file):
    quillet.plot.bilevel(quillet.bilevel_metrics(X, T, lines=True), X, T, file=file)


def spectrum(file):
    quillet.plot.spectrum(PXX, F, file=file)


# (name under the test's folder, how it is given, what the file begins with)
WRITTEN = [
    ("drawing", str, b"\x89PNG\r\n\x1a\n"),
    ("drawing", pathlib.Path, b"\x89PNG\r\n\x1a\n"),
    ("drawing.", str, b"\x89PNG\r\n\x1a\n"),
    ("drawing.svg", pathlib.Path, b"<?xml"),
    ("drawing.PDF", str, b"%PDF"),
]


@pytest.mark.parametrize("draw", [bilevel, spectrum])
@pytest.mark.parametrize("name, given, start", WRITTEN, ids=[f"{n}-{g.__name__}" for n, g, _ in WRITTEN])
def test_the_file_named_and_no_other(tmp_path, draw, name, given, start):
    draw(given(tmp_path / name))
    assert sorted(p.name for p in tmp_path.iterdir()) == [name]
    assert (tmp_path / name).read_bytes().startswith(start)


@pytest.mark.parametrize("draw", [bilevel, spectrum])
def test_a_file_object_takes_png(draw):
    into = io.BytesIO()
    draw(into)
    assert into.getvalue().startswith(b"\x89PNG")


# (name under the test's folder, exception, message)
REFUSED = [
    ("drawing.xyz", ValueError, "Format 'xyz' is not supported"),
    ("missing/drawing.png", FileNotFoundError, "No such file or directory"),
]


@pytest.mark.parametrize("draw", [bilevel, spectrum])
@pytest.mark.parametrize("name, error, words", REFUSED, ids=[r[0] for r in REFUSED])
def test_a_file_that_cannot_be_written_raises(tmp_path, draw, name, error, words):
    with pytest.raises(error, match=words):
        draw(tmp_path / name)
    assert list(tmp_path.iterdir()) == []
