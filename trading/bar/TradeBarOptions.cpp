// The option services of a CTP account: exercise and abandonment of long positions and their
// cancellation, the merge of exercise returns, self-close requests with their list and cancel,
// and the request for quote.
#include <cstdio>
#include <cstring>

#include "framework/BasePageView.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "platform/controls/ListCtrl.h"
#include "platform/core/Clock.h"
#include "platform/dialogs/MessageBox.h"
#include "trading/bar/TradeBar.h"
#include "trading/bar/TradeBarDialogs.h"
#include "trading/book/CtpValues.h"
#include "trading/book/TradeGlobals.h"
#include "trading/ctp/CtpSession.h"
#include "trading/ctp/CtpText.h"

namespace {

// EXERCISE_FLAG shares the record's flags byte with the ORDER_ bits: set means exercise, clear
// means abandon. EXERCISE_REF_BLANK goes into the separate refFlags field.
enum : BYTE { EXERCISE_FLAG = 0x40, EXERCISE_REF_BLANK = 0x80 };

// Null means the account has no CTP session, and the callers use that as their test for a CTP
// account. The pointer is still owned by the session, so it must not be used after a box without
// checking that the session is still there.
CCtpTraderSpi* CtpSpiOf(const AccountRecord& account) {
    return account.pCtpSession ? account.pCtpSession->m_pSpi.get() : nullptr;
}

// CTP text fields have a fixed size; the length is bounded by N so that a completely filled field
// is not read past its end.
template <size_t N>
CString TextOfField(const char (&field)[N]) {
    return CString(field, (int)strnlen(field, N));
}

}  // namespace

// ---- exercise ------------------------------------------------------------------------------------

void CTradeBar::SfitRtnExecOrder(CCtpTraderSpi* pSpi, const CThostFtdcExecOrderField* p, int nRow) {
    // Takes one exercise return: finds the account and contract, updates the matching record or
    // appends one, then reports it and queries positions. A return for an unknown account is
    // dropped silently, one for an unknown contract with an error message.
    if (!pSpi || !p) return;
    // 1.
    WORD nSlot = 0;
    int16_t nKey = 0;
    if (!FindCtpAccountWord(pSpi->m_nBrokerIndex, TextOfField(p->InvestorID), nSlot, nKey)) return;
    // 2.
    CtpContract contract;
    {
        // The read lock covers the search while the contract is copied out; the steps below work
        // on that copy.
        CInstrumentTablesReadLock tables;
        if (!FindCtpContract(p->ExchangeID, p->InstrumentID, contract)) {
            CString text;
            text.Format("SfitRtnExecOrder: 合约%s找不到对应的Lirano代码!", (const char*)TextOfField(p->InstrumentID));
            AddMessage(text, TRADE_MSG_ERROR, 1);
            return;
        }
    }
    // 3.
    BYTE flags = 0;
    // In CTP's coding, offset '1' is close and '3' close today, hedge flag '3' is hedging and
    // action '1' is exercise. Another offset leaves both close bits clear.
    if (p->OffsetFlag == '1') flags |= ORDER_CLOSE;
    else if (p->OffsetFlag == '3') flags |= ORDER_CLOSE_TODAY;
    if (p->HedgeFlag == '3') flags |= ORDER_HEDGE;
    if (p->ActionType == '1') flags |= EXERCISE_FLAG;
    const char result = p->ExecResult;
    const int32_t nLocalNo = CtpPlainNumber(p->ExecOrderLocalID, sizeof p->ExecOrderLocalID);
    const int32_t nSystemNo = CtpIdNumber(p->ExecOrderSysID, sizeof p->ExecOrderSysID);
    const int32_t nRef = CtpPlainNumber(p->ExecOrderRef, sizeof p->ExecOrderRef);
    const int32_t tInsert = (int32_t)CtpTimeValue(p->InsertDate, p->InsertTime);
    // The cancel time comes without a date of its own, so it is joined to the insert date.
    int32_t tCancel = (int32_t)CtpTimeValue(p->InsertDate, p->CancelTime);
    // A cancelled return ('c') without a cancel time is stamped with the present time, but only
    // when nRow is negative.
    if (!p->CancelTime[0] && result == 'c' && nRow < 0) tCancel = (int32_t)platform::Now();
    // 4.
    {
        CSingleLock lock(&m_mtxExercise, TRUE);
        ExerciseOrderRecord* r = nullptr;
        for (ExerciseOrderRecord& e : m_arExercise) {
            // The reference alone does not identify a declaration, because another session can use
            // the same number. Account, front and session must match as well.
            if (e.accountKey == nKey && e.execRef == nRef && e.frontId == p->FrontID && e.sessionId == p->SessionID) {
                r = &e;
                break;
            }
        }
        m_bExerciseDirty = 1;
        if (r) {
            // The comparison has to come before the new result is stored; it decides below whether
            // there is news to tell.
            const bool bChanged = r->result != result;
            r->result = result;
            r->exchangeLocalId = nLocalNo;
            r->systemNo = nSystemNo;
            r->insertTime = tInsert;
            // The first cancel time known is kept, so a repeated return does not move it.
            if (!r->cancelTime) r->cancelTime = tCancel;
            r->flags = flags;
            r->lots = p->Volume;
            // The other fields are refreshed either way, but a return with the same result ends
            // here, without a second message or position query.
            if (!bChanged) return;
        } else {
            // A declaration made elsewhere (another terminal) joins the list.
            r = AppendExercise();
            r->code = contract.code;
            r->accountSlot = nSlot;
            r->accountKey = nKey;
            r->systemNo = nSystemNo;
            r->exchangeLocalId = nLocalNo;
            r->result = result;
            r->cancelTime = tCancel;
            r->flags = flags;
            r->insertTime = tInsert;
            CopyField(r->instrumentId, p->InstrumentID);
            r->execRef = nRef;
            r->frontId = p->FrontID;
            r->sessionId = p->SessionID;
            r->lots = p->Volume;
            // A reference that starts with a blank is marked, since its numeric value alone no
            // longer shows that.
            if (p->ExecOrderRef[0] == ' ') r->refFlags = EXERCISE_REF_BLANK;
        }
    }
    // 5.
    CString text;
    // The text is built from the return and not from the record, because the mutex is already
    // released and r may no longer be valid.
    text.Format("执行宣告通知: %s %s %d手 %s %s", (const char*)TextOfField(p->InstrumentID), (flags & ORDER_HEDGE) ? "保值" : "投机",
                p->Volume, (flags & EXERCISE_FLAG) ? "执行" : "放弃", ExecResultMessageText(result));
    AddMessage(text, TRADE_MSG_PLAIN, 1);
    pSpi->QueryPositions();
}

