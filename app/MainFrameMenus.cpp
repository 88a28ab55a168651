// The frame's side of the dynamic menus: the keyboard-wizard rows of the menu entries, the
// rebuilt user-block menu, the external order programs, the news-category choice and the
// release of it all at shut-down.
#include "app/AppPaths.h"
#include "app/DynamicMenus.h"
#include "app/FrameSettings.h"
#include "app/IniFile.h"
#include "app/MainFrame.h"
#include "framework/BasePageView.h"
#include "pages/News.h"
#include "pages/NewsCategoryDialog.h"
#include "platform/afx/Document.h"

void CMainFrame::AddMenuRowsToLookupList() {
    RegisterMenuCodes();
    RegisterUserBlockCodes();
    RegisterFormulaCodes();
}

void CMainFrame::RegisterMenuCodes() { AppendLookupRows(MenuCodeRows()); }

void CMainFrame::RegisterUserBlockCodes() { AppendLookupRows(UserBlockCodeRows()); }

void CMainFrame::RebuildUserBlockMenu() {
    for (const LookupRow& row : UserBlockCodeRows()) DeleteLookupRows(row.key, row.key + 1);
    if (!RebuildUserBlockPopup()) return;
    RegisterUserBlockCodes();
}

void CMainFrame::OnExternalProgram(UINT nID) { RunExternalProgram((int)(nID - EXT_PROGRAM_FIRST_ID)); }

// The news popup lives in the dialog's menu while the user picks a category.
void CMainFrame::OnNewsCategoryChoice() {
    if (!m_NewsMenu) return;
    CMenu* pBar = GetMenu();
    HMENU hNews = m_NewsMenu->GetSafeHmenu();
    if (pBar) pBar->RemoveMenu(1, MF_BYPOSITION);
    int careBefore = g_NewsCareType;
    CNewsCategoryDialog dialog(hNews, this);
    dialog.DoModal();
    if (g_NewsCareType != careBefore) {
        CDocument* pDoc = m_pPageDoc ? m_pPageDoc : GetActiveDocument();
        for (POSITION pos = pDoc ? pDoc->GetFirstViewPosition() : nullptr; pos;) {
            CView* pView = pDoc->GetNextView(pos);
            if (!pView || !pView->IsKindOf(RUNTIME_CLASS(CBasePageView))) break;
            static_cast<CBasePageView*>(pView)->Redraw();
        }
        RecalcLayout();
    }
    if (pBar) pBar->InsertMenu(1, MF_BYPOSITION | MF_POPUP, (UINT_PTR)hNews, "财经信息");
    DrawMenuBar();
}

void CMainFrame::ReleaseMenusAndNews() {
    WriteBackNewsTitles();
    CloseNewsTitleStore();

    ReleaseDynamicMenus();
    for (CWordArray* pTypes : g_NewsCategoryTypes) delete pTypes;
    g_NewsCategoryTypes.RemoveAll();

    if (g_NextUserBlockId != g_NextUserBlockIdAtStart) {
        CString value;
        value.Format("%d", g_NextUserBlockId);
        WriteIniString("System", "NewBlkId", value, g_BlkAttrCfgPath);
    }
    CString care;
    care.Format("%d", g_NewsCareType);
    WriteIniString("Setup", "NewsTypeCare", care, g_ClientCfgPath);
}
