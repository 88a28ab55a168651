// Placeholders for the quote and information pages until they are built: the alert list window.
#include "pages/AlertListDlg.h"

CAlertListDlg::CAlertListDlg(CWnd* pParent) : CDialog(314, pParent) {}
