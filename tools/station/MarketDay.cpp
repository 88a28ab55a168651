/*
 * Plays out an instrument's trading day from a seeded price walk and answers for a moment in it:
 * state, trades, minute figures, large orders and the quote with its book. Fold does the work,
 * running the seconds of one minute through the walk and updating the state its caller passes in.
 * Finished minutes are cached in order with their end state, so the state at a moment takes one
 * cached state and at most one partial fold. CStationMarket keeps an entry per quote key with a
 * few such days, made on first use, and derives quotes, points and index figures from them.
 */
#include "tools/station/MarketDay.h"

#include <algorithm>
#include <cmath>

#include "tools/station/InitialData.h"

namespace {

// The amount word of the client's quote record.
int32_t AmountWord(double amount) { return (int32_t)std::min(amount, 2147483647.0); }

constexpr size_t kDaysKept = 3;  // a day, the one before and the one after

}  // namespace

// An open of 0 means no trade yet, so the first price sets open, high and low together. The volume
// stops at INT32_MAX instead of wrapping, which is why the sum is taken in 64 bits.
void MarketTotals::Add(int32_t price, int32_t lots, BYTE side, double lotYuan) {
    if (open == 0) open = high = low = price;
    high = std::max(high, price);
    low = std::min(low, price);
    last = price;
    volume = (int32_t)std::min<int64_t>((int64_t)volume + lots, INT32_MAX);
    amount += (double)lots * lotYuan * price / 10000.0;
    if (side == 0x20) bought += lots;
    else if (side == 0x10) sold += lots;
    else {
        // A trade without a side is split between both, the odd lot going to the buyers: 5 lots
        // add 2 to sold and 3 to bought, so the halves still make up the whole trade.
        sold += lots / 2;
        bought += lots - lots / 2;
    }
}

// Returns what the trade counts for at this level, or -1 when it does not reach it; callers test
// for below 0, as 0 is a valid result. Levels 0 to 4 compare strictly by value: 6000 lots at price
// 1000 give 60, which passes 50 but not 100. Level 5 goes by lots alone, so 600 lots at 1000
// (value 6) pass only there, with amountDiff as the result.
double BigOrderValue(int level, int32_t lots, int32_t price, int32_t amountDiff) {
    static constexpr double kValues[5] = { 50, 100, 200, 300, 500 };
    if (lots <= 100) return -1;
    if (level <= 4) {
        const double value = (double)lots * price * 0.00001;
        return value > kValues[level] ? value : -1;
    }
    return level == 5 && lots >= 500 ? amountDiff : -1;
}

// m_Walk is built from the members m_In and m_Day, and members are initialized in declaration
// order, so the class must declare those two ahead of it.
CMarketDay::CMarketDay(const MarketInstrument& instrument, int nDate)
    : m_In(instrument), m_Day(instrument.schedule, nDate, instrument.alwaysOpen), m_Walk(m_In, m_Day) {
    m_bBigOrders = m_In.schedule.stock && !m_In.index;
    m_Minutes.reserve((size_t)m_Day.SessionMinutes());
}

MarketState CMarketDay::Start() const {
    MarketState s;
    s.openInterest = m_In.openInterest ? m_In.prevOpenInterest : 0;
    return s;
}

