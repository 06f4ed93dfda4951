/*
 * Turns values and measured readouts into aligned text or one-line JSON. setReadoutUnits stores
 * the measurement and its units in two file-level variables, and the readout functions look names
 * up in them, so it has to run before units are written. A JSON document has its units gathered
 * from its own keys by collectUnits and is then written compactly. Text tables are measured first,
 * over all their cells, and then padded to the widths found.
 */
#include "cli/output.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "cli/numbers.h"

namespace quillet::cli {
namespace {

std::string extents(const Value& value) {
    std::string text;
    for (size_t d = 0; d < value.dims.size(); ++d) text += (d > 0 ? "x" : "") + std::to_string(value.dims[d]);
    return text;
}

std::string measured;
QuantityUnits measuredUnits;

// The units of an object's keys and of the objects it holds; of an array of
// rows, those of its first row, which names the columns of all.
void collectUnits(const nlohmann::ordered_json& node, nlohmann::ordered_json& units) {
    if (node.is_array()) {
        if (!node.empty()) collectUnits(node.front(), units);
        return;
    }
    if (!node.is_object()) return;
    for (const auto& [key, value] : node.items()) {
        // Holders of further keys are walked into and get no unit of their own, while an array of
        // plain numbers falls through and is looked up once by its key. The nested calls fill the
        // same flat object, so a key met at two depths keeps the unit found first.
        if (value.is_object() || (value.is_array() && !value.empty() && value.front().is_object())) {
            collectUnits(value, units);
            continue;
        }
        // A key the table lacks is no readout: a name, a direction.
        if (units.contains(key)) continue;
        if (std::optional<std::string> unit = findReadoutUnit(measured, key, measuredUnits)) units[key] = *unit;
    }
}

std::string elementText(const Value& value, size_t i) {
    if (value.cls == ValueClass::Logical) return value.logicals[i] ? "true" : "false";
    return formatNumber(value.numbers[i]);
}

}  // namespace

nlohmann::ordered_json jsonNumber(double value) {
    // The library would write a non-finite double as null, so the replacement string has to be
    // chosen before the value enters a document.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return value;
}

std::string jsonText(const nlohmann::ordered_json& document) {
    // Indent -1 keeps the text on one line; the default handler would throw on bytes that are not
    // UTF-8.
    return document.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

nlohmann::ordered_json jsonNumbers(const std::vector<double>& values) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (double v : values) list.push_back(jsonNumber(v));
    return list;
}

nlohmann::ordered_json jsonValue(const Value& value) {
    nlohmann::ordered_json out;
    out["class"] = className(value.cls);
    out["size"] = value.dims;
    switch (value.cls) {
        case ValueClass::Double:
            out["data"] = jsonNumbers(value.numbers);
            break;
        case ValueClass::Logical: {
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            // The comparison yields a bool; the raw uint8_t would be written as the number 0 or 1.
            for (uint8_t v : value.logicals) list.push_back(v != 0);
            out["data"] = list;
            break;
        }
        case ValueClass::Char:
            out["text"] = value.text;
            break;
        case ValueClass::Record: {
            out["fields"] = value.fieldNames;
            nlohmann::ordered_json elements = nlohmann::ordered_json::array();
            const int32_t count = elementCount(value);
            for (int32_t i = 0; i < count; ++i) {
                // Starts as an object, so an element of a record without fields is {} and not
                // null.
                nlohmann::ordered_json element = nlohmann::ordered_json::object();
                for (const std::string& name : value.fieldNames) element[name] = jsonValue(fieldOf(value, i, name));
                elements.push_back(element);
            }
            out["elements"] = elements;
            break;
        }
    }
    return out;
}

// Text and single elements end the heading line, records recurse with each field indented two
// further, and matrices get rows below. Field a of a record's second element is headed (2).a,
// counted from 1.
void printValue(std::ostream& out, const std::string& heading, const Value& value, int indent) {
    const std::string pad(static_cast<size_t>(indent), ' ');
    out << pad << heading << " (" << extents(value) << " " << className(value.cls) << ")";
    const int32_t count = elementCount(value);
    if (value.cls == ValueClass::Char) {
        out << ": '" << value.text << "'\n";
        return;
    }
    if (value.cls == ValueClass::Record) {
        out << "\n";
        for (int32_t i = 0; i < count; ++i)
            for (const std::string& name : value.fieldNames)
                printValue(out, "(" + std::to_string(i + 1) + ")." + name, fieldOf(value, i, name), indent + 2);
        return;
    }
    if (count == 1) {
        out << ": " << elementText(value, 0) << "\n";
        return;
    }
    out << (count == 0 ? ": empty\n" : "\n");
    if (count == 0 || value.dims.size() != 2) return;
    const size_t rows = static_cast<size_t>(value.dims[0]);
    const size_t cols = static_cast<size_t>(value.dims[1]);
    // Each element is formatted twice (its width, then its text), never held.
    size_t width = 0;
    // One width serves all columns, and as the largest cell size it keeps the subtraction in the
    // padding below from wrapping round.
    for (size_t i = 0; i < rows * cols; ++i) width = std::max(width, elementText(value, i).size());
    for (size_t r = 0; r < rows; ++r) {
        out << pad << " ";
        for (size_t c = 0; c < cols; ++c) {
            // Elements are stored column by column: in a 2x3 matrix, row 1 of column 2 (from 0) is
            // element 2 * 2 + 1 = 5.
            const std::string cell = elementText(value, c * rows + r);
            out << " " << std::string(width - cell.size(), ' ') << cell;
        }
        out << "\n";
    }
}

// Both variables are replaced together; while the measurement is empty, writeJson adds no units.
void setReadoutUnits(std::string measurement, QuantityUnits units) {
    measured = std::move(measurement);
    measuredUnits = std::move(units);
}

std::string readoutUnitOf(const std::string& name) {
    return findReadoutUnit(measured, name, measuredUnits).value_or("");
}

std::string readoutText(const std::string& name, double value) {
    if (isCountReadout(measured, name)) return formatCount(value);
    return formatQuantity(value, readoutUnitOf(name));
}

void addUnits(nlohmann::ordered_json& document) {
    nlohmann::ordered_json units = nlohmann::ordered_json::object();
    // Collected before the key is stored, so the new units object is not walked itself. The
    // document has to be an object: indexing a JSON array by a string throws.
    collectUnits(document, units);
    document["units"] = units;
}

void printFigures(std::ostream& out, const std::vector<std::pair<std::string, double>>& figures, bool json,
                  const std::vector<std::string>& headings) {
    if (json) {
        nlohmann::ordered_json document = nlohmann::ordered_json::object();
        // A finite count goes in as an integer and is written 3, not 3.0. NaN and infinity have no
        // integer value, and casting them is undefined, so they take the jsonNumber path even for
        // counts.
        for (const auto& [name, value] : figures)
            document[name] = isCountReadout(measured, name) && std::isfinite(value)
                                 ? nlohmann::ordered_json(static_cast<long long>(value))
                                 : jsonNumber(value);
        writeJson(out, document);
        return;
    }
    std::vector<std::vector<std::string>> columns(3);
    for (const auto& [name, value] : figures) {
        columns[0].push_back(name);
        if (isCountReadout(measured, name)) {
            columns[1].push_back(formatCount(value));
            columns[2].emplace_back();
            continue;
        }
        QuantityText text = quantityText(value, readoutUnitOf(name));
        columns[1].push_back(std::move(text.number));
        columns[2].push_back(std::move(text.unit));
    }
    // The unit one blank after its number, left-aligned.
    size_t nameWidth = headings.empty() ? 0 : headings[0].size();
    size_t numberWidth = headings.empty() ? 0 : headings[1].size();
    for (size_t r = 0; r < figures.size(); ++r) {
        nameWidth = std::max(nameWidth, columns[0][r].size());
        numberWidth = std::max(numberWidth, columns[1][r].size());
    }
    // Both widths must be final before the first call, or a subtraction could wrap round. With
    // widths 8 and 5, duration at 6.75 ns is the name, two blanks, one fill blank and 6.75 ns.
    const auto line = [&](const std::string& name, const std::string& number, const std::string& unit) {
        out << name << std::string(nameWidth - name.size(), ' ') << "  " << std::string(numberWidth - number.size(), ' ')
            << number << (unit.empty() ? "" : " " + unit) << "\n";
    };
    if (!headings.empty()) line(headings[0], headings[1], headings[2]);
    for (size_t r = 0; r < figures.size(); ++r) line(columns[0][r], columns[1][r], columns[2][r]);
}

void addReadoutColumn(std::vector<std::string>& headings, std::vector<std::vector<std::string>>& columns,
                      const std::string& name, const std::vector<double>& values) {
    const ReadoutColumn column = readoutColumn(name, values.data(), values.size());
    headings.push_back(column.heading);
    columns.emplace_back();
    for (double value : values) columns.back().push_back(column.cell(value));
}

std::string ReadoutColumn::cell(double value) const { return count ? formatCount(value) : numberIn(value, prefix); }

ReadoutColumn readoutColumn(const std::string& name, const double* values, std::size_t count) {
    if (isCountReadout(measured, name)) return {name, {}, true};
    ColumnPrefix prefix = columnPrefix(values, count, readoutUnitOf(name));
    // An unknown unit says nothing a heading needs, nor a unit the name
    // ends in (lower_db).
    std::string suffix = "_" + prefix.unit;
    // Only the unit is lowered, so dB becomes _db and matches the end of lower_db: 8 characters
    // against 3, compared from position 5. The lambda takes unsigned char because tolower is
    // undefined for negative character values.
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return std::tolower(c); });
    const bool named = name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    const bool shown = !named && !prefix.unit.empty() && !isUnknownUnit(prefix.unit);
    return {shown ? name + " (" + prefix.unit + ")" : name, prefix, false};
}

