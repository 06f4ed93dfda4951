"""The options of batch's measurements, as the option table states them, and
their checks before a batch starts: an unknown option or a value of the
wrong type raises TypeError, a value outside its rule ValueError, named as
given (``n_peaks must be a whole number, not 2.5``), as the functions by
meaning refuse them."""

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


def check(measurement: str, rows: dict, options: dict) -> None:
    """Refuses an option ``measurement`` does not take or needs and is not
    given, and a value the function by meaning refuses before it measures
    (the binding's own reading and checks); None leaves out an option that
    may be left out."""
    for key, row in rows.items():
        if row["required"] and options.get(key) is None:
            raise TypeError(f"{key} must be given: {measurement} needs it")
    for key, value in options.items():
        row = rows.get(key)
        if row is None:
            raise TypeError(f"{measurement} takes no option {key!r}; it takes {', '.join(rows) or 'none'}")
        if value is None and not row["optional"]:
            raise TypeError(f"{key} must be given a value, not None")
    if options:
        _core._check_options(measurement, options)
