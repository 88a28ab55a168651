#include "tools/station/Bars.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>

#include "platform/core/Clock.h"
#include "tools/station/MarketDay.h"
#include "tools/station/InitialData.h"
#include "tools/station/QuoteFeed.h"
#include "tools/station/ReplyBytes.h"
#include "tools/station/StationDates.h"
#include "tools/station/StationServer.h"
#include "tools/station/StationSession.h"
#include "tools/station/Ticks.h"

namespace {

constexpr int kHistoryDays = 500;
constexpr int kMaxPiece = 4000;

struct Span {
    int from;  // minute of the day
    int to;    // exclusive
    bool night;
};
const Span kCommodityDay[] = { { 21 * 60, 23 * 60, true }, { 9 * 60, 10 * 60 + 15, false },
                               { 10 * 60 + 30, 11 * 60 + 30, false }, { 13 * 60 + 30, 15 * 60, false } };
const Span kFinancialDay[] = { { 9 * 60 + 30, 11 * 60 + 30, false }, { 13 * 60, 15 * 60, false } };

int WeekdayOf(time_t t) {
    struct tm l {};
    platform::LocalTime(t, &l);
    return l.tm_wday;
}

// The trading days before nDate, oldest first, with the evening before each (its night).
std::vector<std::pair<time_t, time_t>> TradingDays(int nDate, int days) {
    std::vector<std::pair<time_t, time_t>> out;
    time_t day = LocalMidnight(nDate);
    while ((int)out.size() < days) {
        day = LocalMidnight(DateNumber(day - 12 * 3600));
        if (WeekdayOf(day) == 0 || WeekdayOf(day) == 6) continue;
        time_t evening = LocalMidnight(DateNumber(day - 12 * 3600));
        while (WeekdayOf(evening) == 0 || WeekdayOf(evening) == 6) evening = LocalMidnight(DateNumber(evening - 12 * 3600));
        out.emplace_back(day, evening);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

int32_t Bucket(const StationBar& b, int nNibble, int nCustom) {
    static const int seconds[16] = { 0, 60, 180, 0, 300, 900, 1800, 3600, 7200 };
    if (nNibble == 0x30) {
        const int c = std::max(1, nCustom) * 60;
        return b.time - b.time % c;
    }
    if (nNibble >= 0x10 && nNibble <= 0x80) {
        const int c = seconds[nNibble >> 4];
        return b.time - b.time % c;
    }
    const time_t day = LocalMidnight(b.tradingDate);
    if (nNibble == 0xA0) {
        const int back = (WeekdayOf(day) + 6) % 7;  // days since Monday
        return (int32_t)DateNumber(day - back * 86400);
    }
    if (nNibble == 0xB0) return b.tradingDate / 100;
    return b.tradingDate;
}

}  // namespace

namespace {

// What a walk needs of an instrument.
struct Walk {
    bool dayOnly;          // no night session
    int32_t tick, refPrice, openInterest;
    double dayLots;        // typical volume of a day
    double lotYuan;        // stocks: yuan a lot per price unit; 0 futures (open interest kept)
    DWORD salt;
};

std::vector<StationBar> WalkMinutes(const Walk& w, int nDate, int days) {
    const Span* spans = w.dayOnly ? kFinancialDay : kCommodityDay;
    const size_t spanCount = w.dayOnly ? std::size(kFinancialDay) : std::size(kCommodityDay);
    CRandom random(w.salt);
    const int32_t tick = std::max<int32_t>(1, w.tick);

    std::vector<StationBar> bars;
    std::vector<double> activity;  // busy and quiet days
    int perDay = 0;
    for (size_t s = 0; s < spanCount; ++s) perDay += spans[s].to - spans[s].from;
    const double lotsPerMinute = w.dayLots / perDay;
    bars.reserve((size_t)days * (size_t)perDay);  // a year and more of minutes: grown once
    for (const auto& [day, evening] : TradingDays(nDate, days)) {
        const int date = DateNumber(day);
        activity.push_back(random.Between(0.4, 1.8));
        for (size_t s = 0; s < spanCount; ++s) {
            const time_t base = spans[s].night ? evening : day;
            for (int m = spans[s].from; m < spans[s].to; ++m) {
                StationBar b {};
                b.time = (int32_t)(base + m * 60);
                b.tradingDate = date;
                b.volume = (int32_t)activity.size() - 1;  // the day's number until the walk
                bars.push_back(b);
            }
        }
    }
    // Moves first, laid back from the reference price, so that the walk ends exactly there even
    // where it meets the floor of a price (a combination's small spread does).
    std::vector<int> moves(bars.size());
    for (int& mv : moves) {
        const double u = random.Unit();
        mv = u < 0.2 ? -2 : u < 0.45 ? -1 : u < 0.55 ? 0 : u < 0.8 ? 1 : 2;
    }
    std::vector<int32_t> closes(bars.size());
    int32_t price = std::max<int32_t>(tick, w.refPrice);
    for (size_t i = bars.size(); i-- > 0;) {
        closes[i] = price;
        price = std::max<int32_t>(tick, price - moves[i] * tick);
    }
    int32_t openInterest = std::max<int32_t>(1000, w.openInterest);
    for (size_t i = 0; i < bars.size(); ++i) {
        StationBar& b = bars[i];
        b.open = price;
        price = closes[i];
        b.close = price;
        b.high = std::max(b.open, b.close) + (int32_t)random.Between(0, 2) * tick;
        b.low = std::max<int32_t>(tick, std::min(b.open, b.close) - (int32_t)random.Between(0, 2) * tick);
        b.volume = std::max<int32_t>(1, (int32_t)(lotsPerMinute * random.Between(0.1, 1.9) * activity[(size_t)b.volume]));
        if (w.lotYuan > 0) {
            b.openInterest = (int32_t)std::llround(b.volume * w.lotYuan * b.close / 10000.0);
        } else {
            openInterest = std::max<int32_t>(100, openInterest + 2 * (int32_t)random.Between(-b.volume / 4.0, b.volume / 4.0));
            b.openInterest = openInterest;
        }
    }
    return bars;
}

}  // namespace

std::vector<StationBar> StationMinuteBars(const StationContract& contract, int nContract, DWORD nSeed, int nDate,
                                          int days) {
    // A day trades about three quarters of the open interest, as the contract's quotes do; a
    // combination, which holds none, a few hundred lots.
    const double dayLots = std::max(300.0, 0.75 * contract.openInterest);
    const Walk w { contract.market == STATION_CFFEX, contract.tickNumerator, contract.refPrice, contract.openInterest,
                   dayLots, 0.0, nSeed * 2654435761u ^ (DWORD)(nContract + 1) * 40503u };
    return WalkMinutes(w, nDate, days);
}

namespace {

Walk StockWalk(const StationStock& stock, int nStock, DWORD nSeed) {
    const bool index = (stock.market & 0x0F) == 0;
    const bool threeDecimals = stock.market == 0x12 || (stock.market & 0x0F) == 3;
    const double divisor = threeDecimals ? 1000.0 : 100.0;
    // The same units as the quote pushes: lots, and an index lot of 1250 yuan.
    const double lotYuan = index ? 1250.0 / std::max(1, stock.refPrice) : std::max<int>(1, stock.volumeUnit) / divisor;
    return Walk { true, index ? std::max(1, stock.refPrice / 8000) : 1, stock.refPrice, 0,
                  (double)std::max(1, stock.avgDailyVolume), lotYuan,
                  nSeed * 2246822519u ^ (DWORD)(nStock + 1) * 3266489917u };
}

}  // namespace

std::vector<StationBar> StationStockMinuteBars(const StationStock& stock, int nStock, DWORD nSeed, int nDate,
                                               int days) {
    return WalkMinutes(StockWalk(stock, nStock, nSeed), nDate, days);
}

std::vector<StationBar> MinuteBarsToday(CStationMarket& market, const StationQuoteKey& key, time_t t) {
    CMarketDay& day = market.DayAt(key, t);
    const CTradingDay& calendar = day.Calendar();
    std::vector<StationBar> bars;
    int32_t close = 0;
    for (const MarketMinute& m : day.MinutesTo(t)) {
        // A stock's bar j holds its point j + 1, the opening auction (point 0) going into the
        // first; the minutes an always-open day trades outside its sessions go into the bar before.
        const bool own = key.stock ? m.point >= 1 && m.point > (int)bars.size() : m.session >= 0;
        if (bars.empty() || own) {
            StationBar b {};
            b.time = (int32_t)(key.stock ? calendar.Label(std::max(1, m.point)) - 60 : calendar.Label(std::max(0, m.session)));
            b.tradingDate = day.Date();
            b.open = b.high = b.low = b.close = close;
            bars.push_back(b);
        }
        StationBar& b = bars.back();
        if (m.last) {
            if (b.volume == 0) {
                b.open = m.open;
                b.high = m.high;
                b.low = m.low;
            }
            b.high = std::max(b.high, m.high);
            b.low = std::min(b.low, m.low);
            b.close = close = m.last;
        }
        b.volume += m.volume;
        b.openInterest = key.stock ? b.openInterest + (int32_t)std::llround(m.amount) : m.end.openInterest;
    }
    return bars;
}

void ExtendBar(StationBar& bar, const StationBar& next, bool bSumSeventh) {
    bar.high = std::max(bar.high, next.high);
    bar.low = std::min(bar.low, next.low);
    bar.close = next.close;
    bar.volume += next.volume;
    bar.openInterest = bSumSeventh ? bar.openInterest + next.openInterest : next.openInterest;
}

std::vector<StationBar> AggregateBars(const std::vector<StationBar>& minutes, int nNibble, int nCustom,
                                      bool bSumSeventh) {
    if (nNibble == 0x10) return minutes;
    std::vector<StationBar> out;
    int32_t key = 0;
    int daysInBar = 0;
    int lastDate = 0;
    for (const StationBar& m : minutes) {
        int32_t k = Bucket(m, nNibble, nCustom);
        bool fresh = out.empty() || k != key;
        if (nNibble == 0x90 && nCustom > 1) {
            // N trading days a bar.
            if (m.tradingDate != lastDate) {
                ++daysInBar;
                lastDate = m.tradingDate;
            }
            fresh = out.empty() || daysInBar > nCustom;
            if (fresh) daysInBar = 1;
        }
        if (fresh) {
            key = k;
            StationBar b = m;
            // Minute periods start on their clock boundary; days and longer at the first day's close.
            b.time = nNibble >= 0x90 ? (int32_t)(LocalMidnight(m.tradingDate) + 15 * 3600) : k;
            out.push_back(b);
            continue;
        }
        ExtendBar(out.back(), m, bSumSeventh);
    }
    return out;
}

StationQuoteKey CStationBarBook::RequestInstrument(const CStationInitialData& data, const BYTE* pRequest,
                                                   int nLength) {
    if (nLength < 19) return { false, -1 };
    const WORD type = (WORD)(pRequest[0] | pRequest[1] << 8);
    const auto& contracts = data.Contracts();
    if (type & 0x8000) {
        int32_t index = 0;
        std::memcpy(&index, pRequest + 13, 4);
        if (index < 0 || index >= (int)contracts.size() || contracts[(size_t)index].market != pRequest[12])
            return { false, -1 };
        return { false, index };
    }
    const std::string code((const char*)pRequest + 13, 6);
    for (size_t i = 0; i < contracts.size(); ++i) {
        if (contracts[i].market == pRequest[12] && contracts[i].keyCode == code) return { false, (int)i };
    }
    const int stock = data.FindStock(pRequest + 12);
    return { stock >= 0, stock };
}

const std::vector<StationBar>& CStationBarBook::Minutes(const CStationInitialData& data, DWORD nSeed,
                                                        StationQuoteKey key, int nServedDate) {
    // The history ends the weekday before the day the instrument shows, which its market gives.
    const int date = nServedDate ? nServedDate : data.TradingDate();
    History& history = m_Minutes[key];
    if (history.date != date) {
        const size_t i = (size_t)key.index;
        history.bars = key.stock ? StationStockMinuteBars(data.Stocks()[i], key.index, nSeed, date, kHistoryDays)
                                 : StationMinuteBars(data.Contracts()[i], key.index, nSeed, date, kHistoryDays);
        history.date = date;
    }
    return history.bars;
}

std::vector<BYTE> CStationBarBook::Reply(const CStationInitialData& data, DWORD nSeed, int nSession,
                                         const BYTE* pRequest, int nLength, int32_t nRunVolume, int32_t nRunAmount,
                                         const std::vector<std::pair<int32_t, int32_t>>& todayMinutes,
                                         const std::vector<StationBar>& todayBars, int nServedDate,
                                         const std::vector<BYTE>& lastTicks) {
    CBytes out;
    WORD type = nLength >= 2 ? (WORD)(pRequest[0] | pRequest[1] << 8) : 0;
    const StationQuoteKey key = RequestInstrument(data, pRequest, nLength);
    int16_t count = 0;
    if (nLength >= 12) std::memcpy(&count, pRequest + 10, 2);
    const int nibble = type & 0xF0;
    int16_t custom = 0;
    // A spread's first leg request (26 bytes) carries its partner where a custom length would be.
    const bool spreadLeg = (type & 0x4000) != 0;
    if (nLength >= 21 && nLength < 26 && !spreadLeg) std::memcpy(&custom, pRequest + 19, 2);
    const bool first = (type & 3) != 0;

    std::vector<StationBar> bars;
    int from = 0;
    if (key.index >= 0 && count < 0) {
        const std::vector<StationBar> series =
            AggregateBars(Minutes(data, nSeed, key, nServedDate), nibble, custom, key.stock);
        // A spread's legs keep their own place apart from a chart of the same contract.
        const int place = (nibble == 0x30 || nibble == 0x90 ? custom : 0) | (spreadLeg ? 0x10000 : 0);
        int& sent = m_Sent[{ nSession, key, nibble, place }];
        if (first) sent = 0;
        int want = std::min<int>(-count, kMaxPiece);
        // The first piece of a minute period ends with today's minutes so far; no bucket of them
        // reaches back into an earlier day, and the older pieces count from the history's end.
        std::vector<StationBar> fresh;
        if (first && nibble < 0x90 && !todayBars.empty()) {
            fresh = AggregateBars(todayBars, nibble, custom, key.stock);
            if ((int)fresh.size() > want) fresh.erase(fresh.begin(), fresh.end() - want);
            want -= (int)fresh.size();
        }
        const int end = std::max(0, (int)series.size() - sent);
        from = std::max(0, end - want);
        bars.assign(series.begin() + from, series.begin() + end);
        sent += (int)bars.size();
        bars.insert(bars.end(), fresh.begin(), fresh.end());
    }
    if (from == 0) type |= 4;  // nothing older
    // A spread leg's reply goes back without the leg's high bits: the client passes replies above
    // 0x9000 to no page, and the sequence number tells the legs apart.
    if (spreadLeg) type &= 0x0FFF;
    ReplyHeader(out, type, pRequest, nLength);
    out.i16((int)bars.size());
    for (const StationBar& b : bars) {
        int32_t time = b.time;
        if (key.stock) {
            // Stocks are dated: yyyymmdd for days and longer, MMDDhhmm for minutes.
            time = nibble >= 0x90 ? b.tradingDate : MinuteNumber(b.time);
        }
        out.i32(time).i32(b.open).i32(b.high).i32(b.low).i32(b.close).i32(b.volume).i32(b.openInterest);
    }
    if (!spreadLeg && (type & 3) == 3) {
        PutRunningTotals(out, nRunVolume, key.stock ? nRunAmount : 0, (int)todayMinutes.size(), lastTicks);
        for (const auto& [price, volume] : todayMinutes) out.i32(price).i32(volume);
    } else if (type & 1) {
        out.i32(nRunVolume).i32(key.stock ? nRunAmount : 0).zeros(20);
    }
    return out.Take();
}

std::vector<std::pair<int32_t, int32_t>> StockMinutesToday(CStationMarket& market, const StationQuoteKey& key, time_t t) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const MarketPoint& p : market.Points(key, t)) out.emplace_back(p.close, p.volume);
    return out;
}

