#include "tools/station/QuoteFeed.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/core/Clock.h"
#include "tools/station/DayTicks.h"
#include "tools/station/InitialData.h"
#include "tools/station/PriceWalk.h"
#include "tools/station/StationDates.h"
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
    if (word >= 5 && word <= 30) return word - 4;
    if (word >= 2 && word <= 4) return word + 25;
    if (word == 31) return 30;
    return 31;
}

int32_t RoundToTick(double price, int tick) {
    int32_t ticks = (int32_t)std::llround(price / tick);
    return std::max(1, ticks) * tick;
}

// How far an instrument's book leans to the buyers (above 0) or the sellers, from -0.8 to 0.8:
// a slow walk of its own, so that a stock's order imbalance lasts for minutes.
double BookLean(uint32_t nSeed, const std::string& id, int64_t nStep) {
    constexpr int32_t kRef = 100000;
    return std::clamp(1.5 * (WalkPrice(nSeed, id + ":lean", kRef, 1, nStep) - kRef) / (kRef * 0.05), -0.8, 0.8);
}

void FeedPut(std::vector<BYTE>& out, const void* p, size_t n) { out.insert(out.end(), (const BYTE*)p, (const BYTE*)p + n); }

void PutBigOrderBlock(std::vector<BYTE>& out, const StationBigOrderBlock& block) {
    FeedPut(out, &block.count, 2);
    FeedPut(out, &block.amount, 4);
    FeedPut(out, &block.volume, 4);
}

// The amount word of the client's quote record.
int32_t AmountWord(const StationQuote& q) { return (int32_t)std::min(q.amount, 2147483647.0); }

// What a trade of `lots` at `price` counts for at a big-order level, as the client counts it
// (levels 0 to 4: its value above 50, 100, 200, 300 or 500; level 5: its amount when it is 500
// lots or more); below 0 when it is no big order.
double BigOrderValue(int level, int32_t lots, int32_t price, int32_t amountDiff) {
    static constexpr double kValues[5] = { 50, 100, 200, 300, 500 };
    if (lots <= 100) return -1;
    if (level <= 4) {
        const double value = (double)lots * price * 0.00001;
        return value > kValues[level] ? value : -1;
    }
    return level == 5 && lots >= 500 ? amountDiff : -1;
}

}  // namespace

const StationQuote& CStationQuoteFeed::Quote(const StationQuoteKey& key) { return State(key).quote; }

BYTE CStationQuoteFeed::Market(const StationQuoteKey& key) {
    const CStationInitialData& data = m_Server.InitialData();
    return key.stock ? data.Stocks()[(size_t)key.index].market : data.Contracts()[(size_t)key.index].market;
}

int CStationQuoteFeed::PushIndex(const StationQuoteKey& key) {
    if (!key.stock) return key.index;
    // Stocks count from the first of their market (Shanghai first, then Shenzhen).
    const auto& stocks = m_Server.InitialData().Stocks();
    const BYTE part = stocks[(size_t)key.index].market & 0xF0;
    int n = 0;
    for (int i = 0; i < key.index; ++i) n += (stocks[(size_t)i].market & 0xF0) == part ? 1 : 0;
    return n;
}

CStationQuoteFeed::Instrument& CStationQuoteFeed::State(const StationQuoteKey& key) {
    auto it = m_States.find(key);
    if (it != m_States.end()) {
        // A stock's new day opens at 9:30 with a market of its own.
        Instrument& s = it->second;
        if (key.stock && s.stockDate != DateNumber(StockDayClock(platform::Now()))) {
            s.quote = StationQuote {};
            Open(key, s);
            s.reopened = true;
        }
        return s;
    }
    Instrument& s = m_States[key];
    const CStationInitialData& data = m_Server.InitialData();
    if (key.stock) s.id = char(data.Stocks()[(size_t)key.index].market) + data.Stocks()[(size_t)key.index].code;
    else s.id = data.Contracts()[(size_t)key.index].instrumentId;
    s.rng.seed(m_Server.Config().nSeed * 2654435761u ^ (key.stock ? 0x5151u : 0xF7F7u) ^ (DWORD)key.index * 40503u);
    Open(key, s);
    return s;
}

