"""quillet thd and imd: powers and figures of a spectrum file (in each of its
display forms) and of recorded samples (text with --samples and --rate, audio files),
their rows, JSON and exit codes."""

import math

import pytest

from conftest import number, run, run_json
from records import csv_text, pcm16, tones, write_wav

RATE, N = 8000, 800  # bins 10 Hz apart; every tone below sits on a bin centre
HARMONICS = [(0.5, 1000), (0.01, 2000), (0.002, 3000)]
BAND_KEYS = ["band_low", "band_high", "fundamental_power", "residual_power", "thd_n", "thd_n_r", "thd_n_percent",
             "thd_n_r_percent", "band_sinad", "thd_percent", "thd_r", "thd_r_percent", "fundamental_dbfs",
             "residual_dbfs"]
THD_KEYS = ["rbw", "total_harmonic_power", "noise_power", "max_spur_power", "thd", "snr", "sinad", "sfdr", "enob",
            *BAND_KEYS, "powers", "display_values", "frequencies"]

IMD_ROWS = ["rbw", "toi_upper", "toi_lower", "imd2_difference_frequency", "imd2_sum_frequency", "imd2_difference_dbc",
            "imd2_sum_dbc", "imd3_lower_dbc", "imd3_upper_dbc", "oip3_upper", "oip3_lower", "iip3_upper", "iip3_lower"]
IMD_KEYS = [*IMD_ROWS, "powers_db", "display_values", "frequencies"]


def close(a, b, rel=1e-9):
    return math.isclose(number(a), b, rel_tol=rel)


@pytest.mark.parametrize("window", ["rectangular", "hann", "flattop", "blackmanharris"])
def test_thd_of_samples_gives_the_tone_powers(csv, window):
    """A tone on a bin centre measures a^2 / 2 with every window, rbw being
    the window's noise bandwidth; the figures follow from the powers."""
    out = run_json("thd", csv(csv_text(tones(N, RATE, HARMONICS))), "--samples", "--rate", RATE,
                   "--window", window, "--n-harmonics", 4)
    assert list(out) == THD_KEYS
    assert [number(v) for v in out["frequencies"][:3]] == [1000, 2000, 3000]
    for got, (a, _) in zip(out["powers"], HARMONICS):
        assert close(got, a * a / 2, 1e-9), (window, got)
    p1, p2, p3 = (a * a / 2 for a, _ in HARMONICS)
    assert close(out["total_harmonic_power"], out["powers"][1] + out["powers"][2] + out["powers"][3])
    assert close(out["thd"], 10 * math.log10((p2 + p3) / p1), 1e-6)
    assert close(out["sfdr"], 10 * math.log10(p1 / p2), 1e-6)
    assert close(out["enob"], (out["sinad"] - 1.76) / 6.02, 1e-12)
    if window == "rectangular":
        assert out["rbw"] == RATE / N


def test_wav_file_is_measured_as_its_samples(csv, tmp_path):
    x = pcm16(tones(N, RATE, HARMONICS))
    wav = write_wav(tmp_path / "take1.wav", x, RATE)
    from_wav, from_text = run_json("thd", wav), run_json("thd", csv(csv_text(x)), "--samples", "--rate", RATE)
    levels = ["fundamental_dbfs", "residual_dbfs"]
    assert {k: v for k, v in from_wav.items() if k not in levels} == \
        {k: v for k, v in from_text.items() if k not in levels}
    assert [from_text[k] for k in levels] == ["NaN", "NaN"]
    assert run_json("imd", wav, "--window", "flattop") == \
        run_json("imd", csv(csv_text(x)), "--samples", "--rate", RATE, "--window", "flattop")


def test_imd_of_a_cubic_nonlinearity_gives_its_products_and_intercepts(csv):
    """y = x + c x^3 on two tones of amplitude a: each tone comes out at
    a + 9/4 c a^3, each third-order product at 3/4 c a^3."""
    a, c = 0.25, 0.4
    y = [v + c * v ** 3 for v in tones(N, RATE, [(a, 1200), (a, 1000)])]
    out = run_json("imd", csv(csv_text(y)), "--samples", "--rate", RATE, "--window", "flattop")
    assert list(out) == IMD_KEYS
    assert [number(v) for v in out["frequencies"]] == [1000, 1200, 800, 1400]
    tone_db = 10 * math.log10((a + 9 / 4 * c * a ** 3) ** 2 / 2)
    product_db = 10 * math.log10((3 / 4 * c * a ** 3) ** 2 / 2)
    for got, want in zip(out["powers_db"], [tone_db, tone_db, product_db, product_db]):
        assert math.isclose(got, want, abs_tol=1e-9)
    intercept = tone_db + (tone_db - product_db) / 2
    assert math.isclose(out["toi_upper"], intercept, abs_tol=1e-9)
    assert math.isclose(out["toi_lower"], intercept, abs_tol=1e-9)
    assert math.isclose(out["imd3_lower_dbc"], product_db - tone_db, abs_tol=1e-9)
    assert math.isclose(out["imd3_upper_dbc"], product_db - tone_db, abs_tol=1e-9)
    assert (out["oip3_upper"], out["oip3_lower"]) == (out["toi_upper"], out["toi_lower"])
    assert (out["iip3_upper"], out["iip3_lower"]) == ("NaN", "NaN")
    given = run_json("imd", csv(csv_text(y)), "--samples", "--rate", RATE, "--window", "flattop", "--gain", 10)
    assert (given["iip3_upper"], given["iip3_lower"]) == (out["toi_upper"] - 10, out["toi_lower"] - 10)


