/*
 * Ranks the stocks of a market category by a measure taken from their quotes and answers with
 * binary frames. A request is checked for length, then goes either to the multi-list branch, which
 * builds a frame per asked list, or to the single-measure branch, which cuts a window of rows out
 * of one ranking. Both compute the figures and sort them through the same helper, and both collect
 * the indexes of the stocks they name. The registered handler has the feed watch those stocks
 * before it sends the frames.
 */
#include "tools/station/Rankings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/station/ColumnFigures.h"
#include "tools/station/InitialData.h"
#include "tools/station/ReplyBytes.h"
#include "tools/station/StationServer.h"
#include "tools/station/StationSession.h"

namespace {

// The last field read from a request ends at byte 16, so this minimum keeps the fixed-offset reads
// in bounds.
constexpr int kRequestSize = 19;
constexpr int kSingleItemSize = 130;
constexpr int kNineItemSize = 15;
constexpr int kMaxListRows = 20;

// What a ranking sorts by; larger ranks first.
enum Measure { CHANGE, RANGE, VOLUME_RATIO, VOLUME, MONEY_FLOW, ORDER_IMBALANCE, FIVE_MINUTE, AMOUNT };

// A stock's figure of a measure: in hundredths of a percent, or a hundred times the figure the
// client's quote table shows in the column of the measure.
int64_t Figure(const StationQuote& q, const ColumnSubject& s, Measure m) {
    int column = 0;
    switch (m) {
    case MONEY_FLOW: return ((int64_t)q.outerVolume - q.innerVolume) * q.last / 100;
    // A zero in either price gives 0, which also avoids dividing by zero. From 1000 to 1020: 20 *
    // 10000 / 1000 = 200, or 2.00%.
    case FIVE_MINUTE: return q.last && q.fiveMinutesAgo ? ((int64_t)q.last - q.fiveMinutesAgo) * 10000 / q.fiveMinutesAgo : 0;
    case CHANGE: column = 43; break;
    case RANGE: column = 53; break;
    case VOLUME_RATIO: column = 49; break;
    case VOLUME: column = 8; break;
    case ORDER_IMBALANCE: column = 47; break;
    default: column = 9; break;  // AMOUNT
    }
    // Stays 0 if no figure is written, so such a stock ranks as unchanged.
    double shown = 0;
    QuoteColumnFigure(QuoteWords(q, true, s.index, 1, 1), s, column, &shown);
    return std::llround(shown * 100);
}

// FIVE_MINUTE and AMOUNT have no request type here; they are reached through kNineLists alone.
bool MeasureOfType(WORD type, Measure* pMeasure) {
    switch (type) {
    case 0x801: *pMeasure = CHANGE; return true;
    case 0x802: *pMeasure = RANGE; return true;
    case 0x803: *pMeasure = VOLUME_RATIO; return true;
    case 0x804: *pMeasure = VOLUME; return true;
    case 0x808: *pMeasure = MONEY_FLOW; return true;
    case 0x809: *pMeasure = ORDER_IMBALANCE; return true;
    default: return false;
    }
}

// The nine lists by their bits: what they sort by and in which direction.
struct NineList {
    int bit;
    Measure measure;
    bool ascending;
};
// Table order is the order of the reply frames, whatever bits are set.
constexpr NineList kNineLists[] = {
    {1, CHANGE, false},         {2, CHANGE, true},        {4, FIVE_MINUTE, false},
    {8, FIVE_MINUTE, true},     {16, ORDER_IMBALANCE, false}, {32, ORDER_IMBALANCE, true},
    {64, RANGE, false},         {128, VOLUME_RATIO, false}, {256, AMOUNT, false},
};

// The stocks of a market category in the measure's order; ties keep the list order.
std::vector<int> Ranked(const CStationInitialData& data, const StockQuoteOf& quote, BYTE market, Measure m,
                        bool ascending, std::vector<int64_t>* pFigures) {
    std::vector<std::pair<int64_t, int>> rows;
    const std::vector<StationStock>& stocks = data.Stocks();
    for (int i : CategoryStocks(data, market))
        rows.emplace_back(Figure(quote(i), StockColumnSubject(data, stocks[(size_t)i]), m), i);
    // Each direction has its own strict comparison because reversing an ascending result would
    // also reverse the ties. Figures 5, 7, 5 sort descending as 7, first 5, second 5.
    std::stable_sort(rows.begin(), rows.end(), [ascending](const auto& a, const auto& b) {
        return ascending ? a.first < b.first : a.first > b.first;
    });
    std::vector<int> order;
    // Figures are appended in step with the order, so one position serves both vectors.
    for (const auto& r : rows) {
        order.push_back(r.second);
        if (pFigures) pFigures->push_back(r.first);
    }
    return order;
}

// Takes 7 bytes: the market, then the code cut or zero-padded to six.
void PutKey(CBytes& out, const StationStock& s) {
    out.u8(s.market).text(s.code, 6, '\0');
}

}  // namespace

