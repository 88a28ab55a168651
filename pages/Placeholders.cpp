// Placeholders for the quote and information pages until they are built: the alert list window,
// click-to-trade, which waits for the trade bar's quick order entry, and the user-block editor.
#include "pages/AlertListDlg.h"
#include "pages/BlockSetDlg.h"
#include "pages/QuickOrder.h"

CAlertListDlg::CAlertListDlg(CWnd* pParent) : CDialog(314, pParent) {}

void QuickOrderFromQuote(int, const CodeItem*, int) {}

CBlockSetDlg::CBlockSetDlg(BYTE nMode, CWnd* pOwner) : CFloatingPanel(0x800, 210, pOwner), m_nMode(nMode) {}
