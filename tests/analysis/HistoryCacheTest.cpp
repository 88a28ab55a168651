/*
 * Exercises the cache that serves a futures or stock chart's day history from a bar file on disk,
 * and the building of weeks and months from days. A test writes a file, sets the clock, and calls
 * Check, which reads the file into memory and returns how many bars are still to be requested.
 * Merge then joins a reply to the held bars and Write brings the file up to date. The clock and
 * the data folder flags are globals, so they must be set before Check and are put back to zero
 * afterwards. The remaining tests cover the file paths and the grouping of days into longer bars.
 */
#include <gtest/gtest.h>

#include "analysis/HistoryCache.h"
#include "platform/core/Clock.h"
#include "shell/MainFrame.h"
#include "tests/market/BarFolder.h"
#include "tests/market/PackageBuilder.h"

namespace {

// Futures days are stamped at 15:00, the default hour. Stock days carry no time of day, so their
// tests pass 0 to get midnight.
int32_t At(int y, int mo, int d, int h = 15) { return (int32_t)CTime(y, mo, d, h, 0, 0).GetTime(); }

constexpr int kOffset = 4 * 3600;  // the exchange's offset the chart adds in memory

// Adds a cache and a list of its messages to the folder fixture. A cache looks at its file once,
// so a test that needs a second look makes another CHistoryCache and copies m_Report into it,
// which sends its messages to the same list.
class HistoryCacheTest : public BarFolder {
protected:
    // The base runs first, as the tests rely on the folder it prepares. Without a nonzero
    // g_DataDirFlags the cache would not use local files, as the noFolder case below shows.
    void SetUp() override {
        BarFolder::SetUp();
        g_DataDirFlags = 3;
        m_cache.m_Report = [this](const char* text) { m_reports.push_back(text); };
    }
    void TearDown() override {
        g_DataDirFlags = 0;
        g_CurTimeT = 0;
        BarFolder::TearDown();
    }
    // Five trading days of March 2024 as the file holds them.
    std::vector<KLineBar> FileDays() {
        return { Bar(At(2024, 3, 4), 100), Bar(At(2024, 3, 5), 101), Bar(At(2024, 3, 6), 102),
                 Bar(At(2024, 3, 7), 103), Bar(At(2024, 3, 8), 104) };
    }
    // Takes the bar by value, so the vector of file days keeps its file times while the reply gets
    // times in chart form. With kOffset a 15:00 bar becomes a 19:00 bar.
    static KLineBar Shifted(KLineBar bar, int by) {
        bar.time += by;
        return bar;
    }
    // Stocks are checked with no time offset and futures with kOffset. The closing 95 is the price
    // that stands in when the first bar has none, which the missing prices test relies on.
    int Check(const InstrumentKey& key, int period = CHART_PERIOD_DAY) {
        return m_cache.Check(key, period, 0, 0, IsStockKey(&key) ? 0 : kOffset, 95);
    }

