"""The same option names the same column in every subcommand: --x the
abscissa (--t and --f its other names), --y the values; --x and --y on one
column are refused; --dt and --rate give the sample interval wherever one
applies. And --plot draws the result already measured."""

import os
import subprocess

import pytest

from conftest import CLI, EXAMPLES, needs_python_package, run, run_json
from records import csv_text, tones

# t, a (a clock), b (the same clock, shifted): the values are the second and third columns.
CLOCK = "t,a,b\n" + "".join(f"{k * 1e-3},{1.0 if (k // 10) % 2 else 0.0},{1.0 if ((k + 3) // 10) % 2 else 0.0}\n"
                            for k in range(100))


@pytest.fixture
def clock(tmp_path):
    path = tmp_path / "clock.csv"
    path.write_text(CLOCK)
    return path


@pytest.mark.parametrize("command", ["stats", "peaks", "pulse", "jitter"])
def test_y_names_the_values_and_x_the_instants_in_every_command(clock, command):
    """pulse and jitter took the values as --x and refused --y."""
    by_name = run_json(command, clock, "--x", "t", "--y", "b")
    assert run_json(command, clock, "--t", "t", "--y", "b") == by_name
    assert run_json(command, clock, "--x", "1", "--y", "3") == by_name
    assert run_json(command, clock, "--y", "b") == by_name  # the time column is found without --x
    assert run_json(command, clock, "--y", "a") != by_name


@pytest.mark.parametrize("args", [
    ["stats", "{clock}", "--x", "2", "--y", "2"],      # was a voltage against itself
    ["stats", "{clock}", "--x", "t", "--y", "1"],      # one column, by name and by number
    ["peaks", "{clock}", "--x", "a", "--y", "a"],
    ["pulse", "{clock}", "--x", "3", "--y", "b"],
    ["jitter", "{clock}", "--t", "a", "--y", "a"],
    ["chanpower", "{spectrum}", "--x", "2", "--y", "2"],
    ["chanpower", "{spectrum}", "--f", "f", "--y", "1"],
])
def test_x_and_y_on_one_column_are_refused(clock, tmp_path, args):
    spectrum = tmp_path / "spectrum.csv"
    spectrum.write_text("f,pxx\n0,1\n1,1\n2,1\n")
    done = run(*[a.format(clock=clock, spectrum=spectrum) for a in args])
    assert done.returncode == 2 and "--x and --y name the same column" in done.stderr, done.stderr


@pytest.mark.parametrize("command, key, counted_key", [("stats", "x_at_max", "x_at_max"), ("peaks", "x", "indices"),
                                                       ("pulse", "rise_time", "rise_time")])
@pytest.mark.parametrize("interval", [["--dt", "0.001"], ["--rate", "1000"]])
def test_a_sample_interval_is_taken_by_every_command_on_samples(tmp_path, command, key, counted_key, interval):
    """stats and peaks took no sample interval, pulse took --rate for binary captures only."""
    samples = tmp_path / "x.csv"
    samples.write_text("x\n" + "".join(f"{v}\n" for _, v, _ in (line.split(",") for line in CLOCK.splitlines()[1:])))
    given = run_json(command, samples, *interval)
    counted = run_json(command, samples)  # x counts samples
    counted = counted[counted_key]
    scaled = [v * 0.001 for v in counted] if isinstance(counted, list) else counted * 0.001
    assert given[key] == pytest.approx(scaled, rel=1e-12)


def test_the_spectral_commands_take_dt_as_well_as_rate(tmp_path):
    samples = tmp_path / "tone.csv"
    samples.write_text(csv_text(tones(800, 8000, [(0.5, 1000)])))
    by_rate = run_json("chanpower", samples, "--samples", "--rate", "8000", "--f1", "900", "--f2", "1100")
    assert run_json("chanpower", samples, "--samples", "--dt", "0.000125", "--f1", "900", "--f2", "1100") == by_rate


@pytest.mark.parametrize("args, message", [
    (["stats", "{clock}", "--dt", "0.001"], "--dt: the file has a time column already"),
    (["pulse", "{clock}", "--x", "t", "--rate", "1000"], "--rate: --x names the column of instants already"),
    (["stats", "{clock}", "--dt", "0.001", "--rate", "1000"], "--rate: --dt gives the sample interval already"),
    (["stats", "-", "--dt", "-1"], "--dt must be a positive finite number, not -1"),
])
def test_a_sample_interval_that_does_not_fit_is_refused(clock, args, message):
    done = run(*[a.format(clock=clock) for a in args], stdin="x\n1\n2\n")
    assert done.returncode == 2 and message in done.stderr, done.stderr


# A Python start-up hook that makes measuring in the drawing's process fail:
# the drawing must come from the result the tool measured.
NO_MEASURING = """
import quillet
def _measured_again(*args, **kwargs):
    raise AssertionError("measured again")
quillet.bilevel_metrics = quillet.jitter = _measured_again
"""


@needs_python_package
@pytest.mark.parametrize("command", ["pulse", "jitter"])
def test_plot_draws_the_result_already_measured(tmp_path, command):
    """pulse --plot and jitter --plot measured the samples a second time in
    Python, with their options written into its arguments."""
    (tmp_path / "sitecustomize.py").write_text(NO_MEASURING)
    out = tmp_path / "drawn.svg"
    environment = {**os.environ, "PYTHONPATH": str(tmp_path)}
    args = [command, f"{EXAMPLES}/clock.csv", "--ref-levels", "20,50,80", "--plot", out, "--json"]
    done = subprocess.run([CLI, *map(str, args)], capture_output=True, text=True, timeout=60, env=environment)
    assert done.returncode == 0, done.stderr
    assert out.read_bytes().lstrip().startswith(b"<?xml")
    # Drawing changes nothing that is measured.
    assert done.stdout == run(*args[:-3], "--json").stdout
