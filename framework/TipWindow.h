#pragma once
// The floating tip (template 294: a borderless popup over rich edit 1299) in which charts show
// short notes beside the mouse. One exists, made by the frame at start-up; owners tell their
// own tip from another's by the owner data and value.
#include "platform/controls/RichEditCtrl.h"
#include "platform/dialogs/Dialog.h"

class CTipWindow : public CDialog {
public:
    enum { IDD = 294, IDC_TIP_TEXT = 1299 };
    CTipWindow() : CDialog(IDD) {}

    // Shows the text's lines (up to the first empty one) beside (x, y), on the side of the point
    // that keeps it on the screen; the focus stays where it was.
    void ShowTip(int x, int y, const char* title, const char* text, void* ownerData, int ownerValue);
    void HideTip();
    int IsShown() const { return m_bShown; }

    BYTE m_bShown { 0 };
    void* m_pOwnerData { nullptr };
    int m_nOwnerValue { 0 };
    int m_nCharWidth { 0 };
    int m_nLineHeight { 0 };
    int m_nScreenRight { 0 };   // the screen's width
    int m_nScreenBottom { 0 };  // the screen's height less the task bar's 30 pixels
    CRichEditCtrl m_Edit;

protected:
    BOOL OnInitDialog() override;
    void OnSize(UINT nType, int cx, int cy) override;
};

extern CTipWindow* g_pTipWindow;
