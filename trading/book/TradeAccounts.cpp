/*
 * Keeps the book's list of trading accounts and decides when its order lists are cleared or
 * redrawn. Accounts are found by key, by broker and id, or by a settlement block, each search
 * under m_mtxAccounts. The lock ends with the call, so a returned index holds only until an
 * account is removed. The stamps posted at a day change are of the kind that the refresh check
 * compares.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "market/AppMessages.h"
#include "platform/wm/Wnd.h"
#include "trading/book/TradeBook.h"
#include "trading/book/TradeEvents.h"

int CTradeBook::AddAccount() {
    CSingleLock lock(&m_mtxAccounts, TRUE);
    const int i = m_arAccounts.GetSize();
    m_arAccounts.SetSize(i + 1);
    m_arAccounts[i].accountSlot = (WORD)i;
    return i;
}

void CTradeBook::RemoveAccount(int nIndex) {
    CSingleLock lock(&m_mtxAccounts, TRUE);
    if (nIndex < 0 || nIndex >= m_arAccounts.GetSize()) return;
    m_arAccounts[nIndex].Close();
    // Later records move down but keep their old accountSlot: with three accounts, removing index
    // 1 leaves the last at index 1 with slot 2 until FindAccount scans past it.
    m_arAccounts.RemoveAt(nIndex);
}

void CTradeBook::CloseAllAccounts() {
    std::vector<AccountRecord> closing;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        for (AccountRecord& r : m_arAccounts) closing.push_back(std::move(r));
        m_arAccounts.RemoveAll();
    }
    // The records were moved out under the lock, so others already find an empty list and Close
    // holds nobody up.
    for (AccountRecord& r : closing) r.Close();
}

int16_t CTradeBook::FindAccount(WORD& nSlotHint, WORD nKey) {
    CSingleLock lock(&m_mtxAccounts, TRUE);
    const int n = m_arAccounts.GetSize();
    if (n == 0) return -1;
    if (nSlotHint < n && (WORD)m_arAccounts[nSlotHint].accountKey == nKey) return (int16_t)nSlotHint;
    for (int i = 0; i < n; ++i) {
        AccountRecord& r = m_arAccounts[i];
        // Repairs slots that a removal left stale, but only up to the match.
        if (r.accountSlot != i) r.accountSlot = (WORD)i;
        if ((WORD)r.accountKey == nKey) {
            nSlotHint = (WORD)i;
            return (int16_t)i;
        }
    }
    return -1;
}

// Unlike FindAccount, it writes neither slots nor a hint, and looks at the first nCount accounts
// at most.
int16_t CTradeBook::FindAccountQuiet(int nCount, DWORD nAccountWord) {
    CSingleLock lock(&m_mtxAccounts, TRUE);
    const int n = std::min(nCount, m_arAccounts.GetSize());
    if (n <= 0) return -1;
    const WORD nSlot = AccountWordSlot(nAccountWord), nKey = AccountWordKey(nAccountWord);
    if (nSlot < n && (WORD)m_arAccounts[nSlot].accountKey == nKey) return (int16_t)nSlot;
    for (int i = 0; i < n; ++i) {
        if ((WORD)m_arAccounts[i].accountKey == nKey) return (int16_t)i;
    }
    return -1;
}

void CTradeBook::CheckTradingDayRollover() {
    if (m_nBookDay == m_nTradingDay || !ClearOrderBookLists()) return;
    const int nKind = ShownListKind();
    HWND hBar = MessageWindow();
    if (hBar && nKind >= 0 && nKind < 8) PostMessage(hBar, WM_TRADE_EVENT, (WPARAM)nKind, (LPARAM)NewListStamp(nKind));
}

bool CTradeBook::AcceptListRefresh(int nKind, DWORD nSequence, int nTab) {
    if (nKind < 0 || nKind > 7) return false;
    if (nKind != nTab && !(nTab == 4 && (nKind == 1 || nKind == 2))) return false;
    if (nSequence <= (DWORD)m_nShownSeq[nKind]) return false;
    // Takes the latest stamp, not nSequence: if 6, 7 and 8 are waiting, accepting 6 stores 8, and
    // the other two are refused.
    m_nShownSeq[nKind] = LatestListStamp(nKind);
    return true;
}

int CTradeBook::FindAccountById(BYTE nBrokerIndex, const char* pszAccountId) {
    CSingleLock lock(&m_mtxAccounts, TRUE);
    for (int i = 0; i < m_arAccounts.GetSize(); ++i) {
        const AccountRecord& r = m_arAccounts[i];
        // The bound lets an id fill its array without a terminator.
        if (r.brokerIndex == nBrokerIndex && std::strncmp(r.accountId, pszAccountId, sizeof r.accountId) == 0) return i;
    }
    return -1;
}

int CTradeBook::FindSettlementAccount(const char* pBlock) {
    CSingleLock lock(&m_mtxAccounts, TRUE);
    for (int i = 0; i < m_arAccounts.GetSize(); ++i) {
        const AccountRecord& r = m_arAccounts[i];
        if (SettlementBlockNames(pBlock, r.brokerIndex, r.accountId, sizeof r.accountId)) return i;
    }
    return -1;
}

bool CTradeBook::MarkAccountDisconnected(WORD nKey) {
    CSingleLock lock(&m_mtxAccounts, TRUE);
    WORD nHint = 0xFFFF;
    // Takes the lock again on the same thread, so m_mtxAccounts must stay re-entrant.
    const int i = FindAccount(nHint, nKey);
    if (i < 0) return false;
    m_arAccounts[i].loginFlags = ACCOUNT_LOGIN_RECONNECTING;
    if (m_arAccounts.GetSize() == 1) return true;
    for (const AccountRecord& r : m_arAccounts)
        if (r.loginFlags & ACCOUNT_LOGIN_OK) return false;
    return true;
}
