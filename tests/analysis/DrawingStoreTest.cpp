// The drawing store: each pane's drawings as one block of "TechDraw.dat" found through the ring
// of "TechDraw.idx", across restarts, past the data file's bound and through failed writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "analysis/ChartPane.h"
#include "analysis/DrawingRecords.h"
#include "analysis/KLineChart.h"
#include "market/AppPaths.h"
#include "market/ChartData.h"
#include "shell/FrameDataFiles.h"
#include "tests/market/ProgramFolder.h"

namespace {

// A chart whose drawing key is a stock code made of a number and a period.
class CKeyChart : public CDrawKLineChart {
public:
    CKeyChart(int nCode, BYTE nPeriod) : CDrawKLineChart(CRect(0, 0, 0, 0)), m_nCode(nCode), m_nPeriodByte(nPeriod) {}
    void GetDrawingKey(BYTE* pKey) override {
        std::memset(pKey, 0, DRAWING_ENTRY_SIZE);
        pKey[0] = 0x11;
        std::snprintf((char*)pKey + 1, 7, "%06d", m_nCode);
        pKey[18] = m_nPeriodByte;
    }
    int m_nCode;
    BYTE m_nPeriodByte;
};

DrawingBytes Segment(int time, float value) {
    DrawingBytes r = AllocDrawingRecord(TOOL_SEGMENT, 2);
    SetRecordField<float>(r, 4, 6.0f);
    SetDrawingPoint(r, 0, DrawingPoint { time, value, 1 });
    SetDrawingPoint(r, 1, DrawingPoint { time + 60, value + 1, -2 });
    return r;
}

class DrawingStoreTest : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        m_savedDataDir = g_DataDir;
        g_DataDir = m_appDir;
    }
    void TearDown() override {
        g_DrawingRing.slots.RemoveAll();
        g_DrawingRing.nextWrite = g_DrawingRing.nextFree = 0;
        g_DataDir = m_savedDataDir;
        ProgramFolder::TearDown();
    }
    // A ring of the capacity, as a start-up with such an index file gives it.
    void StartWithCapacity(int capacity) {
        std::string header(16, '\0');
        const int32_t fields[4] = { 462, capacity, 0, 0 };
        std::memcpy(header.data(), fields, sizeof fields);
        Write("TechDraw.idx", header);
        LoadTechDrawIndex();
        ASSERT_EQ(g_DrawingRing.GetCapacity(), capacity);
    }
    // Exit and start again: the ring goes through its file.
    static void Restart() {
        ASSERT_TRUE(SaveTechDrawIndex());
        LoadTechDrawIndex();
    }
    // The drawings a pane of the chart finds.
    static std::vector<DrawingBytes> Loaded(CKeyChart& chart, int16_t nPane = 0) {
        std::unique_ptr<CChartPane> pane(Pane(chart, nPane));
        LoadTechDrawings(pane.get());
        std::vector<DrawingBytes> found = pane->m_Drawings;
        pane->m_Drawings.clear();
        pane->m_nDrawingSlot = -1;  // nothing to write back
        return found;
    }
    static CChartPane* Pane(CKeyChart& chart, int16_t nPane) {
        return new CChartPane(nullptr, &chart, nPane, CRect(0, 0, 400, 200), CRect(0, 0, 0, 0), nullptr, 0, nullptr);
    }
    // A chart's pane given the drawings and destroyed: it saves them.
    static void SaveWith(CKeyChart& chart, const std::vector<DrawingBytes>& drawings, int16_t nPane = 0) {
        std::unique_ptr<CChartPane> pane(Pane(chart, nPane));
        LoadTechDrawings(pane.get());
        pane->m_Drawings = drawings;
    }
    static std::vector<DrawingBytes> Drawings(int chart, int count) {
        std::vector<DrawingBytes> out;
        for (int i = 0; i < count; ++i) out.push_back(Segment(1000 * chart + i, (float)chart));
        return out;
    }

    CString m_savedDataDir;
};

