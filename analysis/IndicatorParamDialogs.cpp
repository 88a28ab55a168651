/*
 * Runs two kinds of settings dialog: a small one for one or two day counts kept as an INI list,
 * and a large one for a formula's parameters, visible lines and line colours. The large one works
 * live: spin clicks, the moving average box, colour picks and the visible line count go to the
 * owning indicator at once, and m_bChanged records that. Starting values are copied in the
 * constructor and in OnInitDialog. OnCancel pushes those copies back to the owner, while OnOK
 * clamps the typed values, writes changed ones into the formula and saves it.
 */
#include "analysis/IndicatorParamDialogs.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "analysis/ChartPane.h"
#include "analysis/DrawToolDialogs.h"
#include "analysis/KLineChart.h"
#include "analysis/TechObjFormer.h"
#include "formula/FormulaIndex.h"
#include "market/IniFile.h"
#include "platform/controls/SpinButtonCtrl.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/DataExchange.h"

namespace {

enum : UINT { IDD_MIKE_PARAMS = 119, IDD_VOLUME_PARAMS = 145, IDD_INDICATOR_PARAMS = 304 };
enum { IDC_PARAM_FIRST = 1002, IDC_PARAM_SECOND = 1003 };
enum {
    IDC_NOTES = 5,
    IDC_PARAM_LABEL = 1260,    // ..1265
    IDC_PARAM_VALUE = 1266,    // ..1271
    IDC_PARAM_DEFAULT = 1272,  // ..1277
    IDC_VISIBLE_LINES = 1278,
    IDC_VISIBLE_LABEL = 1321,
    IDC_COLOUR_LABEL = 1332,
    IDC_PERSONAL_ONLY = 1333,
    IDC_COLOUR_HINT = 1334,
    IDC_MOVING_AVERAGE = 1335,
    IDC_COLOUR_GRID = 1359,
    IDC_PARAM_SPIN = 1369,     // ..1374
};
// Pixels taken off the dialog's width when there are no colours to list.
constexpr int kNarrowerWithoutColours = 120;

}  // namespace

// Entries beyond the returned count keep their old contents, so a caller can fill in defaults
// first. A stored list 5;10;20 read with nMax 2 gives 5 and 10 and returns 2.
int ReadIniIntValues(const char* section, const char* key, int* pValues, int nMax) {
    CArray<int, int> list;
    if (!ReadIniIntList(section, key, list)) return 0;
    const int n = std::min(nMax, list.GetSize());
    for (int i = 0; i < n; ++i) pValues[i] = list[i];
    return n;
}

void WriteIniIntValues(const char* section, const char* key, const int* pValues, int nCount) {
    CArray<int, int> list;
    for (int i = 0; i < nCount; ++i) list.Add(pValues[i]);
    WriteIniIntList(section, key, list);
}

// A count other than 1 is taken as 2, which keeps m_nCount within the two slots of m_nValues.
CIndicatorIntParamDlg::CIndicatorIntParamDlg(const char* pszSection, const char* pszKey, int nCount, CWnd* pParent)
    : CDialog(nCount == 1 ? IDD_MIKE_PARAMS : IDD_VOLUME_PARAMS, pParent), m_strSection(pszSection),
      m_strKey(pszKey), m_nCount(nCount == 1 ? 1 : 2) {
    if (m_nCount == 1) {
        m_nValues[0] = 25;
    } else {
        m_nValues[0] = 5;
        m_nValues[1] = 10;
    }
    // Read after the defaults are set: a missing key leaves both in place, and a list with one
    // number leaves the second.
    ReadIniIntValues(m_strSection, m_strKey, m_nValues, m_nCount);
}

void CIndicatorIntParamDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // MIKE needs at least one day; a volume average of 0 days is switched off.
    const int low = m_nCount == 1 ? 1 : 0;
    DDX_Text(pDX, IDC_PARAM_FIRST, m_nValues[0]);
    // The check follows its own DDX_Text directly, because in MFC a failed check puts the focus on
    // the control exchanged last.
    DDV_MinMaxInt(pDX, m_nValues[0], low, 365);
    if (m_nCount == 2) {
        DDX_Text(pDX, IDC_PARAM_SECOND, m_nValues[1]);
        DDV_MinMaxInt(pDX, m_nValues[1], low, 365);
    }
}

void CIndicatorIntParamDlg::OnOK() {
    // A value out of range makes UpdateData fail; the dialog then stays open and nothing is
    // written.
    if (!UpdateData(TRUE)) return;
    WriteIniIntValues(m_strSection, m_strKey, m_nValues, m_nCount);
    EndDialog(IDOK);
}

// ---- dialog 304 ----

