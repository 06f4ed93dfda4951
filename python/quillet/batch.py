"""Batch measurements: one measurement over many records, on the cores of this
machine or on a dask.distributed cluster.

    >>> import numpy as np, quillet.batch
    >>> table = quillet.batch.run("statistics", np.random.default_rng(1).normal(size=(100, 1000)))
    >>> table.columns[:3].tolist()
    ['record', 'y_max', 'y_min']

Every record is measured independently by one of the functions by meaning
(``quillet.statistics``, ``quillet.find_peaks``, ...), so a batch gives the
same table, bit for bit and in the same order, as a loop over the records.
"""

import bisect
import glob as _glob
import math
import os
import pickle
import shutil
import sys
from dataclasses import dataclass
from typing import Any, Callable, Dict, List, Optional

import numpy as np

import quillet

# Records per task: enough that a task's own cost (a few hundred
# microseconds on the scheduler and the worker) is small beside the records'.
_MIN_CHUNK = 1
_MAX_CHUNK = 256
_TASKS_PER_WORKER = 4
# Threads (and files) that copy a 2-D array of records for the local workers.
_COPY_THREADS = 8
# Free memory at the top of a worker process's heap that it keeps before
# giving it back to the system. dask's own 64 KiB makes the large blocks of
# each measurement come from fresh pages (1000 statistics of 1e5 samples on
# one worker: 1.5 s instead of 1.0 s).
_TRIM_THRESHOLD = 8 << 20
# How long to try reaching a given scheduler before giving up.
_CONNECT_TIMEOUT = "10s"


@dataclass(frozen=True)
class Measurement:
    """A measurement a batch can run: how a record's signal (and abscissa,
    when the record has one) reaches the functions by meaning, and the
    options it takes with their kinds (for the command line: a type, or a
    tuple of types for an option of several numbers)."""

    measure: Callable[..., Any]   # (signal, abscissa or None, **options) -> named result(s)
    options: Dict[str, Any]


def _statistics(signal, abscissa, **options):
    return quillet.statistics(signal, abscissa, **options)


def _find_peaks(signal, abscissa, **options):
    return quillet.find_peaks(signal, **options)


def _pulse(signal, abscissa, *, dt=None, **options):
    return quillet.bilevel_metrics(signal, abscissa if dt is None else dt, **options)


def _sample_rate(abscissa, rate):
    """The rate given, or the one of the record's instants (seconds)."""
    if rate is not None:
        return rate
    if abscissa is None or len(abscissa) < 2:
        raise ValueError("rate is needed for a record without instants")
    return (len(abscissa) - 1) / (abscissa[-1] - abscissa[0])


def _record_spectrum(signal, abscissa, rate, window):
    """The density of the record and its rbw (the window's noise bandwidth)."""
    fs = _sample_rate(abscissa, rate)
    f, pxx = quillet.spectrum(signal, fs, window)
    return f, pxx, quillet.noise_bandwidth(window, len(signal), fs)


def _thd(signal, abscissa, *, rate=None, window="flattop", n_harmonics=6):
    harmonics = quillet.harmonic_distortion(*_record_spectrum(signal, abscissa, rate, window), n_harmonics=n_harmonics)
    return harmonics, quillet.distortion_figures(harmonics)


def _imd(signal, abscissa, *, rate=None, window="flattop"):
    return (quillet.imod_distortion(*_record_spectrum(signal, abscissa, rate, window)),)


_RECORDED_SPECTRUM = {"rate": float, "window": str}

# One entry per function by meaning; each new measurement adds its line.
MEASUREMENTS: Dict[str, Measurement] = {
    "statistics": Measurement(_statistics, {}),
    "find_peaks": Measurement(_find_peaks, {"min_height": float, "threshold": float, "min_distance": float,
                                            "n_peaks": float, "sort": str}),
    "pulse": Measurement(_pulse, {"dt": float, "state_levels": (float, float), "tolerance": float,
                                  "ref_levels": (float, float, float), "x_lim": (float, float),
                                  "aberrations": bool, "cycles": bool, "lines": bool, "seek_duration": float}),
    "thd": Measurement(_thd, {**_RECORDED_SPECTRUM, "n_harmonics": int}),
    "imd": Measurement(_imd, dict(_RECORDED_SPECTRUM)),
}


