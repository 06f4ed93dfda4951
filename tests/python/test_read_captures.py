"""read_columns on binary captures: NumPy .npy and .npz, sigrok sessions, HDF5 files and raw sample
dumps, each made at test time, and the containers that hold no capture."""

import gzip
import subprocess
import sys
import zipfile

import numpy as np
import pytest

import quillet
from captures import sigrok_metadata, write_hdf5, write_sigrok

DTYPES = ["<i1", "|u1", "<i2", ">i2", "<u2", ">u2", "<i4", ">i4", "<u4", "<i8", ">u8",
          "<f2", ">f2", "<f4", ">f4", "<f8", ">f8"]


def samples_of(dtype, count=257):
    """Values spanning the type: its extremes for integers, signed fractions and specials for floats."""
    dtype = np.dtype(dtype)
    if dtype.kind in "iu":
        info = np.iinfo(dtype)
        drawn = np.random.default_rng(5).integers(info.min, info.max, count, dtype=dtype.newbyteorder("="),
                                                  endpoint=True)
        drawn[:2] = [info.min, info.max]
        return drawn.astype(dtype)
    values = np.random.default_rng(5).standard_normal(count).astype(dtype)
    values[:3] = [np.inf, -np.inf, np.nan]
    return values


@pytest.mark.parametrize("dtype", DTYPES)
def test_npy_of_every_integer_and_float_type_reads_as_float64_exactly(tmp_path, dtype):
    values = samples_of(dtype)
    np.save(tmp_path / "a.npy", values)
    read = quillet.read_columns(tmp_path / "a.npy")
    assert read.names == ("",) and read.positions == (0,) and read.sample_rate is None
    np.testing.assert_array_equal(read.columns[0], values.astype(np.float64))


@pytest.mark.parametrize("order", ["C", "F"])
def test_npy_of_two_dimensions_is_rows_by_columns_in_either_order(tmp_path, order):
    values = np.arange(30, dtype="<i2").reshape(10, 3)
    np.save(tmp_path / "a.npy", np.asarray(values, order=order))
    read = quillet.read_columns(tmp_path / "a.npy")
    assert read.positions == (0, 1, 2)
    for k in range(3):
        np.testing.assert_array_equal(read.columns[k], values[:, k])
    only = quillet.read_columns(tmp_path / "a.npy", channel=2)
    assert only.positions == (2,)
    np.testing.assert_array_equal(only.columns[0], values[:, 2])


def test_npy_with_a_time_base_given_has_a_time_column(tmp_path):
    np.save(tmp_path / "a.npy", np.arange(4, dtype="<f4"))
    read = quillet.read_columns(tmp_path / "a.npy", rate=1000)
    assert read.names == ("time", "") and read.units == ("s", "") and read.sample_rate == 1000
    np.testing.assert_array_equal(read.columns[0], np.arange(4) / 1000)
    by_interval = quillet.read_columns(tmp_path / "a.npy", dt=0.5)
    np.testing.assert_array_equal(by_interval.columns[0], [0, 0.5, 1, 1.5])


def test_npz_gives_the_columns_of_each_array_by_name(tmp_path):
    t, xy = np.linspace(0, 1, 6), np.arange(12, dtype=">i4").reshape(6, 2)
    np.savez(tmp_path / "a.npz", t=t, xy=xy)
    np.savez_compressed(tmp_path / "b.npz", t=t, xy=xy)
    for name in ("a.npz", "b.npz"):
        read = quillet.read_columns(tmp_path / name)
        assert read.names == ("t", "xy_0", "xy_1")
        np.testing.assert_array_equal(read.column("t"), t)
        np.testing.assert_array_equal(read.column("xy_1"), xy[:, 1])


def test_the_reader_tells_a_capture_by_its_content_not_its_name(tmp_path):
    np.save(tmp_path / "a.npy", np.arange(3.0))
    (tmp_path / "capture.csv").write_bytes((tmp_path / "a.npy").read_bytes())
    np.testing.assert_array_equal(quillet.read_columns(tmp_path / "capture.csv").columns[0], [0, 1, 2])


def test_sigrok_session_gives_logic_and_analog_channels_named_with_the_samplerate(tmp_path):
    logic = bytes([0b00, 0b01, 0b10, 0b11, 0b01])
    analog = [0.5, -1.25, 3.0, 2.5, 0.0]
    metadata = sigrok_metadata("1 MHz", {1: "D0", 2: "D1"}, {3: "A0"})
    write_sigrok(tmp_path / "s.sr", metadata, logic, {3: analog}, chunk=2)
    read = quillet.read_columns(tmp_path / "s.sr")
    assert read.names == ("time", "D0", "D1", "A0")
    assert read.positions == (-1, 0, 1, 2) and read.sample_rate == 1e6
    np.testing.assert_array_equal(read.columns[0], np.arange(5) / 1e6)
    np.testing.assert_array_equal(read.column("D0"), [0, 1, 0, 1, 1])
    np.testing.assert_array_equal(read.column("D1"), [0, 0, 1, 1, 0])
    np.testing.assert_array_equal(read.column("A0"), np.float32(analog))
    only = quillet.read_columns(tmp_path / "s.sr", channel=2)
    assert only.names == ("time", "A0")


