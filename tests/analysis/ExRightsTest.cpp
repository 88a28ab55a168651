/*
 * Checks how ex-rights blocks are decoded, applied to price bars, turned into tip texts and loaded
 * from disk. Helpers encode events into the binary block layout, Parse decodes that block into
 * ExRightsData, and the tests pass its records on to the adjusting, formatting and finding
 * functions. The bars start with one flat price, so a different price in the result comes from the
 * adjustment alone. The file test writes an index and a data file, opens them before loading a
 * stock and closes them at teardown.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/ExRights.h"
#include "market/ChartData.h"
#include "market/FrameSettings.h"
#include "platform/core/Clock.h"
#include "shell/FrameDataFiles.h"
#include "tests/market/ProgramFolder.h"
#include "tests/market/ReplyBuilder.h"

namespace {

// Splits the decimal date by division and remainder: 20240719 gives 2024, 7 and 19. CTime takes
// these as local midnight, so a bar's time depends on the time zone of the machine.
int32_t Day(int32_t yyyymmdd) {
    return (int32_t)CTime(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100, 0, 0, 0).GetTime();
}

// Bars on the given days, every price the same.
std::vector<KLineBar> FlatBars(const std::vector<int32_t>& dates, int32_t price) {
    std::vector<KLineBar> bars;
    for (int32_t d : dates) bars.push_back(KLineBar { Day(d), price, price, price, price, 100, 0 });
    return bars;
}

// Copies by range rather than as a C string, because a block holds zero bytes, starting with its
// first one.
std::string Str(const ReplyBuilder& b) { return std::string(b.Bytes().begin(), b.Bytes().end()); }

// One stock's block: a leading byte, the records and their details.
struct Event {
    BYTE flags;
    int32_t date;
    std::vector<std::pair<BYTE, float>> details;
};
// Writes the records first and the details after the last record, hence two passes over the
// events. A record refers to its details by index and count, not by byte offset: for kDividend and
// kRights the records say 0,1 and 1,2, and *pDetails becomes 3.
std::string Block(const std::vector<Event>& events, int* pDetails = nullptr) {
    ReplyBuilder b;
    b.u8(0);
    int first = 0;
    for (const Event& e : events) {
        b.u8(e.flags).i32(e.date).i16(first).i16((int)e.details.size());
        first += (int)e.details.size();
    }
    for (const Event& e : events)
        for (const auto& [kind, value] : e.details) b.u8(kind).raw(&value, 4);
    if (pDetails) *pDetails = first;
    return Str(b);
}
// Uses EXPECT_TRUE because the ASSERT macros cannot be used in a function that returns a value. A
// refused block therefore marks the test as failed but still returns whatever data holds.
ExRightsData Parse(const std::vector<Event>& events, int divisor = 100) {
    int details = 0;
    std::string block = Block(events, &details);
    ExRightsData data;
    EXPECT_TRUE(ParseExRights((const BYTE*)block.data(), (int)block.size(), (int)events.size(), details, divisor, data));
    return data;
}

const Event kDividend { 0, 20240719, { { 0x20, 2.0f } } };            // 2 yuan per 10 shares
const Event kBonus { 0, 20240719, { { 0x03, 5.0f } } };               // 5 bonus shares per 10
const Event kRights { 0, 20240719, { { 0x11, 3.0f }, { 0x30, 8.0f } } };  // 3 per 10 at 8 yuan

TEST(ExRightsTest, RecordsBuiltFromTheDetails) {
    // The last event has the own-day bit and two details, which must merge into one record
    // carrying both the share and the dividend flag.
    ExRightsData data = Parse({ kDividend, kBonus, kRights, { 0x80, 20240801, { { 0x05, 2.0f }, { 0x20, 1.5f } } } });
    ASSERT_EQ(data.records.size(), 4u);
    struct Expected { BYTE flags; float ratio, amount; };
    // Ratios and dividends are quoted per 10 shares, so they are divided by 10, and money is then
    // multiplied by the divisor 100: 2 yuan gives 2 / 10 x 100 = 20. The rights price is already
    // per share, so 8 yuan gives 800.
    const Expected expected[] = { { EXR_DIVIDEND, 0.0f, 20.0f }, { EXR_SHARES, 0.5f, 0.0f }, { EXR_RIGHTS, 0.3f, 800.0f },
                                  { EXR_OWN_DAY | EXR_SHARES | EXR_DIVIDEND, 0.2f, 15.0f } };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(data.records[i].flags, expected[i].flags) << i;
        EXPECT_FLOAT_EQ(data.records[i].ratio, expected[i].ratio) << i;
        EXPECT_FLOAT_EQ(data.records[i].amount, expected[i].amount) << i;
    }
    EXPECT_EQ(data.records[3].date, 20240801);
}

struct AdjustCase {
    const char* name;
    Event event;
    BYTE mode;
    int32_t before, after;  // expected prices of the bars before and after the ex-day (raw 1000)
};
class AdjustTest : public ::testing::TestWithParam<AdjustCase> {};

TEST_P(AdjustTest, PricesMoveOnTheOtherSideOfTheExDay) {
    const AdjustCase& c = GetParam();
    ExRightsData data = Parse({ c.event });
    // Three bars before the ex-day, the ex-day itself and one bar after it.
    std::vector<KLineBar> raw = FlatBars({ 20240716, 20240717, 20240718, 20240719, 20240722 }, 1000);
    // A distinct volume shows that only prices are adjusted: in BonusBackward this bar's prices
    // grow by half while 555 must stay.
    raw[4].volume = 555;
    std::vector<KLineBar> out = BuildAdjustedBars(data.records, raw.data(), (int)raw.size(), c.mode);
    ASSERT_EQ(out.size(), raw.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out[(size_t)i].open, c.before) << i;
        EXPECT_EQ(out[(size_t)i].close, c.before) << i;
    }
    EXPECT_EQ(out[3].close, c.after);  // the ex-day itself belongs to the new prices
    EXPECT_EQ(out[4].high, c.after);
    EXPECT_EQ(out[4].volume, 555);
    EXPECT_EQ(out[4].time, raw[4].time);
}
// Forward lowers the older bars and backward raises the newer ones. The dividend moves 1000 by 20;
// the bonus gives 1000 / 1.5 = 666.7, rounded to 667, or 1000 x 1.5; the rights give 1240 / 1.3 =
// 953.8, rounded to 954.
INSTANTIATE_TEST_SUITE_P(Events, AdjustTest, ::testing::Values(
    AdjustCase { "DividendForward", kDividend, ADJUST_FORWARD, 980, 1000 },
    AdjustCase { "DividendBackward", kDividend, ADJUST_BACKWARD, 1000, 1020 },
    AdjustCase { "BonusForward", kBonus, ADJUST_FORWARD, 667, 1000 },
    AdjustCase { "BonusBackward", kBonus, ADJUST_BACKWARD, 1000, 1500 },
    AdjustCase { "RightsForward", kRights, ADJUST_FORWARD, 954, 1000 },     // (1000 + 0.3 x 800) / 1.3
    AdjustCase { "RightsBackward", kRights, ADJUST_BACKWARD, 1000, 1060 },  // 1000 + 0.3 x (1000 - 800)
    AdjustCase { "AdvancedLeavesLaterEvents", kDividend, ADJUST_ADVANCED, 1000, 1000 }),
    [](const ::testing::TestParamInfo<AdjustCase>& info) { return std::string(info.param.name); });

TEST(ExRightsTest, OwnDayFlagMovesTheExDayToTheOtherSide) {
    Event own = kDividend;
    own.flags = 0x80;
    ExRightsData data = Parse({ own });
    std::vector<KLineBar> raw = FlatBars({ 20240718, 20240719, 20240722 }, 1000);
    // With the own-day flag the ex-day bar still has old prices, so forward lowers it to 980 and
    // backward leaves it at 1000, raising only the bar after it.
    EXPECT_EQ(BuildAdjustedBars(data.records, raw.data(), 3, ADJUST_FORWARD)[1].close, 980);
    EXPECT_EQ(BuildAdjustedBars(data.records, raw.data(), 3, ADJUST_BACKWARD)[1].close, 1000);
    EXPECT_EQ(BuildAdjustedBars(data.records, raw.data(), 3, ADJUST_BACKWARD)[2].close, 1020);
}

TEST(ExRightsTest, SeveralEventsAndTheAdvancedBound) {
    // Stored oldest first: a 2005 dividend and a 2024 bonus; forward takes both on the oldest bar.
    ExRightsData data = Parse({ { 0, 20050610, { { 0x20, 10.0f } } }, kBonus });
    // One bar before both events, one between them and one after both.
    std::vector<KLineBar> raw = FlatBars({ 20050601, 20100104, 20240722 }, 1200);
    auto forward = BuildAdjustedBars(data.records, raw.data(), 3, ADJUST_FORWARD);
    EXPECT_EQ(forward[0].close, 700);  // the bonus first (newest): 800, then the dividend
    EXPECT_EQ(forward[1].close, 800);
    EXPECT_EQ(forward[2].close, 1200);
    // Backward applies the oldest event first. The order matters: taking the bonus before the
    // dividend would give 1200 x 1.5 + 100 = 1900 instead of 1950.
    auto backward = BuildAdjustedBars(data.records, raw.data(), 3, ADJUST_BACKWARD);
    EXPECT_EQ(backward[1].close, 1300);
    EXPECT_EQ(backward[2].close, 1950);  // (1200 + 100) x 1.5
    // Stored newest first, the advanced mode takes only the events before the bound.
    ExRightsData newestFirst = Parse({ kBonus, { 0, 20050610, { { 0x20, 10.0f } } } });
    auto advanced = BuildAdjustedBars(newestFirst.records, raw.data(), 3, ADJUST_ADVANCED);
    EXPECT_EQ(advanced[0].close, 1100);
    EXPECT_EQ(advanced[1].close, 1200);
    EXPECT_TRUE(BuildAdjustedBars(data.records, raw.data(), 3, ADJUST_NONE).empty());
}

TEST(ExRightsTest, BlocksWhoseCountsExceedTheirBytesAreRefused) {
    int details = 0;
    std::string block = Block({ kDividend, kRights }, &details);
    ExRightsData data;
    // One byte short, so the value of the last detail is cut off.
    EXPECT_FALSE(ParseExRights((const BYTE*)block.data(), (int)block.size() - 1, 2, details, 100, data));
    EXPECT_FALSE(ParseExRights((const BYTE*)block.data(), (int)block.size(), 2, details - 1, 100, data));  // detail 2 outside
    EXPECT_FALSE(ParseExRights((const BYTE*)block.data(), (int)block.size(), -1, details, 100, data));
    // The refused calls must leave no records behind; the same object then takes the valid block.
    EXPECT_TRUE(data.records.empty());
    EXPECT_TRUE(ParseExRights((const BYTE*)block.data(), (int)block.size(), 2, details, 100, data));
    EXPECT_EQ(data.records.size(), 2u);
}

TEST(ExRightsTest, TipTexts) {
    // The last event combines a share transfer with a dividend in Hong Kong dollars, which must
    // share one text. The trailing spaces in the expected strings are part of the result.
    ExRightsData data = Parse({ kDividend, kBonus, kRights, { 0, 20240902, { { 0x05, 4.0f }, { 0x40, 1.25f } } } });
    struct Expected { const char* title; const char* text; };
    const Expected expected[] = { { "除权除息:2024-07-19 ", "分红:10股2元 " },
                                  { "除权除息:2024-07-19 ", "股改:10股送5股 " },
                                  { "除权除息:2024-07-19 ", "配股:10股配3股  配股价8元 " },
                                  { "除权除息:2024-09-02 ", "分红:10股转增4股 1.25港币 " } };
    for (int i = 0; i < 4; ++i) {
        CString title, text;
        FormatExRights(data, i, title, text);
        EXPECT_EQ(title, CString(expected[i].title)) << i;
        EXPECT_EQ(text, CString(expected[i].text)) << i;
    }
    // The lookup needs the exact date: the day after an event gives -1, not the event before it.
    EXPECT_EQ(FindExRights(data.records, 20240902), 3);
    EXPECT_EQ(FindExRights(data.records, 20240903), -1);
}

class ExRightsFilesTest : public ProgramFolder {
protected:
    void TearDown() override {
        // Closed before the base fixture's teardown, so that no file opened by a test stays open
        // beyond it.
        CloseDividendFiles();
        ProgramFolder::TearDown();
    }
};

TEST_F(ExRightsFilesTest, StockFoundInTheIndexAndReadAtItsOffset) {
    std::string other = Block({ kBonus });
    std::string bank = Block({ kDividend, kRights });
    ReplyBuilder idx;
    // An index entry is the six-character code, the byte offset into the data file, the record
    // count and the detail count. This stock's block follows the other one, so its offset is the
    // size of that block.
    idx.raw("600000", 6).i32((int32_t)other.size()).i16(2).i16(3);
    idx.raw("600004", 6).i32(-1).i16(1).i16(1);
    idx.raw("600009", 6).i32(0).i16(1).i16(1);
    std::filesystem::create_directories(Native("Info"));
    Write("Info/FhkgSh.Idx", Str(idx));
    Write("Info/FhkgSh.dat", other + bank);
    // OpenDividendFiles takes no path; the folder is passed through this global, which must be set
    // first.
    g_ZqzxDir = m_appDir + "Info\\";
    ASSERT_TRUE(OpenDividendFiles());

    InstrumentKey key { 0x11, { '6', '0', '0', '0', '0', '0' } };
    ExRightsData data;
    ASSERT_EQ(LoadExRights(data, key, 100), 2);
    EXPECT_FLOAT_EQ(data.records[1].amount, 800.0f);
    std::memcpy(key.code, "600004", 6);
    EXPECT_EQ(LoadExRights(data, key, 100), 0);  // negative offset
    std::memcpy(key.code, "600009", 6);
    // Offset 0 is valid and reads the first block, unlike the negative offset above.
    EXPECT_EQ(LoadExRights(data, key, 100), 1);
    std::memcpy(key.code, "600010", 6);
    EXPECT_EQ(LoadExRights(data, key, 100), 0);
    key.market = 0x21;
    std::memcpy(key.code, "600000", 6);
    EXPECT_EQ(LoadExRights(data, key, 100), 0);  // Shenzhen has none
}

}  // namespace
