// The multi-day intraday grid: days found from the held bars, 1-minute bars placed on the
// session grid with flat padding, night sessions past midnight, live bars, fewer and more days.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "analysis/DrawToolDialogs.h"
#include "analysis/KLineChart.h"
#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "market/TradingSession.h"
#include "shell/MainFrame.h"
#include "tests/market/InstrumentFixture.h"
#include "tests/market/SessionTables.h"

namespace {

// 9:00-10:15, 10:30-11:30, 13:30-15:00: the commodity exchanges' day.
TradingSessionRecord DayRecord() {
    TradingSessionRecord r {};
    r.kind = 'S';
    r.openMinute = 540;
    r.tradingMinutes = r.dayTradingMinutes = 225;
    r.break1Start = 615;
    r.break1Length = 15;
    r.break1LastIndex = 74;
    r.break2Start = 690;
    r.break2Length = 120;
    r.break2LastIndex = 134;
    r.lastMinute = 540 + 225 + 15 + 120 - 1;
    r.impCount = 2;
    r.impIndexes[1] = 150;
    return r;
}

// The day above after a night from 21:00 to `close` (minutes of the day) with `length` slots.
TradingSessionRecord NightRecord(int close, int length) {
    TradingSessionRecord r = DayRecord();
    r.kind = 'N';
    r.nightOpen = 1260;
    r.nightClose = (int16_t)close;
    r.nightLength = (int16_t)length;
    r.tradingMinutes = (int16_t)(225 + length);
    r.nightStartHour = 20;
    r.nightEndHour = 4;
    r.dayStartHour = 8;
    r.dayEndHour = 16;
    return r;
}

time_t At(int day, int hour, int minute) { return CTime(2025, 3, day, hour, minute, 0).GetTime(); }

KLineBar Bar(time_t t, int close, int volume = 10, int openInterest = 500) {
    return KLineBar { (int32_t)t, close, close + 5, close - 5, close, volume, openInterest };
}

class IntradayGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        FuturesTableBuilder builder;
        builder.AddFutures('0', "rb2505", "螺纹2505", "rb2505", 1);
        builder.Install();
        m_code = MakeItem('0', "rb2505", 0);
        m_chart.m_pCode = &m_code;
        m_chart.m_nChartFlags = 0x02;
        m_chart.m_nDayCount = 1;
        m_pane.reset(new CChartPane(nullptr, &m_chart, 0, CRect(0, 0, 500, 300), CRect(0, 0, 0, 0), nullptr, 0x02,
                                    nullptr));
        m_chart.m_Panes.push_back(m_pane.get());
        g_FuturesQuotes[0].prevOpenInterest = 777;
        g_FuturesQuotes[0].refPrice = 3400;
        m_savedNow = g_CurTimeT;
    }
    void TearDown() override {
        g_CurTimeT = m_savedNow;
        FreeInstrumentTables();
    }
    // The held bars, the session and the quote's time; then the grid.
    void Build(const TradingSessionRecord& session, std::vector<KLineBar> bars, time_t latest, int days = 1) {
        m_bars = std::move(bars);
        m_chart.m_pSession = std::make_unique<TradingSessionRecord>(session);
        m_chart.m_nDayCount = (int16_t)days;
        m_chart.m_pBars = m_bars.data();
        m_chart.m_nBarCount = (int)m_bars.size();
        g_FuturesQuotes[0].time = (int32_t)latest;
        g_CurTimeT = latest;
        m_chart.BuildIntradayGrid(nullptr);
    }
    const KLineBar& Grid(int i) const { return m_chart.m_pBars[i]; }

    CodeItem m_code {};
    CDrawKLineChart m_chart { CRect(0, 0, 500, 300) };
    std::unique_ptr<CChartPane> m_pane;
    std::vector<KLineBar> m_bars;
    time_t m_savedNow { 0 };
};