// On entry s must be the state at the end of the minute before; on return it stands at t or at the
// minute's end, whichever is earlier. The three outputs are optional, and with all of them null
// only the state advances. Finished minutes are folded again by TradesTo, so the walk has to give
// the same trades each time.
void CMarketDay::Fold(int nMinute, time_t t, MarketState& s, MarketMinute* pMinute, std::vector<MarketTrade>* pTrades,
                      std::vector<MarketBigTrade>* pBig) {
    const TradingMinute m = m_Day.Minute(nMinute);
    if (pMinute) {
        pMinute->session = m.session;
        pMinute->point = m.point;
    }
    const int32_t tick = std::max(1, m_In.tick);
    for (time_t second = m.first; second <= std::min(t, m.last); ++second) {
        const int64_t index = m.index + (second - m.first);
        WalkTrade w;
        if (!m_Walk.TradeAt(index, m.session, &w)) continue;
        const int32_t price = w.price, lots = w.lots;
        // The side of the book the trade took, as the client tells it from the book it met.
        BYTE side = 0;
        // With bid equal to ask the book tells nothing and the side stays 0. That holds before the
        // first trade, and again after a buy at a price of one tick, where the floor below puts
        // the bid on the ask.
        if (s.bid != s.ask) side = s.ask != 0 && price >= s.ask ? 0x20 : price <= s.bid ? 0x10 : 0;
        // The difference is taken between the capped amount words, not the exact amounts, so it
        // becomes 0 once the amount has reached the cap.
        const int32_t amountBefore = AmountWord(s.amount);
        s.Add(price, lots, side, m_In.lotYuan);
        // The book closes in behind the trade.
        if (side == 0x20) {
            s.ask = price;
            s.bid = std::max(tick, price - tick);
        } else {
            s.bid = price;
            s.ask = price + tick;
        }
        s.change = 0;
        if (m_In.openInterest) {
            // The open interest can fall to 0 but not below it. With an interestUnit of 0.95, 10
            // lots change it by 0.5 * 10 = 5.
            const int32_t change = std::max((int32_t)std::lround((w.interestUnit - 0.45) * lots), -s.openInterest);
            s.openInterest += change;
            s.change = change;
            // Splits the lots into opening and closing ones so that opened less closed comes near
            // the change: 10 lots with a change of 5 give (10 + 5) / 2 = 7 opened and 3 closed. A
            // sell opens shorts and closes longs; a trade without a side is booked like a buy.
            const int32_t opened = std::clamp((lots + change) / 2, 0, lots);
            (side == 0x10 ? s.shortOpen : s.longOpen) += opened;
            (side == 0x10 ? s.longClose : s.shortClose) += lots - opened;
        }
        s.lastVolume = lots;
        s.lastTime = second;
        s.lastIndex = index;
        s.side = side;
        ++s.trades;
        if (pMinute) {
            pMinute->Add(price, lots, side, m_In.lotYuan);
            pMinute->lastTime = second;
        }
        if (pTrades)
            pTrades->push_back({ second, price, lots, side, s.volume, s.bid, s.ask, s.openInterest, s.change, nMinute, m.point });
        if (pBig && m_bBigOrders && side != 0) {
            const int32_t diff = AmountWord(s.amount) - amountBefore;
            // A trade is recorded once, at the first level it reaches; QuoteAt works out again
            // which levels it counts for.
            for (int level = 0; level < kBigOrderLevels; ++level) {
                if (BigOrderValue(level, lots, price, diff) < 0) continue;
                pBig->push_back({ second, m.point, price, lots, side, diff });
                break;
            }
        }
    }
    if (pMinute) pMinute->end = s;
}

// Appends only minutes that have ended by t, so a position in m_Minutes is the minute's number and
// an entry is final. Their big trades are collected here, once per minute; the other callers of
// Fold must not pass m_BigTrades, or trades would be listed twice.
void CMarketDay::MakeTo(time_t t) {
    while ((int)m_Minutes.size() < m_Day.MinuteCount()) {
        const int i = (int)m_Minutes.size();
        if (m_Day.Minute(i).last > t) break;
        MarketState state = i ? m_Minutes.back().end : Start();
        MarketMinute minute;
        Fold(i, m_Day.Minute(i).last, state, &minute, nullptr, &m_BigTrades);
        m_Minutes.push_back(minute);
    }
}

std::vector<MarketMinute> CMarketDay::MinutesTo(time_t t) {
    MakeTo(t);
    const int at = m_Day.MinuteAt(t);
    std::vector<MarketMinute> out(m_Minutes.begin(), m_Minutes.begin() + std::min(at, (int)m_Minutes.size()));
    if (at >= 0) {
        // The minute under way, as far as it has come (kept whole when a later moment made it).
        if (t >= m_Day.Minute(at).last) {
            out.push_back(m_Minutes[(size_t)at]);
        } else {
            MarketState state = at ? m_Minutes[(size_t)at - 1].end : Start();
            MarketMinute minute;
            Fold(at, t, state, &minute, nullptr, nullptr);
            out.push_back(minute);
        }
    }
    return out;
}

MarketState CMarketDay::StateAt(time_t t) {
    MakeTo(t);
    const int at = m_Day.MinuteAt(t);
    if (at < 0) return Start();
    if (t >= m_Day.Minute(at).last) return m_Minutes[(size_t)at].end;
    // The minute is folded afresh up to t even if a later question has already cached it whole,
    // since its cached end would include trades after t.
    MarketState state = at ? m_Minutes[(size_t)at - 1].end : Start();
    Fold(at, t, state, nullptr, nullptr, nullptr);
    return state;
}

// Trades are not cached, so each call replays the day from its first minute; the cached end states
// supply the starting book and totals of each minute.
std::vector<MarketTrade> CMarketDay::TradesTo(time_t t) {
    MakeTo(t);
    std::vector<MarketTrade> trades;
    const int at = m_Day.MinuteAt(t);
    for (int i = 0; i <= at; ++i) {
        MarketState state = i ? m_Minutes[(size_t)i - 1].end : Start();
        Fold(i, t, state, nullptr, &trades, nullptr);
    }
    return trades;
}

