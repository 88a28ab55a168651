/*
 * Starts the main frame, keeps its clock and takes it down again. The constructor puts
 * process-wide state back to its starting values, OnCreate loads the settings, tables and data
 * files and builds the bars, and the destructor writes changes back. Start-up is one long sequence
 * in which later steps use what earlier ones loaded, and a required step that fails returns -1,
 * which ends the creation of the window. Once running, a one-second timer updates the time, the
 * tab bar and the link, while the login and the closes are posted so that they run from the
 * message loop.
 */
#include "shell/MainFrame.h"

#include <cstring>

#include "formula/FormulaIndex.h"
#include "framework/BasePageView.h"
#include "framework/QuoteColumns.h"
#include "framework/TipWindow.h"
#include "link/VmTcp.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/BarFiles.h"
#include "market/ChartData.h"
#include "market/ColorFile.h"
#include "market/DynamicMenus.h"
#include "market/EnterDat.h"
#include "market/FrameConfig.h"
#include "market/FrameSettings.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "market/NewsTitles.h"
#include "market/QuotePush.h"
#include "market/RequestHeader.h"
#include "market/SysControl.h"
#include "market/TradingSession.h"
#include "pages/AlertListDlg.h"
#include "pages/InfoViewDlg.h"
#include "platform/afx/App.h"
#include "platform/afx/Document.h"
#include "platform/core/File.h"
#include "platform/core/HeapReserve.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/gdi/DC.h"
#include "platform/wm/Cursor.h"
#include "shell/CarePanes.h"
#include "shell/FrameDataFiles.h"
#include "trading/book/Crc.h"
#include "trading/book/TradeGlobals.h"
#include "trading/gateway/MachineKey.h"

