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

import argparse
import asyncio
import contextlib
import ctypes
import dataclasses
import functools
import glob as _glob
import logging
import math
import numbers
import os
import pickle
import re
import secrets
import shutil
import sys
import tempfile
import threading
import typing
import weakref

import numpy as np

import quillet
from quillet import _batch_options, _process_memory, _scheduler
from quillet import _stall_watch, _termination
from quillet._core import _InterruptRequest, _read_columns
from quillet._stall_watch import BatchStalledWarning

__all__ = ["run", "run_serial", "summarize", "measurements", "MEASUREMENTS", "Measurement", "local_cluster",
           "expand_files", "peak_range", "ClusterStartError", "BatchStalledWarning"]

# Records per task: enough that a task's own cost (a few hundred
# microseconds on the scheduler and the worker) is small beside the records'.
_MIN_CHUNK = 1
_MAX_CHUNK = 256
_TASKS_PER_WORKER = 4
# A worker's heap: blocks up to this size come from it, and freed memory
# at its top stays up to the second before it goes back to the system.
# These are glibc's own limits when it adapts them; dask's nanny sets a
# fixed trim threshold of 64 KiB, which turns that adapting off and makes the
# large blocks of each measurement come from fresh pages (1000 statistics of
# 1e5 samples on one worker: 1.5 s instead of 1.0 s).
_HEAP_BLOCKS = 32 << 20
_HEAP_KEPT = 64 << 20
_M_TRIM_THRESHOLD, _M_MMAP_THRESHOLD = -1, -3
_allocator_tuned = False
# A running batch in which no task has ended for this long says so
# (BatchStalledWarning), again each time as long, and goes on.
_STALL_SECONDS = 60.0


class ClusterStartError(RuntimeError):
    """A local cluster did not start: a worker process died each time it
    started, or did not start in time."""


@dataclasses.dataclass(frozen=True)
class Measurement:
    """A measurement a batch can run: how a record's signal (and abscissa,
    when the record has one) reaches the functions by meaning, and the
    options it takes: the rows of the option table by key (kind, default,
    rule, help), of which ``run`` checks each option given before it
    starts."""

    measure: typing.Callable[..., typing.Any]   # (signal, abscissa or None, **options) -> named result(s)
    options: dict[str, dict]
    # Arguments of the function by meaning that an option reaches under
    # another name, as its errors name them (bilevel_metrics' t is dt).
    renamed: dict[str, str] = dataclasses.field(default_factory=dict)
    # Its rows hold the statistics of its readouts, which summarize combines.
    summarized: bool = False
    # The options that have a default, with it: what it measures with when
    # they are not given.
    defaults: dict[str, typing.Any] = dataclasses.field(default_factory=dict)


def _statistics(signal, abscissa, *, dt=None):
    """With ``dt``, x is the sample index times it (as ``quillet stats --dt``)."""
    if dt is not None:
        abscissa = np.arange(len(signal)) * float(dt)
    return quillet.statistics(signal, abscissa)


def _find_peaks(signal, abscissa, **options):
    """The peaks and, as columns of their own, the properties that the
    filters computed."""
    peaks = quillet.find_peaks(signal, **options)
    properties = {name: getattr(peaks, name) for name in quillet.Peaks.__annotations__}
    return {**peaks._asdict(), **{name: value for name, value in properties.items() if value is not None}}


def peak_range(text: str):
    """A peak filter's range as typed on the command line, as ``quillet
    peaks`` reads it: a least (``0.2``), or ``MIN,MAX`` with an end left
    empty for none (``3,``, ``,20``)."""
    def end(part):
        if part == "" and "," in text:
            return None
        try:
            return float(part)
        except ValueError:
            raise argparse.ArgumentTypeError(f"{text!r} is not a number or a range MIN,MAX") from None
    if "," not in text:
        return end(text)
    least, most = text.split(",", 1)
    return end(least), end(most)


peak_range.metavar = "MIN[,MAX]"


def _pulse(signal, abscissa, *, dt=None, **options):
    metrics = quillet.bilevel_metrics(signal, abscissa if dt is None else dt, **options)
    if options.get("lines"):
        return metrics
    # Without lines=True the lines are empty: no column for them.
    return {name: value for name, value in metrics._asdict().items() if name != "lines"}


def _sample_rate(abscissa, rate):
    """The rate given, or the one of the record's instants (seconds)."""
    if rate is not None:
        return rate
    if abscissa is None or len(abscissa) < 2:
        raise ValueError("rate is needed for a record without instants")
    return (len(abscissa) - 1) / (abscissa[-1] - abscissa[0])


def _record_spectrum(signal, abscissa, rate, spectrum_options):
    """The density of the record (its rbw the window's noise bandwidth over a
    segment)."""
    return quillet.spectrum(signal, _sample_rate(abscissa, rate), **spectrum_options)


