#include "tools/station/QuoteLists.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "tools/station/InitialData.h"
#include "tools/station/QuoteFeed.h"
#include "tools/station/StationServer.h"

namespace {

void Put(std::vector<BYTE>& out, const void* p, size_t n) { out.insert(out.end(), (const BYTE*)p, (const BYTE*)p + n); }

std::vector<BYTE> Header(const BYTE* pRequest, uint16_t count) {
    std::vector<BYTE> out(pRequest, pRequest + 10);
    out[2] = out[3] = 0;
    Put(out, &count, 2);
    return out;
}

bool Matches(const BYTE* key, BYTE market, const std::string& code) {
    if (key[0] != market) return false;
    for (size_t k = 0; k < 6 && key[1 + k]; ++k)
        if (key[1 + k] != '?' && (k >= code.size() || (BYTE)code[k] != key[1 + k])) return false;
    return true;
}

// The station's figure of a column for a contract: prices follow the previous settlement,
// volumes and open interest the contract's open interest; each column has its own spread so
// that the orders differ.
int64_t ColumnValue(const StationContract& c, int column, int index) {
    const int64_t wobble = (index * 7919 + column * 104729) % 997 - 498;
    switch (column % 4) {
    case 0: return c.refPrice;
    case 1: return c.openInterest;
    case 2: return c.refPrice + wobble * c.tickNumerator;
    default: return (int64_t)c.openInterest / 10 + wobble;
    }
}

// The columns the quote feed knows: the last price, the volume, open interest, the change and
// the change in ten-thousandths of the reference.
bool FeedColumnValue(CStationQuoteFeed& feed, int contract, int column, int64_t* pValue) {
    if (column != 7 && column != 8 && (column < 41 || column > 43)) return false;
    const StationQuote& q = feed.Quote(StationQuoteKey { false, contract });
    switch (column) {
    case 7: *pValue = q.last; return true;
    case 8: *pValue = q.volume; return true;
    case 41: *pValue = q.openInterest; return true;
    case 42: *pValue = q.last ? (int64_t)q.last - q.ref : 0; return true;
    default: *pValue = q.last && q.ref ? ((int64_t)q.last - q.ref) * 10000 / q.ref : 0; return true;  // 43
    }
}

}  // namespace

std::vector<BYTE> QuoteListReply(const CStationInitialData& data, const BYTE* p, int n, const LiveColumnValue& live) {
    if (!p || n < 12) return {};
    uint16_t type, count;
    std::memcpy(&type, p, 2);
    std::memcpy(&count, p + 10, 2);
    const WORD base = type & ~0x08;
    if (base == 0x300 || base == 0x3A0) {
        if (12 + 7 * (int)count > n) return {};
        return Header(p, count);
    }
    if (type == 0x310 || type == 0x311) {
        if (n < 19) return {};
        std::vector<BYTE> out(p, p + 19);
        out[2] = out[3] = 0;
        return out;
    }
    if ((type & 0xF800) != 0x7000 || n < 19 || count < 1 || 19 + 7 * (int)(count - 1) > n) return {};
    const int column = type & 0xFF;
    const bool ascending = type & 0x100;
    const std::vector<StationContract>& contracts = data.Contracts();
    std::vector<int> rows;
    for (int k = 0; k + 1 < count; ++k) {
        const BYTE* key = p + 19 + 7 * k;
        for (size_t i = 0; i < contracts.size(); ++i) {
            if (!Matches(key, contracts[i].market, contracts[i].keyCode)) continue;
            if (std::find(rows.begin(), rows.end(), (int)i) == rows.end()) rows.push_back((int)i);
        }
    }
    auto value = [&](int i) {
        int64_t v = 0;
        return live && live(i, column, &v) ? v : ColumnValue(contracts[(size_t)i], column, i);
    };
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const int64_t va = value(a), vb = value(b);
        return ascending ? va < vb : va > vb;
    });
    std::vector<BYTE> out = Header(p, (uint16_t)rows.size());
    for (int i : rows) {
        BYTE rec[7] {};
        rec[0] = contracts[(size_t)i].market;
        const int16_t index = (int16_t)i;
        std::memcpy(rec + 1, &index, 2);
        Put(out, rec, 7);
    }
    return out;
}

void RegisterQuoteListHandlers(CStationServer& server) {
    CStationServer* s = &server;
    auto reply = [s](CStationSession& session, const BYTE* p, int n) {
        const LiveColumnValue live = [s](int contract, int column, int64_t* pValue) {
            return FeedColumnValue(s->QuoteFeed(), contract, column, pValue);
        };
        std::vector<BYTE> out = QuoteListReply(s->InitialData(), p, n, live);
        if (!out.empty()) session.SendFrame(out);
        // The rows of a window are watched from now on: their quotes follow in the pushes.
        const WORD type = (WORD)(p[0] | p[1] << 8);
        if (!out.empty() && ((type & ~0x08) == 0x300 || (type & ~0x08) == 0x3A0)) s->QuoteFeed().OnCareRequest(session, p, n);
    };
    for (WORD t : { 0x300, 0x308, 0x3A0, 0x3A8, 0x310, 0x311 }) server.SetHandler(t, reply);
    for (WORD t = 0x7000; t < 0x7400; ++t) server.SetHandler(t, reply);
}