BYTE g_PaneMaximized = 0;

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_MESSAGE(WM_FRAME_COMMAND, &CMainFrame::OnFrameCommand)
    ON_COMMAND(35323, &CMainFrame::OnPriceAlertSwitch)
    ON_UPDATE_COMMAND_UI(35323, &CMainFrame::OnUpdatePriceAlertSwitch)
    ON_COMMAND(35324, &CMainFrame::OnPriceAlertSettings)
    ON_COMMAND(35325, &CMainFrame::OnPriceAlertList)
    ON_COMMAND(33201, &CMainFrame::OnToggleDrawToolBar)
    ON_UPDATE_COMMAND_UI(33201, &CMainFrame::OnUpdateDrawToolBar)
    ON_COMMAND(35304, &CMainFrame::OnHiddenNotice)
    ON_COMMAND_RANGE(35310, 35315, &CMainFrame::OnBigOrderLevel)
    ON_COMMAND_RANGE(34200, 34899, &CMainFrame::OnDynamicQuoteMenu)
    ON_UPDATE_COMMAND_UI_RANGE(35310, 35315, &CMainFrame::OnUpdateBigOrderLevel)
    ON_COMMAND(35319, &CMainFrame::OnCompositeFieldSettings)
    ON_COMMAND(32997, &CMainFrame::OnSpreadAnalysis)
    ON_COMMAND(33185, &CMainFrame::OnFormulaManager)
    ON_COMMAND(35320, &CMainFrame::OnFormulaPassword)
    ON_UPDATE_COMMAND_UI(33138, &CMainFrame::OnUpdateOddEvenRows)
    ON_UPDATE_COMMAND_UI_RANGE(33134, 33137, &CMainFrame::OnUpdateGridRaster)
    ON_UPDATE_COMMAND_UI(59142, &CMainFrame::OnUpdatePaneEnabled)
    ON_UPDATE_COMMAND_UI_RANGE(59146, 59148, &CMainFrame::OnUpdatePaneEnabled)
    ON_UPDATE_COMMAND_UI(59149, &CMainFrame::OnUpdateMarketLinkPane)
    ON_UPDATE_COMMAND_UI(59150, &CMainFrame::OnUpdateTradeLinkPane)
    ON_REGISTERED_MESSAGE(g_WmLinkNotify, &CMainFrame::OnLinkMessage)
    ON_MESSAGE(WM_INIT_DATA_BUILT, &CMainFrame::OnInitDataBuilt)
    ON_COMMAND(32771, &CMainFrame::OnConnect)
    ON_COMMAND(32772, &CMainFrame::OnDisconnect)
    ON_UPDATE_COMMAND_UI(32771, &CMainFrame::OnUpdateConnect)
    ON_UPDATE_COMMAND_UI(32772, &CMainFrame::OnUpdateDisconnect)
    ON_COMMAND_RANGE(33999, 34099, &CMainFrame::OnNewsCategory)
    ON_COMMAND(33003, &CMainFrame::OnNewsSupplement)
    ON_COMMAND_RANGE(35353, 35358, &CMainFrame::OnNewsFontSize)
    ON_COMMAND_RANGE(EXT_PROGRAM_FIRST_ID, EXT_PROGRAM_LAST_ID, &CMainFrame::OnExternalProgram)
    ON_COMMAND_RANGE(32912, 32919, &CMainFrame::OnHelpCommand)
    ON_COMMAND(32910, &CMainFrame::OnFeedback)
    ON_COMMAND(32897, &CMainFrame::OnAfterHoursDownload)
    ON_MESSAGE(WM_AFTERHOURS_DONE, &CMainFrame::OnAfterHoursDone)
    ON_MESSAGE(WM_WEB_PAGE_FETCHED, &CMainFrame::OnWebPageFetched)
    ON_COMMAND(NEWS_CATEGORY_CHOICE_ID, &CMainFrame::OnNewsCategoryChoice)
    ON_COMMAND_RANGE(32773, 32775, &CMainFrame::OnIndexShortcut)
    ON_COMMAND_RANGE(32777, 32777, &CMainFrame::OnIndexShortcut)
    ON_COMMAND_RANGE(32779, 32782, &CMainFrame::OnIndexShortcut)
    ON_COMMAND_RANGE(32802, 32802, &CMainFrame::OnIndexShortcut)
    ON_COMMAND_RANGE(32805, 32811, &CMainFrame::OnIndexShortcut)
    ON_COMMAND_RANGE(32895, 32895, &CMainFrame::OnIndexShortcut)
    ON_COMMAND(33184, &CMainFrame::OnBigOrderDetail)
    ON_COMMAND_RANGE(35301, 35302, &CMainFrame::SelectSpreadContract)
    ON_COMMAND(33161, &CMainFrame::OnSaveScreen)
    ON_COMMAND(33162, &CMainFrame::OnOpenScreen)
    ON_COMMAND_RANGE(35328, 35332, &CMainFrame::OnPreparedScreen)
    ON_COMMAND(LOOKUP_PICK_CMD, &CMainFrame::OnCodeListChoice)
    ON_COMMAND(35004, &CMainFrame::OnNextIndexPage)
    ON_MESSAGE(WM_SWITCH_RELATED_PAGE, &CMainFrame::OnSwitchRelatedPage)
    ON_COMMAND_RANGE(61186, 61187, &CMainFrame::OnFrameSize)
    ON_COMMAND_RANGE(61202, 61202, &CMainFrame::OnFrameSize)
    ON_UPDATE_COMMAND_UI_RANGE(61184, 61187, &CMainFrame::OnUpdateFrameSize)
    ON_UPDATE_COMMAND_UI(61202, &CMainFrame::OnUpdateFrameSize)
    ON_COMMAND(61184, &CMainFrame::OnNoAction)
    ON_COMMAND(61185, &CMainFrame::OnNoAction)
    ON_COMMAND(32861, &CMainFrame::OnNoAction)
    ON_COMMAND(32778, &CMainFrame::OnNoAction)
    ON_UPDATE_COMMAND_UI(32778, &CMainFrame::OnUpdateItem32778)
    ON_COMMAND(32911, &CMainFrame::OnToggleCode)
    ON_UPDATE_COMMAND_UI(32911, &CMainFrame::OnUpdateCode)
    ON_COMMAND(33158, &CMainFrame::OnTogglePaneMaximized)
    ON_UPDATE_COMMAND_UI(33158, &CMainFrame::OnUpdatePaneMaximized)
    ON_COMMAND(32799, &CMainFrame::OnCommSettings)
    ON_COMMAND(35409, &CMainFrame::OnAbout)
    ON_COMMAND(35005, &CMainFrame::OnCareSettings)
    ON_MESSAGE(WM_PLAY_BEEP, &CMainFrame::OnPlayBeep)
    // Trading.
    ON_MESSAGE(WM_FRAME_NOTICE, &CMainFrame::OnFrameNotice)
    ON_COMMAND_RANGE(1007, 1012, &CMainFrame::OnQuickOrderButton)
    ON_NOTIFY_RANGE(UDN_DELTAPOS, 1370, 1378, &CMainFrame::OnQuickOrderSpin)
    ON_COMMAND_RANGE(1260, 1262, &CMainFrame::OnQuickOrderStepLabel)
    ON_COMMAND(35337, &CMainFrame::OnToggleQuickOrderBar)
    ON_UPDATE_COMMAND_UI(35337, &CMainFrame::OnUpdateToggleQuickOrderBar)
    ON_COMMAND(35362, &CMainFrame::OnToggleOneKeyMode)
    ON_UPDATE_COMMAND_UI(35362, &CMainFrame::OnUpdateToggleOneKeyMode)
    ON_COMMAND_RANGE(35389, 35389, &CMainFrame::OnTradeToggle)
    ON_COMMAND_RANGE(35336, 35336, &CMainFrame::OnTradeToggle)
    ON_COMMAND_RANGE(35408, 35408, &CMainFrame::OnTradeToggle)
    ON_UPDATE_COMMAND_UI(35389, &CMainFrame::OnUpdateTradeToggle)
    ON_UPDATE_COMMAND_UI(35336, &CMainFrame::OnUpdateTradeToggle)
    ON_UPDATE_COMMAND_UI(35408, &CMainFrame::OnUpdateTradeToggle)
    ON_COMMAND(35338, &CMainFrame::OnOrderProgramSettings)
    ON_COMMAND(35339, &CMainFrame::OnTradeLogin)
    ON_UPDATE_COMMAND_UI_RANGE(35353, 35358, &CMainFrame::OnUpdateInfoFontSize)
    ON_COMMAND(35360, &CMainFrame::OnCustomPeriod)
    ON_COMMAND(1400, &CMainFrame::OnShowInfoText)
    // Settings commands and the page tabs.
    ON_COMMAND_RANGE(32974, 32975, &CMainFrame::OnSetupToggle)
    ON_COMMAND_RANGE(33140, 33140, &CMainFrame::OnSetupToggle)
    ON_UPDATE_COMMAND_UI_RANGE(32974, 32976, &CMainFrame::OnUpdateSetupToggle)
    ON_UPDATE_COMMAND_UI(33140, &CMainFrame::OnUpdateSetupToggle)
    ON_COMMAND(33128, &CMainFrame::OnSpacing)
    ON_COMMAND(35406, &CMainFrame::OnMaxQuoteRows)
    ON_COMMAND_RANGE(33134, 33137, &CMainFrame::OnGridRaster)
    ON_COMMAND(33138, &CMainFrame::OnOddEvenRows)
    ON_COMMAND(33129, &CMainFrame::OnColorStyle)
    ON_COMMAND(33132, &CMainFrame::OnSaveColorFile)
    ON_COMMAND(33133, &CMainFrame::OnLoadColorFile)
    ON_COMMAND(34932, &CMainFrame::OnNewEmptyBlock)  // ahead of the colour styles' range, which it lies in
    ON_COMMAND_RANGE(34900, 34948, &CMainFrame::OnNamedColorStyle)
    ON_COMMAND(33131, &CMainFrame::OnChooseStartScreen)
    ON_COMMAND_RANGE(32957, 32957, &CMainFrame::OnBlockEditor)
    ON_COMMAND_RANGE(33130, 33130, &CMainFrame::OnBlockEditor)
    ON_COMMAND(32973, &CMainFrame::OnProxySettings)
    ON_COMMAND_RANGE(33179, 33181, &CMainFrame::OnFlashOrderMode)
    ON_UPDATE_COMMAND_UI_RANGE(33179, 33181, &CMainFrame::OnUpdateFlashOrderMode)
    ON_COMMAND(33182, &CMainFrame::OnTradeSettings)
    ON_COMMAND_RANGE(33150, 33152, &CMainFrame::OnRightPanelMode)
    ON_UPDATE_COMMAND_UI_RANGE(33150, 33152, &CMainFrame::OnUpdateRightPanelMode)
    ON_COMMAND(33154, &CMainFrame::OnSse50Index)
    ON_COMMAND(33146, &CMainFrame::OnToggleTabBar)
    ON_UPDATE_COMMAND_UI(33146, &CMainFrame::OnUpdateTabBar)
    ON_COMMAND(35305, &CMainFrame::OnStyleChoice)
    ON_NOTIFY(NM_CLICK, CPageTabBar::IDC_TABS, &CMainFrame::OnTabClick)
    ON_NOTIFY(NM_RCLICK, CPageTabBar::IDC_TABS, &CMainFrame::OnTabRightClick)
    ON_COMMAND(33007, &CMainFrame::OnTabInsert)
    ON_COMMAND(33142, &CMainFrame::OnTabAppend)
    ON_COMMAND(33143, &CMainFrame::OnTabDelete)
    ON_COMMAND(33144, &CMainFrame::OnTabEdit)
    ON_COMMAND(34949, &CMainFrame::OnHotKeySettings)
