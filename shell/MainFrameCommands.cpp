// The frame's work queue: actions other code posts as WM_FRAME_COMMAND, the floating panels'
// OK and Cancel reports, and the frame's menu commands that sit beside them.
#include <array>
#include <cstring>
#include <vector>

#include "formula/FormulaManagerDlg.h"
#include "formula/FormulaPassword.h"
#include "framework/BasePageView.h"
#include "framework/TipWindow.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/ColorFile.h"
#include "market/DynamicMenus.h"
#include "market/IniFile.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "market/QuotePush.h"
#include "market/RequestHeader.h"
#include "market/SubscribedContracts.h"
#include "market/Utilities.h"
#include "pages/AlertListDlg.h"
#include "pages/ReportPageView.h"
#include "platform/afx/Document.h"
#include "platform/core/File.h"
#include "platform/core/Ini.h"
#include "platform/core/Unaligned.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/gdi/DC.h"
#include "platform/wm/Menu.h"
#include "shell/CarePanes.h"
#include "shell/CompositeFieldDialog.h"
#include "shell/MainFrame.h"
#include "shell/SpreadSetupPanel.h"
#include "shell/WatchListDlg.h"

// Runs the frame's deferred work. OnFrameCommand takes one number per message: values from 0x800
// up are reports of floating panels and go to OnPanelReport, smaller ones pick an action in its
// switch. An open panel lives in its slot of m_pPanels until its report arrives, so a filled slot
// means the panel is still up. The care panes' contents are in g_CarePanes, which TakeWatchList
// changes and the pane commands read. Action 0 must run before blocks are rebuilt, because it sets
// the m_pPageDoc that RebuildBlockPages walks.
BYTE g_DrawToolBarShown = 0;

namespace {

// How long after the start screen the start's memory goes back.
constexpr UINT kStartSettlesMs = 2000;

// A flag on top of the panel's code, set for OK and absent for Cancel. 0x1805 is panel 0x805
// confirmed, and 0x805 less kFirstPanel gives slot 5 of m_pPanels.
constexpr UINT kConfirmed = 0x1000;
constexpr UINT kFirstPanel = 0x800;
constexpr int32_t kForcedUpdateVersion = 462;  // a station minimum above it forces the update

#pragma pack(push, 1)
// Goes out byte for byte, so it is packed: a 12-byte header, one reserved byte, the level at
// offset 13 and five spare bytes, 19 in all. The asserts below stop the build if the header or the
// packing changes.
struct BigOrderLevelRequest {
    RequestHeader header;
    BYTE reserved;
    BYTE level;
    BYTE spare[5];
};
#pragma pack(pop)
static_assert(sizeof(BigOrderLevelRequest) == 19);
static_assert(offsetof(BigOrderLevelRequest, level) == 13);

// The notice of the hidden command is kept scrambled, so it does not stand in the program as text.
constexpr BYTE kNoticeKey = 0x5A;
// Counts bytes, not characters: 7 for the Latin start with its space, 16 for eight Chinese
// characters of two bytes in GBK, 2 for the end. Scramble takes an array of exactly this length
// plus the terminator, so a changed text or another execution character set fails to compile until
// this number fits.
constexpr size_t kNoticeLength = 25;
constexpr std::array<char, kNoticeLength> Scramble(const char (&text)[kNoticeLength + 1]) {
    std::array<char, kNoticeLength> out {};
    for (size_t i = 0; i < kNoticeLength; ++i) out[i] = (char)((BYTE)text[i] ^ kNoticeKey);
    return out;
}
constexpr std::array<char, kNoticeLength> kNotice = Scramble("Lirano 期货行情交易系统V1");

// Stops at the first view that is not a page view, so page views behind it are left out. It
// returns handles rather than pointers, because a handle can still be tested after its view is
// destroyed.
std::vector<HWND> FrontPageViewHandles(CDocument* pDoc) {
    std::vector<HWND> handles;
    if (!pDoc) return handles;
    for (POSITION pos = pDoc->GetFirstViewPosition(); pos;) {
        CView* pView = pDoc->GetNextView(pos);
        if (!pView || !pView->IsKindOf(RUNTIME_CLASS(CBasePageView))) break;
        handles.push_back(pView->GetSafeHwnd());
    }
    return handles;
}

}  // namespace

