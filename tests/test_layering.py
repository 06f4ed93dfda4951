"""Each folder is a layer and includes only the layers below it.

runtime < kernels < measure < gateway; host implements runtime and includes
only runtime; the C++ API (quillet/) sits on gateway and host, python/ and
cli/ on the C++ API and each on its own.
"""
import pathlib
import re

import pytest

ROOT = pathlib.Path(__file__).resolve().parent.parent

# The layers each folder may include, itself included.
ALLOWED = {
    "runtime": {"runtime"},
    "kernels": {"runtime", "kernels"},
    "measure": {"runtime", "kernels", "measure"},
    "gateway": {"runtime", "kernels", "measure", "gateway"},
    "host": {"runtime", "host"},
    "quillet": {"runtime", "kernels", "measure", "gateway", "host", "quillet"},
    "python": {"runtime", "kernels", "measure", "gateway", "host", "quillet", "python"},
    "cli": {"runtime", "kernels", "measure", "gateway", "host", "quillet", "cli"},
}
SOURCE_SUFFIXES = {".h", ".hpp", ".c", ".cc", ".cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def layer_of(path: str):
    """The layer of a path relative to the source tree, or None outside the layers."""
    first = path.split("/", 1)[0]
    return first if first in ALLOWED else None


def faults_of(relative: str, text: str):
    """The includes of one source that reach a layer above its own."""
    own = layer_of(relative)
    faults = []
    for number, line in enumerate(text.splitlines(), start=1):
        match = INCLUDE.match(line)
        if not match:
            continue
        target = layer_of(match.group(1))
        if target is not None and target not in ALLOWED[own]:
            faults.append(f"{relative}:{number} ({own}) includes {match.group(1)} ({target})")
    return faults


def layered_sources():
    for layer in ALLOWED:
        for path in sorted((ROOT / layer).rglob("*")):
            if path.suffix in SOURCE_SUFFIXES:
                yield path.relative_to(ROOT).as_posix()


def test_every_layer_has_sources():
    found = {layer_of(path) for path in layered_sources()}
    assert found == set(ALLOWED)


def test_no_source_includes_a_layer_above_its_own():
    faults = []
    for relative in layered_sources():
        faults += faults_of(relative, (ROOT / relative).read_text(encoding="utf-8"))
    assert faults == []


@pytest.mark.parametrize(
    "source, line, is_fault",
    [
        ("kernels/sort.cpp", '#include "measure/src/FindPeaks.h"', True),
        ("runtime/runtime_checks.h", '#include "host/host_api.h"', True),
        ("host/arrays.cpp", '#include "kernels/dyn_array.h"', True),
        ("measure/src/OBW.cpp", '#  include "gateway/entry_points.h"', True),
        ("quillet/call.cpp", '#include "cli/commands.h"', True),
        ("cli/main.cpp", '#include "python/src/to_arg.h"', True),
        ("gateway/exports.cpp", '#include "measure/src/FindPeaks.h"', False),
        ("host/arrays.cpp", '#include "runtime/host_runtime.h"', False),
        ("cli/main.cpp", '#include "quillet/quillet.h"', False),
        ("kernels/sort.cpp", "#include <vector>", False),
    ],
)
def test_rule(source, line, is_fault):
    assert bool(faults_of(source, line)) == is_fault