BEGIN_MESSAGE_MAP(CIndicatorParamDlg, CDialog)
    ON_NOTIFY_RANGE(UDN_DELTAPOS, IDC_PARAM_SPIN, IDC_PARAM_SPIN + 5, &CIndicatorParamDlg::OnSpin)
    ON_BN_CLICKED(IDC_MOVING_AVERAGE, &CIndicatorParamDlg::OnMovingAverage)
    ON_EN_CHANGE(IDC_VISIBLE_LINES, &CIndicatorParamDlg::OnVisibleLinesChange)
    ON_NOTIFY(NM_DBLCLK, IDC_COLOUR_GRID, &CIndicatorParamDlg::OnColourDblClk)
    ON_BN_CLICKED(IDC_NOTES, &CIndicatorParamDlg::OnShowNotes)
END_MESSAGE_MAP()

CIndicatorParamDlg::CIndicatorParamDlg(FormulaIndexRecord* pRecord, CompiledFormula* pFormula, const float* pCurrent,
                                       const std::vector<COLORREF>* pColours, const std::vector<int>* pLines,
                                       CTechObjFormer* pOwner, CWnd* pParent)
    : CDialog(IDD_INDICATOR_PARAMS, pParent), m_pRecord(pRecord), m_pFormula(pFormula), m_pOwner(pOwner) {
    // pCurrent must point to as many floats as m_fCurrent holds, since the whole array is copied.
    if (pCurrent) std::memcpy(m_fCurrent, pCurrent, sizeof m_fCurrent);
    std::memcpy(m_fAtOpen, m_fCurrent, sizeof m_fAtOpen);
    if (pColours && !pColours->empty()) {
        m_bHasColours = true;
        m_Colours = *pColours;
        if (pLines) m_Lines = *pLines;
        // Keeps one line number per colour, so both lists can be indexed by the grid row. Missing
        // entries become -1, and surplus ones are cut.
        m_Lines.resize(m_Colours.size(), -1);
    }
    if (m_pFormula) {
        for (int i = 0; i < 6; ++i) m_fDefault[i] = m_pFormula->m_Params[i].defaultValue;
        m_nVisibleAtOpen = m_pFormula->m_nVisibleLines;
    }
}

BOOL CIndicatorParamDlg::OnInitDialog() {
    // Copied here and not in the constructor, so a value set between construction and showing
    // counts as the starting one.
    m_bMovingAtOpen = m_bMovingAverage;
    m_ColoursAtOpen = m_Colours;
    // m_nVisibleLines holds a character, not a number: '3' appears as 3, while a blank or zero
    // leaves the text as it was.
    if (m_pFormula && m_pFormula->m_nVisibleLines >= '0' && m_pFormula->m_nVisibleLines <= '9')
        m_strVisibleLines = CString((char)m_pFormula->m_nVisibleLines, 1);
    // The base class runs a data exchange that attaches m_Grid to its control; the grid calls
    // below depend on it.
    CDialog::OnInitDialog();

    // The zeroed buffer supplies the end of a name that fills its whole field.
    char name[10] = {};
    if (m_pRecord) std::memcpy(name, m_pRecord->name, sizeof m_pRecord->name);
    SetWindowText(CString(name) + " 参数设置,颜色设置,指标用法");

    // The intraday formula of a chart with days loaded offers its moving average.
    CDrawKLineChart* pChart = m_pOwner && m_pOwner->m_pPane ? m_pOwner->m_pPane->m_pChart : nullptr;
    m_bOptionShown = m_pOwner && m_pOwner->m_nSpecialMode == FORMER_MODE_INTRADAY && pChart && pChart->m_nDaysLoaded > 0;
    if (m_bOptionShown) GetDlgItem(IDC_MOVING_AVERAGE)->ShowWindow(SW_SHOW);

    m_nParamCount = 0;
    // The first parameter without a name ends the list, so the rows in use run without a gap from
    // 0.
    for (int i = 0; m_pFormula && i < 6 && m_pFormula->m_Params[i].name[0]; ++i) {
        const FormulaParam& param = m_pFormula->m_Params[i];
        CString label(param.name, (int)strnlen(param.name, sizeof param.name));
        if (param.note[0]) label += " " + CString(param.note, (int)strnlen(param.note, sizeof param.note));
        SetDlgItemText(IDC_PARAM_LABEL + i, label);
        auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_PARAM_SPIN + i));
        // The values are stepped here; the arrows only say up or down.
        if (spin) spin->SetRange(0, 100);
        ++m_nParamCount;
    }
    ShowParamRows();

    // Zero means that the formula has no such setting; OnOK then leaves it alone too.
    if (m_pFormula && m_pFormula->m_nVisibleLines) {
        GetDlgItem(IDC_VISIBLE_LABEL)->ShowWindow(SW_SHOW);
        GetDlgItem(IDC_VISIBLE_LINES)->ShowWindow(SW_SHOW);
    }

    if (m_bHasColours) {
        m_Grid.m_nMode = GRID_MODE_SWATCH;
        m_Grid.m_bEditable = FALSE;
        m_Grid.SetColumnCount(2);
        m_Grid.SetColumnWidth(0, 50, FALSE);
        m_Grid.SetColumnWidth(1, 40, FALSE);
        m_Grid.SetColumnFormat(0, DT_CENTER | DT_VCENTER | DT_SINGLELINE, GRID_COL_TEXT, "");
        m_Grid.SetGridLines(3);
        for (size_t i = 0; i < m_Colours.size(); ++i) {
            CString texts[2];
            texts[1].Format("指标%d", m_Lines[i] + 1);
            // The row key carries the colour itself, and row i belongs to m_Colours[i];
            // OnColourDblClk relies on both.
            m_Grid.InsertRow(m_Colours[i], texts, 0, 0);
        }
    } else {
        GetDlgItem(IDC_COLOUR_LABEL)->ShowWindow(SW_HIDE);
        GetDlgItem(IDC_COLOUR_HINT)->ShowWindow(SW_HIDE);
        m_Grid.ShowWindow(SW_HIDE);
        CRect rect;
        GetWindowRect(&rect);
        SetWindowPos(nullptr, 0, 0, rect.Width() - kNarrowerWithoutColours, rect.Height(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // m_nParamCount is final only now, so this exchange fills the parameter and default fields.
    UpdateData(FALSE);
    return TRUE;
}

void CIndicatorParamDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_COLOUR_GRID, m_Grid);
    DDX_Text(pDX, IDC_VISIBLE_LINES, m_strVisibleLines);
    DDX_Check(pDX, IDC_PERSONAL_ONLY, m_bPersonalOnly);
    DDX_Check(pDX, IDC_MOVING_AVERAGE, m_bMovingAverage);
    for (int i = 0; i < m_nParamCount; ++i) {
        DDX_Text(pDX, IDC_PARAM_VALUE + i, m_fCurrent[i]);
        // Defaults go to the screen but are not read back, so m_fDefault cannot be changed by
        // typing.
        if (!pDX->m_bSaveAndValidate) DDX_Text(pDX, IDC_PARAM_DEFAULT + i, m_fDefault[i]);
    }
}

