"""The command line follows the front ends' conventions: one version, typed
options, each subcommand's own help, --digits for display, nan and inf
spelled alike everywhere, write errors reported."""

import os
import re
import subprocess

import pytest

from conftest import CLI, run, run_json

SIGNAL = "t,x\n0,1.0397429999999999\n1,nan\n2,inf\n3,2\n"


def test_version_is_the_project_version():
    done = run("--version")
    assert done.returncode == 0
    version = re.fullmatch(r"quillet (\d+\.\d+\.\d+)\n", done.stdout).group(1)
    cmake = open(os.path.join(os.path.dirname(__file__), "..", "..", "CMakeLists.txt")).read()
    assert f"VERSION {version} " in cmake


@pytest.mark.parametrize("command, words", [
    ("call", ["--nargout", "@FILE:NAME", "Example: quillet call"]),
    ("stats", ["--x", "--digits", "y_max", "Example: quillet stats"]),
    ("peaks", ["--min-distance NUMBER", "--n-peaks COUNT", "location,descend", "Example: quillet peaks"]),
    ("list", ["--json", "Example: quillet list"]),
])
def test_each_subcommand_help_shows_its_own_options_and_an_example(command, words):
    done = run(command, "--help")
    assert done.returncode == 0
    for word in words:
        assert word in done.stdout
    assert "Exit status" not in done.stdout  # the global footer stays with `quillet --help`


def test_digits_round_the_text_only(csv):
    path = csv(SIGNAL)
    assert re.search(r"^y_min +1\.0397429999999999 x$", run("stats", path, "--exact").stdout, re.M)
    assert re.search(r"^y_min +1\.03974 x$", run("stats", path).stdout, re.M)
    assert re.search(r"^y_min +1\.04 x$", run("stats", path, "--digits", "3").stdout, re.M)
    exact = run("call", "Statistics", f"@{path}:t", f"@{path}:x", "--nargout", "2").stdout
    assert "result 2 (1x1 double): 1.0397429999999999" in exact
    rounded = run("call", "Statistics", f"@{path}:t", f"@{path}:x", "--nargout", "2", "--digits", "6").stdout
    assert "result 2 (1x1 double): 1.03974" in rounded
    assert run_json("stats", path, "--digits", "3")["y_min"] == 1.0397429999999999


def test_nan_and_inf_are_spelled_alike_in_all_text_output(csv):
    path = csv(SIGNAL)
    stats = run("stats", path).stdout
    assert re.search(r"^y_max +inf x$", stats, re.M) and re.search(r"^mean +nan x$", stats, re.M)
    peaks = run("peaks", path).stdout
    assert peaks.splitlines()[1].split() == ["2", "inf", "2"]
    call = run("call", "Statistics", "[1;2]", "[nan;-inf]").stdout
    assert "result 2 (1x1 double): -inf" in call and "result 6 (1x1 double): nan" in call
    for text in (stats, peaks, call):
        assert not re.search(r"NaN|Inf", text)


@pytest.mark.parametrize("args", [["stats", "{signal}"], ["--version"], ["--help"], ["stats", "--help"]])
def test_a_full_disk_is_a_write_error(csv, args):
    signal = csv(SIGNAL)
    with open("/dev/full", "w") as full:
        done = subprocess.run([CLI, *[a.replace("{signal}", signal) for a in args]], stdout=full,
                              stderr=subprocess.PIPE, text=True)
    assert done.returncode == 1 and "write error" in done.stderr


def test_a_closed_pipe_is_a_write_error(csv):
    reader, writer = os.pipe()
    os.close(reader)
    try:
        done = subprocess.run([CLI, "stats", csv(SIGNAL)], stdout=writer, stderr=subprocess.PIPE, text=True)
    finally:
        os.close(writer)
    assert done.returncode == 1 and "write error" in done.stderr and "pipe" in done.stderr.lower()
