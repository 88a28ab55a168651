/*
 * Tests the loaders of the program's small data files. Each test writes a file byte by byte into
 * the fixture's folder, calls the loader and checks the globals it filled. The cases centre on
 * files that are missing, cut short or damaged: whole records are kept, a partial tail is dropped,
 * and only some faults raise a message, which the fixture collects in m_messages. Since the
 * results are globals, a second load in the same test also shows that old values are replaced.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "analysis/ChartData.h"
#include "app/CompositeFields.h"
#include "app/FrameDataFiles.h"
#include "app/FrameSettings.h"
#include "framework/PanelWidths.h"
#include "pages/PriceAlerts.h"
#include "tests/app/ProgramFolder.h"
#include "trading/TradeGlobals.h"

namespace {

// Little-endian bytes for binary fixtures.
struct Bytes {
    // The calls return the object itself, so a record is written as one chain. The integers are
    // copied from memory, which gives little-endian bytes only on a little-endian machine.
    std::string s;
    Bytes& i32(int32_t v) { s.append((const char*)&v, 4); return *this; }
    Bytes& u32(uint32_t v) { s.append((const char*)&v, 4); return *this; }
    Bytes& fill(size_t n, char c = 0) { s.append(n, c); return *this; }
};

using FrameDataFilesTest = ProgramFolder;

TEST_F(FrameDataFilesTest, TradeOptionsAreNormalisedExceptByte21) {
    std::string options(30, '\0');
    options[5] = 7;
    options[18] = 1;
    options[21] = 7;
    options[28] = 9;  // beyond the 27 bytes
    Write("TaBaseCfg.dat", options);
    LoadTradeBaseOptions();
    // The 7 at byte 5 becomes 1, while byte 21 keeps its 7.
    EXPECT_EQ(g_TradeBaseOptions[5], 1);
    EXPECT_EQ(g_TradeBaseOptions[21], 7);
    EXPECT_EQ(g_TradeArrayGrowBy[0], 12000);
    EXPECT_EQ(g_TradeArrayGrowBy[1], 8000);

    // Loading without the file must undo the first load: byte 21 returns to 0 and the first grow
    // size falls from 12000 to 3000.
    std::filesystem::remove(Native("TaBaseCfg.dat"));
    LoadTradeBaseOptions();
    EXPECT_EQ(g_TradeBaseOptions[21], 0);
    EXPECT_EQ(g_TradeArrayGrowBy[0], 3000);
}

TEST_F(FrameDataFilesTest, ChartLayoutsTakeWholeRecordsAfterTheHeader) {
    // After the header come two records of 1317 bytes and 100 spare bytes, so the count is 2.
    Write("Cvi.dat", Bytes().fill(CHART_LAYOUT_HEADER_SIZE, 'h').fill(1317 * 2, 'r').fill(100, 'x').s);
    Write("TorTick.dat", std::string(1000, 'h'));
    LoadChartLayouts();
    EXPECT_EQ(g_ChartLayouts[CHART_KLINE].GetCount(), 2);
    EXPECT_EQ(g_ChartLayouts[CHART_KLINE].header[1260], 'h');
    EXPECT_EQ(g_ChartLayouts[CHART_TICK].GetCount(), 0);
    EXPECT_EQ(g_ChartLayouts[CHART_TICK].header[0], 0);  // too short: ignored, header zero
    EXPECT_EQ(g_ChartLayouts[CHART_MULTI].GetCount(), 0);
}

TEST_F(FrameDataFilesTest, RecordFilesIgnoreAPartialLastRecord) {
    Write("PredictAlert.dat", std::string(45, '\1'));
    // One record of 356 bytes and 10 left over count as one link.
    Write("FmFld.dat", std::string(356 + 10, '\0'));
    Write("FmFldBlk.dat", Bytes().u32(7).u32(9).s);
    Write("FormWid.dat", std::string(14 * 3, '\0'));
    LoadFieldAndAlertFiles();
    LoadChartLayouts();
    EXPECT_EQ(g_PriceAlerts.GetSize(), 2);
    EXPECT_EQ(g_CompositeFieldLinks.GetSize(), 1);
    ASSERT_EQ(g_FmFldBlkValues.GetSize(), 2);
    EXPECT_EQ(g_FmFldBlkValues[1], 9u);
    EXPECT_EQ(g_PanelWidths.GetSize(), 3);
}

TEST_F(FrameDataFilesTest, TechDrawIndexWithBadCapacityIsReportedAndRewritten) {
    // The header is four integers: 462, the capacity, the slots in use and the next free offset. A
    // capacity of 0 is refused, and the file is rewritten with 20 slots, none in use.
    Write("TechDraw.idx", Bytes().i32(462).i32(0).i32(5).i32(300).s);
    LoadTechDrawIndex();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "画线数据文件有误！");
    EXPECT_EQ(g_DrawingRing.GetCapacity(), 20);
    EXPECT_EQ(g_DrawingRing.nextWrite, 0);
    EXPECT_EQ(Read("TechDraw.idx"), Bytes().i32(462).i32(20).i32(0).i32(0).s);

    LoadTechDrawIndex();  // the rewritten header is good now
    EXPECT_EQ(m_messages.size(), 1u);
}

TEST_F(FrameDataFilesTest, TechDrawIndexRingPositions) {
    LoadTechDrawIndex();  // no file
    EXPECT_EQ(g_DrawingRing.GetCapacity(), 20);
    // A missing index is no error: the ring gets its 20 slots without a message.
    EXPECT_TRUE(m_messages.empty());

    Bytes full;
    full.i32(462).i32(3).i32(3).i32(900);
    // A slot is 29 bytes: 23 starting with the chart key, a 4-byte offset and 2 more. The offsets
    // here are 0, 10 and 20.
    for (int i = 0; i < 3; ++i) full.fill(23, (char)('a' + i)).i32(i * 10).fill(2);
    Write("TechDraw.idx", full.s);
    LoadTechDrawIndex();
    EXPECT_EQ(g_DrawingRing.GetCapacity(), 3);
    // Three slots used out of three wrap the write position round to 0; two out of ten, below,
    // leave it at 2.
    EXPECT_EQ(g_DrawingRing.nextWrite, 0);  // full ring: the oldest is replaced next
    EXPECT_EQ(g_DrawingRing.nextFree, 900);
    EXPECT_EQ(g_DrawingRing.slots[2].chartKey[0], 'c');
    EXPECT_EQ(g_DrawingRing.slots[2].offset, 20);

    Bytes part;
    part.i32(462).i32(10).i32(2).i32(20001);
    part.fill(29 * 2, 'k');
    Write("TechDraw.idx", part.s);
    LoadTechDrawIndex();
    EXPECT_EQ(g_DrawingRing.nextWrite, 2);
    EXPECT_EQ(g_DrawingRing.nextFree, 0);  // out of range, silently corrected
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(FrameDataFilesTest, GridColInfoStopsAtTheFirstBadBlock) {
    Bytes file;
    // A block is a marker, a count n, n column numbers and then n widths. This one gives columns 5
    // and 6 the widths 80 and 90.
    file.u32(0xE13AB6C4).u32(2).u32(5).u32(6).u32(80).u32(90);
    file.u32(0xE13AB6C4).u32(1).u32(3).u32(70);
    // The wrong marker ends the reading, so the third layout stays empty although its count and
    // values are well formed.
    file.u32(0x12345678).u32(1).u32(4).u32(60);
    std::filesystem::create_directories(Native("LrTrade2"));
    Write("LrTrade2/GridColInfo.dat", file.s);
    LoadGridColInfo();
    ASSERT_EQ(g_TradeListLayouts[0].columns.GetSize(), 2);
    EXPECT_EQ(g_TradeListLayouts[0].columns[1], 6u);
    EXPECT_EQ(g_TradeListLayouts[0].widths[1], 90u);
    ASSERT_EQ(g_TradeListLayouts[1].columns.GetSize(), 1);
    EXPECT_EQ(g_TradeListLayouts[1].widths[0], 70u);
    EXPECT_EQ(g_TradeListLayouts[2].columns.GetSize(), 0);
}

TEST_F(FrameDataFilesTest, DividendFilesAreCreatedAndTheirIndexRead) {
    std::filesystem::create_directories(Native("data/Info"));
    // Each index record is 14 bytes: a 6-character code, the offset and 4 more. Two records and 3
    // stray bytes give a count of 2.
    Write("data/Info/FhkgSh.Idx", Bytes().fill(6, '6').i32(0).fill(4).fill(6, '7').i32(-1).fill(4).fill(3).s);
    g_ZqzxDir = m_appDir + "data\\Info\\";
    ASSERT_TRUE(OpenDividendFiles());
    EXPECT_EQ(g_DividendFiles[DIVIDEND_SH].count, 2);
    // Room for 100 more records than the two that were read.
    EXPECT_EQ(g_DividendFiles[DIVIDEND_SH].capacity, 102);
    EXPECT_EQ(g_DividendFiles[DIVIDEND_SH].records[1].offset, -1);
    // The Shenzhen files did not exist: they are created empty, and that counts as success.
    EXPECT_EQ(g_DividendFiles[DIVIDEND_SZ].count, 0);
    EXPECT_TRUE(std::filesystem::exists(Native("data/Info/FhkgSz.dat")));
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(FrameDataFilesTest, DividendFolderMissingStopsWithItsMessage) {
    // Missing files are created but a missing folder is not, so opening fails here.
    g_ZqzxDir = m_appDir + "nowhere\\";
    EXPECT_FALSE(OpenDividendFiles());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "无法打开Fhkg文件！");
}

}  // namespace
