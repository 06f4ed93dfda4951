// The long loops poll the host's interrupt flag block by block: a request
// ends them with the host's interruption error; the blocks cover the range
// in order.
#include <vector>

#include "runtime/interrupt_poll.h"
#include "kernels/median.h"
#include "kernels/reductions.h"
#include "kernels/sort.h"
#include "support/kernel_harness.h"

namespace quillet::test {
namespace {

// Checks the block-wise polling from two sides: forEachBlock has to split a range without gaps,
// and the kernels built for long input have to notice a request made during their call. Each
// kernel runs twice, first with a request pending and then without one, so that both the early end
// and the undisturbed run are covered.
class InterruptPollTest : public LeakCheckedTest {};

TEST_F(InterruptPollTest, BlocksCoverTheRangeInOrder) {
    // The lengths sit around the block edges: no block at all, a single element, exactly one
    // block, a second block of one element, and a last block that is 7 short.
    for (const int32_t last : {0, 1, PollBlock, PollBlock + 1, 3 * PollBlock - 7}) {
        std::vector<std::pair<int32_t, int32_t>> blocks;
        runKernel([&](const CallContext* ctx) {
            forEachBlock(ctx, 0, last, [&](int32_t s, int32_t e) { blocks.emplace_back(s, e); });
        });
        int32_t next = 0;
        for (const auto& [s, e] : blocks) {
            EXPECT_EQ(s, next);
            EXPECT_GT(e, s);
            EXPECT_LE(e - s, PollBlock);
            next = e;
        }
        EXPECT_EQ(next, last);
        // This is the quotient rounded up: PollBlock + 1 elements give 2 * PollBlock / PollBlock,
        // which is 2 blocks.
        EXPECT_EQ(blocks.size(), static_cast<size_t>((last + PollBlock - 1) / PollBlock));
    }
}

TEST_F(InterruptPollTest, ARequestEndsEachLongLoop) {
    std::vector<double> values(3 * static_cast<size_t>(PollBlock));
    // The values repeat with period 1000 and are out of order, so sorting and selection have real
    // work and meet ties.
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>((i * 7919) % 1000);
    Borrowed x(values);
    const std::vector<std::function<void(const CallContext*)>> loops = {
        [&](const CallContext* ctx) { maxWithPosition(ctx, x.get()); },
        [&](const CallContext* ctx) { minWithPosition(ctx, x.get()); },
        [&](const CallContext* ctx) { vmedian(ctx, x.get()); },
        [&](const CallContext* ctx) {
            qrt_heapStackEnter();
            DynArray<double>* d = nullptr;
            dynArrayInit(ctx, &d, 1, true);
            diff(ctx, x.get(), d);
            // An interrupted diff does not return to this line; the registered array is then freed
            // by the unwinding.
            dynArrayFree(&d);
            qrt_heapStackLeave();
        },
        [&](const CallContext* ctx) {
            qrt_heapStackEnter();
            DynArray<double>* copy = nullptr;
            DynArray<int32_t>* idx = nullptr;
            dynArrayInit(ctx, &copy, 1, true);
            dynArrayInit(ctx, &idx, 1, true);
            resizeColumn(ctx, copy, x.n, QUILLET_SITE("copy"));
            // sort works in place, so it gets a copy, and the shared input stays unsorted for the
            // second run.
            std::copy(values.begin(), values.end(), copy->data.get());
            sort(ctx, copy, SortDirection::Descend, idx);
            dynArrayFree(&idx);
            dynArrayFree(&copy);
            qrt_heapStackLeave();
        },
    };
    for (size_t k = 0; k < loops.size(); ++k) {
        const host::ErrorReport report = kernelError([&](const CallContext* ctx) {
            // The request is made once the call is under way, because an earlier one would not
            // stop it.
            host::requestInterrupt();
            loops[k](ctx);
        });
        EXPECT_EQ(report.identifier, "QHOST:runtime:interrupted") << "loop " << k;
        // This also shows that the request was used up by the interrupted call and does not carry
        // over.
        runKernel(loops[k]);  // without a request it runs to its end
    }
}

}  // namespace
}  // namespace quillet::test
