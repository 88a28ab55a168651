// The frame's side of the keyboard wizard: the code lookup popup's place and rows, the code
// typed or chosen there, and what a choice in the list does.
#include <cstring>

#include "formula/FormulaIndex.h"
#include "framework/BasePageView.h"
#include "market/InstrumentLookup.h"
#include "market/Utilities.h"
#include "platform/dialogs/MessageBox.h"
#include "shell/MainFrame.h"

namespace {

// Each row of the lookup popup carries a numeric key, and the range it falls in decides what
// choosing it does. A formula, function key or menu row turns into a posted message, while an
// instrument row sets g_pCurInstrument and g_CurInstrumentKind and then sends Enter, so that the
// page opens through the normal key handling. The typed code is kept beside this in m_TypedCode
// and m_nTypedCodeLength and is wiped once a choice has been carried out. The remaining methods
// place the popup and fill its rows.
constexpr UINT kFormulaRows = 0x10001000;       // + formula index
// Exclusive end: the range has room for 0x300 (768) formulas.
constexpr UINT kFormulaRowsEnd = 0x10001300;
constexpr UINT kFunctionKeyRows = 0x100004F0;   // + F-key number
constexpr UINT kFunctionKeyRowsEnd = 0x10000500;
constexpr UINT kFirstFormulaCommand = 35006;
constexpr UINT kFirstMenuCommand = 32771;
constexpr BYTE kFormulaRowColour = 4;
constexpr int kTypedCodeMax = 9;

// A field that fills all n bytes has no terminator, so the length is bounded by n.
CString FieldText(const char* p, size_t n) { return CString(p, (int)strnlen(p, n)); }

}  // namespace

int CMainFrame::CreateCodeLookup() {
    if (!m_CodeLookup.Create(this)) return 0;
    m_CodeLookup.SetFocus();
    m_CodeLookup.RemoveAllRows();
    m_CodeLookup.ShowWindow(SW_HIDE);
    return 1;
}