void RegisterBarHandlers(CStationServer& server) {
    CStationServer* s = &server;
    auto book = std::make_shared<CStationBarBook>();
    auto handler = [s, book](CStationSession& session, const BYTE* p, int n) {
        const StationQuoteKey key = CStationBarBook::RequestInstrument(s->InitialData(), p, n);
        int32_t runVolume = 0, runAmount = 0;
        std::vector<std::pair<int32_t, int32_t>> today;
        std::vector<StationBar> todayBars;
        std::vector<BYTE> ticks;
        int served = 0;
        if (key.index >= 0) {
            const StationQuote& q = s->QuoteFeed().Quote(key);
            const time_t t = s->QuoteFeed().Clock(key);
            runVolume = q.volume;
            runAmount = (int32_t)std::min(q.amount, 2147483647.0);
            served = q.date;
            todayBars = MinuteBarsToday(s->Market(), key, t);
            ticks = LastTickRecords(s->Market(), key, t);
            if (key.stock) today = StockMinutesToday(s->Market(), key, t);
        }
        session.SendFrame(book->Reply(s->InitialData(), s->Config().nSeed, session.Id(), p, n, runVolume, runAmount,
                                      today, todayBars, served, ticks));
        // A charted instrument is pushed from now on: its quote panel and live bar follow the market.
        if (key.index >= 0) s->QuoteFeed().Watch(session, { key });
    };
    // Chart bars, and the legs of a spread (0x4908 stocks, 0xC908 futures).
    for (WORD base : { 0x0900, 0x8900, 0x4908, 0xC908 }) {
        for (WORD nibble = 0x10; nibble <= 0xB0; nibble += 0x10) {
            for (WORD low : { 0, 1, 3 }) server.SetHandler((WORD)(base | nibble | low), handler);
        }
    }
}
