/*
 * Edits the colours and display settings of a colour file on working copies, so that cancelling
 * leaves the file and the globals as they were. OnInitDialog builds one grid row per catalogue
 * entry, and a double click changes that row's copy through the colour chooser. OnOK reads the
 * controls, has WriteSettings store what differs, and only after a successful write passes the
 * changes on to g_SysControl and the globals. Row number, catalogue index and the positions in
 * both colour vectors are the same number throughout.
 */
#include "shell/ColorStyleDialog.h"

#include <string>
#include <string_view>

#include "market/AppPaths.h"
#include "market/SysControl.h"
#include "platform/controls/Button.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/core/File.h"
#include "platform/core/Gbk.h"
#include "platform/dialogs/MessageBox.h"

namespace {

constexpr UINT IDD_COLOR_STYLE = 241;
constexpr int IDC_COLOR_GRID = 1167;
constexpr int IDC_COMPACT_STYLE = 1132;
constexpr int IDC_ODD_EVEN_BACK = 1189;
constexpr int IDC_REFRESH_TEXT = 1273;  // ..1275
constexpr int IDC_RASTER_NONE = 1276;   // ..1279

constexpr int kNumberWidth = 50;
constexpr int kNameWidth = 40;

}  // namespace

CString ColorFileCaptionName(const CString& path, const CString& appDir) {
    // A file of the program folder reads best by its name; any other path in the screen's
    // separators, not the stored ones.
    std::string_view text = path.str();
    // The folder must end in its '\', or the name left would begin with a separator: "D:\Lr\"
    // taken off "D:\Lr\my.ini" leaves "my.ini".
    if (!appDir.IsEmpty() && text.starts_with(appDir.str())) text.remove_prefix(appDir.str().size());
    std::string shown;
    for (size_t i = 0; i < text.size();) {
        // The second byte of a GBK character can be 0x5C, the code of '\'. Stepping by whole
        // characters keeps such a byte from being replaced, which would spoil the character.
        const size_t n = platform::GbkCharLength(text, i);
        shown.append(n == 1 && text[i] == '\\' ? "/" : std::string(text.substr(i, n)));
        i += n;
    }
    return CString(shown.c_str());
}

BEGIN_MESSAGE_MAP(CColorStyleDialog, CDialog)
    ON_NOTIFY(NM_DBLCLK, IDC_COLOR_GRID, &CColorStyleDialog::OnGridDblClk)
END_MESSAGE_MAP()

CColorStyleDialog::CColorStyleDialog(const char* pszPath, CWnd* pParent)
    : CDialog(IDD_COLOR_STYLE, pParent), m_strPath(pszPath) {}

void CColorStyleDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_COLOR_GRID, m_Grid);
    DDX_Check(pDX, IDC_COMPACT_STYLE, m_bCompactStyle);
    DDX_Check(pDX, IDC_ODD_EVEN_BACK, m_bOddEvenBack);
    // The member holds the position in the group that starts at this id: button 1274 gives 1, and
    // no checked button gives -1.
    DDX_Radio(pDX, IDC_REFRESH_TEXT, m_nRefreshWay);
    DDX_Radio(pDX, IDC_RASTER_NONE, m_nGridRaster);
}

BOOL CColorStyleDialog::OnInitDialog() {
    // The members are filled before the base call because that call runs DoDataExchange, which
    // copies them to the controls. It also attaches m_Grid, so the grid can be set up only
    // afterwards.
    m_bCompactStyle = g_CompactQuoteStyle != 0;
    m_bOddEvenBack = g_OddEvenBackDiff != 0;
    m_nRefreshWay = g_RefreshWay;
    m_nGridRaster = g_GridRaster;
    CDialog::OnInitDialog();
    SetWindowText("颜色设置, 当前颜色文件:" + ColorFileCaptionName(m_strPath, g_AppDir));

    m_Grid.m_nMode = GRID_MODE_SWATCH;
    m_Grid.SetColumnCount(2);
    m_Grid.SetColumnWidth(0, kNumberWidth, FALSE);
    m_Grid.SetColumnWidth(1, kNameWidth, FALSE);
    m_Grid.SetColumnFormat(0, DT_CENTER | DT_VCENTER | DT_SINGLELINE, GRID_COL_TEXT, "");
    m_Grid.SetGridLines(3);

    m_Catalogue = ReadColorCatalogue();
    for (size_t i = 0; i < m_Catalogue.size(); ++i) {
        // When the catalogue lists an id twice, its first entry is the one used.
        if (m_Catalogue[i].id == COLOR_ID_BACKGROUND && m_nBackgroundPos < 0) m_nBackgroundPos = (int)i;
        if (m_Catalogue[i].id == COLOR_ID_CROSSHAIR_MASK && m_nCrosshairPos < 0) m_nCrosshairPos = (int)i;
    }
    for (size_t i = 0; i < m_Catalogue.size(); ++i) {
        COLORREF value = GetColor((int)m_Catalogue[i].id);
        // The background is looked up first, so the cross-hair shows right wherever the
        // catalogue lists it.
        if ((int)i == m_nCrosshairPos && m_nBackgroundPos >= 0)
            value = CrosshairMaskToColor(value, GetColor(COLOR_ID_BACKGROUND));
        m_AtOpen.push_back(value);
        m_Edited.push_back(value);
        CString texts[2];
        texts[0].Format("%d", (int)i + 1);
        texts[1] = m_Catalogue[i].name;
        // The row's key is the colour itself, which is why OnGridDblClk replaces the key after a
        // change.
        m_Grid.InsertRow(value, texts, 0, 0);
    }
    m_Grid.ExpandLastColumn();
    return TRUE;
}

