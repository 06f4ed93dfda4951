"""quillet pulse: readouts with names and units from CSV (plain, scope and
logic-analyser exports) and WAV files, one row per transition."""

import math
import pathlib
import struct
import wave

import pytest

from conftest import CLI, EXAMPLES, number, run, run_json

PULSE = "0\n0\n1\n1\n1\n0\n0\n"
READOUTS = ["lower_level", "upper_level", "amplitude", "rising_count", "rise_time", "rise_slew_rate",
            "falling_count", "fall_time", "fall_slew_rate"]


def test_one_column_with_dt_json(csv):
    out = run_json("pulse", csv(PULSE), "--dt", "0.5", "--state-levels", "0,1")
    assert list(out) == READOUTS
    assert out["rising_count"] == 1 and out["falling_count"] == 1
    assert math.isclose(out["rise_time"], 0.4, rel_tol=1e-12)
    assert out["lower_level"] == 0 and out["upper_level"] == 1


def test_text_rows_have_names_values_and_units(csv):
    done = run("pulse", csv("t,x\n0,0\n1,0\n2,1\n3,1\n4,1\n5,0\n6,0\n"),
               "--state-levels", "0,1", "--transitions")
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0].split() == ["readout", "value", "unit"]
    rows = {line.split()[0]: line.split()[1:] for line in lines[1:10]}
    assert rows["rise_time"] == ["0.8", "t"]
    assert rows["fall_slew_rate"] == ["-1", "x/t"]
    assert rows["rising_count"] == ["1"]
    table = lines[11:]
    assert table[0].split() == ["index", "direction", "lower_cross_time", "mid_cross_time", "upper_cross_time",
                                "duration", "slew_rate", "(x/t)"]
    assert table[1].split()[:5] == ["0", "rising", "1.1", "1.5", "1.9"]
    assert table[2].split()[:5] == ["1", "falling", "4.9", "4.5", "4.1"]


def test_scope_export_with_settings_before_the_data(csv):
    text = ("Model,XY-1000\nRecord Length,7\nSample Interval,1e-09\nTrigger Point,0\n\n"
            "TIME,CH1\n" + "".join(f"{i}e-9,{v}\n" for i, v in enumerate([0, 0, 1, 1, 1, 0, 0])))
    out = run_json("pulse", csv(text), "--state-levels", "0,1", "--transitions")
    assert out["rising_count"] == 1
    mid = [row["mid_cross_time"] for row in out["transitions"]]
    assert math.isclose(mid[0], 1.5e-9, rel_tol=1e-12) and math.isclose(mid[1], 4.5e-9, rel_tol=1e-12)
    measured = run_json("pulse", csv(text), "--state-levels", "0,1")
    for time in ("--x", "--t"):
        assert run_json("pulse", csv(text), "--y", "CH1", time, "TIME", "--state-levels", "0,1") == measured


def test_logic_analyser_changes_held_until_the_next_row(csv):
    text = "Time [s],Channel 0\n0,0\n2e-6,1\n5e-6,0\n9e-6,1\n"
    out = run_json("pulse", csv(text), "--steps", "--state-levels", "0,1", "--transitions")
    assert [row["mid_cross_time"] for row in out["transitions"]] == [2e-6, 5e-6, 9e-6]
    assert [row["direction"] for row in out["transitions"]] == ["rising", "falling", "rising"]
    assert out["rise_time"] == 0