def _thd(signal, abscissa, *, rate=None, n_harmonics, band, weighting=None, full_scale=None, **spectrum_options):
    """The harmonics, their figures and, as quillet thd gives them, the
    figures of an audio analyser in ``band`` (band_low, band_high; its thd
    is the figures' own)."""
    spectrum = _record_spectrum(signal, abscissa, rate, spectrum_options)
    harmonics = quillet.harmonic_distortion(spectrum, spectrum.rbw, n_harmonics=n_harmonics)
    audio = quillet.band_distortion(spectrum, spectrum.rbw, band=band, weighting=weighting, full_scale=full_scale,
                                    n_harmonics=n_harmonics)._asdict()
    band_low, band_high = audio.pop("band")
    del audio["thd"]
    return harmonics, quillet.distortion_figures(harmonics), {"band_low": band_low, "band_high": band_high, **audio}


def _imd(signal, abscissa, *, rate=None, **spectrum_options):
    spectrum = _record_spectrum(signal, abscissa, rate, spectrum_options)
    return (quillet.imod_distortion(spectrum, spectrum.rbw),)


def _chanpower(signal, abscissa, *, rate=None, f1, f2, **spectrum_options):
    return quillet.channel_power(_record_spectrum(signal, abscissa, rate, spectrum_options), f1, f2)


def _obw(signal, abscissa, *, rate=None, f1, f2, pct, **spectrum_options):
    return quillet.obw(_record_spectrum(signal, abscissa, rate, spectrum_options), f1, f2, pct)


def _acpr(signal, abscissa, *, rate=None, center, offsets, adjacent_width, channel_width, filter=None,
          **spectrum_options):
    return quillet.acpr(_record_spectrum(signal, abscissa, rate, spectrum_options), center, offsets,
                        adjacent_width=adjacent_width, channel_width=channel_width, filter=filter)


def _entry(command: str, measure, functions=(), sampling=None, **more) -> Measurement:
    """The measurement of subcommand ``command``, which runs ``measure``
    over the functions by meaning ``functions`` (its options are theirs)."""
    rows = _batch_options.option_rows(command, functions, sampling)
    return Measurement(measure, rows, defaults=_batch_options.defaults(rows), **more)


# One entry per subcommand, by its name; each new measurement adds its line.
MEASUREMENTS: dict[str, Measurement] = {
    "stats": _entry("stats", _statistics, ("statistics",), "dt"),
    "peaks": _entry("peaks", _find_peaks, ("find_peaks",)),
    "pulse": _entry("pulse", _pulse, ("bilevel_metrics",), "dt", renamed={"t": "dt"}, summarized=True),
    "thd": _entry("thd", _thd, ("spectrum", "harmonic_distortion", "band_distortion"), "rate",
                  renamed={"fs": "rate"}),
    "imd": _entry("imd", _imd, ("spectrum", "imod_distortion"), "rate", renamed={"fs": "rate"}),
    "chanpower": _entry("chanpower", _chanpower, ("spectrum", "channel_power"), "rate", renamed={"fs": "rate"}),
    "obw": _entry("obw", _obw, ("spectrum", "obw"), "rate", renamed={"fs": "rate"}),
    "acpr": _entry("acpr", _acpr, ("spectrum", "acpr"), "rate", renamed={"fs": "rate"}),
}
# Each is also known by the Python name of its function by meaning.
_NAMES = {**{_batch_options.function_of(command): command for command in MEASUREMENTS},
          **{command: command for command in MEASUREMENTS}}


def measurements() -> list[str]:
    """The names ``run`` accepts: each subcommand's (``peaks``) and its
    function's (``find_peaks``)."""
    return sorted(_NAMES)


def _measurement(name: str) -> Measurement:
    try:
        return MEASUREMENTS[_NAMES[name]]
    except (KeyError, TypeError):
        raise ValueError(f"measurement must be one of {', '.join(measurements())}, not {name!r}") from None


def _checked(measurement: str, options) -> dict:
    """The options as given, each checked against its row before anything
    runs (TypeError or ValueError naming it); a measurement the batch does
    not know is a ValueError."""
    measuring, _ = _split_options(options)
    _batch_options.check(measurement, _measurement(measurement).options, measuring)
    return options


@dataclasses.dataclass(frozen=True)
class _Records:
    """What the workers need to find the records of one task."""

    names: list[typing.Any]          # the record column: index or file name
    arrays: typing.Any | None     # 2-D array (rows) or list of 1-D arrays, or None for files
    paths: list[str] | None


def expand_files(pattern) -> list[str]:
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


# The options of reading a record's file: quillet.read_columns' own, and the
# columns of the abscissa (x) and the signal (y).
_READING = ("allow_truncated", "delimiter", "decimal", "skip_rows", "channel", "format", "endian", "header_bytes",
            "scale", "offset", "interleaved", "dataset", "x", "y")


def _column(found, selector) -> int:
    """The index of the column ``selector`` names: its name, or its number
    in the file (from 1; an audio file's and a timed capture's count from
    its time column), as the command line counts them."""
    named = [k for k, name in enumerate(found.names) if name and name == str(selector)]
    if len(named) > 1:
        raise ValueError(f"columns {named[0] + 1} and {named[1] + 1} are both named {selector!r}; "
                         "choose one by its number")
    if named:
        return named[0]
    numbers = [k + 1 if found.sample_rate else position + 1 for k, position in enumerate(found.positions)]
    if str(selector).isdigit() and int(selector) in numbers:
        return numbers.index(int(selector))
    raise ValueError(f"no column {selector!r}")


