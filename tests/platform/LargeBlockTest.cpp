#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>

#include "platform/core/LargeBlock.h"

namespace {

class LargeBlockSizeTest : public ::testing::TestWithParam<size_t> {};

TEST_P(LargeBlockSizeTest, BlocksHoldTheirBytesWhenGivenBackAndTakenAgain) {
    const size_t size = GetParam();
    auto* p = static_cast<unsigned char*>(platform::AllocateLargeBlock(size));
    ASSERT_NE(p, nullptr);
    if (size > 0) std::memset(p, 0x5A, size);  // writable to the end
    auto* q = static_cast<unsigned char*>(platform::AllocateLargeBlock(size));  // a second one at the same time
    ASSERT_NE(q, nullptr);
    EXPECT_NE(p, q);
    if (size > 0) {
        std::memset(q, 0xA5, size);
        EXPECT_EQ(p[size - 1], 0x5A);
    }
    platform::FreeLargeBlock(p, size);
    p = static_cast<unsigned char*>(platform::AllocateLargeBlock(size));  // perhaps the one given back
    ASSERT_NE(p, nullptr);
    if (size > 0) {
        std::memset(p, 0x11, size);
        EXPECT_EQ(q[size - 1], 0xA5);
    }
    platform::FreeLargeBlock(p, size);
    platform::FreeLargeBlock(q, size);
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
