/*
 * Looks up an account's margin figure in its ratio list and, on a miss, may start a request,
 * leaving dFigure unchanged. A result of 0 also covers a bad slot and a missing CTP session.
 */
#include "trading/bar/MarginRate.h"

#include "market/AppMessages.h"
#include "trading/bar/TradeBar.h"
#include "trading/ctp/CtpSession.h"

int RequestMarginRate(AccountRecord& account, const CodeItem& code, BYTE nHedge, const char* pszInstrumentId,
                      double& dFigure, CTradeBar* pBar, int nSlot) {
    if (nSlot < 0 || nSlot > 1) return 0;
    // Without a bar there is no mutex to take, so the lock is built unlocked.
    CSingleLock lock(pBar ? &pBar->m_mtxAccounts : nullptr, pBar != nullptr);
    if (account.IsCtp()) {
        if (!account.pCtpSession) return 0;
        if (!(dFigure > 0)) {
            if (const MarginRatioEntry* pEntry = FindRatioEntry(account.pMarginRatios.get(), code.key)) {
                dFigure = pEntry->ratio;
                return 8;
            }
        }
        if (dFigure == 0 && pszInstrumentId && *pszInstrumentId && account.pCtpSession->m_pSpi) {
            account.pCtpSession->m_pSpi->QueueMarginQuery(pszInstrumentId);
            account.pCtpSession->m_pSpi->QueryNextMarginRate();
        }
        return 0;
    }
    // Unlike the CTP branch, this lookup runs even when dFigure is already above 0, and a hit
    // replaces it.
    if (const MarginRatioEntry* pEntry = FindRatioEntry(account.pMarginRatios.get(), code.key)) {
        dFigure = pEntry->ratio;
        return 1;
    }
    // The leg fields are filled before the message is posted, so its handler finds this request's
    // contract.
    account.legSide = nHedge;
    account.legContracts[nSlot] = code.index;
    account.legAnswers[nSlot] = -1;
    if (pBar && pBar->m_hWnd)
        ::PostMessage(pBar->m_hWnd, WM_LEG_QUOTE_CHECK, MakeAccountWord(account.accountSlot, (WORD)account.accountKey), nSlot);
    return 0;
}
