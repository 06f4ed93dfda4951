"""quillet.plot.jitter: the TIE trend holds the result's series, the
histograms carry their rms and peak-to-peak, and the image is saved."""

import numpy as np
import pytest

import quillet

pytest.importorskip("matplotlib")


def test_trend_and_histograms_with_their_figures(tmp_path):
    rng = np.random.default_rng(4)
    rising = 20.25 + 100.0 * np.arange(200) + rng.normal(0, 1, 200)
    knots = np.stack([rising - 2, rising + 2, rising + 48, rising + 52], axis=1).ravel()
    x = np.interp(np.arange(20040, dtype=float), knots, np.tile([0.0, 1, 1, 0], 200))
    r = quillet.jitter(x, state_levels=(0, 1), max_n=2)
    path = tmp_path / "jitter.svg"
    figure = quillet.plot.jitter(r, file=path, title="clock")
    trend, tie, period = figure.axes
    line = next(line for line in trend.lines if line.get_gid() == "tie")
    np.testing.assert_array_equal(line.get_xdata(), r.edge_times)
    np.testing.assert_array_equal(line.get_ydata(), r.tie)
    assert f"rms {r.figures['period'].rms:.4g}" in period.texts[0].get_text()
    assert f"pk-pk {r.figures['tie'].peak_to_peak:.4g}" in tie.texts[0].get_text()
    assert sum(p.get_height() for p in tie.patches) == len(r.tie)
    assert path.read_text().startswith("<?xml")
