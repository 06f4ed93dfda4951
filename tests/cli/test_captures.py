"""Binary captures on the command line: every command that reads a file gives the results of the CSV
of the same samples; the options of raw dumps and HDF5 datasets; containers refused by what they are."""

import json
import math
import subprocess

import numpy as np
import pytest

from captures import sigrok_metadata, write_hdf5, write_sigrok
from conftest import CLI, number, run, run_json, read_units
from records import pcm16, tones, write_wav

RATE = 1e6


def pulse_train():
    """Three 0 V / 3.3 V pulses of 20 samples every 50, with a two-sample edge."""
    y = np.zeros(160)
    for start in (20, 70, 120):
        y[start:start + 20] = 3.3
        y[start - 1] = y[start + 20] = 1.65
    return y


def csv_of(tmp_path, t, y):
    path = tmp_path / "same.csv"
    path.write_text("t,y\n" + "".join(f"{float(a)!r},{float(b)!r}\n" for a, b in zip(t, y)))
    return path


def capture_files(tmp_path, y):
    """The float32 samples y as a sigrok session (1 MHz), an HDF5 file (dt 1 us), an .npy and an
    int16 raw dump (both at --rate 1e6): each with the arguments that read it, and the time and
    samples it holds, to write as CSV."""
    y = y.astype("<f4")
    by_rate, by_interval = np.arange(y.size) / RATE, np.arange(y.size) * (1 / RATE)
    write_sigrok(tmp_path / "a.sr", sigrok_metadata("1 MHz", {}, {1: "A0"}), analog={1: y})
    write_hdf5(tmp_path / "a.h5", {"/ch1": y}, {"/ch1": {"dt": 1 / RATE}})
    np.save(tmp_path / "a.npy", y)
    stored = np.round(y * 1000).astype(">i2")
    (tmp_path / "a.bin").write_bytes(b"\0" * 16 + stored.tobytes())
    return [
        ([tmp_path / "a.sr"], by_rate, y),
        ([tmp_path / "a.h5"], by_interval, y),
        ([tmp_path / "a.npy", "--rate", "1e6"], by_rate, y),
        ([tmp_path / "a.bin", "--format", "int16", "--endian", "big", "--header-bytes", "16", "--scale", "0.001",
          "--rate", "1e6"], by_rate, stored * 0.001),
    ]


CASES = {"ids": ["sigrok", "hdf5", "npy", "raw"], "argvalues": range(4)}


@pytest.mark.parametrize("case", **CASES)
@pytest.mark.parametrize("command", [["stats"], ["peaks", "--min-height", "1"]])
def test_line_commands_read_captures_as_the_csv_of_their_samples(tmp_path, case, command):
    args, t, y = capture_files(tmp_path, pulse_train())[case]
    assert run_json(*command, *args) == run_json(*command, csv_of(tmp_path, t, y))


@pytest.mark.parametrize("case", **CASES)
@pytest.mark.parametrize("command", [
    ["stats", "--y", "1"], ["stats", "--x", "1"], ["stats", "--x", "2", "--y", "1"], ["peaks", "--y", "1"],
    ["peaks", "--min-height", "1", "--x", "1"], ["pulse", "--t", "1"], ["pulse", "--x", "1", "--y", "2"],
    ["skew", "--y", "1", "--y", "2", "--state-levels", "0,3.3"]])
def test_a_capture_s_time_column_named_holds_its_instants(tmp_path, case, command):
    """The measurements leave a capture's time column unbuilt; named, it holds the CSV's t column."""
    args, t, y = capture_files(tmp_path, pulse_train())[case]
    assert run_json(*command, *args) == run_json(*command, csv_of(tmp_path, t, y))


@pytest.mark.parametrize("command", [
    ["stats"], ["stats", "--y", "1"], ["peaks", "--min-height", "0.5"], ["peaks", "--min-height", "0.5", "--x", "1"],
    ["pulse", "--t", "1"]])
