// Positions of true elements, the element-wise functions, and the errors of
// division by a vector of another length and of log10/sqrt of negatives.
#include <cmath>
#include <memory>
#include <vector>

#include "runtime/message_ids.h"
#include "runtime/runtime_checks.h"
#include "kernels/elementwise.h"
#include "support/kernel_harness.h"

namespace quillet::test {
namespace {

// Runs the element-wise kernels on borrowed inputs and compares their results bit for bit, so that
// NaN, infinities and the sign of zero count. Results go either to a registered array that
// withOutput creates and frees around the body, or to a borrowed array filled with marker values.
// The second form serves calls that must raise: the markers have to survive, which shows that a
// kernel checks all its input before it sizes or writes a result.
constexpr double kNaN = NAN;
constexpr double kInf = INFINITY;

// std::vector<bool> has no data(); masks are spelled as 0/1.
struct Mask {
    // The array points at this object's own storage and length, with ownsData false so that the
    // unique_ptr alone frees the buffer. A Mask must therefore stay where it was built for as long
    // as its array is in use.
    explicit Mask(std::initializer_list<int> bits)
        : storage(new bool[bits.size() + 1]), n(static_cast<int32_t>(bits.size())), array{storage.get(), &n, n, 1, false} {
        int32_t i = 0;
        for (int b : bits) storage[i++] = b != 0;
    }
    // The order of these members matters: array is initialised from storage and from n, and
    // members are initialised in the order they are declared.
    std::unique_ptr<bool[]> storage;
    int32_t n;
    DynArray<bool> array;
};

template <class T>
std::vector<T> contents(const DynArray<T>* a) {
    // Just the first extent is read, so this suits columns. An empty array without a buffer gives
    // an empty vector.
    return std::vector<T>(a->data.get(), a->data.get() + a->size[0]);
}

class ElementwiseTest : public LeakCheckedTest {
protected:
    // Runs `body` with a fresh registered output array.
    template <class T, class Body>
    void withOutput(Body body) {
        runKernel([&](const CallContext* ctx) {
            qrt_heapStackEnter();
            DynArray<T>* out = nullptr;
            dynArrayInit(ctx, &out, 1, true);
            body(ctx, out);
            // This is reached when the body returns. When it raises, the registration made above
            // lets the unwinding free the array.
            dynArrayFree(&out);
            qrt_heapStackLeave();
        });
    }
};

TEST_F(ElementwiseTest, FindGivesAscendingOneBasedPositions) {
    struct Case {
        std::initializer_list<int> mask;
        int32_t limit;  // < 0: find all
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {{}, -1, {}},
        {{0, 0, 0}, -1, {}},
        {{0, 1, 1, 0, 1}, -1, {2, 3, 5}},
        {{1, 1, 1}, -1, {1, 2, 3}},
        {{0, 1, 1, 0, 1}, 2, {2, 3}},
        {{0, 1, 1, 0, 1}, 1, {2}},
        {{0, 1, 1, 0, 1}, 0, {}},
        {{0, 1, 1, 0, 1}, 10, {2, 3, 5}},
    };
    for (const Case& c : cases) {
        Mask mask(c.mask);
        withOutput<int32_t>([&](const CallContext* ctx, DynArray<int32_t>* positions) {
            // The negative limit is a marker of this table and is not passed to findFirst. A limit
            // of 0 is passed on and yields no positions, and 10 yields just the three that exist.
            if (c.limit < 0)
                find(ctx, &mask.array, positions);
            else
                findFirst(ctx, &mask.array, c.limit, positions);
            EXPECT_EQ(contents(positions), c.expected) << "limit " << c.limit;
        });
    }
}

TEST_F(ElementwiseTest, FunctionsOfEachElement) {
    const std::vector<double> x = {-1.5, -0.0, 0.0, 2.0, kNaN, -kInf, kInf, 1e200};
    withOutput<double>([&](const CallContext* ctx, DynArray<double>* y) {
        BorrowedArray<double> in(x);
        absValues(ctx, in.get(), y);
        EXPECT_TRUE(bitsEqual({1.5, 0.0, 0.0, 2.0, kNaN, kInf, kInf, 1e200}, contents(y)));
        // The output of absValues is reused, so old results must be overwritten in full. Squaring
        // 1e200 overflows to infinity, and the square of -0.0 is +0.0.
        square(ctx, in.get(), y);
        EXPECT_TRUE(bitsEqual({2.25, 0.0, 0.0, 4.0, kNaN, kInf, kInf, kInf}, contents(y)));
    });
    BorrowedArray<double> signs(x);
    // Both zeros give +0.0, and NaN stays NaN instead of getting a sign.
    signInPlace(signs.get());
    EXPECT_TRUE(bitsEqual({-1.0, 0.0, 0.0, 1.0, kNaN, -1.0, 1.0, 1.0}, signs.values));
    // exp(710) is about 2.2e308, above the largest double of about 1.8e308, so it becomes
    // infinity.
    BorrowedArray<double> powers({0.0, -kInf, 1.0, kNaN, 710.0});
    expInPlace(powers.get());
    EXPECT_TRUE(bitsEqual({1.0, 0.0, std::exp(1.0), kNaN, kInf}, powers.values));
}

TEST_F(ElementwiseTest, DivisionFollowsIEEEAndRefusesOtherLengthsFirst) {
    BorrowedArray<double> x({1.0, -1.0, 0.0, 6.0, kInf});
    // The zeros give three different outcomes: 1/0 and -1/0 are infinities of opposite sign, and
    // 0/0 is NaN. The -0.0 at the end flips the sign of infinity divided by it.
    BorrowedArray<double> y({0.0, 0.0, 0.0, 3.0, -0.0});
    withOutput<double>([&](const CallContext* ctx, DynArray<double>* z) {
        divide(ctx, x.get(), y.get(), z);
        EXPECT_TRUE(bitsEqual({kInf, -kInf, kNaN, 2.0, -kInf}, contents(z)));
    });

    // The raise comes before the result is sized or written: a borrowed
    // result of another length keeps its length and values.
    BorrowedArray<double> shorter({1.0, 2.0});
    // Length 3 differs from both operands, 5 and 2, so a resize to either would show in n.
    BorrowedArray<double> untouched({7.0, 7.0, 7.0});
    const host::ErrorReport report =
        kernelError([&](const CallContext* ctx) { divide(ctx, x.get(), shorter.get(), untouched.get()); });
    EXPECT_EQ(report.identifier, msg::DimAgree);
    EXPECT_TRUE(report.arguments.empty());
    EXPECT_EQ(untouched.n, 3);
    EXPECT_TRUE(bitsEqual({7.0, 7.0, 7.0}, untouched.values));
}

TEST_F(ElementwiseTest, Log10AndSqrtPassZeroAndNaNAndRefuseNegatives) {
    withOutput<double>([&](const CallContext* ctx, DynArray<double>* y) {
        BorrowedArray<double> x({0.0, -0.0, 1.0, 100.0, kNaN, kInf});
        log10Values(ctx, x.get(), y);
        EXPECT_TRUE(bitsEqual({-kInf, -kInf, 0.0, 2.0, kNaN, kInf}, contents(y)));
        // Negative zero is not below zero, so neither function refuses it: log10 gives minus
        // infinity, and sqrt returns -0.0 with its sign kept.
        EXPECT_TRUE(bitsEqual({-kInf, 3.0, kNaN, 0.0, -0.0, kNaN, 1.5},
                              {log10Checked(ctx, 0.0), log10Checked(ctx, 1000.0), log10Checked(ctx, kNaN),
                               sqrtChecked(ctx, 0.0), sqrtChecked(ctx, -0.0), sqrtChecked(ctx, kNaN),
                               sqrtChecked(ctx, 2.25)}));
    });

    struct Case {
        const char* function;
        std::function<void(const CallContext*)> body;
    };
    // The negative value comes last, so a kernel that checked and wrote in one pass would have
    // replaced two of the markers before it raised.
    BorrowedArray<double> negativeLast({4.0, 1.0, -1e-300});
    BorrowedArray<double> untouched({7.0, 7.0, 7.0});
    const Case cases[] = {
        {"log10", [](const CallContext* ctx) { log10Checked(ctx, -1.0); }},
        {"log10", [](const CallContext* ctx) { log10Checked(ctx, -kInf); }},
        {"sqrt", [](const CallContext* ctx) { sqrtChecked(ctx, -1.0); }},
        {"sqrt", [](const CallContext* ctx) { sqrtChecked(ctx, -1e-300); }},
        {"log10", [&](const CallContext* ctx) { log10Values(ctx, negativeLast.get(), untouched.get()); }},
    };
    for (const Case& c : cases) {
        const host::ErrorReport report = kernelError(c.body);
        EXPECT_EQ(report.identifier, msg::ElFunDomainError);
        ASSERT_EQ(report.arguments.size(), 1u);
        EXPECT_EQ(std::get<std::string>(report.arguments[0]), c.function);
    }
    EXPECT_TRUE(bitsEqual({7.0, 7.0, 7.0}, untouched.values));  // checked before any result
}

// A length of 2147483647 stops the call before the first element is read
// or a result is sized (the fake arrays below have no elements at all).
TEST_F(ElementwiseTest, LargestLoopBoundRaisesBeforeTheFirstIteration) {
    // Only the length is real: data is null and the capacity 0, so reading a single element would
    // crash the test.
    int32_t huge = INT32_MAX;
    const DynArray<double> fake{nullptr, &huge, 0, 1, false};
    const DynArray<bool> fakeMask{nullptr, &huge, 0, 1, false};
    BorrowedArray<double> out({0.0});
    BorrowedArray<int32_t> positions({0});
    // divide gets the same array twice, so that the lengths agree and the loop bound is what stops
    // it. findFirst must raise too, though its limit is just 3.
    const std::function<void(const CallContext*)> bodies[] = {
        [&](const CallContext* ctx) { find(ctx, &fakeMask, positions.get()); },
        [&](const CallContext* ctx) { findFirst(ctx, &fakeMask, 3, positions.get()); },
        [&](const CallContext* ctx) { absValues(ctx, &fake, out.get()); },
        [&](const CallContext* ctx) { square(ctx, &fake, out.get()); },
        [&](const CallContext* ctx) { divide(ctx, &fake, &fake, out.get()); },
        [&](const CallContext* ctx) { log10Values(ctx, &fake, out.get()); },
    };
    for (const auto& body : bodies) expectForLoopOverflow(body);
    EXPECT_EQ(out.n, 1);
}

}  // namespace
}  // namespace quillet::test
