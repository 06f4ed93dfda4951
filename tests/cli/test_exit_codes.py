"""Exit status 0 on success, 1 on a measurement error with the identifier
and message on stderr, 2 on a usage error; never a crash."""

import pytest

from conftest import run

GOOD = "t,x\n0,1\n1,5\n2,3\n"


@pytest.mark.parametrize("args, status, words", [
    (["--help"], 0, "Exit status"),
    (["call", "--help"], 0, "NAME"),
    ([], 2, "subcommand"),
    (["bogus"], 2, "subcommand"),
    (["call", "Statistics", "[1]", "--bogus"], 2, "unknown option --bogus"),
    (["stats"], 2, "file"),
    (["stats", "{good}", "--bogus"], 2, "--bogus"),
    (["stats", "{good}", "--y", "nope"], 2, "no column 'nope'"),
    (["peaks", "{good}", "--threshold", "abc"], 2, "--threshold: 'abc' is not a number"),
    (["peaks", "{good}", "--threshold", "-1"], 2, "--threshold must be at least 0, not -1"),
    (["peaks", "{good}", "--min-distance", "nan"], 2, "--min-distance must be a number, not nan"),
    (["peaks", "{good}", "--min-height", "nan"], 2, "--min-height must be a number, not nan"),
    (["peaks", "{good}", "--n-peaks", "-1"], 2, "--n-peaks must be at least 0, not -1"),
    (["peaks", "{good}", "--n-peaks", "1.5"], 2, "--n-peaks: '1.5' is not a whole number"),
    (["peaks", "{good}", "--sort", "ascend"], 2, "--sort"),
    (["peaks", "{good}", "--width", "3;20"], 2, "--width: '3;20' is not a number or a range MIN,MAX"),
    (["peaks", "{good}", "--prominence", ""], 2, "--prominence: '' is not a number"),
    (["peaks", "{good}", "--prominence", "nan,"], 2, "--prominence must be a number, not nan"),
    (["peaks", "{good}", "--prominence", "1", "--wlen", "1"], 2, "--wlen must be a finite number greater than 1"),
    (["peaks", "{good}", "--width", "1", "--rel-height", "-1"], 2, "--rel-height must be at least 0, not -1"),
    (["stats", "{good}", "--digits", "0"], 2, "--digits"),
    (["stats", "{good}", "--digits", "3", "--exact"], 2, "quillet: --exact: --digits N gives the digits already"),
    (["pulse", "{good}", "--exact", "--digits", "3"], 2, "quillet: --exact: --digits N gives the digits already"),
    (["call", "Statistics", "[1;x]", "[1]"], 2, "'x' is not a number"),
    (["call", "Statistics", "[1,2;3]", "[1]"], 2, "rows of different lengths"),
    (["call", "Statistics", "@{good}", "[1]"], 2, "has 2 columns"),
    (["call", "Statistics", "@{good}:3", "[1]"], 2, "no column '3'"),
    (["call", "Statistics", "@/no/such.csv:1", "[1]"], 2, "cannot open"),
    (["call", "Statistics", "[1]", "[1]", "--nargout", "99"], 2, "--nargout 99"),
    (["call", "Statistics"], 1, "VEKRT:runTime:WrongNumberOfInputs"),
    (["call", "Nope"], 1, "QHOST:dispatch:unknownEntryPoint"),
    (["call", "Statistics", "[1,2]", "[1;2]"], 1, "QHOST:import:wrongSize"),
    (["call", "Statistics", "s:1", "[1;2]"], 1, "QHOST:import:wrongClass"),
    (["call", "Statistics", "[1;2]", "[]"], 1, "Vantor:toolbox:vek_min_or_max_varDimZero"),
    (["call", "Statistics", "[1;2]", "[1;2]", "--nargout", "9"], 1, "VEKRT:runTime:TooManyOutputArguments"),
    (["call", "Statistics", "@{good}:t", "@{good}:x"], 0, "result 8"),
])
def test_exit_status(csv, args, status, words):
    good = csv(GOOD)
    done = run(*[a.replace("{good}", good) for a in args])
    assert done.returncode == status, done.stderr
    assert words in (done.stdout if status == 0 else done.stderr)
    if status == 1:
        assert done.stderr.startswith("quillet: ") and done.stdout == ""


@pytest.mark.parametrize("args", [
    ["call", "Statistics", "[1;2]", "-inf"],
    ["call", "Statistics", "[1;2]", "-Infinity"],
    ["call", "Statistics", "[1;2]", "-nan"],
    ["peaks", "{good}", "--min-height", "-inf"],
])
def test_negative_infinity_and_nan_are_values_not_options(csv, args):
    good = csv(GOOD)
    done = run(*[a.replace("{good}", good) for a in args])
    assert done.returncode == 0, done.stderr