void CTradeBar::ExerciseFromPosition(PositionRecord& position, char action, AccountRecord& account, const FuturesContractRecord*,
                                     const FuturesProductRecord*) {
    // Action 'd' cancels, '1' exercises and '2' abandons; other values do nothing. Long lots alone
    // count here, since it is the holder of an option who can exercise it.
    if (!CtpSpiOf(account)) return;
    if (RefuseOnEarlierDay(account, action == 'd' ? "撤单" : "委托")) return;
    const int32_t nLots = position.longLots, nToday = position.longTodayLots;
    // Only SHFE keeps today's lots apart here: its declarations name them.
    const bool bShfe = position.market == '0';
    if (action == 'd') {
        if (!bShfe) {
            CancelExerciseOrders(position, account, 0, nLots, position.instrumentId);
            return;
        }
        // Cancelling matches records by their exact lots, so it must split the position just as
        // the declaring branch does. With 10 longs, 4 of them from today, it looks for one
        // declaration of 6 and one of 4 marked close today.
        if (nLots - nToday > 0) CancelExerciseOrders(position, account, 0, nLots - nToday, position.instrumentId);
        if (nToday > 0) CancelExerciseOrders(position, account, ORDER_CLOSE_TODAY, nToday, position.instrumentId);
        return;
    }
    if (action != '1' && action != '2') return;
    // Zeroed first, so the fields not filled here, such as result and times, start at 0.
    ExerciseOrderRecord t {};
    t.code = position.code;
    t.accountSlot = account.accountSlot;
    t.accountKey = account.accountKey;
    CopyField(t.instrumentId, position.instrumentId);
    t.todayLongLots = nToday;
    // Only the hedge bit is taken over from the position; the exercise bit is added for action '1'
    // alone.
    t.flags = (BYTE)((action == '1' ? EXERCISE_FLAG : 0) | (position.hedge & ORDER_HEDGE));
    if (!bShfe) {
        t.lots = nLots;
        AddExerciseOrder(t, account);
        return;
    }
    // SHFE gets up to two declarations: 10 longs with 4 from today give 6 and then 4. An empty
    // part is skipped.
    if (nLots - nToday > 0) {
        t.lots = nLots - nToday;
        AddExerciseOrder(t, account);
    }
    if (nToday > 0) {
        t.lots = nToday;
        // The template is reused, so the older lots must be declared before this bit is set; in
        // the reverse order they would go out marked as today's.
        t.flags |= ORDER_CLOSE_TODAY;
        AddExerciseOrder(t, account);
    }
}

