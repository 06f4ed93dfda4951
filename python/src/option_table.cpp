/*
 * Publishes the C++ option rows to Python as plain dicts and checks option values against those
 * rows without measuring anything. The table half walks the functions, the subcommands and two
 * shared groups, and sends each row through one converter, so the dicts have the same keys
 * throughout. The checking half goes from a measurement's name to its command, from a key to its
 * row and from the row's kind to a reader for such values. What is read is not handed back: an
 * exception is the only answer. Nothing is kept between calls.
 */
#include "python/src/option_table.h"

#include "python/src/bilevel_options.h"
#include "python/src/options.h"
#include "python/src/peak_properties.h"
#include "python/src/spectral.h"
#include "quillet/option_table.h"
#include "quillet/options.h"

namespace py = pybind11;

namespace quillet::python {
namespace {

// These words are what the docstring of option_table promises, so changing one changes the Python
// interface. The empty string is reached only by a value outside the enumerators.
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
    // None here stands for two cases, an option that may be left out and one that must be given;
    // the two flags that follow tell them apart.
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

// The row of `key` among the options of `measurement` (a subcommand's or
// its function's name) and the sampling rows.
const OptionRow& rowOf(const CommandOptions& measurement, const std::string& key) {
    // The measurement's own rows are tried before the sampling rows, so they win for a key in
    // both. The reading rows are not searched here.
    if (const OptionRow* row = optionRowOf(measurement, key)) return *row;
    for (const OptionRow* row : option::samplingRows)
        if (row->key == key) return *row;
    throw py::key_error(measurement.name.data() + (" takes no option " + key));
}

// Reads `value` as the functions by meaning read an option of `row`, and
// checks it by the row's rule: what they would refuse in every record.
// Per-sample ranges and a text are left to the measurement.
void checkOption(const OptionRow& row, py::handle value) {
    const std::string key(row.key);
    // Owns the arrays whose memory samplesOf and peakRangeOption lend out, so it has to outlive
    // the checks below.
    std::vector<py::object> keepAlive;
    switch (row.kind) {
        case OptionKind::Number: requireOption(row, numberOption(value, key)); break;
        case OptionKind::Count:
            // A count with a default cannot be None or inf, while one without may be inf if its
            // rule takes it, hence the two readers.
            if (row.hasDefault())
                countOption(value, row);
            else
                optionalCountOption(value, row);
            break;
        case OptionKind::Flag: flagOption(value, key); break;
        case OptionKind::Choice: choiceOption(value, row); break;
        case OptionKind::Numbers: {
            // A non-zero size asks for exactly that many numbers; 0 means any length, read as a
            // 1-D array. The temporary vector lives until requireNumbers returns, so its data()
            // stays valid for the call.
            if (row.size != 0) {
                requireNumbers(row, numbersOption(value, key, row.size).data(), row.size);
                break;
            }
            const Samples numbers = samplesOf(value, key, keepAlive);
            requireNumbers(row, numbers.data, numbers.size);
            break;
        }
        // Reading checks types and shapes only; row.rule is not applied to the ends here.
        case OptionKind::Range: peakRangeOption(value, key, keepAlive); break;
        case OptionKind::Filter: filterOf(value); break;
        case OptionKind::Text: break;
    }
}

// Each option given (None left out) of `measurement`, checked as the
// measurement checks it before it measures.
void checkOptions(const std::string& measurement, const py::dict& options) {
    const CommandOptions* command = commandNamed(measurement);
    if (command == nullptr) throw py::key_error("no measurement " + measurement);
    // None is tested before the key is looked up, so a key the measurement does not know passes
    // when its value is None. The first refused option ends the loop.
    for (const auto& [key, value] : options)
        if (!value.is_none()) checkOption(rowOf(*command, key.cast<std::string>()), value);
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
    m.def("_check_options", &checkOptions, py::arg("measurement"), py::arg("options"),
          "Refuses (TypeError, ValueError) an option of a subcommand's measurement as its function refuses it "
          "before it measures; None leaves an option out.");
}

}  // namespace quillet::python
