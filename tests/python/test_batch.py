"""quillet.batch on a real cluster: a scheduler and two worker processes on
127.0.0.1, started here with Debian's `dask` command, give the table of a
serial loop, bit for bit and in order, also when a worker dies mid-batch."""

import contextlib
import dataclasses
import decimal
import errno
import functools
import inspect
import json
import math
import os
import signal
import socket
import subprocess
import sys
import threading
import time
import warnings

import numpy as np
import pandas as pd
import pytest

import quillet
import quillet.batch as batch

DASK = "/usr/bin/dask"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@pytest.fixture(scope="module")
def cluster(tmp_path_factory):
    """The address of a scheduler with two single-threaded workers, which
    keep their files in a temporary folder of the test's."""
    port = free_port()
    files = str(tmp_path_factory.mktemp("workers"))
    address = f"tcp://127.0.0.1:{port}"
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, start_new_session=True)
    processes = [subprocess.Popen([DASK, "scheduler", "--host", "127.0.0.1", "--port", str(port),
                                   "--no-dashboard"], **quiet)]
    for _ in range(2):
        processes.append(subprocess.Popen([DASK, "worker", address, "--nthreads", "1", "--no-dashboard",
                                           "--host", "127.0.0.1", "--local-directory", files], **quiet))
    from distributed import Client

    try:
        with Client(address, timeout="20s") as client:
            client.wait_for_workers(2, timeout=30)
        yield address
    finally:
        for process in processes:
            os.killpg(process.pid, signal.SIGTERM)
        for process in processes:
            process.wait(timeout=30)


def records_with_bad_ones():
    """Valid records of different lengths, and records whose call fails."""
    rng = np.random.default_rng(7)
    records = [rng.normal(size=n) for n in (1, 2, 50, 1000, 3)]
    records.insert(2, np.array([]))             # statistics: empty y
    records.append(np.array([np.nan, np.inf]))  # extremes with NaN and Inf
    return records


def assert_same_table(a, b):
    pd.testing.assert_frame_equal(a.reset_index(drop=True), b.reset_index(drop=True), check_exact=True)


def same_array(cell, value):
    """A cell is an array of its own holding value's elements, bit for bit."""
    value = np.asarray(value)
    return isinstance(cell, np.ndarray) and cell.dtype == value.dtype and cell.tobytes() == value.tobytes()


def test_batch_gives_the_serial_table_and_a_row_per_bad_record(cluster):
    records = records_with_bad_ones()
    table = batch.run("statistics", records, scheduler=cluster, progress=False, chunk_size=2)
    assert_same_table(table, batch.run_serial("statistics", records))
    assert list(table["record"]) == list(range(len(records)))
    assert table["error"][2] == "ValueError: y must hold at least one sample"
    assert table["error"].isna().sum() == len(records) - 1
    expected = quillet.statistics(records[3])
    assert [table[field][3] for field in expected._fields] == list(expected)


def test_rows_of_a_2d_array_and_peak_lists_as_cells(cluster):
    rows = np.random.default_rng(3).normal(size=(40, 200))
    table = batch.run("find_peaks", rows, scheduler=cluster, progress=False, min_height=1.0)
    assert_same_table(table, batch.run_serial("find_peaks", rows, min_height=1.0))
    peaks = quillet.find_peaks(rows[5], min_height=1.0)
    for field, value in peaks._asdict().items():
        assert same_array(table[field][5], value)


# Each filter's options, and the property columns it computes.
PROMINENCE = ["prominences", "left_bases", "right_bases"]
WIDTH = ["widths", "width_heights", "left_ips", "right_ips"]
PLATEAU = ["plateau_sizes", "left_edges", "right_edges"]


@pytest.mark.parametrize("options, properties", [
    ({}, []),
    ({"prominence": 1.0}, PROMINENCE),
    ({"prominence": (None, 2.0), "wlen": 21.0}, PROMINENCE),
    ({"width": (3.0, None), "rel_height": 0.8}, PROMINENCE + WIDTH),
    ({"plateau_size": 1.0, "prominence": (0.5, None), "width": 2.0}, PLATEAU + PROMINENCE + WIDTH),
])
def test_peak_filters_and_their_properties_as_list_columns(cluster, options, properties):
    """The batch took none of find_peaks' property filters, and the table
    had no column for the properties they compute."""
    rows = np.round(np.random.default_rng(4).normal(size=(12, 300)), 1)  # ties and flat tops
    table = batch.run("find_peaks", rows, scheduler=cluster, progress=False, **options)
    assert_same_table(table, batch.run_serial("find_peaks", rows, **options))
    assert [c for c in table.columns if c not in ("record", "values", "indices", "error")] == properties
    peaks = quillet.find_peaks(rows[7], **options)
    for field in ["values", "indices", *properties]:
        assert same_array(table[field][7], getattr(peaks, field))


@pytest.mark.parametrize("array", [
    np.array([0.1, -0.0, np.nan, np.inf, 5e-324]), np.array([3, -1, 2**62], np.intp), np.array([True, False]),
    np.array([], np.int64), np.array([1.5, 2.5], np.float32), np.array([1.0, 2.0], ">f8"),
    np.arange(6.0)[::2], np.arange(4.0).reshape(2, 2),
])
def test_array_cells_are_written_as_the_lists_tolist_gives(array):
    table = pd.DataFrame({"record": [0], "values": [batch._cell(array)], "lines": [{"x": batch._cell(array)}]})
    written = batch.listed(table)
    assert isinstance(table["values"][0], np.ndarray) and isinstance(table["lines"][0]["x"], np.ndarray)
    listed = written["values"][0]
    assert np.asarray(written["lines"][0]["x"]).tobytes() == np.asarray(listed).tobytes()
    assert [type(v) for v in np.ravel(listed)] == [type(v) for v in np.ravel(array.tolist())]
    assert np.array_equal(np.asarray(listed, array.dtype).view(np.uint8), np.ascontiguousarray(array).view(np.uint8))


def tone_records():
    t = np.arange(4000) / 8000.0
    rng = np.random.default_rng(11)
    return [np.sin(2 * np.pi * 500 * t) + a * np.sin(2 * np.pi * 1000 * t) + b * np.sin(2 * np.pi * 700 * t)
            + 1e-4 * rng.normal(size=t.size) for a, b in ((0.01, 0.0), (0.001, 1.0), (0.1, 0.5))]