int CTradeBar::AddExerciseOrder(const ExerciseOrderRecord& templ, AccountRecord& account) {
    // Returns the new record's row, or -1 without a session. A request that could not be sent also
    // returns its row: the record stays in the list, marked 'C'.
    CCtpTraderSpi* pSpi = CtpSpiOf(account);
    if (!pSpi) return -1;
    // The mutex stays held while the request is stamped: the return that answers it waits, so it
    // finds the record by its reference instead of adding a second one, and no append moves the
    // record meanwhile.
    CSingleLock lock(&m_mtxExercise, TRUE);
    ExerciseOrderRecord* r = AppendExercise();
    *r = templ;
    // The appended record is the last one, and the lock held above keeps it so while the index is
    // taken.
    const int nIndex = m_arExercise.GetSize() - 1;
    if (pSpi->InsertExecOrder(*r) != 0) r->result = 'C';
    return nIndex;
}

void CTradeBar::CancelExerciseOrders(const PositionRecord& position, AccountRecord& account, BYTE nCloseToday, int32_t nLots,
                                     const char* pszInstrumentId) {
    // Cancels at most one declaration, the newest that matches, as the search runs from the end
    // and stops at the first hit.
    CCtpTraderSpi* pSpi = CtpSpiOf(account);
    if (!pSpi) return;
    CSingleLock lock(&m_mtxExercise, TRUE);
    for (int i = m_arExercise.GetSize() - 1; i >= 0; --i) {
        ExerciseOrderRecord& r = m_arExercise[i];
        // The lots must be equal: if the position has gone from 6 to 5 since the declaration, the
        // record of 6 is not matched.
        if (r.accountKey != account.accountKey || r.lots != nLots) continue;
        if (std::strncmp(r.instrumentId, pszInstrumentId, sizeof r.instrumentId) != 0) continue;
        // nCloseToday is compared with the masked bit itself, so callers pass 0 or
        // ORDER_CLOSE_TODAY, not 1.
        if ((r.flags & ORDER_CLOSE_TODAY) != nCloseToday || (r.flags & ORDER_HEDGE) != (position.hedge & ORDER_HEDGE)) continue;
        // While lots are frozen for exercise only the exercise declarations are cancelled.
        if (!(r.flags & EXERCISE_FLAG) && position.exerciseFrozen > 0) continue;
        pSpi->CancelExecOrder(r);
        m_bExerciseDirty = 1;
        return;
    }
}

// ---- request for quote ------------------------------------------------------------------------------

void CTradeBar::RequestForQuote(const CodeItem&, const char* pszInstrumentId) {
    // The accounts mutex is held to fetch the session and again to send, but not during the box,
    // where it would block other threads for as long as the user hesitates.
    CCtpTraderSpi* pSpi = nullptr;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        if (m_arAccounts.GetSize() == 0) return;
        if (g_CurrentAccount < 0 || g_CurrentAccount >= m_arAccounts.GetSize()) g_CurrentAccount = 0;
        pSpi = CtpSpiOf(m_arAccounts[g_CurrentAccount]);
    }
    if (!pSpi || !pszInstrumentId) return;
    CString text;
    text.Format("您确定要对合约 %s 询价吗？", pszInstrumentId);
    const int answer = RunModal([&] { return AfxMessageBox(text, MB_YESNOCANCEL); });
    if (answer != IDYES) return;
    // The session may have gone while the box was open.
    CSingleLock lock(&m_mtxAccounts, TRUE);
    // The old pointer is only compared until the current account is seen to hold the same session.
    // If the user has switched to an account with another session meanwhile, nothing is sent.
    if (g_CurrentAccount >= 0 && g_CurrentAccount < m_arAccounts.GetSize() && CtpSpiOf(m_arAccounts[g_CurrentAccount]) == pSpi)
        pSpi->InsertForQuote(pszInstrumentId);
}

// ---- self-close ----------------------------------------------------------------------------------

