/*
 * Prints what entryPoints() returns, either as a JSON array of objects or as a text table of three
 * columns. declareList only declares the option and hands back a closure; runList does the work
 * when that closure is called.
 */
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/output.h"
#include "quillet/call.h"

namespace quillet::cli {

Run declareList(OptionList& options) {
    // Held by shared_ptr because the option is filled in after this function returns; the
    // closure's copy keeps the flag alive until runList reads it.
    auto json = std::make_shared<bool>(false);
    options.flag("--json", *json, "Write JSON").output();
    options.footer = "\nExample: quillet list --json";
    return [json] { return runList(*json); };
}

int runList(bool json) {
    const std::vector<EntryPointInfo> entries = entryPoints();
    if (json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const EntryPointInfo& entry : entries)
            list.push_back({{"name", entry.name}, {"inputs", entry.inputs}, {"outputs", entry.outputs}});
        std::cout << jsonText(list) << "\n";
        return 0;
    }
    std::vector<std::vector<std::string>> columns(3);
    for (const EntryPointInfo& entry : entries) {
        columns[0].push_back(entry.name);
        columns[1].push_back(std::to_string(entry.inputs));
        columns[2].push_back(std::to_string(entry.outputs));
    }
    printTable(std::cout, {"entry point", "inputs", "results"}, columns, 1);
    return 0;
}

}  // namespace quillet::cli