void CMainFrame::ShowCodeLookup(int nMode) {
    if (!m_CodeLookup.GetSafeHwnd()) return;
    if (nMode != 0) {
        CRect popup;
        m_CodeLookup.GetWindowRect(&popup);
        // A stored size counts only when positive; otherwise the popup keeps the size it has now.
        const int cx = m_nCodeLookupWidth > 0 ? m_nCodeLookupWidth : popup.Width();
        const int cy = m_nCodeLookupHeight > 0 ? m_nCodeLookupHeight : popup.Height();
        // Above the right end of the status bar (of the client area when there is none).
        CRect bar;
        if (m_wndStatusBar.GetSafeHwnd()) {
            m_wndStatusBar.GetClientRect(&bar);
            m_wndStatusBar.ClientToScreen(&bar);
        } else {
            GetClientRect(&bar);
            ClientToScreen(&bar);
            // Collapses the rectangle to its bottom edge, so the popup lies inside the client
            // area: with the bottom at 700 and cy 200, its top is 500.
            bar.top = bar.bottom;
        }
        m_CodeLookup.SetWindowPos(nullptr, bar.right - cx, bar.top - cy, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_CodeLookup.ShowPopup(nMode);
}

void CMainFrame::SetTypedCode(const char* pszText) {
    if (!pszText) pszText = "";
    const int length = (int)strlen(pszText);
    std::memset(m_TypedCode, 0, sizeof m_TypedCode);
    m_nTypedCodeLength = length;
    // Longer text is cut to nine characters; the memset above has already zeroed what follows
    // them.
    if (length > kTypedCodeMax) {
        m_nTypedCodeLength = kTypedCodeMax;
        std::memcpy(m_TypedCode, pszText, kTypedCodeMax);
    } else if (g_CurInstrumentKind >= 2 && length < 7 && g_pCurInstrument) {
        // A short code of kind 2 or above is stored as the instrument's whole key, while
        // m_nTypedCodeLength remains the length of the text.
        std::memcpy(m_TypedCode, &g_pCurInstrument->key, sizeof g_pCurInstrument->key);
    } else {
        std::memcpy(m_TypedCode, pszText, (size_t)length + 1);
    }
}

void CMainFrame::ClearTypedCode() {
    // g_pCurInstrument is left alone here; only the selection, the typed text and the popup are
    // reset.
    g_SelectedCodeId = -1;
    m_nTypedCodeLength = 0;
    std::memset(m_TypedCode, 0, sizeof m_TypedCode);
    ShowCodeLookup(0);
}

// Command 33199: the row chosen in the list runs its command or key, or its instrument becomes
// the current one and its page opens.
void CMainFrame::OnCodeListChoice() {
    // 1.
    const int key = m_CodeLookup.m_nPickedKey;
    // Dropped before the key is looked at, so a cancelled pick (-1) or a command row leaves no
    // earlier instrument current.
    g_pCurInstrument = nullptr;
    g_CurInstrumentKind = 0;
    g_SelectedCodeId = key;
    if (key == -1) return;
    // The kind is 0 at this point, so the input is stored as typed, never as an instrument key.
    SetTypedCode(m_CodeLookup.GetInput());

    const UINT k = (UINT)key;
    // Key 0x10001005 is formula 5 and posts command 35011.
    if (k >= kFormulaRows && k < kFormulaRowsEnd) {
        // 2.
        PostMessage(WM_COMMAND, kFirstFormulaCommand + (k - kFormulaRows), 0);
    } else if (k >= kFunctionKeyRows && k < kFunctionKeyRowsEnd) {
        // 3.
        CWnd* pTarget = GetActiveView();
        // With no active view the frame takes the key itself.
        if (!pTarget) pTarget = this;
        pTarget->PostMessage(WM_KEYDOWN, VK_F1 + (k - kFunctionKeyRows), (LPARAM)(DWORD)0xFFFF0000u);
    } else if (k >= LOOKUP_INSTRUMENT_ROWS_END) {
        // 4.
        PostMessage(WM_COMMAND, kFirstMenuCommand + (k - LOOKUP_INSTRUMENT_ROWS_END), 0);
    } else {
        // 5.
        const int n = (int)(k & 0xFFFF);
        // The low 16 bits of the key are the table index, checked against the current count before
        // use; an index beyond it ends in the error box.
        if (k >= LOOKUP_FUTURES_ROWS && k < LOOKUP_FUTURES_ROWS + 0x10000 && g_FuturesTable && n < g_FuturesCount) {
            g_pCurInstrument = &g_FuturesTable[n];
            g_CurInstrumentKind = 2;
        } else if (k >= LOOKUP_STOCK_ROWS && k < LOOKUP_FUTURES_ROWS && g_StockTable && n < g_StockCount) {
            g_pCurInstrument = &g_StockTable[n];
            g_CurInstrumentKind = 1;
        } else {
            AfxMessageBox("CodeList Error");
            m_CodeLookup.ShowPopup(0);
            return;
        }
        // 6.
        CString code = FieldText(g_pCurInstrument->key.code, sizeof g_pCurInstrument->key.code);
        code.TrimRight();
        // Stored again now that the instrument is known: for a future with a code under seven
        // characters this puts its key in m_TypedCode.
        SetTypedCode(code);
        CBasePageView* pView = nullptr;
        PageDescriptor* pd = GetActivePageDescriptor(&pView);
        // The mask accepts ids whose bits 4 to 6 are all set: 114 (0x72) passes, 96 (0x60) does
        // not.
        const bool bChartTakesIt =
            pd && (pd->pageId == 99 || pd->pageId == 611 || pd->pageId == 0x8063 || (pd->pageId & 0x70) == 0x70);
        // Sent, not posted, so Enter is handled before ClearTypedCode below wipes the typed code
        // and the selection.
        if (bChartTakesIt) pView->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
        else SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    }
    // 7.
    ClearTypedCode();
}

void CMainFrame::RegisterFormulaCodes() {
    if (!g_FormulaIndex) return;
    // Stops at the end of the key range even if more formulas are loaded.
    for (int i = 0; i < g_FormulaCount && kFormulaRows + (UINT)i < kFormulaRowsEnd; ++i) {
        const FormulaIndexRecord& formula = g_FormulaIndex[i];
        if ((formula.flags & FORMULA_NO_CODE) || formula.type < 9 || formula.type > 60) continue;
        const CString texts[3] = {FieldText(formula.name, sizeof formula.name), "",
                                  FieldText(formula.description, sizeof formula.description)};
        // The key uses the index in g_FormulaIndex, not a count of added rows, so skipped formulas
        // leave gaps and OnCodeListChoice can subtract kFormulaRows to get the formula back.
        m_CodeLookup.AddRow(kFormulaRows + (UINT)i, texts, kFormulaRowColour, 0);
    }
}

// ---- The lookup list as the initial data and the menus fill it ------------------------------

int CMainFrame::DeleteLookupRows(UINT low, UINT high) { return m_CodeLookup.RemoveRowsInKeyRange(low, high); }
bool CMainFrame::AppendLookupRows(LookupRows&& rows) { return m_CodeLookup.AddRows(std::move(rows)); }
void CMainFrame::RewriteLookupRow(const LookupRow& row) { m_CodeLookup.RewriteRow(row); }
bool CMainFrame::AppendInstrumentRows(InstrumentRowKeys&& keys) { return m_CodeLookup.AddInstrumentRows(keys); }
void CMainFrame::RefreshInstrumentRow(UINT key) { m_CodeLookup.RefreshInstrumentRow(key); }
void CMainFrame::SelectFirstLookupRow() { m_CodeLookup.SelectRow(m_CodeLookup.GetList().m_nFixedRows); }
void CMainFrame::ResetLookupScrollBars() { m_CodeLookup.GetList().ResetScrollBars(); }
