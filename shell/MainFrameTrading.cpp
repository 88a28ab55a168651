// The frame's side of trading: creating the trade bar's window and showing the notices the
// trade code posts to the frame.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/CustomPeriodDlg.h"
#include "framework/BasePageView.h"
#include "framework/EditSelection.h"
#include "framework/FrameServices.h"
#include "framework/QuickOrder.h"
#include "market/DynamicMenus.h"
#include "market/FrameGlobals.h"
#include "market/InstrumentTables.h"
#include "market/TradeState.h"
#include "market/Utilities.h"
#include "platform/core/File.h"
#include "platform/wm/CmdUI.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "platform/afx/FrameIds.h"
#include "platform/dialogs/MessageBox.h"
#include "shell/MainFrame.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/TradeGlobals.h"
#include "trading/book/TradeOptions.h"
#include "shell/PickListDialog.h"
#include "trading/ctp/CtpText.h"
#include "trading/dialogs/MarginCentreDialog.h"
#include "trading/dialogs/OrderProgramDlg.h"
#include "trading/dialogs/PromptDlg.h"
#include "trading/dialogs/TradeConfirmDlg.h"
#include "trading/dialogs/TradeListDlg.h"
#include "trading/list/TradeListPage.h"

namespace {

// ---- The trade list pages and the dialogs they ask with ----------------------------------
int PickForTradeList(CWnd* pParent, const char* title, const CStringArray& items) {
    CPickListDialog dlg(pParent);
    dlg.m_strCaption = title;
    for (int i = 0; i < items.GetSize(); ++i) dlg.m_Items.Add(items[i]);
    // Reset before the dialog runs, so that an earlier pick cannot be returned for this one.
    // Cancel gives -1, whatever was selected.
    g_PickListSelection = PICKLIST_NONE;
    if (dlg.DoModal() != IDOK) return -1;
    return g_PickListSelection;
}

int AskNumberForTradeList(CWnd* pParent, const char* caption, const char* label, const char* message, int* pValue) {
    // *pValue is both input and output: it fills the field at the start and is overwritten on OK
    // alone, so a cancelled prompt keeps the caller's number.
    CPromptDlg dlg(caption, label, *pValue, pParent);
    dlg.m_strMessage = message;
    const int result = (int)dlg.DoModal();
    if (result == IDOK) *pValue = (int)dlg.m_nValue;
    return result;
}

int ChooseForTradeList(CWnd* pParent, const char* caption, const char* text, const char* const* buttons, int nButtons,
                       int nDefault) {
    // At least one button text is required, because buttons[0] is read unchecked. A missing second
    // button becomes an empty text and a third is set separately. Just nDefault 1 selects the
    // second button as default; other values, 2 included, are passed as 0.
    CTradeConfirmDlg dlg(caption, text, buttons[0], nButtons > 1 ? buttons[1] : "", nDefault == 1 ? 1 : 0, 0, pParent);
    if (nButtons > 2) dlg.m_strThird = buttons[2];
    dlg.DoModal();
    // The answer is the dialog's own m_nResult; the return value of DoModal is not used.
    return dlg.m_nResult;
}

}  // namespace

// Null until the first summary is shown. The window is modeless and is used again for later
// summaries, so its columns are set up once while its rows are replaced each time.
CTradeListDlg* g_GroupSummaryDlg = nullptr;