@pytest.mark.parametrize("samplerate, rate", [("250 kHz", 250e3), ("2 GHz", 2e9), ("10 Hz", 10), ("125000", 125e3)])
def test_sigrok_samplerates(tmp_path, samplerate, rate):
    write_sigrok(tmp_path / "s.sr", sigrok_metadata(samplerate, {1: "D0"}, {}), b"\x01\x00")
    assert quillet.read_columns(tmp_path / "s.sr").sample_rate == rate


def test_sigrok_channels_not_captured_are_left_out_and_wide_samples_read(tmp_path):
    # 16 probes in samples of 2 bytes; only D0 and D9 captured.
    logic = np.array([0x0001, 0x0200, 0x0201], "<u2").tobytes()
    metadata = sigrok_metadata("1 kHz", {1: "D0", 10: "D9"}, {}, unitsize=2, total_probes=16)
    write_sigrok(tmp_path / "s.sr", metadata, logic)
    read = quillet.read_columns(tmp_path / "s.sr")
    assert read.names == ("time", "D0", "D9") and read.positions == (-1, 0, 9)
    np.testing.assert_array_equal(read.column("D9"), [0, 1, 1])
    with pytest.raises(ValueError, match=r"channel must be a channel of .* \(0, 9\), not 3"):
        quillet.read_columns(tmp_path / "s.sr", channel=3)


def test_a_rate_given_wins_over_the_session_samplerate(tmp_path):
    write_sigrok(tmp_path / "s.sr", sigrok_metadata("1 MHz", {1: "D0"}, {}), b"\x01\x00")
    assert quillet.read_columns(tmp_path / "s.sr", rate=50).sample_rate == 50


def test_hdf5_dataset_with_its_time_base_scale_offset_and_unit(tmp_path):
    stored = np.array([0, 100, -200, 300], "<i2")
    attributes = {"/scope/ch1": {"dt": 1e-9, "scale": 0.01, "offset": 0.5, "units": "V"}}
    path = write_hdf5(tmp_path / "a.h5", {"/scope/ch1": stored}, attributes)
    read = quillet.read_columns(path)
    assert read.names == ("time", "ch1") and read.units == ("s", "V") and read.sample_rate == 1 / 1e-9
    np.testing.assert_array_equal(read.columns[0], np.arange(4) * 1e-9)
    np.testing.assert_array_equal(read.columns[1], stored * 0.01 + 0.5)


def test_hdf5_dataset_chosen_by_path_among_several(tmp_path):
    path = write_hdf5(tmp_path / "a.h5", {"/ch1": np.arange(3.0), "/ch2": np.arange(3.0) * 2,
                                          "/note": np.bytes_("hello")})
    np.testing.assert_array_equal(quillet.read_columns(path, dataset="/ch2").columns[0], [0, 2, 4])
    with pytest.raises(ValueError, match="dataset must name one of the numeric datasets of .*: /ch1, /ch2"):
        quillet.read_columns(path)
    with pytest.raises(ValueError, match="/note holds no numbers"):
        quillet.read_columns(path, dataset="/note")
    with pytest.raises(ValueError, match="/ch3 is no dataset of it"):
        quillet.read_columns(path, dataset="/ch3")


def test_hdf5_two_dimensions_and_sample_rate_attribute(tmp_path):
    values = np.arange(8, dtype=">f4").reshape(4, 2)
    path = write_hdf5(tmp_path / "a.h5", {"/data": values}, {"/data": {"sample_rate": 100.0}})
    read = quillet.read_columns(path)
    assert read.names == ("time", "data_0", "data_1") and read.sample_rate == 100
    np.testing.assert_array_equal(read.columns[2], values[:, 1])


RAW = [
    # format, endian, dtype of the same samples
    ("int8", "little", "i1"), ("uint8", "big", "u1"), ("int16", "little", "<i2"), ("int16", "big", ">i2"),
    ("uint16", "big", ">u2"), ("int32", "little", "<i4"), ("float32", "big", ">f4"), ("float64", "little", "<f8"),
]


