/*
 * Calls Statistics once and expects all eight requested results back.
 */
#include "support/test_support.h"

namespace quillet::test {
TEST(Smoke, StatisticsRuns) {
    auto results = call("Statistics", argsFor("Statistics"), 8);
    EXPECT_EQ(results.size(), 8u);
}
}  // namespace quillet::test
