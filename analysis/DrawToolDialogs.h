#pragma once
// The two dialogs of the drawing tools: which tools stay active after a figure (283) and the
// text, font height and colour of a text note (1091).
#include "platform/controls/Button.h"
#include "platform/dialogs/Dialog.h"

struct NMHDR;

class CDrawToolSetDlg : public CDialog {
public:
    enum { IDD = 283, IDC_FIRST_TOOL = 1132, TOOL_BOXES = 7 };
    explicit CDrawToolSetDlg(CWnd* pParent = nullptr);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;  // each box sets or clears its bit of the continuous-use mask
};

class CDrawTextNoteDlg : public CDialog {
public:
    enum { IDD = 1091, IDC_TEXT = 1280, IDC_HEIGHT = 1278, IDC_SPIN = 1369, IDC_COLOUR = 1007, IDC_SWATCH = 1168 };
    explicit CDrawTextNoteDlg(const char* pszText, CWnd* pParent = nullptr);

    CButton m_Swatch;
    int m_nFontHeight { 10 };  // 1..100, checked on OK
    CString m_strText;
    COLORREF m_crText;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnPaint() override;
    void OnColour();
    void OnSpin(NMHDR* pNotify, LRESULT* pResult);
    void PaintSwatch();
    DECLARE_MESSAGE_MAP()
};
