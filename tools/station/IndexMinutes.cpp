// The station's minute series of an index for the trend pages (0x600-0x603, 0x700): one record a
// point of the stock day up to the moment asked, its close and running volume from the index's
// market, and the lower indicators of the index's figures (IndexFigures.h), which its live quote
// carries for the point it stands at.
#include <algorithm>
#include <cstring>

#include "platform/core/Clock.h"
#include "tools/station/DayTicks.h"
#include "tools/station/IndexFigures.h"
#include "tools/station/InitialData.h"
#include "tools/station/MarketDay.h"
#include "tools/station/QuoteFeed.h"
#include "tools/station/ReplyBytes.h"
#include "tools/station/StationServer.h"
#include "tools/station/Ticks.h"

std::vector<BYTE> IndexMinuteReply(CStationServer& server, time_t t, const BYTE* p, int nLength) {
    CBytes out;
    const WORD type = nLength >= 2 ? (WORD)(p[0] | p[1] << 8) : 0x600;
    ReplyHeader(out, type, p, nLength);
    const int index = nLength >= 19 ? StationStockIndex(server.InitialData(), p + 12) : -1;
    if (index < 0) return out.i32(0).i32(0).i16(0).Take();
    const StationQuoteKey key { true, index };
    CStationMarket& market = server.Market();
    const StationQuote q = market.QuoteAt(key, t);
    const std::vector<MarketPoint> points = market.Points(key, t);
    const std::vector<IndexFigures> figures = market.FiguresTo(key, t);
    out.i32(q.high).i32(q.low).i16((int)points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        out.i32(points[i].close).i32(points[i].volume);
        const IndexFigures& figure = figures[i];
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

std::vector<std::vector<BYTE>> MainIndexMinuteReplies(CStationServer& server, time_t t, const BYTE* p, int nLength) {
    std::vector<std::vector<BYTE>> replies;
    if (nLength < 26) return replies;
    for (int16_t i = 0; i < 2; ++i) {
        // The index's price and running volume are those of its trend page.
        BYTE one[19] = {};
        std::memcpy(one, p, 12);
        one[0] = 0x00;
        one[1] = 0x06;
        std::memcpy(one + 12, p + 12 + 7 * i, 7);
        const std::vector<BYTE> minutes = IndexMinuteReply(server, t, one, (int)sizeof one);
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
            const int index = n >= 19 ? StationStockIndex(s->InitialData(), p + 12) : -1;
            const time_t t = index >= 0 ? s->QuoteFeed().Clock({ true, index }) : platform::Now();
            session.SendFrame(IndexMinuteReply(*s, t, p, n));
            // The index shown is pushed from now on: its chart follows the market.
            if (index >= 0) s->QuoteFeed().Watch(session, { StationQuoteKey { true, index } });
        });
    server.SetHandler(0x0D00, [s](CStationSession& session, const BYTE* p, int n) {
        const int first = n >= 26 ? StationStockIndex(s->InitialData(), p + 12) : -1;
        const time_t t = first >= 0 ? s->QuoteFeed().Clock({ true, first }) : platform::Now();
        for (const std::vector<BYTE>& reply : MainIndexMinuteReplies(*s, t, p, n)) session.SendFrame(reply);
        // Both indexes are pushed from now on, as their trend pages' are.
        if (n >= 26)
            s->QuoteFeed().Watch(session, { StationQuoteKey { true, first },
                                            StationQuoteKey { true, StationStockIndex(s->InitialData(), p + 19) } });
    });
}