namespace {

void ShowGroupSummaryForTradeList(const char* caption, const std::vector<GroupSummaryRow>& rows) {
    if (!g_GroupSummaryDlg) {
        auto* pDlg = new CTradeListDlg(nullptr);
        // On failure the object is deleted and the global stays null, so the next summary tries to
        // create the window again.
        if (!pDlg->Create(348, nullptr)) {
            delete pDlg;
            return;
        }
        g_GroupSummaryDlg = pDlg;
        CListCtrl& list = pDlg->m_ctlList;
        list.SetExtendedStyle(LVS_EX_FLATSB | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_GRIDLINES);
        pDlg->SetRowHeight(15);
        // The contract column holds an option's id whole, as the trade lists' do.
        static const struct { const char* title; int format; int width; } kColumns[GROUP_SUMMARY_COLUMNS] = {
            {"组", LVCFMT_RIGHT, 48}, {"合约", LVCFMT_LEFT, 110}, {"买卖", LVCFMT_LEFT, 48},
            {"买持仓", LVCFMT_RIGHT, 70}, {"卖持仓", LVCFMT_RIGHT, 70}, {"今买仓", LVCFMT_RIGHT, 70},
            {"今卖仓", LVCFMT_RIGHT, 70}, {"盯市盈亏", LVCFMT_RIGHT, 120}, {"浮动盈亏", LVCFMT_RIGHT, 120},
            {"持仓均价", LVCFMT_RIGHT, 100}, {"开仓均价", LVCFMT_RIGHT, 100}, {"最新价", LVCFMT_RIGHT, 100},
        };
        // The array has GROUP_SUMMARY_COLUMNS places, and the order of its entries is the order of
        // the texts in a row. A larger count without a new entry here would insert a column with
        // no title.
        for (int i = 0; i < GROUP_SUMMARY_COLUMNS; ++i)
            list.InsertColumn(i, kColumns[i].title, kColumns[i].format, kColumns[i].width);
    }
    CListCtrl& list = g_GroupSummaryDlg->m_ctlList;
    list.DeleteAllItems();
    g_GroupSummaryDlg->SetWindowText(caption);
    for (size_t r = 0; r < rows.size(); ++r) {
        // InsertItem creates the row with its first text, which is why the loop for the other
        // columns starts at 1. Each row has to bring GROUP_SUMMARY_COLUMNS texts.
        list.InsertItem((int)r, rows[r].text[0].c_str());
        for (int c = 1; c < GROUP_SUMMARY_COLUMNS; ++c) list.SetItemText((int)r, c, rows[r].text[c].c_str());
    }
    g_GroupSummaryDlg->ShowWindow(SW_SHOW);
}

// The trade lists reach the frame's dialogs through these pointers. CreateTradeBar sets them
// before it creates the bar, so that lists made during the creation already find them.
void ConnectTradeLists() {
    g_pfnNewTradeListPage = CTradeListPage::Make;
    g_TradeListDialogs.choose = ChooseForTradeList;
    g_TradeListDialogs.pick = PickForTradeList;
    g_TradeListDialogs.askNumber = AskNumberForTradeList;
    g_TradeListDialogs.showSummary = ShowGroupSummaryForTradeList;
}

constexpr UINT kTradeBarStyle = WS_CHILD | CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP | CBRS_TOOLTIPS | CBRS_FLYBY;

// What tells two notices apart: an error box's caption belongs to it.
CString NoticeKey(const CMainFrame::WaitingNotice& n) {
    // Two error boxes with the text "x" and the captions "A" and "B" get the keys "A\nx" and
    // "B\nx" and are both shown. Other notices with the same text count as one, whatever their
    // captions.
    return (n.nType & MB_ICONERROR) ? n.strCaption + "\n" + n.strText : n.strText;
}

}  // namespace

BOOL CMainFrame::CreateTradeBar() {
    ConnectTradeLists();
    // A bar without a window ends the set-up here, before any of the docking calls that need one.
    if (!m_TradeBar.Create(this, TRADE_BAR_ID, kTradeBarStyle, TRADE_BAR_ID, 1)) return FALSE;
    m_TradeBar.SetBarStyle(m_TradeBar.GetBarStyle() | CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP | CBRS_FLYBY |
                           CBRS_TOOLTIPS | CBRS_SIZE_DYNAMIC);
    // Docking has to be enabled on the bar and on the frame, for matching sides, before
    // DockControlBar is called.
    m_TradeBar.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    DockControlBar(&m_TradeBar, AFX_IDW_DOCKBAR_BOTTOM);
    // The bar starts out hidden; OnTradeLogin shows it later through its branches for an existing
    // bar.
    ShowControlBar(&m_TradeBar, FALSE, FALSE);
    return TRUE;
}

