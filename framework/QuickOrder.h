#pragma once
// Click-to-trade: a double-click on a bid or ask price of a quote table, or the quick order
// bar, opens the trade bar's order panel prefilled with the contract, side and counter price.
#include "market/Instrument.h"

class ITradeBarHooks;

// Side in the low byte: 0 buy, any other value sell (the quote tables put the clicked cell in
// the bytes above it). Lots 0: the panel's default.
void QuickOrderFromQuote(int nSide, const CodeItem* pCode, int nLots);
// The same against a given trade bar (the frame's, for the call above); nothing without its window.
void QuickOrderToTradeBar(ITradeBarHooks* pTradeBar, int nSide, const CodeItem* pCode, int nLots);
