#pragma once
// Up to four whole numbers beside their labels (dialog 1105); a field without a label is hidden.
#include "platform/controls/Static.h"
#include "platform/dialogs/Dialog.h"

class CFourFieldDlg : public CDialog {
public:
    explicit CFourFieldDlg(CWnd* pParent = nullptr);

    CStatic m_ctlLabels[4];   // 1278..1281
    CString m_strLabels[4];
    UINT m_nValues[4] {};     // fields 1394..1397
    CString m_strCaption;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
