/*
 * Checks how the program's data files are read into global tables and written back. A test
 * typically writes a fixture into a temporary program folder, calls a loader, and looks at the
 * tables, the messages and the log; the saving tests go the other way and compare the bytes on
 * disk. Most tables carry a changed flag that decides whether a save rewrites their file, and a
 * successful save clears it. The tables outlive a single test, so tests empty or overwrite what
 * they depend on.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "framework/PanelWidths.h"
#include "market/ChartData.h"
#include "market/CompositeFields.h"
#include "market/FrameSettings.h"
#include "market/PriceAlerts.h"
#include "shell/FrameDataFiles.h"
#include "tests/market/FileSizeLimit.h"
#include "tests/market/ProgramFolder.h"
#include "trading/book/TradeGlobals.h"

namespace {

// Little-endian bytes for binary fixtures.
struct Bytes {
    std::string s;
    // Returns the object itself so that a whole header or record can be written as one chain of
    // calls.
    Bytes& i32(int32_t v) { s.append((const char*)&v, 4); return *this; }
    Bytes& u32(uint32_t v) { s.append((const char*)&v, 4); return *this; }
    Bytes& fill(size_t n, char c = 0) { s.append(n, c); return *this; }
};

constexpr size_t CHART_LAYOUT_BLOCK_BYTES = sizeof(ChartLayoutBlock);

using FrameDataFilesTest = ProgramFolder;

// The bytes of an array of records.
template <class T, class ARG>
std::string Image(const CArray<T, ARG>& a) {
    return std::string((const char*)a.GetData(), (size_t)a.GetSize() * sizeof(T));
}

// A layout block of a few panes and indicators, told apart by the seed.
ChartLayoutBlock LayoutBlock(int seed) {
    ChartLayoutBlock b {};
    // Stays within 1 to 15 whatever the seed, so that the loader accepts the block: seed 7 gives 8
    // panes. The height below likewise stays between 0.5 and 0.725.
    b.paneCount = (BYTE)(1 + seed % 15);
    b.paneHeights[0] = 0.5f + (float)(seed % 10) / 40;
    std::snprintf(b.indicators[0].name, sizeof b.indicators[0].name, "IND%d", seed % 1000);
    b.indicators[0].paramCount = 2;
    b.indicators[0].params[1] = (float)seed;
    // The multiplication repeats a seed below 256 in all four bytes: 0x72 gives 0x72727272.
    b.indicators[19].colors[5] = 0x01010101u * (DWORD)seed;  // after the list's end: kept as it is
    return b;
}

// Every table the exit writes back, filled with distinct bytes and marked changed.
void FillChangedTables() {
    auto fill = [](void* p, size_t n, int seed) {
        // The step of 7 gives 256 different bytes before the pattern repeats, so a shifted or
        // swapped field shows up in the comparison.
        for (size_t i = 0; i < n; ++i) ((BYTE*)p)[i] = (BYTE)(seed + i * 7);
    };
    // Layouts as a chart stores them: distinct but within their bounds, indexes unknown.
    g_SpreadLayouts.defaultBlock = LayoutBlock(1);
    g_SpreadLayouts.records.SetSize(2);
    for (int i = 0; i < 2; ++i) {
        SpreadLayoutRecord& r = g_SpreadLayouts.records[i];
        // Only the part before the block gets arbitrary bytes. In the block they could break the
        // bounds the loader checks, and the record would be skipped.
        fill(&r, offsetof(SpreadLayoutRecord, block), 2 + i);
        // The loader sets the index to -1, so another value here would make the tables differ
        // after a round trip.
        for (CodeItem& code : r.contracts) code.index = -1;
        r.block = LayoutBlock(2 + i);
    }
    g_SpreadLayouts.changed = 1;
    for (int family = 0; family < LAYOUT_FAMILY_COUNT; ++family) {
        LayoutTable<ChartLayoutRecord>& table = g_ChartLayouts[family];
        table.defaultBlock = LayoutBlock(3 + family);
        // The families get different numbers of records, one for the first, two for the next, so
        // that files mixed up between families cannot match.
        table.records.SetSize(family + 1);
        for (int i = 0; i <= family; ++i) {
            ChartLayoutRecord& r = table.records[i];
            fill(&r, offsetof(ChartLayoutRecord, block), 9 + family + i);
            r.code.index = -1;
            r.block = LayoutBlock(9 + family + i);
        }
        table.changed = 1;
    }
    g_PanelWidths.SetSize(3);
    fill(g_PanelWidths.GetData(), 3 * sizeof(PanelWidthEntry), 20);
    g_PanelWidthsDirty = 1;
    // Add appends, so values left by an earlier test have to go first.
    g_FmFldBlkValues.SetSize(0);
    for (DWORD v : { 5u, 0xFFFFFFFFu, 77u }) g_FmFldBlkValues.Add(v);
    g_FmFldBlkChanged = 1;
    g_CompositeFieldLinks.SetSize(2);
    fill(g_CompositeFieldLinks.GetData(), 2 * sizeof(CompositeFieldLink), 30);
    g_CompositeLinksChanged = 1;
    g_PriceAlerts.SetSize(3);
    fill(g_PriceAlerts.GetData(), 3 * sizeof(PriceAlertItem), 40);
    g_PriceAlertsChanged = 1;
}

// What the tables hold, one string per file.
std::vector<std::string> TableImages() {
    // The order of the images has to match kWrittenBack, because the two are compared by index. A
    // layout image starts with the default block, as its file does.
    std::vector<std::string> images;
    images.push_back(std::string((const char*)&g_SpreadLayouts.defaultBlock, sizeof(ChartLayoutBlock)) + Image(g_SpreadLayouts.records));
    for (const auto& table : g_ChartLayouts)
        images.push_back(std::string((const char*)&table.defaultBlock, sizeof(ChartLayoutBlock)) + Image(table.records));
    images.push_back(Image(g_PanelWidths));
    images.push_back(Image(g_FmFldBlkValues));
    images.push_back(Image(g_CompositeFieldLinks));
    images.push_back(Image(g_PriceAlerts));
    return images;
}

const char* const kWrittenBack[] = { "Cvi.dat", "TorPanhou.dat", "TorTick.dat", "TorZoushi.dat",
                                     "FormWid.dat", "FmFldBlk.dat", "FmFld.dat", "PredictAlert.dat" };

TEST_F(FrameDataFilesTest, TradeOptionsAreNormalisedExceptByte21) {
    std::string options(30, '\0');
    options[5] = 7;
    options[18] = 1;
    options[21] = 7;
    options[28] = 9;  // beyond the 27 bytes
    Write("TaBaseCfg.dat", options);
    LoadTradeBaseOptions();
    // A nonzero option is reduced to 1, while byte 21 keeps its value of 7.
    EXPECT_EQ(g_TradeBaseOptions[5], 1);
    EXPECT_EQ(g_TradeBaseOptions[21], 7);
    EXPECT_EQ(g_TradeArrayGrowBy[0], 12000);
    EXPECT_EQ(g_TradeArrayGrowBy[1], 8000);

    // Loading again without the file must not leave the previous values standing: byte 21 returns
    // to 0 and the grow step falls from 12000 to 3000.
    std::filesystem::remove(Native("TaBaseCfg.dat"));
    LoadTradeBaseOptions();
    EXPECT_EQ(g_TradeBaseOptions[21], 0);
    EXPECT_EQ(g_TradeArrayGrowBy[0], 3000);
}

TEST_F(FrameDataFilesTest, ChartLayoutsTakeWholeRecordsAfterTheHeader) {
    const ChartLayoutBlock h = LayoutBlock(7), r = LayoutBlock(0x72);
    const std::string block((const char*)&h, sizeof h), record((const char*)&r, sizeof r);
    // A spread record is 56 bytes followed by a block of 1261, together 1317. The 100 bytes at the
    // end are no whole record and are dropped.
    Write("Cvi.dat", block + std::string(56, 'r') + record + std::string(56, 'r') + record +
                         std::string(100, 'x'));
    // A chart record is 16 bytes and a block, 1277 in all. The second one here is a single byte
    // short, so one record remains.
    Write("TorPanhou.dat", block + std::string(16, 'r') + record + std::string(1276, 'p'));
    // Shorter than the 1261 bytes of the default block, so nothing in it can be used.
    Write("TorTick.dat", std::string(1000, 'h'));
    LoadChartLayouts();
    EXPECT_EQ(g_SpreadLayouts.records.GetSize(), 2);
    EXPECT_EQ(g_SpreadLayouts.defaultBlock.paneCount, 8);
    EXPECT_EQ(g_SpreadLayouts.records[1].block.indicators[19].colors[5], 0x72727272u);
    EXPECT_EQ(g_SpreadLayouts.records[1].contracts[0].index, -1);  // looked up again, never trusted
    EXPECT_EQ(g_ChartLayouts[LAYOUT_KLINE].records.GetSize(), 1);
    EXPECT_EQ(g_ChartLayouts[LAYOUT_TICK].records.GetSize(), 0);
    EXPECT_EQ(g_ChartLayouts[LAYOUT_TICK].defaultBlock.paneCount, 0);  // too short: ignored, block zero
    EXPECT_EQ(g_ChartLayouts[LAYOUT_INTRADAY].records.GetSize(), 0);
}

TEST_F(FrameDataFilesTest, LayoutFilesHoldExactRecordsAndSkipBadOnes) {
    LayoutTable<ChartLayoutRecord> table;
    table.defaultBlock = LayoutBlock(1);
    for (int i = 0; i < 3; ++i) {
        ChartLayoutRecord r {};
        r.code.index = 17;
        r.period = (BYTE)(7 + i);
        r.lastUsed = 1000 + i;
        r.block = LayoutBlock(20 + i);
        table.records.Add(r);
    }
    // The negative height is written out as it is, since saving does not filter; it is the loader
    // that has to leave the record out.
    table.records[1].block.paneHeights[2] = -1;  // a bad record between two good ones
    ASSERT_TRUE(SaveLayoutFile(Native("TorPanhou.dat").c_str(), table));
    // The bad record is counted too: 1261 + 3 * 1277 = 5092 bytes.
    EXPECT_EQ(Read("TorPanhou.dat").size(), 1261u + 3 * 1277);
    LayoutTable<SpreadLayoutRecord> spreads;
    spreads.records.SetSize(1);
    ASSERT_TRUE(SaveLayoutFile(Native("Cvi.dat").c_str(), spreads));
    EXPECT_EQ(Read("Cvi.dat").size(), 1261u + 1317);

    LayoutTable<ChartLayoutRecord> loaded;
    LoadLayoutFile(Native("TorPanhou.dat").c_str(), loaded);
    ASSERT_EQ(loaded.records.GetSize(), 2);
    // Periods 7 and 9 are left of 7, 8 and 9: the loader skips the bad record and goes on with the
    // one behind it.
    EXPECT_EQ(loaded.records[0].period, 7);
    EXPECT_EQ(loaded.records[1].period, 9);
    EXPECT_EQ(loaded.records[0].code.index, -1);
    EXPECT_EQ(loaded.records[1].block.indicators[0].params[1], 22);
    EXPECT_EQ(std::memcmp(&loaded.defaultBlock, &table.defaultBlock, sizeof(ChartLayoutBlock)), 0);
    // The log gives the file and the number of records left out.
    EXPECT_NE(Read("log.txt").find("TorPanhou.dat 1"), std::string::npos);

    // Cut inside the last record: the whole ones stay.
    Write("TorPanhou.dat", Read("TorPanhou.dat").substr(0, 1261 + 2 * 1277 + 100));
    // The cut leaves two whole records, of which the second is the bad one, so a single record is
    // loaded. It replaces the two already in the table rather than adding to them.
    LoadLayoutFile(Native("TorPanhou.dat").c_str(), loaded);
    EXPECT_EQ(loaded.records.GetSize(), 1);
}

TEST_F(FrameDataFilesTest, ALayoutFileTakesNoMoreThanItsTableHolds) {
    const ChartLayoutBlock block = LayoutBlock(3);
    std::string bytes((const char*)&block, sizeof block);
    ChartLayoutRecord r {};
    r.block = block;
    // Five records more than the 300 a table holds; the loader has to stop at the limit instead of
    // growing with the file.
    for (int i = 0; i < 305; ++i) bytes.append((const char*)&r, sizeof r);
    Write("TorZoushi.dat", bytes);
    LayoutTable<ChartLayoutRecord> loaded;
    LoadLayoutFile(Native("TorZoushi.dat").c_str(), loaded);
    EXPECT_EQ(loaded.records.GetSize(), 300);
}

TEST_F(FrameDataFilesTest, RecordFilesIgnoreAPartialLastRecord) {
    // An alert takes 22 bytes, so 45 bytes are two alerts and one byte over. The field links below
    // take 356 bytes and the panel widths 14.
    Write("PredictAlert.dat", std::string(45, '\1'));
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
    g_DataDir = m_appDir;  // the drawing files live in the stock data folder
    // The header is four words: 462, the capacity, the number of used slots and the next free
    // position. A capacity of 0 cannot work, as the write position moves on modulo the capacity.
    Write("TechDraw.idx", Bytes().i32(462).i32(0).i32(5).i32(300).s);
    LoadTechDrawIndex();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "画线数据文件有误！");
    EXPECT_EQ(g_DrawingRing.GetCapacity(), 20);
    EXPECT_EQ(g_DrawingRing.nextWrite, 0);
    // The repaired header has the default capacity of 20 and no used slots, so the next load finds
    // nothing to report.
    EXPECT_EQ(Read("TechDraw.idx"), Bytes().i32(462).i32(20).i32(0).i32(0).s);

    LoadTechDrawIndex();  // the rewritten header is good now
    EXPECT_EQ(m_messages.size(), 1u);
}

TEST_F(FrameDataFilesTest, TechDrawIndexRingPositions) {
    g_DataDir = m_appDir;
    LoadTechDrawIndex();  // no file
    EXPECT_EQ(g_DrawingRing.GetCapacity(), 20);
    EXPECT_TRUE(m_messages.empty());

    Bytes full;
    full.i32(462).i32(3).i32(3).i32(900);
    // A slot takes 29 bytes: 23 of key, a four-byte offset and 2 more. Slot 2 therefore gets key
    // 'c' and offset 20.
    for (int i = 0; i < 3; ++i) full.fill(23, (char)('a' + i)).i32(i * 10).fill(2);
    Write("TechDraw.idx", full.s);
    LoadTechDrawIndex();
    EXPECT_EQ(g_DrawingRing.GetCapacity(), 3);
    EXPECT_EQ(g_DrawingRing.nextWrite, 0);  // full ring: the oldest is replaced next
    EXPECT_EQ(g_DrawingRing.nextFree, 900);
    EXPECT_EQ(g_DrawingRing.slots[2].chartKey[0], 'c');
    EXPECT_EQ(g_DrawingRing.slots[2].offset, 20);

    Bytes part;
    // Two of ten slots are used, so writing goes on at slot 2. The free position 20001 is beyond
    // the limit, where 900 was accepted above.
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
    // A block is a marker word, the number of columns, the column ids and then their widths: here
    // columns 5 and 6 with widths 80 and 90.
    file.u32(0xE13AB6C4).u32(2).u32(5).u32(6).u32(80).u32(90);
    file.u32(0xE13AB6C4).u32(1).u32(3).u32(70);
    // The wrong marker ends the reading. The two layouts before it stay loaded and the third
    // remains empty.
    file.u32(0x12345678).u32(1).u32(4).u32(60);
    std::filesystem::create_directories(Native("LrTrade2"));
    Write("LrTrade2/GridColInfo.dat", file.s);
    for (TradeListLayout& layout : g_TradeListLayouts) layout = {};  // as the process starts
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
    // Two index records of 14 bytes and 3 bytes over, which are not counted.
    Write("data/Info/FhkgSh.Idx", Bytes().fill(6, '6').i32(0).fill(4).fill(6, '7').i32(-1).fill(4).fill(3).s);
    g_ZqzxDir = m_appDir + "data\\Info\\";
    ASSERT_TRUE(OpenDividendFiles());
    EXPECT_EQ(g_DividendFiles[DIVIDEND_SH].count, 2);
    // Room for 100 records beyond the two that were read.
    EXPECT_EQ(g_DividendFiles[DIVIDEND_SH].capacity, 102);
    EXPECT_EQ(g_DividendFiles[DIVIDEND_SH].records[1].offset, -1);
    EXPECT_EQ(g_DividendFiles[DIVIDEND_SZ].count, 0);
    EXPECT_TRUE(std::filesystem::exists(Native("data/Info/FhkgSz.dat")));
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(FrameDataFilesTest, ChangedTablesRoundTripThroughTheirFiles) {
    FillChangedTables();
    SaveChangedDataFiles();
    for (int i = 0; i < g_PriceAlerts.GetSize(); ++i) EXPECT_EQ(g_PriceAlerts[i].state, 0) << i;  // cleared in memory too
    // The images are taken after the save because saving clears the alerts' state; taken earlier
    // they would not match the file.
    std::vector<std::string> saved = TableImages();
    EXPECT_FALSE(g_SpreadLayouts.changed || g_ChartLayouts[LAYOUT_TICK].changed || g_PanelWidthsDirty || g_FmFldBlkChanged
                 || g_CompositeLinksChanged || g_PriceAlertsChanged);
    for (size_t i = 0; i < std::size(kWrittenBack); ++i) EXPECT_EQ(Read(kWrittenBack[i]), saved[i]) << kWrittenBack[i];

    // What the next start reads is what was saved.
    g_SpreadLayouts = {};
    // Emptied so that the comparison below can succeed only with what the loader has read.
    for (auto& table : g_ChartLayouts) table = {};
    LoadChartLayouts();
    LoadFieldAndAlertFiles();
    EXPECT_EQ(TableImages(), saved);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(FrameDataFilesTest, UnchangedTablesLeaveTheirFilesAlone) {
    // Each file ends in a partial record, which a rewrite would drop.
    Write("Cvi.dat", std::string(CHART_LAYOUT_BLOCK_BYTES + 5, '\0'));
    Write("TorTick.dat", std::string(CHART_LAYOUT_BLOCK_BYTES + 1277 + 5, '\0'));
    Write("FormWid.dat", std::string(14 + 5, 'w'));
    Write("FmFldBlk.dat", std::string(4 + 2, 'b'));
    Write("PredictAlert.dat", std::string(22 + 5, 'p'));
    LoadChartLayouts();
    LoadFieldAndAlertFiles();
    EXPECT_EQ(g_ChartLayouts[LAYOUT_TICK].records.GetSize(), 1);
    // No table is marked as changed, so the partial records at the ends of the files must survive.
    SaveChangedDataFiles();
    EXPECT_EQ(Read("Cvi.dat").size(), CHART_LAYOUT_BLOCK_BYTES + 5);
    EXPECT_EQ(Read("TorTick.dat").size(), CHART_LAYOUT_BLOCK_BYTES + 1277 + 5);
    EXPECT_EQ(Read("FormWid.dat").size(), 19u);
    EXPECT_EQ(Read("FmFldBlk.dat").size(), 6u);
    EXPECT_EQ(Read("PredictAlert.dat").size(), 27u);
    EXPECT_FALSE(std::filesystem::exists(Native("FmFld.dat")));

    // An emptied table leaves an empty file.
    g_PanelWidths.RemoveAll();
    g_PanelWidthsDirty = 1;
    SaveChangedDataFiles();
    EXPECT_TRUE(std::filesystem::exists(Native("FormWid.dat")));
    EXPECT_EQ(Read("FormWid.dat"), "");
}

TEST_F(FrameDataFilesTest, FailedWriteKeepsTheOldFileAndIsReported) {
    const std::string old = std::string(CHART_LAYOUT_BLOCK_BYTES, 'o');
    Write("Cvi.dat", old);
    LoadChartLayouts();
    // The file would need 1261 + 4 * 1317 = 6529 bytes, more than the 4096 allowed below, while
    // the four bytes of FmFldBlk.dat still fit.
    g_SpreadLayouts.records.SetSize(4);  // beyond the space left
    g_SpreadLayouts.changed = 1;
    g_FmFldBlkValues.RemoveAll();  // an earlier test of the suite may have filled it
    g_FmFldBlkValues.Add(1);
    g_FmFldBlkChanged = 1;
    {
        // The limit is held for this scope alone, so that the checks after it read and report
        // without it.
        FileSizeLimit full(4096);
        SaveChangedDataFiles();
    }
    EXPECT_EQ(Read("Cvi.dat"), old);
    EXPECT_TRUE(g_SpreadLayouts.changed);  // still to be saved
    EXPECT_EQ(Read("FmFldBlk.dat").size(), 4u);  // the others are written all the same
    EXPECT_FALSE(g_FmFldBlkChanged);
    // The new content must not stay behind under a name starting with "Cvi.dat." once its write
    // has failed.
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.path()))
        EXPECT_EQ(entry.path().filename().string().find("Cvi.dat."), std::string::npos) << "left behind: " << entry.path();
    EXPECT_NE(Read("log.txt").find("Cvi.dat"), std::string::npos);

    // Saving only notes the failure and logs it; the user is told by this separate call, which
    // then forgets it.
    ReportFailedWrites();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("Cvi.dat"), std::string::npos);
    ReportFailedWrites();  // reported once
    EXPECT_EQ(m_messages.size(), 1u);
}

TEST_F(FrameDataFilesTest, TradeOptionsRoundTrip) {
    for (int i = 0; i < TRADE_BASE_OPTION_COUNT; ++i) g_TradeBaseOptions[i] = (BYTE)(i % 2);
    // An odd value above 1 shows that byte 21 is neither reduced on saving nor on loading; the
    // other options are already 0 or 1 and come back unchanged.
    g_TradeBaseOptions[21] = 9;
    ASSERT_TRUE(SaveTradeBaseOptions());
    EXPECT_EQ(Read("TaBaseCfg.dat").size(), (size_t)TRADE_BASE_OPTION_COUNT);
    std::memset(g_TradeBaseOptions, 0, sizeof g_TradeBaseOptions);
    LoadTradeBaseOptions();
    EXPECT_EQ(g_TradeBaseOptions[21], 9);
    EXPECT_EQ(g_TradeBaseOptions[25], 1);
}

// Drawings added the way the chart panes add them: at the write position, which then moves on.
void AddDrawings(int n) {
    DrawingRing& ring = g_DrawingRing;
    for (int k = 0; k < n; ++k) {
        DrawingEntry& entry = ring.slots[ring.nextWrite];
        std::memset(&entry, 0, sizeof entry);
        entry.chartKey[0] = (BYTE)('A' + k % 26);
        entry.offset = k;
        ring.nextWrite = (ring.nextWrite + 1) % ring.GetCapacity();
    }
}

TEST_F(FrameDataFilesTest, TechDrawIndexAfterAWrapHoldsTheNewestOldestFirst) {
    g_DataDir = m_appDir;
    LoadTechDrawIndex();
    g_DrawingRing.nextFree = 640;
    // With 20 slots, drawings 20 to 24 overwrite slots 0 to 4, and the oldest one left is number 5
    // in slot 5. The file has to start there and run on to 24.
    AddDrawings(25);
    ASSERT_TRUE(SaveTechDrawIndex());
    EXPECT_EQ(g_DrawingRing.GetCapacity(), 0);  // freed
    std::string file = Read("TechDraw.idx");
    ASSERT_EQ(file.size(), 16u + 20 * 29);
    EXPECT_EQ(file.substr(0, 16), Bytes().i32(462).i32(20).i32(20).i32(640).s);

    LoadTechDrawIndex();
    EXPECT_EQ(g_DrawingRing.nextWrite, 0);
    EXPECT_EQ(g_DrawingRing.nextFree, 640);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(g_DrawingRing.slots[i].offset, 5 + i) << i;
    AddDrawings(1);  // replaces the oldest
    // A new call counts from 0 again, so offset 0 in slot 0 is the added drawing; it took the
    // place of number 5, and slot 1 still holds 6.
    EXPECT_EQ(g_DrawingRing.slots[0].offset, 0);
    EXPECT_EQ(g_DrawingRing.slots[1].offset, 6);
}

TEST_F(FrameDataFilesTest, TechDrawIndexSavesOnlyUsedSlots) {
    g_DataDir = m_appDir;
    LoadTechDrawIndex();
    ASSERT_TRUE(SaveTechDrawIndex());  // an empty ring writes nothing
    EXPECT_FALSE(std::filesystem::exists(Native("TechDraw.idx")));

    // Saving has freed the ring, so it must be loaded again before drawings can be added.
    LoadTechDrawIndex();
    AddDrawings(3);
    ASSERT_TRUE(SaveTechDrawIndex());
    // The header and three slots, 16 + 3 * 29 = 103 bytes; the unused 17 slots are not written,
    // yet the capacity of 20 survives in the header.
    EXPECT_EQ(Read("TechDraw.idx").size(), 16u + 3 * 29);
    LoadTechDrawIndex();
    EXPECT_EQ(g_DrawingRing.GetCapacity(), 20);
    EXPECT_EQ(g_DrawingRing.nextWrite, 3);
    EXPECT_EQ(g_DrawingRing.slots[2].chartKey[0], 'C');
}

TEST_F(FrameDataFilesTest, GridColInfoIsWrittenWhenALayoutChanged) {
    std::filesystem::create_directories(Native("LrTrade2"));
    for (TradeListLayout& layout : g_TradeListLayouts) layout = {};
    // With no layout marked as changed, saving succeeds without creating a file.
    ASSERT_TRUE(SaveGridColInfo());
    EXPECT_FALSE(std::filesystem::exists(Native("LrTrade2/GridColInfo.dat")));

    for (DWORD column : { 4u, 1u, 9u }) g_TradeListLayouts[3].columns.Add(column);
    for (DWORD width : { 60u, 80u, 120u }) g_TradeListLayouts[3].widths.Add(width);
    // One changed layout is enough to have the whole file written, the unchanged layouts included,
    // because a block is matched to its layout by position.
    g_TradeListLayouts[3].changed = 1;
    ASSERT_TRUE(SaveGridColInfo());
    EXPECT_FALSE(g_TradeListLayouts[3].changed);
    // Seven blocks, six of them empty.
    EXPECT_EQ(Read("LrTrade2/GridColInfo.dat").size(), 7u * 8 + 3 * 8);

    for (TradeListLayout& layout : g_TradeListLayouts) layout = {};
    LoadGridColInfo();
    ASSERT_EQ(g_TradeListLayouts[3].columns.GetSize(), 3);
    EXPECT_EQ(g_TradeListLayouts[3].columns[2], 9u);
    EXPECT_EQ(g_TradeListLayouts[3].widths[1], 80u);
    EXPECT_EQ(g_TradeListLayouts[0].columns.GetSize(), 0);
}

TEST_F(FrameDataFilesTest, GridColInfoGoesIntoAFreshProgramFolder) {
    for (TradeListLayout& layout : g_TradeListLayouts) layout = {};
    g_TradeListLayouts[0].columns.Add(2);
    g_TradeListLayouts[0].widths.Add(70);
    g_TradeListLayouts[0].changed = 1;
    // The LrTrade2 folder has not been made here, so saving has to create it.
    ASSERT_TRUE(SaveGridColInfo());
    EXPECT_EQ(Read("LrTrade2/GridColInfo.dat").size(), 7u * 8 + 8);
}

TEST_F(FrameDataFilesTest, DividendFolderMissingStopsWithItsMessage) {
    g_ZqzxDir = m_appDir + "nowhere\\";
    EXPECT_FALSE(OpenDividendFiles());
    // A single message although there is more than one dividend file: opening stops at the first
    // failure.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "无法打开Fhkg文件！");
}

}  // namespace
