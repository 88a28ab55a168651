#pragma once
// The main window and owner of the shared state: its bars, the trade bar, the station link and
// the start-up of everything the pages rely on.
#include <memory>
#include <vector>

#include "app/CodeLookupPopup.h"
#include "app/InitData.h"
#include "app/PageTabBar.h"
#include "app/StatusBar.h"
#include "platform/DialogBar.h"
#include "platform/FrameWnd.h"
#include "platform/Menu.h"
#include "platform/ToolBar.h"
#include "trading/TradeBar.h"

class CAlertListDlg;
class CDocument;

enum {
    FRAME_TIMER_ID = 737,
    FRAME_PANEL_COUNT = 5,  // floating panels 0x800..0x804
};

class CMainFrame : public CFrameWnd, public CInitDataHost {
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
    void* m_hLink { nullptr };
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

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    afx_msg LRESULT OnFrameCommand(WPARAM wParam, LPARAM lParam);
    afx_msg void OnUpdatePaneEnabled(CCmdUI* pCmdUI);
    afx_msg void OnUpdateMarketLinkPane(CCmdUI* pCmdUI);
    afx_msg void OnUpdateTradeLinkPane(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    void CreateTipWindow();
    void CreateAlertList();
    void CheckPendingUpdate();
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