    CHistoryCache m_cache;
    std::vector<std::string> m_reports;
};

// The two keys cover both file formats: market '1' leads to data/QhChn with KLineBar records,
// market 0x11 to data/shase with StockFileBar records.
const InstrumentKey kRebar = MakeKey('1', "rb2405");
const InstrumentKey kBank = MakeKey(0x11, "600000");

// Follows one history through its whole life: read, asked for, extended, written, and read again
// by a second cache.
TEST_F(HistoryCacheTest, FuturesFileReadOnceExtendedByTheReplyAndWrittenBack) {
    std::vector<KLineBar> days = FileDays();
    WriteBars("data/QhChn/day/rb2405.day", days);
    g_CurTimeT = At(2024, 3, 11, 10);

    // From Friday 15:00 to Monday 10:00 is 67 hours. Five bars a week over that time gives 1.99,
    // cut to 1, and 10 + 1 = 11.
    EXPECT_EQ(Check(kRebar), 11);  // ten, and five a week since the last day
    EXPECT_EQ(m_cache.m_nState, HISTORY_LOOKED | HISTORY_FOUND | HISTORY_ANSWERED);
    ASSERT_EQ(m_cache.m_nHeld, 5);
    EXPECT_EQ(m_cache.m_Bars[0].time, days[0].time + kOffset);
    // The first call has handed out the count, so a later call must not cause another request. The
    // week chart gets the same answer because its bars are built from the same days.
    EXPECT_EQ(Check(kRebar), HISTORY_ALL_LOCAL);
    EXPECT_EQ(Check(kRebar, CHART_PERIOD_WEEK), HISTORY_ALL_LOCAL);

    // The reply repeats the last two days unchanged, then brings Monday and Tuesday.
    std::vector<KLineBar> reply = { Shifted(days[3], kOffset), Shifted(days[4], kOffset),
                                    Shifted(Bar(At(2024, 3, 11), 105), kOffset), Shifted(Bar(At(2024, 3, 12), 106), kOffset) };
    // After the merge m_nRead is the number of leading bars that still equal the file, and Write
    // has to store what follows them. Thursday and Friday come back unchanged, so it stays 5, and
    // the two new days make 7 held.
    m_cache.Merge(reply.data(), (int)reply.size());
    EXPECT_EQ(m_cache.m_nRead, 5);
    EXPECT_EQ(m_cache.m_nHeld, 7);
    ASSERT_TRUE(m_cache.Write());

    auto written = ReadBars<KLineBar>("data/QhChn/day/rb2405.day");
    ASSERT_EQ(written.size(), 7u);
    EXPECT_EQ(written[4].time, days[4].time);  // the offset is taken off again
    EXPECT_EQ(written[6].time, At(2024, 3, 12));
    EXPECT_EQ(written[6].close, 106);

    // The written file reads back as the chart held it.
    CHistoryCache again;
    again.m_Report = m_cache.m_Report;
    g_CurTimeT = At(2024, 3, 12, 16);
    // The last bar is now one hour old, so the weekly part comes to 0 and the bare ten remain.
    EXPECT_EQ(again.Read(m_cache.m_strPath, '1', kOffset, 95), 10);
    ASSERT_EQ(again.m_nHeld, 7);
    // Compares whole records, so a field lost or altered on the way through the file shows up even
    // if no other line checks it.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(std::memcmp(&again.m_Bars[(size_t)i], &m_cache.m_Bars[(size_t)i], sizeof(KLineBar)), 0) << i;
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(HistoryCacheTest, ChangedBarRewritesTheFileFromThere) {
    std::vector<KLineBar> days = FileDays();
    WriteBars("data/QhChn/day/rb2405.day", days);
    g_CurTimeT = At(2024, 3, 11, 10);
    ASSERT_GT(Check(kRebar), 0);
    // Thursday equal, Friday corrected (the file held a partial day), then Monday.
    KLineBar friday = Shifted(days[4], kOffset);
    friday.close = 110;
    friday.volume = 99;
    std::vector<KLineBar> reply = { Shifted(days[3], kOffset), friday, Shifted(Bar(At(2024, 3, 11), 111), kOffset) };
    m_cache.Merge(reply.data(), (int)reply.size());
    // Friday differs from the file, so just the four bars before it still count as read. Held are
    // those four, the corrected Friday and Monday: 6.
    EXPECT_EQ(m_cache.m_nRead, 4);
    EXPECT_EQ(m_cache.m_nHeld, 6);
    ASSERT_TRUE(m_cache.Write());
    auto written = ReadBars<KLineBar>("data/QhChn/day/rb2405.day");
    ASSERT_EQ(written.size(), 6u);
    EXPECT_EQ(written[3].close, 103);
    EXPECT_EQ(written[4].close, 110);
    EXPECT_EQ(written[4].volume, 99);
    EXPECT_EQ(written[5].close, 111);
}

// The reply begins on 1 March, before the file's first day on the 4th, so none of the held bars
// can stay in front of it. The file must shrink from five records to two; if it were merely
// overwritten from the start, 6 to 8 March would remain behind the new days.
TEST_F(HistoryCacheTest, ReplyStartingBeforeTheFileReplacesAllAndCutsTheRest) {
    WriteBars("data/QhChn/day/rb2405.day", FileDays());
    g_CurTimeT = At(2024, 3, 11, 10);
    ASSERT_GT(Check(kRebar), 0);
    std::vector<KLineBar> reply = { Shifted(Bar(At(2024, 3, 1), 90), kOffset), Shifted(Bar(At(2024, 3, 4), 91), kOffset) };
    m_cache.Merge(reply.data(), (int)reply.size());
    EXPECT_EQ(m_cache.m_nRead, 0);
    EXPECT_EQ(m_cache.m_nHeld, 2);
    ASSERT_TRUE(m_cache.Write());
    // The file's later days are not left behind the new ones out of order.
    auto written = ReadBars<KLineBar>("data/QhChn/day/rb2405.day");
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[1].close, 91);
}

// Days a download added to the file while the chart held it stay behind the chart's days when
// they are later; the days the chart read it rewrites as it holds them.
TEST_F(HistoryCacheTest, DaysADownloadAddedMeanwhileStayBehindTheWrittenOnes) {
    std::vector<KLineBar> days = FileDays();
    WriteBars("data/QhChn/day/rb2405.day", days);
    g_CurTimeT = At(2024, 3, 11, 10);
    ASSERT_GT(Check(kRebar), 0);
    // Friday is unchanged and Monday is new, so the chart holds six bars while the file still has
    // the five it was read from.
    std::vector<KLineBar> reply = { Shifted(days[4], kOffset), Shifted(Bar(At(2024, 3, 11), 105), kOffset) };
    m_cache.Merge(reply.data(), (int)reply.size());
    ASSERT_EQ(m_cache.m_nHeld, 6);
    // The download: Monday as far as it knew it, then Tuesday and Wednesday.
    std::vector<KLineBar> downloaded = days;
    for (KLineBar bar : { Bar(At(2024, 3, 11), 150), Bar(At(2024, 3, 12), 106), Bar(At(2024, 3, 13), 107) }) downloaded.push_back(bar);
    WriteBars("data/QhChn/day/rb2405.day", downloaded);
    ASSERT_TRUE(m_cache.Write());
    auto written = ReadBars<KLineBar>("data/QhChn/day/rb2405.day");
    // The file now ends with 11, 12 and 13 March and the chart with the 11th. The chart's six bars
    // replace the first six records, with 105 in place of 150, and the two later days stay: 8.
    ASSERT_EQ(written.size(), 8u);
    EXPECT_EQ(written[5].close, 105);  // the chart's Monday
    EXPECT_EQ(written[6].time, At(2024, 3, 12));
    EXPECT_EQ(written[7].time, At(2024, 3, 13));
    EXPECT_EQ(written[7].close, 107);

    // A stock file the same way.
    std::vector<StockFileBar> stockDays = { StockBar(20240307, 1120, 5000, 70), StockBar(20240308, 1125, 6000, 80) };
    WriteBars("data/shase/day/600000.day", stockDays);
    CHistoryCache stock;
    stock.m_Report = m_cache.m_Report;
    // The clock set for the futures part still applies. This needs its own cache, as m_cache
    // already holds the futures file.
    ASSERT_GT(stock.Check(kBank, CHART_PERIOD_DAY, 0, 0, 0, 95), 0);
    KLineBar monday { At(2024, 3, 11, 0), 1126, 1130, 1120, 1128, 90, 7000 };
    stock.Merge(&monday, 1);
    stockDays.push_back(StockBar(20240311, 1127, 7100, 91));
    stockDays.push_back(StockBar(20240312, 1129, 7200, 92));
    WriteBars("data/shase/day/600000.day", stockDays);
    ASSERT_TRUE(stock.Write());
    auto stockWritten = ReadBars<StockFileBar>("data/shase/day/600000.day");
    // Two days read, the chart's Monday with close 1128 over the download's 1127, and the 12th,
    // which is later than anything the chart holds.
    ASSERT_EQ(stockWritten.size(), 4u);
    EXPECT_EQ(stockWritten[2].close, 1128);
    EXPECT_EQ(stockWritten[3].date, 20240312);
    EXPECT_TRUE(m_reports.empty());
}

// The 30 reply bars follow the five held ones without overlap, so 35 places would be needed and
// there are 26. The reply is refused as a whole: the five bars stay as they were and one message
// is given.
TEST_F(HistoryCacheTest, ReplyLargerThanTheRoomIsRefused) {
    WriteBars("data/QhChn/day/rb2405.day", FileDays());
    g_CurTimeT = At(2024, 3, 11, 10);
    ASSERT_EQ(Check(kRebar), 11);  // room for 5 + 11 + 10
    std::vector<KLineBar> reply;
    for (int i = 0; i < 30; ++i) reply.push_back(Shifted(Bar(At(2024, 3, 11) + i * 86400, 120 + i), kOffset));
    m_cache.Merge(reply.data(), (int)reply.size());
    EXPECT_EQ(m_cache.m_nHeld, 5);
    EXPECT_EQ(m_reports, std::vector<std::string>{ "Error:nLocaSpace is too small!" });
}

TEST_F(HistoryCacheTest, StockFileRoundTripWithAmountAndDates) {
    std::vector<StockFileBar> days = { StockBar(20240307, 1120, 5000, 70), StockBar(20240308, 1125, 6000, 80) };
    days[1].extra[0] = days[1].extra[1] = days[1].extra[2] = 0;
    WriteBars("data/shase/day/600000.day", days);
    g_CurTimeT = At(2024, 3, 8, 16);
    // The stock date stands for midnight, so at 16:00 the same day 16 hours have passed. Five a
    // week gives 0.48, cut to 0, and the answer is 10.
    EXPECT_EQ(Check(kBank), 10);
    ASSERT_EQ(m_cache.m_nHeld, 2);
    EXPECT_EQ(m_cache.m_Bars[1].time, At(2024, 3, 8, 0));
    EXPECT_EQ(m_cache.m_Bars[1].volume, 80);
    EXPECT_EQ(m_cache.m_Bars[1].openInterest, 6000);  // the amount

    // Friday again with its final numbers, then Monday.
    KLineBar friday = m_cache.m_Bars[1];
    // One changed field is enough to make Friday differ from the file, so the rewrite starts there
    // and Thursday's record is left alone.
    friday.volume = 85;
    KLineBar monday { At(2024, 3, 11, 0), 1126, 1130, 1120, 1128, 90, 7000 };
    std::vector<KLineBar> reply = { friday, monday };
    m_cache.Merge(reply.data(), 2);
    ASSERT_TRUE(m_cache.Write());
    auto written = ReadBars<StockFileBar>("data/shase/day/600000.day");
    ASSERT_EQ(written.size(), 3u);
    // The comparison takes in the file record's extra fields, for which a KLineBar has no place.
    // Thursday can keep them because it lies before the first changed bar.
    EXPECT_EQ(std::memcmp(&written[0], &days[0], sizeof(StockFileBar)), 0);  // untouched
    EXPECT_EQ(written[1].volume, 85);
    EXPECT_EQ(written[2].date, 20240311);
    EXPECT_EQ(written[2].amount, 7000);
    EXPECT_EQ(written[2].close, 1128);
}

// A last record with date 0 makes the whole file invalid, although the record before it is good.
// The file is removed and a message given, so a later cache starts without it.
TEST_F(HistoryCacheTest, FileWithAZeroLastDateIsDeleted) {
    WriteBars("data/shase/day/600000.day", std::vector<StockFileBar>{ StockBar(20240307, 1120, 5000, 70), StockBar(0, 0, 0, 0) });
    g_CurTimeT = At(2024, 3, 8);
    EXPECT_EQ(Check(kBank), HISTORY_NO_CACHE);
    EXPECT_FALSE(Exists("data/shase/day/600000.day"));
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_NE(m_reports[0].find("存在无效记录,该文件已被删除!"), std::string::npos);
    EXPECT_FALSE(m_cache.HasArray());
    EXPECT_EQ(Check(kBank), HISTORY_NO_CACHE);  // looked at once only
}

TEST_F(HistoryCacheTest, FileTooOldOrAbsentOrOutsideTheDayFamilyIsNotUsed) {
    WriteBars("data/QhChn/day/rb2405.day", FileDays());
    // 101 weeks at five bars each are 505, and ten more make the 515 in the message. Unlike the
    // file with a zero date, a file that is merely too old stays on disk.
    g_CurTimeT = At(2024, 3, 8) + 101 * 604800;  // 515 bars to ask
    EXPECT_EQ(Check(kRebar), HISTORY_NO_CACHE);
    EXPECT_EQ(m_reports, std::vector<std::string>{ "LongHis Error: LeftToReq:515 LocalRecCnt:5" });
    EXPECT_TRUE(Exists("data/QhChn/day/rb2405.day"));
    // More than 50,000 records: not used, whatever their times.
    std::vector<KLineBar> many(50001, Bar(At(2024, 3, 8), 104));
    WriteBars("data/QhChn/day/rb2405.day", many);
    m_reports.clear();
    g_CurTimeT = At(2024, 3, 11, 10);
    CHistoryCache large;
    large.m_Report = m_cache.m_Report;
    EXPECT_EQ(large.Check(kRebar, CHART_PERIOD_DAY, 0, 0, kOffset, 95), HISTORY_NO_CACHE);
    EXPECT_EQ(m_reports, std::vector<std::string>{ "LongHis Error: LeftToReq:11 LocalRecCnt:50001" });
    EXPECT_FALSE(large.HasArray());

    CHistoryCache other;
    EXPECT_EQ(other.Check(MakeKey('1', "rb2409"), CHART_PERIOD_DAY, 0, 0, 0, 0), HISTORY_NO_CACHE);
    // The state tells the refusals apart. A contract without a file leaves HISTORY_LOOKED without
    // HISTORY_FOUND, while a five-minute chart leaves 0, as its period is turned away before any
    // file is looked for.
    EXPECT_EQ(other.m_nState, HISTORY_LOOKED);
    CHistoryCache minutes;
    EXPECT_EQ(minutes.Check(kRebar, 5, 0, 0, 0, 0), HISTORY_NO_CACHE);
    EXPECT_EQ(minutes.m_nState, 0);
    g_DataDirFlags = 0;  // no local data folder: the station gives weeks and months itself
    CHistoryCache noFolder;
    EXPECT_EQ(noFolder.Check(kRebar, CHART_PERIOD_WEEK, 0, 0, 0, 0), HISTORY_NO_CACHE);
}

// The first bar has no price and no bar before it, so its prices become the 95 passed to Check,
// and its volume of -5 becomes 0. The second bar's missing open is then the close just filled in,
// again 95, so the bars have to be filled from oldest to newest.
TEST_F(HistoryCacheTest, MissingPricesAreFilledFromTheirNeighbours) {
    std::vector<KLineBar> days = { KLineBar { At(2024, 3, 7), 0, 0, 0, 0, -5, 10 },
                                   KLineBar { At(2024, 3, 8), 0, 108, 0, 0, 7, 20 },
                                   KLineBar { At(2024, 3, 11), 110, 0, 0, 112, 8, 30 } };
    WriteBars("data/QhChn/day/rb2405.day", days);
    g_CurTimeT = At(2024, 3, 11);
    ASSERT_GT(Check(kRebar), 0);
    struct Expected { int32_t open, high, low, close, volume; };
    const Expected expected[] = { { 95, 95, 95, 95, 0 }, { 95, 108, 108, 95, 7 }, { 110, 110, 110, 112, 8 } };
    for (int i = 0; i < 3; ++i) {
        const KLineBar& b = m_cache.m_Bars[(size_t)i];
        EXPECT_EQ(b.open, expected[i].open) << i;
        EXPECT_EQ(b.high, expected[i].high) << i;
        EXPECT_EQ(b.low, expected[i].low) << i;
        EXPECT_EQ(b.close, expected[i].close) << i;
        EXPECT_EQ(b.volume, expected[i].volume) << i;
    }
}

struct ContinuousCase {
    const char* code;
    BYTE variant;
    const char* file;
};
// Derives from the cache fixture for the application folder, which the expected paths start with.
class ContinuousPathTest : public HistoryCacheTest, public ::testing::WithParamInterface<ContinuousCase> {};
TEST_P(ContinuousPathTest, FlagTwoNamesTheContinuousContract) {
    const ContinuousCase& c = GetParam();
    EXPECT_EQ(BarFilePath(MakeKey('1', c.code), CHART_PERIOD_DAY, c.variant, 0x02), m_appDir + "data\\QhChn\\day\\" + c.file);
}
// The file depends on code and variant together: rb2405 gives rb2A02 for variant 3 and rb2005 for
// variant 0. In the rows with variant 0 at most the fourth character changes, as in 5553xx to
// 5550xx, and 3221xx is already in its final form.
INSTANTIATE_TEST_SUITE_P(Codes, ContinuousPathTest, ::testing::Values(
    ContinuousCase { "rb2405", 3, "rb2A02.day" },
    ContinuousCase { "3221xx", 0, "3221xx.day" },
    ContinuousCase { "3223xx", 0, "3221xx.day" },
    ContinuousCase { "5553xx", 0, "5550xx.day" },
    ContinuousCase { "rb2405", 0, "rb2005.day" }));

// An empty path is the answer for what has no file: a 15-minute period, and a code made of path
// steps, which would otherwise lead out of the data folder.
TEST_F(HistoryCacheTest, PathsByPeriodAndHostileCodes) {
    EXPECT_EQ(BarFilePath(kRebar, CHART_PERIOD_WEEK, 0, 0), m_appDir + "data\\QhChn\\week\\rb2405.wek");
    EXPECT_EQ(BarFilePath(kBank, CHART_PERIOD_MONTH, 0, 0), m_appDir + "data\\shase\\month\\600000.mnt");
    EXPECT_EQ(BarFilePath(kRebar, 3, 0, 0), m_appDir + "data\\QhChn\\min\\rb2405.nmn");
    EXPECT_EQ(BarFilePath(kRebar, 15, 0, 0), CString());
    EXPECT_EQ(BarFilePath(MakeKey('1', "..\\..\\"), CHART_PERIOD_DAY, 0, 0), CString());
}

// ---------------------------------------------------------------------------------------------
// Weeks and months from days

TEST(WeekMonthBarsTest, WeeksAcrossTheYearEnd) {
    // Thu 26 and Fri 27 December 2024; Mon 30, Tue 31, Thu 2 and Fri 3 January 2025; Mon 6.
    const int dates[][3] = { { 2024, 12, 26 }, { 2024, 12, 27 }, { 2024, 12, 30 }, { 2024, 12, 31 },
                             { 2025, 1, 2 }, { 2025, 1, 3 }, { 2025, 1, 6 } };
    std::vector<KLineBar> days;
    for (int i = 0; i < 7; ++i) {
        // The prices rise by one a day, so a value in a week or month tells which day it came
        // from: an open of 102 is day 2, a high of 115 is day 5.
        days.push_back(KLineBar { At(dates[i][0], dates[i][1], dates[i][2], 0), 100 + i, 110 + i, 90 + i, 105 + i, 10, 1000 });
    }
    g_CurTimeT = At(2025, 1, 6);
    auto weeks = BuildWeekMonthBars(days.data(), 7, PERIOD_WEEK, true);
    ASSERT_EQ(weeks.size(), 3u);
    EXPECT_EQ(weeks[0].time, days[1].time);
    EXPECT_EQ(weeks[0].close, 106);
    EXPECT_EQ(weeks[1].time, days[5].time);  // the week runs on into January
    EXPECT_EQ(weeks[1].open, 102);
    EXPECT_EQ(weeks[1].high, 115);
    EXPECT_EQ(weeks[1].low, 92);
    EXPECT_EQ(weeks[1].close, 110);
    EXPECT_EQ(weeks[1].volume, 40);
    EXPECT_EQ(weeks[1].openInterest, 4000);  // stocks sum the amount
    EXPECT_EQ(weeks[2].time, days[6].time);

    auto months = BuildWeekMonthBars(days.data(), 7, PERIOD_MONTH, false);
    // December takes days 0 to 3 and January days 4 to 6, so January opens at 104 and its volume
    // is 3 times 10. The week of 30 December has days on both sides of this split.
    ASSERT_EQ(months.size(), 2u);
    EXPECT_EQ(months[0].time, days[3].time);
    EXPECT_EQ(months[0].openInterest, 1000);  // futures keep the last day's open interest
    EXPECT_EQ(months[1].open, 104);
    EXPECT_EQ(months[1].volume, 30);
    // These tests do not use the fixture, so they have to put the clock back themselves.
    g_CurTimeT = 0;
}

TEST(WeekMonthBarsTest, ClockBehindTheBarsKeepsEveryWeek) {
    // A clock behind the data would have left room for two weeks only.
    std::vector<KLineBar> days;
    // Every second day from Tuesday 2 January, 60 bars end 118 days later on Monday 29 April. That
    // touches 18 Monday-based weeks and 4 months, whatever the clock says.
    for (int i = 0; i < 60; ++i) days.push_back(Bar(At(2024, 1, 2) + i * 2 * 86400, 100 + i));
    g_CurTimeT = At(2024, 1, 1);
    EXPECT_EQ(BuildWeekMonthBars(days.data(), 60, PERIOD_WEEK, false).size(), 18u);
    EXPECT_EQ(BuildWeekMonthBars(days.data(), 60, PERIOD_MONTH, false).size(), 4u);
    EXPECT_TRUE(BuildWeekMonthBars(days.data(), 0, PERIOD_WEEK, false).empty());
    g_CurTimeT = 0;
}

TEST_F(HistoryCacheTest, DayWeekAndMonthChartsFromOneHistory) {
    WriteBars("data/QhChn/day/rb2405.day", FileDays());
    g_CurTimeT = At(2024, 3, 11, 10);
    ASSERT_GT(Check(kRebar), 0);
    // The five days run from Monday to Friday of one March week, so they make one week and one
    // month.
    EXPECT_EQ(m_cache.BuildBars(CHART_PERIOD_DAY).size(), 5u);
    EXPECT_EQ(m_cache.BuildBars(CHART_PERIOD_WEEK).size(), 1u);
    EXPECT_EQ(m_cache.BuildBars(CHART_PERIOD_MONTH).size(), 1u);
    // Reset drops the bars and also the looked-at state, so the same object could read a file
    // again.
    m_cache.Reset();
    EXPECT_FALSE(m_cache.HasArray());
    EXPECT_EQ(m_cache.m_nState, 0);
}

}  // namespace