END_MESSAGE_MAP()

namespace {

// The order here is the order of the panes on the status bar, and OnCreate passes the count as 6,
// so the two change together. Each number is also the command id that the pane's update handler
// answers to.
const UINT kStatusPanes[] = { 59146, 59147, 59148, 59149, 59150, 59142 };
// OnCreate loads these by position, and g_hIcon293 takes position 3, so an icon added in front
// would change what it holds.
const UINT kChartIconIds[8] = { 286, 287, 292, 293, 297, 298, 342, 343 };
// One row for each chart kind, in the order of the kinds' numbers, since OnCreate uses the kind as
// the row. A row needs all three names: a shorter one would be filled up with null pointers, which
// OnCreate would pass to Add.
const char* const kDefaultIndicators[CHART_KIND_COUNT][3] = {
    { "MA", "VOL", "MACD" }, { "C.MA", "RATIO", "SPREAD" }, { "TICK", "VOLTICK", "MACD" }, { "FenShiTu", "VOLFS", "MACD" },
};
// Clear of the framework's own bar ids: the bar state saved at exit tells the bars apart by id.
constexpr UINT kDrawToolBarId = AFX_IDW_CONTROLBAR_FIRST + 32;
constexpr DWORD kToolBarStyle = WS_CHILD | WS_VISIBLE | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;

}  // namespace