int32_t CMarketDay::PriceAt(time_t t) { return m_Walk.LastPriceAt(t); }

std::vector<MarketBigTrade> CMarketDay::BigTradesTo(time_t t) {
    MakeTo(t);
    std::vector<MarketBigTrade> out;
    // The cache may already reach beyond t when a later moment was asked for first, hence the
    // filter by time.
    for (const MarketBigTrade& b : m_BigTrades)
        if (b.time <= t) out.push_back(b);
    const int at = m_Day.MinuteAt(t);
    // If the minute is cached, the loop above has already taken its trades; folding it here too
    // would count them twice.
    if (m_bBigOrders && at >= (int)m_Minutes.size()) {
        // The minute under way, which no moment made yet.
        MarketState state = at ? m_Minutes[(size_t)at - 1].end : Start();
        Fold(at, t, state, nullptr, nullptr, &out);
    }
    return out;
}

CStationMarket::CStationMarket(const CStationInitialData& data, uint32_t nSeed, bool bAlwaysOpen)
    : m_Data(data), m_nSeed(nSeed), m_bAlwaysOpen(bAlwaysOpen) {}

// The instrument is worked out on the first request for a key and then kept. key.index must be a
// valid position in the stock table or the contract table, as key.stock says.
CStationMarket::Entry& CStationMarket::Find(const StationQuoteKey& key) {
    auto it = m_Entries.find(key);
    if (it != m_Entries.end()) return it->second;
    Entry& e = m_Entries[key];
    const size_t i = (size_t)key.index;
    e.instrument = key.stock ? StockMarketInstrument(m_Data.Stocks()[i], m_nSeed, m_Data.MadeAt(), m_bAlwaysOpen)
                             : ContractMarketInstrument(m_Data.Contracts()[i], m_nSeed, m_Data.MadeAt(), m_bAlwaysOpen);
    return e;
}

const MarketInstrument& CStationMarket::Instrument(const StationQuoteKey& key) { return Find(key).instrument; }

// The returned reference lasts until a request for another date drops that day. The day just made
// is never the one dropped, so the map can hold more than kDaysKept days when the date asked for
// comes first.
CMarketDay& CStationMarket::DayAt(const StationQuoteKey& key, time_t t) {
    Entry& e = Find(key);
    const int date = TradingDateAt(e.instrument.schedule, t);
    std::unique_ptr<CMarketDay>& day = e.days[date];
    if (!day) {
        day = std::make_unique<CMarketDay>(e.instrument, date);
        // Days long past are not asked for again.
        if (e.days.size() > kDaysKept && e.days.begin()->first != date) e.days.erase(e.days.begin());
    }
    return *day;
}

