// The options of every measurement, each stated once: its key, kind,
// default, rule, unit and help line. The key is the snake_case name of the
// shared vocabulary: the Python keyword ("min_distance"), the C++ field in
// camelCase ("minDistance", camelCaseOf) and the command-line flag
// ("--min-distance", commandLineOptionOf). The options records of the C++
// API take their defaults from here, the checks their ranges and choices,
// and the front ends their keywords, flags, defaults and help lines.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <string_view>

namespace quillet {

enum class OptionKind {
    Number,   // a real number: float in Python, --name NUMBER
    Count,    // a whole number: int in Python, --name COUNT
    Flag,     // on or off: bool in Python, --name without a value
    Choice,   // one word of `choices`: str in Python, --name WORD
    Numbers,  // exactly `size` numbers: a tuple in Python, --name A,B[,C]
    Range,    // a peak property's range: a least, (least, most) or per-sample limits; --name MIN[,MAX]
    Filter,   // a receive filter's shape (one of `choices`) and its coefficient: --name SHAPE,COEFFICIENT
    Text,     // any text (a dataset's name)
};

enum class OptionPresence {
    Defaulted,  // has a default (OptionRow::number, numbers or word)
    Optional,   // may be left out: None in Python, an empty std::optional, an absent flag
    Required,   // must be given
};

// The order the values of a Numbers option keep.
enum class OptionOrder { Any, Increasing, NotDecreasing };

// What a Number or Count (or each of Numbers) must be, besides not NaN:
// from `least` to `most`, either end included or not, and finite where
// `finite` says so.
struct OptionRule {
    double least = -std::numeric_limits<double>::infinity();
    double most = std::numeric_limits<double>::infinity();
    bool leastIncluded = true;
    bool mostIncluded = true;
    bool finite = false;
    OptionOrder order = OptionOrder::Any;
};

constexpr OptionRule anyNumber() { return {}; }
constexpr OptionRule atLeast(double least) { return {least}; }
constexpr OptionRule finiteAtLeast(double least) { return {least, std::numeric_limits<double>::infinity(), true, true, true}; }
constexpr OptionRule above(double least) { return {least, std::numeric_limits<double>::infinity(), false}; }
constexpr OptionRule fromTo(double least, double most) { return {least, most}; }
constexpr OptionRule finiteNumber() { return {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), true, true, true}; }
constexpr OptionRule positiveFinite() { return {0.0, std::numeric_limits<double>::infinity(), false, true, true}; }
constexpr OptionRule increasing() { return {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), true, true, false, OptionOrder::Increasing}; }
constexpr OptionRule notDecreasing() { return {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), true, true, false, OptionOrder::NotDecreasing}; }

// The words a Choice or Filter takes.
struct OptionChoices {
    const std::string_view* words = nullptr;
    std::size_t size = 0;
    constexpr const std::string_view* begin() const { return words; }
    constexpr const std::string_view* end() const { return words + size; }
};

template <std::size_t N>
constexpr OptionChoices choicesOf(const std::string_view (&words)[N]) { return {words, N}; }

struct OptionRow {
    std::string_view key;
    OptionKind kind = OptionKind::Number;
    OptionPresence presence = OptionPresence::Defaulted;
    OptionRule rule;
    std::string_view unit;  // "" for a plain number, a word or a flag
    std::string_view help;  // one line, without the default (front ends add it)
    double number = 0.0;              // the default of a Number, Count or Flag (0 or 1)
    std::array<double, 3> numbers{};  // the default of Numbers, its first `size`
    std::size_t size = 0;             // Numbers: how many (0: any number of them)
    std::string_view word;            // the default of a Choice
    OptionChoices choices;            // Choice, Filter

    constexpr bool hasDefault() const { return presence == OptionPresence::Defaulted; }
};

