// The trade bar's structure: construction, initialisation, tabs, layout, focus and close.
#include "trading/bar/TradeBar.h"
#include "trading/bar/TradeBarIds.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "framework/FrameServices.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "market/IniFile.h"
#include "market/Utilities.h"
#include "platform/afx/FrameWnd.h"
#include "platform/core/Clock.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/DataExchange.h"
#include "trading/bar/TradeBarDialogs.h"
#include "trading/book/TradeGlobals.h"
#include "trading/book/TradeLoginIni.h"

const char* const g_TradeTabTexts[TRADE_LIST_KIND_COUNT] = {
    "帐户资金", "查持仓", "查委托", "查成交", "双表", "触发", "预埋", "套利",
};

using namespace tradebar;

namespace {

constexpr int kOptionSidePanel = 8, kOptionHotKeys = 14;

const char* const kFirstCommand[TRADE_LIST_KIND_COUNT] = {"多帐户", "平仓", "全撤", nullptr, "全撤", "修改", "发送", "修改"};
const char* const kThirdCommand[TRADE_LIST_KIND_COUNT] = {"转帐", nullptr, nullptr, nullptr, nullptr, "市价平", nullptr, "套利"};
const char* const kFourthCommand[TRADE_LIST_KIND_COUNT] = {"退出", nullptr, nullptr, nullptr, nullptr, "手动平", nullptr, nullptr};

bool IsShown(CWnd* p) { return p && ::IsWindow(p->GetSafeHwnd()) && p->IsWindowVisible(); }

// A window the bar made and owns: destroyed, deleted and forgotten.
void DestroyOwnedWindow(CWnd*& pWnd) {
    if (!pWnd) return;
    if (::IsWindow(pWnd->GetSafeHwnd())) pWnd->DestroyWindow();
    delete pWnd;
    pWnd = nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CTradeBar, CSizingDialogBar)
    ON_NOTIFY(TCN_SELCHANGE, 1381, &CTradeBar::OnTabSelChange)
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_NOTIFY(NM_CLICK, 1381, &CTradeBar::OnTabClick)
    ON_WM_LBUTTONDBLCLK()
    ON_MESSAGE(WM_TRADE_EVENT, &CTradeBar::OnTradeEvent)
    ON_MESSAGE(WM_INITDIALOG, &CTradeBar::OnInitDialogMessage)
    // The own-gateway links' reports.
    ON_MESSAGE(WM_GATEWAY_PACKET, &CTradeBar::OnGatewayMessage)
    ON_MESSAGE(WM_GATEWAY_SEND, &CTradeBar::OnGatewaySend)
    ON_MESSAGE(WM_GATEWAY_STATUS, &CTradeBar::OnGatewayStatus)
    ON_MESSAGE(WM_GATEWAY_CLOSED, &CTradeBar::OnGatewayClosed)
    // The login flow's entries.
    ON_COMMAND_EX(1390, &CTradeBar::OnBarButton)
    ON_MESSAGE(WM_LOGIN_WAIT_TEXT, &CTradeBar::OnLoginWaitText)
    ON_MESSAGE(WM_LEG_QUOTE_CHECK, &CTradeBar::OnLegQuoteCheck)
    ON_MESSAGE(WM_FRAME_COMMAND, &CTradeBar::OnPanelResult)
    // The other buttons, the keyboard mode's keys, the strip's spins and the mouse.
    ON_COMMAND_EX_RANGE(1391, 1397, &CTradeBar::OnBarButton)
    ON_COMMAND_EX_RANGE(1403, 1406, &CTradeBar::OnBarButton)
    // The bar handles its buttons itself: the frame's want of a handler must not grey them.
    ON_UPDATE_COMMAND_UI_RANGE(1390, 1397, &CTradeBar::OnUpdateBarButton)
    ON_MESSAGE(WM_TRADE_KEY, &CTradeBar::OnTradeKey)
    ON_NOTIFY(UDN_DELTAPOS, 1370, &CTradeBar::OnPriceSpin)
    ON_NOTIFY(UDN_DELTAPOS, 1371, &CTradeBar::OnPriceSpin)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_MESSAGE(WM_GATEWAY_REPLAY, &CTradeBar::OnGatewayReplay)
    ON_MESSAGE(WM_ACCOUNT_CHANGED, &CTradeBar::OnAccountChangedMessage)
    // [ONE] the one-key switch
    ON_BN_CLICKED(1398, &CTradeBar::OnOneKeyToggle)
    // The funds list's account menu (336) and the bank transfer of menu 130.
    ON_COMMAND_EX_RANGE(35367, 35380, &CTradeBar::OnAccountMenuCommand)
END_MESSAGE_MAP()

CTradeBar::CTradeBar() {
    // A new bar shows no list yet and is not ready (an earlier bar of this process may have been).
    g_TradeTab = -1;
    g_TradeBarReady = 0;
    ResetTradeVarietyPool();
    m_dListRatio = g_TradeListRatio;
    m_tLastMark = (int32_t)platform::Now();
    m_tDayStart = DayStartTime(CTime(platform::Now())).GetTime();
    BuildSessionWindows();
}

TradeListPageMaker g_pfnNewTradeListPage = nullptr;

CTradeBar::~CTradeBar() {
    StopGroupLogin();
    // A log-out waiting for its second pass ends now, and the accounts left close while the bar
    // is whole: their sessions' threads call into it until they end.
    FinishLogOut();
    CloseAllAccounts();
    ClosePanel();
    DestroyListPage(m_pDlgOrderList);
    DestroyListPage(m_pDlgList);
    // The keyboard panels go with the bar, not at the frame's close: a close that waits for a
    // log-out keeps the bar, and its panels, for the second pass.
    for (CWnd** ppWnd : {&m_pSidePanel, &m_pQuickPanel, &m_pSelfCloseList}) DestroyOwnedWindow(*ppWnd);
}

void CTradeBar::OnDestroy() {
    m_hBarWindow = nullptr;
    StopGroupLogin();
    DropPendingTradeEvents();
    CSizingDialogBar::OnDestroy();
}

bool CTradeBar::DestroyListPage(CTradeListPageBase*& pPage) {
    if (!pPage) return true;
    bool ok = true;
    if (::IsWindow(pPage->GetSafeHwnd())) ok = pPage->DestroyWindow() != FALSE;
    delete pPage;
    pPage = nullptr;
    return ok;
}

void CTradeBar::BuildSessionWindows() { ::BuildSessionWindows(m_tDayStart); }

void CTradeBar::DoDataExchange(CDataExchange* pDX) {
    CSizingDialogBar::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ONE_KEY_SELL, m_btnOneKeySell);
    DDX_Control(pDX, IDC_ONE_KEY_BUY, m_btnOneKeyBuy);
    DDX_Control(pDX, IDC_MESSAGE_LINE, m_ctlMessageLine);
    DDX_Control(pDX, IDC_TABS, m_ctlTabs);
}

