#include "tools/station/ColumnFigures.h"

#include "tools/station/InitialData.h"

namespace {

double Ratio(double numerator, double denominator) { return denominator != 0 ? numerator / denominator : 0.0; }

// The halves of an index word: its stock counts.
int32_t LowHalf(int32_t word) { return (int32_t)((uint32_t)word & 0xFFFF); }
int32_t HighHalf(int32_t word) { return (int32_t)((uint32_t)word >> 16); }

// The columns of the client's catalogue that show a quote word, and which word.
int WordOfColumn(int column) {
    if (column >= 1 && column <= 29) return column + 1;  // the day's trade and the book
    if (column == 30) return 31;
    if (column >= 32 && column <= 39) return column - 9;  // open interest, settlement, opens, closes
    return -1;
}

// An index shows the words of its value and volume, and its book totals as the first levels.
int IndexWordOfColumn(int column) {
    if (column >= 1 && column <= 9) return column + 1;
    if (column == 11) return 14;
    if (column == 17) return 15;
    return -1;
}

// The catalogue's columns shown in yuan: their words are prices times the divisor.
bool IsPriceColumn(int column) {
    switch (column) {
    case 4: case 5: case 6: case 7: case 10: case 12: case 14: case 16: case 18: case 20:
    case 22: case 24: case 26: case 28: case 31: case 34: case 35: case 41: case 42:
        return true;
    default:
        return false;
    }
}

// The report columns: the price earnings ratio on a year's earnings, the reserve per share, the
// turnover of the floating shares.
double FinanceFigure(const std::vector<int32_t>& w, const ColumnSubject& s, int column) {
    if (!s.pFinance) return 0;
    const StationFinance& f = *s.pFinance;
    const double yearEarnings = f.quarter ? f.earnings * 4.0 / f.quarter : f.earnings;
    const double price = (w[8] ? w[8] : s.refPrice) * (s.market == 0x12 ? 7.8 : 1.0);
    switch (column) {
    case 61: return f.earnings > 0 ? Ratio(price, s.divisor * yearEarnings) : 0;
    case 62: return f.reserve;
    default: return Ratio(w[9], f.floatingShares);
    }
}

// The big-order columns: the sides' shares of the volume, their difference, their turnover, their
// amounts and volumes, and the number of big trades.
double BigOrderFigure(const std::vector<int32_t>& w, const ColumnSubject& s, int column) {
    const StationBigOrderBlock& sell = s.bigOrders.sell;
    const StationBigOrderBlock& buy = s.bigOrders.buy;
    switch (column) {
    case 65: return Ratio(sell.volume * 100.0, w[9]);
    case 66: return Ratio(buy.volume * 100.0, w[9]);
    case 67: return (double)buy.volume - sell.volume;
    case 68: return s.pFinance ? Ratio((double)buy.volume + sell.volume, s.pFinance->floatingShares) : 0;
    case 69: return sell.amount;
    case 70: return sell.volume;
    case 71: return buy.amount;
    case 72: return buy.volume;
    case 73: return (double)buy.volume + sell.volume;
    default: return buy.count + sell.count;
    }
}

}  // namespace