// The rows, made by kind.
constexpr OptionRow optionRow(std::string_view key, OptionKind kind, OptionPresence presence, OptionRule rule,
                              std::string_view unit, std::string_view help) {
    OptionRow row;
    row.key = key;
    row.kind = kind;
    row.presence = presence;
    row.rule = rule;
    row.unit = unit;
    row.help = help;
    return row;
}
constexpr OptionRow numberRow(std::string_view key, double byDefault, OptionRule rule, std::string_view unit,
                              std::string_view help) {
    OptionRow row = optionRow(key, OptionKind::Number, OptionPresence::Defaulted, rule, unit, help);
    row.number = byDefault;
    return row;
}
constexpr OptionRow numberRow(std::string_view key, OptionPresence presence, OptionRule rule, std::string_view unit,
                              std::string_view help) {
    return optionRow(key, OptionKind::Number, presence, rule, unit, help);
}
// A Count is a Number that must be whole.
constexpr OptionRow countRow(std::string_view key, double byDefault, OptionRule rule, std::string_view unit,
                             std::string_view help) {
    OptionRow row = numberRow(key, byDefault, rule, unit, help);
    row.kind = OptionKind::Count;
    return row;
}
constexpr OptionRow countRow(std::string_view key, OptionPresence presence, OptionRule rule, std::string_view unit,
                             std::string_view help) {
    return optionRow(key, OptionKind::Count, presence, rule, unit, help);
}
constexpr OptionRow flagRow(std::string_view key, std::string_view help) {
    return optionRow(key, OptionKind::Flag, OptionPresence::Defaulted, {}, "", help);
}
constexpr OptionRow choiceRow(std::string_view key, OptionChoices choices, std::string_view byDefault,
                              std::string_view help) {
    OptionRow row = optionRow(key, OptionKind::Choice, OptionPresence::Defaulted, {}, "", help);
    row.word = byDefault;
    row.choices = choices;
    return row;
}
constexpr OptionRow choiceRow(std::string_view key, OptionChoices choices, OptionPresence presence,
                              std::string_view help) {
    OptionRow row = optionRow(key, OptionKind::Choice, presence, {}, "", help);
    row.choices = choices;
    return row;
}
constexpr OptionRow numbersRow(std::string_view key, std::array<double, 3> byDefault, std::size_t size,
                               OptionRule rule, std::string_view unit, std::string_view help) {
    OptionRow row = optionRow(key, OptionKind::Numbers, OptionPresence::Defaulted, rule, unit, help);
    row.numbers = byDefault;
    row.size = size;
    return row;
}
constexpr OptionRow numbersRow(std::string_view key, OptionPresence presence, std::size_t size, OptionRule rule,
                               std::string_view unit, std::string_view help) {
    OptionRow row = optionRow(key, OptionKind::Numbers, presence, rule, unit, help);
    row.size = size;
    return row;
}
constexpr OptionRow rangeRow(std::string_view key, std::string_view unit, std::string_view help) {
    return optionRow(key, OptionKind::Range, OptionPresence::Optional, {}, unit, help);
}
constexpr OptionRow filterRow(std::string_view key, OptionChoices shapes, std::string_view help) {
    OptionRow row = optionRow(key, OptionKind::Filter, OptionPresence::Optional, {}, "", help);
    row.choices = shapes;
    return row;
}

// The first `N` default numbers of a Numbers row, for a record's field.
template <std::size_t N>
constexpr std::array<double, N> defaultNumbers(const OptionRow& row) {
    std::array<double, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = row.numbers[i];
    return out;
}

inline constexpr std::string_view peakSortWords[] = {"location", "descend"};
inline constexpr std::string_view edgeWords[] = {"rising", "falling", "both"};
inline constexpr std::string_view windowWords[] = {"rectangular", "hann", "flattop", "blackmanharris", "kaiser"};
inline constexpr std::string_view detrendWords[] = {"constant", "none"};
inline constexpr std::string_view averageWords[] = {"mean", "median", "max", "min"};
inline constexpr std::string_view scalingWords[] = {"density", "spectrum"};
inline constexpr std::string_view weightingWords[] = {"A"};
inline constexpr std::string_view acprFilterWords[] = {"gaussian", "rrc"};
inline constexpr std::string_view delimiterWords[] = {",", ";", "\t", " "};
inline constexpr std::string_view decimalWords[] = {".", ","};
inline constexpr std::string_view sampleFormatWords[] = {"int8", "uint8", "int16", "uint16", "int32", "float32", "float64"};
inline constexpr std::string_view endianWords[] = {"little", "big"};

