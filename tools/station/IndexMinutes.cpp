// The station's minute series of an index for the trend pages (0x600-0x603, 0x700): one record a
// minute of the stock session so far, the index's walk up to the feed's last price within its day
// range, the running volume ending at the feed's day volume, and the lower indicators of the
// index's figures (IndexFigures.h), which its live quote carries for the minute it stands at.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Clock.h"
#include "tools/station/DayTicks.h"
#include "tools/station/IndexFigures.h"
#include "tools/station/InitialData.h"
#include "tools/station/QuoteFeed.h"
#include "tools/station/ReplyBytes.h"
#include "tools/station/StationDates.h"
#include "tools/station/StationServer.h"
#include "tools/station/Ticks.h"

std::vector<BYTE> IndexMinuteReply(CStationServer& server, time_t now, const BYTE* p, int nLength) {
    CBytes out;
    const WORD type = nLength >= 2 ? (WORD)(p[0] | p[1] << 8) : 0x600;
    ReplyHeader(out, type, p, nLength);
    const auto& stocks = server.InitialData().Stocks();
    int index = -1;
    if (nLength >= 19) {
        const std::string code((const char*)p + 13, 6);
        for (size_t i = 0; i < stocks.size(); ++i)
            if (stocks[i].market == p[12] && stocks[i].code == code) index = (int)i;
    }
    if (index < 0) return out.i32(0).i32(0).i16(0).Take();
    const StationQuote& q = server.QuoteFeed().Quote({ true, index });
    // The stock day served: before the opening, the last finished one.
    now = StockDayClock(now);
    const int n = StockPointsAt(now);
    out.i32(q.high).i32(q.low).i16(n);
    DWORD salt = 0;
    for (char ch : stocks[(size_t)index].code) salt = salt * 131 + (BYTE)ch;
    // More is traded after the open and before the close than at noon.
    CRandom pace(server.Config().nSeed ^ salt ^ (DWORD)(now / 86400) ^ 0x5EA5u);
    std::vector<double> traded((size_t)n);
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        sum += (1 + 1.2 * std::exp(-i / 20.0) + 0.8 * std::exp(-(240 - i) / 25.0)) * pace.Between(0.5, 1.5);
        traded[(size_t)i] = sum;
    }
    const int date = DateNumber(now);
    const std::vector<IndexFigures> figures =
        IndexDayFigures(server.InitialData(), stocks[(size_t)index], server.Config().nSeed, date, n);
    for (int i = 0; i < n; ++i) {
        // The walk the live quote trades on, minute by minute, up to the last price.
        const int32_t price = i + 1 == n ? q.last
                                         : std::clamp(IndexPointValue(stocks[(size_t)index], server.Config().nSeed, date, i),
                                                      q.low, q.high);
        const int32_t volume = (int32_t)std::llround((double)q.volume * traded[(size_t)i] / sum);
        out.i32(price).i32(volume);
        const IndexFigures& figure = figures[(size_t)i];
        switch (type) {
        case 0x601:
            out.i16(figure.longs).i16(figure.shorts).zeros(2);  // 14-byte records
            break;
        case 0x602:
            out.i32(figure.adl);
            break;
        case 0x603:
            out.i32(figure.bidVolume).i32(figure.askVolume);
            break;
        case 0x700:
            out.i16(figure.lead).zeros(4);  // 14-byte records
            break;
        default:
            break;
        }
    }
    return out.Take();
}

std::vector<std::vector<BYTE>> MainIndexMinuteReplies(CStationServer& server, time_t now, const BYTE* p, int nLength) {
    std::vector<std::vector<BYTE>> replies;
    if (nLength < 26) return replies;
    for (int16_t i = 0; i < 2; ++i) {
        // The index's price and running volume are those of its trend page.
        BYTE one[19] = {};
        std::memcpy(one, p, 12);
        one[0] = 0x00;
        one[1] = 0x06;
        std::memcpy(one + 12, p + 12 + 7 * i, 7);
        const std::vector<BYTE> minutes = IndexMinuteReply(server, now, one, (int)sizeof one);
        CBytes out;
        ReplyHeader(out, 0x0D00, p, nLength);
        int16_t n = 0;
        if (minutes.size() >= 20) std::memcpy(&n, minutes.data() + 18, 2);
        out.i16(i).i16(n);
        for (int k = 0; k < n && 20 + 8 * (size_t)(k + 1) <= minutes.size(); ++k) out.Raw(minutes.data() + 20 + 8 * k, 8);
        replies.push_back(out.Take());
    }
    return replies;
}

void RegisterIndexMinuteHandlers(CStationServer& server) {
    CStationServer* s = &server;
    for (WORD type : { 0x600, 0x601, 0x602, 0x603, 0x700 })
        server.SetHandler(type, [s](CStationSession& session, const BYTE* p, int n) {
            session.SendFrame(IndexMinuteReply(*s, platform::Now(), p, n));
            // The index shown is pushed from now on: its chart follows the market.
            const int index = n >= 19 ? StationStockIndex(s->InitialData(), p + 12) : -1;
            if (index >= 0) s->QuoteFeed().Watch(session, { StationQuoteKey { true, index } });
        });
    server.SetHandler(0x0D00, [s](CStationSession& session, const BYTE* p, int n) {
        for (const std::vector<BYTE>& reply : MainIndexMinuteReplies(*s, platform::Now(), p, n)) session.SendFrame(reply);
        // Both indexes are pushed from now on, as their trend pages' are.
        if (n >= 26)
            s->QuoteFeed().Watch(session, { StationQuoteKey { true, StationStockIndex(s->InitialData(), p + 12) },
                                            StationQuoteKey { true, StationStockIndex(s->InitialData(), p + 19) } });
    });
}
