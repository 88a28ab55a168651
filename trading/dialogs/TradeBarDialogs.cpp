// The login dialogs the bar opens.
#include "trading/bar/TradeBarDialogs.h"

ITradeBarDialogs* g_pTradeBarDialogs = nullptr;