// Every option, by the records and functions that take it.
namespace option {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr OptionPresence optional = OptionPresence::Optional;
constexpr OptionPresence required = OptionPresence::Required;

// findPeaks (PeakOptions), peakProminences and peakWidths.
inline constexpr OptionRow minHeight = numberRow("min_height", -inf, anyNumber(), "unit of x", "A peak must be strictly higher");
inline constexpr OptionRow threshold = numberRow("threshold", 0.0, atLeast(0.0), "unit of x", "A peak must rise at least this much over both neighbours");
inline constexpr OptionRow minDistance = numberRow("min_distance", 0.0, atLeast(0.0), "samples", "Peaks at most this far apart are thinned, the highest kept (0: none removed)");
inline constexpr OptionRow nPeaks = countRow("n_peaks", optional, atLeast(0.0), "", "Most peaks kept, the first in the order of sort (default: all)");
inline constexpr OptionRow sort = choiceRow("sort", choicesOf(peakSortWords), "location", "Order of the peaks: by index (location) or by height, highest first (descend)");
inline constexpr OptionRow plateauSize = rangeRow("plateau_size", "samples", "Range of the flat top's length");
inline constexpr OptionRow prominence = rangeRow("prominence", "unit of x", "Range of the peaks' prominences");
inline constexpr OptionRow width = rangeRow("width", "samples", "Range of the peaks' widths at rel_height");
inline constexpr OptionRow wlen = numberRow("wlen", optional, {1.0, inf, false, true, true}, "samples", "Window of the prominences, centred on each peak (default: the whole signal)");
inline constexpr OptionRow relHeight = numberRow("rel_height", 0.5, atLeast(0.0), "", "Height of the widths, a part of the prominence below the peak");

// bilevelMetrics (BilevelOptions): the levels, which jitter and skew share.
inline constexpr OptionRow stateLevels = numbersRow("state_levels", optional, 2, increasing(), "unit of x", "Lower and upper state levels (default: from a 100-bin histogram)");
inline constexpr OptionRow tolerance = numberRow("tolerance", 2.0, atLeast(0.0), "%", "Half-width of each state band, % of the amplitude");
inline constexpr OptionRow refLevels = numbersRow("ref_levels", {10.0, 50.0, 90.0}, 3, increasing(), "%", "Lower, middle and upper reference levels, % of the amplitude");
inline constexpr OptionRow xLim = numbersRow("x_lim", optional, 2, notDecreasing(), "unit of t", "Start and end of the window whose transitions are counted (default: the whole record)");
inline constexpr OptionRow aberrations = flagRow("aberrations", "Also pre-shoot, overshoot, undershoot and settling time");
inline constexpr OptionRow cycles = flagRow("cycles", "Also period, frequency, pulse widths and duty cycles");
inline constexpr OptionRow lines = flagRow("lines", "Also the display lines");
inline constexpr OptionRow seekDuration = numberRow("seek_duration", optional, atLeast(0.0), "unit of t", "Settling search after each middle crossing (default: 2 % of the record)");

// jitter (JitterOptions) and skew (SkewOptions).
inline constexpr OptionRow edges = choiceRow("edges", choicesOf(edgeWords), "rising", "Edges timed: rising, falling or both");
inline constexpr OptionRow nominalFrequency = numberRow("nominal_frequency", optional, positiveFinite(), "1/unit of t", "Frequency of the ideal clock (default: the line fitted to the edges)");
inline constexpr OptionRow nominalPhase = numberRow("nominal_phase", optional, finiteNumber(), "unit of t", "Ideal instant of the first edge, with nominal_frequency (default: a mean TIE of 0)");
inline constexpr OptionRow maxN = countRow("max_n", 50.0, atLeast(1.0), "", "N-period jitter for N = 2 ... max_n");
inline constexpr OptionRow secondStateLevels = numbersRow("second_state_levels", optional, 2, increasing(), "unit of x2", "State levels of the second channel (default: from its histogram)");
inline constexpr OptionRow secondTolerance = numberRow("second_tolerance", optional, atLeast(0.0), "%", "State band half-width of the second channel (default: tolerance)");
inline constexpr OptionRow secondRefLevels = numbersRow("second_ref_levels", optional, 3, increasing(), "%", "Reference levels of the second channel (default: ref_levels)");
inline constexpr OptionRow secondEdges = choiceRow("second_edges", choicesOf(edgeWords), optional, "Edges of the second channel (default: edges)");

// spectrum (SpectrumOptions) and noiseBandwidth.
inline constexpr OptionRow window = choiceRow("window", choicesOf(windowWords), "hann", "Window of each segment, in its periodic form");
// Beyond a shape of 700 I0(beta) overflows a double (near 713.98) and every
// value of the window would be NaN; a window this narrow has long lost
// every bit of its edges anyway.
// The window of the tone measurements (thd, imd) on samples: a flat top
// keeps a tone's level within 0.01 dB wherever it falls between bins, where
// Hann's loses up to 1.4 dB.
inline constexpr OptionRow toneWindow = choiceRow("window", choicesOf(windowWords), "flattop", "Window of the spectrum of samples, in its periodic form");
inline constexpr OptionRow beta = numberRow("beta", 14.0, fromTo(0.0, 700.0), "", "Shape of the kaiser window (0 is rectangular)");
inline constexpr OptionRow detrend = choiceRow("detrend", choicesOf(detrendWords), "constant", "constant: each segment's mean removed before the window; none");
inline constexpr OptionRow segmentLength = countRow("segment_length", optional, finiteAtLeast(1.0), "samples", "Samples per segment, at most the record's (default: the whole record)");
inline constexpr OptionRow overlap = countRow("overlap", optional, finiteAtLeast(0.0), "samples", "Samples shared by successive segments, below segment_length (default: half a segment)");
inline constexpr OptionRow average = choiceRow("average", choicesOf(averageWords), "mean", "How the segments' spectra are combined, bin by bin: mean, median (over its bias), max (max-hold), min");
inline constexpr OptionRow scaling = choiceRow("scaling", choicesOf(scalingWords), "density", "density: pxx per Hz; spectrum: the power of each bin");

// The form of a displayed spectrum (SpectrumForm).
inline constexpr OptionRow powerSpectrum = flagRow("power_spectrum", "y holds powers per rbw, not densities (power / rbw)");
inline constexpr OptionRow db = flagRow("db", "y is in dB (10 log10 of the linear values)");
inline constexpr OptionRow twoSided = flagRow("two_sided", "f spans negative and positive frequencies (the negative half is dropped)");

// harmonicDistortion (HarmonicOptions), bandDistortion (BandDistortionOptions), twoToneFigures.
inline constexpr OptionRow nHarmonics = countRow("n_harmonics", 6.0, fromTo(1.0, 2147483647.0), "", "Orders measured, the fundamental counting as 1");
inline constexpr OptionRow band = numbersRow("band", {20.0, 20000.0}, 2, increasing(), "Hz", "Band of THD+N and band_sinad (the upper end may be inf)");
inline constexpr OptionRow weighting = choiceRow("weighting", choicesOf(weightingWords), optional, "Weighting of the residual: A (IEC 61672; default: none)");
inline constexpr OptionRow fullScale = numberRow("full_scale", optional, positiveFinite(), "unit of the samples", "Peak of a full-scale sine, for levels in dBFS (default: none)");
inline constexpr OptionRow gain = numberRow("gain", optional, finiteNumber(), "dB", "Gain from the input to this spectrum, for the input-referred intercepts");

// channelPower, obw and acpr.
inline constexpr OptionRow f1 = numberRow("f1", required, anyNumber(), "unit of f", "Lower end of the band");
inline constexpr OptionRow f2 = numberRow("f2", required, anyNumber(), "unit of f", "Upper end of the band, above f1");
inline constexpr OptionRow pct = numberRow("pct", 99.0, fromTo(0.0, 100.0), "%", "Percent of the band's power inside the edges");
inline constexpr OptionRow center = numberRow("center", required, anyNumber(), "unit of f", "Centre of the main channel");
inline constexpr OptionRow offsets = numbersRow("offsets", required, 0, anyNumber(), "unit of f", "Offsets of the adjacent channels from the centre");
// A channel of width 0 has a power of 0 up to rounding, whose logarithm
// fails when it comes out below 0.
inline constexpr OptionRow adjacentWidth = numberRow("adjacent_width", required, above(0.0), "unit of f", "Width of each adjacent channel");
inline constexpr OptionRow channelWidth = numberRow("channel_width", required, above(0.0), "unit of f", "Width of the main channel");
inline constexpr OptionRow filter = filterRow("filter", choicesOf(acprFilterWords), "Receive filter: gaussian with its BT (> 0) or rrc with its roll-off (0 to 1); default: none");

// The sampling of a record and the reading of files (readColumns).
inline constexpr OptionRow dt = numberRow("dt", optional, positiveFinite(), "s", "Sample interval, over the one the file states");
inline constexpr OptionRow rate = numberRow("rate", optional, positiveFinite(), "Hz", "Samples per second, over the rate the file states");
inline constexpr OptionRow delimiter = choiceRow("delimiter", choicesOf(delimiterWords), optional, "Delimiter of a text table (default: found from its lines)");
inline constexpr OptionRow decimal = choiceRow("decimal", choicesOf(decimalWords), optional, "Decimal mark of a text table (default: found from its lines)");
inline constexpr OptionRow skipRows = countRow("skip_rows", 0.0, atLeast(0.0), "rows", "Lines of a text table skipped before anything is read");
inline constexpr OptionRow channel = countRow("channel", optional, atLeast(0.0), "", "Channel of an audio file or a binary capture, from 0 (default: every one)");
inline constexpr OptionRow allowTruncated = flagRow("allow_truncated", "Read what an audio file cut short holds, with a warning, instead of failing");
inline constexpr OptionRow format = choiceRow("format", choicesOf(sampleFormatWords), optional, "Sample format of a raw sample dump (read as one only with it)");
inline constexpr OptionRow endian = choiceRow("endian", choicesOf(endianWords), optional, "Byte order of a raw dump (default: little)");
inline constexpr OptionRow headerBytes = countRow("header_bytes", optional, atLeast(0.0), "bytes", "Bytes of a raw dump before its samples (default: 0)");
inline constexpr OptionRow scale = numberRow("scale", optional, finiteNumber(), "", "Value of one code of a raw dump (default: 1)");
inline constexpr OptionRow offset = numberRow("offset", optional, finiteNumber(), "", "Value of the code 0 of a raw dump (default: 0)");
inline constexpr OptionRow interleaved = countRow("interleaved", optional, atLeast(1.0), "", "Channels interleaved in a raw dump (default: 1)");
inline constexpr OptionRow dataset = optionRow("dataset", OptionKind::Text, optional, {}, "", "Dataset of an HDF5 file (default: its only numeric one)");
inline constexpr OptionRow rawValues = flagRow("raw_values", "Codes as they are, without the scale a file states");

}  // namespace option

