// polaritySelect: (polarity * (a - b) + (a + b)) * 0.5, the value of the
// formula rather than a branch, in its vector and scalar forms.
#include <cmath>
#include <vector>

#include "runtime/message_ids.h"
#include "runtime/runtime_checks.h"
#include "host/host_messages.h"
#include "measure/signal/internal/polaritySelect.h"
#include "support/kernel_harness.h"

namespace quillet::test {
namespace {

constexpr double kNaN = NAN;
constexpr double kInf = INFINITY;

struct Case {
    double polarity, a, b, expected;
};
// Expected values follow the order of rounding, so rewriting the formula can break them. For
// polarity -1 with 2.0 and 3e-17, a - b and a + b both round to 2, giving (-2 + 2) * 0.5 = 0 where
// picking b would give 3e-17. For 0.5 with 0 and 4 it is (0.5 * -4 + 4) * 0.5 = 1.
const Case kCases[] = {
    {1.0, 3.0, 8.0, 3.0},
    {-1.0, 3.0, 8.0, 8.0},
    {0.0, 3.0, 8.0, 5.5},
    {1.0, 1e-20, 1.0, 0.0},               // a + b and a - b round to 1 and -1
    {1.0, 0.1, 0.7, 0.09999999999999998},
    {-1.0, 0.3, 0.1, 0.10000000000000002},
    {-1.0, 2.0, 3e-17, 0.0},
    {-1.0, kInf, 2.0, kNaN},              // -Inf + Inf
    {1.0, kInf, 2.0, kInf},
    {kNaN, 1.0, 2.0, kNaN},
    {1.0, kNaN, 2.0, kNaN},
    {0.5, 0.0, 4.0, 1.0},                 // any polarity enters the formula
};

class PolaritySelectTest : public LeakCheckedTest {
protected:
    // Hands the body a fresh one-dimensional result array inside a kernel call and returns its
    // elements as a plain vector, so the expectations can run after the array is gone.
    template <class Body>
    std::vector<double> run(Body body) {
        std::vector<double> values;
        runKernel([&](const CallContext* ctx) {
            qrt_heapStackEnter();
            DynArray<double>* out = nullptr;
            dynArrayInit(ctx, &out, 1, true);
            body(ctx, out);
            // The copy has to come before dynArrayFree. With a single dimension, size[0] is the
            // element count.
            values.assign(out->data.get(), out->data.get() + out->size[0]);
            dynArrayFree(&out);
            qrt_heapStackLeave();
        });
        return values;
    }
};

TEST_F(PolaritySelectTest, VectorFormBitForBit) {
    std::vector<double> polarity, a, b, expected;
    for (const Case& c : kCases) {
        polarity.push_back(c.polarity);
        a.push_back(c.a);
        b.push_back(c.b);
        expected.push_back(c.expected);
    }
    Borrowed p(polarity), rising(a), falling(b);
    // Comparing bits lets the NaN rows match, which == on doubles would never do.
    EXPECT_TRUE(bitsEqual(expected, run([&](const CallContext* ctx, DynArray<double>* out) {
                              polaritySelect(ctx, p.get(), rising.get(), falling.get(), out);
                          })));
    // Three empty inputs agree in length, so the result is empty and no error is raised.
    Borrowed e1({}), e2({}), e3({});
    EXPECT_TRUE(run([&](const CallContext* ctx, DynArray<double>* out) {
                    polaritySelect(ctx, e1.get(), e2.get(), e3.get(), out);
                }).empty());
}

TEST_F(PolaritySelectTest, ScalarFormAppliesTheSameFormulaToEveryElement) {
    for (const Case& c : kCases) {
        // Two equal polarities against scalar a and b show that the result takes its length from
        // polarity.
        Borrowed p({c.polarity, c.polarity});
        EXPECT_TRUE(bitsEqual({c.expected, c.expected}, run([&](const CallContext* ctx, DynArray<double>* out) {
                                  polaritySelect(ctx, p.get(), c.a, c.b, out);
                              })))
            << c.polarity << " " << c.a << " " << c.b;
    }
    Borrowed empty({});
    EXPECT_TRUE(run([&](const CallContext* ctx, DynArray<double>* out) {
                    polaritySelect(ctx, empty.get(), 1.0, 2.0, out);
                }).empty());
}

TEST_F(PolaritySelectTest, VectorFormRefusesDifferentLengths) {
    struct Lengths {
        int polarity, rising, falling;
    };
    // Each row makes a different input the odd one out, so a check that compares just one pair of
    // lengths would miss a row.
    for (const Lengths& l : {Lengths{2, 2, 3}, Lengths{2, 3, 2}, Lengths{3, 2, 2}}) {
        Borrowed p(std::vector<double>(l.polarity, 1.0));
        Borrowed rising(std::vector<double>(l.rising, 1.0));
        Borrowed falling(std::vector<double>(l.falling, 2.0));
        // Starts with one element, a length no input has, so a resize to 2 or 3 before the error
        // would show in n.
        Borrowed untouched({7.0});
        const host::ErrorReport report = kernelError([&](const CallContext* ctx) {
            polaritySelect(ctx, p.get(), rising.get(), falling.get(), untouched.get());
        });
        EXPECT_EQ(report.identifier, host::id::SizeMismatch);
        EXPECT_EQ(untouched.n, 1);
    }
}

// A length of 2147483647 stops the call before any element is read.
TEST_F(PolaritySelectTest, LargestLoopBoundRaisesBeforeTheFirstIteration) {
    int32_t huge = INT32_MAX;
    // One descriptor serves as every array input, so the lengths agree and the size check cannot
    // be what raises. Its data pointer is null, so there is no element to read, and its size
    // points at the local huge.
    DynArray<double> fake{nullptr, &huge, 0, 1, false};
    Borrowed out({0.0});
    const std::function<void(const CallContext*)> bodies[] = {
        [&](const CallContext* ctx) { polaritySelect(ctx, &fake, &fake, &fake, out.get()); },
        [&](const CallContext* ctx) { polaritySelect(ctx, &fake, 1.0, 2.0, out.get()); },
    };
    for (const auto& body : bodies) expectForLoopOverflow(body);
    // Still one element after both forms, so neither resized the result to the huge length.
    EXPECT_EQ(out.n, 1);
}

// values may be one of the inputs: a 1 x n one is refused before any
// element is read (its resize would set only the first extent).
TEST_F(PolaritySelectTest, ARowInputAsTheResultIsRefused) {
    const host::ErrorReport report = kernelError([](const CallContext* ctx) {
        qrt_heapStackEnter();
        DynArray<double>* row = nullptr;
        // Two dimensions are needed for the 1 x 3 shape, whose first extent is 1 although it holds
        // three elements.
        dynArrayInit(ctx, &row, 2, true);
        resizeMatrix(ctx, row, 1, 3, QUILLET_SITE("row"));
        // The same array in every role rules out a length mismatch, leaving the shape as the
        // reason for refusal. The call is expected to raise, so no free or leave follows it.
        polaritySelect(ctx, row, row, row, row);
    });
    EXPECT_EQ(report.identifier, msg::AssertionFailed);
}

}  // namespace
}  // namespace quillet::test
