// Columns of samples from the files instruments and tools export: text tables
// (CSV and the like, as oscilloscopes, logic analysers and spreadsheets write
// them) and audio files (WAV, FLAC, AIFF).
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
// [mV], (Hz), ...) is taken as the units. Numbers: decimal, optionally
// signed, with an exponent, nan, inf and infinity in any case; a number
// beyond the range of a double is refused.
//
// Audio: the rate gives a first column "time" in seconds (sample k at
// k / rate), then one column per channel ("channel_0", ...), samples scaled
// to -1 .. 1. A file that holds fewer frames than its header states (WAV:
// the data chunk's, RF64: ds64's, AIFF: COMM's, FLAC: STREAMINFO's count),
// or whose audio fails to decode part-way, is refused ("take.wav: the header
// says 48000 frames but the file holds 478") unless `allowTruncated`, which
// reads the frames there are and says so in `warnings`.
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
};

struct ColumnsFile {
    std::string source;                    // the path, "-" for standard input, or the memory's name
    std::vector<std::string> names;        // one per column, "" when the file names none
    std::vector<std::string> units;        // one per column, "" without a units line
    std::vector<std::int64_t> positions;   // 0-based column (audio: channel) of the file; -1 for audio time
    std::vector<ResultArray<double>> columns;  // the samples, one array per column
    double sampleRate = 0;                 // audio: frames per second; 0 for a text file
    int sampleBits = 0;                    // audio of integer codes: bits per sample (full scale 1 as scaled); else 0
    std::int64_t firstLine = 0;            // text: the 1-based line of the first sample row
    std::vector<std::string> warnings;     // faults read past as the options allow, a sentence each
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
// "channel"); FileError for the file, and for the last line of a file that
// grew while it was read when that line has no line end (half written by
// another process). Long reads end early when the calling thread's
// interrupt request is made (Error::interrupted()).
ColumnsFile readColumns(const std::string& path, const ColumnsOptions& options = {});

// The same from `size` bytes at `data` (text or audio), named `source` in
// messages.
ColumnsFile readColumns(const char* data, std::size_t size, const std::string& source,
                        const ColumnsOptions& options = {});

// A number as the reader takes it from a cell (blanks around it allowed,
// `decimalMark` '.' or ','); nothing for any other text, and for a number
// beyond the range of a double (*outOfRange set, when given).
std::optional<double> parseNumber(std::string_view text, char decimalMark = '.', bool* outOfRange = nullptr);

}  // namespace quillet
