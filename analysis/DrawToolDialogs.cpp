/*
 * Edits two sets of drawing options. The tool dialog shows the low seven bits of g_ToolDrawing as
 * check boxes and writes them back on OK. The note dialog works on its own members only: its
 * caller fills them, the data exchange carries height and text, the colour chooser sets the swatch
 * colour, and the caller reads them after IDOK.
 */
#include "analysis/DrawToolDialogs.h"

#include "market/FrameSettings.h"
#include "market/SysControl.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/DataExchange.h"
#include "platform/gdi/DC.h"
#include "platform/wm/ControlDefs.h"

// ---- dialog 283 ----

CDrawToolSetDlg::CDrawToolSetDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CDrawToolSetDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    for (int k = 0; k < TOOL_BOXES; ++k)
        CheckDlgButton(IDC_FIRST_TOOL + k, ((uint32_t)g_ToolDrawing >> k) & 1 ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CDrawToolSetDlg::OnOK() {
    // Starts from the present mask, so bits above the seven boxes keep their value: 0x80 with only
    // box k = 1 ticked gives 0x82.
    uint32_t mask = (uint32_t)g_ToolDrawing;
    for (int k = 0; k < TOOL_BOXES; ++k) {
        if (IsDlgButtonChecked(IDC_FIRST_TOOL + k) == BST_CHECKED) mask |= 1u << k;
        else mask &= ~(1u << k);
    }
    g_ToolDrawing = (int)mask;
    EndDialog(IDOK);
}

// ---- dialog 1091 ----

BEGIN_MESSAGE_MAP(CDrawTextNoteDlg, CDialog)
    ON_WM_PAINT()
    ON_BN_CLICKED(IDC_COLOUR, &CDrawTextNoteDlg::OnColour)
    ON_NOTIFY(UDN_DELTAPOS, IDC_SPIN, &CDrawTextNoteDlg::OnSpin)
END_MESSAGE_MAP()

CDrawTextNoteDlg::CDrawTextNoteDlg(const char* pszText, CWnd* pParent)
    : CDialog(IDD, pParent), m_strText(pszText ? pszText : ""), m_crText(GetColor(21)) {}

void CDrawTextNoteDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // The first pass, run by CDialog::OnInitDialog, attaches m_Swatch to its control; PaintSwatch
    // draws nothing before that.
    DDX_Control(pDX, IDC_SWATCH, m_Swatch);
    DDX_Text(pDX, IDC_HEIGHT, m_nFontHeight);
    DDV_MinMaxInt(pDX, m_nFontHeight, 1, 100);
    DDX_Text(pDX, IDC_TEXT, m_strText);
}

BOOL CDrawTextNoteDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    PaintSwatch();
    return TRUE;
}

void CDrawTextNoteDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

// The swatch is painted with the dialog, so a covered and uncovered dialog shows it again.
void CDrawTextNoteDlg::OnPaint() {
    CDialog::OnPaint();
    PaintSwatch();
}

void CDrawTextNoteDlg::PaintSwatch() {
    if (!m_Swatch.GetSafeHwnd()) return;
    CRect rect;
    m_Swatch.GetWindowRect(rect);
    // The brush goes on the dialog's client area, so the control's screen rectangle is converted
    // first.
    ScreenToClient(rect);
    CClientDC dc(this);
    CBrush brush(m_crText);
    dc.FillRect(rect, &brush);
}

void CDrawTextNoteDlg::OnColour() {
    CColorDialog chooser(m_crText, 0, this);
    if (chooser.DoModal() != IDOK) return;
    m_crText = chooser.GetColor() & 0xFFFFFF;
    PaintSwatch();
}

// The spin steps the height; the text typed so far is taken first, so reloading the controls
// from the members does not throw it away.
void CDrawTextNoteDlg::OnSpin(NMHDR* pNotify, LRESULT* pResult) {
    *pResult = 0;
    const auto* pUpDown = reinterpret_cast<const NMUPDOWN*>(pNotify);
    GetDlgItemText(IDC_TEXT, m_strText);
    // An up-down control reports its up arrow as a negative delta, so a negative delta raises the
    // height.
    if (pUpDown->iDelta < 0) ++m_nFontHeight;
    else if (pUpDown->iDelta > 0) --m_nFontHeight;
    UpdateData(FALSE);
}
