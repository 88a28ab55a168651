// What the user does in a trade list: keys, double-click and Enter on a row, the context menus
// and the list commands. Every action ends in a call into the trade bar.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/FrameServices.h"
#include "market/AppMessages.h"
#include "market/FrameGlobals.h"
#include "market/FrameSettings.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "market/SubscribedContracts.h"
#include "platform/core/Clock.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/wm/Menu.h"
#include "trading/book/ExchangeStatus.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeGlobals.h"
#include "trading/list/TradeListPage.h"

// Callbacks for the boxes that a list action opens. The table starts zeroed, and the helpers below
// answer for an unset entry as if the user had dismissed the box: 0 from a choice, IDCANCEL from a
// number prompt, -1 from a pick list.
TradeListDialogs g_TradeListDialogs {};

namespace {

// Indexes into g_TradeBaseOptions, where a non-zero entry switches the option on.
enum : BYTE { kOptionCancelConfirm = 2, kOptionParkedConfirm = 3, kOptionQuickClose = 22 };
// Menu command ids. Two ranges carry meaning beyond the menu: ID_FILTER_ALL plus the filter number
// gives the three filter commands (35395 to 35397), and ID_MANUAL_CLOSE and ID_MARKET_CLOSE are
// also passed as the mode of ActOnConditionalOrder, so they must stay clear of its modes 0, 1 and
// 2.
enum : UINT {
    ID_CANCEL = 35364, ID_MODIFY = 35365, ID_MANUAL_CLOSE = 35387, ID_MARKET_CLOSE = 35388, ID_CANCEL_ALL = 35390,
    ID_CANCEL_BATCH = 35391, ID_CANCEL_GROUP = 35392, ID_REPRICE_BATCH = 35393, ID_FILTER_ALL = 35395,
    ID_FILTER_LAST = 35397, ID_ROLL = 35398, ID_HIDE_COLUMN = 35399, ID_SHOW_COLUMNS = 35400,
    ID_SELF_CLOSE = 35401, ID_QUICK_SELF_CLOSE = 35402, ID_SELF_CLOSE_QUERY = 35403, ID_GROUP_SUMMARY = 35404,
};
// These two are not handled in the list: ActOnFunds posts them to the bar.
enum : UINT { ID_ACCOUNT_WEIGHT = 35377, ID_ACCOUNT_USD = 35380 };
// The bar's filter buttons follow each other from here, so filter 2 belongs to button 1406.
constexpr int IDC_FILTER_FIRST = 1404;

// Gives the code's index in the futures table, or -1. The index stored in the code is a claim to
// be checked, not searched for: the whole key at that place must be equal, so a code whose index
// points at another contract is refused. Callers use the result directly on the contract and quote
// tables.
int MatchedFutures(const CodeItem& code) {
    const BYTE market = code.key.market;
    if (market < '0' || market > '?') return -1;
    const int i = code.index;
    if (i < 0 || i >= g_FuturesCount || !g_FuturesTable) return -1;
    return std::memcmp(&g_FuturesTable[i].key, &code.key, sizeof code.key) == 0 ? i : -1;
}

// An id that fills its field has no terminator of its own; the buffer is one byte longer than the
// field and zeroed, which supplies it.
CString AccountIdText(const AccountRecord& a) {
    char id[sizeof a.accountId + 1] = {};
    std::memcpy(id, a.accountId, sizeof a.accountId);
    return id;
}

void PostBeep() {
    if (g_pMainFrame) ::PostMessage(g_pMainFrame->FrameWindow(), WM_PLAY_BEEP, 330, 100);
}

}  // namespace

// ---- Questions ------------------------------------------------------------------------------

int CTradeListPage::AskChoice(const char* caption, const char* text, const char* const* buttons, int nButtons,
                              int nDefault) {
    // The answer has one bit per button: the first gives 1, the second 2, the third 4, as the
    // option box in ActOnPosition tests them. 0 means that no button was chosen, and callers treat
    // it as doing nothing.
    return g_TradeListDialogs.choose ? g_TradeListDialogs.choose(this, caption, text, buttons, nButtons, nDefault) : 0;
}

// Without a callback the value is left as the caller set it, so callers must look at the return
// value before they use the number.
int CTradeListPage::AskNumber(const char* caption, const char* label, const char* message, int* pValue) {
    return g_TradeListDialogs.askNumber ? g_TradeListDialogs.askNumber(this, caption, label, message, pValue) : IDCANCEL;
}

int CTradeListPage::PickFromList(const char* title, const CStringArray& items) {
    return g_TradeListDialogs.pick ? g_TradeListDialogs.pick(this, title, items) : -1;
}

void CTradeListPage::ShowSummaryWindow(const char* caption, const std::vector<GroupSummaryRow>& rows) {
    if (g_TradeListDialogs.showSummary) g_TradeListDialogs.showSummary(caption, rows);
}

// ---- Keys, clicks and menus -------------------------------------------------------------------

int CTradeListPage::SelectedDataRow() const {
    // Grid row 0 is the header. The row actions count data rows from 0, so grid row 1 becomes 0,
    // and they add the 1 again when they ask the grid for a key or a name.
    const int row = m_Grid.GetSelectedRow();
    return row >= 1 && row < m_Grid.m_nRows ? row - 1 : -1;
}

// A column of -1 gives an empty text, which the callers' comparisons with an account or contract
// then reject. The extra zeroed byte keeps a cell that fills TRADE_CELL_SIZE terminated.
CString CTradeListPage::RowText(int nRow, int nColumn) const {
    char text[TRADE_CELL_SIZE + 1] = {};
    if (nColumn >= 0) m_Grid.GetItemText(nRow + 1, nColumn, text, TRADE_CELL_SIZE);
    return text;
}

// ---- The record a row names -------------------------------------------------------------------

TradeRowName CTradeListPage::RowName(int nGridRow) const {
    // The row key is an index into m_KeyNames, and the name found there says which record the row
    // shows. Actions start from this name and not from a table index, because the tables can
    // change while the grid still shows the older rows. A row or key out of range gives a default
    // name.
    if (nGridRow < 1 || nGridRow >= m_Grid.m_nRows) return {};
    const UINT key = m_Grid.GetRowKey(nGridRow);
    return key < m_KeyNames.size() ? m_KeyNames[key] : TradeRowName {};
}

// Entry i belongs to grid row i + 1. Rows without a name still get an entry, which keeps the two
// in step.
std::vector<TradeRowName> CTradeListPage::ShownNames() const {
    std::vector<TradeRowName> names;
    for (int row = 1; row < m_Grid.m_nRows; ++row) names.push_back(RowName(row));
    return names;
}

// Finds where a named record is now, or -1. It takes no lock, so the caller must hold the one that
// guards the table searched, m_mtxPositions for positions and m_mtxOrderBook for the rest, for as
// long as it uses the index.
int CTradeListPage::FindNamed(const TradeRowName& name, int nHint) const {
    const auto find = [&](int n, const auto& nameAt) {
        // The hint is the index the record had earlier and settles the usual case with one
        // comparison. If the record has moved, the search runs from the end, so of two equal names
        // the later one is taken.
        if (nHint >= 0 && nHint < n && nameAt(nHint) == name) return nHint;
        for (int i = n - 1; i >= 0; --i)
            if (nameAt(i) == name) return i;
        return -1;
    };
    CTradeBar& b = *m_pBar;
    switch (name.kind) {
    case LIST_POSITIONS:
        return find(b.m_arPositions.GetSize(), [&](int i) { return PositionRowName(b.m_arPositions[i], name.side); });
    case LIST_ORDERS: return find(b.m_arOrders.GetSize(), [&](int i) { return OrderRowName(LIST_ORDERS, b.m_arOrders[i]); });
    case LIST_PARKED: return find(b.m_arParked.GetSize(), [&](int i) { return OrderRowName(LIST_PARKED, b.m_arParked[i]); });
    // Numbered records are only ever where their number says.
    case LIST_CONDITIONAL: {
        // The name is rebuilt from the record that now stands at the number. If another record has
        // taken that place, the two names differ and the result is -1.
        const int i = name.number;
        return i >= 0 && i < b.m_arConditional.GetSize() && ConditionalRowName(b.m_arConditional[i], i) == name ? i : -1;
    }
    case LIST_ARBITRAGE: {
        const int i = name.number;
        return i >= 0 && i < b.m_arArbitrage.GetSize() && ArbitrageRowName(b.m_arArbitrage[i], i) == name ? i : -1;
    }
    default: return -1;
    }
}

