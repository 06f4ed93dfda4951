"""Results as text and as JSON: NaN and infinities as strings, every finite
double in the fewest digits that read back to the same bits, arrays with
their class and extents, records element by element."""

import json
import math
import struct

import pytest

from conftest import EXAMPLES, number, run, run_json
from expected_entry_points import EXPECTED_ENTRY_POINTS


def bits(value):
    return struct.pack("<d", value)


TRICKY = [0.1, 1 / 3, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, -0.0,
          123456789.12345679, 2.0**53 + 2, math.pi, -1e-300]


@pytest.mark.parametrize("value", TRICKY, ids=repr)
def test_doubles_survive_csv_and_json_bit_for_bit(csv, value):
    s = run_json("stats", csv(f"x,y\n{value!r},{value!r}\n"))
    assert bits(number(s["y_max"])) == bits(value) and bits(number(s["x_at_max"])) == bits(value)


@pytest.mark.parametrize("value", TRICKY, ids=repr)
def test_doubles_survive_the_command_line_and_json_bit_for_bit(value):
    out = run_json("call", "Statistics", repr(value), repr(value), "--nargout", "3")
    assert [bits(number(r["data"][0])) for r in out["results"]] == [bits(value)] * 3


def test_nan_and_infinities_are_strings_in_json():
    done = run("call", "Statistics", "[1;2;3;4]", "[1;inf;-inf;2]", "--json")
    assert done.returncode == 0
    out = json.loads(done.stdout)
    assert "NaN" not in done.stdout.replace('"NaN"', "")  # never a bare token
    values = [number(r["data"][0]) for r in out["results"]]
    y_max, y_min, x_at_max, x_at_min, span, mean, _, rms = values
    assert (y_max, y_min, x_at_max, x_at_min, span, rms) == (math.inf, -math.inf, 2, 3, math.inf, math.inf)
    assert math.isnan(mean) and out["results"][5]["data"] == ["NaN"]


def test_call_json_gives_class_extents_and_column_major_data():
    out = run_json("call", "Statistics", "[1;2]", "[3;4]", "--nargout", "1")
    assert out == {"entryPoint": "Statistics", "results": [{"class": "double", "size": [1, 1], "data": [4.0]}]}


def test_records_in_json_and_text():
    # A pulse from 0 to 1 and back: 15 measure lines, the reference levels
    # as 1x2 rows across xLim, the reference crossings as 2x1 columns.
    args = ["call", "BilevelMetrics", "[0;0;1;1;0;0]", "[0;1;2;3;4;5]", "true", "[0,1]", "2",
            "[10,50,90]", "0", "[0,5]", "true", "true", "true", "15"]
    out = run_json(*args)
    levels, lines = out["results"][0], out["results"][4]
    assert levels["class"] == "double" and levels["size"] == [1, 2]
    assert lines["class"] == "struct" and lines["fields"] == ["xData", "yData"] and lines["size"] == [1, 15]
    assert len(lines["elements"]) == 15
    for element in lines["elements"]:
        assert list(element) == ["xData", "yData"]
        for field in element.values():
            assert field["class"] == "double" and len(field["data"]) == field["size"][0] * field["size"][1]
    mid_level, mid_crossings = lines["elements"][3], lines["elements"][8]
    assert mid_level["xData"] == {"class": "double", "size": [1, 2], "data": [0.0, 5.0]}
    assert mid_crossings["xData"] == {"class": "double", "size": [2, 1], "data": [1.5, 3.5]}
    assert mid_crossings["yData"]["data"] == mid_level["yData"]["data"]

    text = run(*args)
    assert text.returncode == 0 and "result 5 (1x15 struct)\n" in text.stdout
    level = number(mid_level["yData"]["data"][0])
    assert f"  (9).xData (2x1 double)\n    1.5\n    3.5\n  (9).yData (2x1 double)\n    {level!r}\n    {level!r}\n" \
        in text.stdout


def test_text_table_of_call():
    done = run("call", "Statistics", "[1;2]", "[3;4]", "--nargout", "2")
    assert done.stdout == "result 1 (1x1 double): 4\nresult 2 (1x1 double): 3\n"