def measurements() -> List[str]:
    """The names ``run`` accepts."""
    return sorted(MEASUREMENTS)


def _measurement(name: str) -> Measurement:
    try:
        return MEASUREMENTS[name]
    except (KeyError, TypeError):
        raise ValueError(f"measurement must be one of {', '.join(measurements())}, not {name!r}") from None


@dataclass(frozen=True)
class _Records:
    """What the workers need to find the records of one task."""

    names: List[Any]          # the record column: index or file name
    arrays: Optional[Any]     # 2-D array (rows) or list of 1-D arrays, or None for files
    paths: Optional[List[str]]


def expand_files(pattern) -> List[str]:
    """The files a glob pattern names, sorted; a name without wildcards is
    kept as it is (a missing file is then that record's error)."""
    pattern = os.fspath(pattern)
    if not _glob.has_magic(pattern):
        return [pattern]
    paths = sorted(_glob.glob(pattern))
    if not paths:
        raise FileNotFoundError(f"no file matches {pattern!r}")
    return paths


def _records(records) -> _Records:
    if isinstance(records, (str, os.PathLike)):
        paths = expand_files(records)
        return _Records(names=paths, arrays=None, paths=paths)
    if isinstance(records, np.ndarray):
        if records.ndim != 2:
            raise ValueError(f"records must be a 2-D array (one record a row), not {records.ndim}-D")
        return _Records(names=list(range(records.shape[0])), arrays=records, paths=None)
    records = list(records)
    if records and all(isinstance(r, (str, os.PathLike)) for r in records):
        paths = [os.fspath(r) for r in records]
        return _Records(names=paths, arrays=None, paths=paths)
    if any(isinstance(r, (str, os.PathLike)) for r in records):
        raise TypeError("records must be all arrays or all file paths, not a mix")
    return _Records(names=list(range(len(records))), arrays=records, paths=None)


def _file_record(path: str):
    """The record of a file: one column is the signal; with more, the first
    is its abscissa (time or frequency) and the second the signal (an audio
    file: its time column and its first channel). Third, the file's sample
    rate (audio files) or None."""
    found = quillet.read_columns(path)
    if len(found.columns) == 1:
        return found.columns[0], None, found.sample_rate
    return found.columns[1], found.columns[0], found.sample_rate


def _cell(value, lists: bool = True):
    """A value as a table cell: arrays as lists (or, without ``lists``, as
    copied arrays, which travel from a worker far faster and are never views
    of a record's buffer that the next record reuses), records as dicts."""
    if isinstance(value, np.ndarray):
        return value.tolist() if lists else value.copy()
    if isinstance(value, np.generic):
        return value.item()
    if isinstance(value, tuple) and hasattr(value, "_asdict"):
        return {k: _cell(v, lists) for k, v in value._asdict().items()}
    if isinstance(value, dict):
        return {k: _cell(v, lists) for k, v in value.items()}
    return value


def _row(results, lists: bool = True) -> Dict[str, Any]:
    """The columns of a record's named results: one per field, and one per
    field of a nested named result (``transitions_polarity``); ``lists`` as
    for ``_cell``."""
    if hasattr(results, "_asdict"):
        results = (results,)
    row: Dict[str, Any] = {}
    for result in results:
        for field, value in result._asdict().items():
            if isinstance(value, tuple) and hasattr(value, "_asdict"):
                row.update({f"{field}_{k}": _cell(v, lists) for k, v in value._asdict().items()})
            else:
                row[field] = _cell(value, lists)
    return row


def _error_text(error: BaseException) -> str:
    if isinstance(error, quillet.QuilletError):
        return f"{error.identifier}: {error.message}"
    return f"{type(error).__name__}: {error}"


def _measure_one(measurement: Measurement, options, record, path, lists: bool = True):
    """One row of the table: the named results, or the error of the record.
    Any failure of one record is that record's error, never the batch's.
    ``lists`` as for ``_cell``."""
    try:
        if path is not None:
            signal, abscissa, rate = _file_record(path)
            if rate is not None and "rate" in measurement.options and options.get("rate") is None:
                options = {**options, "rate": rate}
        else:
            signal, abscissa = record, None
        row = _row(measurement.measure(signal, abscissa, **options), lists)
        row["error"] = None
    except Exception as error:  # noqa: BLE001 - reported in the record's row
        row = {"error": _error_text(error)}
    return row


