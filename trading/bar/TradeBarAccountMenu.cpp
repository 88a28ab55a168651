// The account menu of the funds list (menu 336): log-outs, settlement statements, passwords,
// the account group file, the weight, the bank-futures transfer, the account snapshot and the
// US-dollar account; and the bar's current account.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/FrameGlobals.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "platform/core/File.h"
#include "platform/dialogs/MessageBox.h"
#include "trading/bar/TradeBar.h"
#include "trading/bar/TradeBarIds.h"
#include "trading/bar/TradeBarDialogs.h"
#include "trading/book/TradeGlobals.h"
#include "trading/ctp/CtpSession.h"
#include "trading/ctp/CtpText.h"
#include "trading/gateway/GatewayPackets.h"
#include "trading/gateway/MachineKey.h"

using namespace tradebar;

namespace {

// Menu commands on the trading accounts are dispatched and carried out here against the account
// table, which m_mtxAccounts guards. Commands that need one account start from g_CurrentAccount
// after a range check. ChangePassword and ChangeWeight copy the broker index and account id before
// their dialog and use them to find the record again afterwards, since its position may have
// changed. A log-out takes two passes: LogOutAccounts ends the CTP sessions and sends the gateway
// packets, then leaves the records to FinishLogOut, for which it sets a timer. FinishLogOut
// removes them and either saves the order book or has SelectCurrentAccount choose a valid account.
enum : UINT {
    ID_ACCOUNT_EXIT = 35367,
    ID_GROUP_EXIT = 35368,
    ID_TRADE_EXIT = 35369,
    ID_SETTLEMENT = 35370,
    ID_SETTLEMENT_BY_DATE = 35371,
    ID_CFMMC_STATEMENT = 35372,
    ID_USD_PASSWORD = 35373,
    ID_FUND_PASSWORD = 35374,
    ID_TRADE_PASSWORD = 35375,
    ID_SAVE_GROUP = 35376,
    ID_WEIGHT = 35377,
    ID_BANK_TRANSFER = 35378,
    ID_SNAPSHOT = 35379,
    ID_USD_ACCOUNT = 35380,
};

// The eight exchange-code bytes as one little-endian number, first byte lowest.
uint64_t ExchangeCodeWord(const AccountData& account) {
    uint64_t v = 0;
    // Going from byte 7 down to byte 0 leaves byte 0 in the lowest place: codes 1, 2 and six zeros
    // give 0x201.
    for (int i = 7; i >= 0; --i) v = (v << 8) | account.exchangeCodes[i];
    return v;
}

// The length is capped at the field size, so a field filled to its last byte without a terminator
// is still read within its bounds.
CString FieldText(const char* field, size_t n) { return CString(field, (int)strnlen(field, n)); }

// g_CurTime counts as unset while it is zero; the platform clock stands in until then.
time_t CurrentTime() { return g_CurTime.GetTime() ? g_CurTime.GetTime() : platform::Now(); }

}  // namespace

BOOL CTradeBar::OnAccountMenuCommand(UINT nId) {
    OnAccountMenu(nId);
    return TRUE;
}

// Returns -1 both for an index outside the table and for a record whose broker index is not below
// m_nBrokerCount. The lock ends with the call, so the index describes the table at that moment and
// does not pin the record.
int CTradeBar::UsableCurrentAccount() {
    CSingleLock lock(&m_mtxAccounts, TRUE);
    if (g_CurrentAccount < 0 || g_CurrentAccount >= m_arAccounts.GetSize()) return -1;
    if (m_arAccounts[g_CurrentAccount].brokerIndex >= m_nBrokerCount) return -1;
    return g_CurrentAccount;
}

