#pragma once
// The trade bar as the frame holds it: a member constructed with the frame. Until the trading
// subsystem is built it is an object without a window (see Placeholders.cpp).
#include "platform/wm/Wnd.h"

class CTradeBar : public CWnd {
public:
    CTradeBar();
    ~CTradeBar() override;

    // Non-zero when the frame must wait before it closes.
    int OnFrameClose();
    // True when own-gateway links are being closed.
    bool CloseGatewayLinks();
    void RestoreFocus();
    void OnQuoteTick();
    void OnExchangeStatus(BYTE slot, BYTE state, BYTE source);

    BYTE m_ExchangeStates[8] {};  // the last trading state of each exchange slot
};