void CMainFrame::GiveFocusBackAfterNotice(HWND hWnd) {
    // The box's end gave the keyboard back to the window that had it; one the trader reads keeps it.
    if (hWnd && hWnd == m_TradeBar.GetSafeHwnd()) m_TradeBar.RestoreFocus();
    else if (::IsWindow(hWnd)) platform::SetFocusWhenActivated(hWnd);
    // Posted rather than sent, so the focus work is not held up by the sound. It is posted even
    // when there was no window to return to, unless sounds are off.
    if (!g_SoundOff) PostMessage(WM_PLAY_BEEP, 330, 100);
}

LRESULT CMainFrame::OnFrameNotice(WPARAM wParam, LPARAM lParam) {
    // What lParam holds depends on the notice: a window handle, a heap block that this handler has
    // to free, a form text, or the key that was pressed.
    switch (wParam) {
    case FRAME_NOTICE_ERROR:
        TakeNotice({TakeErrorNoticeText(), g_AppTitle, MB_OK, reinterpret_cast<HWND>(lParam)});
        break;
    case FRAME_NOTICE_TEXT: {
        BYTE* pBlock = reinterpret_cast<BYTE*>(lParam);
        // A null block carries no notice, and both the text and the window are read from it.
        if (!pBlock) break;
        // The text and the window are taken out of the block before it is freed on the next line;
        // pBlock must not be used after that.
        WaitingNotice notice {reinterpret_cast<const char*>(pBlock + NOTICE_TEXT_OFFSET), g_AppTitle, MB_OK, TradeNoticeWindow(pBlock)};
        FreeTradeNotice(pBlock);
        TakeNotice(std::move(notice));
        break;
    }
    case FRAME_NOTICE_ERROR_BOX: {
        BYTE* pBlock = reinterpret_cast<BYTE*>(lParam);
        if (!pBlock) break;
        // This kind of block has a caption as well, and its text sits at a different offset from
        // that of a plain notice. The error icon set here also makes NoticeKey include the
        // caption.
        WaitingNotice notice {reinterpret_cast<const char*>(pBlock + NOTICE_BOX_TEXT_OFFSET),
                              reinterpret_cast<const char*>(pBlock + NOTICE_CAPTION_OFFSET), MB_OK | MB_ICONERROR,
                              TradeNoticeWindow(pBlock)};
        FreeTradeNotice(pBlock);
        TakeNotice(std::move(notice));
        break;
    }
    case FRAME_NOTICE_MARGIN_CENTRE: {
        // The form holds the centre's token: the dialog keeps its own copy and this one is wiped,
        // as it is when the dialog never comes. The dialog waits for the boxes open now.
        std::shared_ptr<char> form(reinterpret_cast<char*>(lParam), [](char* pszForm) {
            // A shared_ptr calls its custom deleter even for a null pointer, hence the check. The
            // wipe has to come before delete[], which frees the memory without clearing it.
            if (pszForm) WipeBytes(pszForm, std::strlen(pszForm));
            delete[] pszForm;
        });
        // The lambda holds its own reference to the form, so the text outlives this handler if the
        // dialog has to wait. It is mutable because it drops that reference itself; the deleter
        // runs when the last one is gone.
        platform::WhenNoBoxOpen(m_hWnd, [this, form]() mutable {
            CMarginCentreDialog dlg(form.get(), this);
            form.reset();
            dlg.DoModal();
        });
        break;
    }
    case LOOKUP_NOTICE_ORDER_KEY: OpenOrderKeyPage(lParam); break;
    case LOOKUP_NOTICE_CONTRACT: OpenProductPage(); break;
    default: break;
    }
    return 0;
}

