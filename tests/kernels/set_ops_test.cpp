// Sorted-set operations: safeEq's spacing, the run rules of intersect and
// union (first positions recorded, values read again from a run's last
// element), the unsorted-input errors, and a reference check on random runs.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>

#include "runtime/runtime_checks.h"
#include "kernels/set_ops.h"
#include "support/kernel_harness.h"

namespace quillet::test {
namespace {

// Exercises safeEq, intersect and setUnion. run copies two vectors into runtime arrays through
// runOp, calls the kernel and returns the result as a SetResult; the tests compare that with
// hand-written tables and with referenceOp, a map-based version of the same operations. safeEq
// gets its own table and a comparison with statedSafeEq, which spells out the tolerance step by
// step. The test of unsorted inputs calls runOp inside kernelError to receive the report.
constexpr double NaN = NAN;
constexpr double Inf = INFINITY;

// ia and ib hold 1-based positions. For intersect all three vectors have the same length; for
// union each value of c is credited to one input, so the lengths of ia and ib add up to that of c.
struct SetResult {
    std::vector<double> c;
    std::vector<int32_t> ia, ib;
};

enum class Op { Intersect, Union };

void fill(const CallContext* ctx, DynArray<double>* array, const std::vector<double>& values) {
    resizeColumn(ctx, array, static_cast<int32_t>(values.size()), QUILLET_SITE("input"));
    if (!values.empty()) std::memcpy(array->data, values.data(), values.size() * sizeof(double));
}

// Fills out after the kernel has returned, so a raise leaves it untouched.
void runOp(const CallContext* ctx, Op op, const std::vector<double>& a, const std::vector<double>& b,
           SetResult* out) {
    qrt_heapStackEnter();
    DynArray<double>*av = nullptr, *bv = nullptr, *c = nullptr;
    DynArray<int32_t>*ia = nullptr, *ib = nullptr;
    dynArrayInit(ctx, &av, 1, true);
    dynArrayInit(ctx, &bv, 1, true);
    dynArrayInit(ctx, &c, 1, true);
    dynArrayInit(ctx, &ia, 1, true);
    dynArrayInit(ctx, &ib, 1, true);
    fill(ctx, av, a);
    fill(ctx, bv, b);
    if (op == Op::Intersect) {
        intersect(ctx, av, bv, c, ia, ib);
    } else {
        setUnion(ctx, av, bv, c, ia, ib);
    }
    out->c.assign(c->data.get(), c->data.get() + c->size[0]);
    out->ia.assign(ia->data.get(), ia->data.get() + ia->size[0]);
    out->ib.assign(ib->data.get(), ib->data.get() + ib->size[0]);
    for (auto* slot : {&av, &bv, &c}) dynArrayFree(slot);
    dynArrayFree(&ia);
    dynArrayFree(&ib);
    qrt_heapStackLeave();
}

SetResult run(Op op, const std::vector<double>& a, const std::vector<double>& b) {
    SetResult out;
    runKernel([&](const CallContext* ctx) { runOp(ctx, op, a, b, &out); });
    return out;
}

// Compared with ==, -0 would pass for +0 and a NaN would never match itself.
std::vector<uint64_t> bitsOf(const std::vector<double>& v) {
    std::vector<uint64_t> bits(v.size());
    if (!v.empty()) std::memcpy(bits.data(), v.data(), v.size() * sizeof(double));
    return bits;
}

class SetOpsTest : public LeakCheckedTest {};

TEST(SafeEq, HalfSpacingWithAStrictTest) {
    struct Case {
        double a, b;
        bool equal;
    };
    const double tiny = 4.9406564584124654e-324;
    // With b = 1, half of b is 0.5, whose frexp exponent is 0, so the tolerance is 2^-53. The
    // double just below 1 differs by exactly that, and the strict test rejects it. At zero the
    // tolerance is the smallest subnormal, so tiny against 0 fails in the same way.
    const Case cases[] = {
        {1.0, 1.0, true},
        {0.0, -0.0, true},
        {-0.0, 0.0, true},
        {1e308, 1e308, true},
        {1.0, 1.0 + 0x1p-52, false},
        {1.0 + 0x1p-52, 1.0, false},
        {1.0 - 0x1p-53, 1.0, false},  // half a spacing below a power of two: not strictly within
        {1.0, 1.0 - 0x1p-53, false},
        {1e-320, 1e-320 + tiny, false},
        {tiny, 0.0, false},
        {0.0, tiny, false},
        {tiny, tiny, true},
        {0x1p-1022, 0x1p-1022, true},
        {Inf, Inf, false},
        {-Inf, -Inf, false},
        {NaN, NaN, false},
        {NaN, 1.0, false},
        {1.0, Inf, false},
    };
    for (const Case& c : cases) EXPECT_EQ(safeEq(c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

// The spacing as stated: frexp of |b / 2|, then 2^(e - 53).
bool statedSafeEq(double a, double b) {
    // frexp leaves the exponent unspecified for infinities and NaN, so they have to be turned away
    // first.
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    const double h = std::fabs(b * 0.5);
    double spacing = 4.9406564584124654e-324;
    // At or below the smallest normal number the tolerance stays at the smallest subnormal,
    // 2^-1074. The two rules meet without a jump: just above the limit e is -1021, and 2^(-1021 -
    // 53) is 2^-1074 again.
    if (h > 2.2250738585072014e-308) {
        int e;
        std::frexp(h, &e);
        spacing = std::ldexp(1.0, e - 53);
    }
    return std::fabs(b - a) < spacing;
}

TEST(SafeEq, MatchesTheStatedSpacingOverAllExponents) {
    std::mt19937_64 rng(3);
    for (int i = 0; i < 200000; ++i) {
        // Random bit patterns can give subnormals, infinities and NaN as well as ordinary numbers
        // of any magnitude, where a uniform range of values would hardly leave the top exponents.
        const uint64_t bitsB = rng();
        double b;
        std::memcpy(&b, &bitsB, sizeof b);
        // a: b itself, a few ulps away, or anything.
        double a = b;
        const int pick = i % 4;
        if (pick == 1) a = std::nextafter(b, INFINITY);
        if (pick == 2) a = std::nextafter(std::nextafter(b, 0.0), 0.0);
        if (pick == 3) {
            const uint64_t bitsA = rng();
            std::memcpy(&a, &bitsA, sizeof a);
        }
        // The tolerance is taken from the second argument, so swapping the two can change it; both
        // orders are checked.
        ASSERT_EQ(safeEq(a, b), statedSafeEq(a, b)) << a << " vs " << b;
        ASSERT_EQ(safeEq(b, a), statedSafeEq(b, a)) << b << " vs " << a;
    }
    // These are exponents where the formula changes character: half of b crosses the smallest
    // normal number around 2^-1021, and the tolerance itself goes from subnormal to normal at b =
    // 2^-969, where it is 2^(-969 - 53) = 2^-1022.
    for (double b : {0x1p-1022, 0x1.0000000000001p-1022, 0x1p-1021, 0x1p-970, 0x1p-969, 0x1p-968, 1.0, 0x1p1023}) {
        for (double a : {b, std::nextafter(b, 0.0), std::nextafter(b, INFINITY), -b, 0.0})
            EXPECT_EQ(safeEq(a, b), statedSafeEq(a, b)) << a << " vs " << b;
    }
}

TEST_F(SetOpsTest, TableOfCases) {
    struct Case {
        const char* name;
        Op op;
        std::vector<double> a, b, c;
        std::vector<int32_t> ia, ib;
    };
    // In the first case 2 starts at position 2 of a and 1 of b, giving the first entries of ia and
    // ib. In the third, 1 and 2 are in both inputs and are credited to a, so ib holds just the 4
    // where b's 3 stands.
    const Case cases[] = {
        {"intersect of runs", Op::Intersect, {1, 2, 2, 5}, {2, 2, 3, 5}, {2, 5}, {2, 4}, {1, 4}},
        {"union of runs", Op::Union, {1, 3, 3}, {2, 3, 4}, {1, 2, 3, 4}, {1, 2}, {1, 3}},
        {"union takes shared runs from a", Op::Union, {1, 1, 2}, {1, 2, 2, 3}, {1, 2, 3}, {1, 3}, {4}},
        {"union of empties", Op::Union, {}, {}, {}, {}, {}},
        {"union with empty b", Op::Union, {2, 2, 7}, {}, {2, 7}, {1, 3}, {}},
        {"union with empty a", Op::Union, {}, {4, 4}, {4}, {}, {1}},
        {"intersect with empty a", Op::Intersect, {}, {1, 2}, {}, {}, {}},
        {"intersect with empty b", Op::Intersect, {1, 2}, {}, {}, {}, {}},
        {"intersect of disjoint", Op::Intersect, {1, 3}, {2, 4}, {}, {}, {}},
        {"next double up is distinct", Op::Union, {1}, {1 + 0x1p-52}, {1, 1 + 0x1p-52}, {1}, {1}},
        {"subnormal neighbours are distinct", Op::Intersect, {1e-320}, {1e-320 + 4.9406564584124654e-324}, {}, {}, {}},
        {"signed zeros are one value", Op::Intersect, {-0.0, 0.0}, {0.0}, {-0.0}, {1}, {1}},
        // b's run alone is passed over, so a's run is read again from its last
        // element (+0) while its first position (1) is what is recorded.
        {"value from the last element of a run", Op::Intersect, {-0.0, 0.0}, {-1, 0.0}, {0.0}, {1}, {2}},
        {"leftover run read from its last element", Op::Union, {-0.0, 0.0}, {-1}, {-1, 0.0}, {1}, {1}},
        {"infinities never equal", Op::Union, {Inf}, {Inf}, {Inf, Inf}, {1}, {1}},
        {"infinity runs are single elements", Op::Union, {1, Inf, Inf}, {}, {1, Inf, Inf}, {1, 2, 3}, {}},
        {"intersect never matches infinities", Op::Intersect, {1, Inf}, {Inf}, {}, {}, {}},
        {"NaNs pass the order test and match nothing", Op::Union, {NaN}, {1}, {1, NaN}, {1}, {1}},
    };
    for (const Case& c : cases) {
        const SetResult got = run(c.op, c.a, c.b);
        EXPECT_EQ(bitsOf(got.c), bitsOf(c.c)) << c.name;
        EXPECT_EQ(got.ia, c.ia) << c.name;
        EXPECT_EQ(got.ib, c.ib) << c.name;
    }
}

TEST_F(SetOpsTest, UnsortedInputsRaiseAFirst) {
    struct Case {
        Op op;
        std::vector<double> a, b;
        const char* identifier;
    };
    // The third case has both inputs out of order and reports a; the last shows that b is checked
    // even when a is empty.
    const Case cases[] = {
        {Op::Intersect, {1, 3, 2}, {1}, "Vantor:toolbox:vek_setop_unsortedA"},
        {Op::Intersect, {1}, {3, 2}, "Vantor:toolbox:vek_setop_unsortedB"},
        {Op::Union, {2, 1}, {3, 2}, "Vantor:toolbox:vek_setop_unsortedA"},
        {Op::Union, {}, {0.0, -1}, "Vantor:toolbox:vek_setop_unsortedB"},
    };
    for (const Case& c : cases) {
        const host::ErrorReport report =
            kernelError([&](const CallContext* ctx) { SetResult out; runOp(ctx, c.op, c.a, c.b, &out); });
        EXPECT_EQ(report.identifier, c.identifier);
        EXPECT_TRUE(report.arguments.empty());
    }
    // NaN neighbours never fail the order test.
    EXPECT_EQ(run(Op::Intersect, {1, NaN, 0}, {0, NaN, -1}).c.size(), 0u);
}

// Reference: distinct values and their first positions, by a map.
SetResult referenceOp(Op op, const std::vector<double>& a, const std::vector<double>& b) {
    std::map<double, int32_t> firstA, firstB;
    // Walking backwards lets the earliest position overwrite later ones: for {2, 2} the map ends
    // with 1.
    for (size_t i = a.size(); i-- > 0;) firstA[a[i]] = static_cast<int32_t>(i + 1);
    for (size_t i = b.size(); i-- > 0;) firstB[b[i]] = static_cast<int32_t>(i + 1);
    // The keys come out in ascending order, as c must. NaN does not work as a map key, and equal
    // infinities would merge here though the kernels keep them apart, so this reference needs
    // finite inputs.
    std::map<double, int> all;
    for (double v : a) all[v] = 1;
    for (double v : b) all[v] = 1;
    SetResult out;
    for (const auto& entry : all) {
        const double v = entry.first;
        const bool inA = firstA.count(v) != 0, inB = firstB.count(v) != 0;
        if (op == Op::Intersect && inA && inB) {
            out.c.push_back(v);
            out.ia.push_back(firstA[v]);
            out.ib.push_back(firstB[v]);
        } else if (op == Op::Union && inA) {
            out.c.push_back(v);
            out.ia.push_back(firstA[v]);
        } else if (op == Op::Union) {
            out.c.push_back(v);
            out.ib.push_back(firstB[v]);
        }
    }
    return out;
}

TEST_F(SetOpsTest, MatchesAReferenceOnRandomSortedRuns) {
    std::mt19937 rng(7);
    // Multiples of 0.5 from -span / 2 to span / 2 are exact, and a small span leaves few of them,
    // so runs get long. An integer 0 turns into +0, never -0, which the bit comparison with the
    // map's key relies on.
    auto sortedRuns = [&](int32_t n, int32_t span) {
        std::uniform_int_distribution<int32_t> pick(-span, span);
        std::vector<double> v;
        for (int32_t i = 0; i < n; ++i) v.push_back(pick(rng) * 0.5);
        std::sort(v.begin(), v.end());
        return v;
    };
    for (int trial = 0; trial < 300; ++trial) {
        std::uniform_int_distribution<int32_t> length(0, 40);
        const int32_t span = 1 + trial % 30;
        const std::vector<double> a = sortedRuns(length(rng), span);
        const std::vector<double> b = sortedRuns(length(rng), span);
        for (Op op : {Op::Intersect, Op::Union}) {
            const SetResult got = run(op, a, b);
            const SetResult want = referenceOp(op, a, b);
            ASSERT_EQ(bitsOf(got.c), bitsOf(want.c)) << "trial " << trial;
            ASSERT_EQ(got.ia, want.ia) << "trial " << trial;
            ASSERT_EQ(got.ib, want.ib) << "trial " << trial;
        }
    }
}

}  // namespace
}  // namespace quillet::test
