// The station's bars: one walk per contract over its sessions, ending at its reference price;
// longer periods aggregated from the minutes; a session served newest piece first, then older.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <set>
#include <vector>

#include "tests/station/StationTime.h"
#include "tools/station/Bars.h"
#include "tools/station/InitialData.h"
#include "tools/station/MarketDay.h"
#include "tools/station/StationDates.h"

namespace {

int ContractIndex(const CStationInitialData& data, const char* instrumentId) {
    return data.FindContract(instrumentId);
}

struct tm Local(time_t t) {
    struct tm l {};
    localtime_r(&t, &l);
    return l;
}

TEST(StationBarsTest, MinutesFollowTheSessionsAndEndAtTheReferencePrice) {
    CStationInitialData data(7, kWednesday);
    const int rb = ContractIndex(data, "rb2610");
    ASSERT_GE(rb, 0);
    const StationContract& c = data.Contracts()[(size_t)rb];
    const std::vector<StationBar> bars = StationMinuteBars(c, rb, 7, data.TradingDate(), 3);
    ASSERT_EQ(bars.size(), 3u * (120 + 225));  // night 21:00-23:00 and the day's 225 minutes
    EXPECT_EQ(bars.back().close, c.refPrice);
    EXPECT_EQ(bars, StationMinuteBars(c, rb, 7, data.TradingDate(), 3));
    for (size_t i = 1; i < bars.size(); ++i) ASSERT_GT(bars[i].time, bars[i - 1].time);
    const struct tm first = Local(bars.front().time);
    EXPECT_EQ(first.tm_hour * 60 + first.tm_min, 21 * 60);  // the evening before the first day
    const struct tm last = Local(bars.back().time);
    EXPECT_EQ(last.tm_hour * 60 + last.tm_min, 14 * 60 + 59);
    EXPECT_LT(bars.back().tradingDate, data.TradingDate());
    for (const StationBar& b : bars) {
        ASSERT_GE(b.high, std::max(b.open, b.close));
        ASSERT_LE(b.low, std::min(b.open, b.close));
        ASSERT_GT(b.low, 0);
    }

    const int index = ContractIndex(data, "IF2606");
    ASSERT_GE(index, 0);
    const std::vector<StationBar> financial =
        StationMinuteBars(data.Contracts()[(size_t)index], index, 7, data.TradingDate(), 2);
    EXPECT_EQ(financial.size(), 2u * 240);  // no night
    EXPECT_EQ(Local(financial.front().time).tm_hour * 60 + Local(financial.front().time).tm_min, 9 * 60 + 30);
}

// A combination's price is a small difference of two months': its walk meets the floor of a
// price, and its minutes still end at its reference price, so its chart's history joins the
// day's quote.
TEST(StationBarsTest, AWalkThatMeetsItsFloorStillEndsAtTheReferencePrice) {
    CStationInitialData data(7, kWednesday);
    int checked = 0;
    for (size_t i = 0; i < data.Contracts().size(); ++i) {
        const StationContract& c = data.Contracts()[i];
        if (c.kind != 0x44 || c.refPrice <= 0) continue;
        SCOPED_TRACE(c.instrumentId);
        const std::vector<StationBar> bars = StationMinuteBars(c, (int)i, 7, data.TradingDate(), 500);
        EXPECT_EQ(bars.back().close, c.refPrice);
        for (const StationBar& b : bars) ASSERT_GT(b.low, 0);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// A contract's day bars trade what its quotes trade in a day, a share of its open interest:
// an option's or a combination's a few hundred or thousand lots, not a main month's tens of
// thousands (a combination holds no interest: its day is a few hundred lots).
TEST(StationBarsTest, DayVolumesAreTheContractsOwn) {
    CStationInitialData data(7, kWednesday);
    for (BYTE kind : { (BYTE)0x01, (BYTE)0x42, (BYTE)0x44 }) {
        int index = -1;
        for (size_t i = 0; i < data.Contracts().size() && index < 0; ++i)
            if (data.Contracts()[i].kind == kind) index = (int)i;
        ASSERT_GE(index, 0);
        const StationContract& c = data.Contracts()[(size_t)index];
        SCOPED_TRACE(c.instrumentId);
        const std::vector<StationBar> days =
            AggregateBars(StationMinuteBars(c, index, 7, data.TradingDate(), 40), 0x90, 0);
        ASSERT_EQ(days.size(), 40u);
        double average = 0;
        for (const StationBar& b : days) average += b.volume / 40.0;
        // The quote's day: 0.3 to 1.2 times the interest, a few hundred lots without one.
        const double quoted = std::max(400.0, (double)c.openInterest);
        EXPECT_GT(average, 0.2 * quoted);
        EXPECT_LT(average, 2.0 * quoted);
    }
}

TEST(StationBarsTest, LongerPeriodsAggregateTheMinutes) {
    CStationInitialData data(7, kWednesday);
    const int rb = ContractIndex(data, "rb2610");
    const std::vector<StationBar> minutes = StationMinuteBars(data.Contracts()[(size_t)rb], rb, 7, data.TradingDate(), 12);
    int64_t volume = 0;
    for (const StationBar& b : minutes) volume += b.volume;
    for (int nibble : { 0x20, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0, 0xB0 }) {
        SCOPED_TRACE(nibble);
        const std::vector<StationBar> bars = AggregateBars(minutes, nibble, 0);
        int64_t sum = 0;
        for (const StationBar& b : bars) sum += b.volume;
        EXPECT_EQ(sum, volume);
        EXPECT_EQ(bars.back().close, minutes.back().close);
        for (size_t i = 1; i < bars.size(); ++i) ASSERT_GT(bars[i].time, bars[i - 1].time);
    }
    const std::vector<StationBar> days = AggregateBars(minutes, 0x90, 0);
    ASSERT_EQ(days.size(), 12u);
    EXPECT_EQ(days[0].open, minutes[0].open);
    const std::vector<StationBar> fives = AggregateBars(minutes, 0x40, 0);
    for (const StationBar& b : fives) ASSERT_EQ(b.time % 300, 0);
    EXPECT_EQ(AggregateBars(minutes, 0x90, 3).size(), 4u);  // three trading days a bar
    EXPECT_EQ(AggregateBars(minutes, 0x30, 10).size(), AggregateBars(minutes, 0x30, 10).size());
    for (const StationBar& w : AggregateBars(minutes, 0xA0, 0)) EXPECT_LE(Local(w.time).tm_wday, 5);
}

std::vector<BYTE> Request(WORD type, int16_t count, const StationContract& c, WORD seq = 8) {
    std::vector<BYTE> r(21, 0);
    std::memcpy(&r[0], &type, 2);
    std::memcpy(&r[8], &seq, 2);
    const int16_t minus = (int16_t)-count;
    std::memcpy(&r[10], &minus, 2);
    r[12] = c.market;
    std::memcpy(&r[13], c.keyCode.data(), 6);
    return r;
}

TEST(StationBarsTest, ASessionGetsTheNewestPieceThenOlderOnes) {
    CStationInitialData data(7, kWednesday);
    const int rb = ContractIndex(data, "rb2610");
    const StationContract& c = data.Contracts()[(size_t)rb];
    CStationBarBook book;
    auto parse = [](const std::vector<BYTE>& reply, WORD* type, std::vector<StationBar>* bars) {
        std::memcpy(type, reply.data(), 2);
        int16_t n = 0;
        std::memcpy(&n, reply.data() + 10, 2);
        bars->clear();
        for (int i = 0; i < n; ++i) {
            StationBar b {};
            std::memcpy(&b, reply.data() + 12 + 28 * i, 28);
            bars->push_back(b);
        }
        return n;
    };
    WORD type = 0;
    std::vector<StationBar> first, second;
    std::vector<BYTE> reply = book.Reply(data, 7, 1, Request(0x0993, 200, c).data(), 21, 5555);
    ASSERT_EQ(parse(reply, &type, &first), 200);
    EXPECT_EQ(reply.size(), 12u + 200 * 28 + 10 + 198);  // running totals and the last trades after the bars
    int32_t run = 0;
    std::memcpy(&run, reply.data() + 12 + 200 * 28, 4);
    EXPECT_EQ(run, 5555);
    EXPECT_EQ(type & 4, 0);
    EXPECT_EQ(first.back().close, c.refPrice);

    reply = book.Reply(data, 7, 1, Request(0x0990, 250, c).data(), 21, 0);
    ASSERT_EQ(parse(reply, &type, &second), 250);
    EXPECT_EQ(reply.size(), 12u + 250 * 28);
    EXPECT_EQ(type, 0x0990);
    reply = book.Reply(data, 7, 1, Request(0x0990, 250, c).data(), 21, 0);
    ASSERT_EQ(parse(reply, &type, &second), 50);  // 500 days in all
    EXPECT_EQ(type, 0x0994);                      // nothing older
    EXPECT_LT(second.back().time, first.front().time);

    // Another session, or a first request again, starts from the newest.
    reply = book.Reply(data, 7, 2, Request(0x0991, 10, c).data(), 21, 0);
    ASSERT_EQ(parse(reply, &type, &second), 10);
    EXPECT_EQ(second.back().time, first.back().time);
}

TEST(StationBarsTest, StocksAreDatedAndCarryTheirAmount) {
    CStationInitialData data(7, kWednesday);
    const BYTE key[7] = { 0x11, '6', '0', '0', '0', '0', '0' };
    const int stock = data.FindStock(key);
    ASSERT_GE(stock, 0);
    const StationStock& st = data.Stocks()[(size_t)stock];
    CStationBarBook book;
    auto request = [&](WORD type, int16_t count) {
        std::vector<BYTE> r(21, 0);
        std::memcpy(&r[0], &type, 2);
        const int16_t minus = (int16_t)-count;
        std::memcpy(&r[10], &minus, 2);
        std::memcpy(&r[12], key, 7);
        return r;
    };
    auto bar = [](const std::vector<BYTE>& reply, int i) {
        StationBar b {};
        std::memcpy(&b, reply.data() + 12 + 28 * i, 28);
        return b;
    };
    EXPECT_EQ(CStationBarBook::RequestInstrument(data, request(0x0993, 1).data(), 21).stock, true);

    std::vector<BYTE> reply = book.Reply(data, 7, 1, request(0x0991, 30).data(), 21, 777, 888);
    ASSERT_EQ(reply.size(), 12u + 30 * 28 + 28);
    int32_t totals[2] = {};
    std::memcpy(totals, reply.data() + 12 + 30 * 28, 8);
    EXPECT_EQ(totals[0], 777);
    EXPECT_EQ(totals[1], 888);
    const StationBar last = bar(reply, 29);
    EXPECT_EQ(last.close, st.refPrice);  // yesterday's close is the quote's reference
    EXPECT_LT(last.time, data.TradingDate());
    EXPECT_GT(last.time, data.TradingDate() - 10);
    for (int i = 0; i < 30; ++i) {
        const StationBar b = bar(reply, i);
        ASSERT_GE(b.time, 20000101);  // a date number
        ASSERT_LT(b.time, 21000101);
        // The amount is about volume x price: a lot is a hundred shares, ten thousand yuan a unit.
        const double yuan = (double)b.volume * st.volumeUnit * b.close / 100.0;
        ASSERT_NEAR(b.openInterest, yuan / 10000.0, yuan / 10000.0 * 0.05 + 1);
    }

    reply = book.Reply(data, 7, 1, request(0x0941, 48).data(), 21, 0);  // 5-minute bars
    ASSERT_EQ(reply.size(), 12u + 48 * 28 + 28);
    const StationBar five = bar(reply, 47);
    EXPECT_EQ(five.time % 10000, 1455);          // MMDDhhmm of the day's last bar
    EXPECT_EQ(five.time / 10000, last.time % 10000);
}

TEST(StationBarsTest, AStocksFirstMinutePieceEndsWithTodaysMinutes) {
    CStationInitialData data(7, kWednesday);  // 10:00: thirty minutes of today
    CStationMarket market(data, 7, false);
    const BYTE key[7] = { 0x11, '6', '0', '0', '0', '0', '0' };
    const StationQuoteKey stock { true, data.FindStock(key) };
    ASSERT_GE(stock.index, 0);
    const std::vector<StationBar> today = MinuteBarsToday(market, stock, kWednesday);
    const StationQuote q = market.QuoteAt(stock, kWednesday);
    ASSERT_EQ(today.size(), 30u);  // 9:30 to the minute under way, 9:59
    int64_t volume = 0;
    std::set<int32_t> closes;
    for (const StationBar& b : today) {
        EXPECT_GE(b.low, q.low);
        EXPECT_LE(b.high, q.high);
        EXPECT_TRUE(b.low <= b.open && b.open <= b.high && b.low <= b.close && b.close <= b.high);
        volume += b.volume;
        closes.insert(b.close);
    }
    EXPECT_EQ(today.front().open, q.open);  // the opening auction's
    EXPECT_EQ(today.back().close, q.last);
    EXPECT_EQ(volume, q.volume);
    EXPECT_GE(closes.size(), 5u);  // it walks
    // On Saturday, Friday's whole day.
    const std::vector<StationBar> friday = MinuteBarsToday(market, stock, kWednesday + 3 * 86400);
    ASSERT_EQ(friday.size(), 240u);
    EXPECT_EQ(friday.back().tradingDate, 20260327);
    EXPECT_EQ(MinuteNumber(friday.back().time), 3271459);

    CStationBarBook book;
    auto request = [&](WORD type, int16_t count) {
        std::vector<BYTE> r(21, 0);
        std::memcpy(&r[0], &type, 2);
        const int16_t minus = (int16_t)-count;
        std::memcpy(&r[10], &minus, 2);
        std::memcpy(&r[12], key, 7);
        return r;
    };
    auto time = [](const std::vector<BYTE>& reply, int i) {
        int32_t t;
        std::memcpy(&t, reply.data() + 12 + 28 * i, 4);
        return t;
    };
    const std::vector<BYTE> first = book.Reply(data, 7, 1, request(0x0913, 50).data(), 21, 0, 0, {}, today);
    ASSERT_GE(first.size(), 12u + 50 * 28);
    EXPECT_EQ(time(first, 49), 3250959);  // MMDDhhmm of today's minute under way
    EXPECT_EQ(time(first, 20), 3250930);
    EXPECT_EQ(time(first, 19) % 10000, 1459);  // yesterday's last minute before them
    // The next piece goes on from the history bars before those.
    const std::vector<BYTE> older = book.Reply(data, 7, 1, request(0x0910, 10).data(), 21, 0);
    ASSERT_EQ(older.size(), 12u + 10 * 28);
    EXPECT_EQ(time(older, 9) % 10000, 1439);
    // Day bars keep to the history.
    const std::vector<BYTE> days = book.Reply(data, 7, 2, request(0x0993, 5).data(), 21, 0, 0, {}, today);
    EXPECT_LT(time(days, 4), data.TradingDate());
}

// A contract's first minute piece ends with its day so far, from the night on, its market's.
TEST(StationBarsTest, AContractsFirstMinutePieceEndsWithItsDaySoFar) {
    CStationInitialData data(7, kWednesday);
    CStationMarket market(data, 7, false);
    const StationQuoteKey rb { false, data.FindContract("rb2605") };
    const std::vector<StationBar> today = MinuteBarsToday(market, rb, kWednesday);
    const StationQuote q = market.QuoteAt(rb, kWednesday);
    ASSERT_EQ(today.size(), 181u);  // the night's 120, the morning's 60 and 10:00
    EXPECT_EQ(today.front().time, (int32_t)kWednesday - 13 * 3600);
    EXPECT_EQ(today.front().open, q.open);
    EXPECT_EQ(today.back().close, q.last);
    EXPECT_EQ(today.back().openInterest, q.openInterest);
    int64_t volume = 0;
    for (const StationBar& b : today) volume += b.volume;
    EXPECT_EQ(volume, q.volume);
}

TEST(StationBarsTest, UnknownInstrumentsGetNoBars) {
    CStationInitialData data(7, kWednesday);
    CStationBarBook book;
    std::vector<BYTE> r(21, 0);
    const WORD type = 0x8993;
    std::memcpy(&r[0], &type, 2);
    r[12] = '0';
    const int32_t index = 999999;
    std::memcpy(&r[13], &index, 4);
    r[10] = 0x38;
    r[11] = 0xFF;  // -200
    const std::vector<BYTE> reply = book.Reply(data, 7, 1, r.data(), 21, 0);
    int16_t n = -1;
    std::memcpy(&n, reply.data() + 10, 2);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(book.Reply(data, 7, 1, r.data(), 11, 0).size(), 12u + 10 + 198);
}

// A stock's chart: date numbers in the time field, the history ending at its previous close,
// and the first request's tail with today's minutes for the small minute chart.
TEST(StationBarsTest, StockBarsCarryDateNumbersAndTodaysMinutes) {
    CStationInitialData data(7, kWednesday);  // 10:00 in Shanghai: 31 minutes traded
    const auto& stocks = data.Stocks();
    size_t bank = 0;
    while (bank < stocks.size() && stocks[bank].code != "600000") ++bank;
    ASSERT_LT(bank, stocks.size());
    StationContract key {};
    key.market = stocks[bank].market;
    key.keyCode = "600000";
    CStationMarket market(data, 7, false);
    const StationQuoteKey stock { true, (int)bank };
    const StationQuote today = market.QuoteAt(stock, kWednesday);
    CStationBarBook book;
    struct Case {
        WORD type;
        int count;
        int32_t lowStamp, highStamp;  // the range of the time field
    };
    const Case cases[] = { { 0x0993, 100, 20250101, 20260324 }, { 0x09A1, 20, 20250101, 20260324 },
                           { 0x0941, 30, 3010930, 3241500 } };
    for (const Case& c : cases) {
        const std::vector<BYTE> reply =
            book.Reply(data, 7, 1, Request(c.type, (int16_t)c.count, key).data(), 21, today.volume,
                       (int32_t)today.amount, StockMinutesToday(market, stock, kWednesday));
        int16_t n = 0;
        std::memcpy(&n, reply.data() + 10, 2);
        ASSERT_EQ(n, c.count) << c.type;
        int32_t previous = 0, close = 0;
        for (int i = 0; i < n; ++i) {
            int32_t stamp = 0;
            std::memcpy(&stamp, reply.data() + 12 + 28 * i, 4);
            EXPECT_GT(stamp, previous) << c.type;
            EXPECT_GE(stamp, c.lowStamp) << c.type;
            EXPECT_LE(stamp, c.highStamp) << c.type;
            previous = stamp;
        }
        std::memcpy(&close, reply.data() + 12 + 28 * (n - 1) + 16, 4);
        EXPECT_EQ(close, stocks[bank].refPrice) << c.type;
        const size_t B = 12 + 28 * (size_t)n;
        if (c.type == 0x0993) {
            int16_t minutes = 0;
            int32_t volume = 0, last[2] {};
            std::memcpy(&volume, reply.data() + B, 4);
            std::memcpy(&minutes, reply.data() + B + 8, 2);
            ASSERT_EQ(minutes, 31);
            ASSERT_EQ(reply.size(), B + 208 + 31 * 8);
            std::memcpy(last, reply.data() + B + 208 + 30 * 8, 8);
            EXPECT_EQ(volume, today.volume);
            EXPECT_EQ(last[0], today.last);
            EXPECT_EQ(last[1], today.volume);
        } else {
            EXPECT_EQ(reply.size(), B + 28) << c.type;  // the running totals
        }
    }
}

// The legs of a spread: futures by table position with a variant byte; leg A's first request
// carries leg B's instrument part where a chart request has its custom length.
TEST(StationBarsTest, SpreadLegsAreServedBesideTheChartOfTheSameContract) {
    CStationInitialData data(7, kWednesday);
    const int rb = ContractIndex(data, "rb2610");
    const int hc = ContractIndex(data, "hc2610");
    ASSERT_GE(rb, 0);
    ASSERT_GE(hc, 0);
    auto leg = [&](WORD type, int16_t count, int contract, int partner) {
        std::vector<BYTE> r(partner >= 0 ? 26 : 19, 0);
        std::memcpy(&r[0], &type, 2);
        const int16_t minus = (int16_t)-count;
        std::memcpy(&r[10], &minus, 2);
        for (int k = 0; k < (partner >= 0 ? 2 : 1); ++k) {
            const int c = k ? partner : contract;
            r[(size_t)(12 + 7 * k)] = data.Contracts()[(size_t)c].market;
            const int32_t index = c;
            std::memcpy(&r[(size_t)(13 + 7 * k)], &index, 4);
            r[(size_t)(17 + 7 * k)] = 2;  // "C2": the station serves the contract named
        }
        return r;
    };
    auto count = [](const std::vector<BYTE>& reply) {
        int16_t n = -1;
        std::memcpy(&n, reply.data() + 10, 2);
        return n;
    };
    CStationBarBook book;
    const std::vector<BYTE> a = leg(0xC99B, 120, rb, hc);
    std::vector<BYTE> reply = book.Reply(data, 7, 1, a.data(), (int)a.size(), 0);
    ASSERT_EQ(count(reply), 120);  // day bars, not 2-day bars from the partner's bytes
    WORD type = 0;
    std::memcpy(&type, reply.data(), 2);
    EXPECT_EQ(type, 0x099B);  // within the types the client hands to its pages
    EXPECT_EQ(reply.size(), 12u + 120 * 28 + 28);
    StationBar last {};
    std::memcpy(&last, reply.data() + 12 + 119 * 28, 28);
    EXPECT_EQ(last.close, data.Contracts()[(size_t)rb].refPrice);
    const std::vector<BYTE> b = leg(0xC99B, 120, hc, -1);
    reply = book.Reply(data, 7, 1, b.data(), (int)b.size(), 0);
    ASSERT_EQ(count(reply), 120);
    std::memcpy(&last, reply.data() + 12 + 119 * 28, 28);
    EXPECT_EQ(last.close, data.Contracts()[(size_t)hc].refPrice);

    // A chart of rb opened meanwhile starts from the newest; the leg goes on with older bars.
    const std::vector<BYTE> chart = Request(0x8993, 50, data.Contracts()[(size_t)rb]);
    std::vector<BYTE> byIndex = chart;
    const int32_t index = rb;
    std::memcpy(&byIndex[13], &index, 4);
    EXPECT_EQ(count(book.Reply(data, 7, 1, byIndex.data(), 21, 0)), 50);
    const std::vector<BYTE> more = leg(0xC998, 500, rb, -1);
    EXPECT_EQ(count(book.Reply(data, 7, 1, more.data(), (int)more.size(), 0)), 380);
}

}  // namespace