void CColorStyleDialog::OnGridDblClk(NMHDR* pNotify, LRESULT* pResult) {
    *pResult = 0;
    int row = reinterpret_cast<GridNotify*>(pNotify)->iRow;
    if (row < 0 || row >= (int)m_Edited.size()) return;
    CColorDialog chooser(m_Edited[row], CC_FULLOPEN, this);
    if (chooser.DoModal() != IDOK || chooser.GetColor() == m_Edited[row]) return;
    // Only the three colour bytes are kept, so the comparison with m_AtOpen is not disturbed by
    // the top byte.
    m_Edited[row] = chooser.GetColor() & 0xFFFFFF;
    m_Grid.SetRowKey(row, m_Edited[row]);
    m_Grid.Invalidate();
}

std::vector<COLORREF> CColorStyleDialog::StoredValues() const {
    std::vector<COLORREF> values = m_Edited;
    if (m_nCrosshairPos >= 0 && m_nBackgroundPos >= 0)
        values[m_nCrosshairPos] = CrosshairMaskToColor(m_Edited[m_nCrosshairPos], m_Edited[m_nBackgroundPos]);
    return values;
}

// The file first: when it cannot be written, nothing is applied and the dialog stays open.
bool CColorStyleDialog::WriteSettings(bool bColorsChanged) {
    BOOL ok = TRUE;
    if (bColorsChanged) ok = WriteColorDeviations(m_strPath, m_Catalogue, StoredValues());
    // The globals still hold the old settings here, since OnOK assigns them only after this method
    // succeeds. Once one write fails, the later ones are skipped.
    if (ok && (m_bCompactStyle != 0) != (g_CompactQuoteStyle != 0))
        ok = WriteColorSetup(m_strPath, "简洁风格", m_bCompactStyle != 0);
    if (ok && (m_bOddEvenBack != 0) != (g_OddEvenBackDiff != 0))
        ok = WriteColorSetup(m_strPath, "OddEvenBackDiff", m_bOddEvenBack != 0);
    if (ok && m_nRefreshWay != g_RefreshWay) ok = WriteColorSetup(m_strPath, "RefreshWay", m_nRefreshWay);
    if (ok && m_nGridRaster != g_GridRaster) ok = WriteColorSetup(m_strPath, "Grid", m_nGridRaster);
    if (!ok) AfxMessageBox("保存颜色文件失败！\n" + platform::ShownPath(m_strPath), MB_OK | MB_ICONERROR);
    return ok;
}

void CColorStyleDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    // A radio group with nothing checked reads -1; keep the setting as it was.
    if (m_nRefreshWay < 0) m_nRefreshWay = g_RefreshWay;
    if (m_nGridRaster < 0) m_nGridRaster = g_GridRaster;

    // The values are compared, not the clicks: a colour changed and then set back counts as
    // unchanged.
    bool bColorsChanged = m_Edited != m_AtOpen;
    if (!WriteSettings(bColorsChanged)) return;

    if (bColorsChanged) {
        std::vector<COLORREF> values = StoredValues();
        for (size_t i = 0; i < values.size(); ++i) {
            if (values[i] != m_AtOpen[i]) g_SysControl.SetColor((int)m_Catalogue[i].id, values[i], 0);
        }
    }
    g_CompactQuoteStyle = m_bCompactStyle != 0;
    g_OddEvenBackDiff = m_bOddEvenBack != 0;
    // Neither number can be -1 any more; the cast would have turned that into 255.
    g_RefreshWay = (BYTE)m_nRefreshWay;
    g_GridRaster = (BYTE)m_nGridRaster;
    EndDialog(IDOK);
}