void CTradeBar::ApplyOptionSelfClose(AccountRecord& account) {
    if (!CtpSpiOf(account)) return;
    CBasePageView* pView = ActivePageView();
    CodeItem* pCode = pView ? pView->GetCurrentCode() : nullptr;
    if (!pCode) return;
    // Works on a copy, so resolving a continuous contract does not change the page's own code.
    CodeItem code = *pCode;
    // The exchange id and market are copied out under the tables' lock, so nothing points into the
    // tables while the dialog is open.
    char id[40] = {};
    char market = 0;
    {
        CInstrumentTablesReadLock tables;
        const int fi = ResolveContinuousContract(&code);
        if (fi < 0 || fi >= g_FuturesCount || !g_FuturesContracts) return;
        const FuturesContractRecord* pContract = &g_FuturesContracts[fi];
        // Contracts without a product and contracts that are not options end the call silently.
        if (!GetContractProduct(pContract) || !(pContract->kind & KIND_OPTION)) return;
        GetExchangeInstrumentId(&g_FuturesTable[fi], (int16_t)fi, id);
        market = (char)code.key.market;
    }
    // Broker and account id are kept by value to find the account again after the dialog; the
    // account reference is not used past this point.
    const BYTE nBroker = account.brokerIndex;
    const CString strId = TextOfField(account.accountId);
    UINT nLots = 0;
    BYTE nHedge = 0, nKind = 0;
    if (!RunModal([&] { return g_pTradeBarDialogs->AskSelfHedge(*this, strId, id, nLots, nHedge, nKind); })) return;
    OptionSelfCloseRequest request {};
    CopyText(request.instrumentId, id);
    request.volume = (int32_t)nLots;
    request.market = market;
    // Translates the dialog's choice into CTP's hedge characters: 0 gives '1', 1 gives '3' and 2
    // gives '2', so the order is not the numeric one. A choice above 2 gives '5'.
    static const char kHedgeFlags[] = { '1', '3', '2' };
    request.hedgeFlag = nHedge < 3 ? kHedgeFlags[nHedge] : '5';
    // Here too the order differs from the digits: kind 0 gives '1', kind 1 gives '3' and the rest
    // give '2'.
    request.selfCloseFlag = nKind == 0 ? '1' : nKind == 1 ? '3' : '2';
    CSingleLock lock(&m_mtxAccounts, TRUE);
    const int i = FindAccountById(nBroker, strId);
    // If the account or its session has gone meanwhile, the request is dropped without a message.
    if (CCtpTraderSpi* pSpi = i >= 0 ? CtpSpiOf(m_arAccounts[i]) : nullptr) pSpi->InsertOptionSelfClose(request);
}

void CTradeBar::SelfCloseFromPosition(PositionRecord& position, AccountRecord& account, const FuturesContractRecord* pContract,
                                      const FuturesProductRecord*, int32_t nLots, BYTE bAfterExercise) {
    // Sends at once, with no dialog: contract, lots and hedge kind come from the position row.
    CCtpTraderSpi* pSpi = CtpSpiOf(account);
    if (!pSpi || !pContract) return;
    OptionSelfCloseRequest request {};
    // The row is the distance from the start of the table, so pContract must point into
    // g_FuturesContracts and not at a copy. A pointer to entry 120 gives row 120 in
    // g_FuturesTable.
    GetExchangeInstrumentId(&g_FuturesTable[pContract - g_FuturesContracts], (int16_t)(pContract - g_FuturesContracts),
                            request.instrumentId);
    request.volume = nLots;
    // The market index is checked against the count; if it is out of range, the market stays 0
    // from the initialisation.
    if (g_FuturesMarkets && pContract->marketIndex < g_FuturesMarketCount) request.market = (char)g_FuturesMarkets[pContract->marketIndex].market;
    // Set first, so the request carries '1' if the conversion from the order flags writes nothing.
    request.hedgeFlag = '1';
    HedgeFlagFromOrderFlags(position.hedge, request.hedgeFlag);
    request.selfCloseFlag = bAfterExercise ? '3' : '1';
    pSpi->InsertOptionSelfClose(request);
}

void CTradeBar::QuerySelfClose(AccountRecord& account) {
    // This only starts the query. The session collects the answer in m_arSelfCloses, which
    // ShowSelfCloseList displays.
    if (CCtpTraderSpi* pSpi = CtpSpiOf(account)) pSpi->QueryOptionSelfClose();
}

