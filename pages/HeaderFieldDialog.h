#pragma once
// The editor of the named quote-table column headers (dialog 208 "抬头字段设置"), the sets of
// section [抬头] of vmClient.cfg: the catalogue of quote columns on the left, the chosen
// header's columns in order on the right; headers are added, deleted and saved one by one.
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListBox.h"
#include "platform/dialogs/Dialog.h"

class CHeaderFieldDialog : public CDialog {
public:
    // nHeader: the header shown first (an index of g_HeaderNames; outside the list: the first).
    CHeaderFieldDialog(int nHeader, CWnd* pParent = nullptr);

    enum { MAX_HEADER_COLUMNS = 64, MAX_HEADER_NAME = 8 };

    int GetHeader() const { return m_nHeader; }  // the header shown, -1 none
    bool IsChanged() const { return m_bChanged; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnAddColumn();
    afx_msg void OnRemoveColumn();
    afx_msg void OnMoveUp();
    afx_msg void OnMoveDown();
    afx_msg void OnSave();
    afx_msg void OnDeleteHeader();
    afx_msg void OnNewHeader();
    afx_msg void OnHeaderChosen();
    afx_msg void OnNameChange();
    afx_msg void OnNameSetFocus();
    afx_msg void OnNameKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    void LoadHeader(int nHeader);
    void SaveHeader();
    void MarkChanged();
    void MoveColumn(int nFrom, int nTo);
    bool HasColumn(int nColumn) const;
    void AppendColumn(int nColumn);
    // Asks whether the changed header is to be saved first (Yes saves); the answer.
    int AskSave(const char* pszText, UINT nType);

    int m_nStartHeader;
    int m_nHeader { -1 };
    bool m_bChanged { false };
    CListBox m_Catalogue;  // 1119: every quote column but one, item data its index
    CListBox m_Columns;    // 1112: the header's columns in order, item data their indexes
    CComboBox m_Names;     // 1122
    CEdit m_NewName;       // 1130
    CButton m_SaveButton;      // 1128
    CButton m_DeleteButton;    // 1132
    CButton m_NewButton;       // 1131
};
