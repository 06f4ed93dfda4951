// The option table is sound: every default obeys its own row's rule and
// choices, keys are the snake_case vocabulary, each function and subcommand
// lists a key once, and the records' enum defaults are the table's words.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "quillet/quillet.h"

namespace quillet::test {
namespace {

// Checks a value against the rule's own fields instead of going through requireOption, so a
// default is judged by what its row states. With least 0 excluded and most 1 included, 0 fails
// while 0.5 and 1 pass. The rule's `order` is not looked at here; expectSound compares neighbours
// for rows that hold several numbers.
bool obeys(const OptionRule& rule, double value) {
    if (std::isnan(value)) return false;
    // The ends alone do not keep infinity out: where an included end is itself infinite, INFINITY
    // <= INFINITY holds. That is why `finite` is a separate part of the rule.
    if (rule.finite && std::isinf(value)) return false;
    const bool aboveLeast = rule.leastIncluded ? value >= rule.least : value > rule.least;
    const bool belowMost = rule.mostIncluded ? value <= rule.most : value < rule.most;
    return aboveLeast && belowMost;
}

// The match is exact, letter case included. A row with no choices gives false, so a Choice row
// cannot have a default without listing it.
bool isChoice(const OptionRow& row, std::string_view word) {
    for (std::string_view choice : row.choices)
        if (choice == word) return true;
    return false;
}

// Checks one row by itself. The row's kind decides where its default is read from: `number` for
// Number, Count and Flag, `word` for Choice, `numbers` with `size` for Numbers.
void expectSound(const OptionRow& row) {
    SCOPED_TRACE(std::string(row.key));
    // Judged character by character: rel_height passes, relHeight fails at its H.
    for (char c : row.key) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
    EXPECT_FALSE(row.help.empty());
    // All that follows reads the default, so a row without one is done once its key and help are
    // checked.
    if (!row.hasDefault()) return;
    switch (row.kind) {
        case OptionKind::Number:
            // An infinite default is accepted even where the rule asks for a finite number or
            // excludes that end. NaN still fails, since obeys refuses it and isinf is false for
            // it.
            EXPECT_TRUE(obeys(row.rule, row.number) || std::isinf(row.number));
            break;
        case OptionKind::Count:
            EXPECT_TRUE(obeys(row.rule, row.number));
            // A count is stored as a double, so being whole needs its own check: 3.0 equals its
            // floor, 1.5 does not.
            EXPECT_EQ(std::floor(row.number), row.number);
            break;
        case OptionKind::Flag:
            // A flag that has a default must have it off; 1.0 would fail here.
            EXPECT_EQ(row.number, 0.0);
            break;
        case OptionKind::Choice:
            EXPECT_TRUE(isChoice(row, row.word));
            break;
        case OptionKind::Numbers:
            // Without this an empty list would pass, as neither loop below would run. ASSERT
            // leaves only this function, so the caller still goes on to the row's key and the next
            // row.
            ASSERT_GT(row.size, 0u);
            for (std::size_t i = 0; i < row.size; ++i) EXPECT_TRUE(obeys(row.rule, row.numbers[i]));
            // Starts at 1 so that each number has one before it. The pair 1, 1 passes as
            // NotDecreasing and fails as Increasing; a row with another order is held to its ends
            // only.
            for (std::size_t i = 1; i < row.size; ++i) {
                if (row.rule.order == OptionOrder::Increasing) {
                    EXPECT_LT(row.numbers[i - 1], row.numbers[i]);
                } else if (row.rule.order == OptionOrder::NotDecreasing) {
                    EXPECT_LE(row.numbers[i - 1], row.numbers[i]);
                }
            }
            break;
        // A new kind that carries a default lands here and fails until it is given a case of its
        // own.
        default:
            ADD_FAILURE() << "a kind without a default has one";
    }
}

// The set lives for one call, so a key may recur under another function but not within the same
// one. It holds views, not copies, of the keys.
void expectSoundAndOnce(const MeasurementOptions& options) {
    std::set<std::string_view> keys;
    options.forEach([&](const OptionRow& row) {
        expectSound(row);
        EXPECT_TRUE(keys.insert(row.key).second) << row.key << " listed twice";
    });
}

TEST(OptionTableTest, EveryFunctionsRowsAreSoundAndListedOnce) {
    for (const MeasurementOptions& m : functionOptions) {
        // Adds the function's name to each failure; expectSound adds only the row's key.
        SCOPED_TRACE(std::string(m.name));
        expectSoundAndOnce(m);
    }
}

TEST(OptionTableTest, EverySubcommandsRowsAreSoundAndListedOnce) {
    for (const CommandOptions& c : commandOptions) {
        SCOPED_TRACE(std::string(c.name));
        expectSoundAndOnce(c);
        // The function a subcommand names must itself be found by functionNamed, or the link
        // between the two tables is broken.
        EXPECT_NE(functionNamed(c.function), nullptr) << c.function;
        EXPECT_EQ(optionRowOf(c, "bogus"), nullptr);
    }
}

TEST(OptionTableTest, SubcommandsAreFoundByTheirNameAndTheirFunctions) {
    const struct {
        const char* name;
        const char* command;
    } cases[] = {
        {"peaks", "peaks"}, {"find_peaks", "peaks"}, {"pulse", "pulse"}, {"bilevel_metrics", "pulse"},
        {"stats", "stats"}, {"statistics", "stats"}, {"chanpower", "chanpower"}, {"channel_power", "chanpower"},
    };
    for (const auto& c : cases) {
        const CommandOptions* found = commandNamed(c.name);
        // ASSERT and not EXPECT, because the next line dereferences the pointer.
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->name, c.command);
    }
    // Addresses are compared, not contents: the one key "window" must lead to a different row
    // depending on whose options are searched.
    EXPECT_EQ(optionRowOf(*commandNamed("thd"), "window"), &option::toneWindow);
    EXPECT_EQ(optionRowOf(*functionNamed("spectrum"), "window"), &option::window);
    EXPECT_EQ(commandNamed("bogus"), nullptr);
    EXPECT_EQ(commandNamed(""), nullptr);
}

// Enum fields cannot read their default from the table; they must agree
// with it.
TEST(OptionTableTest, EnumDefaultsOfTheRecordsAreTheTablesWords) {
    // Each word is checked beside the enum value it stands for, so changing the table or the
    // record alone makes one of the lines fail.
    EXPECT_EQ(option::sort.word, "location");
    EXPECT_EQ(PeakOptions{}.sort, PeakSort::Location);
    EXPECT_EQ(option::edges.word, "rising");
    EXPECT_EQ(JitterOptions{}.edges, EdgeChoice::Rising);
    EXPECT_EQ(SkewOptions{}.firstEdges, EdgeChoice::Rising);
    EXPECT_EQ(SkewOptions{}.secondEdges, EdgeChoice::Rising);
    EXPECT_EQ(AcprFilterOptions{}.shape, AcprFilter::None);
    EXPECT_TRUE(BandDistortionOptions{}.weighting.empty());
}

}  // namespace
}  // namespace quillet::test

