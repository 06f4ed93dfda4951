"""The faces of the option table agree with it: the bindings' keywords and
defaults, the stub's signatures (which inspect.signature and help() show)
and the option table of docs/options.md.

Run as a script to rewrite docs/options.md from the table."""

import __future__
import inspect
import math
import os
import pickle
import re
import sys

import pytest

import quillet
from quillet import _core

TABLE = _core.option_table()
DOCS = os.path.join(os.path.dirname(__file__), "..", "..", "docs", "options.md")
PUBLIC = [name for name in quillet.__all__ if callable(getattr(_core, name, None))]


def binding_signature(function) -> inspect.Signature:
    """The signature pybind11 states on the first line of a binding's
    docstring (``name(x: handle, *, k: handle = 2.0) -> object``); of an
    overloaded binding, its last form's (the values and f)."""
    line = function.__doc__.split("\n", 1)[0]
    if function.__doc__.startswith(f"{function.__name__}(*args, **kwargs)\nOverloaded function."):
        line = re.findall(rf"^\d+\. ({function.__name__}\(.*)$", function.__doc__, re.M)[-1]
    namespace = {"inf": math.inf, "nan": math.nan}
    code = compile(f"def {line}: pass", "<binding>", "exec", flags=__future__.annotations.compiler_flag)
    exec(code, namespace)  # noqa: S102 - a signature line of our own bindings
    return inspect.signature(namespace[function.__name__])


def same(a, b) -> bool:
    return a == b or (isinstance(a, float) and isinstance(b, float) and math.isnan(a) and math.isnan(b))


@pytest.mark.parametrize("name", PUBLIC)
def test_every_public_function_has_the_signature_of_its_binding(name):
    typed = inspect.signature(getattr(quillet, name))
    bound = binding_signature(getattr(_core, name))
    assert [(p.name, p.kind) for p in typed.parameters.values()] == \
           [(p.name, p.kind) for p in bound.parameters.values()]
    for p in typed.parameters.values():
        assert same(p.default, bound.parameters[p.name].default), p.name
        assert p.annotation is not inspect.Parameter.empty, p.name
    assert typed.return_annotation is not inspect.Signature.empty


@pytest.mark.parametrize("name", PUBLIC)
def test_every_public_function_pickles_as_itself(name):
    # As dask sends a function to its workers.
    assert pickle.loads(pickle.dumps(getattr(quillet, name))) is getattr(quillet, name)


def test_help_opens_with_the_typed_signature():
    text = inspect.getdoc(quillet.find_peaks)
    assert "handle" not in text.split("\n", 1)[0]
    assert str(inspect.signature(quillet.find_peaks)).startswith("(x: Samples, *, min_height: Number = -inf,")


FUNCTION_ROWS = [(name, row) for name, rows in TABLE["functions"].items() for row in rows]


@pytest.mark.parametrize("name,row", FUNCTION_ROWS, ids=[f"{n}-{r['key']}" for n, r in FUNCTION_ROWS])
def test_every_option_of_the_table_is_a_keyword_with_its_default(name, row):
    parameter = inspect.signature(getattr(quillet, name)).parameters[row["key"]]
    if row["required"]:
        assert parameter.default is inspect.Parameter.empty
    else:
        assert same(parameter.default, row["default"])
        assert type(parameter.default) is type(row["default"])
    if row["kind"] == "choice":
        listed = ", ".join(repr(c) for c in row["choices"])
        assert f"Literal[{listed}]" in parameter.annotation
    assert f"\n  {row['key']} " in "\n" + getattr(quillet, name).__doc__.split("\nOptions:\n")[-1]


def test_a_signatures_defaults_are_the_tables_not_the_stubs():
    from quillet import _signatures

    def spectrum(x, fs, window="boxcar", *, beta=-1.0, segment_length=None):  # a stub gone stale
        ...

    parameters = _signatures._signature(spectrum).parameters
    assert [parameters[key].default for key in ("window", "beta", "segment_length")] == ["hann", 14.0, None]


def test_every_function_of_the_table_is_public():
    assert set(TABLE["functions"]) <= set(PUBLIC)
    for command in TABLE["commands"].values():
        assert command["function"] in TABLE["functions"]


def default_text(row) -> str:
    if row["required"]:
        return "required"
    if row["default"] is None:
        return "none"
    if isinstance(row["default"], tuple):
        return ", ".join(f"{v:g}" for v in row["default"])
    if isinstance(row["default"], bool):
        return "off"
    if isinstance(row["default"], float):
        return f"{row['default']:g}"
    return str(row["default"])


def rule_text(row) -> str:
    parts = []
    if row["choices"]:
        parts.append(" ".join(f"`{c!r}`" if c.strip() in ("", ",") else f"`{c}`" for c in row["choices"]))
    if row["rule"]:
        parts.append(row["rule"].removeprefix("be "))
    if row["kind"] == "count":
        parts.append("whole")
    if row["size"]:
        parts.append(f"{row['size']} numbers")
    if row["order"] != "any":
        parts.append(row["order"].replace("_", " "))
    return "; ".join(parts)


def markdown() -> str:
    """docs/options.md as the table makes it."""
    lines = ["# Options", "",
             "Every option of the functions by meaning, as `quillet/option_table.h` states it: the Python keyword;",
             "the C++ field is its camelCase (`min_distance`: `minDistance`), the command-line flag its",
             "dashed form (`--min-distance`). This page is made from the table (`tests/python/test_option_table.py`",
             "checks it and, run as a script, writes it).", ""]
    for name, rows in TABLE["functions"].items():
        if not rows:
            continue
        lines += [f"## {name}", "", "| Option | Default | Rule | Unit | What |", "|---|---|---|---|---|"]
        lines += [f"| `{r['key']}` | {default_text(r)} | {rule_text(r)} | {r['unit']} | {r['help']} |" for r in rows]
        lines.append("")
    lines += ["## Subcommands", "", "| Subcommand | Function | Options |", "|---|---|---|"]
    for command, entry in TABLE["commands"].items():
        keys = " ".join(f"`{r['key']}`" for r in entry["options"]) or "none"
        lines.append(f"| `{command}` | `{entry['function']}` | {keys} |")
    return "\n".join(lines) + "\n"


def test_the_docs_option_tables_are_the_tables():
    with open(DOCS, encoding="utf-8") as page:
        assert page.read() == markdown(), f"run {__file__} as a script to rewrite docs/options.md"


if __name__ == "__main__":
    with open(DOCS, "w", encoding="utf-8") as page:
        page.write(markdown())
    sys.exit(0)