// The same notice is not stacked on itself, waiting or on screen: each reconnect of a session
// repeats its greeting and its refusals.
void CMainFrame::TakeNotice(WaitingNotice notice) {
    // The key is built before the notice is moved into the queue, and the search includes the
    // notice on screen. With A showing, the arrivals A, B and B leave the queue as A, B; A is
    // accepted again after its box has closed.
    const CString key = NoticeKey(notice);
    for (const WaitingNotice& w : m_WaitingNotices)
        if (NoticeKey(w) == key) return;
    m_WaitingNotices.push_back(std::move(notice));
    // A notice that comes while a box is open waits for it (a reconnect during an order's
    // confirmation greets again): one box at a time, each call the first notice's.
    platform::WhenNoBoxOpen(m_hWnd, [this] { ShowFirstNotice(); });
}

void CMainFrame::ShowFirstNotice() {
    if (m_WaitingNotices.empty()) return;
    // The notice stays first while its box is open; those that come meanwhile wait behind it.
    const WaitingNotice notice = m_WaitingNotices.front();
    ::MessageBox(m_hWnd, notice.strText, notice.strCaption, notice.nType);
    // The box runs a message loop, so notices can be added while it is open. They go to the back,
    // so the first entry is still the one just shown. It is displayed from a copy because a
    // growing vector may move its elements.
    m_WaitingNotices.erase(m_WaitingNotices.begin());
    GiveFocusBackAfterNotice(notice.hWnd);
}

// ---- The quick order bar ("闪电手") -----------------------------------------------------

namespace {

// The id ranges are tied together by fixed distances: buttons 1007 to 1012 plus 23 give the lots
// fields 1030 to 1035, and spinners 1370 to 1375 minus 340 give the same fields. Moving one range
// means changing these distances too.
constexpr int IDC_QUICK_BUY_OPEN = 1007, IDC_QUICK_LAST_BUTTON = 1012;
constexpr int IDC_QUICK_LOTS = 1030, IDC_QUICK_LOTS_LAST = 1035;
constexpr int IDC_QUICK_SPIN = 1370, IDC_QUICK_SPIN_LAST = 1375, IDC_QUICK_STEP_SPIN = 1376;
constexpr int IDC_QUICK_STEP_LABEL = 1260;
constexpr int IDC_QUICK_GRAB = 1208, IDC_QUICK_HEDGE = 1210;
// Indexed by the step spinner's distance from 1376: 1376 steps by 5, 1377 by 20 and 1378 by 50.
constexpr int kQuickOrderSteps[3] = {5, 20, 50};

}  // namespace

QuickOrderButton QuickOrderButtonOf(int nButton) {
    // The buttons come in pairs, one for each side, and each pair has its own offset. Button 1010
    // gives i = 3, so side 1 and kOffsets[1], which is 2. An id outside the six gives side -1.
    const int i = nButton - IDC_QUICK_BUY_OPEN;
    if (i < 0 || i > 5) return {-1, 0};
    static constexpr BYTE kOffsets[3] = {0, 2, 1};  // open, close today, close
    return {i % 2, kOffsets[i / 2]};
}

int StepLotsValue(int nValue, int nStep, int nDelta) {
    if (nValue < 0) nValue = 0;
    // A negative delta, which an up-down control sends for its up arrow, raises the value; zero or
    // a positive one lowers it. 7 with step 20 becomes 27 upwards and 0 downwards, since the
    // result stops at 0. A negative start value counts as 0.
    nValue += nDelta < 0 ? nStep : -nStep;
    return nValue < 0 ? 0 : nValue;
}

