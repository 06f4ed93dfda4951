// The message tables: every identifier once, well formed, with a text whose
// placeholders match its arguments, worded by our host from the table, and
// listed in docs/identifiers.md exactly as the tables hold it.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/host_messages.h"
#include "runtime/message_ids.h"

namespace quillet::test {
namespace {

struct Table {
    const char* heading;  // its section of docs/identifiers.md
    std::vector<msg::MessageEntry> entries;
};

// The headings must equal the document's lines character for character, since docRows() finds its
// section by comparing whole lines.
std::vector<Table> tables() {
    return {{"## Raised by the module", {std::begin(msg::moduleMessages), std::end(msg::moduleMessages)}},
            {"## Raised by our host run-time", {std::begin(host::hostMessages), std::end(host::hostMessages)}}};
}

// The argument kinds in order; each is "int32" or "string".
std::vector<std::string> kindsOf(const msg::MessageEntry& entry) {
    // Splits at white space, so "int32 string" gives two kinds and an empty text gives none.
    std::istringstream words(entry.kinds);
    std::vector<std::string> kinds;
    for (std::string kind; words >> kind;) kinds.push_back(kind);
    return kinds;
}

std::string kindsCell(const msg::MessageEntry& entry) {
    std::string cell;
    for (const std::string& kind : kindsOf(entry)) cell += (cell.empty() ? "" : ", ") + kind;
    return cell.empty() ? "none" : cell;
}

// Looks at the one digit after each percent sign: "%2 expects %1" gives 2, and a text without
// placeholders gives 0. A percent sign at the end or before another character is passed over.
int highestPlaceholder(const std::string& text) {
    int highest = 0;
    for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1))
        if (at + 1 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9') highest = std::max(highest, text[at + 1] - '0');
    return highest;
}

std::string docRow(const msg::MessageEntry& entry) {
    return std::string("| `") + entry.identifier + "` | " + entry.arguments + " | " + kindsCell(entry) + " | " +
           entry.text + " |";
}

// The table rows of one section of the document, in order.
std::vector<std::string> docRows(const std::string& heading) {
    std::ifstream file(QUILLET_SOURCE_DIR "/docs/identifiers.md");
    EXPECT_TRUE(file.good());
    std::vector<std::string> rows;
    bool inSection = false;
    for (std::string line; std::getline(file, line);) {
        // Each "## " line opens or closes the section, while deeper headings such as "### " leave
        // it as it is. Rows count only if their first cell starts with a backquote, which skips
        // the header and separator lines of the table.
        if (line.rfind("## ", 0) == 0) inSection = line == heading;
        else if (inSection && line.rfind("| `", 0) == 0) rows.push_back(line);
    }
    return rows;
}

TEST(IdentifierTable, EveryIdentifierIsListedOnceAndWellFormed) {
    // Declared outside the loops, so an identifier that appears in both tables is also caught.
    std::set<std::string> seen;
    for (const Table& table : tables()) {
        for (const msg::MessageEntry& entry : table.entries) {
            const std::string identifier = entry.identifier;
            EXPECT_TRUE(seen.insert(identifier).second) << identifier << " is listed twice";
            // names joined by colons, none empty
            const auto colons = std::count(identifier.begin(), identifier.end(), ':');
            EXPECT_TRUE(colons == 1 || colons == 2) << identifier;
            EXPECT_EQ(identifier.find("::"), std::string::npos) << identifier;
            const std::vector<std::string> kinds = kindsOf(entry);
            for (const std::string& kind : kinds) EXPECT_TRUE(kind == "int32" || kind == "string") << identifier;
            EXPECT_EQ(kinds.empty(), std::string(entry.arguments) == "none") << identifier;
            // A text may leave an argument unmentioned but not refer to one beyond the list: with
            // two kinds, "%3" fails.
            EXPECT_LE(highestPlaceholder(entry.text), static_cast<int>(kinds.size()))
                << identifier << ": the text names a missing argument";
            EXPECT_NE(std::string(entry.text), "") << identifier;
        }
    }
}

TEST(IdentifierTable, TheHostWordsEveryIdentifierFromTheTable) {
    for (const Table& table : tables()) {
        for (const msg::MessageEntry& entry : table.entries) {
            // With no entry name and no arguments the text must come back unchanged, without a
            // prefix and with its placeholders in place.
            EXPECT_EQ(host::messageText("", entry.identifier, {}), entry.text);
        }
    }
    // Here both parts are filled in: the entry name becomes the prefix, and the arguments go in by
    // number, as the text shows the second one before the first.
    EXPECT_EQ(host::messageText("OBW", msg::WrongNumberOfInputs, {5, std::string("OBW")}),
              "OBW: OBW expects 5 inputs after the entry-point name.");
}

TEST(IdentifierTable, TheDocumentListsTheTables) {
    for (const Table& table : tables()) {
        std::vector<std::string> expected;
        for (const msg::MessageEntry& entry : table.entries) expected.push_back(docRow(entry));
        // The expected rows are printed in full on a mismatch, ready to be copied into the
        // document. Order counts as well, because whole lists are compared.
        std::ostringstream rows;
        for (const std::string& row : expected) rows << row << "\n";
        EXPECT_EQ(docRows(table.heading), expected) << "docs/identifiers.md, " << table.heading
                                                    << ", should list:\n" << rows.str();
    }
}

}  // namespace
}  // namespace quillet::test