namespace quillet::test {
namespace {

// requireOption applies each row's ends as the rows state them, and its
// message states the rule with the value refused.
TEST(OptionTableTest, RequireOptionKeepsEachRowsEnds) {
    const struct {
        const OptionRow& row;
        double value;
        const char* refusal;  // nullptr: accepted
    } cases[] = {
        {option::pct, 0.0, nullptr},
        {option::pct, 100.0, nullptr},
        {option::pct, 100.5, "pct must be from 0 to 100, not 100.5"},
        {option::beta, 700.0, nullptr},
        {option::beta, -0.5, "beta must be from 0 to 700, not -0.5"},
        {option::tolerance, 0.0, nullptr},
        {option::tolerance, -1.0, "tolerance must be at least 0, not -1"},
        {option::tolerance, NAN, "tolerance must be a number, not nan"},
        {option::adjacentWidth, 0.0, "adjacentWidth must be greater than 0, not 0"},
        {option::adjacentWidth, INFINITY, nullptr},
        {option::wlen, 1.0, "wlen must be a finite number greater than 1, not 1"},
        {option::wlen, INFINITY, "wlen must be a finite number greater than 1, not inf"},
        {option::fullScale, 0.0, "fullScale must be a positive finite number, not 0"},
        {option::gain, -INFINITY, "gain must be a finite number, not -inf"},
        {option::minHeight, -INFINITY, nullptr},
        {option::maxN, 1.5, "maxN must be a whole number, not 1.5"},
        {option::nHarmonics, 2147483648.0, "nHarmonics must be from 1 to 2147483647, not 2147483648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row.key) + " = " + numberText(c.value));
        // An accepted value ends its case here; the code below is for refusals only.
        if (c.refusal == nullptr) {
            EXPECT_NO_THROW(requireOption(c.row, c.value));
            continue;
        }
        // A try block is used because both the key and the text of the error are read. ADD_FAILURE
        // does not throw, so "accepted" is recorded without entering the catch.
        try {
            requireOption(c.row, c.value);
            ADD_FAILURE() << "accepted";
        } catch (const OptionError& error) {
            // The error carries the row's snake_case key, while its text names the option in
            // camelCase, as in adjacentWidth.
            EXPECT_EQ(error.key(), c.row.key);
            EXPECT_STREQ(error.what(), c.refusal);
        }
    }
}

// Every shape of rule reads as a sentence after "<name> must ".
TEST(OptionTableTest, RuleTextStatesEveryShapeOfRule) {
    constexpr double inf = INFINITY;
    const struct {
        // The braces below give least, most, leastIncluded, mostIncluded and finite in that order.
        // Ends left out count as included, so {-inf, 5.0} reads "at most 5", and an infinite end
        // is not mentioned in the text.
        OptionRule rule;
        const char* text;
    } cases[] = {
        {anyNumber(), ""},
        {atLeast(0.0), "be at least 0"},
        {above(1.0), "be greater than 1"},
        {{-inf, 5.0}, "be at most 5"},
        {{-inf, 5.0, true, false}, "be less than 5"},
        {fromTo(0.0, 700.0), "be from 0 to 700"},
        {{0.0, 1.0, false, true}, "be greater than 0 and at most 1"},
        {{0.0, 1.0, true, false}, "be at least 0 and less than 1"},
        {finiteNumber(), "be a finite number"},
        {finiteAtLeast(1.0), "be a finite number at least 1"},
        {{-inf, 5.0, true, true, true}, "be a finite number at most 5"},
        {positiveFinite(), "be a positive finite number"},
    };
    for (const auto& c : cases) EXPECT_EQ(ruleText(c.rule), c.text);
}

// A Numbers row of bounds: its values, by the ends of the rule, then its
// order; the bounds of an excluded end and `finite` too.
constexpr OptionRow percentPair = numbersRow("percent_pair", OptionPresence::Optional, 2,
                                             {0.0, 100.0, false, true, true, OptionOrder::Increasing}, "%", "");

TEST(OptionTableTest, RequireNumbersKeepsEachRowsOrder) {
    const struct {
        const OptionRow& row;
        std::array<double, 3> values;
        // The array has room for three, so a pair leaves a trailing 0 that must not be read: xLim
        // {1, 1} would otherwise seem to decrease.
        std::size_t count;
        const char* refusal;  // nullptr: accepted
    } cases[] = {
        {option::refLevels, {10, 50, 90}, 3, nullptr},
        {option::refLevels, {10, 50, 50}, 3, "refLevels must increase: 10, 50, 50"},
        {option::refLevels, {10, NAN, 90}, 3, "refLevels must hold numbers, not NaN"},
        {option::xLim, {1, 1}, 2, nullptr},
        {option::xLim, {2, 1}, 2, "xLim must not decrease: 2, 1"},
        {option::stateLevels, {1, 1}, 2, "stateLevels must increase: 1, 1"},
        {percentPair, {10, 100}, 2, nullptr},
        {percentPair, {0, 50}, 2, "percentPair must hold numbers that are greater than 0 and at most 100, not 0"},
        {percentPair, {50, 120}, 2, "percentPair must hold numbers that are greater than 0 and at most 100, not 120"},
        {percentPair, {90, 50}, 2, "percentPair must increase: 90, 50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row.key));
        if (c.refusal == nullptr) {
            EXPECT_NO_THROW(requireNumbers(c.row, c.values.data(), c.count));
            continue;
        }
        try {
            // A refusal for an end names the one value at fault, while a refusal for the order
            // lists all the values given.
            requireNumbers(c.row, c.values.data(), c.count);
            ADD_FAILURE() << "accepted";
        } catch (const OptionError& error) {
            EXPECT_STREQ(error.what(), c.refusal);
        }
    }
}

TEST(OptionTableTest, RequireChoiceListsTheRowsWords) {
    EXPECT_NO_THROW(requireChoice(option::window, "flattop"));
    try {
        // The message quotes the row's choices and then the refused word, so adding a choice to
        // this row changes the expected text.
        requireChoice(option::detrend, "linear");
        ADD_FAILURE() << "accepted";
    } catch (const OptionError& error) {
        EXPECT_STREQ(error.what(), "detrend must be one of 'constant', 'none', not 'linear'");
    }
}

}  // namespace
}  // namespace quillet::test
