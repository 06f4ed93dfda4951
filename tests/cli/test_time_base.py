"""The time base of an instrument's export on the command line: a stated
sample rate or interval, a sequence column beside Start and Increment and a
time column in ms measure in seconds, bit for bit as the same samples written
in seconds; --dt and --rate win over what the file states; the text output
says the time base on stderr in one line (JSON leaves it out); `call` keeps
the file's values as written."""

import os
import threading

import pytest

from conftest import run, run_json
from instrument_files import TABLES
from records import csv_text, tones

# A square wave, five samples low, five high.
SQUARE = [3.3 if (k // 5) % 2 else 0.0 for k in range(100)]
# One slow edge.
EDGE = [min(1.0, max(0.0, (k - 40) / 8)) for k in range(100)]
START, INCREMENT = -2.5e-08, 1e-09


def rows(*columns):
    return "".join(",".join(repr(c[k]) for c in columns) + "\n" for k in range(len(columns[0])))


def logic_export(samples):
    return "; Logic analyser export\n; Samplerate: 1 MHz\n; Channels: 1\nA0\nV DC\n" + rows(samples)


def sequence_export(samples):
    return (f"X,CH1,Start,Increment,\nSequence,Volt,{START!r},{INCREMENT!r}\n" +
            "".join(f"{k},{x!r},\n" for k, x in enumerate(samples)))


def ms_export(samples):
    return "Time,CH1\n(ms),(V)\n" + rows([k / 100 for k in range(len(samples))], samples)


# (name, the export, the same samples as the tool read them before, with the
# options that gave their time base then, and the time base line of pulse)
EXPORTS = [
    ("rate in a comment", logic_export(SQUARE), csv_text(SQUARE), ["--dt", "1e-06"],
     "# time base: 1 µs per sample (from 'Samplerate: 1 MHz')"),
    ("sequence beside Start and Increment", sequence_export(EDGE),
     "t,x\n" + rows([START + k * INCREMENT for k in range(len(EDGE))], EDGE), [],
     "# time base: 1 ns per sample from -25 ns (from 'Increment: 1e-09, Start: -2.5e-08'), column 1 (X) read as "
     "its sequence"),
    ("time column in ms", ms_export(EDGE), "t,x\n" + rows([k / 100 / 1e3 for k in range(len(EDGE))], EDGE), [],
     "# time base: column 1 (Time), read in seconds from ms"),
]


@pytest.mark.parametrize("name, export, plain, options, line", EXPORTS, ids=[e[0] for e in EXPORTS])
def test_exports_measure_in_seconds(csv, name, export, plain, options, line):
    wanted = run_json("pulse", csv(plain), "--cycles", *options)
    assert run_json("pulse", csv(export), "--cycles") == wanted
    done = run("pulse", csv(export), "--cycles")
    assert done.returncode == 0 and done.stderr == line + "\n"


# (file, subcommand and options, the time base line)
LINES = [
    (logic_export(SQUARE), ["pulse", "--dt", "2e-06"], "2 µs per sample (from --dt)"),
    (sequence_export(EDGE), ["pulse", "--dt", "5e-10"], "500 ps per sample (from --dt)"),
    (csv_text(SQUARE), ["pulse"], "none: t counts samples (--dt gives the sample interval in seconds)"),
    ("t,x\n0,0\n1,1\n2,1\n", ["pulse"], "column 1 (t), as the file writes it"),
    (logic_export(SQUARE), ["stats"], "x is the sample index times 1 µs per sample (from 'Samplerate: 1 MHz')"),
    (ms_export(EDGE), ["peaks"], "x is column 1 (Time), read in seconds from ms"),
    (ms_export(EDGE), ["stats", "--x", "2"], "x is column 2 (CH1), as the file writes it"),
    (csv_text(SQUARE), ["stats"], "none: x is the sample index (--x names a column of instants)"),
    (logic_export(SQUARE), ["thd"], "1 µs per sample (from 'Samplerate: 1 MHz')"),
    (logic_export(SQUARE), ["thd", "--rate", "500000"], "2 µs per sample (from --rate)"),
    # in the digits of the other text, rounded once
    (logic_export(SQUARE), ["pulse", "--dt", "9.999999e-07"], "1 µs per sample (from --dt)"),
    (logic_export(SQUARE), ["pulse", "--dt", "3.3333333e-07", "--digits", "3"], "333 ns per sample (from --dt)"),
    (logic_export(SQUARE), ["pulse", "--dt", "3.3333333e-07", "--exact"], "333.33333 ns per sample (from --dt)"),
    (logic_export(SQUARE), ["pulse", "--dt", "2e-13"], "200 fs per sample (from --dt)"),
]


@pytest.mark.parametrize("text, args, line", LINES, ids=[" ".join(a) for _, a, _ in LINES])
def test_the_text_output_says_the_time_base_in_one_line(csv, text, args, line):
    path = csv(text)
    done = run(args[0], path, *args[1:])
    assert done.returncode == 0 and done.stderr == f"# time base: {line}\n"
    done = run(args[0], path, *args[1:], "--json")
    assert done.returncode == 0 and done.stderr == ""


def test_given_options_win_over_the_file(csv):
    plain = csv(csv_text(SQUARE))
    stated = csv(logic_export(SQUARE))
    assert run_json("pulse", stated, "--cycles", "--dt", "2e-06") == run_json("pulse", plain, "--cycles", "--dt", "2e-06")
    assert run_json("thd", stated, "--rate", "500000") == run_json("thd", plain, "--samples", "--rate", "500000")
    assert run_json("thd", stated) == run_json("thd", plain, "--samples", "--rate", "1e6")


def test_a_stated_interval_scales_the_sample_index(csv):
    stats = run_json("stats", csv(logic_export(SQUARE)))
    assert stats["x_at_max"] == 5 * 1e-06 and stats["x_at_min"] == 0
    peaks = run_json("peaks", csv(logic_export(tones(40, 8, [(1.0, 1)]))))
    assert peaks["indices"] == [8, 16, 24, 32] and peaks["x"] == [k * 1e-06 for k in peaks["indices"]]


def test_dt_beside_a_written_t_column_is_refused(csv):
    done = run("pulse", csv(ms_export(EDGE)), "--dt", "1e-06")
    assert done.returncode == 2 and "--dt: the file has a t column already" in done.stderr


def test_call_takes_the_values_as_written(csv):
    path = csv(ms_export(EDGE))
    out = run_json("call", "Statistics", f"@{path}:Time", f"@{path}:CH1")
    assert out["results"][2]["data"] == [0.48]  # x at the maximum, in ms as written
    done = run("call", "Statistics", f"@{path}:Time", f"@{path}:CH1")
    assert done.returncode == 0 and done.stderr == ""


SHOWN = {1e-06: "1 µs", 2e-09: "2 ns", 1e-09: "1 ns", 5e-10: "500 ps", 0.5: "500 ms"}


@pytest.mark.parametrize("table", [t for t in TABLES if t.time_base.interval], ids=lambda t: t.name)
def test_shared_exports_with_a_stated_interval(tmp_path, table):
    path = tmp_path / "export.csv"
    path.write_bytes(table.text)
    done = run("stats", path)
    assert done.returncode == 0
    base = table.time_base
    if base.column is None:
        assert done.stderr == f"# time base: x is the sample index times {SHOWN[base.interval]} per sample " \
                              f"(from '{base.statement}')\n"
    else:
        assert done.stderr.startswith("# time base: x is ") and "column" in done.stderr


def test_dt_on_a_named_pipe_reads_it_once(tmp_path):
    # A pipe cannot be read again: a second open waits for a writer that never comes.
    fifo = tmp_path / "samples"
    os.mkfifo(fifo)
    writer = threading.Thread(target=lambda: fifo.write_text("0\n3\n1\n"))
    writer.start()
    stats = run_json("stats", fifo, "--dt", "0.5")
    writer.join()
    assert stats["x_at_max"] == 0.5 and stats["x_at_min"] == 0
