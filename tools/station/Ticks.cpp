#include "tools/station/Ticks.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/Clock.h"
#include "tools/station/InitialData.h"
#include "tools/station/MarketDay.h"
#include "tools/station/QuoteFeed.h"
#include "tools/station/ReplyBytes.h"
#include "tools/station/StationServer.h"

namespace {

// A minute record of the minute replies.
struct MinuteRecord {
    int32_t price { 0 }, volume { 0 }, bought { 0 }, sold { 0 };
};

// The day's minutes up to t: each at its close (the one before when it had no trade), the day's
// running volume at its end and its own bought and sold lots; a stock's by its chart points.
std::vector<MinuteRecord> MinuteRecords(CStationMarket& market, const StationQuoteKey& key, time_t t) {
    std::vector<MinuteRecord> records;
    if (key.stock) {
        for (const MarketPoint& p : market.Points(key, t)) records.push_back({ p.close, p.volume, p.bought, p.sold });
        return records;
    }
    int32_t close = 0;
    for (const MarketMinute& m : market.DayAt(key, t).MinutesTo(t)) {
        if (m.last) close = m.last;
        records.push_back({ close, m.end.volume, m.bought, m.sold });
    }
    return records;
}

}  // namespace

int StationStockIndex(const CStationInitialData& data, const BYTE* pKey) {
    const auto& stocks = data.Stocks();
    const std::string code((const char*)pKey + 1, 6);
    for (size_t i = 0; i < stocks.size(); ++i)
        if (stocks[i].market == pKey[0] && stocks[i].code == code) return (int)i;
    return -1;
}

StationQuoteKey StationKeyInstrument(const CStationInitialData& data, const BYTE* pKey) {
    if (pKey[0] < '0') return { true, data.FindStock(pKey) };
    const std::string code((const char*)pKey + 1, 6);
    const auto& contracts = data.Contracts();
    for (size_t i = 0; i < contracts.size(); ++i)
        if (contracts[i].market == pKey[0] && contracts[i].keyCode == code) return { false, (int)i };
    return { false, -1 };
}

StationQuoteKey TickChartInstrument(const CStationInitialData& data, const BYTE* p, int n) {
    if (n < 19) return { false, -1 };
    // Futures pages name the contract by its table index, stock pages by the key.
    if (p[1] & 0x80) {
        int32_t index = -1;
        std::memcpy(&index, p + 13, 4);
        const bool listed = index >= 0 && index < (int)data.Contracts().size();
        return { false, listed ? index : -1 };
    }
    return { true, data.FindStock(p + 12) };
}

std::vector<BYTE> MinuteTickReply(CStationServer& server, time_t t, const BYTE* pRequest, int nLength) {
    CBytes out;
    const WORD type = nLength >= 2 ? (WORD)(pRequest[0] | pRequest[1] << 8) : 0x401;
    ReplyHeader(out, type, pRequest, nLength);
    const StationQuoteKey key = nLength >= 19 ? StationKeyInstrument(server.InitialData(), pRequest + 12) : StationQuoteKey { false, -1 };
    if (key.index < 0) return out.i16(0).Take();
    const std::vector<MinuteRecord> minutes = MinuteRecords(server.Market(), key, t);
    out.i16((int)minutes.size());
    if (type == 0x402) {
        // The bought and sold volumes alone (as 0x403 carries them), for a page that has the minutes.
        for (const MinuteRecord& m : minutes) out.i32(m.bought).i32(m.sold);
        return out.Take();
    }

    const std::vector<BYTE> ticks = LastTickRecords(server.Market(), key, t);
    out.Raw(ticks.data(), ticks.size());
    for (const MinuteRecord& m : minutes) {
        out.i32(m.price).i32(m.volume);
        if (type == 0x403) out.i32(m.bought).i32(m.sold);
    }
    return out.Take();
}

