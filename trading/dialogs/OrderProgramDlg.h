#pragma once
// The list of external order programs (dialog 319) and the edit of one entry (dialog 320). The
// name and path arrays are the caller's and are edited in place, index by index.
#include "platform/controls/ListBox.h"
#include "platform/core/Collections.h"
#include "platform/dialogs/Dialog.h"

class COrderProgramListDlg : public CDialog {
public:
    COrderProgramListDlg(CStringArray& names, CStringArray& paths, CWnd* pParent = nullptr);

    CListBox m_ctlList;  // 1006

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnAdd();
    afx_msg void OnModify();
    afx_msg void OnDelete();
    DECLARE_MESSAGE_MAP()

private:
    CStringArray& m_arPaths;
    CStringArray& m_arNames;
};

class COrderProgramEditDlg : public CDialog {
public:
    // pszPath null: a new entry, named after the count of programs already listed.
    COrderProgramEditDlg(int nListed, const char* pszName, const char* pszPath, CWnd* pParent = nullptr);

    CString m_strName;  // 1002
    CString m_strPath;  // 1003
    BYTE m_bEditing { 0 };
    int32_t m_nListed { 0 };

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()
};

// Runs the list dialog over the arrays (the frame's order program settings).
void RunOrderProgramList(CWnd* pParent, CStringArray& names, CStringArray& paths);
