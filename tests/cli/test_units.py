"""Readouts in the units of the exported columns: text with SI prefixes,
JSON exact in seconds and the file's units with a "units" object."""

import json
import struct

import pytest

from conftest import EXAMPLES, read_units, run


def square(rows, high=3.3):
    """Levels 0 and `high`, a sample on each edge's middle: 25 samples a level."""
    values = []
    for k in range(rows):
        phase = k % 50
        values.append(high / 2 if phase in (0, 25) else (high if 0 < phase < 25 else 0.0))
    return values


LOGIC = "; Samplerate: 1 MHz\n; Channels: 1\nA0\nV DC\n" + "".join(f"{v}\n" for v in square(200))
MS_COLUMN = "t,x\nms,V\n" + "".join(f"{k},{v}\n" for k, v in enumerate(square(200)))
MV_SCOPE = "X,CH1,Start,Increment,\nSequence,mV,0,1e-09\n" + "".join(
    f"{k},{1000 * v},\n" for k, v in enumerate(square(200)))

# export, command, {readout: its text row's value and unit}
EXPORTS = [
    ("sigrok-like header", LOGIC, ["pulse", "--cycles", "--state-levels", "0,3.3"],
     {"upper_level": "3.3 V", "rise_time": "1.6 µs", "period": "50 µs", "frequency": "20 kHz",
      "rise_slew_rate": "1.65 MV/s", "positive_duty_cycle": "50 %", "rising_count": "3"}),
    ("time column in ms", MS_COLUMN, ["pulse", "--cycles", "--state-levels", "0,3.3"],
     {"rise_time": "1.6 ms", "period": "50 ms", "frequency": "20 Hz", "amplitude": "3.3 V"}),
    ("values in mV over a sequence", MV_SCOPE, ["pulse", "--state-levels", "0,3300"],
     {"upper_level": "3.3 V", "rise_time": "1.6 ns", "rise_slew_rate": "1.65 GV/s"}),
    ("stats of a sigrok-like header", LOGIC, ["stats"],
     {"y_max": "3.3 V", "x_at_max": "1 µs", "peak_to_peak": "3.3 V"}),
]


def rows_of(text):
    """name -> "value unit" of each row of a readout table."""
    rows = {}
    for line in text.splitlines():
        words = line.split()
        if words:
            rows[words[0]] = " ".join(words[1:])
    return rows


@pytest.mark.parametrize("what, text, command, expected", EXPORTS, ids=[e[0] for e in EXPORTS])
def test_exports_give_readouts_in_their_units(csv, what, text, command, expected):
    done = run(command[0], csv(text), *command[1:])
    assert done.returncode == 0, done.stderr
    rows = rows_of(done.stdout)
    assert {name: rows[name] for name in expected} == expected


@pytest.mark.parametrize("what, text, command, expected", EXPORTS, ids=[e[0] for e in EXPORTS])
def test_json_keeps_exact_numbers_and_gives_unprefixed_units(csv, what, text, command, expected):
    """Times in seconds; values in the unit of their column (mV stays mV)."""
    document = read_units(command[0], csv(text), *command[1:])
    units = document.pop("units")
    assert list(units) == list(document)
    for name, row in expected.items():
        unit = row.split()[1] if " " in row else ""
        base = {"ns": "s", "ps": "s", "µs": "s", "ms": "s", "kHz": "Hz", "MV/s": "V/s",
                "GV/s": "mV/s", "V": "mV" if text is MV_SCOPE else "V"}
        assert units[name] == base.get(unit, unit), name


def bits(value):
    return struct.pack("<d", value)


PREFIXES = {"f": "e-15", "p": "e-12", "n": "e-9", "µ": "e-6", "m": "e-3", "k": "e3", "M": "e6", "G": "e9"}


def read_back(text):
    """A "6.754 ns" row's number in base units, as a decimal literal."""
    number, unit = (text.split() + [""])[:2]
    prefix = unit[:1] if unit[:1] in PREFIXES and len(unit) > 1 and unit not in ("min",) else ""
    return float(number + PREFIXES.get(prefix, "")) if prefix else float(number)


