// Placeholders for the parts of the trade bar not built yet: the quote tick, the gateway links'
// close, the exchange states, the order panels' opening, the account selection and the closable
// position, doing what the frame and the order panel may rely on and nothing more.
#include <cstring>

#include "market/FrameSettings.h"
#include "market/IniFile.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/TradeGlobals.h"

int CTradeBar::AccountCount() const { return 0; }
// No account holds a gateway link until the account table is built.
bool CTradeBar::CloseGatewayLinks() { return false; }
// Until the quote tick is built it only keeps the order panel on the quote.
void CTradeBar::OnQuoteTick() { RefreshOrderPanelQuote(); }

// Until the order entry is built: the request is kept, and with a logged-in account the
// single-account panel opens with it (an open one closes first).
void CTradeBar::OpenOrderPanel(const CodeItem& code, int nSide, const char* pszInstrumentId, double dPrice, int nLots,
                               BYTE nOffset, BYTE nHedge, int, int) {
    OrderPanelPrefill& p = m_LastOrderPrefill;
    p = OrderPanelPrefill {};
    p.code = code;
    p.nSide = nSide;
    std::strncpy(p.szInstrumentId, pszInstrumentId ? pszInstrumentId : "", sizeof p.szInstrumentId - 1);
    p.dPrice = dPrice;
    p.nLots = nLots;
    p.nOffset = nOffset;
    p.nHedge = nHedge;
    if (m_pOrderPanel) {
        if (::IsWindow(m_pOrderPanel->GetSafeHwnd())) m_pOrderPanel->DestroyWindow();
        delete m_pOrderPanel;
        m_pOrderPanel = nullptr;
    }
    if (m_arAccounts.GetSize() == 0) return;
    m_pOrderPanel = CreateOrderPanel(p);
}
void CTradeBar::RequestForQuote(const CodeItem&, const char*) { ++m_nQuoteRequests; }

// Until the account selection is built the first account is the current one.
int CTradeBar::CurrentAccountIndex() const { return 0; }

CString CTradeBar::BrokerName(int nIndex) const {
    CStringArray brokers;
    ReadIniSectionKeys("TradeBroke", brokers, g_TradeIniPath);
    return nIndex >= 0 && nIndex < brokers.GetSize() ? brokers[nIndex] : CString();
}

// Until the fast-trading actions are built: the position record's counts less the lots frozen by
// closing orders, CTP accounts only; today's lots count on SHFE and INE alone.
void CTradeBar::GetClosablePosition(AccountRecord& account, const CodeItem& code, int32_t& nLong, int32_t& nShort,
                                    int32_t& nLongToday, int32_t& nShortToday, PositionRecord* pPosition) {
    CSingleLock lock(&m_mtxPositions, TRUE);
    if (!pPosition) {
        for (int i = 0; i < m_arPositions.GetSize(); ++i) {
            PositionRecord& r = m_arPositions[i];
            if (r.accountKey == account.accountKey && std::memcmp(&r.code.key, &code.key, sizeof(InstrumentKey)) == 0) {
                pPosition = &r;
                break;
            }
        }
    }
    if (!pPosition || !account.IsCtp()) return;
    const bool bToday = code.key.market == '0' || code.key.market == '3';
    nLong = pPosition->longLots - pPosition->longFrozen;
    nShort = pPosition->shortLots - pPosition->shortFrozen;
    nLongToday = bToday ? pPosition->longTodayLots - pPosition->longFrozenToday : 0;
    nShortToday = bToday ? pPosition->shortTodayLots - pPosition->shortFrozenToday : 0;
}