void CTradeBar::OnAccountMenu(UINT nId) {
    // The range test relies on the command numbers being consecutive, with ID_ACCOUNT_EXIT the
    // lowest and ID_USD_ACCOUNT the highest. A new command outside these ends would be dropped
    // here.
    if (nId < ID_ACCOUNT_EXIT || nId > ID_USD_ACCOUNT) return;
    int nAccount = -1;
    // These three commands work on the whole table, so they run even when no current account is
    // usable; nAccount then stays -1.
    if (nId != ID_TRADE_EXIT && nId != ID_SAVE_GROUP && nId != ID_SNAPSHOT) {
        nAccount = UsableCurrentAccount();
        if (nAccount < 0) return;
    }
    switch (nId) {
    case ID_ACCOUNT_EXIT:
    case ID_GROUP_EXIT:
    case ID_TRADE_EXIT: LogOutAccounts(nId, nAccount); break;
    case ID_SETTLEMENT: ViewSettlement(nAccount, "M"); break;
    case ID_SETTLEMENT_BY_DATE: {
        BYTE nBroker;
        CString strId;
        {
            // The broker index and id are copied out because the date dialog runs without the
            // lock; the index is looked up afresh once a day has been chosen.
            CSingleLock lock(&m_mtxAccounts, TRUE);
            nBroker = m_arAccounts[nAccount].brokerIndex;
            strId = FieldText(m_arAccounts[nAccount].accountId, sizeof m_arAccounts[nAccount].accountId);
        }
        uint32_t tDate = 0;
        if (!RunModal([&] { return g_pTradeBarDialogs->AskSettlementDate(*this, tDate); })) break;
        // A day still to come has no statement.
        if ((int64_t)tDate >= (int64_t)CurrentTime() + 7200) break;
        // The chosen day travels as eight digits, such as 20240131, whereas the plain settlement
        // command passes the single letter M.
        const CTime day((time_t)tDate);
        const int i = FindAccountById(nBroker, strId);
        if (i >= 0) ViewSettlement(i, day.Format("%Y%m%d"));
        break;
    }
    case ID_CFMMC_STATEMENT: {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        CCtpTraderSpi* pSpi = m_arAccounts[nAccount].IsCtp() ? SpiOf(m_arAccounts[nAccount]) : nullptr;
        if (pSpi) pSpi->QueryCfmmcToken();
        break;
    }
    case ID_USD_PASSWORD:
    case ID_FUND_PASSWORD:
    case ID_TRADE_PASSWORD: ChangePassword(nId, nAccount); break;
    case ID_SAVE_GROUP: SaveAccountGroup(); break;
    case ID_WEIGHT: ChangeWeight(nAccount); break;
    case ID_BANK_TRANSFER: OpenBankTransfer(nAccount); break;
    case ID_SNAPSHOT: WriteAccountSnapshot(); break;
    case ID_USD_ACCOUNT: ShowUsdAccount(nAccount); break;
    default: break;
    }
}

// ---- log-outs ----------------------------------------------------------------------------------

void CTradeBar::LogOutAccounts(UINT nCommand, int nAccount) {
    // There is room for one pending batch, so a log-out still waiting for its timer is completed
    // before a new one is collected.
    FinishLogOut();
    std::vector<std::unique_ptr<CCtpSession, AccountSessionDeleter>> sessions;
    std::vector<std::pair<BYTE, CString>> accounts;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        const int n = m_arAccounts.GetSize();
        int16_t nGroup = 0;
        if (nCommand == ID_GROUP_EXIT) {
            // Group number 0 means the account belongs to no group. Without this test a group exit
            // on such an account would take all the ungrouped accounts with it.
            if (nAccount < 0 || nAccount >= n || (nGroup = m_arAccounts[nAccount].groupNumber) == 0) return;
        }
        // 1. First pass, from the last record to the first.
        for (int i = n - 1; i >= 0; --i) {
            AccountRecord& r = m_arAccounts[i];
            // A single exit matches by index and a group exit by group number. The trade exit
            // takes each record whose broker index is in range.
            const bool bTake = nCommand == ID_ACCOUNT_EXIT ? i == nAccount
                               : nCommand == ID_GROUP_EXIT ? r.groupNumber == nGroup
                                                           : r.brokerIndex < m_nBrokerCount;
            if (!bTake) continue;
            // The second pass finds records by broker and id, because each removal can shift the
            // indices of the others.
            accounts.emplace_back(r.brokerIndex, FieldText(r.accountId, sizeof r.accountId));
            if (r.pCtpSession) {
                // The state is written while the session still knows its next order reference.
                r.WriteAccountState(SessionNextOrderRef(*r.pCtpSession));
                if (r.pCtpSession->m_pSpi) r.pCtpSession->m_pSpi->m_bClosing = 1;
                // Ownership moves to the local list, so the record stays in the table without a
                // session until the second pass, and the session itself is destroyed after the
                // lock is released.
                sessions.push_back(std::move(r.pCtpSession));
            } else if (r.pGatewayLink && CheckGatewayLink(r) == 0) {
                const std::vector<BYTE> p = MakeGatewayAccountPacket(GW_LOGOUT, r.accountSlot, r.accountKey, NextLocalNo());
                r.pGatewayLink->Send(p.data(), (int)p.size());
            }
        }
    }
    // The sessions' threads end without the table's lock: a callback may be waiting for it.
    sessions.clear();
    if (accounts.empty()) return;
    g_TradeErrorBoxes = 0;
    if (nCommand == ID_TRADE_EXIT) m_bLogoutPending = 1;
    // A non-zero command marks a batch as pending; FinishLogOut does nothing without it.
    m_nLogOutCommand = nCommand;
    m_arLogOutAccounts = std::move(accounts);
    // 2. The gateway gets the log-out packets out before its links close.
    const UINT nWait = nCommand == ID_ACCOUNT_EXIT ? 300 : nCommand == ID_GROUP_EXIT ? 400 : 500;
    // With no window, or when the timer can't be set, nothing would start the second pass later,
    // so it runs at once.
    if (!m_hWnd || !SetTimer(TRADE_LOGOUT_TIMER, nWait, nullptr)) FinishLogOut();
}