TEST_F(DrawingStoreTest, TwentyFiveChartsPastTheBoundKeepEveryDrawing) {
    StartWithCapacity(30);
    std::vector<std::unique_ptr<CKeyChart>> charts;
    std::vector<int> counts;
    for (int i = 0; i < 25; ++i) {
        charts.push_back(std::make_unique<CKeyChart>(i + 1, 12));
        counts.push_back(10 + i % 7);  // 290..464 bytes: the 25 blocks pass 10000 bytes
        SaveWith(*charts.back(), Drawings(i, counts.back()));
    }
    Restart();
    // Every chart grows: its block moves behind the others, and the file is packed again.
    for (int i = 0; i < 25; ++i) {
        counts[(size_t)i] += 5;
        SaveWith(*charts[(size_t)i], Drawings(i, counts[(size_t)i]));
    }
    Restart();
    for (int i = 0; i < 25; ++i) EXPECT_EQ(Loaded(*charts[(size_t)i]), Drawings(i, counts[(size_t)i])) << "chart " << i;
    EXPECT_LT(std::filesystem::file_size(Native("TechDraw.dat")), 25u * 30 * 29);
}

TEST_F(DrawingStoreTest, AFullRingForgetsTheOldestChartsWithoutMixingThem) {
    StartWithCapacity(20);
    std::vector<std::unique_ptr<CKeyChart>> charts;
    for (int i = 0; i < 25; ++i) {
        charts.push_back(std::make_unique<CKeyChart>(i + 1, 12));
        SaveWith(*charts.back(), Drawings(i, 3));
    }
    Restart();
    for (int i = 0; i < 25; ++i) {
        if (i < 5) EXPECT_TRUE(Loaded(*charts[(size_t)i]).empty()) << "chart " << i;
        else EXPECT_EQ(Loaded(*charts[(size_t)i]), Drawings(i, 3)) << "chart " << i;
    }
}

// An open pane whose ring slot went to another chart takes a new slot instead of that one.
TEST_F(DrawingStoreTest, APaneWhoseSlotWasReusedDoesNotTakeItBack) {
    StartWithCapacity(2);
    CKeyChart a(1, 12), b(2, 12), c(3, 12);
    std::unique_ptr<CChartPane> open(Pane(a, 0));
    LoadTechDrawings(open.get());
    open->m_Drawings = Drawings(1, 2);
    ASSERT_TRUE(SaveTechDrawings(open.get()));
    SaveWith(b, Drawings(2, 2));
    SaveWith(c, Drawings(3, 2));  // takes a's slot
    open->m_Drawings = Drawings(1, 1);
    ASSERT_TRUE(SaveTechDrawings(open.get()));  // takes b's, the oldest now
    EXPECT_EQ(Loaded(c), Drawings(3, 2));
    EXPECT_EQ(Loaded(a), Drawings(1, 1));
    open->m_nDrawingSlot = -1;
}

TEST_F(DrawingStoreTest, AFailedWriteKeepsTheOldDrawingsAndEntry) {
    StartWithCapacity(20);
    CKeyChart chart(7, 12);
    SaveWith(chart, Drawings(7, 2));
    const DrawingEntry before = g_DrawingRing.slots[0];
    const int nextFree = g_DrawingRing.nextFree;

    // Neither the block in place nor a new one can be written: the data file is a folder now.
    std::filesystem::rename(Native("TechDraw.dat"), Native("kept.dat"));
    std::filesystem::create_directory(Native("TechDraw.dat"));
    for (int count : { 1, 5 }) {
        std::unique_ptr<CChartPane> pane(Pane(chart, 0));
        LoadTechDrawings(pane.get());
        pane->m_Drawings = Drawings(8, count);
        EXPECT_FALSE(SaveTechDrawings(pane.get())) << count;
        EXPECT_EQ(std::memcmp(&g_DrawingRing.slots[0], &before, sizeof before), 0) << count;
        EXPECT_EQ(g_DrawingRing.nextFree, nextFree);
        EXPECT_EQ(g_DrawingRing.nextWrite, 1);
    }
    std::filesystem::remove(Native("TechDraw.dat"));
    std::filesystem::rename(Native("kept.dat"), Native("TechDraw.dat"));
    EXPECT_EQ(Loaded(chart), Drawings(7, 2));
}

