"""`quillet batch`: usage errors, files that fail and results that cannot be
written, each told on stderr with the name the user typed, and an exit
status that says what went wrong; the table is written in every case."""

import contextlib
import json
import socket
import subprocess

import numpy as np
import pytest
import soundfile

from conftest import CLI, needs_python_package

pytestmark = needs_python_package

# A square wave of 200 instants: 3 rising and 4 falling transitions.
WAVE = "t,x\n" + "".join(f"{k * 1e-3!r},{float(k % 50 < 25)!r}\n" for k in range(200))


@pytest.fixture
def folder(tmp_path):
    """Files of the cases: good ones, one without samples, one without
    instants (thd needs a rate for it)."""
    for name in ("good1.csv", "good2.csv"):
        (tmp_path / name).write_text(WAVE)
    (tmp_path / "empty.csv").write_text("t,x\n")
    (tmp_path / "samples.csv").write_text("".join(f"{float(k % 8)!r}\n" for k in range(64)))
    soundfile.write(tmp_path / "whole.wav", np.zeros(4800), 48000, subtype="PCM_16")
    (tmp_path / "cut.wav").write_bytes((tmp_path / "whole.wav").read_bytes()[:1000])
    return tmp_path


def batch(folder, *args, stdout=subprocess.PIPE):
    return subprocess.run([CLI, "batch", *args, "--workers", "1", "--no-progress"], cwd=folder, stdout=stdout,
                          stderr=subprocess.PIPE, text=True, timeout=120)


@pytest.mark.parametrize("args, status, words", [
    (["statistics", "good1.csv", "good2.csv"], 0, None),
    (["statistics", "nomatch/*.csv"], 2, "error: no file matches 'nomatch/*.csv'"),  # was a traceback
    (["statistics", "good*.csv", "nomatch/*.csv"], 2, "error: no file matches 'nomatch/*.csv'"),
    (["statistics", "good1.csv", "missing.csv"], 2,
     "quillet batch: 1 of 2 files failed: 1 could not be read\n  missing.csv: FileNotFoundError: "),
    (["statistics", "empty.csv", "good1.csv"], 2, "1 of 2 files failed: 1 could not be read\n  empty.csv: ValueError: "),
    (["thd", "samples.csv", "good1.csv"], 1,
     "1 of 2 files failed: 1 could not be measured\n  samples.csv: ValueError: rate is needed"),
    (["thd", "samples.csv", "missing.csv"], 2, "2 of 2 files failed: 1 could not be read, 1 could not be measured"),
    (["statistics", "good1.csv", "missing.csv", "--allow-failures"], 0, "1 of 2 files failed: 1 could not be read"),
    (["statistics", "good1.csv", *[f"missing{k}.csv" for k in range(7)]], 2,
     "  missing4.csv: FileNotFoundError: [Errno 2] No such file or directory: 'missing4.csv'\n"
     "  ... and 2 more (the error column tells each)"),
    # An option its rule refuses is a usage error before any file is read.
    (["find_peaks", "good1.csv", "--min-distance", "-1"], 2, "error: --min-distance must be at least 0, not -1"),
    (["find_peaks", "good1.csv", "--sort", "up"], 2, "error: --sort must be one of 'location', 'descend', not 'up'"),
    (["find_peaks", "good1.csv", "--n-peaks", "2.5"], 2, "error: --n-peaks must be a whole number, not 2.5"),
    (["find_peaks", "good1.csv", "--width", "3,x"], 2, "argument --width: '3,x' is not a number or a range MIN,MAX"),
    (["find_peaks", "good1.csv", "--prominence", "1", "--wlen", "1"], 2,
     "error: --wlen must be a finite number greater than 1, not 1"),
    (["pulse", "good1.csv", "--dt", "-1"], 2, "error: --dt must be a positive finite number, not -1"),
    (["thd", "good1.csv", "--rate", "-5"], 2, "error: --rate must be a positive finite number, not -5"),
    (["statistics", "good1.csv", "--out", "/sys/results.csv"], 1,
     "quillet batch: cannot write the results to --out '/sys/results.csv': "),
    (["statistics", "good1.csv", ">/dev/full"], 1,
     "quillet batch: cannot write the results to standard output: No space left on device"),
    (["statistics", "missing.csv", ">/dev/full"], 2, "cannot write the results to standard output"),
    (["statistics", "cut.wav"], 2,
     "cut.wav: ValueError: cut.wav: the header says 4800 frames but the file holds 478; --allow-truncated reads them"),
    (["statistics", "cut.wav", "whole.wav", "--allow-truncated"], 0,
     "quillet batch: warning: 1 of 2 files were read in part\n  cut.wav: 478 of the 4800 frames"),
])
def test_exit_status_and_what_stderr_tells(folder, args, status, words):
    if args[-1] == ">/dev/full":
        with open("/dev/full", "w") as full:
            done = batch(folder, *args[:-1], stdout=full)
    else:
        done = batch(folder, *args)
    assert done.returncode == status, done.stderr
    if words is None:
        assert done.stderr == ""
    else:
        assert words in done.stderr
    assert "Traceback" not in done.stderr