// Finds the record again after a box or prompt, with the lock held by the caller. On success the
// lock stays held, so the index remains good. On failure the lock is released first, so that the
// message to the user is logged outside it, and the caller must leave without touching the table.
// The accept test adds a condition on the record, such as a status that must not have changed.
template <class Accept>
int CTradeListPage::FindNamedAgain(CSingleLock& lock, const TradeRowName& name, int nHint, const Accept& accept) {
    const int i = FindNamed(name, nHint);
    if (i >= 0 && accept(i)) return i;
    lock.Unlock();
    SayListChanged();
    return -1;
}

int CTradeListPage::FindNamedAgain(CSingleLock& lock, const TradeRowName& name, int nHint) {
    return FindNamedAgain(lock, name, nHint, [](int) { return true; });
}

void CTradeListPage::Choose(int nGridRow, BYTE nSource) {
    if (nGridRow < 1 || nGridRow >= m_Grid.m_nRows) {
        // Off the rows (the header, below the last): the choice stays, but no double-click
        // comes of this press.
        if (m_Chosen.source == CHOSEN_BY_PRESS) m_Chosen.source = CHOSEN_BY_USER;
        return;
    }
    // The tick count and the move count are stored beside the name so that MayActOn can tell later
    // whether the rows have moved since a moment before this press.
    m_Chosen = ChosenRecord {RowName(nGridRow), nGridRow, ::GetTickCount(), m_RowMoves.nCount, nSource};
}

// Guards the row actions against rows that shift under the user. If the user chose order A in row
// 3 and a refill puts order B there, the chosen name and the shown name differ, the action is
// refused and the user is told. A double-click must meet stricter terms, since its second click
// may land after a shift.
bool CTradeListPage::MayActOn(int nRow, bool bDoubleClick) {
    const TradeRowName shown = RowName(nRow + 1);
    if (shown.kind < 0) return true;  // a row that names no record takes no order action either
    bool bMay = m_Chosen.source != CHOSEN_NONE && m_Chosen.name == shown;
    if (bDoubleClick) {
        // The record its first click came down on, in a list that stood still since a moment
        // before that click.
        bMay = bMay && m_Chosen.source == CHOSEN_BY_PRESS && m_Chosen.row == nRow + 1 && m_RowMoves.StillSince(m_Chosen.nMoves, m_Chosen.tWhen);
    }
    if (!bMay) SayListChanged();
    return bMay;
}

// For rows of the order and parked lists; another kind would give an index that belongs to a
// different table. The copy lets the caller ask questions without the lock. When the record is
// gone, the user is told, the output keeps its old content and the index is -1.
bool CTradeListPage::CopyRowRecord(int nRow, OrderRecord& out, int* pIndex) {
    const TradeRowName name = RowName(nRow + 1);
    int i;
    {
        CSingleLock book(&m_pBar->m_mtxOrderBook, TRUE);
        i = FindNamed(name, (int)m_Grid.GetRowKey(nRow + 1));
        if (i >= 0) out = name.kind == LIST_PARKED ? m_pBar->m_arParked[i] : m_pBar->m_arOrders[i];
    }
    if (pIndex) *pIndex = i;
    if (i < 0) SayListChanged();
    return i >= 0;
}

bool CTradeListPage::CopyRowRecord(int nRow, PositionRecord& out, int* pIndex) {
    const TradeRowName name = RowName(nRow + 1);
    int i;
    {
        CSingleLock positions(&m_pBar->m_mtxPositions, TRUE);
        // A position can have two rows, one for each side, so two row keys lead to one position:
        // keys 6 and 7 both give the hint 3. The side comes from the row's name, not from the
        // record.
        i = FindNamed(name, (int)(m_Grid.GetRowKey(nRow + 1) / 2));
        if (i >= 0) out = m_pBar->m_arPositions[i];
    }
    if (pIndex) *pIndex = i;
    if (i < 0) SayListChanged();
    return i >= 0;
}

void CTradeListPage::SayListChanged() {
    if (m_pBar) m_pBar->LogError(kListMovedText);
}

// A window the action opened that took the keyboard (the order panel) keeps it: the focus comes
// back here once that window closes.
template <class Action>
void CTradeListPage::WithFocusKept(const Action& action) {
    const HWND hFocus = ::GetFocus();
    action();
    // The action may have destroyed the window that had the focus, so the handle is tested again
    // before it is used.
    if (hFocus && ::IsWindow(hFocus)) {
        platform::SetFocusWhenActivated(hFocus);
        if (m_pBar) m_pBar->MarkActive();
    }
}

BOOL CTradeListPage::PreTranslateMessage(MSG* pMsg) {
    // A press on a row chooses its record before the grid acts on the press; the double-click
    // that may follow acts only on that record.
    if ((pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_RBUTTONDOWN) && pMsg->hwnd == m_Grid.GetSafeHwnd()) {
        const CCellID cell = m_Grid.GetCellFromPt(CPoint(GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam)), TRUE);
        Choose(cell.row, pMsg->message == WM_LBUTTONDOWN ? CHOSEN_BY_PRESS : CHOSEN_BY_USER);
        return CTradeListPageBase::PreTranslateMessage(pMsg);
    }
    if (pMsg->message != WM_KEYDOWN && pMsg->message != WM_KEYUP) return CTradeListPageBase::PreTranslateMessage(pMsg);
    // The blocks below are tried in order. A key they take returns TRUE for the release as well as
    // for the press, so the grid does not see half a keystroke; the action itself hangs on the
    // press.
    const UINT key = (UINT)pMsg->wParam;
    const bool bDown = pMsg->message == WM_KEYDOWN;
    // 1.
    if (key == VK_RETURN) {
        // One action per press: a held Enter would send a parked order or close again per repeat.
        if (bDown && !(HIWORD(pMsg->lParam) & KF_REPEAT)) ActOnSelectedRow();
        return TRUE;
    }
    // 2.
    if (key == VK_ESCAPE || key == VK_DIVIDE || key == VK_OEM_2) {
        CWnd* pSide = m_pBar ? m_pBar->m_pSidePanel : nullptr;
        if (bDown && IsWindowVisible() && m_pBar->m_bSidePanelMode && pSide && ::IsWindow(pSide->GetSafeHwnd())) {
            // The panel is shown before the list is hidden, and gets the focus last, when it is
            // visible and can take it.
            pSide->ShowWindow(SW_SHOW);
            ShowWindow(SW_HIDE);
            m_pBar->m_nFocusMode = 2;
            pSide->SetFocus();
        }
        return TRUE;
    }
    // 3.
    if (key == VK_SUBTRACT) {
        if (bDown) {
            // Two presses of the keypad minus less than 3 seconds apart cancel everything, with
            // the same call as ID_CANCEL_ALL. With presses at 100 and 102 the difference is 2 and
            // the cancel goes out; at 100 and 103 it does not. A stored 0 means no earlier press.
            // The time is stored after a cancel too, so a third quick press counts as another
            // pair.
            const int32_t now = (int32_t)g_CurTimeT;
            if (m_pBar && m_pBar->m_bSidePanelMode && m_tLastKeypadMinus && now - m_tLastKeypadMinus < 3)
                m_pBar->CancelBatch(0, 0);
            m_tLastKeypadMinus = now;
        }
        return TRUE;
    }
    // 4.
    const bool bDigit = (key >= '0' && key <= '9') || (key >= VK_NUMPAD0 && key <= VK_NUMPAD9);
    // A digit that is a configured hot key goes on to the bar with its message unchanged, press
    // and release alike. Other digits take the default path below.
    if (bDigit && m_pBar && MatchOneKeyHotKey(key, g_OnekeyHot.c_str())) {
        m_pBar->PostMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
        return TRUE;
    }
    // 5.
    return CTradeListPageBase::PreTranslateMessage(pMsg);
}

void CTradeListPage::ActOnSelectedRow() {
    const int row = SelectedDataRow();
    if (row < 0 || !MayActOn(row, false)) return;
    // Enter has no cell, so the column is -1. ActOnOrder then passes over its batch and stop cells
    // and comes to the cancel. Mode 0 makes the conditional and arbitrage actions ask what to do.
    // The funds list has no action for Enter.
    WithFocusKept([&] {
        switch (m_nKind) {
        case LIST_POSITIONS: ActOnPosition(row, -1); break;
        case LIST_ORDERS: ActOnOrder(row, -1, 0); break;
        case LIST_CONDITIONAL: ActOnConditionalOrder(row, 0); break;
        case LIST_PARKED: ActOnParkedOrder(row, 0); break;
        case LIST_ARBITRAGE: ActOnArbitrageOrder(row, 0); break;
        default: break;
        }
    });
}

