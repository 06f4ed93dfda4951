"""quillet chanpower, obw and acpr: the band measurements on a spectrum file
and on recorded samples (CSV with --samples and --rate, WAV), their rows,
JSON and exit codes."""

import math

import pytest

from conftest import number, run, run_json
from records import csv_text, pcm16, tones, write_wav

# A flat density of 2 at bins 0 .. 9 (bin width 1): every band's power is
# 2 x its width, every ratio of equal widths 0 dB.
FLAT = "f,pxx\n" + "".join(f"{i},2\n" for i in range(10))
ACPR = ["--center", "4.5", "--channel-width", "2", "--adjacent-width", "2"]


@pytest.mark.parametrize("args, expected", [
    (["chanpower", "--f1", "2", "--f2", "5"],
     {"power": 6.0, "lower_index": 2, "upper_index": 5, "low_excess": 1.0, "high_excess": 1.0}),
    # default band: the first to the last bin frequency
    (["chanpower"], {"power": 18.0, "lower_index": 0, "upper_index": 9, "low_excess": 1.0, "high_excess": 1.0}),
    (["chanpower", "--f1", "20", "--f2", "30"],
     {"power": math.nan, "lower_index": None, "upper_index": None, "low_excess": math.nan, "high_excess": math.nan}),
    (["obw", "--pct", "50"], {"power": 18.0, "f_lower": 2.25, "f_upper": 6.75, "bandwidth": 4.5}),
    (["obw", "--f1", "2", "--f2", "5", "--pct", "100"], {"power": 6.0, "f_lower": 2.0, "f_upper": 5.0,
                                                          "bandwidth": 3.0}),
    (["acpr", *ACPR, "--offsets", "2,3,9"],
     {"main_power_db": 10 * math.log10(4), "offsets": [2.0, 3.0, 9.0], "lower_db": [0.0, 0.0, math.nan],
      "upper_db": [0.0, 0.0, math.nan]}),
    (["acpr", *ACPR, "--offsets", "2", "--filter", "gaussian,0.3"],
     {"main_power_db": 3.9301138322797553, "offsets": [2.0], "lower_db": [0.0], "upper_db": [0.0]}),
    (["acpr", *ACPR, "--offsets", "2", "--filter", "rrc,1"],
     {"main_power_db": 5.332906831698536, "offsets": [2.0], "lower_db": [0.0], "upper_db": [0.0]}),
])
def test_spectrum_file_json(csv, args, expected):
    out = run_json(args[0], csv(FLAT), *args[1:])
    assert list(out) == list(expected)
    for key, want in expected.items():
        got = out[key]
        if isinstance(want, list):
            got, want = [number(v) for v in got], want
            assert len(got) == len(want) and all(
                (math.isnan(w) and math.isnan(g)) or math.isclose(g, w, rel_tol=1e-12, abs_tol=1e-12)
                for g, w in zip(got, want)), (key, got)
        elif want is None or isinstance(want, int) and not isinstance(want, bool) and key.endswith("index"):
            assert got == want, key
        elif math.isnan(want):
            assert math.isnan(number(got)), key
        else:
            assert math.isclose(number(got), want, rel_tol=1e-12), (key, got)


def test_instrument_export_with_settings_and_decimal_commas(csv):
    """A spectrum exported with settings lines, semicolons and decimal commas
    reads as the plain file does."""
    export = ("Instrument;SA-1\nCenter Frequency;4,5\nSpan;9\n\nFrequency [Hz];PSD\n" +
              "".join(f"{i},0;2,0\n" for i in range(10)))
    plain = run_json("chanpower", csv(FLAT), "--f1", "2", "--f2", "5")
    assert run_json("chanpower", csv(export), "--f1", "2", "--f2", "5") == plain
    assert run_json("chanpower", csv(export), "--f1", "2", "--f2", "5", "--y", "PSD", "--f", "Frequency [Hz]") == plain


def test_rows_with_digits(csv):
    path = csv(FLAT)
    done = run("chanpower", path, "--f1", "20", "--f2", "30")
    assert [line.split() for line in done.stdout.splitlines()] == [
        ["power", "nan", "y*f"], ["lower_index", "none"], ["upper_index", "none"], ["low_excess", "nan", "y*f"],
        ["high_excess", "nan", "y*f"]]
    done = run("obw", path, "--pct", "99", "--digits", "3")
    assert [line.split()[0] for line in done.stdout.splitlines()] == ["power", "f_lower", "f_upper", "bandwidth"]
    assert done.stdout.split()[4] == "0.045"
    done = run("acpr", path, *ACPR, "--offsets", "2,9", "--digits", "4")
    lines = [line.split() for line in done.stdout.splitlines()]
    assert lines == [["main_power_db", "6.021", "dB"], [], ["offset", "lower_db", "upper_db"], ["2", "0", "0"],
                     ["9", "nan", "nan"]]


