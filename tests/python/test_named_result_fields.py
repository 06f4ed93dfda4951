"""The named results are filled by position: quillet._core refuses to load
when a NamedTuple's fields no longer match the order its values are filled
in, instead of giving values under the wrong names."""

import os
import subprocess
import sys
import textwrap

import pytest

# (module, type, the fields as changed): two readouts swapped, a readout
# left out, a field added, two statistics swapped, a per-element array renamed.
CASES = [
    ("quillet._bilevel", "BilevelMetrics", "f[4], f[7] = f[7], f[4]"),
    ("quillet._bilevel", "BilevelMetrics", "del f[12]"),
    ("quillet._bilevel", "BilevelMetrics", "f.insert(20, 'duty_cycle')"),
    ("quillet._bilevel", "Transitions", "f[1], f[3] = f[3], f[1]"),
    ("quillet._readout_statistics", "ReadoutStatistics", "f[1], f[2] = f[2], f[1]"),
    ("quillet._results", "LineStatistics", "f[5], f[6] = f[6], f[5]"),
    ("quillet._results", "PeakWidths", "f[0] = 'width'"),
]

# Loads the package's modules without its __init__ (which loads _core), so
# that the type can be changed before _core looks it up.
SCRIPT = """
import collections, importlib, importlib.util, sys
spec = importlib.util.find_spec("quillet")
sys.modules["quillet"] = importlib.util.module_from_spec(spec)
module = importlib.import_module({module!r})
f = list(getattr(module, {name!r})._fields)
{change}
setattr(module, {name!r}, collections.namedtuple({name!r}, f))
try:
    importlib.import_module("quillet._core")
except ImportError as error:
    print("refused:", error)
else:
    print("loaded")
"""


def run(module, name, change):
    script = SCRIPT.format(module=module, name=name, change=change)
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, env=os.environ, timeout=120)
    assert done.returncode == 0, done.stderr
    return done.stdout.strip()


@pytest.mark.parametrize("module,name,change", CASES)
def test_core_refuses_a_result_type_whose_fields_moved(module, name, change):
    out = run(module, name, change)
    assert out.startswith("refused:"), out
    assert f"{module}.{name} has the fields" in out


def test_core_loads_with_the_result_types_unchanged():
    assert run("quillet._bilevel", "BilevelMetrics", "pass") == "loaded"