def _run_chunk(measurement: str, options: Dict[str, Any], arrays, paths, start: int, stop: int):
    """Runs on a worker: the rows of records start .. stop-1, packed, with
    arrays kept as arrays (``_cells`` makes them lists where they arrive)."""
    function = _measurement(measurement)
    rows = []
    for i in range(start, stop):
        if paths is not None:
            rows.append(_measure_one(function, options, None, paths[i - start], lists=False))
        else:
            rows.append(_measure_one(function, options, np.asarray(arrays[i - start]), None, lists=False))
    return _packed(rows)


def _packed(rows) -> bytes:
    """The rows of a task as one pickle, arrays within it: as a task's
    result, each array would travel as a message part of its own, which
    costs more than the array."""
    return pickle.dumps(rows, protocol=4)


def _cells(packed: bytes):
    """The rows of a task, from ``_packed``, as table rows (arrays as lists)."""
    return [{k: _cell(v) for k, v in row.items()} for row in pickle.loads(packed)]


def _chunk_size(count: int, workers: int) -> int:
    return max(_MIN_CHUNK, min(_MAX_CHUNK, math.ceil(count / max(1, workers * _TASKS_PER_WORKER))))


def _table(names, rows):
    import pandas as pd

    table = pd.DataFrame.from_records(rows)
    columns = [c for c in table.columns if c != "error"] + ["error"]
    table = table.reindex(columns=columns)
    table.insert(0, "record", names)
    return table


def run_serial(measurement: str, records, **options):
    """The same table as ``run``, measured in this process, one record after
    the other (no cluster)."""
    function = _measurement(measurement)
    found = _records(records)
    if found.paths is not None:
        rows = [_measure_one(function, options, None, p) for p in found.paths]
    else:
        rows = [_measure_one(function, options, np.asarray(r), None) for r in found.arrays]
    return _table(found.names, rows)


def run(measurement: str, records, *, scheduler=None, workers: Optional[int] = None,
        progress: bool = True, chunk_size: Optional[int] = None, **options):
    """Measure every record with the function by meaning ``measurement``.

    Args:
        measurement: ``"statistics"``, ``"find_peaks"``, ``"pulse"``
            (``bilevel_metrics``), ``"thd"`` or ``"imd"`` (the distortion
            of the record's spectrum, formed with ``window`` at ``rate``,
            by default the rate of the record's instants, with the window's
            noise bandwidth as rbw; an audio file's own rate by default);
            ``measurements()`` lists them.
        records: a 2-D array (one record a row), a list of 1-D arrays, a list
            of file paths, or a glob pattern (``"captures/*.csv"``). Files
            (CSV, WAV, FLAC, AIFF) are read on the workers with
            ``quillet.read_columns``; a file with one column is the signal,
            with more the first column is its abscissa and the second the
            signal.
        scheduler: the address of a running dask.distributed scheduler
            (``"tcp://host:8786"``), or a ``distributed.LocalCluster`` of this
            machine (best made by ``local_cluster``) to use for several
            batches; ``None`` starts a local
            cluster of worker processes for this batch and closes it
            afterwards. On this machine the rows of a 2-D array reach the
            workers through shared files, not by copies sent to each.
        workers: the number of local worker processes (default: one per
            core); ignored with ``scheduler``.
        progress: show a progress bar (records done, rate, time left) when
            standard error is a terminal.
        chunk_size: records per task (default: sized so that each worker gets
            about four tasks, at most 256 records each).
        **options: the measurement's own options, as its function takes them
            (``min_height=0.5``).

    Returns:
        A pandas DataFrame with one row per record, in record order: the
        column ``record`` (the index, or the file name), one column per named
        result (arrays as list cells) and the column ``error``, which holds
        ``"identifier: message"`` for a record whose measurement failed and
        None otherwise. A bad record never stops the batch.

    Raises:
        ValueError: an unknown measurement; ConnectionError: the scheduler
        cannot be reached. Ctrl-C cancels the batch and shuts a local
        cluster down.
    """
    _measurement(measurement)
    found = _records(records)
    count = len(found.names)
    from distributed import Client, LocalCluster

    cluster = None
    client = None
    shared = None
    release = None
    futures = []
    try:
        if scheduler is None:
            cluster = local_cluster(workers)
            client = Client(cluster)
        elif isinstance(scheduler, LocalCluster):
            client = Client(scheduler)
        else:
            try:
                client = Client(scheduler, timeout=_CONNECT_TIMEOUT)
            except (OSError, TimeoutError) as error:
                raise ConnectionError(f"cannot reach the scheduler at {scheduler}: {error}") from None
        size = chunk_size or _chunk_size(count, len(client.scheduler_info()["workers"]) or 1)
        on_this_machine = scheduler is None or isinstance(scheduler, LocalCluster)
        if on_this_machine and _shares(found.arrays):
            shared = _shared_rows(found.arrays)
        futures = _submit(client, measurement, options, found, count, size, shared)
        if shared is not None:
            release = _PartRelease(shared, _part_bounds(count), size)
        rows = _gather(futures, count, progress, None if release is None else release.ended)
        return _table(found.names, rows)
    finally:
        if client is not None:
            if futures:
                client.cancel(futures)
            client.close()
        if cluster is not None:
            cluster.close()
        if release is not None:
            release.close()
        if shared is not None:
            shutil.rmtree(shared, ignore_errors=True)


