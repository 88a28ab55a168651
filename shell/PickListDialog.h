#pragma once
// A plain list picker (dialog 213): the caller sets the texts and, when it wants one, the
// caption before DoModal. Enter or a double click chooses, Esc cancels; the chosen index is left
// in g_PickListSelection.
#include "platform/controls/ListBox.h"
#include "platform/core/Collections.h"
#include "platform/dialogs/Dialog.h"

// In: the index to select first; a caller that sets PICKLIST_NONE asks to learn when nothing
// was chosen. Out after IDOK: the chosen index, -1 when nothing was chosen.
extern int g_PickListSelection;
enum { PICKLIST_NONE = -1000 };

class CPickListDialog : public CDialog {
public:
    explicit CPickListDialog(CWnd* pParent = nullptr);

    CStringArray m_Items;
    CString m_strCaption;  // empty: the template's

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnListDblClk();
    DECLARE_MESSAGE_MAP()

private:
    CListBox m_List;  // 1129
};
