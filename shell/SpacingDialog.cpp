/*
 * Exchanges each gap with its edit field and range-checks it straight after, before the next
 * field.
 */
#include "shell/SpacingDialog.h"

#include "platform/dialogs/DataExchange.h"

void CSpacingDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 1166, m_nRowGap);
    DDV_MinMaxInt(pDX, m_nRowGap, 0, 20);
    DDX_Text(pDX, 1167, m_nColumnGap);
    DDV_MinMaxInt(pDX, m_nColumnGap, 0, 80);
}