// The market of the day so far, as a client that comes in at this moment finds it.
void CStationQuoteFeed::Open(const StationQuoteKey& key, Instrument& s) {
    const CStationInitialData& data = m_Server.InitialData();
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto between = [&](double low, double high) { return low + (high - low) * unit(s.rng); };
    StationQuote& q = s.quote;
    if (key.stock) {
        const StationStock& st = data.Stocks()[(size_t)key.index];
        const bool threeDecimals = st.market == 0x12 || (st.market & 0x0F) == 3;
        s.divisor = threeDecimals ? 1000 : 100;
        s.index = (st.market & 0x0F) == 0;
        s.multiplier = 100;
        q.ref = st.refPrice;
        // Indexes move by a few hundredths of a percent a step.
        s.tick = s.index ? IndexTick(st.refPrice) : 1;
        s.typicalLots = s.index ? 400000 : std::max(1, st.avgDailyVolume / 4000);
        // The share of a day's trading its minutes so far hold, so the volume ratio reads alike
        // at every hour.
        const time_t day = StockDayClock(platform::Now());
        s.stockDate = DateNumber(day);
        const double share = StockPointsAt(day) / 241.0;
        q.volume = 1 + (int32_t)(share * (s.index ? between(1.5e8, 3.5e8) : st.avgDailyVolume * between(0.2, 0.6)));
    } else {
        const StationContract& c = data.Contracts()[(size_t)key.index];
        int divisor = 1;
        for (int i = 0; i < c.decimals; ++i) divisor *= 10;
        s.divisor = divisor;
        s.tick = std::max(1, c.tickNumerator);
        s.multiplier = std::max(1, c.multiplier);
        q.ref = std::max(c.refPrice, s.tick);
        q.openInterest = c.openInterest;
        // The limits the simulated broker holds orders to.
        WalkLimits(q.ref, s.tick, q.lowerLimit, q.upperLimit);
        q.prevOpenInterest = std::max(0, c.openInterest - (int32_t)(between(-0.03, 0.03) * c.openInterest));
        s.typicalLots = std::max(1, c.openInterest / 3000);
        q.volume = (int32_t)(c.openInterest * between(0.3, 1.2)) + 1;
    }
    const double ref = q.ref;
    q.open = RoundToTick(ref * (1 + between(-0.006, 0.006)), s.tick);
    s.step = platform::Now();
    q.last = WalkPrice(m_Server.Config().nSeed, s.id, q.ref, s.tick, s.step);
    q.high = std::max(q.open, q.last) + s.tick * (int32_t)between(0, 6);
    q.low = std::max(s.tick, std::min(q.open, q.last) - s.tick * (int32_t)between(0, 6));
    if (s.index) OpenIndexDay(key, s);
    q.amount = (double)q.volume * s.LotYuan(q.last) / 10000.0;
    q.outerVolume = (int32_t)(q.volume * between(0.45, 0.55));
    q.innerVolume = q.volume - q.outerVolume;
    q.lastVolume = std::max(1, s.typicalLots / 2);
    q.bid[0] = q.last;
    q.ask[0] = q.last + s.tick;
    const double lean = BookLean(m_Server.Config().nSeed, s.id, s.step);
    for (int i = 0; i < 5; ++i) {
        q.bid[i] = std::max(s.tick, q.bid[0] - i * s.tick);
        q.ask[i] = q.ask[0] + i * s.tick;
        q.bidVolume[i] = 1 + (int32_t)(s.typicalLots * between(0.5, 3.0) * (1 + lean));
        q.askVolume[i] = 1 + (int32_t)(s.typicalLots * between(0.5, 3.0) * (1 - lean));
    }
    q.fiveMinutesAgo = WalkPrice(m_Server.Config().nSeed, s.id, q.ref, s.tick, s.step - 300);
    if (!key.stock) {
        const int32_t opened = q.volume / 2;
        q.longOpen = opened / 2;
        q.shortOpen = opened - q.longOpen;
        q.longClose = (q.volume - opened) / 2;
        q.shortClose = q.volume - opened - q.longClose;
    }
    q.time = QuoteTime(key);
    if (s.index) TakeIndexFigures(key, s);
}

// A stock's quote carries the minute of the stock day served; a contract's the clock, or before
// its trading day's first session the close of the day its minutes show.
int32_t CStationQuoteFeed::QuoteTime(const StationQuoteKey& key) {
    const time_t now = platform::Now();
    if (key.stock) return StockMinuteIndexAt(StockDayClock(now));
    return (int32_t)FuturesQuoteClock(m_Server.InitialData().Contracts()[(size_t)key.index], now);
}