void CMainFrame::OnQuickOrderButton(UINT nID) {
    // 1.
    char text[20] = {};
    // Each button has its own lots field, 23 ids further on: button 1008 reads field 1031.
    m_wndQuickOrderBar.GetDlgItemText((int)nID + 23, text, sizeof text);
    // atoi gives 0 for an empty field or one that does not start with a number, so these are
    // refused together with 0 and negative lots.
    const int lots = std::atoi(text);
    if (lots <= 0) {
        AfxMessageBox("请先输入下单手数!");
        return;
    }
    // 2.
    auto* pView = DYNAMIC_DOWNCAST(CBasePageView, GetActiveView());
    // The order is for the current code of the active page. Without a page view or a code the
    // command ends with no message.
    CodeItem* pCode = pView ? pView->GetCurrentCode() : nullptr;
    if (!pCode) return;
    // 3.
    const QuickOrderButton b = QuickOrderButtonOf((int)nID);
    // QuickOrderFromQuote is passed the side, the code and the lots; the other choices are left in
    // these globals, so they have to be set before the call. The hedge box is inverted: checked
    // means speculation 0.
    g_QuickOrderSpeculation = m_wndQuickOrderBar.IsDlgButtonChecked(IDC_QUICK_HEDGE) ? 0 : 1;
    g_QuickOrderGrab = m_wndQuickOrderBar.IsDlgButtonChecked(IDC_QUICK_GRAB) ? 1 : 0;
    g_QuickOrderOffset = b.nOffset;
    g_QuickOrderLots = lots;
    // 4.
    QuickOrderFromQuote(b.nSide, pCode, lots);
}

void CMainFrame::OnQuickOrderSpin(UINT nID, NMHDR* pNotify, LRESULT* pResult) {
    *pResult = 0;
    // The trade bar's own spinners share the ids; only the quick order bar's are ours.
    if (!pNotify || ::GetParent(pNotify->hwndFrom) != m_wndQuickOrderBar.GetSafeHwnd()) return;
    // The notification is that of an up-down control, so the header can be read as NMUPDOWN, and
    // the sign of iDelta gives the direction.
    StepQuickOrderLots((int)nID, reinterpret_cast<NMUPDOWN*>(pNotify)->iDelta);
}

void CMainFrame::OnQuickOrderStepLabel(UINT nID) {
    // A click on a step label counts as an upward step of the matching spinner: label 1261 acts as
    // spinner 1377 and adds 20 lots.
    StepQuickOrderLots(IDC_QUICK_STEP_SPIN + (int)(nID - IDC_QUICK_STEP_LABEL), -1);
}

void CMainFrame::StepQuickOrderLots(int nSpinner, int nDelta) {
    // 1.
    int field = 0, step = 1;
    if (nSpinner >= IDC_QUICK_SPIN && nSpinner <= IDC_QUICK_SPIN_LAST) {
        // A spinner beside a field changes that field by 1: spinner 1372 belongs to field 1032.
        // The field also gets the focus, so that a step spinner used next acts on it.
        field = nSpinner - 340;
        if (CWnd* p = m_wndQuickOrderBar.GetDlgItem(field)) p->SetFocus();
    } else if (nSpinner >= IDC_QUICK_STEP_SPIN && nSpinner < IDC_QUICK_STEP_SPIN + 3) {
        // The step spinners serve all the lots fields, so the one with the keyboard focus is
        // chosen. The loop ends at the first match, and with no lots field focused nothing
        // changes.
        const HWND hFocus = ::GetFocus();
        for (int id = IDC_QUICK_LOTS; id <= IDC_QUICK_LOTS_LAST && !field; ++id)
            if (hFocus && hFocus == ::GetDlgItem(m_wndQuickOrderBar.GetSafeHwnd(), id)) field = id;
        if (!field) return;
        step = kQuickOrderSteps[nSpinner - IDC_QUICK_STEP_SPIN];
    } else {
        return;
    }
    // 2.
    char text[20] = {};
    m_wndQuickOrderBar.GetDlgItemText(field, text, sizeof text);
    // With "12" in the field, spinner 1377 and a delta of -1, the field becomes 32. Text that is
    // not a number counts as 0.
    const int value = StepLotsValue(std::atoi(text), step, nDelta);
    char out[16];
    std::snprintf(out, sizeof out, "%d", value);
    m_wndQuickOrderBar.SetDlgItemText(field, out);
    SelectEditTail(out, 1, static_cast<CEdit*>(m_wndQuickOrderBar.GetDlgItem(field)), 0);
}

// ---- Toggles --------------------------------------------------------------------------

void CMainFrame::OnToggleQuickOrderBar() {
    // The member is flipped first and the bar then follows it, so the check mark, which reads the
    // same member, agrees with what is shown.
    m_nKsxdBar = m_nKsxdBar ? 0 : 1;
    ShowControlBar(&m_wndQuickOrderBar, m_nKsxdBar != 0, FALSE);
}