RankingReplies RankingReply(const CStationInitialData& data, const StockQuoteOf& quote, const BYTE* p, int n) {
    RankingReplies result;
    if (!p || n < kRequestSize) return result;
    WORD type;
    int16_t first, rows;
    std::memcpy(&type, p, 2);
    const BYTE market = p[12];
    std::memcpy(&first, p + 13, 2);
    std::memcpy(&rows, p + 15, 2);
    const std::vector<StationStock>& stocks = data.Stocks();

    if (type == 0x80A) {
        // first: the rows of each list; rows: the list bits.
        const int perList = std::max(1, std::min<int>(first, kMaxListRows));
        for (const NineList& list : kNineLists) {
            // With rows = 5, bits 1 and 4 match and two frames result.
            if (!(rows & list.bit)) continue;
            std::vector<int64_t> figures;
            std::vector<int> order = Ranked(data, quote, market, list.measure, list.ascending, &figures);
            const int count = std::min<int>(perList, (int)order.size());
            CBytes out;
            ReplyHeader(out, 0x80A, p, n);
            // Sends the clamped list length (1 to 20) as well as the count that really follows,
            // which is lower in a small category.
            out.i32(list.bit).i16(perList).i16(count);
            for (int i = 0; i < count; ++i) {
                PutKey(out, stocks[(size_t)order[(size_t)i]]);
                // Sorting used the full 64-bit figure; only the sent value is clamped.
                out.i32((int32_t)std::clamp<int64_t>(figures[(size_t)i], INT32_MIN, INT32_MAX)).zeros(4);
                // A stock may stand in several lists, so duplicates can occur here.
                result.stocks.push_back(order[(size_t)i]);
            }
            result.frames.push_back(out.Take());
        }
        return result;
    }

    Measure measure;
    if (!MeasureOfType(type, &measure) || first < 0 || rows < 0) return result;
    std::vector<int64_t> figures;
    const std::vector<int> order = Ranked(data, quote, market, measure, false, &figures);
    // At most 200 rows are served. With 25 stocks, first 10 and rows 20 give end 25 and count 15.
    const int end = std::min<int>((int)order.size(), first + std::min<int>(rows, 200));
    // A window starting past the end gives count 0, and a frame without rows is still sent.
    const int count = std::max(0, end - first);
    CBytes out;
    ReplyHeader(out, type, p, n);
    out.u16(1).i16(count);
    for (int i = first; i < end; ++i) {
        const StationStock& s = stocks[(size_t)order[(size_t)i]];
        const StationQuote& q = quote(order[(size_t)i]);
        PutKey(out, s);
        // Rank, figure and the prices; the client takes the key and reads the rest from its quotes.
        out.i16(i + 1).i32((int32_t)std::clamp<int64_t>(figures[(size_t)i], INT32_MIN, INT32_MAX));
        out.i32(q.ref).i32(q.open).i32(q.high).i32(q.low).i32(q.last).i32(q.volume);
        // Pads the row to its fixed size: 130 - 37 written bytes leaves 93 zeros.
        out.zeros(kSingleItemSize - 7 - 2 - 4 - 24);
        result.stocks.push_back(order[(size_t)i]);
    }
    result.frames.push_back(out.Take());
    return result;
}

void RegisterRankingHandlers(CStationServer& server) {
    CStationServer* s = &server;
    auto reply = [s](CStationSession& session, const BYTE* p, int n) {
        CStationQuoteFeed& feed = s->QuoteFeed();
        // The explicit reference return type matters: without it the lambda would return a copy,
        // and the function wrapper's reference would dangle.
        const StockQuoteOf quote = [&feed](int stock) -> const StationQuote& { return feed.Quote({ true, stock }); };
        RankingReplies r = RankingReply(s->InitialData(), quote, p, n);
        // The ranked stocks are watched: their quotes are there when the rows show.
        std::sort(r.stocks.begin(), r.stocks.end());
        // Unique drops only adjacent equals, hence the sort before it. The frames are already
        // built, so their row order is unaffected.
        r.stocks.erase(std::unique(r.stocks.begin(), r.stocks.end()), r.stocks.end());
        std::vector<StationQuoteKey> keys;
        for (int stock : r.stocks) keys.push_back({ true, stock });
        if (!keys.empty()) feed.Watch(session, keys);
        for (const std::vector<BYTE>& frame : r.frames) session.SendFrame(frame);
    };
    for (WORD t : { 0x801, 0x802, 0x803, 0x804, 0x808, 0x809, 0x80A }) server.SetHandler(t, reply);
}
