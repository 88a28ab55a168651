#pragma once
// The order panels' arithmetic without a window: the price a link takes from the quote, the
// lots the funds allow to open, the closable-lots text, the steps of the arrow keys and spins,
// and the closing offset an opener's lots rule picks.
#include "platform/core/String.h"
#include "platform/core/Types.h"
#include "trading/book/ExchangeStatus.h"

// The choices of the price-link box.
enum PriceLink : BYTE {
    PRICE_LINK_NONE = 0,      // "不联动": the counter price at the first refresh only
    PRICE_LINK_COUNTER,       // "对价联动"
    PRICE_LINK_QUEUE,         // "挂价联动"
    PRICE_LINK_LAST,          // "最新价联动"
    PRICE_LINK_COUNTER_OVER,  // "对价超价": g_PriceMoreDots ticks beyond the counter price
    PRICE_LINK_QUEUE_OVER,    // "挂价超价": g_GuajiaMoreDots ticks beyond the own side
    PRICE_LINK_COUNT
};

// A contract's quote in currency units.
struct PanelQuote {
    double last { 0 };
    double bid { 0 };
    double ask { 0 };
    double upper { 0 };  // limit prices
    double lower { 0 };
};

// The price of a link for a buy (side 0) or a sell; the over-price links move n ticks beyond
// and are held within the limit prices.
double LinkedPrice(int nLink, int nSide, const PanelQuote& quote, double dTick, int nMoreDots, int nGuajiaDots);

// Lots the available funds open at the margin ratio (per unit of money), the price and the
// contract multiplier; -1 when a lot's margin is not above 1 (no figure to go by).
int OpenableLots(double dRatio, double dPrice, int nMultiplier, double dAvailable);

// The closable-lots text of one side: "可平/今:%d/%d" where today's lots count, else "可平:%d";
// empty (the text hidden) without closable lots.
CString ClosableText(int nClosable, int nClosableToday, BYTE market);

// The lots after a step of nStep (positive direction subtracts), never below 1.
int StepLots(int nLots, int nStep, int nDirection);
// A price field after one tick (positive direction subtracts); below 0 becomes 0 unless
// negative prices are allowed. Without decimals the tick is whole.
double StepPrice(double dValue, double dTick, int nDirection, int nDecimals, bool bAllowNegative);

// Closable lots of an account in a contract: long, short, long today, short today.
enum { CLOSE_LONG, CLOSE_SHORT, CLOSE_LONG_TODAY, CLOSE_SHORT_TODAY, CLOSE_COUNTS };

// Offset codes of the panel.
enum : int { OFFSET_OPEN = 0, OFFSET_CLOSE = 1, OFFSET_CLOSE_TODAY = 2 };

// The opener's lots rule 1 or 2: a buy closes the short side, a sell the long side; today's lots
// first on SHFE and INE. Leaves offset and lots alone when the side has nothing to close; rule
// 2 then takes lots 0 (the variety's default follows).
void ApplyLotsRule(int nRule, int nSide, const int (&closable)[CLOSE_COUNTS], BYTE market, int& nOffset, int& nLots);
