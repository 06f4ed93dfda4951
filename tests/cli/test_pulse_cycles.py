"""quillet pulse --cycles --table and --statistics: one row per cycle, the
spread of each mean readout, in text and JSON."""

import math
import pathlib

from conftest import EXAMPLES, number, run, run_json

CLOCK = str(pathlib.Path(EXAMPLES) / "clock.csv")
# Middle crossings at 10.5, 40.5, 110.5, 150.5, 230.5 (edges one sample wide).
EDGES = "".join(f"{v}\n" for v in [0] * 11 + [1] * 30 + [0] * 70 + [1] * 40 + [0] * 80 + [1] * 20)


def test_cycle_rows_and_statistics_in_json(csv):
    out = run_json("pulse", csv(EDGES), "--state-levels", "0,1", "--cycles", "--table", "--statistics",
                   "--transitions")
    assert [row["index"] for row in out["transitions"]] == [0, 1, 2, 3, 4]
    rows = out["cycles"]
    assert list(rows[0]) == ["index", "direction", "start_time", "period", "positive_pulse_width",
                             "negative_pulse_width", "positive_duty_cycle", "negative_duty_cycle"]
    assert [(r["direction"], r["start_time"], r["period"]) for r in rows] == [("rising", 10.5, 100), ("rising", 110.5, 120)]
    assert [r["positive_pulse_width"] for r in rows] == [30, 40]
    assert [number(r["negative_duty_cycle"]) for r in rows][0] == 70 / 110 * 100
    assert math.isnan(number(rows[1]["negative_duty_cycle"]))
    period = out["statistics"]["period"]
    assert period == {"count": 2, "mean": 110, "std": math.sqrt(200), "min": 100, "max": 120}
    assert out["statistics"]["positive_pulse_width"]["mean"] == out["positive_pulse_width"]
    assert math.isnan(number(out["statistics"]["negative_duty_cycle"]["std"]))  # one cycle


def test_text_tables_follow_the_readouts():
    done = run("pulse", CLOCK, "--cycles", "--table", "--statistics")
    assert done.returncode == 0, done.stderr
    blocks = done.stdout.split("\n\n")
    assert len(blocks) == 3
    statistics = blocks[1].splitlines()
    assert statistics[0].split() == ["readout", "count", "mean", "std", "min", "max", "unit"]
    rows = {line.split()[0]: line.split()[1:] for line in statistics[1:]}
    readouts = {line.split()[0]: line.split()[1] for line in blocks[0].splitlines()[1:]}
    for name in ("rise_time", "period", "negative_duty_cycle"):
        assert rows[name][1] == readouts[name]
    assert rows["positive_pulse_width"][0] == readouts["positive_pulse_count"]
    cycles = blocks[2].splitlines()
    assert cycles[0].split()[:4] == ["index", "direction", "start_time", "period"]
    assert len(cycles) - 1 == int(readouts["positive_pulse_count"])  # the clock starts and ends low


def test_table_needs_cycles(csv):
    done = run("pulse", CLOCK, "--table")
    assert done.returncode == 2 and "--table" in done.stderr and "--cycles" in done.stderr