void CIndicatorParamDlg::ShowParamRows() {
    for (int i = 0; i < m_nParamCount; ++i) {
        const bool shown = RowShown(i);
        for (int id : {IDC_PARAM_LABEL, IDC_PARAM_VALUE, IDC_PARAM_SPIN, IDC_PARAM_DEFAULT})
            GetDlgItem(id + i)->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    }
}

// With the moving average option on offer, row 0 alone can appear, and only while the box is
// ticked; otherwise each named parameter has its row.
bool CIndicatorParamDlg::RowShown(int i) const {
    return i >= 0 && i < m_nParamCount && (!m_bOptionShown || (i == 0 && m_bMovingAverage));
}

float CIndicatorParamDlg::Clamp(int i, float value) const {
    if (!m_pFormula) return value;
    // Packed fields: read by value.
    const float low = m_pFormula->m_Params[i].minimum, high = m_pFormula->m_Params[i].maximum;
    // std::clamp needs a lower bound no greater than the upper. With minimum 5 and maximum 0 both
    // bounds become 0.
    return std::clamp(value, std::min(low, high), high);
}

// Only the first character counts: "12" gives '1', and empty or other text gives a blank. The
// result is never zero, which would mean that the formula has no such setting.
BYTE CIndicatorParamDlg::VisibleLinesByte() const {
    const char c = m_strVisibleLines.IsEmpty() ? 0 : m_strVisibleLines[0];
    return c >= '0' && c <= '9' ? (BYTE)c : (BYTE)' ';
}

void CIndicatorParamDlg::ApplyToOwner() {
    if (!m_pOwner) return;
    m_pOwner->ApplyDialogParams(this);
    // Tells OnCancel that the owner has taken live values which must be put back.
    m_bChanged = 1;
}

void CIndicatorParamDlg::OnSpin(UINT nID, NMHDR* pNotify, LRESULT* pResult) {
    *pResult = 1;  // the spin's own position stays; the value is stepped here
    const int i = (int)nID - IDC_PARAM_SPIN;
    // Arrows of hidden rows change nothing.
    if (!RowShown(i)) return;
    // A value being typed counts as the start of the step.
    CString text;
    GetDlgItemText(IDC_PARAM_VALUE + i, text);
    char* end = nullptr;
    const double typed = std::strtod(text.c_str(), &end);
    // Text that does not start with a number keeps the last good value as the start.
    if (end != text.c_str()) m_fCurrent[i] = (float)typed;
    const int delta = reinterpret_cast<NMUPDOWN*>(pNotify)->iDelta;
    // Steps by one whatever the size of iDelta, then clamps: with maximum 10, an up click at 9.5
    // gives 10.
    m_fCurrent[i] = Clamp(i, m_fCurrent[i] + (delta > 0 ? 1.0f : -1.0f));
    CString shown;
    shown.Format("%g", (double)m_fCurrent[i]);
    SetDlgItemText(IDC_PARAM_VALUE + i, shown);
    ApplyToOwner();
}

