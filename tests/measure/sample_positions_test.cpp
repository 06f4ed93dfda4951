// firstInstantAfter: the lowest j in from..to with t(j) > bound (strict, NaN
// never passing), read two instants at a time.
#include <cmath>
#include <vector>

#include "measure/signal/internal/samplePositions.h"
#include "support/kernel_harness.h"

namespace quillet::test {
namespace {

constexpr double kNaN = NAN;

TEST(SamplePositionsTest, FirstInstantAfterIsTheScansAnswer) {
    const std::vector<double> ramp{0, 1, 2, 3, 4};
    struct Case {
        double bound;
        int32_t from, to, first;
        std::vector<double> t;
    };
    const Case cases[] = {
        {2.0, 1, 5, 4, ramp},                    // strict: t(3) = 2 does not pass
        {2.5, 1, 5, 4, ramp},                    // the first of a pair
        {1.5, 1, 5, 3, ramp},                    // the second of a pair
        {3.5, 1, 5, 5, ramp},                    // the last, left over after the pairs
        {3.5, 2, 4, 0, ramp},                    // beyond `to`: none
        {-1.0, 4, 4, 4, ramp},                   // a range of one
        {-1.0, 3, 2, 0, ramp},                   // an empty range
        {1.0, 1, 4, 3, {kNaN, kNaN, 5, kNaN}},   // NaN never passes
        {5.0, 2, 5, 3, {9, 1, 9, 1, 9}},         // from an even start
    };
    for (const Case& c : cases) {
        Borrowed t(c.t);
        EXPECT_EQ(firstInstantAfter(t.get(), c.from, c.to, c.bound), c.first)
            << ::testing::PrintToString(c.t) << " from " << c.from << " to " << c.to << " bound " << c.bound;
    }
}

}  // namespace
}  // namespace quillet::test
