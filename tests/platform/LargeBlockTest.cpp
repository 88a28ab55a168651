#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numeric>
#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// A block shared stays whole until its last owner lets go, whichever goes first; a small or
// foreign block, or one asked for beyond its size, is not shared.
TEST(LargeBlockTest, ASharedBlockStaysUntilItsLastOwnerGoes) {
    const size_t size = platform::kLargeBlockMin * 3 + 7;
    for (bool linkFirst : { true, false }) {
        auto link = std::make_unique<platform::CLargeBytes>(size);
        std::memset(link->Writable(), 0x3C, size);
        platform::CLargeBytes shared = platform::CLargeBytes::Share(link->data(), size);
        ASSERT_EQ(shared.data(), link->data());
        ASSERT_EQ(shared.size(), size);
        if (linkFirst) {
            link.reset();
            EXPECT_EQ(shared.data()[size - 1], 0x3C) << "the block is still the sharer's";
            shared = platform::CLargeBytes();
        } else {
            shared = platform::CLargeBytes();
            link->Writable()[size - 1] = 0x11;  // still its first owner's
            EXPECT_EQ(link->data()[size - 1], 0x11);
        }
    }
    platform::CLargeBytes block(size);
    std::string small(100, 'x');
    EXPECT_EQ(platform::CLargeBytes::Share(small.data(), small.size()).size(), 0u);
    EXPECT_EQ(platform::CLargeBytes::Share(block.data() + 4096, size - 4096).size(), 0u) << "not where it begins";
    EXPECT_EQ(platform::CLargeBytes::Share(block.data(), size + (4u << 20)).size(), 0u) << "larger than the block";
}

}  // namespace

namespace {

// Blocks of these sizes, each filled with its own byte, hold it while the others are filled.
std::vector<std::pair<unsigned char*, size_t>> FillBlocks(std::initializer_list<size_t> sizes) {
    std::vector<std::pair<unsigned char*, size_t>> blocks;
    unsigned char value = 1;
    for (size_t size : sizes) {
        auto* p = static_cast<unsigned char*>(platform::AllocateLargeBlock(size));
        EXPECT_NE(p, nullptr);
        if (!p) continue;
        std::memset(p, value++, size);
        blocks.emplace_back(p, size);
    }
    value = 1;
    for (const auto& [p, size] : blocks) {
        EXPECT_EQ(p[0], value);
        EXPECT_EQ(p[size - 1], value);
        ++value;
    }
    return blocks;
}

TEST(LargeBlockTest, PreparedMemoryIsSharedOutToSeveralTables) {
    platform::PrepareLargeBlocksNow((size_t)24 << 20);
    const size_t kept = platform::KeptLargeBlockBytes();
    ASSERT_GE(kept, (size_t)16 << 20);
    auto blocks = FillBlocks({ (size_t)(3 << 20) + 5, platform::kLargeBlockMin, (size_t)5 << 20 });
    // Taken from what was kept, a piece each in whole 64 KiB pieces, not mapped afresh.
    EXPECT_EQ(platform::KeptLargeBlockBytes(), kept - ((size_t)(8 << 20) + (64 << 10) + platform::kLargeBlockMin));
    for (const auto& [p, size] : blocks) platform::FreeLargeBlock(p, size);
    EXPECT_EQ(platform::KeptLargeBlockBytes(), kept);
}

// Once the start is over, the memory prepared for it and left unused goes back, and so does what
// tables give back later, beyond one block as large as the largest handed out: the next reply of
// that size finds it ready. A start's preparation keeps more again.
TEST(LargeBlockTest, AfterTheStartOnlyOneBlockAsLargeAsTheLargestIsKept) {
    platform::PrepareLargeBlocksNow((size_t)24 << 20);
    ASSERT_GE(platform::KeptLargeBlockBytes(), (size_t)16 << 20);
    auto blocks = FillBlocks({ (size_t)(5 << 20) + 1, (size_t)1 << 20, platform::kLargeBlockMin });
    platform::KeepLargeBlocksForNextReply();
    const size_t largest = (size_t)(5 << 20) + (64 << 10);  // the largest block of these tests, in whole pieces
    EXPECT_LE(platform::KeptLargeBlockBytes(), largest);
    for (const auto& [p, size] : blocks) platform::FreeLargeBlock(p, size);
    EXPECT_LE(platform::KeptLargeBlockBytes(), largest) << "given back beyond it";
    auto again = FillBlocks({ (size_t)(5 << 20) + 1 });  // the next reply's block, from what is kept
    EXPECT_NE(again.front().first, nullptr);
    for (const auto& [p, size] : again) platform::FreeLargeBlock(p, size);
    platform::PrepareLargeBlocksNow((size_t)24 << 20);
    EXPECT_GE(platform::KeptLargeBlockBytes(), (size_t)16 << 20);
}

TEST(LargeBlockThreadTest, TablesAreTakenAndGivenBackWhileTheMemoryIsPrepared) {
    // Most of what earlier tests left kept goes first, so that the memory is prepared afresh;
    // tables are taken and given back while it is.
    platform::KeepLargeBlocksForNextReply();
    ASSERT_LT(platform::KeptLargeBlockBytes(), (size_t)16 << 20);
    platform::PrepareLargeBlocks((size_t)24 << 20);
    for (int round = 0; round < 20; ++round) {
        auto blocks = FillBlocks({ (size_t)(3 << 20) + 5, platform::kLargeBlockMin });
        for (const auto& [p, size] : blocks) platform::FreeLargeBlock(p, size);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (platform::KeptLargeBlockBytes() < ((size_t)16 << 20) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_GE(platform::KeptLargeBlockBytes(), (size_t)16 << 20);
}

}  // namespace