def _file_record(path: str, allow_truncated: bool, x=None, y=None, **reading):
    """The record of a file: one column is the signal; with more, the first
    is its abscissa (time or frequency) and the second the signal (an audio
    file: its time column and its first channel), unless ``x`` and ``y``
    name them. Third, the file's sample rate (audio files) or None; fourth,
    what reading it warned of (an audio file read in part with
    ``allow_truncated``) or None."""
    found, warnings_of_file = _read_columns(path, allow_truncated=allow_truncated, **reading)
    warned = "; ".join(warnings_of_file) or None
    if x is None and y is None:
        if len(found.columns) == 1:
            return found.columns[0], None, found.sample_rate, warned
        return found.columns[1], found.columns[0], found.sample_rate, warned
    abscissa = _column(found, x) if x is not None else None
    signal = _column(found, y) if y is not None else (1 if abscissa == 0 and len(found.columns) > 1 else 0)
    if abscissa == signal:
        raise ValueError(f"x and y name the same column ({signal + 1})")
    if x is None and signal != 0 and len(found.columns) > 1:
        abscissa = 0
    return (found.columns[signal], None if abscissa is None else found.columns[abscissa], found.sample_rate,
            warned)


def _split_options(options) -> tuple[dict[str, typing.Any], dict[str, typing.Any]]:
    """The options the batch was given as the measurement's own and those of
    reading the files (``allow_truncated``, checked; ``quillet.read_columns``'
    own and the columns ``x`` and ``y``)."""
    measuring = dict(options)
    allow_truncated = measuring.pop("allow_truncated", False)
    if not isinstance(allow_truncated, (bool, np.bool_)):
        raise TypeError(f"allow_truncated must be True or False, not {type(allow_truncated).__name__}")
    reading = {name: measuring.pop(name) for name in _READING[1:] if name in measuring}
    return measuring, {"allow_truncated": bool(allow_truncated), **reading}


def _cell(value, record=()):
    """A value as a table cell: arrays as arrays (they travel from a worker
    far faster than lists), copied where they may share memory with an
    array of the ``record`` measured (a view of a buffer that the next
    record reuses, or of the caller's array); records as dicts."""
    if isinstance(value, np.ndarray):
        return value.copy() if any(np.may_share_memory(value, array) for array in record) else value
    if isinstance(value, np.generic):
        return value.item()
    if isinstance(value, tuple) and hasattr(value, "_asdict"):
        return {k: _cell(v, record) for k, v in value._asdict().items()}
    if isinstance(value, dict):
        return {k: _cell(v, record) for k, v in value.items()}
    return value


def listed(table):
    """``table`` with every array cell, also within a dict cell, as a list of
    Python numbers (as ``tolist`` gives them): the table as it is written,
    in CSV (``table.to_csv``) or JSON. A new DataFrame; ``table`` is left as
    it is."""
    listed_table = table.copy()
    for column in table.columns:
        if table[column].dtype == object:
            listed_table[column] = [_listed_cell(cell) for cell in table[column]]
    return listed_table


def _listed_cell(cell):
    if isinstance(cell, np.ndarray):
        return _listed(cell)
    if isinstance(cell, dict):
        return {k: _listed_cell(v) for k, v in cell.items()}
    return cell


def _listed(array: np.ndarray) -> list:
    """The elements of an array as Python numbers, as ``tolist`` gives them:
    through a memoryview, a third faster, for the arrays results are (1-D,
    contiguous, native doubles, integers or booleans)."""
    if array.ndim == 1 and array.flags.c_contiguous and array.dtype.isnative and array.dtype.char in "dlq?":
        return memoryview(array).tolist()
    return array.tolist()


def _row(results, record) -> dict[str, typing.Any]:
    """The columns of a record's named results (named tuples, or dicts of
    their fields): one per field, and one per field of a nested named result
    (``transitions_polarity``). ``record``: the arrays measured (a tuple),
    which no cell may share memory with."""
    if hasattr(results, "_asdict") or isinstance(results, dict):
        results = (results,)
    row: dict[str, typing.Any] = {}
    for result in results:
        fields = result if isinstance(result, dict) else result._asdict()
        for field, value in fields.items():
            if isinstance(value, tuple) and hasattr(value, "_asdict"):
                row.update({f"{field}_{k}": _cell(v, record) for k, v in value._asdict().items()})
            else:
                row[field] = _cell(value, record)
    return row


def _error_text(error: BaseException) -> str:
    if isinstance(error, quillet.QuilletError):
        return f"{error.identifier}: {error.message}"
    return f"{type(error).__name__}: {error}"


# Keys of a failed row that the table leaves out: True for a file that
# could not be read as a record; the option, for an error about an option
# the batch was given (``_unreadable_file``, ``_bad_option`` tell them).
_UNREADABLE = "_unreadable"
_OPTION = "_option"
# The name an error of a function by meaning starts with.
_NAMED_FIRST = re.compile(r"([A-Za-z_][A-Za-z0-9_]*)(.*)", re.DOTALL)


