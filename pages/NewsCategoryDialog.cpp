/*
 * Lets the user pick a news category by hanging a popup owned by the frame into the dialog's own
 * menu. A picked command is only remembered and shown by name; OK turns it into g_NewsCareType.
 * Destruction detaches the popup again.
 */
#include "pages/NewsCategoryDialog.h"

#include "pages/News.h"
#include "platform/wm/Menu.h"

namespace {
constexpr int IDC_CATEGORY_NAME = 1185;
constexpr UINT FIRST_CATEGORY_ID = 34000;
constexpr UINT LAST_CATEGORY_ID = 34099;
}  // namespace

CNewsCategoryDialog::CNewsCategoryDialog(HMENU hNewsMenu, CWnd* pParent) : CDialog(312, pParent), m_hNewsMenu(hNewsMenu) {}

BOOL CNewsCategoryDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    if (CMenu* pMenu = GetMenu()) {
        pMenu->InsertMenu(0, MF_BYPOSITION | MF_POPUP, (UINT_PTR)m_hNewsMenu, "财经信息分类菜单");
        DrawMenuBar();
    }
    CMenu* pNews = CMenu::FromHandle(m_hNewsMenu);
    if (pNews) {
        pNews->EnableMenuItem(NEWS_ALL_CATEGORIES_ID, MF_BYCOMMAND | MF_GRAYED);
        pNews->EnableMenuItem(NEWS_SUPPLEMENT_ID, MF_BYCOMMAND | MF_GRAYED);
    }
    // Category 0 is counted too: with 10 type entries the count is 11 and the selectable numbers
    // run from 1 to 10.
    m_nCategoryCount = g_NewsCategoryTypes.GetSize() + 1;
    m_nChosenId = 0;
    if (g_NewsCareType >= 1 && g_NewsCareType <= m_nCategoryCount - 1) ShowCategoryName(NEWS_ALL_CATEGORIES_ID + g_NewsCareType);
    return TRUE;
}

BOOL CNewsCategoryDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT id = LOWORD(wParam);
    // A zero lParam marks a menu command; control notifications carry their window handle there
    // and go to the base.
    if (lParam == 0 && id >= FIRST_CATEGORY_ID && id <= LAST_CATEGORY_ID) {
        m_nChosenId = id;
        ShowCategoryName(id);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CNewsCategoryDialog::OnOK() {
    // With a count of 11, command 34010 gives 10 and is stored, while 34011 gives 11 and leaves
    // the old interest in place, as does closing without a choice.
    if (m_nChosenId != 0 && (int)(m_nChosenId - NEWS_ALL_CATEGORIES_ID) < m_nCategoryCount)
        g_NewsCareType = (int)(m_nChosenId - NEWS_ALL_CATEGORIES_ID);
    CDialog::OnOK();
}

void CNewsCategoryDialog::ShowCategoryName(UINT commandId) {
    CString name;
    if (CMenu* pNews = CMenu::FromHandle(m_hNewsMenu)) pNews->GetMenuString(commandId, name, MF_BYCOMMAND);
    SetDlgItemText(IDC_CATEGORY_NAME, name);
}

// However the dialog ends, the popup goes back to the frame whole: the dialog's menu must not
// destroy it, and its entries are the frame's commands again.
void CNewsCategoryDialog::OnDestroy() {
    CMenu* pMenu = GetMenu();
    // RemoveMenu detaches a popup without destroying it. The handle comparison makes sure that the
    // entry at position 0 really is the borrowed one.
    if (pMenu && pMenu->GetMenuItemCount() > 0 && pMenu->GetSubMenu(0) && pMenu->GetSubMenu(0)->GetSafeHmenu() == m_hNewsMenu)
        pMenu->RemoveMenu(0, MF_BYPOSITION);
    if (CMenu* pNews = CMenu::FromHandle(m_hNewsMenu)) {
        pNews->EnableMenuItem(NEWS_ALL_CATEGORIES_ID, MF_BYCOMMAND | MF_ENABLED);
        pNews->EnableMenuItem(NEWS_SUPPLEMENT_ID, MF_BYCOMMAND | MF_ENABLED);
    }
    CDialog::OnDestroy();
}
