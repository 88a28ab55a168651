#pragma once
// The connect progress dialog (template 102 "连接到主站"): a text, and in display mode 2 a blue
// bar over the fraction of the initial data received. Modeless and self-deleting; the first
// Cancel drops the connection attempt, the second closes the window.
#include "link/VmTcp.h"
#include "platform/dialogs/Dialog.h"
#include "platform/gdi/Gdi.h"

class CConnectProgressDlg : public CDialog {
public:
    // Created and shown at once; *ppOwner is cleared when the window goes.
    CConnectProgressDlg(VMHANDLE hConnection, CConnectProgressDlg** ppOwner, CWnd* pParent);

    VMHANDLE m_hConnection;
    CConnectProgressDlg** m_ppOwner;
    BYTE m_nCancelState { 1 };  // 1: Cancel stops the attempt; 2: Cancel closes the window
    BYTE m_bCancelRequested { 0 };
    BYTE m_nMode { 1 };         // 1 text only, 2 text and progress bar
    float m_fFraction { 0 };
    CBrush m_BlueBrush;
    int m_nBarRedraws { 0 };    // how often the bar was asked to redraw

    void SetText(const char* pszText);
    void SetMode(BYTE nMode);
    // Stores the fraction and redraws the bar.
    void SetFraction(float fFraction);
    // Put away hidden (*ppSpare takes it), or brought back for another connection as a new one
    // is made: making the window and its controls again took the link's thread a third of a
    // millisecond between two replies of the initial data.
    void PutAway(CConnectProgressDlg** ppSpare);
    void BringBack(VMHANDLE hConnection, CConnectProgressDlg** ppOwner);

protected:
    void OnCancel() override;
    void OnPaint() override;
    void PostNcDestroy() override;

private:
    CRect BarRect() const;

    CString m_strCancel;  // the Cancel button's first text
};
