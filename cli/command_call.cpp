#include <iostream>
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
        if (!n || !(*n >= 0 && *n <= MaxResults) || *n != static_cast<double>(static_cast<int32_t>(*n)))
            throw UsageError("--nargout " + options.nargout + ": not a count from 0 to " + std::to_string(MaxResults));
        return static_cast<int32_t>(*n);
    }
    for (const EntryPointInfo& entry : entryPoints())
        if (entry.name == options.name) return entry.outputs;
    return 1;
}

}  // namespace

int runCall(const CallOptions& options) {
    ColumnsCache files;
    files.read = options.read;
    std::vector<Arg> args;
    for (const std::string& token : options.args) {
        if (token.rfind("--", 0) == 0) throw UsageError("call: unknown option " + token + " (as text: s:" + token + ")");
        args.push_back(parseCallArgument(token, files));
    }
    const std::vector<Value> results = call(options.name, args, resultCount(options));
    if (options.json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const Value& result : results) list.push_back(jsonValue(result));
        std::cout << nlohmann::ordered_json{{"entryPoint", options.name}, {"results", list}}.dump() << "\n";
        return 0;
    }
    for (size_t i = 0; i < results.size(); ++i) printValue(std::cout, "result " + std::to_string(i + 1), results[i]);
    return 0;
}

}  // namespace quillet::cli
