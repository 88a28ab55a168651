#pragma once
// The trade bar as the frame holds it: a member constructed with the frame. Until the trading
// subsystem is built it is an object without a window (see Placeholders.cpp).
#include "market/Instrument.h"
#include "market/TradeState.h"
#include "trading/book/TradeBook.h"
#include "platform/wm/Wnd.h"

// What an order panel is opened with: the contract, side 0 buy / 1 sell, the exchange
// instrument id, the price in price units, lots (0 the panel's default), offset and hedge flags.
struct OrderPanelPrefill {
    CodeItem code {};
    int nSide { 0 };
    char szInstrumentId[31] {};
    double dPrice { 0 };
    int nLots { 0 };
    BYTE nOffset { 0 };
    BYTE nHedge { 0 };
};

class CTradeBar : public CWnd, public CTradeBook, public ITradeBarHooks {
public:
    CTradeBar();
    ~CTradeBar() override;

    // Non-zero when the frame must wait before it closes.
    int OnFrameClose();
    // True when own-gateway links are being closed.
    bool CloseGatewayLinks();
    void OnQuoteTick();

    // What the quote push and the quote pages ask of the bar.
    HWND TradeBarWindow() const override { return m_hWnd; }
    BYTE ExchangeState(BYTE slot) const override { return slot < EXCHANGE_SLOTS ? g_ExchangeState[slot] : 0; }
    void OnExchangeStatus(BYTE slot, BYTE state, BYTE source) override { CTradeBook::OnExchangeStatus(slot, state, source); }
    void OpenOrderPanel(const CodeItem& code, int nSide, const char* pszInstrumentId, double dPrice, int nLots,
                        BYTE nOffset, BYTE nHedge, int nReserved1, int nReserved2) override;
    void RequestForQuote(const CodeItem& code, const char* pszInstrumentId) override;
    void RestoreFocus() override;

    // 0 when the account's session can take a request; -1 no session, -2 the gateway link is
    // down, -10 the gateway's link to the exchange is down (each reported as an error).
    int CheckGatewayLink(AccountRecord& account);
    // Until the message line is built: an error goes where messages go.
    void LogError(const char* pszText, int16_t nLength, const BYTE* pBytes, int nCount);

    // Until the order panels are built: the last order asked for, and how many quote requests.
    OrderPanelPrefill m_LastOrderPrefill;
    int m_nQuoteRequests { 0 };
};