def _measure_one(measurement: Measurement, options, reading, record, path):
    """One row of the table: the named results, or the error of the record.
    Any failure of one record is that record's error, never the batch's.
    ``reading`` as ``_split_options`` gives it; with ``allow_truncated``
    the row has a ``warning`` cell."""
    warned = {"warning": None} if reading["allow_truncated"] else {}
    if path is not None:
        try:
            signal, abscissa, rate, warning = _file_record(path, **reading)
        except Exception as error:  # noqa: BLE001 - reported in the record's row
            return {**warned, "error": _error_text(error), _UNREADABLE: True}
        if warned:
            warned["warning"] = warning
    else:
        signal, abscissa, rate = record, None, None
    measured = {**measurement.defaults, **options}
    if rate is not None and "rate" in measurement.options and options.get("rate") is None:
        measured["rate"] = rate
    try:
        row = _row(measurement.measure(signal, abscissa, **measured),
                   tuple(array for array in (signal, abscissa) if array is not None))
    except Exception as error:  # noqa: BLE001 - reported in the record's row
        return {**warned, **_failed_row(measurement, options, error)}
    row.update(warned)
    row["error"] = None
    return row


def _failed_row(measurement: Measurement, options, error: Exception):
    """The row of a failed measurement. An option's error (a ValueError or
    TypeError that names first an option the batch was given) names it as
    the batch took it, ``dt`` where bilevel_metrics says ``t``."""
    found = _NAMED_FIRST.fullmatch(str(error))
    if isinstance(error, (ValueError, TypeError)) and not isinstance(error, quillet.QuilletError) and found:
        option = measurement.renamed.get(found[1], found[1])
        if options.get(option) is not None:
            return {"error": f"{type(error).__name__}: {option}{found[2]}", _OPTION: option}
    return {"error": _error_text(error)}


def _bad_option(row) -> str | None:
    """The option a failed row's error is about, or None."""
    return row.get(_OPTION)


def _unreadable_file(row) -> bool:
    """Whether a failed row is of a file that could not be read as a record
    (missing, or not a table of numbers or a sound), not of a measurement
    that failed."""
    return bool(row.get(_UNREADABLE))


def _run_chunk(measurement: str, options: dict[str, typing.Any], arrays, paths, start: int, stop: int):
    """Runs on a worker: the rows of records start .. stop-1, packed."""
    _tune_allocator()
    options, reading = _split_options(options)
    return _packed(_rows_of(_measurement(measurement), options, reading, arrays, paths))


def _rows_of(function: Measurement, options, reading, arrays, paths) -> list:
    """The rows of records in order: the files ``paths``, or else the
    ``arrays``."""
    if paths is not None:
        return [_measure_one(function, options, reading, None, path) for path in paths]
    return [_measure_one(function, options, reading, np.asarray(record), None) for record in arrays]


def _packed(rows) -> bytes:
    """The rows of a task as one pickle, arrays within it: as a task's
    result, each array would travel as a message part of its own, which
    costs more than the array."""
    return pickle.dumps(rows, protocol=4)




def _cells(packed: bytes):
    """The rows of a task, from ``_packed``."""
    return pickle.loads(packed)


def _chunk_size(count: int, workers: int) -> int:
    return max(_MIN_CHUNK, min(_MAX_CHUNK, math.ceil(count / max(1, workers * _TASKS_PER_WORKER))))


def _chunk_bounds(count: int, size: int) -> list[tuple[int, int]]:
    """(start, stop) of each chunk of ``size`` records, the last one shorter."""
    return [(start, min(start + size, count)) for start in range(0, count, size)]


def _table(names, rows):
    """The table of the rows. A column of whole numbers stays one when a
    record failed: pandas' nullable Int64, with <NA> in the failed rows (as
    plain numbers it would be floats, written 10.0)."""
    import pandas as pd

    table = pd.DataFrame.from_records(rows)
    for column in _integer_columns(rows):
        if table[column].dtype.kind != "i":
            table[column] = pd.array([row.get(column) for row in rows], dtype="Int64")
    last = [c for c in ("warning", "error") if c in table.columns or c == "error"]
    columns = [c for c in table.columns if c not in (*last, _UNREADABLE, _OPTION)] + last
    table = table.reindex(columns=columns)
    table.insert(0, "record", names)
    return table


def _integer_columns(rows) -> list[str]:
    """The fields that hold whole numbers (not bools), as the first row
    measured gives them (a field's type is its measurement's)."""
    measured = next((row for row in rows if row.get("error") is None), {})
    return [field for field, value in measured.items() if isinstance(value, int) and not isinstance(value, bool)]


def run_serial(measurement: str, records, *, summary: bool = False, **options):
    """The same table as ``run`` (or with ``summary`` its summary), measured
    in this process, one record after the other (no cluster)."""
    function = _measurement(measurement)
    _check_summary(measurement, summary)
    options, reading = _split_options(_checked(measurement, options))
    found = _records(records)
    table = _table(found.names, _rows_of(function, options, reading, found.arrays, found.paths))
    return summarize(table) if summary else table


def _check_summary(measurement: str, summary: bool) -> None:
    if summary and not _measurement(measurement).summarized:
        raise ValueError(f"summary: {measurement} gives no statistics to combine")


