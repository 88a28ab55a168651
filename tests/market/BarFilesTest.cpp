/*
 * Checks where bar files live, how two times compare within a period, and how week and month files
 * are rebuilt from day files. The first two are tables of cases fed to one test body each. The
 * rebuild tests write day bars into the folder that BarFolder prepares, run the rebuild and read
 * the resulting files back, so they cover the path rule and the file layout as well.
 */
#include <gtest/gtest.h>

#include "market/BarFiles.h"
#include "tests/market/BarFolder.h"
#include "tests/market/PackageBuilder.h"

namespace {

// ---------------------------------------------------------------------------------------------
// The path rule

struct PathCase {
    BYTE market;
    const char* code;
    int16_t period;
    bool folderOnly;
    const char* expected;  // below the program folder; "" for an empty path
    // 0 for a usable path. 1 does not imply an empty path: it also comes with the folder part
    // filled in when the period folder is missing.
    int result;
};
class BarFilePathTest : public BarFolder, public ::testing::WithParamInterface<PathCase> {};

TEST_P(BarFilePathTest, MarketFolderPeriodFolderCodeExtension) {
    const PathCase& c = GetParam();
    // The old content must not survive: a case that expects an empty path fails if the call
    // returns early without clearing it.
    CString out("stale");
    EXPECT_EQ(GetBarFilePath(out, MakeKey(c.market, c.code), c.period, c.folderOnly), c.result);
    EXPECT_EQ(out, *c.expected ? m_appDir + c.expected : CString());
}
// The Hk and sznse cases rely on BarFolder not creating those folders; adding them there would
// change the results. An unsupported period, an unknown market and a code that is empty, holds a
// tab or climbs out of the folder must leave no path at all.
INSTANTIATE_TEST_SUITE_P(Keys, BarFilePathTest, ::testing::Values(
    PathCase{'1', "rb2405", PERIOD_DAY, false, "data\\QhChn\\day\\rb2405.day", 0},
    PathCase{'3', "a2405", 80, false, "data\\QhChn\\min\\a2405.nmn", 0},
    PathCase{'G', "CL2406", PERIOD_WEEK, false, "data\\Qh\\week\\CL2406.wek", 0},
    PathCase{0x11, "600000", PERIOD_MONTH, false, "data\\shase\\month\\600000.mnt", 0},
    PathCase{'1', "rb2405", 0, true, "data\\QhChn\\", 0},
    PathCase{'Q', "00700", 128, false, "data\\Hk\\min\\", 1},         // no period folder there
    PathCase{0x21, "000001", PERIOD_DAY, false, "data\\sznse\\day\\", 1},
    PathCase{0x05, "600000", PERIOD_DAY, false, "", 1},              // neither Shanghai nor Shenzhen
    PathCase{'1', "rb2405", 150, false, "", 1},
    PathCase{'1', "rb2405", 72, false, "", 1},
    PathCase{'1', "..\\..\\", PERIOD_DAY, false, "", 1},
    PathCase{'1', "../etc", PERIOD_DAY, false, "", 1},
    PathCase{'1', "a\tb", PERIOD_DAY, false, "", 1},
    PathCase{'1', "", PERIOD_DAY, false, "", 1}));

// ---------------------------------------------------------------------------------------------
// Weeks from Sunday 00:00 local time, calendar months

time_t At(int y, int mo, int d, int h = 0, int mi = 0) { return CTime(y, mo, d, h, mi, 0).GetTime(); }

// expected is 0 for the same period, 1 when t1 is in a later one and -1 when it is in an earlier
// one. Period 80 also has -2: times 100 seconds apart give 1 or -1, but 950 against 900 gives -2.
struct PeriodCase {
    time_t t1;
    time_t t2;
    int16_t period;
    int expected;
};
class CompareTimeByPeriodTest : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(CompareTimeByPeriodTest, SamePeriodOrWhichIsLater) {
    const PeriodCase& c = GetParam();
    EXPECT_EQ(CompareTimeByPeriod(c.t1, c.t2, c.period), c.expected);
}
// The cases put the end of t1's week between Saturday 22:59, still 0, and 23:30, already -1, so
// before midnight. The start is sharp: Sunday 00:00 is inside, one minute earlier is outside.
INSTANTIATE_TEST_SUITE_P(WeeksAndMonths, CompareTimeByPeriodTest, ::testing::Values(
    // Wednesday 13 March 2024; its week starts on Sunday the 10th.
    PeriodCase{At(2024, 3, 13, 10), At(2024, 3, 10), PERIOD_WEEK, 0},
    PeriodCase{At(2024, 3, 13, 10), At(2024, 3, 9, 23, 59), PERIOD_WEEK, 1},
    PeriodCase{At(2024, 3, 13, 10), At(2024, 3, 16, 22, 59), PERIOD_WEEK, 0},
    PeriodCase{At(2024, 3, 13, 10), At(2024, 3, 16, 23, 30), PERIOD_WEEK, -1},
    PeriodCase{At(2024, 3, 13, 10), At(2024, 3, 25), PERIOD_WEEK, -1},
    PeriodCase{At(2024, 3, 13, 10), At(2024, 3, 1), PERIOD_WEEK, 1},
    PeriodCase{At(2024, 3, 31, 23, 59), At(2024, 3, 1), PERIOD_MONTH, 0},
    PeriodCase{At(2024, 4, 1), At(2024, 3, 31, 23, 59), PERIOD_MONTH, 1},
    PeriodCase{At(2024, 3, 31, 23, 59), At(2024, 4, 1), PERIOD_MONTH, -1},
    PeriodCase{At(2024, 5, 15), At(2024, 3, 1), PERIOD_MONTH, 1},
    PeriodCase{-5000, 0, PERIOD_WEEK, 0},  // negative times count as 0
    PeriodCase{1000, 900, 80, 1},
    PeriodCase{900, 1000, 80, -1},
    PeriodCase{950, 900, 80, -2}));

// ---------------------------------------------------------------------------------------------
// Weeks and months rebuilt from days

class WeekMonthRebuildTest : public BarFolder {};

const InstrumentKey kRebar = MakeKey('1', "rb2405");

TEST_F(WeekMonthRebuildTest, FuturesWeeksAndMonthsFromDays) {
    // Thursday and Friday, Monday and Tuesday of the next week, then April.
    std::vector<KLineBar> days = {
        Bar((int32_t)At(2024, 3, 7, 15), 100, 10, 500), Bar((int32_t)At(2024, 3, 8, 15), 104, 20, 510),
        Bar((int32_t)At(2024, 3, 11, 15), 98, 30, 520), Bar((int32_t)At(2024, 3, 12, 15), 101, 40, 530),
        Bar((int32_t)At(2024, 4, 1, 15), 110, 50, 540)};
    WriteBars("data/QhChn/day/rb2405.day", days);
    RebuildWeekMonthBars(kRebar, 0);

    auto weeks = ReadBars<KLineBar>("data/QhChn/week/rb2405.wek");
    // The volumes add up as 10 + 20 = 30, 30 + 40 = 70 and 50 alone. The extremes fit day bars
    // that reach from close - 3 to close + 2: 100 - 3 = 97 and 104 + 2 = 106 in the first week, 98
    // - 3 = 95 in the second.
    ASSERT_EQ(weeks.size(), 3u);
    // Time, close and open interest of the last day; open of the first; extremes; summed volume.
    EXPECT_EQ(weeks[0].time, days[1].time);
    EXPECT_EQ(weeks[0].open, days[0].open);
    EXPECT_EQ(weeks[0].high, 106);
    EXPECT_EQ(weeks[0].low, 97);
    EXPECT_EQ(weeks[0].close, 104);
    EXPECT_EQ(weeks[0].volume, 30);
    EXPECT_EQ(weeks[0].openInterest, 510);
    EXPECT_EQ(weeks[1].time, days[3].time);
    EXPECT_EQ(weeks[1].low, 95);
    EXPECT_EQ(weeks[1].volume, 70);
    EXPECT_EQ(weeks[2].time, days[4].time);
    EXPECT_EQ(weeks[2].volume, 50);

    auto months = ReadBars<KLineBar>("data/QhChn/month/rb2405.mnt");
    ASSERT_EQ(months.size(), 2u);
    EXPECT_EQ(months[0].time, days[3].time);
    EXPECT_EQ(months[0].open, days[0].open);
    EXPECT_EQ(months[0].high, 106);
    EXPECT_EQ(months[0].low, 95);
    EXPECT_EQ(months[0].close, 101);
    EXPECT_EQ(months[0].volume, 100);
    EXPECT_EQ(months[0].openInterest, 530);
    EXPECT_EQ(months[1].close, 110);
}

TEST_F(WeekMonthRebuildTest, DayOffsetMovesABarIntoTheNextWeek) {
    // A Saturday evening bar is the next week's once the exchange's offset is added.
    std::vector<KLineBar> days = {Bar((int32_t)At(2024, 3, 8, 15)), Bar((int32_t)At(2024, 3, 9, 20))};
    WriteBars("data/QhChn/day/rb2405.day", days);
    RebuildWeekMonthBars(kRebar, 0);
    EXPECT_EQ(ReadBars<KLineBar>("data/QhChn/week/rb2405.wek").size(), 1u);
    // Four hours take Saturday 20:00 exactly to Sunday 00:00, the first moment of the next week.
    // Two bars and not three also show that the second rebuild replaces the file instead of
    // appending.
    RebuildWeekMonthBars(kRebar, 4 * 3600);
    auto weeks = ReadBars<KLineBar>("data/QhChn/week/rb2405.wek");
    ASSERT_EQ(weeks.size(), 2u);
    EXPECT_EQ(weeks[1].time, days[1].time);  // stored without the offset
}

TEST_F(WeekMonthRebuildTest, StockWeeksSumVolumeAndAmount) {
    // StockBar takes the amount before the volume: the first week sums 1000 + 2000 = 3000 and 10 +
    // 20 = 30. The 11th is a Monday and opens the second week.
    std::vector<StockFileBar> days = {StockBar(20240307, 100, 1000, 10), StockBar(20240308, 102, 2000, 20),
                                      StockBar(20240311, 99, 4000, 40)};
    WriteBars("data/shase/day/600000.day", days);
    RebuildWeekMonthStockBars(MakeKey(0x11, "600000"));

    auto weeks = ReadBars<StockFileBar>("data/shase/week/600000.wek");
    ASSERT_EQ(weeks.size(), 2u);
    EXPECT_EQ(weeks[0].date, 20240308);
    EXPECT_EQ(weeks[0].open, 99);
    EXPECT_EQ(weeks[0].close, 102);
    EXPECT_EQ(weeks[0].volume, 30);
    EXPECT_EQ(weeks[0].amount, 3000);
    EXPECT_EQ(weeks[0].extra[0], days[0].extra[0]);  // carried from the week's first day
    EXPECT_EQ(weeks[1].date, 20240311);

    auto months = ReadBars<StockFileBar>("data/shase/month/600000.mnt");
    ASSERT_EQ(months.size(), 1u);
    EXPECT_EQ(months[0].volume, 70);
    EXPECT_EQ(months[0].amount, 7000);
}

TEST_F(WeekMonthRebuildTest, NoDaysOrNoWeekFolderWritesNothing) {
    RebuildWeekMonthBars(kRebar, 0);
    EXPECT_FALSE(Exists("data/QhChn/week/rb2405.wek"));

    WriteBars("data/QhChn/day/rb2405.day", std::vector<KLineBar> {Bar(1710000000)});
    // remove deletes a directory only when it is empty, which holds because the first rebuild
    // wrote nothing. The month folder still exists, yet no month file may appear.
    std::filesystem::remove(Native("data/QhChn/week"));
    RebuildWeekMonthBars(kRebar, 0);
    EXPECT_FALSE(Exists("data/QhChn/month/rb2405.mnt"));
}

TEST_F(WeekMonthRebuildTest, HugeVolumesStayInTheirField) {
    WriteBars("data/QhChn/day/rb2405.day",
              std::vector<KLineBar> {Bar((int32_t)At(2024, 3, 7, 15), 100, 2000000000), Bar((int32_t)At(2024, 3, 8, 15), 100, 2000000000)});
    RebuildWeekMonthBars(kRebar, 0);
    auto weeks = ReadBars<KLineBar>("data/QhChn/week/rb2405.wek");
    ASSERT_EQ(weeks.size(), 1u);
    // The sum of 4000000000 does not fit an int32_t and would wrap to -294967296, so the rebuild
    // has to stop at the maximum.
    EXPECT_EQ(weeks[0].volume, INT32_MAX);
}

}  // namespace
