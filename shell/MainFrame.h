#pragma once
// The main window and owner of the shared state: its bars, the trade bar, the station link and
// the start-up of everything the pages rely on.
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "framework/CodeLookupPopup.h"
#include "framework/FrameServices.h"
#include "link/VmTcp.h"
#include "market/FrameGlobals.h"
#include "market/InitData.h"
#include "market/InitDataQueue.h"
#include "market/PageDescriptor.h"
#include "platform/afx/DialogBar.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/ToolBar.h"
#include "platform/core/Clock.h"
#include "platform/wm/Menu.h"
#include "shell/PageTabBar.h"
#include "shell/StatusBar.h"
#include "shell/VmSplitWnd.h"
#include "trading/bar/TradeBar.h"

class CAlertListDlg;
class CBasePageView;
class CConnectProgressDlg;
class CDocument;
class CInfoViewDlg;
class CNewsPageView;
class CRichTextViewer;
class CTradeListDlg;
class CWatchListDlg;
struct NewsTitleRecord;

enum {
    FRAME_TIMER_ID = 737,
    FRAME_PANEL_COUNT = 5,  // floating panels 0x800..0x804
    FRAME_RECONNECT_TIMER_ID = 738,  // the short wait before an automatic reconnect
    FRAME_START_MEMORY_TIMER_ID = 739,  // the start's memory goes back once the start has settled
};

class CMainFrame : public CFrameWnd, public CInitDataHost, public IFrameServices {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    // Start-up steps of the frame's other duties.
    int CreateBars();        // the page tab bar and the quick-order bar; 0 on failure
    void ShowTabBar();
    void LoadTabs();
    void SaveTabs();         // the page tabs into [LrTab] of "BlkAttr.cfg"
    void ChooseStyle(BYTE atStart);
    int CreateCodeLookup();  // the keyboard wizard's popup; 0 on failure

    // The dynamic menus' duties of the frame (MainFrameMenus.cpp).
    void RegisterMenuCodes();       // hot-key blocks and quick codes into the keyboard wizard
    void RegisterUserBlockCodes();
    void RebuildUserBlockMenu() override;
    afx_msg void OnDynamicQuoteMenu(UINT nId);  // 34200-34899: a quote-menu or user-block entry
    void ReleaseMenusAndNews();     // shut-down: news counter and store, menus, block ids
    afx_msg void OnExternalProgram(UINT nID);
    // Help, web, update and feedback commands (MainFrameDownloads.cpp).
    afx_msg void OnHelpCommand(UINT nID);
    // A configured web page: in the desktop's browser, else fetched for the program's own viewer.
    void OpenConfiguredLink(const char* pszKey);
    afx_msg LRESULT OnWebPageFetched(WPARAM wParam, LPARAM lParam);
    void ForgetWebPageFetch();  // the frame goes: its fetching thread posts nothing more
    struct WebPageFetch;
    std::shared_ptr<WebPageFetch> m_pWebPageFetch;  // the latest; shared with its fetching thread
    // Command 32919: an account-group import list made into its group file (MainFrameAccountGroup.cpp).
    void ImportAccountGroup();
    afx_msg void OnFeedback();
    // The after-hours download (AfterHoursDownload.cpp).
    afx_msg void OnAfterHoursDownload();  // 32897
    afx_msg LRESULT OnAfterHoursDone(WPARAM wParam, LPARAM lParam);
    void WritePackageFile(const BYTE* pReply, int nLength);
    CString m_strPhTempDir;  // "phtemp" of the program folder, with its '\'
    afx_msg void OnNewsCategoryChoice();

    // Member objects, in the order of their construction.
    CCodeLookupPopup m_CodeLookup;
    CTradeBar m_TradeBar;
    CCodeLookupPopup* CodeLookup() override { return &m_CodeLookup; }
    HWND FrameWindow() const override { return m_hWnd; }
    ITradeBarHooks* TradeBar() override { return &m_TradeBar; }
    bool InfoViewShown() const override;
    void ShowDrawToolSettings() override;
    CInfoStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CToolBar m_wndDrawToolBar;
    CPageTabBar m_wndTabBar;
    CDialogBar m_wndQuickOrderBar;

