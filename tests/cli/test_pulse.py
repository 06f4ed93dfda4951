"""quillet pulse: readouts with names and units from CSV (plain, scope and
logic-analyser exports) and WAV files, one row per transition."""

import math
import struct
import wave

from conftest import number, run, run_json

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
    assert rows["rise_time"] == ["0.7999999999999998", "t"]
    assert rows["fall_slew_rate"] == ["-0.9999999999999992", "x/t"]
    assert rows["rising_count"] == ["1"]
    table = lines[11:]
    assert table[0].split() == ["index", "direction", "lower_cross_time", "mid_cross_time", "upper_cross_time",
                                "duration", "slew_rate"]
    assert table[1].split()[:5] == ["0", "rising", "1.1", "1.5", "1.9"]
    assert table[2].split()[:5] == ["1", "falling", "4.9", "4.5", "4.1"]


def test_scope_export_with_settings_before_the_data(csv):
    text = ("Model,XY-1000\nRecord Length,7\nSample Interval,1e-09\nTrigger Point,0\n\n"
            "TIME,CH1\n" + "".join(f"{i}e-9,{v}\n" for i, v in enumerate([0, 0, 1, 1, 1, 0, 0])))
    out = run_json("pulse", csv(text), "--state-levels", "0,1", "--transitions")
    assert out["rising_count"] == 1
    mid = [row["mid_cross_time"] for row in out["transitions"]]
    assert math.isclose(mid[0], 1.5e-9, rel_tol=1e-12) and math.isclose(mid[1], 4.5e-9, rel_tol=1e-12)
    assert run_json("pulse", csv(text), "--x", "CH1", "--t", "TIME", "--state-levels", "0,1") == \
        run_json("pulse", csv(text), "--state-levels", "0,1")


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
    done = run("pulse", csv("0\n0\nnan\n1\n1\n"), "--state-levels", "0,1")
    assert done.returncode == 1 and "subAssignMismatch" in done.stderr
    assert run("pulse", csv("t,x\n0,0\n"), "--dt", "1").returncode == 2
