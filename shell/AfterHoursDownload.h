#pragma once
// The after-hours download's window (dialog 191, modeless): what the station's file transfer
// has brought so far, and then how far the merge into the local data files is.
#include "link/VmTcp.h"
#include "platform/dialogs/Dialog.h"

enum : WORD {
    TRANSFER_START = 0x900,
    TRANSFER_END = 0xA00,
    TRANSFER_TOTAL = 0xB00,
    TRANSFER_FLAG = 0x8000,
};

// The text shown for a data item's code ("未知" for codes of no kind).
const char* TransferItemText(WORD nCode);
// Decimal with a comma between groups of three digits.
CString FormatGroupedNumber(long long nValue);
// The kind word a data item is stored under: the station names bar data by its own item codes,
// the bar files by their period codes, so the low byte of a bar item is turned into the
// period; the other kinds already agree.
WORD PackageKindWordForItem(WORD nKindWord);

class CDownloadDlg : public CDialog {
public:
    enum { IDD = 191, MODE_TRANSFER = 1, MODE_PROCESSING = 2 };
    // Created and shown at once; *ppOwner is cleared when the window goes.
    CDownloadDlg(VMHANDLE hLink, CWnd** ppOwner, CWnd* pParent);

    void SetMode(BYTE nMode, long long nOverallTotal);

    VMHANDLE m_hLink;
    CWnd** m_ppOwner;
    BYTE m_nMode { MODE_TRANSFER };
    int m_nItemTotal { 0 };
    int m_nItemDone { 0 };
    long long m_nOverallTotal { 0 };
    long long m_nOverallDone { 0 };
    bool m_bCancelPressed { false };

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnPaint() override;
    void PostNcDestroy() override;
    afx_msg LRESULT OnFileTransfer(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    WORD m_nShownCode { 0xFFFF };
    CString m_strShownRecordText;
    bool m_bItemCounted { false };  // the current item's bytes are in the overall count
    CRect BarRect(int nID) const;
    void ShowCounts();
};