def test_summary_of_pulse_files(folder):
    done = batch(folder, "pulse", "good1.csv", "good2.csv", "--state-levels", "0", "1", "--cycles", "--summary")
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0] == "readout,count,mean,std,min,max"
    period = next(line for line in lines if line.startswith("period,")).split(",")
    assert period[1] == "6" and float(period[2]) == pytest.approx(0.05, rel=1e-12)  # 3 periods a file
    done = batch(folder, "statistics", "good1.csv", "--summary")
    assert done.returncode == 2 and "--summary: statistics gives no statistics to combine" in done.stderr


@pytest.mark.parametrize("out", ["results.csv", "results.json"])
def test_the_table_is_written_when_files_fail(folder, out):
    done = batch(folder, "pulse", "good1.csv", "missing.csv", "--out", out)
    assert done.returncode == 2, done.stderr
    text = (folder / out).read_text()
    if out.endswith(".csv"):
        header, good, missing = [line.split(",") for line in text.splitlines()[:3]]
        assert [good[header.index(c)] for c in ("rising_count", "falling_count")] == ["3", "4"]  # not 3.0
        assert [missing[header.index(c)] for c in ("rising_count", "falling_count")] == ["", ""]
    else:
        good, missing = [json.loads(line) for line in text.splitlines()]
        assert (good["rising_count"], good["falling_count"], missing["rising_count"]) == (3, 4, None)
        assert isinstance(good["rising_count"], int)


# samples.csv rises from 0 to 7 and falls back at once, 8 times: 7 peaks
# (the last sample is none) of prominence 7 and, at half of it, width 4.
@pytest.mark.parametrize("flags, peaks, properties", [
    ([], 7, {}),
    (["--prominence", "7"], 7, {"prominences": 7.0, "left_bases": None}),
    (["--prominence", ",6.5"], 0, {"prominences": None}),
    (["--prominence", ",", "--wlen", "5"], 7, {"prominences": 2.0}),
    (["--width", "4,"], 7, {"widths": 4.0, "prominences": 7.0}),
    (["--width", "3,4", "--rel-height", "1"], 0, {"widths": None, "prominences": None}),
    (["--plateau-size", "1,1"], 7, {"plateau_sizes": 1}),
])
def test_find_peaks_filters_as_quillet_peaks_reads_them(folder, flags, peaks, properties):
    done = batch(folder, "find_peaks", "samples.csv", *flags, "--out", "results.json")
    assert done.returncode == 0, done.stderr
    row = json.loads((folder / "results.json").read_text())
    assert len(row["indices"]) == peaks
    for name, value in properties.items():
        assert name in row and (value is None or row[name] == [value] * peaks)
    assert not {"prominences", "widths", "plateau_sizes"} - set(properties) & set(row)


@pytest.mark.parametrize("flags, lines", [([], False), (["--lines"], True)])
def test_a_lines_column_only_with_lines(folder, flags, lines):
    done = batch(folder, "pulse", "good1.csv", *flags)
    assert done.returncode == 0, done.stderr
    assert ("lines" in done.stdout.splitlines()[0].split(",")) == lines


def test_nothing_on_stderr_while_another_cluster_holds_the_dashboard_port(folder):
    """The scheduler's HTTP server warned on stderr that port 8787 was in
    use (by another dask cluster, or a notebook's)."""
    with socket.socket() as holder:
        with contextlib.suppress(OSError):  # already held by another program
            holder.bind(("", 8787))
            holder.listen()
        done = batch(folder, "statistics", "good1.csv")
    assert (done.returncode, done.stderr) == (0, "")


@pytest.mark.parametrize("flag", ["--help", "-h"])
def test_help_lists_the_options_of_a_batch(flag):
    """The tool's own help of the subcommand took --help, which listed no
    option of a batch."""
    done = subprocess.run([CLI, "batch", flag], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    assert "usage: quillet batch" in done.stdout and "--allow-failures" in done.stdout
    # Each option of a measurement with its help line and default (a % in a
    # help line once failed the help).
    words = " ".join(done.stdout.split())
    assert "--tolerance NUMBER Half-width of each state band, % of the amplitude (default 2)" in words
    assert ("--window WORD Window of the spectrum of samples, in its periodic form (default flattop for thd, imd; "
            "hann for chanpower, obw, acpr)") in words