std::vector<BYTE> LastTickRecords(CStationMarket& market, const StationQuoteKey& key, time_t t) {
    CBytes out;
    const std::vector<MarketTrade> trades = market.DayAt(key, t).TradesTo(t);
    for (int i = 0; i < STATION_TICKS; ++i) {
        const int k = (int)trades.size() - STATION_TICKS + i;
        if (k < 0) {
            out.zeros(18);
            continue;
        }
        const MarketTrade& trade = trades[(size_t)k];
        if (key.stock) {
            // Stocks carry the day's running volume and the point of the trade.
            const int flags = (trade.side == 0x20 ? 0x4000 : trade.side == 0x10 ? 0x2000 : 0) | trade.point;
            out.i16(flags).i32(trade.price).i32(trade.volume).i32((int32_t)trade.time).i32(0);
        } else {
            const char direction = trade.side == 0x20 ? '+' : trade.side == 0x10 ? '-' : ' ';
            out.u8(direction).u8(0).i32(trade.price).i32(trade.lots).i32((int32_t)trade.time).i32(trade.change);
        }
    }
    return out.Take();
}

void PutRunningTotals(CBytes& out, int32_t nVolume, int32_t nAmount, int nMinutes, const std::vector<BYTE>& lastTicks) {
    out.i32(nVolume).i32(nAmount).i16(nMinutes);
    if (lastTicks.size() == 18 * STATION_TICKS) out.Raw(lastTicks.data(), lastTicks.size());
    else out.zeros(18 * STATION_TICKS);
}

std::vector<BYTE> TickChartReply(CStationServer& server, time_t t, const BYTE* pRequest, int nLength, int nSent,
                                 int* pSent) {
    CBytes out;
    WORD type = nLength >= 2 ? (WORD)(pRequest[0] | pRequest[1] << 8) : 0x89D0;
    int16_t wanted = 0;
    if (nLength >= 12) std::memcpy(&wanted, pRequest + 10, 2);
    const StationQuoteKey key = TickChartInstrument(server.InitialData(), pRequest, nLength);
    if (key.index < 0 || wanted >= 0) {
        ReplyHeader(out, (WORD)(type | 4), pRequest, nLength);
        return out.i16(0).Take();
    }
    CMarketDay& day = server.Market().DayAt(key, t);
    const std::vector<MarketTrade> trades = day.TradesTo(t);
    const bool interest = day.Instrument().openInterest;
    const int32_t before = day.Instrument().prevOpenInterest;
    const int total = (int)trades.size();
    const int last = std::max(0, total - std::max(0, nSent));
    const int first = std::max(0, last + wanted);
    if (first == 0) type |= 4;
    ReplyHeader(out, type, pRequest, nLength);
    out.i16(last - first);
    for (int i = first; i < last; ++i) {
        const MarketTrade& tr = trades[(size_t)i];
        const char side = tr.side == 0x20 ? 'B' : tr.side == 0x10 ? 'S' : '-';
        // Open interest against the day's start; the trade's own change in 16 bits.
        out.i32((int32_t)tr.time).i32(interest ? tr.openInterest - before : 0).i32(tr.volume).i16(tr.change).u8(0).u8((BYTE)side)
            .i32(tr.price).i32(tr.lots).i32(interest ? tr.openInterest : 0);
    }
    const int32_t volume = trades.empty() ? 0 : trades.back().volume;
    if ((type & 3) == 3) PutRunningTotals(out, volume, 0, 0, LastTickRecords(server.Market(), key, t));
    else if (type & 1) out.i32(volume).zeros(24);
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
        const StationQuoteKey key = TickChartInstrument(s->InitialData(), p, n);
        const time_t t = key.index >= 0 ? s->QuoteFeed().Clock(key) : platform::Now();
        session.SendFrame(TickChartReply(*s, t, p, n, count, &count));
        // The charted instrument is pushed from now on: its ticks follow the feed.
        if (key.index >= 0) s->QuoteFeed().Watch(session, { key });
    };
    for (WORD base : {0x09D0, 0x89D0})
        for (WORD low : {0, 1, 3}) server.SetHandler((WORD)(base | low), ticks);
    auto minutes = [s](CStationSession& session, const BYTE* p, int n) {
        // An instrument whose minutes are shown follows the feed and is pushed from now on.
        const StationQuoteKey key = n >= 19 ? StationKeyInstrument(s->InitialData(), p + 12) : StationQuoteKey { false, -1 };
        const time_t t = key.index >= 0 ? s->QuoteFeed().Clock(key) : platform::Now();
        session.SendFrame(MinuteTickReply(*s, t, p, n));
        if (key.index >= 0) s->QuoteFeed().Watch(session, { key });
    };
    server.SetHandler(0x401, minutes);
    server.SetHandler(0x402, minutes);
    server.SetHandler(0x403, minutes);
}
