#include "tools/station/Ticks.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/Clock.h"
#include "tools/station/DayTicks.h"
#include "tools/station/InitialData.h"
#include "tools/station/QuoteFeed.h"
#include "tools/station/ReplyBytes.h"
#include "tools/station/StationDates.h"
#include "tools/station/StationServer.h"

namespace {

struct Listing {
    bool futures { false };
    int32_t refPrice { 0 };
    int32_t tick { 1 };     // price step
    DWORD salt { 0 };       // from the key, so that every instrument walks its own way
};

bool FindListing(const CStationInitialData& data, const BYTE* key, Listing* out) {
    const std::string code((const char*)key + 1, 6);
    for (const StationContract& c : data.Contracts()) {
        if (c.market != key[0] || c.keyCode != code) continue;
        *out = Listing { true, c.refPrice, std::max(1, (int)c.tickNumerator), 0 };
        break;
    }
    const int stock = out->refPrice ? -1 : data.FindStock(key);
    if (stock >= 0) *out = Listing { false, data.Stocks()[(size_t)stock].refPrice, 1, 0 };
    for (int i = 0; i < 7; ++i) out->salt = out->salt * 131 + key[i];
    return out->refPrice > 0;
}

// Minutes of the session before now: futures from 09:00, at most 240; stocks those of the stock
// day served, up to the one its quote stands at.
int SessionMinutes(bool futures, time_t now) {
    if (!futures) return StockMinuteIndexAt(StockDayClock(now));
    struct tm t {};
    platform::LocalTime(now, &t);
    return std::clamp(t.tm_hour * 60 + t.tm_min - 540, 0, 240);
}

// The instrument of a tick chart request: a contract by its table index, a stock by its key.
StationQuoteKey TickInstrument(const CStationInitialData& data, const BYTE* p, int n) {
    if (n < 19) return { false, -1 };
    if (p[1] & 0x80) {
        int32_t index = -1;
        std::memcpy(&index, p + 13, 4);
        const bool listed = index >= 0 && index < (int)data.Contracts().size();
        return { false, listed ? index : -1 };
    }
    return { true, data.FindStock(p + 12) };
}

}  // namespace

int StationStockIndex(const CStationInitialData& data, const BYTE* pKey) {
    const auto& stocks = data.Stocks();
    const std::string code((const char*)pKey + 1, 6);
    for (size_t i = 0; i < stocks.size(); ++i)
        if (stocks[i].market == pKey[0] && stocks[i].code == code) return (int)i;
    return -1;
}

