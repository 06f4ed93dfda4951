"""The README's examples run as written from a checkout: each shell block
line by line (the files a command names are shipped in examples/ or made by
a command shown before it), each Python block as a script, and no command
writes over a file of the checkout."""

import os
import pathlib
import re
import shlex
import subprocess
import sys

import pytest

from conftest import CLI, EXAMPLES, needs_python_package

ROOT = pathlib.Path(EXAMPLES).resolve().parent
README = (ROOT / "README.md").read_text()
PACKAGE = pathlib.Path(CLI).resolve().parent.parent / "python"
# Set-up, install and cluster lines, which need the network, sudo or more machines.
NOT_RUN_HERE = {"./dev.sh", "export", "cmake", "dask"}
# Lines that run the tool's Python part.
NEEDS_PACKAGE = ("--plot", "batch")

SHELL = re.findall(r"```sh\n(.*?)```", README, re.S)
PYTHON = re.findall(r"```python\n(.*?)```", README, re.S)


def lines(block):
    return [words for words in map(lambda line: shlex.split(line, comments=True), block.splitlines()) if words]


def checkout(tmp_path):
    """A folder that holds the checkout's examples (linked), as the README's commands see it."""
    (tmp_path / "examples").symlink_to(ROOT / "examples")
    subprocess.run([sys.executable, str(ROOT / "examples" / "make_recordings.py")], cwd=tmp_path, check=True)
    return tmp_path


def shell_cases():
    for number, block in enumerate(SHELL):
        words = lines(block)
        if all(w[0] in NOT_RUN_HERE for w in words):
            continue
        marks = [needs_python_package] if any(n in w for w in words for n in NEEDS_PACKAGE) else []
        yield pytest.param(words, id=f"sh{number}: {' '.join(words[0])[:40]}", marks=marks)


@pytest.mark.parametrize("words", shell_cases())
def test_shell_block_runs_as_written(tmp_path, words):
    home = checkout(tmp_path)
    cwd = home
    environment = {**os.environ, "PATH": f"{pathlib.Path(CLI).parent}{os.pathsep}{os.environ['PATH']}"}
    for command in words:
        if command[0] in NOT_RUN_HERE:
            continue
        if command[0] == "cd":
            cwd = (cwd / command[1]).resolve()
            continue
        for option in ("--plot", "--out"):
            if option in command:
                written = (cwd / command[command.index(option) + 1]).resolve()
                inside = written.is_relative_to(home) and (ROOT / written.relative_to(home)).exists()
                assert not inside, f"{' '.join(command)} writes over {written.relative_to(home)} of the checkout"
        program = {"python3": [sys.executable], "quillet": [CLI]}[command[0]]
        done = subprocess.run(program + command[1:], cwd=cwd, env=environment, capture_output=True, text=True,
                              timeout=120)
        assert done.returncode == 0, (command, done.stderr)


@needs_python_package
@pytest.mark.parametrize("script", PYTHON, ids=[f"py{k}: {s.splitlines()[0][:40]}" for k, s in enumerate(PYTHON)])
def test_python_block_runs_as_written(tmp_path, script):
    home = checkout(tmp_path)
    environment = {**os.environ, "PYTHONPATH": str(PACKAGE), "MPLBACKEND": "Agg"}
    done = subprocess.run([sys.executable, "-c", script], cwd=home, env=environment, capture_output=True, text=True,
                          timeout=120)
    assert done.returncode == 0, done.stderr
