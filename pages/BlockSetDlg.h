#pragma once
// The user-block editor (dialog 210 "板块设定"), a floating panel that reports as panel 2048:
// the blocks of "BlkAttr.cfg" in a combo box, the entries of the current block in a list (code,
// tab, name and the selector of a relative entry), instruments added through the code lookup
// popup, selectors edited, blocks created, emptied, saved and deleted.
#include <vector>

#include "framework/FloatingPanel.h"
#include "market/Instrument.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListBox.h"

constexpr UINT BLOCK_EDITOR_PANEL_ID = 0x800;

class CBlockSetDlg : public CFloatingPanel {
public:
    // nMode 1: opened as the user's block settings (32957); 0: as the manager's (33130).
    CBlockSetDlg(BYTE nMode, CWnd* pOwner);

    BYTE m_nMode;
    CString m_strIniPath;     // "BlkAttr.cfg"
    CString m_strBlockId;     // of the current block
    int m_nCurBlock { -1 };   // in the combo box, -1 none
    BYTE m_bChanged { 0 };
    CComboBox m_Blocks;       // 1028
    CListBox m_Entries;       // 1125
    // One per line of the list: what the line stands for (a kept entry of an unknown variety
    // has no instrument, only its stored key).
    std::vector<CodeItem> m_Lines;

    // Loads block i of the combo box into the list.
    void LoadBlock(int nIndex);
    // Writes the current block's entries and lists it in "UserBlock".
    void SaveCurrentBlock();
    // Appends an instrument's line unless it is listed: false when it is there or unknown.
    bool AddInstrument(const CodeItem& item);
    // The selector of line n (0 none).
    int LineSelector(int n) const;
    static CString LineText(const CodeItem& item);
    static DWORD PackedId(const CodeItem& item);

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    int IsKeyForPopup(MSG* pMsg) override;
    afx_msg void OnPickCode();          // 33199 from the code lookup popup
    afx_msg void OnBlockChosen();       // 1028 CBN_SELCHANGE
    afx_msg void OnBlockTyped();        // 1028 CBN_EDITCHANGE
    afx_msg void OnLineSelected();      // 1125 LBN_SELCHANGE
    afx_msg void OnLineDblClk();        // 1125 LBN_DBLCLK
    afx_msg void OnSelectorChanged();   // 1022 EN_CHANGE
    afx_msg void OnNameChanged();       // 1123 EN_CHANGE
    afx_msg void OnNameFocus();         // 1123 EN_SETFOCUS
    afx_msg void OnCreateBlock();       // 1029
    afx_msg void OnClearBlock();        // 1009
    afx_msg void OnDeleteBlock();       // 1031
    afx_msg void OnSaveBlock();         // 1128
    DECLARE_MESSAGE_MAP()

private:
    void MarkChanged();
    void ShowSelector(int n);
    void Beep();
    // "板块已经改变。\n保存设定吗？" when the block changed: false when cancelled.
    bool AskToSave(UINT nType);
    void RebuildFrameMenu();
    BYTE m_bSettingSelector { 0 };
};
