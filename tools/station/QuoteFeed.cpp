/*
 * Keeps the quote last shown of each instrument asked about and sends sessions the changes in
 * those they watch. A care request or the default list of indexes ends in Watch, which adds keys
 * to the session's set and answers with a full snapshot. From then on Step takes the watched
 * instruments forward: Advance fetches the new quote from the station's market and notes the words
 * that differ, and BuildPush makes one frame per session of those notes. Sessions share one state
 * per instrument, so it must advance before the first push of a second and keep its marks until
 * the last.
 */
#include "tools/station/QuoteFeed.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/core/Clock.h"
#include "tools/station/InitialData.h"
#include "tools/station/MarketDay.h"
#include "tools/station/StationServer.h"

namespace {

constexpr WORD kCareRequest = 0x340;
constexpr WORD kQuotePush = 0x0500;
constexpr int kCareHeadSize = 12;
constexpr int kCareEntrySize = 7;

// Item flags of a push.
constexpr BYTE kFull = 0x01, kRose = 0x02, kFell = 0x04, kSellBlock = 0x40, kBuyBlock = 0x80;

// Words each kind of quote carries (see the client's quote records).
const std::vector<int> kIndexWords = { 1,  5,  6,  7,  8,  9,  10, INDEX_WORD_BREADTH, INDEX_WORD_TOTAL, INDEX_WORD_BID,
                                       INDEX_WORD_ASK, INDEX_WORD_ADL, INDEX_WORD_LEAD, INDEX_WORD_LONGS, INDEX_WORD_SHORTS };
const std::vector<int> kStockWords = { 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                       16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30 };
const std::vector<int> kFuturesWords = { 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 15, 17,
                                         18, 19, 21, 23, 24, 26, 27, 28, 29, 30, 31 };
constexpr int kUpperLimitWord = 19, kLowerLimitWord = 21;

// The mask bit of a quote word: words 5 to 30 are bits 1 to 26, words 2 to 4 bits 27 to 29,
// word 31 bit 30 and word 1 bit 31.
int BitOfWord(int word) {
    // No word gets bit 0, which BuildPush uses for a contract's previous settlement. Words 5, 8
    // and 9 give bits 1, 4 and 5, a mask of 0x32.
    if (word >= 5 && word <= 30) return word - 4;
    if (word >= 2 && word <= 4) return word + 25;
    if (word == 31) return 30;
    return 31;
}

void FeedPut(std::vector<BYTE>& out, const void* p, size_t n) { out.insert(out.end(), (const BYTE*)p, (const BYTE*)p + n); }

// Copied field by field, ten bytes in all, so that no padding of the struct reaches the frame.
void PutBigOrderBlock(std::vector<BYTE>& out, const StationBigOrderBlock& block) {
    FeedPut(out, &block.count, 2);
    FeedPut(out, &block.amount, 4);
    FeedPut(out, &block.volume, 4);
}

// A feed this many seconds behind the clock shows the second it is at and no more of those
// between.
constexpr int kMostCaughtUp = 10;

}  // namespace

BYTE CStationQuoteFeed::Market(const StationQuoteKey& key) {
    const CStationInitialData& data = m_Server.InitialData();
    return key.stock ? data.Stocks()[(size_t)key.index].market : data.Contracts()[(size_t)key.index].market;
}

// The index an item carries: a contract's own place in the table, but a stock's place among those
// with the same high half of the market byte. With market bytes 0x10, 0x12, 0x20 and 0x21 in that
// order, key index 3 goes out as 1.
int CStationQuoteFeed::PushIndex(const StationQuoteKey& key) {
    if (!key.stock) return key.index;
    // Stocks count from the first of their market (Shanghai first, then Shenzhen).
    const auto& stocks = m_Server.InitialData().Stocks();
    const BYTE part = stocks[(size_t)key.index].market & 0xF0;
    int n = 0;
    for (int i = 0; i < key.index; ++i) n += (stocks[(size_t)i].market & 0xF0) == part ? 1 : 0;
    return n;
}