def test_wav_file(tmp_path):
    path = tmp_path / "square.wav"
    with wave.open(str(path), "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(8000)
        frames = [0, 0, 0, 16384, 32767, 32767, 32767, 16384, 0, 0]
        w.writeframes(b"".join(struct.pack("<hh", v, 0) for v in frames))
    out = run_json("pulse", str(path), "--state-levels", "0,1", "--transitions")
    assert out["rising_count"] == 1 and out["falling_count"] == 1
    assert math.isclose(out["transitions"][0]["mid_cross_time"], 3 / 8000, rel_tol=1e-9)
    silent = run_json("pulse", str(path), "--channel", "2", "--state-levels", "0,1")
    assert silent["rising_count"] == 0 and number(silent["rise_time"]) != number(silent["rise_time"])
    assert run("pulse", str(path), "--channel", "3").returncode == 2


def test_usage_and_measurement_errors(csv):
    data = csv(PULSE)
    for args in (["--tolerance", "-1"], ["--tolerance", "abc"], ["--ref-levels", "10,90"],
                 ["--state-levels", "0,nan"], ["--dt", "0"], ["--x-lim", "1"]):
        done = run("pulse", data, *args)
        assert done.returncode == 2, args
        assert args[0] in done.stderr, (args, done.stderr)
    assert run("pulse", csv("t,x\n0,0\n"), "--dt", "1").returncode == 2


CLOCK = str(pathlib.Path(EXAMPLES) / "clock.csv")
NAN_AT_MIDDLE = ", where the waveform crosses the middle reference level 0.5: its crossing instants cannot be measured"


def clock_with_nan(csv, row):
    """examples/clock.csv with the x of sample row `row` (from 1) NaN."""
    lines = pathlib.Path(CLOCK).read_text().splitlines()
    lines[row] = lines[row].split(",")[0] + ",nan"
    return csv("\n".join(lines) + "\n")


# (file, args, exit status, standard error after "quillet: " and the file):
# ranges out of order are usage errors naming the option as typed; a sample
# that breaks a transition fails the measurement, named by the file's row
# and column.
REFUSALS = [
    (CLOCK, ["--ref-levels", "90,50,10"], 2, "--ref-levels must increase: 90, 50, 10"),
    (CLOCK, ["--x-lim", "5e-7,1e-7"], 2, "--x-lim must not decrease: 5e-07, 1e-07"),
    (CLOCK, ["--state-levels", "3.3,0"], 2, "--state-levels must increase: 3.3, 0"),
    (lambda csv: clock_with_nan(csv, 10), ["--state-levels", "0,1"], 1,
     ": row 10 of column 2 (x) is NaN inside the rising transition between t = 0.008 and t = 0.01" + NAN_AT_MIDDLE),
    (lambda csv: clock_with_nan(csv, 36), ["--state-levels", "0,1"], 1,
     ": row 36 of column 2 (x) is NaN inside the falling transition between t = 0.034 and t = 0.036" + NAN_AT_MIDDLE),
    # Held rows: samples 2k and 2k + 1 both hold row k's value.
    (lambda csv: csv("t,x\n0,0\n1,nan\n2,1\n"), ["--steps", "--state-levels", "0,1"], 1,
     ": row 2 of column 2 (x) is NaN inside the rising transition between t = 1 and t = 2" + NAN_AT_MIDDLE),
    (lambda csv: csv("0\n0.12\n1\n1\n"), ["--state-levels", "0,1", "--tolerance", "15"], 1,
     ": row 2 of column 1 = 0.12, the last sample in the lower state before the rising transition between t = 1 "
     "and t = 2, already lies past the lower reference level 0.1 (10 %): the state bands (tolerance 15 %) reach "
     "beyond it"),
    (lambda csv: csv("0.45\n1\n1\n1\n1\n1\n1\n1\n"),
     ["--state-levels", "0,1", "--tolerance", "60", "--ref-levels", "50,60,70", "--aberrations",
      "--seek-duration", "3"], 2,
     "--tolerance must be below 50 % with aberrations, not 60 %: a state sample before a transition lies inside "
     "its final band, so no settling instant can be found"),
]


@pytest.mark.parametrize("file, args, status, message", REFUSALS)
def test_refusals_name_the_option_or_the_row(csv, file, args, status, message):
    path = file if isinstance(file, str) else file(csv)
    done = run("pulse", path, *args)
    assert done.returncode == status
    expected = "quillet: " + (message if message.startswith("--") else path + message) + "\n"
    assert done.stderr == expected


def test_the_entry_point_keeps_its_own_behaviour():
    # The same NaN and reversed reference levels through quillet call.
    nan = run("call", "BilevelMetrics", "[0;0;nan;1;1]", "[0;1;2;3;4]", "false", "[0,1]", "2", "[10,50,90]", "0",
              "[0,4]", "false", "false", "false", "0")
    assert nan.returncode == 1
    assert nan.stderr == ("quillet: QHOST:check:subAssignMismatch: BilevelMetrics: Assignment of 0 elements "
                          "into 1 places.\n")
    reversed_levels = run_json("call", "BilevelMetrics", "[0;0;1;1]", "[0;1;2;3]", "false", "[0,1]", "2",
                               "[90,50,10]", "0", "[0,3]", "false", "false", "false", "0", "--nargout", "2")
    assert reversed_levels["results"][1]["data"][4] == -0.7999999999999998  # a negative rise time, as specified


def test_help_states_the_order_of_the_ranges():
    help_text = " ".join(run("pulse", "--help").stdout.split())
    for rule in ("--state-levels A,B Lower and upper state levels (default: from a 100-bin histogram; unit of x; "
                 "each above the one before)",
                 "--ref-levels A,B,C Lower, middle and upper reference levels, % of the amplitude (%; each above the "
                 "one before; default 10,50,90)",
                 "the whole record; unit of t; each at least the one before)"):
        assert rule in help_text


RING = "0\n-0.1\n0\n1.2\n0.95\n1\n1\n1\n1\n1\n"
ABERRATIONS = ["rise_preshoot", "rise_overshoot", "rise_undershoot", "rise_settling_time", "fall_preshoot",
               "fall_overshoot", "fall_undershoot", "fall_settling_time"]
CYCLES = ["period", "frequency", "positive_pulse_count", "positive_pulse_width", "positive_duty_cycle",
          "negative_pulse_count", "negative_pulse_width", "negative_duty_cycle"]


def test_aberrations_and_cycles_by_name_with_units(csv):
    ring = csv(RING)
    out = run_json("pulse", ring, "--state-levels", "0,1", "--seek-duration", "2", "--aberrations",
                   "--transitions")
    assert list(out) == READOUTS + ABERRATIONS + ["transitions"]
    assert out["rise_overshoot"] == 19.999999999999996 and out["rise_settling_time"] == 2.183333333333334
    assert number(out["fall_overshoot"]) != number(out["fall_overshoot"])
    row = out["transitions"][0]
    assert (row["preshoot"], row["overshoot"], row["undershoot"], row["settling_time"]) == \
        (10, 19.999999999999996, 5.000000000000004, 2.183333333333334)
    clock = csv("0\n0\n0\n0\n1\n1\n1\n1\n" * 3)
    cycles = run_json("pulse", clock, "--state-levels", "0,1", "--cycles", "--x-lim", "5,17")
    assert list(cycles) == READOUTS + CYCLES
    assert [cycles[k] for k in ("period", "frequency", "positive_pulse_count", "negative_pulse_count",
                                "negative_pulse_width", "negative_duty_cycle")] == [8, 0.125, 0, 1, 4, 50]
    done = run("pulse", ring, "--state-levels", "0,1", "--seek-duration", "2", "--aberrations", "--cycles",
               "--transitions")
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    units = {line.split()[0]: line.split()[2:] for line in lines[1:26]}
    assert units["rise_overshoot"] == ["%"] and units["fall_settling_time"] == ["t"]
    assert units["frequency"] == ["1/t"] and units["positive_pulse_count"] == []
    assert lines[27].split()[-7:] == ["preshoot", "(%)", "overshoot", "(%)", "undershoot", "(%)", "settling_time"]


def test_help_names_the_readouts_and_the_python_drawing():
    done = run("pulse", "--help")
    assert done.returncode == 0
    for word in ["--aberrations", "--cycles", "--plot", "rise_overshoot", "positive_duty_cycle", "Python",
                 "matplotlib"]:
        assert word in done.stdout, word


# The tool's Python part: the build tree's package beside the tool, absent
# from builds without the Python module.
PYTHON_PART = any((pathlib.Path(CLI).resolve().parent.parent / "python" / "quillet").glob("_core*"))


@pytest.mark.skipif(not PYTHON_PART, reason="built without the Python module")
def test_plot_draws_the_measured_record(tmp_path):
    picture = tmp_path / "pulse.png"
    example = f"{EXAMPLES}/pulse.csv"
    text = run("pulse", example, "--aberrations", "--cycles", "--seek-duration", "60e-9", "--plot", picture)
    assert text.returncode == 0, text.stderr
    assert picture.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n" and picture.stat().st_size > 10000
    # The drawing leaves the readouts as they are without it.
    assert text.stdout == run("pulse", example, "--aberrations", "--cycles", "--seek-duration", "60e-9").stdout
    # Options and names that begin with '-' reach the drawing as they are.
    dashed = tmp_path / "-dashed.png"
    done = run("pulse", example, "--x-lim=-inf,3e-7", "--plot=-dashed.png", cwd=tmp_path)
    assert done.returncode == 0 and dashed.stat().st_size > 10000, done.stderr
    done = run("pulse", example, "--plot", tmp_path / "missing" / "pulse.png")
    assert done.returncode == 1 and "--plot" in done.stderr
