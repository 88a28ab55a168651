/*
 * Works out prices, lots and the closable text from plain values, keeping no state between calls,
 * so a panel passes in what it knows and takes back the result. Prices come from a quote or a
 * step, lots from funds, a step or the closable positions. Side 0 buys throughout, and a buy
 * closes the short position.
 */
#include "trading/panels/OrderPanelRules.h"

#include <algorithm>
#include <cmath>

double LinkedPrice(int nLink, int nSide, const PanelQuote& q, double dTick, int nMoreDots, int nGuajiaDots) {
    const bool bBuy = nSide == 0;
    double price = 0;
    int nTicks = 0;
    switch (nLink) {
    case PRICE_LINK_NONE:
    case PRICE_LINK_COUNTER: price = bBuy ? q.ask : q.bid; break;
    case PRICE_LINK_QUEUE: price = bBuy ? q.bid : q.ask; break;
    case PRICE_LINK_LAST: price = q.last; break;
    case PRICE_LINK_COUNTER_OVER:
        price = bBuy ? q.ask : q.bid;
        nTicks = nMoreDots;
        break;
    case PRICE_LINK_QUEUE_OVER:
        price = bBuy ? q.bid : q.ask;
        nTicks = nGuajiaDots;
        break;
    default: return 0;
    }
    const double extra = nTicks * dTick;
    // Without extra ticks the quoted price goes back as it is; only a moved price is held within
    // the limits.
    if (extra == 0) return price;
    price += bBuy ? extra : -extra;
    if (price < q.lower) price = q.lower;
    else if (price > q.upper) price = q.upper;
    return price;
}

int OpenableLots(double dRatio, double dPrice, int nMultiplier, double dAvailable) {
    const double perLot = dRatio * dPrice * nMultiplier;
    // Written as a negation so a NaN margin also gives -1. A ratio of 0.1 at 3500 with multiplier
    // 10 makes 3500 a lot, and 10000 available opens 2.
    if (!(perLot > 1)) return -1;
    const double lots = dAvailable / perLot;
    if (!(lots >= 0)) return 0;  // funds overdrawn open nothing
    return lots >= 2147483647.0 ? 2147483647 : (int)lots;
}

CString ClosableText(int nClosable, int nClosableToday, BYTE market) {
    CString text;
    if (nClosable <= 0) return text;
    if (ClosesTodaySeparately(market) && nClosableToday > 0) text.Format("可平/今:%d/%d", nClosable, nClosableToday);
    else text.Format("可平:%d", nClosable);
    return text;
}

int StepLots(int nLots, int nStep, int nDirection) {
    // Summed in 64 bits, so a step up from the largest int is clamped instead of overflowing.
    const long long lots = (long long)nLots + (nDirection > 0 ? -nStep : nStep);
    return (int)std::clamp<long long>(lots, 1, 2147483647LL);
}

double StepPrice(double dValue, double dTick, int nDirection, int nDecimals, bool bAllowNegative) {
    double step = dTick;
    if (nDecimals == 0) {
        dValue = std::trunc(dValue);
        step = std::trunc(dTick);
        // A whole-number price must still move: a tick of 0.5 truncates to 0 and is raised to 1.
        if (step < 1) step = 1;
    }
    double v = dValue + (nDirection > 0 ? -step : step);
    if (v < 0 && !bAllowNegative) v = 0;
    // Keep the tick grid free of binary noise: 3500.2 - 0.2 shows 3500, not 3499.9999.
    const double scale = std::pow(10.0, nDecimals);
    return std::round(v * scale) / scale;
}

void ApplyLotsRule(int nRule, int nSide, const int (&closable)[CLOSE_COUNTS], BYTE market, int& nOffset, int& nLots) {
    if (nRule != 1 && nRule != 2) return;
    const bool bBuy = nSide == 0;
    const int all = closable[bBuy ? CLOSE_SHORT : CLOSE_LONG];
    const int today = closable[bBuy ? CLOSE_SHORT_TODAY : CLOSE_LONG_TODAY];
    if (today >= 1 && ClosesTodaySeparately(market)) {
        nOffset = OFFSET_CLOSE_TODAY;
        nLots = today;
    } else if (all > 0) {
        nOffset = OFFSET_CLOSE;
        nLots = all;
    }
    // Only the lots are reset; a closing offset picked above stays.
    if (nRule == 2) nLots = 0;
}