def test_samples_band_power_is_the_mean_square(csv, tmp_path):
    """A sine at a bin centre: the whole band holds its power a^2 / 2, from
    CSV samples with --rate as from the same samples in a WAV file."""
    rate, n = 8000, 800
    exact = tones(n, rate, [(0.5, 1000), (0.01, 2500)])
    mean_square = 0.5 ** 2 / 2 + 0.01 ** 2 / 2
    power = run_json("chanpower", csv(csv_text(exact)), "--samples", "--rate", rate, "--window", "rectangular")
    assert math.isclose(power["power"], mean_square, rel_tol=1e-12)
    # a WAV file gives the same bits as CSV samples of the same values
    x = pcm16(exact)
    wav = write_wav(tmp_path / "take1.wav", x, rate)
    from_csv = run_json("chanpower", csv(csv_text(x)), "--samples", "--rate", rate, "--window", "rectangular")
    assert run_json("chanpower", wav, "--window", "rectangular") == from_csv
    # Welch segments of a quarter of the record measure the same power
    welch = run_json("chanpower", wav, "--window", "hann", "--segment-length", 200, "--overlap", 100)
    assert math.isclose(welch["power"], mean_square, rel_tol=1e-3)
    # the second of two WAV channels is silent
    stereo = write_wav(tmp_path / "stereo.wav", x, rate, channels=2)
    assert run_json("chanpower", stereo, "--channel", 2)["power"] == 0
    band = run_json("obw", wav, "--f1", 500, "--f2", 1500, "--pct", 99)
    assert band["f_lower"] < 1000 < band["f_upper"] and band["bandwidth"] < 3 * rate / n


# Segments of 4 constant samples at 4 Hz (rectangular, no detrending) hold
# their square in bin 0 alone; the band around bin 0 measures the average of
# the squares 1, 9 and 4.
@pytest.mark.parametrize("average, power", [
    ([], 14 / 3), (["--average", "mean"], 14 / 3), (["--average", "median"], 4 / (5 / 6)),
    (["--average", "max"], 9.0), (["--average", "min"], 1.0)])
def test_average_combines_the_segments(csv, average, power):
    samples = csv(csv_text([1.0] * 4 + [3.0] * 4 + [2.0] * 4))
    band = run_json("chanpower", samples, "--samples", "--rate", 4, "--window", "rectangular", "--detrend", "none",
                    "--segment-length", 4, "--overlap", 0, *average, "--f1", -0.5, "--f2", 0.5)
    assert math.isclose(band["power"], power, rel_tol=1e-12)


def test_samples_column_of_a_two_column_file(csv):
    x = tones(64, 64, [(1.0, 8)])
    text = "t,x\n" + "".join(f"{i / 64!r},{v!r}\n" for i, v in enumerate(x))
    two = run_json("chanpower", csv(text), "--samples", "--rate", 64)
    named = run_json("chanpower", csv(text), "--samples", "--rate", 64, "--y", "x")
    one = run_json("chanpower", csv(csv_text(x)), "--samples", "--rate", 64)
    assert two == named == one


@pytest.mark.parametrize("args, status, words", [
    (["chanpower", "{flat}", "--window", "hann"], 2, "--window: only for samples"),
    (["chanpower", "{flat}", "--rate", "8"], 2, "--rate: only for samples"),
    (["chanpower", "{samples}", "--samples"], 2, "samples need --rate"),
    (["chanpower", "{samples}", "--samples", "--rate", "0"], 2, "--rate must be a positive finite number"),
    (["chanpower", "{samples}", "--samples", "--rate", "8", "--f", "1"], 2, "--x: only for a spectrum file"),
    (["chanpower", "{samples}", "--samples", "--rate", "8", "--channel", "1"], 2, "--channel chooses a channel of an audio file"),
    (["chanpower", "{samples}", "--samples", "--rate", "8", "--segment-length", "1.5"], 2,
     "--segment-length must be a whole number"),
    (["chanpower", "{samples}", "--samples", "--rate", "8", "--segment-length", "99"], 2, "--segment-length must be"),
    (["chanpower", "{samples}", "--samples", "--rate", "8", "--segment-length", "4", "--overlap", "4"], 2,
     "--overlap must be"),
    (["chanpower", "{samples}", "--samples", "--rate", "8", "--window", "kaiser", "--beta", "-1"], 2, "--beta"),
    (["chanpower", "{samples}", "--samples", "--rate", "8", "--window", "kaiser", "--beta", "1e300"], 2,
     "--beta must be from 0 to 700, not 1e+300"),  # blamed --rbw, which it made NaN
    (["chanpower", "{samples}", "--samples", "--rate", "8", "--window", "boxcar"], 2, "--window"),
    (["chanpower", "{samples}", "--samples", "--rate", "8", "--average", "mode"], 2, "--average"),
    (["chanpower", "{flat}", "--average", "max"], 2, "--average: only for samples"),
    (["chanpower", "{nan_samples}", "--samples", "--rate", "8"], 2, "must hold finite samples only (x[2] is nan)"),
    (["chanpower", "{flat}", "--f1", "nan"], 2, "--f1 must be a number, not nan"),
    (["chanpower", "{flat}", "--y", "3"], 2, "no column '3'"),
    (["chanpower", "/no/such.csv"], 2, "cannot open"),
    (["obw", "{flat}", "--pct", "101"], 2, "--pct must be from 0 to 100"),
    (["acpr", "{flat}", "--channel-width", "2", "--adjacent-width", "2", "--offsets", "2"], 2, "--center"),
    (["acpr", "{flat}", *ACPR, "--offsets", "2,x"], 2, "--offsets: 'x' is not a number"),
    (["acpr", "{flat}", *ACPR, "--offsets", "nan"], 2, "--offsets must be a number, not nan"),
    (["acpr", "{flat}", *ACPR, "--offsets", "2", "--filter", "box,1"], 2, "--filter box,1"),
    (["acpr", "{flat}", *ACPR, "--offsets", "2", "--filter", "rrc,2"], 2, "--filter must have a root-raised-cosine"),
    (["acpr", "{flat}", "--center", "4.5", "--channel-width", "2", "--adjacent-width", "-1", "--offsets", "2"], 2,
     "--adjacent-width must be greater than 0, not -1"),
])
def test_errors(csv, args, status, words):
    files = {"{flat}": csv(FLAT), "{samples}": csv(csv_text([0.0, 1.0, 0.0, -1.0] * 2)),
             "{nan_samples}": csv(csv_text([0.0, 1.0, math.nan, -1.0]))}
    done = run(*[files.get(a, a) for a in args])
    assert done.returncode == status, done.stderr
    assert words in done.stderr and done.stdout == ""


