"""quillet.plot.peaks: the prominence and width lines drawn at the measured
values, the properties not computed left out, and the checked indices."""

import numpy as np
import pytest

import quillet
import quillet.plot

PNG = b"\x89PNG\r\n\x1a\n"
T = np.arange(300)
X = np.sin(T / 12.0) + 0.6 * np.sin(T / 4.1 + 1) + 0.002 * T


def lines_of(figure, label):
    (collection,) = [c for c in figure.axes[0].collections if c.get_label() == label]
    return np.array(collection.get_segments())


def test_the_lines_stand_at_the_measured_properties(tmp_path):
    p = quillet.find_peaks(X, prominence=0.3, width=(None, None))
    path = tmp_path / "peaks.png"
    figure = quillet.plot.peaks(X, p, title="peaks", file=path)
    assert path.read_bytes().startswith(PNG)
    prominence = lines_of(figure, "prominence")
    assert prominence[:, 0, 0].tolist() == p.indices.tolist()
    assert np.allclose(prominence[:, 1, 1] - prominence[:, 0, 1], p.prominences)
    width = lines_of(figure, "width")
    assert width[:, 0, 0].tolist() == p.left_ips.tolist() and width[:, 1, 0].tolist() == p.right_ips.tolist()
    assert width[:, 0, 1].tolist() == p.width_heights.tolist()


def test_without_properties_only_the_peaks_are_marked(tmp_path):
    figure = quillet.plot.peaks(X, quillet.find_peaks(X), file=tmp_path / "plain.png")
    assert [c.get_label() for c in figure.axes[0].collections] == []


def test_peaks_of_another_signal_are_refused():
    with pytest.raises(ValueError, match="indices of x"):
        quillet.plot.peaks(X[:10], quillet.find_peaks(X))
