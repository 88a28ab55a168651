// Placeholder of the code lookup popup: the frame creates it hidden and measures it.
#include "app/CodeLookupPopup.h"

CCodeLookupPopup::CCodeLookupPopup() : CDialog(262) {}

BOOL CCodeLookupPopup::Create(CWnd* pParentWnd) { return CDialog::Create(262, pParentWnd); }
