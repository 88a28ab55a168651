#pragma once
// The formula editor (dialog 263 "指标公式编辑器"): name, type, description, protection, six
// parameters, display settings, source and usage notes of one formula; it test-compiles the
// source and stores the formula. Also the source control and the insert-function dialog (291).
#include <cstdint>

#include "formula/CompiledFormula.h"
#include "formula/FormulaParser.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/RichEditCtrl.h"
#include "platform/dialogs/Dialog.h"

// The rich edit of a formula's source: keeps the selection it had when the focus left, so
// that a function picked in another dialog goes where the user was typing.
class CFormulaRichEdit : public CRichEditCtrl {
public:
    // Replaces the kept selection (the end of the text when none) by the text; a text with "("
    // before its last character leaves the caret just after that first "(".
    void InsertText(const char* pszText, BOOL bUndoable);
    // The first sub-menu of menu 325 at a client point; the command chosen is carried out.
    void ShowSourceMenu(CPoint point);

    long m_nSelStart { -1 };
    long m_nSelEnd { -1 };

protected:
    void OnKillFocus(CWnd* pNewWnd) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
};

class CFormulaEditorDlg : public CDialog, public CFormulaReportTarget {
public:
    // `nIndex`: the entry of g_FormulaIndex to change, -1 for a new formula of type `nType`
    // (0 gives the default type).
    CFormulaEditorDlg(int nType, int nIndex, CWnd* pParent = nullptr);
    ~CFormulaEditorDlg() override;

    // A protected formula asks for the management password first; refused: IDCANCEL.
    INT_PTR DoModal() override;

    // Takes the fields back into the members and the working formula: 0 when the source was
    // edited, 100 when not, -1 when a field holds no number (the dialog has said so).
    int CollectFields();
    // 0 when the source compiled into the working formula.
    int CompileSource();
    // Stores the formula as the storage does for the state (0 edited, 100 not, 888 batch):
    // 0 or 100 on success.
    int SaveFormula(int nState);

    void SetResultCaption(const char* pszCaption) override;
    void ShowMessages(const CString& text) override;

    CompiledFormula* GetWorkingFormula() const { return m_pFormula; }

    // The fields (a batch import fills them without a window).
    int m_nIndex;
    BYTE m_nType;
    BYTE m_nFlags { 0 };
    CString m_strName;
    CString m_strDescription;
    CString m_strParamNames[6];
    CString m_strParamNotes[6];
    CString m_strRefLines;
    CString m_strAxis;
    CString m_strDecimals;
    CString m_strSource;
    CString m_strNotes;
    CString m_strNotesLoaded;
    CString m_strHidden;  // the disabled edit 1210: bound, never used

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnTestFormula();
    afx_msg void OnUsageNotes();
    afx_msg void OnInsertFunction();
    DECLARE_MESSAGE_MAP()

    void FillFields();

private:
    void TakeNotesBack();

    uint32_t m_hFormula { 0 };  // the working formula on the formula heap; 0 once given away
    CompiledFormula* m_pFormula { nullptr };
    int m_bProtected { 0 };     // the "加密" box
    int m_nOverlay { 0 };
    int m_bFlip { 0 };
    float m_fParams[6][3] {};   // minimum, maximum, default
    BOOL m_bShowingNotes { FALSE };
    CComboBox m_TypeList;
    CFormulaRichEdit m_Source;
    CRichEditCtrl m_Messages;
};

// The functions of the language by category, with their help texts from "FmFunExplain.Cfg".
class CInsertFunctionDlg : public CDialog {
public:
    explicit CInsertFunctionDlg(CWnd* pParent = nullptr);

    int m_nFunctionId { -1 };  // after OK: the chosen function's id, -1 when none

    void FillFunctionList(int nCategory);
    void ShowFunctionHelp();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnCategoryChanged();
    afx_msg void OnFunctionChanged();
    afx_msg void OnFunctionDblClk();
    DECLARE_MESSAGE_MAP()

private:
    int m_nCategory { -1 };  // the category listed
    std::string m_strHelpFile;
    CListBox m_Categories;
    CListBox m_Functions;
};

// The help text of a function in the bytes of "FmFunExplain.Cfg": between "#Fun<id>{" and
// "#Fun<id>}" (five digits), from the line after the opening marker, at most 399 bytes and
// never half a character; empty when a marker is missing.
CString FindFunctionHelp(const std::string& file, int nFunctionId);

// Reads a reference-line text ("#3 0 100" or up to seven values) into the formula's header.
void ParseReferenceLines(const char* pszText, CompiledFormula& formula);
// Reads up to four extra axis values into the formula's header.
void ParseAxisValues(const char* pszText, CompiledFormula& formula);
