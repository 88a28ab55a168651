#pragma once
// The exit confirmation (dialog 1094 "退出确认"): exit, cancel, or save the screen and exit.
// It warns when the background download has not finished and leaves out the save button when
// the screen cannot be saved.
#include "platform/dialogs/Dialog.h"

class CExitDialog : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    enum { IDD = 1094, IDC_SAVE_AND_EXIT = 4, IDC_DOWNLOAD_WARNING = 1368 };
    enum { RESULT_CANCEL = 0, RESULT_EXIT = 1, RESULT_SAVE_AND_EXIT = 2 };

    CExitDialog(BYTE downloadRunning, BYTE noSave, CWnd* pParent);

    BYTE m_bDownloadRunning;
    BYTE m_bNoSave;
    BYTE m_nResult { RESULT_CANCEL };  // what DoModal ended with

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnSaveAndExit();
};
