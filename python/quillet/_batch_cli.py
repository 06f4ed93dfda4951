"""``quillet batch``: one measurement over many files, as a table."""

import contextlib
import functools
import json
import math
import os
import secrets
import sys
import warnings

from . import batch

# Failed files named on standard error, with their errors; the error column
# holds them all.
_FAILURES_SHOWN = 5


class _UsageError(Exception):
    """A mistake in the call, told as the tool's own line (exit status 2)."""


def _request(argv):
    """The request the quillet program wrote: the measurement, the files,
    its options (read and checked as its subcommand reads them) and the
    batch's own."""
    if len(argv) != 2 or argv[0] != "--":
        raise _UsageError("usage: quillet batch MEASUREMENT FILE... [options]")
    with open(argv[1]) as f:
        return json.load(f)


def _numbers(value):
    """A number of the request: JSON writes NaN and the infinities as strings."""
    special = {"NaN": math.nan, "Infinity": math.inf, "-Infinity": -math.inf}
    if isinstance(value, str) and value in special:
        return special[value]
    if isinstance(value, list):
        return [_numbers(v) for v in value]
    return value


def _given_interval(measurement, options, reading):
    """--dt or --rate as the measurement takes its sample interval: ``dt``
    (pulse) or ``rate`` (the spectra of samples)."""
    takes = batch._measurement(measurement).options
    for name, other in (("dt", "rate"), ("rate", "dt")):
        if name not in reading:
            continue
        value = reading.pop(name)
        if name in takes:
            options[name] = value
        elif other in takes:
            options[other] = 1 / value
        else:
            raise _UsageError(f"batch {measurement} takes no option {_flag(name)}")


def _measurement_options(request):
    measurement = request["measurement"]
    options = {name: _numbers(value) for name, value in request["options"].items()}
    reading = {name: _numbers(value) for name, value in request["read"].items()}
    # Text samples are told by their rate here: a text file is otherwise a spectrum.
    if reading.pop("samples", False) and "rate" not in reading and "dt" not in reading:
        raise _UsageError("--samples: samples of a text file need --rate (or --dt) in a batch")
    _given_interval(measurement, options, reading)
    for name in options:
        if name not in batch._measurement(measurement).options:
            raise _UsageError(f"batch {measurement} takes no option {_flag(name)}")
    for name in reading:
        if name not in batch._READING:
            raise _UsageError(f"batch {measurement} takes no option {_flag(name)}")
    options = {name: tuple(v) if isinstance(v, list) else v for name, v in options.items()}
    if isinstance(options.get("filter"), str):  # SHAPE,COEFFICIENT as typed (gaussian,0.3), or none
        shape, _, coefficient = options["filter"].partition(",")
        options["filter"] = None if shape == "none" else (shape, float(coefficient))
    try:
        batch._checked(measurement, options)
    except (TypeError, ValueError) as error:
        key = str(error).split(" ", 1)[0]
        raise _UsageError(str(error).replace(key, _flag(key), 1)) from None
    return measurement, {**options, **reading}


def _json_value(value):
    if isinstance(value, float) and not math.isfinite(value):
        return "NaN" if math.isnan(value) else ("Infinity" if value > 0 else "-Infinity")
    if isinstance(value, list):
        return [_json_value(v) for v in value]
    if isinstance(value, dict):
        return {k: _json_value(v) for k, v in value.items()}
    return value


def _out_problem(out):
    """Why --out cannot take the results, told before the batch runs, so
    that a long batch's results are not lost to a mistyped folder and a name
    with another ending is not written as JSON Lines unasked; None when it
    can."""
    if out is None:
        return None
    if os.path.splitext(out)[1].lower() not in (".csv", ".json"):
        return f"--out must name a .csv or .json file, not {out!r}"
    folder = os.path.dirname(out) or "."
    if not os.path.isdir(folder):
        return f"--out: there is no folder {folder!r}"
    return None


def _write(table, out):
    """The table as CSV or JSON Lines on standard output or in ``out``,
    which is replaced only by the whole table."""
    table = batch.listed(table)
    if out is None or out.lower().endswith(".csv"):
        text = table.to_csv(index=False)
    else:
        text = "".join(json.dumps({k: _json_value(v) for k, v in row.items()}) + "\n"
                       for row in table.astype(object).where(table.notna(), None).to_dict(orient="records"))
    if out is None:
        sys.stdout.write(text)
        sys.stdout.flush()
    else:
        _write_whole(out, text)


def _write_whole(path, text):
    """Writes a new file beside ``path`` and renames it to ``path`` once it
    is complete: a write that fails (a full disk) leaves no file cut short,
    and an earlier file of that name as it was."""
    folder, name = os.path.split(path)
    part = os.path.join(folder, f".{name}.{secrets.token_hex(4)}.part")
    try:
        with open(part, "x") as f:
            f.write(text)
            f.flush()
            os.fsync(f.fileno())
        os.replace(part, path)
    except BaseException:
        with contextlib.suppress(OSError):
            os.remove(part)
        raise


