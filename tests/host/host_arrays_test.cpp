// Host arrays and the host allocator as the module sees them.
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "host/address_sanitizer.h"
#include "host/host_messages.h"
#include "support/kernel_harness.h"

namespace quillet::test {
namespace {

class HostArraysTest : public LeakCheckedTest {};

TEST_F(HostArraysTest, ProtectedArraysAreWritableCopies) {
    ArrayPtr original = row({1.0, 2.0});
    runKernel([&](const CallContext*) {
        HostArray* copy = qrt_protectArray(original.get());
        auto* data = static_cast<double*>(qrt_arrayData(copy));
        EXPECT_NE(data, host::doubleData(original.get()));
        data[0] = 42.0;
    });
    EXPECT_TRUE(bitsEqual({1.0, 2.0}, host::doubleValues(original.get())));
}

TEST_F(HostArraysTest, ResultBuffersNoArrayAdoptedAreReclaimed) {
    const auto report = kernelError([](const CallContext* ctx) {
        for (int i = 0; i < 3; ++i) ASSERT_NE(qrt_outputMalloc(64), nullptr);
        HostArray* adopted = qrt_createNumericArray(2, std::vector<int32_t>{0, 0}.data(), QRT_CLASS_DOUBLE, false);
        qrt_setArrayData(adopted, qrt_outputMalloc(8));
        qrt_raiseAllocationError(ctx, nullptr);
    });
    EXPECT_EQ(report.identifier, "QHOST:memory:outOfMemory");
}

TEST_F(HostArraysTest, LeftoverTemporaryReferencesAreDropped) {
    ArrayPtr input = col({1.0});
    kernelError([&](const CallContext* ctx) {
        qrt_aliasArray(input.get());
        qrt_raiseDivisionByZero(ctx, nullptr);
    });
    runKernel([&](const CallContext*) { qrt_aliasArray(input.get()); });
}

// The call drops its own reference to an array it destroys: the end of the
// call does not release it a second time.
TEST_F(HostArraysTest, AnArrayDestroyedInTheCallThatCreatedItIsReleasedOnce) {
    const int32_t dims[2] = {1, 1};
    runKernel([&](const CallContext*) {
        HostArray* scratch = qrt_createNumericArray(2, dims, QRT_CLASS_DOUBLE, false);
        HostArray* aliased = qrt_aliasArray(qrt_createDoubleScalar(2.0));
        qrt_destroyArray(aliased);  // the alias
        qrt_destroyArray(aliased);  // the call's reference
        qrt_destroyArray(scratch);
    });
    // a later call's arrays are unaffected
    runKernel([&](const CallContext*) { qrt_createNumericArray(2, dims, QRT_CLASS_DOUBLE, false); });
}

// An element count past 32 bits is the host's size error before anything
// is allocated or read; the borrowed elements here are far fewer than the
// extents claim, so a copy would read past them.
TEST_F(HostArraysTest, ProtectingAnArrayOfMoreThan2To31ElementsIsASizeError) {
    const double few[4] = {1.0, 2.0, 3.0, 4.0};
    const ArrayPtr huge = host::borrowDoubleMatrix(2, 1073741825, few);
    const auto report = kernelError([&](const CallContext*) { qrt_protectArray(huge.get()); });
    EXPECT_EQ(report.identifier, host::id::SizeOverflow);
    EXPECT_EQ(report.arguments, (std::vector<host::MessageValue>{std::string("2"), std::string("1073741825")}));
    struct Case {
        const char* entry;
        size_t index;
    };
    for (const Case& c : {Case{"HarmonicDistortion", 1}, Case{"ImodDistortion", 1}, Case{"BilevelMetrics", 3}}) {
        std::vector<ArrayPtr> args = argsFor(c.entry);
        args[c.index] = host::borrowDoubleMatrix(2, 1073741825, few);
        EXPECT_EQ(callError(c.entry, args, 1).identifier, host::id::SizeOverflow) << c.entry;
    }
}

// A lent char array reads the caller's characters in place, takes no block
// of the host allocator, and is released without touching them.
TEST_F(HostArraysTest, ABorrowedCharArrayReadsTheCallersCharactersInPlace) {
    const std::string text = "SortStr";
    const int64_t liveBlocks = host::allocationStats().liveBlocks;
    {
        const ArrayPtr lent = host::borrowCharMatrix(1, 7, text);
        EXPECT_EQ(qrt_arrayData(lent.get()), static_cast<const void*>(text.data()));
        EXPECT_EQ(host::charText(lent.get()), text);
        EXPECT_EQ(host::allocationStats().liveBlocks, liveBlocks);
        runKernel([&](const CallContext*) {
            HostArray* copy = qrt_protectArray(lent.get());
            EXPECT_NE(qrt_arrayData(copy), qrt_arrayData(lent.get()));
            EXPECT_EQ(host::charText(copy), text);
        });
    }
    EXPECT_EQ(text, "SortStr");
    EXPECT_THROW(host::borrowCharMatrix(2, 3, text), std::invalid_argument);
    EXPECT_EQ(host::allocationStats().liveBlocks, liveBlocks);
}

// Whatever a call throws, it ends: the next call runs.
TEST_F(HostArraysTest, ACallThatThrowsSomethingElseThanARaiseEnds) {
    const std::function<void()> throws[] = {
        [] { throw 42; },
        [] { throw std::runtime_error("plain"); },
    };
    for (const auto& thrower : throws) {
        try {
            runKernel([&](const CallContext*) {
                qrt_createDoubleScalar(1.0);
                thrower();
            });
            ADD_FAILURE() << "the call returned";
        } catch (const host::CallError& error) {
            EXPECT_EQ(error.report().identifier, host::id::InternalError);
        }
        runKernel([](const CallContext*) { qrt_createDoubleScalar(1.0); });
    }
}

TEST(HostAllocator, CountsBytesAndTheirHighWaterMark) {
    const host::AllocationStats start = host::allocationStats();
    host::resetPeak();
    void* a = qrt_hostMalloc(1000);
    void* b = qrt_hostCalloc(10, 8);
    host::AllocationStats during = host::allocationStats();
    EXPECT_EQ(during.liveBytes - start.liveBytes, 1080);
    EXPECT_EQ(during.liveBlocks - start.liveBlocks, 2);
    qrt_hostFree(a);
    qrt_hostFree(b);
    const host::AllocationStats end = host::allocationStats();
    EXPECT_EQ(end.liveBytes, start.liveBytes);
    EXPECT_EQ(end.peakBytes - start.liveBytes, 1080);
    EXPECT_EQ(end.allocations - start.allocations, 2);
}

// Blocks of more than 4 MiB are mapped on their own in large pages; sizes
// around that line and around a 2 MiB page, each written to its last byte.
TEST(HostAllocator, AFreedLargeBlockComesBackClearedForItsSize) {
    const size_t mib = size_t{1} << 20;
    for (size_t bytes : {mib, 4 * mib - 17, 4 * mib - 16, 4 * mib, 4 * mib + 1, 6 * mib + 3, 257 * mib}) {
        auto* first = static_cast<unsigned char*>(qrt_hostCalloc(bytes, 1));
        ASSERT_NE(first, nullptr) << bytes;
        EXPECT_EQ(std::count(first, first + bytes, 0), static_cast<std::ptrdiff_t>(bytes)) << bytes;
        std::memset(first, 0xAB, bytes);
        qrt_hostFree(first);
        auto* again = static_cast<unsigned char*>(qrt_hostCalloc(bytes, 1));
        ASSERT_NE(again, nullptr) << bytes;
        if (bytes <= 1024 * mib) {  // kept
            EXPECT_EQ(again, first) << bytes;
        }
        EXPECT_EQ(std::count(again, again + bytes, 0), static_cast<std::ptrdiff_t>(bytes)) << bytes;
        std::memset(again, 0xCD, bytes);
        qrt_hostFree(again);
        host::releaseKeptBlocks();
        EXPECT_EQ(host::allocationStats().keptBytes, 0);
    }
}

// Small blocks are kept by size class of 16 bytes (none in the address
// sanitizer build, which must see every use after a free).
TEST(HostAllocator, AFreedSmallBlockComesBackClearedForItsSizeClass) {
    auto* first = static_cast<unsigned char*>(qrt_hostCalloc(3, 8));
    ASSERT_NE(first, nullptr);
    std::memset(first, 0xAB, 24);
    qrt_hostFree(first);
    const int64_t liveBlocks = host::allocationStats().liveBlocks;
    auto* again = static_cast<unsigned char*>(qrt_hostCalloc(20, 1));
    ASSERT_NE(again, nullptr);
#if !QUILLET_ADDRESS_SANITIZER
    EXPECT_EQ(again, first);
#endif
    EXPECT_EQ(std::count(again, again + 20, 0), 20);
    EXPECT_EQ(host::allocationStats().liveBlocks, liveBlocks + 1);
    qrt_hostFree(again);
    auto* larger = qrt_hostMalloc(40);  // another class
    EXPECT_NE(larger, static_cast<void*>(again));
    qrt_hostFree(larger);
}

// A call holds some 80 blocks of 16 doubles at once: all of them, freed,
// come back to the next call from the thread's spares, the newest first
// (warm in the cache), cleared.
TEST(HostAllocator, ACallsWorthOfSmallBlocksOfOneClassComesBackNewestFirst) {
    constexpr size_t kBlocks = 100;
    constexpr size_t kBytes = 16 * sizeof(double);
    std::vector<void*> first;
    for (size_t k = 0; k < kBlocks; ++k) {
        first.push_back(qrt_hostMalloc(kBytes));
        ASSERT_NE(first.back(), nullptr);
        std::memset(first.back(), 0xAB, kBytes);
    }
    for (void* block : first) qrt_hostFree(block);
    std::vector<void*> again;
    for (size_t k = 0; k < kBlocks; ++k) {
        again.push_back(qrt_hostCalloc(16, sizeof(double)));
        ASSERT_NE(again.back(), nullptr);
        const auto* bytes = static_cast<const unsigned char*>(again.back());
        EXPECT_EQ(std::count(bytes, bytes + kBytes, 0), static_cast<std::ptrdiff_t>(kBytes));
    }
#if !QUILLET_ADDRESS_SANITIZER
    EXPECT_EQ(again, std::vector<void*>(first.rbegin(), first.rend()));
#endif
    for (void* block : again) qrt_hostFree(block);
}

TEST(HostAllocator, KeepsAtMost128BlocksAndOneGibibyte) {
    host::releaseKeptBlocks();
    const int64_t mib = int64_t{1} << 20;
    struct Case {
        int64_t blockBytes;
        int count;
        int64_t keptBytes;
    };
    const Case cases[] = {
        {mib, 150, 128 * mib},         // the 128 newest
        {256 * mib, 5, 1024 * mib},    // four fit under the total
        {1024 * mib + 1, 1, 0},        // too large to keep
        {128 * 1024 - 1, 1, 0},        // too small to keep
    };
    const int64_t liveBefore = host::allocationStats().liveBlocks;
    for (const Case& c : cases) {
        std::vector<void*> blocks;
        for (int i = 0; i < c.count; ++i) blocks.push_back(qrt_hostMalloc(static_cast<size_t>(c.blockBytes)));
        for (void* block : blocks) qrt_hostFree(block);
        EXPECT_EQ(host::allocationStats().keptBytes, c.keptBytes) << c.blockBytes;
        EXPECT_EQ(host::allocationStats().liveBlocks, liveBefore) << c.blockBytes;
        host::releaseKeptBlocks();
    }
}

TEST(HostAllocator, SizesThatOverflowWithTheBlockHeaderAreRefused) {
    EXPECT_EQ(qrt_hostMalloc(SIZE_MAX - 8), nullptr);
#if !QUILLET_ADDRESS_SANITIZER  // whose malloc stops the program on such a size
    EXPECT_EQ(qrt_hostMalloc(SIZE_MAX - 100), nullptr);  // would wrap when rounded to pages
#endif
    EXPECT_EQ(qrt_hostCalloc(1, SIZE_MAX - 8), nullptr);
    EXPECT_EQ(qrt_hostCalloc(SIZE_MAX / 2, 4), nullptr);
}

TEST(HostAllocator, TheKthModuleAllocationFails) {
    host::failModuleAllocationAt(2);
    void* first = qrt_hostMalloc(8);
    void* second = qrt_hostCalloc(1, 8);
    void* third = qrt_hostMalloc(8);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    EXPECT_TRUE(host::injectedFailureFired());
    qrt_hostFree(first);
    qrt_hostFree(third);
    EXPECT_EQ(qrt_hostCalloc(SIZE_MAX / 4, 8), nullptr);  // overflowing product
}

// A taken block leaves the array (0x0, released as usual) and the counters;
// given back from another thread, it serves the next block of its size.
TEST_F(HostArraysTest, ATakenBlockIsTheCallersAndComesBackForReuse) {
    host::releaseKeptBlocks();
    const int32_t rows = 40000;  // 320 kB: a size the host keeps
    ArrayPtr array = host::newDoubleMatrix(rows, 1);
    host::doubleData(array.get())[rows - 1] = 2.5;
    const host::AllocationStats before = host::allocationStats();
    double* taken = host::takeDoubleData(array.get());
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken[rows - 1], 2.5);
    EXPECT_EQ(host::arrayDims(array.get()), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(host::doubleData(array.get()), nullptr);
    EXPECT_EQ(host::allocationStats().liveBlocks, before.liveBlocks - 1);
    EXPECT_EQ(host::allocationStats().liveBytes, before.liveBytes - int64_t{rows} * 8);
    array.reset();
    std::thread([taken] { host::returnTakenBlock(taken); }).join();
    ArrayPtr next = host::newDoubleMatrix(rows, 1);
    EXPECT_EQ(host::doubleData(next.get()), taken);
    EXPECT_EQ(host::doubleData(next.get())[rows - 1], 0.0);
    EXPECT_EQ(host::takeDoubleData(host::newDoubleMatrix(0, 3).get()), nullptr);
}

// The peak properties' results and scratch: a block given back is the next
// one of its size, with no fresh pages, and is not counted while taken.
TEST_F(HostArraysTest, ATakenNewBlockIsUncountedAndComesBackForReuse) {
    host::releaseKeptBlocks();
    const std::size_t bytes = std::size_t{320} << 10;  // a size the host keeps
    const host::AllocationStats before = host::allocationStats();
    void* taken = host::takeBlock(bytes);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(host::allocationStats().liveBlocks, before.liveBlocks);
    EXPECT_EQ(host::allocationStats().liveBytes, before.liveBytes);
    std::thread([taken] { host::returnTakenBlock(taken); }).join();
    void* again = host::takeBlock(bytes);
    EXPECT_EQ(again, taken);
    host::returnTakenBlock(again);
}

TEST_F(HostArraysTest, OnlyARealDoubleArrayOwnedAloneGivesUpItsBlock) {
    const std::vector<double> lent{1.0, 2.0};
    ArrayPtr borrowed = host::borrowDoubleMatrix(2, 1, lent.data());
    ArrayPtr shared = col({1.0});
    ArrayPtr complex = host::newComplexMatrix(1, 1);
    ArrayPtr flags = host::newLogicalMatrix(1, 1);
    runKernel([&](const CallContext*) {
        qrt_aliasArray(shared.get());
        EXPECT_FALSE(host::ownedAlone(shared.get()));
        EXPECT_THROW(host::takeDoubleData(shared.get()), std::invalid_argument);
    });
    for (HostArray* array : {borrowed.get(), complex.get(), flags.get()}) {
        EXPECT_FALSE(host::ownedAlone(array));
        EXPECT_THROW(host::takeDoubleData(array), std::invalid_argument);
    }
    EXPECT_EQ(host::doubleData(borrowed.get()), lent.data());
    EXPECT_TRUE(host::ownedAlone(col({1.0}).get()));
}

// Blocks given back while no allocation takes them wait for the next one;
// more than the host holds waiting go straight back to the system.
TEST_F(HostArraysTest, ManyTakenBlocksGivenBackAtOnceAreAllFreed) {
    std::vector<double*> taken;
    for (int i = 0; i < 40; ++i) {
        ArrayPtr array = host::newDoubleMatrix(1 + i % 3 * 20000, 1);
        taken.push_back(host::takeDoubleData(array.get()));
    }
    for (double* block : taken) host::returnTakenBlock(block);
    host::releaseKeptBlocks();
    EXPECT_EQ(host::allocationStats().keptBytes, 0);
}

}  // namespace
}  // namespace quillet::test