def test_imd_of_a_square_law_gives_its_second_order_products_in_dbc(csv):
    """y = x + c x^2 on two tones of amplitude a: a product of c a^2 at
    f2 - f1 and at f1 + f2."""
    a, c = 0.25, 0.1
    y = [v + c * v ** 2 for v in tones(N, RATE, [(a, 1000), (a, 1200)])]
    out = run_json("imd", csv(csv_text(y)), "--samples", "--rate", RATE, "--window", "flattop")
    assert (out["imd2_difference_frequency"], out["imd2_sum_frequency"]) == (200, 2200)
    for key in ("imd2_difference_dbc", "imd2_sum_dbc"):
        assert math.isclose(out[key], 20 * math.log10(c * a), abs_tol=1e-6), key


def spectrum_file(form, rbw=2.0):
    """A one-sided density with a floor of 1e-6 and tones at bins 10, 20 and
    30 (bin width 1), written as `form` shows it."""
    density = [1e-6] * 64
    density[10], density[20], density[30] = 0.5, 0.005, 0.001
    f = list(range(64))
    if form == "two_sided":
        f, density = [-v for v in reversed(f[1:])] + f, list(reversed(density[1:])) + density
    y = [d * rbw for d in density] if form == "power" else [10 * math.log10(d) for d in density] \
        if form == "db" else density
    return "f,y\n" + "".join(f"{a!r},{b!r}\n" for a, b in zip(f, y))


@pytest.mark.parametrize("form, flags", [
    ("density", []), ("power", ["--power-spectrum"]), ("db", ["--db"]), ("two_sided", ["--two-sided"])])
def test_spectrum_file_forms_give_the_same_powers(csv, form, flags):
    out = run_json("thd", csv(spectrum_file(form)), "--rbw", 2, *flags)
    assert [number(v) for v in out["frequencies"][:3]] == [10, 20, 30]
    for got, want in zip(out["powers"], [1.0, 0.01, 0.002]):
        assert close(got, want, 1e-12), form
    assert close(out["thd"], 10 * math.log10(0.012), 1e-12)


def test_rows_then_one_row_per_component(csv):
    path = csv(spectrum_file("density"))
    lines = run("thd", path, "--rbw", 2, "--n-harmonics", 3, "--digits", 3).stdout.splitlines()
    assert [line.split()[0] for line in lines[:23]] == THD_KEYS[:23]
    assert lines[4].split() == ["thd", "-19.2", "dB"]
    assert lines[23] == ""
    assert [line.split() for line in lines[24:]] == [["order", "frequency", "power", "(y*f)", "display_value"],
                                                     ["1", "10", "1", "0.5"], ["2", "20", "0.01", "0.005"],
                                                     ["3", "30", "0.002", "0.001"]]
    lines = run("imd", path, "--rbw", 2).stdout.splitlines()
    assert [line.split()[:1] for line in lines] == [[row] for row in IMD_ROWS] + [
        [], ["component"], ["lower_tone"], ["upper_tone"], ["lower_product"], ["upper_product"]]


def test_band_and_weighting_reach_the_residual(csv, tmp_path):
    """A 1 kHz tone with its third harmonic and a floor: THD+N counts the
    harmonic in a band that holds it and leaves it out of one that does not;
    A-weighting lowers the residual; an integer-coded WAV gives dBFS."""
    x = pcm16(tones(N, RATE, [(0.5, 1000), (0.01, 3000)]))
    wav = write_wav(tmp_path / "take1.wav", x, RATE)
    wide = run_json("thd", wav, "--window", "flattop", "--band", "20,4000")
    narrow = run_json("thd", wav, "--window", "flattop", "--band", "20,2500")
    weighted = run_json("thd", wav, "--window", "flattop", "--band", "20,4000", "--weighting", "A")
    assert (wide["band_low"], wide["band_high"]) == (20, 4000)
    assert math.isclose(wide["thd_n"], 10 * math.log10(0.01 ** 2 / 0.5 ** 2), abs_tol=0.01)
    assert narrow["thd_n"] < wide["thd_n"] - 20
    # The residual is the harmonic: A-weighted by the +1.2 dB at 3 kHz.
    assert math.isclose(10 * math.log10(weighted["residual_power"] / wide["residual_power"]), 1.2, abs_tol=0.1)
    assert weighted["fundamental_power"] == wide["fundamental_power"]
    assert math.isclose(wide["fundamental_dbfs"], 20 * math.log10(0.5), abs_tol=0.01)
    text = run_json("thd", csv(csv_text(x)), "--samples", "--rate", RATE, "--window", "flattop", "--band", "20,4000")
    assert math.isnan(number(text["fundamental_dbfs"])) and text["thd_n"] == wide["thd_n"]


