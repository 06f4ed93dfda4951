"""Runs the `quillet` tool named by QUILLET_CLI."""

import json
import math
import os
import pathlib
import subprocess
import sys

import pytest

# the expectations shared with the Python tests
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "support"))

CLI = os.environ["QUILLET_CLI"]
EXAMPLES = os.environ["QUILLET_EXAMPLES"]

# The subcommands written in Python run the package built beside the tool,
# which the sanitizer builds do not build.
_PACKAGE = pathlib.Path(CLI).resolve().parent.parent / "python" / "quillet"
needs_python_package = pytest.mark.skipif(not any(_PACKAGE.glob("_core*.so")),
                                          reason="the Python package is not built beside this tool")


def run(*args, stdin=None, cwd=None):
    return subprocess.run([CLI, *map(str, args)], input=stdin, capture_output=True, text=True,
                          cwd=cwd, timeout=60)


def number(value):
    """A JSON number as the tool writes it: non-finite values are strings."""
    return {"NaN": math.nan, "Infinity": math.inf, "-Infinity": -math.inf}.get(value, value) \
        if isinstance(value, str) else float(value)


def run_json(*args, stdin=None):
    """The JSON document of a command, without the "units" of its readouts
    (read_units gives those)."""
    document = read_units(*args, stdin=stdin)
    if isinstance(document, dict):
        document.pop("units", None)
    return document


def read_units(*args, stdin=None):
    done = run(*args, "--json", stdin=stdin)
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


@pytest.fixture
def csv(tmp_path):
    """Writes text to a fresh CSV file and returns its path."""
    count = [0]

    def write(text, mode="w"):
        count[0] += 1
        path = tmp_path / f"data{count[0]}.csv"
        with open(path, mode) as f:
            f.write(text)
        return str(path)
    return write