CMainFrame::CMainFrame() {
    // These globals outlive a frame, so a second frame in the same process would otherwise begin
    // with the last one's values.
    std::memset(g_SpreadAnalysisSetup, 0, sizeof g_SpreadAnalysisSetup);
    std::memset(&g_ShMarketCategories, 0, sizeof g_ShMarketCategories);
    std::memset(&g_SzMarketCategories, 0, sizeof g_SzMarketCategories);
    g_RequestSeq = 0;
    g_CurStationIndex = 0;
    g_QuotePushCycle = 1;
    g_FirstPushedNewsSerial = g_LastPushedNewsSerial = 0;
    FreeInstrumentTables();  // an earlier frame's, when this process had one
    // The pointer, the code id and the kind are cleared together once the tables are freed, so
    // that no selection of an earlier frame is left.
    g_pCurInstrument = nullptr;
    g_SelectedCodeId = -1;
    g_CurInstrumentKind = 0;
    g_PaneMaximized = 0;
    BuildStockDataPaths();
    BuildTradingSessions();
}

// The write-back of what changed during the run, in this order; the shared tables free
// themselves.
CMainFrame::~CMainFrame() {
    WriteBackSetupSwitches(m_nKsxdBar, m_nKsxdBarAtStart);
    FreeFormulaStore();
    ReleaseMenusAndNews();
    SaveChangedDataFiles();
    CloseDividendFiles();
    WriteBackChangedSettings();
    SaveTechDrawIndex();
    SaveCareInstruments();
    SaveGridColInfo();
    // Comes after the saves, so that one message can name the failures of those before it.
    ReportFailedWrites();
    // Cleared only while the global still means this frame; a newer frame that has taken it over
    // keeps it.
    if (g_pMainFrame == this) g_pMainFrame = nullptr;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
    g_pMainFrame = this;
    // g_AppDir is joined without a separator, here and for the colour file, so it must end with
    // its own. The path is set before LoadCtpAuthStrings reads from it.
    g_TradeIniPath = g_AppDir + "LrTrade.ini";

    // The CTP authentication texts come from the trade INI; nothing of them is in the program.
    LoadCtpAuthStrings(g_TradeIniPath);
    m_hLink = nullptr;
    m_pFileTransfer = nullptr;
    InitMachineKey();

    InitColorsAndFonts();
    LoadScreenList();
    ChooseStyle(1);

    LoadTradeBaseOptions();
    ReadProxySettings();
    InitCrcTable();

    m_strColorFile = ProfileGetString("System", "颜色文件", g_AppDir + "default.clr");
    // A name that is not found as it stands is taken as relative to the program folder: "my.clr"
    // becomes g_AppDir + "my.clr".
    if (!PathFileExists(m_strColorFile)) m_strColorFile = g_AppDir + m_strColorFile;
    LoadColorFile(m_strColorFile);  // caches the drawing colours too

    ReadSetupSettings();
    ReadFakFlags();
    LoadFormulaPassword(g_FormulaPassword);

    // The bars: the status bar, the main and drawing tool bars, the page tab bar and the
    // quick-order bar.
    // A pane whose string is missing stays empty; the bar is there all the same.
    if (!m_wndStatusBar.Create(this)) return -1;
    m_wndStatusBar.SetIndicators(kStatusPanes, 6);
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, kToolBarStyle | CBRS_TOP) || !m_wndToolBar.LoadToolBar(195))
        return -1;
    // The id is passed because CreateEx would otherwise give this bar the same default id as the
    // main tool bar, and the saved bar state could not tell the two apart.
    if (!m_wndDrawToolBar.CreateEx(this, TBSTYLE_FLAT, kToolBarStyle | CBRS_LEFT, CRect(0, 0, 0, 0), kDrawToolBarId)
        || !m_wndDrawToolBar.LoadToolBar(285))
        return -1;
    m_wndDrawToolBar.SetWindowText("画线工具");
    if (!CreateBars()) return -1;
    // The docks come after the status bar and the bottom bars, so that a bar docked at the
    // bottom (the trade bar) sits above them.
    EnableDocking(CBRS_ALIGN_ANY);
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    m_wndDrawToolBar.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar, AFX_IDW_DOCKBAR_TOP);
    DockControlBar(&m_wndDrawToolBar, AFX_IDW_DOCKBAR_LEFT);

    ReadFutVarietyFile();
    ReadTradeWaySettings();
    LoadTeamAccountRatios();

    if (!CreateCodeLookup() || !InitExchanges()) return -1;
    LoadBlockAndHeaderTables();

    // The link library gets the INI that the login dialog reads its stations from, so stations
    // edited in the library's dialogs show up there.
    if (!VMDllInit(AfxGetApp()->m_pszProfileName)) return -1;

    if (!LoadQuoteColumns()) {
        // A broken catalogue ends the program once start-up is through, without the exit question.
        m_bCloseConfirmed = 1;
        // The close is only queued: OnCreate runs on to its end, and the message is handled when
        // the message loop gets to it.
        PostMessage(WM_CLOSE);
    }
    ReadNewsFontAndPeriods();
    g_NewsNum = ProfileGetInt("System", "NewsNum", 0);
    InitNews();
    g_SysTechObjCount = (int)ProfileGetInt("System", "SysTechObjCnt", 0);
    BuildDynamicMenus(GetMenu());
    // Needed because the menu changed after the window was created; the system does not repaint
    // the menu bar by itself.
    DrawMenuBar();

    if (!LoadFormulaTables()) return -1;
    LoadFormulaIndex();
    // The stored count is kept only when it lies between 1 and the number of formulas, which is
    // known once the formulas are loaded. With 180 formulas, 0 and 250 both become 180 and are
    // written back, while 120 stays. With no formulas the stored count is left alone.
    if (g_FormulaCount > 0 && (g_SysTechObjCount <= 0 || g_SysTechObjCount > g_FormulaCount)) {
        g_SysTechObjCount = g_FormulaCount;
        ProfileWriteInt("System", "SysTechObjCnt", g_SysTechObjCount);
    }

    LoadChartLayouts();
    for (int kind = 0; kind < CHART_KIND_COUNT; ++kind) {
        // Emptied first, because the lists are global and Add appends: a second frame would
        // otherwise leave each kind with six names.
        g_DefaultIndicatorLists[kind].RemoveAll();
        for (const char* name : kDefaultIndicators[kind]) g_DefaultIndicatorLists[kind].Add(name);
    }
    LoadFieldAndAlertFiles();
    LoadCareInstruments();
    CRect lookup;
    m_CodeLookup.GetWindowRect(&lookup);
    m_nCodeLookupWidth = lookup.Width();
    m_nCodeLookupHeight = lookup.Height();
    m_pPageDoc = nullptr;

    // Comes before OpenDividendFiles, which works in g_ZqzxDir. Missing files are created there,
    // so a failure means that one could not be opened even so.
    ReadZqzxDir();
    if (!OpenDividendFiles()) return -1;

    ReadChartSettings();
    LoadTechDrawIndex();

    g_hCursorSizeAll = ::LoadCursor(nullptr, IDC_SIZEALL);
    g_hCursor136 = AfxGetApp()->LoadCursor(136);
    g_hCursor282 = AfxGetApp()->LoadCursor(282);
    g_hCursor287 = AfxGetApp()->LoadCursor(287);
    for (int i = 0; i < 8; ++i) g_hChartIcons[i] = AfxGetApp()->LoadIcon(kChartIconIds[i]);
    // A second name for the handle already in g_hChartIcons, not another icon, so it must not be
    // destroyed separately.
    g_hIcon293 = g_hChartIcons[3];
    CreateTipWindow();
    // Restores the bars by their ids, so the bars have to exist by now. The drawing bar is hidden
    // after this call, not before, so that it starts hidden even if it was saved as shown.
    LoadBarState("General");
    ShowTabBar();
    ShowControlBar(&m_wndDrawToolBar, FALSE, FALSE);
    if (!m_pAlertList) CreateAlertList();

    CheckPendingUpdate();

    ReadStationPartners();
    ReadAdSettings();

    // A small icon the operator may put beside the program.
    if (PathFileExists(".\\ZuZiraro.ico")) {
        if (auto hIcon = (HICON)LoadImage(nullptr, ".\\ZuZiraro.ico", IMAGE_ICON, 16, 16, LR_LOADFROMFILE))
            SetIcon(hIcon, FALSE);
    }

    LoadGridColInfo();

    // Running: the login is the first thing the frame does, and the timer ticks every second.
    m_nReconnect = -1;
    // Posted, not called: the login waits for the user, and OnCreate has to return first or the
    // frame would still be unfinished.
    PostMessage(WM_FRAME_COMMAND, 0, 0);
    SetTimer(FRAME_TIMER_ID, 1000);
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // What the frame adds to its client width: a window 1288 wide with a client area of 1280 gives
    // 8.
    g_FrameNonClientWidth = window.Width() - client.Width();
    return 0;
}

