/*
 * Builds the trading session tables from JyTime.cfg and NightTrade.cfg and checks the derived
 * breaks, the night variants, the lookup by key and the mapping between clock minutes and grid
 * indexes. Each fixture run writes its files into its own folder, makes that the current directory
 * and then calls BuildTradingSessions, which fills the global tables that the lookups return
 * pointers into. Minutes count from midnight, so 540 is 9:00. The last tests take the shipped
 * tables and compare an instrument's hours with those of its product.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "market/AppPaths.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "market/TradingSession.h"
#include "tests/market/InstrumentFixture.h"

namespace {

// A program folder of its own, made the current directory as at start-up.
class SessionFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this array, so it must not be a string literal.
        char tmpl[] = "/tmp/lirano-session-XXXXXX";
        m_dir = mkdtemp(tmpl);
        ASSERT_EQ(chdir(m_dir.c_str()), 0);
        g_AppDir = CString((m_dir + "/").c_str());
    }
    void TearDown() override {
        FreeTradingSessions();
        std::system(("rm -rf " + m_dir).c_str());
    }
    void Write(const char* name, const std::string& text) {
        FILE* f = std::fopen((m_dir + "/" + name).c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    std::string m_dir;
};

TEST_F(SessionFolder, SevenItemValueDerivesTheOneBreak) {
    // From 555 689 780 240 the break starts at 689 + 1 = 690 and lasts 780 - 690 = 90 minutes. The
    // last minute is 555 + 240 + 90 - 1 = 884, and the last index before the break is 690 - 555 -
    // 1 = 134.
    Write("JyTime.cfg", "[JyTime]\nx=A 555 689 780 240 1 2\n");
    BuildTradingSessions();
    // One line in the file gives two records, because the built-in stock record is always
    // appended.
    ASSERT_EQ(g_TradingSessionCount, 2);
    const TradingSessionRecord& r = g_TradingSessions[0];
    EXPECT_EQ(r.kind, 'A');
    EXPECT_EQ(r.break1Start, 690);
    EXPECT_EQ(r.break1Length, 90);
    EXPECT_EQ(r.lastMinute, 884);
    EXPECT_EQ(r.break1LastIndex, 134);
    EXPECT_EQ(r.marketFrom, 1);
    EXPECT_EQ(r.marketTo, 2);
    EXPECT_EQ(r.dayTradingMinutes, 240);
}

TEST_F(SessionFolder, ThirteenItemsUseTheGivenBreaksAndMarksBecomeIndexes) {
    Write("JyTime.cfg",
          "[JyTime]\n"
          "a=S_SHFE 540 700 800 225 30 99 615 15 690 120 0 0\n"
          "b=S_DCE 540 0 0 225 31 0 615 15 690 120 0 0\n"
          "[ImpTime]\n0=540 615 630 810 899\n5=540\n"
          "[CareTime]\n1=690\n");
    BuildTradingSessions();
    ASSERT_EQ(g_TradingSessionCount, 3);
    const TradingSessionRecord& r = g_TradingSessions[0];
    EXPECT_EQ(r.marketTo, 0);  // 'S' records match one market byte
    EXPECT_EQ(r.break1Start, 615);
    EXPECT_EQ(r.break2Start, 690);
    EXPECT_EQ(r.lastMinute, 540 + 225 + 15 + 120 - 1);
    EXPECT_EQ(r.break1LastIndex, 74);
    EXPECT_EQ(r.break2LastIndex, 690 - 15 - 540 - 1);
    ASSERT_EQ(r.impCount, 5);
    EXPECT_EQ(r.impIndexes[0], 0);
    EXPECT_EQ(r.impIndexes[1], 74);   // the break's first minute counts as its last index
    EXPECT_EQ(r.impIndexes[2], 75);   // 10:30 opens again after 15 minutes
    // 810 - 540 less the two breaks of 15 and 120 minutes gives 135.
    EXPECT_EQ(r.impIndexes[3], 135);  // 13:30
    EXPECT_EQ(g_TradingSessions[1].careCount, 1);
    // The stock record closes the table.
    const TradingSessionRecord& stock = g_TradingSessions[2];
    EXPECT_EQ(stock.marketFrom, 'G');
    EXPECT_EQ(stock.openSeconds, 28800);
    EXPECT_EQ(stock.impIndexes[6], 1440);
}

// Found by fuzzing: the marks are stored into the packed record (UBSan checks the stores).
TEST_F(SessionFolder, MarksOfBareRecordsAreStored) {
    // A value of one letter still makes a record, with its times left at zero, and the marks must
    // find such a record by its number too.
    Write("JyTime.cfg", "[JyTime]\n0=A\n1=A\n[ImpTime]\n1=1\n[CareTime]\n0=7 8\n");
    BuildTradingSessions();
    ASSERT_EQ(g_TradingSessionCount, 3);
    EXPECT_EQ(g_TradingSessions[1].impCount, 1);
    EXPECT_EQ(g_TradingSessions[1].impMinutes[0], 1);
    EXPECT_EQ(g_TradingSessions[0].careCount, 2);
    EXPECT_EQ(g_TradingSessions[0].careMinutes[1], 8);
}

TEST_F(SessionFolder, MissingFilesLeaveOnlyTheStockRecord) {
    BuildTradingSessions();
    EXPECT_EQ(g_TradingSessionCount, 1);
    EXPECT_EQ(g_NightTradeCount, 0);
    // The four night variants are built in any case, even when the file gives no second record to
    // build them on.
    ASSERT_EQ(g_NightSessionCount, 4);
    EXPECT_EQ(g_NightSessions[0].kind, 'N');  // copies the one record there is
}

TEST_F(SessionFolder, NightVariantsExtendTheSecondRecord) {
    Write("JyTime.cfg",
          "[JyTime]\na=C_STOCK 570 689 780 240 10 2F\nb=S_SHFE 540 0 0 225 30 0 615 15 690 120 0 0\n");
    BuildTradingSessions();
    // Taken from the second record, not the first: the opening is 540 and the day has 225 minutes,
    // where the stock line has 570 and 240.
    const TradingSessionRecord& n0 = g_NightSessions[0];
    EXPECT_EQ(n0.kind, 'N');
    EXPECT_EQ(n0.openMinute, 540);
    // The night runs from 21:00 to 2:30, which is 180 + 150 = 330 minutes, and is added to the 225
    // of the day.
    EXPECT_EQ(n0.tradingMinutes, 225 + 330);
    EXPECT_EQ(n0.dayTradingMinutes, 225);
    EXPECT_EQ(n0.nightOpen, 1260);
    EXPECT_EQ(n0.nightClose, 150);
    EXPECT_EQ(n0.impCount, 9);
    // The last mark sits at the end of the grid, 225 + 330 = 555.
    EXPECT_EQ(n0.impIndexes[8], 555);
    EXPECT_EQ(n0.careCount, 3);
    EXPECT_EQ(n0.dayEndHour, 16);
    EXPECT_EQ(g_NightSessions[3].nightLength, 120);
    EXPECT_EQ(g_NightSessions[3].careCount, 2);
}

TEST_F(SessionFolder, NightTradeLinesAndTheirLimits) {
    // The comment and the empty line give nothing, and variant 4 is refused because only 0 to 3
    // exist. A lone carriage return ends a line as well, so three items come from this text.
    std::string text = "; comment\r\n31 AU 4\r\n31 AU 0\n\n30 rb0 3\r30 ThisTokenIsFarLongerThanTwentyBytes 1\n";
    for (int i = 0; i < 70; ++i) text += "32 SR0 3\n";
    Write("NightTrade.cfg", text);
    BuildTradingSessions();
    // The table holds 60 items: the three above and 57 of the 70 repeated lines; the rest are
    // dropped.
    ASSERT_EQ(g_NightTradeCount, 60);
    const NightTradeItem& au = g_NightTradeItems[0];
    EXPECT_EQ(au.market, 0x31);
    EXPECT_EQ(au.product[0], 'A');
    EXPECT_EQ(au.product[1], 'U');
    // A product of two letters leaves the third byte 0 and is compared on market and letters
    // alone; rb0 has its third byte set and needs four matching bytes of the key.
    EXPECT_EQ(au.third, 0);
    EXPECT_EQ(au.variant, 0);
    EXPECT_EQ(g_NightTradeItems[1].third, '0');
    EXPECT_EQ(g_NightTradeItems[2].product[0], 'T');  // a long token is cut, not overflowed
    EXPECT_EQ(g_NightTradeItems[2].variant, 1);
}

TEST_F(SessionFolder, FindTradingSessionPrefersNightProducts) {
    Write("JyTime.cfg",
          "[JyTime]\na=C_STOCK 570 689 780 240 10 2F\nb=S_SHFE 540 0 0 225 30 0 615 15 690 120 0 0\n"
          "c=P_END 0 0 0 0 0 0\nd=S_LATE 600 0 0 100 31 0\n");
    Write("NightTrade.cfg", "30 rb0 3\n30 au0 0\n");
    BuildTradingSessions();
    // The night products are asked first, so rebar gets variant 3 although its market byte 0x30
    // also fits the S_SHFE line. wr is not listed there and falls through to that line.
    EXPECT_EQ(FindTradingSession("0rb0405"), &g_NightSessions[3]);
    EXPECT_EQ(FindTradingSession("0au0412"), &g_NightSessions[0]);
    EXPECT_EQ(FindTradingSession("0wr0405"), &g_TradingSessions[1]);
    // The literal is split because a hex escape runs on through all following hex digits and would
    // swallow the code.
    EXPECT_EQ(FindTradingSession("\x11" "600000"), &g_TradingSessions[0]);
    EXPECT_EQ(FindTradingSession("1m00405"), nullptr);  // 'P' ends the scan
}

// 9:00-10:15, 10:30-11:30, 13:30-15:00.
TradingSessionRecord CommodityDay() {
    TradingSessionRecord r {};
    r.openMinute = 540;
    // 75 minutes before the first break, 60 up to lunch and 90 after it make 225.
    r.tradingMinutes = r.dayTradingMinutes = 225;
    r.break1Start = 615; r.break1Length = 15; r.break1LastIndex = 74;
    r.break2Start = 690; r.break2Length = 120; r.break2LastIndex = 134;
    r.lastMinute = 899;
    return r;
}

struct MinuteCase { int minute; int index; int inBreak; };
class MinuteIndexTest : public ::testing::TestWithParam<MinuteCase> {};
TEST_P(MinuteIndexTest, CountsTradingMinutesWithoutBreaks) {
    const TradingSessionRecord r = CommodityDay();
    // Starts at 9, a value the function does not return, so the flag must be written outside a
    // break too.
    uint8_t inBreak = 9;
    EXPECT_EQ(MinuteToSessionIndex(GetParam().minute, &r, &inBreak), GetParam().index);
    EXPECT_EQ(inBreak, GetParam().inBreak);
}
// Before the opening the index is held at 0, after the close at 224. In a break the first minutes
// up to 5 past its start still count as the last index before it, later ones as the first after
// it: 620 gives 74 and 621 gives 75. The flag is also set from the last minute on.
INSTANTIATE_TEST_SUITE_P(Commodity, MinuteIndexTest, ::testing::Values(
    MinuteCase{500, 0, 0}, MinuteCase{540, 0, 0}, MinuteCase{614, 74, 0}, MinuteCase{615, 74, 1},
    MinuteCase{620, 74, 1}, MinuteCase{621, 75, 1}, MinuteCase{630, 75, 0}, MinuteCase{689, 134, 0},
    MinuteCase{700, 135, 1}, MinuteCase{810, 135, 0}, MinuteCase{898, 223, 0}, MinuteCase{899, 224, 1},
    MinuteCase{1000, 224, 1}));

// Grid index back to a bar time: the inverse of the mapping above on trading minutes.
struct IndexTimeCase { int index; int minute; };
class IndexTimeTest : public ::testing::TestWithParam<IndexTimeCase> {};
TEST_P(IndexTimeTest, SkipsTheBreaks) {
    const TradingSessionRecord r = CommodityDay();
    const time_t t0 = 1741536000;  // a local midnight
    // Index 135 lies behind both breaks: 540 + 135 + 15 + 120 = 810. Index 400 is beyond the grid
    // and is held at the last minute, 899.
    EXPECT_EQ(SessionIndexToTime(&r, t0, GetParam().index), t0 + 60 * GetParam().minute);
    uint8_t inBreak = 0;
    // An index held at the last minute cannot be mapped back to itself, so the round trip is
    // limited to indexes below 224.
    if (GetParam().index < 224) {
        EXPECT_EQ(MinuteToSessionIndex(GetParam().minute, &r, &inBreak), GetParam().index);
    }
}
INSTANTIATE_TEST_SUITE_P(Commodity, IndexTimeTest, ::testing::Values(
    IndexTimeCase{0, 540}, IndexTimeCase{74, 614}, IndexTimeCase{75, 630}, IndexTimeCase{134, 689},
    IndexTimeCase{135, 810}, IndexTimeCase{223, 898}, IndexTimeCase{224, 899}, IndexTimeCase{400, 899}));

TEST(SessionIndexTime, WithoutALastMinuteIndexesAreMinutes) {
    TradingSessionRecord r {};
    r.openMinute = 480;
    r.tradingMinutes = r.dayTradingMinutes = 1440;
    uint8_t inBreak = 0;
    // With lastMinute 0 there is no opening to add and no break to skip: index 90 is simply 90
    // minutes after the base time, and openMinute is not used.
    EXPECT_EQ(SessionIndexToTime(&r, 1000, 90), 1000 + 60 * 90);
    EXPECT_EQ(MinuteToSessionIndex(90, &r, &inBreak), 90);
}

// Which record an instrument key finds, in the order of the lookups.
struct LookupCase { const char* key; char table; int index; };
// The table letter tells where the record must lie: N in the night variants, D in the day records,
// X for no record at all.
class SessionLookupTest : public SessionFolder, public ::testing::WithParamInterface<LookupCase> {};
TEST_P(SessionLookupTest, FirstHitWins) {
    Write("JyTime.cfg",
          "[JyTime]\n0=C_STOCK 570 689 780 240 10 2F\n1=S_SHFE 540 0 0 225 30 0 615 15 690 120 0 0\n"
          "2=S_DCE 540 0 0 225 31 0 615 15 690 120 0 0\n3=S_CFFEX 570 689 780 255 35 0\n"
          "4=I_INDEX 570 689 780 240 35 0\n5=P_END 0 0 0 0 0 0\n6=S_LATE 600 0 0 100 32 0\n");
    Write("NightTrade.cfg", "30 rb0 3\n31 b00 2\n31 y00 3\n31 322 1\n30 au0 0\n");
    BuildTradingSessions();
    const LookupCase& c = GetParam();
    const TradingSessionRecord* found = FindTradingSession(c.key);
    // Expected records are compared by address, so a different record with the same hours does not
    // pass. The addresses are taken after the build that sets up the tables.
    const TradingSessionRecord* expected = c.table == 'N' ? &g_NightSessions[c.index]
                                         : c.table == 'D' ? &g_TradingSessions[c.index] : nullptr;
    EXPECT_EQ(found, expected);
}
INSTANTIATE_TEST_SUITE_P(Keys, SessionLookupTest, ::testing::Values(
    LookupCase{"0rb0405", 'N', 3},          // four bytes
    LookupCase{"1b00505", 'N', 2},
    LookupCase{"0au2506", 'N', 0},          // three bytes, the code starting with a letter
    LookupCase{"13220505", 'N', 1},         // a numeric product matches on four bytes only
    LookupCase{"13230505", 'D', 2},
    LookupCase{"5IF2506", 'D', 4},          // the stock index futures pattern
    LookupCase{"5T02506", 'D', 3},          // the exchange's other products
    LookupCase{"0wr2505", 'D', 1},
    LookupCase{"\x11" "600000", 'D', 0},    // a stock market in the 'C' range
    LookupCase{"2SR0505", 'X', 0}));        // 'P' ends the scan before S_LATE

TEST_F(SessionFolder, ShippedIndexAndTreasuryFuturesKeepTheirHours) {
    // The source tree's dist/, from the fixtures folder of this test binary.
    const std::string dist =
        (std::filesystem::path(LIRANO_TEST_FIXTURES).parent_path().parent_path().parent_path() / "dist/").string();
    std::system(("cp " + dist + "JyTime.cfg " + dist + "NightTrade.cfg " + m_dir).c_str());
    BuildTradingSessions();
    const TradingSessionRecord* index = FindTradingSession("5IF2506");
    const TradingSessionRecord* bond = FindTradingSession("5T02506");
    const TradingSessionRecord* rebar = FindTradingSession("0rb0405");
    // Stops the test on a null result before the records are read below.
    ASSERT_TRUE(index && bond && rebar);
    EXPECT_EQ(index->lastMinute, 899);   // 15:00 close
    EXPECT_EQ(bond->lastMinute, 914);    // 15:15 close
    EXPECT_EQ(rebar->kind, 'N');
    EXPECT_EQ(rebar->nightClose, 1380);  // 23:00
}


// Options and combinations trade in the hours of their product, whose key codes may be digits
// (cu "117", m "282") where theirs are letters: the shipped tables, the instrument's hours
// against those of a key of the product.
struct InstrumentSessionCase {
    BYTE market;
    const char* code;
    const char* instrumentId;
    BYTE kind;
    int underlying;      // futures-table index of the option's underlying, -1 none
    const char* sameAs;  // a key whose session the instrument keeps
};
class InstrumentSessionTest : public SessionFolder, public ::testing::WithParamInterface<InstrumentSessionCase> {
protected:
    void SetUp() override {
        // The base creates the folder that the shipped files are copied into, so it has to run
        // first.
        SessionFolder::SetUp();
        const std::string dist =
            (std::filesystem::path(LIRANO_TEST_FIXTURES).parent_path().parent_path().parent_path() / "dist/").string();
        std::system(("cp " + dist + "JyTime.cfg " + dist + "NightTrade.cfg " + m_dir).c_str());
        BuildTradingSessions();
    }
    void TearDown() override {
        // The futures table was installed by the test body and belongs to this fixture; the base
        // frees only the sessions.
        FreeInstrumentTables();
        SessionFolder::TearDown();
    }
};

TEST_P(InstrumentSessionTest, KeepsItsProductsHours) {
    const InstrumentSessionCase& c = GetParam();
    FuturesTableBuilder futures;
    // The cases refer to these two by index, so copper must stay entry 0 and soybean meal entry 1;
    // the instrument under test comes after them.
    futures.AddFutures('0', "117605", "铜2605", "cu2605", 1);   // 0
    futures.AddFutures('1', "282605", "豆粕2605", "m2605", 1);  // 1
    const int index = futures.Add(c.market, c.code, "", c.instrumentId, c.kind, -1, 0, 0);
    futures.Install();
    // Copper's option gets 0 here and thereby the hours of key 0117605. With -1 the product has to
    // come from the instrument's id instead.
    g_FuturesContracts[index].varietyIndex = (int16_t)c.underlying;
    const InstrumentKey key = MakeKey(c.market, c.code);
    // Only the session tables are asked for this key, so the contract it names need not be in the
    // futures table; 0117609 is not.
    const TradingSessionRecord* expected = FindTradingSession(c.sameAs);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(FindInstrumentSession(&key), expected) << "kind " << expected->kind;
}
// The ids carry letters where the session key may need digits. For SP m2605&m2609 the prefix up to
// the blank is skipped, the first leg gives m, and m stands for 282, so the hours are those of
// 1282605. The numbers after the letters do not matter.
INSTANTIATE_TEST_SUITE_P(Instruments, InstrumentSessionTest, ::testing::Values(
    // The underlying's session: copper's night to 1:00.
    InstrumentSessionCase{'0', "cuO01A", "cu2605C72000", KIND_OPTION | KIND_GROUP2, 0, "0117605"},
    InstrumentSessionCase{'1', "mO0001", "m2605-C-3000", KIND_OPTION | KIND_GROUP2, 1, "1282605"},
    InstrumentSessionCase{'0', "cuO01D", "", KIND_OPTION | KIND_GROUP2, 0, "0117605"},
    // Without a futures underlying: the letters of its own id.
    InstrumentSessionCase{'0', "cuO01B", "cu2609C70000", KIND_OPTION | KIND_GROUP2, -1, "0117609"},
    InstrumentSessionCase{'5', "IOO001", "IO2606-C-3900", KIND_OPTION | KIND_GROUP2, -1, "5IF2606"},
    // The first leg's product, after the exchange's prefix of the kind.
    InstrumentSessionCase{'1', "mS0002", "SP m2605&m2609", KIND_COMBINATION | KIND_GROUP2, -1, "1282605"},
    InstrumentSessionCase{'2', "SRS003", "SPD SR605&SR609", KIND_COMBINATION | KIND_GROUP2, -1, "2SR0605"},
    InstrumentSessionCase{'1', "yS0004", "SPC y2605&p2605", KIND_COMBINATION | KIND_GROUP2, -1, "1y00605"},
    InstrumentSessionCase{'5', "IFS005", "IF2606&IF2609", KIND_COMBINATION | KIND_GROUP2, -1, "5IF2606"},
    // An id that names no product, and a plain futures contract: their own keys.
    InstrumentSessionCase{'0', "cuO01C", "", KIND_OPTION | KIND_GROUP2, -1, "0cuO01C"},
    InstrumentSessionCase{'1', "mS0006", "SP", KIND_COMBINATION | KIND_GROUP2, -1, "1mS0006"},
    InstrumentSessionCase{'0', "117607", "cu2607", KIND_FUTURES, -1, "0117607"}));

}  // namespace
