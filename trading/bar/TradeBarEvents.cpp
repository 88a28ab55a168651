// What the sessions, their threads and the bar's own windows tell the bar through
// WM_TRADE_EVENT: list changes, login ends, statements, notices, bank answers. Runs on the GUI
// thread; every heap text or block an event carries is freed here on every path.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/FrameServices.h"
#include "framework/RichTextViewer.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "market/InstrumentLookup.h"
#include "pages/InfoViewDlg.h"
#include "platform/core/Clock.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/MessageBox.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/ExchangeStatus.h"
#include "trading/book/TradeGlobals.h"
#include "trading/ctp/CtpSession.h"

namespace {

// Tells which codes carry a char array in lParam. OnTradeEvent and FreeTradeEventBlock both go by
// it, so a code listed here has its lParam released with delete[] as text. Blocks that are structs
// stay out, since they must be deleted by their own type.
bool CarriesHeapBlock(WPARAM code) {
    switch (code) {
    case TRADE_EVENT_BANK_BALANCE:
    case TRADE_EVENT_BANK_SERIALS:
    case TRADE_EVENT_BANK_TO_FUTURES:
    case TRADE_EVENT_FUTURES_TO_BANK:
    case TRADE_EVENT_SETTLEMENT:
    case TRADE_EVENT_NOTICE:
    case TRADE_EVENT_GATEWAY_SETTLEMENT:
    case TRADE_EVENT_TRADING_NOTICE: return true;
    default: return false;
    }
}

// The button ids that arrive as the lParam of TRADE_EVENT_BANK_REQUEST; OnBankRequest turns each
// into a request of the session.
enum { IDC_BANK_BALANCE = 1430, IDC_BANK_SERIALS = 1431, IDC_FUTURES_TO_BANK = 1432, IDC_BANK_TO_FUTURES = 1433 };

// The command is posted, not sent, so the caller finishes its own work before the frame acts on
// it. Without a frame window it is dropped.
void PostFrameCommand(WPARAM nCode, LPARAM lParam) {
    if (g_pMainFrame && g_pMainFrame->FrameWindow()) ::PostMessage(g_pMainFrame->FrameWindow(), WM_FRAME_COMMAND, nCode, lParam);
}

}  // namespace

// The pointer is borrowed from the account's session and is null for an account that has none, so
// callers test it or compare it before use.
CCtpTraderSpi* SpiOf(const AccountRecord& account) {
    return account.pCtpSession ? account.pCtpSession->m_pSpi.get() : nullptr;
}

// For events that are never handled: PostToBar calls it when the post fails,
// DropPendingTradeEvents for what is still queued. Other codes carry a number or a borrowed
// session pointer in lParam, which must not be deleted, so they pass through untouched.
void FreeTradeEventBlock(WPARAM code, LPARAM lParam) {
    if (code == TRADE_EVENT_GROUP_MEMBER) delete reinterpret_cast<GroupMemberBlock*>(lParam);
    else if (code == TRADE_EVENT_ORDER_PROGRESS) delete reinterpret_cast<OrderProgressBlock*>(lParam);
    else if (code == TRADE_EVENT_INSTRUMENT_STATUS) delete reinterpret_cast<InstrumentStatusBlock*>(lParam);
    else if (CarriesHeapBlock(code)) delete[] reinterpret_cast<char*>(lParam);
}

// Empties the bar's queue of events and frees what they carry. It has to run on the window's own
// thread, because PeekMessage sees no other thread's queue. The test of m_hWnd matters: with a
// null handle PeekMessage would take messages of every window of the thread.
void CTradeBar::DropPendingTradeEvents() {
    MSG msg;
    while (m_hWnd && ::PeekMessage(&msg, m_hWnd, WM_TRADE_EVENT, WM_TRADE_EVENT, PM_REMOVE)) FreeTradeEventBlock(msg.wParam, msg.lParam);
    // A session's wait text carries a block too.
    while (m_hWnd && ::PeekMessage(&msg, m_hWnd, WM_LOGIN_WAIT_TEXT, WM_LOGIN_WAIT_TEXT, PM_REMOVE)) delete[] reinterpret_cast<char*>(msg.lParam);
}