void CTradeListPage::CloseSelectedPosition() {
    const int row = SelectedDataRow();
    if (m_nKind != LIST_POSITIONS || row < 0 || !MayActOn(row, false)) return;
    // POSITION_CLOSE in place of a column skips the summary, stop and option branches of
    // ActOnPosition and leads straight to the close.
    WithFocusKept([&] { ActOnPosition(row, POSITION_CLOSE); });
}

void CTradeListPage::OnGridDblClk(NMHDR* pNotify, LRESULT* pResult) {
    *pResult = 0;
    const auto* p = reinterpret_cast<const GridNotify*>(pNotify);
    if (p->iRow < 1 || p->iRow >= m_Grid.m_nRows) return;
    const int row = p->iRow - 1, column = p->iColumn;
    if (!MayActOn(row, true)) return;
    // The column matters for funds, positions and orders, where the cell hit selects the action.
    // The other three lists do the same for every cell of the row.
    WithFocusKept([&] {
        switch (m_nKind) {
        case LIST_FUNDS: ActOnFunds(row, column); break;
        case LIST_POSITIONS: ActOnPosition(row, column); break;
        case LIST_ORDERS: ActOnOrder(row, column, 0); break;
        case LIST_CONDITIONAL: ActOnConditionalOrder(row, 0); break;
        case LIST_PARKED: ActOnParkedOrder(row, 0); break;
        case LIST_ARBITRAGE: ActOnArbitrageOrder(row, 0); break;
        default: break;
        }
    });
}

// Mode 1 goes to the cancel without the choice box that mode 0 opens for conditional and arbitrage
// orders. For a parked order it removes the record from the list, where mode 0 would send it.
void CTradeListPage::OnCancelCommand() {
    const int row = SelectedDataRow();
    if (row < 0 || !MayActOn(row, false)) return;
    WithFocusKept([&] {
        switch (m_nKind) {
        case LIST_ORDERS: ActOnOrder(row, -1, 1); break;
        case LIST_CONDITIONAL: ActOnConditionalOrder(row, 1); break;
        case LIST_PARKED: ActOnParkedOrder(row, 1); break;
        case LIST_ARBITRAGE: ActOnArbitrageOrder(row, 1); break;
        default: break;
        }
    });
}

// Mode 2 is the modify. Parked orders must stay out of this switch: ActOnParkedOrder sends the
// order for every mode other than 1.
void CTradeListPage::OnModifyCommand() {
    const int row = SelectedDataRow();
    if (row < 0 || !MayActOn(row, false)) return;
    WithFocusKept([&] {
        switch (m_nKind) {
        case LIST_ORDERS: ActOnOrder(row, -1, 2); break;
        case LIST_CONDITIONAL: ActOnConditionalOrder(row, 2); break;
        case LIST_ARBITRAGE: ActOnArbitrageOrder(row, 2); break;
        default: break;
        }
    });
}

void CTradeListPage::OnLButtonDown(UINT nFlags, CPoint point) {
    if (m_pBar) m_pBar->RestoreFocus();
    CTradeListPageBase::OnLButtonDown(nFlags, point);
}

void CTradeListPage::OnGridFocusChanged(NMHDR* pNotify, LRESULT* pResult) {
    *pResult = 0;
    const auto* p = reinterpret_cast<const GridNotify*>(pNotify);
    if (p->iRow < 1 || p->iRow >= m_Grid.m_nRows) return;
    // The selection's record is the one Enter and the menus act on. A fill that puts a lost
    // selection on the first row chooses nothing in place of the user; only a list nobody chose
    // in yet takes it. The press that selected a row has chosen already.
    if (m_bFilling) {
        if (m_Chosen.source == CHOSEN_NONE || m_Chosen.name.kind != m_nKind) Choose(p->iRow, CHOSEN_BY_FILL);
    } else if (m_Chosen.source != CHOSEN_BY_PRESS || m_Chosen.row != p->iRow || !(m_Chosen.name == RowName(p->iRow))) {
        // Comes from a selection that the press did not already record, such as one made with the
        // arrow keys. Choosing again after a press would replace CHOSEN_BY_PRESS, and MayActOn
        // would then refuse the double-click that follows.
        Choose(p->iRow, CHOSEN_BY_USER);
    }
    if (m_nKind != LIST_FUNDS || !m_pBar) return;
    const int account = (int)m_Grid.GetRowKey(p->iRow);
    int count;
    {
        CSingleLock lock(&m_pBar->m_mtxAccounts, TRUE);
        count = m_pBar->m_arAccounts.GetSize();
    }
    // In the funds list the row key is the account's index, and the selected row becomes the
    // current account. The first test stops a refill that lands on the same account from selecting
    // it again; the others drop a key that no longer fits the table.
    if (account == g_CurrentAccount || account < 0 || account >= count) return;
    g_CurrentAccount = account;
    m_pBar->SelectCurrentAccount(0);
}

void CTradeListPage::OnGridRightClick(NMHDR* pNotify, LRESULT* pResult) {
    *pResult = 0;
    const auto* p = reinterpret_cast<const GridNotify*>(pNotify);
    UINT nMenu = 0;
    CWnd* pOwner = this;
    if (p->iRow == 0) {
        // Kept for ID_HIDE_COLUMN, which arrives after the menu has closed and carries no column.
        m_nHeaderColumn = p->iColumn;
        nMenu = 343;
    } else {
        // The record is chosen before the menu opens, because the command that comes back passes
        // through MayActOn. A click outside the rows still opens the menu, for commands that need
        // no row, and leaves the choice as it was.
        if (p->iRow >= 1) Choose(p->iRow, CHOSEN_BY_USER);
        switch (m_nKind) {
        case LIST_FUNDS: nMenu = 336, pOwner = m_pBar; break;
        case LIST_POSITIONS: nMenu = 344; break;
        case LIST_ORDERS: nMenu = 341; break;
        case LIST_CONDITIONAL: nMenu = 342; break;
        case LIST_ARBITRAGE: nMenu = 335; break;
        default: return;
        }
    }
    CMenu menu;
    if (!menu.LoadMenu(nMenu)) return;
    CMenu* pPopup = menu.GetSubMenu(0);
    if (!pPopup) return;
    // The filter number is added to the first filter id: filter 1 puts the mark on 35396. A value
    // of 3 or more has no menu entry and marks nothing.
    if (nMenu == 341 && g_OrderFilter < 3) pPopup->CheckMenuItem(ID_FILTER_ALL + g_OrderFilter, MF_BYCOMMAND | MF_CHECKED);
    CPoint at;
    ::GetCursorPos(&at);
    pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, pOwner);
}

// ---- Row actions ----------------------------------------------------------------------------

void CTradeListPage::ActOnFunds(int nRow, int nColumn) {
    const UINT account = m_Grid.GetRowKey(nRow + 1);
    int count;
    {
        CSingleLock lock(&m_pBar->m_mtxAccounts, TRUE);
        count = m_pBar->m_arAccounts.GetSize();
    }
    // The unsigned comparison also refuses a key that would be negative as an int. The posted
    // command carries no account index.
    if (account >= (UINT)count) return;
    m_pBar->PostMessage(WM_COMMAND, nColumn == m_nWeightCol ? ID_ACCOUNT_WEIGHT : ID_ACCOUNT_USD, 0);
}

