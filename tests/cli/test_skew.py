"""quillet skew FILE --y A --y B: the delay between two columns' edges, each
channel with its own levels, options and samples named as the file has them."""

import math

from conftest import number, run, run_json


def two_channels(csv, shift=0.3, nan_row=None):
    """t (ns) and two clocks of 100 samples a period with linear edges four
    samples wide, the second `shift` samples later."""
    def level(i, extra):
        phase = (i - 20.25 - extra) % 100
        return max(min(phase / 4 + 0.5, (50 - phase) / 4 + 0.5, 1.0), (phase - 100) / 4 + 0.5, 0.0) \
            if i - 20.25 - extra >= -2 else 0.0
    rows = ["t,a,b"]
    for i in range(1010):
        b = "nan" if i == nan_row else repr(level(i, shift))
        rows.append(f"{i * 1e-9!r},{level(i, 0)!r},{b}")
    return csv("\n".join(rows) + "\n")


def test_known_delay_in_json(csv):
    out = run_json("skew", two_channels(csv), "--y", "a", "--y", "b", "--state-levels", "0,1", "--delays")
    assert out["count"] == 10 == len(out["delays"])
    assert abs(out["mean"] - 0.3e-9) < 0.01e-9
    assert math.isclose(out["phase"], 0.3 / 100 * 360, rel_tol=1e-9)
    assert list(out["delays"][0]) == ["index", "first_edge_time", "second_edge_time", "delay"]
    # Timed at the second channel's 40 % level: 0.4 samples earlier.
    low = run_json("skew", two_channels(csv), "--y", "2", "--y", "3", "--state-levels", "0,1",
                   "--second-ref-levels", "10,40,90")
    assert math.isclose(low["mean"], -0.1e-9, rel_tol=1e-6)
    falling = run_json("skew", two_channels(csv), "--y", "2", "--y", "3", "--state-levels", "0,1",
                       "--second-edges", "falling")
    assert math.isclose(falling["max"], 50.3e-9, rel_tol=1e-9)


def test_text_rows(csv):
    done = run("skew", two_channels(csv), "--y", "2", "--y", "3")
    assert done.returncode == 0, done.stderr
    rows = [line.split() for line in done.stdout.splitlines()]
    assert rows[0] == ["delay", "value", "unit"]
    assert [r[0] for r in rows[1:]] == ["count", "mean", "std", "min", "max", "period", "phase"]
    assert rows[-1][2] == "deg"


def test_refusals_name_what_was_typed(csv):
    data = two_channels(csv)
    for args, status, message in (
            (["--y", "2"], 2, "--y"),
            (["--y", "2", "--y", "3", "--second-ref-levels", "90,50,10"], 2,
             "--second-ref-levels must increase: 90, 50, 10"),
            (["--y", "2", "--y", "3", "--second-edges", "up"], 2, "--second-edges")):
        done = run("skew", data, *args)
        assert done.returncode == status, args
        assert message in done.stderr, (args, done.stderr)
    # A NaN where the second channel's first edge crosses its middle: its row and column.
    done = run("skew", two_channels(csv, nan_row=21), "--y", "2", "--y", "3", "--state-levels", "0,1")
    assert done.returncode == 1
    assert ": row 22 of column 3 (b) is NaN inside the rising transition" in done.stderr, done.stderr