void CTradeBar::FinishLogOut() {
    if (m_nLogOutCommand == 0) return;
    if (m_hWnd) KillTimer(TRADE_LOGOUT_TIMER);
    const UINT nCommand = m_nLogOutCommand;
    std::vector<std::pair<BYTE, CString>> accounts;
    // The batch is taken over and the command reset before any record is touched, so a call that
    // arrives during the work finds nothing pending.
    accounts.swap(m_arLogOutAccounts);
    m_nLogOutCommand = 0;
    // 3. Second pass.
    for (const auto& [nBroker, strId] : accounts) {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        const int i = FindAccountById(nBroker, strId);
        // A record that has already left the table since the first pass is simply skipped.
        if (i < 0) continue;
        DiscardGatewayLink(m_arAccounts[i]);
        RemoveAccount(i);
        m_tLastAccountChange = (int32_t)platform::Now();
    }
    // The sessions merged until they ended, after the book was written at the close.
    if (nCommand == ID_TRADE_EXIT) {
        SaveOrderBook();
        return;
    }
    if (g_TradeTab == 0 && m_hWnd) PostMessage(WM_TRADE_EVENT, 0, NextListSeq(0));
    // The old index may now point at another record. Setting -1 makes SelectCurrentAccount fall
    // back to 0, the first remaining account.
    g_CurrentAccount = -1;
    SelectCurrentAccount(0);
}

// ---- the current account -------------------------------------------------------------------------

void CTradeBar::SelectCurrentAccount(BYTE bAdvance) {
    CString name;
    bool bScroll = false;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        const int n = m_arAccounts.GetSize();
        if (n == 0) {
            g_CurrentAccount = 0;
            return;
        }
        // Advancing may step past the end, which the next test turns into a wrap: with three
        // accounts, index 2 becomes 3 and then 0. With a single account the index does not
        // advance.
        if (bAdvance && n > 1) ++g_CurrentAccount;
        if (g_CurrentAccount < 0 || g_CurrentAccount >= n) g_CurrentAccount = 0;
        const AccountRecord& r = m_arAccounts[g_CurrentAccount];
        name = r.shortName[0] ? FieldText(r.shortName, sizeof r.shortName) : FieldText(r.accountId, sizeof r.accountId);
        bScroll = bAdvance && n > 1 && g_TradeTab == 0;
    }
    if (!m_hWnd) return;
    // The name was copied under the lock, so the window calls from here on run without holding it.
    SetDlgItemText(IDC_ACCOUNT_NAME, name);
    // The funds list brings the current account's row into view as it fills.
    if (bScroll && m_pDlgList && ::IsWindow(m_pDlgList->GetSafeHwnd())) m_pDlgList->FillRows(1);
}

int CTradeBar::CurrentAccountIndex() const { return g_CurrentAccount; }

// ---- statements and passwords ----------------------------------------------------------------------

