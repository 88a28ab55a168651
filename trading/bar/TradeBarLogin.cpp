// The login flow: the login dialog's result becomes an account record with its session and a
// login wait window; the sessions' answers end in login done or login failed.
#include <cstdio>
#include <cstring>

#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/FrameGlobals.h"
#include "market/FrameSettings.h"
#include "market/IniFile.h"
#include "platform/core/File.h"
#include "platform/core/Gbk.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/MessageBox.h"
#include "trading/bar/TradeBar.h"
#include "trading/bar/TradeBarDialogs.h"
#include "trading/book/TradeGlobals.h"
#include "trading/book/TradeLoginIni.h"
#include "trading/ctp/CtpSession.h"
#include "trading/ctp/CtpText.h"

// Holds the one group login under way. Login turns a further group login away while busy is set,
// and otherwise clears and refills the block before StartGroupLogin.
GroupLoginBlock g_GroupLogin;

namespace {

constexpr int IDC_WAIT_TEXT = 1003;
// Sent as the command of WM_FRAME_COMMAND. Its parameter is 3 when an account has logged in behind
// a hidden bar, and 0 when a login ends with no usable account.
constexpr WPARAM FRAME_SHOW_TRADE_BAR = 120;

// Copies at most N - 1 bytes and zeroes the rest of the field, so the text is always terminated
// and nothing of a longer earlier value stays behind it. pszText must not be null.
template <size_t N>
void PutText(char (&field)[N], const char* pszText) {
    const size_t n = platform::GbkCutLength(std::string_view(pszText, std::strlen(pszText)), N - 1);
    std::memcpy(field, pszText, n);
    std::memset(field + n, 0, N - n);
}

}  // namespace

int CTradeBar::AccountCount() const { return m_arAccounts.GetSize(); }

// ---- the login wait window ----------------------------------------------------------------

bool CTradeBar::LoginWaitShown() const { return m_pLoginWait && ::IsWindow(m_pLoginWait->GetSafeHwnd()); }

void CTradeBar::SetLoginWaitText(const char* pszText) {
    if (LoginWaitShown()) m_pLoginWait->SetDlgItemText(IDC_WAIT_TEXT, pszText);
}

// Can be called with no wait window. The object is released even when its window is already gone,
// and a living window is destroyed before its object.
void CTradeBar::DestroyLoginWait() {
    if (!m_pLoginWait) return;
    if (::IsWindow(m_pLoginWait->GetSafeHwnd())) m_pLoginWait->DestroyWindow();
    m_pLoginWait.reset();
}

// ---- Login ----------------------------------------------------------------------------------

