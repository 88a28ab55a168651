/*
 * Answers the detail requests for an index's points, a stock's trades and the market's big trades.
 * The first two share one handler shape: it finds the stock, copies the request's header, lets a
 * builder return bare item bytes for the time on the instrument's clock, then derives the count
 * from their length. The big trade builder makes its whole reply itself and may return nothing, in
 * which case no frame is sent.
 */
#include "tools/station/DetailData.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Clock.h"
#include "tools/station/InitialData.h"
#include "tools/station/MarketDay.h"
#include "tools/station/QuoteFeed.h"
#include "tools/station/StationServer.h"

namespace {

constexpr int kHeaderSize = 12;
// The most big deals a reply lists: the newest of the day.
constexpr int kMostBigDeals = 200;
// Kept below 32767, the largest count SetCount can store without turning negative.
constexpr int kMostDeals = 30000;

template <typename T>
void DetailPut(std::vector<BYTE>& out, T value) {
    // The bytes are appended unaligned and without padding, so an item's size is the sum of its
    // field types; a changed type also needs the item size given in RegisterDetailHandlers.
    const size_t at = out.size();
    out.resize(at + sizeof value);
    std::memcpy(&out[at], &value, sizeof value);
}

// The request's header with the reply's type and item count.
std::vector<BYTE> ReplyHeader(const BYTE* pRequest, int nLength, WORD nType) {
    std::vector<BYTE> out(kHeaderSize, 0);
    // A short request leaves zeros in the rest of the header; the type goes in afterwards, over
    // the request's own.
    std::memcpy(out.data(), pRequest, (size_t)std::min(nLength, kHeaderSize));
    std::memcpy(out.data(), &nType, 2);
    return out;
}

void SetCount(std::vector<BYTE>& reply, int n) {
    const int16_t count = (int16_t)n;
    std::memcpy(&reply[10], &count, 2);
}

}  // namespace

std::vector<BYTE> StationIndexMinutes(CStationMarket& market, const StationQuoteKey& key, time_t t) {
    const std::vector<MarketPoint> points = market.Points(key, t);
    const std::vector<IndexFigures> figures = market.FiguresTo(key, t);
    std::vector<BYTE> out;
    for (size_t i = 0; i < points.size(); ++i) {
        DetailPut<int32_t>(out, points[i].close);
        DetailPut<int32_t>(out, points[i].volume);
        // Capped first, as converting a double beyond the int32 range is undefined.
        DetailPut<int32_t>(out, (int32_t)std::min(points[i].amount, 2147483647.0));  // ten thousands
        DetailPut<int16_t>(out, (int16_t)figures[i].rising);
        DetailPut<int16_t>(out, (int16_t)figures[i].falling);
    }
    return out;
}

std::vector<BYTE> StationDeals(CStationMarket& market, const StationQuoteKey& key, time_t t) {
    std::vector<MarketTrade> trades = market.DayAt(key, t).TradesTo(t);
    // The reply counts its items in an i16: the newest of an always-open day's many.
    if (trades.size() > (size_t)kMostDeals) trades.erase(trades.begin(), trades.end() - kMostDeals);
    std::vector<BYTE> out;
    for (const MarketTrade& trade : trades) {
        // The side shares the word with the point: point 120 (0x78) with side 0x10 becomes 0x2078,
        // so points must stay below 0x2000.
        const uint16_t point = (uint16_t)(trade.point | (trade.side == 0x10 ? 0x2000 : trade.side == 0x20 ? 0x4000 : 0));
        DetailPut<uint16_t>(out, point);
        DetailPut<int32_t>(out, trade.price);
        DetailPut<int32_t>(out, trade.volume);
        DetailPut<int32_t>(out, trade.bid);
        DetailPut<int32_t>(out, trade.ask);
    }
    return out;
}

std::vector<BYTE> StationBigDeals(CStationMarket& market, const BYTE* pRequest, int nLength, time_t t) {
    if (nLength < 19) return {};
    // The level is an unsigned byte, so capping it above is enough.
    const int level = std::min<int>(pRequest[13], kBigOrderLevels - 1);
    struct Deal {
        MarketBigTrade trade;
        const StationStock* stock;
    };
    std::vector<Deal> deals;
    const std::vector<StationStock>& stocks = market.Data().Stocks();
    for (size_t i = 0; i < stocks.size(); ++i) {
        // Category 1 on either exchange: 0x11 and 0x21.
        if ((stocks[i].market & 0x0F) != 1) continue;
        for (const MarketBigTrade& b : market.DayAt({ true, (int)i }, t).BigTradesTo(t))
            if (BigOrderValue(level, b.lots, b.price, b.amountDiff) >= 0) deals.push_back({ b, &stocks[i] });
    }
    if (deals.empty()) return {};
    // Sorting comes before the cut, so the cut drops the oldest; trades of the same second keep
    // the order of the stock table.
    std::stable_sort(deals.begin(), deals.end(), [](const Deal& a, const Deal& b) { return a.trade.time > b.trade.time; });
    if (deals.size() > (size_t)kMostBigDeals) deals.resize((size_t)kMostBigDeals);
    std::vector<BYTE> reply = ReplyHeader(pRequest, nLength, 0x10);
    for (const Deal& d : deals) {
        // Both exchanges number their stocks from 1, so Shenzhen's are moved up by 10000: id 5
        // goes out as 10005.
        const uint16_t shortId = (uint16_t)(d.stock->id + ((d.stock->market & 0xF0) == 0x20 ? 10000 : 0));
        DetailPut<uint16_t>(reply, shortId);
        DetailPut<uint16_t>(reply, (uint16_t)d.trade.point);
        DetailPut<int32_t>(reply, d.trade.price);
        DetailPut<float>(reply, (float)d.trade.lots);
        reply.push_back(d.trade.side);
    }
    SetCount(reply, (int)deals.size());
    return reply;
}

void RegisterDetailHandlers(CStationServer& server) {
    CStationServer* s = &server;
    // The index's points (16 bytes each) and the stock's deals (18 bytes) of the day so far.
    auto day = [s](WORD type, int itemSize, std::vector<BYTE> (*make)(CStationMarket&, const StationQuoteKey&, time_t)) {
        return [s, type, itemSize, make](CStationSession& session, const BYTE* p, int n) {
            if (n < 19) return;
            const int stock = s->InitialData().FindStock(p + 12);
            if (stock < 0) return;
            const StationQuoteKey key { true, stock };
            std::vector<BYTE> reply = ReplyHeader(p, n, type);
            const std::vector<BYTE> items = make(s->Market(), key, s->QuoteFeed().Clock(key));
            // The count is bytes over item size, so the 16 and 18 below must equal what the
            // builders write per item.
            SetCount(reply, (int)items.size() / itemSize);
            reply.insert(reply.end(), items.begin(), items.end());
            session.SendFrame(reply);
            // The stock or index whose table is shown is pushed from now on: its table follows it.
            s->QuoteFeed().Watch(session, { key });
        };
    };
    server.SetHandler(0x202, day(0x202, 16, StationIndexMinutes));
    server.SetHandler(0x201, day(0x201, 18, StationDeals));
    server.SetHandler(0x10, [s](CStationSession& session, const BYTE* p, int n) {
        const std::vector<BYTE> reply = StationBigDeals(s->Market(), p, n, platform::Now());
        if (!reply.empty()) session.SendFrame(reply);
    });
}
