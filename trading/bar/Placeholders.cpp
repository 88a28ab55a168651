// Placeholders for the parts of the trade bar not built yet: the request for quote, the lists'
// row actions, the self-close list, the account menu and
// selection, doing what the frame, the trade events and the order panel may
// rely on and nothing more.
#include <cstring>

#include "market/AppMessages.h"
#include "platform/core/Clock.h"
#include "platform/dialogs/MessageBox.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/TradeEvents.h"
#include "trading/book/TradeGlobals.h"
#include "trading/ctp/CtpText.h"

// Until the request for quote is built it is only counted.
void CTradeBar::RequestForQuote(const CodeItem&, const char*) { ++m_nQuoteRequests; }

// Until the self-close list window is built only its account is remembered.
void CTradeBar::ShowSelfCloseList(AccountRecord* pAccount) {
    m_nSelfCloseBroker = pAccount->brokerIndex;
    std::memcpy(m_szSelfCloseAccount, pAccount->accountId, sizeof m_szSelfCloseAccount);
}
void CTradeBar::ConfirmSelfCloseCancel(AccountRecord*, int32_t) {}

// ---- What the trade lists call -----------------------------------------------------------
void CTradeBar::ExerciseFromPosition(PositionRecord&, char, AccountRecord&, const FuturesContractRecord*,
                                     const FuturesProductRecord*) {}
void CTradeBar::SelfCloseFromPosition(PositionRecord&, AccountRecord&, const FuturesContractRecord*,
                                      const FuturesProductRecord*, int32_t, BYTE) {}
void CTradeBar::ApplyOptionSelfClose(AccountRecord&) {}
void CTradeBar::QuerySelfClose(AccountRecord&) {}

// The account menu is not built: static 1403 names the first account.
void CTradeBar::SelectCurrentAccount(BYTE) {
    CSingleLock lock(&m_mtxAccounts, TRUE);
    if (m_arAccounts.GetSize() > 0 && m_hWnd) SetDlgItemText(1403, m_arAccounts[0].accountId);
}


// Until the account selection is built the first account is the current one.
int CTradeBar::CurrentAccountIndex() const { return 0; }