void CTradeBar::Login() {
    // 1.
    const bool bHadAccounts = AccountCount() > 0;
    TradeLoginChoice c;
    const bool bOk = g_pTradeBarDialogs && RunModal([&] { return g_pTradeBarDialogs->RunLoginDialog(*this, c); });
    // 2.
    if (!bOk) {
        // bHadAccounts was read before the dialog ran, so this tells the frame only when the
        // cancelled login leaves the bar as empty as it was.
        if (!bHadAccounts) PostToFrame(WM_FRAME_COMMAND, FRAME_SHOW_TRADE_BAR, 0);
        RestoreFocus();
        return;
    }
    // 3. The broker is not compared: one id, one login.
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        for (const AccountRecord& r : m_arAccounts) {
            if (std::strncmp(r.accountId, c.strAccountId, sizeof r.accountId) == 0) {
                // The scan needs the table locked, the notice does not, so the lock goes first.
                lock.Unlock();
                PostNotice("禁止重复登录!");
                WipeString(c.strPassword);
                return;
            }
        }
    }
    // 4.
    if (c.nServerIndex < 0 || c.nServerIndex >= g_TradeServers.GetSize()) {
        // Checked before a record is added: CreateSession takes the server's name and address from
        // this index and would have no fronts without it.
        PostNotice("未选择主站, 无法登录!");
        WipeString(c.strPassword);
        return;
    }
    // 5.
    DestroyLoginWait();
    m_bLoginStarted = 1;
    // 6.
    CSingleLock lock(&m_mtxAccounts, TRUE);
    // The lock stays held while r is in use, because r refers into the table and adding or
    // removing a record could leave it pointing elsewhere.
    const int i = AddAccount();
    AccountRecord& r = m_arAccounts[i];
    r.brokerIndex = g_CurBrokerIndex;
    // A broker index beyond the table gives flags of 0 instead of a read past its end.
    r.brokerFlags = g_CurBrokerIndex < g_BrokerTable.GetSize() ? g_BrokerTable[g_CurBrokerIndex].flags : 0;
    PutText(r.accountId, c.strAccountId);
    PutText(r.password, c.strPassword);
    WipeString(c.strPassword);
    // Slot and key together name the record from now on: the login answers look it up by this pair
    // through FindAccount.
    r.accountSlot = (WORD)i;
    r.accountKey = (int16_t)c.nAccountKey;
    r.serverIndex = (int16_t)c.nServerIndex;
    r.loginTime = (uint32_t)g_CurTimeT;
    {
        // A dynamic password left from an earlier login must not be used for this one. This lock
        // is taken inside the accounts' lock, an order to keep when both are needed.
        CSingleLock pending(&m_mtxListStamps, TRUE);
        WipeString(m_strPendingDynamicPassword);
    }
    if (c.nGroup == 0) {
        // 7.
        if (g_DynamicPasswordOn && !c.strDynamicPassword.IsEmpty()) {
            CSingleLock pending(&m_mtxListStamps, TRUE);
            m_strPendingDynamicPassword = c.strDynamicPassword;
        }
        WipeString(c.strDynamicPassword);
        // The wait window is made before the session, so it is already there when the session's
        // answer comes to close it or to write in it.
        m_strLoginWaitAccount = r.accountId;
        m_nLoginWaitBroker = r.brokerIndex;
        m_nLoginWaitGroup = 0;
        if (g_pTradeBarDialogs)
            m_pLoginWait.reset(g_pTradeBarDialogs->CreateLoginWait(*this, r.accountId, r.brokerIndex, 0, "正在登录, 请等待...", "正在连接..."));
        CreateSession(&r);
    } else {
        // 8.
        if (g_GroupLogin.busy) {
            // The record has no session to wait for: it goes at once.
            RemoveAccount(i);
            // The box waits for the user. Holding the accounts' lock that long would stall any
            // thread that needs the table.
            lock.Unlock();
            AfxMessageBox("组登录被取消, 因为上次组登录还在进行中.....");
            return;
        }
        // An empty account with a non-zero group marks the wait as one for a whole group.
        m_strLoginWaitAccount.Empty();
        m_nLoginWaitBroker = 0;
        m_nLoginWaitGroup = c.nGroup;
        if (g_pTradeBarDialogs)
            m_pLoginWait.reset(g_pTradeBarDialogs->CreateLoginWait(*this, "", 0, c.nGroup, "组登录", "正在登录, 请等待..."));
        g_GroupLogin.Clear();
        g_GroupLogin.busy = 1;
        g_GroupLogin.pBar = this;
        PutText(g_GroupLogin.accountId, c.strAccountId);
        // The dialog's password was wiped above, so the record's copy is the one to take.
        PutText(g_GroupLogin.password, r.password);
        g_GroupLogin.group = (int16_t)c.nGroup;
        // r must not be used after this point, since the table may change once the lock is free.
        lock.Unlock();
        StartGroupLogin();
    }
    // A single login held the lock through CreateSession and lets it go here; a group login did so
    // before StartGroupLogin.
    lock.Unlock();
    // 9.
    RestoreFocus();
}

// ---- sessions --------------------------------------------------------------------------------

