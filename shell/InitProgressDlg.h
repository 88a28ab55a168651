#pragma once
// The small progress window of the station speed test and of the update download (dialog
// 121, modeless): its text as the caption and a blue bar for a fraction from 0 to 1, drawn in
// the place of the hidden static 1002. "隐藏" hides it.
#include "platform/dialogs/Dialog.h"

class CInitProgressDlg : public CDialog {
public:
    // Creates and shows the window at once, over pParent, without taking the activation.
    CInitProgressDlg(const char* pszText, CWnd* pParent);

    CString m_strText;
    float m_fFraction { 0 };

    // GUI thread: a new fraction, and the bar redrawn.
    void SetFraction(float fFraction);
    // Any thread: hands the window a new fraction by a posted message, so that a worker never
    // touches the object (which the GUI thread may destroy at any time). FALSE when the window
    // is gone.
    static BOOL PostFraction(HWND hWnd, float fFraction);

protected:
    BOOL OnInitDialog() override;
    void OnPaint() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CRect BarRect() const;  // static 1002's place in the client area
};
