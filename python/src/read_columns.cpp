/*
 * Reads a file of sample columns and hands it to Python as a ColumnsFile, with the reader's
 * warnings kept beside it. Both bound functions run the same columnsOf: options are checked and
 * copied into a ColumnsOptions, the file is read through releasedCall, a FileError becomes an
 * OSError or a ValueError, and the columns are moved into NumPy arrays. They differ only at the
 * end, where one issues the warnings and the other returns them as a tuple. The sixteen parameters
 * stand in the same order in columnsOf and defineReader, and that order ties a keyword to its
 * value.
 */
#include "python/src/read_columns.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cstring>

#include "python/src/adopted_array.h"
#include "python/src/options.h"
#include "python/src/errors.h"
#include "python/src/released_call.h"
#include "quillet/columns_file.h"

namespace py = pybind11;

namespace quillet::python {
namespace {

// choiceOption lets through only words of the row, so taking the first character loses nothing as
// long as those words are one character long. An empty result leaves the reader to find the
// character itself.
std::optional<char> characterOption(py::handle value, const OptionRow& row) {
    if (value.is_none()) return std::nullopt;
    return choiceOption(value, row)[0];
}

// Each warning of reading a file as a quillet.FileWarning, from the caller's line.
void warnOf(const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings) {
        // Looked up inside the loop, so a file without warnings costs no import.
        const py::object category = py::module_::import("quillet._errors").attr("FileWarning");
        warnCaller(category.ptr(), warning);
    }
}

// Keeps a given 0 apart from an option left out.
std::optional<double> optionalNumber(py::handle value, const std::string& name) {
    if (value.is_none()) return std::nullopt;
    return numberOption(value, name);
}

// The options of binary captures: a raw dump's description, the time base
// and an HDF5 dataset; None leaves one out.
struct CaptureArguments {
    // Nine members of one type, filled by position in columnsOf: a swapped pair would compile, so
    // the order here and there must agree. The handles borrow the call's arguments and are good
    // only while it runs.
    py::handle format, endian, headerBytes, scale, offset, interleaved, dt, rate, dataset;
};

void readCaptureOptions(const CaptureArguments& given, ColumnsOptions& options) {
    // For format, endian and dataset, None leaves what ColumnsOptions starts with; the numeric
    // options are assigned either way, empty for None.
    if (!given.format.is_none())
        options.format =
            choiceOption(given.format, option::format);
    if (!given.endian.is_none()) options.endian = choiceOption(given.endian, option::endian);
    // Read by name, not by row, so only the type and wholeness are checked here: -1 is passed on,
    // and inf comes out empty as None does.
    options.headerBytes = countOption(given.headerBytes, "header_bytes");
    options.interleaved = countOption(given.interleaved, "interleaved");
    options.scale = optionalNumber(given.scale, "scale");
    options.offset = optionalNumber(given.offset, "offset");
    options.dt = optionalNumber(given.dt, "dt");
    options.rate = optionalNumber(given.rate, "rate");
    // The cast to std::string would take bytes as well, and would fail for other types with an
    // error that does not name the parameter.
    if (!given.dataset.is_none() && !PyUnicode_Check(given.dataset.ptr()))
        throw py::type_error("dataset must be a str, not " + std::string(Py_TYPE(given.dataset.ptr())->tp_name));
    if (!given.dataset.is_none()) options.dataset = given.dataset.cast<std::string>();
}

// The ColumnsFile of a file and the warnings of reading it.
struct ColumnsRead {
    py::object found;
    std::vector<std::string> warnings;
};

ColumnsRead columnsOf(py::handle path, py::handle delimiter, py::handle decimal, py::handle skipRows,
                      py::handle channel, py::handle allowTruncated, py::handle format, py::handle endian,
                      py::handle headerBytes, py::handle scale, py::handle offset, py::handle interleaved,
                      py::handle dt, py::handle rate, py::handle dataset, py::handle rawValues) {
    // A bytes path is refused, although os.fspath would take it.
    if (!PyUnicode_Check(path.ptr()) && !py::isinstance(path, py::module_::import("os").attr("PathLike")))
        throw py::type_error("path must be a str or an os.PathLike, not " + std::string(Py_TYPE(path.ptr())->tp_name));
    // From here on the path is a C++ string, which the read can use without the GIL and which the
    // OSError below carries as its filename.
    const std::string file = py::str(py::module_::import("os").attr("fspath")(path));
    ColumnsOptions options;
    options.delimiter = characterOption(delimiter, option::delimiter);
    options.decimal = characterOption(decimal, option::decimal);
    if (skipRows.is_none()) throw py::type_error("skip_rows must be an int, not None");
    options.skipRows = *countOption(skipRows, "skip_rows");
    options.channel = countOption(channel, "channel");
    // isBool lets numpy.bool_ through and refuses 0 and 1, which a truth test would accept.
    if (!isBool(allowTruncated)) throw py::type_error("allow_truncated must be True or False");
    options.allowTruncated = allowTruncated.cast<bool>();
    readCaptureOptions({format, endian, headerBytes, scale, offset, interleaved, dt, rate, dataset}, options);
    if (!isBool(rawValues)) throw py::type_error("raw_values must be True or False");
    options.rawValues = rawValues.cast<bool>();
    ColumnsFile read;
    try {
        // The lambda uses only `file` and `options`, both C++ values, so it needs no Python object
        // while the GIL is released.
        read = releasedCall("read_columns", [&] { return readColumns(file, options); });
    } catch (const FileError& error) {
        // A non-zero number is an errno. Calling OSError with (errno, text, filename) lets Python
        // pick the subclass: ENOENT gives FileNotFoundError.
        if (error.systemError() != 0) {
            py::object failure = py::module_::import("builtins")
                                     .attr("OSError")(error.systemError(), std::strerror(error.systemError()), file);
            // Raised by the type of the object just made, not as plain OSError, so the chosen
            // subclass is kept. error_already_set takes over the pending error, so it must be
            // thrown after the error is set.
            PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(failure.ptr())), failure.ptr());
            throw py::error_already_set();
        }
        // allowedBy names the option that would let such a file be read. With "allow_truncated"
        // the text ends in "; allow_truncated=True reads them".
        if (error.allowedBy().empty()) throw py::value_error(error.what());
        throw py::value_error(std::string(error.what()) + "; " + error.allowedBy() + "=True reads them");
    }
    py::tuple columns(read.columns.size());
    for (size_t k = 0; k < read.columns.size(); ++k) columns[k] = adopted(std::move(read.columns[k]));
    // A rate of 0 or less stands for unknown and becomes None; the same holds for the first line,
    // the interval and the bits below. Both arms are wrapped in py::object because the conditional
    // operator needs one common type.
    const py::object sampleRate = read.sampleRate > 0 ? py::object(py::float_(read.sampleRate)) : py::object(py::none());
    const py::object first = read.firstLine > 0 ? py::object(py::int_(read.firstLine)) : py::object(py::none());
    const TimeBase& base = read.timeBase;
    const py::object interval = base.interval > 0 ? py::object(py::float_(base.interval)) : py::object(py::none());
    // Tested with >= 0 because column 0 is a real time column; a negative index means there is
    // none.
    const py::object timeColumn = base.column >= 0 ? py::object(py::int_(base.column)) : py::object(py::none());
    const py::object bits = read.sampleBits > 0 ? py::object(py::int_(read.sampleBits)) : py::object(py::none());
    // ColumnsFile is filled by position with ten values, so this order must be that of its fields.
    // The names, units and positions are copied into new tuples.
    return {py::module_::import("quillet._columns")
                .attr("ColumnsFile")(py::tuple(py::cast(read.names)), columns, py::tuple(py::cast(read.units)),
                                     py::tuple(py::cast(read.positions)), sampleRate, first, interval, base.statement,
                                     timeColumn, bits),
            std::move(read.warnings)};
}