def clock_records():
    rng = np.random.default_rng(12)
    return [(np.arange(2000) % period < period // 2) + 0.01 * rng.normal(size=2000) for period in (100, 250, 400)]


@pytest.mark.parametrize("measurement, records, options, nested", [
    ("pulse", clock_records(), dict(dt=1e-6, aberrations=True, cycles=True), "transitions_durations"),
    ("thd", tone_records(), dict(rate=8000.0, n_harmonics=4), "powers"),
    ("imd", tone_records(), dict(rate=8000.0, window="hann"), "powers_db"),
])
def test_every_measurement_gives_the_serial_table(cluster, measurement, records, options, nested):
    table = batch.run(measurement, records, scheduler=cluster, progress=False, chunk_size=1, **options)
    assert_same_table(table, batch.run_serial(measurement, records, **options))
    assert table["error"].isna().all()
    assert isinstance(table[nested][0], np.ndarray)
    assert batch.listed(table)[nested][0] == table[nested][0].tolist()


@pytest.mark.parametrize("given, window", [({}, "flattop"), ({"window": "hann"}, "hann")])
def test_thd_columns_are_the_powers_and_their_figures(given, window):
    """Without a window, the tone measurements' flat top, as quillet thd's."""
    records = tone_records()[:1]
    row = batch.run_serial("thd", records, rate=8000.0, **given).iloc[0]
    spectrum = quillet.spectrum(records[0], 8000.0, window)
    harmonics = quillet.harmonic_distortion(spectrum.pxx, spectrum.f, spectrum.rbw)
    figures = quillet.distortion_figures(harmonics)
    assert same_array(row["powers"], harmonics.powers)
    assert [row[field] for field in figures._fields] == list(figures)
    assert row["thd"] == pytest.approx(-40.0, abs=0.1)


@pytest.mark.parametrize("options", [{}, dict(band=(100.0, 3000.0), weighting="A", full_scale=2.0)])
def test_thd_gives_the_band_figures_as_the_command_line(options):
    records = tone_records()[:1]
    row = batch.run_serial("thd", records, rate=8000.0, **options).iloc[0]
    f, pxx = quillet.spectrum(records[0], 8000.0, "flattop")
    audio = quillet.band_distortion(pxx, f, quillet.noise_bandwidth("flattop", len(records[0]), 8000.0), **options)
    assert (row["band_low"], row["band_high"]) == audio.band
    fields = [field for field in audio._fields if field not in ("band", "thd")]  # thd: the figures' own
    np.testing.assert_array_equal([row[field] for field in fields], [getattr(audio, field) for field in fields])


def measuring(request, where):
    """The batch that measures ``where``: in this process one record after
    the other, on the local cluster, or on threads of this process."""
    if where == "serial":
        return batch.run_serial
    if where == "threads":
        return functools.partial(batch.run, threads=3, progress=False)
    return functools.partial(batch.run, scheduler=request.getfixturevalue("local"), progress=False)


@pytest.mark.parametrize("where", ["serial", "local", "threads"])
def test_audio_cut_short_fails_its_row_unless_allowed_and_then_warns_in_it(request, tmp_path, where):
    soundfile = pytest.importorskip("soundfile")
    whole, cut = str(tmp_path / "whole.wav"), str(tmp_path / "cut.wav")
    soundfile.write(whole, np.zeros(4800), 48000, subtype="PCM_16")
    with open(whole, "rb") as f, open(cut, "wb") as g:
        g.write(f.read()[:1000])
    measure = measuring(request, where)
    refused = measure("statistics", [cut, whole])
    assert "warning" not in refused.columns
    assert refused["error"][0].startswith(f"ValueError: {cut}: the header says 4800 frames but the file holds 478")
    read = measure("statistics", [cut, whole], allow_truncated=True)
    assert list(read.columns[-2:]) == ["warning", "error"] and read["error"].isna().all()
    assert read["warning"][0].startswith(f"{cut}: 478 of the 4800 frames") and read["warning"][1] is None
    assert read["y_max"][0] == 0.0


def test_audio_files_are_measured_at_their_own_rate(tmp_path):
    soundfile = pytest.importorskip("soundfile")
    paths = []
    for k, record in enumerate(tone_records()):
        paths.append(str(tmp_path / f"take{k}.wav"))
        soundfile.write(paths[-1], 0.5 * record, 8000, subtype="DOUBLE")
    table = batch.run_serial("thd", paths)
    direct = batch.run_serial("thd", [0.5 * r for r in tone_records()], rate=8000.0)
    assert table["error"].isna().all()
    np.testing.assert_array_equal(np.array(table["frequencies"].tolist()), np.array(direct["frequencies"].tolist()))
    np.testing.assert_allclose(table["thd"], direct["thd"], rtol=1e-9)


@pytest.fixture(scope="module")
def local():
    """A local cluster of two worker processes, which read lent rows."""
    with batch.local_cluster(2) as cluster:
        yield cluster


def lent_arrays():
    """2-D arrays whose rows workers read as bytes: NaN rows, rows that are
    not contiguous, rows in reverse, other element types and byte orders."""
    rows = np.random.default_rng(8).normal(size=(40, 200))
    rows[7] = np.nan
    return {"float64": rows, "columns of a wider array": np.random.default_rng(9).normal(size=(30, 400))[:, ::2],
            "fortran order": np.asfortranarray(rows), "rows in reverse": rows[::-1],
            "float32": rows.astype(np.float32), "big-endian": rows.astype(">f8"),
            "int64": (np.nan_to_num(rows) * 100).round().astype(np.int64), "one sample a row": rows[:, :1]}


@functools.lru_cache(maxsize=None)
def another_process_may_read_this_one():
    key = np.frombuffer(b"lent", np.uint8).copy()
    child = subprocess.run([sys.executable, "-c", "import sys, numpy as np; from quillet import _process_memory as m; "
                            f"b = np.empty(4, np.uint8); sys.exit(0 if m.read({os.getpid()}, {key.ctypes.data}, b) "
                            "and b.tobytes() == b'lent' else 1)"], env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path)))
    return child.returncode == 0


@pytest.mark.parametrize("kind", lent_arrays().keys())
def test_local_workers_read_the_rows_of_a_2d_array_from_this_process(local, monkeypatch, kind):
    rows = lent_arrays()[kind]
    if another_process_may_read_this_one():  # otherwise the rows travel with their tasks
        monkeypatch.setattr(batch._Tasks, "send_records", lambda self, task: pytest.fail("a row was sent"))
    table = batch.run("find_peaks", rows, scheduler=local, progress=False, chunk_size=3, min_height=1.0)
    assert_same_table(table, batch.run_serial("find_peaks", rows, min_height=1.0))


def ended_process():
    child = subprocess.Popen([sys.executable, "-c", ""])
    child.wait()
    return child.pid


