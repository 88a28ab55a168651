// Placeholder for the user-block editor until it is built: the panel without its template.
#include "pages/BlockSetDlg.h"

CBlockSetDlg::CBlockSetDlg(BYTE nMode, CWnd* pOwner) : CFloatingPanel(0x800, 210, pOwner), m_nMode(nMode) {}
