"""quillet.batch.summarize and run(..., summary=True): the statistics of
each readout over many records equal those of one pass over all their
values."""

import numpy as np
import pytest

import quillet
import quillet.batch as batch


def jittered_clocks(count, seed):
    """Clocks of 100 samples a period, edges four samples wide moved by
    Gaussian jitter of 1 sample, t in ns."""
    rng = np.random.default_rng(seed)
    records = []
    for cycles in rng.integers(8, 20, count):
        rising = 20.25 + 100.0 * np.arange(cycles) + rng.normal(0, 1, cycles)
        falling = rising + 50 + rng.normal(0, 1, cycles)
        knots = np.stack([rising - 2, rising + 2, falling - 2, falling + 2], axis=1).ravel()
        x = np.interp(np.arange(100 * cycles + 40, dtype=float), knots, np.tile([0.0, 1, 1, 0], cycles))
        records.append(np.stack([np.arange(len(x)) * 1e-9, x], axis=1))
    return records


def one_pass(records, name):
    """The values of readout `name` of every record, as each record counts them."""
    values = []
    for r in records:
        m = quillet.bilevel_metrics(r[:, 1], r[:, 0], state_levels=(0, 1), cycles=True)
        tr = m.transitions
        if name == "period":
            values.append(m.cycles.periods)
        elif name == "negative_duty_cycle":
            values.append(m.cycles.negative_duty_cycles)
        else:
            values.append(tr.durations[tr.polarity < 0])
    values = np.concatenate(values)
    return values[~np.isnan(values)]


def test_summary_is_one_pass_over_all_values():
    records = jittered_clocks(12, 5) + [np.array([[0.0, 1.0]])]  # one without a transition
    table = batch.run_serial("pulse", [r[:, 1] for r in records], state_levels=(0, 1), cycles=True, dt=1e-9)
    summary = batch.summarize(table)
    assert list(summary.columns) == ["readout", "count", "mean", "std", "min", "max"]
    rows = summary.set_index("readout")
    for name in ("period", "negative_duty_cycle", "fall_time"):
        values = one_pass(records[:-1], name)
        row = rows.loc[name]
        assert row["count"] == len(values)
        assert (row["min"], row["max"]) == (values.min(), values.max())
        assert row["mean"] == pytest.approx(values.mean(), rel=1e-12)
        assert row["std"] == pytest.approx(np.std(values, ddof=1), rel=1e-12, abs=1e-12 * abs(values.mean()))


def test_summary_needs_statistics():
    with pytest.raises(ValueError, match="summary: statistics gives no statistics to combine"):
        batch.run("statistics", [np.zeros(3)], summary=True)
    with pytest.raises(ValueError, match="summary: the table holds no statistics"):
        batch.summarize(batch.run_serial("statistics", [np.zeros(3)]))