@pytest.mark.parametrize("unreadable", [
    lambda lent: dataclasses.replace(lent, key=bytes(16)),    # another process with the lender's number
    lambda lent: dataclasses.replace(lent, pid=ended_process()),
    lambda lent: dataclasses.replace(lent, address=8),        # an address the lender has not mapped
])
def test_records_travel_with_their_task_when_a_worker_cannot_read_them(local, monkeypatch, unreadable):
    rows = np.random.default_rng(4).normal(size=(20, 300))
    lend, sent = batch._Tasks._lend_rows, []
    monkeypatch.setattr(batch._Tasks, "_lend_rows", lambda self: unreadable(lend(self)))
    send = batch._Tasks.send_records
    monkeypatch.setattr(batch._Tasks, "send_records", lambda self, task: sent.append(task) or send(self, task))
    table = batch.run("statistics", rows, scheduler=local, progress=False, chunk_size=6)
    assert_same_table(table, batch.run_serial("statistics", rows))
    assert sorted(sent) == [0, 1, 2, 3]


def test_a_worker_holds_each_tasks_rows_only_until_they_are_here(local, monkeypatch):
    """Rows are not kept on the workers until the batch ends: by the last
    task's rows, the workers have let go of every earlier task's."""
    client = local.batch_client()
    rows = np.random.default_rng(10).normal(size=(8, 50))
    arrived, held_at_the_last, cells = [], [], batch._cells

    def held_on_the_workers():
        return sum(client.run(lambda dask_worker: len(dask_worker.data)).values())

    def cells_of_the_last_task_once_the_others_are_let_go(packed):
        arrived.append(packed)
        if len(arrived) == len(rows):  # one record a task
            deadline = time.monotonic() + 10  # letting go is asynchronous
            while held_on_the_workers() > 1 and time.monotonic() < deadline:
                time.sleep(0.01)
            held_at_the_last.append(held_on_the_workers())
        return cells(packed)

    monkeypatch.setattr(batch, "_cells", cells_of_the_last_task_once_the_others_are_let_go)
    table = batch.run("statistics", rows, scheduler=local, progress=False, chunk_size=1)
    assert_same_table(table, batch.run_serial("statistics", rows))
    assert held_at_the_last in ([0], [1])


def test_batches_on_a_local_cluster_share_one_client_that_closes_with_it():
    rows = np.random.default_rng(6).normal(size=(6, 50))
    with batch.local_cluster(1) as local:
        for _ in range(3):
            assert_same_table(batch.run("statistics", rows, scheduler=local, progress=False),
                              batch.run_serial("statistics", rows))
        client = local.batch_client()
        assert set(local.scheduler.clients) == {"fire-and-forget", client.id}
    assert client.status == "closed"


def test_the_workers_heap_gives_each_record_memory_that_is_already_mapped(cluster):
    """dask's nanny sets a fixed 64 KiB trim threshold, under which every
    large block of a measurement comes from fresh pages; a batch's task
    gives its worker glibc's own limits back."""
    from distributed import Client

    def faults_of_one_mib_arrays():
        import resource

        batch._run_chunk("statistics", {}, [np.zeros(1)], None, 0, 1)
        before = resource.getrusage(resource.RUSAGE_SELF).ru_minflt
        for _ in range(20):
            np.ones(1 << 17).sum()
        return resource.getrusage(resource.RUSAGE_SELF).ru_minflt - before

    with Client(cluster) as client:
        faults = client.run(faults_of_one_mib_arrays)
    assert max(faults.values()) < 256, faults  # fresh pages: 256 faults per array


def test_a_summary_on_the_cluster_is_that_of_the_serial_table(cluster):
    rng = np.random.default_rng(3)
    records = [np.repeat(np.tile([0.0, 1.0], 6), rng.integers(20, 30, 12)) for _ in range(5)]
    options = dict(state_levels=(0, 1), cycles=True, dt=1e-9)
    summary = batch.run("pulse", records, scheduler=cluster, progress=False, summary=True, **options)
    assert "period" in summary["readout"].tolist()
    assert_same_table(summary, batch.summarize(batch.run_serial("pulse", records, **options)))
    assert_same_table(summary, batch.run_serial("pulse", records, summary=True, **options))


@pytest.mark.parametrize("run", [batch.run, batch.run_serial])
def test_a_summary_of_a_measurement_without_statistics_is_refused(run):
    with pytest.raises(ValueError, match="^summary: statistics gives no statistics to combine$"):
        run("statistics", [np.ones(3)], summary=True)


REFUSED_OPTIONS = [
    ("pulse", {"bogus": 1}, TypeError, "pulse takes no option 'bogus'; it takes state_levels, tolerance, "),
    ("peaks", {"dt": 1.0}, TypeError, "peaks takes no option 'dt'"),
    ("find_peaks", {"n_peaks": 2.5}, ValueError, "n_peaks must be a whole number, not 2.5"),
    ("find_peaks", {"sort": "up"}, ValueError, "sort must be one of 'location', 'descend', not 'up'"),
    ("find_peaks", {"sort": 1}, TypeError, "sort must be a str, not int"),
    ("find_peaks", {"min_distance": -1.0}, ValueError, "min_distance must be at least 0, not -1"),
    ("find_peaks", {"min_height": float("nan")}, ValueError, "min_height must be a number, not nan"),
    ("find_peaks", {"threshold": True}, TypeError, "threshold must be a number, not bool"),
    ("pulse", {"tolerance": None}, TypeError, "tolerance must be given a value, not None"),
    ("pulse", {"ref_levels": (90, 50, 10)}, ValueError, "ref_levels must increase: 90, 50, 10"),
    ("pulse", {"ref_levels": "10,50,90"}, TypeError, "ref_levels must be 3 numbers"),
    ("pulse", {"aberrations": 1}, TypeError, "aberrations must be True or False"),
    ("pulse", {"dt": 0.0}, ValueError, "dt must be a positive finite number, not 0"),
    ("thd", {"window": "hanning"}, ValueError, "window must be one of 'rectangular', 'hann', "),
    ("thd", {"beta": 701}, ValueError, "beta must be from 0 to 700, not 701"),
    ("thd", {"n_harmonics": 0}, ValueError, "n_harmonics must be from 1 to 2147483647, not 0"),
    ("thd", {"db": True}, TypeError, "thd takes no option 'db'"),
    ("imd", {"rate": -5.0}, ValueError, "rate must be a positive finite number, not -5"),
    ("find_peaks", {"wlen": 1.0}, ValueError, "wlen must be a finite number greater than 1, not 1"),
    ("find_peaks", {"rel_height": -1.0}, ValueError, "rel_height must be at least 0, not -1"),
    ("chanpower", {"f1": 1.0}, TypeError, "f2 must be given: chanpower needs it"),
    ("acpr", {"center": 1.0, "offsets": "12", "adjacent_width": 1.0, "channel_width": 1.0}, TypeError,
     "offsets must be a 1-D array of numbers, not str"),
    ("acpr", {"center": 1.0, "offsets": (1.0,), "adjacent_width": 0.0, "channel_width": 1.0}, ValueError,
     "adjacent_width must be greater than 0, not 0"),
    ("acpr", {"center": 1.0, "offsets": (1.0,), "adjacent_width": 1.0, "channel_width": 1.0,
              "filter": ("box", 1.0)}, ValueError, "filter must be one of 'gaussian', 'rrc', not 'box'"),
    ("find_peaks", {"prominence": "abc"}, TypeError, "prominence must be a number, not str"),
    ("thd", {"segment_length": math.inf}, ValueError, "segment_length must be a finite number at least 1, not inf"),
    ("thd", {"overlap": math.inf}, ValueError, "overlap must be a finite number at least 0, not inf"),
    ("pulse", {"x_lim": np.array(3.0)}, TypeError, "x_lim must be 2 numbers"),
]