LRESULT CMainFrame::OnFrameCommand(WPARAM wParam, LPARAM lParam) {
    const bool bConfirmed = ((UINT)wParam & kConfirmed) != 0;
    // The flag has to come off before the comparison, or each confirmed report would carry a code
    // that matches no panel.
    const UINT code = (UINT)wParam & ~kConfirmed;
    if (code >= kFirstPanel) {
        OnPanelReport(code, bConfirmed);
        return 0;
    }
    switch (code) {
    case 0:
        // The automatic login: the page document, the hidden start-up windows, then the login.
        if (!m_bTabBarOn) ShowControlBar(&m_wndTabBar, FALSE, FALSE);
        m_pPageDoc = GetActiveDocument();
        if (m_pPageDoc) {
            POSITION pos = m_pPageDoc->GetFirstViewPosition();
            CView* pView = pos ? m_pPageDoc->GetNextView(pos) : nullptr;
            if (pView && pView->IsKindOf(RUNTIME_CLASS(CBasePageView))) {
                // Printing scales by the screen's resolution as the page view sees it.
                CClientDC dc(pView);
                pView->OnPrepareDC(&dc);
                g_ScreenPixelsPerInch = { dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY) };
            }
        }
        if (g_pTipWindow) g_pTipWindow->ShowWindow(SW_HIDE);
        if (m_pAlertList) m_pAlertList->ShowWindow(SW_HIDE);
        OnConnect();
        break;
    case 1:
        LoadStartScreen();
        // Once the start has settled (the start screen's pages, the first pushes and files), its
        // memory goes back but for what the next reply needs.
        SetTimer(FRAME_START_MEMORY_TIMER_ID, kStartSettlesMs, nullptr);
        break;
    case 2: RefreshAllViews(); break;
    case 120: ShowTradeBar(lParam); break;
    // lParam is the pane's control ID; the subtraction gives its index, and the called method
    // rejects one out of range.
    case 200: OpenCarePaneInstrument((int)lParam - CARE_PANE_FIRST_ID); break;
    case 201: ShowCarePaneMenu((int)lParam - CARE_PANE_FIRST_ID); break;
    case 260: OnUpdateDownloaded(); break;
    case 261: OnUpdateDownloadFailed(); break;
    case FRAME_RENEW_SUBSCRIPTIONS:
        RebuildSubscribedContracts();
        RequestCareQuotes(2);
        break;
    case 110: SendNewsCatchUp(); break;
    case 266: RequestCareQuotes(2); break;
    case 270: {
        // A reference to the slot, so the new panel is stored where OnPanelReport will look for
        // it. A second request while the panel is open does nothing.
        std::unique_ptr<CWnd>& pPanel = m_pPanels[COMPOSITE_FIELD_PANEL_ID - kFirstPanel];
        if (!pPanel) pPanel = OpenCompositeFieldDialog();
        break;
    }
    case 273: RebuildBlockPages((DWORD)lParam); break;
    default: break;  // 250 and 251 among them: nothing to do
    }
    return 0;
}

void CMainFrame::LoadStartScreen() {
    CString name = ProfileGetString("System", "启动屏幕", g_ClientCfgPath);
    // The setting may be a full path or a name inside the program folder, tried in that order.
    // When neither exists, g_ScreenFileName keeps its old value.
    if (!PathFileExists(name)) name = g_AppDir + name;
    if (!PathFileExists(name)) return;
    g_ScreenFileName = name;
    LoadScreen(name);
}