std::vector<BYTE> MinuteTickReply(const CStationInitialData& data, DWORD nSeed, time_t now, const BYTE* pRequest,
                                  int nLength, const StationQuote* pQuote) {
    CBytes out;
    const WORD type = nLength >= 2 ? (WORD)(pRequest[0] | pRequest[1] << 8) : 0x401;
    ReplyHeader(out, type, pRequest, nLength);
    Listing listing;
    if (nLength < 19 || !FindListing(data, pRequest + 12, &listing)) return out.i16(0).Take();

    // A stock's trades are of the stock day served.
    if (!listing.futures) now = StockDayClock(now);
    const int minutes = SessionMinutes(listing.futures, now);
    CRandom random(nSeed ^ listing.salt ^ (DWORD)(now / 60));
    auto step = [&](int32_t price) {
        const int moves = (int)random.Between(-2.6, 2.6);
        return std::max(listing.tick, price + moves * listing.tick);
    };
    // The minutes first: their last price and running volume lead into the ticks.
    std::vector<int32_t> prices, volumes, buys;
    int32_t price = listing.refPrice, volume = 0;
    for (int m = 0; m < minutes; ++m) {
        price = step(price);
        const int32_t traded = (int32_t)random.Between(20, 400);
        volume += traded;
        prices.push_back(price);
        volumes.push_back(volume);
        buys.push_back((int32_t)(traded * random.Between(0.3, 0.7)));
    }
    if (pQuote && !listing.futures && minutes > 0 && pQuote->last > 0) {
        // A stock's minutes walk from the feed's opening price to its last one within its day
        // range, and its running volume ends at the feed's: the live pushes carry on from them.
        const StationQuote& q = *pQuote;
        const int32_t open = q.open > 0 ? q.open : q.last;
        const std::vector<int32_t> path = DayPath(open, q.last, q.low > 0 ? q.low : q.last, q.high, listing.tick,
                                                  (size_t)minutes, random);
        const std::vector<int32_t> traded = SplitVolume(q.volume, (size_t)minutes, 0.4, 1.6, random);
        int32_t before = 0;
        for (int m = 0; m < minutes; ++m) {
            prices[(size_t)m] = path[(size_t)m];
            volumes[(size_t)m] = before + traded[(size_t)m];
            buys[(size_t)m] = (int32_t)((volumes[(size_t)m] - before) * random.Between(0.3, 0.7));
            before = volumes[(size_t)m];
        }
        price = q.last;
        volume = std::max(0, q.volume - STATION_TICKS * 30);
    }
    out.i16((int)prices.size());
    if (type == 0x402) {
        // The bid and ask volumes alone (as 0x403 carries them), for a page that has the minutes.
        for (size_t m = 0; m < prices.size(); ++m) out.i32(buys[m]).i32(volumes[m] - buys[m]);
        return out.Take();
    }

    for (int i = 0; i < STATION_TICKS; ++i) {
        price = step(price);
        const int32_t traded = (int32_t)random.Between(1, 30);
        const bool bought = random.Unit() < 0.5;
        const int32_t time = (int32_t)(now - now % 60 - (STATION_TICKS - 1 - i) * 5);
        if (listing.futures) {
            // Opening or closing: the open interest moves by at most the volume, in steps of two.
            const int32_t change = 2 * (int32_t)random.Between(-traded / 2.0, traded / 2.0 + 1);
            out.u8(bought ? '+' : '-').u8(0).i32(price).i32(traded).i32(time).i32(change);
        } else {
            // Stocks carry the running volume and the minute of the trade.
            volume += traded;
            const int flags = (bought ? 0x4000 : 0x2000) | std::max(0, minutes - 1);
            out.i16(flags).i32(price).i32(volume).i32(time).i32(0);
        }
    }
    for (size_t m = 0; m < prices.size(); ++m) {
        out.i32(prices[m]).i32(volumes[m]);
        if (type == 0x403) out.i32(buys[m]).i32(volumes[m] - buys[m]);
    }
    return out.Take();
}

