/*
 * Moves the chosen button of two radio groups to and from integers.
 */
#include "shell/StyleChoiceDialog.h"

void CStyleChoiceDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, 1273, m_nTabStyle);
    DDX_Radio(pDX, 1275, m_nWindowStyle);
}