// Serialised straight into the stream, not first into a string (bytes that
// are no UTF-8 replaced, as jsonText does); readouts with their units.
void writeJson(std::ostream& out, nlohmann::ordered_json document) {
    // The document came by value, so the units land in this copy. Arrays and scalars are written
    // as they are, having no place for the key.
    if (!measured.empty() && document.is_object()) addUnits(document);
    nlohmann::detail::serializer<nlohmann::ordered_json> text(nlohmann::detail::output_adapter<char>(out), ' ',
                                                              nlohmann::ordered_json::error_handler_t::replace);
    text.dump(document, false, false, 0);
    out << "\n";
}

void printTable(std::ostream& out, const std::vector<std::string>& headings,
                const std::vector<std::vector<std::string>>& columns, size_t labelColumns) {
    // The first column sets the row count, so the others must be at least as long.
    const size_t rows = columns.empty() ? 0 : columns.front().size();
    printTable(out, headings, rows, [&](size_t c, size_t r) { return columns[c][r]; }, labelColumns);
}

void printTable(std::ostream& out, const std::vector<std::string>& headings, size_t rows, const CellAt& cellAt,
                size_t labelColumns) {
    std::vector<size_t> widths;
    for (const std::string& heading : headings) widths.push_back(heading.size());
    // cellAt must return the same text here and when the row is written: a longer second text
    // would make the fill length wrap round.
    for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c < headings.size(); ++c) widths[c] = std::max(widths[c], cellAt(c, r).size());
    const auto line = [&](const auto& cellOf) {
        for (size_t c = 0; c < headings.size(); ++c) {
            const std::string cell = cellOf(c);
            const std::string fill(widths[c] - cell.size(), ' ');
            if (c > 0) out << "  ";
            if (c < labelColumns)
                out << cell << (c + 1 < headings.size() ? fill : "");
            else
                out << fill << cell;
        }
        out << "\n";
    };
    if (std::any_of(headings.begin(), headings.end(), [](const std::string& h) { return !h.empty(); }))
        line([&](size_t c) { return headings[c]; });
    for (size_t r = 0; r < rows; ++r) line([&](size_t c) { return cellAt(c, r); });
}

void writeJsonArrays(std::ostream& out, const std::vector<std::string>& keys, const std::vector<size_t>& counts,
                     const std::function<nlohmann::ordered_json(size_t k, size_t i)>& elementAt) {
    // Brackets and commas are written by hand, so the elements never have to exist together as one
    // document. Keys a and b with counts 2 and 0 give {"a":[..,..],"b":[],"units":{..}}.
    out << "{";
    for (size_t k = 0; k < keys.size(); ++k) {
        out << (k > 0 ? "," : "") << jsonText(keys[k]) << ":[";
        for (size_t i = 0; i < counts[k]; ++i) out << (i > 0 ? "," : "") << jsonText(elementAt(k, i));
        out << "]";
    }
    nlohmann::ordered_json keyed = nlohmann::ordered_json::object();
    // collectUnits looks only at the key of a value that holds no objects, so null stands in for
    // the arrays already written.
    for (const std::string& key : keys) keyed[key] = nullptr;
    addUnits(keyed);
    out << (keys.empty() ? "" : ",") << "\"units\":" << jsonText(keyed["units"]) << "}\n";
}


}  // namespace quillet::cli
