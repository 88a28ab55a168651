#pragma once
// Click-to-trade from a quote table: a double-click on a buy or sell price hands the contract
// and the counter price to the trade bar's quick order entry.
#include "app/Instrument.h"

// The side in the low byte (1 a buy-price cell, 0 a sell-price cell), the clicked cell index in
// the bytes above it; the row's code; 0.
void QuickOrderFromQuote(int nSideAndCell, const CodeItem* pCode, int nReserved);