@pytest.mark.parametrize("command", [["pulse", "--cycles", "--aberrations"], ["stats"]])
def test_exact_text_reads_back_to_the_json_bits(csv, command):
    path = csv("; Samplerate: 3 MHz\nA0\nV\n" + "".join(f"{v * 1.1}\n" for v in square(173)))
    document = read_units(command[0], path, *command[1:])
    rows = rows_of(run(command[0], path, *command[1:], "--exact").stdout)
    for name, value in document.items():
        if name == "units" or isinstance(value, str):
            continue
        assert bits(read_back(rows[name])) == bits(float(value)), (name, rows[name], value)


@pytest.mark.parametrize("digits", ["1", "2", "6"])
def test_counts_are_whole_numbers_whatever_the_digits(csv, digits):
    path = csv(LOGIC.replace("A0", "CH1") + "".join(f"{v}\n" for v in square(100000)))
    rows = rows_of(run("pulse", path, "--cycles", "--digits", digits).stdout)
    assert rows["rising_count"] == "2003" and rows["falling_count"] == "2004"
    assert isinstance(read_units("pulse", path, "--cycles")["rising_count"], int)


DBM_SPECTRUM = "Frequency [Hz],Level [dBm]\n" + "".join(
    f"{k * 1e5},{34 if k == 100 else -80}\n" for k in range(300))


def test_a_spectrum_in_dbm_is_measured_as_it_is_shown(csv):
    path = csv(DBM_SPECTRUM)
    done = run("thd", path, "--rbw", "1e5", "--n-harmonics", "2")
    assert done.returncode == 0, done.stderr
    table = done.stdout.split("\n\n")[1].splitlines()
    assert table[0].split() == ["order", "frequency", "(MHz)", "power", "(W)", "display_value", "(dBm)"]
    assert table[1].split()[:4] == ["1", "10", "2.51189", "34"]
    units = read_units("thd", path, "--rbw", "1e5")["units"]
    assert units["display_values"] == "dBm" and units["powers"] == "mW" and units["frequencies"] == "Hz"


# A power per bin in dBm over --rbw: the tone's 34 dBm is 2511.89 mW of
# power, as every band measurement reads it.
DBM_BANDS = [
    (["chanpower"], "power", 2511.886, "mW"),
    (["obw"], "power", 2511.886, "mW"),
    (["obw"], "bandwidth", 99000.0, "Hz"),
    (["acpr", "--center", "1e7", "--channel-width", "2e5", "--adjacent-width", "2e5", "--offsets", "1e6"],
     "main_power_db", 34.0, "dBm"),
]


@pytest.mark.parametrize("command, key, value, unit", DBM_BANDS, ids=[f"{c[0][0]}-{c[1]}" for c in DBM_BANDS])
def test_band_measurements_read_a_spectrum_in_dbm_as_powers_per_bin(csv, command, key, value, unit):
    path = csv(DBM_SPECTRUM)
    document = read_units(command[0], path, "--rbw", "1e5", *command[1:])
    assert document[key] == pytest.approx(value, rel=1e-4)
    assert document["units"][key] == unit
    done = run(command[0], path, "--rbw", "1e5", *command[1:])
    assert done.returncode == 0, done.stderr
    assert "# y in dBm: read as --db --power-spectrum\n" in done.stderr


LINEAR_SPECTRUM = "f,y\nHz,V^2/Hz\n" + "".join(f"{k},1\n" for k in range(5))

# the spectrum, the options, what the usage error says
DBM_REFUSALS = [
    (DBM_SPECTRUM, [], "y in dBm is a power per bin; --rbw is needed"),
    (DBM_SPECTRUM, ["--rbw", "0"], "--rbw must be finite and greater than 0"),
    (LINEAR_SPECTRUM, ["--rbw", "1"], "--rbw: only for a spectrum file whose y is in dB of a unit"),
]


