/*
 * Lets the user edit one formula in a dialog, test-compile its source and store it. The
 * constructor makes a working formula with the stored header, FillFields spreads it over members
 * and controls, and CollectFields brings the edits back. Testing and saving both start with
 * CollectFields, because CompileSource and SaveFormula read only the members and the working
 * formula. One message area serves both the usage notes and the compile results, and
 * m_bShowingNotes tells which of them it holds. A second dialog lists the language's functions and
 * hands back an id, whose name goes into the source at the selection kept when the focus left.
 */
#include "formula/FormulaEditorDlg.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formula/FormulaIndex.h"
#include "formula/FormulaPassword.h"
#include "framework/FrameServices.h"
#include "market/AppPaths.h"
#include "market/FrameConfig.h"
#include "market/FrameGlobals.h"
#include "market/Utilities.h"
#include "platform/afx/FrameIds.h"
#include "platform/core/Gbk.h"
#include "platform/dialogs/DataExchange.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/wm/Menu.h"

namespace {

constexpr UINT IDD_FORMULA_EDITOR = 263;
constexpr UINT IDD_INSERT_FUNCTION = 291;
constexpr UINT IDR_SOURCE_MENU = 325;

enum {
    IDC_PROTECT = 1132, IDC_FLIP = 1134, IDC_INSERT = 1007, IDC_TEST = 1008, IDC_NOTES = 1011,
    // Each of the six parameters takes five ids from IDC_PARAM_FIRST on: name, minimum, maximum,
    // default and note. They fill 1213 to 1242, right up to IDC_REF_LINES, so a control cannot be
    // added in between.
    IDC_NAME = 1209, IDC_HIDDEN = 1210, IDC_TYPE = 1211, IDC_DESCRIPTION = 1212, IDC_PARAM_FIRST = 1213,
    IDC_REF_LINES = 1243, IDC_DECIMALS = 1244, IDC_AXIS = 1245, IDC_MESSAGES = 1250, IDC_SOURCE = 1251,
    IDC_OVERLAY = 1252, IDC_OVERLAY_LABEL = 1255, IDC_DECIMALS_LABEL = 1256, IDC_REF_LABEL = 1257,
    IDC_AXIS_LABEL = 1258, IDC_RESULT_CAPTION = 1289,
};
// Ids of the insert-function dialog. 1007 is also IDC_INSERT, which does no harm because the two
// belong to different windows.
enum { IDC_CATEGORIES = 1006, IDC_FUNCTIONS = 1007, IDC_HELP = 1292 };

constexpr int kMaxHelpBytes = 399;

// Up to `most` numbers from `p` into consecutive floats of a packed header (copied bytewise);
// how many were read.
int ReadFloats(const char* p, void* out, int most) {
    int n = 0;
    // strtof leaves end at p when it finds no number, which ends the loop: "5 x 7" reads one
    // value.
    for (char* end = nullptr; n < most; p = end) {
        float v = std::strtof(p, &end);
        if (end == p) break;
        std::memcpy((char*)out + sizeof v * (size_t)n++, &v, sizeof v);
    }
    return n;
}

// Reads by bytes as well, since the floats of the packed header may be unaligned.
float FloatAt(const float* values, int i) {
    float v;
    std::memcpy(&v, (const char*)values + sizeof v * (size_t)i, sizeof v);
    return v;
}

// strnlen stops at the field's size, so a name that fills its field without a terminator is still
// read correctly.
CString FixedString(const char* field, size_t size) { return CString(field, (int)strnlen(field, size)); }

// One-third taller rows, as the editor's lists have.
template <class List>
void GrowItemHeight(List& list) {
    // Integer arithmetic: a height of 12 becomes 16. A result of 0 or less leaves the list as it
    // is.
    const int height = list.GetItemHeight(0);
    if (height > 0) list.SetItemHeight(0, (UINT)(height + height / 3));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Header texts

void ParseReferenceLines(const char* pszText, CompiledFormula& f) {
    // Both counts are cleared first, so an empty text removes the lines and at most one of the two
    // forms is in force.
    f.m_nRefGrid = 0;
    f.m_nRefCount = 0;
    if (!pszText || !*pszText) return;
    if (*pszText == '#') {
        // The count may stand apart from the mark ("# 3 0 100"): the values follow the count.
        char* end = nullptr;
        long count = std::strtol(pszText + 1, &end, 10);
        // "#3 0 100" stores the count 3 and the values 0 and 100. A count outside 0 to 7 becomes
        // 0, and then no values are read.
        f.m_nRefGrid = (BYTE)(count < 0 || count > 7 ? 0 : count);
        if (f.m_nRefGrid) ReadFloats(end, f.m_fRefValues, 2);
        return;
    }
    f.m_nRefCount = (BYTE)ReadFloats(pszText, f.m_fRefValues, 7);
}

void ParseAxisValues(const char* pszText, CompiledFormula& f) {
    f.m_nAxisCount = pszText && *pszText ? (BYTE)ReadFloats(pszText, f.m_fAxisValues, 4) : 0;
}

CString FindFunctionHelp(const std::string& file, int nFunctionId) {
    char open[16], close[16];
    std::snprintf(open, sizeof open, "#Fun%05d{", nFunctionId);
    std::snprintf(close, sizeof close, "#Fun%05d}", nFunctionId);
    const size_t start = file.find(open);
    if (start == std::string::npos) return CString();
    const size_t text = start + std::strlen(open) + 2;  // past the marker's line end
    const size_t end = file.find(close, start);
    // A closing marker inside the skipped two bytes would make end - text wrap around. The test
    // also ensures that text lies within the file, as substr requires.
    if (end == std::string::npos || end < text) return CString();
    return CString(platform::GbkCut(std::string_view(file).substr(text, end - text), kMaxHelpBytes));
}

// ---------------------------------------------------------------------------------------------
// CFormulaRichEdit

void CFormulaRichEdit::InsertText(const char* pszText, BOOL bUndoable) {
    // The kept selection is -1 until the focus has left once; then the text goes to the end.
    SetFocus();
    if (m_nSelStart < 0) m_nSelStart = m_nSelEnd = GetTextLength();
    SetSel(m_nSelStart, m_nSelEnd);
    ReplaceSel(pszText, bUndoable);
    const char* paren = std::strchr(pszText, '(');
    if (paren && paren[1]) {
        // The caret counts from the old selection start: "MA(X,N)" inserted at 10 has its "(" at
        // offset 2, so the caret lands at 13. The kept selection moves along, so a further
        // insertion goes between the brackets.
        m_nSelStart = m_nSelEnd = m_nSelStart + (long)(paren - pszText) + 1;
        SetSel(m_nSelStart, m_nSelEnd);
    }
}

void CFormulaRichEdit::OnKillFocus(CWnd* pNewWnd) {
    // InsertText works from this copy, so it is taken on each loss of focus.
    GetSel(m_nSelStart, m_nSelEnd);
    CRichEditCtrl::OnKillFocus(pNewWnd);
}

void CFormulaRichEdit::OnRButtonUp(UINT nFlags, CPoint point) {
    ShowSourceMenu(point);
    CRichEditCtrl::OnRButtonUp(nFlags, point);
}

void CFormulaRichEdit::ShowSourceMenu(CPoint point) {
    CMenu menu;
    if (!menu.LoadMenu(IDR_SOURCE_MENU)) return;
    CMenu* pPopup = menu.GetSubMenu(0);
    if (!pPopup) return;
    // TrackPopupMenu expects screen coordinates.
    ClientToScreen(&point);
    // TPM_RETURNCMD makes the call return the chosen id instead of sending a command message, so
    // the choice is carried out here. A dismissed menu returns 0 and does nothing.
    switch (pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, point.x, point.y, this)) {
    case ID_EDIT_CUT: Cut(); break;
    case ID_EDIT_COPY: Copy(); break;
    case ID_EDIT_PASTE: Paste(); break;
    case ID_EDIT_UNDO: Undo(); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// CFormulaEditorDlg

BEGIN_MESSAGE_MAP(CFormulaEditorDlg, CDialog)
    ON_BN_CLICKED(IDC_TEST, &CFormulaEditorDlg::OnTestFormula)
    ON_BN_CLICKED(IDC_NOTES, &CFormulaEditorDlg::OnUsageNotes)
    ON_BN_CLICKED(IDC_INSERT, &CFormulaEditorDlg::OnInsertFunction)
END_MESSAGE_MAP()

CFormulaEditorDlg::CFormulaEditorDlg(int nType, int nIndex, CWnd* pParent)
    : CDialog(IDD_FORMULA_EDITOR, pParent), m_nIndex(nIndex < 0 || nIndex >= g_FormulaCount ? -1 : nIndex),
      m_nType((BYTE)(nType ? nType : FORMULA_TYPE_DEFAULT)) {
    m_pFormula = NewWorkingFormula(&m_hFormula);
    // Without a working formula the object stays usable only as far as DoModal, which then returns
    // -1.
    if (!m_pFormula) return;
    if (m_nIndex >= 0) {
        const FormulaIndexRecord& r = g_FormulaIndex[m_nIndex];
        m_nType = r.type;
        if (const CompiledFormula* code = GetFormulaCode(&r))
            std::memcpy((void*)m_pFormula, code, offsetof(CompiledFormula, m_nArgCount));
    }
    // Names and notes are taken here too because FillFields runs only once the window exists.
    for (int i = 0; i < 6; ++i) {
        const FormulaParam& p = m_pFormula->m_Params[i];
        m_strParamNames[i] = FixedString(p.name, sizeof p.name);
        m_strParamNotes[i] = FixedString(p.note, sizeof p.note);
    }
}

CFormulaEditorDlg::~CFormulaEditorDlg() {
    // The handle is 0 after SaveFormula has given the working formula away, so it is not deleted
    // here a second time.
    if (m_hFormula) DeleteWorkingFormula(m_hFormula);
}

INT_PTR CFormulaEditorDlg::DoModal() {
    if (!m_pFormula) return -1;
    // The index is tested first, as a new formula has no record to look up. The password question
    // belongs to the parent because this dialog has no window yet.
    if (m_nIndex >= 0 && (g_FormulaIndex[m_nIndex].flags & FORMULA_PROTECTED) && !VerifyFormulaPassword(m_pParentWnd)) {
        AfxMessageBox(kNoEditRightText);
        return IDCANCEL;
    }
    return CDialog::DoModal();
}

BOOL CFormulaEditorDlg::OnInitDialog() {
    // The controls are attached first because FillFields writes to them directly.
    m_TypeList.SubclassDlgItem(IDC_TYPE, this);
    m_Source.SubclassDlgItem(IDC_SOURCE, this);
    m_Messages.SubclassDlgItem(IDC_MESSAGES, this);
    // A null device with line width 0 makes a rich edit wrap its lines at the window's width.
    m_Messages.SetTargetDevice(nullptr, 0);
    GrowItemHeight(m_TypeList);
    // Decimals are limited to one character because the header keeps them in a single char.
    static const struct { int id; int bytes; } kLimits[] = {
        { IDC_NAME, 8 }, { IDC_DESCRIPTION, 20 }, { IDC_DECIMALS, 1 }, { IDC_REF_LINES, 40 }, { IDC_AXIS, 30 } };
    for (const auto& l : kLimits)
        if (auto* pEdit = static_cast<CEdit*>(GetDlgItem(l.id))) pEdit->LimitText(l.bytes);
    for (int i = 0; i < 6; ++i) {
        if (auto* pName = static_cast<CEdit*>(GetDlgItem(IDC_PARAM_FIRST + 5 * i))) pName->LimitText(8);
        if (auto* pNote = static_cast<CEdit*>(GetDlgItem(IDC_PARAM_FIRST + 5 * i + 4))) pNote->LimitText(16);
    }
    FillFields();
    CDialog::OnInitDialog();  // the controls take the member values
    // Text filled in by the program must not count as an edit: CollectFields decides by the
    // source's flag whether to compile.
    m_Source.SetModify(FALSE);
    m_Messages.SetModify(FALSE);
    return TRUE;
}

void CFormulaEditorDlg::FillFields() {
    // 1. The type list: the sub-types of a group that has them, else the group alone.
    m_TypeList.ResetContent();
    const int group = FindFormulaCategory(m_nType);
    if (group < g_FormulaTypeLetters.GetSize() && g_FormulaTypeLetters[group] == 'T') {
        // A type found in none of the entries selects item 0, and CollectFields then takes that
        // item's type.
        int selected = 0;
        for (int i = 0; i < g_FormulaFirstTypeKeys.GetSize() && i < g_FormulaFirstTypeValues.GetSize(); ++i) {
            const int item = m_TypeList.AddString(g_FormulaFirstTypeKeys[i]);
            m_TypeList.SetItemData(item, g_FormulaFirstTypeValues[i]);
            if (g_FormulaFirstTypeValues[i] == m_nType) selected = item;
        }
        m_TypeList.SetCurSel(selected);
    } else {
        // The single entry fixes the type. If no number matches, the list stays empty and
        // CollectFields keeps m_nType.
        for (int i = 0; i < g_FormulaTypeNumbers.GetSize() && i < g_FormulaTypeNames.GetSize(); ++i) {
            if (g_FormulaTypeNumbers[i] != m_nType) continue;
            m_TypeList.SetItemData(m_TypeList.AddString(g_FormulaTypeNames[i]), m_nType);
            m_TypeList.SetCurSel(0);
            break;
        }
    }

    // 2. Name, flags and description of a stored formula.
    if (m_nIndex >= 0) {
        const FormulaIndexRecord& r = g_FormulaIndex[m_nIndex];
        m_strName = FixedString(r.name, sizeof r.name);
        m_strDescription = FixedString(r.description, sizeof r.description);
        m_nFlags = r.flags;
    } else {
        m_nFlags = 0;
    }
    m_bProtected = (m_nFlags & FORMULA_PROTECTED) ? 1 : 0;

    // 3. Composite fields are never drawn: no display settings.
    if (m_nType == FORMULA_TYPE_COMPOSITE) {
        // IDC_OVERLAY + 1 and + 2 are the other two buttons of the overlay radio group.
        static const int kDisplayControls[] = { IDC_OVERLAY_LABEL, IDC_OVERLAY, IDC_OVERLAY + 1, IDC_OVERLAY + 2,
                                                IDC_FLIP, IDC_DECIMALS_LABEL, IDC_DECIMALS, IDC_REF_LABEL,
                                                IDC_REF_LINES, IDC_AXIS_LABEL, IDC_AXIS };
        for (int id : kDisplayControls)
            if (CWnd* pWnd = GetDlgItem(id)) pWnd->ShowWindow(SW_HIDE);
    }

    // 4, 5. Display settings as text.
    const CompiledFormula& f = *m_pFormula;
    m_nOverlay = f.m_nOverlay <= 2 ? f.m_nOverlay : 0;
    m_bFlip = f.m_bFlip != 0;
    // Blank and 0 both show as an empty field, which CollectFields turns back into a blank.
    m_strDecimals = f.m_cDecimals == ' ' || !f.m_cDecimals ? CString() : CString(f.m_cDecimals, 1);
    m_strRefLines.Empty();
    if (f.m_nRefGrid) {
        // Writes the form that ParseReferenceLines reads, such as "#3 0 100"; without a grid count
        // the values follow each other, as in "20 50 80 ".
        m_strRefLines.Format("#%d %g %g", f.m_nRefGrid, FloatAt(f.m_fRefValues, 0), FloatAt(f.m_fRefValues, 1));
    } else {
        for (int i = 0; i < f.m_nRefCount && i < 7; ++i) m_strRefLines.AppendFormat("%g ", FloatAt(f.m_fRefValues, i));
    }
    m_strAxis.Empty();
    for (int i = 0; i < f.m_nAxisCount && i < 4; ++i) m_strAxis.AppendFormat("%g ", FloatAt(f.m_fAxisValues, i));

    // 6. Parameters.
    for (int i = 0; i < 6; ++i) {
        const FormulaParam& p = f.m_Params[i];
        m_strParamNames[i] = FixedString(p.name, sizeof p.name);
        m_strParamNotes[i] = FixedString(p.note, sizeof p.note);
        m_fParams[i][0] = p.minimum;
        m_fParams[i][1] = p.maximum;
        m_fParams[i][2] = p.defaultValue;
    }

    // 7. Source and notes of a stored formula (the source in clear).
    if (m_nIndex >= 0) {
        LoadFormulaTextFile(GetFormulaSourcePath(m_strName), &m_Source, m_strSource, m_nFlags != 0);
        LoadFormulaTextFile(GetFormulaNotesPath(m_strName), &m_Messages, m_strNotes, false);
        // The notes as last loaded or saved; SaveFormula passes them on beside the current ones.
        m_strNotesLoaded = m_strNotes;
    }

    // 8. The message area starts on the notes.
    m_Source.SetWindowText(m_strSource);
    m_Messages.SetWindowText(m_strNotes);
    SetResultCaption("用法注释");
    m_bShowingNotes = TRUE;
}

void CFormulaEditorDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NAME, m_strName);
    DDX_Text(pDX, IDC_DESCRIPTION, m_strDescription);
    DDX_Text(pDX, IDC_HIDDEN, m_strHidden);
    DDX_Check(pDX, IDC_PROTECT, m_bProtected);
    for (int i = 0; i < 6; ++i) {
        const int id = IDC_PARAM_FIRST + 5 * i;
        DDX_Text(pDX, id, m_strParamNames[i]);
        // The three numbers sit at id + 1 to id + 3: for the second parameter, 1219 to 1221 hold
        // minimum, maximum and default.
        for (int k = 0; k < 3; ++k) DDX_Text(pDX, id + 1 + k, m_fParams[i][k]);
        DDX_Text(pDX, id + 4, m_strParamNotes[i]);
    }
    // The exchange gives the position of the checked button in the group, or -1 when none is
    // checked, which CollectFields stores as 0.
    DDX_Radio(pDX, IDC_OVERLAY, m_nOverlay);
    DDX_Check(pDX, IDC_FLIP, m_bFlip);
    DDX_Text(pDX, IDC_DECIMALS, m_strDecimals);
    DDX_Text(pDX, IDC_REF_LINES, m_strRefLines);
    DDX_Text(pDX, IDC_AXIS, m_strAxis);
}

// Once a result text stands in the message area, the flag is off and the call does nothing.
// Without that test the result would be stored as the user's notes.
void CFormulaEditorDlg::TakeNotesBack() {
    if (!m_bShowingNotes) return;
    m_Messages.GetWindowText(m_strNotes);
    m_bShowingNotes = FALSE;
}

int CFormulaEditorDlg::CollectFields() {
    // 1. Notes being edited in the message area.
    TakeNotesBack();
    // 2. The controls' values.
    if (!UpdateData(TRUE)) return -1;
    CompiledFormula& f = *m_pFormula;
    f.m_nOverlay = (BYTE)(m_nOverlay >= 0 && m_nOverlay <= 2 ? m_nOverlay : 0);
    f.m_bFlip = m_bFlip ? 1 : 0;
    f.m_cDecimals = m_strDecimals.IsEmpty() ? ' ' : m_strDecimals[0];
    m_nFlags = m_bProtected ? FORMULA_PROTECTED : 0;
    // 3. Parameters: a named one starts at its default, an unnamed one has no value.
    for (int i = 0; i < 6; ++i) {
        FormulaParam& p = f.m_Params[i];
        p.minimum = m_fParams[i][0];
        p.maximum = m_fParams[i][1];
        p.defaultValue = m_fParams[i][2];
        p.current = m_strParamNames[i].IsEmpty() ? FLT_MAX : p.defaultValue;
        CopyGbk(p.name, sizeof p.name, m_strParamNames[i]);
        CopyGbk(p.note, sizeof p.note, m_strParamNotes[i]);
    }
    // 4, 5. Reference lines and extra axis values.
    ParseReferenceLines(m_strRefLines, f);
    ParseAxisValues(m_strAxis, f);
    // 6. Type, a cleared message area and the source.
    const int item = m_TypeList.GetCurSel();
    // With nothing selected GetCurSel is negative and the present type stays.
    if (item >= 0) m_nType = (BYTE)m_TypeList.GetItemData(item);
    m_strMessages.Empty();
    // The notes are already in m_strNotes, so clearing the shared area loses nothing and the
    // coming messages start from empty.
    m_Messages.SetWindowText("");
    m_Source.GetWindowText(m_strSource);
    // 7.
    return m_Source.GetModify() ? FORMULA_SOURCE_EDITED : FORMULA_SOURCE_UNCHANGED;
}

// The tables of an earlier compile are freed before new ones are built. A source under three
// characters returns 1, a failure, without reaching the compiler. m_pFormula must not be null
// here. The compiler gets this dialog as its report target and the type chosen in the list.
int CFormulaEditorDlg::CompileSource() {
    m_pFormula->FreeTables();
    if (m_strSource.GetLength() < 3) return 1;
    return CompileFormulaText(m_pFormula, m_strSource, this, m_nType);
}

int CFormulaEditorDlg::SaveFormula(int nState) {
    if (!m_hFormula) return FORMULA_COMPILE_FAILED;
    FormulaEditValues v;
    v.nIndex = m_nIndex;
    v.nType = m_nType;
    v.nFlags = m_nFlags;
    v.strName = m_strName;
    v.strDescription = m_strDescription;
    v.strSource = m_strSource;
    v.strNotes = m_strNotes;
    v.strNotesLoaded = m_strNotesLoaded;
    v.hWorking = m_hFormula;
    // Compiling is passed in as a callback, so SaveEditedFormula decides whether it is needed for
    // the given state.
    const int result = SaveEditedFormula(v, nState, [this] { return CompileSource(); });
    if (!v.hWorking) {  // a built-in formula keeps it as its override
        m_hFormula = 0;
        m_pFormula = nullptr;
    }
    // What was just stored becomes the new baseline for the notes.
    if (result == FORMULA_SAVED || result == FORMULA_UNCHANGED) m_strNotesLoaded = m_strNotes;
    // Views are told only when an edited source was saved; changed settings alone or a batch
    // import send nothing.
    if (result == FORMULA_SAVED && nState == FORMULA_SOURCE_EDITED && g_pMainFrame)
        g_pMainFrame->BroadcastToViews(m_strName);
    return result;
}

void CFormulaEditorDlg::SetResultCaption(const char* pszCaption) {
    // A batch import has no window, so there is no caption to set.
    if (GetSafeHwnd()) SetDlgItemText(IDC_RESULT_CAPTION, pszCaption);
}

void CFormulaEditorDlg::ShowMessages(const CString& text) {
    if (!GetSafeHwnd()) return;
    // Notes on display must be fetched before the text replaces them, or the user's changes to
    // them would be lost.
    TakeNotesBack();
    m_Messages.SetWindowText(text);
}

void CFormulaEditorDlg::OnTestFormula() {
    int state = CollectFields();
    if (state < 0) return;
    // The variable changes meaning here: 0 means edited before this line and compiled after it.
    // Any other compile result than 0 adds no text below.
    if (state == FORMULA_SOURCE_EDITED) state = CompileSource();
    SetResultCaption("测试结果");
    if (state == FORMULA_SOURCE_UNCHANGED) {
        ShowMessages("公式未改变!");
    } else if (state == 0) {
        m_strMessages += "测试通过!";
        ShowMessages(m_strMessages);
    }
}

void CFormulaEditorDlg::OnOK() {
    const int state = CollectFields();
    if (state < 0) return;
    const int result = SaveFormula(state);
    // A failed save leaves the dialog open with everything the user typed.
    if (result != FORMULA_SAVED && result != FORMULA_UNCHANGED) return;
    m_Source.SetModify(FALSE);
    EndDialog(IDOK);
}

// Puts the kept notes back over a result text. If they are already showing, reloading them would
// discard what was typed since.
void CFormulaEditorDlg::OnUsageNotes() {
    if (m_bShowingNotes) return;
    SetResultCaption("用法注释");
    m_Messages.SetWindowText(m_strNotes);
    m_bShowingNotes = TRUE;
}

void CFormulaEditorDlg::OnInsertFunction() {
    CInsertFunctionDlg dlg(this);
    if (dlg.DoModal() != IDOK || dlg.m_nFunctionId < 0) return;
    for (int i = 0; i < g_FunNames.GetSize(); ++i) {
        if (g_FunNames[i].key != dlg.m_nFunctionId) continue;
        // The source lost the focus before the function dialog opened, so InsertText replaces the
        // selection kept at that moment.
        m_Source.InsertText(g_FunNames[i].name, FALSE);
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// CInsertFunctionDlg

BEGIN_MESSAGE_MAP(CInsertFunctionDlg, CDialog)
    ON_LBN_SELCHANGE(IDC_CATEGORIES, &CInsertFunctionDlg::OnCategoryChanged)
    ON_LBN_SELCHANGE(IDC_FUNCTIONS, &CInsertFunctionDlg::OnFunctionChanged)
    ON_LBN_DBLCLK(IDC_FUNCTIONS, &CInsertFunctionDlg::OnFunctionDblClk)
END_MESSAGE_MAP()

CInsertFunctionDlg::CInsertFunctionDlg(CWnd* pParent) : CDialog(IDD_INSERT_FUNCTION, pParent) {}

BOOL CInsertFunctionDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_Categories.SubclassDlgItem(IDC_CATEGORIES, this);
    m_Functions.SubclassDlgItem(IDC_FUNCTIONS, this);
    GrowItemHeight(m_Categories);
    GrowItemHeight(m_Functions);
    // The help file first, so that the first function shows its help.
    if (!ReadFileBytes(g_AppDir + "FmFunExplain.Cfg", m_strHelpFile)) m_strHelpFile.clear();
    m_Categories.SetItemData(m_Categories.AddString("全部"), 0);
    // Category 0 stands for all, so the names are numbered from 1: g_FunTypes[0] lists the entries
    // whose type is 1.
    for (int i = 0; i < g_FunTypes.GetSize(); ++i) m_Categories.SetItemData(m_Categories.AddString(g_FunTypes[i]), i + 1);
    m_Categories.SetCurSel(0);
    FillFunctionList(0);
    return TRUE;
}

void CInsertFunctionDlg::FillFunctionList(int nCategory) {
    // Choosing the same category again keeps the selected function. m_nCategory starts at -1, so
    // the first call with 0 is not skipped.
    if (nCategory == m_nCategory) return;
    m_nCategory = nCategory;
    m_Functions.ResetContent();
    for (int i = 0; i < g_FunNames.GetSize(); ++i) {
        const FunNameEntry& e = g_FunNames[i];
        if (nCategory && e.type != nCategory) continue;
        CString text;
        text.Format("%-16s%s", e.id.c_str(), e.description.c_str());
        // The key travels as item data, since the line's text is only for display; the help lookup
        // and OnOK read it from there.
        m_Functions.SetItemData(m_Functions.AddString(text), e.key);
    }
    m_Functions.SetCurSel(0);
    // Selecting by code sends no LBN_SELCHANGE, so the help is refreshed explicitly.
    ShowFunctionHelp();
}

void CInsertFunctionDlg::ShowFunctionHelp() {
    const int item = m_Functions.GetCurSel();
    CString help;
    // No selection, no file or no matching markers leaves the text empty, which clears the help of
    // the function shown before.
    if (item >= 0 && !m_strHelpFile.empty()) help = FindFunctionHelp(m_strHelpFile, (int)m_Functions.GetItemData(item));
    SetDlgItemText(IDC_HELP, help);
}

void CInsertFunctionDlg::OnCategoryChanged() {
    const int item = m_Categories.GetCurSel();
    if (item >= 0) FillFunctionList((int)m_Categories.GetItemData(item));
}

void CInsertFunctionDlg::OnFunctionChanged() { ShowFunctionHelp(); }

void CInsertFunctionDlg::OnFunctionDblClk() { OnOK(); }

void CInsertFunctionDlg::OnOK() {
    const int item = m_Functions.GetCurSel();
    // OK also closes an empty or unselected list; -1 then tells OnInsertFunction to insert
    // nothing.
    m_nFunctionId = item >= 0 ? (int)m_Functions.GetItemData(item) : -1;
    EndDialog(IDOK);
}
