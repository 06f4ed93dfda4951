// DynArray: growth rule, borrowed buffers, MeasureLine elements kept alive,
// and registration that frees arrays when an error unwinds the call.
#include "runtime/runtime_checks.h"
#include "kernels/dyn_array.h"
#include "kernels/dyn_array_for_write.h"
#include "support/kernel_harness.h"

namespace quillet::test {
namespace {

// Takes DynArray through its life inside a kernel call: a heap-stack scope is entered, arrays are
// initialised and registered in it, resized, freed, and the scope is left. Bodies that end in an
// error never reach the last two steps, so their arrays must be freed by the unwinding, and the
// leak-checked fixture covers what remains. Allocation failures are armed with
// failModuleAllocationAt(k) and must be disarmed with 0 afterwards, because the setting outlives
// the call.
class DynArrayTest : public LeakCheckedTest {};

TEST(GrownCapacity, DoublesFromSixteenAndCapsAtInt32Max) {
    struct Case {
        int32_t capacity, needed, expected;
    };
    // Growth starts from the larger of 16 and the present capacity and doubles until the need is
    // met: 16 and 40 go 16, 32, 64. A capacity of 17 becomes 34, so results are not rounded to
    // powers of two, and 5 becomes 16 even though 3 elements would fit. From 1073741824 another
    // doubling would be 2147483648, which int32 cannot hold, so the result is INT32_MAX.
    const Case cases[] = {
        {0, 1, 16},           {0, 16, 16},          {0, 17, 32},
        {16, 40, 64},         {5, 3, 16},           {17, 18, 34},
        {0, 1073741824, 1073741824}, {0, 1073741825, INT32_MAX},
        {1073741824, 1073741825, INT32_MAX}, {0, INT32_MAX, INT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grownCapacity(c.capacity, c.needed), c.expected) << c.capacity << " -> " << c.needed;
}

TEST_F(DynArrayTest, GrowthGoesSixteenThirtyTwoSixtyFourAndReadsZero) {
    runKernel([](const CallContext* ctx) {
        qrt_heapStackEnter();
        DynArray<double>* a = nullptr;
        dynArrayInit(ctx, &a, 1, true);
        // Initialising allocates no element buffer; the first resize does.
        EXPECT_EQ(a->capacity, 0);
        EXPECT_EQ(a->data, nullptr);
        std::vector<int32_t> seen;
        // 1 allocates 16 elements and 16 still fits; 17 doubles to 32, 33 doubles to 64, 40 fits,
        // and 8 shrinks the extent without giving capacity back.
        for (int32_t n : {1, 16, 17, 33, 40, 8}) {
            resizeColumn(ctx, a, n, QUILLET_SITE("a"));
            seen.push_back(a->capacity);
        }
        EXPECT_EQ(seen, (std::vector<int32_t>{16, 16, 32, 64, 64, 64}));
        // The loop runs over the whole capacity, not just the 8 elements in use, so the spare
        // slots must read zero too.
        for (int32_t i = 0; i < a->capacity; ++i) EXPECT_EQ(a->data[i], 0.0);
        dynArrayFree(&a);
        // dynArrayFree takes the address of the pointer so that it can reset it, which keeps a
        // stale pointer from being used or freed again.
        EXPECT_EQ(a, nullptr);
        qrt_heapStackLeave();
    });
}

TEST_F(DynArrayTest, GrowingABorrowedBufferCopiesAndLeavesItUntouched) {
    double borrowed[3] = {1.5, 2.5, 3.5};
    runKernel([&](const CallContext* ctx) {
        qrt_heapStackEnter();
        DynArray<double>* a = nullptr;
        dynArrayInit(ctx, &a, 1, true);
        a->data = borrowed;
        a->size[0] = 3;
        a->capacity = 3;
        // The buffer is a local array of the test, so it must never be passed to the heap's free
        // routine. Clearing ownsData tells the array so.
        a->ownsData = false;
        resizeColumn(ctx, a, 2, QUILLET_SITE("a"));  // shrinking keeps the borrowed buffer
        EXPECT_EQ(a->data, borrowed);
        // The extent is 2 when growth happens, so just 1.5 and 2.5 move to the new buffer. The old
        // third value, 3.5, is not carried over, and elements three to five read zero.
        resizeColumn(ctx, a, 5, QUILLET_SITE("a"));
        EXPECT_NE(a->data, borrowed);
        EXPECT_TRUE(a->ownsData);
        EXPECT_EQ(a->capacity, 16);
        EXPECT_TRUE(bitsEqual({1.5, 2.5, 0.0, 0.0, 0.0}, std::vector<double>(a->data.get(), a->data.get() + 5)));
        // Writing through the grown array shows that the two buffers are separate: the check after
        // the call must still find 1.5 in the borrowed one.
        a->data[0] = 99.0;
        dynArrayFree(&a);
        qrt_heapStackLeave();
    });
    EXPECT_TRUE(bitsEqual({1.5, 2.5, 3.5}, std::vector<double>(borrowed, borrowed + 3)));
}

TEST_F(DynArrayTest, CopyTakesExtentsAndElements) {
    runKernel([](const CallContext* ctx) {
        qrt_heapStackEnter();
        DynArray<int32_t>* source = nullptr;
        DynArray<int32_t>* destination = nullptr;
        dynArrayInit(ctx, &source, 2, true);
        dynArrayInit(ctx, &destination, 2, true);
        resizeMatrix(ctx, source, 2, 3, QUILLET_SITE("source"));
        for (int32_t i = 0; i < 6; ++i) source->data[i] = i * 7;
        // The destination is still empty at this point, so the copy has to set both extents and
        // obtain a buffer before it moves the six elements.
        dynArrayCopy(ctx, destination, source, QUILLET_SITE("destination"));
        EXPECT_EQ(destination->size[0], 2);
        EXPECT_EQ(destination->size[1], 3);
        EXPECT_EQ(std::vector<int32_t>(destination->data.get(), destination->data.get() + 6),
                  std::vector<int32_t>(source->data.get(), source->data.get() + 6));
        dynArrayFree(&destination);
        dynArrayFree(&source);
        qrt_heapStackLeave();
    });
}

TEST_F(DynArrayTest, MeasureLinesAreFreedOnShrinkAndCreatedOnGrow) {
    runKernel([](const CallContext* ctx) {
        qrt_heapStackEnter();
        DynArray<MeasureLine>* lines = nullptr;
        dynArrayInit(ctx, &lines, 2, true);
        resizeMatrix(ctx, lines, 1, 5, QUILLET_SITE("lines"));
        for (int32_t i = 0; i < 5; ++i) {
            // Growing an array of MeasureLine also creates the nested xData and yData arrays of
            // each new element. They start without elements but can be resized at once.
            ASSERT_NE(lines->data[i].xData, nullptr);
            ASSERT_NE(lines->data[i].yData, nullptr);
            EXPECT_EQ(lines->data[i].xData->dimCount, 2);
            // Only xData gets a data buffer. That makes five blocks for each element: two records,
            // two size vectors and this buffer.
            resizeMatrix(ctx, lines->data[i].xData, 1, 2, QUILLET_SITE("xData"));
        }
        // The baseline is taken once the nested buffers exist. Shrinking keeps the outer buffer,
        // so the three dropped elements alone account for the fall of 15 blocks.
        const int64_t before = host::allocationStats().liveBlocks;
        resizeMatrix(ctx, lines, 1, 2, QUILLET_SITE("lines"));
        // elements 3..5 each held two records, two size vectors and one data buffer
        EXPECT_EQ(host::allocationStats().liveBlocks, before - 3 * 5);
        // These slots lie past the extent but within the capacity of 16, so they can still be
        // read. The null pointers show that a later free or regrowth will not meet the old nested
        // arrays again.
        for (int32_t i = 2; i < 5; ++i) EXPECT_EQ(lines->data[i].xData, nullptr);
        // Growing from 2 to 4 needs no new outer buffer, yet elements three and four must be built
        // afresh. They come back empty, not with their former 1x2 xData.
        resizeMatrix(ctx, lines, 1, 4, QUILLET_SITE("lines"));
        for (int32_t i = 2; i < 4; ++i) {
            ASSERT_NE(lines->data[i].xData, nullptr);
            EXPECT_EQ(numel(lines->data[i].xData), 0);
        }
        // The second element stayed within the extent throughout, so its data survives both
        // resizes.
        EXPECT_EQ(numel(lines->data[1].xData), 2);
        dynArrayFree(&lines);
        qrt_heapStackLeave();
    });
}

// The error is raised two scopes deep, with three registered arrays alive and neither scope left.
// Unwinding has to free the arrays of both scopes, including the nested arrays inside lines.
TEST_F(DynArrayTest, RegisteredArraysAreFreedWhenAnErrorUnwinds) {
    const auto report = kernelError([](const CallContext* ctx) {
        qrt_heapStackEnter();
        DynArray<double>* outer = nullptr;
        DynArray<MeasureLine>* lines = nullptr;
        dynArrayInit(ctx, &outer, 1, true);
        dynArrayInit(ctx, &lines, 2, true);
        resizeColumn(ctx, outer, 100, QUILLET_SITE("outer"));
        resizeMatrix(ctx, lines, 1, 3, QUILLET_SITE("lines"));
        qrt_heapStackEnter();
        DynArray<bool>* inner = nullptr;
        dynArrayInit(ctx, &inner, 1, true);
        resizeColumn(ctx, inner, 10, QUILLET_SITE("inner"));
        DynArray<int32_t>* freedEarly = nullptr;
        dynArrayInit(ctx, &freedEarly, 1, true);
        dynArrayFree(&freedEarly);  // freed on its normal path: not freed twice
        checkIndex(ctx, 11, 1, 10, QUILLET_SITE("inner"));
    });
    EXPECT_EQ(report.identifier, "QHOST:check:indexOutOfRange");
    ASSERT_EQ(report.arguments.size(), 3u);
    EXPECT_EQ(std::get<int32_t>(report.arguments[0]), 11);
    EXPECT_EQ(std::get<int32_t>(report.arguments[2]), 10);
}

TEST_F(DynArrayTest, SizeProductOverflowRaises) {
    const auto report = kernelError([](const CallContext* ctx) {
        qrt_heapStackEnter();
        DynArray<double>* a = nullptr;
        dynArrayInit(ctx, &a, 2, true);
        // 65536 * 65536 is 2^32, beyond int32, so the product is refused before any buffer is
        // sized from it.
        resizeMatrix(ctx, a, 65536, 65536, QUILLET_SITE("a"));
    });
    EXPECT_EQ(report.identifier, "QHOST:check:sizeOverflow");
}

// A resize that fails must leave extents that describe the elements the
// array holds: the unwinding free routine frees exactly those.
TEST_F(DynArrayTest, FailedMeasureLineGrowthFreesOnlyTheElementsThatExist) {
    const auto report = kernelError([](const CallContext* ctx) {
        qrt_heapStackEnter();
        DynArray<MeasureLine>* lines = nullptr;
        dynArrayInit(ctx, &lines, 2, true);
        resizeMatrix(ctx, lines, 1, 3, QUILLET_SITE("lines"));
        // A data buffer inside the middle element gives the unwinding something nested to free,
        // not just empty records.
        resizeMatrix(ctx, lines->data[1].xData, 2, 2, QUILLET_SITE("xData"));
        // Arming comes after the setup, so that the count of 1 falls on the first allocation of
        // the growth below and not on an earlier one.
        host::failModuleAllocationAt(1);
        resizeMatrix(ctx, lines, 1, 40, QUILLET_SITE("lines"));  // capacity 16 -> 64 fails
    });
    host::failModuleAllocationAt(0);
    EXPECT_EQ(report.identifier, "QHOST:memory:outOfMemory");
}

TEST_F(DynArrayTest, ResizeMatrixOverflowRaisesAndLeaksNoElement) {
    const auto report = kernelError([](const CallContext* ctx) {
        qrt_heapStackEnter();
        DynArray<MeasureLine>* lines = nullptr;
        dynArrayInit(ctx, &lines, 2, true);
        // Twenty live elements are in place when the oversized resize fails, and those twenty are
        // what the unwinding has to free.
        resizeMatrix(ctx, lines, 1, 20, QUILLET_SITE("lines"));
        resizeMatrix(ctx, lines, 65536, 65536, QUILLET_SITE("lines"));
    });
    EXPECT_EQ(report.identifier, "QHOST:check:sizeOverflow");
}

TEST_F(DynArrayTest, ResizeColumnRefusesATwoDimensionalArray) {
    struct Case {
        bool forWrite;
        int32_t rows, cols;
    };
    // The refusal depends on the number of dimensions, not on the extents: even an empty 0x0 array
    // is turned down, and 1x4 is no exception. Both resize variants keep the same rule.
    for (const Case& c : {Case{false, 0, 0}, Case{false, 1, 4}, Case{true, 0, 0}, Case{true, 1, 4}}) {
        const auto report = kernelError([&](const CallContext* ctx) {
            qrt_heapStackEnter();
            DynArray<double>* a = nullptr;
            dynArrayInit(ctx, &a, 2, true);
            resizeMatrix(ctx, a, c.rows, c.cols, QUILLET_SITE("a"));
            if (c.forWrite)
                resizeColumnForWrite(ctx, a, 5, QUILLET_SITE("a"));
            else
                resizeColumn(ctx, a, 5, QUILLET_SITE("a"));
        });
        EXPECT_EQ(report.identifier, "Vantor:builtins:AssertionFailed")
            << c.rows << "x" << c.cols << (c.forWrite ? " for write" : "");
    }
}

TEST_F(DynArrayTest, EveryAllocationFailureRaisesAndLeaksNothing) {
    // Each round lets the k-th allocation fail, so the failure point moves through the body one
    // allocation at a time. The loop has no bound of its own; it ends at the first k greater than
    // the number of allocations the body makes.
    for (int64_t k = 1;; ++k) {
        host::failModuleAllocationAt(k);
        try {
            runKernel([](const CallContext* ctx) {
                qrt_heapStackEnter();
                DynArray<MeasureLine>* lines = nullptr;
                DynArray<double>* values = nullptr;
                dynArrayInit(ctx, &lines, 2, true);
                dynArrayInit(ctx, &values, 1, false);  // unregistered: freed by hand
                dynArrayFree(&values);
                resizeMatrix(ctx, lines, 1, 3, QUILLET_SITE("lines"));
                resizeMatrix(ctx, lines->data[2].yData, 4, 4, QUILLET_SITE("yData"));
                dynArrayFree(&lines);
                qrt_heapStackLeave();
            });
        } catch (const host::CallError& error) {
            EXPECT_EQ(error.report().identifier, "QHOST:memory:outOfMemory") << "k = " << k;
            continue;
        }
        EXPECT_FALSE(host::injectedFailureFired());
        // Reaching this line with k above 5 proves that at least five different allocations were
        // made to fail.
        EXPECT_GT(k, 5);
        break;
    }
    host::failModuleAllocationAt(0);
}

}  // namespace
}  // namespace quillet::test
