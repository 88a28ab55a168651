// "GridColInfo.dat": the seven saved column layouts of the trade lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/GridColumnLayouts.h"
#include "platform/core/File.h"
#include "tests/platform/TempDir.h"

namespace {

// Builds the bytes of a layout file in memory, so the load cases can set up whole and broken files
// and the save test can compare a written file byte for byte. Each call appends and returns the
// builder, so the order of calls is the order in the file.
class LayoutFileBuilder {
public:
    LayoutFileBuilder& u32(uint32_t v) {
        m_bytes.append(reinterpret_cast<const char*>(&v), 4);
        return *this;
    }
    // A block of n columns: ids base, base + 1 ... and widths 10 x id.
    LayoutFileBuilder& block(uint32_t n, uint32_t base = 0, uint32_t magic = GRID_LAYOUT_MAGIC) {
        // The ids all come before the widths: block(3) gives ids 0, 1, 2 and widths 0, 10, 20,
        // which is 8 + 24 = 32 bytes.
        u32(magic).u32(n);
        for (uint32_t i = 0; i < n; ++i) u32(base + i);
        for (uint32_t i = 0; i < n; ++i) u32(10 * (base + i));
        return *this;
    }
    std::string bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

struct LoadCase {
    const char* what;
    std::string file;
    int read;
    std::vector<int> sizes;  // of the seven layouts afterwards
};
class LoadLayoutsTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadLayoutsTest, ReadsWholeBlocksUpToTheFirstBadOne) {
    const auto& c = GetParam();
    TempDir dir;
    std::string path = dir / "GridColInfo.dat";
    TempDir::Write(path, c.file);
    GridColumnLayout layouts[GRID_LAYOUT_KINDS];
    EXPECT_EQ(LoadGridColumnLayouts(path.c_str(), layouts), c.read) << c.what;
    for (int k = 0; k < GRID_LAYOUT_KINDS; ++k) {
        // Both arrays are checked, since a block given up halfway must not leave ids without
        // widths.
        EXPECT_EQ(layouts[k].order.GetSize(), c.sizes[k]) << c.what << " layout " << k;
        EXPECT_EQ(layouts[k].widths.GetSize(), c.sizes[k]) << c.what << " layout " << k;
    }
}

// The count 1000 needs 8000 bytes where 4 follow. 0x80000000 columns of 8 bytes make 2^34, which
// is 0 in 32 bits and would pass a plain size check. The 50 bytes do hold the first block of 48
// whole, yet nothing is read from them.
INSTANTIATE_TEST_SUITE_P(Files, LoadLayoutsTest, ::testing::Values(
    LoadCase{"seven blocks",
             LayoutFileBuilder().block(3).block(2).block(4).block(1).block(5).block(2).block(3).bytes(), 7,
             {3, 2, 4, 1, 5, 2, 3}},
    LoadCase{"a wrong magic in the third block",
             LayoutFileBuilder().block(3).block(4).block(2, 0, 0x12345678).block(1).bytes(), 2,
             {3, 4, 0, 0, 0, 0, 0}},
    LoadCase{"a block the file does not hold whole",
             LayoutFileBuilder().block(3).block(4).u32(GRID_LAYOUT_MAGIC).u32(1000).u32(1).bytes(), 2,
             {3, 4, 0, 0, 0, 0, 0}},
    LoadCase{"a count that would wrap around",
             LayoutFileBuilder().block(5).block(2).u32(GRID_LAYOUT_MAGIC).u32(0x80000000u).block(1).bytes(), 2,
             {5, 2, 0, 0, 0, 0, 0}},
    LoadCase{"50 bytes hold nothing", LayoutFileBuilder().block(5).u32(0).bytes().substr(0, 50), 0,
             {0, 0, 0, 0, 0, 0, 0}},
    LoadCase{"no file", "", 0, {0, 0, 0, 0, 0, 0, 0}}));

TEST(SaveLayoutsTest, WritesAllSevenBlocksOnlyWhenOneChanged) {
    TempDir dir;
    std::string path = dir / "GridColInfo.dat";
    GridColumnLayout layouts[GRID_LAYOUT_KINDS];
    for (UINT v : {2u, 0u, 1u}) layouts[4].order.Add(v);
    for (UINT v : {30u, 40u, 50u}) layouts[4].widths.Add(v);
    // Columns alone do not cause a write: with no layout marked as modified the call returns false
    // and creates no file.
    EXPECT_FALSE(SaveGridColumnLayouts(path.c_str(), layouts));
    EXPECT_FALSE(PathFileExists(path.c_str()));
    layouts[4].modified = 1;
    ASSERT_TRUE(SaveGridColumnLayouts(path.c_str(), layouts));
    LayoutFileBuilder expected;
    for (int k = 0; k < 4; ++k) expected.block(0);
    // Spelled out value by value because block() can only make consecutive ids, and these are 2,
    // 0, 1.
    expected.u32(GRID_LAYOUT_MAGIC).u32(3).u32(2).u32(0).u32(1).u32(30).u32(40).u32(50);
    expected.block(0).block(0);
    EXPECT_EQ(TempDir::Read(path), expected.bytes());

    GridColumnLayout loaded[GRID_LAYOUT_KINDS];
    // Empty blocks count as read, so the result is seven although one layout alone has columns.
    EXPECT_EQ(LoadGridColumnLayouts(path.c_str(), loaded), GRID_LAYOUT_KINDS);
    ASSERT_EQ(loaded[4].order.GetSize(), 3);
    EXPECT_EQ(loaded[4].order[0], 2u);
    EXPECT_EQ(loaded[4].widths[2], 50u);
}

}  // namespace