// Dispatches one posted event. Text blocks belong to the local holder until the function returns,
// so handlers that need the text later must copy it; struct blocks are taken over case by case.
LRESULT CTradeBar::OnTradeEvent(WPARAM wParam, LPARAM lParam) {
    // Taken first, so that no path below keeps it.
    EventBlock block(CarriesHeapBlock(wParam) ? reinterpret_cast<char*>(lParam) : nullptr);
    // Codes below TRADE_LIST_KIND_COUNT are themselves the kind of list that changed, with its
    // stamp in lParam. An event code in that range would never reach the switch.
    if (wParam < TRADE_LIST_KIND_COUNT) {
        OnListChanged((int)wParam, (DWORD)lParam);
        return 0;
    }
    switch (wParam) {
    case TRADE_EVENT_GROUP_LOGIN_DONE: OnGroupLoginFinished(); break;
    // The block goes on as a raw pointer: nothing in this function releases it, unlike the two
    // struct blocks below.
    case TRADE_EVENT_GROUP_MEMBER: OnGroupMember(reinterpret_cast<GroupMemberBlock*>(lParam)); break;
    case TRADE_EVENT_ORDER_PROGRESS: {
        const std::unique_ptr<OrderProgressBlock> progress(reinterpret_cast<OrderProgressBlock*>(lParam));
        if (progress) OnOrderProgress(*progress);
        break;
    }
    case TRADE_EVENT_INSTRUMENT_STATUS: {
        const std::unique_ptr<InstrumentStatusBlock> status(reinterpret_cast<InstrumentStatusBlock*>(lParam));
        // The book's method is called by its qualified name because the bar's override is the one
        // that posts this event; here the report is already on the GUI thread and can be merged
        // directly.
        if (status) CTradeBook::OnCtpInstrumentStatus(&status->status, status->nLoginTime, status->nTradingDay);
        break;
    }
    case TRADE_EVENT_DAY_OPENED: OnTradingDayOpened(); break;
    case TRADE_EVENT_HELD_TO_GO: ResendOrdersOfOpenExchanges(); break;
    case TRADE_EVENT_SHOW_MESSAGE: ShowLatestMessage(); break;
    case TRADE_EVENT_BANK_REQUEST: OnBankRequest((int)lParam); break;
    case TRADE_EVENT_BANK_BALANCE: OnBankAnswer(block.get(), "银行帐户余额"); break;
    case TRADE_EVENT_BANK_SERIALS: OnBankAnswer(block.get(), "转帐明细"); break;
    case TRADE_EVENT_BANK_TO_FUTURES: OnBankAnswer(block.get(), "银行=>期货转帐"); break;
    case TRADE_EVENT_FUTURES_TO_BANK: OnBankAnswer(block.get(), "期货=>银行转帐"); break;
    case TRADE_EVENT_SETTLEMENT: if (block) OnSettlement(block.get()); break;
    case TRADE_EVENT_GATEWAY_SETTLEMENT: if (block) OnGatewaySettlement(block.get()); break;
    case TRADE_EVENT_LOGIN_CANCELLED: OnLoginCancelled(); break;
    case TRADE_EVENT_DISCONNECTED: OnDisconnected((WORD)lParam); break;
    // The pointer comes from a queued message, so the handler first looks for an account that
    // still holds it and leaves when there is none, before reading through it.
    case TRADE_EVENT_POSITIONS_DONE: OnPositionsLoaded(reinterpret_cast<CCtpTraderSpi*>(lParam), false); break;
    case TRADE_EVENT_LOGIN_COMPLETED: OnPositionsLoaded(reinterpret_cast<CCtpTraderSpi*>(lParam), true); break;
    // Hidden panels too: shown again, they show lots of the margins now, not of before.
    case TRADE_EVENT_MARGINS_CHANGED: ShowPanelAvailability(2); break;
    case TRADE_EVENT_PASSWORD_CHANGED: OnTradePasswordChanged(reinterpret_cast<CCtpTraderSpi*>(lParam)); break;
    case TRADE_EVENT_NOTICE: OnNotice(block.get()); break;
    case TRADE_EVENT_LOGIN_FAILED: OnLoginFailedEvent((WORD)lParam); break;
    case TRADE_EVENT_RELAYOUT: RecalcLayout(); break;
    case TRADE_EVENT_REPAINT_GRIP:
        // Position and size are ignored under these flags; SWP_FRAMECHANGED makes Windows
        // recompute and redraw the non-client area.
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        break;
    case TRADE_EVENT_TRADING_NOTICE:
        if (block) ShowTextWindow(block.get(), "交易通知", 2);
        break;
    case TRADE_EVENT_FUND_PASSWORD_CHANGED: AddMessage("修改资金密码成功", TRADE_MSG_PLAIN, 1); break;
    case TRADE_EVENT_SELF_CLOSE_LIST: {
        const int i = FindAccountBySpi(reinterpret_cast<CCtpTraderSpi*>(lParam));
        if (i >= 0) ShowSelfCloseList(&m_arAccounts[i]);
        break;
    }
    case TRADE_EVENT_SELF_CLOSE_CANCEL: {
        // With no account id stored for the self-close list the index stays -1 and the event is
        // dropped.
        const int i = m_szSelfCloseAccount[0] ? FindAccountById(m_nSelfCloseBroker, m_szSelfCloseAccount) : -1;
        if (i >= 0) ConfirmSelfCloseCancel(&m_arAccounts[i], (int32_t)lParam);
        break;
    }
    default: break;
    }
    return 0;
}