def test_a_wav_s_time_column_holds_the_instants_of_its_rate(tmp_path, command):
    """An audio file's time column is left unbuilt as a capture's is; its instants are k / rate."""
    x = pcm16(pulse_train() / 4)
    wav = write_wav(tmp_path / "a.wav", x, 48000)
    assert run_json(*command, wav) == run_json(*command, csv_of(tmp_path, np.arange(len(x)) / 48000, x))


@pytest.mark.parametrize("case", ids=CASES["ids"] + ["wav"], argvalues=range(5))
def test_skew_takes_a_capture_s_time_column_after_its_channel(tmp_path, case):
    """The time column as the second channel, taken after the first channel has left the file (a
    WAV's columns count from its time column)."""
    x = pcm16(pulse_train() / 4)
    wav = ([write_wav(tmp_path / "a.wav", x, 48000)], np.arange(len(x)) / 48000, np.array(x))
    args, t, y = (capture_files(tmp_path, pulse_train()) + [wav])[case]
    command = ["skew", "--y", "2", "--y", "1", "--state-levels", f"0,{float(max(y))!r}"]
    captured, same = run_json(*command, *args), run_json(*command, csv_of(tmp_path, t, y))
    assert captured["count"] == same["count"] == 0
    assert captured["period"] == pytest.approx(same["period"], rel=1e-12)


@pytest.mark.parametrize("case", **CASES)
@pytest.mark.parametrize("command", [["pulse"], ["jitter"]])
def test_two_level_commands_read_captures_at_their_rate(tmp_path, case, command):
    """A capture's time base is a sample interval, as an audio file's rate is: the readouts are those
    of its column of samples at --dt, and within rounding those of the CSV with a t column."""
    args, t, y = capture_files(tmp_path, pulse_train())[case]
    column = tmp_path / "column.csv"
    column.write_text("".join(f"{float(v)!r}\n" for v in y))
    captured = run_json(*command, *args)
    assert captured == run_json(*command, column, "--dt", "1e-6")
    if command == ["pulse"]:
        assert captured == pytest.approx(run_json("pulse", csv_of(tmp_path, t, y)), rel=1e-12)
        assert captured["rising_count"] == 3 and captured["rise_time"] == pytest.approx(1.584e-6)


@pytest.mark.parametrize("args, said", [
    (["a.sr"], "1 \u00b5s per sample (from the session's samplerate 1 MHz)"),
    (["a.h5"], "1 \u00b5s per sample (from the attribute dt of /ch1)"),
    (["a.npy", "--rate", "1e6"], "1 \u00b5s per sample (from --rate)"),
    (["a.sr", "--dt", "2e-6"], "2 \u00b5s per sample (from --dt)"),
])
def test_pulse_says_the_time_base_of_a_capture(tmp_path, args, said):
    capture_files(tmp_path, pulse_train())
    done = run("pulse", tmp_path / args[0], *args[1:])
    assert done.returncode == 0, done.stderr
    assert done.stderr == "# time base: " + said + "\n"


def test_spectrum_commands_take_the_rate_of_a_capture(tmp_path):
    t = np.arange(4096) / RATE
    y = np.sin(2 * np.pi * 50e3 * t) + 0.01 * np.sin(2 * np.pi * 100e3 * t)
    write_sigrok(tmp_path / "a.sr", sigrok_metadata("1 MHz", {}, {1: "A0"}), analog={1: y})
    csv = csv_of(tmp_path, t, y.astype("<f4"))
    assert run_json("thd", tmp_path / "a.sr") == run_json("thd", csv, "--samples", "--y", "2", "--rate", "1e6")


def test_a_raw_dump_read_at_full_scale_1_gives_dbfs_as_its_wav_does(tmp_path):
    x = pcm16(tones(4800, 48000, [(0.5, 1000), (0.01, 3000)]))
    (tmp_path / "a.bin").write_bytes(np.round(np.asarray(x) * 32768).astype("<i2").tobytes())
    wav = run_json("thd", write_wav(tmp_path / "a.wav", x, 48000))
    dump = ["thd", tmp_path / "a.bin", "--format", "int16", "--samples", "--rate", "48000"]
    assert run_json(*dump, "--scale", str(2.0 ** -15)) == wav
    assert math.isnan(number(run_json(*dump)["fundamental_dbfs"]))