def _flag(option: str) -> str:
    return "--" + option.replace("_", "-")


def _options_as_flags(rows):
    """The errors about an option name it as typed here (--min-distance),
    and so does the hint of a file cut short."""
    for row in rows:
        option = batch._bad_option(row)
        if option is not None:
            row["error"] = row["error"].replace(f": {option}", f": {_flag(option)}", 1)
        elif batch._unreadable_file(row):
            row["error"] = row["error"].replace("allow_truncated=True reads", "--allow-truncated reads")


def _warnings(names, rows) -> None:
    """Tells on standard error which files were read only in part."""
    warned = [(name, row["warning"]) for name, row in zip(names, rows) if row.get("warning")]
    if warned:
        lines = [f"quillet batch: warning: {len(warned)} of {len(rows)} files were read in part"]
        lines += [f"  {warning}" for _, warning in warned[:_FAILURES_SHOWN]]
        if len(warned) > _FAILURES_SHOWN:
            lines.append(f"  ... and {len(warned) - _FAILURES_SHOWN} more (the warning column tells each)")
        print("\n".join(lines), file=sys.stderr)


def _failures(names, rows) -> int:
    """Tells on standard error how many files failed and which (the first
    few, with their errors); the exit status: 2 when a file could not be
    read or an option was wrong, 1 when only measurements failed, 0 when
    none failed."""
    failed = [(name, row) for name, row in zip(names, rows) if row.get("error") is not None]
    if not failed:
        return 0
    unreadable = sum(batch._unreadable_file(row) for _, row in failed)
    bad_option = sum(batch._bad_option(row) is not None for _, row in failed)
    kinds = [f"{count} {what}" for count, what in ((unreadable, "could not be read"),
                                                     (bad_option, "failed on an option"),
                                                     (len(failed) - unreadable - bad_option, "could not be measured"))
             if count]
    lines = [f"quillet batch: {len(failed)} of {len(rows)} files failed: {', '.join(kinds)}"]
    lines += [f"  {name}: {row['error']}" for name, row in failed[:_FAILURES_SHOWN]]
    if len(failed) > _FAILURES_SHOWN:
        lines.append(f"  ... and {len(failed) - _FAILURES_SHOWN} more (the error column tells each)")
    print("\n".join(lines), file=sys.stderr)
    return 2 if unreadable or bad_option else 1


def _show_warning(show_others, message, category, *where, **more):
    """A batch that makes no progress told as the tool's own line on
    standard error; other warnings as ``show_others`` shows them."""
    if not issubclass(category, batch.BatchStalledWarning):
        return show_others(message, category, *where, **more)
    text = str(message).removeprefix("quillet.batch: ")
    print(f"quillet batch: warning: {text}", file=sys.stderr, flush=True)


def _paths(patterns):
    paths = []
    for pattern in patterns:
        try:
            paths.extend(batch.expand_files(pattern))
        except FileNotFoundError:
            raise _UsageError(f"no file matches {pattern!r}") from None
    return paths


def main(argv) -> int:
    try:
        request = _request(argv)
        measurement, options = _measurement_options(request)
        problem = _out_problem(request["out"])
        if problem:
            raise _UsageError(problem)
        try:
            batch._check_summary(measurement, request["summary"])
        except ValueError as error:
            raise _UsageError(f"--{error}") from None
        paths = _paths(request["files"])
    except _UsageError as error:
        print(f"quillet batch: {error}", file=sys.stderr)
        return 2
    try:
        with warnings.catch_warnings():
            warnings.showwarning = functools.partial(_show_warning, warnings.showwarning)
            names, rows = batch._measured_rows(measurement, paths, scheduler=request["scheduler"],
                                               workers=request["workers"], threads=request["threads"],
                                               progress=request["progress"], **options)
    except (ConnectionError, ValueError) as error:
        print(f"quillet batch: {error}", file=sys.stderr)
        return 2
    except batch.ClusterStartError as error:
        print(f"quillet batch: {error}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        print("quillet batch: interrupted", file=sys.stderr)
        return 130
    _options_as_flags(rows)
    status = 0
    out = request["out"]
    try:
        table = batch._table(names, rows)
        _write(batch.summarize(table) if request["summary"] else table, out)
    except OSError as error:
        where = "standard output" if out is None else f"--out {out!r}"
        print(f"quillet batch: cannot write the results to {where}: {error.strerror or error}", file=sys.stderr)
        status = 1
    _warnings(names, rows)
    failed = _failures(names, rows)
    return max(status, 0 if request["allow_failures"] else failed)