def summarize(table):
    """The statistics of every readout over all the records of a table of a
    measurement that has them (``pulse``): each record's ``statistics``
    combined with ``quillet.combine_statistics`` in record order, failed
    records left out. A DataFrame with the columns readout, count, mean,
    std, min and max, one row per readout."""
    import pandas as pd

    if "statistics" not in table.columns:
        raise ValueError("summary: the table holds no statistics (pulse's rows do)")
    merged: dict[str, quillet.ReadoutStatistics] = {}
    for cell in table["statistics"]:
        for name, figures in (cell.items() if isinstance(cell, dict) else ()):
            figures = quillet.ReadoutStatistics(**figures)
            merged[name] = quillet.combine_statistics(merged[name], figures) if name in merged else figures
    return pd.DataFrame([{"readout": name, **s._asdict()} for name, s in merged.items()],
                        columns=["readout", *quillet.ReadoutStatistics._fields])


def run(measurement: str, records, *, scheduler=None, workers: int | None = None,
        threads: int | None = None, progress: bool = True, chunk_size: int | None = None,
        summary: bool = False, **options):
    """Measure every record with the function by meaning ``measurement``.

    Args:
        measurement: a subcommand's name or its function's:
            ``"stats"`` (``"statistics"``), ``"peaks"`` (``"find_peaks"``),
            ``"pulse"`` (``"bilevel_metrics"``), ``"thd"``
            (``"harmonic_distortion"``) or ``"imd"`` (``"imod_distortion"``):
            the distortion of the record's density, formed with the
            spectrum options (a flat-top ``window`` by default) at ``rate``,
            by default the rate of the record's instants (an audio file's
            own), with the spectrum's rbw; ``"chanpower"``
            (``"channel_power"``, with ``f1`` and ``f2``), ``"obw"`` and
            ``"acpr"`` of the record's density likewise (a Hann window by
            default); ``measurements()`` lists them.
        records: a 2-D array (one record a row), a list of 1-D arrays, a list
            of file paths, or a glob pattern (``"captures/*.csv"``). Files
            (CSV, WAV, FLAC, AIFF) are read on the workers with
            ``quillet.read_columns``; a file with one column is the signal,
            with more the first column is its abscissa and the second the
            signal.
        scheduler: the address of a running dask.distributed scheduler
            (``"tcp://host:8786"``), or a ``distributed.LocalCluster`` of this
            machine (best made by ``local_cluster``) to use for several
            batches; ``None`` starts a local cluster of worker processes for
            this batch and closes it afterwards. The workers of this machine
            copy the rows of a 2-D array straight from this process's memory
            where the system allows it; otherwise each row travels with its
            task.
        workers: the number of local worker processes, at least 1 (default:
            one per core); ignored with ``scheduler``.
        threads: measure on this many threads of this process instead, at
            least 1, with no cluster (neither ``scheduler`` nor ``workers``):
            for many small records, which a worker process costs more to
            reach than to measure. The measurements and the reads of files
            run side by side (the GIL is released while one computes).
        progress: show a progress bar (records done, rate, time left) when
            standard error is a terminal.
        chunk_size: records per task, at least 1 (default: sized so that
            each worker gets about four tasks, at most 256 records each).
        summary: return ``summarize`` of the table instead: the statistics
            of each readout over all records (``pulse`` only).
        **options: the measurement's own options, as its function takes them
            (``min_height=0.5``; ``MEASUREMENTS[name].options`` has each
            one's row of the option table), and ``allow_truncated=True``, which reads
            what an audio file cut short holds (``quillet.read_columns``)
            and adds the column ``warning``: what reading the record warned
            of, or None.

    Returns:
        A pandas DataFrame with one row per record, in record order: the
        column ``record`` (the index, or the file name), one column per named
        result (arrays as NumPy array cells, each its own, which
        ``listed(table)`` makes lists as the command line writes them:
        write ``listed(table).to_csv(...)``, as ``table.to_csv()`` writes
        a long array cell as NumPy prints it, cut to ``...``;
        counts as pandas' nullable ``Int64``
        when a record failed; ``pulse``'s ``lines`` only with
        ``lines=True``) and the column ``error``, which holds
        ``"identifier: message"`` for a record whose measurement failed
        (an option's error names it as given here: ``dt``, not ``t``) and
        None otherwise. A bad record never stops the batch.

    A batch in which no task has ended for 60 s warns so
    (``BatchStalledWarning``, with the records done and the workers the
    scheduler has), again each 60 s it lasts, and goes on.

    Raises:
        TypeError: an option the measurement does not take, or of the wrong
        type; ValueError: an option outside its rule (both before anything
        runs), an unknown measurement, or a scheduler address that cannot
        be one; ConnectionError: the scheduler cannot be reached (a
        refused connection at once, no answer within 10 s);
        ClusterStartError: the local cluster did not start (a worker
        process died each of 3 times it started, or did not start within
        60 s). Ctrl-C cancels the batch and shuts a local cluster down, and
        so does SIGTERM (then SystemExit with status 143), unless the
        program handles SIGTERM itself.
    """
    _check_summary(measurement, summary)
    table = _table(*_measured_rows(measurement, records, scheduler=scheduler, workers=workers, threads=threads,
                                  progress=progress, chunk_size=chunk_size, **options))
    return summarize(table) if summary else table


