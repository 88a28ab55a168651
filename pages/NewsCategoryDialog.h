#pragma once
// "选择关注信息" (dialog 312): the user picks the news category of interest from the frame's
// news popup, which the dialog borrows as its own menu while it runs.
#include "platform/dialogs/Dialog.h"

class CNewsCategoryDialog : public CDialog {
public:
    CNewsCategoryDialog(HMENU hNewsMenu, CWnd* pParent);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    UINT m_nChosenId { 0 };    // command of the chosen category, 0 none
    int m_nCategoryCount { 0 };  // the categories with "全部财经信息" (category 0)

protected:
    void OnDestroy() override;

private:
    void ShowCategoryName(UINT commandId);

    HMENU m_hNewsMenu;
};

enum : UINT {
    NEWS_ALL_CATEGORIES_ID = 33999,  // category n is 33999 + n
    NEWS_SUPPLEMENT_ID = 33003,
};
