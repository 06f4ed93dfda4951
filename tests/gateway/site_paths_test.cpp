// The chain of sites of an error names source files relative to the source
// tree: no path of the machine that built the module.
#include "support/test_support.h"

namespace quillet::test {
namespace {

TEST(SitePaths, SitesNameFilesRelativeToTheSourceTree) {
    auto args = findPeaksArgs({0, 2, 0, 3, 0, 1, 0});
    args[10] = scalar(1.5);  // nPeaks must be an integer
    const host::ErrorReport report = callError("FindPeaks", args, 2);
    ASSERT_GE(report.sites.size(), 2u);
    for (const std::string& site : report.sites) {
        const size_t at = site.rfind(" at ");
        ASSERT_NE(at, std::string::npos) << site;
        const std::string file = site.substr(at + 4);
        EXPECT_NE(file.front(), '/') << site;
        EXPECT_EQ(site.find(QUILLET_SOURCE_DIR), std::string::npos) << site;
        EXPECT_TRUE(file.rfind("gateway/", 0) == 0 || file.rfind("measure/", 0) == 0 ||
                    file.rfind("kernels/", 0) == 0)
            << site;
    }
}

}  // namespace
}  // namespace quillet::test