// Zero hides the bar, any other value shows it, and 3 also gives it back the focus, which has to
// wait until the bar is visible.
void CMainFrame::ShowTradeBar(LPARAM lParam) {
    if (!m_TradeBar.GetSafeHwnd()) return;
    m_TradeBar.ShowWindow(lParam ? SW_SHOW : SW_HIDE);
    RecalcLayout();
    if (lParam == 3) m_TradeBar.RestoreFocus();
}

void CMainFrame::OpenCarePaneInstrument(int nPane) {
    if (nPane < 0 || nPane >= CARE_PANE_COUNT) return;
    const CarePaneRecord& pane = g_CarePanes[nPane];
    const bool bStock = IsStockKey(&pane.item.key);
    InstrumentRecord* pTable = bStock ? g_StockTable : g_FuturesTable;
    const int nCount = bStock ? g_StockCount : g_FuturesCount;
    // nIndex counts within the table of the pane's own kind, so it is checked against that table's
    // count before a pointer into the table is kept.
    if (pane.fieldCount == 0 || !pTable || pane.nIndex < 0 || pane.nIndex >= nCount) return;
    g_pCurInstrument = &pTable[pane.nIndex];
    g_SelectedCodeId = pane.item.index;
    g_CurInstrumentKind = bStock ? 'e' : 'f';
}

void CMainFrame::ShowCarePaneMenu(int nPane) {
    // Stored before the menu opens, since the chosen command reaches the frame as a message of its
    // own that does not carry the pane.
    m_nCarePaneMenuRow = nPane;
    if (nPane < 0 || nPane >= CARE_PANE_COUNT) return;
    CMenu menu;
    if (!menu.LoadMenu(305)) return;
    CMenu* pPopup = menu.GetSubMenu(0);
    if (!pPopup) return;
    POINT pt {};
    ::GetCursorPos(&pt);
    pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, this);
}

// The downloaded updater runs only once its signature is verified (InstallUpdate).
void CMainFrame::OnUpdateDownloaded() {
    // The window is destroyed while its object is still whole, and only then is the object freed.
    if (m_pUpdateDlg) m_pUpdateDlg->DestroyWindow();
    m_pUpdateDlg.reset();
    bool bInstall = true;
    // With a minimum of 463 the user only gets an OK box and the installation follows; with 462 or
    // less he may decline.
    if (g_StationMinVersion > kForcedUpdateVersion)
        AfxMessageBox("升级文件下载完毕, 现在安装", MB_OK);
    else
        bInstall = AfxMessageBox("升级文件下载完毕, 现在安装吗?", MB_YESNO) == IDYES;
    if (bInstall) {
        InstallUpdate();
        return;
    }
    // Declining is noted both in the settings file, which outlasts this run, and in the member for
    // the rest of it.
    WriteIniString("Setup", "Update", "1", g_ClientCfgPath);
    m_bUpdatePending = 1;
}

void CMainFrame::OnUpdateDownloadFailed() {
    if (m_pUpdateDlg) m_pUpdateDlg->DestroyWindow();
    m_pUpdateDlg.reset();
    AfxMessageBox("升级文件下载失败!", MB_OK);
}