# What the functions by meaning take, batch takes.
TAKEN_OPTIONS = [
    ("pulse", {"tolerance": decimal.Decimal("2")}),
    ("pulse", {"ref_levels": range(10, 100, 40)}),
    ("pulse", {"ref_levels": pd.Series([10.0, 50.0, 90.0]), "x_lim": pd.Series([0.0, 1e9])}),
    ("acpr", {"rate": 8000.0, "center": 500.0, "offsets": np.array([[200.0], [500.0]]), "adjacent_width": 50.0,
              "channel_width": 50.0}),
]


@pytest.mark.parametrize("measurement, options", TAKEN_OPTIONS)
def test_what_the_functions_take_batch_takes(measurement, options):
    records = tone_records()[:1] if "rate" in options else clock_records()[:1]
    table = batch.run_serial(measurement, records, **options)
    assert table["error"].isna().all()


SPECTRAL = [
    ("chanpower", dict(f1=900.0, f2=1100.0), lambda f, pxx: quillet.channel_power(pxx, f, 900.0, 1100.0)),
    ("obw", dict(f1=400.0, f2=1200.0, pct=90.0), lambda f, pxx: quillet.obw(pxx, f, 400.0, 1200.0, 90.0)),
    ("acpr", dict(center=500.0, offsets=(200.0, 500.0), adjacent_width=50.0, channel_width=50.0,
                  filter=("gaussian", 0.3)),
     lambda f, pxx: quillet.acpr(pxx, f, 500.0, [200.0, 500.0], adjacent_width=50.0, channel_width=50.0,
                                 filter=("gaussian", 0.3))),
]


@pytest.mark.parametrize("measurement, options, measured", SPECTRAL)
def test_the_band_measurements_measure_the_records_density(measurement, options, measured):
    records = tone_records()[:2]
    table = batch.run_serial(measurement, records, rate=8000.0, **options)
    assert table["error"].isna().all()
    for row, record in zip(table.to_dict(orient="records"), records):
        expected = measured(*quillet.spectrum(record, 8000.0))
        for field, value in expected._asdict().items():
            np.testing.assert_array_equal(np.asarray(row[field], dtype=float), np.asarray(value, dtype=float),
                                          err_msg=field)


@pytest.mark.parametrize("run", [batch.run, batch.run_serial])
@pytest.mark.parametrize("measurement, options, error, words", REFUSED_OPTIONS)
def test_a_bad_option_is_refused_before_anything_runs(run, measurement, options, error, words):
    # Nothing listens at the scheduler's address: reaching it would be a
    # ConnectionError.
    where = {"scheduler": "tcp://127.0.0.1:9"} if run is batch.run else {}
    with pytest.raises(error) as refused:
        run(measurement, [np.zeros(5)] * 3, **where, **options)
    assert str(refused.value).startswith(words)


def test_an_option_only_the_record_refuses_is_each_records_error(cluster):
    table = batch.run("thd", [np.zeros(50)] * 3, scheduler=cluster, progress=False, rate=8000.0,
                      segment_length=64)
    assert table["error"].str.contains("segment_length").all()


@pytest.mark.parametrize("command, function", [("stats", "statistics"), ("peaks", "find_peaks"),
                                               ("pulse", "bilevel_metrics"), ("thd", "harmonic_distortion"),
                                               ("imd", "imod_distortion"), ("chanpower", "channel_power")])
def test_a_measurement_is_named_by_its_subcommand_or_its_function(command, function):
    records, options = (tone_records()[:1], {"rate": 8000.0}) if command in ("thd", "imd") else \
        (tone_records()[:1], {"rate": 8000.0, "f1": 900.0, "f2": 1100.0}) if command == "chanpower" else \
        (clock_records()[:1], {})
    assert_same_table(batch.run_serial(command, records, **options), batch.run_serial(function, records, **options))
    assert {command, function} <= set(batch.measurements())


def test_the_public_names_of_batch_are_its_own():
    for name in dir(batch):
        value = getattr(batch, name)
        if name.startswith("_") or inspect.ismodule(value):
            continue
        assert getattr(value, "__module__", None) == "quillet.batch" or name in batch.__all__, name
    assert not {"Any", "Dict", "List", "Optional", "Tuple", "Callable", "dataclass", "field"} & set(dir(batch))


@pytest.mark.parametrize("where", ["cluster", "local"])  # rows sent, rows lent
def test_a_worker_killed_mid_batch_changes_nothing(request, where):
    from distributed import Client

    cluster = request.getfixturevalue(where)

    rows = np.random.default_rng(5).normal(size=(400, 20000))
    result = {}
    thread = threading.Thread(target=lambda: result.update(
        table=batch.run("find_peaks", rows, scheduler=cluster, progress=False, chunk_size=4,
                        min_height=0.5, min_distance=10.0)))
    with Client(cluster) as client:
        thread.start()
        pids = client.run(os.getpid)
        busy = []
        while not busy and thread.is_alive():
            busy = [worker for worker, tasks in client.processing().items() if tasks]
            time.sleep(0.005)
        assert busy, "the batch ended before a worker could be killed"
        os.kill(pids[busy[0]], signal.SIGKILL)
        thread.join(timeout=300)
        client.wait_for_workers(2, timeout=120)  # the nanny starts a new one (slow on a loaded machine)
    assert_same_table(result["table"], batch.run_serial("find_peaks", rows, min_height=0.5, min_distance=10.0))