def local_cluster(workers: Optional[int] = None):
    """A ``distributed.LocalCluster`` of ``workers`` worker processes (one
    per core by default), set up as ``run`` sets up its own: for several
    batches, pass it as ``scheduler`` and close it afterwards."""
    import dask
    from distributed import LocalCluster

    with dask.config.set({"distributed.nanny.pre-spawn-environ.MALLOC_TRIM_THRESHOLD_": _TRIM_THRESHOLD}):
        return LocalCluster(n_workers=workers or os.cpu_count() or 1, threads_per_worker=1, processes=True,
                            dashboard_address=None, silence_logs=40)


def _submit(client, measurement, options, found: _Records, count: int, size: int, shared: Optional[str]):
    """One task per chunk of records. With ``shared`` (the folder of files
    that hold the rows of a 2-D array for the local workers) a task carries
    only its row range and reads its rows there; otherwise a chunk of arrays
    travels with its task, each record once, and file names travel with
    their task (the files are read on the workers). Every task can be run
    again on another worker when its worker dies: no record lives only on a
    worker."""
    rows = None if shared is None else _SharedRows(shared, _part_bounds(count), found.arrays.dtype,
                                                   found.arrays.shape[1])
    calls = []
    for start in range(0, count, size):
        stop = min(start + size, count)
        if rows is not None:
            calls.append((measurement, options, rows, start, stop))
        elif found.paths is not None:
            calls.append((measurement, options, None, found.paths[start:stop], start, stop))
        else:
            calls.append((measurement, options, list(found.arrays[start:stop]), None, start, stop))
    if not calls:
        return []
    # All tasks in one call: the scheduler sees the whole batch at once and
    # spreads it over the workers from the start.
    function = _run_shared_rows if rows is not None else _run_chunk
    return client.map(function, *zip(*calls), retries=3, pure=False)


def _run_shared_rows(measurement, options, shared: "_SharedRows", start: int, stop: int):
    """Runs on a worker: the rows of records start .. stop-1, each read from
    the shared files into one buffer that every row of the task reuses (a
    read copies the row once; mapping the files would fault on every page)."""
    function = _measurement(measurement)
    buffer = np.empty(shared.length * shared.dtype.itemsize, np.uint8)
    record = buffer.view(shared.dtype)
    files: Dict[int, int] = {}
    rows = []
    try:
        for i in range(start, stop):
            part = bisect.bisect_right(shared.bounds, i) - 1
            if part not in files:
                files[part] = os.open(os.path.join(shared.folder, str(part)), os.O_RDONLY)
            _read_exactly(files[part], buffer, (i - shared.bounds[part]) * buffer.nbytes)
            rows.append(_measure_one(function, options, record, None, lists=False))
    finally:
        for handle in files.values():
            os.close(handle)
    return _packed(rows)


def _read_exactly(handle: int, buffer: np.ndarray, offset: int):
    view = memoryview(buffer)
    while len(view):
        done = os.preadv(handle, [view], offset)
        if done == 0:
            raise EOFError(f"shared rows end before byte {offset + len(view)}")
        view, offset = view[done:], offset + done


