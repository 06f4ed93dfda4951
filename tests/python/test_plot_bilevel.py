"""quillet.plot.bilevel: the drawing holds every display line's data, saves
a non-empty image, and matplotlib is imported only when a drawing is made."""

import subprocess
import sys

import numpy as np
import pytest

import quillet

pytest.importorskip("matplotlib")


def ringing_clock():
    t = np.arange(400) * 1e-9
    x = np.zeros_like(t)
    for k, at in enumerate([40e-9, 140e-9, 240e-9, 340e-9]):
        tau = np.maximum(t - at, 0)
        step = np.where(t > at, 1 - np.exp(-tau / 4e-9) * np.cos(2 * np.pi * tau / 10e-9), 0)
        x += step if k % 2 == 0 else -step
    return t, x


def test_every_line_drawn_with_its_data_and_saved(tmp_path):
    t, x = ringing_clock()
    r = quillet.bilevel_metrics(x, t, state_levels=(0, 1), aberrations=True, cycles=True, lines=True,
                                seek_duration=40e-9)
    path = tmp_path / "pulse.png"
    ax = quillet.plot.bilevel(r, x, t, file=path, title="clock")
    drawn = {line.get_gid(): line for line in ax.lines}
    assert len(r.lines) == 15 and set(r.lines) <= set(drawn)
    for name, line in r.lines.items():
        np.testing.assert_array_equal(drawn[name].get_xdata(), line.x, err_msg=name)
        np.testing.assert_array_equal(drawn[name].get_ydata(), line.y, err_msg=name)
    np.testing.assert_array_equal(drawn["waveform"].get_ydata(), x)
    np.testing.assert_array_equal(drawn["upper_level"].get_ydata(), [r.upper_level] * 2)
    assert "rise_overshoot" in "".join(text.get_text() for text in ax.texts)

    from matplotlib.image import imread
    assert path.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    pixels = imread(path)
    assert pixels.shape[0] > 100 and pixels.shape[1] > 100
    assert np.ptp(pixels[..., :3]) > 0.5  # not a blank image


def test_drawing_on_given_axes_and_without_aberrations():
    from matplotlib.figure import Figure
    ax = Figure().add_subplot()
    x = np.array([0.0, 0, 1, 1, 1, 0, 0])
    r = quillet.bilevel_metrics(x, 0.5, state_levels=(0, 1), lines=True)
    assert quillet.plot.bilevel(r, x, 0.5, ax=ax) is ax
    drawn = {line.get_gid(): line for line in ax.lines}
    np.testing.assert_array_equal(drawn["waveform"].get_xdata(), np.arange(7) * 0.5)
    np.testing.assert_array_equal(drawn["mid_crossings"].get_xdata(), [0.75, 2.25])
    assert "settling_points" not in drawn


def test_refusals():
    x = np.array([0.0, 0, 1, 1, 1, 0, 0])
    with pytest.raises(ValueError, match="lines=True"):
        quillet.plot.bilevel(quillet.bilevel_metrics(x), x)
    r = quillet.bilevel_metrics(x, lines=True)
    with pytest.raises(ValueError, match="t has 3 elements but x has 7"):
        quillet.plot.bilevel(r, x, [0, 1, 2])


def test_matplotlib_is_imported_only_for_a_drawing():
    code = "import sys, quillet, quillet.plot; print('matplotlib' in sys.modules)"
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert done.stdout.strip() == "False"


def test_infinite_window_drawn_over_the_record():
    x = np.array([0.0, 0, 1, 1, 1, 0, 0])
    r = quillet.bilevel_metrics(x, np.arange(7.0) + 10, lines=True, x_lim=(-np.inf, 14))
    drawn = {line.get_gid(): line for line in quillet.plot.bilevel(r, x, np.arange(7.0) + 10).lines}
    np.testing.assert_array_equal(drawn["mid_ref"].get_xdata(), [10, 14])
    np.testing.assert_array_equal(drawn["mid_ref"].get_ydata(), r.lines["mid_ref"].y)