def test_channel_of_an_interleaved_dump_and_a_two_column_npy(tmp_path):
    frames = np.array([[1, 10], [5, 20], [3, 30]], "<i2")
    (tmp_path / "a.bin").write_bytes(frames.tobytes())
    second = run_json("stats", tmp_path / "a.bin", "--format", "int16", "--interleaved", "2", "--channel", "2")
    assert second["y_max"] == 30 and second["x_at_max"] == 2
    np.save(tmp_path / "a.npy", frames)
    assert run_json("stats", tmp_path / "a.npy", "--channel", "2") == second
    first = run_json("stats", tmp_path / "a.npy", "--channel", "1", "--dt", "0.5")
    assert first["y_max"] == 5 and first["x_at_max"] == 0.5
    done = run("stats", tmp_path / "a.npy", "--channel", "3")
    assert done.returncode == 2 and f"--channel 3: {tmp_path / 'a.npy'} has channels 1 to 2" in done.stderr


def test_hdf5_dataset_by_path(tmp_path):
    path = write_hdf5(tmp_path / "a.h5", {"/ch1": np.arange(4.0), "/ch2": np.arange(4.0) * -1})
    assert run_json("stats", path, "--dataset", "/ch2")["y_min"] == -3
    done = run("stats", path)
    assert done.returncode == 2
    assert done.stderr == f"quillet: --dataset must name one of the numeric datasets of {path}: /ch1, /ch2\n"


def test_a_capture_on_standard_input(tmp_path):
    np.save(tmp_path / "a.npy", np.array([3.0, 1.0, 2.0]))
    done = subprocess.run([CLI, "stats", "-", "--json"], input=(tmp_path / "a.npy").read_bytes(),
                          capture_output=True, timeout=60)
    assert done.returncode == 0, done.stderr
    assert json.loads(done.stdout) == read_units("stats", tmp_path / "a.npy")


def test_call_reads_a_capture_column(tmp_path):
    np.save(tmp_path / "a.npy", np.array([3.0, 1.0, 2.0]))
    done = run("call", "Statistics", f"@{tmp_path / 'a.npy'}", f"@{tmp_path / 'a.npy'}", "--json")
    assert done.returncode == 0, done.stderr
    assert '"data":[3.0]' in done.stdout.replace(" ", "")
    (tmp_path / "a.bin").write_bytes(np.array([2, 9, 4], ">i2").tobytes())
    done = run("call", "Statistics", f"@{tmp_path / 'a.bin'}", f"@{tmp_path / 'a.bin'}", "--format", "int16",
               "--endian", "big", "--json")
    assert done.returncode == 0, done.stderr
    assert '"data":[9.0]' in done.stdout.replace(" ", "")


@pytest.mark.parametrize("args, words", [
    (["--endian", "big"], "--endian must describe a raw sample dump"),
    (["--format", "int12"], "--format: int12 not in"),
    (["--format", "int16", "--interleaved", "0"], "--interleaved must be at least 1"),
    (["--dt", "-1"], "--dt must be a positive finite number"),
])
def test_bad_capture_options_are_usage_errors(tmp_path, args, words):
    np.save(tmp_path / "a.npy", np.arange(3.0))
    done = run("stats", tmp_path / "a.npy", *args)
    assert done.returncode == 2 and words in done.stderr, done.stderr


def test_a_sigrok_session_is_no_longer_read_as_text(tmp_path):
    import zipfile
    with zipfile.ZipFile(tmp_path / "a.sr", "w") as archive:
        archive.writestr("data.txt", "1,2\n")
    done = run("stats", tmp_path / "a.sr")
    assert done.returncode == 2
    assert "a ZIP archive that is no sigrok session (.sr) or NumPy .npz; it holds data.txt" in done.stderr
