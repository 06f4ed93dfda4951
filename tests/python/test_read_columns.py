"""quillet.read_columns: the shared set of instrument exports read bit for bit
with names, units and positions; audio files with their time column and
rate; faulty files and options refused with the file and line or the option
named."""

import math
import os
import pickle
import threading
import warnings

import numpy as np
import pytest
import soundfile

import quillet
from instrument_files import FAULTS, TABLES


@pytest.fixture
def write(tmp_path):
    def write(data, name="data.csv"):
        path = tmp_path / name
        path.write_bytes(data)
        return path
    return write


@pytest.mark.parametrize("table", TABLES, ids=[t.name for t in TABLES])
def test_instrument_exports(write, table):
    read = quillet.read_columns(write(table.text), **table.options)
    assert isinstance(read, quillet.ColumnsFile)
    assert (read.names, read.units, read.positions) == (table.names, table.units, table.positions)
    assert (read.sample_rate, read.first_line, read.sample_bits) == (None, table.first_line, None)
    assert (read.sample_interval, read.time_base, read.time_column) == table.time_base
    assert len(read.columns) == len(table.columns)
    for got, wanted in zip(read.columns, table.columns):
        assert got.dtype == np.float64 and got.flags.writeable
        np.testing.assert_array_equal(got, np.array(wanted))


def test_columns_by_name_or_index(write):
    logic = next(t for t in TABLES if "logic" in t.name)
    read = quillet.read_columns(str(write(logic.text)))
    assert read.column("Time [s]") is read.columns[0] and read.column(2) is read.columns[2]
    assert read.column(-1) is read.columns[-1] and read.column(np.int64(1)) is read.columns[1]
    with pytest.raises(KeyError, match="columns 1 and 2 are both named 'Channel'; choose one by index"):
        read.column("Channel")


@pytest.mark.parametrize("text, key, error, words", [
    (b"t,x\n0,1\n", 2, IndexError, "no column 2 (columns: 0 't', 1 'x')"),
    (b"t,x\n0,1\n", -3, IndexError, "no column -3 (columns: 0 't', 1 'x')"),
    (b"t,x\n0,1\n", "volts", KeyError, "no column named 'volts' (columns: 0 't', 1 'x')"),
    (b"0,1,2\n", 3, IndexError, "no column 3 (columns: 0, 1, 2)"),
    (b"0,1\n", 1.0, TypeError, "key must be a column name (str) or a 0-based index (int), not float"),
    (b"0,1\n", True, TypeError, "key must be a column name (str) or a 0-based index (int), not bool"),
])
def test_a_column_not_there_names_the_columns_there_are(write, text, key, error, words):
    read = quillet.read_columns(write(text))
    with pytest.raises(error) as raised:
        read.column(key)
    assert raised.value.args == (words,)


def test_numbers_read_bit_for_bit(write):
    values = np.random.default_rng(3).standard_normal(5000) * 10.0 ** np.random.default_rng(4).integers(-300, 300, 5000)
    text = "".join(f"{k},{v!r}\n" for k, v in enumerate(values)).encode()
    read = quillet.read_columns(write(text))
    assert read.columns[1].tobytes() == values.tobytes()
    comma = quillet.read_columns(write(text.replace(b",", b";").replace(b".", b",")))
    assert comma.columns[1].tobytes() == values.tobytes()


@pytest.mark.parametrize("fault", FAULTS, ids=range(len(FAULTS)))
def test_faulty_files_raise_value_error_naming_file_and_line(write, fault):
    path = write(fault.text)
    with pytest.raises(ValueError) as raised:
        quillet.read_columns(path, **fault.options)
    assert str(raised.value).startswith(f"{path}{fault.words}")


@pytest.mark.parametrize("options, error, words", [
    ({"delimiter": "x"}, ValueError, "delimiter must be one of ',', ';', '\t', ' ', not 'x'"),
    ({"delimiter": 44}, TypeError, "delimiter"),
    ({"decimal": ";"}, ValueError, "decimal must be one of '.', ','"),
    ({"skip_rows": -1}, ValueError, "skip_rows must be at least 0"),
    ({"skip_rows": 1.5}, ValueError, "skip_rows must be a whole number"),
    ({"skip_rows": None}, TypeError, "skip_rows must be an int"),
    ({"skip_rows": "1"}, TypeError, "skip_rows"),
    ({"channel": 0}, ValueError, "channel must be given for audio files and binary captures only"),
    ({"channel": -1}, ValueError, "channel must be at least 0"),
    ({"allow_truncated": 1}, TypeError, "allow_truncated must be True or False"),
    ({"allow_truncated": None}, TypeError, "allow_truncated must be True or False"),
])
def test_bad_options(write, options, error, words):
    with pytest.raises(error, match=words.replace("(", r"\(").replace(".", r"\.")):
        quillet.read_columns(write(b"1\n2\n"), **options)


