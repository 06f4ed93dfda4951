"""``quillet batch``: one measurement over many files, as a table."""

import argparse
import json
import math
import os
import sys

from . import batch


def _parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(
        prog="quillet batch",
        description="Measure every FILE (CSV, WAV, FLAC, AIFF) with one measurement, on the cores of this "
                    "machine or on a dask.distributed cluster, and write one row per file.",
        epilog="Example: quillet batch find_peaks 'captures/*.csv' --min-height 0.5 --workers 4 "
               "--out peaks.csv\nA file with one column is the signal; with more, the first column is the "
               "abscissa and the second the signal. A file whose measurement fails gets its identifier and "
               "message in the error column; the others are still measured.",
        formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("measurement", choices=batch.measurements(), help="the measurement")
    parser.add_argument("files", nargs="+", metavar="FILE", help="files or glob patterns")
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="a running scheduler, e.g. tcp://host:8786 (default: a local cluster)")
    parser.add_argument("--workers", type=_worker_count, metavar="N",
                        help="local worker processes (default: one per core)")
    parser.add_argument("--out", metavar="FILE", help="results.csv (CSV) or results.json (JSON Lines); "
                                                      "default: CSV on standard output")
    parser.add_argument("--no-progress", action="store_true", help="no progress bar")
    group = parser.add_argument_group("options of the measurement")
    seen = set()
    for entry in batch.MEASUREMENTS.values():
        for name, kind in entry.options.items():
            if name not in seen:
                seen.add(name)
                _add_option(group, name, kind)
    return parser


def _worker_count(text: str) -> int:
    try:
        count = int(text)
    except ValueError:
        count = 0
    if count < 1:
        raise argparse.ArgumentTypeError(f"must be a whole number of at least 1, not {text!r}")
    return count


def _add_option(group, name: str, kind) -> None:
    """--name-with-dashes: a flag for a bool, several numbers for a tuple."""
    flag = "--" + name.replace("_", "-")
    if kind is bool:
        group.add_argument(flag, dest=name, action="store_true", default=None)
    elif isinstance(kind, tuple):
        group.add_argument(flag, dest=name, type=kind[0], nargs=len(kind), metavar=kind[0].__name__.upper())
    else:
        group.add_argument(flag, dest=name, type=kind, metavar=kind.__name__.upper())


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
    if out is None or out.lower().endswith(".csv"):
        text = table.to_csv(index=False)
    else:
        text = "".join(json.dumps({k: _json_value(v) for k, v in row.items()}) + "\n"
                       for row in table.astype(object).where(table.notna(), None).to_dict(orient="records"))
    if out is None:
        sys.stdout.write(text)
        sys.stdout.flush()
    else:
        with open(out, "w") as f:
            f.write(text)


def main(argv) -> int:
    parser = _parser()
    args = parser.parse_args(argv)
    problem = _out_problem(args.out)
    if problem:
        parser.error(problem)
    options = {name: tuple(value) if isinstance(value, list) else value
               for name in batch.MEASUREMENTS[args.measurement].options
               if (value := getattr(args, name, None)) is not None}
    unused = [name for name in vars(args) if name not in ("measurement", "files", "scheduler", "workers", "out",
                                                            "no_progress")
              and name not in options and getattr(args, name) is not None]
    if unused:
        parser.error(f"{args.measurement} takes no option --{unused[0].replace('_', '-')}")
    paths = []
    for pattern in args.files:
        paths.extend(batch.expand_files(pattern))
    try:
        table = batch.run(args.measurement, paths, scheduler=args.scheduler, workers=args.workers,
                          progress=not args.no_progress, **options)
    except (ConnectionError, FileNotFoundError, ValueError) as error:
        print(f"quillet batch: {error}", file=sys.stderr)
        return 2
    except KeyboardInterrupt:
        print("quillet batch: interrupted", file=sys.stderr)
        return 130
    try:
        _write(table, args.out)
    except OSError as error:
        print(f"quillet batch: cannot write the results: {error}", file=sys.stderr)
        return 1
    return 0