TEST_F(IntradayGridTest, ALateStartIsPaddedAtThePreviousCloseAndBreaksMerge) {
    Build(DayRecord(),
          { Bar(At(7, 14, 59), 3500, 10, 900),  // the day before
            Bar(At(10, 9, 10), 3510), Bar(At(10, 9, 11), 3512), Bar(At(10, 10, 14), 3520, 10),
            Bar(At(10, 10, 17), 3530, 7),     // first minutes of the break: merged into 10:14
            Bar(At(10, 10, 30), 3540) },
          At(10, 10, 31));
    ASSERT_EQ(m_chart.m_nDaysLoaded, 1);
    ASSERT_EQ(m_chart.m_nFixedFirstBar, 1);
    EXPECT_EQ(m_chart.m_nFixedBarCount, 225);
    EXPECT_EQ(m_chart.m_nBarCount, 1 + 76);
    EXPECT_EQ(Grid(0).close, 3500);  // bars before the shown day stay as they were
    for (int slot : { 0, 5, 9 }) {
        SCOPED_TRACE(slot);
        const KLineBar& pad = Grid(1 + slot);
        EXPECT_EQ(pad.open, 3500);
        EXPECT_EQ(pad.high, 3500);
        EXPECT_EQ(pad.close, 3500);
        EXPECT_EQ(pad.volume, 0);
        EXPECT_EQ(pad.openInterest, 900);  // the previous bar's open interest
        EXPECT_EQ(pad.time, At(10, 9, slot));
    }
    EXPECT_EQ(Grid(1 + 10).close, 3510);  // the first real bar keeps its prices
    EXPECT_EQ(Grid(1 + 10).high, 3515);
    const KLineBar& merged = Grid(1 + 74);
    EXPECT_EQ(merged.close, 3530);
    EXPECT_EQ(merged.volume, 17);
    EXPECT_EQ(merged.high, 3535);
    EXPECT_EQ(merged.time, At(10, 10, 14));  // stamped with its slot's time
    EXPECT_EQ(Grid(1 + 75).close, 3540);
    EXPECT_EQ(m_pane->m_nPointCount, 77);
    EXPECT_EQ(m_pane->m_pBars, m_chart.m_pBars);
}

// Volumes (and amounts of charts without open interest) merged into one slot stay at the limit.
TEST_F(IntradayGridTest, ASlotsSumsStopAtThe32BitLimits) {
    for (BYTE flags : { (BYTE)0x02, (BYTE)0x00 }) {
        SCOPED_TRACE(flags);
        m_chart.m_nChartFlags = flags;
        Build(DayRecord(),
              { Bar(At(10, 10, 14), 3520, INT32_MAX - 5, INT32_MIN + 3),
                Bar(At(10, 10, 17), 3530, 10, -10) },  // in the break: merged into 10:14
              At(10, 10, 31));
        const KLineBar& merged = Grid(74);
        EXPECT_EQ(merged.volume, INT32_MAX);
        EXPECT_EQ(merged.openInterest, flags ? -10 : INT32_MIN + 1);
    }
}

TEST_F(IntradayGridTest, TwoDaysLieOneGridLengthApart) {
    Build(DayRecord(),
          { Bar(At(7, 9, 0), 3500), Bar(At(7, 9, 1), 3501), Bar(At(7, 9, 2), 3502), Bar(At(7, 15, 0), 3509),
            Bar(At(10, 9, 0), 3600), Bar(At(10, 9, 1), 3601) },
          At(10, 9, 2), 2);
    ASSERT_EQ(m_chart.m_nDaysLoaded, 2);
    EXPECT_EQ(m_chart.m_nFixedFirstBar, 0);
    EXPECT_EQ(m_chart.m_nFixedBarCount, 450);
    EXPECT_EQ(m_chart.m_nBarCount, 225 + 2);
    EXPECT_EQ(Grid(3).close, 3502);              // padding after 9:02
    EXPECT_EQ(Grid(3).time, At(7, 9, 3));
    EXPECT_EQ(Grid(224).close, 3509);            // the close lands in the last slot
    EXPECT_EQ(Grid(224).time, At(7, 14, 59));
    EXPECT_EQ(Grid(225).close, 3600);            // Monday starts the second day
    EXPECT_EQ(Grid(225).time, At(10, 9, 0));
    EXPECT_EQ(m_chart.m_tDayOrigin, At(10, 0, 0));
}

TEST_F(IntradayGridTest, ANewDayWithoutBarsCompletesTheDayBeforeAndStartsEmpty) {
    Build(DayRecord(),
          { Bar(At(7, 14, 59), 3490), Bar(At(10, 9, 0), 3500), Bar(At(10, 9, 30), 3530) },
          At(11, 8, 59), 2);
    ASSERT_EQ(m_chart.m_nDaysLoaded, 2);
    ASSERT_EQ(m_chart.m_nFixedFirstBar, 1);
    EXPECT_EQ(m_chart.m_nBarCount, 1 + 225);
    EXPECT_EQ(Grid(1 + 224).close, 3530);
    EXPECT_EQ(Grid(1 + 224).time, At(10, 14, 59));
    EXPECT_EQ(m_chart.m_nGridFilled, 0);
    EXPECT_EQ(m_chart.m_tDayOrigin, At(11, 0, 0));

    // The first quote of the day opens the second day's grid.
    EXPECT_EQ(m_chart.UpdateGridBar(Bar(At(11, 9, 2), 3550), nullptr), 1 + 225);
    EXPECT_EQ(m_chart.m_nBarCount, 1 + 225 + 3);
    EXPECT_EQ(Grid(1 + 225).close, 3530);  // padded from the day before's close
    EXPECT_EQ(Grid(1 + 227).close, 3550);
}