def _measured_rows(measurement: str, records, *, scheduler=None, workers: int | None = None,
                  threads: int | None = None, progress: bool = True, chunk_size: int | None = None,
                  **options):
    """What ``run`` makes its table of: the record names and their rows, in
    record order, each a dict of its columns (``_unreadable_file`` tells the rows
    of files that could not be read)."""
    function = _measurement(measurement)
    measuring, reading = _split_options(_checked(measurement, options))
    chunk_size = _at_least_one("chunk_size", chunk_size)
    threads = _at_least_one("threads", threads)
    if threads is not None and (scheduler is not None or workers is not None):
        raise ValueError("threads: a batch runs on threads of this process or on a cluster's workers, not both")
    found = _records(records)
    count = len(found.names)
    if threads is not None:
        size = chunk_size or _chunk_size(count, threads)
        return found.names, _thread_rows(function, measuring, reading, found, threads, size, progress)
    from distributed import Client, LocalCluster

    cluster = None
    client = None
    own_client = True
    pending: dict[str, tuple[int, typing.Any]] = {}
    with _termination.sigterm_exits():
        try:
            if scheduler is None:
                cluster = local_cluster(workers)
                client, own_client = cluster.batch_client(), False
            elif isinstance(scheduler, _batch_cluster_type()):
                client, own_client = scheduler.batch_client(), False
            elif isinstance(scheduler, LocalCluster):
                client = Client(scheduler, direct_to_workers=True)
            else:
                client = _scheduler.connect(scheduler)
            size = chunk_size or _chunk_size(count, _worker_count(client) or 1)
            on_this_machine = scheduler is None or isinstance(scheduler, LocalCluster)
            tasks = _Tasks(client, measurement, options, found, count, size)
            futures = tasks.submit(lend=on_this_machine and _lends(found.arrays))
            pending.update((future.key, (task, future)) for task, future in enumerate(futures))
            futures.clear()
            rows = _gather(pending, count, progress, tasks.send_records, lambda: _worker_count(client))
            return found.names, rows
        finally:
            _end_batch(client, own_client, cluster, pending)


def _thread_rows(function: Measurement, options, reading, found: _Records, threads: int, size: int,
                 progress: bool):
    """The rows of every record, in record order, measured on ``threads``
    threads of this process, ``size`` records a task. Ctrl-C or SIGTERM
    ends the calls running (the threads' calls listen to one interrupt
    request, as Ctrl-C reaches only the main thread's) and cancels the
    tasks not begun."""
    from concurrent.futures import ThreadPoolExecutor

    interrupt = _InterruptRequest()

    def measure(bounds):
        start, stop = bounds
        paths = None if found.paths is None else found.paths[start:stop]
        arrays = None if found.arrays is None else found.arrays[start:stop]
        return interrupt.listening(_rows_of, function, options, reading, arrays, paths)

    rows = []
    bar = _progress_bar(progress, len(found.names))
    with _termination.sigterm_exits():
        pool = ThreadPoolExecutor(threads, thread_name_prefix="quillet-batch")
        try:
            for chunk in pool.map(measure, _chunk_bounds(len(found.names), size)):
                rows.extend(chunk)
                if bar is not None:
                    bar.update(len(chunk))
        except BaseException:
            interrupt.request()
            raise
        finally:
            pool.shutdown(wait=True, cancel_futures=True)
            if bar is not None:
                bar.close()
    return rows


def _progress_bar(progress: bool, count: int):
    """A progress bar of ``count`` records on standard error when asked for
    and it is a terminal, else None."""
    if not (progress and sys.stderr.isatty()):
        return None
    from tqdm import tqdm

    return tqdm(total=count, unit="record", file=sys.stderr)


def _worker_count(client) -> int:
    return len(client.scheduler_info()["workers"])


def _end_batch(client, own_client: bool, cluster, pending):
    """Cancels what a batch cut short left, and closes what it opened."""
    if client is not None:
        # Only a batch cut short has tasks left (asking the scheduler to
        # cancel ended ones would cost a round trip).
        if pending:
            client.cancel([future for _, future in pending.values()])
        if own_client:
            client.close()
    if cluster is not None:
        cluster.close()