// Made on first use and already filled with the quote at the clock, so Advance has something to
// compare with from the start.
CStationQuoteFeed::Instrument& CStationQuoteFeed::State(const StationQuoteKey& key) {
    auto it = m_States.find(key);
    if (it != m_States.end()) return it->second;
    Instrument& s = m_States[key];
    const CStationInitialData& data = m_Server.InitialData();
    if (key.stock) {
        const StationStock& st = data.Stocks()[(size_t)key.index];
        // The same test as in StockMarketInstrument; the two must agree, or prices would be read
        // at another scale than they were made at.
        const bool threeDecimals = st.market == 0x12 || (st.market & 0x0F) == 3;
        s.divisor = threeDecimals ? 1000 : 100;
        s.index = (st.market & 0x0F) == 0;
        s.multiplier = 100;
    } else {
        const StationContract& c = data.Contracts()[(size_t)key.index];
        for (int i = 0; i < c.decimals; ++i) s.divisor *= 10;
        s.multiplier = std::max(1, c.multiplier);
    }
    s.shown = platform::Now();
    s.quote = m_Server.Market().QuoteAt(key, s.shown);
    return s;
}

bool CStationQuoteFeed::IsWatched(const StationQuoteKey& key) const {
    for (const auto& [id, watched] : m_Watched)
        if (watched.count(key)) return true;
    return false;
}

const StationQuote& CStationQuoteFeed::Quote(const StationQuoteKey& key) {
    Instrument& s = State(key);
    // What no session is shown follows the clock unseen.
    const time_t now = platform::Now();
    // A watched instrument is left at the second Advance brought it to. Moving it here would
    // swallow the change, since Advance finds what to push by comparing with this stored quote.
    if (s.shown < now && !IsWatched(key)) {
        s.quote = m_Server.Market().QuoteAt(key, now);
        s.shown = now;
    }
    return s.quote;
}

// Quote runs first because it may move an unwatched instrument to the clock; a watched one answers
// with the second its quote stands at, which can lie behind.
time_t CStationQuoteFeed::Clock(const StationQuoteKey& key) {
    Quote(key);
    return State(key).shown;
}

// The result is indexed by word number, so entry 0 stays unused. Divisor and multiplier serve only
// a contract's average price: an amount of 300 (ten thousand yuan) over 100 lots, with multiplier
// 10 and divisor 1, gives 3,000,000 / 1000 = 3000. Without volume that word stays 0.
std::vector<int32_t> QuoteWords(const StationQuote& q, bool stock, bool index, int divisor, int multiplier) {
    std::vector<int32_t> w(32, 0);
    w[1] = q.time;
    w[2] = q.outerVolume;
    w[3] = q.innerVolume;
    w[4] = q.lastVolume;
    w[5] = q.open;
    w[6] = q.high;
    w[7] = q.low;
    w[8] = q.last;
    w[9] = q.volume;
    // Capped before the cast, as a double beyond the range of int32_t has no defined conversion.
    w[10] = (int32_t)std::min(q.amount, 2147483647.0);
    if (index) {
        PutIndexWords(q.figures, w.data());
        return w;
    }
    if (stock) {
        // Prices and volumes alternate: bids one to three fill words 11 to 16 and asks one to
        // three words 17 to 22. The fourth and fifth levels follow apart, bids in 23 to 26 and
        // asks in 27 to 30.
        for (int i = 0; i < 3; ++i) {
            w[11 + 2 * i] = q.bid[i];
            w[12 + 2 * i] = q.bidVolume[i];
            w[17 + 2 * i] = q.ask[i];
            w[18 + 2 * i] = q.askVolume[i];
        }
        for (int i = 0; i < 2; ++i) {
            w[23 + 2 * i] = q.bid[3 + i];
            w[24 + 2 * i] = q.bidVolume[3 + i];
            w[27 + 2 * i] = q.ask[3 + i];
            w[28 + 2 * i] = q.askVolume[3 + i];
        }
        return w;
    }
    w[11] = q.bid[0];
    w[12] = q.bidVolume[0];
    w[17] = q.ask[0];
    w[18] = q.askVolume[0];
    // A stock has its second and third ask prices in these two words, so a word number means
    // nothing without the kind of instrument.
    w[kUpperLimitWord] = q.upperLimit;
    w[kLowerLimitWord] = q.lowerLimit;
    // The exchange's average price of the day.
    if (q.volume > 0) w[15] = (int32_t)std::llround(q.amount * 10000.0 * divisor / ((double)q.volume * multiplier));
    w[23] = q.openInterest;
    w[24] = q.prevOpenInterest;
    w[26] = q.ref;
    w[27] = q.longOpen;
    w[28] = q.longClose;
    w[29] = q.shortOpen;
    w[30] = q.shortClose;
    w[31] = q.openInterestChange;
    return w;
}

