// Stable sort with positions: NaN placement, stability of ties (-0 and +0
// among them) across the groups, the blocks of 256 and the merges behind
// them, checked bit for bit against an insertion sort, in every form of the
// sort that this build and processor can run.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runtime/runtime_checks.h"
#include "kernels/sort.h"
#include "support/kernel_harness.h"

namespace quillet::test {
namespace {

constexpr double NaN = NAN;

struct Sorted {
    std::vector<double> values;
    std::vector<int32_t> idx;
};

Sorted runSort(const std::vector<double>& x, SortDirection direction) {
    Sorted out;
    runKernel([&](const CallContext* ctx) {
        qrt_heapStackEnter();
        DynArray<double>* v = nullptr;
        DynArray<int32_t>* idx = nullptr;
        dynArrayInit(ctx, &v, 1, true);
        dynArrayInit(ctx, &idx, 1, true);
        resizeColumn(ctx, v, static_cast<int32_t>(x.size()), QUILLET_SITE("x"));
        if (!x.empty()) std::memcpy(v->data, x.data(), x.size() * sizeof(double));
        sort(ctx, v, direction, idx);
        out.values.assign(v->data.get(), v->data.get() + v->size[0]);
        out.idx.assign(idx->data.get(), idx->data.get() + idx->size[0]);
        dynArrayFree(&idx);
        dynArrayFree(&v);
        qrt_heapStackLeave();
    });
    return out;
}

// The obvious stable sort: insert each element after every element that does
// not belong strictly after it. Long vectors go to the standard library's
// stable sort with the same order.
Sorted referenceSort(const std::vector<double>& x, SortDirection direction) {
    auto strictlyBefore = [&](double a, double b) {
        if (direction == SortDirection::Ascend) return std::isnan(b) ? !std::isnan(a) : a < b;
        return std::isnan(a) ? !std::isnan(b) : a > b;
    };
    Sorted out;
    if (x.size() > 5000) {
        std::vector<int32_t> order(x.size());
        for (size_t k = 0; k < x.size(); ++k) order[k] = static_cast<int32_t>(k + 1);
        std::stable_sort(order.begin(), order.end(),
                         [&](int32_t a, int32_t b) { return strictlyBefore(x[a - 1], x[b - 1]); });
        for (int32_t k : order) out.values.push_back(x[k - 1]);
        out.idx = order;
        return out;
    }
    for (size_t k = 0; k < x.size(); ++k) {
        size_t at = out.values.size();
        while (at > 0 && strictlyBefore(x[k], out.values[at - 1])) --at;
        out.values.insert(out.values.begin() + static_cast<std::ptrdiff_t>(at), x[k]);
        out.idx.insert(out.idx.begin() + static_cast<std::ptrdiff_t>(at), static_cast<int32_t>(k + 1));
    }
    return out;
}

// Bit patterns, so that -0 against +0 and NaN payloads count.
std::vector<uint64_t> bitsOf(const std::vector<double>& v) {
    std::vector<uint64_t> bits(v.size());
    if (!v.empty()) std::memcpy(bits.data(), v.data(), v.size() * sizeof(double));
    return bits;
}

std::vector<int32_t> range(int32_t from, int32_t to, int32_t step) {
    std::vector<int32_t> r;
    for (int32_t i = from; step > 0 ? i <= to : i >= to; i += step) r.push_back(i);
    return r;
}

// Each test runs once in each form of the sort that can run here.
class SortTest : public LeakCheckedTest, public ::testing::WithParamInterface<SortForms> {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        selectSortForms(GetParam());
    }
    void TearDown() override {
        selectSortForms(defaultSortForms());
        LeakCheckedTest::TearDown();
    }
};

std::vector<SortForms> availableForms() {
    std::vector<SortForms> forms;
    for (SortForms f : {SortForms::AssemblyAvx2, SortForms::Assembly, SortForms::Portable})
        if (sortFormsAvailable(f)) forms.push_back(f);
    return forms;
}

std::string formsName(const ::testing::TestParamInfo<SortForms>& info) {
    switch (info.param) {
        case SortForms::AssemblyAvx2: return "AssemblyAvx2";
        case SortForms::Assembly: return "Assembly";
        case SortForms::Portable: return "Portable";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Forms, SortTest, ::testing::ValuesIn(availableForms()), formsName);

TEST(SortFormsTest, EveryFormThisBuildHasCanBeSelected) {
    // x86-64 builds other than the sanitizer build have the assembly merges;
    // AVX2 depends on the processor. The default is the first available.
#if defined(__x86_64__) && !defined(QUILLET_PORTABLE)
    EXPECT_TRUE(sortFormsAvailable(SortForms::Assembly));
#else
    EXPECT_FALSE(sortFormsAvailable(SortForms::Assembly));
    EXPECT_FALSE(sortFormsAvailable(SortForms::AssemblyAvx2));
#endif
    EXPECT_TRUE(sortFormsAvailable(SortForms::Portable));
    EXPECT_EQ(defaultSortForms(), availableForms().front());
    EXPECT_EQ(selectedSortForms(), defaultSortForms());
    for (SortForms f : availableForms()) {
        selectSortForms(f);
        EXPECT_EQ(selectedSortForms(), f);
    }
    selectSortForms(defaultSortForms());
}

TEST_P(SortTest, TableOfCases) {
    struct Case {
        const char* name;
        std::vector<double> x;
        SortDirection direction;
        std::vector<double> values;
        std::vector<int32_t> idx;
    };
    const auto up = SortDirection::Ascend;
    const auto down = SortDirection::Descend;
    const Case cases[] = {
        {"NaNs last", {3, NaN, 1, 3, NaN, 2}, up, {1, 2, 3, 3, NaN, NaN}, {3, 6, 1, 4, 2, 5}},
        {"NaNs first", {3, NaN, 1, 3, NaN, 2}, down, {NaN, NaN, 3, 3, 2, 1}, {2, 5, 1, 4, 6, 3}},
        {"empty", {}, up, {}, {}},
        {"one element", {7}, down, {7}, {1}},
        {"one NaN", {NaN}, up, {NaN}, {1}},
        {"all NaN descending", {NaN, NaN, NaN}, down, {NaN, NaN, NaN}, {1, 2, 3}},
        // A five-comparison network would swap the two 1s.
        {"ties inside a group", {2, 1, 1, 0}, up, {0, 1, 1, 2}, {4, 2, 3, 1}},
        {"ties inside a group, descending", {0, 1, 1, 2}, down, {2, 1, 1, 0}, {4, 2, 3, 1}},
        {"ties in the short group", {5, 4, 4}, up, {4, 4, 5}, {2, 3, 1}},
        {"ties across groups", {1, 0, 1, 0, 1, 0}, down, {1, 1, 1, 0, 0, 0}, {1, 3, 5, 2, 4, 6}},
        {"infinities", {INFINITY, NaN, -INFINITY, 0}, up, {-INFINITY, 0, INFINITY, NaN}, {3, 4, 1, 2}},
    };
    for (const Case& c : cases) {
        const Sorted got = runSort(c.x, c.direction);
        EXPECT_TRUE(bitsEqual(c.values, got.values)) << c.name;
        EXPECT_EQ(got.idx, c.idx) << c.name;
    }
}

TEST_P(SortTest, SignedZerosCompareEqualAndKeepTheirOrderAndSign) {
    const std::vector<double> x{0.0, -0.0, 1.0, -0.0, 0.0, -1.0};
    const Sorted up = runSort(x, SortDirection::Ascend);
    EXPECT_EQ(bitsOf(up.values), bitsOf({-1.0, 0.0, -0.0, -0.0, 0.0, 1.0}));
    EXPECT_EQ(up.idx, (std::vector<int32_t>{6, 1, 2, 4, 5, 3}));
    const Sorted down = runSort(x, SortDirection::Descend);
    EXPECT_EQ(bitsOf(down.values), bitsOf({1.0, 0.0, -0.0, -0.0, 0.0, -1.0}));
    EXPECT_EQ(down.idx, (std::vector<int32_t>{3, 1, 2, 4, 5, 6}));

    // Sixteen values in a row without a NaN are grouped straight from the
    // input, so the zeros' signs take that way too.
    std::vector<double> repeated;
    for (int32_t copy = 0; copy < 3; ++copy) repeated.insert(repeated.end(), x.begin(), x.end());
    for (SortDirection direction : {SortDirection::Ascend, SortDirection::Descend}) {
        const Sorted got = runSort(repeated, direction);
        const Sorted want = referenceSort(repeated, direction);
        EXPECT_EQ(bitsOf(got.values), bitsOf(want.values));
        EXPECT_EQ(got.idx, want.idx);
    }
}

TEST_P(SortTest, LongRunsOfEqualValuesKeepInputOrder) {
    for (int32_t n : {255, 256, 257, 300, 1027}) {
        const std::vector<double> equal(static_cast<size_t>(n), 4.5);
        EXPECT_EQ(runSort(equal, SortDirection::Ascend).idx, range(1, n, 1)) << n;
        EXPECT_EQ(runSort(equal, SortDirection::Descend).idx, range(1, n, 1)) << n;
    }
}

TEST_P(SortTest, ReversedInputAroundOneBlock) {
    for (int32_t n : {255, 256, 257, 300}) {
        std::vector<double> reversed;
        for (int32_t i = n; i >= 1; --i) reversed.push_back(i);
        const Sorted up = runSort(reversed, SortDirection::Ascend);
        EXPECT_EQ(up.idx, range(n, 1, -1)) << n;
        EXPECT_EQ(up.values.front(), 1.0);
        EXPECT_EQ(up.values.back(), n);
        EXPECT_EQ(runSort(reversed, SortDirection::Descend).idx, range(1, n, 1)) << n;
    }
}

// Few distinct values, so that ties are everywhere, with -0, +0, +-Inf and
// NaNs of two payloads mixed in.
std::vector<double> randomVector(std::mt19937& rng, int32_t n, int32_t distinct) {
    const double specials[] = {0.0, -0.0, INFINITY, -INFINITY, NaN, -NaN};
    std::uniform_int_distribution<int32_t> pick(0, distinct + 5);
    std::vector<double> x;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t k = pick(rng);
        x.push_back(k < distinct ? 0.25 * (k - distinct / 2) : specials[k - distinct]);
    }
    return x;
}

TEST_P(SortTest, MatchesAStableReferenceOnRandomVectors) {
    std::mt19937 rng(20240611);
    // Past 2 x 16384 values the merges above runs of 256 go span by span.
    const int32_t sizes[] = {2,   3,   4,   5,   7,    8,    9,    255,   256,   257,
                             300, 511, 512, 513, 768, 1000, 1027, 2148, 4099, 32768,
                             33100, 65536 + 256 * 5 + 3};
    for (int32_t n : sizes) {
        for (int32_t distinct : {1, 3, 40, 100000}) {
            if (n > 5000 && (distinct == 1 || distinct == 40)) continue;  // keeps the long cases few
            const std::vector<double> x = randomVector(rng, n, distinct);
            for (SortDirection direction : {SortDirection::Ascend, SortDirection::Descend}) {
                const Sorted got = runSort(x, direction);
                const Sorted want = referenceSort(x, direction);
                ASSERT_EQ(bitsOf(got.values), bitsOf(want.values)) << "n " << n << " distinct " << distinct;
                ASSERT_EQ(got.idx, want.idx) << "n " << n << " distinct " << distinct;
            }
        }
    }
}

TEST_P(SortTest, ExtremeValuesKeepTheirOrderAndBits) {
    // Both sides of every sign and exponent boundary, subnormals among them.
    const double corners[] = {-INFINITY, -DBL_MAX, -1.0, -DBL_MIN, -DBL_TRUE_MIN, -0.0, 0.0, DBL_TRUE_MIN,
                              DBL_MIN,   1.0,      DBL_MAX, INFINITY, NaN,       -NaN};
    std::mt19937 rng(77);
    std::uniform_int_distribution<size_t> pick(0, std::size(corners) - 1);
    for (int32_t n : {14, 300, 1000}) {
        std::vector<double> x;
        for (int32_t i = 0; i < n; ++i) x.push_back(corners[pick(rng)]);
        for (SortDirection direction : {SortDirection::Ascend, SortDirection::Descend}) {
            const Sorted got = runSort(x, direction);
            const Sorted want = referenceSort(x, direction);
            ASSERT_EQ(bitsOf(got.values), bitsOf(want.values)) << n;
            ASSERT_EQ(got.idx, want.idx) << n;
        }
    }
}

TEST_P(SortTest, AlreadySortedAndNanOnlyTailsAroundBlocks) {
    // 600 sorted values then NaNs: the block path runs on fewer values than n.
    std::vector<double> x;
    for (int32_t i = 0; i < 600; ++i) x.push_back(i / 3);
    for (int32_t i = 0; i < 100; ++i) x.push_back(NaN);
    for (SortDirection direction : {SortDirection::Ascend, SortDirection::Descend}) {
        const Sorted got = runSort(x, direction);
        const Sorted want = referenceSort(x, direction);
        EXPECT_EQ(bitsOf(got.values), bitsOf(want.values));
        EXPECT_EQ(got.idx, want.idx);
    }
}

}  // namespace
}  // namespace quillet::test

