"""quillet call: a token that looks like a number or a matrix but is not one
is a usage error naming it, not a char argument; words stay text."""

import pytest

from conftest import run, run_json


@pytest.mark.parametrize("token, words", [
    ("1e999", "argument 1e999: beyond the range of a double (s:1e999 passes it as text)"),
    ("-1e999", "argument -1e999: beyond the range of a double"),
    ("[1;2;3];", "argument [1;2;3];: neither a number nor a [matrix]"),
    ("[1,2", "argument [1,2: neither a number nor a [matrix]"),
    ("1.5.2", "argument 1.5.2: neither a number nor a [matrix]"),
    ("-.5x", "argument -.5x: neither a number nor a [matrix]"),
    ("0x10", "argument 0x10: neither a number nor a [matrix]"),
    ("[1;abc]", "argument [1;abc]: 'abc' is not a number"),
])
def test_mistyped_numbers_are_usage_errors(token, words):
    done = run("call", "Statistics", "[1;2]", token)
    assert done.returncode == 2 and words in done.stderr, done.stderr


@pytest.mark.parametrize("token", ["abc", "s:1e999", "-x", "inf", "-Infinity"])
def test_words_and_numbers_still_reach_the_entry_point(token):
    done = run("call", "Statistics", "[1;2]", token)
    # The entry point's own class or size check decides, not the tool.
    assert done.returncode in (0, 1), done.stderr


def test_a_number_and_a_matrix():
    out = run_json("call", "Statistics", "[0;1]", "[5;-2.5]")
    assert out["results"][0]["data"][0] == 5