// A list of rows, of one concern.
struct OptionGroup {
    const OptionRow* const* rows = nullptr;
    std::size_t size = 0;
    constexpr const OptionRow* const* begin() const { return rows; }
    constexpr const OptionRow* const* end() const { return rows + size; }
};

template <std::size_t N>
constexpr OptionGroup groupOf(const OptionRow* const (&rows)[N]) { return {rows, N}; }

namespace option {

inline constexpr const OptionRow* peakRows[] = {&minHeight, &threshold, &minDistance, &nPeaks, &sort,
                                                &plateauSize, &prominence, &width, &wlen, &relHeight};
inline constexpr const OptionRow* levelRows[] = {&stateLevels, &tolerance, &refLevels, &xLim};
inline constexpr const OptionRow* pulseRows[] = {&aberrations, &cycles, &lines, &seekDuration};
inline constexpr const OptionRow* jitterRows[] = {&edges, &nominalFrequency, &nominalPhase, &maxN};
inline constexpr const OptionRow* skewRows[] = {&edges, &secondStateLevels, &secondTolerance, &secondRefLevels,
                                                &secondEdges};
inline constexpr const OptionRow* spectrumRows[] = {&window, &beta, &detrend, &segmentLength, &overlap, &average};
inline constexpr const OptionRow* toneSpectrumRows[] = {&toneWindow, &beta, &detrend, &segmentLength, &overlap,
                                                        &average};
inline constexpr const OptionRow* scalingRows[] = {&scaling};
inline constexpr const OptionRow* formRows[] = {&powerSpectrum, &db, &twoSided};
inline constexpr const OptionRow* harmonicRows[] = {&nHarmonics};
inline constexpr const OptionRow* bandRows[] = {&band, &weighting, &fullScale};
inline constexpr const OptionRow* twoToneRows[] = {&gain};
inline constexpr const OptionRow* bandEdgeRows[] = {&f1, &f2};
inline constexpr const OptionRow* obwRows[] = {&pct};
inline constexpr const OptionRow* acprRows[] = {&center, &offsets, &adjacentWidth, &channelWidth, &filter};
inline constexpr const OptionRow* samplingRows[] = {&dt, &rate};
inline constexpr const OptionRow* readingRows[] = {&delimiter, &decimal, &skipRows, &channel, &allowTruncated,
                                                   &format, &endian, &headerBytes, &scale, &offset,
                                                   &interleaved, &dt, &rate, &dataset, &rawValues};
inline constexpr const OptionRow* betaRows[] = {&beta};
inline constexpr const OptionRow* peakWindowRows[] = {&wlen};
inline constexpr const OptionRow* peakWidthRows[] = {&relHeight, &wlen};

}  // namespace option

