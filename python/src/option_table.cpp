#include "python/src/option_table.h"

#include "python/src/options.h"
#include "quillet/option_table.h"
#include "quillet/options.h"

namespace py = pybind11;

namespace quillet::python {
namespace {

const char* kindName(OptionKind kind) {
    switch (kind) {
        case OptionKind::Number: return "number";
        case OptionKind::Count: return "count";
        case OptionKind::Flag: return "flag";
        case OptionKind::Choice: return "choice";
        case OptionKind::Numbers: return "numbers";
        case OptionKind::Range: return "range";
        case OptionKind::Filter: return "filter";
        case OptionKind::Text: return "text";
    }
    return "";
}

const char* orderName(OptionOrder order) {
    switch (order) {
        case OptionOrder::Increasing: return "increasing";
        case OptionOrder::NotDecreasing: return "not_decreasing";
        case OptionOrder::Any: break;
    }
    return "any";
}

py::dict rowOf(const OptionRow& row) {
    py::tuple choices(row.choices.size);
    for (std::size_t i = 0; i < row.choices.size; ++i) choices[i] = py::str(std::string(row.choices.words[i]));
    py::dict d;
    d["key"] = std::string(row.key);
    d["kind"] = kindName(row.kind);
    d["default"] = defaultOf(row);
    d["optional"] = row.presence == OptionPresence::Optional;
    d["required"] = row.presence == OptionPresence::Required;
    d["choices"] = choices;
    d["size"] = row.size;
    d["least"] = row.rule.least;
    d["most"] = row.rule.most;
    d["least_included"] = row.rule.leastIncluded;
    d["most_included"] = row.rule.mostIncluded;
    d["finite"] = row.rule.finite;
    d["order"] = orderName(row.rule.order);
    d["rule"] = ruleText(row.rule);
    d["unit"] = std::string(row.unit);
    d["help"] = std::string(row.help);
    return d;
}

template <typename Options>
py::list rowsOf(const Options& options) {
    py::list rows;
    options.forEach([&](const OptionRow& row) { rows.append(rowOf(row)); });
    return rows;
}

py::list groupRows(const OptionGroup& group) {
    py::list rows;
    for (const OptionRow* row : group) rows.append(rowOf(*row));
    return rows;
}

py::dict optionTable() {
    py::dict functions;
    for (const MeasurementOptions& m : functionOptions) functions[py::str(std::string(m.name))] = rowsOf(m);
    py::dict commands;
    for (const CommandOptions& c : commandOptions) {
        py::dict command;
        command["function"] = std::string(c.function);
        command["options"] = rowsOf(c);
        commands[py::str(std::string(c.name))] = command;
    }
    py::dict table;
    table["functions"] = functions;
    table["commands"] = commands;
    table["sampling"] = groupRows(groupOf(option::samplingRows));
    table["reading"] = groupRows(groupOf(option::readingRows));
    return table;
}

}  // namespace

void defineOptionTable(py::module_& m) {
    m.def("option_table", &optionTable,
          R"(The options of the functions by meaning, each stated once: "functions" maps
a function's name to its option rows in the order it takes them,
"commands" a subcommand's name to its "function" and its measuring option
rows, "sampling" and "reading" hold the rows of a record's sample interval
and of reading files. A row is a dict: key, kind ("number", "count",
"flag", "choice", "numbers", "range", "filter", "text"), default (None
when optional or required), optional, required, choices, size (of
"numbers"), least, most, least_included, most_included, finite, order
("any", "increasing", "not_decreasing"), rule (its text: "be at least 0"),
unit and help.)");
}

}  // namespace quillet::python
