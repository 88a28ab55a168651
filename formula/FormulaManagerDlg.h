#pragma once
// The formula manager (dialog 264): formula types in a tree, the formulas of the chosen type
// in a list. Mode 0 manages them (new, modify, password, batch import); the other modes pick
// one formula with its parameter values for a chart or a quote table's composite field.
#include <string>

#include "formula/FormulaIndex.h"
#include "platform/controls/ListCtrl.h"
#include "platform/controls/TreeCtrl.h"
#include "platform/controls/ImageList.h"
#include "platform/dialogs/Dialog.h"

// Mode bits.
enum : int {
    FORMULA_PICK_INDICATOR = 0x01,
    FORMULA_PICK_SPREAD = 0x02,     // the data-source choice is shown
    FORMULA_PICK_COMPOSITE = 0x04,  // decimals and field name are asked
    FORMULA_PICK_TICK = 0x10,       // the caller is a tick chart
};

class CFormulaManagerDlg : public CDialog {
public:
    CFormulaManagerDlg(int nMode, CWnd* pParent = nullptr);

    // Results of a pick.
    CString m_strChosenName;                      // empty when nothing was taken
    FormulaIndexRecord* m_pChosenRecord { nullptr };  // none for a special formula
    int m_nParamCount { 0 };
    float m_fParams[6] {};
    CString m_strDecimals;
    CString m_strFieldName;

    // Refills the list with the formulas of a type and of the types of its group.
    void FillFormulaList(int nType);
    // Takes the list's row as the chosen formula; FALSE when it cannot be taken.
    BOOL TakeRow(int nRow);
    // Opens the row's formula in the editor, behind the password when it is protected.
    void ModifyRow(int nRow);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnTreeSelChanged(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnListClick(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnListDblClk(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnColumnClick(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnNew();
    afx_msg void OnModify();
    afx_msg void OnDelete();
    afx_msg void OnSetPassword();
    afx_msg void OnImport();
    afx_msg void OnUsageNotes();
    DECLARE_MESSAGE_MAP()

private:
    void LayOut();
    void FillTree();
    int SelectedType() const;
    int SelectedRow() const;
    bool IsSpecialRow(int nRow) const;
    void ShowParams(const FormulaIndexRecord* pRecord);
    void HideParams();
    void ShowSourceChoice(int nType);

    int m_nMode;
    CString m_strBaseTitle;
    CString m_strLastClicked;
    HTREEITEM m_hFirstItem { nullptr };
    CTreeCtrl m_Tree;
    CListCtrl m_List;
    CImageList m_TreeImages;
    CImageList m_RowImages;
};

// The batch import of formula text (the format of "批量导入"): each formula is compiled and
// stored as a new one. Shows "Error!" or "Translate Error!" where the file or a formula fails
// and always "Translate Finish, Ok:%d Err:%d"; answers the number stored.
int ImportFormulaText(const std::string& text);