void CMainFrame::OnUpdateToggleQuickOrderBar(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_nKsxdBar != 0); }

void CMainFrame::OnToggleOneKeyMode() { g_OneKeyMode = g_OneKeyMode ? 0 : 1; }

void CMainFrame::OnUpdateToggleOneKeyMode(CCmdUI* pCmdUI) { pCmdUI->SetCheck(g_OneKeyMode != 0); }

namespace {

// Maps a command to its flag for both the toggle and its check mark. An unknown id gives null,
// which the callers take as nothing to flip and as unchecked.
BYTE* TradeToggle(UINT nID) {
    switch (nID) {
    case 35389: return &g_SoundOff;
    case 35336: return &g_WtCjRefreshOff;
    case 35408: return &g_OptionTLayout;
    default: return nullptr;
    }
}

}  // namespace

void CMainFrame::OnTradeToggle(UINT nID) {
    if (BYTE* p = TradeToggle(nID)) *p = *p ? 0 : 1;
}

void CMainFrame::OnUpdateTradeToggle(CCmdUI* pCmdUI) {
    const BYTE* p = TradeToggle(pCmdUI->m_nID);
    pCmdUI->SetCheck(p && *p);
}

// ---- The order program list ------------------------------------------------------------

// The order program dialogs; tests put their own editing in its place.
OrderProgramListRunner g_pfnRunOrderProgramList = RunOrderProgramList;

CMenu* CMainFrame::TradeMenu() {
    CMenu* pBar = GetMenu();
    if (!pBar) return nullptr;
    // GetMenuItemCount reports failure as -1, which as an unsigned count would make the loop run
    // almost without end.
    for (UINT i = 0, n = pBar->GetMenuItemCount(); i < n && n != (UINT)-1; ++i) {
        CMenu* pSub = pBar->GetSubMenu((int)i);
        // The trade menu is recognised by containing command 35339, so its title and its place in
        // the menu bar may change, but that item has to stay in it.
        if (pSub && pSub->GetMenuState(35339, MF_BYCOMMAND) != (UINT)-1) return pSub;
    }
    return nullptr;
}

void CMainFrame::OnOrderProgramSettings() {
    // 1.
    CStringArray oldNames, oldPaths;
    // The dialog edits the two global lists in place, so copies are needed to find out afterwards
    // what has changed.
    oldNames.Copy(g_ExtProgramNames);
    oldPaths.Copy(g_ExtProgramPaths);
    if (g_pfnRunOrderProgramList) g_pfnRunOrderProgramList(this, g_ExtProgramNames, g_ExtProgramPaths);
    // 2.
    if (!UpdateOrderProgramMenu(oldNames, oldPaths)) return;
    // 3. A missing file is made, so that the list is not lost.
    const CString file = g_AppDir + "MenuTrade.Cfg";
    // Reached only when something changed. If the write fails, the edited lists and the menu stay
    // in use and the user is told that the change was not saved.
    if (!WriteSettingSection("交易", g_ExtProgramNames, g_ExtProgramPaths, file))
        AfxMessageBox("MenuTrade.Cfg 无法写入, 外挂下单程序的修改未能保存!");
}