std::vector<int32_t> CStationQuoteFeed::Words(const StationQuoteKey& key) {
    const StationQuote& q = Quote(key);
    const Instrument& s = State(key);
    return QuoteWords(q, key.stock, s.index, s.divisor, s.multiplier);
}

// Each item is a flag byte, the market byte, a two-byte index, a four-byte mask, a four-byte value
// per mask bit and, if flagged, two big order blocks. The frame's head holds the push code and the
// counts of stock and contract items. With no items the result is empty, and callers send nothing.
std::vector<BYTE> CStationQuoteFeed::BuildPush(const std::vector<StationQuoteKey>& keys, bool full, BYTE nBigOrderLevel) {
    std::vector<BYTE> items;
    int16_t counts[2] = { 0, 0 };
    for (int pass = 0; pass < 2; ++pass) {  // the stock items come first
        for (const StationQuoteKey& key : keys) {
            if (key.stock != (pass == 0)) continue;
            Instrument& s = State(key);
            const StationQuote& q = s.quote;
            const std::vector<int>& carried = !key.stock ? kFuturesWords : s.index ? kIndexWords : kStockWords;
            std::vector<int> words;
            // An instrument marked full goes out whole only if this second changed it; the mark
            // alone sends nothing.
            const bool whole = full || (s.full && !s.changed.empty());
            if (whole) {
                words = carried;
            } else {
                for (int w : s.changed) {
                    // Stocks count their trade sides themselves between snapshots.
                    if (key.stock && w >= 2 && w <= 4) continue;
                    if (std::find(carried.begin(), carried.end(), w) != carried.end()) words.push_back(w);
                }
                if (words.empty()) continue;
            }
            const std::vector<int32_t> values = QuoteWords(q, key.stock, s.index, s.divisor, s.multiplier);
            DWORD mask = 0;
            for (int w : words) mask |= 1u << BitOfWord(w);
            if (!key.stock && whole) mask |= 1u;  // the previous settlement into the contract record
            BYTE flags = q.side;
            // Rise and fall against the reference are told only in whole items. The side bits,
            // 0x10 and 0x20, do not overlap the feed's own flags.
            if (whole) flags |= kFull | (q.last > q.ref ? kRose : q.last < q.ref ? kFell : 0);
            // The level indexes bigOrders below, so one out of range must leave the blocks out,
            // flags included.
            const bool blocks = whole && key.stock && !s.index && nBigOrderLevel < kBigOrderLevels;
            if (blocks) flags |= kSellBlock | kBuyBlock;
            items.push_back(flags);
            items.push_back(Market(key));
            const int16_t index = (int16_t)PushIndex(key);
            FeedPut(items, &index, 2);
            FeedPut(items, &mask, 4);
            // Values follow the order of the bits, not of the words: word 5 comes early, while
            // word 1, on bit 31, is last.
            for (int bit = 0; bit < 32; ++bit) {
                if (!(mask & (1u << bit))) continue;
                int32_t v = 0;
                if (bit == 0) {
                    v = q.ref;
                } else {
                    for (int w : words) {
                        if (BitOfWord(w) == bit) v = values[(size_t)w];
                    }
                }
                FeedPut(items, &v, 4);
            }
            if (blocks) {
                PutBigOrderBlock(items, q.bigOrders[nBigOrderLevel].sell);
                PutBigOrderBlock(items, q.bigOrders[nBigOrderLevel].buy);
            }
            ++counts[pass];
        }
    }
    std::vector<BYTE> push;
    if (counts[0] + counts[1] == 0) return push;
    FeedPut(push, &kQuotePush, 2);
    FeedPut(push, &counts[0], 2);
    FeedPut(push, &counts[1], 2);
    push.insert(push.end(), items.begin(), items.end());
    return push;
}