    CString m_strColorFile;
    BYTE m_bUpdatePending { 0 };
    BYTE m_bTabBarOn { 0 };
    BYTE m_nKsxdBar { 0 };
    BYTE m_nKsxdBarAtStart { 0 };
    std::unique_ptr<CWnd> m_pPanels[FRAME_PANEL_COUNT];  // open floating panels, by id - 0x800
    CAlertListDlg* m_pAlertList { nullptr };
    BYTE m_bCloseConfirmed { 0 };
    CDocument* m_pPageDoc { nullptr };
    int m_nCarePaneMenuRow { -1 };
    std::unique_ptr<CWnd> m_pUpdateDlg;  // the update download's progress window
    BYTE m_bTabsChanged { 0 };
    int m_nTabMenuIndex { -1 };
    BYTE m_bTabsReload { 0 };
    BYTE m_bPrintPreview { 0 };
    BYTE m_bRelayout { 0 };  // the views re-lay out after a spacing change
    time_t m_tTradeCloseWait { 0 };  // 0, or the time from which the frame timer re-posts WM_CLOSE
    BYTE m_bGatewaysClosed { 0 };
    bool m_bAskingExit { false };          // the exit question is open
    bool m_bCloseWaitsForBoxes { false };  // a close asked while a box was open comes after it
    int m_nCodeLookupWidth { 0 };
    int m_nCodeLookupHeight { 0 };
    std::unique_ptr<CMenu> m_NewsMenu;  // "财经信息" and its submenus
    std::vector<std::unique_ptr<CMenu>> m_NewsSubMenus;

    // The station link's state on the frame.
    VMHANDLE m_hLink { nullptr };
    CString m_strUser;
    CString m_strPassword;
    CWnd* m_pFileTransfer { nullptr };
    int m_nReconnect { 1 };  // 1: no automatic connection until start-up is through
    BYTE m_bLoggedIn { 0 };

    // What the initial data ask of the frame.
    void PostFrameCommand(UINT code) override;
    void RefreshCarePanes(bool stocks) override;
    void RequestCareQuotes(BYTE mode) override;
    void AddMenuRowsToLookupList() override;
    int DeleteLookupRows(UINT low, UINT high) override;
    bool AppendLookupRows(LookupRows&& rows) override;
    void RewriteLookupRow(const LookupRow& row) override;
    bool AppendInstrumentRows(InstrumentRowKeys&& keys) override;
    void RefreshInstrumentRow(UINT key) override;
    void SelectFirstLookupRow() override;
    void ResetLookupScrollBars() override;
    void FatalStop(const char* message) override;

    // ---- The station link (MainFrameLink.cpp) and what arrives on it (MainFrameDispatch.cpp).
    CConnectProgressDlg* m_pConnectDlg { nullptr };
    CConnectProgressDlg* m_pSpareConnectDlg { nullptr };  // the last one, hidden for the next
    std::unique_ptr<BYTE[]> m_pHeldRequest;  // sent after the next login instead of the initial data
    int m_nHeldRequestLen { 0 };
    time_t m_tInitRequested { 0 };           // 0: no initial-data reply awaited
    BYTE m_bInitFromCache { 0 };
    CInitDataQueue m_InitData;               // replies of the initial data built off the link's step
    CRichTextViewer* m_pStationMsgViewer { nullptr };