// Past the bound the file is packed again; when the old data file cannot be read the repack
// stops and both files stay as they were, every other chart's drawings with them.
TEST_F(DrawingStoreTest, ARepackThatCannotReadTheDataFileKeepsTheOldFiles) {
    StartWithCapacity(30);
    std::vector<std::unique_ptr<CKeyChart>> charts;
    for (int i = 0; i < 25; ++i) {
        charts.push_back(std::make_unique<CKeyChart>(i + 1, 12));
        SaveWith(*charts.back(), Drawings(i, 16));
    }
    Restart();
    ASSERT_GT(std::filesystem::file_size(Native("TechDraw.dat")), (uintmax_t)DRAWING_MAX_OFFSET);
    std::vector<DrawingEntry> before;
    for (int i = 0; i < g_DrawingRing.GetCapacity(); ++i) before.push_back(g_DrawingRing.slots[i]);

    // The data file's name leads to a folder now: it opens but cannot be read.
    std::filesystem::rename(Native("TechDraw.dat"), Native("kept.dat"));
    std::filesystem::create_directory(Native("folder"));
    std::filesystem::create_directory_symlink(Native("folder"), Native("TechDraw.dat"));
    {
        std::unique_ptr<CChartPane> pane(Pane(*charts[0], 0));
        LoadTechDrawings(pane.get());
        pane->m_Drawings = Drawings(0, 30);  // grown: it would move behind the others
        EXPECT_FALSE(SaveTechDrawings(pane.get()));
    }
    EXPECT_TRUE(std::filesystem::is_symlink(Native("TechDraw.dat")));
    for (int i = 0; i < g_DrawingRing.GetCapacity(); ++i)
        EXPECT_EQ(std::memcmp(&g_DrawingRing.slots[i], &before[(size_t)i], sizeof(DrawingEntry)), 0) << i;

    std::filesystem::remove(Native("TechDraw.dat"));
    std::filesystem::rename(Native("kept.dat"), Native("TechDraw.dat"));
    for (int i = 0; i < 25; ++i) EXPECT_EQ(Loaded(*charts[(size_t)i]), Drawings(i, 16)) << "chart " << i;
}

// Shrinking or keeping the size rewrites in place; growing moves the block; deleting every
// drawing leaves an empty block; panes and periods keep their own drawings.
TEST_F(DrawingStoreTest, BlocksInPlaceMovedAndEmptyAndKeysApart) {
    StartWithCapacity(20);
    CKeyChart day(5, 12), week(5, 13);
    SaveWith(day, Drawings(1, 3));
    SaveWith(day, Drawings(2, 2), 1);  // the volume pane
    SaveWith(week, Drawings(3, 1));
    EXPECT_EQ(g_DrawingRing.slots[0].offset, 0);
    EXPECT_EQ(g_DrawingRing.slots[1].offset, 87);

    SaveWith(day, Drawings(4, 2));
    EXPECT_EQ(g_DrawingRing.slots[0].offset, 0);  // in place, with the new length
    EXPECT_EQ(g_DrawingRing.slots[0].length, 58);
    SaveWith(day, Drawings(5, 3));
    EXPECT_EQ(g_DrawingRing.slots[0].offset, 87 + 58 + 29);  // grew past its length: moved
    SaveWith(day, {});
    EXPECT_EQ(g_DrawingRing.slots[0].offset, 174);
    EXPECT_EQ(g_DrawingRing.slots[0].length, 0);

    Restart();
    EXPECT_TRUE(Loaded(day).empty());
    EXPECT_EQ(Loaded(day, 1), Drawings(2, 2));
    EXPECT_EQ(Loaded(week), Drawings(3, 1));
}

