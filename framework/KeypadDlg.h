#pragma once
// The soft keypad (dialog 343): ten digit buttons in a layout that changes between openings,
// backspace, clear and back. It posts WM_KEYPAD_KEY to its owner; the owner's receiver
// (KeypadKey) turns a button into a digit of the layout in use and edits the target field.
#include "framework/FlatButton.h"
#include "platform/dialogs/Dialog.h"

enum { KEYPAD_LAYOUTS = 7, KEYPAD_BACKSPACE = 10, KEYPAD_CLEAR = 11, KEYPAD_CLOSED = 0xFFFF };
// Each row a permutation of the ten digits, no two rows alike.
extern const char g_KeypadLayouts[KEYPAD_LAYOUTS][11];

class CKeypadDlg : public CDialog {
public:
    // The target field's screen rectangle, the ten characters of the buttons 1408..1417.
    CKeypadDlg(const CRect& rcTarget, const char* pszLayout, CWnd* pOwner);

    CFlatButton m_btnKeys[12];  // 1419 down to 1408
    CRect m_rcTarget;
    CWnd* m_pOwner;
    char m_szLayout[11] {};

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    void OnKey(UINT nId);
    DECLARE_MESSAGE_MAP()
};

// The layout of the next opening: the current time's, moved on when it is the last one used.
int NextKeypadLayout(time_t now);
// Opens the keypad modally under the target field of the owner; the owner's WM_KEYPAD_KEY
// goes to KeypadKey meanwhile.
void OpenSoftKeypad(CWnd* pOwner, HWND hTarget);
// The shared receiver: 0..9 appends the layout's digit to the target, 10 deletes the last
// character, 11 empties it, 0xFFFF gives the target the focus back and forgets it.
void KeypadKey(WPARAM wParam);
