// Columns of samples from the files instruments and tools export: text tables
// (CSV and the like, as oscilloscopes, logic analysers and spreadsheets write
// them), audio files (WAV, FLAC, AIFF) and binary captures (NumPy .npy and
// .npz, sigrok sessions, HDF5, raw sample dumps). Each kind is told by the
// file's first bytes, never by its name; a raw dump only by `format`.
//
// Text: the delimiter (comma, semicolon, tab or blanks) and the decimal mark
// (point or comma) are found from the last lines of the file's head unless
// given. Cells may be quoted as in RFC 4180 (a quoted cell may hold the
// delimiter, a line end and "" for a quote) and padded with blanks; lines
// may end in CRLF and in trailing delimiters. Blank lines, comment lines
// (first character '#', or ';' unless ';' delimits) and the first `skipRows`
// lines are skipped. The samples are the rows after the last line that holds
// no number, less the lines of settings (a word and a value) at their start;
// the sample columns are the columns that hold a number in every sample row,
// so that settings written in columns beside the samples are left out. The
// line right before the samples names the columns when it holds no number
// and as many cells as the last row; a line of units under the names (s, V,
// [mV], (Hz), V DC, ...) is taken as the units, as is a settings line under
// the names with a word over each sample column ("Sequence,Volt,-2.5e-08,
// 5e-10" under "X,CH1,Start,Increment"). Numbers: decimal, optionally
// signed, with an exponent, nan, inf and infinity in any case; a number
// beyond the range of a double is refused.
//
// Audio: the rate gives a first column "time" in seconds (sample k at
// k / rate; left empty with `impliedTime`), then one column per channel
// ("channel_0", ...), samples scaled to -1 .. 1. A file that holds fewer frames than its header states (WAV:
// the data chunk's, RF64: ds64's, AIFF: COMM's, FLAC: STREAMINFO's count),
// or whose audio fails to decode part-way, is refused ("take.wav: the header
// says 48000 frames but the file holds 478") unless `allowTruncated`, which
// reads the frames there are and says so in `warnings`.
//
// Binary captures: a column per channel, converted to doubles a block at a
// time from a read-only mapping of the file (standard input: read to its
// end first). NumPy .npy: any integer or float dtype, one dimension or rows
// by columns (C or Fortran order); .npz (a ZIP): each array's columns, named
// as the array ("x", or "x_0", "x_1" for a 2-D one). sigrok session (a ZIP
// with "metadata"): the logic channels (0 or 1) and analog channels of its
// first device, named as the metadata names them. HDF5: the dataset at
// `dataset`, or the only numeric one; its attributes "scale"/"scale_factor"
// and "offset"/"add_offset" give value * scale + offset, "units"/"unit" the
// unit. Raw dump: `format`, `endian`, `headerBytes`, `interleaved` channels
// frame after frame, value * scale + offset; a last frame cut short is
// refused unless `allowTruncated`. With a time base (a session's
// samplerate; an HDF5 dataset's attribute "dt", "sample_interval" or
// "x_increment", or "sample_rate" or "fs"; `dt` or `rate`, which win over
// the file's) a first column "time" in seconds (left empty with
// `impliedTime`) and sampleRate, as for audio; `channel` reads one channel.
// A container that holds no capture (a ZIP that is neither, an HDF5 file
// without a numeric dataset, a compressed file, another binary file) is
// refused saying what it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "quillet/result_array.h"