@pytest.mark.parametrize("format, endian, dtype", RAW)
def test_raw_dump_of_each_format_and_byte_order(tmp_path, format, endian, dtype):
    values = samples_of(dtype, 64)
    (tmp_path / "a.bin").write_bytes(values.tobytes())
    read = quillet.read_columns(tmp_path / "a.bin", format=format, endian=endian)
    np.testing.assert_array_equal(read.columns[0], values.astype(np.float64))


def test_raw_dump_header_channels_scale_offset_and_rate(tmp_path):
    frames = np.arange(12, dtype="<i2").reshape(4, 3)
    (tmp_path / "a.bin").write_bytes(b"HEADER" + frames.tobytes())
    read = quillet.read_columns(tmp_path / "a.bin", format="int16", header_bytes=6, interleaved=3,
                                scale=0.5, offset=-1, rate=10)
    assert read.names == ("time", "", "", "") and read.positions == (-1, 0, 1, 2)
    np.testing.assert_array_equal(read.columns[0], np.arange(4) / 10)
    for k in range(3):
        np.testing.assert_array_equal(read.columns[k + 1], frames[:, k] * 0.5 - 1)
    one = quillet.read_columns(tmp_path / "a.bin", format="int16", header_bytes=6, interleaved=3, channel=1)
    assert one.positions == (1,)
    np.testing.assert_array_equal(one.columns[0], frames[:, 1])


@pytest.mark.parametrize("format, scale, offset, bits", [
    ("int16", 2.0 ** -15, None, 16),  # code / 2^15: a 16-bit audio file's full scale 1
    ("int8", 2.0 ** -7, 0.0, 8),
    ("int32", 2.0 ** -31, None, 32),
    ("uint8", 2.0 ** -7, -1.0, 8),     # code / 2^7 - 1, as unsigned 8-bit audio is read
    ("int16", None, None, None),       # the codes as they are: full scale 2^15, not 1
    ("int16", 1e-3, None, None),
    ("int16", 2.0 ** -15, 0.5, None),
    ("uint8", 2.0 ** -7, None, None),
    ("float32", 2.0 ** -15, None, None),
])
def test_raw_dump_read_at_full_scale_1_states_its_bits(tmp_path, format, scale, offset, bits):
    (tmp_path / "a.bin").write_bytes(bytes(8))
    read = quillet.read_columns(tmp_path / "a.bin", format=format, scale=scale, offset=offset)
    assert read.sample_bits == bits


def test_raw_dump_with_a_last_frame_cut_short(tmp_path):
    (tmp_path / "a.bin").write_bytes(np.arange(5, dtype="<i2").tobytes())
    with pytest.raises(ValueError, match="10 bytes after the 0-byte header are not a whole number of 2-channel int16 "
                                         r"frames \(4 bytes each\); allow_truncated=True reads them"):
        quillet.read_columns(tmp_path / "a.bin", format="int16", interleaved=2)
    with pytest.warns(quillet.FileWarning, match="the last 2 bytes were left out"):
        read = quillet.read_columns(tmp_path / "a.bin", format="int16", interleaved=2, allow_truncated=True)
    np.testing.assert_array_equal(read.columns[1], [1, 3])


def test_a_raw_dump_is_never_told_by_its_content(tmp_path):
    (tmp_path / "a.bin").write_bytes(np.array([0.0, 1.0], "<f8").tobytes())
    with pytest.raises(ValueError, match="a binary file of a kind not read here, not a capture"):
        quillet.read_columns(tmp_path / "a.bin")


def _zip_of_text(path):
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr("readme.txt", "hello")
        archive.writestr("data.csv", "1,2\n")
    return path


def _hdf5_without_numbers(path):
    return write_hdf5(path, {"/note": np.bytes_("hello")})


def _hdf5_never_written(path):
    import h5py
    with h5py.File(path, "w") as f:
        f.create_dataset("/ch1", shape=(1000,), dtype="<i2")
    return path


def _npy_of(path, array):
    with open(path, "wb") as file:
        np.save(file, array)
    return path


