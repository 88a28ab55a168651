#pragma once
// The margin figure an order panel prices openable lots with: per lot and unit of price, for an
// account and a contract.
#include "market/Instrument.h"
#include "trading/book/Account.h"

class CTradeBar;

// Takes the figure from the account's margin-ratio list when dFigure is not above 0; a CTP
// account without one queues a margin-rate query on its session, an own-gateway account asks
// the bar (WM_LEG_QUOTE_CHECK) to query its gateway for the openable lots. The result: 8 found
// for a CTP account, 1 for a gateway account, 0 asked.
int RequestMarginRate(AccountRecord& account, const CodeItem& code, BYTE nHedge, const char* pszInstrumentId,
                      double& dFigure, CTradeBar* pBar, int nSlot);