def _write_all(handle: int, data: memoryview):
    while len(data):
        data = data[os.write(handle, data):]


@dataclass(frozen=True)
class _SharedRows:
    """Where the workers find the rows of a 2-D array: the files
    ``folder/0``, ``folder/1``, ... hold rows ``bounds[k]`` .. ``bounds[k+1]-1``
    one after the other, each ``length`` elements of ``dtype``."""

    folder: str
    bounds: List[int]
    dtype: np.dtype
    length: int


def _shares(rows) -> bool:
    """Whether the rows can reach local workers as their bytes."""
    return isinstance(rows, np.ndarray) and not rows.dtype.hasobject


def _part_bounds(count: int) -> List[int]:
    parts = min(_COPY_THREADS, count) or 1
    return [count * k // parts for k in range(parts + 1)]


def _shared_rows(rows: np.ndarray) -> str:
    """A folder (in shared memory where the system has it) of files that
    hold the rows, so that no record is sent to a worker process. Several
    threads write a file each: the cost is the system's taking of each
    page, which goes on in parallel only in different files."""
    import tempfile
    from concurrent.futures import ThreadPoolExecutor

    folder = tempfile.mkdtemp(prefix="quillet-batch-", dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    bounds = _part_bounds(len(rows))

    def write(k):
        part = np.ascontiguousarray(rows[bounds[k]:bounds[k + 1]])
        handle = os.open(os.path.join(folder, str(k)), os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
        try:
            _write_all(handle, memoryview(part.reshape(-1).view(np.uint8)))
        finally:
            os.close(handle)

    try:
        with ThreadPoolExecutor(len(bounds) - 1) as pool:
            list(pool.map(write, range(len(bounds) - 1)))
    except BaseException:
        shutil.rmtree(folder, ignore_errors=True)
        raise
    return folder


class _PartRelease:
    """Gives back the shared files of a batch (tasks of ``size`` records,
    files of rows ``bounds[k]`` .. ``bounds[k+1]-1``): ``ended(task)`` with
    the index of each task whose rows have come back removes a file as soon
    as no task still running reads it, and ``close()`` the rest. A handle
    kept open makes the removal of the name instant; closing it, which frees
    the file's pages (0.13 s for 800 MB), is left to a thread of its own,
    off the batch's path."""

    def __init__(self, folder: str, bounds: List[int], size: int):
        self.folder, self.bounds, self.size = folder, bounds, size
        parts = [k for k in range(len(bounds) - 1) if bounds[k + 1] > bounds[k]]
        self.waiting = {k: (bounds[k + 1] - 1) // size - bounds[k] // size + 1 for k in parts}
        self.handles: Dict[int, int] = {}
        for k in parts:
            self.handles[k] = os.open(os.path.join(folder, str(k)), os.O_RDONLY)

    def ended(self, task: int):
        first, stop = task * self.size, (task + 1) * self.size
        for k in [k for k in self.waiting if self.bounds[k] < stop and first < self.bounds[k + 1]]:
            self.waiting[k] -= 1
            if not self.waiting[k]:
                self._free(k)

    def close(self):
        for k in list(self.handles):
            self._free(k)

    def _free(self, k: int):
        import threading

        self.waiting.pop(k, None)
        os.unlink(os.path.join(self.folder, str(k)))
        threading.Thread(target=os.close, args=(self.handles.pop(k),), daemon=True).start()


def _gather(futures, count: int, progress: bool, ended: Optional[Callable[[int], None]] = None):
    """The rows of all tasks in record order, each fetched once as it ends;
    ``ended`` is called with the index of each task as its rows arrive."""
    from distributed import as_completed

    bar = None
    if progress and sys.stderr.isatty():
        from tqdm import tqdm

        bar = tqdm(total=count, unit="record", file=sys.stderr)
    order = {future.key: i for i, future in enumerate(futures)}
    chunks: List[Optional[list]] = [None] * len(futures)
    try:
        for future in as_completed(futures):
            chunk = _cells(future.result())
            chunks[order[future.key]] = chunk
            if ended is not None:
                ended(order[future.key])
            if bar is not None:
                bar.update(len(chunk))
    finally:
        if bar is not None:
            bar.close()
    return [row for chunk in chunks for row in chunk]