void CTradeBar::ShowSelfCloseList(AccountRecord* pAccount) {
    CCtpTraderSpi* pSpi = pAccount ? CtpSpiOf(*pAccount) : nullptr;
    if (!pSpi) return;
    // 1.
    m_nSelfCloseBroker = pAccount->brokerIndex;
    // Broker and account id record whose requests the window shows, by value and not as a pointer
    // into the account table.
    CopyField(m_szSelfCloseAccount, pAccount->accountId);
    // 2.
    if (!m_pSelfCloseList || !::IsWindow(m_pSelfCloseList->GetSafeHwnd())) {
        // The object can outlive its window once the user has closed it. It is then deleted and
        // built anew; deleting null on the first call is harmless.
        delete m_pSelfCloseList;
        // The rows control went with the deleted window, so its pointer is cleared before the
        // dialogs module supplies the new one.
        m_pSelfCloseRows = nullptr;
        m_pSelfCloseList = g_pTradeBarDialogs ? g_pTradeBarDialogs->CreateSelfCloseList(*this, m_pSelfCloseRows) : nullptr;
        if (!m_pSelfCloseList) return;
    } else {
        // A window still open is reused, and its rows are emptied so that the new list does not
        // follow the old one.
        m_pSelfCloseRows->DeleteAllItems();
    }
    // 3.
    CString caption;
    caption.Format("期权自对冲报单查询,    帐号 %s,    查询时间 %s", (const char*)TextOfField(pAccount->accountId),
                   (const char*)CTime(platform::Now()).Format("%H:%M:%S"));
    m_pSelfCloseList->SetWindowText(caption);
    // 4.
    {
        // Held during the whole fill, because the session's thread may rebuild the list and the
        // references below point into it.
        CSingleLock lock(&pSpi->m_mtxSelfCloses, TRUE);
        for (size_t i = 0; i < pSpi->m_arSelfCloses.size(); ++i) {
            const OptionSelfCloseRecord& s = pSpi->m_arSelfCloses[i];
            const int row = m_pSelfCloseRows->InsertItem((int)i, TextOfField(s.InstrumentID));
            CString lots;
            lots.Format("%d", s.Volume);
            m_pSelfCloseRows->SetItemText(row, 1, lots);
            m_pSelfCloseRows->SetItemText(row, 2, CtpHedgeFlagText(s.HedgeFlag));
            m_pSelfCloseRows->SetItemText(row, 3, SelfCloseFlagText(s.OptSelfCloseFlag));
            m_pSelfCloseRows->SetItemText(row, 4, SubmitStatusText(s.OrderSubmitStatus));
            m_pSelfCloseRows->SetItemText(row, 5, ExecResultText(s.ExecResult));
            m_pSelfCloseRows->SetItemText(row, 6, TextOfField(s.InsertTime));
            m_pSelfCloseRows->SetItemText(row, 7, TextOfField(s.CancelTime));
            // Each row carries its index in the session's list, so the request can be found from
            // the row.
            m_pSelfCloseRows->SetItemData(row, (DWORD_PTR)i);
        }
    }
    m_pSelfCloseList->ShowWindow(SW_SHOW);
}

void CTradeBar::ConfirmSelfCloseCancel(AccountRecord* pAccount, int32_t nRow) {
    CCtpTraderSpi* pSpi = pAccount ? CtpSpiOf(*pAccount) : nullptr;
    if (!pSpi) return;
    // The row's request is copied: the session's thread rebuilds the list while the box is open,
    // and the cancel goes to the request shown, wherever it stands then.
    CString text;
    OptionSelfCloseRecord shown;
    {
        CSingleLock lock(&pSpi->m_mtxSelfCloses, TRUE);
        // Checked under the lock, since the list may have become shorter after the window was
        // filled and the row may no longer exist.
        if (nRow < 0 || nRow >= (int32_t)pSpi->m_arSelfCloses.size()) return;
        const OptionSelfCloseRecord& s = pSpi->m_arSelfCloses[(size_t)nRow];
        shown = s;
        text.Format("帐号: %s\r\n合约: %s, 手数: %d, %s, %s", (const char*)TextOfField(pAccount->accountId),
                    (const char*)TextOfField(s.InstrumentID), s.Volume, CtpHedgeFlagText(s.HedgeFlag), SelfCloseFlagText(s.OptSelfCloseFlag));
    }
    // Taken by value for the search after the box, when pAccount may no longer point to this
    // account.
    const BYTE nBroker = pAccount->brokerIndex;
    const CString strId = TextOfField(pAccount->accountId);
    if (RunModal([&] { return AskTradeConfirm("期权自对冲报单撤销确认", text, "撤销"); }) != 1) return;
    CSingleLock lock(&m_mtxAccounts, TRUE);
    const int i = FindAccountById(nBroker, strId);
    // The cancel goes out only if the account still holds the session the request was read from;
    // after a reconnect with a new session object it is dropped.
    if (CCtpTraderSpi* p = i >= 0 ? CtpSpiOf(m_arAccounts[i]) : nullptr; p == pSpi) pSpi->CancelOptionSelfClose(shown);
}