// An index's day so far is its walk's: it opened at the walk's first minute and ranged over the
// walk's minutes, which its trend pages show.
void CStationQuoteFeed::OpenIndexDay(const StationQuoteKey& key, Instrument& s) {
    const time_t now = StockDayClock(platform::Now());
    const int points = StockPointsAt(now);
    if (points < 1) return;
    StationQuote& q = s.quote;
    const StationStock& index = m_Server.InitialData().Stocks()[(size_t)key.index];
    const DWORD seed = m_Server.Config().nSeed;
    const int date = DateNumber(now);
    q.open = IndexPointValue(index, seed, date, 0);
    q.high = q.low = q.last;
    for (int k = 0; k + 1 < points; ++k) {
        const int32_t value = IndexPointValue(index, seed, date, k);
        q.high = std::max(q.high, value);
        q.low = std::min(q.low, value);
    }
}

// An index's figures of the minute its quote stands at; the day's earlier minutes are kept.
void CStationQuoteFeed::TakeIndexFigures(const StationQuoteKey& key, Instrument& s) {
    const int date = DateNumber(StockDayClock(platform::Now()));
    const int points = s.quote.time + 1;
    if (date != s.dayDate || (int)s.day.size() < points) {
        const CStationInitialData& data = m_Server.InitialData();
        s.day = IndexDayFigures(data, data.Stocks()[(size_t)key.index], m_Server.Config().nSeed, date, points);
        s.dayDate = date;
    }
    s.quote.figures = s.day[(size_t)s.quote.time];
}

// One step: the instrument trades when the walk does, at the walk's price, now and then in a
// big lot.
void CStationQuoteFeed::Trade(const StationQuoteKey& key, Instrument& s, int64_t nStep) {
    StationQuote& q = s.quote;
    q.traded = false;
    q.openInterestChange = 0;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    if (nStep && nStep <= s.step) return;  // this second is shown already
    s.step = nStep ? nStep : std::max<int64_t>(s.step + 1, platform::Now());
    const DWORD seed = m_Server.Config().nSeed;
    if (!WalkTrades(seed, s.id, s.step)) return;
    const int32_t price = WalkPrice(seed, s.id, q.ref, s.tick, s.step);

    int32_t lots = std::max(1, (int32_t)(s.typicalLots * std::exp(2.0 * unit(s.rng) - 1.5)));
    if (!s.index && unit(s.rng) < 0.04) lots += (int32_t)(150 + 900 * unit(s.rng));  // a big order
    const int32_t amountBefore = AmountWord(q);

    q.side = price >= q.ask[0] ? 0x20 : price <= q.bid[0] ? 0x10 : 0;
    q.last = price;
    if (q.open == 0) q.open = price;
    q.high = std::max(q.high, price);
    q.low = q.low == 0 ? price : std::min(q.low, price);
    q.volume += lots;
    q.lastVolume = lots;
    q.amount += (double)lots * s.LotYuan(price) / 10000.0;
    if (q.side == 0x20) q.outerVolume += lots;
    else if (q.side == 0x10) q.innerVolume += lots;
    else {
        q.innerVolume += lots / 2;
        q.outerVolume += lots - lots / 2;
    }
    if (key.stock && !s.index && q.side != 0) {
        for (int level = 0; level < kBigOrderLevels; ++level) {
            const double value = BigOrderValue(level, lots, price, AmountWord(q) - amountBefore);
            if (value < 0) continue;
            StationBigOrderBlock& block = q.side == 0x20 ? q.bigOrders[level].buy : q.bigOrders[level].sell;
            ++block.count;
            block.amount += (float)value;
            block.volume += (float)lots;
        }
    }
    // The book closes in behind the trade.
    if (q.side == 0x20) {
        q.ask[0] = price;
        q.bid[0] = std::max(s.tick, price - s.tick);
    } else {
        q.bid[0] = price;
        q.ask[0] = price + s.tick;
    }
    // Resting orders change a little at a time and lean the way the book leans, so the order
    // imbalance drifts rather than jumping with every trade.
    const double lean = BookLean(seed, s.id, s.step);
    for (int i = 0; i < 5; ++i) {
        q.bid[i] = std::max(s.tick, q.bid[0] - i * s.tick);
        q.ask[i] = q.ask[0] + i * s.tick;
        q.bidVolume[i] = 1 + (int32_t)(0.85 * (q.bidVolume[i] - 1) + 0.15 * s.typicalLots * 3.0 * unit(s.rng) * (1 + lean));
        q.askVolume[i] = 1 + (int32_t)(0.85 * (q.askVolume[i] - 1) + 0.15 * s.typicalLots * 3.0 * unit(s.rng) * (1 - lean));
    }
    q.fiveMinutesAgo = WalkPrice(seed, s.id, q.ref, s.tick, s.step - 300);
    if (!key.stock) {
        int32_t change = (int32_t)std::lround((unit(s.rng) - 0.45) * lots);
        change = std::max(change, -q.openInterest);
        q.openInterest += change;
        q.openInterestChange = change;
        const int32_t opened = std::clamp((lots + change) / 2, 0, lots);
        (q.side == 0x10 ? q.shortOpen : q.longOpen) += opened;
        (q.side == 0x10 ? q.longClose : q.shortClose) += lots - opened;
    }
    q.time = QuoteTime(key);
    if (s.index) TakeIndexFigures(key, s);
    q.traded = true;
}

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
    w[10] = (int32_t)std::min(q.amount, 2147483647.0);
    if (index) {
        PutIndexWords(q.figures, w.data());
        return w;
    }
    if (stock) {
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
    const Instrument& s = State(key);
    return QuoteWords(s.quote, key.stock, s.index, s.divisor, s.multiplier);
}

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
            if (full) {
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
            if (!key.stock && full) mask |= 1u;  // the previous settlement into the contract record
            BYTE flags = q.side;
            if (full) flags |= kFull | (q.last > q.ref ? kRose : q.last < q.ref ? kFell : 0);
            const bool blocks = full && key.stock && !s.index && nBigOrderLevel < kBigOrderLevels;
            if (blocks) flags |= kSellBlock | kBuyBlock;
            items.push_back(flags);
            items.push_back(Market(key));
            const int16_t index = (int16_t)PushIndex(key);
            FeedPut(items, &index, 2);
            FeedPut(items, &mask, 4);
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
    for (const StationQuoteKey& key : keys)
        if (key.index >= 0) listed.push_back(key);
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
        if (!m_Watched[session.Id()].count(key)) keys.push_back(key);
    }
    Watch(session, keys);
}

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
        if (index >= 0 && index < (int)data.Contracts().size() && data.Contracts()[(size_t)index].market == p[0])
            keys.push_back({ false, index });
    }
    return keys;
}

