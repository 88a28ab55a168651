/*
 * Two dialogs share a base that inserts the frame's news popup into their menu, grays some of its
 * commands and undoes both before closing. Menu picks arrive as command ids, and subtracting
 * ID_ALL_NEWS gives the category number. The first dialog writes that number to g_NewsCareType on
 * OK. The second combines it with a start and end hour, which the caller reads from the members
 * after IDOK.
 */
#include "pages/NewsDialogs.h"

#include "market/NewsTitles.h"
#include "platform/controls/DateTimeCtrl.h"
#include "platform/dialogs/MessageBox.h"

namespace {

constexpr UINT IDD_NEWS_CATEGORY = 312;
constexpr UINT IDD_NEWS_SUPPLEMENT = 235;
constexpr int IDC_START_DATE = 1362, IDC_START_HOUR = 1162, IDC_END_DATE = 1364, IDC_END_HOUR = 1164;

// Packs a date as yymmdd: 5 March 2024 becomes 240305. With a two-digit year, numeric order
// follows time only within one century.
int32_t DayNumber(const CTime& t) { return (t.GetYear() % 100) * 10000 + t.GetMonth() * 100 + t.GetDay(); }

}  // namespace

// Appends the hour as two digits, so 07:00 on 5 March 2024 is 24030507. The largest result,
// 99123123, fits an int32_t.
int32_t HourNumber(const CTime& t) { return DayNumber(t) * 100 + t.GetHour(); }

// ---- The borrowed popup ---------------------------------------------------------------------

CNewsMenuDialog::CNewsMenuDialog(UINT nIDTemplate, HMENU hNewsMenu, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_hNewsMenu(hNewsMenu) {}

BOOL CNewsMenuDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    m_nCategoryCount = (int)g_NewsCategoryTypes.size();
    CMenu* pMenu = GetMenu();
    if (pMenu && m_hNewsMenu) {
        pMenu->InsertMenu(0, MF_BYPOSITION | MF_POPUP, (UINT_PTR)m_hNewsMenu, "财经信息分类菜单");
        m_bMenuLent = true;
        DrawMenuBar();
    }
    return TRUE;
}

// Each grayed id is recorded, because GiveBackMenu enables exactly the ids in this list.
void CNewsMenuDialog::GrayCommand(UINT nID) {
    if (!m_hNewsMenu) return;
    CMenu::FromHandle(m_hNewsMenu)->EnableMenuItem(nID, MF_BYCOMMAND | MF_GRAYED);
    m_Grayed.push_back(nID);
}

// The popup goes back as the frame lent it: what was grayed here is enabled again.
void CNewsMenuDialog::GiveBackMenu() {
    // OK and Cancel both call this before OnDestroy does; clearing the flag makes the later call
    // do nothing.
    if (!m_bMenuLent) return;
    m_bMenuLent = false;
    for (UINT id : m_Grayed) CMenu::FromHandle(m_hNewsMenu)->EnableMenuItem(id, MF_BYCOMMAND | MF_ENABLED);
    m_Grayed.clear();
    CMenu* pMenu = GetMenu();
    if (!pMenu) return;
    // Goes from the last position down, since removing an entry shifts those behind it. RemoveMenu
    // detaches the popup but leaves it alive for the frame.
    for (int i = pMenu->GetMenuItemCount() - 1; i >= 0; --i) {
        CMenu* pSub = pMenu->GetSubMenu(i);
        if (pSub && pSub->GetSafeHmenu() == m_hNewsMenu) pMenu->RemoveMenu(i, MF_BYPOSITION);
    }
}

// However the dialog ends, its menu must not take the frame's popup with it.
void CNewsMenuDialog::OnDestroy() {
    GiveBackMenu();
    CDialog::OnDestroy();
}

void CNewsMenuDialog::OnCancel() {
    GiveBackMenu();
    CDialog::OnCancel();
}

CString CNewsMenuDialog::CategoryText(UINT nID) const {
    CString text;
    if (m_hNewsMenu) CMenu::FromHandle(m_hNewsMenu)->GetMenuString(nID, text, MF_BYCOMMAND);
    return text;
}

// ---- The category of interest ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CNewsCategoryDialog, CNewsMenuDialog)
    ON_COMMAND_RANGE(ID_FIRST_CATEGORY, ID_LAST_CATEGORY, &CNewsCategoryDialog::OnCategory)
END_MESSAGE_MAP()

CNewsCategoryDialog::CNewsCategoryDialog(HMENU hNewsMenu, CWnd* pParent)
    : CNewsMenuDialog(IDD_NEWS_CATEGORY, hNewsMenu, pParent) {}