bool CMainFrame::UpdateOrderProgramMenu(const CStringArray& oldNames, const CStringArray& oldPaths) {
    const int n = g_ExtProgramNames.GetSize();
    const int maxItems = (int)(EXT_PROGRAM_LAST_ID - EXT_PROGRAM_FIRST_ID + 1);
    CMenu* pMenu = TradeMenu();
    // With an equal count the items keep their ids and places, and just the changed names are
    // replaced. With a different count the whole block of items is rebuilt. The return value tells
    // the caller whether the list needs saving.
    if (n == oldNames.GetSize()) {
        bool changed = false;
        for (int i = 0; i < n; ++i) {
            const bool renamed = g_ExtProgramNames[i] != oldNames[i];
            // A new path counts as a change although the menu, which shows names alone, stays as
            // it is.
            changed |= renamed || g_ExtProgramPaths[i] != oldPaths[i];
            // A program beyond the id range has no menu item to rename, but its change is still
            // reported for saving.
            if (renamed && pMenu && i < maxItems)
                pMenu->ModifyMenu(EXT_PROGRAM_FIRST_ID + (UINT)i, MF_BYCOMMAND | MF_STRING, EXT_PROGRAM_FIRST_ID + (UINT)i,
                                  g_ExtProgramNames[i]);
        }
        return changed;
    }
    if (pMenu) {
        int position = -1;
        for (int i = 0; i < oldNames.GetSize() && i < maxItems; ++i) {
            const UINT id = EXT_PROGRAM_FIRST_ID + (UINT)i;
            // The place of the first old item still in the menu is noted before that item is
            // removed. If the old items stood at 4, 5 and 6 and two programs remain, the new items
            // go in at 4 and 5.
            if (position < 0) {
                for (UINT k = 0, count = pMenu->GetMenuItemCount(); k < count; ++k)
                    if (pMenu->GetMenuItemID((int)k) == id) position = (int)k;
            }
            pMenu->RemoveMenu(id, MF_BYCOMMAND);
        }
        // When no old item was found, as with a list that was empty before, the new ones are added
        // at the end of the menu.
        if (position < 0) position = (int)pMenu->GetMenuItemCount();
        for (int i = 0; i < n && i < maxItems; ++i)
            pMenu->InsertMenu((UINT)(position + i), MF_BYPOSITION | MF_STRING, EXT_PROGRAM_FIRST_ID + (UINT)i,
                              g_ExtProgramNames[i]);
    }
    // F12 starts the first program; 0 stands for an empty list. With an equal count the first id
    // stays the same, so the early return above need not set this.
    g_F12Command = n ? (UINT)EXT_PROGRAM_FIRST_ID : 0;
    return true;
}

// ---- Trade login ---------------------------------------------------------------------

void CMainFrame::OnTradeLogin() {
    // 1.
    if (!m_bLoggedIn) {
        // Trading needs the quote login first, so nothing of the trade bar is touched before it.
        AfxMessageBox("您必须先登录行情, 然后才能登录交易!");
        return;
    }
    // 2.
    if (m_TradeBar.GetSafeHwnd()) {
        // Once the bar has a window, this command works as a switch: a visible bar is hidden and a
        // hidden one with accounts is shown again. A hidden bar without accounts goes to its first
        // tab and is sent command 1390.
        if (m_TradeBar.IsWindowVisible()) {
            ShowControlBar(&m_TradeBar, FALSE, FALSE);
        } else if (m_TradeBar.AccountCount() > 0) {
            ShowControlBar(&m_TradeBar, TRUE, FALSE);
        } else {
            m_TradeBar.SelectTab(0);
            // Posted, so the bar handles the command after this handler has returned.
            m_TradeBar.PostMessage(WM_COMMAND, 1390, 0);
        }
        return;
    }
    // 3.
    if (!PathFileExists(g_TradeIniPath)) {
        AfxMessageBox("您不能使用 Lirano交易师,  请与期货公司联系");
        return;
    }
    // The settings are read, and the list ratio handed to the bar, before its window is created,
    // so that they are in place during the creation.
    ReadTradeSystemKeys(g_TradeIniPath);
    m_TradeBar.m_dListRatio = g_TradeListRatio;
    // 4.
    CreateTradeBar();
}

// ---- Notices of the code lookup popup and other frame commands ---------------------------

