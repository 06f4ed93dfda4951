"""The libraries that libquillet, the C++ API, the tool and the Python module link keep the project's
Apache-2.0 licence possible: each library a binary names (its NEEDED entries) is one of a table of
known libraries with a licence that allows it (no GPL-only library). A library new to the table must
be added with its licence, from its Debian package's copyright file."""

import os
import subprocess

import pytest

# soname prefix -> licence (Debian's copyright file of its package)
LICENCES = {
    "libquillet": "Apache-2.0 (this project)",
    "libopenblas": "BSD-3-clause",
    "libsndfile": "LGPL-2.1+",
    "libzip": "BSD-3-clause",
    "libhdf5_serial": "BSD-3-clause",
    "libstdc++": "GPL-3+ with the GCC Runtime Library Exception",
    "libgcc_s": "GPL-3+ with the GCC Runtime Library Exception",
    "libm": "LGPL-2.1+ (glibc)",
    "libc": "LGPL-2.1+ (glibc)",
    "ld-linux": "LGPL-2.1+ (glibc)",
    # the sanitizer builds only
    "libasan": "MIT or NCSA (GCC's libsanitizer)",
    "libubsan": "MIT or NCSA (GCC's libsanitizer)",
    "libtsan": "MIT or NCSA (GCC's libsanitizer)",
}

BINARIES = [path for path in os.environ.get("QUILLET_BINARIES", "").split(os.pathsep) if path]


def needed(path):
    dynamic = subprocess.run(["readelf", "-d", path], capture_output=True, text=True, check=True).stdout
    return [line.split("[", 1)[1].rstrip("]") for line in dynamic.splitlines() if "(NEEDED)" in line]


@pytest.mark.parametrize("binary", BINARIES, ids=os.path.basename)
def test_every_linked_library_has_a_licence_that_allows_apache_2(binary):
    unknown = [name for name in needed(binary) if not any(name.startswith(prefix) for prefix in LICENCES)]
    assert not unknown, f"{binary} links {unknown}: add each to LICENCES with a licence that allows Apache-2.0"


def test_the_binaries_are_given():
    assert BINARIES, "QUILLET_BINARIES names no binary"