void CTradeBar::CreateSession(AccountRecord* r) {
    // The rest of the method is for CTP accounts only; others get their session from
    // CreateGatewaySession.
    if (!r->IsCtp()) {
        CreateGatewaySession(r);
        return;
    }
    // 1.
    CString key;
    // Account 1001 at broker index 2 has its state under "1001_2", so equal ids at two brokers
    // stay apart.
    key.Format("%s_%d", r->accountId, (int)r->brokerIndex);
    char state[128] = {};
    int32_t nStoredOrderRef = 0;
    GetPrivateProfileString("AccountState", key, "", state, sizeof state, g_TradeIniPath);
    unsigned ref = 0;
    int day = 0;
    // The order reference is stored in hexadecimal and the day in decimal: a leading "1a" gives
    // 26. Unless both parse, the reference stays 0 and the record's trading day is left alone.
    if (state[0] && std::sscanf(state, "%x %d", &ref, &day) == 2) {
        r->tradingDay = day;
        nStoredOrderRef = (int32_t)ref;
    }
    // 2.
    const bool bServer = r->serverIndex >= 0 && r->serverIndex < g_TradeServers.GetSize();
    const TradeServerRecord server = bServer ? g_TradeServers[r->serverIndex] : TradeServerRecord {};
    CStringArray values;
    // The fronts are the values of the ini section that bears the server's name. An index outside
    // the table leaves the list empty.
    if (bServer) ReadIniSectionValues(server.name, values, g_TradeIniPath);
    std::vector<std::string> fronts;
    for (int i = 0; i < values.GetSize(); ++i) fronts.emplace_back((const char*)values[i]);
    // 3. The old session's thread ends before its callbacks could find the record again.
    if (r->pCtpSession) {
        r->pCtpSession->m_pSpi->m_bClosing = 1;
        r->pCtpSession.reset();
    }
    const BrokerRecord broker = r->brokerIndex < g_BrokerTable.GetSize() ? g_BrokerTable[r->brokerIndex] : BrokerRecord {};
    r->pCtpSession.reset(new CCtpSession(fronts, broker.brokerId, broker.authCode, CtpSessionAccountOf(*r, nStoredOrderRef), this,
                                         server.address));
}

// ---- login done ------------------------------------------------------------------------------

bool CTradeBar::ReadMarginRatioFile(AccountRecord& r) {
    // The file is a 4-byte trading day followed by MarginRatioEntry records as they lie in memory,
    // so a change to that struct makes existing files unreadable. r.pMarginRatios must exist
    // before the call.
    CString path;
    if (!MarginRatioFilePath(r, path)) return false;
    FILE* f = FileOpen(path, "rb");
    if (!f) return false;
    std::string data;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    std::fclose(f);
    // A file of another trading day holds another day's margins.
    int32_t day = 0;
    if (data.size() < 30) return false;
    std::memcpy(&day, data.data(), sizeof day);
    if (day != r.tradingDay) return false;
    // The division drops an incomplete entry at the end: room for two and a half entries gives 2.
    const size_t count = (data.size() - 4) / sizeof(MarginRatioEntry);
    r.pMarginRatios->SetSize((int)count);
    std::memcpy(r.pMarginRatios->GetData(), data.data() + 4, count * sizeof(MarginRatioEntry));
    return true;
}

// Passes on only the slot and key, because the record is looked up anew under the lock and may
// have moved or gone by then.
void CTradeBar::OnAccountLoginDone(AccountRecord* pRecord) { OnAccountLoginDone(pRecord->accountSlot, (WORD)pRecord->accountKey); }

