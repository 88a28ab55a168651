#pragma once
// The link library's dialogs: made from the library's own templates (the library carries its
// resources, as a module of its own would, so a program's table by the same id does not reach
// them) and drawn light grey (192, 192, 192) with black text.
#include "platform/dialogs/Dialog.h"

#define IDD_COMM_SETTINGS 128
#define IDD_ADD_SERVER 137

class CLinkDialog : public CDialog {
public:
    CLinkDialog(UINT nIDTemplate, CWnd* pParentWnd);

    // The dialog, its labels and its buttons get the grey; edits and lists keep their own.
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

protected:
    const DialogTemplate* GetTemplate() const override;

private:
    UINT m_nTemplateId;
};

// The library's templates by id; null for an id it does not have.
const DialogTemplate* FindLinkDialogTemplate(UINT id);