namespace quillet {

struct ColumnsOptions {
    std::optional<char> delimiter;        // ',', ';', '\t' or ' ' (runs of blanks); found when empty
    std::optional<char> decimal;          // '.' or ','; found when empty
    std::int64_t skipRows = 0;            // lines skipped at the start of a text file
    std::optional<std::int64_t> channel;  // audio: the one 0-based channel to read; all when empty
    bool allowTruncated = false;          // audio: read what a file cut short holds, with a warning
    // Binary captures: a raw sample dump (never told by its content) is read
    // as such only when `format` names its sample type.
    std::string format{};                   // raw: "int8" "uint8" "int16" "uint16" "int32" "float32" "float64"
    std::optional<std::string> endian{};    // raw: "little" (default) or "big"
    std::optional<std::int64_t> headerBytes{};  // raw: bytes skipped at the start (default 0)
    std::optional<double> scale{};          // raw: each sample times scale (default 1) ...
    std::optional<double> offset{};         // ... plus offset (default 0)
    std::optional<std::int64_t> interleaved{};  // raw: channels, frame after frame (default 1)
    std::optional<double> dt{};             // binary: seconds per sample, over what the file says
    std::optional<double> rate{};           // binary: samples per second, the same (not both)
    std::string dataset{};                  // HDF5: the dataset's path ("/ch1"); "" for the only numeric one
    bool rawValues = false;               // text: the values as written (no time column made seconds)
    // Audio files and binary captures with a time base: their "time" column
    // is left empty (timeBase.implied), so that a deep record costs its
    // samples only.
    bool impliedTime = false;
};

// The time axis of a file's samples. A text file states a sample rate or
// interval in a settings line, a settings column or a comment
// ("Samplerate: 1 MHz", "Sample Interval,1e-09", "XInc", "Start" and
// "Increment" over the cells that hold them); a record length and a
// horizontal scale are not taken for one. The first of two or more columns
// is the time column when its unit (on the units line, or in brackets in its
// name) is a time unit (s, ms, us or µs, ns, ps), when it is named
// "time" or "t", or, with a stated interval, when it steps by that interval;
// with a stated interval, a first column that counts 0, 1, 2, ... (a
// sequence) becomes the time column, start + k interval. Unless rawValues,
// a time column is read in seconds (its unit then "s").
struct TimeBase {
    double interval = 0;        // seconds per sample as stated (audio: 1 / rate); 0 when none is
    double start = 0;           // seconds at the first sample, when stated
    std::string statement;      // the words the interval was read from ("Samplerate: 1 MHz"); "" when none
    std::int64_t column = -1;   // index into columns of the time column; -1 when none is known
    std::string columnUnit;     // that column's unit as the file writes it ("ms"); "" when it gives none
    bool fromSequence = false;  // the time column was a sequence, made start + k interval
    double rate = 0;            // audio, a capture: samples per second when stated as a rate (instant k at k / rate); else 0
    bool implied = false;       // the time column was left empty (ColumnsOptions::impliedTime): see impliedInstants
    std::size_t frames = 0;     // implied: the samples of each channel, the instants the empty column stands for
};

// Instant k of an audio file's or a capture's time base, and the first
// `count`, as its time column holds them: k / rate when a rate is stated,
// else k * interval.
double instantAt(const TimeBase& base, std::size_t k);
ResultArray<double> impliedInstants(const TimeBase& base, std::size_t count);

struct ColumnsFile {
    std::string source;                    // the path, "-" for standard input, or the memory's name
    std::vector<std::string> names;        // one per column, "" when the file names none
    std::vector<std::string> units;        // one per column, "" without a units line
    std::vector<std::int64_t> positions;   // 0-based column (audio, capture: channel) of the file; -1 for time
    std::vector<ResultArray<double>> columns;  // the samples, one array per column
    double sampleRate = 0;                 // audio, a capture with a time base: samples per second; else 0
    int sampleBits = 0;                    // audio, a capture of integer codes: bits per sample (full scale 1 as scaled); else 0
    std::int64_t firstLine = 0;            // text: the 1-based line of the first sample row
    std::vector<std::string> warnings;     // faults read past as the options allow, a sentence each
    TimeBase timeBase;                     // the time axis the file states or implies
};

// A file that cannot be opened or read (systemError() is its errno), or
// whose contents are no table of samples (systemError() is 0). The message
// begins with the source and, for a fault in a line, "source:line: ".
// allowedBy() is the snake_case key of the option that reads such a file all
// the same ("allow_truncated"), "" when none does; each front end names it
// as its user types it.
class FileError : public std::runtime_error {
public:
    FileError(const std::string& message, int systemError = 0, std::string allowedBy = "");
    int systemError() const { return systemError_; }
    const std::string& allowedBy() const { return allowedBy_; }

private:
    int systemError_;
    std::string allowedBy_;
};

// The file at `path` ("-": standard input, read as it arrives). Options are
// checked first (OptionError: "delimiter", "decimal", "skip_rows",
// "channel", "format", "endian", "header_bytes", "scale", "offset",
// "interleaved", "dt", "rate", "dataset"); FileError for the file, and for the last line of a file that
// grew while it was read when that line has no line end (half written by
// another process). Long reads end early when the calling thread's
// interrupt request is made (Error::interrupted()).
ColumnsFile readColumns(const std::string& path, const ColumnsOptions& options = {});

// The same from `size` bytes at `data` (text, audio or a binary capture),
// named `source` in messages.
ColumnsFile readColumns(const char* data, std::size_t size, const std::string& source,
                        const ColumnsOptions& options = {});

// A number as the reader takes it from a cell (blanks around it allowed,
// `decimalMark` '.' or ','); nothing for any other text, and for a number
// beyond the range of a double (*outOfRange set, when given).
std::optional<double> parseNumber(std::string_view text, char decimalMark = '.', bool* outOfRange = nullptr);

}  // namespace quillet