void CStationQuoteFeed::Watch(CStationSession& session, const std::vector<StationQuoteKey>& keys) {
    std::set<StationQuoteKey>& watched = m_Watched[session.Id()];
    // A request that named nothing the station lists watches nothing.
    std::vector<StationQuoteKey> listed;
    for (const StationQuoteKey& key : keys) {
        if (key.index < 0) continue;
        Quote(key);  // at the clock, when nobody watched it yet
        listed.push_back(key);
    }
    // Added only after the loop above, because Quote no longer brings an instrument to the clock
    // once it is watched. Earlier keys stay: a new request adds to the set.
    watched.insert(listed.begin(), listed.end());
    std::vector<BYTE> push = BuildPush(listed, true, session.BigOrderLevel());
    if (!push.empty()) session.SendFrame(push);
}

void CStationQuoteFeed::WatchDefaults(CStationSession& session) {
    const auto& stocks = m_Server.InitialData().Stocks();
    std::vector<StationQuoteKey> keys;
    // Every index, as a station keeps the market's summary lines current on every screen.
    for (size_t i = 0; i < stocks.size(); ++i) {
        if ((stocks[i].market & 0x0F) != 0) continue;
        StationQuoteKey key { true, (int)i };
        // Indexes the session watches already are passed over, so a repeated call does not send
        // their snapshot again.
        if (!m_Watched[session.Id()].count(key)) keys.push_back(key);
    }
    Watch(session, keys);
}

// The entry count lies at offset 10, and entries of seven bytes start at 12: a market byte, then a
// stock's six-character code or a contract's four-byte index. Two entries need 12 + 14 = 26 bytes;
// a shorter request yields no keys at all, while an entry that matches nothing is merely skipped.
std::vector<StationQuoteKey> CStationQuoteFeed::CareRequestKeys(const BYTE* pRequest, int nLength) {
    std::vector<StationQuoteKey> keys;
    if (nLength < kCareHeadSize) return keys;
    WORD count = 0;
    std::memcpy(&count, pRequest + 10, 2);
    if (kCareHeadSize + kCareEntrySize * (int)count > nLength) return keys;
    const CStationInitialData& data = m_Server.InitialData();
    for (int e = 0; e < count; ++e) {
        const BYTE* p = pRequest + kCareHeadSize + kCareEntrySize * e;
        if (p[0] < '0') {
            // A stock by its key.
            for (size_t i = 0; i < data.Stocks().size(); ++i) {
                const StationStock& st = data.Stocks()[i];
                if (st.market == p[0] && std::memcmp(st.code.data(), p + 1, 6) == 0) keys.push_back({ true, (int)i });
            }
            continue;
        }
        int32_t index = 0;
        std::memcpy(&index, p + 1, 4);
        // The index comes from the request, so it must lie inside the table and the contract there
        // must have the market byte sent with it.
        if (index >= 0 && index < (int)data.Contracts().size() && data.Contracts()[(size_t)index].market == p[0])
            keys.push_back({ false, index });
    }
    return keys;
}

void CStationQuoteFeed::OnCareRequest(CStationSession& session, const BYTE* pRequest, int nLength) {
    Watch(session, CareRequestKeys(pRequest, nLength));
}

