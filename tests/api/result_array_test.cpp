// ResultArray: owns the elements it takes over and releases them once;
// copies are independent, moves leave an empty array; it compares equal to a
// std::vector of the same elements.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "quillet/result_array.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

// Shared by the tests of this file; a test that counts releases sets it to 0 first, so their order
// does not matter.
int released = 0;

void countedRelease(void* data) noexcept {
    ++released;
    std::free(data);
}

// Copies the values into malloc memory because countedRelease hands the pointer to free. The
// returned array owns that memory.
ResultArray<std::int64_t> taken(std::initializer_list<std::int64_t> values) {
    auto* data = static_cast<std::int64_t*>(std::malloc(values.size() * sizeof(std::int64_t)));
    std::memcpy(data, values.begin(), values.size() * sizeof(std::int64_t));
    return ResultArray<std::int64_t>(data, values.size(), countedRelease);
}

// Moving a into b releases nothing. Assigning b to c releases c's old {1}, making 1; at the end of
// the block only c still owns elements, making 2.
TEST(ResultArray, ReleasesWhatItTookOverOnceWhereverItWent) {
    released = 0;
    {
        ResultArray<std::int64_t> a = taken({4, 5, 6});
        ResultArray<std::int64_t> b = std::move(a);
        EXPECT_TRUE(a.empty());
        EXPECT_EQ(a.data(), nullptr);
        ResultArray<std::int64_t> c = taken({1});
        c = std::move(b);
        EXPECT_EQ(released, 1);  // c's own element
        EXPECT_EQ(c, (std::vector<std::int64_t>{4, 5, 6}));
    }
    EXPECT_EQ(released, 2);
}

// Only `original` carries countedRelease, so writing to a copy, assigning it and destroying it
// must leave both the original's elements and the count alone.
TEST(ResultArray, ACopyIsItsOwn) {
    released = 0;
    {
        const ResultArray<std::int64_t> original = taken({7, 8});
        ResultArray<std::int64_t> copy = original;
        copy[0] = 70;
        EXPECT_EQ(original, (std::vector<std::int64_t>{7, 8}));
        EXPECT_EQ(copy, (std::vector<std::int64_t>{70, 8}));
        ResultArray<std::int64_t> assigned;
        assigned = copy;
        EXPECT_NE(assigned.data(), copy.data());
        EXPECT_EQ(assigned, (std::vector<std::int64_t>{70, 8}));
        // An array that owns nothing must be copyable too, and give an empty range.
        const ResultArray<std::int64_t> none;
        const ResultArray<std::int64_t> noneCopied = none;
        EXPECT_TRUE(noneCopied.empty() && noneCopied.begin() == noneCopied.end());
    }
    EXPECT_EQ(released, 1);  // the copies were the heap's
}

// The case {1, 2, 3} shares both elements of a, so the sizes must be compared as well. Each case
// is tried with == and !=, and with the vector on either side.
TEST(ResultArray, ComparesWithAVectorElementByElement) {
    const ResultArray<std::int64_t> a = taken({1, 2});
    const struct {
        std::vector<std::int64_t> other;
        bool equal;
    } cases[] = {{{1, 2}, true}, {{1, 3}, false}, {{1}, false}, {{1, 2, 3}, false}, {{}, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(a == c.other, c.equal) << c.other.size();
        EXPECT_EQ(c.other != a, !c.equal) << c.other.size();
    }
    EXPECT_TRUE(ResultArray<double>() == std::vector<double>{});
}

// The array made from a size is readable at once, with no element left unset. Size 0 equals a
// default array, while one zero does not.
TEST(ResultArray, OfASizeHoldsZerosAndComparesWithAnother) {
    ResultArray<double> zeros(3);
    EXPECT_EQ(zeros, (std::vector<double>{0, 0, 0}));
    ResultArray<double> other = zeros;
    EXPECT_TRUE(other == zeros);
    other[2] = 1;
    EXPECT_TRUE(other != zeros);
    EXPECT_TRUE(ResultArray<double>(0) == ResultArray<double>());
    EXPECT_FALSE(ResultArray<double>(1) == ResultArray<double>());
}

}  // namespace
}  // namespace quillet::test
