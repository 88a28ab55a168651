#include "tools/station/QuoteLists.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "tools/station/InitialData.h"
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

}  // namespace

std::vector<BYTE> QuoteListReply(const CStationInitialData& data, const BYTE* p, int n) {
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
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const int64_t va = ColumnValue(contracts[(size_t)a], column, a), vb = ColumnValue(contracts[(size_t)b], column, b);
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
        std::vector<BYTE> out = QuoteListReply(s->InitialData(), p, n);
        if (!out.empty()) session.SendFrame(out);
    };
    for (WORD t : { 0x300, 0x308, 0x3A0, 0x3A8, 0x310, 0x311 }) server.SetHandler(t, reply);
    for (WORD t = 0x7000; t < 0x7400; ++t) server.SetHandler(t, reply);
}