// The cell decides the action, tested in this order: the profit cell opens the group summary, the
// stop column and those after it edit the stop, the option columns before the account column ask
// about an exercise, and what remains closes the side. The order matters, since the stop test
// takes every column from its start upwards and the close catches the rest.
void CTradeListPage::ActOnPosition(int nRow, int nColumn) {
    // 1. The record is copied under the lock: the boxes below run without it, and what they
    // change is written back only to the same position, found again by what names it.
    const TradeRowName name = RowName(nRow + 1);
    const int side = name.side;
    PositionRecord p;
    int index;
    if (!CopyRowRecord(nRow, p, &index)) return;
    // Applies a change to the live position under its lock and marks the table for saving or
    // redrawing by its dirty flag. The change runs with the lock held, so it must not open a box.
    // If the position has gone, nothing is changed and the user is told.
    const auto writeBack = [&](const auto& change) {
        CSingleLock positions(&m_pBar->m_mtxPositions, TRUE);
        if (const int i = FindNamedAgain(positions, name, index); i >= 0) {
            change(m_pBar->m_arPositions[i]);
            m_pBar->m_bPositionsDirty = 1;
        }
    };
    const int nAccount = FindAccountOf(*m_pBar, p);
    if (nAccount < 0) return;
    const CString contractText = RowText(nRow, m_nPosContractCol);
    const CString accountText = RowText(nRow, m_nPosAccountCol);
    // The account is kept by its key: the boxes below may see it go.
    WORD nSlot = p.accountSlot;
    const WORD nKey = (WORD)p.accountKey;
    int nAccounts;
    CString accountId;
    {
        CSingleLock lock(&m_pBar->m_mtxAccounts, TRUE);
        nAccounts = m_pBar->m_arAccounts.GetSize();
        accountId = AccountIdText(m_pBar->m_arAccounts[nAccount]);
    }
    // 2. Enter's -1 passes the count and lies beyond every column as a 16-bit number.
    if (nColumn >= ColumnCount()) return;
    const bool bClose = nColumn == POSITION_CLOSE;
    // Enter's -1 becomes 65535 here. With the stop column at 12, say, 65535 >= 12 holds in step 4,
    // so Enter on a position opens the stop editor.
    const WORD column = (WORD)nColumn;
    // 3.
    if (!bClose && column == (WORD)m_nFloatProfitCol && nAccounts > 1) {
        // Posted, so the summary opens after the current click has been dealt with. With a single
        // account there is nothing to sum up, and step 4 names this column as an exception so that
        // the cell does not open the stop editor.
        PostMessage(WM_COMMAND, ID_GROUP_SUMMARY, 0);
        return;
    }
    const bool bSell = side != 0;
    const int32_t total = bSell ? p.shortLots : p.longLots;
    const int32_t today = bSell ? p.shortTodayLots : p.longTodayLots;
    const int fi = MatchedFutures(p.code);
    // 4.
    if (!bClose && column != (WORD)m_nFloatProfitCol && column >= (WORD)m_nPosStopCol) {
        OrderRecord t {};
        t.code = p.code;
        t.accountSlot = p.accountSlot;
        t.accountKey = p.accountKey;
        t.market = p.market;
        std::memcpy(t.instrumentId, p.instrumentId, sizeof t.instrumentId);
        t.followUp = -1;
        if (bSell) t.flags |= ORDER_SELL;
        // A position stop keeps today's lots and the whole side in these two words.
        t.cancelTime = ClosesTodaySeparately(p.market) ? today : 0;
        t.createTime = total;
        // The link counts from 1, so 0 can mean no stop: a link of 5 is m_arConditional[4]. The
        // range test comes first, and IsPositionStopFor then checks that the record there is still
        // a stop for this position and side. When either fails, the editor starts from the fresh
        // template with the last price.
        const int16_t link = bSell ? p.shortStop : p.longStop;
        bool bLinked = false;
        {
            CSingleLock book(&m_pBar->m_mtxOrderBook, TRUE);
            if (link > 0 && link <= m_pBar->m_arConditional.GetSize() &&
                IsPositionStopFor(m_pBar->m_arConditional[link - 1], p, side)) {
                t = m_pBar->m_arConditional[link - 1].order;
                bLinked = true;
            }
        }
        if (!bLinked) t.fillPrice = p.lastPrice;
        // The result is the index of the stop's record, or negative. A result of 4 is stored as
        // link 5, in the form read above. -200 clears the link to 0, and other negative results
        // leave the position as it was.
        const int result = m_pBar->EditStopProfit(t, 1);
        if (result != -200 && result < 0) return;
        const int16_t newLink = (int16_t)(result == -200 ? 0 : result + 1);
        writeBack([&](PositionRecord& r) {
            if (bSell) r.shortStop = newLink;
            else r.longStop = newLink;
        });
        return;
    }
    // 5.
    if (!bClose && column >= (WORD)m_nInTheMoneyCol && column < (WORD)m_nPosAccountCol) {
        // The exercise box applies to the long side of an option with lots and a matched contract.
        // Other rows end here and do not go on to the close.
        if (bSell || p.longLots <= 0 || fi < 0) return;
        const FuturesContractRecord* pContract = &g_FuturesContracts[fi];
        const FuturesProductRecord* pProduct = GetContractProduct(pContract);
        if (!(pContract->kind & KIND_OPTION) || !pProduct) return;
        char lots[64] = "";
        if (p.market == '0') {
            // On this market the box splits the lots: 5 long with 2 opened today shows 2 for today
            // and 3 from before. A part that is zero is left out.
            const int32_t old = p.longLots - p.longTodayLots;
            if (p.longTodayLots > 0 && old > 0) std::snprintf(lots, sizeof lots, "今仓:%d 昨仓:%d", p.longTodayLots, old);
            else if (p.longTodayLots > 0) std::snprintf(lots, sizeof lots, "今仓:%d", p.longTodayLots);
            else if (old > 0) std::snprintf(lots, sizeof lots, "昨仓:%d", old);
        } else {
            std::snprintf(lots, sizeof lots, "持仓:%d", p.longLots);
        }
        char id[40] = {};
        GetExchangeInstrumentId(&g_FuturesTable[fi], (int16_t)fi, id);
        CString text;
        text.Format("%s, %s\r\n\r\n到期日:%d", id, lots, pProduct->expiryDate);
        static const char* const kButtons[] = {"执行", "放弃", "宣告撤单"};
        const int choice = AskChoice("行权操作", text.c_str(), kButtons, 3, 1);
        if (choice == 0) return;
        // The box ran without a lock, so the account is looked up again by its key; the index
        // found before the box may now belong to another account or to none.
        const int nNow = m_pBar->FindAccount(nSlot, nKey);
        if (nNow < 0) {
            m_pBar->ReportAccountGone(accountId, "行权申请未发送");
            return;
        }
        AccountRecord& account = m_pBar->m_arAccounts[nNow];
        writeBack([&](PositionRecord& r) {
            // Counted from the live record and not from the copy, since lots may have been frozen
            // while the box was open. With 10 long lots, 3 frozen and 2 frozen for exercise, 5 are
            // available. The first two buttons need available lots, the third needs lots already
            // frozen for exercise; otherwise the choice has no effect.
            const int32_t available = r.longLots - r.longFrozen - r.exerciseFrozen;
            char action = 0;
            if (choice == 1 && available > 0) action = '1';
            else if (choice == 2 && available > 0) action = '2';
            else if (choice == 4 && r.exerciseFrozen > 0) action = 'd';
            if (action) m_pBar->ExerciseFromPosition(r, action, account, pContract, pProduct);
        });
        return;
    }
    // 6.
    if (accountText != accountId || contractText != CString(p.instrumentId) || fi < 0) return;
    // A long side is closed by a sell, a short side by a buy. This flag also selects the price
    // below: the bid for the sell, the ask for the buy.
    const BYTE bCloseBySell = bSell ? 0 : 1;
    int32_t lots = total;
    int32_t offset = 1;
    if (ClosesTodaySeparately(p.market) && today > 0) lots = today, offset = 2;
    // The side's closable lots, not its total: lots a pending close holds would be closed twice.
    const int nNow = m_pBar->FindAccount(nSlot, nKey);
    if (nNow < 0) return;
    // Filled in the order long, short, long today, short today, so a side is found at 0 or 1 and
    // its lots of today at 2 or 3.
    int32_t closable[4] {};
    m_pBar->GetClosablePosition(m_pBar->m_arAccounts[nNow], p.code, closable[0], closable[1], closable[2], closable[3], nullptr);
    const int32_t closableLots = closable[bSell ? 1 : 0], closableToday = closable[bSell ? 3 : 2];
    // Where today's lots close separately, one order cannot cover both kinds, and today's go
    // first. With 5 closable, 2 of them from today, the order gets 2 lots and offset 2; the other
    // 3 need a second close with offset 1. With nothing closable a quick close stops, while the
    // order panel still opens with the side's totals, for the user to change.
    if (closableLots > 0) {
        lots = closableLots, offset = 1;
        if (ClosesTodaySeparately(p.market) && closableToday > 0) lots = closableToday, offset = 2;
    } else if (g_TradeBaseOptions[kOptionQuickClose]) {
        m_pBar->LogError("忽略快速平仓: 没有可平的手数!");
        return;
    }
    const FuturesQuote* pQuote = g_FuturesQuotes ? &g_FuturesQuotes[fi] : nullptr;
    // The quote's integer price goes on undivided, unlike in RollPosition. Without a quote table
    // the price is 0.
    const double price = pQuote ? (double)pQuote->word[bCloseBySell ? QUOTE_BID_PRICE : QUOTE_ASK_PRICE] : 0;
    const DWORD accountWord = MakeAccountWord(p.accountSlot, (WORD)p.accountKey);
    if (g_TradeBaseOptions[kOptionQuickClose])
        m_pBar->QuickClose(p.code, bCloseBySell, p.instrumentId, price, lots, offset, 1, &accountWord);
    else
        m_pBar->OpenOrderPanel(p.code, bCloseBySell, p.instrumentId, price, lots, (BYTE)offset, 1, (int)accountWord, 1);
}