// The options of one function by meaning of the Python module (and of the
// C++ API's records), by its Python name, in the order it takes them.
struct MeasurementOptions {
    std::string_view name;
    std::array<OptionGroup, 4> groups{};

    template <typename Visit>
    constexpr void forEach(Visit visit) const {
        for (const OptionGroup& group : groups)
            for (const OptionRow* row : group) visit(*row);
    }
};

inline constexpr MeasurementOptions functionOptions[] = {
    {"statistics", {}},
    {"find_peaks", {groupOf(option::peakRows)}},
    {"peak_prominences", {groupOf(option::peakWindowRows)}},
    {"peak_widths", {groupOf(option::peakWidthRows)}},
    {"bilevel_metrics", {groupOf(option::levelRows), groupOf(option::pulseRows)}},
    {"jitter", {groupOf(option::levelRows), groupOf(option::jitterRows)}},
    {"skew", {groupOf(option::levelRows), groupOf(option::skewRows)}},
    {"spectrum", {groupOf(option::spectrumRows), groupOf(option::scalingRows)}},
    {"noise_bandwidth", {groupOf(option::betaRows)}},
    {"harmonic_distortion", {groupOf(option::formRows), groupOf(option::harmonicRows)}},
    {"band_distortion", {groupOf(option::bandRows), groupOf(option::formRows), groupOf(option::harmonicRows)}},
    {"imod_distortion", {groupOf(option::formRows)}},
    {"two_tone_figures", {groupOf(option::twoToneRows), groupOf(option::formRows)}},
    {"channel_power", {groupOf(option::bandEdgeRows)}},
    {"obw", {groupOf(option::bandEdgeRows), groupOf(option::obwRows)}},
    {"acpr", {groupOf(option::acprRows)}},
    {"read_columns", {groupOf(option::readingRows)}},
};