// columnsOf's ColumnsFile, its warnings warned.
template <class... Arguments>
py::object warnedColumns(Arguments... arguments) {
    // Warnings wait until the read has succeeded and the result is complete; a file that raises an
    // error warns of nothing.
    ColumnsRead read = columnsOf(arguments...);
    warnOf(read.warnings);
    return std::move(read.found);
}

// columnsOf as the pair (ColumnsFile, warnings as a tuple of str): for a
// caller that keeps each file's warnings apart (threads reading files side
// by side), where catching warnings swaps the process's warnings state.
template <class... Arguments>
py::tuple columnsAndWarnings(Arguments... arguments) {
    // A file without warnings gives an empty tuple, not None.
    ColumnsRead read = columnsOf(arguments...);
    return py::make_tuple(std::move(read.found), py::tuple(py::cast(read.warnings)));
}

// Defines `name` with read_columns' parameters.
template <class Read>
void defineReader(py::module_& m, const char* name, Read read, const char* doc) {
    // Because the parameters are plain handles, pybind11 converts nothing and rejects no type
    // itself; the readers in columnsOf do, with the parameter's name. The options are
    // keyword-only, yet pybind11 still pairs them with the C++ parameters in this order, so a new
    // option needs the same place in both and one more H in each instantiation below.
    m.def(name, read, py::arg("path"), py::kw_only(), optionArg(option::delimiter),
          optionArg(option::decimal), optionArg(option::skipRows), optionArg(option::channel),
          optionArg(option::allowTruncated), optionArg(option::format), optionArg(option::endian),
          optionArg(option::headerBytes), optionArg(option::scale), optionArg(option::offset),
          optionArg(option::interleaved), optionArg(option::dt), optionArg(option::rate),
          optionArg(option::dataset), optionArg(option::rawValues), doc);
}

using H = py::handle;  // the type of each of read_columns' parameters

}  // namespace

