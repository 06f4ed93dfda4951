#include "cli/call_arguments.h"

#include <optional>

#include "cli/numbers.h"
#include "cli/usage_error.h"

namespace quillet::cli {
namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? at : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// [a,b;c,d]: rows separated by ';', elements by ','.
Arg bracketed(const std::string& token) {
    const std::string inner = token.substr(1, token.size() - 2);
    if (inner.find_first_not_of(" \t") == std::string::npos) return Arg(std::vector<double>{});
    std::vector<std::vector<double>> rows;
    for (const std::string& rowText : split(inner, ';')) {
        std::vector<double> row;
        for (const std::string& cell : split(rowText, ',')) {
            const std::optional<double> value = parseNumber(cell);
            if (!value) throw UsageError("argument " + token + ": '" + cell + "' is not a number");
            row.push_back(*value);
        }
        if (!rows.empty() && row.size() != rows.front().size())
            throw UsageError("argument " + token + ": rows of different lengths");
        rows.push_back(std::move(row));
    }
    Matrix m;
    m.rows = static_cast<int32_t>(rows.size());
    m.cols = static_cast<int32_t>(rows.front().size());
    for (int32_t c = 0; c < m.cols; ++c)
        for (int32_t r = 0; r < m.rows; ++r) m.values.push_back(rows[static_cast<size_t>(r)][static_cast<size_t>(c)]);
    return Arg(std::move(m));
}

// @FILE, @FILE:K, @FILE:NAME: the selector follows the last ':', so a path
// holding a ':' of its own needs a selector. The cached columns outlive the
// call and are lent without a copy.
Arg fileArgument(const std::string& token, ColumnsCache& files) {
    const std::string source = token.substr(1);
    if (source.empty()) throw UsageError("argument @: no file named");
    const size_t colon = source.rfind(':');
    if (colon != std::string::npos && colon > 0 && colon + 1 < source.size()) {
        const ColumnsFile& table = cachedInput(files, source.substr(0, colon));
        const ResultArray<double>& values = table.columns[columnOf(table, source.substr(colon + 1))];
        return column(values.data(), values.size());
    }
    const ColumnsFile& table = cachedInput(files, source);
    if (table.columns.size() != 1)
        throw UsageError("argument " + token + ": " + source + " has " + std::to_string(table.columns.size()) +
                         " columns; name one as @" + source + ":K or @" + source + ":NAME");
    return column(table.columns.front().data(), table.columns.front().size());
}

// A token meant as a number or a matrix: it begins with '[' or ']', or with
// a digit (after a sign or a point), so that a mistyped one is refused
// rather than passed on as text.
bool looksNumeric(const std::string& token) {
    size_t at = 0;
    if (!token.empty() && (token[0] == '[' || token[0] == ']')) return true;
    if (at < token.size() && (token[at] == '+' || token[at] == '-')) ++at;
    if (at < token.size() && token[at] == '.') ++at;
    return at < token.size() && token[at] >= '0' && token[at] <= '9';
}

}  // namespace

Arg parseCallArgument(const std::string& token, ColumnsCache& files) {
    if (token.rfind("s:", 0) == 0) return Arg(token.substr(2));
    if (!token.empty() && token.front() == '@') return fileArgument(token, files);
    if (token.size() >= 2 && token.front() == '[' && token.back() == ']') return bracketed(token);
    if (token == "true") return Arg(true);
    if (token == "false") return Arg(false);
    bool outOfRange = false;
    if (const std::optional<double> value = parseNumber(token, &outOfRange)) return Arg(*value);
    if (looksNumeric(token))
        throw UsageError("argument " + token + ": " +
                         (outOfRange ? "beyond the range of a double" : "neither a number nor a [matrix]") +
                         " (s:" + token + " passes it as text)");
    return Arg(token);
}

}  // namespace quillet::cli
