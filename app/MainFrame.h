#pragma once
// The main window and owner of the shared state: its bars, the trade bar, the station link and
// the start-up of everything the pages rely on.
#include <memory>
#include <vector>

#include "app/CodeLookupPopup.h"
#include "app/InitData.h"
#include "app/PageDescriptor.h"
#include "app/PageTabBar.h"
#include "app/StatusBar.h"
#include "app/VmSplitWnd.h"
#include "framework/PageHost.h"
#include "link/VmTcp.h"
#include "platform/core/Clock.h"
#include "platform/afx/DialogBar.h"
#include "platform/afx/FrameWnd.h"
#include "platform/wm/Menu.h"
#include "platform/afx/ToolBar.h"
#include "trading/TradeBar.h"

class CAlertListDlg;
class CBasePageView;
class CConnectProgressDlg;
class CDocument;
class CRichTextViewer;

enum {
    FRAME_TIMER_ID = 737,
    FRAME_PANEL_COUNT = 5,  // floating panels 0x800..0x804
    FRAME_RECONNECT_TIMER_ID = 738,  // the short wait before an automatic reconnect
};

class CMainFrame : public CFrameWnd, public CInitDataHost, public CPageHost {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    // Start-up steps of the frame's other duties.
    int CreateBars();        // the page tab bar and the quick-order bar; 0 on failure
    void ShowTabBar();
    void LoadTabs();
    void ChooseStyle(BYTE atStart);
    int CreateCodeLookup();  // the keyboard wizard's popup; 0 on failure
    void InitNews();

    // The dynamic menus' duties of the frame (MainFrameMenus.cpp).
    void RegisterMenuCodes();       // hot-key blocks and quick codes into the keyboard wizard
    void RegisterUserBlockCodes();
    void RebuildUserBlockMenu();    // after the block editor changed the user blocks
    void ReleaseMenusAndNews();     // shut-down: news counter and store, menus, block ids
    afx_msg void OnExternalProgram(UINT nID);
    afx_msg void OnNewsCategoryChoice();

    // Member objects, in the order of their construction.
    CCodeLookupPopup m_CodeLookup;
    CTradeBar m_TradeBar;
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
    CWnd* m_pPanels[FRAME_PANEL_COUNT] {};
    CAlertListDlg* m_pAlertList { nullptr };
    BYTE m_bCloseConfirmed { 0 };
    CDocument* m_pPageDoc { nullptr };
    int m_nCarePaneMenuRow { -1 };
    CWnd* m_pUpdateDlg { nullptr };
    BYTE m_bTabsChanged { 0 };
    int m_nTabMenuIndex { -1 };
    BYTE m_bTabsReload { 0 };
    BYTE m_bPrintPreview { 0 };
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
    bool AppendLookupRows(const std::vector<LookupRow>& rows) override;
    void RewriteLookupRow(const LookupRow& row) override;
    void SelectFirstLookupRow() override;
    void ResetLookupScrollBars() override;
    void FatalStop(const char* message) override;

    // ---- The station link (MainFrameLink.cpp) and what arrives on it (MainFrameDispatch.cpp).
    CConnectProgressDlg* m_pConnectDlg { nullptr };
    std::unique_ptr<BYTE[]> m_pHeldRequest;  // sent after the next login instead of the initial data
    int m_nHeldRequestLen { 0 };
    time_t m_tInitRequested { 0 };           // 0: no initial-data reply awaited
    BYTE m_bInitFromCache { 0 };
    CRichTextViewer* m_pStationMsgViewer { nullptr };
    // The code lookup list's rows, kept here until the popup has its grid.
    std::vector<LookupRow> m_LookupRows;
    int m_nLookupSelectedRow { -1 };

