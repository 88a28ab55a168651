#pragma once
// The two dialogs that borrow the frame's news popup as their own menu: the category of
// interest (312 "选择关注信息") and the title supplement (235 "信息标题补充"). The frame takes the
// popup from its menu bar before running one and puts it back after; the dialog gives it up
// before it closes, so its menu never takes the popup along.
#include <vector>

#include "platform/core/Clock.h"
#include "platform/dialogs/Dialog.h"
#include "platform/wm/Menu.h"

// The dialogs' share: the borrowed popup at position 0 of the dialog's menu.
class CNewsMenuDialog : public CDialog {
public:
    CNewsMenuDialog(UINT nIDTemplate, HMENU hNewsMenu, CWnd* pParent);

    enum { IDC_CATEGORY_NAME = 1185, ID_ALL_NEWS = 33999, ID_FIRST_CATEGORY = 34000, ID_LAST_CATEGORY = 34099,
           ID_SUPPLEMENT = 33003 };

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnDestroy() override;
    void GiveBackMenu();
    void GrayCommand(UINT nID);  // enabled again when the popup goes back
    // The text of a command of the popup, "" when it has none.
    CString CategoryText(UINT nID) const;

    HMENU m_hNewsMenu;
    bool m_bMenuLent { false };
    std::vector<UINT> m_Grayed;
    int m_nCategoryCount { 0 };
};

class CNewsCategoryDialog : public CNewsMenuDialog {
public:
    CNewsCategoryDialog(HMENU hNewsMenu, CWnd* pParent);

    // OK takes the chosen category as the one of interest.
    void OnOK() override;

    UINT m_nChosenId { 0 };

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnCategory(UINT nID);
    DECLARE_MESSAGE_MAP()
};

class CNewsSupplementDialog : public CNewsMenuDialog {
public:
    CNewsSupplementDialog(HMENU hNewsMenu, CWnd* pParent);

    int m_nCategory { -1 };     // category number, -1 none
    int32_t m_nNow { 0 };       // yymmddHH when the dialog opened
    CTime m_StartDate;
    CTime m_EndDate;
    int m_nStartHour { 0 };
    int m_nEndHour { 23 };
    int32_t m_nStart { 0 };     // yymmddHH of the period
    int32_t m_nEnd { 0 };

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnCategory(UINT nID);
    DECLARE_MESSAGE_MAP()
};

// yymmddHH of a time in local time.
int32_t HourNumber(const CTime& t);