    void OnConnect();     // command 32771, also frame command 0
    void Connect();
    void OnDisconnect();  // command 32772
    // Stamp the pane id and requester id into the header and send; dropped without a link or
    // while a file transfer runs.
    void SendRequest(void* pRequest, int nLength, CBasePageView* pView) override;
    const void* SendRequestFor(void* pRequest, int nLength, DWORD nRequester) override;
    void SendRaw(const void* pData, int nLength);
    void SendPaneReset();
    BOOL IsLiveView(const CObject* pView);
    void SetPrintPreviewMode(BYTE bOn) override;
    void RecalcSplitTree() override;
    int GetPaneId(CVmSplitWnd* pSplitWnd) override;
    void PostToTradeBar(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg LRESULT OnLinkMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnInitDataBuilt(WPARAM wParam, LPARAM lParam);
    // Link steps of the one-second frame timer: alive sign, initial-data time-out, views' tick.
    void OnLinkTimer();

    // ---- Pages (MainFramePages.cpp): switching, the page history and the layout's root.
    PageDescriptor m_PendingPage { 1, 0, 0, 0, {{0, {}}, -1, 0}, -1 };  // what the next switch opens
    BYTE m_bGoingBack { 0 };
    std::unique_ptr<CVmSplitWnd> m_pRootSplitter;
    CView* m_pPlaceholderView { nullptr };  // stands in the pane of a maximised view

    // Shows the page (null: m_PendingPage) in the active view's pane; 1 when shown. May
    // normalise the descriptor's page id and sub id.
    int SwitchPage(PageDescriptor* pd = nullptr);
    // The view replaced in its pane by one of the context's class, after its page went into
    // the pane's history (unless going back); null when the new view cannot be made.
    CView* ReplaceView(CView* pOld, CCreateContext* pContext);
    CBasePageView* ReplaceByBlankPage(CBasePageView* pFailed);
    int GoBack();
    void BroadcastToViews(const char* pszFormula) override;
    // Every page view of the document, wherever it stands in the list; a view that goes while
    // an earlier one is called is passed over.
    void ForEachPageView(const std::function<void(CBasePageView*)>& fn);
    void RefreshAllViews();
    void OpenIndexPage(int nPageId);
    afx_msg void OnIndexShortcut(UINT nID);
    afx_msg void OnBigOrderDetail();
    afx_msg void SelectSpreadContract(UINT nID);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // ---- The keyboard (MainFrameKeys.cpp) and the keyboard wizard (MainFrameLookup.cpp).
    int m_nTypedCodeLength { 0 };
    char m_TypedCode[10] {};  // at most 9 characters, or the 7 bytes of the chosen key
    void SetTypedCode(const char* pszText) override;
    int TypedCodeLength() const override { return m_nTypedCodeLength; }
    void ClearTypedCode();              // also the wizard's choice, and hides the popup
    void ShowCodeLookup(int nMode);     // 5 above the status bar's right end, 0 hidden
    void TypeIntoCodeLookup(UINT nChar);  // shows the wizard and types the character into its line
    // A key that comes this way while the wizard's line has the keyboard goes on to it; false
    // when the line does not have it.
    bool PassKeyToCodeLookup(UINT message, UINT nKey);
    void RegisterFormulaCodes();
    PageDescriptor* GetActivePageDescriptor(CBasePageView** ppView = nullptr);
    // Each answers 1 when m_PendingPage holds the page to switch to.
    int PrepareInstrumentPage();        // Enter, and the care panes' double click
    int StepCarriedList(int nStep);     // PageUp -1, PageDown +1
    int NextIndexPage();                // End
    int PrevIndexPage();                // Home
    int OpenDealTable();                // F1
    int OpenPriceTable();               // F2
    int ToggleChartPage();              // F5
    int SwapIndexMarket();              // F7
    afx_msg void OnCodeListChoice();    // 33199
    afx_msg void OnNextIndexPage();     // 35004
    afx_msg LRESULT OnSwitchRelatedPage(WPARAM wParam, LPARAM lParam);

    // ---- Screen files (MainFrameScreens.cpp): the layout saved and loaded.
    int SaveScreen(const char* pszPath);
    int LoadScreen(const char* pszPath);
    afx_msg void OnSaveScreen();        // 33161
    afx_msg void OnOpenScreen();        // 33162
    afx_msg void OnPreparedScreen(UINT nID);  // 35328-35332

    // ---- Quote pushes and the care panes (MainFrameQuotes.cpp).
    // One push 0x0500: merged into the quote arrays, then the care panes, the page views, the
    // price alerts and the trade bar hear of it.
    void OnQuotesPush(const VMNotifyData* pRecord);
    void RepaintCarePanes();
    // Request 0x340 for the care panes of paneBits only (the watch list changed them).
    void RequestChangedCarePanes(BYTE paneBits);
    // To every view of the page document in order, up to the first that is not a page view.
    void SendToAllViews(UINT message, WPARAM wParam, LPARAM lParam);
    void CheckPriceAlerts();

    // ---- Price alerts (MainFrameAlerts.cpp): the switch, the settings panel, the list.
    afx_msg void OnPriceAlertSwitch();    // 35323
    afx_msg void OnUpdatePriceAlertSwitch(CCmdUI* pCmdUI);
    afx_msg void OnPriceAlertSettings();  // 35324
    afx_msg void OnPriceAlertList();      // 35325

    // ---- Frame commands (MainFrameCommands.cpp): the actions posted as WM_FRAME_COMMAND, the
    // floating panels' reports and the frame's menu commands beside them.
    void LoadStartScreen();                     // 1
    void ShowTradeBar(LPARAM lParam);           // 120
    void OpenCarePaneInstrument(int nPane);     // 200
    void ShowCarePaneMenu(int nPane);           // 201
    void OnUpdateDownloaded();                  // 260
    void OnUpdateDownloadFailed();              // 261
    void RebuildBlockPages(DWORD key);          // 273
    void OnPanelReport(UINT code, bool bConfirmed);
    void TakeWatchList(const CWatchListDlg& panel);  // 0x1802: the panel's slots into the care panes
    afx_msg void OnToggleDrawToolBar();         // 33201
    afx_msg void OnUpdateDrawToolBar(CCmdUI* pCmdUI);
    afx_msg void OnHiddenNotice();              // 35304
    afx_msg void OnBigOrderLevel(UINT nID);     // 35310-35315
    afx_msg void OnUpdateBigOrderLevel(CCmdUI* pCmdUI);
    afx_msg void OnCompositeFieldSettings();    // 35319
    afx_msg void OnSpreadAnalysis();            // 32997
    afx_msg void OnFormulaManager();            // 33185
    afx_msg void OnFormulaPassword();           // 35320
    afx_msg void OnUpdateOddEvenRows(CCmdUI* pCmdUI);  // 33138
    afx_msg void OnUpdateGridRaster(CCmdUI* pCmdUI);   // 33134-33137

    // ---- Window commands, pane maximising and the small dialogs (MainFrameWindow.cpp).
    BYTE m_nSizeType { 0 };     // the last WM_SIZE type: 0 restored, 1 minimised, 2 maximised
    BYTE m_bItem32778On { 1 };
    BYTE m_bCodeOn { 1 };       // 32911 "CODE"
    void MaximizePane();        // 33158 (F11) with no pane maximised
    void RestorePane();         // 33158 while one is
    void OpenWatchListDialog(int nSlot);
    afx_msg void OnFrameSize(UINT nID);                // 61186, 61187, 61202
    afx_msg void OnUpdateFrameSize(CCmdUI* pCmdUI);    // 61184-61187, 61202
    afx_msg void OnNoAction();                         // 61184, 61185, 32861, 32778
    afx_msg void OnUpdateItem32778(CCmdUI* pCmdUI);
    afx_msg void OnToggleCode();                       // 32911
    afx_msg void OnUpdateCode(CCmdUI* pCmdUI);
    afx_msg void OnTogglePaneMaximized();              // 33158
    afx_msg void OnUpdatePaneMaximized(CCmdUI* pCmdUI);
    afx_msg void OnCommSettings();                     // 32799
    afx_msg void OnAbout();                            // 35409
    afx_msg void OnCareSettings();                     // 35005
    afx_msg LRESULT OnPlayBeep(WPARAM wParam, LPARAM lParam);
    void OnSize(UINT nType, int cx, int cy) override;
    // ---- Settings commands (MainFrameSettings.cpp) and the page tabs (MainFrameBars.cpp):
    // each setting is written at once to the file that holds it.
    void ApplyStyleToViews();
    void ApplyColorFile(const char* pszPath);
    CString ChooseColorFile(BOOL bOpen, const char* pszTitle);
    afx_msg void OnSetupToggle(UINT nID);        // 32974, 33140, 32975
    afx_msg void OnUpdateSetupToggle(CCmdUI* pCmdUI);
    afx_msg void OnSpacing();                    // 33128
    afx_msg void OnMaxQuoteRows();               // 35406
    afx_msg void OnGridRaster(UINT nID);         // 33134-33137
    afx_msg void OnOddEvenRows();                // 33138
    afx_msg void OnColorStyle();                 // 33129
    afx_msg void OnSaveColorFile();              // 33132
    afx_msg void OnLoadColorFile();              // 33133
    afx_msg void OnNamedColorStyle(UINT nID);    // 34900 + i
    afx_msg void OnChooseStartScreen();          // 33131
    afx_msg void OnBlockEditor(UINT nID);        // 32957 user, 33130 manager
    afx_msg void OnNewEmptyBlock();              // 34932
    afx_msg void OnProxySettings();              // 32973
    afx_msg void OnFlashOrderMode(UINT nID);     // 33179-33181
    afx_msg void OnUpdateFlashOrderMode(CCmdUI* pCmdUI);
    afx_msg void OnTradeSettings();              // 33182
    afx_msg void OnRightPanelMode(UINT nID);     // 33150-33152
    afx_msg void OnUpdateRightPanelMode(CCmdUI* pCmdUI);
    afx_msg void OnSse50Index();                 // 33154
    afx_msg void OnToggleTabBar();               // 33146
    afx_msg void OnUpdateTabBar(CCmdUI* pCmdUI);
    afx_msg void OnStyleChoice();                // 35305
    afx_msg void OnTabClick(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnTabRightClick(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnTabInsert();                  // 33007
    afx_msg void OnTabAppend();                  // 33142
    afx_msg void OnTabDelete();                  // 33143
    afx_msg void OnTabEdit();                    // 33144
    afx_msg void OnHotKeySettings();             // 34949

    // ---- Trading (MainFrameTrading.cpp): the trade bar's window and the trade code's notices.
    BOOL CreateTradeBar();  // docked at the bottom, hidden; FALSE when it cannot be made
    afx_msg LRESULT OnFrameNotice(WPARAM wParam, LPARAM lParam);
    void GiveFocusBackAfterNotice(HWND hWnd);
    // A notice box of the trade code, shown at once or, while a box is open, after it closes;
    // the same notice on screen or waiting already is not taken again.
    struct WaitingNotice {
        CString strText, strCaption;
        UINT nType { MB_OK };
        HWND hWnd { nullptr };  // the window that gets the focus back
    };
    void TakeNotice(WaitingNotice notice);
    void ShowFirstNotice();
    std::vector<WaitingNotice> m_WaitingNotices;
    // The quick order bar, the trading toggles, the order programs and the trade login.
    afx_msg void OnQuickOrderButton(UINT nID);                              // 1007-1012
    afx_msg void OnQuickOrderSpin(UINT nID, NMHDR* pNotify, LRESULT* pResult);  // 1370-1378
    afx_msg void OnQuickOrderStepLabel(UINT nID);                           // 1260-1262
    void StepQuickOrderLots(int nSpinner, int nDelta);
    afx_msg void OnToggleQuickOrderBar();                                   // 35337
    afx_msg void OnUpdateToggleQuickOrderBar(CCmdUI* pCmdUI);
    afx_msg void OnToggleOneKeyMode();                                      // 35362
    afx_msg void OnUpdateToggleOneKeyMode(CCmdUI* pCmdUI);
    afx_msg void OnTradeToggle(UINT nID);                                   // 35389, 35336, 35408
    afx_msg void OnUpdateTradeToggle(CCmdUI* pCmdUI);
    afx_msg void OnOrderProgramSettings();                                  // 35338
    // The trade menu's program items after the list changed; false when nothing changed.
    bool UpdateOrderProgramMenu(const CStringArray& oldNames, const CStringArray& oldPaths);
    CMenu* TradeMenu();
    afx_msg void OnTradeLogin();                                            // 35339
    void OpenOrderKeyPage(LPARAM nKey);                                     // notice 32
    void OpenProductPage();                                                 // notice 40
    afx_msg void OnUpdateInfoFontSize(CCmdUI* pCmdUI);                      // 35353-35358
    afx_msg void OnCustomPeriod();                                          // 35360
    afx_msg void OnShowInfoText();                                          // 1400

    // Replies of subsystems that keep their own handlers.
    void OnCompanyInfoReply(const BYTE* pReply, int nLength);
    // F10 (MainFrameCompany.cpp): the local company file of a stock shown, and an update asked
    // for; 0 for other instruments. A reply is taken only for a request still open, under the
    // key that request named.
    int ShowCompanyInfo(const InstrumentKey& key, CBasePageView* pView) override;
    struct CompanyRequest {
        DWORD requester;
        InstrumentKey key;
    };
    std::vector<CompanyRequest> m_CompanyRequests;
    void OnFileTransferData(const VMNotifyData* pRecord);
    void StartUpdateDownload();
    void InstallUpdate();  // a verified updater is started and the program ends for it

    // ---- News (MainFrameNews.cpp): the title store, its replies and text requests, the news
    // categories and their commands.
    std::unique_ptr<CInfoViewDlg> m_pInfoView;  // g_pInfoView
    // The newest pushed title: when it came, its text and serial, how many came, the flash.
    DWORD m_tLatestNews { 0 };
    char m_szLatestNews[82] {};
    int32_t m_nNewNewsCount { 0 };
    DWORD m_nLatestNewsSerial { 0 };
    BYTE m_nNewsFlash { 0 };

    void InitNews();
    void LoadNewsTitles();
    void OnNewsTitlesReply(const VMNotifyData* pRecord);
    void OnNewsTextReply(const VMNotifyData* pRecord);
    void RequestNewsText(DWORD nSerial, CBasePageView* pView) override;
    void NotifyNewsTitlesDropped(NewsTitleRecord* pStore, int n);
    // The catch-up request after a login (frame command 110).
    void SendNewsCatchUp();
    // The page title of a news category: its item, or its submenu's caption, "-" and its item.
    CString GetNewsCategoryTitle(WORD nCategory) override;
    afx_msg void OnNewsCategory(UINT nID);  // 33999 .. 33999 + categories
    afx_msg void OnNewsSupplement();        // 33003
    afx_msg void OnNewsFontSize(UINT nID);  // 35353 .. 35358

protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnClose() override;  // MainFrameClose.cpp
    void OnDestroy() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    afx_msg LRESULT OnFrameCommand(WPARAM wParam, LPARAM lParam);
    afx_msg void OnUpdatePaneEnabled(CCmdUI* pCmdUI);
    afx_msg void OnUpdateMarketLinkPane(CCmdUI* pCmdUI);
    afx_msg void OnUpdateTradeLinkPane(CCmdUI* pCmdUI);
    afx_msg void OnUpdateConnect(CCmdUI* pCmdUI);
    afx_msg void OnUpdateDisconnect(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    // The close's inner steps (MainFrameClose.cpp).
    BYTE ScreenSaveForbidden();
    void SaveScreenAtExit();
    void DestroyModelessWindows();
    void CreateTipWindow();
    void CreateAlertList();
    void CheckPendingUpdate();
    // The station link's inner steps.
    void ReportConnectFailure();
    void StartReconnect();
    void DestroyConnectDlg();  // put away hidden for the next
    CConnectProgressDlg* MakeConnectDlg(VMHANDLE hConnection);
    void SendInitRequest(WORD wType, DWORD nStamp);
    BOOL NeedFullStockInit() const;
    void OnLinkLoggedIn(const VMNotifyLoggedIn* pRecord);
    void OnLinkData(const VMNotifyData* pRecord, LPARAM lParam);
    void OnLinkReply(const VMNotifyData* pRecord, LPARAM lParam, CInitDataBuild* pBuild);
    enum class ReplyKind { kCompanyInfo, kInfoPage, kNewsTitles, kNewsText, kQuotePush, kStationMessage, kFileTransfer, kData, kDropped };
    static ReplyKind KindOfReply(WORD wType);
    void OnStationMessage(const BYTE* pReply, int nLength);
    void OnEnterKey();
    int StepIndexPage(int nStep);
    int OpenTradeTable(bool bDeals);
    void ForEachNewsPage(const std::function<void(CNewsPageView*)>& fn);  // the news pages among them
    // The news popup leaves the menu bar while a dialog borrows it.
    void LendNewsMenu();
    void TakeBackNewsMenu();
};

// A quick order button's side (0 buy, 1 sell; -1 not a button) and offset (0 open, 1 close,
// 2 close today).
struct QuickOrderButton {
    int nSide;
    BYTE nOffset;
};
QuickOrderButton QuickOrderButtonOf(int nButton);
// A lots field's number stepped: the up arrow (negative delta) adds, the down arrow takes off;
// never below 0.
int StepLotsValue(int nValue, int nStep, int nDelta);
// The page texts of the code lookup's notices: code 32 for a contract and its order key ('['
// calls, '\\' bare, others puts; empty when the contract has none), code 40 for the typed text
// and the matched code.
CString OrderKeyPageText(const FuturesContractRecord& contract, LPARAM nKey);
CString ProductPageText(const char* pszTyped, const char* pszMatched);
// The order program list dialog as 35338 runs it, on the frame's name and path arrays.
typedef void (*OrderProgramListRunner)(CWnd* pParent, CStringArray& names, CStringArray& paths);
extern OrderProgramListRunner g_pfnRunOrderProgramList;

// The frame behind g_pMainFrame (framework/FrameServices.h), for the shell's own use; null
// while there is none.
inline CMainFrame* GetMainFrame() { return dynamic_cast<CMainFrame*>(g_pMainFrame); }
extern BYTE g_PaneMaximized;      // one page pane fills the layout
extern CVmSplitWnd* g_MaximizedLeaf;  // the leaf of the maximised view
extern CVmSplitWnd* g_ParkedTree;     // the layout, hidden in the frame meanwhile
// The system beep of WM_PLAY_BEEP (frequency in Hz, duration in ms); tests replace it.
extern BOOL (*g_pfnPlayBeep)(DWORD dwFreq, DWORD dwDuration);
// Opens an http or https address in the desktop's browser (either way of asking); other
// addresses are refused. Answers 0.
int OpenInBrowser(const char* pszAddress, BOOL bUseBrowser);
extern BYTE g_DrawToolBarShown;
// The group summary window of the trade lists: made once, emptied on later use, kept to the end.
extern CTradeListDlg* g_GroupSummaryDlg;

// The background update download's state; the close asks a running download to stop.
enum { UPDATE_IDLE = 0, UPDATE_STARTING = 1, UPDATE_DOWNLOADING = 2, UPDATE_STOP_REQUESTED = 4 };
extern std::atomic<BYTE> g_UpdateState;  // the worker and the GUI thread share it


// The login dialog as the connect command runs it: IDOK with the user, the password and
// whether the station list was changed from it; anything else is a cancel. Tests replace it.
struct LoginDialogResult {
    CString strUser;
    CString strPassword;
    BOOL bSettingsChanged { FALSE };
};
typedef int (*LoginDialogRunner)(CWnd* pParent, const char* pszUser, const char* pszPassword, LoginDialogResult& out);
extern LoginDialogRunner g_pfnRunLoginDialog;