def capture_files(folder):
    """Files as a scope writes them (instants and samples, a settings line
    first), and one that holds no samples."""
    rng = np.random.default_rng(9)
    paths = []
    for k in range(5):
        t = np.arange(300) * 1e-3
        x = np.sin(2 * np.pi * (5 + k) * t) + 0.1 * rng.normal(size=t.size)
        path = folder / f"take{k}.csv"
        path.write_text("Record Length,300\nTime,Volt\n" + "".join(f"{a!r},{b!r}\n" for a, b in zip(t, x)))
        paths.append(str(path))
    bad = folder / "take5.csv"
    bad.write_text("Time,Volt\n")
    return paths + [str(bad)]


@pytest.mark.skipif(not os.environ.get("QUILLET_CLI"), reason="the command-line tool is not built")
@pytest.mark.parametrize("measurement, options, out, where", [
    ("statistics", {}, "results.csv", ["--workers", "2"]),
    ("find_peaks", {"min_height": 0.5, "min_distance": 20.0}, "results.json", ["--workers", "2"]),
    ("statistics", {}, "RESULTS.CSV", ["--workers", "2"]),
    ("find_peaks", {"min_height": 0.5}, "results.csv", ["--threads", "3"]),
])
def test_the_command_line_writes_the_table_of_python(tmp_path, measurement, options, out, where):
    paths = capture_files(tmp_path)
    flags = [f"--{name.replace('_', '-')}={value!r}" for name, value in options.items()]
    done = subprocess.run([os.environ["QUILLET_CLI"], "batch", measurement, str(tmp_path / "take*.csv"),
                           *where, "--no-progress", "--out", str(tmp_path / out), *flags],
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 2, done.stderr  # take5.csv holds no samples
    expected = batch.run_serial(measurement, paths, **options)
    assert expected["error"][5].startswith("ValueError: ")
    written = (tmp_path / out).read_text()
    expected = batch.listed(expected)
    if out.lower().endswith(".csv"):
        assert written == expected.to_csv(index=False)
    else:
        rows = [json.loads(line) for line in written.splitlines()]
        missing_as_null = expected.astype(object).where(expected.notna(), None)
        assert rows == missing_as_null.to_dict(orient="records")


def test_json_lines_hold_no_bare_nan_or_infinity_at_any_depth(tmp_path):
    """A missing result is null; within lists and the plot lines' dicts (a
    point the measurement could not place is NaN) NaN and the infinities
    are spelled as strings, as JSON has no such numbers."""
    from quillet import _batch_cli

    table = pd.DataFrame({"record": [0], "rise_time": [np.nan], "values": [[1.0, -np.inf]],
                          "lines": [{"settling_points": {"x": [np.nan, 2.0], "y": [np.inf, 1.0]}}], "error": [None]})
    _batch_cli._write(table, str(tmp_path / "results.json"))

    def refused(constant):
        raise ValueError(f"{constant} is not JSON")

    row = json.loads((tmp_path / "results.json").read_text(), parse_constant=refused)
    assert row == {"record": 0, "rise_time": None, "values": [1.0, "-Infinity"],
                   "lines": {"settling_points": {"x": ["NaN", 2.0], "y": ["Infinity", 1.0]}}, "error": None}


@pytest.fixture
def silent_port():
    """A port that takes connections and never answers."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        s.listen()
        yield s.getsockname()[1]


# Each reported as what it is, where every one was a time-out after the
# connection's full time limit (or an error of int() for a port of letters).
SCHEDULERS = [
    ("refused", lambda: f"tcp://127.0.0.1:{free_port()}", ConnectionError,
     r"^cannot reach the scheduler at tcp://127\.0\.0\.1:\d+: Connection refused$"),
    ("unknown host", lambda: "tcp://no-such-host.invalid:8786", ConnectionError,
     r"^cannot reach the scheduler at tcp://no-such-host\.invalid:8786: no host 'no-such-host\.invalid' is known"),
    ("no answer", "silent_port", ConnectionError,
     r"^cannot reach the scheduler at tcp://127\.0\.0\.1:\d+: Timed out during handshake"),
    ("port out of range", lambda: "tcp://127.0.0.1:99999", ValueError,
     r"^scheduler must be an address such as tcp://host:8786, not 'tcp://127\.0\.0\.1:99999': "
     r"its port must be 1 to 65535, not 99999$"),
    ("port of letters", lambda: "tcp://127.0.0.1:abc", ValueError, r"its port is missing or not a whole number$"),
    ("no port", lambda: "127.0.0.1", ValueError, r"its port is missing or not a whole number$"),
    ("no host", lambda: "tcp://:8786", ValueError, r"'tcp://:8786': it names no host$"),
    ("unknown scheme", lambda: "htp://127.0.0.1:8786", ValueError, r"unknown address scheme 'htp'"),
]


@pytest.mark.parametrize("address, error, message", [case[1:] for case in SCHEDULERS],
                         ids=[case[0] for case in SCHEDULERS])
def test_an_unreachable_scheduler_or_an_invalid_address_is_told_as_such(request, monkeypatch, address, error,
                                                                         message):
    from quillet import _scheduler

    monkeypatch.setattr(_scheduler, "CONNECT_SECONDS", 1.0)
    address = f"tcp://127.0.0.1:{request.getfixturevalue(address)}" if isinstance(address, str) else address()
    with pytest.raises(error, match=message):
        batch.run("statistics", [np.ones(3)], scheduler=address)


@pytest.mark.skipif(not os.environ.get("QUILLET_CLI"), reason="the command-line tool is not built")
@pytest.mark.parametrize("address, message", [
    (lambda: f"tcp://127.0.0.1:{free_port()}", "Connection refused"),  # a port free now
    (lambda: "tcp://127.0.0.1:99999", "its port must be 1 to 65535, not 99999"),
], ids=["refused", "port out of range"])
def test_the_command_line_tells_an_unreachable_scheduler_as_a_usage_error(tmp_path, address, message):
    done = subprocess.run([os.environ["QUILLET_CLI"], "batch", "statistics", *capture_files(tmp_path),
                           "--scheduler", address()], capture_output=True, text=True, timeout=60)
    assert done.returncode == 2
    assert done.stderr.startswith("quillet batch: ") and message in done.stderr


@pytest.mark.parametrize("records, message", [
    ("no/such/*.csv", "no file matches"),
    (np.zeros((2, 2, 2)), "2-D"),
])
def test_records_that_are_not_records(records, message):
    with pytest.raises((FileNotFoundError, ValueError), match=message):
        batch.run("statistics", records, workers=1)


def test_unknown_measurement():
    with pytest.raises(ValueError, match="measurement must be one of"):
        batch.run("no_such", [np.ones(3)])


@pytest.mark.parametrize("option, value, error, message", [
    ("workers", -1, ValueError, "^workers must be at least 1, not -1$"),  # waited for ever
    ("workers", 0, ValueError, "^workers must be at least 1, not 0$"),
    ("workers", 2.5, ValueError, "^workers must be a whole number, not 2.5$"),
    ("workers", True, TypeError, "^workers must be an int or None, not bool$"),
    ("workers", "2", TypeError, "^workers must be an int or None, not str$"),
    ("chunk_size", -2, ValueError, "^chunk_size must be at least 1, not -2$"),  # gave a table without results
    ("chunk_size", float("nan"), ValueError, "^chunk_size must be a whole number, not nan$"),
    ("allow_truncated", "yes", TypeError, "^allow_truncated must be True or False, not str$"),
    ("threads", 0, ValueError, "^threads must be at least 1, not 0$"),
    ("threads", 1.5, ValueError, "^threads must be a whole number, not 1.5$"),
])
def test_counts_of_a_batch_are_checked_before_it_starts(option, value, error, message):
    with pytest.raises(error, match=message):
        batch.run("statistics", [np.ones(3)], progress=False, **{option: value})


@pytest.mark.parametrize("cluster_options", [{"workers": 2}, {"scheduler": "tcp://127.0.0.1:8786"}])
def test_threads_are_refused_beside_a_cluster(cluster_options):
    with pytest.raises(ValueError, match="^threads: a batch runs on threads of this process or on a cluster's"):
        batch.run("statistics", [np.ones(3)], progress=False, threads=2, **cluster_options)


# Every kind of records, bad ones among them, and measurements whose rows
# hold arrays, nested results and dicts.
THREADED = [
    ("statistics of arrays", "statistics", lambda folder: records_with_bad_ones(), {}),
    ("peaks of a 2-D array", "find_peaks", lambda folder: np.random.default_rng(14).normal(size=(30, 300)),
     {"min_height": 0.5, "prominence": 0.3}),
    ("pulse of arrays", "pulse", lambda folder: clock_records() + [np.array([])],
     {"dt": 1e-6, "aberrations": True, "cycles": True}),
    ("thd of arrays", "thd", lambda folder: tone_records(), {"rate": 8000.0}),
    ("statistics of files", "statistics", capture_files, {}),
    ("peaks of files", "find_peaks", capture_files, {"min_height": 0.5}),
]


@pytest.mark.parametrize("measurement, records, options", [case[1:] for case in THREADED],
                         ids=[case[0] for case in THREADED])
@pytest.mark.parametrize("threads", [1, 4])
def test_a_batch_on_threads_gives_the_serial_table(tmp_path, measurement, records, options, threads):
    records = records(tmp_path)
    table = batch.run(measurement, records, threads=threads, progress=False, **options)
    assert_same_table(table, batch.run_serial(measurement, records, **options))


@pytest.mark.parametrize("chunk_size", [np.int64(2), 2.0])
def test_a_count_is_any_whole_number(local, chunk_size):
    rows = np.random.default_rng(13).normal(size=(5, 30))
    assert_same_table(batch.run("statistics", rows, scheduler=local, progress=False, chunk_size=chunk_size),
                      batch.run_serial("statistics", rows))


@pytest.mark.skipif(not os.environ.get("QUILLET_CLI"), reason="the command-line tool is not built")
@pytest.mark.parametrize("out, message", [
    ("no such folder/results.csv", "--out: there is no folder '{folder}/no such folder'"),
    ("results.txt", "--out must name a .csv or .json file, not '{folder}/results.txt'"),
])
def test_the_command_line_refuses_an_out_file_before_it_measures(tmp_path, out, message):
    done = subprocess.run([os.environ["QUILLET_CLI"], "batch", "statistics", *capture_files(tmp_path),
                           "--out", str(tmp_path / out)], capture_output=True, text=True, timeout=60)
    assert done.returncode == 2
    assert message.format(folder=tmp_path) in done.stderr


@pytest.mark.skipif(not os.environ.get("QUILLET_CLI"), reason="the command-line tool is not built")
@pytest.mark.parametrize("option", ["--workers", "--threads"])
@pytest.mark.parametrize("workers", ["-1", "0", "two"])
def test_the_command_line_refuses_a_count_of_workers_below_one(tmp_path, option, workers):
    done = subprocess.run([os.environ["QUILLET_CLI"], "batch", "statistics", *capture_files(tmp_path),
                           option, workers], capture_output=True, text=True, timeout=60)
    assert done.returncode == 2
    assert f"{option}: '{workers}' is not a whole number of at least 1" in done.stderr


def descendants(pid):
    """The processes below `pid` now, from /proc."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parents[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                pass
    found, frontier = set(), {pid}
    while frontier:
        frontier = {child for child, parent in parents.items() if parent in frontier} - found
        found |= frontier
    return found


def listening_addresses(pids):
    """The local addresses (host, port) of the TCP sockets that `pids`
    listen on, from /proc."""
    inodes = set()
    for pid in pids:
        with contextlib.suppress(OSError):
            for fd in os.listdir(f"/proc/{pid}/fd"):
                with contextlib.suppress(OSError):
                    link = os.readlink(f"/proc/{pid}/fd/{fd}")
                    if link.startswith("socket:["):
                        inodes.add(link[8:-1])
    found = []
    for table, width in (("tcp", 8), ("tcp6", 32)):
        with open(f"/proc/net/{table}") as f:
            for line in f.readlines()[1:]:
                cells = line.split()
                local, state, inode = cells[1], cells[3], cells[9]
                if state == "0A" and inode in inodes:  # listening
                    host, port = local.split(":")
                    words = [bytes.fromhex(host[k:k + 8])[::-1].hex() for k in range(0, width, 8)]
                    found.append(("".join(words), int(port, 16)))
    return found


def test_a_local_cluster_listens_on_the_loopback_interface_only():
    loopback = {"7f000001", "00000000000000000000000000000001", "0000000000000000ffff00007f000001"}
    with batch.local_cluster(2) as cluster:
        worker_pids = cluster.batch_client().run(os.getpid).values()
        assert len(worker_pids) == 2
        found = listening_addresses({os.getpid(), *worker_pids})
    # The scheduler, two nannies and two workers, each with its servers.
    assert len(found) >= 5
    assert [address for address in found if address[0] not in loopback] == []


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def workers(pids):
    """The worker processes among `pids`: those started by multiprocessing."""
    found = set()
    for pid in pids:
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if b"spawn_main" in f.read():
                    found.add(pid)
        except OSError:
            pass
    return found


def test_ctrl_c_cancels_the_batch_and_shuts_the_local_cluster_down():
    script = ("import numpy as np, quillet.batch as b\n"
              "rows = np.random.default_rng(1).normal(size=(5000, 1000))\n"
              "b.run('find_peaks', rows, workers=2, progress=False, chunk_size=1)\n")
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    process = subprocess.Popen([sys.executable, "-c", script], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    try:
        deadline = time.monotonic() + 60
        seen = set()
        while len(workers(seen)) < 2 and time.monotonic() < deadline:
            seen |= descendants(process.pid)
            time.sleep(0.05)
        assert len(workers(seen)) == 2, "the local cluster did not start"
        time.sleep(0.5)  # into the batch
        seen |= descendants(process.pid)
        # Ctrl-C again while the batch goes on, as a user would: Python drops
        # a KeyboardInterrupt that lands in a finalizer or a callback of the
        # standard library or dask (seen about once in five runs on a loaded
        # machine), which is nothing the batch can catch.
        for _ in range(5):
            process.send_signal(signal.SIGINT)
            with contextlib.suppress(subprocess.TimeoutExpired):
                process.wait(timeout=5)
                break
        _, stderr = process.communicate(timeout=60)
    finally:
        process.kill()
    assert process.returncode != 0
    assert b"KeyboardInterrupt" in stderr
    deadline = time.monotonic() + 20
    while any(alive(pid) for pid in seen) and time.monotonic() < deadline:
        time.sleep(0.1)
    assert not [pid for pid in seen if alive(pid)]


# Scripts without a main guard, as a user writes them: a batch on a cluster
# of its own, and one on a kept cluster whose worker was killed and started
# again by its nanny.
UNGUARDED_BATCHES = {
    "run": "table = quillet.batch.run('pulse', recs, workers=2, progress=False, dt=1e-6)\n",
    "worker restarted": (
        "import os, signal, time\n"
        "with quillet.batch.local_cluster(2) as cluster:\n"
        "    def pids():\n"
        "        return list(cluster.batch_client().run(os.getpid, on_error='ignore').values())\n"
        "    killed = pids()[0]\n"
        "    os.kill(killed, signal.SIGKILL)\n"
        "    while killed in pids() or len(pids()) < 2:\n"
        "        time.sleep(0.05)\n"
        "    table = quillet.batch.run('pulse', recs, scheduler=cluster, progress=False, dt=1e-6)\n"),
}


@pytest.mark.parametrize("batch_lines", UNGUARDED_BATCHES.values(), ids=UNGUARDED_BATCHES.keys())
def test_a_script_without_a_main_guard_runs_its_batch_once(tmp_path, batch_lines):
    """multiprocessing's spawn runs the main script again in each worker; a
    script that calls run at its top level started a cluster in every
    worker, without end."""
    script = tmp_path / "pulses.py"
    script.write_text("import sys\n"
                      "import numpy as np\n"
                      "import quillet.batch\n"
                      "recs = (np.arange(2000) % np.array([[100], [250], [400]]) < 50).astype(float)\n"
                      + batch_lines +
                      "sys.stdout.write(table.to_csv(index=False))\n")
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    process = subprocess.Popen([sys.executable, str(script)], env=env, cwd=tmp_path, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True, start_new_session=True)
    try:
        stdout, stderr = process.communicate(timeout=120)
    finally:
        with contextlib.suppress(ProcessLookupError):
            os.killpg(process.pid, signal.SIGKILL)  # what a runaway script left
    assert process.returncode == 0, stderr[-2000:]
    recs = (np.arange(2000) % np.array([[100], [250], [400]]) < 50).astype(float)
    assert stdout == batch.run_serial("pulse", recs, dt=1e-6).to_csv(index=False)  # once


def square_waves():
    """Records of 3 and 2 rising transitions, and one bilevel_metrics refuses."""
    return [(np.arange(2000) % 500 < 250) + 0.0, (np.arange(2000) % 800 < 400) + 0.0, np.array([])]


@pytest.mark.parametrize("where", ["serial", "local", "threads"])
def test_counts_stay_whole_numbers_beside_a_failed_record(request, where):
    """A failed row made the counts floats (a CSV cell 3.0); they are
    nullable integers, missing in the failed row."""
    table = measuring(request, where)("pulse", square_waves(), dt=1e-6)
    assert table["error"].notna().tolist() == [False, False, True]
    for column in ("rising_count", "falling_count", "positive_pulse_count", "negative_pulse_count"):
        assert table[column].dtype == "Int64", column
    assert table["rising_count"].tolist() == [3, 2, pd.NA]
    assert table["rise_time"].dtype == np.float64


@pytest.mark.parametrize("options, lines", [({}, False), ({"lines": False}, False), ({"lines": True}, True)])
def test_a_lines_column_only_with_lines(options, lines):
    table = batch.run_serial("pulse", square_waves()[:1], dt=1e-6, **options)
    assert ("lines" in table.columns) == lines


@pytest.mark.parametrize("measurement, options, error", [
    ("find_peaks", {"prominence": (np.zeros(3), None)},
     "ValueError: prominence must have as many elements as x (prominence has 3 elements but x has "),
    ("thd", {}, "ValueError: rate is needed for a record without instants"),
])
def test_an_options_error_names_it_as_the_batch_took_it(measurement, options, error):
    table = batch.run_serial(measurement, [square_waves()[0]], **options)
    assert table["error"][0].startswith(error)


def test_a_failed_write_leaves_the_earlier_results_whole(tmp_path, monkeypatch):
    """A full disk cut --out short; the table goes to a file beside it that
    replaces it only once written."""
    from quillet import _batch_cli

    out = tmp_path / "results.csv"
    out.write_text("the earlier results\n")

    class FullDisk:
        def __init__(self, file):
            self.file = file

        def __enter__(self):
            return self

        def __exit__(self, *exception):
            self.file.close()

        def write(self, text):
            self.file.write(text[:10])
            self.file.flush()
            raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))

    monkeypatch.setattr(_batch_cli, "open", lambda *args: FullDisk(open(*args)), raising=False)
    table = batch.run_serial("statistics", [np.ones(3)])
    with pytest.raises(OSError, match="No space left on device"):
        _batch_cli._write(table, str(out))
    assert out.read_text() == "the earlier results\n"
    assert os.listdir(tmp_path) == ["results.csv"]


