#include "tools/station/QuoteLists.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "tools/station/ColumnFigures.h"
#include "tools/station/InitialData.h"
#include "tools/station/QuoteFeed.h"
#include "tools/station/StationServer.h"

namespace {

void ListsPut(std::vector<BYTE>& out, const void* p, size_t n) { out.insert(out.end(), (const BYTE*)p, (const BYTE*)p + n); }

std::vector<BYTE> Header(const BYTE* pRequest, uint16_t count) {
    std::vector<BYTE> out(pRequest, pRequest + 10);
    out[2] = out[3] = 0;
    ListsPut(out, &count, 2);
    return out;
}

// A code pattern of a key: '?' matches any character, the code may run past the pattern.
bool CodeMatches(const BYTE* pattern, const std::string& code) {
    for (size_t k = 0; k < 6 && pattern[k]; ++k)
        if (pattern[k] != '?' && (k >= code.size() || (BYTE)code[k] != pattern[k])) return false;
    return true;
}

// The rows a station list key names: a stock key (market byte below '0') is a market category,
// optionally narrowed by a code pattern; {0, prefix} is every stock whose code begins with the
// prefix, while {0} alone is category 0 of both exchanges, the indexes. Any other key is a
// futures market with a code pattern.
void AddRowsOfKey(const CStationInitialData& data, const BYTE* key, std::vector<StationQuoteKey>& rows,
                  std::set<StationQuoteKey>& seen) {
    auto add = [&](StationQuoteKey row) {
        if (seen.insert(row).second) rows.push_back(row);
    };
    if (key[0] < '0') {
        const std::vector<StationStock>& stocks = data.Stocks();
        if (key[0] == 0 && key[1] != 0) {
            for (size_t i = 0; i < stocks.size(); ++i)
                if (CodeMatches(key + 1, stocks[i].code)) add({ true, (int)i });
            return;
        }
        for (int i : CategoryStocks(data, key[0]))
            if (CodeMatches(key + 1, stocks[(size_t)i].code)) add({ true, i });
        return;
    }
    const std::vector<StationContract>& contracts = data.Contracts();
    for (size_t i = 0; i < contracts.size(); ++i)
        if (contracts[i].market == key[0] && CodeMatches(key + 1, contracts[i].keyCode)) add({ false, (int)i });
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

// A column's figure as the client shows it from the feed's quote, in millionths: a stock's big
// orders at the session's level, an option's value against its underlying's quote.
bool FeedColumnValue(const CStationInitialData& data, CStationQuoteFeed& feed, const StationQuoteKey& key, int column,
                     BYTE nBigOrderLevel, int64_t* pValue) {
    ColumnSubject subject = StationColumnSubject(data, key);
    if (key.stock && nBigOrderLevel < kBigOrderLevels) subject.bigOrders = feed.Quote(key).bigOrders[nBigOrderLevel];
    const int underlying = key.stock ? -1 : data.Contracts()[(size_t)key.index].underlying;
    if (subject.option && underlying >= 0) {
        // The underlying's last price, else its previous settlement, in the option's price units.
        const std::vector<int32_t> w = feed.Words({ false, underlying });
        const int more = data.Contracts()[(size_t)key.index].decimals - data.Contracts()[(size_t)underlying].decimals;
        subject.hasUnderlyingPrice = more >= 0 && more <= 3;
        subject.underlyingPrice = w[8] ? w[8] : w[26];
        for (int k = 0; k < more; ++k) subject.underlyingPrice *= 10;
    }
    double shown = 0;
    if (!QuoteColumnFigure(feed.Words(key), subject, column, &shown)) return false;
    *pValue = std::llround(shown * 1e6);
    return true;
}

// The instrument of a typed-code request: a stock by its key, a contract by market byte and
// futures index; index -1 when the station has no such one.
StationQuoteKey TypedInstrument(const CStationInitialData& data, const BYTE* item) {
    if (item[0] < '0') return { true, data.FindStock(item) };
    int32_t index;
    std::memcpy(&index, item + 1, 4);
    const bool listed = index >= 0 && index < (int)data.Contracts().size() && data.Contracts()[(size_t)index].market == item[0];
    return { false, listed ? index : -1 };
}

}  // namespace

std::vector<BYTE> QuoteListReply(const CStationInitialData& data, const BYTE* p, int n, const LiveColumnValue& live,
                                 std::vector<StationQuoteKey>* pWindow) {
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
    std::vector<StationQuoteKey> rows;
    std::set<StationQuoteKey> seen;
    for (int k = 0; k + 1 < count; ++k) AddRowsOfKey(data, p + 19 + 7 * k, rows, seen);
    auto value = [&](const StationQuoteKey& row) {
        int64_t v = 0;
        if (live && live(row, column, &v)) return v;
        return row.stock ? data.Stocks()[(size_t)row.index].refPrice
                         : ColumnValue(data.Contracts()[(size_t)row.index], column, row.index);
    };
    std::vector<std::pair<int64_t, StationQuoteKey>> sorted;
    for (const StationQuoteKey& row : rows) sorted.emplace_back(value(row), row);
    std::stable_sort(sorted.begin(), sorted.end(), [ascending](const auto& a, const auto& b) {
        return ascending ? a.first < b.first : a.first > b.first;
    });
    std::vector<BYTE> out = Header(p, (uint16_t)std::min<size_t>(sorted.size(), 0xFFFF));
    for (size_t i = 0; i < sorted.size() && i < 0xFFFF; ++i) {
        const StationQuoteKey& row = sorted[i].second;
        BYTE rec[7] {};
        if (row.stock) {
            const StationStock& s = data.Stocks()[(size_t)row.index];
            rec[0] = s.market;
            std::memcpy(rec + 1, s.code.data(), std::min<size_t>(6, s.code.size()));
        } else {
            rec[0] = data.Contracts()[(size_t)row.index].market;
            const int16_t index = (int16_t)row.index;
            std::memcpy(rec + 1, &index, 2);
        }
        ListsPut(out, rec, 7);
    }
    if (pWindow) {
        // The rows the page shows first: from its top, as many as it has room for.
        int16_t first, wanted;
        std::memcpy(&first, p + 13, 2);
        std::memcpy(&wanted, p + 15, 2);
        const int from = std::clamp<int>(first, 0, (int)sorted.size());
        const int to = std::clamp<int>(from + std::max<int>(0, wanted), from, (int)sorted.size());
        for (int i = from; i < to; ++i) pWindow->push_back(sorted[(size_t)i].second);
    }
    return out;
}

void RegisterQuoteListHandlers(CStationServer& server) {
    CStationServer* s = &server;
    auto reply = [s](CStationSession& session, const BYTE* p, int n) {
        const BYTE level = session.BigOrderLevel();
        const LiveColumnValue live = [s, level](const StationQuoteKey& key, int column, int64_t* pValue) {
            return FeedColumnValue(s->InitialData(), s->QuoteFeed(), key, column, level, pValue);
        };
        std::vector<StationQuoteKey> window;
        std::vector<BYTE> out = QuoteListReply(s->InitialData(), p, n, live, &window);
        if (out.empty()) return;
        // The rows a page shows are watched from now on: their quotes are pushed before the
        // answer, which a list sorted here takes as the sign that every quote is in. A
        // station-sorted page asks for no window of its own until it moves.
        const WORD type = (WORD)(p[0] | p[1] << 8);
        if ((type & ~0x08) == 0x300 || (type & ~0x08) == 0x3A0) s->QuoteFeed().OnCareRequest(session, p, n);
        session.SendFrame(out);
        if ((type & 0xF800) == 0x7000 && !window.empty()) s->QuoteFeed().Watch(session, window);
        // A typed code's row shows its quote as soon as it is confirmed.
        if (type == 0x310 || type == 0x311) {
            const StationQuoteKey typed = TypedInstrument(s->InitialData(), p + 12);
            if (typed.index >= 0) s->QuoteFeed().Watch(session, { typed });
        }
    };
    for (WORD t : { 0x300, 0x308, 0x3A0, 0x3A8, 0x310, 0x311 }) server.SetHandler(t, reply);
    for (WORD t = 0x7000; t < 0x7400; ++t) server.SetHandler(t, reply);
}
