"""The public functions of ``quillet._core`` with the signatures its stub
``_core.pyi`` states (names, kinds, types and defaults), which
``inspect.signature`` and ``help()`` show: a compiled function has none of
its own. The tests check the stub against the option table and the
bindings."""

import __future__
import functools
import inspect
import os
import re

from quillet import _core


class _Written(str):
    """A type as the stub writes it, shown without quotes (``Optional[int]``)
    and with its aliases without their underscore (``Samples``)."""

    def __repr__(self):
        return re.sub(r"\b_(?=[A-Z])", "", self)


def _stubs() -> dict:
    """The stub's definitions, run as Python (its bodies are docstrings),
    their types kept as written; of a function of two forms (a Spectrum, or
    the values and f), the last, the arrays' form (its overload marks are
    left out, so that the last definition stands)."""
    path = os.path.join(os.path.dirname(__file__), "_core.pyi")
    with open(path, encoding="utf-8") as stub:
        source = re.sub(r"^@overload\n", "", stub.read(), flags=re.M)
    namespace = {"__name__": "quillet._core_stub", "__package__": "quillet"}
    code = compile(source, path, "exec", flags=__future__.annotations.compiler_flag, dont_inherit=True)
    exec(code, namespace)  # noqa: S102 - the package's own stub
    return namespace


_STUBS = _stubs()
_OPTIONS = _core.option_table()["functions"]


def _signature(stub) -> inspect.Signature:
    """The stub's signature, each option's default the option table's (the
    stub's defaults serve type checkers only)."""
    rows = {row["key"]: row for row in _OPTIONS.get(stub.__name__, ())}
    signature = inspect.signature(stub)
    parameters = []
    for p in signature.parameters.values():
        row = rows.get(p.name)
        default = p.default if row is None or row["required"] else row["default"]
        parameters.append(p.replace(annotation=_Written(p.annotation), default=default))
    return signature.replace(parameters=parameters, return_annotation=_Written(signature.return_annotation))


def _option_lines(name: str) -> str:
    """The options of function ``name`` as the option table states them:
    default, rule, unit and help line."""
    rows = _OPTIONS.get(name, ())
    if not rows:
        return ""
    lines = []
    for row in rows:
        given = "required" if row["required"] else "optional" if row["optional"] else f"default {row['default']!r}"
        rule = " or ".join(repr(c) for c in row["choices"]) or row["rule"].removeprefix("be ")
        unit = f", {row['unit']}" if row["unit"] else ""
        lines.append(f"  {row['key']:<19} {given}{'; ' + rule if rule else ''}{unit}: {row['help']}")
    return "\n\nOptions:\n" + "\n".join(lines) + "\n"


def typed(function):
    """``function`` of ``_core`` as a function with its stub's signature, and
    the binding's docstring without the binding's own first line (its
    arguments as untyped handles), closed by its options' lines of the
    option table."""
    stub = _STUBS[function.__name__]

    @functools.wraps(function)
    def typed_function(*args, **kwargs):
        return function(*args, **kwargs)

    # Found by pickle (and named by help()) where users find it.
    typed_function.__module__, typed_function.__qualname__ = "quillet", function.__name__
    typed_function.__signature__ = _signature(stub)
    typed_function.__doc__ = _own_text(function.__doc__) + _option_lines(function.__name__)
    return typed_function


def _own_text(doc: str) -> str:
    """A binding's docstring without pybind11's signature lines; of an
    overloaded binding, the text of its last form (the arrays' form, whose
    text also tells the Spectrum form)."""
    if "\nOverloaded function.\n" in doc:
        return re.split(r"\n\n\d+\. \w+\(.*\n\n", doc)[-1].rstrip("\n")
    return doc.split("\n\n", 1)[-1].rstrip("\n")