@pytest.fixture
def worker_starts(monkeypatch):
    """Sends each worker process a local cluster starts `signal` at the
    moment it is spawned, for the first `count` of them: returns the
    function that sets both, and the list of the processes hit."""
    from distributed import process

    start, hit, plan = process.AsyncProcess.start, [], {}

    def start_and_signal(self):
        spawned = start(self)
        if len(hit) < plan["count"]:
            spawned.add_done_callback(lambda _: hit.append(self.pid) or os.kill(self.pid, plan["signal"]))
        return spawned

    monkeypatch.setattr(process.AsyncProcess, "start", start_and_signal)
    return lambda sent, count: plan.update(signal=sent, count=count) or hit


@pytest.mark.parametrize("sent, count, error", [
    (signal.SIGKILL, 1, None),  # waited for ever in the cluster's start
    (signal.SIGKILL, 2, None),
    (signal.SIGKILL, 3, "the local cluster did not start: a worker process died as it started, 3 times"),
    (signal.SIGSTOP, 1, "the local cluster did not start: a worker process did not start within 1 s"),
])
def test_a_worker_that_dies_as_it_starts_is_started_again_a_few_times(monkeypatch, worker_starts, sent, count,
                                                                       error):
    from quillet import _local_workers

    monkeypatch.setattr(_local_workers, "START_SECONDS", 1.0 if sent == signal.SIGSTOP else 120.0)
    hit = worker_starts(sent, count)
    rows = np.random.default_rng(14).normal(size=(6, 50))
    if error is None:
        assert_same_table(batch.run("statistics", rows, workers=1, progress=False),
                          batch.run_serial("statistics", rows))
    else:
        with pytest.raises(batch.ClusterStartError, match=f"^{error}$"):
            batch.run("statistics", rows, workers=1, progress=False)
    assert len(hit) == count
    deadline = time.monotonic() + 30  # the stopped one is killed as the cluster closes
    while any(alive(pid) for pid in hit) and time.monotonic() < deadline:
        time.sleep(0.05)
    assert not [pid for pid in hit if alive(pid)]