def local_cluster(workers: int | None = None):
    """A ``distributed.LocalCluster`` of ``workers`` worker processes (one
    per core by default), set up as ``run`` sets up its own: for several
    batches, pass it as ``scheduler`` and close it afterwards. Its workers
    keep their files in a temporary folder of its own, removed when it
    closes or the program ends. ClusterStartError when a worker process
    dies each time it starts (``_local_workers.START_ATTEMPTS``) or does
    not start within ``_local_workers.START_SECONDS``."""
    workers = _at_least_one("workers", workers)
    import dask

    from ._local_workers import LOOPBACK, BatchNanny, WorkerStartError

    # Messages between the processes of one machine gain nothing by being
    # compressed, which took a fifth of a batch's time for arrays of peaks.
    with dask.config.set({"distributed.comm.compression": None}):
        # Only critical log lines: a worker's heartbeat that meets the
        # scheduler closing at the end logs an error of no consequence. No
        # dashboard; the scheduler's HTTP server, which it starts anyway, on
        # a free port (on its default one it warns when another cluster
        # holds it). Every port on the loopback interface only.
        try:
            return _batch_cluster_type()(n_workers=workers or os.cpu_count() or 1, threads_per_worker=1,
                                         processes=True, host=LOOPBACK, worker_class=BatchNanny,
                                         dashboard_address=None,
                                         scheduler_kwargs={"dashboard_address": f"{LOOPBACK}:0"},
                                         silence_logs=logging.CRITICAL)
        except Exception as error:
            cause = _cause_of_type(error, WorkerStartError)
            if cause is None:
                raise
            raise ClusterStartError(f"the local cluster did not start: {cause}") from None


def _cause_of_type(error: BaseException, kind):
    """``error`` or the first of its causes that is a ``kind``, or None."""
    while error is not None and not isinstance(error, kind):
        error = error.__cause__
    return error


def _at_least_one(name: str, count):
    """``count`` (None: the default) as a count of at least 1, taken as the
    functions by meaning take counts: an int, or a float holding a whole
    number; TypeError for a bool or another type, ValueError otherwise (a
    negative number of workers would leave a batch waiting for ever, a
    negative chunk size would give a table without results)."""
    if count is None:
        return None
    if isinstance(count, (bool, np.bool_)) or not isinstance(count, numbers.Real):
        raise TypeError(f"{name} must be an int or None, not {type(count).__name__}")
    if not isinstance(count, numbers.Integral) and not (math.isfinite(count) and count == math.floor(count)):
        raise ValueError(f"{name} must be a whole number, not {count!r}")
    if count < 1:
        raise ValueError(f"{name} must be at least 1, not {count!r}")
    return int(count)


@functools.lru_cache(maxsize=None)
def _batch_cluster_type():
    """The class of ``local_cluster``'s clusters, made when first asked for
    (dask.distributed loads only then)."""
    from distributed import Client, LocalCluster

    class BatchCluster(LocalCluster):
        """A local cluster that keeps one client for all the batches run on
        it, closed with it: a client costs about 10 ms to open and close,
        and its connections to the workers are made once. The client
        fetches results from the workers themselves, not through the
        scheduler, which runs in this process."""

        _client = None
        _client_lock = threading.Lock()

        def __init__(self, **options):
            folder = tempfile.mkdtemp(prefix="quillet-batch-")
            self._remove_folder = weakref.finalize(self, shutil.rmtree, folder, ignore_errors=True)
            try:
                super().__init__(local_directory=folder, **options)
            except BaseException:
                # A start cut short (Ctrl-C, SIGTERM) leaves its workers
                # starting, and writing into the folder.
                with contextlib.suppress(Exception):
                    self.sync(self._close_cut_short)
                self._remove_folder()
                raise

        async def _close_cut_short(self):
            """Ends the workers still starting, which the cluster's close
            leaves alone, then closes the cluster. They are killed: a worker
            asked to stop while it starts fails in its own close, with a
            traceback on standard error."""
            nannies = list(self._created)
            for nanny in nannies:
                worker = nanny.process
                if worker is not None and worker.process is not None:
                    with contextlib.suppress(Exception):
                        await worker.process.kill()
            await asyncio.gather(*(nanny.close() for nanny in nannies), return_exceptions=True)
            await self._close()

        def batch_client(self):
            with self._client_lock:
                if self._client is None:
                    self._client = Client(self, direct_to_workers=True)
                return self._client

        def close(self, *args, **kwargs):
            self._close_client()
            return super().close(*args, **kwargs)

        def __exit__(self, *exception):
            # Here, not in close: leaving the block closes the cluster from
            # its own event loop, where a client cannot wait for its closing.
            self._close_client()
            return super().__exit__(*exception)

        async def _close(self):
            await super()._close()
            self._remove_folder()

        def _close_client(self):
            with self._client_lock:
                client, self._client = self._client, None
            if client is not None:
                client.close()

    return BatchCluster


def _tune_allocator():
    """Gives this worker process glibc's own heap limits (``_HEAP_BLOCKS``),
    once; nothing where the C library has no mallopt."""
    global _allocator_tuned
    if _allocator_tuned:
        return
    _allocator_tuned = True
    try:
        mallopt = ctypes.CDLL(None).mallopt
    except (OSError, AttributeError):
        return
    mallopt(_M_MMAP_THRESHOLD, _HEAP_BLOCKS)
    mallopt(_M_TRIM_THRESHOLD, _HEAP_KEPT)


@dataclasses.dataclass(frozen=True)
class _LentRows:
    """Where a worker of this machine reads the rows of a 2-D array: in the
    memory of process ``pid``, row i at ``address + i * stride``, ``length``
    elements of ``dtype``. The bytes at ``key_address`` are ``key``, which
    tells the lending process from another one that has the same number (in
    another container, or after the lender has ended)."""

    pid: int
    key_address: int
    key: bytes
    address: int
    stride: int
    length: int
    dtype: np.dtype