// Mode 0 is a double-click or Enter, 1 the cancel command, 2 the modify command. Mode 0 first
// looks at the cell: the batch column reprices the batch, and the stop columns edit the stop when
// the order qualifies. Everything else in mode 0 ends in the same cancel as mode 1.
void CTradeListPage::ActOnOrder(int nRow, int nColumn, int nMode) {
    // The order is copied under the lock and acted on without it: every action below may ask
    // (a box, a prompt), and the order is found again by what names it.
    const TradeRowName name = RowName(nRow + 1);
    OrderRecord o;
    int index;
    if (!CopyRowRecord(nRow, o, &index)) return;
    const int nAccount = FindAccountOf(*m_pBar, o);
    if (nAccount < 0) return;
    CString accountId;
    {
        CSingleLock lock(&m_pBar->m_mtxAccounts, TRUE);
        accountId = AccountIdText(m_pBar->m_arAccounts[nAccount]);
    }
    // Only the order the row shows: the table may have moved since the fill.
    const bool bRowMatches = std::atoi(RowText(nRow, m_nOrderNoCol).c_str()) == o.orderNo && RowText(nRow, m_nOrderAccountCol) == accountId;
    if (nMode == 0 && nColumn >= 0 && nColumn == m_nBatchCol) {
        // 1.
        if (!bRowMatches || std::atoi(RowText(nRow, m_nBatchCol).c_str()) != o.batchNo) return;
        // Batch 0 is replaced by REPRICE_NUMBER_BATCH because a plain 0 is what the modify command
        // passes when it means this order alone.
        m_pBar->RepriceOrders(o.batchNo ? o.batchNo : REPRICE_NUMBER_BATCH, o, 0);
        return;
    }
    // The stop cells are three neighbouring columns: from 12 they are 12, 13 and 14. The order
    // must be an opening one, completely filled and not yet turned into a conditional order. A
    // double-click on these cells of any other order goes on to the cancel below.
    if (nMode == 0 && nColumn >= m_nOrderStopCol && nColumn <= m_nOrderStopCol + 2 && m_nOrderStopCol >= 0 &&
        o.lotsFilled == o.lots && !(o.flags & (ORDER_CLOSE | ORDER_CLOSE_TODAY)) &&
        !(o.originFlags & ORIGIN_MADE_CONDITIONAL)) {
        // 2. The dialog is modal: the sessions merge meanwhile and the bar's clock takes the
        // positions' lock. The stop goes back into the order at its index when it is still the
        // same order.
        OrderRecord copy = o;
        if (m_pBar->EditStopProfit(copy, 0) < 0) return;
        CSingleLock book(&m_pBar->m_mtxOrderBook, TRUE);
        const int i = FindNamedAgain(book, name, index);
        if (i < 0) return;
        OrderRecord& now = m_pBar->m_arOrders[i];
        // The stop fields are copied one by one because the live order may have changed while the
        // dialog was open; assigning the whole copy would put back its older state. Of the origin
        // flags just the one bit is added, and the others stay as they are now.
        now.stopFlags = copy.stopFlags;
        now.trailDistance = copy.trailDistance;
        now.stopLossPrice = copy.stopLossPrice;
        now.takeProfitPrice = copy.takeProfitPrice;
        now.followUp = copy.followUp;
        now.originFlags |= copy.originFlags & ORIGIN_MADE_CONDITIONAL;
        m_pBar->m_bOrdersDirty = 1;
        return;
    }
    if (nMode == 0 || nMode == 1) {
        // 3.
        if (o.status == ORDER_WAIT_OPEN) {
            // Held in the book: the cancel needs no connection. The question runs without the
            // lock; the order must still be held after it.
            if (g_TradeBaseOptions[kOptionCancelConfirm] && m_pBar->ConfirmOrder(o, &m_pBar->m_arAccounts[nAccount], 4, 0) != 1) return;
            {
                CSingleLock book(&m_pBar->m_mtxOrderBook, TRUE);
                const int i = FindNamedAgain(book, name, index, [&](int n) { return m_pBar->m_arOrders[n].status == ORDER_WAIT_OPEN; });
                if (i < 0) return;
                // A held order is cancelled by its status alone, with no call to CancelOrder. The
                // braces end the lock before the list is filled again.
                m_pBar->m_arOrders[i].status = ORDER_CANCELLED_UNREPORTED;
                m_pBar->m_bOrdersDirty = 1;
            }
            FillRows(0);
            PostBeep();
            return;
        }
        // An order beyond the held state goes through CancelOrder, and then the order number and
        // account shown in the row must agree with the copied record. A mismatch does nothing, so
        // a row that is out of date cannot cancel another order.
        if (bRowMatches) m_pBar->CancelOrder(o, 0);
        return;
    }
    // 4.
    if (nMode == 2 && bRowMatches) m_pBar->RepriceOrders(0, o, 0);
}

// Mode 1 deletes the parked order; every other mode sends a copy of it as a new order. Nothing in
// this method takes the parked record out of its list after the send.
void CTradeListPage::ActOnParkedOrder(int nRow, int nMode) {
    const TradeRowName name = RowName(nRow + 1);
    CSingleLock book(&m_pBar->m_mtxOrderBook, TRUE);
    const int i = FindNamedAgain(book, name, (int)m_Grid.GetRowKey(nRow + 1));
    if (i < 0) return;
    if (nMode == 1) {
        m_pBar->m_arParked.RemoveAt(i);
        m_pBar->m_bParkedDirty = 1;
        book.Unlock();
        FillRows(0);
        return;
    }
    OrderRecord parked = m_pBar->m_arParked[i];
    book.Unlock();
    // The question runs without the lock; the account is kept by its key across it.
    const int nAccount = FindAccountOf(*m_pBar, parked);
    if (nAccount < 0) return;
    AccountRecord* pAccount = &m_pBar->m_arAccounts[nAccount];
    // ConfirmOrderFor gives back the account to use, or null when the order must not go. The
    // pointer is replaced by that answer because the one taken before the question may no longer
    // be right.
    if (g_TradeBaseOptions[kOptionParkedConfirm] && !(pAccount = m_pBar->ConfirmOrderFor(parked, 5, 0))) return;
    if (m_pBar->CheckGatewayLink(*pAccount) != 0) return;
    book.Lock();
    // The new order's pointer leads into the order table, so the lock is held from the append
    // until SendOrder returns. Releasing it in between could let the table move under the pointer.
    OrderRecord* pOrder = m_pBar->AppendOrder();
    if (!pOrder) return;
    *pOrder = parked;
    // The copy becomes a new order, so progress flags carried over from the parked record are
    // cleared before it is sent.
    pOrder->progressFlags = 0;
    m_pBar->SendOrder(*pOrder, *pAccount);
}

