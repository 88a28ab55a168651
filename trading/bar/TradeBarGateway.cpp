// The trade bar's side of the own-gateway links: making an account's link, the link's reports
// (status, close, send pump), the timer's link step and letting links go.
#include <cstdio>
#include <cstring>

#include "framework/FrameServices.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "market/IniFile.h"
#include "market/Utilities.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "trading/bar/TradeBar.h"
#include "trading/gateway/GatewayLink.h"

namespace {

// The link an account word and a link pointer name, when that account still owns it.
CGatewayLink* OwnedLink(CTradeBook& book, WPARAM wParam, LPARAM lParam, int& nAccount) {
    nAccount = book.FindAccountQuiet(book.m_arAccounts.GetSize(), (DWORD)wParam);
    if (nAccount < 0) return nullptr;
    CGatewayLink* pLink = book.m_arAccounts[nAccount].pGatewayLink.get();
    return pLink == reinterpret_cast<CGatewayLink*>(lParam) ? pLink : nullptr;
}

}  // namespace

bool CTradeBar::GatewayServerOf(int nServerIndex, CString& strHost, UINT& nPort, CString& strHello1, CString& strHello2) {
    CStringArray values;
    // The reader answers whether the file was there; the lines are the array's.
    ReadIniSectionValues("TradeServers", values, g_TradeIniPath);
    if (nServerIndex < 0 || nServerIndex >= values.GetSize()) return false;
    // "%d%s%d%s%s": broker index, address, port, hello text 1, hello text 2.
    char host[128] {}, hello1[128] {}, hello2[128] {};
    int nBroker = 0, port = 0;
    const int n = std::sscanf(values[nServerIndex], "%d%127s%d%127s%127s", &nBroker, host, &port, hello1, hello2);
    if (n < 2) return false;
    strHost = host;
    nPort = n >= 3 && port > 0 ? (UINT)port : 0;
    strHello1 = n >= 5 ? hello1 : "";
    strHello2 = n >= 5 ? hello2 : "";
    return true;
}

void CTradeBar::CreateGatewaySession(AccountRecord* pAccount) {
    if (!pAccount) return;
    // 1.
    auto* pLink = new CGatewayLink();
    pLink->m_hTradeBar = m_hWnd;
    pLink->m_nServerIndex = (WORD)pAccount->serverIndex;
    pLink->m_nBrokerIndex = pAccount->brokerIndex;
    pLink->m_nAccountSlot = pAccount->accountSlot;
    pLink->m_nAccountKey = (WORD)pAccount->accountKey;
    pLink->m_bClosing = 0;
    pLink->m_nPostedSends = 0;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        pAccount->pGatewayLink.reset(pLink);
    }
    // 2.
    CString host, hello1, hello2;
    UINT nPort = 0;
    if (!GatewayServerOf(pAccount->serverIndex, host, nPort, hello1, hello2)) return;
    const GatewayServer server { host, nPort, hello1, hello2 };
    pLink->Dial(server);
}

LRESULT CTradeBar::OnGatewayStatus(WPARAM wParam, LPARAM) {
    FindAccountQuiet(m_arAccounts.GetSize(), (DWORD)wParam);
    return 0;
}

LRESULT CTradeBar::OnGatewayClosed(WPARAM wParam, LPARAM lParam) {
    auto* pLink = reinterpret_cast<CGatewayLink*>(lParam);
    // 1. The report of a link let go of: the bin deletes it.
    if (m_GatewayBin.Release(pLink)) return 0;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        // 2., 3. A link nobody owns any more is not touched, and no beep sounds for it: its
        // account has a newer link, or none, so no connection of the user's has been lost.
        int i = -1;
        if (!OwnedLink(*this, wParam, lParam, i)) return 0;
        AccountRecord& r = m_arAccounts[i];
        pLink->m_nAccountSlot = (WORD)i;
        if (pLink->m_bClosing) r.pGatewayLink.reset();
        else PostMessage(WM_TRADE_EVENT, TRADE_EVENT_DISCONNECTED, (LPARAM)(WORD)r.accountKey);
    }
    // 4.
    if (g_pMainFrame && g_pMainFrame->FrameWindow()) ::PostMessage(g_pMainFrame->FrameWindow(), WM_PLAY_BEEP, 330, 200);
    return 0;
}

LRESULT CTradeBar::OnGatewaySend(WPARAM wParam, LPARAM lParam) {
    CSingleLock lock(&m_mtxAccounts, TRUE);
    int i = -1;
    // A post may outlive its link: only a link an account still owns is pumped.
    CGatewayLink* pLink = OwnedLink(*this, wParam, lParam, i);
    if (!pLink) return 0;
    --pLink->m_nPostedSends;
    CSingleLock send(&m_mtxGatewaySend, TRUE);
    pLink->OnSend();
    return 0;
}

bool CTradeBar::CloseGatewayLinks() {
    bool bAny = false;
    CSingleLock lock(&m_mtxAccounts, TRUE);
    for (AccountRecord& r : m_arAccounts) {
        if (!r.pGatewayLink) continue;
        bAny = true;
        m_GatewayBin.Add(std::unique_ptr<CGatewayLink>(r.pGatewayLink.release()));
    }
    return bAny;
}

void CTradeBar::DiscardGatewayLink(AccountRecord& account) {
    CSingleLock lock(&m_mtxAccounts, TRUE);
    if (account.pGatewayLink) m_GatewayBin.Add(std::unique_ptr<CGatewayLink>(account.pGatewayLink.release()));
}

bool CTradeBar::CheckAccountLink(int nAccount) {
    CSingleLock lock(&m_mtxAccounts, TRUE);
    if (nAccount < 0 || nAccount >= m_arAccounts.GetSize()) return true;
    AccountRecord& r = m_arAccounts[nAccount];
    CGatewayLink* pLink = r.pGatewayLink.get();
    if (!pLink) return true;
    CString host, hello1, hello2;
    UINT nPort = 0;
    const bool bServer = !pLink->m_bClosing && pLink->m_nState != CGatewayLink::kConnected && pLink->ReconnectDue() &&
                         GatewayServerOf(pLink->m_nServerIndex, host, nPort, hello1, hello2);
    const GatewayServer server { host, nPort, hello1, hello2 };
    return pLink->OnBarTimer((WORD)nAccount, (WORD)r.accountKey, bServer ? &server : nullptr);
}

// A book written on a session's thread (the day its login opened) reports there too: the ring
// and the log take a line from any thread, the frame's notice only from the GUI thread.
void CTradeBar::LogBookError(const char* text) {
    if (platform::IsGuiThread()) {
        LogError(text);
        return;
    }
    AddMessage(text, TRADE_MSG_ERROR, 1);
    AppendLogLine(g_TradeErrLogPath, text);
}