namespace quillet::test {
namespace {

bool inOrder(const std::vector<double>& x, SortDirection direction) {
    bool result = false;
    runKernel([&](const CallContext* ctx) {
        qrt_heapStackEnter();
        DynArray<double>* v = nullptr;
        dynArrayInit(ctx, &v, 1, true);
        resizeColumn(ctx, v, static_cast<int32_t>(x.size()), QUILLET_SITE("x"));
        if (!x.empty()) std::memcpy(v->data, x.data(), x.size() * sizeof(double));
        result = inSortedOrder(v, direction);
        dynArrayFree(&v);
        qrt_heapStackLeave();
    });
    return result;
}

class SortOrderCheckTest : public LeakCheckedTest {};

TEST_F(SortOrderCheckTest, OrderCheckOfEveryNeighbourPair) {
    const auto up = SortDirection::Ascend;
    const auto down = SortDirection::Descend;
    struct Case {
        std::vector<double> x;
        SortDirection direction;
        bool inOrder;
    };
    const Case cases[] = {
        {{}, up, true},
        {{NaN}, down, true},
        {{1, 1, 2, 2}, up, true},
        {{2, 2, 1, 1}, down, true},
        {{0.0, -0.0, 0.0}, up, true},
        {{-0.0, 0.0, -0.0}, down, true},
        {{-INFINITY, 0, INFINITY}, up, true},
        {{1, 2, NaN}, up, false},
        {{NaN, 2, 1}, down, false},
        {{1, 3, 2}, up, false},
        {{3, 1, 2}, down, false},
    };
    for (const Case& c : cases) EXPECT_EQ(inOrder(c.x, c.direction), c.inOrder) << ::testing::PrintToString(c.x);
}

// Inputs in order or nearly so, around the checking blocks of 64 pairs and
// the merge blocks: the check's answer and the sort's result, against the
// reference, with one pair swapped, one NaN put in, or the order reversed at
// every place of interest.
TEST_P(SortTest, InputsInOrderOrNearlySoMatchTheReference) {
    for (int32_t n : {2, 3, 63, 64, 65, 66, 129, 257, 1000}) {
        std::vector<double> ascending;
        for (int32_t i = 0; i < n; ++i) ascending.push_back(i / 3 + (i % 7 == 0 ? -0.0 : 0.0));
        std::vector<double> descending(ascending.rbegin(), ascending.rend());
        std::vector<std::vector<double>> inputs{ascending, descending};
        for (int32_t at : {0, 1, 62, 63, 64, 65, n - 2}) {
            if (at < 0 || at + 1 >= n) continue;
            for (const std::vector<double>* base : {&ascending, &descending}) {
                std::vector<double> swapped = *base;
                std::swap(swapped[static_cast<size_t>(at)], swapped[static_cast<size_t>(at) + 1]);
                swapped[static_cast<size_t>(at)] += 0.5;  // out of order even where the pair was a tie
                inputs.push_back(swapped);
                std::vector<double> withNaN = *base;
                withNaN[static_cast<size_t>(at) + 1] = NaN;
                inputs.push_back(withNaN);
            }
        }
        for (const std::vector<double>& x : inputs) {
            for (SortDirection direction : {SortDirection::Ascend, SortDirection::Descend}) {
                const Sorted got = runSort(x, direction);
                const Sorted want = referenceSort(x, direction);
                ASSERT_EQ(bitsOf(got.values), bitsOf(want.values)) << "n " << n;
                ASSERT_EQ(got.idx, want.idx) << "n " << n;
                const bool identity = want.idx == range(1, n, 1);
                const bool hasNaN = std::any_of(x.begin(), x.end(), [](double v) { return std::isnan(v); });
                EXPECT_EQ(inOrder(x, direction), identity && !hasNaN) << "n " << n;
            }
        }
    }
}

}  // namespace
}  // namespace quillet::test