// Pages that list a user block are built again when that block changes. Views are found again
// by handle: each switch replaces the view it rebuilds.
void CMainFrame::RebuildBlockPages(DWORD key) {
    CView* pActive = GetActiveView();
    const HWND hActive = pActive ? pActive->GetSafeHwnd() : nullptr;
    auto* pActivePage = DYNAMIC_DOWNCAST(CBasePageView, pActive);
    // The pane's split window is remembered as well, because a switch replaces the view inside it
    // and the view's own handle may be dead afterwards.
    const HWND hActiveLeaf = pActivePage && pActivePage->m_pSplitWnd ? pActivePage->m_pSplitWnd->GetSafeHwnd() : nullptr;
    for (HWND h : FrontPageViewHandles(m_pPageDoc)) {
        auto* pView = ::IsWindow(h) ? DYNAMIC_DOWNCAST(CReportPageView, CWnd::FromHandlePermanent(h)) : nullptr;
        // Looks only at the third hex digit of subId: 0x512 is skipped, 0x612 goes on.
        if (!pView || (pView->m_Page.subId & 0xF00) == 0x500) continue;
        const DWORD menuKey = platform::ReadUnaligned<DWORD>(pView->m_Page.code.key.code);
        if (!FindMenuItemByKey(menuKey) || menuKey != key) continue;
        // SwitchPage is given its page through m_PendingPage and works on the active view, so both
        // are set for each page before the call.
        m_PendingPage = pView->m_Page;
        SetActiveView(pView);
        SwitchPage();
    }
    // The view that was active, or what replaced it in its pane.
    CView* pBack = ::IsWindow(hActive) ? DYNAMIC_DOWNCAST(CView, CWnd::FromHandlePermanent(hActive)) : nullptr;
    if (!pBack && ::IsWindow(hActiveLeaf)) {
        if (auto* pLeaf = DYNAMIC_DOWNCAST(CVmSplitWnd, CWnd::FromHandlePermanent(hActiveLeaf))) pBack = pLeaf->GetLeafView();
    }
    if (pBack) SetActiveView(pBack);
}

void CMainFrame::OnPanelReport(UINT code, bool bConfirmed) {
    const UINT k = code - kFirstPanel;
    // 1. The care varieties panel hands its choice over; without it the report means nothing.
    if (bConfirmed && code == CWatchListDlg::PANEL_ID) {
        // An empty slot makes the cast give null, so a repeated OK from a panel already closed
        // ends here.
        auto* pWatchList = dynamic_cast<CWatchListDlg*>(m_pPanels[k].get());
        if (!pWatchList) return;
        // The choice is read out of the panel's own members, so this must come before the panel is
        // destroyed below.
        TakeWatchList(*pWatchList);
    }
    // 2. A report always ends its panel, OK or Cancel.
    if (k < FRAME_PANEL_COUNT && m_pPanels[k]) {
        m_pPanels[k]->DestroyWindow();
        m_pPanels[k].reset();
    }
    // 3. The multi-contract set-up opens its chart.
    if (bConfirmed && code == SPREAD_SETUP_PANEL_ID) {
        m_PendingPage.pageId = 0x8065;
        SwitchPage();
    }
}

// Copies the panel's slots into the care panes and touches only what differs. A new instrument
// clears its pane and is requested from the station; a new short name alone only redraws it.
void CMainFrame::TakeWatchList(const CWatchListDlg& panel) {
    BYTE changed = 0;
    bool bStocks = false, bFutures = false;
    for (int n = 0; n < CARE_PANE_COUNT; ++n) {
        CarePaneRecord& pane = g_CarePanes[n];
        CodeItem item = panel.m_Slots[n];
        // Resolved before the comparison, so the pane holds and is compared by the actual
        // contract.
        ResolveContinuousContract(&item);
        bool bRedraw = false;
        if (std::memcmp(&item.key, &pane.item.key, sizeof item.key) != 0) {
            // Clearing comes first, so that it cannot wipe the item assigned next.
            ClearCarePane(pane);
            pane.item = item;
            (IsStockKey(&item.key) ? bStocks : bFutures) = true;
            // One bit per pane: panes 0 and 3 changed give 0x09. A byte has room for eight panes.
            changed |= (BYTE)(1 << n);
            bRedraw = true;
        }
        const CString& title = panel.m_strShortNames[n];
        // The label may fill its array without a terminator, so its length is bounded by the
        // array's size.
        if (title != CString(pane.label, (int)strnlen(pane.label, sizeof pane.label))) {
            CopyBounded(pane.label, title, sizeof pane.label - 1);
            bRedraw = true;
        }
        if (bRedraw && m_wndStatusBar.GetSafeHwnd()) m_wndStatusBar.SetPaneContent(CARE_PANE_FIRST_ID + n, 0, TRUE);
    }
    if (bStocks) ::RefreshCarePanes(true);
    if (bFutures) ::RefreshCarePanes(false);
    if (changed) RequestChangedCarePanes(changed);
}