    void OnConnect();     // command 32771, also frame command 0
    void Connect();
    void OnDisconnect();  // command 32772
    // Stamp the pane id and requester id into the header and send; dropped without a link or
    // while a file transfer runs.
    void SendRequest(void* pRequest, int nLength, CBasePageView* pView) override;
    const void* SendRequestFor(void* pRequest, int nLength, DWORD nRequester);
    void SendRaw(const void* pData, int nLength);
    void SendPaneReset();
    BOOL IsLiveView(const CObject* pView);
    void SetPrintPreviewMode(BYTE bOn) override;
    void RecalcSplitTree() override;
    int GetPaneId(CVmSplitWnd* pSplitWnd) override;
    void PostToTradeBar(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg LRESULT OnLinkMessage(WPARAM wParam, LPARAM lParam);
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
    void BroadcastToViews(const char* pszFormula);
    void RefreshAllViews();
    void OpenIndexPage(int nPageId);
    afx_msg void OnIndexShortcut(UINT nID);
    afx_msg void OnBigOrderDetail();
    afx_msg void SelectSpreadContract(UINT nID);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // ---- Screen files (MainFrameScreens.cpp): the layout saved and loaded.
    int SaveScreen(const char* pszPath);
    int LoadScreen(const char* pszPath);
    afx_msg void OnSaveScreen();        // 33161
    afx_msg void OnOpenScreen();        // 33162
    afx_msg void OnPreparedScreen(UINT nID);  // 35328-35332

    // Replies of subsystems that keep their own handlers.
    void OnCompanyInfoReply(const BYTE* pReply, int nLength);
    void OnNewsTitlesReply(const VMNotifyData* pRecord);
    void OnNewsTextReply(const VMNotifyData* pRecord);
    void OnCareQuotesReply(const VMNotifyData* pRecord);
    void OnFileTransferData(const VMNotifyData* pRecord);
    void StartUpdateDownload();

protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    afx_msg LRESULT OnFrameCommand(WPARAM wParam, LPARAM lParam);
    afx_msg void OnUpdatePaneEnabled(CCmdUI* pCmdUI);
    afx_msg void OnUpdateMarketLinkPane(CCmdUI* pCmdUI);
    afx_msg void OnUpdateTradeLinkPane(CCmdUI* pCmdUI);
    afx_msg void OnUpdateConnect(CCmdUI* pCmdUI);
    afx_msg void OnUpdateDisconnect(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    void CreateTipWindow();
    void CreateAlertList();
    void CheckPendingUpdate();
    // The station link's inner steps.
    void ReportConnectFailure();
    void StartReconnect();
    void DestroyConnectDlg();
    void SendInitRequest(WORD wType, DWORD nStamp);
    BOOL NeedFullStockInit() const;
    void OnLinkLoggedIn(const VMNotifyLoggedIn* pRecord);
    void OnLinkData(const VMNotifyData* pRecord, LPARAM lParam);
    void OnStationMessage(const BYTE* pReply, int nLength);
};

extern CMainFrame* g_pMainFrame;
extern int g_FrameNonClientWidth;
extern int g_SelectedCodeId;      // the keyboard wizard's last choice, -1 none
extern int g_CurInstrumentKind;   // how g_pCurInstrument was chosen, 0 none
extern BYTE g_PaneMaximized;      // one page pane fills the layout
// Cursors and icons the page views draw with.
extern HCURSOR g_hCursorSizeAll, g_hCursor136, g_hCursor282, g_hCursor287;
extern HICON g_hIcon293;
extern HICON g_hChartIcons[8];    // 286, 287, 292, 293, 297, 298, 342, 343

// The station link.
constexpr int32_t CLIENT_VERSION = 462;
extern time_t g_LastSendTime;          // last request sent or frame received
extern int g_CurStationIndex;          // the station chosen in the login dialog (LoginDialog.cpp)
extern CTime g_CurTime;                // refreshed by the frame timer
extern time_t g_CurTimeT;
extern WORD g_StationFlags;            // from the login reply
extern int16_t g_ServerId;
extern int32_t g_StationNewestVersion;
extern int32_t g_StationMinVersion;

// The login dialog as the connect command runs it: IDOK with the user, the password and
// whether the station list was changed from it; anything else is a cancel. Tests replace it.
struct LoginDialogResult {
    CString strUser;
    CString strPassword;
    BOOL bSettingsChanged { FALSE };
};
typedef int (*LoginDialogRunner)(CWnd* pParent, const char* pszUser, const char* pszPassword, LoginDialogResult& out);
extern LoginDialogRunner g_pfnRunLoginDialog;
