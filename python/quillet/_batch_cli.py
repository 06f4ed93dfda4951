"""``quillet batch``: one measurement over many files, as a table."""

import argparse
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


def _parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(
        prog="quillet batch",
        description="Measure every FILE (CSV, WAV, FLAC, AIFF) with one measurement, on the cores of this "
                    "machine or on a dask.distributed cluster, and write one row per file.",
        epilog="Example: quillet batch find_peaks 'captures/*.csv' --min-height 0.5 --workers 4 "
               "--out peaks.csv\nA file with one column is the signal; with more, the first column is the "
               "abscissa and the second the signal. A file that cannot be read or measured gets its error in "
               "the error column; the others are still measured, and the table is written.\n"
               "Exit status: 0 when every file was measured (or with --allow-failures), 1 when a measurement "
               "failed, the table could not be written or the local cluster did not start, 2 when a file could "
               "not be read, an option was wrong or on another usage error.",
        formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("measurement", choices=batch.measurements(), help="the measurement")
    parser.add_argument("files", nargs="+", metavar="FILE", help="files or glob patterns")
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="a running scheduler, e.g. tcp://host:8786 (default: a local cluster)")
    parser.add_argument("--workers", type=_worker_count, metavar="N",
                        help="local worker processes (default: one per core)")
    parser.add_argument("--threads", type=_worker_count, metavar="N",
                        help="measure on N threads of this process instead of worker processes (many small files)")
    parser.add_argument("--out", metavar="FILE", help="results.csv (CSV) or results.json (JSON Lines); "
                                                      "default: CSV on standard output")
    parser.add_argument("--no-progress", action="store_true", help="no progress bar")
    parser.add_argument("--allow-failures", action="store_true",
                        help="exit status 0 also when files failed (they are still told on standard error)")
    parser.add_argument("--summary", action="store_true",
                        help="write the statistics of each readout over all files instead (pulse)")
    parser.add_argument("--allow-truncated", action="store_true",
                        help="read what an audio file cut short holds (told on standard error and in the column "
                             "warning) instead of failing it")
    group = parser.add_argument_group("options of the measurement")
    takers = {}  # each option's measurements by its row's default
    for command, entry in batch.MEASUREMENTS.items():
        for name, row in entry.options.items():
            takers.setdefault(name, (row, {}))[1].setdefault(_default_text(row["default"]), []).append(command)
    for row, by_default in takers.values():
        _add_option(group, row, by_default)
    return parser


def _worker_count(text: str) -> int:
    try:
        count = int(text)
    except ValueError:
        count = 0
    if count < 1:
        raise argparse.ArgumentTypeError(f"must be a whole number of at least 1, not {text!r}")
    return count


# How the text of an option of each kind is read; the value is then checked
# as batch.run checks it.
def _filter(text: str):
    """A receive filter as typed: SHAPE,COEFFICIENT (gaussian,0.3)."""
    shape, _, coefficient = text.partition(",")
    try:
        return shape, float(coefficient)
    except ValueError:
        raise argparse.ArgumentTypeError(f"{text!r} is not SHAPE,COEFFICIENT") from None


_filter.metavar = "SHAPE,COEFFICIENT"
_READ = {"number": float, "count": float, "range": batch.peak_range, "filter": _filter}


def _add_option(group, row, by_default) -> None:
    """--name-with-dashes of an option row: a flag for a flag, several
    numbers for numbers, its help line with its default, or with each
    default and the measurements that have it (``by_default``)."""
    flag, name = _flag(row["key"]), row["key"]
    defaults = [f"{default} for {', '.join(commands)}" if len(by_default) > 1 else default
                for default, commands in by_default.items() if default]
    text = (row["help"] + (f" (default {'; '.join(defaults)})" if defaults else "")) \
        .replace("%", "%%")  # argparse formats help with %
    if row["kind"] == "flag":
        group.add_argument(flag, dest=name, action="store_true", default=None, help=text)
    elif row["kind"] == "numbers":
        group.add_argument(flag, dest=name, type=float, nargs=row["size"] or "+", metavar="NUMBER", help=text)
    else:
        read = _READ.get(row["kind"], str)
        metavar = getattr(read, "metavar", "WORD" if read is str else row["kind"].upper())
        group.add_argument(flag, dest=name, type=read, metavar=metavar, help=text)


def _default_text(value) -> str:
    """A default as typed here: numbers in the fewest digits, several
    numbers apart; "" for none."""
    if value is None:
        return ""
    if isinstance(value, tuple):
        return " ".join(f"{v:g}" for v in value)
    return f"{value:g}" if isinstance(value, float) else str(value)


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


def _paths(parser, patterns):
    paths = []
    for pattern in patterns:
        try:
            paths.extend(batch.expand_files(pattern))
        except FileNotFoundError:
            parser.error(f"no file matches {pattern!r}")
    return paths


def main(argv) -> int:
    parser = _parser()
    args = parser.parse_args(argv)
    problem = _out_problem(args.out)
    if problem:
        parser.error(problem)
    options = {name: tuple(value) if isinstance(value, list) else value
               for name in batch._measurement(args.measurement).options
               if (value := getattr(args, name, None)) is not None}
    if args.allow_truncated:
        options["allow_truncated"] = True
    unused = [name for name in vars(args) if name not in ("measurement", "files", "scheduler", "workers", "threads",
                                                            "out", "no_progress", "allow_failures", "allow_truncated",
                                                            "summary")
              and name not in options and getattr(args, name) is not None]
    if unused:
        parser.error(f"{args.measurement} takes no option {_flag(unused[0])}")
    try:
        batch._check_summary(args.measurement, args.summary)
    except ValueError as error:
        parser.error(f"--{error}")
    try:
        batch._checked(args.measurement, options)
    except (TypeError, ValueError) as error:
        key = str(error).split(" ", 1)[0]
        parser.error(str(error).replace(key, _flag(key), 1))
    paths = _paths(parser, args.files)
    try:
        with warnings.catch_warnings():
            warnings.showwarning = functools.partial(_show_warning, warnings.showwarning)
            names, rows = batch._measured_rows(args.measurement, paths, scheduler=args.scheduler,
                                               workers=args.workers, threads=args.threads,
                                               progress=not args.no_progress, **options)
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
    try:
        table = batch._table(names, rows)
        _write(batch.summarize(table) if args.summary else table, args.out)
    except OSError as error:
        where = "standard output" if args.out is None else f"--out {args.out!r}"
        print(f"quillet batch: cannot write the results to {where}: {error.strerror or error}", file=sys.stderr)
        status = 1
    _warnings(names, rows)
    failed = _failures(names, rows)
    return max(status, 0 if args.allow_failures else failed)
