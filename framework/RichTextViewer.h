#pragma once
// A text in a window of its own (template 260: rich edit 1206 over the dialog, button 1
// "确 认" at the bottom), modal or modeless. The mode's low 4 bits pick the size (0 to 5);
// bit 0x10 labels the button "返 回".
#include "platform/controls/RichEditCtrl.h"
#include "platform/dialogs/Dialog.h"

extern RECT g_OrderPanelRect;  // the order panel's window; size mode 5 sits beside it

class CRichTextViewer : public CDialog {
public:
    CRichTextViewer(const char* pszTitle, const char* pszText, BYTE nMode, CWnd* pParent);

    // Modeless and self-deleting; *ppOwner (when given) is cleared when the window goes.
    BOOL CreateModeless(CRichTextViewer** ppOwner = nullptr);

    CString m_strTitle;
    CString m_strText;
    BYTE m_nMode;
    CRichEditCtrl m_Edit;  // 1206

protected:
    BOOL OnInitDialog() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;

private:
    BYTE SizeMode() const { return m_nMode & 0x0F; }
    CRichTextViewer** m_ppOwner { nullptr };
    bool m_bModeless { false };
};

// The edit's whole text replaced by `text` taken as plain text: what others sent is shown as it
// is, never read as formatting.
void SetRichEditPlainText(CRichEditCtrl& edit, const char* text);

// Shows a text in one of three modeless viewers titled "系统消息" (or the title given), the size
// mode as the viewer's. The visible current viewer showing the same text is left alone; a new
// text replaces the oldest of three, or a viewer the user has closed. It shows at once: what a
// notification brings waits for the boxes itself (platform::WhenNoBoxOpen).
void ShowSystemMessage(const char* pszText, const char* pszTitle = nullptr, BYTE nMode = 0);
// Shows a whole file (at most nMaxLength bytes) with ShowSystemMessage; 1 when shown, 0 after
// telling the user why not.
int ShowTextFile(const char* pszTitle, const char* pszPath, int nMaxLength, BYTE nMode = 0);
