/*
 * Checks price adjustment, the marker strips, icons and tips, and the marks request against one
 * small ChartStockData. Each test gets a fresh fixture in which a bar's index is its day minus
 * one, so the event sits on bar 4 and the mark on bar 7. Calls inside a test share that state and
 * their order matters: SetChartAdjustMode decides what ChartPaneBars returns next, and
 * CollectMarkerIcons can rewrite an own-day record that later lookups, tips and adjustments read.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "analysis/ChartStockData.h"
#include "platform/core/Clock.h"

namespace {

// Splits the decimal date, 20240705 giving 2024, 7 and 5, and returns that day's local midnight in
// seconds.
int32_t Day(int32_t yyyymmdd) {
    return (int32_t)CTime(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100, 0, 0, 0).GetTime();
}

// Ten days from 1 to 10 July 2024, price 1000; an ex-rights event on the 5th (flags as given)
// and a mark on the 8th.
class ChartStockDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int d = 1; d <= 10; ++d) m_bars.push_back(KLineBar { Day(20240700 + d), 1000, 1000, 1000, 1000, 10, 0 });
        AddEvent(0);
        InfoItem mark {};
        mark.date = 20240708;
        std::strcpy(mark.title, "年度报告");
        m_data.marks.items.push_back(mark);
    }
    // Replaces the event instead of adding a second one, so a test can call it again to undo a
    // re-anchoring.
    void AddEvent(BYTE flags) {
        m_data.exRights.records = { ExRightsRecord { (BYTE)(flags | EXR_DIVIDEND), 20240705, 0.0f, 20.0f } };
        m_data.exRights.details = { { ExRightsDetail { 0x20, 2.0f } } };
    }
    int Find(int strip, int bar, float spacing) {
        return FindMarkerRecord(m_data, strip, m_bars.data(), (int)m_bars.size(), bar, spacing);
    }
    ChartStockData m_data;
    std::vector<KLineBar> m_bars;
};

// The return value tells whether the shown bars changed, not whether the mode was stored.
TEST_F(ChartStockDataTest, AdjustModeSwitchesThePanesBars) {
    const KLineBar* raw = m_bars.data();
    EXPECT_FALSE(SetChartAdjustMode(m_data, ADJUST_NONE, CHART_PERIOD_DAY, raw, 10));  // unchanged
    EXPECT_TRUE(SetChartAdjustMode(m_data, ADJUST_FORWARD, CHART_PERIOD_DAY, raw, 10));
    // Forward adjustment lowers the bars before the event, 1000 - 20 = 980, and leaves the event's
    // day at 1000.
    EXPECT_EQ(ChartPaneBars(m_data, raw)[0].close, 980);
    EXPECT_EQ(ChartPaneBars(m_data, raw)[4].close, 1000);
    EXPECT_TRUE(SetChartAdjustMode(m_data, ADJUST_BACKWARD, CHART_PERIOD_DAY, raw, 10));
    // Backward adjustment raises the event's own day instead, 1000 + 20 = 1020.
    EXPECT_EQ(ChartPaneBars(m_data, raw)[4].close, 1020);
    EXPECT_TRUE(SetChartAdjustMode(m_data, ADJUST_NONE, CHART_PERIOD_DAY, raw, 10));
    EXPECT_EQ(ChartPaneBars(m_data, raw), raw);
    // Minute charts only store the mode; without events nothing changes either.
    EXPECT_FALSE(SetChartAdjustMode(m_data, ADJUST_FORWARD, 5, raw, 10));
    EXPECT_EQ(m_data.adjustMode, ADJUST_FORWARD);
    EXPECT_EQ(ChartPaneBars(m_data, raw), raw);
    m_data.exRights = ExRightsData {};
    EXPECT_FALSE(SetChartAdjustMode(m_data, ADJUST_BACKWARD, CHART_PERIOD_DAY, raw, 10));
}

// Both strips are 10 rows high and half-open: 20..29 give 16, 210..219 give 1, and 220, the plot's
// bottom, already lies outside.
TEST_F(ChartStockDataTest, StripsOfThePlot) {
    const RECT plot { 10, 20, 300, 220 };
    struct Case { int y, strip; };
    const Case cases[] = { { 19, 0 }, { 20, 16 }, { 29, 16 }, { 30, 0 }, { 209, 0 }, { 210, 1 }, { 219, 1 }, { 220, 0 } };
    for (const Case& c : cases) EXPECT_EQ(MarkerStrip(plot, c.y), c.strip) << c.y;
}

// The dense window is bar - k to bar + k - 1, so bar 7 with k = 3 still reaches the event on bar
// 4, while bar 8 starts at 5 and misses it.
TEST_F(ChartStockDataTest, RecordOfTheBarOrOfItsNeighboursWhenBarsAreDense) {
    struct Case { int strip, bar; float spacing; int record; };
    const Case cases[] = {
        { MARKER_STRIP_EXRIGHTS, 4, 6.0f, 0 },   // its own day
        { MARKER_STRIP_EXRIGHTS, 5, 6.0f, -1 },  // wide bars: no neighbours
        { MARKER_STRIP_EXRIGHTS, 7, 1.0f, 0 },   // k = 3: bars 4..9
        { MARKER_STRIP_EXRIGHTS, 8, 1.0f, -1 },  // bars 5..10
        { MARKER_STRIP_EXRIGHTS, 1, 1.0f, -1 },  // bars 0..3 (below 0 skipped)
        { MARKER_STRIP_EXRIGHTS, 2, 0.5f, 0 },   // k = 6
        { MARKER_STRIP_INFO, 7, 6.0f, 0 },
        { MARKER_STRIP_INFO, 9, 1.0f, 0 },
        { MARKER_STRIP_NONE, 4, 1.0f, -1 },
        { MARKER_STRIP_INFO, 10, 1.0f, -1 },     // outside the bars
    };
    for (const Case& c : cases) EXPECT_EQ(Find(c.strip, c.bar, c.spacing), c.record) << c.strip << " " << c.bar;
}

TEST_F(ChartStockDataTest, OwnDayEventShowsNoTip) {
    AddEvent(EXR_OWN_DAY);
    EXPECT_EQ(Find(MARKER_STRIP_EXRIGHTS, 4, 1.0f), -1);
    // The window of bar 5 is 2..7 and includes bar 4.
    EXPECT_EQ(Find(MARKER_STRIP_EXRIGHTS, 5, 1.0f), 0);  // a neighbour still finds it
}

TEST_F(ChartStockDataTest, TipsAndTheMarksRequest) {
    CString title, text;
    FormatMarkerTip(m_data, MARKER_STRIP_EXRIGHTS, 0, title, text);
    EXPECT_EQ(title, CString("除权除息:2024-07-05 "));
    EXPECT_EQ(text, CString("分红:10股2元 "));
    FormatMarkerTip(m_data, MARKER_STRIP_INFO, 0, title, text);
    EXPECT_EQ(title, CString("2024-07-08 "));
    EXPECT_EQ(text, CString("年度报告"));
    FormatMarkerTip(m_data, MARKER_STRIP_INFO, 3, title, text);
    // The one mark is record 0, so index 3 has to clear the text left by the call before.
    EXPECT_TRUE(text.IsEmpty());

    m_data.marks.newestDate = 20240708;
    m_data.marks.newestTime = 163059;
    BYTE request[INFO_REQUEST_LENGTH];
    const InstrumentKey key { 0x11, { '6', '0', '0', '0', '0', '0' } };
    BuildChartMarksRequest(m_data, key, request);
    uint16_t type, marker, one, time;
    int32_t date;
    // The fields are copied out with memcpy because the date at offset 19 and the time at 23 are
    // not aligned.
    std::memcpy(&type, request, 2);
    std::memcpy(&marker, request + 8, 2);
    std::memcpy(&one, request + 10, 2);
    std::memcpy(&date, request + 19, 4);
    std::memcpy(&time, request + 23, 2);
    EXPECT_EQ(type, 0x0B20);
    EXPECT_EQ(marker, 29426);
    EXPECT_EQ(one, 1);
    // The key's 7 bytes fill 12..18, which is why the date follows at 19.
    EXPECT_EQ(std::memcmp(request + 12, &key, 7), 0);
    EXPECT_EQ(date, 20240708);
    // The seconds are dropped, 163059 / 100 = 1630; the full value would not fit 16 bits.
    EXPECT_EQ(time, 1630);
}

}  // namespace

TEST_F(ChartStockDataTest, IconsOfTheVisibleBars) {
    auto icons = [&](int first, int n) {
        std::vector<std::pair<int, int>> out;
        for (const MarkerIcon& i : CollectMarkerIcons(m_data, m_bars.data(), (int)m_bars.size(), first, n))
            out.emplace_back(i.bar, i.strip);
        return out;
    };
    using V = std::vector<std::pair<int, int>>;
    EXPECT_EQ(icons(0, 10), (V { { 4, MARKER_STRIP_EXRIGHTS }, { 7, MARKER_STRIP_INFO } }));
    EXPECT_EQ(icons(5, 5), (V { { 7, MARKER_STRIP_INFO } }));
    EXPECT_EQ(icons(0, 4), V {});
    EXPECT_EQ(icons(8, 20), V {});  // past the bars
    // Without EXR_OWN_DAY collecting leaves the record's date alone.
    EXPECT_EQ(m_data.exRights.records[0].date, 20240705);
}

TEST_F(ChartStockDataTest, AnOwnDayEventMovesToTheNextBarOnce) {
    AddEvent(EXR_OWN_DAY);
    // Drawn once on the 6th (inside the window), re-anchored there with its tip.
    const auto icons = CollectMarkerIcons(m_data, m_bars.data(), (int)m_bars.size(), 0, 10);
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].bar, 5);
    EXPECT_EQ(icons[0].strip, MARKER_STRIP_EXRIGHTS);
    EXPECT_EQ(m_data.exRights.records[0].date, 20240706);
    // With the flag gone, a later call does not move the event on to the 7th.
    EXPECT_EQ(m_data.exRights.records[0].flags, EXR_DIVIDEND);
    EXPECT_EQ(Find(MARKER_STRIP_EXRIGHTS, 5, 8.0f), 0);
    CString title, text;
    FormatMarkerTip(m_data, MARKER_STRIP_EXRIGHTS, 0, title, text);
    EXPECT_EQ(title, CString("除权除息:2024-07-06 "));
    // The adjustment is the same: the 5th keeps its price, the 6th on is shifted back.
    ASSERT_TRUE(SetChartAdjustMode(m_data, ADJUST_BACKWARD, CHART_PERIOD_DAY, m_bars.data(), 10));
    EXPECT_EQ(m_data.adjusted[4].close, 1000);
    EXPECT_EQ(m_data.adjusted[5].close, 1020);

    // On the window's last bar it is drawn on the next bar beyond; on the last bar, nowhere.
    AddEvent(EXR_OWN_DAY);
    // The window covers bars 0..4, so a caller must be ready for an icon one bar past it.
    const auto edge = CollectMarkerIcons(m_data, m_bars.data(), (int)m_bars.size(), 0, 5);
    ASSERT_EQ(edge.size(), 1u);
    EXPECT_EQ(edge[0].bar, 5);
    m_data.exRights.records = { ExRightsRecord { EXR_DIVIDEND | EXR_OWN_DAY, 20240710, 0.0f, 20.0f } };
    EXPECT_TRUE(CollectMarkerIcons(m_data, m_bars.data(), (int)m_bars.size(), 0, 10).size() == 1u);  // the mark only
    // No bar follows the 10th, so the record keeps its date.
    EXPECT_EQ(m_data.exRights.records[0].date, 20240710);
}
