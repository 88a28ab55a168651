#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <set>
#include <string>

#include "platform/core/LargeBlock.h"

namespace {

class LargeBlockSizeTest : public ::testing::TestWithParam<size_t> {};

TEST_P(LargeBlockSizeTest, BlocksAreZeroedAndWritableToTheirEnd) {
    const size_t size = GetParam();
    auto* p = static_cast<unsigned char*>(platform::AllocateLargeBlock(size));
    ASSERT_NE(p, nullptr);
    for (size_t at : std::set<size_t> { 0, size / 2, size ? size - 1 : 0 }) {
        if (at < size) {
            EXPECT_EQ(p[at], 0) << "byte " << at;
        }
    }
    if (size > 0) std::memset(p, 0x5A, size);
    platform::FreeLargeBlock(p, size);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargeBlockSizeTest,
                         ::testing::Values((size_t)0, (size_t)1, (size_t)4095, platform::kLargeBlockMin - 1,
                                           platform::kLargeBlockMin, (size_t)(3 << 20) + 5));

TEST(LargeBlockTest, VectorKeepsItsValuesAcrossTheThreshold) {
    platform::LargeVector<int> v;
    const int n = (int)(platform::kLargeBlockMin / sizeof(int)) * 3;  // several moves to larger blocks
    for (int i = 0; i < n; ++i) v.push_back(i);
    ASSERT_EQ((int)v.size(), n);
    EXPECT_EQ(std::accumulate(v.begin(), v.end(), 0LL), (long long)n * (n - 1) / 2);
    v.resize(10);
    v.shrink_to_fit();
    EXPECT_EQ(v.back(), 9);
}

TEST(LargeBlockTest, BytesAreACopyThatMovesItsOwnership) {
    std::string source(platform::kLargeBlockMin + 17, 'x');
    source.back() = 'z';
    platform::CLargeBytes bytes(source.data(), source.size());
    source[0] = 'y';  // the copy does not follow its source
    ASSERT_EQ(bytes.size(), platform::kLargeBlockMin + 17);
    EXPECT_EQ(bytes.data()[0], 'x');
    EXPECT_EQ(bytes.data()[bytes.size() - 1], 'z');

    platform::CLargeBytes moved(std::move(bytes));
    EXPECT_EQ(bytes.size(), 0u);
    EXPECT_STREQ(bytes.data(), "");
    EXPECT_EQ(moved.data()[0], 'x');
    bytes = std::move(moved);
    EXPECT_EQ(bytes.size(), platform::kLargeBlockMin + 17);

    platform::CLargeBytes empty(nullptr, 0);
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_STREQ(empty.data(), "");
}

}  // namespace