def test_a_batch_whose_workers_do_nothing_says_so_and_goes_on(monkeypatch):
    monkeypatch.setattr(batch, "_STALL_SECONDS", 0.2)
    rows = np.random.default_rng(15).normal(size=(4, 50))
    result = {}
    with batch.local_cluster(1) as cluster, warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always", batch.BatchStalledWarning)
        pid, = cluster.batch_client().run(os.getpid).values()
        os.kill(pid, signal.SIGSTOP)
        try:
            thread = threading.Thread(target=lambda: result.update(
                table=batch.run("statistics", rows, scheduler=cluster, progress=False)))
            thread.start()
            deadline = time.monotonic() + 60
            while len(caught) < 2 and time.monotonic() < deadline:
                time.sleep(0.05)
        finally:
            os.kill(pid, signal.SIGCONT)
        thread.join(timeout=120)
    assert [str(w.message) for w in caught[:2]] == [
        f"quillet.batch: no task has ended for {seconds:g} s (0 of 4 records done; 1 worker)" for seconds in (0.2, 0.4)]
    assert_same_table(result["table"], batch.run_serial("statistics", rows))


# Batches that SIGTERM ends: one that runs (the test sends the signal once
# both workers have their folders), and one whose worker processes send it
# to the script at the moment they are spawned.
TERMINATED_BATCHES = {
    "in the batch": (None, "rows = np.random.default_rng(1).normal(size=(5000, 1000))\n"),
    "as a worker starts": ("import os, signal, sys\n"
                           "from distributed import process\n"
                           "start = process.AsyncProcess.start\n"
                           "def start_and_terminate(self):\n"
                           "    spawned = start(self)\n"
                           "    def terminate(_):\n"
                           "        print('spawned', self.pid, file=sys.stderr, flush=True)\n"
                           "        os.kill(os.getpid(), signal.SIGTERM)\n"
                           "    spawned.add_done_callback(terminate)\n"
                           "    return spawned\n"
                           "process.AsyncProcess.start = start_and_terminate\n",
                           "rows = np.ones((10, 10))\n"),
}


