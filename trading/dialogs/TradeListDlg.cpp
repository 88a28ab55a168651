/*
 * Keeps a list control stretched over the whole dialog and posts the item data of a double-clicked
 * row to m_pOwner.
 */
#include "trading/dialogs/TradeListDlg.h"

#include "market/AppMessages.h"
#include "trading/book/TradeEvents.h"

BEGIN_MESSAGE_MAP(CTradeListDlg, CDialog)
    ON_WM_SIZE()
    ON_NOTIFY(NM_DBLCLK, 1006, &CTradeListDlg::OnDblClkList)
END_MESSAGE_MAP()

CTradeListDlg::CTradeListDlg(CWnd* pParent) : CDialog(348, pParent) {}

void CTradeListDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 1006, m_ctlList);
}

BOOL CTradeListDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CRect r;
    GetClientRect(&r);
    m_ctlList.MoveWindow(&r);
    return TRUE;
}

void CTradeListDlg::SetRowHeight(int nPixels) {
    // The old image list is dropped first so that the height can be set again later.
    m_imgRowHeight.DeleteImageList();
    m_imgRowHeight.Create(1, nPixels, ILC_COLOR, 1, 1);
    m_ctlList.SetImageList(&m_imgRowHeight, LVSIL_SMALL);
}

void CTradeListDlg::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    // WM_SIZE can arrive before DoDataExchange has attached the list, when there is no window to
    // move yet.
    if (::IsWindow(m_ctlList.GetSafeHwnd())) m_ctlList.MoveWindow(0, 0, cx, cy);
}

void CTradeListDlg::OnCancel() { ShowWindow(SW_HIDE); }

void CTradeListDlg::OnDblClkList(NMHDR* pNotify, LRESULT* pResult) {
    *pResult = 0;
    const auto* pItem = reinterpret_cast<const NMITEMACTIVATE*>(pNotify);
    // iItem is -1 for a double click outside the rows.
    if (pItem->iItem < 0 || !m_pOwner || !::IsWindow(m_pOwner->GetSafeHwnd())) return;
    m_pOwner->PostMessage(WM_TRADE_EVENT, TRADE_EVENT_SELF_CLOSE_CANCEL, (LPARAM)m_ctlList.GetItemData(pItem->iItem));
}
