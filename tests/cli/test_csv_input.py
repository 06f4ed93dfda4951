"""Input files on the command line: every table of the shared set of
instrument exports gives its columns of samples by number and by name,
standard input as a file; audio files give time and channels; every faulty
file is refused with its name and line, exit status 2."""

import math

import numpy as np
import pytest
import soundfile

from conftest import number, run, run_json
from instrument_files import FAULTS, TABLES


def flags(options):
    return [word for key, value in options.items() for word in (f"--{key.replace('_', '-')}", str(value))]


def expected_stats(y, x):
    finite = [v for v in y if not math.isnan(v)]
    return {"y_max": max(finite), "y_min": min(finite), "x_at_max": x[y.index(max(finite))],
            "x_at_min": x[y.index(min(finite))], "mean": sum(y) / len(y)}


def same(value, wanted):
    return (math.isnan(value) and math.isnan(wanted)) or value == wanted


@pytest.fixture
def write(tmp_path):
    def write(data, name="data.csv"):
        path = tmp_path / name
        path.write_bytes(data)
        return str(path)
    return write


@pytest.mark.parametrize("table", TABLES, ids=[t.name for t in TABLES])
def test_instrument_exports_give_their_columns(write, table):
    path = write(table.text)
    x = table.columns[0]
    same_column = run("stats", path, "--x", table.positions[0] + 1, "--y", table.positions[0] + 1, *flags(table.options))
    assert same_column.returncode == 2 and "--x and --y name the same column" in same_column.stderr
    for position, name, y in zip(table.positions[1:], table.names[1:], table.columns[1:]):
        by_number = run_json("stats", path, "--x", table.positions[0] + 1, "--y", position + 1, *flags(table.options))
        for key, wanted in expected_stats(list(y), list(x)).items():
            assert same(number(by_number[key]), wanted), (key, by_number)
        if name and table.names.count(name) == 1:
            assert run_json("stats", path, "--x", table.positions[0] + 1, "--y", name, *flags(table.options)) == by_number
        elif name:
            done = run("stats", path, "--y", name, *flags(table.options))
            assert done.returncode == 2
            assert f"columns 2 and 3 are both named '{name}'; choose one by its number" in done.stderr


def test_default_columns_are_the_first_two_columns_of_samples(write):
    beside = next(t for t in TABLES if "beside" in t.name)
    out = run_json("stats", write(beside.text))
    assert out["y_max"] == max(beside.columns[1]) and out["x_at_max"] == 2e-09
    done = run("stats", write(beside.text), "--y", "2")
    assert done.returncode == 2 and "no column '2' (columns of samples: 4, 5)" in done.stderr


def test_standard_input_reads_like_the_file(write):
    table = TABLES[0]
    assert run_json("stats", "-", stdin=table.text.decode()) == run_json("stats", write(table.text))
    out = run_json("call", "Statistics", "@-:TIME", "@-:CH1", stdin=table.text.decode())
    assert out["results"][0]["data"][0] == 1.01


@pytest.mark.parametrize("text, options, y_max", [
    ("0,5\n1,5\n", [], 5),                                   # two columns, 0 and 5, 1 and 5
    ("0,5\n1,5\n", ["--decimal", ","], 1.5),                 # one column
    ("a;b\n1,5;2\n", ["--delimiter", ";", "--decimal", "."], None),
    ("1 2\n3 4\n", ["--delimiter", "blanks"], 4),
    ("1\t2\n3\t4\n", ["--delimiter", "tab"], 4),
])
def test_delimiter_and_decimal_options(write, text, options, y_max):
    done = run("stats", write(text.encode()), *options, "--json")
    if y_max is None:
        assert done.returncode == 2 and ":2: column 1 (a): '1,5' is not a number" in done.stderr
    else:
        assert done.returncode == 0, done.stderr
        assert '"y_max":' + repr(float(y_max)) in done.stdout


@pytest.mark.parametrize("options, words", [
    (["--delimiter", "x"], "--delimiter x: must be ',', ';', tab or blanks"),
    (["--decimal", ";"], "--decimal: ; not in {.,,}"),
    (["--skip-rows", "-1"], "--skip-rows must be at least 0, not -1"),
    (["--skip-rows", "1.5"], "--skip-rows: '1.5' is not a whole number"),
    (["--channel", "0"], "--channel: '0' is not a whole number of at least 1"),
    (["--channel", "1"], "is a text file; --channel chooses a channel of an audio file"),
])
def test_bad_reading_options_are_usage_errors(write, options, words):
    done = run("stats", write(b"1\n2\n"), *options)
    assert done.returncode == 2 and words in done.stderr


@pytest.mark.parametrize("fault", FAULTS, ids=range(len(FAULTS)))
def test_faulty_files_are_refused_with_file_and_line(write, fault):
    path = write(fault.text)
    done = run("stats", path, *[f"--{name.replace('_', '-')}={value}" for name, value in fault.options.items()])
    assert done.returncode == 2
    assert done.stderr.startswith(f"quillet: {path}{fault.words}"), done.stderr
    assert done.stdout == ""


def test_missing_file():
    done = run("stats", "/no/such/file.csv")
    assert done.returncode == 2 and "/no/such/file.csv: cannot open: No such file or directory" in done.stderr


@pytest.mark.parametrize("name, subtype", [("tone.wav", "PCM_16"), ("tone.flac", "PCM_24"), ("tone.aiff", "FLOAT")])
def test_audio_files_give_time_and_channels(tmp_path, name, subtype):
    rate = 8000
    frames = np.column_stack([np.sin(np.arange(80) * 0.3) * 0.5, np.linspace(-0.25, 0.25, 80)])
    path = str(tmp_path / name)
    soundfile.write(path, frames, rate, subtype=subtype)
    first = run_json("stats", path)
    k = int(np.argmax(soundfile.read(path)[0][:, 0]))
    assert first["x_at_max"] == k / rate
    assert math.isclose(first["y_max"], frames[:, 0].max(), abs_tol=1e-4)
    second = run_json("stats", path, "--channel", "2")
    assert math.isclose(second["y_max"], 0.25, abs_tol=1e-4) and second["x_at_max"] == 79 / rate
    assert run_json("stats", path, "--y", "3") == second
    done = run("stats", path, "--channel", "3")
    assert done.returncode == 2 and "--channel 3: " + path + " has channels 1 to 2" in done.stderr
