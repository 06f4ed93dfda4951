"""A batch on threads of this process: its tasks, and Ctrl-C."""

import os
import signal
import sys
import threading
import time
import warnings

import numpy as np
import pytest

import quillet
import quillet.batch as batch

# What a test thread waits for at most: only a fault makes it wait that long.
PATIENCE = 60.0


@pytest.fixture
def probe(monkeypatch):
    """Registers a measurement of the test's own as "probe"."""
    def register(measure):
        monkeypatch.setitem(batch.MEASUREMENTS, "probe", batch.Measurement(measure, {}))
        monkeypatch.setitem(batch._NAMES, "probe", "probe")
    return register


def waiting_for_rows(thread):
    """Returns once ``thread`` waits for a task's result (Ctrl-C before, as
    the pool starts its threads, cuts the start of one short)."""
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        frame = sys._current_frames().get(thread.ident)
        while frame is not None and frame.f_code.co_name != "result":
            frame = frame.f_back
        if frame is not None:
            return
        time.sleep(0.001)
    pytest.fail("the main thread never waited for a task's result")


def test_ctrl_c_ends_the_calls_the_batch_threads_run(probe):
    """SIGINT reaches the main thread, waiting for the rows; a call on a
    batch thread listened to nothing and ran on."""
    ended = []

    def measure(signal_values, abscissa):
        waiting_for_rows(threading.main_thread())
        os.kill(os.getpid(), signal.SIGINT)
        deadline = time.monotonic() + PATIENCE
        try:
            while time.monotonic() < deadline:
                quillet.statistics(signal_values)
        except KeyboardInterrupt:
            ended.append("interrupted")
            raise
        ended.append("ran to its end")
        return quillet.statistics(signal_values)

    probe(measure)
    with pytest.raises(KeyboardInterrupt):
        batch.run("probe", [np.ones(1000)], threads=2, progress=False)
    assert ended == ["interrupted"]


def test_a_thread_batch_measures_chunk_size_records_a_task(probe):
    """Record 0 waits for record 3 to begin: each task's records run on its
    thread, one after the other, not each record as a task of its own."""
    threads_of = {}
    fourth_begun = threading.Event()

    def measure(signal_values, abscissa):
        record = int(signal_values[0])
        threads_of[record] = threading.get_ident()
        if record == 3:
            fourth_begun.set()
        if record == 0:
            assert fourth_begun.wait(PATIENCE)
        return quillet.statistics(signal_values)

    probe(measure)
    table = batch.run("probe", [np.full(3, float(k)) for k in range(6)], threads=2, chunk_size=3, progress=False)
    assert table["error"].isna().all(), table["error"].tolist()
    assert len({threads_of[k] for k in (0, 1, 2)}) == 1 and len({threads_of[k] for k in (3, 4, 5)}) == 1
    assert threads_of[0] != threads_of[3]


def csv_records(folder, count):
    paths = []
    for k in range(count):
        paths.append(str(folder / f"record{k}.csv"))
        np.savetxt(paths[-1], np.arange(10.0) * (k + 1))
    return paths


def test_the_batch_threads_read_their_files_side_by_side(tmp_path, monkeypatch):
    """Each read waits for the other to begin; reads one at a time never meet."""
    both_reading = threading.Barrier(2, timeout=PATIENCE)
    read = batch._read_columns

    def read_once_both_read(*args, **keywords):
        both_reading.wait()
        return read(*args, **keywords)

    monkeypatch.setattr(batch, "_read_columns", read_once_both_read)
    paths = csv_records(tmp_path, 2)
    table = batch.run("statistics", paths, threads=2, chunk_size=1, progress=False)
    assert table["error"].isna().all(), table["error"].tolist()


def test_a_warning_of_another_thread_during_a_read_reaches_its_caller(tmp_path, monkeypatch):
    """Catching a read's warnings took every warning of the process while it
    read: another thread's PeakPropertyWarning was kept with the file's and
    dropped."""
    reading, warned = threading.Event(), threading.Event()
    read = batch._read_columns

    def read_while_another_thread_warns(*args, **keywords):
        reading.set()
        assert warned.wait(PATIENCE)
        return read(*args, **keywords)

    monkeypatch.setattr(batch, "_read_columns", read_while_another_thread_warns)
    tables = []
    reader = threading.Thread(target=lambda: tables.append(
        batch.run("statistics", csv_records(tmp_path, 1), threads=1, progress=False)))
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        reader.start()
        assert reading.wait(PATIENCE)
        warnings.warn("another thread's measurement", quillet.PeakPropertyWarning)
        warned.set()
        reader.join()
    assert [str(w.message) for w in caught] == ["another thread's measurement"]
    assert tables[0]["error"].isna().all()


ROWS = np.arange(12.0).reshape(3, 4)

# A result array that is a view of the record measured, and one of its own.
CELLS = [
    ("a view of the record is copied", lambda record, own: record[1:], False),
    ("an array of its own is kept as it is", lambda record, own: own, True),
]


@pytest.mark.parametrize("result, kept", [case[1:] for case in CELLS], ids=[case[0] for case in CELLS])
@pytest.mark.parametrize("run", [
    lambda: batch.run_serial("probe", ROWS),
    lambda: batch.run("probe", ROWS, threads=2, progress=False),
], ids=["serial", "on threads"])
def test_a_result_array_is_copied_only_where_it_shares_the_records_memory(probe, result, kept, run):
    made = {}  # by the record's first sample

    def measure(signal_values, abscissa):
        made[signal_values[0]] = result(signal_values, np.arange(3.0))
        return {"values": made[signal_values[0]]}

    probe(measure)
    table = run()
    for record, cell in enumerate(table["values"]):
        assert (cell is made[ROWS[record, 0]]) == kept
        assert not np.may_share_memory(cell, ROWS)