// A pane that never had drawings writes nothing; a text note and a mark come back whole; a
// record cut by the block's end is dropped.
TEST_F(DrawingStoreTest, RecordsOfEveryShapeAndACutBlock) {
    StartWithCapacity(20);
    CKeyChart chart(9, 12);
    SaveWith(chart, {});
    EXPECT_FALSE(std::filesystem::exists(Native("TechDraw.dat")));

    std::vector<DrawingBytes> drawings;
    drawings.push_back(MakeTextNote(DrawingPoint { 5, 2.5f, 3 }, 6, 12, RGB(1, 2, 3), "注释"));
    DrawingBytes mark = AllocDrawingRecord(TOOL_RISE_MARK, 1);
    SetDrawingPoint(mark, 0, DrawingPoint { 6, 1.0f, 0 });
    drawings.push_back(mark);
    DrawingBytes channel = AllocDrawingRecord(TOOL_CHANNEL, 3);
    drawings.push_back(channel);
    SaveWith(chart, drawings);
    EXPECT_EQ(g_DrawingRing.slots[0].length, 36 + 4 + 19 + 39);
    std::vector<DrawingBytes> back = Loaded(chart);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_STREQ(NoteText(back[0]), "注释");
    EXPECT_EQ(RecordField<int32_t>(back[0], NOTE_HEIGHT), 12);
    EXPECT_EQ(back, drawings);

    g_DrawingRing.slots[0].length = 36 + 4 + 19 + 20;  // the channel runs past the block
    EXPECT_EQ(Loaded(chart).size(), 2u);
}

// A change of the chart's key saves each pane's drawings under the old key and loads the new.
TEST_F(DrawingStoreTest, AKeyChangeSwapsEveryPanesDrawings) {
    StartWithCapacity(20);
    CKeyChart chart(1, 12);
    for (int16_t i = 0; i < 2; ++i) chart.m_Panes.push_back(Pane(chart, i));
    chart.SwapDrawings(FALSE);
    chart.m_Panes[0]->m_Drawings = Drawings(1, 2);
    chart.m_Panes[1]->m_Drawings = Drawings(2, 1);

    chart.m_nCode = 2;
    chart.SwapDrawings(TRUE);
    EXPECT_TRUE(chart.m_Panes[0]->m_Drawings.empty());
    EXPECT_TRUE(chart.m_Panes[1]->m_Drawings.empty());
    chart.m_Panes[0]->m_Drawings = Drawings(3, 1);

    chart.m_nCode = 1;
    chart.SwapDrawings(TRUE);
    EXPECT_EQ(chart.m_Panes[0]->m_Drawings, Drawings(1, 2));
    EXPECT_EQ(chart.m_Panes[1]->m_Drawings, Drawings(2, 1));
    for (CChartPane* p : chart.m_Panes) delete p;
    chart.m_Panes.clear();
    CKeyChart other(2, 12);
    EXPECT_EQ(Loaded(other), Drawings(3, 1));
}

TEST(DrawingRecordTest, PointCountsAndSizes) {
    const struct {
        int tool, points;
    } cases[] = { { 32920, 0 }, { 32921, 2 }, { 32925, 3 }, { 32929, 3 }, { 32933, 2 }, { 32934, 1 },
                  { 32935, 0 }, { 32936, 1 }, { 32939, 1 }, { 32940, 1 }, { 32941, 0 }, { 0, 0 } };
    for (const auto& c : cases) EXPECT_EQ(ToolPointCount(c.tool), c.points) << c.tool;
    EXPECT_EQ(AllocDrawingRecord(TOOL_POLYLINE, 0).size(), 19u);  // room for one point
    const DrawingBytes note = MakeTextNote(DrawingPoint {}, 6, 10, 0, std::string(300, 'a').c_str());
    EXPECT_EQ(note.size(), 36u + 255);
    EXPECT_EQ(DrawingRecordSize(note.data(), note.size()), note.size());
    EXPECT_EQ(DrawingRecordSize(note.data(), note.size() - 1), 0u);
}

}  // namespace
