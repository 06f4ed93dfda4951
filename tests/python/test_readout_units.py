"""quillet.readout_units and the plots' axes: the units of every readout from
the one table, and axes labelled with names, units and SI prefixes."""

import numpy as np
import pytest

import quillet


@pytest.mark.parametrize("measurement, values, abscissa, expected", [
    ("pulse", "V", "s", {"rise_time": "s", "rise_slew_rate": "V/s", "frequency": "Hz", "rising_count": "",
                         "rise_overshoot": "%"}),
    ("pulse", "x", "t", {"rise_slew_rate": "x/t", "frequency": "1/t"}),
    ("statistics", "mV", "s", {"y_max": "mV", "x_at_max": "s"}),
    ("thd", "V^2/Hz", "Hz", {"power": "V^2", "thd": "dB", "frequency": "Hz", "enob": "bit"}),
])
def test_every_readout_has_its_unit(measurement, values, abscissa, expected):
    units = quillet.readout_units(measurement, values=values, abscissa=abscissa)
    assert {name: units[name] for name in expected} == expected


def test_readouts_of_a_result_all_have_a_unit():
    t = np.arange(100) * 1e-9
    x = (np.arange(100) // 25 % 2).astype(float)
    result = quillet.bilevel_metrics(x, t, aberrations=True, cycles=True)
    units = quillet.readout_units("pulse", values="V", abscissa="s")
    scalars = [name for name, value in result._asdict().items() if isinstance(value, (int, float))]
    assert set(scalars) <= set(units)


def test_unknown_measurement_and_symbols():
    with pytest.raises(ValueError, match="no readouts"):
        quillet.readout_units("nothing")
    assert [quillet.unit_symbol(u) for u in ("V DC", "[ms]", "Volt", "")] == ["V", "ms", "V", ""]


@pytest.mark.parametrize("value, unit, text", [
    (999.97e-9, "s", "1 µs"),     # rounds up into the next prefix
    (-999.97e-9, "s", "-1 µs"),
    (999.94e-9, "s", "999.9 ns"),
    (999.96e3, "Hz", "1 MHz"),
    (6.754e-9, "s", "6.754 ns"),
    (12.5, "%", "12.5 %"),
])
def test_figure_texts_take_the_prefix_of_the_rounded_value(value, unit, text):
    from quillet.plot._axes import quantity_text
    assert quantity_text(value, unit) == text


mpl = pytest.importorskip("matplotlib")


@pytest.mark.parametrize("units, labels, tick", [
    (("V", "s"), ("CH1 (V)", "X (ns)"), "100"),
    (("mV", "ms"), ("CH1 (V)", "X (ns)"), "100"),  # 1e-6 ms per sample, values in mV
    ((None, None), ("CH1", "X"), None),
])
def test_bilevel_axes_are_labelled_with_prefixed_units(units, labels, tick):
    t = np.arange(400) * (1e-9 if units[1] == "s" else 1e-6)
    x = (np.arange(400) // 100 % 2) * (3.3 if units[0] == "V" else 3300.0)
    r = quillet.bilevel_metrics(x, t, lines=True)
    ax = quillet.plot.bilevel(r, x, t, names=("CH1", "X"), units=units)
    assert (ax.get_ylabel(), ax.get_xlabel()) == labels
    if tick is not None:
        assert ax.xaxis.get_major_formatter()(100e-9 if units[1] == "s" else 100e-6, 0) == tick
    # the waveform is drawn as given, only its ticks are in the prefixed unit
    assert np.array_equal(next(line for line in ax.lines if line.get_gid() == "waveform").get_xdata(), t)


def test_a_dbm_spectrum_is_drawn_as_given():
    f = np.arange(300) * 1e5
    level = np.where(np.arange(300) == 100, 34.0, -80.0)
    h = quillet.harmonic_distortion(level, f, 1e5, db=True, power_spectrum=True, n_harmonics=2)
    figure = quillet.plot.spectrum(level, f, rbw=1e5, db=True, power_spectrum=True, harmonics=h,
                                   f_unit="Hz", y_unit="dBm")
    ax = figure.axes[0]
    assert (ax.get_xlabel(), ax.get_ylabel()) == ("f (MHz)", "level (dBm)")
    curve = next(line for line in ax.get_lines() if line.get_label() == "level")
    assert np.array_equal(curve.get_ydata(), level)
    fundamental = next(line for line in ax.get_lines() if line.get_label() == "fundamental")
    assert fundamental.get_ydata()[0] == pytest.approx(34.0, abs=1e-9)


@pytest.mark.parametrize("y_unit, label", [
    ("dBm", "level (dBm)"),
    ("dBuV", "level (dBuV)"),
    ("dBm/Hz", "power spectral density (dB)"),  # no level: a density in dB
    ("dBx", "power spectral density (dB)"),     # no decibel unit the tool knows
    ("dBc", "power spectral density (dB)"),
])
def test_a_spectrum_in_db_is_drawn_as_a_level_of_the_units_the_tool_reads_so(y_unit, label):
    f = np.arange(50) * 1e3
    level = np.where(np.arange(50) == 10, 0.0, -60.0)
    figure = quillet.plot.spectrum(level, f, rbw=1e3, db=True, power_spectrum=True, y_unit=y_unit)
    assert figure.axes[0].get_ylabel() == label


def test_jitter_axes_and_figures_are_in_the_instants_unit():
    t = np.arange(2000) * 1e-9
    x = (np.arange(2000) // 50 % 2).astype(float) + 1e-3 * np.sin(np.arange(2000))
    result = quillet.jitter(x, t)
    figure = quillet.plot.jitter(result, t_name="time", t_unit="s")
    trend = figure.axes[0]
    assert trend.get_xlabel() == "time (µs)"
    assert trend.get_ylabel().startswith("TIE (")
    unitless = quillet.plot.jitter(result).axes[0]
    assert (unitless.get_xlabel(), unitless.get_ylabel()) == ("t", "TIE (t)")
