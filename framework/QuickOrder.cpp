/*
 * Turns a click on a futures quote into a prefilled order panel, or into a quote request for an
 * option with no counter price. Missing data, a non-futures market or no trade bar window ends the
 * call silently.
 */
#include "framework/QuickOrder.h"

#include "framework/FrameServices.h"
#include "market/FrameGlobals.h"
#include "market/FrameSettings.h"
#include "market/InstrumentLookup.h"
#include "market/TradeState.h"

namespace {

constexpr BYTE kFlashOrderDisabled = 2;  // modes above it trade nothing from quotes

}  // namespace

void QuickOrderFromQuote(int nSide, const CodeItem* pCode, int nLots) {
    QuickOrderToTradeBar(g_pMainFrame ? g_pMainFrame->TradeBar() : nullptr, nSide, pCode, nLots);
}

void QuickOrderToTradeBar(ITradeBarHooks* pTradeBar, int nSide, const CodeItem* pCode, int nLots) {
    // 1.
    if (g_FlashOrderMode > kFlashOrderDisabled || !pCode) return;
    // Only the low byte decides: 0x0300 is a buy, 0x0301 a sell.
    const bool bBuy = (nSide & 0xFF) == 0;
    // 2.
    CodeItem code = *pCode;
    if (code.key.market < '0' || code.key.market > '?') return;
    const InstrumentRecord* pRecord = FindInstrument(&code, false);
    if (!pRecord || code.index < 0 || code.index >= g_FuturesCount || !g_FuturesQuotes || !g_FuturesContracts) return;
    // 3.
    const FuturesQuote& quote = g_FuturesQuotes[code.index];
    int32_t price = 0;
    if (g_QuickOrderGrab) price = quote.word[bBuy ? QUOTE_HIGH : QUOTE_LOW];
    else price = quote.word[bBuy ? QUOTE_ASK_PRICE : QUOTE_BID_PRICE];
    // An empty price falls back to the other side of the quote; counter below does not. With ask 0
    // and bid 500, a buy gets price 500 but counter 0, so an option asks for a quote while another
    // contract opens the panel at 500.
    if (price == 0) price = quote.word[bBuy ? QUOTE_BID_PRICE : QUOTE_ASK_PRICE];
    const int32_t counter = quote.word[bBuy ? QUOTE_ASK_PRICE : QUOTE_BID_PRICE];
    // 4.
    char id[31] = {};
    GetExchangeInstrumentId(pRecord, code.index, id);
    if (!id[0] || !pTradeBar || !pTradeBar->TradeBarWindow()) return;
    // 5.
    if (counter == 0 && (g_FuturesContracts[code.index].kind & KIND_OPTION)) {
        pTradeBar->RequestForQuote(code, id);
        return;
    }
    // 6.
    pTradeBar->OpenOrderPanel(code, bBuy ? 0 : 1, id, (double)price, nLots, g_QuickOrderOffset, g_QuickOrderSpeculation, 0, 0);
}