void CTradeBar::GroupLoginResult(int& nAccepted, CString& strAccountId) const {
    nAccepted = g_GroupLogin.result;
    // The id may fill its array without a terminating zero, so its length is bounded by the
    // array's size.
    strAccountId = CString(g_GroupLogin.accountId, (int)strnlen(g_GroupLogin.accountId, sizeof g_GroupLogin.accountId));
}

// Names the login the wait window stands for. Without a wait window it returns false and leaves
// the outputs as they were.
bool CTradeBar::LoginWaitTarget(int16_t& nGroup, BYTE& nBrokerIndex, CString& strAccountId) const {
    if (!m_pLoginWait) return false;
    nGroup = (int16_t)m_nLoginWaitGroup;
    nBrokerIndex = m_nLoginWaitBroker;
    strAccountId = m_strLoginWaitAccount;
    return true;
}

int CTradeBar::FindAccountBySpi(const CCtpTraderSpi* pSpi) {
    // A null must not reach the loop: SpiOf gives null for accounts without a session, and the
    // first of those would match.
    if (!pSpi) return -1;
    // Some callers hold this lock already, so it must admit a second entry by the same thread. The
    // index returned stays dependable only while the caller itself keeps the lock.
    CSingleLock lock(&m_mtxAccounts, TRUE);
    for (int i = 0; i < m_arAccounts.GetSize(); ++i)
        if (SpiOf(m_arAccounts[i]) == pSpi) return i;
    return -1;
}

// AcceptListRefresh decides from the kind, the stamp and the tab shown whether this event still
// calls for a redraw. Kind 2 redraws the order list, the others refill the page.
void CTradeBar::OnListChanged(int nKind, DWORD nSequence) {
    if (!AcceptListRefresh(nKind, nSequence, g_TradeTab)) return;
    if (nKind == 2) RefreshOrderList();
    else RefillListPage();
}

// With no login started it removes the placeholder, reports the failure and closes the wait
// window; if that leaves no account, the frame gets a command too. With 3 started and 3 accounts
// in the table, only the focus is restored and the wait window stays.
void CTradeBar::OnGroupLoginFinished() {
    int nStarted = 0;
    CString strPlaceholder;
    GroupLoginResult(nStarted, strPlaceholder);
    CSingleLock lock(&m_mtxAccounts, TRUE);
    // 1. The group's placeholder is the sessionless record the login appended for the typed
    // account, the newest such; the records of earlier logins stay.
    if (nStarted == 0) {
        // Searched from the end to meet the newest record first. The loop must stop after the
        // removal, since the reference and the indexes behind it no longer hold.
        for (int i = m_arAccounts.GetSize() - 1; i >= 0; --i) {
            const AccountRecord& r = m_arAccounts[i];
            if (!r.pCtpSession && !r.pGatewayLink && std::strncmp(r.accountId, strPlaceholder, sizeof r.accountId) == 0) {
                RemoveAccount(i);
                break;
            }
        }
    }
    const int n = m_arAccounts.GetSize();
    // Released before the box and the window work: session threads need this lock for their login
    // answers and would stall while a box is up.
    lock.Unlock();
    // 2.
    if (nStarted == 0) platform::WhenNoBoxOpen(m_hWnd, [] { AfxMessageBox("组登录失败!"); });
    // 3.
    if (nStarted == 0 || n == 0) {
        DestroyLoginWait();
        if (n == 0) PostFrameCommand(120, 0);
    }
    // 4.
    RestoreFocus();
}