// The measuring options of one subcommand, `name` (which `quillet batch`
// takes by that name or by `function`, the Python name of the function by
// meaning it runs); the sampling and reading rows are the same for every
// one.
struct CommandOptions : MeasurementOptions {
    std::string_view function;
};

// thd and imd measure a spectrum file, or the spectrum of samples formed
// with the spectrum options (a flat-top window by default); thd measures
// band distortion too.
inline constexpr CommandOptions commandOptions[] = {
    {{"stats", {}}, "statistics"},
    {{"peaks", {groupOf(option::peakRows)}}, "find_peaks"},
    {{"pulse", {groupOf(option::levelRows), groupOf(option::pulseRows)}}, "bilevel_metrics"},
    {{"jitter", {groupOf(option::levelRows), groupOf(option::jitterRows)}}, "jitter"},
    {{"skew", {groupOf(option::levelRows), groupOf(option::skewRows)}}, "skew"},
    {{"thd", {groupOf(option::toneSpectrumRows), groupOf(option::formRows), groupOf(option::harmonicRows),
      groupOf(option::bandRows)}}, "harmonic_distortion"},
    {{"imd", {groupOf(option::toneSpectrumRows), groupOf(option::formRows), groupOf(option::twoToneRows)}}, "imod_distortion"},
    {{"chanpower", {groupOf(option::spectrumRows), groupOf(option::bandEdgeRows)}}, "channel_power"},
    {{"obw", {groupOf(option::spectrumRows), groupOf(option::bandEdgeRows), groupOf(option::obwRows)}}, "obw"},
    {{"acpr", {groupOf(option::spectrumRows), groupOf(option::acprRows)}}, "acpr"},
};

// The function by meaning of Python name `name`; nullptr for none.
constexpr const MeasurementOptions* functionNamed(std::string_view name) {
    for (const MeasurementOptions& m : functionOptions)
        if (m.name == name) return &m;
    return nullptr;
}

// The subcommand named `name`, by its own name or its function's; nullptr
// for none.
constexpr const CommandOptions* commandNamed(std::string_view name) {
    for (const CommandOptions& c : commandOptions)
        if (c.name == name || c.function == name) return &c;
    return nullptr;
}

// The row of `key` among the rows of a function's or a subcommand's
// options; nullptr for none.
constexpr const OptionRow* optionRowOf(const MeasurementOptions& options, std::string_view key) {
    for (const OptionGroup& group : options.groups)
        for (const OptionRow* row : group)
            if (row->key == key) return row;
    return nullptr;
}

}  // namespace quillet