// Besides 0 (ask), 1 (cancel) and 2 (modify), the mode may be ID_MANUAL_CLOSE or ID_MARKET_CLOSE,
// passed on by OnListCommand. The stage read at the start decides what is possible: a working
// record takes these modes, a cancelled one can be restored, and a finished one gets no action.
void CTradeListPage::ActOnConditionalOrder(int nRow, int nMode) {
    const TradeRowName name = RowName(nRow + 1);
    const int index = name.number;
    BYTE stage = 0;
    {
        CSingleLock book(&m_pBar->m_mtxOrderBook, TRUE);
        // Uses FindNamed, which says nothing on failure. The check below then fails too and tells
        // the user once, not twice.
        if (FindNamed(name, index) >= 0) stage = m_pBar->m_arConditional[index].stage;
    }
    // The box runs without the lock; the record must be the same, neither cancelled nor done
    // since, after it.
    const BYTE kEnds = STAGE_CANCELLED | STAGE_FINISHED;
    const auto stillAsShown = [&] {
        CSingleLock book(&m_pBar->m_mtxOrderBook, TRUE);
        // Compares the two end bits alone. The record may move on through its other stages while
        // the box is open and still be acted on, but one cancelled or finished in the meantime is
        // refused.
        return FindNamedAgain(book, name, index, [&](int i) { return (m_pBar->m_arConditional[i].stage & kEnds) == (stage & kEnds); }) >= 0;
    };
    if (!stillAsShown()) return;
    CString text;
    text.Format("触发单号:%d", index + 1);
    // Called right after stillAsShown: nothing ran that could change the table in between.
    const auto changeStage = [&](BYTE set, BYTE clear) {
        CSingleLock book(&m_pBar->m_mtxOrderBook, TRUE);
        if (index >= m_pBar->m_arConditional.GetSize()) return;
        // The old record is copied before the change because RecordChange is given the state from
        // before it, and can find the new one in the table.
        const ConditionalOrderRecord before = m_pBar->m_arConditional[index];
        BYTE& s = m_pBar->m_arConditional[index].stage;
        s = (BYTE)((s | set) & ~clear);
        m_pBar->m_bConditionalDirty = 1;
        m_pBar->RecordChange(BOOK_CONDITIONAL, index, &before);
    };
    if (!(stage & kEnds)) {
        if (nMode == 0) {
            static const char* const kButtons[] = {"撤单", "修改"};
            // The answer is used as the mode directly, which works because the first button gives
            // 1 for cancel and the second 2 for modify. Buttons in another order would swap the
            // actions. A dismissed box leaves 0, which no case below takes.
            nMode = AskChoice("Lirano触发单", text.c_str(), kButtons, 2, 1);
            if (nMode != 0 && !stillAsShown()) return;
        }
        switch (nMode) {
        case 1:
            changeStage(STAGE_CANCELLED, 0);
            FillRows(0);
            break;
        case 2:
            m_pBar->ModifyConditionalOrder(index);
            FillRows(0);
            break;
        case ID_MANUAL_CLOSE: m_pBar->CloseConditionalOrder(index, 0, this); break;
        case ID_MARKET_CLOSE: m_pBar->CloseConditionalOrder(index, 1, this); break;
        default: break;
        }
    } else if (!(stage & STAGE_FINISHED)) {
        // A record that is cancelled but not finished gets the offer to restore it whatever the
        // mode, so even the cancel command leads to this question. Restoring clears the cancelled
        // bit and leaves the other stage bits alone.
        static const char* const kButtons[] = {"恢复"};
        if (AskChoice("Lirano触发单恢复", text.c_str(), kButtons, 1, 1) != 1 || !stillAsShown()) return;
        changeStage(0, STAGE_CANCELLED);
        FillRows(0);
    }
}

// Follows the conditional orders' pattern: check, ask in mode 0, check again, then act under a
// fresh lock. It differs in that there is no branch to restore a record, and modes other than 0, 1
// and 2 do nothing.
void CTradeListPage::ActOnArbitrageOrder(int nRow, int nMode) {
    const TradeRowName name = RowName(nRow + 1);
    const int index = name.number;
    // The box runs without the lock; the record must be the same and still working after it.
    const auto stillWorking = [&] {
        CSingleLock book(&m_pBar->m_mtxOrderBook, TRUE);
        return FindNamedAgain(book, name, index, [&](int i) { return m_pBar->m_arArbitrage[i].stage < 0x40; }) >= 0;
    };
    if (!stillWorking()) return;
    if (nMode == 0) {
        CString text;
        text.Format("套利单号:%d", index + 1);
        static const char* const kButtons[] = {"撤单", "修改"};
        nMode = AskChoice("Lirano套利", text.c_str(), kButtons, 2, 1);
        if (nMode != 0 && !stillWorking()) return;
    }
    if (nMode == 1) {
        {
            CSingleLock book(&m_pBar->m_mtxOrderBook, TRUE);
            if (index >= m_pBar->m_arArbitrage.GetSize()) return;
            const ArbitrageOrderRecord before = m_pBar->m_arArbitrage[index];
            m_pBar->m_arArbitrage[index].stage |= STAGE_CANCELLED;
            m_pBar->m_bArbitrageDirty = 1;
            m_pBar->RecordChange(BOOK_ARBITRAGE, index, &before);
        }
        FillRows(0);
    } else if (nMode == 2) {
        m_pBar->ModifyArbitrageOrder(index);
        FillRows(0);
    }
}

// ---- List commands ----------------------------------------------------------------------------

void CTradeListPage::OnListCommand(UINT nId) {
    const int selected = SelectedDataRow();
    // The commands on the selected row act only on the record chosen there.
    const auto rowFor = [&](int nKind) {
        // A command for another list, or without a selection, is dropped silently. A selected row
        // that no longer shows the chosen record is refused by MayActOn, which tells the user.
        if (m_nKind != nKind || selected < 0) return -1;
        return MayActOn(selected, false) ? selected : -1;
    };
    WithFocusKept([&] {
        switch (nId) {
        case ID_MANUAL_CLOSE:
        case ID_MARKET_CLOSE:
            if (const int row = rowFor(LIST_CONDITIONAL); row >= 0) ActOnConditionalOrder(row, (int)nId);
            break;
        case ID_CANCEL_ALL: m_pBar->CancelBatch(0, 0); break;
        case ID_CANCEL_BATCH:
        case ID_CANCEL_GROUP:
        case ID_REPRICE_BATCH: {
            const int row = rowFor(LIST_ORDERS);
            // A copy: the commands below ask (the price prompt) and take the lock themselves.
            OrderRecord o;
            if (row < 0 || !CopyRowRecord(row, o)) break;
            const int nAccount = FindAccountOf(*m_pBar, o);
            if (nAccount < 0) break;
            int16_t group;
            CString id;
            {
                CSingleLock lock(&m_pBar->m_mtxAccounts, TRUE);
                group = m_pBar->m_arAccounts[nAccount].groupNumber;
                id = AccountIdText(m_pBar->m_arAccounts[nAccount]);
            }
            // The last check before commands that reach many orders: the number and account in the
            // row must be those of the copied order.
            if (std::atoi(RowText(row, m_nOrderNoCol).c_str()) != o.orderNo || RowText(row, m_nOrderAccountCol) != id) break;
            if (nId == ID_CANCEL_BATCH) {
                // The test for 0 is essential. CancelBatch(0, 0) is the call that ID_CANCEL_ALL
                // makes, so an order without a batch would otherwise cancel everything.
                if (o.batchNo) m_pBar->CancelBatch(0, o.batchNo);
            } else if (nId == ID_CANCEL_GROUP) {
                // The same holds for the group: an account in group 0 must not reach CancelBatch,
                // where two zeros stand for all orders.
                if (group) m_pBar->CancelBatch(group, 0);
            } else if (o.batchNo == 0) {
                AfxMessageBox("不能按批号改价下单!");
            } else {
                m_pBar->RepriceOrders(o.batchNo, o, 0);
            }
            break;
        }
        case ID_FILTER_ALL:
        case ID_FILTER_ALL + 1:
        case ID_FILTER_LAST: {
            // The command's distance from ID_FILTER_ALL is the filter: 35396 gives 1, and button
            // 1405 is checked. The global is set before the list's refill is posted, so the refill
            // sees the new filter.
            const BYTE filter = (BYTE)(nId - ID_FILTER_ALL);
            if (filter == g_OrderFilter) break;
            const BYTE old = g_OrderFilter;
            g_OrderFilter = filter;
            const int seq = m_pBar->RenewListStamp(LIST_ORDERS);
            m_pBar->PostMessage(WM_TRADE_EVENT, LIST_ORDERS, seq);
            m_pBar->CheckDlgButton(IDC_FILTER_FIRST + old, BST_UNCHECKED);
            m_pBar->CheckDlgButton(IDC_FILTER_FIRST + filter, BST_CHECKED);
            break;
        }
        case ID_ROLL:
            if (const int row = rowFor(LIST_POSITIONS); row >= 0) RollPosition(row);
            break;
        case ID_HIDE_COLUMN: {
            // The column remembered from the header click is translated to its display position,
            // because the width is set by that position. Width 0 hides the column; ID_SHOW_COLUMNS
            // brings hidden ones back.
            const int display = m_Grid.DisplayColumn(m_nHeaderColumn);
            if (display >= 0) m_Grid.SetColumnWidth(display, 0, TRUE);
            m_Grid.Invalidate(FALSE);
            break;
        }
        case ID_SHOW_COLUMNS: m_Grid.ShowColumns(0, TRUE); break;
        case ID_SELF_CLOSE:
        case ID_SELF_CLOSE_QUERY: {
            {
                CSingleLock lock(&m_pBar->m_mtxAccounts, TRUE);
                // A current account beyond the table falls back to the first. The second test then
                // fails only for an empty table, where even index 0 does not exist, and the
                // command ends.
                if (g_CurrentAccount < 0 || g_CurrentAccount >= m_pBar->m_arAccounts.GetSize()) g_CurrentAccount = 0;
                if (g_CurrentAccount >= m_pBar->m_arAccounts.GetSize()) break;
            }
            // Without the table's lock: the application asks in a box, and every return of the
            // sessions needs the lock meanwhile. Only this thread removes records.
            AccountRecord& a = m_pBar->m_arAccounts[g_CurrentAccount];
            if (nId == ID_SELF_CLOSE) m_pBar->ApplyOptionSelfClose(a);
            else m_pBar->QuerySelfClose(a);
            break;
        }
        case ID_QUICK_SELF_CLOSE:
            if (const int row = rowFor(LIST_POSITIONS); row >= 0) QuickSelfClose(row);
            break;
        case ID_GROUP_SUMMARY: ShowGroupSummary(); break;
        default: break;
        }
    });
}

