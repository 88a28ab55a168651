// Placeholders for the quote and information pages until they are built: the alert list window
// and click-to-trade, which waits for the trade bar's quick order entry.
#include "pages/AlertListDlg.h"
#include "pages/QuickOrder.h"

CAlertListDlg::CAlertListDlg(CWnd* pParent) : CDialog(314, pParent) {}

void QuickOrderFromQuote(int, const CodeItem*, int) {}
