// What the CTP sessions ask of the bar on their API threads: posts to the bar and the frame,
// list stamps, the login wait's status line, the one-time password, the transfer request, the
// login answer and the error reports.
#include <algorithm>
#include <cstring>

#include "framework/FrameServices.h"
#include "market/AppMessages.h"
#include "platform/core/Clock.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/TradeEvents.h"
#include "trading/book/TradeGlobals.h"
#include "trading/ctp/CtpSession.h"
#include "trading/ctp/CtpText.h"

bool CTradeBar::HasWindow() const {
    const HWND hBar = MessageWindow();
    return hBar && ::IsWindow(hBar);
}

// A worker's event that cannot reach the bar (its window gone) takes its block with it.
void CTradeBar::PostToBar(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND hBar = MessageWindow();
    if ((!hBar || !::PostMessage(hBar, message, wParam, lParam)) && message == WM_TRADE_EVENT) FreeTradeEventBlock(wParam, lParam);
}

bool CTradeBar::PostToFrame(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND hFrame = g_pMainFrame ? g_pMainFrame->FrameWindow() : nullptr;
    return hFrame && ::PostMessage(hFrame, message, wParam, lParam);
}

int32_t CTradeBar::RenewListStamp(int nKind) { return NewListStamp(nKind); }

int32_t CTradeBar::ListStamp(int nKind) const { return LatestListStamp(nKind); }

// The wait window belongs to the GUI thread: the text travels there in a block of the
// settlement's layout (broker, id, text).
void CTradeBar::ShowLoginWaitText(BYTE nBrokerIndex, const char* pszAccountId, const char* pszText) {
    char* pBlock = MakeSettlementBlock(nBrokerIndex, pszAccountId, pszText);
    if (!HasWindow() || !::PostMessage(MessageWindow(), WM_LOGIN_WAIT_TEXT, 0, (LPARAM)pBlock)) delete[] pBlock;
}

LRESULT CTradeBar::OnLoginWaitText(WPARAM, LPARAM lParam) {
    EventBlock block((char*)lParam);
    if (!block || !LoginWaitShown()) return 0;
    if (SettlementBroker(block.get()) == m_nLoginWaitBroker && m_strLoginWaitAccount == SettlementAccountId(block.get()))
        SetLoginWaitText(SettlementText(block.get()));
    return 0;
}

void CTradeBar::TakeOneTimePassword(char* pszOut, int nSize) {
    CSingleLock lock(&m_mtxListStamps, TRUE);
    if (nSize <= 0) return;
    const size_t n = std::min((size_t)nSize - 1, (size_t)m_strPendingDynamicPassword.GetLength());
    std::memcpy(pszOut, (const char*)m_strPendingDynamicPassword, n);
    pszOut[n] = 0;
    WipeString(m_strPendingDynamicPassword);
}

bool CTradeBar::GetTransferRequest(CtpTransferRequest& out) {
    CSingleLock lock(&m_mtxListStamps, TRUE);
    if (!m_pBankDialog || m_nBankIndex < 0 || m_nBankIndex >= m_nBankCount) return false;
    out = CtpTransferRequest {};
    out.nRegistration = m_nBankIndex;
    CopyText(out.szPassword, m_strFundPassword);
    CopyText(out.szBankPassword, m_strBankPassword);
    out.dAmount = m_dTransferAmount;
    return true;
}

// The record of an account by broker and id, searched from the last; -1 when none. The caller
// holds the accounts' lock.
int CTradeBar::FindAccountFromLast(BYTE nBrokerIndex, const char* pszAccountId) {
    for (int i = m_arAccounts.GetSize() - 1; i >= 0; --i) {
        const AccountRecord& r = m_arAccounts[i];
        if (r.brokerIndex == nBrokerIndex && std::strncmp(r.accountId, pszAccountId, sizeof r.accountId) == 0) return i;
    }
    return -1;
}

int32_t CTradeBar::OnCtpLoginOk(BYTE nBrokerIndex, const char* pszAccountId, int32_t nTradingDay, BYTE bRelogin) {
    CString relogin;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        const int i = FindAccountFromLast(nBrokerIndex, pszAccountId);
        if (i < 0) return 1;
        AccountRecord& r = m_arAccounts[i];
        // 1.
        if (r.state == ACCOUNT_STATE_FAILED) return 0;
        // 2.
        if (r.tradingDay != nTradingDay) r.tradingDay = nTradingDay;
        // 3.
        if (bRelogin) {
            g_TradeLoggedInOnce = 1;
            r.loginFlags |= ACCOUNT_LOGIN_OK;
            g_TradeStatus = 1;
            g_TradeOnline = 1;
            relogin = r.accountId;
            relogin += " 交易登录（重连）成功 ";
            if (r.pCtpSession && r.pCtpSession->m_pSpi) relogin += r.pCtpSession->m_pSpi->m_szLoginMessage;
        }
        // 4.
        r.state = ACCOUNT_STATE_CTP_READY;
        if (g_TradeStatus == 0) g_TradeStatus = 4;
    }
    // The ring's lock comes last: the message waits until the accounts are let go.
    if (!relogin.IsEmpty()) AddMessage(relogin, TRADE_MSG_PLAIN, 1);
    // A later trading day opens here, on the session's thread, before the flows it resumes
    // merge anything: they merge into the day's book, never into one a later load replaces.
    if (OpenTradingDay(nTradingDay)) PostToBar(WM_TRADE_EVENT, TRADE_EVENT_DAY_OPENED, 0);
    // A front of an earlier day (not rolled over yet): its rows stay out of the book's day.
    const int32_t nBookDay = m_nTradingDay;
    if (nTradingDay != 0 && nTradingDay < nBookDay) {
        CString text;
        text.Format("%s 交易前置仍在较早的交易日%d (当前交易日%d), 其报单、成交和持仓不计入当日, 该帐户暂停委托和撤单", pszAccountId,
                    (int)nTradingDay, (int)nBookDay);
        AddMessage(text, TRADE_MSG_ERROR, 1);
    }
    return 1;
}

void CTradeBar::ReportCtpError(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcRspInfoField* pInfo, BYTE nKind) {
    if (!pInfo) return;
    char message[sizeof pInfo->ErrorMsg + 1];
    CopyText(message, pInfo->ErrorMsg);
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        if (FindAccountById(nBrokerIndex, pszAccountId) < 0) return;
        if (nKind == 1) {
            AccountRecord& r = m_arAccounts[FindAccountById(nBrokerIndex, pszAccountId)];
            r.state = ACCOUNT_STATE_FAILED;
            r.loginTime = (uint32_t)platform::Now();
            if (g_TradeStatus == 0) g_TradeStatus = 16;
        }
    }
    if (nKind == 1) {
        PostErrorBox(message, "交易登录失败", 0);
        return;
    }
    CString text;
    if (nKind == 4) text.Format("撤单错误:%s", message);
    else text.Format("错误: 代码%d, %s", pInfo->ErrorID, message);
    AddMessage(text, TRADE_MSG_ERROR, 1);
}