@pytest.mark.parametrize("text, options, message", DBM_REFUSALS, ids=["no rbw", "zero rbw", "rbw of a density"])
def test_band_measurements_refuse_an_rbw_that_does_not_fit(csv, text, options, message):
    done = run("chanpower", csv(text), *options)
    assert done.returncode == 2 and message in done.stderr


TONES = "f,y\n" + "".join(f"{k},{1 + 100 * (k == 20) + 10 * (k == 40) + 3 * (k in (35, 45))}\n" for k in range(100))

# every subcommand with the options that add readouts
EVERY_READOUT = [
    ["stats", "{clock}"],
    ["peaks", "{clock}", "--min-height", "0.5", "--prominence", "0.1", "--width", "1"],
    ["pulse", "{pulse}", "--aberrations", "--cycles", "--transitions", "--table"],
    ["jitter", "{clock}", "--series"],
    ["skew", "{clock}", "--y", "2", "--y", "2", "--delays"],
    ["chanpower", "{tones}"],
    ["obw", "{tones}"],
    ["acpr", "{tones}", "--center", "20", "--channel-width", "4", "--adjacent-width", "4", "--offsets", "10"],
    ["thd", "{tones}", "--rbw", "1"],
    ["imd", "{tones}", "--rbw", "1"],
]


def numeric_keys(node):
    """The keys of numbers (or of arrays of them) in a document; of an array
    of rows, those of its first row."""
    if isinstance(node, list):
        return numeric_keys(node[0]) if node else set()
    keys = set()
    for key, value in node.items() if isinstance(node, dict) else ():
        if isinstance(value, dict) or (isinstance(value, list) and value and isinstance(value[0], dict)):
            keys |= numeric_keys(value)
        elif not isinstance(value, (str, bool)) or value in ("NaN", "Infinity", "-Infinity"):
            keys.add(key)
    return keys


@pytest.mark.parametrize("args", EVERY_READOUT, ids=[a[0] for a in EVERY_READOUT])
def test_every_readout_the_tool_writes_has_its_unit(csv, args):
    files = {"clock": f"{EXAMPLES}/clock.csv", "pulse": f"{EXAMPLES}/pulse.csv", "tones": csv(TONES)}
    document = read_units(*[a.format(**files) for a in args])
    units = document.pop("units")
    assert numeric_keys(document) - set(units) == set()


FEET = "t [s],x [ft]\n" + "".join(f"{k * 1e-3},{5 if k % 20 == 10 else 0}\n" for k in range(60))

# values in a unit made of the letters unknown units stand as; unknown units
@pytest.mark.parametrize("text, heading", [
    (FEET, ["index", "value", "(ft)", "x", "(ms)"]),
    ("t,x\n" + "".join(f"{k},{5 if k % 20 == 10 else 0}\n" for k in range(60)), ["index", "value", "x"]),
], ids=["ft", "unknown"])
def test_table_headings_name_every_known_unit(csv, text, heading):
    done = run("peaks", csv(text))
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines()[0].split() == heading


def test_call_keeps_the_entry_points_values_exact(csv):
    path = csv(MS_COLUMN)
    done = run("call", "Statistics", f"@{path}:1", f"@{path}:2", "--nargout", "3")
    assert "result 3 (1x1 double): 1\n" in done.stdout  # milliseconds as written
    assert "units" not in json.loads(run("call", "Statistics", "[1;2]", "[3;4]", "--json").stdout)


@pytest.mark.parametrize("command", ["stats", "pulse"])
def test_a_latin1_unit_gives_json_all_the_same(tmp_path, command):
    # An instrument export in Latin-1: JSON must be UTF-8, so the byte becomes U+FFFD.
    export = tmp_path / "latin1.csv"
    export.write_bytes(b"t (s),CH1 (\xb5V)\n" + b"".join(b"%d,%d\n" % (k, (k // 2) % 2) for k in range(8)))
    done = run(command, export, "--json")
    assert done.returncode == 0, done.stderr
    assert json.loads(done.stdout)["units"]["amplitude" if command == "pulse" else "mean"] == "\ufffdV"