void CTradeBar::OnBankRequest(int nButton) {
    CSingleLock lock(&m_mtxAccounts, TRUE);
    // A local copy, so that the stored slot keeps its value whatever FindAccount does with its
    // argument.
    WORD nHint = m_nBankAccountKey[0];
    const int i = FindAccount(nHint, m_nBankAccountKey[1]);
    // The bank index must name a registration of the open dialog: with 3 banks, 0 to 2 pass.
    // GetTransferRequest applies the same test when it fills in a transfer.
    if (i < 0 || !m_arAccounts[i].IsCtp() || !m_pBankDialog || m_nBankIndex < 0 || m_nBankIndex >= m_nBankCount) return;
    CCtpTraderSpi* pSpi = SpiOf(m_arAccounts[i]);
    if (!pSpi) return;
    switch (nButton) {
    case IDC_BANK_BALANCE: pSpi->QueryBankBalance(); break;
    case IDC_BANK_SERIALS: pSpi->QueryTransferSerial(); break;
    case IDC_FUTURES_TO_BANK: pSpi->TransferFutureToBank(); break;
    case IDC_BANK_TO_FUTURES: pSpi->TransferBankToFuture(); break;
    default: break;
    }
}

// The bank's answers are for the bank dialog open now: they show over it at once.
void CTradeBar::OnBankAnswer(const char* pszText, const char* pszTitle) {
    // An answer that comes after the dialog has closed, or with no text, is dropped.
    if (pszText && m_pBankDialog && m_nBankIndex >= 0) ShowSystemMessage(pszText, pszTitle, 2);
}

// What trading brings up by itself (a notice, a statement, a summary) waits for the boxes.
void CTradeBar::ShowTextWindow(const char* pszText, const char* pszTitle, BYTE nMode) {
    // Text and title are copied into the closure because it may run after the event's block has
    // been freed.
    platform::WhenNoBoxOpen(m_hWnd, [text = CString(pszText), title = CString(pszTitle), nMode] { ShowSystemMessage(text, title, nMode); });
}

// Shows the statement modally and returns true only for OK. While it is up, settlementShown is 1
// and the viewer is listed in m_OpenStatements. An index outside the table still asks the
// question, but marks no account and lists no viewer. The caller must not hold the accounts' lock,
// since the box lasts as long as the user takes.
bool CTradeBar::AskSettlementConfirmation(int nAccount, const char* pszStatement) {
    // The account by its key: the table may change while the statement is on screen.
    WORD nSlot = (WORD)nAccount, nKey = 0;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        if (nAccount >= 0 && nAccount < m_arAccounts.GetSize()) nKey = (WORD)m_arAccounts[nAccount].accountKey;
        else nSlot = 0xFFFF;
    }
    // Finds the account anew at each call, before and after the box; if it has been removed
    // meanwhile, nothing is marked.
    const auto mark = [this, &nSlot, nKey](BYTE bShown) {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        if (nSlot == 0xFFFF) return;
        const int i = FindAccount(nSlot, nKey);
        if (i >= 0) m_arAccounts[i].settlementShown = bShown;
    };
    mark(1);
    CRichTextViewer viewer("结算单确认", pszStatement, 3, this);
    // DoModal keeps dispatching messages, so a further statement for this account can arrive while
    // the viewer is up; this entry lets ShowInOpenStatement find it.
    if (nSlot != 0xFFFF) m_OpenStatements.push_back(OpenStatement {nKey, &viewer});
    const bool bConfirmed = viewer.DoModal() == IDOK;
    // The viewer lives on this stack frame, so its entry must go before the return. It is found by
    // address, as other entries may have been added meanwhile.
    std::erase_if(m_OpenStatements, [&](const OpenStatement& s) { return s.pViewer == &viewer; });
    mark(0);
    return bConfirmed;
}