// Marks the account as logged in under the accounts' lock and gathers there all the later steps
// need; the windows and messages are handled after the lock is released.
void CTradeBar::OnAccountLoginDone(WORD nSlot, WORD nKey) {
    // 1. The order book's locks come before the accounts': the day is read, then the book loaded.
    // A CTP session's login answer opened the day already, before its flows merged anything.
    int32_t nDay = 0;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        const int i = FindAccount(nSlot, nKey);
        if (i < 0) return;
        nDay = m_arAccounts[i].tradingDay;
    }
    if (OpenTradingDay(nDay)) OnTradingDayOpened();
    CString text;
    int16_t nGroup = 0;
    bool bDone = true, bPaused = false;
    int nMembers = 0, nSucceeded = 0, nPaused = 0;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        // The lock was free while the day was opened, so the index found before may no longer fit
        // and the record is searched again.
        const int i = FindAccount(nSlot, nKey);
        if (i < 0) return;
        AccountRecord& r = m_arAccounts[i];
        // 2.
        g_TradeLoggedInOnce = 1;
        m_bHadAccounts = 1;  // from now on an empty table ends trading
        r.loginFlags |= ACCOUNT_LOGIN_OK;
        g_TradeStatus = 1;
        g_TradeOnline = 1;
        // 3.
        if (!r.pMarginRatios) {
            // The array is kept even if no file fits, so the file is tried once per record. An
            // empty array makes the one-key strip ask the session for the ratios it needs.
            r.pMarginRatios = std::make_unique<CArray<MarginRatioEntry>>();
            ReadMarginRatioFile(r);
        }
        // 6. Before the investor's name is known the id stands for it.
        text = r.shortName[0] ? CString(r.shortName, (int)strnlen(r.shortName, sizeof r.shortName)) : CString(r.accountId);
        text += " 交易登录成功 ";
        if (r.pCtpSession && r.pCtpSession->m_pSpi) text += r.pCtpSession->m_pSpi->m_szLoginMessage;
        // The line the trader sees last says what holds the account, not only that it is in.
        bPaused = r.IsCtp() && IsOnEarlierDay(r);
        if (bPaused) {
            CString paused;
            paused.Format(", 但交易前置仍在较早的交易日%d (当前交易日%d), 该帐户暂停委托和撤单", (int)r.tradingDay, (int)m_nTradingDay);
            text += paused;
        }
        // 8.
        nGroup = r.groupNumber;
        if (nGroup != 0) {
            // This account's flag is already set and counts here. With members succeeded, failed
            // and unanswered the counts are 3 and 1 and bDone is false. If the last then succeeds,
            // bDone is true, but 2 of 3 is no full success.
            for (const AccountRecord& m : m_arAccounts) {
                if (m.groupNumber != nGroup) continue;
                ++nMembers;
                if (m.loginFlags & ACCOUNT_LOGIN_OK) ++nSucceeded;
                if (m.IsCtp() && IsOnEarlierDay(m)) ++nPaused;
                if (m.loginFlags == 0) bDone = false;
            }
        }
    }
    // 4.
    if (!IsWindowVisible()) {
        PostToFrame(WM_FRAME_COMMAND, FRAME_SHOW_TRADE_BAR, 3);
        SelectCurrentAccount(0);
    }
    // 5.
    if (g_ClickTradeMode != 1) g_ClickTradeMode = 1;
    // 6.
    AddMessage(text, bPaused ? TRADE_MSG_ERROR : TRADE_MSG_PLAIN, bPaused ? 1 : 0);
    // 7.
    CheckTradingDayRollover();
    // Orders held for an exchange that opened while the account logged in go out now.
    ResendOrdersOfOpenExchanges();
    // 9.
    if (bDone && m_pLoginWait) {
        // An account outside a group closes the wait at once; a group keeps it until no member has
        // flags of 0.
        DestroyLoginWait();
        SelectCurrentAccount(0);
        RestoreFocus();
    }
    // 10.
    if (nGroup != 0 && bDone && nMembers > 0 && nSucceeded == nMembers) {
        CString all;
        all.Format("组交易登录全部成功(共%d个帐户)", nMembers);
        if (nPaused > 0) {
            CString paused;
            paused.Format(", 其中%d个帐户的交易前置仍在较早的交易日, 暂停委托和撤单", nPaused);
            all += paused;
        }
        AddMessage(all, nPaused > 0 ? TRADE_MSG_ERROR : TRADE_MSG_PLAIN, nPaused > 0 ? 1 : 0);
    }
}

