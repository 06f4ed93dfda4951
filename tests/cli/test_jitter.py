"""quillet jitter: a logic analyser's export of value changes with known edge
offsets, figures and series in text and JSON, options named as typed."""

import math
import pathlib

from conftest import EXAMPLES, number, run, run_json

CLOCK = str(pathlib.Path(EXAMPLES) / "clock.csv")
# Rising edges 1 us apart moved by these offsets, falling edges 0.6 us after
# each nominal rising edge.
OFFSETS = [0, 2e-9, -1e-9, 3e-9, 0, -2e-9, 1e-9, -3e-9]


def logic_export(csv):
    rows = ["Time [s],Channel 0", "0,0"]
    for k, offset in enumerate(OFFSETS):
        rows += [f"{(k + 1) * 1e-6 + offset!r},1", f"{(k + 1) * 1e-6 + 0.6e-6!r},0"]
    return csv("\n".join(rows) + "\n")


def test_tie_of_a_logic_analyser_export_against_the_nominal_clock(csv):
    out = run_json("jitter", logic_export(csv), "--steps", "--state-levels", "0,1", "--nominal-frequency", "1e6",
                   "--nominal-phase", "1e-6", "--series", "--max-n", "3")
    assert out["edges"] == len(OFFSETS)
    assert (out["ideal_period"], out["ideal_phase"]) == (1e-6, 1e-6)
    tie = [row["tie"] for row in out["edges_timed"]]
    assert all(math.isclose(a, b, abs_tol=1e-20) for a, b in zip(tie, OFFSETS))
    assert math.isclose(out["figures"]["tie"]["peak_to_peak"], 6e-9, rel_tol=1e-9)
    assert list(out["figures"]) == ["tie", "period", "cycle_to_cycle", "n_period_2", "n_period_3"]
    # Falling edges stay where they were: no period jitter.
    falling = run_json("jitter", logic_export(csv), "--steps", "--state-levels", "0,1", "--edges", "falling")
    assert falling["figures"]["period"]["peak_to_peak"] < 1e-20
    assert math.isclose(falling["duty_cycle_distortion"], 0.1e-6, rel_tol=1e-6)
    assert math.isnan(number(falling["figures"]["n_period_50"]["rms"]))  # fewer edges than that


def test_text_rows():
    done = run("jitter", CLOCK, "--max-n", "2", "--series")
    assert done.returncode == 0, done.stderr
    readouts, figures, series = done.stdout.split("\n\n")
    assert [line.split()[0] for line in readouts.splitlines()[1:]] == [
        "edges", "ideal_period", "ideal_phase", "mean_period", "duty_cycle_distortion", "duty_cycle_distortion_pct"]
    assert figures.splitlines()[0].split() == ["jitter", "count", "mean", "rms", "peak_to_peak", "min", "max", "unit"]
    assert [line.split()[0] for line in figures.splitlines()[1:]] == ["tie", "period", "cycle_to_cycle", "n_period_2"]
    assert series.splitlines()[0].split() == ["index", "direction", "edge_time", "tie", "period_jitter",
                                              "cycle_to_cycle"]


def test_options_are_named_as_typed():
    for args, message in ((["--edges", "up"], "--edges"),
                          (["--nominal-phase", "0"], "--nominal-phase must come with a nominal frequency"),
                          (["--nominal-frequency", "-1"], "--nominal-frequency must be a positive finite number"),
                          (["--max-n", "0"], "--max-n must be at least 1"),
                          (["--tolerance", "x"], "--tolerance")):
        done = run("jitter", CLOCK, *args)
        assert done.returncode == 2, args
        assert message in done.stderr, (args, done.stderr)