// Puts a newer statement into the viewer already open for the same account. True tells
// OnSettlement to stop there: the answer given to that open viewer counts for the new text.
bool CTradeBar::ShowInOpenStatement(const char* pBlock) {
    WORD nKey;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        const int i = FindSettlementAccount(pBlock);
        if (i < 0) return false;
        nKey = (WORD)m_arAccounts[i].accountKey;
    }
    for (const OpenStatement& s : m_OpenStatements) {
        if (s.nAccountKey != nKey) continue;
        // The text is stored even when the edit control has no window; the control itself is
        // filled only if it exists.
        s.pViewer->m_strText = SettlementText(pBlock);
        if (::IsWindow(s.pViewer->m_Edit.GetSafeHwnd())) SetRichEditPlainText(s.pViewer->m_Edit, s.pViewer->m_strText);
        return true;
    }
    return false;
}

// Handles a statement that was either asked for by day, and is just shown, or belongs to a login
// and needs confirming. A single login (group 0) asks the user; a group member keeps bConfirmed at
// true and is confirmed without a box. A refusal marks the account failed and sends nothing.
void CTradeBar::OnSettlement(const char* pBlock) {
    // 1.
    CCtpTraderSpi* pSpi = nullptr;
    int16_t nGroup = 0;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        const int i = FindSettlementAccount(pBlock);
        if (i < 0 || !(pSpi = SpiOf(m_arAccounts[i]))) return;
        nGroup = m_arAccounts[i].groupNumber;
    }
    // 2.
    if (pSpi->m_szSettlementDay[0]) {
        // A day set in the session marks a statement queried by the user: it is displayed and the
        // login's confirmation is not touched.
        ShowTextWindow(SettlementText(pBlock), "查询结算单", 19);
        return;
    }
    // 3. No lock is held while the statement is on screen; the account is looked up again after.
    // A statement of a day whose confirmation went already was asked for before it went (a
    // reconnect in between): the confirmation stands, and it is not sent again.
    if (pSpi->m_nTradingDay != 0 && pSpi->m_nConfirmSentDay == pSpi->m_nTradingDay) return;
    bool bConfirmed = true;
    if (nGroup == 0) {
        if (ShowInOpenStatement(pBlock)) return;
        if (platform::ModalOpen()) {
            // The statement is not asked over a box: it is looked at again once the boxes have closed.
            std::shared_ptr<char> copy(MakeSettlementBlock(SettlementBroker(pBlock), SettlementAccountId(pBlock), SettlementText(pBlock)),
                                       std::default_delete<char[]>());
            // The event's block is freed when the handler returns, so the closure owns a copy. The
            // later call starts from the top and repeats all the checks, since the account or its
            // session may have changed by then.
            platform::WhenNoBoxOpen(m_hWnd, [this, copy] { OnSettlement(copy.get()); });
            return;
        }
        bConfirmed = AskSettlementConfirmation(FindSettlementAccount(pBlock), SettlementText(pBlock));
        if (bConfirmed) RestoreFocus();
    }
    CSingleLock lock(&m_mtxAccounts, TRUE);
    const int i = FindSettlementAccount(pBlock);
    // While the box was up the account may have been removed or given another session. The pointer
    // is compared with the table before anything is read through it again.
    if (i < 0 || SpiOf(m_arAccounts[i]) != pSpi) return;
    if (!bConfirmed) {
        if (g_TradeStatus == 0) g_TradeStatus = 16;
        m_arAccounts[i].state = ACCOUNT_STATE_FAILED;
    }
    // 4. Only a confirmed statement is recorded, so that a refused one is asked again at the
    // next login.
    if (!pSpi->m_bPositionsLoaded) {
        if (bConfirmed) {
            char key[64], day[16];
            const AccountRecord& r = m_arAccounts[i];
            // Account 12345 of broker 7 confirmed on day 20240105 is written as Js12345_7=20240105
            // in the section AccountDate. The precision bounds the id, which may lack a
            // terminating zero.
            std::snprintf(key, sizeof key, "Js%.*s_%d", (int)strnlen(r.accountId, sizeof r.accountId), r.accountId, (int)r.brokerIndex);
            std::snprintf(day, sizeof day, "%d", (int)pSpi->m_nTradingDay);
            WritePrivateProfileString("AccountDate", key, day, g_TradeIniPath);
            pSpi->ConfirmSettlement();
        }
        // The time is renewed after a refusal as well, as long as the positions are not loaded.
        m_arAccounts[i].loginTime = (uint32_t)platform::Now();
    }
}

