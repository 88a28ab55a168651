#pragma once
// The drawing-tool settings dialog until its issue builds it; the K-line chart the page view
// routes to lives in analysis/KLineChart.h.
#include "analysis/KLineChart.h"
#include "platform/dialogs/Dialog.h"

class CWnd;

// The drawing-tool settings (dialog 283): which tools stay active after a figure is finished.
// Until the dialog is built it answers a cancel without showing.
class CDrawToolSetDlg : public CDialog {
public:
    explicit CDrawToolSetDlg(CWnd* pParent = nullptr) : CDialog(283, pParent) {}
    INT_PTR DoModal() override { return IDCANCEL; }
};
