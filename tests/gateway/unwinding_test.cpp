// An error raised deep inside a computation unwinds the whole call: every
// registered array, every result buffer and every array of the call is
// freed, the caller's inputs are unchanged, and the next call succeeds.
#include "support/test_support.h"

namespace quillet::test {
namespace {

class UnwindingTest : public LeakCheckedTest {};

TEST_F(UnwindingTest, ErrorsDeepInComputationsLeaveNothingBehind) {
    struct Case {
        const char* entry;
        std::vector<ArrayPtr> args;
        const char* identifier;
    };
    std::vector<Case> cases;
    {
        // three peaks, nPeaks 1.5: the integer check in the last step
        auto args = findPeaksArgs({0, 2, 0, 3, 0, 1, 0});
        args[10] = scalar(1.5);
        cases.push_back({"FindPeaks", std::move(args), "QHOST:check:nonInteger"});
    }
    {
        // one peak, nPeaks 0: the orientation check
        auto args = findPeaksArgs({0, 2, 0});
        args[10] = scalar(0.0);
        cases.push_back({"FindPeaks", std::move(args), "Vantor:FE:PotentialVectorVector"});
    }
    {
        // the maximum lies beyond the end of lineXData
        std::vector<ArrayPtr> args;
        args.push_back(col({1.0}));
        args.push_back(col({1.0, 5.0, 2.0}));
        cases.push_back({"Statistics", std::move(args), "QHOST:check:indexOutOfRange"});
    }
    for (Case& c : cases) {
        std::vector<std::vector<double>> before;
        for (const ArrayPtr& arg : c.args)
            if (host::arrayClass(arg.get()) == HostClass::Double) before.push_back(host::doubleValues(arg.get()));
        const int64_t live = host::allocationStats().liveBlocks;
        const auto report = callError(c.entry, c.args, 2);
        EXPECT_EQ(report.identifier, c.identifier) << c.entry;
        EXPECT_GE(report.sites.size(), 2u) << c.entry << ": the chain reaches into the computation";
        EXPECT_EQ(host::allocationStats().liveBlocks, live) << c.entry;
        size_t k = 0;
        for (const ArrayPtr& arg : c.args) {
            if (host::arrayClass(arg.get()) == HostClass::Double) {
                EXPECT_TRUE(bitsEqual(before[k++], host::doubleValues(arg.get()))) << c.entry;
            }
        }
        EXPECT_EQ(call(c.entry, argsFor(c.entry), 2).size(), 2u) << c.entry;
    }
}

}  // namespace
}  // namespace quillet::test