// Ends the logins the wait window stands for, then closes it, even when no account matched.
void CTradeBar::OnLoginCancelled() {
    if (!m_pLoginWait) return;
    int16_t nGroup = 0;
    BYTE nBroker = 0;
    CString strId;
    if (LoginWaitTarget(nGroup, nBroker, strId)) {
        // The keys first: the ends of the logins run without the table's lock.
        std::vector<WORD> keys;
        {
            CSingleLock lock(&m_mtxAccounts, TRUE);
            for (const AccountRecord& r : m_arAccounts) {
                // A group cancel takes the members not yet logged in: of three with one already
                // flagged ACCOUNT_LOGIN_OK, two are ended. A single login is matched by broker and
                // id, whatever its flags, and stops at the first match.
                const bool bMine = nGroup != 0 ? r.groupNumber == nGroup && !(r.loginFlags & ACCOUNT_LOGIN_OK)
                                               : r.brokerIndex == nBroker && std::strncmp(r.accountId, strId, sizeof r.accountId) == 0;
                if (bMine) keys.push_back((WORD)r.accountKey);
                if (bMine && nGroup == 0) break;
            }
        }
        // The account is named by its key alone; 0xFFFF fills the place of the slot, which may
        // have shifted since the keys were gathered.
        for (WORD nKey : keys) OnAccountLoginFailed(0xFFFF, nKey, 1);
    }
    DestroyLoginWait();
}

// OnCtpLoginOk posts this event after OpenTradingDay has switched the day on the session's thread;
// what is left for the GUI thread is the subscriptions and the redrawing.
void CTradeBar::OnTradingDayOpened() {
    // The day's conditional orders watch quotes that no page may show.
    SubscribeOrderBookContracts(255);
    RefillListPage();
    RefreshOrderList();
}

void CTradeBar::OnDisconnected(WORD nKey) {
    AddMessage("交易断线, 正在重连.....", TRADE_MSG_ERROR, 1);
    // The online flag falls only when MarkAccountDisconnected reports true; a successful relogin
    // sets it again in OnCtpLoginOk.
    if (MarkAccountDisconnected(nKey)) g_TradeOnline = 0;
}

// Serves two events: a plain end of a position query goes straight to the refresh in step 3, while
// a completed login first runs its completion and the follow-ups of its positions.
void CTradeBar::OnPositionsLoaded(CCtpTraderSpi* pSpi, bool bLoginCompleted) {
    // 1.
    int i = FindAccountBySpi(pSpi);
    if (i < 0) return;
    DWORD nWord;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        // Slot and key are packed now because step 2 may change the table; step 3 names the
        // account by this word, not by the index.
        nWord = MakeAccountWord((WORD)i, (WORD)m_arAccounts[i].accountKey);
    }
    // 2. The completion loads the order book, whose locks come before the table's.
    if (bLoginCompleted) {
        OnAccountLoginDone(&m_arAccounts[i]);
        CString summary;
        {
            CSingleLock positions(&m_mtxPositions, TRUE);
            CSingleLock accounts(&m_mtxAccounts, TRUE);
            // The table was unlocked during the completion, so the old index may name another
            // account. If the session's account has gone, the refresh is skipped too.
            i = FindAccountBySpi(pSpi);
            if (i < 0) return;
            CollectPositionFollowUps(m_arAccounts[i], pSpi, summary);
        }
        if (!summary.IsEmpty()) ShowTextWindow(summary, "快到期持仓汇总", 19);
    }
    // 3.
    OnPositionsChanged(AccountWordSlot(nWord), AccountWordKey(nWord), 0);
}