void CIndicatorParamDlg::OnMovingAverage() {
    m_bMovingAverage = IsDlgButtonChecked(IDC_MOVING_AVERAGE) ? 1 : 0;
    if (m_bOptionShown) ShowParamRows();
    ApplyToOwner();
}

void CIndicatorParamDlg::OnVisibleLinesChange() {
    if (!m_pOwner || !m_pFormula) return;
    GetDlgItemText(IDC_VISIBLE_LINES, m_strVisibleLines);
    const BYTE visible = VisibleLinesByte();
    // Text that maps to the same byte as before causes no redraw.
    if (visible == m_pFormula->m_nVisibleLines) return;
    // The formula changes before OK is pressed; m_nVisibleAtOpen holds the value OnCancel
    // restores.
    m_pFormula->m_nVisibleLines = visible;
    m_bChanged = m_bRedrawPane = 1;
    m_pOwner->ApplyColourChanges(this);
}

void CIndicatorParamDlg::OnColourDblClk(NMHDR* pNotify, LRESULT* pResult) {
    *pResult = 0;
    const int row = reinterpret_cast<GridNotify*>(pNotify)->iRow;
    if (row < 0 || row >= (int)m_Colours.size()) return;
    CColorDialog chooser(m_Colours[(size_t)row], CC_FULLOPEN, this);
    if (chooser.DoModal() != IDOK) return;
    // A COLORREF keeps red, green and blue in its low 24 bits; the mask drops the rest.
    m_Colours[(size_t)row] = chooser.GetColor() & 0xFFFFFF;
    m_Grid.SetRowKey(row, m_Colours[(size_t)row]);
    m_Grid.Invalidate();
    if (!m_pOwner) return;
    m_pOwner->ApplyColourChanges(this);
    m_bChanged = 1;
}

void CIndicatorParamDlg::OnShowNotes() {
    char name[10] = {};
    if (m_pRecord) std::memcpy(name, m_pRecord->name, sizeof m_pRecord->name);
    if (name[0]) ShowFormulaNotes(name);
}

void CIndicatorParamDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    bool clamped = false;
    for (int i = 0; i < m_nParamCount; ++i) {
        const float value = Clamp(i, m_fCurrent[i]);
        clamped = clamped || value != m_fCurrent[i];
        m_fCurrent[i] = value;
    }
    // Shows the limits that were applied to typed values.
    if (clamped) UpdateData(FALSE);
    bool store = false;
    if (std::memcmp(m_fCurrent, m_fAtOpen, sizeof m_fCurrent) != 0) {
        m_bChanged = 1;
        // A personal setting stays with the indicator; the formula keeps its values.
        for (int i = 0; m_pFormula && !m_bPersonalOnly && i < m_nParamCount; ++i) {
            // Writes just the parameters that differ from their value at opening, so the others
            // keep what the formula holds.
            if (m_fCurrent[i] == m_fAtOpen[i]) continue;
            m_pFormula->m_Params[i].current = m_fCurrent[i];
            store = true;
        }
    }
    if (m_pFormula && m_pFormula->m_nVisibleLines) {
        const BYTE visible = VisibleLinesByte();
        if (visible != m_pFormula->m_nVisibleLines) {
            m_pFormula->m_nVisibleLines = visible;
            m_bChanged = 1;
        }
        // Compared with the value at opening, because OnVisibleLinesChange may already have put
        // the new one into the formula.
        store = store || m_pFormula->m_nVisibleLines != m_nVisibleAtOpen;
    }
    if (store && m_pRecord) SaveFormulaParams(m_pRecord, m_pFormula);
    EndDialog(IDOK);
}

// Everything changed while the dialog was open goes back, the indicator included.
void CIndicatorParamDlg::OnCancel() {
    // The saved values must be back in the members before the owner is called, since it is handed
    // this dialog to read from.
    const bool live = m_bChanged != 0;
    std::memcpy(m_fCurrent, m_fAtOpen, sizeof m_fCurrent);
    m_Colours = m_ColoursAtOpen;
    m_bMovingAverage = m_bMovingAtOpen;
    if (m_pFormula) m_pFormula->m_nVisibleLines = m_nVisibleAtOpen;
    if (live && m_pOwner) {
        m_pOwner->ApplyDialogParams(this);
        m_pOwner->ApplyColourChanges(this);
    }
    m_bChanged = 0;
    EndDialog(IDCANCEL);
}
