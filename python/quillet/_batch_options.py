"""The options of batch's measurements, as the option table states them, and
their checks before a batch starts: an unknown option or a value of the
wrong type raises TypeError, a value outside its rule ValueError, named as
given (``n_peaks must be a whole number, not 2.5``)."""

import math
import numbers

import numpy as np

from quillet import _core

_TABLE = _core.option_table()
# A batch measures the density of each record's samples: one-sided, linear,
# per Hz; the options of other forms of a spectrum do not apply.
_FIXED_FORM = frozenset({"scaling", "power_spectrum", "db", "two_sided"})


def option_rows(command: str, functions, sampling=None) -> dict:
    """The rows of the subcommand's options that the ``functions`` a batch
    runs for it take, by key, in the subcommand's order, and the row of the
    record's sample interval ``sampling`` (``dt`` or ``rate``)."""
    taken = {row["key"] for function in functions for row in _TABLE["functions"][function]} - _FIXED_FORM
    rows = {row["key"]: row for row in _TABLE["commands"][command]["options"] if row["key"] in taken}
    if sampling is not None:
        rows[sampling] = next(row for row in _TABLE["sampling"] if row["key"] == sampling)
    return rows


def function_of(command: str) -> str:
    """The Python name of the function by meaning a subcommand runs."""
    return _TABLE["commands"][command]["function"]


def defaults(rows: dict) -> dict:
    """The options that have a default, with it."""
    return {key: row["default"] for key, row in rows.items() if row["default"] is not None}


def _text(value) -> str:
    """A number as the functions by meaning write it in messages (-1, 0.5, nan)."""
    text = repr(float(value))
    return text[:-2] if text.endswith(".0") else text


def _type_name(value) -> str:
    return type(value).__name__


def _number(key: str, value, row) -> float:
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Real):
        raise TypeError(f"{key} must be a number, not {_type_name(value)}")
    value = float(value)
    if math.isnan(value):
        raise ValueError(f"{key} must be a number, not nan")
    if row["kind"] == "count" and math.isfinite(value) and value != math.floor(value):
        raise ValueError(f"{key} must be a whole number, not {_text(value)}")
    if row["kind"] == "count" and value == math.inf and row["optional"]:
        return value  # no limit
    least, most = row["least"], row["most"]
    inside = (value >= least if row["least_included"] else value > least) and \
             (value <= most if row["most_included"] else value < most) and \
             not (row["finite"] and math.isinf(value))
    if not inside:
        raise ValueError(f"{key} must {row['rule']}, not {_text(value)}")
    return value


def _numbers(key: str, value, row) -> None:
    size = row["size"]  # 0: any number of them
    if isinstance(value, (str, bytes)) or not isinstance(value, (tuple, list, np.ndarray)) or \
            len(value) != (size or len(value)):
        raise TypeError(f"{key} must be {size or 'a sequence of'} numbers")
    values = [_number(key, v, {**row, "kind": "number"}) for v in value]
    order = row["order"]
    for earlier, later in zip(values, values[1:]):
        if (order == "increasing" and not earlier < later) or (order == "not_decreasing" and not earlier <= later):
            rule = "increase" if order == "increasing" else "not decrease"
            raise ValueError(f"{key} must {rule}: {', '.join(_text(v) for v in values)}")


def _choice(key: str, value, row) -> None:
    if not isinstance(value, str):
        raise TypeError(f"{key} must be a str, not {_type_name(value)}")
    if value not in row["choices"]:
        listed = ", ".join(repr(c) for c in row["choices"])
        raise ValueError(f"{key} must be one of {listed}, not {value!r}")


def _flag(key: str, value, row) -> None:
    if not isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{key} must be True or False")


# Ranges, filters and texts are checked by the measurement, per record.
_CHECKS = {"number": _number, "count": _number, "numbers": _numbers, "choice": _choice, "flag": _flag}


def check(measurement: str, rows: dict, options: dict) -> None:
    """Refuses an option ``measurement`` does not take or needs and is not
    given, and a value its row's kind or rule refuses; None leaves out an
    option that may be left out."""
    for key, row in rows.items():
        if row["required"] and options.get(key) is None:
            raise TypeError(f"{key} must be given: {measurement} needs it")
    for key, value in options.items():
        row = rows.get(key)
        if row is None:
            raise TypeError(f"{measurement} takes no option {key!r}; it takes {', '.join(rows) or 'none'}")
        if value is None:
            if row["optional"]:
                continue
            raise TypeError(f"{key} must be given a value, not None")
        check_kind = _CHECKS.get(row["kind"])
        if check_kind is not None:
            check_kind(key, value, row)