// Moves a position to another contract. The order built and sent here closes the old contract, and
// the chosen new one travels with it in rollTarget. The template is prepared before the pick list
// opens; afterwards the account and the lots are checked again, since both may have changed
// meanwhile.
void CTradeListPage::RollPosition(int nRow) {
    const bool bRowSell = RowName(nRow + 1).side != 0;
    // 1. The account is kept by its key: the pick list below may see it go.
    OrderRecord t {};
    CString accountId;
    {
        PositionRecord p;
        if (!CopyRowRecord(nRow, p)) return;
        const int nAccount = FindAccountOf(*m_pBar, p);
        if (nAccount < 0) return;
        {
            CSingleLock lock(&m_pBar->m_mtxAccounts, TRUE);
            accountId = AccountIdText(m_pBar->m_arAccounts[nAccount]);
        }
        if (RowText(nRow, m_nPosAccountCol) != accountId || RowText(nRow, m_nPosContractCol) != CString(p.instrumentId)) return;
        const int32_t total = bRowSell ? p.shortLots : p.longLots;
        const int32_t today = bRowSell ? p.shortTodayLots : p.longTodayLots;
        const bool bToday = ClosesTodaySeparately(p.market) && today > 0;
        // One order cannot mix the two kinds of lots. With 5 lots, 2 of them from today, on a
        // market that closes today's separately, this call rolls the 2; the other 3 need another
        // roll.
        t.lots = bToday ? today : total;
        if (t.lots <= 0) return;
        // 2.
        t.code = p.code;
        t.accountSlot = p.accountSlot;
        t.accountKey = p.accountKey;
        t.market = p.market;
        std::memcpy(t.instrumentId, p.instrumentId, sizeof t.instrumentId);
        t.followUp = -1;
        if (p.hedge) t.flags |= ORDER_HEDGE;
        // Closing takes the opposite direction: a long row gives a sell, a short row leaves the
        // order a buy.
        if (!bRowSell) t.flags |= ORDER_SELL;
        t.flags |= bToday ? ORDER_CLOSE_TODAY : ORDER_CLOSE;
    }
    const int fi = MatchedFutures(t.code);
    if (fi < 0) return;
    // 3.
    CStringArray names;
    std::vector<int16_t> targets;
    // Adds a contract to names and targets together, so that a place in the pick list is also the
    // place in targets. The contract being rolled, indexes outside the table and contracts without
    // a product are passed over.
    const auto addTarget = [&](int i) {
        if (i == fi || i < 0 || i >= g_FuturesCount) return;
        if (!GetContractProduct(&g_FuturesContracts[i])) return;
        char id[40] = {};
        GetExchangeInstrumentId(&g_FuturesTable[i], (int16_t)i, id);
        names.Add(id);
        targets.push_back((int16_t)i);
    };
    const FuturesVarietyRecord* pVariety = FindFuturesVariety(&t.code.key);
    const VarietyContractSlotRow* pRow = nullptr;
    if (pVariety && g_FuturesVarieties && g_VarietyContractSlots) {
        // The distance from the start of the variety table is the variety's number, which also
        // selects its row of contract slots. The range is tested before that use.
        const int v = (int)(pVariety - g_FuturesVarieties);
        if (v >= 0 && v < g_FuturesVarietyCount) pRow = &g_VarietyContractSlots[v];
    }
    if (pRow) {
        // The row's count bounds it: index 0 is a contract too, so a row with nothing listed
        // would otherwise offer the table's first contract.
        const int listed = std::min<int>(pRow->count, 24);
        for (int s = 0; s < listed; ++s) addTarget(pRow->index[s]);
        // For such a variety the last two slots mark a stretch of the table. With 120 and 126
        // there, the contracts 121 to 125 are looked at, and those whose key begins with the same
        // four bytes are offered as well. The smaller and larger are worked out first because the
        // slots may stand in either order.
        if ((pVariety->flags & VARIETY_SEARCH_STRETCH) && listed >= 2) {
            const int lo = std::min(pRow->index[listed - 2], pRow->index[listed - 1]);
            const int hi = std::max(pRow->index[listed - 2], pRow->index[listed - 1]);
            for (int i = lo + 1; i < hi && i < g_FuturesCount; ++i)
                if (std::memcmp(&g_FuturesTable[i].key, &t.code.key, 4) == 0) addTarget(i);
        }
    }
    // 4.
    if (targets.empty()) return;
    const int choice = PickFromList("请选择移仓新合约", names);
    if (choice < 0 || choice >= (int)targets.size()) return;
    const int16_t target = targets[(size_t)choice];
    // 5.
    if (!GetTradeVariety(&g_FuturesContracts[fi])) return;
    CodeItem item {};
    // Key and index must both come from the same table entry, since code such as MatchedFutures
    // checks one against the other.
    item.key = g_FuturesTable[target].key;
    item.index = target;
    if (AddSubscribedContract(&item) > 0 && g_pMainFrame)
        ::PostMessage(g_pMainFrame->FrameWindow(), WM_FRAME_COMMAND, 266, 0);
    // 6.
    const int decimals = g_FuturesContracts[fi].decimals;
    t.decimals = (BYTE)decimals;
    const int32_t quote = g_FuturesQuotes ? g_FuturesQuotes[fi].word[(t.flags & ORDER_SELL) ? QUOTE_BID_PRICE : QUOTE_ASK_PRICE] : 0;
    // The quote is an integer without its decimal point: with a divisor of 100, 351250 becomes
    // 3512.5. A sell takes the bid and a buy the ask. Without a quote table the price is 0.
    t.price = (double)quote / GetPriceDivisor(decimals);
    t.originStage = 0xC0;
    t.rollTarget = target;
    WORD nSlot = t.accountSlot;
    const int nAccount = m_pBar->FindAccount(nSlot, (WORD)t.accountKey);
    if (nAccount < 0) {
        m_pBar->ReportAccountGone(accountId, "委托未发送");
        return;
    }
    t.accountSlot = nSlot;
    // The lots again: the pick list let fills and other closes in.
    const int32_t closable = m_pBar->ClosableLots(m_pBar->m_arAccounts[nAccount], t.code, (t.flags & ORDER_SELL) != 0,
                                                  (t.flags & ORDER_CLOSE_TODAY) != 0);
    // The closable lots can lower the order but not raise it: 5 lots prepared and 3 closable sends
    // 3, while 8 closable still sends 5. At 0 the roll is dropped with a message.
    if (closable < t.lots) t.lots = closable;
    if (t.lots <= 0) {
        m_pBar->LogError("忽略移仓: 没有可平的手数!");
        return;
    }
    m_pBar->AddAndSendOrder(t, m_pBar->m_arAccounts[nAccount]);
}

// Asks for a lot count and hands a self-close request for an option position to the bar. Markets
// that do not close today's lots separately, and contracts that are not options, end it without a
// message.
void CTradeListPage::QuickSelfClose(int nRow) {
    const TradeRowName name = RowName(nRow + 1);
    const BYTE bSell = name.side;
    PositionRecord p;
    int index;
    if (!CopyRowRecord(nRow, p, &index)) return;
    if (!ClosesTodaySeparately(p.market)) return;
    // The account by its key, the position by what names it: the question below may see either go.
    int nAccount = FindAccountOf(*m_pBar, p);
    if (nAccount < 0) return;
    CString accountId;
    {
        CSingleLock lock(&m_pBar->m_mtxAccounts, TRUE);
        accountId = AccountIdText(m_pBar->m_arAccounts[nAccount]);
    }
    // A copy, because the lookup gets a pointer to the code and may rewrite it; the position's own
    // code stays as read.
    CodeItem code = p.code;
    const int fi = ResolveContinuousContract(&code);
    if (fi < 0 || fi >= g_FuturesCount) return;
    const FuturesContractRecord* pContract = &g_FuturesContracts[fi];
    const FuturesProductRecord* pProduct = GetContractProduct(pContract);
    if (!pProduct || !(pContract->kind & KIND_OPTION)) return;
    char id[40] = {};
    GetExchangeInstrumentId(&g_FuturesTable[fi], (int16_t)fi, id);
    CString message;
    message.Format("%s, %s\r\n%s, 到期日 %d", bSell ? "履约方期货自对冲" : "期权自对冲", id, HedgeFlagText(p.hedge),
                   pProduct->expiryDate);
    int lots = 0;
    if (AskNumber("期权自对冲申请", "自对冲手数:", message.c_str(), &lots) != IDOK) return;
    // Accepts 1 to 4999 lots. The position's size is not compared here.
    if (lots <= 0 || lots >= 5000) return;
    WORD nSlot = p.accountSlot;
    nAccount = m_pBar->FindAccount(nSlot, (WORD)p.accountKey);
    if (nAccount < 0) {
        m_pBar->ReportAccountGone(accountId, "自对冲申请未发送");
        return;
    }
    // Held until the method returns, because the call below works on the live position by
    // reference and the record must not move meanwhile.
    CSingleLock positions(&m_pBar->m_mtxPositions, TRUE);
    index = FindNamedAgain(positions, name, index);
    if (index < 0) return;
    m_pBar->SelfCloseFromPosition(m_pBar->m_arPositions[index], m_pBar->m_arAccounts[nAccount], pContract, pProduct, lots, bSell);
}