void CTradeBar::ViewSettlement(int nAccount, const char* pszDay) {
    CSingleLock lock(&m_mtxAccounts, TRUE);
    if (nAccount < 0 || nAccount >= m_arAccounts.GetSize() || !m_arAccounts[nAccount].IsCtp()) return;
    CCtpTraderSpi* pSpi = SpiOf(m_arAccounts[nAccount]);
    // A statement is requested only once the session has its positions loaded; before that the
    // command ends silently.
    if (!pSpi || !pSpi->m_bPositionsLoaded) return;
    // A one-letter day asks for the latest statement to be shown, not confirmed.
    CopyText(pSpi->m_szSettlementDay, pszDay);
    // The call takes no day, so the session's m_szSettlementDay has to be filled before it.
    pSpi->QuerySettlementInfo();
}

// Serves the trading password and both fund passwords. It also handles a login that was refused
// until the password is changed: nDemand remembers that refusal across the dialog, and cancelling
// then has consequences that an ordinary cancel does not.
void CTradeBar::ChangePassword(UINT nId, int nAccount) {
    // 1.
    CString strCaption = nId == ID_USD_PASSWORD ? "修改美元资金密码" : nId == ID_FUND_PASSWORD ? "修改资金密码" : "修改交易密码";
    BYTE nBroker, nDemand;
    CString strId;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        const AccountRecord& r = m_arAccounts[nAccount];
        CCtpTraderSpi* pSpi = r.IsCtp() ? SpiOf(r) : nullptr;
        if (!pSpi) return;
        nBroker = r.brokerIndex;
        strId = FieldText(r.accountId, sizeof r.accountId);
        nDemand = pSpi->m_nLoginState & (CTP_LOGIN_REFUSED_131 | CTP_LOGIN_REFUSED_140 | CTP_LOGIN_REFUSED_141);
    }
    // The first matching bit decides the caption, so a state with both the 131 and the 141 bit
    // shows the text for 131.
    if (nDemand & CTP_LOGIN_REFUSED_131) strCaption += " CTP:弱密码过期，请修改密码后重新登录";
    else if (nDemand & CTP_LOGIN_REFUSED_140) strCaption += " CTP:首次登陆，请修改密码后重新登录";
    else if (nDemand & CTP_LOGIN_REFUSED_141) strCaption += " CTP:密码过期，请修改密码后重新登录";
    // 2.
    CString strOld, strNew;
    const bool bConfirmed = RunModal([&] { return g_pTradeBarDialogs->AskPasswords(*this, strCaption, strOld, strNew); });
    // 3. The record may have gone while the dialog was open.
    CSingleLock lock(&m_mtxAccounts, TRUE);
    const int i = FindAccountById(nBroker, strId);
    CCtpTraderSpi* pSpi = i >= 0 ? SpiOf(m_arAccounts[i]) : nullptr;
    if (pSpi && bConfirmed) {
        AccountRecord& r = m_arAccounts[i];
        // Fund passwords go to the session without a local comparison, as the record's password
        // field is compared for the trading password alone. The last argument selects the
        // US-dollar account.
        if (nId == ID_FUND_PASSWORD || nId == ID_USD_PASSWORD) {
            pSpi->UpdateAccountPassword(strOld, strNew, nId == ID_USD_PASSWORD);
        } else if (strOld == FieldText(r.password, sizeof r.password)) {
            pSpi->UpdateUserPassword(r.password, strNew);
        } else {
            // The message box runs a modal loop, so the table's lock is given up first.
            lock.Unlock();
            RunModal([] { return AfxMessageBox("原交易密码不正确, 交易密码没有修改!"); });
        }
    } else if (pSpi && nDemand) {
        // 4.
        CopyText(pSpi->m_szLastError, "未修改密码");
        // Slot and key are read while the lock still protects the record. Declining a demanded
        // change is then reported as a failed login, with the text just stored as its reason.
        const WORD nSlot = m_arAccounts[i].accountSlot, nKey = (WORD)m_arAccounts[i].accountKey;
        lock.Unlock();
        OnAccountLoginFailed(nSlot, nKey, 0);
    }
    // No path returns between the dialog and these two calls, so both entered passwords are wiped
    // after success, mismatch and cancel alike. A new early return above would break that.
    WipeString(strOld);
    WipeString(strNew);
}