def test_list():
    done = run("list")
    assert done.returncode == 0
    rows = [line.split() for line in done.stdout.splitlines()[1:]]
    assert rows == [[name, str(inputs), str(outputs)] for name, inputs, outputs in EXPECTED_ENTRY_POINTS]
    assert [e["name"] for e in run_json("list")] == [r[0] for r in rows]


def test_stats_text_and_json_agree_with_the_generic_call():
    clock = f"{EXAMPLES}/clock.csv"
    stats = run_json("stats", clock, "--x", "t", "--y", "x")
    generic = run_json("call", "Statistics", f"@{clock}:t", f"@{clock}:x")
    names = ["y_max", "y_min", "x_at_max", "x_at_min", "peak_to_peak", "mean", "median", "rms"]
    assert list(stats) == names
    assert [bits(number(stats[n])) for n in names] == [bits(number(r["data"][0])) for r in generic["results"]]
    table = run("stats", clock, "--exact").stdout.splitlines()
    assert [(row.split()[0], bits(float(row.split()[1]))) for row in table] == \
        [(n, bits(number(stats[n]))) for n in names]


SIGNAL = "t,x\n" + "".join(f"{0.5 * i},{v}\n" for i, v in enumerate([0, 2, 0, 3, 0, 1, 0]))


@pytest.mark.parametrize("options, values, indices", [
    ([], [2, 3, 1], [1, 3, 5]),
    (["--sort", "descend"], [3, 2, 1], [3, 1, 5]),
    (["--min-distance", "2"], [3], [3]),
    (["--min-height", "1"], [2, 3], [1, 3]),
    (["--threshold", "2.5"], [3], [3]),
    (["--n-peaks", "2", "--sort", "descend"], [3, 2], [3, 1]),
    (["--n-peaks", "0"], [], []),
])
def test_peaks(csv, options, values, indices):
    done = run("peaks", csv(SIGNAL), *options, "--json")
    assert done.returncode == 0, done.stderr
    assert f'"indices":{json.dumps(indices, separators=(",", ":"))}' in done.stdout  # integers, not 1.0
    out = json.loads(done.stdout)
    assert (out["values"], out["indices"]) == (values, indices)
    assert out["x"] == [0.5 * i for i in indices]


# Properties of the peaks of SIGNAL at 1, 3, 5: bases 0|2, 2|4 (of the equal
# lows the nearest), 4|6; widths at half the prominence.
@pytest.mark.parametrize("options, indices, properties", [
    (["--prominence", "1.5"], [1, 3], {"prominences": [2, 3], "left_bases": [0, 2], "right_bases": [2, 4]}),
    (["--prominence", ",2.5"], [1, 5], {"prominences": [2, 1]}),
    (["--prominence", ","], [1, 3, 5], {"prominences": [2, 3, 1]}),
    (["--width", "1,", "--rel-height", "1"], [1, 3, 5], {"widths": [2, 2, 2], "width_heights": [0, 0, 0]}),
    (["--plateau-size", "2"], [], {"plateau_sizes": []}),
    (["--prominence", "1", "--wlen", "3"], [1, 3, 5], {"left_bases": [0, 2, 4]}),
])
def test_peak_properties(csv, options, indices, properties):
    done = run("peaks", csv(SIGNAL), *options, "--json")
    assert done.returncode == 0, done.stderr
    out = json.loads(done.stdout)
    assert out["indices"] == indices
    for key, values in properties.items():
        assert out[key] == values, key


def test_peak_properties_are_columns(csv):
    done = run("peaks", csv(SIGNAL), "--width", "0.4", "--rel-height", "0.25", "--n-peaks", "2")
    assert done.stdout.splitlines() == [
        "index  value    x  prominence  left_base  right_base  width  width_height  left_ip  right_ip",
        "    1      2  0.5           2          0           2    0.5           1.5     0.75      1.25",
        "    3      3  1.5           3          2           4    0.5          2.25     2.75      3.25",
    ]


def test_peaks_text_table(csv):
    done = run("peaks", csv(SIGNAL), "--n-peaks", "2")
    assert done.stdout.splitlines() == ["index  value    x", "    1      2  0.5", "    3      3  1.5"]