StationQuote CStationMarket::QuoteAt(const StationQuoteKey& key, time_t t) {
    CMarketDay& day = DayAt(key, t);
    const MarketInstrument& in = day.Instrument();
    const MarketState s = day.StateAt(t);
    StationQuote q;
    q.ref = day.Reference();
    q.date = day.Date();
    q.open = s.open;
    q.high = s.high;
    q.low = s.low;
    q.last = s.last;
    q.volume = s.volume;
    q.amount = s.amount;
    q.outerVolume = s.bought;
    q.innerVolume = s.sold;
    q.lastVolume = s.lastVolume;
    q.side = s.side;
    q.trades = s.trades;
    if (in.openInterest) {
        q.openInterest = s.openInterest;
        q.prevOpenInterest = in.prevOpenInterest;
        q.openInterestChange = s.change;
    }
    q.longOpen = s.longOpen;
    q.longClose = s.longClose;
    q.shortOpen = s.shortOpen;
    q.shortClose = s.shortClose;
    const CTradingDay& calendar = day.Calendar();
    // A stock's quote stands at the point of its day, a contract's at the clock while it trades,
    // else at the end of its last minute.
    const int at = calendar.MinuteAt(t);
    q.time = key.stock ? StockPointAt(calendar, t) : (int32_t)std::min<time_t>(t, at < 0 ? t : calendar.Minute(at).last + 1);
    if (!key.stock) WalkLimits(in.ref, in.tick, q.lowerLimit, q.upperLimit);
    q.fiveMinutesAgo = day.PriceAt(t - 300);

    // The book around the last trade, leaning now to the buyers, now to the sellers; it stays as
    // the last trade left it until the next.
    const int32_t tick = std::max(1, in.tick);
    const int32_t bid = s.bid || s.ask ? s.bid : s.last, ask = s.bid || s.ask ? s.ask : s.last + tick;
    // The limit of 0.8 keeps both factors, 1 + lean and 1 - lean, at 0.2 or more, so no volume
    // turns negative. With 100 bookLots, a unit of 0.5 and a lean of 0.5, the bid gets 1 + 262 =
    // 263 lots and the ask 1 + 87 = 88.
    const double lean = std::clamp(1.5 * WalkDrift(in.seed, in.id + ":lean", s.lastTime), -0.8, 0.8);
    for (int i = 0; i < 5; ++i) {
        q.bid[i] = std::max(tick, bid - i * tick);
        q.ask[i] = ask + i * tick;
        // Keyed by the last trade, so repeated quotes show the same volumes until the next one.
        // The factor 8 keeps the five rows of neighbouring trades apart: index 10 uses 80 to 84,
        // index 11 uses 88 to 92.
        const double b = WalkUnit(in.seed, in.id + ":bid", s.lastIndex * 8 + i);
        const double a = WalkUnit(in.seed, in.id + ":ask", s.lastIndex * 8 + i);
        q.bidVolume[i] = 1 + (int32_t)(in.bookLots * (0.5 + 2.5 * b) * (1 + lean));
        q.askVolume[i] = 1 + (int32_t)(in.bookLots * (0.5 + 2.5 * a) * (1 - lean));
    }
    if (key.stock && !in.index) {
        for (const MarketBigTrade& b : day.BigTradesTo(t)) {
            // One trade adds to every level it reaches, so the levels overlap and must not be
            // summed.
            for (int level = 0; level < kBigOrderLevels; ++level) {
                const double value = BigOrderValue(level, b.lots, b.price, b.amountDiff);
                if (value < 0) continue;
                StationBigOrderBlock& block = b.side == 0x20 ? q.bigOrders[level].buy : q.bigOrders[level].sell;
                ++block.count;
                block.amount += (float)value;
                block.volume += (float)b.lots;
            }
        }
    }
    if (in.index) {
        const std::vector<IndexFigures> figures = FiguresTo(key, t);
        if (!figures.empty()) q.figures = figures.back();
    }
    return q;
}

bool CStationMarket::IsOpen(const StationQuoteKey& key, time_t t) {
    const MarketInstrument& in = Instrument(key);
    const CTradingDay day(in.schedule, TradingDateAt(in.schedule, t), in.alwaysOpen);
    const int i = day.MinuteAt(t);
    // MinuteAt still names the last minute begun during a break or after the close, so its end has
    // to be checked as well.
    return i >= 0 && t <= day.Minute(i).last;
}

// Several minutes can share a point. Volume and amount are running totals of the day and are
// overwritten, while bought and sold belong to the single minute and are added up. Points skipped
// between two minutes are filled with the close so far: growing from 3 points to point 5 gives
// points 3 and 4 that close.
std::vector<MarketPoint> CStationMarket::Points(const StationQuoteKey& key, time_t t) {
    std::vector<MarketPoint> points;
    int32_t close = 0;
    for (const MarketMinute& m : DayAt(key, t).MinutesTo(t)) {
        // The minutes of one point: always open, a break's and the hours after the close.
        if (points.empty() || m.point >= (int)points.size()) points.resize((size_t)m.point + 1, MarketPoint { close });
        if (m.last) close = m.last;
        MarketPoint& p = points.back();
        p.close = close;
        p.volume = m.end.volume;
        p.amount = m.end.amount;
        p.bought += m.bought;
        p.sold += m.sold;
    }
    return points;
}

std::vector<IndexFigures> CStationMarket::FiguresTo(const StationQuoteKey& key, time_t t) {
    const std::vector<MarketPoint> points = Points(key, t);
    const int date = DayAt(key, t).Date();
    Entry& e = Find(key);
    const StationStock& index = m_Data.Stocks()[(size_t)key.index];
    if (e.stockCount < 0) e.stockCount = IndexStockCount(m_Data, index);
    // The noise belongs to one date and only grows as points are added; an earlier moment of the
    // same day uses just the front of it.
    if (e.noiseDate != date) {
        e.noise.clear();
        e.noiseDate = date;
    }
    while (e.noise.size() < points.size()) e.noise.push_back(IndexPointNoise(index, m_nSeed, date, (int)e.noise.size()));
    std::vector<IndexFigures> figures;
    // Each point's adl builds on the one before, so the figures are computed from the first point
    // on, even when QuoteAt needs only the last.
    int32_t adl = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        figures.push_back(IndexPointFigures(index, e.stockCount, points[i].close, e.noise[i], adl));
        adl = figures.back().adl;
    }
    return figures;
}
