/*
 * Calls a named entry point with arguments written as words on the command line and prints what it
 * returns. declareCall fills a shared CallOptions while the command line is read; the Run it
 * returns then hands them to runCall. There the words become Args one by one, resultCount settles
 * how many results to ask for, and the Values come out as one JSON document or as numbered text
 * blocks.
 */
#include <iostream>
#include <memory>
#include <optional>

#include "cli/call_arguments.h"
#include "cli/commands.h"
#include "cli/numbers.h"
#include "cli/output.h"
#include "cli/usage_error.h"
#include "quillet/call.h"

namespace quillet::cli {
namespace {

// The result count asked for: as given, or every result of the entry point
// (1 for a name the module does not know, so that it reports the name).
int32_t resultCount(const CallOptions& options) {
    if (!options.nargout.empty()) {
        const std::optional<double> n = parseNumber(options.nargout);
        // The range is written as a negated condition so that nan is refused too, and it is tested
        // before the cast because casting a double outside int32_t is undefined. The last part
        // refuses fractions: 2.5 casts to 2, which differs.
        if (!n || !(*n >= 0 && *n <= MaxResults) || *n != static_cast<double>(static_cast<int32_t>(*n)))
            throw UsageError("--nargout " + options.nargout + ": not a count from 0 to " + std::to_string(MaxResults));
        return static_cast<int32_t>(*n);
    }
    for (const EntryPointInfo& entry : entryPoints())
        if (entry.name == options.name) return entry.outputs;
    return 1;
}

const char* const footer = R"(
Inputs (after the entry-point name):
  3.5  -1e-3  nan  inf  -inf   a 1x1 double
  true  false                  a 1x1 logical
  [1,2,3]                      a 1x3 double row
  [1;2;3]                      a 3x1 double column ([a,b;c,d] is a 2x2 matrix)
  []                           an empty 0x1 column
  @FILE  @FILE:K  @FILE:NAME   a column of a file: K counts from 1, NAME is a
                               header name; @FILE alone for a one-column file;
                               @- (@-:K) reads standard input; a raw
                               sample dump is read with --format and the
                               other options of binary captures
  s:TEXT                       the text TEXT as a 1xK char row, exactly as written
  any other word               the word itself as a 1xK char row
A token that looks like a number but is none (1e999, [1;2;3];) is refused.
Positions in results are the entry point's own: 1-based doubles.
A result of --json is {"class", "size", "data"} (column-major) for double and
logical arrays, {"class", "size", "text"} for char, and {"class", "size",
"fields", "elements"} for records.

Example: quillet call Statistics @clock.csv:t @clock.csv:x)";

}  // namespace

Run declareCall(OptionList& options) {
    auto call = std::make_shared<CallOptions>();
    options.positional("name", call->name, "Entry-point name, e.g. Statistics");
    // The inputs are taken as written: unmatched words are the inputs, in
    // order, so that [1;2], -inf or a word that names a command stay inputs.
    options.rest("inputs", call->args, "The entry point's inputs");
    options.text("--nargout", call->nargout, "Number of results (default: all)", "COUNT");
    addAllowTruncated(options, call->read.allowTruncated);
    addCaptureOptions(options, call->read);
    addTimeBaseOptions(options, call->read);
    addOutputOptions(options, call->json, "the fewest that read back exactly");
    options.footer = footer;
    // Looked up once the declarations are done but read when the run starts, since only then is it
    // known whether --digits was given. The option list must therefore outlive the returned Run.
    const OptionDecl* digits = options.find("--digits");
    return [call, digits] {
        // The entry points' results as they are, unless rounded.
        if (digits->given.empty()) setDisplayDigits(0);
        return runCall(*call);
    };
}

int runCall(const CallOptions& options) {
    // One cache serves the whole argument list. It needs the reading options before the first
    // token is parsed, as parseCallArgument gets them through it alone.
    ColumnsCache files;
    files.read = options.read;
    std::vector<Arg> args;
    for (const std::string& token : options.args) {
        // Unmatched words arrive as inputs, so a mistyped option would otherwise be taken for one.
        // Just a leading double dash counts: -inf stays an input.
        if (token.rfind("--", 0) == 0) throw UsageError("call: unknown option " + token + " (as text: s:" + token + ")");
        args.push_back(parseCallArgument(token, files));
    }
    const std::vector<Value> results = call(options.name, args, resultCount(options));
    if (options.json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const Value& result : results) list.push_back(jsonValue(result));
        std::cout << jsonText(nlohmann::ordered_json{{"entryPoint", options.name}, {"results", list}}) << "\n";
        return 0;
    }
    for (size_t i = 0; i < results.size(); ++i) printValue(std::cout, "result " + std::to_string(i + 1), results[i]);
    return 0;
}

}  // namespace quillet::cli