// Returns whether there is something to push. The marks of the step before are cleared first, even
// if the quote then stays put, or BuildPush would send them again. A step of 0 means the clock,
// but at least one second past the one shown.
bool CStationQuoteFeed::Advance(const StationQuoteKey& key, int64_t nStep) {
    Instrument& s = State(key);
    s.changed.clear();
    s.reopened = false;
    s.quote.traded = false;
    const time_t t = nStep ? (time_t)nStep : std::max<time_t>(s.shown + 1, platform::Now());
    // An instrument just watched may already stand at the clock, and the earlier seconds Step
    // catches up on must not take it back.
    if (t <= s.shown) return false;  // this second is shown already
    const std::vector<int32_t> before = QuoteWords(s.quote, key.stock, s.index, s.divisor, s.multiplier);
    const StationQuote q = m_Server.Market().QuoteAt(key, t);
    s.reopened = q.date != s.quote.date;
    // A new day goes out whole, its reference price with it.
    if (s.reopened) s.full = true;
    // The count starts anew each day: 5 trades this morning after 4000 yesterday are 5 new ones,
    // not -3995.
    const int32_t trades = s.reopened ? q.trades : q.trades - s.quote.trades;
    // The client counts a stock's trade sides and big orders from push to push: trades it could
    // not tell apart go out as a full snapshot, the station's own counts with it.
    if (key.stock && trades > 1) s.full = true;
    s.quote = q;
    // Set after the copy, which overwrites the whole quote.
    s.quote.traded = trades > 0;
    s.shown = t;
    if (!s.quote.traded && !s.reopened) return false;
    const std::vector<int32_t> after = QuoteWords(s.quote, key.stock, s.index, s.divisor, s.multiplier);
    for (int w = 1; w < 32; ++w) {
        // Futures lose the last volume and the interest change when an item leaves them out.
        if (s.reopened || after[(size_t)w] != before[(size_t)w] || (!key.stock && (w == 4 || w == 31))) s.changed.push_back(w);
    }
    return true;
}

void CStationQuoteFeed::Step(int64_t nStep) {
    // Sessions that are gone watch nothing.
    for (auto it = m_Watched.begin(); it != m_Watched.end();) {
        // Step later uses the sessions left here without testing the pointer, so those that are
        // gone must be dropped before any push.
        CStationSession* s = m_Server.Session(it->first);
        if (!s || !s->IsOpen() || !s->IsLoggedIn()) it = m_Watched.erase(it);
        else ++it;
    }
    std::set<StationQuoteKey> all;
    for (const auto& [id, watched] : m_Watched) all.insert(watched.begin(), watched.end());
    const time_t to = (time_t)nStep;
    time_t from = to;
    // With 100 stepped last, 103 shows 101, 102 and 103, and 110 still shows all ten seconds; 111
    // is eleven behind and shows 111 alone.
    if (nStep && m_tStepped && to > m_tStepped) from = to - m_tStepped > kMostCaughtUp ? to : m_tStepped + 1;
    for (time_t t = from; t <= to; ++t) {
        // The set holds an instrument once however many sessions watch it. A second Advance for
        // the same second would clear the changes before the other sessions had them.
        for (const StationQuoteKey& key : all) Advance(key, t);
        for (const auto& [id, watched] : m_Watched) {
            std::vector<BYTE> push = BuildPush(std::vector<StationQuoteKey>(watched.begin(), watched.end()), false);
            if (!push.empty()) m_Server.Session(id)->SendFrame(push);
        }
        // Cleared only when every session has its push, since each of them must get the full item.
        for (const StationQuoteKey& key : all) State(key).full = false;
    }
    // Never moves back, and a step of 0 leaves it alone, so catching up counts only from numbered
    // steps.
    if (nStep) m_tStepped = std::max(m_tStepped, to);
}

void RegisterQuoteFeedHandlers(CStationServer& server) {
    // The handler keeps this plain pointer, so the server must live as long as the handler can be
    // called.
    CStationServer* s = &server;
    server.SetHandler(kCareRequest, [s](CStationSession& session, const BYTE* p, int n) {
        s->QuoteFeed().OnCareRequest(session, p, n);
    });
}
