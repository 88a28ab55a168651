#pragma once
// The trade bar's dialogs as a re-price meets them: its prompt answers OK with the price 3600.
#include "trading/bar/TradeBar.h"
#include "trading/bar/TradeBarDialogs.h"

class CRepricePrompt : public ITradeBarDialogs {
public:
    bool RunLoginDialog(CTradeBar&, TradeLoginChoice&) override { return false; }
    CWnd* CreateLoginWait(CTradeBar&, const char*, BYTE, int, const char*, const char*) override { return nullptr; }
    int AskPrice(CTradeBar&, const char*, const char*, const char*, CString& text, bool) override {
        text = "3600";
        return TRADE_PROMPT_OK;
    }
};
