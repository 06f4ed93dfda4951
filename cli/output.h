// Results as readable text and as JSON. JSON has no NaN or infinity: they are
// written as the strings "NaN", "Infinity" and "-Infinity"; every finite double
// is written with the fewest digits that read back to the same bits (JSON is
// never rounded by --digits).
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/numbers.h"
#include "quillet/readout_units.h"
#include "quillet/values.h"

namespace quillet::cli {

nlohmann::ordered_json jsonNumber(double value);
// The document as one line of JSON text; bytes of names and units that are no
// UTF-8 (an export's Latin-1 "\xb5V") become U+FFFD, as JSON must be UTF-8.
std::string jsonText(const nlohmann::ordered_json& document);
nlohmann::ordered_json jsonNumbers(const std::vector<double>& values);

// {"class": "double", "size": [r, c], "data": [column-major elements]};
// logical data as true/false; char as "text"; records as "fields" (the names)
// and "elements" (one object per element, column-major).
nlohmann::ordered_json jsonValue(const Value& value);

// One result as text: a 1x1 value on the heading line, larger arrays as rows
// under it, records element by element.
void printValue(std::ostream& out, const std::string& heading, const Value& value, int indent = 0);

// The measurement whose readouts are written ("pulse"; quillet/readout_units.h)
// and the units of what it measured; the readouts are written in the units
// this makes of them.
void setReadoutUnits(std::string measurement, QuantityUnits units);
// The unit of readout `name`: "ns" ... ("" for a count).
std::string readoutUnitOf(const std::string& name);
// A readout's value for people: a count as a whole number, any other value
// in its unit with a prefix ("6.754 ns").
std::string readoutText(const std::string& name, double value);
// Adds "units": {key: unit} to a JSON object of readouts: of its keys and
// of those of the objects and rows it holds, each key the table knows once.
void addUnits(nlohmann::ordered_json& document);

// Named results: one "name value unit" row each (value right-aligned, the
// unit beside it; a heading row when `headings` are given), or one JSON
// object of them with their units.
void printFigures(std::ostream& out, const std::vector<std::pair<std::string, double>>& figures, bool json,
                  const std::vector<std::string>& headings = {});

// A table column of readout `name` (its heading "duration (ns)", its
// cells in that unit; counts as whole numbers) over `count` values.
struct ReadoutColumn {
    std::string heading;
    ColumnPrefix prefix;
    bool count = false;
    std::string cell(double value) const;
};
ReadoutColumn readoutColumn(const std::string& name, const double* values, std::size_t count);
// Adds the column of readout `name` to a table: its heading, and a cell for
// each value.
void addReadoutColumn(std::vector<std::string>& headings, std::vector<std::vector<std::string>>& columns,
                      const std::string& name, const std::vector<double>& values);

// One JSON document on its own line; an object of readouts (once
// setReadoutUnits is called) with "units" (addUnits).
void writeJson(std::ostream& out, nlohmann::ordered_json document);

// Rows of cells under a heading row (none when every heading is empty): the
// first `labelColumns` columns left-aligned, the others right-aligned.
void printTable(std::ostream& out, const std::vector<std::string>& headings,
                const std::vector<std::vector<std::string>>& columns, size_t labelColumns);

// The cell of column c, row r.
using CellAt = std::function<std::string(size_t c, size_t r)>;

// The same for `rows` rows whose cells `cellAt` formats when they are written
// (and once before, for the widths): a long table is never held as text.
void printTable(std::ostream& out, const std::vector<std::string>& headings, size_t rows, const CellAt& cellAt,
                size_t labelColumns);

// One JSON object of arrays, written element by element: key k's array holds
// counts[k] elements, element i is elementAt(k, i); then "units" of the keys.
void writeJsonArrays(std::ostream& out, const std::vector<std::string>& keys, const std::vector<size_t>& counts,
                     const std::function<nlohmann::ordered_json(size_t k, size_t i)>& elementAt);

}  // namespace quillet::cli
