#include "tools/station/PriceWalk.h"

#include <algorithm>
#include <cmath>

#include "tools/station/InitialData.h"
#include "tools/station/StationDates.h"

namespace {

constexpr double kSpread = 0.05;       // the walk's reach around the day's anchor, as a share of the reference
constexpr int kMinReachTicks = 12;     // cheap instruments still move by whole ticks
constexpr double kOpeningGap = 0.005;  // the most a day opens away from the previous close
constexpr double kMinMeanLots = 1.5;   // a thin instrument trades seldom rather than in slivers

uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

uint64_t NameKey(uint32_t nSeed, std::string_view id) {
    uint64_t h = Mix(0x5EEDull << 32 | nSeed);
    for (unsigned char c : id) h = Mix(h ^ c);
    return h;
}

double Unit(uint64_t bits) { return (double)(bits >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)

// What a second draws for its kind of choice.
double Draw(uint64_t key, int64_t step, uint64_t kind) { return Unit(Mix(key ^ Mix((uint64_t)step ^ kind << 48))); }
constexpr uint64_t kTradeDraw = 0x7EAD, kLotsDraw = 0x107, kInterestDraw = 0x0131, kDayDraw = 0xDA7;

// Noise of one scale at one knot, in [-1, 1).
double Knot(uint64_t key, int level, int64_t knot) {
    return 2.0 * Unit(Mix(key ^ Mix((uint64_t)level * 0xD1B54A32D192ED03ull ^ (uint64_t)knot))) - 1.0;
}

struct Weights {
    double weight[CDayWalk::kLevels];
    double inverse[CDayWalk::kLevels];  // of each scale's length, a power of two: exact
    double sum { 0 };
    Weights() {
        // Each scale weighs the square root of its length, as a walk's spread grows.
        for (int level = 0; level < CDayWalk::kLevels; ++level) {
            weight[level] = std::sqrt((double)(int64_t(1) << level));
            inverse[level] = 1.0 / (double)(int64_t(1) << level);
            sum += weight[level];
        }
    }
};
const Weights kWeights;

// The walk's offset from its anchor at a step, in [-1, 1]: each scale is a line between knots a
// scale apart. The knots around the step are kept for the next one, which mostly shares them.
double OffsetAt(uint64_t key, int64_t step, int64_t* knots, double* nearValues, double* farValues, bool* pFresh) {
    double sum = 0;
    for (int level = 0; level < CDayWalk::kLevels; ++level) {
        const int64_t knot = step >> level;  // floored, below 0 too
        if (!*pFresh || knots[level] != knot) {
            nearValues[level] = *pFresh && knots[level] + 1 == knot ? farValues[level] : Knot(key, level, knot);
            farValues[level] = Knot(key, level, knot + 1);
            knots[level] = knot;
        }
        const double frac = (double)(step - (knot << level)) * kWeights.inverse[level];
        sum += kWeights.weight[level] * (nearValues[level] * (1 - frac) + farValues[level] * frac);
    }
    *pFresh = true;
    return sum / kWeights.sum;
}

double FreshOffset(uint64_t key, int64_t step) {
    int64_t knots[CDayWalk::kLevels];
    double nearValues[CDayWalk::kLevels], farValues[CDayWalk::kLevels];
    bool fresh = false;
    return OffsetAt(key, step, knots, nearValues, farValues, &fresh);
}

// How busy a session minute of the day is: more after the opening and before the close; the
// hours an always-open day trades outside its sessions (-1) are quiet.
double Shape(int minute, int sessionMinutes) {
    if (minute < 0) return 0.1;
    return 1 + 0.8 * std::exp(-minute / 25.0) + 0.5 * std::exp(-(sessionMinutes - 1 - minute) / 25.0);
}

// A trade's lots against the mean: mostly small, now and then ten or twenty times the mean;
// the mean of the draws is one.
double LotsFactor(double u) { return 0.6 * std::pow(std::max(1.0 - u, 1e-4), -0.4); }

}  // namespace

void WalkLimits(int32_t nRef, int32_t nTick, int32_t& nLower, int32_t& nUpper) {
    const int32_t tick = std::max(1, nTick);
    const int32_t ref = std::max(nRef, tick);
    const int32_t limit = std::max(tick, (int32_t)(ref * 0.08));
    nUpper = (ref + limit) / tick * tick;
    nLower = std::max(tick, (ref - limit + tick - 1) / tick * tick);
}

double WalkDrift(uint32_t nSeed, std::string_view name, int64_t nStep) { return FreshOffset(NameKey(nSeed, name), nStep); }

double WalkUnit(uint32_t nSeed, std::string_view name, int64_t nStep) { return Draw(NameKey(nSeed, name), nStep, 0); }

MarketInstrument StockMarketInstrument(const StationStock& stock, uint32_t nSeed, time_t tTables, bool bAlwaysOpen) {
    MarketInstrument in;
    in.id = char(stock.market) + stock.code;
    in.index = (stock.market & 0x0F) == 0;
    const bool threeDecimals = stock.market == 0x12 || (stock.market & 0x0F) == 3;
    const int divisor = threeDecimals ? 1000 : 100;
    in.ref = std::max(1, stock.refPrice);
    // Indexes move by a few hundredths of a percent, stocks by the cent (or tenth of a cent).
    in.tick = in.index ? std::max<int32_t>(1, in.ref / 8000) : 1;
    in.schedule = StockSchedule();
    in.dayLots = std::max(1, stock.avgDailyVolume);
    // The exchanges' snapshots come every three seconds.
    in.tradeShare = std::clamp(in.dayLots / (kMinMeanLots * 14400), 0.001, 0.3);
    // An index lot is a hundred shares at a market's average price.
    in.lotYuan = in.index ? 1250.0 / in.ref : 100.0 / divisor;
    in.bookLots = in.index ? 400000 : std::max(1, stock.avgDailyVolume / 4000);
    in.seed = nSeed;
    in.referenceDate = TradingDateAt(in.schedule, tTables);
    in.alwaysOpen = bAlwaysOpen;
    return in;
}

MarketInstrument ContractMarketInstrument(const StationContract& c, uint32_t nSeed, time_t tTables, bool bAlwaysOpen) {
    MarketInstrument in;
    in.id = c.instrumentId;
    // A product's months move together.
    if (c.kind == 0x01) in.walkName = std::string(1, (char)c.market) + ":" + ContractLetters(c);
    in.tick = std::max(1, c.tickNumerator);
    in.ref = std::max(c.refPrice, in.tick);
    in.schedule = ContractSchedule(c);
    // A day trades about three fifths of the open interest; a combination, which holds none,
    // a few hundred lots.
    in.dayLots = std::max(300.0, 0.6 * c.openInterest);
    int minutes = in.schedule.nightClose ? in.schedule.nightClose - 21 * 60 : 0;
    for (const auto& [open, close] : in.schedule.day) minutes += close - open;
    in.tradeShare = std::clamp(in.dayLots / (kMinMeanLots * 60 * std::max(1, minutes)), 0.001, 0.7);
    in.openInterest = c.kind != 0x44;
    in.prevOpenInterest = std::max(0, c.openInterest);
    int divisor = 1;
    for (int i = 0; i < c.decimals; ++i) divisor *= 10;
    in.lotYuan = (double)std::max(1, c.multiplier) / divisor;
    in.bookLots = std::max(1, c.openInterest / 3000);
    in.seed = nSeed;
    in.referenceDate = TradingDateAt(in.schedule, tTables);
    in.alwaysOpen = bAlwaysOpen;
    return in;
}

CDayWalk::CDayWalk(const MarketInstrument& in, const CTradingDay& day) : m_In(in), m_Day(day) {
    m_nKey = NameKey(in.seed, in.id);
    m_nWalkKey = NameKey(in.seed, in.walkName.empty() ? in.id : in.walkName);
    m_nBase = (int64_t)LocalMidnight(day.Date());
    m_nSessionMinutes = day.SessionMinutes();
    m_nCloseIndex = day.SecondsTo(day.SessionMinute(m_nSessionMinutes - 1).last) - 1;
    const int32_t tick = std::max(1, in.tick);
    const int32_t ref = std::max(in.ref, tick);
    m_dReach = std::max(kSpread * ref, (double)kMinReachTicks * tick);
    WalkLimits(ref, tick, m_nLower, m_nUpper);
    const double gap = kOpeningGap * (2 * Draw(m_nWalkKey, day.Date(), kDayDraw) - 1);
    if (day.Date() < in.referenceDate) {
        // The day the reference price closed.
        m_nReference = ref;
        m_dAnchor = ref;
        m_dAnchorOffset = FreshOffset(m_nWalkKey, m_nBase + m_nCloseIndex);
    } else {
        // Each later day opens from the close of the one before.
        m_nReference = ref;
        if (day.Date() > in.referenceDate) {
            const CTradingDay before(in.schedule, DateNumber(PreviousWeekday(LocalMidnight(day.Date()))), in.alwaysOpen);
            CDayWalk walk(in, before);
            m_nReference = walk.LastPriceAt(before.Last());
        }
        m_dAnchor = m_nReference * (1 + gap);
        m_dAnchorOffset = FreshOffset(m_nWalkKey, m_nBase);
    }
    // Busy and quiet days; every trade's lots are drawn around the mean that gives the day's.
    const double activity = 0.75 + 0.5 * Draw(m_nKey, day.Date(), kDayDraw + 1);
    double shaped = 0;
    for (int i = 0; i < m_nSessionMinutes; ++i) {
        const TradingMinute& m = day.SessionMinute(i);
        shaped += Shape(i, m_nSessionMinutes) * (double)(m.last - m.first + 1);
    }
    m_dLotsPerShape = in.dayLots * activity / (std::max(1e-6, in.tradeShare) * std::max(1.0, shaped));
}

double CDayWalk::Offset(int64_t nStep) { return OffsetAt(m_nWalkKey, nStep, m_Knot, m_Near, m_Far, &m_bKnots); }

bool CDayWalk::Trades(int64_t nIndex) const {
    // The opening trades whatever the day, and a stock's closing auction too.
    if (nIndex == 0 || (m_Day.Stock() && nIndex == m_nCloseIndex)) return true;
    return Draw(m_nKey, m_nBase + nIndex, kTradeDraw) < m_In.tradeShare;
}

int32_t CDayWalk::PriceOf(int64_t nIndex) {
    const int32_t tick = std::max(1, m_In.tick);
    const double raw = m_dAnchor + m_dReach * (Offset(m_nBase + nIndex) - m_dAnchorOffset);
    const int32_t price = (int32_t)std::max<int64_t>(1, std::llround(raw / tick)) * tick;
    return std::clamp(price, m_nLower, m_nUpper);
}

bool CDayWalk::TradeAt(int64_t nIndex, int nSession, WalkTrade* pTrade) {
    if (!Trades(nIndex)) return false;
    const int64_t step = m_nBase + nIndex;
    pTrade->price = PriceOf(nIndex);
    // The auctions gather many orders into one trade.
    const double auction = nIndex == 0 ? 12.0 : nIndex == m_nCloseIndex && m_Day.Stock() ? 6.0 : 1.0;
    const double mean = m_dLotsPerShape * Shape(nSession, m_nSessionMinutes) * auction;
    pTrade->lots = (int32_t)std::clamp<double>(std::llround(mean * LotsFactor(Draw(m_nKey, step, kLotsDraw))), 1, 1e8);
    pTrade->interestUnit = Draw(m_nKey, step, kInterestDraw);
    return true;
}

int32_t CDayWalk::LastPriceAt(time_t t) {
    for (int64_t index = m_Day.SecondsTo(t) - 1; index > 0; --index)
        if (Trades(index)) return PriceOf(index);
    return PriceOf(0);
}

int32_t MarketPriceAt(const MarketInstrument& in, time_t t) {
    const CTradingDay day(in.schedule, TradingDateAt(in.schedule, t), in.alwaysOpen);
    CDayWalk walk(in, day);
    return walk.LastPriceAt(t);
}
