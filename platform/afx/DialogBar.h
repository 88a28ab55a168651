#pragma once
// CDialogBar: a control bar made from a dialog template (its controls placed as the template
// says), docked at an edge of the frame or floating. Its controls' commands and notifications
// go to the owner, the frame; at idle time the frame's update handlers enable its buttons.
#include "platform/afx/ControlBar.h"

class LIRANO_EXPORT CDialogBar : public CControlBar {
    DECLARE_DYNAMIC(CDialogBar)
public:
    CDialogBar();
    ~CDialogBar() override;

    // nStyle: the CBRS_ alignment and borders (and WS_VISIBLE); nID the bar's control id.
    virtual BOOL Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID);
    virtual BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

    CSize m_sizeDefault;  // the template's size in pixels
};