TEST_F(IntradayGridTest, ANightPastMidnightRunsOnInOneGrid) {
    const TradingSessionRecord night = NightRecord(150, 330);  // 21:00-02:30
    Build(night,
          { Bar(At(10, 14, 59), 3490), Bar(At(10, 21, 0), 3500), Bar(At(10, 21, 1), 3501),
            Bar(At(10, 23, 59), 3510), Bar(At(11, 0, 0), 3511), Bar(At(11, 1, 29), 3520) },
          At(11, 1, 30));
    ASSERT_EQ(m_chart.m_nDaysLoaded, 1);
    ASSERT_EQ(m_chart.m_nFixedFirstBar, 1);
    EXPECT_EQ(m_chart.m_nFixedBarCount, 555);
    EXPECT_EQ(m_chart.m_nBarCount, 1 + 270);
    EXPECT_EQ(Grid(1 + 2).time, At(10, 21, 2));
    EXPECT_EQ(Grid(1 + 2).close, 3501);
    EXPECT_EQ(Grid(1 + 179).close, 3510);
    EXPECT_EQ(Grid(1 + 180).close, 3511);
    EXPECT_EQ(Grid(1 + 269).close, 3520);

    // A live bar in the next minute takes the next slot; a second one for it merges.
    EXPECT_EQ(m_chart.UpdateGridBar(Bar(At(11, 1, 30), 3525, 4), nullptr), 1 + 270);
    EXPECT_EQ(m_chart.UpdateGridBar(Bar(At(11, 1, 30), 3527, 6), nullptr), 1 + 270);
    EXPECT_EQ(m_chart.m_nBarCount, 1 + 271);
    EXPECT_EQ(Grid(1 + 270).close, 3527);
    EXPECT_EQ(Grid(1 + 270).volume, 10);
    EXPECT_EQ(Grid(1 + 270).openInterest, 500);  // replaced, not added, with open interest
    // A bar for an earlier slot changes nothing.
    EXPECT_EQ(m_chart.UpdateGridBar(Bar(At(11, 1, 0), 1, 1), nullptr), -1);
}

TEST_F(IntradayGridTest, TheDayAfterANightFollowsItsLastSlot) {
    Build(NightRecord(150, 330),
          { Bar(At(10, 21, 0), 3500), Bar(At(11, 2, 29), 3505), Bar(At(11, 2, 30), 3506), Bar(At(11, 9, 0), 3510),
            Bar(At(11, 9, 1), 3511) },
          At(11, 9, 2));
    ASSERT_EQ(m_chart.m_nFixedFirstBar, 0);
    EXPECT_EQ(m_chart.m_nNightFirstBar, 0);
    EXPECT_EQ(m_chart.m_nDayFirstBar, 3);
    EXPECT_EQ(Grid(329).close, 3506);  // the closing bar merges into the last night slot
    EXPECT_EQ(Grid(329).time, At(11, 2, 29));
    EXPECT_EQ(Grid(330).close, 3510);
    EXPECT_EQ(Grid(330).time, At(11, 9, 0));
    EXPECT_EQ(m_chart.m_nBarCount, 332);
}

TEST_F(IntradayGridTest, ANightClosingBeforeMidnightEndsThatEvening) {
    Build(NightRecord(1380, 120),  // 21:00-23:00
          { Bar(At(10, 21, 0), 3500), Bar(At(10, 22, 59), 3505), Bar(At(10, 23, 0), 3506, 3) }, At(10, 23, 5));
    EXPECT_EQ(m_chart.m_nBarCount, 120);  // the 23:00 bar closes the night, not the next day
    EXPECT_EQ(Grid(119).close, 3506);
    EXPECT_EQ(Grid(119).volume, 13);
}