// After a close everything is down already; a frame destroyed without one takes down here what
// the close would have.
void CMainFrame::OnDestroy() {
    // Stopped first, so that no tick runs against windows that are being taken down.
    KillTimer(FRAME_TIMER_ID);
    ForgetWebPageFetch();
    // The page windows go down with the frame's own windows (a splitter destroyed from here
    // would leave its views a parent without an object) and the splitter object with the frame.
    CVmSplitWnd* pPages = m_pRootSplitter.release();
    DestroyModelessWindows();
    m_pRootSplitter.reset(pPages);
    CFrameWnd::OnDestroy();
}

void CMainFrame::CreateTipWindow() {
    g_pTipWindow = new CTipWindow;
    g_pTipWindow->Create(294, this);
    g_pTipWindow->ShowWindow(SW_HIDE);
}

// Hidden at the bottom right of the screen until an alert is triggered.
void CMainFrame::CreateAlertList() {
    m_pAlertList = new CAlertListDlg(nullptr);
    m_pAlertList->Create(314, this);
    m_pAlertList->ShowWindow(SW_HIDE);
    CRect rect;
    m_pAlertList->GetWindowRect(&rect);
    // On a 1920 by 1080 screen right is 1918 and bottom 1050, so a window of 300 by 200 goes to
    // 1618, 850. SWP_NOSIZE makes the call below ignore its two zeros for the size.
    int right = GetSystemMetrics(SM_CXSCREEN) - 2, bottom = GetSystemMetrics(SM_CYSCREEN) - 30;
    m_pAlertList->SetWindowPos(nullptr, right - rect.Width(), bottom - rect.Height(), 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// An update file left by an earlier download: started only when its signature verifies.
void CMainFrame::CheckPendingUpdate() {
    if (!IsUpdatePending() || !PathFileExists(g_UpdateExePath)) return;
    if (AfxMessageBox("发现未安装的升级文件, 现在安装吗?", MB_YESNO) == IDYES) {
        InstallUpdate();
        return;
    }
    // After a No the file is left where it is and only this mark is set.
    m_bUpdatePending = 1;
}

// Windows timers repeat until they are killed, so the reconnect and start-memory timers are killed
// before their work and act once. This also keeps a long Connect from being started again by its
// own timer. Ids that are not the frame's go to the base class.
void CMainFrame::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == FRAME_RECONNECT_TIMER_ID) {
        KillTimer(FRAME_RECONNECT_TIMER_ID);
        Connect();
        return;
    }
    if (nIDEvent == FRAME_START_MEMORY_TIMER_ID) {
        KillTimer(FRAME_START_MEMORY_TIMER_ID);
        platform::EndStartMemory();
        return;
    }
    if (nIDEvent != FRAME_TIMER_ID) {
        CFrameWnd::OnTimer(nIDEvent);
        return;
    }
    g_CurTime = CTime::GetCurrentTime();
    g_CurTimeT = g_CurTime.GetTime();
    m_wndTabBar.OnTick();
    // The close waits for the trade bar: it is asked again every second.
    if (m_tTradeCloseWait != 0 && g_CurTimeT >= m_tTradeCloseWait) PostMessage(WM_CLOSE);
    OnLinkTimer();
}

void CMainFrame::OnUpdatePaneEnabled(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
void CMainFrame::OnUpdateMarketLinkPane(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bLoggedIn ? 1 : 0); }
// Only the value 1 counts as up; with anything else in g_TradeLinkUp the pane stays unchecked.
void CMainFrame::OnUpdateTradeLinkPane(CCmdUI* pCmdUI) { pCmdUI->SetCheck(g_TradeLinkUp == 1 ? 1 : 0); }

// Returns before the command runs, so the caller finishes its own work first. The code arrives as
// the wParam of WM_FRAME_COMMAND, the way OnCreate posts code 0 for the login.
void CMainFrame::PostFrameCommand(UINT code) { PostMessage(WM_FRAME_COMMAND, code, 0); }

// The caller gets control back after the message box, as the close is only queued, so its code
// must be able to go on until the message loop handles it. With m_bCloseConfirmed set, the close
// does not ask the exit question.
void CMainFrame::FatalStop(const char* message) {
    AfxMessageBox(message);
    m_bCloseConfirmed = 1;
    PostMessage(WM_CLOSE);
}