LRESULT CTradeBar::OnInitDialogMessage(WPARAM, LPARAM) { return OnInitDialog(); }

BOOL CTradeBar::OnInitDialog() {
    m_hBarWindow = m_hWnd;
    // 1.
    ResetMessageRing();
    g_TradeBarReady = 1;
    // From now on fresh quotes tell the bar that their exchange is open.
    g_QuoteStatusSwitch = 1;
    // 2.
    UpdateData(FALSE);
    SetWindowText("交易管理");
    // 3.
    {
        struct tm t {};
        platform::LocalTime(platform::Now(), &t);
        g_CfLogPath.Format("%s%04d%02d%02dCf.txt", g_TradeDir.c_str(), t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    }
    // 4.
    m_btnOneKeyBuy.SetColors(RGB(255, 0, 0), 0, COLOR_KEEP_FACE);
    m_btnOneKeySell.SetColors(RGB(0, 0, 255), 0, COLOR_KEEP_FACE);
    // 5.
    LoadMessageLog(g_Trade2Dir + "TradeMsg.Log");
    // 6.
    m_bSidePanelMode = g_TradeBaseOptions[kOptionSidePanel] != 0;
    m_hLotsEdit = ::GetDlgItem(m_hWnd, IDC_ONE_KEY_LOTS);
    // 7.
    g_NextLocalNo = (WORD)(GetPrivateProfileInt("System", "TaIndex", 0, g_TradeIniPath) + 1000);
    m_tNumberingStart = (int32_t)platform::Now();
    // 8.
    m_nBrokerCount = ReadTradeIni();
    if (m_nBrokerCount == 0) {
        PostNotice("Error in LrTrade.ini");
        return TRUE;
    }
    // 9.
    if (g_OrderFilter <= 2) CheckDlgButton(IDC_FILTER_ALL + g_OrderFilter, BST_CHECKED);
    // 10. The top row's buttons lie over the tab control's area; the control goes beneath them,
    // so a click off its tabs reaches them.
    m_ctlTabs.SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    for (int i = 0; i < TRADE_LIST_KIND_COUNT; ++i) m_ctlTabs.InsertItem(i, g_TradeTabTexts[i]);
    SelectTab(0);
    // 11.
    PlaceBar();
    // 12.
    CheckDlgButton(IDC_ONE_KEY, g_OneKeyMode ? BST_CHECKED : BST_UNCHECKED);
    // 13.
    if (g_pfnNewTradeListPage && !m_pDlgOrderList) {
        m_pDlgOrderList = g_pfnNewTradeListPage(this, 2, &m_ctlTabs);
        RecalcLayout();  // hidden, but where its tab will show it
    }
    // 14.
    m_nFocusMode = m_bSidePanelMode ? 2 : 1;
    if (m_bSidePanelMode) {
        m_ctlTabs.ShowWindow(SW_HIDE);
        if (m_pDlgList && m_pDlgList->GetSafeHwnd()) m_pDlgList->ShowWindow(SW_HIDE);
        if (!m_pSidePanel && g_pTradeBarDialogs) m_pSidePanel = g_pTradeBarDialogs->CreateSidePanel(*this);
        if (!m_pQuickPanel) m_pQuickPanel = CreateQuickPanel();
        if (m_pSidePanel && m_pSidePanel->GetSafeHwnd()) m_pSidePanel->ShowWindow(SW_SHOW);
    }
    // 15. Posted: the modal login dialog runs once the bar's creation has returned.
    PostMessage(WM_COMMAND, IDC_FIRST_COMMAND, 0);
    // 16.
    RestoreFocus();
    SubscribeOrderBookContracts(255);
    SetTimer(TRADE_BAR_TIMER, TRADE_BAR_TIMER);
    return TRUE;
}

int CTradeBar::ReadTradeIni() { return LoadTradeLoginIni(g_TradeIniPath); }

void CTradeBar::PlaceBar() {
    CWnd* pFrame = g_pMainFrame ? CWnd::FromHandle(g_pMainFrame->FrameWindow()) : nullptr;
    if (!pFrame) return;
    CRect frame;
    pFrame->GetClientRect(&frame);
    frame.bottom -= TRADE_BAR_STRIP;
    const int h = TradeBarHeight(GetPrivateProfileInt("System", "TaHeigt", 250, g_TradeIniPath), frame.Height());
    frame.top = frame.bottom - h;
    if (frame.top < 0) frame.top = 0;
    m_sizeDocked.cy = frame.Height();
    m_sizeFloating.cy = frame.Height();
    pFrame->ClientToScreen(&frame);
    if (CWnd* pParent = GetParent()) pParent->ScreenToClient(&frame);
    MoveWindow(&frame);
}

void CTradeBar::ShowControl(int nId, bool bShow) {
    if (CWnd* p = GetDlgItem(nId)) p->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CTradeBar::SetCommandButtons(unsigned nKind) {
    SetDlgItemText(IDC_REFRESH, nKind >= 5 ? "撤销" : "刷新");
    const auto set = [this](int nId, const char* pszText) {
        if (pszText) SetDlgItemText(nId, pszText);
        ShowControl(nId, pszText != nullptr);
    };
    set(IDC_FIRST_COMMAND, kFirstCommand[nKind]);
    set(IDC_THIRD_COMMAND, kThirdCommand[nKind]);
    set(IDC_FOURTH_COMMAND, kFourthCommand[nKind]);
}

void CTradeBar::SetOneKeyStrip(unsigned nKind) {
    const bool bHotKeys = g_TradeBaseOptions[kOptionHotKeys] != 0;
    if (nKind == 2 || nKind == 4) {
        if (m_bSidePanelMode) return;
        const bool bButtons = g_OneKeyMode && !bHotKeys;
        ShowControl(IDC_ONE_KEY, true);
        for (int id : {IDC_ONE_KEY_LOTS, IDC_ONE_KEY_NAME, IDC_OVER_PRICE}) ShowControl(id, g_OneKeyMode);
        for (int id : {IDC_ONE_KEY_BUY, IDC_ONE_KEY_SELL, IDC_PRICE_MODE}) ShowControl(id, bButtons);
        for (int id : {IDC_BUY_SPIN, IDC_SELL_SPIN}) ShowControl(id, bButtons && m_nOneKeyPriceMode == 0);
        for (int id = IDC_FILTER_ALL; id <= IDC_FILTER_LAST; ++id) ShowControl(id, !bButtons);
        return;
    }
    if (g_OneKeyMode && bHotKeys) {
        g_OneKeyMode = 0;
        CheckDlgButton(IDC_ONE_KEY, BST_UNCHECKED);
    }
    if (m_bSidePanelMode) return;
    for (int id = IDC_FILTER_ALL; id <= IDC_FILTER_LAST; ++id) ShowControl(id, false);
    for (int id : {IDC_ONE_KEY, IDC_ONE_KEY_LOTS, IDC_ONE_KEY_NAME, IDC_OVER_PRICE, IDC_ONE_KEY_BUY,
                   IDC_ONE_KEY_SELL, IDC_PRICE_MODE, IDC_BUY_SPIN, IDC_SELL_SPIN})
        ShowControl(id, false);
}

int CTradeBar::NextListSeq(unsigned nKind) { return RenewListStamp(nKind < TRADE_LIST_KIND_COUNT ? (int)nKind : -1); }

// The orders list shown on tab 2 or 4: the main page in side-panel mode, else the order page.
void CTradeBar::RefreshOrderList() {
    if (g_TradeTab != 2 && g_TradeTab != 4) return;
    CTradeListPageBase* pPage = m_bSidePanelMode ? m_pDlgList : m_pDlgOrderList;
    if (pPage && pPage->GetSafeHwnd()) pPage->FillRows(0);
}

void CTradeBar::RefillListPage() {
    if (m_pDlgList && m_pDlgList->GetSafeHwnd()) m_pDlgList->FillRows(0);
}

void CTradeBar::SelectTab(unsigned nKind) {
    // 1.
    if ((int)nKind == g_TradeTab || nKind > 7) return;
    // 2., 3.
    if (!m_bSidePanelMode) SetCommandButtons(nKind);
    SetOneKeyStrip(nKind);
    // 4.
    const int nOldTab = g_TradeTab;
    g_TradeTab = (int)nKind;
    if (m_ctlTabs.GetSafeHwnd() && m_ctlTabs.GetCurSel() != (int)nKind) m_ctlTabs.SetCurSel((int)nKind);
    if (!m_pDlgList) CreateListPage(nKind);
    // 5.
    if (m_bSidePanelMode) {
        if (m_pDlgList) m_pDlgList->SetKind((int)nKind);
        QueryList(nKind, 0, -1);
        return;
    }
    // 6.
    if (nOldTab == 4) RecalcLayout();
    // 7.-9.
    if (nKind == 4) {
        RecalcLayout();
        if (m_pDlgOrderList) PostMessage(WM_TRADE_EVENT, 2, NextListSeq(2));
        if (m_pDlgList && m_pDlgList->GetKind() != 1) m_pDlgList->SetKind(1);
    } else if (nKind == 2) {
        if (m_pDlgOrderList) m_pDlgOrderList->ShowWindow(SW_SHOW);
        PostMessage(WM_TRADE_EVENT, 2, NextListSeq(2));
        if (m_pDlgList) m_pDlgList->ShowWindow(SW_HIDE);
    } else {
        if (m_pDlgOrderList) m_pDlgOrderList->ShowWindow(SW_HIDE);
        if (m_pDlgList) m_pDlgList->ShowWindow(SW_SHOW);
        PostMessage(WM_TRADE_EVENT, nKind, NextListSeq(nKind));
        if (m_pDlgList && m_pDlgList->GetKind() != (int)nKind) m_pDlgList->SetKind((int)nKind);
    }
    // 10.
    QueryList((unsigned)g_TradeTab, 0, -1);
}

void CTradeBar::CreateListPage(unsigned nKind) {
    CWnd* pParent = m_bSidePanelMode ? static_cast<CWnd*>(this) : static_cast<CWnd*>(&m_ctlTabs);
    g_TradeTab = (int)nKind;
    if (nKind >= TRADE_LIST_KIND_COUNT || !g_pfnNewTradeListPage) return;
    m_pDlgList = g_pfnNewTradeListPage(this, (int)nKind, pParent);
    if (m_pDlgList) m_pDlgList->ShowWindow(SW_SHOW);
}

void CTradeBar::OnSize(UINT nType, int cx, int cy) {
    CSizingDialogBar::OnSize(nType, cx, cy);
    RecalcLayout();
}

void CTradeBar::RecalcLayout() {
    // 1.
    CWnd* pHolder = m_bSidePanelMode ? m_pSidePanel : &m_ctlTabs;
    if (!pHolder || !::IsWindow(pHolder->GetSafeHwnd())) return;
    // 2.
    GetClientRect(&m_rcClient);
    const TradeBarLayout l = ComputeTradeBarLayout(m_rcClient, IsFloating(), m_bSidePanelMode, g_TradeTab, m_dListRatio);
    if (!l.valid) return;
    // 5.
    if (!m_bSidePanelMode) m_ctlTabs.MoveWindow(&l.tabs);
    // 6.
    if (::IsWindow(m_ctlMessageLine.GetSafeHwnd())) {
        CRect line;
        m_ctlMessageLine.GetWindowRect(&line);
        m_ctlMessageLine.MoveWindow(l.messageLine.x, l.messageLine.y, l.messageWidth, line.Height());
    }
    // 7.
    if (l.leftListWidth >= 0) m_nLeftListWidth = l.leftListWidth;
    // A hidden page still moves to the full area: a tab change shows it without a relayout.
    const auto place = [&l](CWnd* p, const CRect& r) {
        if (!p || !::IsWindow(p->GetSafeHwnd())) return;
        if (r.IsRectEmpty()) {
            p->ShowWindow(SW_HIDE);
            p->MoveWindow(&l.fullList);
            return;
        }
        p->MoveWindow(&r);
        p->ShowWindow(SW_SHOW);
    };
    place(m_pDlgList, l.list);
    if (!m_bSidePanelMode) place(m_pDlgOrderList, l.orderList);
    // 8.
    PlaceTopRow(l);
    // 9.
    if (m_bSidePanelMode) {
        for (int id : {IDC_FIRST_COMMAND, IDC_REFRESH, IDC_THIRD_COMMAND, IDC_FOURTH_COMMAND, IDC_ONE_KEY})
            ShowControl(id, false);
        for (int id = IDC_FILTER_ALL; id <= IDC_FILTER_LAST; ++id) ShowControl(id, false);
    } else {
        ShowControl(IDC_REFRESH, true);
    }
}

void CTradeBar::PlaceTopRow(const TradeBarLayout& l) {
    const auto size = [this](int nId) {
        CRect r;
        if (CWnd* p = GetDlgItem(nId)) p->GetWindowRect(&r);
        return r.Size();
    };
    const auto move = [this](int nId, int x, int y) {
        if (CWnd* p = GetDlgItem(nId)) p->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    const auto moveY = [this](int nId, int y) {
        CWnd* p = GetDlgItem(nId);
        if (!p) return;
        CRect r;
        p->GetWindowRect(&r);
        ScreenToClient(&r);
        p->SetWindowPos(nullptr, r.left, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    // The account's name ends where the lists end: 10 px past the usable width it would run
    // past the bar's edge and lose its last character.
    int x = l.fullList.right - size(IDC_ACCOUNT_NAME).cx;
    move(IDC_ACCOUNT_NAME, x, l.top + 6);
    for (int id : {IDC_SETTINGS, IDC_REFRESH, IDC_FIRST_COMMAND}) {
        x -= size(id).cx + 4;
        move(id, x, l.top + 2);
    }
    const int xFirst = x;
    move(IDC_ONE_KEY, xFirst - size(IDC_ONE_KEY).cx - 6, l.top + 5);
    x -= size(IDC_THIRD_COMMAND).cx + 4;
    move(IDC_THIRD_COMMAND, x, l.top + 2);
    x -= size(IDC_FOURTH_COMMAND).cx + 4;
    move(IDC_FOURTH_COMMAND, x, l.top + 2);
    for (int id : {IDC_ONE_KEY_BUY, IDC_ONE_KEY_SELL, IDC_PRICE_MODE, IDC_BUY_SPIN, IDC_SELL_SPIN}) moveY(id, l.top + 2);
    moveY(IDC_OVER_PRICE, l.top + 5);
    moveY(IDC_ONE_KEY_LOTS, l.top + 4);
    moveY(IDC_ONE_KEY_NAME, l.top + 6);
    for (int id = IDC_FILTER_ALL; id <= IDC_FILTER_LAST; ++id) moveY(id, l.top + 4);
    ShiftStripPastTabs(xFirst - size(IDC_ONE_KEY).cx - 6);
}

// The one-key strip and the order filters keep their template places among themselves, but
// stand right of the last tab when the tab texts reach further than the template allowed for
// (this font is wider): the 触发, 预埋 and 套利 tabs stay readable. They never go past the
// "一键" check box; a bar too narrow for both keeps them over the tabs.
void CTradeBar::ShiftStripPastTabs(int nRightLimit) {
    static const int kStrip[] = { IDC_PRICE_MODE, IDC_ONE_KEY_NAME, IDC_ONE_KEY_LOTS, IDC_ONE_KEY_BUY, IDC_BUY_SPIN,
                                  IDC_ONE_KEY_SELL, IDC_SELL_SPIN, IDC_OVER_PRICE, IDC_FILTER_ALL, IDC_FILTER_ALL + 1,
                                  IDC_FILTER_LAST };
    const int nTabs = m_ctlTabs.GetItemCount();
    if (m_bSidePanelMode || nTabs <= 0) return;
    CRect lastTab;
    if (!m_ctlTabs.GetItemRect(nTabs - 1, &lastTab)) return;
    m_ctlTabs.ClientToScreen(&lastTab);
    ScreenToClient(&lastTab);
    const auto placeOf = [this](int nId, CRect& r) {
        CWnd* p = GetDlgItem(nId);
        if (!p) return false;
        p->GetWindowRect(&r);
        ScreenToClient(&r);
        return true;
    };
    // Where the strip stands at its template places.
    int left = INT_MAX, right = INT_MIN;
    CRect r;
    for (int id : kStrip) {
        if (!placeOf(id, r)) continue;
        left = std::min(left, (int)r.left - m_nStripShift);
        right = std::max(right, (int)r.right - m_nStripShift);
    }
    if (left > right) return;
    const int shift = std::max(0, std::min(lastTab.right + 6 - left, nRightLimit - 4 - right));
    if (shift == m_nStripShift) return;
    for (int id : kStrip) {
        if (placeOf(id, r))
            GetDlgItem(id)->SetWindowPos(nullptr, r.left - m_nStripShift + shift, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_nStripShift = shift;
}

void CTradeBar::RestoreFocus() {
    if (IsShown(m_pOrderPanel) || !m_hWnd || !IsWindowVisible()) return;
    MarkActive();
    CWnd* pTarget = nullptr;
    switch (m_nFocusMode) {
    case 1:
        if (IsShown(m_pDlgList)) pTarget = m_pDlgList;
        else if (IsShown(m_pDlgOrderList)) pTarget = m_pDlgOrderList;
        break;
    case 2:
        if (IsShown(m_pSidePanel)) pTarget = m_pSidePanel;
        break;
    case 3:
        if (IsShown(m_pQuickPanel)) pTarget = m_pQuickPanel;
        break;
    }
    if (!pTarget) return;
    // Over a window of ours that the trader reads (the summary or a notice at the login's end),
    // the keyboard comes to the bar once that window closes: it is not taken from it.
    const HWND hActive = ::GetActiveWindow();
    if (hActive && hActive != ::GetAncestor(m_hWnd, GA_ROOT)) platform::SetFocusWhenActivated(pTarget->m_hWnd);
    else pTarget->SetFocus();
}

void CTradeBar::MarkActive() {
    g_TradeBarFocused = 1;
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CTradeBar::OnTabSelChange(NMHDR*, LRESULT* pResult) {
    SelectTab((unsigned)m_ctlTabs.GetCurSel());
    *pResult = 0;
}

void CTradeBar::OnTabClick(NMHDR*, LRESULT* pResult) {
    RestoreFocus();
    *pResult = 0;
}

void CTradeBar::OnLButtonDblClk(UINT nFlags, CPoint point) {
    // The message line's own rectangle: the layout keeps it where the strip is, so the area
    // follows every resize and font without a second geometry.
    CRect line;
    if (::IsWindow(m_ctlMessageLine.GetSafeHwnd())) {
        m_ctlMessageLine.GetWindowRect(&line);
        ScreenToClient(&line);
        if (line.PtInRect(point)) {
            ShowMessageSummary();
            return;
        }
    }
    CSizingDialogBar::OnLButtonDblClk(nFlags, point);
}

void CTradeBar::OnUpdateBarButton(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

BOOL CTradeBar::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message != WM_KEYDOWN && pMsg->message != WM_KEYUP) return CSizingDialogBar::PreTranslateMessage(pMsg);
    const UINT key = (UINT)pMsg->wParam;
    const bool bDown = pMsg->message == WM_KEYDOWN;
    const bool bDigit = (key >= '0' && key <= '9') || (key >= VK_NUMPAD0 && key <= VK_NUMPAD9);
    // 1.
    if (IsShown(m_pSidePanel) && (bDigit || key == VK_RETURN || key == VK_ESCAPE)) {
        if (bDown) PostMessage(WM_TRADE_KEY, key, 0);
        return TRUE;
    }
    // 2.
    if (g_OneKeyMode && g_TradeBaseOptions[kOptionHotKeys]) {
        if (pMsg->hwnd == m_hLotsEdit && m_hLotsEdit) {
            if (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE) {
                if (bDown) RestoreFocus();
                return TRUE;
            }
            return CSizingDialogBar::PreTranslateMessage(pMsg);
        }
        if (bDigit) {
            if (const char nFunction = MatchOneKeyHotKey(key, g_OnekeyHot.c_str())) {
                // One order per press: a held key's auto-repeats place nothing.
                if (bDown && !(HIWORD(pMsg->lParam) & KF_REPEAT)) OneClickOrder(nFunction);
                return TRUE;
            }
        }
    }
    // 3.
    if (key == VK_ESCAPE || key == VK_RETURN) return TRUE;
    return CSizingDialogBar::PreTranslateMessage(pMsg);
}

int CTradeBar::OnFrameClose() {
    // 1.
    m_bClosing = 1;
    KillTimer(TRADE_BAR_TIMER);
    // 2.
    CRect client;
    GetClientRect(&client);
    if (client.Height() > 100) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", client.Height());
        WriteIniString("System", "TaHeigt", text, g_TradeIniPath);
    }
    // 3. The order panel comes with its dialog.
    DestroyLoginWait();
    // 4.
    if (!DestroyListPage(m_pDlgOrderList)) PostNotice("m_pDlgOrderList Destory Window Error");
    // 5.
    SaveMessageLog();
    // 6.
    SaveOrderBook();
    // 7.
    g_TradeTab = -1;
    m_bLogoutPending = 0;
    OnAccountMenu(35369);
    // 9.
    if (m_dListRatio != g_TradeListRatio) {
        g_TradeListRatio = m_dListRatio;
        char text[32];
        std::snprintf(text, sizeof text, "%f", m_dListRatio);
        WriteIniString("System", "Cof2ListsTrade", text, g_TradeIniPath);
    }
    // 10.
    {
        CSingleLock lock(&m_mtxHeldPackets, TRUE);
        m_lstHeldPackets.clear();
    }
    // 11.
    return m_bLogoutPending;
}
