// linterp: x1 + ((x2 - x1) * (y - y1)) / (y2 - y1), one rounded operation at
// a time; IEEE arithmetic decides zero denominators, NaN and infinities.
#include <cmath>
#include <vector>

#include "runtime/runtime_checks.h"
#include "runtime/message_ids.h"
#include "host/host_messages.h"
#include "measure/signal/internal/linterp.h"
#include "support/kernel_harness.h"

namespace quillet::test {
namespace {

constexpr double kNaN = NAN;
constexpr double kInf = INFINITY;

class LinterpTest : public LeakCheckedTest {};

TEST_F(LinterpTest, EachElementBitForBit) {
    struct Case {
        double x1, x2, y1, y2, y, expected;
    };
    const Case cases[] = {
        {0.0, 1.0, 0.0, 2.0, 1.0, 0.5},
        {3.7, 9.1, 2.2, 5.5, 2.2, 3.7},  // y = y1 gives x1 exactly
        // Multiplication before division: slope times distance would give
        // -1.7666666666666664.
        {0.1, 0.9, -0.5, -0.8, 0.2, -1.7666666666666662},
        {0.0, 1.0, 2.0, 2.0, 3.0, kInf},   // flat segment, level above
        {0.0, 1.0, 2.0, 2.0, 1.0, -kInf},  // flat segment, level below
        {1.0, 0.0, 2.0, 2.0, 3.0, -kInf},  // sign of (x2 - x1) * (y - y1)
        {0.0, 1.0, 2.0, 2.0, 2.0, kNaN},   // 0 / 0
        {5.0, 5.0, 2.0, 2.0, 3.0, kNaN},   // 0 / 0
        {5.0, 5.0, 1.0, 2.0, 7.5, 5.0},    // equal abscissae
        {kNaN, 1.0, 0.0, 2.0, 1.0, kNaN},
        {0.0, kNaN, 0.0, 2.0, 1.0, kNaN},
        {0.0, 1.0, kNaN, 2.0, 1.0, kNaN},
        {0.0, 1.0, 0.0, kNaN, 1.0, kNaN},
        {0.0, 1.0, 0.0, 2.0, kNaN, kNaN},
        {0.0, 1.0, 0.0, kInf, 1.0, 0.0},
        {0.0, kInf, 0.0, 2.0, 1.0, kInf},
    };
    std::vector<double> x1, x2, y1, y2, y, expected;
    for (const Case& c : cases) {
        x1.push_back(c.x1);
        x2.push_back(c.x2);
        y1.push_back(c.y1);
        y2.push_back(c.y2);
        y.push_back(c.y);
        expected.push_back(c.expected);
    }
    Borrowed a1(x1), a2(x2), b1(y1), b2(y2), level(y);
    runKernel([&](const CallContext* ctx) {
        qrt_heapStackEnter();
        DynArray<double>* x = nullptr;
        dynArrayInit(ctx, &x, 1, true);
        linterp(ctx, a1.get(), a2.get(), b1.get(), b2.get(), level.get(), x);
        EXPECT_TRUE(bitsEqual(expected, std::vector<double>(x->data.get(), x->data.get() + x->size[0])));
        // The result may take the place of an input.
        linterp(ctx, a1.get(), a2.get(), b1.get(), b2.get(), level.get(), level.get());
        EXPECT_TRUE(bitsEqual(expected, level.values));
        dynArrayFree(&x);
        qrt_heapStackLeave();
    });
}

TEST_F(LinterpTest, EmptyInputsGiveAnEmptyResult) {
    Borrowed e1({}), e2({}), e3({}), e4({}), e5({});
    runKernel([&](const CallContext* ctx) {
        qrt_heapStackEnter();
        DynArray<double>* x = nullptr;
        dynArrayInit(ctx, &x, 1, true);
        resizeColumn(ctx, x, 3, QUILLET_SITE("x"));
        linterp(ctx, e1.get(), e2.get(), e3.get(), e4.get(), e5.get(), x);
        EXPECT_EQ(x->size[0], 0);
        dynArrayFree(&x);
        qrt_heapStackLeave();
    });
}

TEST_F(LinterpTest, InputsOfDifferentLengthsFailTheSizeCheck) {
    // One input at a time is a different length; the result is never sized.
    for (int odd = 0; odd < 5; ++odd) {
        Borrowed v0({1, 2}), v1({1, 2}), v2({1, 2}), v3({1, 2}), v4({1, 2});
        Borrowed shorter({1});
        Borrowed* args[5] = {&v0, &v1, &v2, &v3, &v4};
        args[odd] = &shorter;
        Borrowed untouched({7.0, 7.0, 7.0});
        const host::ErrorReport report = kernelError([&](const CallContext* ctx) {
            linterp(ctx, args[0]->get(), args[1]->get(), args[2]->get(), args[3]->get(), args[4]->get(),
                    untouched.get());
        });
        EXPECT_EQ(report.identifier, host::id::SizeMismatch) << "input " << odd;
        EXPECT_EQ(untouched.n, 3);
    }
}

// A length of 2147483647 stops the call before any element is read.
TEST_F(LinterpTest, LargestLoopBoundRaisesBeforeTheFirstIteration) {
    int32_t huge = INT32_MAX;
    DynArray<double> fake{nullptr, &huge, 0, 1, false};
    Borrowed out({0.0});
    expectForLoopOverflow(
        [&](const CallContext* ctx) { linterp(ctx, &fake, &fake, &fake, &fake, &fake, out.get()); });
    EXPECT_EQ(out.n, 1);
}

// The result may be one of the inputs. A 1-D one is overwritten with the
// same values an out-of-place call gives; a 1 x n one is refused before any
// element is read (its resize would set only the first extent).
TEST_F(LinterpTest, WritesIntoOneOfItsInputs) {
    runKernel([](const CallContext* ctx) {
        qrt_heapStackEnter();
        DynArray<double>* inPlace = nullptr;
        dynArrayInit(ctx, &inPlace, 1, true);
        resizeColumn(ctx, inPlace, 2, QUILLET_SITE("inPlace"));
        inPlace->data[0] = 1.0;
        inPlace->data[1] = 3.0;
        Borrowed x1({0.0, 0.0}), x2({1.0, 1.0}), y1({0.0, 0.0}), y2({4.0, 4.0});
        linterp(ctx, x1.get(), x2.get(), y1.get(), y2.get(), inPlace, inPlace);
        EXPECT_TRUE(bitsEqual({0.25, 0.75}, std::vector<double>(inPlace->data.get(), inPlace->data.get() + 2)));
        dynArrayFree(&inPlace);
        qrt_heapStackLeave();
    });
    const host::ErrorReport report = kernelError([](const CallContext* ctx) {
        qrt_heapStackEnter();
        DynArray<double>* row = nullptr;
        dynArrayInit(ctx, &row, 2, true);
        resizeMatrix(ctx, row, 1, 3, QUILLET_SITE("row"));
        linterp(ctx, row, row, row, row, row, row);
    });
    EXPECT_EQ(report.identifier, msg::AssertionFailed);
}

}  // namespace
}  // namespace quillet::test
