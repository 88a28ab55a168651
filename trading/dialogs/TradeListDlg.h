#pragma once
// A list window (dialog 348, modeless): one list control filling it; a double click on a row
// tells the owner. Closing only hides it: its user shows it again and refills it.
#include "platform/controls/ListCtrl.h"
#include "platform/dialogs/Dialog.h"

class CTradeListDlg : public CDialog {
public:
    explicit CTradeListDlg(CWnd* pParent = nullptr);

    // Rows of this height: the list's small image list is one of 1 x nPixels.
    void SetRowHeight(int nPixels);

    CListCtrl m_ctlList;        // 1006
    CWnd* m_pOwner { nullptr }; // told of double clicks as WM_TRADE_EVENT 0xFFA4

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override {}
    void OnCancel() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnDblClkList(NMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    CImageList m_imgRowHeight;
};