def test_files_that_cannot_be_read_raise_os_error(tmp_path):
    with pytest.raises(FileNotFoundError):
        quillet.read_columns(tmp_path / "missing.csv")
    with pytest.raises(IsADirectoryError):
        quillet.read_columns(tmp_path)
    with pytest.raises(TypeError, match="path must be a str or an os.PathLike"):
        quillet.read_columns(b"data.csv")


@pytest.mark.parametrize("name, subtype, bits", [("a.wav", "PCM_16", 16), ("a.flac", "PCM_16", 16),
                                                 ("b.flac", "PCM_24", 24), ("a.aiff", "DOUBLE", None)])
def test_audio_files(tmp_path, name, subtype, bits):
    rate = 48000
    frames = np.column_stack([np.linspace(-1, 0.5, 300), np.linspace(0.25, -0.25, 300), np.zeros(300)])
    path = tmp_path / name
    soundfile.write(path, frames, rate, subtype=subtype)
    stored, _ = soundfile.read(path)
    read = quillet.read_columns(path)
    assert read.names == ("time", "channel_0", "channel_1", "channel_2")
    assert read.units == ("s", "", "", "") and read.positions == (-1, 0, 1, 2)
    assert read.sample_rate == rate and read.first_line is None and read.sample_bits == bits
    np.testing.assert_array_equal(read.columns[0], np.arange(300) / rate)
    for k in range(3):
        np.testing.assert_array_equal(read.columns[k + 1], stored[:, k])
    one = quillet.read_columns(path, channel=1)
    assert one.names == ("time", "channel_1") and one.positions == (-1, 1)
    np.testing.assert_array_equal(one.columns[1], stored[:, 1])
    with pytest.raises(ValueError, match="channel must be a channel of .*, from 0 to 2, not 3"):
        quillet.read_columns(path, channel=3)


def test_a_truncated_audio_file_is_refused(tmp_path):
    path = tmp_path / "cut.wav"
    soundfile.write(path, np.zeros(100), 8000)
    path.write_bytes(path.read_bytes()[:20])
    with pytest.raises(ValueError, match="cut.wav: cannot read as audio"):
        quillet.read_columns(path)


def _noise(frames=48000, channels=1):
    return np.random.default_rng(9).uniform(-0.5, 0.5, (frames, channels))


def _cut_to(size):
    return lambda data: data[:size]


