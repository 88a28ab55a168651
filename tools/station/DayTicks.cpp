#include "tools/station/DayTicks.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Clock.h"
#include "tools/station/Bars.h"
#include "tools/station/InitialData.h"
#include "tools/station/MarketDay.h"
#include "tools/station/QuoteFeed.h"
#include "tools/station/ReplyBytes.h"
#include "tools/station/StationServer.h"
#include "tools/station/Ticks.h"

std::vector<BYTE> DayTickReply(CStationServer& server, time_t t, const BYTE* p, int nLength) {
    CBytes out;
    const WORD type = nLength >= 2 ? (WORD)(p[0] | p[1] << 8) : 0x8913;
    ReplyHeader(out, type, p, nLength);
    if (nLength < 19) return out.i16(0).Take();
    int16_t count;
    int32_t position;
    std::memcpy(&count, p + 10, 2);
    std::memcpy(&position, p + 13, 4);
    const auto& contracts = server.InitialData().Contracts();
    if (position < 0 || (size_t)position >= contracts.size() || contracts[(size_t)position].market != p[12])
        return out.i16(0).Take();
    CMarketDay& day = server.Market().DayAt({ false, position }, t);
    const std::vector<MarketMinute> minutes = day.MinutesTo(t);
    std::vector<StationBar> bars;
    for (const MarketMinute& m : minutes) {
        if (!m.volume) continue;  // a minute without trades: the client carries the one before
        const StationBar bar { (int32_t)m.lastTime, m.open, m.high, m.low, m.last, m.volume, m.end.openInterest, day.Date() };
        // The minutes an always-open day trades outside its sessions go into the bar before,
        // where the client's chart has a point.
        if (m.session >= 0 || bars.empty()) bars.push_back(bar);
        else ExtendBar(bars.back(), bar, false);
    }
    // A negative count asks for that many of the latest bars.
    if (count < 0 && bars.size() > (size_t)-count) bars.erase(bars.begin(), bars.end() - (-count));
    out.i16((int)bars.size());
    for (const StationBar& b : bars) out.i32(b.time).i32(b.open).i32(b.high).i32(b.low).i32(b.close).i32(b.volume).i32(b.openInterest);
    // A first request's reply ends with the running totals, as the bar replies do.
    const int32_t volume = minutes.empty() ? 0 : minutes.back().end.volume;
    if ((type & 3) == 3) PutRunningTotals(out, volume, 0, 0, LastTickRecords(server.Market(), { false, position }, t));
    else if (type & 1) out.i32(volume).zeros(24);
    return out.Take();
}

void RegisterDayTickHandlers(CStationServer& server) {
    CStationServer* s = &server;
    server.SetHandler(0x8913, [s](CStationSession& session, const BYTE* p, int n) {
        const StationQuoteKey key = CStationBarBook::RequestInstrument(s->InitialData(), p, n);
        const time_t t = key.index >= 0 ? s->QuoteFeed().Clock(key) : platform::Now();
        session.SendFrame(DayTickReply(*s, t, p, n));
        // The contract whose day is shown is pushed from now on, as a bar request's is.
        s->QuoteFeed().Watch(session, { key });
    });
}
