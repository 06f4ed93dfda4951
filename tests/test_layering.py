"""Each layer includes only itself and the layers below it.

The module: runtime < kernels < measure < gateway. The C++ API's public
headers (quillet/*.h but *_internal.h, the installed ones) include only each
other. host implements runtime; base (the option error, the interrupt
request), readers (the file readers) and measure/spectra (the spectrum from
samples) sit on host and the public headers but quillet/call.h; the API's
own code (quillet/) on all of them. python/ and cli/ include the public
headers only.
"""
import pathlib
import re

import pytest

ROOT = pathlib.Path(__file__).resolve().parent.parent

MODULE = {"runtime", "kernels", "measure", "gateway"}
# The layers each layer may include, itself included.
ALLOWED = {
    "runtime": {"runtime"},
    "kernels": {"runtime", "kernels"},
    "measure": {"runtime", "kernels", "measure"},
    "gateway": MODULE,
    "public headers": {"public headers"},
    "host": {"runtime", "public headers", "host"},
    "base": {"runtime", "public headers", "host", "base"},
    "readers": {"runtime", "public headers", "host", "base", "readers"},
    "spectra": {"runtime", "kernels", "public headers", "base", "spectra"},
    "quillet": MODULE | {"public headers", "host", "base", "readers", "spectra", "quillet"},
    "python": {"public headers", "python"},
    "cli": {"public headers", "cli"},
}
# Public headers that some layers below the API may not include: calling
# entry points by name is the API's own work, so base, readers and spectra
# take the error and the interrupt request from quillet/error.h.
PUBLIC_HEADERS_BARRED = {"quillet/call.h": {"base", "readers", "spectra"}}
# The folders of the layers; the public headers are the files of quillet/
# named below, and measure/spectra/ is a layer of its own.
FOLDERS = ["runtime", "kernels", "measure", "gateway", "host", "base", "readers", "quillet", "python", "cli"]
SOURCE_SUFFIXES = {".h", ".hpp", ".c", ".cc", ".cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
PUBLIC_HEADER = re.compile(r"^quillet/[a-z_]+\.h$")


def layer_of(path: str):
    """The layer of a path relative to the source tree, or None outside the layers."""
    if PUBLIC_HEADER.match(path) and not path.endswith("_internal.h"):
        return "public headers"
    if path.startswith("measure/spectra/"):
        return "spectra"
    first = path.split("/", 1)[0]
    return first if first in FOLDERS else None


def faults_of(relative: str, text: str):
    """The includes of one source that reach a layer it may not include."""
    own = layer_of(relative)
    faults = []
    for number, line in enumerate(text.splitlines(), start=1):
        match = INCLUDE.match(line)
        if not match:
            continue
        target = layer_of(match.group(1))
        barred = own in PUBLIC_HEADERS_BARRED.get(match.group(1), set())
        if barred or (target is not None and target not in ALLOWED[own]):
            faults.append(f"{relative}:{number} ({own}) includes {match.group(1)} ({target})")
    return faults


def layered_sources():
    for folder in FOLDERS:
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix in SOURCE_SUFFIXES:
                yield path.relative_to(ROOT).as_posix()


def test_every_layer_has_sources():
    found = {layer_of(path) for path in layered_sources()}
    assert found == set(ALLOWED)


def test_no_source_includes_a_layer_it_may_not():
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
        ("host/call.cpp", '#include "quillet/values_internal.h"', True),
        ("measure/src/OBW.cpp", '#  include "gateway/entry_points.h"', True),
        ("measure/src/OBW.cpp", '#include "measure/spectra/spectrum_fft.h"', True),
        ("measure/src/OBW.cpp", '#include "quillet/options.h"', True),
        ("measure/spectra/spectrum.cpp", '#include "measure/src/OBW.h"', True),
        ("measure/spectra/spectrum.cpp", '#include "readers/columns_internal.h"', True),
        ("readers/columns_text.cpp", '#include "quillet/values_internal.h"', True),
        ("readers/columns_text.cpp", '#include "gateway/exports.h"', True),
        ("base/options.cpp", '#include "readers/columns_internal.h"', True),
        ("base/interrupts.h", '#include "quillet/call.h"', True),
        ("readers/columns_text.cpp", '#include "quillet/call.h"', True),
        ("measure/spectra/spectrum.cpp", '#include "quillet/call.h"', True),
        ("quillet/options.h", '#include "base/interrupts.h"', True),
        ("quillet/options.h", '#include "quillet/values_internal.h"', True),
        ("quillet/call.cpp", '#include "cli/commands.h"', True),
        ("cli/main.cpp", '#include "python/src/to_arg.h"', True),
        ("cli/main.cpp", '#include "quillet/values_internal.h"', True),
        ("cli/main.cpp", '#include "host/host_api.h"', True),
        ("cli/main.cpp", '#include "readers/columns_internal.h"', True),
        ("python/src/module.cpp", '#include "gateway/exports.h"', True),
        ("python/src/module.cpp", '#include "measure/spectra/spectrum_fft.h"', True),
        ("gateway/exports.cpp", '#include "measure/src/FindPeaks.h"', False),
        ("host/arrays.cpp", '#include "runtime/host_runtime.h"', False),
        ("host/call.cpp", '#include "quillet/call.h"', False),
        ("measure/spectra/spectrum.cpp", '#include "quillet/spectrum.h"', False),
        ("measure/spectra/spectrum_fft.cpp", '#include "kernels/vector_units.h"', False),
        ("readers/columns_text.cpp", '#include "base/interrupts.h"', False),
        ("readers/columns_text.cpp", '#include "quillet/error.h"', False),
        ("quillet/statistics.cpp", '#include "quillet/call.h"', False),
        ("quillet/call.cpp", '#include "gateway/exports.h"', False),
        ("quillet/spectral.cpp", '#include "measure/spectra/working_spectrum.h"', False),
        ("quillet/bilevel_metrics.cpp", '#include "measure/src/bilevel_rows.h"', False),
        ("cli/main.cpp", '#include "quillet/quillet.h"', False),
        ("python/src/module.cpp", '#include "quillet/columns_file.h"', False),
        ("kernels/sort.cpp", "#include <vector>", False),
    ],
)
def test_rule(source, line, is_fault):
    assert bool(faults_of(source, line)) == is_fault