CString OrderKeyPageText(const FuturesContractRecord& contract, LPARAM nKey) {
    // One byte more than the 30 characters copied, so the id stays terminated even at full length.
    char id[31] = {};
    TrimRightCopy(id, contract.instrumentId, 30);
    CString text;
    if (contract.kind & KIND_FUTURES) {
        text = id;
    } else if (contract.kind & KIND_OPTION) {
        // For an option the text is cut after the underlying contract. The scan skips up to five
        // characters and then any digits: "IO2406-C-3500" gives "IO2406" and "m2409-C-3000" gives
        // "m2409". The closing zero ends the scan as well, and a result of ten or more characters
        // is refused.
        int n = (int)strnlen(id, 5);
        while (id[n] >= '0' && id[n] <= '9') ++n;
        if (n >= 10) return CString();
        text = CString(id, n);
    } else {
        return CString();
    }
    // A backslash asks for the contract alone. '[' adds C and the other keys add P, with a dash
    // before the letter for the three exchanges tested: "IO2406" on exchange 9 becomes "IO2406-C",
    // while "m2409" on an exchange without the dash becomes "m2409C".
    if (nKey != '\\') {
        const BYTE exchange = contract.marketIndex;
        if (exchange == 9 || exchange == 34 || exchange == 37) text += '-';
        text += nKey == '[' ? 'C' : 'P';
    }
    return text;
}

CString ProductPageText(const char* pszTyped, const char* pszMatched) {
    const size_t typed = strnlen(pszTyped, 32);
    // A typed product code of one or two letters is kept when digits follow it in the match: "cu"
    // against "cu2409" gives "cu". "c" against the same match gives the full "cu2409", because the
    // next character is a letter.
    if (typed >= 1 && typed <= 2 && std::strlen(pszMatched) > typed && pszMatched[typed] >= '0' && pszMatched[typed] <= '9')
        return CString(pszMatched, (int)typed);
    return CString(pszMatched);
}

void CMainFrame::OpenOrderKeyPage(LPARAM nKey) {
    g_SelectedCodeId = m_CodeLookup.m_nPickedKey;
    DynamicMenuItem* pItem = FindMenuItemByKey(88);
    const int id = g_SelectedCodeId;
    // Ids from 0x20000 up stand for futures table entries, so 0x20005 is index 5. Other ids, an
    // index past the count or a missing table end the command.
    if (!pItem || id < 0x20000 || id - 0x20000 >= g_FuturesCount || !g_FuturesContracts) return;
    const int index = id - 0x20000;
    const CString text = OrderKeyPageText(g_FuturesContracts[index], nKey);
    if (text.IsEmpty()) return;
    // The parameter is the market in hexadecimal, a space and the page text. It is stored in the
    // menu item before the command is posted, because the message carries nothing but the command
    // id.
    pItem->param.Format("%x %s", g_FuturesTable[index].key.market, text.c_str());
    PostMessage(WM_COMMAND, pItem->commandId, 0);
}

void CMainFrame::OpenProductPage() {
    DynamicMenuItem* pItem = FindMenuItemByKey(94);
    InstrumentRecord* pInstrument = nullptr;
    const FuturesContractRecord* pContract = m_CodeLookup.GetPickedContract(&pInstrument);
    // The lookup has to supply the contract and its instrument: the page text comes from one and
    // the market from the other.
    if (!pItem || !pContract || !pInstrument) return;
    char matched[31] = {};
    TrimRightCopy(matched, pContract->instrumentId, 30);
    // The typed input is passed along with the matched id because it decides between a product
    // page and a contract page.
    const CString text = ProductPageText(m_CodeLookup.GetInput(), matched);
    pItem->param.Format("%x %s", pInstrument->key.market, text.c_str());
    PostMessage(WM_COMMAND, pItem->commandId, 0);
}

// The menu ids run in step with the font size: size 2 checks item 35354.
void CMainFrame::OnUpdateInfoFontSize(CCmdUI* pCmdUI) { pCmdUI->SetCheck(pCmdUI->m_nID == (UINT)(35352 + g_NewsFontSize)); }

void CMainFrame::OnCustomPeriod() {
    CCustomPeriodDlg dlg(this);
    dlg.DoModal();
}

void CMainFrame::OnShowInfoText() {
    // A serial of 0 means that there is no news yet, so nothing is requested.
    if (m_nLatestNewsSerial) RequestNewsText(m_nLatestNewsSerial, nullptr);
}