def _lends(rows) -> bool:
    """Whether the rows can reach local workers as their bytes."""
    return isinstance(rows, np.ndarray) and not rows.dtype.hasobject


class _Tasks:
    """The tasks of one batch: one per chunk of records. Lent rows (a 2-D
    array on this machine) go as where to read them; otherwise a chunk of
    arrays travels with its task, each record once, and file names travel
    with their task (the files are read on the workers). Every task can be
    run again on another worker when its worker dies: no record lives only
    on a worker."""

    def __init__(self, client, measurement: str, options, found: _Records, count: int, size: int):
        self.client, self.measurement, self.options, self.found = client, measurement, options, found
        self.bounds = _chunk_bounds(count, size)
        self.lent_memory = None

    def submit(self, lend: bool) -> list:
        if not self.bounds:
            return []
        # All tasks in one call: the scheduler sees the whole batch at once
        # and spreads it over the workers from the start.
        if lend:
            lent = self._lend_rows()
            calls = [(self.measurement, self.options, lent, start, stop) for start, stop in self.bounds]
            return self.client.map(_run_lent_rows, *zip(*calls), retries=3, pure=False)
        calls = [self._chunk(task) for task in range(len(self.bounds))]
        return self.client.map(_run_chunk, *zip(*calls), retries=3, pure=False)

    def send_records(self, task: int):
        """Task ``task`` again, with its records (its worker could not read
        the lent rows)."""
        return self.client.submit(_run_chunk, *self._chunk(task), retries=3, pure=False)

    def _chunk(self, task: int):
        start, stop = self.bounds[task]
        if self.found.paths is not None:
            return (self.measurement, self.options, None, self.found.paths[start:stop], start, stop)
        return (self.measurement, self.options, list(self.found.arrays[start:stop]), None, start, stop)

    def _lend_rows(self) -> _LentRows:
        """The rows as workers read them; what they read stays alive with
        this batch (a copy of the array when its rows are not contiguous)."""
        rows = self.found.arrays
        if rows.shape[1] > 1 and rows.strides[1] != rows.itemsize:
            rows = np.ascontiguousarray(rows)
        key = np.frombuffer(secrets.token_bytes(16), np.uint8).copy()
        self.lent_memory = (rows, key)
        return _LentRows(pid=os.getpid(), key_address=key.ctypes.data, key=key.tobytes(), address=rows.ctypes.data,
                         stride=rows.strides[0], length=rows.shape[1], dtype=rows.dtype)


def _run_lent_rows(measurement, options, lent: _LentRows, start: int, stop: int):
    """Runs on a worker: the rows of records start .. stop-1, each copied
    from the lending process into one buffer that every row of the task
    reuses. None when this worker cannot read them there."""
    _tune_allocator()
    key = np.empty(len(lent.key), np.uint8)
    if not _process_memory.read(lent.pid, lent.key_address, key) or key.tobytes() != lent.key:
        return None
    function = _measurement(measurement)
    options, reading = _split_options(options)
    record = np.empty(lent.length, lent.dtype)
    rows = []
    for i in range(start, stop):
        if not _process_memory.read(lent.pid, lent.address + i * lent.stride, record):
            return None
        rows.append(_measure_one(function, options, reading, record, None))
    return _packed(rows)


def _gather(pending: dict[str, tuple[int, typing.Any]], count: int, progress: bool, send_records: typing.Callable[[int], typing.Any],
            workers: typing.Callable[[], int]):
    """The rows of all tasks in record order, each fetched as it ends.
    ``pending`` maps the key of each task's future to the task's number and
    the future; a task leaves it as soon as its rows are here, so that its
    worker frees them then, not when the batch ends (a long batch would hold
    all its results twice), and what a batch cut short leaves in it is what
    to cancel. A task that could not read its lent rows is run again by
    ``send_records(task)``, which returns the new future. While no task
    ends for ``_STALL_SECONDS`` a BatchStalledWarning says so, with the
    records done and the ``workers()`` the scheduler has."""
    from distributed import as_completed

    bar = _progress_bar(progress, count)
    chunks: list[list | None] = [None] * len(pending)
    done = 0

    def state():
        try:
            count_of_workers = workers()
            connected = f"{count_of_workers} worker{'' if count_of_workers == 1 else 's'}"
        except Exception:  # noqa: BLE001 - the scheduler may be gone, which the warning is about
            connected = "the scheduler does not answer"
        return f"{done} of {count} records done; {connected}"

    try:
        # Results are fetched in the background as tasks end, not one after
        # the other when asked for.
        ending = as_completed([future for _, future in pending.values()], with_results=True)
        with _stall_watch.StallWatch(_STALL_SECONDS, state) as watch:
            for future, packed in ending:
                watch.progressed()
                task, _ = pending.pop(future.key)
                del future
                if packed is None:
                    again = send_records(task)
                    pending[again.key] = (task, again)
                    ending.add(again)
                    continue
                chunk = _cells(packed)
                chunks[task] = chunk
                done += len(chunk)
                if bar is not None:
                    bar.update(len(chunk))
    finally:
        if bar is not None:
            bar.close()
    return [row for chunk in chunks for row in chunk]