void CStationQuoteFeed::OnCareRequest(CStationSession& session, const BYTE* pRequest, int nLength) {
    Watch(session, CareRequestKeys(pRequest, nLength));
}

bool CStationQuoteFeed::Advance(const StationQuoteKey& key, int64_t nStep) {
    Instrument& s = State(key);
    const std::vector<int32_t> before = QuoteWords(s.quote, key.stock, s.index, s.divisor, s.multiplier);
    Trade(key, s, nStep);
    const std::vector<int32_t> after = QuoteWords(s.quote, key.stock, s.index, s.divisor, s.multiplier);
    s.changed.clear();
    // A new day changes every word, traded or not.
    const bool reopened = std::exchange(s.reopened, false);
    if (!s.quote.traded && !reopened) return false;
    for (int w = 1; w < 32; ++w) {
        // Futures lose the last volume and the interest change when an item leaves them out.
        if (reopened || after[(size_t)w] != before[(size_t)w] || (!key.stock && (w == 4 || w == 31))) s.changed.push_back(w);
    }
    return true;
}

void CStationQuoteFeed::Step(int64_t nStep) {
    // Sessions that are gone watch nothing.
    for (auto it = m_Watched.begin(); it != m_Watched.end();) {
        CStationSession* s = m_Server.Session(it->first);
        if (!s || !s->IsOpen() || !s->IsLoggedIn()) it = m_Watched.erase(it);
        else ++it;
    }
    std::set<StationQuoteKey> all;
    for (const auto& [id, watched] : m_Watched) all.insert(watched.begin(), watched.end());
    for (const StationQuoteKey& key : all) Advance(key, nStep);
    for (const auto& [id, watched] : m_Watched) {
        std::vector<BYTE> push = BuildPush(std::vector<StationQuoteKey>(watched.begin(), watched.end()), false);
        if (!push.empty()) m_Server.Session(id)->SendFrame(push);
    }
}

void RegisterQuoteFeedHandlers(CStationServer& server) {
    CStationServer* s = &server;
    server.SetHandler(kCareRequest, [s](CStationSession& session, const BYTE* p, int n) {
        s->QuoteFeed().OnCareRequest(session, p, n);
    });
}