REFUSED = [
    (_zip_of_text, r"a ZIP archive that is no sigrok session \(\.sr\) or NumPy \.npz; it holds readme\.txt, data\.csv"),
    (_hdf5_without_numbers, r"an HDF5 file without a numeric dataset \(it holds /note\)"),
    (_hdf5_never_written, "the dataset /ch1 states 1000 x 1 samples but stores 0 bytes"),
    (lambda p: p.write_bytes(gzip.compress(b"1,2\n")) and p, "a gzip-compressed file, not a capture"),
    (lambda p: _npy_of(p, np.zeros(3, complex)), "a NumPy .npy file of complex values"),
    (lambda p: _npy_of(p, np.zeros((2, 2, 2))), "a NumPy .npy file of 3 dimensions"),
    (lambda p: _npy_of(p, np.zeros(2, [("a", "<f8"), ("b", "<i2")])), "a NumPy .npy file of a structured dtype"),
    (lambda p: p.write_bytes(np.lib.format.magic(1, 0) + b"\x10\x00{'descr': '<f8'"),
     "a NumPy .npy file whose header runs past the end"),
    (lambda p: write_sigrok(p, "[global]\n"), "a sigrok session whose metadata names no device"),
    (lambda p: write_sigrok(p, sigrok_metadata("1 MHz", {1: "D0"}, {2: "A0"}), b"\x01" * 8, {2: [0.5] * 5}),
     r"its channels hold different numbers of samples \(D0 8, A0 5\)"),
    (lambda p: _npy_of(p, np.zeros(2, "<M8[s]")), "a NumPy .npy file of date or time values"),
    (lambda p: _npy_of(p, np.zeros((5, 0))), "a capture without channels"),  # the tool read columns[0]
]


@pytest.mark.parametrize("make, words", REFUSED, ids=range(len(REFUSED)))
def test_containers_that_hold_no_capture_are_refused_saying_what_they_are(tmp_path, make, words):
    path = tmp_path / "capture.sr"
    make(path)
    with pytest.raises(ValueError, match=f"^{path}: {words}"):
        quillet.read_columns(path)


def test_an_npy_cut_short_names_both_counts(tmp_path):
    np.save(tmp_path / "a.npy", np.arange(100, dtype="<i2"))
    data = (tmp_path / "a.npy").read_bytes()
    (tmp_path / "a.npy").write_bytes(data[:-20])
    with pytest.raises(ValueError, match="the header says 100 x 1 int16 samples but the file holds 90"):
        quillet.read_columns(tmp_path / "a.npy")


@pytest.mark.parametrize("options, error, words", [
    ({"format": "int24"}, ValueError, "format must be one of"),
    ({"endian": "big"}, ValueError, "endian must describe a raw sample dump"),
    ({"interleaved": 2}, ValueError, "interleaved must describe a raw sample dump"),
    ({"format": "int16", "interleaved": 0}, ValueError, "interleaved must be at least 1"),
    # A frame size that wrapped to 0 (a division by it), or 1e8 columns of no frame.
    ({"format": "int32", "interleaved": 2**62}, ValueError, "3[0-9] samples after the 0-byte header, fewer than the "
                                                           "4611686018427387904 interleaved channels of one frame"),
    ({"format": "int8", "interleaved": 10**8, "allow_truncated": True}, ValueError, "interleaved channels"),
    ({"format": "int16", "header_bytes": -1}, ValueError, "header_bytes must be at least 0"),
    ({"format": "int16", "scale": np.nan}, ValueError, "scale must be a finite number"),
    ({"format": "int16", "scale": "2"}, TypeError, "scale"),
    ({"dt": 0}, ValueError, "dt must be a positive number"),
    ({"rate": -1}, ValueError, "rate must be a positive number"),
    ({"dt": 1, "rate": 1}, ValueError, "rate must be left out when dt is given"),
    ({"dataset": "/ch1"}, ValueError, "dataset must be given for HDF5 files only"),
    ({"dataset": 1}, TypeError, "dataset must be a str"),
])
def test_bad_capture_options(tmp_path, options, error, words):
    np.save(tmp_path / "a.npy", np.arange(3.0))
    with pytest.raises(error, match=words):
        quillet.read_columns(tmp_path / "a.npy", **options)


def test_a_deep_record_costs_its_column_and_not_its_file_as_well(tmp_path):
    # int16 samples: the file is a quarter of the float64 column; the pages
    # of the file's mapping are given back as they are converted.
    samples = 10_000_000
    np.full(samples, 7, "<i2").tofile(tmp_path / "deep.bin")
    code = (f"import resource, quillet\n"
            f"before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss\n"
            f"column = quillet.read_columns({str(tmp_path / 'deep.bin')!r}, format='int16').columns[0]\n"
            f"assert column[-1] == 7\n"
            f"print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before)\n")
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    grown = int(done.stdout) * 1024
    assert grown < 1.1 * 8 * samples, f"reading took {grown / (8 * samples):.2f} times the column"


def test_a_time_base_is_refused_for_text_and_audio(tmp_path):
    import soundfile
    (tmp_path / "a.csv").write_text("1\n2\n")
    soundfile.write(tmp_path / "a.wav", np.zeros(8), 8000)
    with pytest.raises(ValueError, match="dt must be given for binary captures only, and .*a.csv is text"):
        quillet.read_columns(tmp_path / "a.csv", dt=1e-3)
    with pytest.raises(ValueError, match="rate must be given for binary captures only, and .*a.wav is an audio file"):
        quillet.read_columns(tmp_path / "a.wav", rate=100)