// ---- the group file and the weight -----------------------------------------------------------------

void CTradeBar::SaveAccountGroup() {
    if (AccountCount() == 0) return;
    int nGroup = 0;
    if (!RunModal([&] { return g_pTradeBarDialogs->AskNumber(*this, "提示:加密保存,但不保证不被破解", "组号", nullptr, nGroup); })) return;
    if (nGroup < 0 || nGroup > 99) return;
    std::string body;
    int n = 0;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        for (const AccountRecord& r : m_arAccounts) {
            AppendGroupLine(body, r);
            ++n;
        }
        // Group 0 writes its file but leaves the records' group numbers as they are; 1 to 99 is
        // also stamped on each account, which is what a later group exit matches.
        if (nGroup > 0)
            for (AccountRecord& r : m_arAccounts) r.groupNumber = (int16_t)nGroup;
    }
    if (!WriteGroupFile(GroupFilePath(nGroup), body, n, g_MachineKey)) WriteLogLine("写组帐户文件失败");
    // The group lines are wiped from memory whether or not the file could be written.
    WipeBytes(body.data(), body.size());
    if (nGroup > 0 && g_TradeTab == 0 && m_hWnd) PostMessage(WM_TRADE_EVENT, 0, NextListSeq(0));
}

void CTradeBar::ChangeWeight(int nAccount) {
    BYTE nBroker;
    CString strId, strCaption, strText;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        const AccountRecord& r = m_arAccounts[nAccount];
        nBroker = r.brokerIndex;
        strId = FieldText(r.accountId, sizeof r.accountId);
        strCaption.Format("帐户%s 权数输入", (const char*)strId);
        char weight[64];
        // When the weight can't be formatted, the dialog starts with an empty field.
        strText = FormatPriceTrimZeros(r.weight, weight) ? weight : "";
    }
    const int result = RunModal([&] { return g_pTradeBarDialogs->AskPrice(*this, strCaption, "权数:", "提示:可带小数", strText, false); });
    if (result != TRADE_PROMPT_OK) return;
    // atof yields 0 for empty or non-numeric text. The cast to float matters for the comparison
    // below: a typed 0.1 becomes the same float as a stored 0.1, so an unchanged weight causes no
    // refresh.
    const float weight = (float)std::atof(strText);
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        const int i = FindAccountById(nBroker, strId);
        if (i < 0 || m_arAccounts[i].weight == weight) return;
        m_arAccounts[i].weight = weight;
    }
    if (g_TradeTab == 0 && m_hWnd) PostMessage(WM_TRADE_EVENT, 0, NextListSeq(0));
}

// ---- the bank-futures transfer -----------------------------------------------------------------------

void CTradeBar::OpenBankTransfer(int nAccount) {
    // 1. The dialog runs modally: one still open is the one this command came through.
    if (m_pBankDialog) return;
    std::vector<BankRegistrationRecord> banks;
    CString strId;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        const AccountRecord& r = m_arAccounts[nAccount];
        CCtpTraderSpi* pSpi = r.IsCtp() ? SpiOf(r) : nullptr;
        if (!pSpi) return;
        // 2.
        m_nBankAccountKey[0] = r.accountSlot;
        m_nBankAccountKey[1] = (WORD)r.accountKey;
        strId = FieldText(r.accountId, sizeof r.accountId);
        // 3. The session's thread appends the registrations as they come.
        const time_t tLogin = pSpi->m_tLoginTime;
        // The bank lock is taken inside the account lock; code that needs both must keep this
        // order to avoid a deadlock.
        CSingleLock banksLock(&pSpi->m_mtxBanks, TRUE);
        // An empty list is accepted as final once 120 seconds have passed since login: after 90
        // seconds the user is told to wait, after 120 the dialog opens without banks. A login time
        // of zero or less counts as still waiting.
        if (pSpi->m_arBankRegistrations.empty() && (tLogin <= 0 || platform::Now() - tLogin < 120)) {
            banksLock.Unlock();
            lock.Unlock();
            RunModal([] { return AfxMessageBox("后台还在传送银期初始化数据, 2分钟后才能进行银期转帐!"); });
            return;
        }
        // The dialog works on this copy, so it can stay open without either lock while the session
        // goes on appending.
        banks = pSpi->m_arBankRegistrations;
    }
    // 4.
    RunModal([&] {
        g_pTradeBarDialogs->RunBankTransfer(*this, strId, &banks);
        return 0;
    });
    // Clearing the pointer lets the next transfer command pass the check at the top.
    m_pBankDialog = nullptr;
    RestoreFocus();
}

