// The result forms: fixed extents, the stateLevels array returned as result
// 1, and the measure-line record array.
#include <type_traits>
#include <utility>

#include "gateway/adapters/import_export.h"
#include "runtime/runtime_checks.h"
#include "support/kernel_harness.h"

namespace quillet::test {
namespace {

// Checks the shape, the contents and the ownership of what the adapters hand back, by two routes.
// Some tests run a whole entry point through call with ready arguments; the others run an export
// function directly inside runKernel or kernelError, on an array built by hand. Those enter a heap
// stack frame, initialise and size the array, fill it, export it and then read the host array that
// results. The static_asserts at the end hold the ownership rules at compile time.
class AdapterExportTest : public LeakCheckedTest {};

TEST_F(AdapterExportTest, ResultExtentsFollowTheirForms) {
    struct Case {
        const char* entry;
        std::vector<std::vector<int32_t>> dims;
    };
    // The number of extents in a row is also the number of results asked for, so the four rows of
    // BilevelMetrics make a call with four results.
    const Case cases[] = {
        {"BilevelMetrics", {{1, 2}, {1, 9}, {1, 8}, {1, 8}}},
        {"ImodDistortion", {{4, 1}, {4, 1}, {4, 1}, {1, 1}, {1, 1}}},
        {"Statistics", {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        auto results = call(c.entry, argsFor(c.entry), static_cast<int32_t>(c.dims.size()));
        // Stops here on a mismatch, because the loop below indexes results by the length of dims.
        ASSERT_EQ(results.size(), c.dims.size());
        for (size_t i = 0; i < c.dims.size(); ++i)
            EXPECT_EQ(host::arrayDims(results[i].get()), c.dims[i]) << c.entry << " result " << i + 1;
    }
}

TEST_F(AdapterExportTest, StateLevelsComeBackAsAPrivateOneByTwoArray) {
    auto args = argsFor("BilevelMetrics");
    const double* callersLevels = host::doubleData(args[3].get());
    auto results = call("BilevelMetrics", args, 1);
    ASSERT_EQ(host::arrayDims(results[0].get()), (std::vector<int32_t>{1, 2}));
    // A different address shows that result 1 does not share the buffer of input 3; the next check
    // shows that the call left that input at 0 and 1.
    EXPECT_NE(host::doubleData(results[0].get()), callersLevels);
    EXPECT_TRUE(bitsEqual({0.0, 1.0}, host::doubleValues(args[3].get())));
}

TEST_F(AdapterExportTest, EmptyMeasureLinesStillHaveBothFields) {
    runKernel([&](const CallContext* ctx) {
        qrt_heapStackEnter();
        DynArray<MeasureLine>* lines = nullptr;
        dynArrayInit(ctx, &lines, 2, true);
        // With no records at all, the names xData and yData cannot be read off an element, so the
        // export has to supply them itself.
        resizeMatrix(ctx, lines, 1, 0, QUILLET_SITE("lines"));
        const HostArray* records = exportMeasureLines(ctx, lines);
        EXPECT_EQ(host::arrayClass(records), HostClass::Record);
        EXPECT_EQ(host::arrayDims(records), (std::vector<int32_t>{1, 0}));
        EXPECT_EQ(host::fieldNames(records), (std::vector<std::string>{"xData", "yData"}));
        dynArrayFree(&lines);
        qrt_heapStackLeave();
    });
}

TEST_F(AdapterExportTest, MeasureLinesAreCopiedColumnMajorWithTheirExtents) {
    runKernel([&](const CallContext* ctx) {
        qrt_heapStackEnter();
        DynArray<MeasureLine>* lines = nullptr;
        dynArrayInit(ctx, &lines, 2, true);
        resizeMatrix(ctx, lines, 1, 2, QUILLET_SITE("lines"));
        resizeMatrix(ctx, lines->data[0].xData, 2, 3, QUILLET_SITE("xData"));
        // Fills the 2x3 matrix in storage order. Column-major storage makes its first row 0.5,
        // 2.5, 4.5, and the export must keep the order 0.5 to 5.5.
        for (int32_t i = 0; i < 6; ++i) lines->data[0].xData->data[i] = i + 0.5;
        // Only xData of the first record and yData of the second are sized. The first record's
        // yData stays as initialised and must come out as 0x0.
        resizeMatrix(ctx, lines->data[1].yData, 1, 1, QUILLET_SITE("yData"));
        lines->data[1].yData->data[0] = -2.0;
        const HostArray* records = exportMeasureLines(ctx, lines);
        // Frees the source before any check reads the records, so the checks hold only if the
        // export copied the values.
        dynArrayFree(&lines);
        qrt_heapStackLeave();
            EXPECT_EQ(host::arrayDims(records), (std::vector<int32_t>{1, 2}));
        const HostArray* x0 = host::recordField(records, 0, "xData");
        EXPECT_EQ(host::arrayDims(x0), (std::vector<int32_t>{2, 3}));
        EXPECT_TRUE(bitsEqual({0.5, 1.5, 2.5, 3.5, 4.5, 5.5}, host::doubleValues(x0)));
        EXPECT_EQ(host::arrayDims(host::recordField(records, 0, "yData")), (std::vector<int32_t>{0, 0}));
        EXPECT_TRUE(bitsEqual({-2.0}, host::doubleValues(host::recordField(records, 1, "yData"))));
    });
}

// A borrowed input's buffer belongs to the caller: handing it to a result
// would free it twice. Export refuses it; the caller's values stay.
TEST_F(AdapterExportTest, ABorrowedColumnIsNeverHandedOver) {
    ArrayPtr input = col({1.0, 2.0});
    for (const bool matrix : {false, true}) {
        const auto report = kernelError([&](const CallContext* ctx) {
            // No leave or free matches this enter: the export is expected to raise before either
            // could run.
            qrt_heapStackEnter();
            DynArray<double>* column = nullptr;
            dynArrayInit(ctx, &column, matrix ? 2 : 1, true);
            if (matrix) {
                // Builds by hand a 2x1 matrix that views the input's two doubles, with ownsData
                // false to mark them as borrowed. The other branch gets its view of the input from
                // importColumn.
                column->data = host::doubleData(input.get());
                column->size[0] = 2;
                column->size[1] = 1;
                column->capacity = 2;
                column->ownsData = false;
                exportMatrix(ctx, column);
            } else {
                importColumn(ctx, input.get(), "x", column);
                exportColumn(ctx, column);
            }
        });
        EXPECT_EQ(report.identifier, msg::AssertionFailed) << matrix;
    }
    EXPECT_TRUE(bitsEqual({1.0, 2.0}, host::doubleValues(input.get())));
}

// Borrowed input is read-only in the types: a const array gives const
// elements, no array takes over another's buffer by copying its pointer or
// the record, and
// fixed rows of the caller come as const pointers.
static_assert(std::is_same_v<decltype(std::declval<const DynArray<double>&>().data[0]), const double&>);
// If this conversion existed, the elements of a const array could be passed on as a writable
// pointer.
static_assert(!std::is_convertible_v<const Elements<double>&, double*>);
static_assert(!std::is_assignable_v<Elements<double>&, const Elements<double>&>);
// decltype does not evaluate the call, so the null arguments only select the signature.
static_assert(std::is_same_v<decltype(importFixed(nullptr, nullptr, nullptr, 0)), const double*>);
static_assert(!std::is_copy_constructible_v<DynArray<double>>);

}  // namespace
}  // namespace quillet::test