def _half(data):
    return data[:len(data) // 2]


def _garbage_inside(data):
    middle = len(data) // 2
    return data[:middle] + bytes(range(200)) + data[middle + 200:]


# A file made by libsndfile and damaged: (name, subtype, channels, damage,
# what the error says after "NAME: the header says 48000 frames but ", what
# the warning says after "NAME: N of the 48000 frames the header says were read; ").
DAMAGED = [
    ("cut.wav", "PCM_16", 1, _cut_to(1000), "the file holds 478", "the file holds no more"),
    ("half.wav", "PCM_24", 2, _half, "the file holds 23996", "the file holds no more"),
    ("half.aiff", "PCM_16", 1, _half, "the file holds 23986", "the file holds no more"),
    ("half.flac", "PCM_16", 1, _half, "the audio fails to decode after ", "the audio fails to decode after them ("),
    ("garbage.flac", "PCM_16", 1, _garbage_inside, "the audio fails to decode after ",
     "the audio fails to decode after them ("),
]


@pytest.mark.parametrize("name, subtype, channels, damage, error, warning", DAMAGED, ids=[d[0] for d in DAMAGED])
def test_an_audio_file_cut_short_is_refused_unless_allowed(tmp_path, name, subtype, channels, damage, error, warning):
    whole = tmp_path / ("whole" + os.path.splitext(name)[1])
    soundfile.write(whole, _noise(channels=channels), 48000, subtype=subtype)
    stored, _ = soundfile.read(whole, always_2d=True)
    path = tmp_path / name
    path.write_bytes(damage(whole.read_bytes()))
    with pytest.raises(ValueError) as raised:
        quillet.read_columns(path)
    message = str(raised.value)
    assert message.startswith(f"{path}: the header says 48000 frames but {error}")
    assert message.endswith("; allow_truncated=True reads them")
    with pytest.warns(quillet.FileWarning) as warned:
        read = quillet.read_columns(path, allow_truncated=True)
    frames = read.columns[0].size
    assert 0 < frames < 48000 and f" {frames}" in message
    assert len(warned) == 1
    assert str(warned[0].message).startswith(f"{path}: {frames} of the 48000 frames the header says were read; {warning}")
    assert warned[0].filename == __file__
    for k in range(channels):
        np.testing.assert_array_equal(read.columns[k + 1], stored[:frames, k])
    with pytest.raises(ValueError, match="^-: the header says 48000 frames"):
        read_through_a_pipe(path.read_bytes())


def test_a_warning_made_an_error_raises_it(tmp_path):
    path = tmp_path / "cut.wav"
    soundfile.write(path, _noise(), 48000, subtype="PCM_16")
    path.write_bytes(path.read_bytes()[:1000])
    with warnings.catch_warnings():
        warnings.simplefilter("error", quillet.FileWarning)
        with pytest.raises(quillet.FileWarning, match="478 of the 48000 frames"):
            quillet.read_columns(path, allow_truncated=True)


def test_result_pickles(write):
    read = quillet.read_columns(write(TABLES[0].text))
    again = pickle.loads(pickle.dumps(read))
    assert again.names == read.names and all(np.array_equal(a, b) for a, b in zip(again.columns, read.columns))
    assert not math.isnan(again.columns[1][0])


def read_through_a_pipe(data):
    """quillet.read_columns("-") with standard input a pipe that a thread fills."""
    reader, writer = os.pipe()
    saved = os.dup(0)

    def fill():
        with os.fdopen(writer, "wb") as pipe:
            pipe.write(data)

    filling = threading.Thread(target=fill)
    os.dup2(reader, 0)
    os.close(reader)
    filling.start()
    try:
        return quillet.read_columns("-")
    finally:
        os.dup2(saved, 0)
        os.close(saved)
        filling.join()


def test_standard_input_through_a_pipe_reads_as_the_file(write, tmp_path):
    # 600000 rows: each column grows through several moves, past 4 MiB.
    rng = np.random.default_rng(5)
    t, x = np.arange(600_000) * 1e-6, rng.standard_normal(600_000)
    text = "t,x\n" + "".join(f"{a!r},{b!r}\n" for a, b in zip(t.tolist(), x.tolist()))
    frames = rng.uniform(-1, 1, (70_000, 2))
    soundfile.write(tmp_path / "a.wav", frames, 8000, subtype="DOUBLE")
    for path, samples in ((write(text.encode()), [t, x]), (tmp_path / "a.wav", [frames[:, 0], frames[:, 1]])):
        piped, read = read_through_a_pipe(path.read_bytes()), quillet.read_columns(path)
        assert (piped.names, piped.sample_rate) == (read.names, read.sample_rate)
        assert [c.tobytes() for c in piped.columns] == [c.tobytes() for c in read.columns]
        assert [c.tobytes() for c in piped.columns[-2:]] == [c.tobytes() for c in samples]



# (table, its time column and unit as the file writes them)
RAW_TIME_COLUMNS = [
    ("scope export: settings lines, names and units", (-2e-09, -1e-09, 0.0, 1e-09, 2e-09), "s"),
    ("semicolons and decimal commas", (0.0, 0.1, 0.2), "[s]"),
    ("scope export: a sequence column, Start and Increment in the second header line", (0, 1, 2, 3), "Sequence"),
    ("a time column in milliseconds", (0.0, 0.5, 1.5), "(ms)"),
]


@pytest.mark.parametrize("name, written, unit", RAW_TIME_COLUMNS, ids=[c[0] for c in RAW_TIME_COLUMNS])
def test_raw_values_keep_the_time_column_as_written(write, name, written, unit):
    table = next(t for t in TABLES if t.name == name)
    raw = quillet.read_columns(write(table.text), raw_values=True)
    assert (raw.sample_interval, raw.time_base, raw.time_column) == table.time_base
    assert raw.units == (unit,) + table.units[1:]
    np.testing.assert_array_equal(raw.columns[0], np.array(written, dtype=float))
    np.testing.assert_array_equal(raw.columns[1], np.array(table.columns[1]))