@pytest.mark.parametrize("hook, records", TERMINATED_BATCHES.values(), ids=TERMINATED_BATCHES.keys())
def test_sigterm_ends_the_batch_and_removes_the_workers_files(tmp_path, hook, records):
    """The workers' folders and lock files were left in the system's
    temporary folder; they are in one of the cluster's own, removed also
    when SIGTERM ends the batch, and the workers that were starting end."""
    temporary = tmp_path / "tmp"
    temporary.mkdir()
    script = ((hook or "") + "import numpy as np, quillet.batch as b\n" + records +
              "b.run('find_peaks', rows, workers=2, progress=False, chunk_size=1)\n")
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path), TMPDIR=str(temporary))
    process = subprocess.Popen([sys.executable, "-c", script], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
    try:
        if hook is None:
            deadline = time.monotonic() + 60
            while len(list(temporary.glob("**/worker-*.dirlock"))) < 2 and time.monotonic() < deadline:
                time.sleep(0.05)
            assert len(list(temporary.glob("**/worker-*.dirlock"))) == 2, "the local cluster did not start"
            process.send_signal(signal.SIGTERM)
        _, stderr = process.communicate(timeout=60)
    finally:
        process.kill()
    assert process.returncode == 143, stderr[-2000:]
    assert os.listdir(temporary) == []
    spawned = [int(line.split()[1]) for line in stderr.splitlines() if line.startswith("spawned ")]
    assert bool(spawned) == (hook is not None), stderr[-2000:]  # each worker sends it
    assert not [pid for pid in spawned if alive(pid)]
    assert "Traceback" not in stderr, stderr[-2000:]


def test_a_nanny_closed_as_its_worker_starts_starts_no_other(monkeypatch):
    """A close stops the starting worker; that is no death to start it
    again for (a worker of a closed nanny joined the cluster)."""
    import asyncio

    from distributed import process

    from quillet import _local_workers

    start, spawned = process.AsyncProcess.start, []

    def counted(self):
        started = start(self)
        started.add_done_callback(lambda _: spawned.append(self.pid))
        return started

    start_once = _local_workers.BatchNanny._start_worker_once

    async def closed_as_it_starts(nanny):
        starting = asyncio.ensure_future(start_once(nanny))
        while not spawned:
            await asyncio.sleep(0.001)
        await nanny.close()
        return await starting

    monkeypatch.setattr(process.AsyncProcess, "start", counted)
    monkeypatch.setattr(_local_workers.BatchNanny, "_start_worker_once", closed_as_it_starts)
    with batch.local_cluster(1) as cluster:
        assert cluster.scheduler.workers == {}
    assert len(spawned) == 1
    deadline = time.monotonic() + 30
    while alive(spawned[0]) and time.monotonic() < deadline:
        time.sleep(0.05)
    assert not alive(spawned[0])