// ---- login failed ----------------------------------------------------------------------------

BYTE CTradeBar::OnAccountLoginFailed(AccountRecord* pRecord, BYTE bQuiet) {
    return OnAccountLoginFailed(pRecord->accountSlot, (WORD)pRecord->accountKey, bQuiet);
}

// Returns 0 for an unknown record. Otherwise 0x08 marks a group, 0x04 that no member is still
// waiting, 0x01 that all concerned failed and 0x02 that the table holds no other account. A wholly
// failed group gives 0x0F, or 0x0D with an account outside it; a lone account gives 0x07, one
// among others 0x04.
BYTE CTradeBar::OnAccountLoginFailed(WORD nSlot, WORD nKey, BYTE bQuiet) {
    BYTE nResult = 0;
    CString text;
    // Declared outside the locked block so that the session taken out of the record outlives the
    // lock.
    std::unique_ptr<CCtpSession, AccountSessionDeleter> pClosed;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        const int i = FindAccount(nSlot, nKey);
        if (i < 0) return 0;
        AccountRecord& r = m_arAccounts[i];
        // 1.
        r.state = ACCOUNT_STATE_FAILED;
        // Only a status of 0 is replaced, so a failure does not hide that another account is
        // already in.
        if (g_TradeStatus == 0) g_TradeStatus = 0x10;
        r.loginFlags |= ACCOUNT_LOGIN_FAILED;
        // 2.
        if (r.groupNumber != 0) {
            bool bWaiting = false, bAllFailed = true, bAllInGroup = true;
            for (const AccountRecord& m : m_arAccounts) {
                if (m.groupNumber != r.groupNumber) {
                    bAllInGroup = false;
                    continue;
                }
                if (m.loginFlags == 0) bWaiting = true;
                if (!(m.loginFlags & ACCOUNT_LOGIN_FAILED)) bAllFailed = false;
            }
            nResult = 0x08;
            if (!bWaiting) {
                nResult |= 0x04;
                if (bAllFailed) nResult |= bAllInGroup ? 0x03 : 0x01;
            }
        } else {
            nResult = m_arAccounts.GetSize() == 1 ? 0x07 : 0x04;
        }
        // 3.
        if (!bQuiet) {
            text = r.accountId;
            text += " ";
            CCtpTraderSpi* pSpi = r.pCtpSession ? r.pCtpSession->m_pSpi.get() : nullptr;
            // The low four bits select the password texts: a state of 0x81 reports a changed
            // password, 0x01 shows the session's last error, and 0x80 alone counts as an ordinary
            // failure.
            if (pSpi && (pSpi->m_nLoginState & 0x0F)) {
                if (pSpi->m_nLoginState & 0x80) {
                    text += "修改密码成功, 请重新登录";
                } else {
                    text += pSpi->m_szLastError;
                    text += "\r\n请重新登录修改";
                }
            } else {
                text += "交易登录失败";
            }
            // c. The session is deleted once the accounts are let go: its thread may wait for them.
            if (r.pCtpSession) {
                // Set while the lock is held, so the session's callbacks can see that it is
                // closing before it leaves the record.
                r.pCtpSession->m_pSpi->m_bClosing = 1;
                pClosed = std::move(r.pCtpSession);
            }
        }
    }
    pClosed.reset();
    if (!bQuiet) {
        // b.
        if (!IsWindowVisible() && LoginWaitShown() && m_pLoginWait->IsWindowVisible()) {
            SetLoginWaitText(text);
            PostToFrame(WM_PLAY_BEEP, 330, 100);
        } else {
            AddMessage(text, TRADE_MSG_ERROR, 0);
        }
    }
    // 4.
    if (nResult & 0x02) PostToFrame(WM_FRAME_COMMAND, FRAME_SHOW_TRADE_BAR, 0);
    return nResult;
}