void CMainFrame::OnToggleDrawToolBar() {
    g_DrawToolBarShown = !g_DrawToolBarShown;
    ShowControlBar(&m_wndDrawToolBar, g_DrawToolBarShown, FALSE);
}

void CMainFrame::OnUpdateDrawToolBar(CCmdUI* pCmdUI) { pCmdUI->SetCheck(g_DrawToolBarShown ? 1 : 0); }

void CMainFrame::OnHiddenNotice() {
    // One byte longer than the notice and zeroed, since kNotice is stored without a terminator.
    char text[kNoticeLength + 1] = {};
    for (size_t i = 0; i < kNoticeLength; ++i) text[i] = (char)((BYTE)kNotice[i] ^ kNoticeKey);
    AfxMessageBox(text, MB_OK);
}

void CMainFrame::OnBigOrderLevel(UINT nID) {
    // The menu IDs run on from 35310, so 35312 means level 2. OnUpdateBigOrderLevel uses the same
    // base for the check mark, and both must change together.
    const BYTE level = (BYTE)(nID - 35310);
    // Choosing the current level again must not throw away the counts gathered under it.
    if (level == g_BigOrderLevel) return;
    g_BigOrderLevel = level;
    BigOrderLevelRequest request {};
    request.header.type = 0x0001;
    request.header.seq = ++g_RequestSeq;
    request.header.count = 1;
    request.level = level;
    SendRaw(&request, (int)sizeof request);
    // Counts of the old threshold mean nothing under the new one.
    for (int i = 0; g_StockQuotes && i < g_StockCount; ++i) {
        std::memset(&g_StockQuotes[i].sellBigOrders, 0, sizeof g_StockQuotes[i].sellBigOrders);
        std::memset(&g_StockQuotes[i].buyBigOrders, 0, sizeof g_StockQuotes[i].buyBigOrders);
    }
    // Sent last, so that views redrawing on it find the new level and the emptied counts.
    SendToAllViews(WM_BIGDEAL_LEVEL_CHANGED, 0, 0);
}

void CMainFrame::OnUpdateBigOrderLevel(CCmdUI* pCmdUI) { pCmdUI->SetCheck(pCmdUI->m_nID - 35310 == g_BigOrderLevel ? 1 : 0); }

// Posted rather than opened here, so the dialog comes up through action 270, after this menu
// command has returned.
void CMainFrame::OnCompositeFieldSettings() { PostMessage(WM_FRAME_COMMAND, 270, 0); }

void CMainFrame::OnSpreadAnalysis() {
    // One set-up panel at a time.
    std::unique_ptr<CWnd>& pPanel = m_pPanels[SPREAD_SETUP_PANEL_ID - kFirstPanel];
    // The slot is freed by the panel's OK or Cancel report, after which the command can open a new
    // one.
    if (!pPanel) pPanel = OpenSpreadSetupPanel(this);
}

void CMainFrame::OnFormulaManager() {
    CFormulaManagerDlg dlg(0, nullptr);
    dlg.DoModal();
}

void CMainFrame::OnFormulaPassword() { SetFormulaPassword(this); }

void CMainFrame::OnUpdateOddEvenRows(CCmdUI* pCmdUI) { pCmdUI->SetCheck(g_OddEvenBackDiff ? 1 : 0); }

// The IDs run on from 33134, so 33136 is checked when g_GridRaster is 2.
void CMainFrame::OnUpdateGridRaster(CCmdUI* pCmdUI) { pCmdUI->SetCheck(pCmdUI->m_nID - 33134 == g_GridRaster ? 1 : 0); }