BOOL CNewsCategoryDialog::OnInitDialog() {
    CNewsMenuDialog::OnInitDialog();
    GrayCommand(ID_ALL_NEWS);
    GrayCommand(ID_SUPPLEMENT);
    m_nChosenId = 0;
    // The count here leaves out category 0, so the last valid number equals the count.
    if (g_NewsCareType >= 1 && g_NewsCareType <= m_nCategoryCount)
        SetDlgItemText(IDC_CATEGORY_NAME, CategoryText(ID_ALL_NEWS + (UINT)g_NewsCareType));
    return TRUE;
}

void CNewsCategoryDialog::OnCategory(UINT nID) {
    m_nChosenId = nID;
    SetDlgItemText(IDC_CATEGORY_NAME, CategoryText(nID));
}

// Every category can be the one of interest, the last one too.
void CNewsCategoryDialog::OnOK() {
    // With 10 categories, command 34010 gives 10 and is taken; 34011 gives 11 and leaves the
    // interest unchanged. The dialog closes in either case.
    if (m_nChosenId != 0 && (int)(m_nChosenId - ID_ALL_NEWS) <= m_nCategoryCount) g_NewsCareType = (int)(m_nChosenId - ID_ALL_NEWS);
    GiveBackMenu();
    CDialog::OnOK();
}

// ---- The title supplement -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CNewsSupplementDialog, CNewsMenuDialog)
    ON_COMMAND_RANGE(ID_FIRST_CATEGORY, ID_LAST_CATEGORY, &CNewsSupplementDialog::OnCategory)
END_MESSAGE_MAP()

CNewsSupplementDialog::CNewsSupplementDialog(HMENU hNewsMenu, CWnd* pParent)
    : CNewsMenuDialog(IDD_NEWS_SUPPLEMENT, hNewsMenu, pParent) {}

BOOL CNewsSupplementDialog::OnInitDialog() {
    const CTime now = CTime::GetCurrentTime();
    m_nNow = HourNumber(now);
    // The default period is the day before, 86400 seconds back, from hour 0 to hour 23.
    m_StartDate = m_EndDate = CTime(now.GetTime() - 86400);
    m_nStartHour = 0;
    m_nEndHour = 23;
    CNewsMenuDialog::OnInitDialog();  // the members go into the controls
    // Categories 1 and 2 are grayed along with the two general commands, so they cannot be picked
    // for a supplement.
    for (UINT id : { (UINT)ID_ALL_NEWS, (UINT)ID_FIRST_CATEGORY, (UINT)ID_FIRST_CATEGORY + 1, (UINT)ID_SUPPLEMENT }) GrayCommand(id);
    return TRUE;
}

// Runs in both directions: the base's OnInitDialog fills the controls, and UpdateData(TRUE) in
// OnOK reads them back. Each range check directly follows its own field's exchange, so a failure
// returns the focus to that field.
void CNewsSupplementDialog::DoDataExchange(CDataExchange* pDX) {
    CNewsMenuDialog::DoDataExchange(pDX);
    DDX_DateTimeCtrl(pDX, IDC_START_DATE, m_StartDate);
    DDX_Text(pDX, IDC_START_HOUR, m_nStartHour);
    DDV_MinMaxInt(pDX, m_nStartHour, 0, 23);
    DDX_DateTimeCtrl(pDX, IDC_END_DATE, m_EndDate);
    DDX_Text(pDX, IDC_END_HOUR, m_nEndHour);
    DDV_MinMaxInt(pDX, m_nEndHour, 0, 23);
}

void CNewsSupplementDialog::OnCategory(UINT nID) {
    m_nCategory = (int)(nID - ID_ALL_NEWS);
    SetDlgItemText(IDC_CATEGORY_NAME, CategoryText(nID));
}

void CNewsSupplementDialog::OnOK() {
    if (m_nCategory < 0) {
        AfxMessageBox("您未先选择待补充的财经信息分类!");
        return;
    }
    // A failed check keeps the dialog open, so the popup must still be in place; it is given back
    // only after this succeeds.
    if (!UpdateData(TRUE)) return;
    // Same yymmddHH form as HourNumber, with the hour taken from its own field: 240305 and hour 7
    // give 24030507.
    m_nStart = DayNumber(m_StartDate) * 100 + m_nStartHour;
    m_nEnd = DayNumber(m_EndDate) * 100 + m_nEndHour;
    GiveBackMenu();
    EndDialog(IDOK);
}