// Walks the positions of the session's account, adding near-expiry lines to the summary and asking
// for margin rates the account lacks. The caller holds the locks of positions and accounts, in
// that order.
void CTradeBar::CollectPositionFollowUps(const AccountRecord& account, CCtpTraderSpi* pSpi, CString& summary) {
    // Expiry warnings are for single logins, and a limit of 0 turns them off; the margin queries
    // below run either way.
    const bool bNearExpiry = account.groupNumber == 0 && g_HoldDaysLeft != 0;
    for (int p = 0; p < m_arPositions.GetSize(); ++p) {
        const PositionRecord& pos = m_arPositions[p];
        if ((WORD)pos.accountKey != pSpi->m_nAccountKey) continue;
        CodeItem code = pos.code;
        const InstrumentRecord* pRecord = FindInstrument(&code, false);
        // The subtraction below is a valid index only for a record inside the futures table, whose
        // last entry is at g_FuturesCount - 1. Positions in other instruments are skipped
        // entirely, margin query included.
        if (!pRecord || !g_FuturesTable || pRecord < g_FuturesTable || pRecord >= g_FuturesTable + g_FuturesCount) continue;
        const FuturesContractRecord* pContract = &g_FuturesContracts[pRecord - g_FuturesTable];
        // A null product passes over the expiry check without leaving the loop, so the margin
        // check still runs.
        const FuturesProductRecord* pProduct = bNearExpiry ? GetContractProduct(pContract) : nullptr;
        time_t tLast = 0;
        if (pProduct && pProduct->expiryDate != 0 && DayToTime(pProduct->expiryDate, tLast)) {
            // Whole days, with the remainder cut off: 259200 seconds give 3, which a limit of 3
            // reports and a limit of 2 does not.
            const int nDays = (int)((tLast - m_tDayStart) / 86400);
            if (nDays <= g_HoldDaysLeft) {
                // The header comes with the first line, so a summary with nothing to report stays
                // empty and the caller opens no window.
                if (summary.IsEmpty()) summary = NEAR_EXPIRY_HEADER;
                // Each side held gets its own line with its lots and those not frozen: 5 long with
                // 2 frozen are given as 5 and 3.
                if (pos.longLots)
                    AppendNearExpiryLine(summary, pos.instrumentId, true, pos.longLots, pos.longLots - pos.longFrozen,
                                         pProduct->expiryDate, nDays);
                if (pos.shortLots)
                    AppendNearExpiryLine(summary, pos.instrumentId, false, pos.shortLots, pos.shortLots - pos.shortFrozen,
                                         pProduct->expiryDate, nDays);
            }
        }
        if (!FindRatioEntry(account.pMarginRatios.get(), pos.code.key)) {
            pSpi->QueueMarginQuery(pos.instrumentId);
            pSpi->QueryNextMarginRate();
        }
    }
}

// Takes the password the session now holds into the account's record, under the lock. An event for
// a session no account holds changes nothing.
void CTradeBar::OnTradePasswordChanged(CCtpTraderSpi* pSpi) {
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        const int i = FindAccountBySpi(pSpi);
        if (i < 0) return;
        AccountRecord& r = m_arAccounts[i];
        // Cleared in full first, so that a shorter password leaves no characters of a longer old
        // one behind it.
        std::memset(r.password, 0, sizeof r.password);
        CopyGbk(r.password, sizeof r.password, pSpi->m_szPassword);
    }
    // A change forced at login reports itself through the login.
    if (!(pSpi->m_nLoginState & CTP_LOGIN_SENT)) AddMessage("修改交易密码成功", TRADE_MSG_PLAIN, 1);
}

// An HTML notice goes to the info view when its window exists; otherwise it is shown in the text
// window like a plain one.
void CTradeBar::OnNotice(const char* pszText) {
    if (!pszText) return;
    if (IsHtmlNotice(pszText) && g_pInfoView && ::IsWindow(g_pInfoView->GetSafeHwnd())) {
        // It waits for the boxes, as the text windows do.
        platform::WhenNoBoxOpen(m_hWnd, [this, html = SafeNoticeHtml(pszText)] {
            // Checked again because the info view may have closed while this waited. The closure
            // holds its own copy of the HTML, as the notice's block is freed by then.
            if (g_pInfoView && ::IsWindow(g_pInfoView->GetSafeHwnd())) g_pInfoView->ShowHtml("通知", html, this);
        });
        return;
    }
    ShowTextWindow(pszText, "通知", 3);
}

// The event carries just the account's key, so no slot is given. The last argument is 0 here,
// where a cancel by the user passes 1.
void CTradeBar::OnLoginFailedEvent(WORD nKey) { OnAccountLoginFailed(0xFFFF, nKey, 0); }
