// ColumnBuilder: a column pushed a value at a time, or written a block at a
// time into its spare room, keeps every value bit for bit through growths
// past the size where its memory changes kind (malloc's, a mapping in 2 MiB
// pages), with room reserved or not, too little or too much; the array it
// hands over keeps them after the builder is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "readers/columns_internal.h"

namespace quillet {
namespace {

std::vector<double> noise(std::size_t n) {
    std::mt19937_64 random(n);
    std::vector<double> values(n);
    for (double& v : values) {
        const std::uint64_t bits = random();
        std::memcpy(&v, &bits, sizeof v);  // any bits, NaNs among them
    }
    return values;
}

TEST(ColumnBuilderTest, EveryValueSurvivesEveryGrowthAndTheHandover) {
    const struct {
        std::size_t values;
        std::size_t reserved;
        std::size_t block = 0;  // values written into spare room at a time; 0: pushed one by one
    } cases[] = {
        {0, 0},          {1, 0},         {100, 0},     {8000, 0},       {20000, 0},
        {3000000, 0},    // through malloc's memory and mappings
        {3000000, 1000}, // reserved too little
        {600000, 900000}, {524280, 3000000}, {524281, 3000000},  // too much; 4 MiB with the header; one more
        {1000, 3000000},  // room in 2 MiB pages for a column that fills none
        {3000000, 0, 65536}, {100, 0, 7}, {600000, 600000, 65536},  // blocks; the last one partly used
    };
    for (const auto& c : cases) {
        const std::vector<double> expected = noise(c.values);
        ResultArray<double> taken;
        {
            columns::ColumnBuilder column;
            column.reserve(c.reserved);
            for (std::size_t at = 0; at < c.values;) {
                if (c.block == 0) {
                    column.push(expected[at++]);
                    continue;
                }
                const std::size_t n = std::min(c.block, c.values - at);
                std::memcpy(column.spare(c.block), expected.data() + at, n * sizeof(double));
                column.added(n);
                at += n;
            }
            ASSERT_EQ(column.size(), c.values);
            columns::ColumnBuilder moved(std::move(column));
            taken = moved.take();
            EXPECT_EQ(moved.size(), 0u);
        }
        ASSERT_EQ(taken.size(), c.values) << c.values << " " << c.reserved << " " << c.block;
        EXPECT_TRUE(c.values == 0 || std::memcmp(taken.data(), expected.data(), c.values * sizeof(double)) == 0)
            << c.values << " " << c.reserved << " " << c.block;
    }
}

TEST(ColumnBuilderTest, ABuilderIsFreeToGrowAgainAfterItsHandover) {
    columns::ColumnBuilder column;
    for (int k = 0; k < 700000; ++k) column.push(k);
    const ResultArray<double> first = column.take();
    for (int k = 0; k < 3; ++k) column.push(-k);
    const ResultArray<double> second = column.take();
    ASSERT_EQ(first.size(), 700000u);
    EXPECT_EQ(first[699999], 699999.0);
    EXPECT_EQ(second, (std::vector<double>{0, -1, -2}));
}

}  // namespace
}  // namespace quillet