// The time axis labels the session's marked times of each shown day, each with its own time: the
// first day's open with its date, later days' opens with theirs, the close at the end.
TEST_F(IntradayGridTest, TheTimeAxisLabelsTheMarkedTimes) {
    TradingSessionRecord day = DayRecord();
    const int16_t dayMarks[] = { 540, 600, 660, 870, 900 };
    day.impCount = 5;
    for (int k = 0; k < 5; ++k) {
        uint8_t flag = 0;
        day.impMinutes[k] = dayMarks[k];
        day.impIndexes[k] = (int16_t)MinuteToSessionIndex(dayMarks[k], &day, &flag);
    }
    TradingSessionRecord night = NightRecord(1380, 120);  // 21:00-23:00, marks as the night variants carry them
    const int16_t nightMarks[][2] = { { 1260, 0 }, { 1320, 60 }, { 540, 120 }, { 600, 180 }, { 810, 255 }, { 900, 345 } };
    night.impCount = 6;
    for (int k = 0; k < 6; ++k) {
        night.impMinutes[k] = nightMarks[k][0];
        night.impIndexes[k] = nightMarks[k][1];
    }
    struct Case {
        const char* name;
        const TradingSessionRecord* record;
        std::vector<KLineBar> bars;
        time_t latest;
        int days;
        std::vector<std::string> texts;
    } cases[] = {
        { "one day", &day, { Bar(At(10, 9, 0), 3500), Bar(At(10, 9, 30), 3530) }, At(10, 9, 31), 1,
          { "03/10 09:00", "10:00", "11:00", "14:30", "15:00" } },
        { "two days", &day, { Bar(At(7, 9, 0), 3500), Bar(At(7, 15, 0), 3509), Bar(At(10, 9, 0), 3600) }, At(10, 9, 1), 2,
          { "03/07 09:00", "10:00", "11:00", "14:30", "03/10", "10:00", "11:00", "14:30", "15:00" } },
        { "a night", &night, { Bar(At(10, 21, 0), 3500), Bar(At(10, 22, 59), 3505) }, At(10, 23, 0), 1,
          { "21:00", "22:00", "09:00", "10:00", "13:30", "15:00" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(*c.record, c.bars, c.latest, c.days);
        ASSERT_EQ(m_chart.m_nDaysLoaded, c.days);
        std::vector<std::string> texts;
        for (const auto& label : m_chart.IntradayAxisLabels()) texts.push_back(label.text.str());
        EXPECT_EQ(texts, c.texts);
        ASSERT_FALSE(m_chart.IntradayAxisLabels().empty());
        EXPECT_TRUE(m_chart.IntradayAxisLabels().back().close);
    }
}

TEST_F(IntradayGridTest, NoGridWithoutAQuoteTime) {
    Build(DayRecord(), { Bar(At(10, 9, 0), 3500) }, 0);
    EXPECT_EQ(m_chart.m_nFixedBarCount, 0);
    EXPECT_EQ(m_chart.m_pBars, m_bars.data());  // drawn as ordinary 1-minute bars
}

TEST_F(IntradayGridTest, FewerAndMoreDays) {
    Build(DayRecord(),
          { Bar(At(6, 9, 0), 3400), Bar(At(7, 9, 0), 3500), Bar(At(7, 14, 59), 3509), Bar(At(10, 9, 0), 3600) },
          At(10, 9, 1), 2);
    ASSERT_EQ(m_chart.m_nFixedFirstBar, 1);
    m_chart.m_nDayCount = 1;
    m_chart.ShowFewerDays(nullptr);
    EXPECT_EQ(m_chart.m_nDaysLoaded, 1);
    EXPECT_EQ(m_chart.m_nFixedFirstBar, 1 + 225);
    EXPECT_EQ(m_chart.m_nFixedBarCount, 225);
    EXPECT_EQ(m_chart.m_strCaption, " 分时图");
    EXPECT_EQ(m_pane->m_nFirstBar, 1 + 225);

    // One day more, with a single bar held before it: the page must ask for a day of bars.
    m_chart.m_nDayCount = 3;
    EXPECT_EQ(m_chart.ShowMoreDays(nullptr), 2 * 225);
    EXPECT_EQ(m_chart.m_strCaption, "3天分时");
}

// The grid's session: an option's and a combination's are those of their product, whose key
// code is digits where theirs are letters; so both take the night and its single day.
TEST_F(IntradayGridTest, OptionsAndCombinationsTakeTheirProductsSession) {
    SessionTables sessions;
    FuturesTableBuilder builder;
    builder.AddFutures('0', "117702", "沪铜2702", "cu2702", 1);
    builder.Add('0', "cuO01A", "", "cu2702C72000", KIND_OPTION | KIND_GROUP2, -1, 0, 0);
    builder.Add('1', "mS0002", "", "SP m2701&m2705", KIND_COMBINATION | KIND_GROUP2, -1, 0, 0);
    builder.Install();
    g_FuturesContracts[1].varietyIndex = 0;
    struct Case {
        CodeItem code;
        const char* product;
    } cases[] = { { MakeItem('0', "cuO01A", 1), "0117702" }, { MakeItem('1', "mS0002", 2), "1282701" } };
    for (Case& c : cases) {
        SCOPED_TRACE(c.product);
        CDrawKLineChart chart { CRect(0, 0, 500, 300) };
        chart.m_nDayCount = 3;
        chart.SetPeriod(KPERIOD_1MIN, &c.code, nullptr, FALSE);
        const TradingSessionRecord* expected = FindTradingSession(c.product);
        ASSERT_NE(chart.m_pSession, nullptr);
        EXPECT_EQ(std::memcmp(chart.m_pSession.get(), expected, sizeof *expected), 0);
        EXPECT_EQ(chart.m_pSession->kind, 'N');
        EXPECT_EQ(chart.m_nDayCount, 1);
    }
}

}  // namespace