def test_spectrum_with_no_positive_frequency_gives_nan(csv):
    out = run_json("thd", csv("f,y\n-3,1\n-2,5\n-1,1\n"), "--rbw", 1, "--two-sided")
    assert all(math.isnan(number(v)) for v in out["powers"]) and math.isnan(number(out["thd"]))


@pytest.mark.parametrize("args, words", [
    (["thd", "{spectrum}"], "a spectrum file needs --rbw"),
    (["imd", "{spectrum}"], "a spectrum file needs --rbw"),
    (["thd", "{spectrum}", "--rbw", "0"], "--rbw must be a positive finite number"),
    (["thd", "{spectrum}", "--rbw", "nan"], "--rbw must be a number, not NaN"),
    (["thd", "{spectrum}", "--rbw", "x"], "--rbw: 'x' is not a number"),
    (["thd", "{spectrum}", "--rbw", "1", "--n-harmonics", "0"], "--n-harmonics must be from 1"),
    (["thd", "{spectrum}", "--rbw", "1", "--n-harmonics", "1.5"], "--n-harmonics: '1.5' is not a whole number"),
    (["thd", "{spectrum}", "--rbw", "1", "--window", "hann"], "--window: only for samples"),
    (["thd", "{samples}", "--samples", "--rate", "8", "--db"], "--db: only for a spectrum file"),
    (["imd", "{samples}", "--samples", "--rate", "8", "--power-spectrum"], "--power-spectrum: only for a spectrum"),
    (["imd", "{samples}", "--samples", "--rate", "8", "--two-sided"], "--two-sided: only for a spectrum file"),
    (["thd", "{samples}", "--samples"], "samples need --rate"),
    (["thd", "{spectrum}", "--rbw", "1", "--band", "20"], "--band: '20': 2 numbers separated by commas are needed"),
    (["thd", "{spectrum}", "--rbw", "1", "--band", "20,x"], "--band: 'x' is not a number"),
    (["thd", "{spectrum}", "--rbw", "1", "--band", "30,20"], "--band must end above its start: 30, 20"),
    (["thd", "{spectrum}", "--rbw", "1", "--weighting", "B"], "--weighting: B not in {A}"),
    (["imd", "{spectrum}", "--rbw", "1", "--gain", "nan"], "--gain must be a number, not nan"),
    (["imd", "{spectrum}", "--rbw", "1", "--gain", "x"], "--gain: 'x' is not a number"),
    (["imd", "{samples}.wav"], ".wav: cannot open"),
    # the columns the other way round: the values as frequencies
    (["thd", "{spectrum}", "--rbw", "1", "--f", "2", "--y", "1"], ": f must increase from bin to bin"),
    (["imd", "{spectrum}", "--rbw", "1", "--f", "2", "--y", "1"], ": f must increase from bin to bin"),
])
def test_usage_errors(csv, args, words):
    files = {"{spectrum}": csv(spectrum_file("density")), "{samples}": csv(csv_text([0.0, 1.0, 0.0, -1.0] * 2))}
    done = run(*[files.get(a, a).replace("{samples}", files["{samples}"]) for a in args])
    assert done.returncode == 2, done.stderr
    assert words in done.stderr and done.stdout == ""


# A NaN bin gave thd -inf, snr nan and sfdr inf with exit 0, a negative
# linear one imd's exit 1 with the host's log10 identifier; in dB a negative
# level and -inf are powers.
@pytest.mark.parametrize("command", ["thd", "imd"])
@pytest.mark.parametrize("flags, value, message", [
    ([], "nan", "y must hold finite numbers of at least 0 only: y[17] (f = 17) is nan"),
    ([], "-0.5", "y must hold finite numbers of at least 0 only: y[17] (f = 17) is negative (-0.5)"),
    (["--db"], "inf", "y must hold numbers below inf only (dB; -inf is a power of 0): y[17] (f = 17) is inf"),
    (["--db"], "-inf", None),
])
def test_bad_bins_are_usage_errors_naming_the_file(csv, command, flags, value, message):
    lines = spectrum_file("db" if flags else "density").splitlines()
    cells = lines[18].split(",")  # the header, then bin 17
    lines[18] = ",".join([cells[0], value])
    path = csv("\n".join(lines) + "\n")
    done = run(command, path, "--rbw", 1, *flags)
    if message is None:
        assert done.returncode == 0, done.stderr
    else:
        assert (done.returncode, done.stderr, done.stdout) == (2, f"quillet: {path}: {message}\n", "")


@pytest.mark.parametrize("command", ["thd", "imd"])
def test_help_has_options_and_an_example(command):
    done = run(command, "--help")
    assert done.returncode == 0
    for words in ("--rbw", "--db", "--samples", "--rate", "--window", "--plot", "--json", "--digits",
                  "python3 -m quillet", f"Example: quillet {command}"):
        assert words in done.stdout, words
