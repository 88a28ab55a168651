#pragma once
// The about box (dialog 193): the client's version, and the lowest version the station accepts
// with the number of futures contracts it sent.
#include "platform/dialogs/Dialog.h"

class CAboutDialog : public CDialog {
public:
    enum { IDD = 193, IDC_VERSION = 1323, IDC_STATION_INFO = 1324 };
    explicit CAboutDialog(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}

protected:
    BOOL OnInitDialog() override;
};