void defineReadColumns(py::module_& m) {
    // The sixteen H spell out the parameter pack, which cannot be deduced when the address of the
    // function template is passed to defineReader.
    defineReader(m, "_read_columns", &columnsAndWarnings<H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H>,
                 "read_columns(...) as (ColumnsFile, warnings): what it warns of as a tuple of str, not warned.");
    defineReader(m, "read_columns", &warnedColumns<H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H>,
                 R"(The columns of samples in the file at ``path`` (a str or os.PathLike; "-"
reads standard input): a text table as instruments, logic analysers and
spreadsheets export it, an audio file (WAV, FLAC, AIFF), or a binary
capture (NumPy .npy and .npz, a sigrok session .sr, HDF5, a raw sample
dump). Each kind is told by its first bytes, never by its name; a raw dump
has none of its own and is read only when ``format`` is given.

Text: ``delimiter`` is ",", ";", "\t" or " " (runs of blanks) and
``decimal`` is "." or ","; both are found from the last lines of the file's
head when None. Cells may be quoted (RFC 4180: a quoted cell may hold the
delimiter, a line end, and "" for a quote); blank lines, comment lines (first
character "#", or ";" unless ";" delimits), trailing delimiters and the first
``skip_rows`` lines (an int >= 0) are skipped. The samples are the rows after
the last line that holds no number, less the lines of settings (a word and a
value) at their start; the sample columns are those that hold a number in
every sample row, so settings written beside the samples are left out. The
line right before the samples names the columns when it holds no number and
as many cells as the rows; a line of units under it (s, V, [mV], ...) gives
``units``.

Time base: a sample rate or interval the file states in a settings line, a
settings column or a comment ("Samplerate: 1 MHz", "Sample Interval,1e-09",
"XInc", "Start" and "Increment" over their values) gives ``sample_interval``
(seconds) and ``time_base`` (the words it was read from). The first of two
or more columns is the time column (``time_column`` 0) when its unit (on the
units line, or in brackets in its name) is s, ms, us, µs, ns or ps, when it
is named "time" or "t", or, with a stated interval, when it steps by that
interval; it is read in seconds (its unit then "s"), and a sequence 0, 1,
2, ... beside a stated interval becomes start + k interval. With
``raw_values`` (a bool) the values are kept as the file writes them.

Audio: the first column is "time" in seconds (frame k at k / sample_rate),
then one column "channel_K" per channel (K from 0), samples scaled to
-1 .. 1; ``channel`` (an int >= 0, or None for all) reads one channel only.
A file that holds fewer frames than its header states, or whose audio fails
to decode part-way, raises ValueError naming both counts ("take.wav: the
header says 48000 frames but the file holds 478"); with ``allow_truncated``
(a bool) the frames there are are read, with a ``quillet.FileWarning``
saying how many of how many.

Binary captures: a column per channel (an .npy or HDF5 array of two
dimensions is rows of samples by columns, in C or Fortran order; an .npz
gives each array's columns, named as the array, "x_0", "x_1" for a 2-D
one; a sigrok session its logic channels (0 or 1) and analog channels,
named as its metadata names them), integers and floats of any size as
float64. With a time base (a sigrok session's samplerate; an HDF5
dataset's attribute "dt", "sample_interval" or "x_increment", or
"sample_rate" or "fs"; ``dt`` in seconds or ``rate`` in Hz, which win over
the file's) the first column is "time" in seconds and ``sample_rate`` is
set, as for audio. ``channel`` reads one channel. HDF5: ``dataset`` is the
path of the dataset to read ("/ch1"; default: the only numeric one); its
attributes "scale" or "scale_factor", "offset" or "add_offset" give value *
scale + offset, "units" or "unit" its unit. Raw dumps: ``format`` is
"int8", "uint8", "int16", "uint16", "int32", "float32" or "float64",
``endian`` "little" (default) or "big", ``header_bytes`` (default 0) are
skipped, ``interleaved`` channels (default 1) lie frame after frame, and
each sample is value * ``scale`` (default 1) + ``offset`` (default 0); a
last frame cut short is refused unless ``allow_truncated``. A container
that holds no capture (a ZIP that is neither a sigrok session nor an .npz,
an HDF5 file without a numeric dataset, a compressed file, any other binary
file) raises ValueError saying what it is.

Result ``ColumnsFile``: ``names``, ``columns`` (float64 arrays, one per
column of samples), ``units``, ``positions`` (0-based column of the file;
audio and binary captures: the channel, -1 for time), ``sample_rate`` (Hz,
audio and binary captures with a time base, else None), ``first_line``
(1-based line of the first sample row; None but for text),
``sample_interval``, ``time_base`` and ``time_column`` (above; audio and
captures with a time base: 1 / sample_rate and 0), ``sample_bits`` (audio of
integer codes, or a raw dump of them whose scale and offset read them as
audio is read, code / 2^(bits - 1) (unsigned: minus 1): bits per sample,
their full scale being 1 as read, so ``full_scale=1.0`` gives dBFS; else
None). ``column(key)`` gives a column by name (KeyError for another) or
by 0-based index (IndexError outside them); both errors list the columns.

Raises OSError (FileNotFoundError, ...) when the file cannot be read,
ValueError naming the file and line (both counted from 1, as editors count)
for a file that holds no table of samples or a faulty cell, or whose last
line has no line end while the file grows (still being written), TypeError or
ValueError for an option. The GIL is released while the file is read; Ctrl-C
ends the read with KeyboardInterrupt.)");
}

}  // namespace quillet::python