// ---- the snapshot and the US-dollar account ----------------------------------------------------------

bool CTradeBar::WriteAccountSnapshot() {
    CString text = "平台\t帐号\t服务器\t权数\t状态\t交易所\r\n", line;
    int n = 0, nBroken = 0;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        // With no accounts nothing is written, and an existing snapshot file stays as it was.
        if (m_arAccounts.GetSize() == 0) return false;
        for (const AccountRecord& r : m_arAccounts) {
            const bool bOnline = (r.loginFlags & ACCOUNT_LOGIN_OK) != 0;
            // The exchange codes appear as one hexadecimal number without leading zeros, so bytes
            // 1 and 2 followed by zeros print as 201.
            line.Format("%d\t%s\t%d\t%.2f\t%s\t%" PRIx64 "\r\n", (int)r.brokerIndex, (const char*)FieldText(r.accountId, sizeof r.accountId),
                        (int)r.serverIndex, (double)r.weight, bOnline ? "Ok" : "断", ExchangeCodeWord(r));
            text += line;
            ++n;
            if (!bOnline) ++nBroken;
        }
    }
    line.Format("\r\n帐号总数:%d\t\t中断数:%d\r\n", n, nBroken);
    text += line;
    text += CTime(CurrentTime()).Format("抓拍时间:\t\t%Y-%m-%d %H:%M:%S\r\n");
    // Other writers are shut out while it is written; one already writing makes this one give up.
    const CString path = g_Trade2Dir + "AccSnap.txt";
    // modeCreate creates the file but not its folder, so the folder has to exist before Open.
    CreateDirectoryTree(g_Trade2Dir);
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite | CFile::modePrivate) ||
        !file.Write((const char*)text, (UINT)text.GetLength())) {
        line.Format("写文件%s失败", (const char*)path);
        WriteLogLine(line);
        return false;
    }
    return true;
}

void CTradeBar::ShowUsdAccount(int nAccount) {
    UsdFunds u;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        if (!m_arAccounts[nAccount].IsCtp()) return;
        // The funds are copied under the lock, so the figures tested and printed below belong to
        // one moment.
        u = m_arAccounts[nAccount].usd;
    }
    const double shown[] = { u.preDeposit, u.deposit, u.withdraw, u.available, u.preFundMortgageOut, u.fundMortgageOut,
                             u.fundMortgageAvailable, u.mortgageableFund };
    bool bAny = false;
    // One non-zero amount is enough to open the window, and a negative one counts too.
    for (double v : shown) bAny = bAny || v != 0;
    if (!bAny) return;
    CString text;
    // The eleven amounts must follow the printed rows, left column before right; this is not the
    // order of the array above.
    text.Format("\t\t\t\t\t\t美元帐户  币种：美元\r\n"
                "----------------------------------------------------------------------------------------------------\r\n\r\n"
                "上次存款    \t\t%16.2f\r\n\r\n"
                "上次货币质出\t\t%16.2f\t\t\t货币质出    \t\t%16.2f\r\n\r\n"
                "今日入金    \t\t%16.2f\t\t\t今日出金    \t\t%16.2f\r\n\r\n"
                "可用资金    \t\t%16.2f\t\t\t可取资金    \t\t%16.2f\r\n\r\n"
                "上次货币质入\t\t%16.2f\t\t\t货币质入    \t\t%16.2f\r\n\r\n"
                "货币质押余额\t\t%16.2f\t\t\t可质押货币额\t\t%16.2f\r\n\r\n",
                u.preDeposit, u.preFundMortgageOut, u.fundMortgageOut, u.deposit, u.withdraw, u.available, u.withdrawQuota,
                u.preFundMortgageIn, u.fundMortgageIn, u.fundMortgageAvailable, u.mortgageableFund);
    ShowTextWindow(text, "美元帐户", 19);
}
