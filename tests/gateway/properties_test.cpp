// vekrtXavFcnProperties and xavfilerequiredapiversion.
#include "runtime/host_runtime.h"
#include "support/expected_entry_points.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

// Reads the properties record from the outside in: first the 1x1 record and its four fields, then
// the 1x8 record under EntryPoints, whose element i must match expectedEntryPoints[i]. Reordering
// the entry points therefore fails the test even when the set is the same.
TEST(Properties, ListsTheEntryPointsInTableOrder) {
    // Takes ownership of the array returned, which frees it at the end of the test.
    ArrayPtr properties(vekrtXavFcnProperties());
    ASSERT_EQ(host::arrayClass(properties.get()), HostClass::Record);
    EXPECT_EQ(host::arrayDims(properties.get()), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(host::fieldNames(properties.get()),
              (std::vector<std::string>{"Version", "ResolvedFunctions", "EntryPoints", "CoverageInfo"}));
    EXPECT_EQ(host::charText(host::recordField(properties.get(), 0, "Version")), qrt_hostVersion());
    const HostArray* resolved = host::recordField(properties.get(), 0, "ResolvedFunctions");
    // Fatal, because the checks after it read through this pointer.
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(host::arrayClass(resolved), HostClass::Record);
    EXPECT_TRUE(host::fieldNames(resolved).empty());
    // The field is listed among the names above but holds no value, unlike ResolvedFunctions,
    // which holds a record without fields.
    EXPECT_EQ(host::recordField(properties.get(), 0, "CoverageInfo"), nullptr);

    const HostArray* entries = host::recordField(properties.get(), 0, "EntryPoints");
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(host::arrayDims(entries), (std::vector<int32_t>{1, 8}));
    EXPECT_EQ(host::fieldNames(entries),
              (std::vector<std::string>{"Name", "NumberOfInputs", "NumberOfOutputs", "ConstantInputs"}));
    for (int32_t i = 0; i < 8; ++i) {
        const ExpectedEntryPoint& expected = expectedEntryPoints[i];
        EXPECT_EQ(host::charText(host::recordField(entries, i, "Name")), expected.name);
        EXPECT_EQ(host::doubleData(host::recordField(entries, i, "NumberOfInputs"))[0], expected.inputs);
        EXPECT_EQ(host::doubleData(host::recordField(entries, i, "NumberOfOutputs"))[0], expected.outputs);
        const HostArray* constant = host::recordField(entries, i, "ConstantInputs");
        ASSERT_EQ(host::arrayClass(constant), HostClass::Logical);
        // One flag for each input, in a row; the loop below expects all of them to be false.
        EXPECT_EQ(host::arrayDims(constant), (std::vector<int32_t>{1, expected.inputs}));
        for (int32_t k = 0; k < host::elementCount(constant); ++k) EXPECT_FALSE(host::logicalData(constant)[k]);
    }
}

TEST(Properties, RequiredInterfaceVersionIsOurHosts) {
    // Set to 0 so that the comparisons read defined values even if the call wrote nothing.
    uint32_t release = 0, version = 0;
    xavfilerequiredapiversion(&release, &version);
    EXPECT_EQ(release, QRT_BUILD_RELEASE);
    EXPECT_EQ(version, QRT_INTERFACE_VERSION);
}

}  // namespace
}  // namespace quillet::test