// ---- Group summary ----------------------------------------------------------------------------

int FindNextSummaryPosition(std::vector<SummaryPosition>& copies, int nGroup, int nFuturesIndex, bool bFirst) {
    // Hands out the copies in grouped order without sorting them. It prefers the same group and
    // contract, then the same group, then the lowest group left. For group and contract pairs
    // (1,5), (2,5), (1,7), (1,5) the order is entry 0, 3, 2, 1. The first call has no current
    // group yet and goes straight to the last rule.
    int found = -1;
    if (!bFirst) {
        for (size_t i = 0; i < copies.size() && found < 0; ++i)
            if (!copies[i].taken && copies[i].group == nGroup && copies[i].position.code.index == nFuturesIndex) found = (int)i;
        for (size_t i = 0; i < copies.size() && found < 0; ++i)
            if (!copies[i].taken && copies[i].group == nGroup) found = (int)i;
    }
    if (found < 0) {
        // The strict comparison keeps the earliest entry among equal groups, so contracts appear
        // in the order in which the positions were copied.
        for (size_t i = 0; i < copies.size(); ++i)
            if (!copies[i].taken && (found < 0 || copies[i].group < copies[(size_t)found].group)) found = (int)i;
    }
    // The mark keeps an entry from being handed out twice, and it is what ends the loop in
    // BuildGroupSummary.
    if (found >= 0) copies[(size_t)found].taken = 1;
    return found;
}

void MergeSummaryPosition(PositionRecord& s, const PositionRecord& a) {
    // Averages two prices by their lots: 2 lots at 100 and 3 at 110 give (200 + 330) / 5 = 106.
    // The lots are added as 64-bit numbers so that the sum cannot overflow, and a side without
    // lots gives 0 instead of a division by zero.
    const auto weighted = [](double avg1, int32_t lots1, double avg2, int32_t lots2) {
        const int64_t lots = (int64_t)lots1 + lots2;
        return lots > 0 ? (avg1 * lots1 + avg2 * lots2) / (double)lots : 0.0;
    };
    s.longAvgPrice = weighted(s.longAvgPrice, s.longLots, a.longAvgPrice, a.longLots);
    s.longOpenAvgPrice = weighted(s.longOpenAvgPrice, s.longLots, a.longOpenAvgPrice, a.longLots);
    s.shortAvgPrice = weighted(s.shortAvgPrice, s.shortLots, a.shortAvgPrice, a.shortLots);
    s.shortOpenAvgPrice = weighted(s.shortOpenAvgPrice, s.shortLots, a.shortOpenAvgPrice, a.shortLots);
    // The lots are added after the averages above, which need the old count as their weight. Added
    // first, the new lots would be counted twice.
    s.longLots += a.longLots;
    s.shortLots += a.shortLots;
    s.longTodayLots += a.longTodayLots;
    s.shortTodayLots += a.shortTodayLots;
    s.longMarkProfit += a.longMarkProfit;
    s.shortMarkProfit += a.shortMarkProfit;
    s.longFloatProfit += a.longFloatProfit;
    s.shortFloatProfit += a.shortFloatProfit;
}

void AddSummaryRows(int nGroup, const PositionRecord& s, std::vector<GroupSummaryRow>& rows) {
    // A contract that no longer matches the futures table is left out of the summary, since its
    // decimals and price could not be looked up.
    const int fi = MatchedFutures(s.code);
    if (fi < 0) return;
    const int decimals = g_FuturesContracts ? g_FuturesContracts[fi].decimals : 0;
    int32_t last = g_FuturesQuotes ? g_FuturesQuotes[fi].word[QUOTE_LAST_PRICE] : 0;
    // Without a last price the contract's reference price is shown in its place.
    if (last == 0) last = g_FuturesTable[fi].refPrice;
    for (int side = 0; side < 2; ++side) {
        const bool bSell = side != 0;
        const int32_t total = bSell ? s.shortLots : s.longLots;
        if (total <= 0) continue;
        const int32_t today = bSell ? s.shortTodayLots : s.longTodayLots;
        const double avg = bSell ? s.shortAvgPrice : s.longAvgPrice;
        GroupSummaryRow row;
        row.text[0].Format("%d", nGroup);
        row.text[1] = CString(s.instrumentId);
        row.text[2] = SideText(bSell);
        // Lots use column 3 for the long side and 4 for the short, today's lots 5 and 6. The other
        // side's cells stay empty in the row, as do today's lots of 0 and an average that is not
        // above 0.
        row.text[3 + side].Format("%d", total);
        if (today) row.text[5 + side].Format("%d", today);
        row.text[7].Format("%.0f", bSell ? s.shortMarkProfit : s.longMarkProfit);
        row.text[8].Format("%.0f", bSell ? s.shortFloatProfit : s.longFloatProfit);
        if (avg > 0) row.text[9].Format("%.2f", avg);
        row.text[10].Format("%.2f", bSell ? s.shortOpenAvgPrice : s.longOpenAvgPrice);
        row.text[11].Format("%.*f", decimals, (double)last / GetPriceDivisor(decimals));
        rows.push_back(row);
    }
}

std::vector<GroupSummaryRow> BuildGroupSummary(std::vector<SummaryPosition>& copies) {
    // Relies on FindNextSummaryPosition giving equal group and contract pairs one after another:
    // it adds up while the pair stays the same and writes rows when it changes. The marks stay set
    // in the copies, so a second call on the same vector returns no rows.
    std::vector<GroupSummaryRow> rows;
    int i = FindNextSummaryPosition(copies, 0, 0, true);
    if (i < 0) return rows;
    int group = copies[(size_t)i].group;
    PositionRecord summary = copies[(size_t)i].position;
    while ((i = FindNextSummaryPosition(copies, group, summary.code.index, false)) >= 0) {
        const SummaryPosition& c = copies[(size_t)i];
        if (c.group == group && c.position.code.index == summary.code.index) {
            MergeSummaryPosition(summary, c.position);
            continue;
        }
        AddSummaryRows(group, summary, rows);
        group = c.group;
        summary = c.position;
    }
    // The loop writes a sum when the next pair begins, so the last one has to be written here.
    AddSummaryRows(group, summary, rows);
    return rows;
}

void CTradeListPage::ShowGroupSummary() {
    std::vector<SummaryPosition> copies;
    {
        CSingleLock lock(&m_pBar->m_mtxAccounts, TRUE);
        // A summary across accounts needs at least two; with fewer the command ends without a
        // window.
        if (m_pBar->m_arAccounts.GetSize() < 2) return;
    }
    // 2.
    struct tm now {};
    platform::LocalTime(platform::Now(), &now);
    char caption[80];
    std::strftime(caption, sizeof caption, "持仓按组汇总            查询时间 %H:%M:%S ", &now);
    // 3.
    {
        CSingleLock positions(&m_pBar->m_mtxPositions, TRUE);
        for (int i = 0; i < m_pBar->m_arPositions.GetSize(); ++i) {
            // Copies are taken so that the summing and the window run without the positions' lock.
            // A position whose account is not found stays in group 0.
            SummaryPosition c {m_pBar->m_arPositions[i], 0, 0};
            const int nAccount = FindAccountOf(*m_pBar, c.position);
            if (nAccount >= 0) {
                // The accounts' lock is taken inside the positions' lock. New code that needs both
                // must keep this order, or two threads could wait for each other.
                CSingleLock lock(&m_pBar->m_mtxAccounts, TRUE);
                c.group = m_pBar->m_arAccounts[nAccount].groupNumber;
            }
            copies.push_back(c);
        }
    }
    // 4.-6.
    ShowSummaryWindow(caption, BuildGroupSummary(copies));
}