def flat_with(bin_, value, f=None):
    """FLAT with bin bin_ set to value (and its frequency to f)."""
    rows = [[str(i), "2"] for i in range(10)]
    rows[bin_] = [rows[bin_][0] if f is None else f, value]
    return "f,pxx\n" + "".join(",".join(row) + "\n" for row in rows)


LINEAR = "pxx must hold finite numbers of at least 0 only: "


# A reversed band gave power nan with exit 0, a negative density acpr's exit 1
# with the host's log10 identifier, a NaN one nan rows; an --adjacent-width of
# 0 that identifier too. The file's values are named with the file, the band
# and the widths as options; a band left to its defaults says so.
@pytest.mark.parametrize("args, text, message", [
    (["chanpower", "--f1", "5", "--f2", "2"], FLAT, "--f2 must be greater than f1 (f1 = 5, f2 = 2)"),
    (["obw", "--f1", "5", "--f2", "5"], FLAT, "--f2 must be greater than f1 (f1 = 5, f2 = 5)"),
    (["obw", "--f2", "-1"], FLAT, "--f2 must be greater than the first bin (0), f1's default, not -1"),
    (["chanpower", "--f1", "12"], FLAT, "--f1 must be less than the last bin (9), f2's default, not 12"),
    (["chanpower"], "f,pxx\n5,1\n", "--f1 and --f2 are needed: the first and the last bin (5 and 5) make no band"),
    (["chanpower"], flat_with(7, "nan"), "{file}: " + LINEAR + "pxx[7] (f = 7) is nan"),
    (["obw", "--f1", "0", "--f2", "3"], flat_with(7, "-0.5"), "{file}: " + LINEAR + "pxx[7] (f = 7) is negative (-0.5)"),
    (["acpr", *ACPR, "--offsets", "2"], flat_with(7, "inf"), "{file}: " + LINEAR + "pxx[7] (f = 7) is inf"),
    (["chanpower", "--f1", "0", "--f2", "3"], flat_with(4, "2", f="nan"),
     "{file}: f must hold finite frequencies only: f[4] is nan"),
    # the columns the other way round: the densities as frequencies
    (["chanpower", "--f1", "0", "--f2", "3", "--f", "2", "--y", "1"], FLAT,
     "{file}: f must increase from bin to bin (the values come first, the frequencies second): "
     "f[1] = 2 is not above f[0] = 2"),
    (["obw", "--f1", "0", "--f2", "3"], flat_with(4, "2", f="2.5"),
     "{file}: f must increase from bin to bin (the values come first, the frequencies second): "
     "f[4] = 2.5 is not above f[3] = 3"),
    (["acpr", "--center", "4.5", "--channel-width", "2", "--adjacent-width", "0", "--offsets", "2"], FLAT,
     "--adjacent-width must be greater than 0, not 0"),
    (["acpr", "--center", "4.5", "--channel-width", "0", "--adjacent-width", "2", "--offsets", "2"], FLAT,
     "--channel-width must be greater than 0, not 0"),
])
def test_bad_spectra_and_bands_are_usage_errors(csv, args, text, message):
    path = csv(text)
    done = run(args[0], path, *args[1:])
    assert (done.returncode, done.stderr, done.stdout) == (2, "quillet: " + message.format(file=path) + "\n", "")


@pytest.mark.parametrize("command", ["chanpower", "obw", "acpr"])
def test_help_has_options_and_an_example(command):
    done = run(command, "--help")
    assert done.returncode == 0
    for words in ("--samples", "--rate", "--window", "--plot", "--json", "--digits", f"Example: quillet {command}"):
        assert words in done.stdout, words