std::vector<BYTE> TickChartReply(const CStationInitialData& data, DWORD nSeed, time_t now, const BYTE* pRequest,
                                 int nLength, int nSent, int* pSent, const StationQuote* pQuote) {
    CBytes out;
    WORD type = nLength >= 2 ? (WORD)(pRequest[0] | pRequest[1] << 8) : 0x89D0;
    int16_t wanted = 0;
    if (nLength >= 12) std::memcpy(&wanted, pRequest + 10, 2);
    // Futures pages name the contract by its table index, stock pages by the key.
    BYTE key[7] = {};
    bool open = false;
    if (nLength >= 19 && (type & 0x8000)) {
        int32_t index = -1;
        std::memcpy(&index, pRequest + 13, 4);
        if (index >= 0 && index < (int)data.Contracts().size()) {
            const StationContract& c = data.Contracts()[(size_t)index];
            key[0] = c.market;
            std::memcpy(key + 1, c.keyCode.data(), std::min<size_t>(6, c.keyCode.size()));
            open = (c.type & 0x02) != 0;
        }
    } else if (nLength >= 19) {
        std::memcpy(key, pRequest + 12, 7);
    }
    Listing listing;
    if (!key[0] || !FindListing(data, key, &listing) || wanted >= 0) {
        ReplyHeader(out, (WORD)(type | 4), pRequest, nLength);
        return out.i16(0).Take();
    }

    // The day's trades from the session start to now: every 3 to 12 seconds.
    struct Trade {
        int32_t time, price, volume, dayVolume, openInterest, change;
        char side;
    };
    std::vector<Trade> trades;
    if (!listing.futures) now = StockDayClock(now);
    CRandom random(nSeed ^ listing.salt ^ (DWORD)(now / 86400));
    struct tm t {};
    platform::LocalTime(now, &t);
    const time_t start = now - (t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec) + (listing.futures ? 9 * 3600 : 9 * 3600 + 1800);
    const time_t end = std::min(now, start + 240 * 60);
    int32_t price = listing.refPrice, dayVolume = 0, interest = 50000 + (int32_t)(listing.salt % 50000);
    for (time_t at = start; at <= end; at += 3 + (time_t)random.Between(0, 10)) {
        price = std::max(listing.tick, price + (int)random.Between(-2.6, 2.6) * listing.tick);
        const int32_t volume = (int32_t)random.Between(1, 30);
        const int32_t change = listing.futures && open ? 2 * (int32_t)random.Between(-volume / 2.0, volume / 2.0 + 1) : 0;
        dayVolume += volume;
        interest += change;
        trades.push_back({(int32_t)at, price, volume, dayVolume, interest, change, random.Unit() < 0.5 ? 'B' : 'S'});
    }
    if (pQuote && pQuote->last > 0 && !trades.empty()) {
        // The day the feed shows: from its open to its last price through its range, the
        // volumes adding up to its day volume, the interest from yesterday's to today's.
        const StationQuote& q = *pQuote;
        const size_t n = trades.size();
        const std::vector<int32_t> path = DayPath(q.open > 0 ? q.open : q.last, q.last, q.low > 0 ? q.low : q.last,
                                                  q.high, listing.tick, n, random);
        const std::vector<int32_t> volumes = SplitVolume(q.volume, n, 0.2, 1.8, random);
        int32_t running = 0, before = listing.futures ? q.prevOpenInterest : 0;
        for (size_t i = 0; i < n; ++i) {
            Trade& tr = trades[i];
            tr.price = path[i];
            tr.volume = volumes[i];
            tr.dayVolume = running += tr.volume;
            if (!listing.futures) continue;
            const double f = n > 1 ? (double)i / (double)(n - 1) : 1.0;
            const int32_t interest = i + 1 == n ? q.openInterest
                                                : q.prevOpenInterest + (int32_t)std::lround((q.openInterest - q.prevOpenInterest) * f);
            tr.change = open ? interest - before : 0;
            tr.openInterest = before = interest;
        }
    }
    const int total = (int)trades.size();
    const int last = std::max(0, total - std::max(0, nSent));
    const int first = std::max(0, last + wanted);
    if (first == 0) type |= 4;
    ReplyHeader(out, type, pRequest, nLength);
    out.i16(last - first);
    for (int i = first; i < last; ++i) {
        const Trade& tr = trades[(size_t)i];
        // Open interest against the day's start; the trade's own change in 16 bits.
        out.i32(tr.time).i32(listing.futures ? tr.openInterest - (trades.front().openInterest - trades.front().change) : 0)
            .i32(tr.dayVolume).i16(tr.change).u8(0).u8((BYTE)tr.side)
            .i32(tr.price).i32(tr.volume).i32(listing.futures ? tr.openInterest : 0);
    }
    if (type & 1) out.i32(trades.empty() ? 0 : trades.back().dayVolume).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0);
    if (pSent) *pSent = nSent + (last - first);
    return out.Take();
}

void RegisterTickHandlers(CStationServer& server) {
    CStationServer* s = &server;
    // The ticks each requester has had, counted from the newest, per session.
    auto sent = std::make_shared<std::map<std::pair<int, uint32_t>, int>>();
    auto ticks = [s, sent](CStationSession& session, const BYTE* p, int n) {
        uint32_t requester = 0;
        if (n >= 8) std::memcpy(&requester, p + 4, 4);
        int& count = (*sent)[{session.Id(), requester}];
        if (n >= 2 && (p[0] & 3)) count = 0;  // a first request starts from the newest trade
        const StationQuoteKey key = TickInstrument(s->InitialData(), p, n);
        const StationQuote* pQuote = key.index >= 0 ? &s->QuoteFeed().Quote(key) : nullptr;
        session.SendFrame(TickChartReply(s->InitialData(), s->Config().nSeed, platform::Now(), p, n, count, &count, pQuote));
        // The charted instrument is pushed from now on: its ticks follow the feed.
        if (key.index >= 0) s->QuoteFeed().Watch(session, { key });
    };
    for (WORD base : {0x09D0, 0x89D0})
        for (WORD low : {0, 1, 3}) server.SetHandler((WORD)(base | low), ticks);
    auto minutes = [s](CStationSession& session, const BYTE* p, int n) {
        // A stock whose minutes are shown follows the feed and is pushed from now on.
        const int stock = n >= 19 ? StationStockIndex(s->InitialData(), p + 12) : -1;
        const StationQuote* pQuote = stock >= 0 ? &s->QuoteFeed().Quote({ true, stock }) : nullptr;
        session.SendFrame(MinuteTickReply(s->InitialData(), s->Config().nSeed, platform::Now(), p, n, pQuote));
        if (stock >= 0) s->QuoteFeed().Watch(session, { StationQuoteKey { true, stock } });
    };
    server.SetHandler(0x401, minutes);
    server.SetHandler(0x402, minutes);
    server.SetHandler(0x403, minutes);
}
