// quillet batch MEASUREMENT FILE...: the measurement's options are those of
// its subcommand, read and checked by the same declarations; what they hold
// is handed to the Python part (quillet.batch) as one JSON request.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "cli/block_output.h"
#include "cli/commands.h"
#include "cli/numbers.h"
#include "cli/output.h"
#include "cli/python_runner.h"
#include "cli/usage_error.h"

namespace quillet::cli {
namespace {

// Settings of the batch itself; the measurement's own options stay in the OptionList. The
// declarations in declareBatch write into these fields, so the object has to live as long as the
// options are read and the run is called.
struct BatchOptions {
    std::vector<std::string> files;
    std::int64_t workers = 0;  // 0: one per core
    std::int64_t threads = 0;  // 0: worker processes, not threads
    std::string scheduler;
    std::string out;
    bool noProgress = false;
    bool allowFailures = false;
    bool summary = false;
    bool lines = false;
};

// A value as the Python keyword takes it.
nlohmann::ordered_json valueOf(const OptionDecl& option) {
    // An option given more than once counts with its last text. back() needs at least one, which
    // requestOf ensures by skipping options whose given is empty.
    const std::string& text = option.given.back();
    switch (option.kind) {
        case ValueKind::Flag:
            return true;
        case ValueKind::Number:
            // The optional is dereferenced untested here and in the cases below, so this relies on
            // the declarations having refused text that is no number before the request is built.
            return jsonNumber(*parseNumber(text));
        case ValueKind::Count:
            // Cast to an integer so that the JSON holds 4 and not 4.0.
            return static_cast<std::int64_t>(*parseNumber(text));
        case ValueKind::Numbers:
            return jsonNumbers(numbersOf(option.name(), text));
        case ValueKind::Range: {
            const std::size_t comma = text.find(',');
            // An empty end turns into a default-constructed value, which is JSON null: "2," gives
            // 2 and null, ",5" gives null and 5.
            const auto end = [](const std::string& part) {
                return part.empty() ? nlohmann::ordered_json() : jsonNumber(*parseNumber(part));
            };
            if (comma == std::string::npos) return end(text);
            return {end(text.substr(0, comma)), end(text.substr(comma + 1))};
        }
        case ValueKind::Columns:
            return option.given;
        case ValueKind::Text:
            break;
    }
    if (option.name() == "--delimiter") {
        const std::optional<char> delimiter = delimiterOf(text);
        return std::string(1, *delimiter);
    }
    return text;
}

// The JSON request of quillet.batch's command line (python/quillet/_batch_cli.py).
nlohmann::ordered_json requestOf(const Command& measurement, OptionList& options, const BatchOptions& batch) {
    // Made objects from the start: a request without such options then holds {} where a
    // default-constructed value would give null.
    nlohmann::ordered_json measuring = nlohmann::ordered_json::object();
    nlohmann::ordered_json reading = nlohmann::ordered_json::object();
    for (const OptionDecl& option : options.all()) {
        // Options that were not given are left out, not sent with a default. The positional file
        // list is skipped as well, because it goes over as "files" below.
        if (option.dropped || option.positional || option.given.empty() || option.use == OptionUse::Output) continue;
        (option.use == OptionUse::Read ? reading : measuring)[option.keyword()] = valueOf(option);
    }
    if (batch.lines) measuring["lines"] = true;
    // The value 0 or an empty text stands for an option not given and becomes null: --workers 4
    // sends 4, no --workers sends null. Since each inner list is a pair that starts with a string,
    // nlohmann builds an object and not an array.
    return {{"measurement", measurement.name},
            {"files", batch.files},
            {"options", measuring},
            {"read", reading},
            {"workers", batch.workers > 0 ? nlohmann::ordered_json(batch.workers) : nlohmann::ordered_json()},
            {"threads", batch.threads > 0 ? nlohmann::ordered_json(batch.threads) : nlohmann::ordered_json()},
            {"scheduler", batch.scheduler.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(batch.scheduler)},
            {"out", batch.out.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(batch.out)},
            {"progress", !batch.noProgress},
            {"allow_failures", batch.allowFailures},
            {"summary", batch.summary}};
}

// Writes the request to a temporary file, runs the Python part on its path and returns that part's
// exit status. The file has to stay until runPython has returned.
int runBatch(const Command& measurement, OptionList& options, const BatchOptions& batch) {
    const OptionDecl* x = options.find("--x");
    const OptionDecl* y = options.find("--y");
    if (x != nullptr && y != nullptr && !x->given.empty() && !y->given.empty() && x->given.back() == y->given.back())
        throw UsageError("--x and --y name the same column (" + x->given.back() + "): --x is the abscissa, --y the values");
    std::string text;
    try {
        // dump() throws type_error on a string that is not valid UTF-8; doing this inside the try
        // turns that into a usage error before a file is created.
        text = requestOf(measurement, options, batch).dump();
    } catch (const nlohmann::ordered_json::type_error&) {
        // A file name of other bytes would reach the workers changed.
        throw UsageError("batch: file names and options must be UTF-8 text");
    }
    // mkstemp replaces the six X in place, so afterwards path is the name of the file really made,
    // which the run and the removal below use.
    std::string path = (std::filesystem::temp_directory_path() / "quillet-batch-XXXXXX").string();
    const int fd = ::mkstemp(path.data());
    if (fd < 0) throw std::runtime_error("batch: cannot make a temporary file: " + std::string(std::strerror(errno)));
    bool written = true;
    try {
        // The failure is noted instead of passed on, so that the descriptor is closed and the file
        // removed before the error is thrown.
        writeAll(fd, text.data(), text.size());
    } catch (const WriteError&) {
        written = false;
    }
    ::close(fd);
    const int status = written ? runPython({"batch", "--", path}) : 1;
    std::remove(path.c_str());
    if (!written) throw std::runtime_error("batch: cannot write a temporary file");
    return status;
}

}  // namespace

Run declareBatch(const Command& measurement, OptionList& options) {
    auto batch = std::make_shared<BatchOptions>();
    // The measurement's own run is never called, but holds the options its declarations read into.
    Run measuring = measurement.declare(options);
    // This has to come between the two sets of declarations: after the batch's options were added,
    // it would drop the positional "files" as well.
    for (OptionDecl& option : options.all())
        if (option.use == OptionUse::Output || option.positional) option.dropped = true;
    options.add([&] {
        OptionDecl files{"files", "Files (CSV, an instrument's export, WAV, FLAC, AIFF, a binary capture) or glob "
                                  "patterns ('captures/*.csv')"};
        files.positional = files.required = true;
        files.most = OptionDecl::Many;
        files.kind = ValueKind::Columns;
        files.take = [batch](const std::string& text) { batch->files.push_back(text); };
        return files;
    }());
    options.count("--workers", batch->workers, 1, "Local worker processes (default: one per core)").typed("N").output();
    options.count("--threads", batch->threads, 1,
                  "Measure on N threads of this process instead of worker processes (many small files)")
        .typed("N")
        .output();
    options.text("--scheduler", batch->scheduler, "A running scheduler, e.g. tcp://host:8786 (default: a local cluster)",
                 "ADDRESS")
        .output();
    options.text("--out", batch->out, "results.csv (CSV) or results.json (JSON Lines); default: CSV on standard output",
                 "FILE")
        .output();
    options.flag("--no-progress", batch->noProgress, "No progress bar").output();
    options.flag("--allow-failures", batch->allowFailures,
                 "Exit status 0 also when files failed (they are still told on standard error)")
        .output();
    options.flag("--summary", batch->summary, "Write the statistics of each readout over all files instead (pulse)")
        .output();
    if (measurement.name == std::string("pulse"))
        options.flag("--lines", batch->lines, "Also the display lines of each file, as columns").output();
    options.footer = std::string(R"(
The measuring and reading options are those of `quillet )") + measurement.name +
                     R"(`, with its defaults and rules.
A file that cannot be read or measured gets its error in the error column;
the others are still measured, and the table is written.
Exit status: 0 when every file was measured (or with --allow-failures), 1 when
a measurement failed, the table could not be written or the local cluster did
not start, 2 when a file could not be read, an option was wrong or on another
usage error.

Example: quillet batch )" + measurement.name + " 'captures/*.csv' --workers 4 --out results.csv";
    // measurement and options are held by reference and must outlive the returned Run. batch and
    // measuring are held by value, which keeps the option fields alive.
    return [&measurement, &options, batch, measuring] { return runBatch(measurement, options, *batch); };
}

}  // namespace quillet::cli
