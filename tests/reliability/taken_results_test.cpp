// callTakingBlocks hands a call's double results over in the blocks the
// module wrote them into (Python's NumPy arrays of quillet.call are over
// them): the same results as call(), bit for bit, for every entry point, and
// no block left behind once they go.
#include "quillet/call.h"
#include "reliability/entry_point_cases.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

class TakenResultsTest : public LeakCheckedTest {};

// The values of call() made from taken ones: each taken block copied back.
std::vector<Value> asValues(std::vector<TakenValue>&& taken) {
    std::vector<Value> values;
    for (TakenValue& t : taken) {
        if (t.value.cls == ValueClass::Double && t.value.numbers.empty())
            t.value.numbers.assign(t.numbers.begin(), t.numbers.end());
        values.push_back(std::move(t.value));
    }
    return values;
}

TEST_F(TakenResultsTest, EveryEntryPointGivesTheResultsOfCall) {
    for (const EntryCase& c : representativeCases(2000)) {
        const std::string expected = valueBytes(call(c.entry, apiArgs(c), c.outCount));
        std::vector<TakenValue> taken = callTakingBlocks(c.entry, apiArgs(c), c.outCount);
        ASSERT_EQ(taken.size(), static_cast<std::size_t>(c.outCount)) << c.label;
        for (const TakenValue& t : taken) {
            if (t.value.cls != ValueClass::Double) continue;
            // Handed over, not copied: the elements are in `numbers` only.
            EXPECT_TRUE(t.value.numbers.empty()) << c.label;
            EXPECT_EQ(t.numbers.size(), static_cast<std::size_t>(elementCount(t.value))) << c.label;
        }
        EXPECT_EQ(valueBytes(asValues(std::move(taken))), expected) << c.label;
    }
}

}  // namespace
}  // namespace quillet::test
