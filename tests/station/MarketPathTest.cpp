// The station's market: one path per instrument and day, which every reply reads. A minute once
// past never changes, whatever is asked first; a day trades at the pace of its ordinary volume;
// nothing trades outside the sessions unless the market is always open; the brokers' price is
// the quote's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "platform/core/Clock.h"
#include "tests/market/ReplyBuilder.h"
#include "tests/station/StationTime.h"
#include "tools/station/DayTicks.h"
#include "tools/station/DetailData.h"
#include "tools/station/InitialData.h"
#include "tools/station/MarketDay.h"
#include "tools/station/QuoteFeed.h"
#include "tools/station/StationServer.h"
#include "tools/station/Ticks.h"

namespace {

// 2026-03-24, a Tuesday.
time_t Tuesday(int h, int m, int s = 0) { return CTime(2026, 3, 24, h, m, s).GetTime(); }

StationConfig PathConfig(DWORD seed, bool alwaysOpen = false) {
    StationConfig config;
    config.nSeed = seed;
    config.nQuoteIntervalMs = 0;
    config.bAlwaysOpen = alwaysOpen;
    return config;
}

const CStationInitialData& Tables() {
    static const CStationInitialData data(7, Tuesday(8, 0));
    return data;
}

// An instrument by a stock's key ("\x11" "600000") or a contract's exchange id; "option" a
// copper option, "spread" the first calendar spread.
StationQuoteKey KeyOf(const CStationInitialData& data, const std::string& name) {
    if ((BYTE)name[0] < '0') return { true, data.FindStock((const BYTE*)name.data()) };
    for (size_t i = 0; i < data.Contracts().size(); ++i) {
        const StationContract& c = data.Contracts()[i];
        if (name == "option" && c.kind == 0x42 && c.instrumentId.rfind("cu", 0) == 0) return { false, (int)i };
        if (name == "spread" && c.kind == 0x44) return { false, (int)i };
    }
    return { false, data.FindContract(name) };
}

std::vector<BYTE> PathRequest(WORD type, const CStationInitialData& data, const StationQuoteKey& key, int16_t count) {
    ReplyBuilder r;
    r.u16(type).zeros(6).u16(3).i16(count);
    if (key.stock) {
        const StationStock& s = data.Stocks()[(size_t)key.index];
        r.u8(s.market).text(s.code.c_str(), 6);
    } else if (type & 0x8000) {
        r.u8(data.Contracts()[(size_t)key.index].market).i32(key.index).zeros(2);
    } else {
        const StationContract& c = data.Contracts()[(size_t)key.index];
        r.u8(c.market).text(c.keyCode.c_str(), 6);
    }
    return r.Take();
}

// A reply: where its records of the day's minutes or trades begin, how long each is, where it
// counts them (-1: it is nothing else), and whether its last may be of the minute under way.
struct ReplyCase {
    const char* name;
    const char* instrument;
    WORD type;
    size_t first, size;
    int countAt;
    bool partial;
};

class PastMinutesTest : public ::testing::TestWithParam<ReplyCase> {
protected:
    // The stations list the contracts of that morning.
    void SetUp() override { platform::SetFakeClock(Tuesday(8, 0), 0); }
    void TearDown() override { platform::UseRealClock(); }
    std::vector<BYTE> Ask(CStationServer& server, time_t t) {
        const ReplyCase& c = GetParam();
        const StationQuoteKey key = KeyOf(server.InitialData(), c.instrument);
        const std::vector<BYTE> request = PathRequest(c.type, server.InitialData(), key, -30000);
        switch (c.type) {
        case 0x8913: return DayTickReply(server, t, request.data(), (int)request.size());
        case 0x600: return IndexMinuteReply(server, t, request.data(), (int)request.size());
        case 0x202: return StationIndexMinutes(server.Market(), key, t);
        case 0x201: return StationDeals(server.Market(), key, t);
        case 0x09D3: {
            int sent = 0;
            return TickChartReply(server, t, request.data(), (int)request.size(), 0, &sent);
        }
        default: return MinuteTickReply(server, t, request.data(), (int)request.size());
        }
    }
};

// What a reply showed of the minutes that had ended, a later reply shows alike, and so does a
// station that was first asked about the later moment.
TEST_P(PastMinutesTest, APastMinuteNeverChanges) {
    const ReplyCase& c = GetParam();
    const time_t early = Tuesday(10, 44, 30), late = Tuesday(13, 40, 10);
    CStationServer server { PathConfig(7) }, other { PathConfig(7) };
    const std::vector<BYTE> before = Ask(server, early);
    const std::vector<BYTE> after = Ask(server, late);
    Ask(other, late);
    const std::vector<BYTE> again = Ask(other, early);
    EXPECT_EQ(again, before);
    auto records = [&c](const std::vector<BYTE>& reply) {
        int16_t n = 0;
        if (c.countAt >= 0) std::memcpy(&n, reply.data() + c.countAt, 2);
        return c.countAt >= 0 ? (size_t)n : (reply.size() - c.first) / c.size;
    };
    const size_t ended = records(before) - (c.partial ? 1 : 0);
    ASSERT_GT(ended, 10u);
    ASSERT_GT(records(after), records(before));  // the day went on
    EXPECT_EQ(std::memcmp(before.data() + c.first, after.data() + c.first, ended * c.size), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, PastMinutesTest,
    ::testing::Values(ReplyCase { "StockMinutes", "\x11" "600000", 0x403, STATION_MINUTES_AT, 16, 10, true },
                      ReplyCase { "ContractMinutes", "rb2605", 0x401, STATION_MINUTES_AT, 8, 10, true },
                      ReplyCase { "ContractsDay", "IF2604", 0x8913, 12, 28, 10, true },
                      ReplyCase { "OptionsDay", "option", 0x8913, 12, 28, 10, true },
                      ReplyCase { "IndexTrend", "\x10" "0A0300", 0x600, 20, 8, 18, true },
                      ReplyCase { "IndexPoints", "\x20" "399001", 0x202, 0, 16, -1, true },
                      ReplyCase { "StockDeals", "\x21" "000001", 0x201, 0, 18, -1, false },
                      ReplyCase { "TickChart", "\x11" "600519", 0x09D3, 12, 28, 10, false }),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

// A day trades about its instrument's ordinary volume, at the pace its minutes set: no half
// hour holds more than a few times its share, and a stock's volume ratio stays an ordinary one.
struct PaceCase {
    const char* name;
    const char* instrument;
};

class VolumePaceTest : public ::testing::TestWithParam<PaceCase> {};

TEST_P(VolumePaceTest, ADayTradesAtThePaceOfItsOrdinaryVolume) {
    const CStationInitialData& data = Tables();
    CStationMarket market(data, 7, false);
    const StationQuoteKey key = KeyOf(data, GetParam().instrument);
    ASSERT_GE(key.index, 0);
    const MarketInstrument& in = market.Instrument(key);
    CMarketDay& day = market.DayAt(key, Tuesday(15, 30));
    const std::vector<MarketMinute> minutes = day.MinutesTo(Tuesday(15, 30));
    ASSERT_EQ((int)minutes.size(), day.Calendar().SessionMinutes());
    const double whole = minutes.back().end.volume;
    EXPECT_GT(whole, 0.5 * in.dayLots);
    EXPECT_LT(whole, 1.6 * in.dayLots);
    const size_t window = 30;
    for (size_t from = 1; from + window <= minutes.size(); from += window) {
        const double traded = minutes[from + window - 1].end.volume - minutes[from - 1].end.volume;
        EXPECT_LT(traded, 3.0 * in.dayLots * window / minutes.size()) << "from minute " << from;
    }
    // Its trades are as many as its volume calls for: a thin option's few, a liquid one's many.
    const std::vector<MarketTrade> trades = day.TradesTo(Tuesday(15, 30));
    const double lotsPerTrade = whole / std::max<size_t>(1, trades.size());
    EXPECT_GE(lotsPerTrade, 1.0);
    EXPECT_LT(lotsPerTrade, std::max(12.0, 2.5 * in.dayLots / (in.tradeShare * 60 * minutes.size())));
    if (!key.stock) return;
    for (int h : { 10, 11, 14, 15 }) {
        const StationQuote q = market.QuoteAt(key, Tuesday(h, 0));
        const double ratio = q.volume * 241.0 / data.Stocks()[(size_t)key.index].avgDailyVolume / (q.time + 1);
        EXPECT_GT(ratio, 0.4) << h;
        EXPECT_LT(ratio, 2.5) << h;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Instruments, VolumePaceTest,
    ::testing::Values(PaceCase { "Stock", "\x11" "600000" }, PaceCase { "DearStock", "\x11" "600519" },
                      PaceCase { "Index", "\x10" "0A0001" }, PaceCase { "MainFutures", "rb2605" },
                      PaceCase { "NightFutures", "au2606" }, PaceCase { "Option", "option" }),
    [](const ::testing::TestParamInfo<PaceCase>& info) { return std::string(info.param.name); });

// Two moments of one gap between an instrument's sessions: its quote is the same at both, the
// feed pushes nothing between them, and its day's trades all lie in its sessions. Always open,
// it trades on.
struct GapCase {
    const char* name;
    const char* instrument;
    time_t from, to;
};

class SessionGapTest : public ::testing::TestWithParam<GapCase> {
protected:
    void SetUp() override { platform::SetFakeClock(Tuesday(8, 0), 0); }
    void TearDown() override { platform::UseRealClock(); }
};

TEST_P(SessionGapTest, NothingTradesOutsideTheSessions) {
    const GapCase& c = GetParam();
    CStationServer server { PathConfig(7) };
    const CStationInitialData& data = server.InitialData();
    const StationQuoteKey key = KeyOf(data, c.instrument);
    ASSERT_GE(key.index, 0);
    const StationQuote a = server.Market().QuoteAt(key, c.from), b = server.Market().QuoteAt(key, c.to);
    EXPECT_EQ(QuoteWords(a, key.stock, false, 1, 1), QuoteWords(b, key.stock, false, 1, 1));
    EXPECT_EQ(std::memcmp(a.bidVolume, b.bidVolume, sizeof a.bidVolume), 0);
    EXPECT_EQ(a.trades, b.trades);
    EXPECT_FALSE(server.Market().IsOpen(key, c.from));

    // The feed steps through the gap without a change.
    platform::SetFakeClock(c.from, 0);
    server.QuoteFeed().Quote(key);
    for (time_t t = c.from + 1; t <= c.from + 120; ++t) EXPECT_FALSE(server.QuoteFeed().Advance(key, t)) << t - c.from;

    CMarketDay& day = server.Market().DayAt(key, c.to);
    for (const MarketTrade& trade : day.TradesTo(c.to)) {
        const int m = day.Calendar().MinuteAt(trade.time);
        ASSERT_GE(m, 0);
        ASSERT_LE(trade.time, day.Calendar().Minute(m).last) << trade.time;
    }

    CStationServer open { PathConfig(7, true) };
    EXPECT_TRUE(open.Market().IsOpen(key, c.from));
    EXPECT_GT(open.Market().QuoteAt(key, c.to).trades, open.Market().QuoteAt(key, c.from).trades);
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, SessionGapTest,
    ::testing::Values(GapCase { "StockLunch", "\x11" "600000", Tuesday(11, 30, 1), Tuesday(13, 0) },
                      GapCase { "StockEvening", "\x11" "600000", Tuesday(15, 0, 1), Tuesday(22, 4) },
                      GapCase { "IndexBeforeTheOpening", "\x10" "0A0001", Tuesday(2, 0), Tuesday(9, 29, 59) },
                      GapCase { "RebarAfternoon", "rb2605", Tuesday(15, 0), Tuesday(20, 59, 59) },
                      GapCase { "RebarAfterItsNight", "rb2605", Tuesday(23, 0), Tuesday(23, 59) },
                      GapCase { "IndexFuturesAtNight", "IF2604", Tuesday(15, 0), Tuesday(23, 30) },
                      GapCase { "RebarMorningBreak", "rb2605", Tuesday(10, 15), Tuesday(10, 29, 59) },
                      GapCase { "GoldBeforeTheDay", "au2606", Tuesday(2, 30), Tuesday(8, 59, 59) },
                      GapCase { "CopperAfterItsNight", "cu2605", Tuesday(1, 0), Tuesday(2, 29) },
                      GapCase { "OptionAtLunch", "option", Tuesday(11, 30), Tuesday(13, 29, 59) }),
    [](const ::testing::TestParamInfo<GapCase>& info) { return std::string(info.param.name); });

// The reference price is the previous close of the day the tables' moment shows (made at 8:00
// on Tuesday: Monday's for the stocks, whose Tuesday has not begun, Tuesday's for rebar, whose
// night has); each day after opens from the close of the one before, which its quote's reference
// shows, and the one before ends at the reference.
TEST(MarketPriceTest, ADayOpensFromTheCloseOfTheDayBefore) {
    const CStationInitialData& data = Tables();
    CStationMarket market(data, 7, false);
    const time_t monday = Tuesday(15, 30) - 86400;
    struct Case {
        const char* instrument;
        time_t tablesDay, before, after;  // a moment of the tables' day, of the one before and of the one after
    } cases[] = { { "\x11" "600519", monday, monday - 3 * 86400, Tuesday(10, 0) },
                  { "rb2605", Tuesday(15, 30), monday, Tuesday(22, 0) } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instrument);
        const StationQuoteKey key = KeyOf(data, c.instrument);
        ASSERT_GE(key.index, 0);
        const int32_t ref = market.Instrument(key).ref;
        const StationQuote day = market.QuoteAt(key, c.tablesDay), before = market.QuoteAt(key, c.before),
                           after = market.QuoteAt(key, c.after);
        EXPECT_EQ(day.ref, ref);
        EXPECT_NE(day.last, ref);  // it moved
        EXPECT_EQ(before.last, ref);
        EXPECT_EQ(after.ref, day.last);
        EXPECT_NEAR(after.open, day.last, day.last * 0.006);
        EXPECT_GT(after.date, day.date);
    }
}

// The months of a futures product move together, each from its own reference: a trader sees the
// same change on every month, not a spread that opens wide in a day.
TEST(MarketPriceTest, AProductsMonthsMoveTogether) {
    const CStationInitialData& data = Tables();
    CStationMarket market(data, 7, false);
    for (const char* letters : { "rb", "IF", "au" }) {
        const BYTE exchange = letters[0] == 'I' ? STATION_CFFEX : STATION_SHFE;
        const std::vector<int>& months = data.Products()[(size_t)data.FindProduct(exchange, letters)].contracts;
        ASSERT_GE(months.size(), 3u);
        for (time_t t : { Tuesday(9, 45), Tuesday(11, 0), Tuesday(14, 50) }) {
            const StationQuote a = market.QuoteAt({ false, months[0] }, t), b = market.QuoteAt({ false, months[2] }, t);
            const double moveA = (a.last - a.ref) / (double)a.ref, moveB = (b.last - b.ref) / (double)b.ref;
            EXPECT_NEAR(moveA, moveB, 0.002) << letters << " at " << CTime(t).Format("%H:%M").c_str();
        }
    }
}

// The simulated brokers fill at the walk's last price without the station's path: it is the
// last price of the station's quote at every moment, in a session, between them and always open.
TEST(MarketPriceTest, TheBrokersPriceIsTheQuotesLastPrice) {
    const CStationInitialData& data = Tables();
    for (bool alwaysOpen : { false, true }) {
        CStationMarket market(data, 7, alwaysOpen);
        for (const char* name : { "rb2605", "au2606", "IF2604", "option", "spread" }) {
            const StationQuoteKey key = KeyOf(data, name);
            ASSERT_GE(key.index, 0) << name;
            const MarketInstrument in = ContractMarketInstrument(data.Contracts()[(size_t)key.index], 7, data.MadeAt(), alwaysOpen);
            for (time_t t : { Tuesday(9, 0), Tuesday(9, 0, 1), Tuesday(10, 20), Tuesday(14, 59, 59), Tuesday(16, 0),
                              Tuesday(21, 0, 7), Tuesday(23, 30), CTime(2026, 3, 28, 12, 0, 0).GetTime() }) {
                EXPECT_EQ(MarketPriceAt(in, t), market.QuoteAt(key, t).last) << name << " at " << CTime(t).Format("%d %H:%M:%S").c_str();
            }
        }
    }
}

}  // namespace
