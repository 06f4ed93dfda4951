"""CSV input: header lines, blank lines, CRLF, quotes, non-finite cells and
standard input are read; every malformed file is refused with its name and
line, exit status 2."""

import pytest

from conftest import run, run_json, number


@pytest.mark.parametrize("text, words", [
    ("", "the file is empty"),
    ("\n  \n\n", "the file is empty"),
    ("t,x\n", "no data line after the header"),
    ("t,x\n1,2\n3\n", ":3: 1 cells, but line 1 has 2"),
    ("t,x\n1,2\n3,4,5\n", ":3: 3 cells, but line 1 has 2"),
    ("t,x\n1,abc\n", ":2: column 2 (x): 'abc' is not a number"),
    ("1,2\n3,\n", ":2: column 2 is empty"),
    ("1,2o\n", ":1: column 2: '2o' is not a number (a header line holds no number at all)"),
    ("t,x\n1,1e999\n", "'1e999' is beyond the range of a double"),
    ("1e999\n3\n", ":1: column 1: '1e999' is beyond the range of a double"),
    ("t,x\n1,1.5.2\n", "'1.5.2' is not a number"),
    ("t,x\n1,0x10\n", "'0x10' is not a number"),
    ("t,x\n1;2\n", ":2: 1 cells, but line 1 has 2"),
    ("t,x\n1,\x002\n", ":2: column 2 (x)"),
])
def test_malformed_files_are_refused_with_file_and_line(csv, text, words):
    path = csv(text)
    done = run("stats", path)
    assert done.returncode == 2
    assert done.stderr.startswith(f"quillet: {path}") and words in done.stderr
    assert done.stdout == ""


def test_missing_file():
    done = run("stats", "/no/such/file.csv")
    assert done.returncode == 2 and "/no/such/file.csv: cannot open" in done.stderr


def test_lenient_layout_is_read(csv):
    path = csv(b'\xef\xbb\xbf "t" , "x"\r\n\r\n0, 1\r\n 1 ,+5\r\n\r\n2,"3"\r\n', mode="wb")
    s = run_json("stats", path)
    assert (s["y_max"], s["x_at_max"], s["y_min"], s["x_at_min"]) == (5, 1, 1, 0)


def test_non_finite_cells(csv):
    s = run_json("stats", csv("x,y\n1,1\n2,Inf\n3,-inf\n4,nan\n5,2\n"))
    assert number(s["y_max"]) == float("inf") and s["x_at_max"] == 2
    assert number(s["y_min"]) == float("-inf") and s["x_at_min"] == 3


def test_columns_by_index_and_name_and_the_one_column_default(csv):
    path = csv("a,b,c\n1,9,4\n2,8,6\n3,7,5\n")
    assert run_json("stats", path, "--x", "c", "--y", "1")["x_at_max"] == 5
    assert run_json("stats", path)["x_at_max"] == 1  # x column 1, y column 2
    one = csv("7\n9\n8\n")
    assert run_json("stats", one)["x_at_max"] == 1  # the 0-based index


def test_standard_input_is_read_once_for_every_column_named():
    text = "t,x\n0,1\n1,5\n2,3\n"
    out = run_json("call", "Statistics", "@-:t", "@-:x", stdin=text)
    assert [r["data"][0] for r in out["results"][:4]] == [5, 1, 1, 0]
    assert run_json("stats", "-", stdin=text)["y_max"] == 5
