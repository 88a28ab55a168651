#pragma once
// The care-varieties panel (panel 0x802, template 300 "关注品种设置"): the instruments of the
// three care panes of the status bar, each with its relative contract ("否", C1 to C6) and short
// name. An instrument picked in the code lookup popup goes into the slot whose radio button is
// selected; OK hands the slots to the frame, which takes them into the panes.
#include "framework/FloatingPanel.h"
#include "market/Instrument.h"

class CWatchListDlg : public CFloatingPanel {
public:
    static constexpr UINT IDD = 300;
    static constexpr UINT PANEL_ID = 0x802;
    static constexpr int SLOT_COUNT = 3;
    static constexpr int IDC_SLOT_RADIO = 1295;       // ..1298; the fourth is disabled
    static constexpr int IDC_SLOT_NAME = 1299;        // ..1301
    static constexpr int IDC_SLOT_CODE = 1305;        // ..1307
    static constexpr int IDC_SLOT_RELATIVE = 1031;    // ..1033
    static constexpr int IDC_SLOT_SHORT_NAME = 1022;  // ..1024

    CWatchListDlg(int nSlot, CWnd* pOwner);

    int m_nStartSlot;
    CodeItem m_Slots[4] {};  // three used
    CString m_strShortNames[SLOT_COUNT];

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnCodeListChoice();  // 33199 from the code lookup popup
    DECLARE_MESSAGE_MAP()

private:
    // Labels and relative-contract box of a slot from its item; FALSE when it names no instrument.
    BOOL ShowSlot(int nSlot);
};