bool QuoteColumnFigure(const std::vector<int32_t>& w, const ColumnSubject& s, int column, double* pValue) {
    if (w.size() < 32) return false;
    const bool futures = !s.stock, index = s.stock && s.index, share = s.stock && !s.index;
    double ref = futures ? w[26] : s.refPrice;
    if (ref == 0) ref = w[8];
    // The book's sides: an index's totals, five levels of a stock, three levels of the markets
    // 'P' to 'S' and one of other contracts.
    double bid = 0, ask = 0;
    if (index) {
        bid = w[14];
        ask = w[15];
    } else if (share) {
        for (int k : { 12, 14, 16, 24, 26 }) bid += w[(size_t)k];
        for (int k : { 18, 20, 22, 28, 30 }) ask += w[(size_t)k];
    } else {
        const int levels = s.market >= 'P' && s.market <= 'S' ? 3 : 1;
        for (int k = 0; k < levels; ++k) {
            bid += w[(size_t)(12 + 2 * k)];
            ask += w[(size_t)(18 + 2 * k)];
        }
    }
    const double interestChange = (double)w[23] - w[24];
    const bool changeFits = interestChange <= w[9] && -interestChange <= w[9];

    double v = 0;
    const int word = index ? IndexWordOfColumn(column) : WordOfColumn(column);
    if (word >= 0 || (index && column >= 10 && column <= 39)) {
        // The stock-only levels (22 to 29) and the contract-only words (30 to 39) are empty
        // elsewhere, as are an index's other book levels.
        const bool shown = word >= 0 && (index || column <= 21 || (column <= 29 ? share : futures));
        v = shown ? w[(size_t)word] : 0;
    } else {
        switch (column) {
        case 41: v = futures ? w[15] : share ? Ratio(w[10] * 100.0 * s.divisor, w[9]) : 0; break;  // the average price
        case 42: v = w[8] ? w[8] - ref : 0; break;
        case 43: v = w[8] ? Ratio((w[8] - ref) * 100.0, ref) : 0; break;
        case 44: v = futures ? interestChange : 0; break;
        case 45: v = futures && changeFits ? (w[9] - interestChange) / 2 : 0; break;
        case 46: v = futures && changeFits ? (w[9] + interestChange) / 2 : 0; break;
        case 47: v = Ratio((bid - ask) * 100.0, bid + ask); break;
        case 48: v = index ? 0 : bid - ask; break;
        case 49:  // the volume ratio: 241 minutes a day, word 1 the minute of the stock day
            v = s.stock && (double)w[1] + 1 > 0 ? Ratio(w[9] * 241.0, (double)s.avgDailyVolume * ((double)w[1] + 1)) : 0;
            break;
        case 50: v = index ? HighHalf(w[11]) : 0; break;  // rising
        case 51: v = index ? LowHalf(w[11]) : 0; break;   // falling
        case 52:                                          // unchanged
            v = index ? (HighHalf(w[12]) ? HighHalf(w[12]) : LowHalf(w[12])) - HighHalf(w[11]) - LowHalf(w[11]) : 0;
            break;
        case 53: v = Ratio(((double)w[6] - w[7]) * 100.0, ref); break;
        case 61: case 62: case 63: v = share ? FinanceFigure(w, s, column) : 0; break;
        case 65: case 66: case 67: case 68: case 69: case 70: case 71: case 72: case 73: case 74:
            v = share ? BigOrderFigure(w, s, column) : 0;
            break;
        case 75:  // the expiry date, shown for a contract of a futures exchange in a plausible range
            v = futures && s.market <= '5' && s.expiryDate > 20170228 && s.expiryDate < 20280228 ? s.expiryDate : 0;
            break;
        case 76:  // an option's intrinsic value against its underlying's last price
            v = futures && s.option && s.hasUnderlyingPrice ? (double)(s.put ? s.strike - s.underlyingPrice : s.underlyingPrice - s.strike) / s.divisor : 0;
            break;
        default: return false;
        }
    }
    *pValue = IsPriceColumn(column) && s.divisor ? v / s.divisor : v;
    return true;
}

ColumnSubject StockColumnSubject(const CStationInitialData& data, const StationStock& s) {
    ColumnSubject subject;
    subject.stock = true;
    subject.index = (s.market & 0x0F) == 0;
    subject.market = s.market;
    subject.refPrice = s.refPrice;
    subject.avgDailyVolume = s.avgDailyVolume;
    subject.pFinance = &data.Finance(s);
    for (const StationCategory& c : data.Categories())
        if (c.market == s.market) subject.divisor = c.divisor;
    return subject;
}

ColumnSubject StationColumnSubject(const CStationInitialData& data, const StationQuoteKey& key) {
    if (key.stock) return StockColumnSubject(data, data.Stocks()[(size_t)key.index]);
    const StationContract& c = data.Contracts()[(size_t)key.index];
    ColumnSubject subject;
    subject.market = c.market;
    for (int i = 0; i < c.decimals; ++i) subject.divisor *= 10;
    subject.expiryDate = c.expiryDate;
    subject.option = (c.kind & 0x02) != 0;
    subject.put = c.put;
    subject.strike = c.strike;
    return subject;
}
