// CGridCtrl: creation, the rows, columns and cells it holds, and the operations owners call on
// them. Geometry and painting are in GridCtrlPaint.cpp, input in GridCtrlInput.cpp.
#include "framework/GridCtrl.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <new>

#include "market/AppMessages.h"
#include "market/ErrorLog.h"
#include "market/SysControl.h"
#include "platform/afx/App.h"
#include "platform/dialogs/MessageBox.h"

IMPLEMENT_DYNCREATE(CGridCtrl, CWnd)

namespace {

constexpr UINT kNewColumnFormat = DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;  // 0x824, left aligned
constexpr int kNewColumnWidth = 80;
constexpr int kTextFieldSize = 50;  // the fixed-width text fields of InsertRowAt and SetRowTexts
constexpr int kGridFontId = 25;

// A 50-byte field that may fill its whole width without a terminator.
CString FieldText(const char* field) { return CString(field, (int)strnlen(field, kTextFieldSize)); }

// Room for `size` elements, with `spare` more when it must grow, so that the few rows that follow
// a large growth (the menu rows after the instruments) do not move them all again; a row at a
// time still grows geometrically. Throws std::bad_alloc.
template <class Vector>
void ReserveRoom(Vector& v, size_t size, size_t spare) {
    // Example: from no capacity, 8000 rows with 1000 to spare reserve 9000. Row 9001, added alone
    // with no spare, then reserves 18000, twice the old capacity.
    if (size > v.capacity()) v.reserve(std::max(size + spare, 2 * v.capacity()));
}

}  // namespace

// ---- Creation and lifetime -----------------------------------------------------------------

CGridCtrl::CGridCtrl(int nRows, int nCols, int nFixedRows, int nFixedCols) {
    UINT lines = 3;
    // Three lines per notch stay in force when the system cannot be asked. The system's "one
    // screen at a time" value, UINT_MAX, becomes -1 in the int.
    if (SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) m_nRowsPerWheelNotch = (int)lines;
    RegisterWindowClass();
    // The totals come before the fixed counts: a fixed count larger than its total would make the
    // grid grow by itself.
    SetRowCount(nRows);
    SetColumnCount(nCols);
    SetFixedRowCount(nFixedRows);
    SetFixedColumnCount(nFixedCols);
}

CGridCtrl::~CGridCtrl() {
    // The order matters. Clearing the grid first writes the column layout back while it is still
    // bound; unbinding then cuts the layout's pointer to this grid; when the window goes last,
    // OnDestroy finds nothing left to write.
    DeleteAllItems();
    UnbindColumnLayout();
    DestroyWindow();
}

BOOL CGridCtrl::RegisterWindowClass() {
    WNDCLASS wc {};
    HINSTANCE inst = AfxGetInstanceHandle();
    // The class needs registering once per module, so every grid after the first finds it here.
    if (GetClassInfo(inst, GRIDCTRL_CLASSNAME, &wc)) return TRUE;
    // Without CS_DBLCLKS Windows sends no double click messages to the window.
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = inst;
    wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
    wc.lpszClassName = GRIDCTRL_CLASSNAME;
    return AfxRegisterClass(&wc);
}

BOOL CGridCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(GRIDCTRL_CLASSNAME, nullptr, dwStyle, rect, pParentWnd, nID);
}

int CGridCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    // A window made by Create gets what a subclassed one gets.
    GridSetup();
    return 0;
}

void CGridCtrl::PreSubclassWindow() {
    CWnd::PreSubclassWindow();
    GridSetup();
}

// Reached from both OnCreate and PreSubclassWindow; the flag lets the first call do the work and
// turns later ones into nothing. A font that WM_SETFONT has already brought is kept rather than
// replaced by the registry's.
void CGridCtrl::GridSetup() {
    if (m_bSetupDone) return;
    m_bSetupDone = true;
    if (!m_pOwnFont) m_pFont = ::GetFont(kGridFontId);  // the registry keeps it
    ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
}

void CGridCtrl::OnDestroy() {
    // The bound layout belongs to the owner, which is still there while its windows go.
    WriteBackLayout();
    UnbindColumnLayout();
    m_DropTarget.Revoke();
    CWnd::OnDestroy();
}

LRESULT CGridCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The grid draws with a copy made from the given font's description, so the sender may delete
    // its own font afterwards. If no copy can be made, the font used so far stays. The assignment
    // to m_pOwnFont destroys the previous copy, which is why m_pFont is pointed at the new one
    // right after it.
    if (message == WM_SETFONT) {
        LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        LOGFONT lf;
        CFont* given = CFont::FromHandle(reinterpret_cast<HFONT>(wParam));
        if (given && given->GetLogFont(&lf)) {
            auto font = std::make_unique<CFont>();
            if (font->CreateFontIndirect(&lf)) {
                m_pOwnFont = std::move(font);
                m_pFont = m_pOwnFont.get();
                Invalidate();
            }
        }
        return r;
    }
    if (message == WM_ERASEBKGND) return TRUE;  // the paint covers everything
    return CWnd::WindowProc(message, wParam, lParam);
}

void CGridCtrl::ReportMemoryError() { AfxMessageBox("内存不足。", MB_ICONEXCLAMATION); }

// ---- Cells ---------------------------------------------------------------------------------

CGridCell* CGridCtrl::CreateCell() {
    // Null when the grid has no cell class; both callers of CreateCell check for it.
    return m_pCellClass ? static_cast<CGridCell*>(m_pCellClass->CreateObject()) : nullptr;
}

// Row and storage column to text, without changing the row: its own text if it has any, otherwise
// what LentText supplies. Null means outside the grid, so an empty cell still gives a valid
// pointer. For a row without texts of its own the pointer may lead into a buffer that the next
// call for the same column overwrites; copy the text to keep it.
const CString* CGridCtrl::FindText(int row, int col) const {
    if (row < 0 || row >= (int)m_Rows.size() || col < 0 || col >= m_nCols) return nullptr;
    const CString* texts = m_Rows[(size_t)row].texts;
    return texts ? &texts[col] : LentText(row, col);
}

// True for a code list row that has no texts of its own and whose key lies in the instrument
// range, upper end excluded. Such a row shows the lookup tables' texts and look. The row is not
// checked here, so callers pass a valid one. Once the row gets its own texts the answer turns
// false, and TextToChange depends on when it asks.
bool CGridCtrl::LendsTexts(int row) const {
    const UINT key = m_RowRecords[(size_t)row].key;
    return m_nMode == GRID_MODE_CODELIST && !m_Rows[(size_t)row].texts && key >= LOOKUP_STOCK_ROWS &&
           key < LOOKUP_INSTRUMENT_ROWS_END;
}

// Copies the table's text into a buffer kept per column, so texts of different columns of one row
// can be held together, but not those of two rows in the same column. Rows that lend nothing,
// columns beyond the buffers and keys the tables do not know share one empty string.
const CString* CGridCtrl::LentText(int row, int col) const {
    static const CString none;
    LookupRowView view;
    if (col >= (int)std::size(m_LentTexts) || !LendsTexts(row) || !InstrumentLookupRow(m_RowRecords[(size_t)row].key, &view))
        return &none;
    const std::string_view text = view.texts[col];
    m_LentTexts[col].SetString(text.data(), (int)text.size());
    return &m_LentTexts[col];
}

// Gives the row empty texts without copying the lent ones, for callers that set every column right
// afterwards. From then on the row no longer lends, so a later SetCellText leaves its record
// alone.
void CGridCtrl::TakeOwnTexts(int row) {
    RowTexts& r = m_Rows[(size_t)row];
    if (!r.texts) r.texts = AllocateGridRowTexts((size_t)m_nCols);
}

// The text at a storage column for writing, or null outside the grid. A row without texts gets a
// full set first. If it was lending, changing one column must not blank the others, so all the
// lent texts are copied along with the look.
CString* CGridCtrl::TextToChange(int row, int col) {
    if (row < 0 || row >= (int)m_Rows.size() || col < 0 || col >= m_nCols) return nullptr;
    RowTexts& r = m_Rows[(size_t)row];
    if (!r.texts) {
        // A row that showed the tables' texts and look keeps them as its own from now on.
        const bool lent = LendsTexts(row);
        // Look and texts are fetched while r.texts is still null. Setting it first would make
        // LendsTexts answer false, and the copies would come out empty.
        if (lent) m_RowRecords[(size_t)row] = GetRowLook(row);
        CString* texts = AllocateGridRowTexts((size_t)m_nCols);
        for (int c = 0; lent && c < std::min<int>(m_nCols, (int)std::size(m_LentTexts)); ++c) texts[c] = *LentText(row, c);
        r.texts = texts;
    }
    return &r.texts[col];
}

// Null only outside the grid. The pointer has the same short life as the one from FindText.
const char* CGridCtrl::GetCellText(int row, int col) const {
    const CString* text = FindText(row, col);
    return text ? text->c_str() : nullptr;
}

// Hands out the grid's one cell object bound to the text, or an unbound empty cell when there is
// no such cell or no cell class, so callers need no null check. The next call here or to
// CellToChange binds the same object elsewhere, so two cells cannot be held at once.
CGridCell* CGridCtrl::CellForDrawing(int row, int col) {
    static CGridCell empty;
    const CString* text = FindText(row, col);
    if (!text) return &empty;
    if (!m_pCell) m_pCell.reset(CreateCell());
    if (!m_pCell) return &empty;
    // Drawing and the mouse never change a text: a row without texts lends the shared empty one.
    m_pCell->Bind(const_cast<CString*>(text));
    return m_pCell.get();
}

// Unlike CellForDrawing, this gives the row its own texts first, so that what is written through
// the cell stays in the row and not in a lent buffer. Null outside the grid or without a cell
// class.
CGridCell* CGridCtrl::CellToChange(int row, int col) {
    CString* text = TextToChange(row, col);
    if (!text) return nullptr;
    if (!m_pCell) m_pCell.reset(CreateCell());
    if (m_pCell) m_pCell->Bind(text);
    return m_pCell.get();
}

// Takes a storage column; SetItemText is the one that takes a display column. A null text empties
// the cell, and a position outside the grid is ignored.
void CGridCtrl::SetCellText(int row, int col, const char* text) {
    if (CString* cell = TextToChange(row, col)) *cell = text ? text : "";
}

void CGridCtrl::SetCellText(int row, int col, const CString& text) {
    if (CString* cell = TextToChange(row, col)) *cell = text;
}

// A row's texts are either its own allocation or part of a block taken over by AppendRows. A block
// is shared by its rows: three rows start with left at 3, and the release that brings it to 0
// frees the block. Its slot in m_Given stays as a null, so the indices held by other rows remain
// right and AppendRows can use the slot again. Own texts are freed by the current m_nCols, so
// release them before that count changes.
void CGridCtrl::ReleaseTexts(RowTexts& r) {
    if (r.given >= 0) {
        std::unique_ptr<GivenRows>& given = m_Given[(size_t)r.given];
        if (--given->left == 0) given.reset();
    } else {
        FreeGridRowTexts(r.texts, (size_t)m_nCols);
    }
    r = RowTexts {};
}

GridRowRecord* CGridCtrl::GetRowRecord(int row) {
    return row >= 0 && row < (int)m_RowRecords.size() ? &m_RowRecords[(size_t)row] : nullptr;
}

const GridRowRecord* CGridCtrl::GetRowRecord(int row) const {
    return row >= 0 && row < (int)m_RowRecords.size() ? &m_RowRecords[(size_t)row] : nullptr;
}

const GridColumnRecord* CGridCtrl::GetColumnRecord(int col) const {
    return col >= 0 && col < m_ColRecords.GetSize() ? &m_ColRecords[col] : nullptr;
}

// m_arColOrder maps a display position to a storage column. With the order {2, 0, 1}, display
// position 0 shows storage column 2, and DisplayColumn(2) gives 0 back. Both return -1 when there
// is no match.
int CGridCtrl::StorageColumn(int col) const {
    return col >= 0 && col < m_arColOrder.GetSize() ? (int)m_arColOrder[col] : -1;
}

int CGridCtrl::DisplayColumn(int col) const {
    for (int i = 0; i < m_arColOrder.GetSize(); ++i) {
        if ((int)m_arColOrder[i] == col) return i;
    }
    return -1;
}

// Keeps m_nSelectedRow in step with the flag: a newly selected row is remembered, and the
// remembered row is forgotten when it loses the flag. The flags of other rows are not touched, so
// deselecting the former row is up to the caller.
void CGridCtrl::SetRowFlags(int row, BYTE flags) {
    GridRowRecord* r = GetRowRecord(row);
    if (!r) return;
    BYTE old = r->flags;
    r->flags = flags;
    if (flags & ROW_SELECTED) {
        if (!(old & ROW_SELECTED)) m_nSelectedRow = row;
    } else if (m_nSelectedRow == row) {
        m_nSelectedRow = -1;
    }
}

// ---- Counts --------------------------------------------------------------------------------

BOOL CGridCtrl::SetRowCount(int n) {
    if (n == m_nRows) return TRUE;
    if (n < 0) return FALSE;
    m_idTopLeftCell = CCellID();
    RowsMoved();
    if (n < m_nFixedRows) m_nFixedRows = n;
    // The focus is dropped while the rows it refers to still exist.
    if (m_idCurrentCell.row >= n) SetFocusCell(-1, -1);
    BOOL result = TRUE;
    if (n < m_nRows) {
        // The texts must be released before the resize, as dropping the entries frees nothing.
        for (int row = n; row < m_nRows; ++row) ReleaseTexts(m_Rows[(size_t)row]);
        m_Rows.resize((size_t)n);
        m_nRows = n;
        if (m_nSelectedRow >= n) m_nSelectedRow = -1;
        m_nNewsRowCache = -1;
    }
    try {
        // Room for a large growth at once, with an eighth to spare. New rows have no texts until
        // one is set.
        ReserveRoom(m_RowRecords, (size_t)n, (size_t)n / 8);
        m_RowRecords.resize((size_t)n);
        ReserveRoom(m_Rows, (size_t)n, (size_t)n / 8);
        m_Rows.resize((size_t)n);
        m_nRows = n;
    } catch (const std::bad_alloc&) {
        ReportMemoryError();
        result = FALSE;
        // The resize of m_Rows is the last step that can throw, so at this point only the records
        // can be longer than m_nRows. Cutting them back makes both vectors agree again.
        m_RowRecords.resize((size_t)m_nRows);
    }
    ResetScrollBars();
    if (m_bAllowDraw && m_hWnd) Invalidate();
    return result;
}

BOOL CGridCtrl::SetColumnCount(int n) {
    if (n == m_nCols) return TRUE;
    if (n < 0) return FALSE;
    // Every row's texts are made again at the new width first: the grid changes only when all
    // of them could be.
    std::vector<CString*> resized;
    try {
        resized.reserve(m_Rows.size());
        // Rows without texts get a null here and go on without texts, so a lending row still lends
        // after the change.
        for (const RowTexts& r : m_Rows) resized.push_back(r.texts ? AllocateGridRowTexts((size_t)n) : nullptr);
        // Until the change is certain the column arrays may grow but not shrink, since a failure
        // further on must leave the old columns' entries in place. They are cut to n at the end.
        m_arColWidths.SetSize(std::max(n, m_arColWidths.GetSize()));
        m_ColRecords.SetSize(std::max(n, m_ColRecords.GetSize()));
        m_arColOrder.SetSize(std::max(n, m_arColOrder.GetSize()));
    } catch (const std::bad_alloc&) {
        for (CString* texts : resized) FreeGridRowTexts(texts, (size_t)n);
        ReportMemoryError();
        return FALSE;
    }
    m_idTopLeftCell = CCellID();
    if (m_nFixedCols > n) m_nFixedCols = n;
    if (m_idCurrentCell.col >= n) SetFocusCell(-1, -1);
    for (size_t row = 0; row < m_Rows.size(); ++row) {
        RowTexts& r = m_Rows[row];
        if (!r.texts) continue;
        for (int col = 0; col < std::min(m_nCols, n); ++col) resized[row][col] = std::move(r.texts[col]);
        // This frees the old texts by the old width, which is why m_nCols is set only after the
        // loop. Rows that pointed into a block from AppendRows leave it here and have their own
        // allocation from now on.
        ReleaseTexts(r);
        r.texts = resized[row];
    }
    // Columns that existed before keep width and format; going from 3 to 5 columns sets up columns
    // 3 and 4.
    for (int col = m_nCols; col < n; ++col) {
        m_arColWidths[col] = kNewColumnWidth;
        m_ColRecords[col] = GridColumnRecord {kNewColumnFormat, 0, GRID_COL_TEXT};
    }
    // The column order starts again from the storage order.
    m_arColWidths.SetSize(n);
    m_ColRecords.SetSize(n);
    m_arColOrder.SetSize(n);
    for (int i = 0; i < n; ++i) m_arColOrder[i] = (UINT)i;
    m_nCols = n;
    ResetScrollBars();
    if (m_hWnd) Invalidate();
    return TRUE;
}

// Makes the first n rows the fixed ones, adding rows if the grid has fewer. The key index is
// dropped as well, because FindRowByKey searches only below the fixed rows. A focus cell that
// would end up among the fixed rows is given up.
BOOL CGridCtrl::SetFixedRowCount(int n) {
    if (n == m_nFixedRows) return TRUE;
    if (n < 0) return FALSE;
    ResetSelectedRange();
    m_idTopLeftCell = CCellID();
    RowsMoved();
    if (m_nRows < n && !SetRowCount(n)) return FALSE;
    if (m_idCurrentCell.row != -1 && m_idCurrentCell.row < n) SetFocusCell(-1, -1);
    // Going from 3 fixed rows to 1 marks row 0 again and takes the marks off rows 1 and 2. Other
    // flags of the rows stay.
    for (int row = 0; row < n; ++row) m_RowRecords[row].flags |= ROW_FIXED | ROW_RAISED;
    for (int row = n; row < m_nFixedRows && row < m_nRows; ++row) m_RowRecords[row].flags &= (BYTE)~(ROW_FIXED | ROW_RAISED);
    m_nFixedRows = n;
    if (m_hWnd) Invalidate();
    return TRUE;
}

// The counterpart of SetFixedRowCount for storage columns. SetColumnCount may run first and fail,
// in which case nothing else has been changed.
BOOL CGridCtrl::SetFixedColumnCount(int n) {
    if (n == m_nFixedCols) return TRUE;
    if (n < 0) return FALSE;
    if (m_nCols < n && !SetColumnCount(n)) return FALSE;
    if (m_idCurrentCell.col != -1 && m_idCurrentCell.col < n) SetFocusCell(-1, -1);
    ResetSelectedRange();
    m_idTopLeftCell = CCellID();
    for (int col = 0; col < n; ++col) m_ColRecords[col].flags = COL_FIXED | COL_RAISED;
    // A column that stops being fixed stops looking like a header, as rows do.
    for (int col = n; col < m_nFixedCols && col < m_nCols; ++col) m_ColRecords[col].flags &= (BYTE)~(COL_FIXED | COL_RAISED);
    m_nFixedCols = n;
    if (m_hWnd) Invalidate();
    return TRUE;
}

// ---- Columns -------------------------------------------------------------------------------

void CGridCtrl::SetColumnFormat(int col, UINT format, BYTE type, const char* header) {
    if (col < 0 || col >= m_ColRecords.GetSize()) return;
    if (format) m_ColRecords[col].format = format;
    if (type) m_ColRecords[col].type = type;
    if (header && m_nRows > 0) SetCellText(0, col, header);
}

// col is a display position, while widths are kept by storage column, so a width stays with its
// column when the order changes.
BOOL CGridCtrl::SetColumnWidth(int col, int width, BOOL bResetScroll) {
    int storage = StorageColumn(col);
    if (storage < 0 || storage >= m_arColWidths.GetSize() || width < 0) return FALSE;
    m_arColWidths[storage] = width;
    if (bResetScroll) ResetScrollBars();
    return TRUE;
}

int CGridCtrl::GetColumnWidth(int col) const {
    int storage = StorageColumn(col);
    if (storage < 0 || storage >= m_arColWidths.GetSize()) return -1;
    return m_arColWidths[storage];
}

// With bAll, every column of width 0 comes back at the default 80; otherwise the storage column
// col is hidden by setting its width to 0. The width it had before is not kept.
void CGridCtrl::ShowColumns(int col, BOOL bAll) {
    if (bAll) {
        bool any = false;
        for (int i = 0; i < m_arColWidths.GetSize(); ++i) {
            if (m_arColWidths[i] == 0) {
                m_arColWidths[i] = kNewColumnWidth;
                any = true;
            }
        }
        if (any && m_hWnd) Invalidate();
        return;
    }
    if (col < 0 || col >= m_arColWidths.GetSize()) return;
    m_arColWidths[col] = 0;
    if (m_hWnd) Invalidate();
}

BOOL CGridCtrl::SetDefCellHeight(int h) {
    m_nDefRowHeight = h;
    m_idTopLeftCell = CCellID();
    ResetScrollBars();
    return TRUE;
}

// ---- The bound column layout ---------------------------------------------------------------

void CGridCtrl::BindColumnLayout(BYTE* pModified, CUIntArray* pOrder, CUIntArray* pWidths) {
    UnbindColumnLayout();
    m_pLayoutModified = pModified;
    m_pLayoutOrder = pOrder;
    m_pLayoutWidths = pWidths;
    CWnd* owner = m_hWnd ? GetOwner() : nullptr;
    m_hWndLayoutOwner = owner ? owner->m_hWnd : nullptr;
    if (!pOrder || pOrder->IsEmpty()) return;
    // A saved layout that does not fit these columns (another column set, or a damaged file)
    // is dropped rather than applied.
    bool fits = pWidths && pOrder->GetSize() == m_nCols && pWidths->GetSize() == m_nCols;
    std::vector<bool> seen((size_t)m_nCols, false);
    for (int i = 0; fits && i < m_nCols; ++i) {
        UINT c = (*pOrder)[i];
        if (c >= (UINT)m_nCols || seen[c] || (*pWidths)[i] > 0x7FFF) fits = false;
        else seen[c] = true;
    }
    if (!fits) {
        // The arrays are emptied but stay bound, so a later write-back can fill them from the
        // grid.
        pOrder->RemoveAll();
        if (pWidths) pWidths->RemoveAll();
        return;
    }
    bool changed = false;
    // The order goes by display position, the widths by storage column; the shared index i does
    // not mean that both entries belong to the same column.
    for (int i = 0; i < m_nCols; ++i) {
        if (m_arColOrder[i] != (*pOrder)[i]) {
            m_arColOrder[i] = (*pOrder)[i];
            changed = true;
        }
        if (m_arColWidths[i] != (int)(*pWidths)[i]) {
            m_arColWidths[i] = (int)(*pWidths)[i];
            changed = true;
        }
    }
    if (changed) {
        m_idTopLeftCell = CCellID();
        ResetScrollBars();
        if (m_hWnd) Invalidate();
    }
}

GridColumnLayout::~GridColumnLayout() {
    // The grid holds plain pointers to this object's arrays and would otherwise write into them
    // after they are gone.
    if (m_pBoundGrid) m_pBoundGrid->UnbindColumnLayout();
}

// Links grid and layout both ways, so that whichever goes first can tell the other. A layout
// serves one grid at a time: binding it here takes it away from the grid that had it.
void CGridCtrl::BindColumnLayout(GridColumnLayout* pLayout) {
    if (!pLayout) {
        UnbindColumnLayout();
        return;
    }
    if (pLayout->m_pBoundGrid && pLayout->m_pBoundGrid != this) pLayout->m_pBoundGrid->UnbindColumnLayout();
    // This call unbinds first and so clears both links; they can be set only after it, even when
    // the same layout is bound again.
    BindColumnLayout(&pLayout->modified, &pLayout->order, &pLayout->widths);
    m_pBoundLayout = pLayout;
    pLayout->m_pBoundGrid = this;
}

// Clears both ends of the link without writing anything back; whoever wants the layout stored
// calls WriteBackLayout before. With nothing bound it has no effect.
void CGridCtrl::UnbindColumnLayout() {
    if (m_pBoundLayout) m_pBoundLayout->m_pBoundGrid = nullptr;
    m_pBoundLayout = nullptr;
    m_pLayoutModified = nullptr;
    m_pLayoutOrder = nullptr;
    m_pLayoutWidths = nullptr;
    m_hWndLayoutOwner = nullptr;
}

// Copies the current order and widths into the bound arrays and sets the owner's flag if anything
// differed. The flag is not cleared when nothing did, so an earlier change stays marked.
// SaveGridColumnLayouts writes its file on the strength of this flag.
void CGridCtrl::WriteBackLayout() {
    if (!m_pLayoutOrder || !m_pLayoutWidths) return;
    // Arrays of an owner that is gone may be gone with it.
    if (m_hWndLayoutOwner && !::IsWindow(m_hWndLayoutOwner)) {
        UnbindColumnLayout();
        return;
    }
    // An empty grid has no layout to save; any other column count is saved as it is: a narrow
    // grid's widths and order are the user's as much as a wide one's, and are read back alike.
    if (m_nCols <= 0) return;
    bool changed = false;
    if (m_pLayoutOrder->GetSize() != m_nCols) {
        m_pLayoutOrder->SetSize(m_nCols);
        changed = true;
    }
    if (m_pLayoutWidths->GetSize() != m_nCols) {
        m_pLayoutWidths->SetSize(m_nCols);
        changed = true;
    }
    for (int i = 0; i < m_nCols; ++i) {
        if ((*m_pLayoutOrder)[i] != m_arColOrder[i]) {
            (*m_pLayoutOrder)[i] = m_arColOrder[i];
            changed = true;
        }
        if ((*m_pLayoutWidths)[i] != (UINT)m_arColWidths[i]) {
            (*m_pLayoutWidths)[i] = (UINT)m_arColWidths[i];
            changed = true;
        }
    }
    if (changed && m_pLayoutModified) *m_pLayoutModified = 1;
}

void CGridCtrl::StoreLayoutAndClear() {
    // Has to come first, as it reads the column arrays and m_nCols that are cleared below. The
    // layout stays bound, and with no columns left a second write-back does not overwrite what was
    // stored.
    WriteBackLayout();
    m_nDragColumn = -1;
    m_bAscending = TRUE;
    m_nSortColumn = -1;
    m_pfnCompare = nullptr;
    m_nSelectedRow = -1;
    m_idCurrentCell = CCellID();
    m_SelectionStartCell = CCellID();
    m_LeftClickDownCell = CCellID();
    m_idTopLeftCell = CCellID();
    m_nNewsRowCache = -1;
    m_nNewsTitleCache = -1;
    RowsMoved();
    for (RowTexts& r : m_Rows) ReleaseTexts(r);
    m_Rows.clear();
    m_arColWidths.RemoveAll();
    m_ColRecords.RemoveAll();
    m_RowRecords.clear();
    m_arColOrder.RemoveAll();
    // The counts fall to zero only after the loop above, because ReleaseTexts needs the real
    // column count.
    m_nRows = m_nFixedRows = m_nCols = m_nFixedCols = 0;
}

BOOL CGridCtrl::DeleteAllItems() {
    StoreLayoutAndClear();
    ResetScrollBars();
    return TRUE;
}

// ---- Rows ----------------------------------------------------------------------------------

int CGridCtrl::InsertTextRow(const char* text, int pos) {
    if (pos >= 0 && (pos < m_nFixedRows || pos >= m_nRows)) return -1;
    if (m_nCols == 0 && !SetColumnCount(1)) return -1;
    bool append = pos < 0;
    if (append) pos = m_nRows;
    try {
        m_RowRecords.insert(m_RowRecords.begin() + pos, GridRowRecord {});
        // Records and texts are parallel vectors; if the second insert fails, the first is taken
        // back so that both keep the same length.
        try {
            m_Rows.insert(m_Rows.begin() + pos, RowTexts {});
        } catch (const std::bad_alloc&) {
            m_RowRecords.erase(m_RowRecords.begin() + pos);
            throw;
        }
    } catch (const std::bad_alloc&) {
        ReportMemoryError();
        return -1;
    }
    ++m_nRows;
    m_idTopLeftCell = CCellID();
    RowsMoved();
    if (text) SetCellText(pos, 0, text);
    if (!append) {
        // Remembered rows at or behind the insertion move down by one: after an insert at 5,
        // current row 5 becomes 6 and row 4 stays.
        if (m_idCurrentCell.row >= pos) ++m_idCurrentCell.row;
        if (m_nSelectedRow >= pos) ++m_nSelectedRow;
        if (m_nNewsRowCache >= pos) ++m_nNewsRowCache;
    }
    return pos;
}

void CGridCtrl::SetRowFieldTexts(int row, const char* texts) {
    if (!texts) return;
    // texts must hold m_nCols fields of 50 bytes one after another; column 2 starts at byte 100.
    for (int col = 0; col < m_nCols; ++col) SetCellText(row, col, FieldText(texts + (size_t)col * kTextFieldSize));
}

int CGridCtrl::InsertRow(UINT key, const CString* texts, BYTE textColour, BYTE backColour) {
    int row = InsertTextRow(nullptr, -1);
    if (row < 0) return -1;
    AssignRowKey(row, key);
    // Own texts are needed before the colours are set. Otherwise, in a code list, the first
    // SetCellText would find a lending row and overwrite its record, colours included, with the
    // tables' look.
    if (texts) TakeOwnTexts(row);
    GridRowRecord& r = m_RowRecords[row];
    r.textColour = textColour;
    r.backColour = backColour;
    if (texts) {
        for (int col = 0; col < m_nCols; ++col) SetCellText(row, col, texts[col]);
    }
    return row;
}

// Adds n rows without texts, or none at all: on failure both vectors return to their old length.
// m_nRows is an int, hence the limit. Scroll bars and repainting are left to the callers, which
// still have to fill the rows.
bool CGridCtrl::AppendEmptyRows(size_t n) {
    if (n > (size_t)(INT_MAX - m_nRows)) return false;
    const int first = m_nRows;
    try {
        // An eighth of the rows appended to spare, for the records as for the texts.
        ReserveRoom(m_RowRecords, m_RowRecords.size() + n, n / 8);
        m_RowRecords.resize((size_t)first + n);
        ReserveRoom(m_Rows, m_Rows.size() + n, n / 8);
        m_Rows.resize(m_Rows.size() + n);
    } catch (const std::bad_alloc&) {
        m_Rows.resize((size_t)first);
        m_RowRecords.resize((size_t)first);
        ReportMemoryError();
        return false;
    }
    m_nRows = first + (int)n;
    m_idTopLeftCell = CCellID();
    RowsMoved();
    return true;
}

// When the grid has as many columns as a lookup row has texts, it takes over the whole block and
// its rows point into it, with no allocation or copy per row. With another column count the texts
// are moved one by one into rows of the grid's own.
BOOL CGridCtrl::AppendRows(LookupRows&& rows) {
    const size_t n = rows.size();
    if (n == 0) return TRUE;
    const int first = m_nRows;
    const bool keep = m_nCols == (int)std::size(rows[0].texts);
    int given = -1;
    if (keep) {
        try {
            // A slot whose block has been freed is used again before the list grows.
            auto it = std::find(m_Given.begin(), m_Given.end(), nullptr);
            if (it == m_Given.end()) it = m_Given.insert(it, nullptr);
            *it = std::make_unique<GivenRows>();
            given = (int)(it - m_Given.begin());
        } catch (const std::bad_alloc&) {
            ReportMemoryError();
            return FALSE;
        }
    }
    if (!AppendEmptyRows(n)) {
        if (given >= 0) m_Given[(size_t)given].reset();
        return FALSE;
    }
    GivenRows* pGiven = keep ? m_Given[(size_t)given].get() : nullptr;
    if (pGiven) {
        // The rows are taken only once the grid has room for them, so a failure up to here leaves
        // them with the caller.
        pGiven->rows = std::move(rows);
        pGiven->left = n;
    }
    LookupRows& source = pGiven ? pGiven->rows : rows;
    const bool codeList = m_nMode == GRID_MODE_CODELIST;
    for (size_t i = 0; i < n; ++i) {
        LookupRow& from = source[i];
        const int row = first + (int)i;
        GridRowRecord& r = m_RowRecords[row];
        // The key is written without AssignRowKey: AppendEmptyRows has just dropped the key index,
        // and nothing in this loop looks up a key.
        r.key = from.key;
        r.textColour = from.textColour;
        r.backColour = from.backColour;
        if (codeList) r.extra = (BYTE)(from.extra | (m_nCols > 1 && from.texts[1].IsEmpty() ? ROW_NOPINYIN : 0));
        if (pGiven) {
            m_Rows[(size_t)row] = RowTexts { from.texts, given };
            continue;
        }
        try {
            for (int col = 0; col < std::min<int>(m_nCols, (int)std::size(from.texts)); ++col)
                if (!from.texts[col].IsEmpty()) *TextToChange(row, col) = std::move(from.texts[col]);
        } catch (const std::bad_alloc&) {
            ReportMemoryError();
            ResetScrollBars();
            return FALSE;
        }
    }
    ResetScrollBars();
    if (m_bAllowDraw && m_hWnd) Invalidate();
    return TRUE;
}

// Stores nothing but the keys. In code list mode the rows lend texts and look from the tables
// whenever they are asked for, until one is changed and TextToChange makes them its own.
BOOL CGridCtrl::AppendInstrumentRows(const InstrumentRowKeys& keys) {
    const size_t n = keys.size();
    if (n == 0) return TRUE;
    const int first = m_nRows;
    if (!AppendEmptyRows(n)) return FALSE;
    for (size_t i = 0; i < n; ++i) m_RowRecords[(size_t)first + i].key = keys[i];
    ResetScrollBars();
    if (m_bAllowDraw && m_hWnd) Invalidate();
    return TRUE;
}

// The record as it should be drawn. For a lending row the text colour and the extra bits come from
// the tables and the back colour is 0, while key and flags remain the row's. The stored record is
// not changed. The row must be valid.
GridRowRecord CGridCtrl::GetRowLook(int row) const {
    GridRowRecord look = m_RowRecords[(size_t)row];
    LookupRowView view;
    if (!LendsTexts(row) || !InstrumentLookupRow(look.key, &view)) return look;
    look.textColour = view.textColour;
    look.backColour = 0;
    look.extra = LentExtra(view);
    return look;
}

// Applies the same rule for an empty second column as AppendRows does, so rows are marked alike
// whether they lend or own their texts.
BYTE CGridCtrl::LentExtra(const LookupRowView& view) const {
    return (BYTE)(view.extra | (m_nCols > 1 && view.texts[1].empty() ? ROW_NOPINYIN : 0));
}

void CGridCtrl::RefreshInstrumentRow(int row) {
    if (row < 0 || row >= m_nRows) return;
    // Without texts of its own, a code list row with an instrument key lends again and so shows
    // the tables' present state.
    ReleaseTexts(m_Rows[(size_t)row]);
    // Its texts of its own came with a look of their own.
    GridRowRecord& r = m_RowRecords[(size_t)row];
    r.textColour = r.backColour = r.extra = 0;
}

// InsertRow for a chosen position and for texts in 50-byte fields. The order of steps is the same,
// own texts before colours, for the same reason.
int CGridCtrl::InsertRowAt(int pos, UINT key, const char* texts, BYTE textColour, BYTE backColour) {
    int row = InsertTextRow(nullptr, pos);
    if (row < 0) return -1;
    AssignRowKey(row, key);
    if (texts) TakeOwnTexts(row);
    GridRowRecord& r = m_RowRecords[row];
    r.textColour = textColour;
    r.backColour = backColour;
    SetRowFieldTexts(row, texts);
    return row;
}

namespace {
// These overloads let SetRowOf treat both kinds of text alike; with C strings a null entry counts
// as empty.
bool EmptyText(const char* text) { return !text || !text[0]; }
bool EmptyText(const CString& text) { return text.IsEmpty(); }
const char* CellText(const char* text) { return text ? text : ""; }
const CString& CellText(const CString& text) { return text; }
}  // namespace

// Shared body of both SetRow forms; texts, if given, must have m_nCols entries. r stays valid
// throughout, since no step adds or removes records. Without texts the row keeps those it shows,
// and key, colours and extra bits are still set.
template <class Text>
int CGridCtrl::SetRowOf(int row, UINT key, const Text* texts, BYTE textColour, BYTE backColour, BYTE extra) {
    GridRowRecord* r = GetRowRecord(row);
    if (!r) return -1;
    AssignRowKey(row, key);
    if (texts) TakeOwnTexts(row);
    r->textColour = textColour;
    r->backColour = backColour;
    if (m_nMode == GRID_MODE_CODELIST) {
        if (texts && m_nCols > 1 && EmptyText(texts[1])) r->extra |= ROW_NOPINYIN;
        r->extra |= extra;
    }
    if (texts) {
        for (int col = 0; col < m_nCols; ++col) SetCellText(row, col, CellText(texts[col]));
    }
    return row;
}

int CGridCtrl::SetRow(int row, UINT key, const char* const* texts, BYTE textColour, BYTE backColour, BYTE extra) {
    return SetRowOf(row, key, texts, textColour, backColour, extra);
}

int CGridCtrl::SetRow(int row, UINT key, const CString* texts, BYTE textColour, BYTE backColour, BYTE extra) {
    return SetRowOf(row, key, texts, textColour, backColour, extra);
}

int CGridCtrl::SetRowTexts(int row, UINT key, const char* texts, BYTE textColour, BYTE backColour) {
    GridRowRecord* r = GetRowRecord(row);
    if (!r) return -1;
    AssignRowKey(row, key);
    if (texts) TakeOwnTexts(row);
    r->textColour = textColour;
    r->backColour = backColour;
    // Byte 50 is the first of the second field, so a zero there means that column 1 is empty.
    if (m_nMode == GRID_MODE_CODELIST && texts && m_nCols > 1 && texts[kTextFieldSize] == 0) r->extra |= ROW_NOPINYIN;
    SetRowFieldTexts(row, texts);
    return row;
}

int CGridCtrl::SetCellTextByKey(int col, UINT key, const char* text, BYTE textColour, BYTE backColour) {
    if (col < 0 || col >= m_nCols) return -1;
    int row = FindRowByKey(key);
    if (row < 0) return -1;
    // The text comes before the colours: on a lending row it replaces the whole record with the
    // tables' look, which would undo colours set earlier.
    SetCellText(row, col, text);
    m_RowRecords[row].textColour = textColour;
    m_RowRecords[row].backColour = backColour;
    return row;
}

// Takes a display position and turns it into the storage column that SetCellText expects.
BOOL CGridCtrl::SetItemText(int row, int col, const char* text) {
    int storage = StorageColumn(col);
    if (row < 0 || row >= m_nRows || storage < 0) return FALSE;
    SetCellText(row, storage, text);
    return TRUE;
}

// buf needs n + 1 bytes, as the terminator is written behind up to n characters: with n = 4,
// "12345" becomes "1234" with the zero at buf[4], and 4 is returned. When 0 is returned for an
// invalid cell, buf is left untouched.
int CGridCtrl::GetItemText(int row, int col, char* buf, int n) const {
    if (!buf || n < 0 || !IsValidCell(row, col)) return 0;
    const char* text = GetCellText(row, col);
    int len = (int)strlen(text);
    if (len > n) len = n;
    memcpy(buf, text, (size_t)len);
    buf[len] = 0;
    return len;
}

int CGridCtrl::SetRowKey(int row, UINT key) {
    GridRowRecord* r = GetRowRecord(row);
    if (!r) return -1;
    AssignRowKey(row, key);
    return 0;
}

UINT CGridCtrl::GetRowKey(int row) const {
    const GridRowRecord* r = GetRowRecord(row);
    // The value for a missing row can also be a real key, so check the row first where that
    // matters.
    return r ? r->key : 0xFFFFFFFFu;
}

// The first search after a change scans the rows, and the second builds the index that later ones
// use. Rows added and looked up in turn therefore do not rebuild it each time. Fixed rows are not
// found. With a duplicate key both ways give the topmost row, since emplace keeps the entry made
// first.
int CGridCtrl::FindRowByKey(UINT key) const {
    if (!m_bKeyIndexed && ++m_nScansSinceChange < 2) {
        for (int row = m_nFixedRows; row < m_nRows; ++row) {
            if (m_RowRecords[row].key == key) return row;
        }
        return -1;
    }
    if (!m_bKeyIndexed) {
        m_KeyIndex.reserve((size_t)(m_nRows - m_nFixedRows));
        for (int row = m_nFixedRows; row < m_nRows; ++row) m_KeyIndex.emplace(m_RowRecords[row].key, row);
        m_bKeyIndexed = true;
    }
    auto it = m_KeyIndex.find(key);
    return it == m_KeyIndex.end() ? -1 : it->second;
}

// Must be called whenever a row moves, a key changes or the number of fixed rows does; otherwise
// FindRowByKey would answer from an outdated index. The scan count starts again too.
void CGridCtrl::RowsMoved() const {
    m_nScansSinceChange = 0;
    if (!m_bKeyIndexed) return;
    m_KeyIndex.clear();
    m_bKeyIndexed = false;
}

void CGridCtrl::AssignRowKey(int row, UINT key) {
    // Setting the same key again keeps the index, so refreshing a row in place costs no rebuild.
    if (m_RowRecords[row].key == key) return;
    m_RowRecords[row].key = key;
    RowsMoved();
}

int CGridCtrl::GetSelectedRow() const {
    auto shown = [this](int row) {
        BYTE f = m_RowRecords[row].flags;
        return (f & ROW_SELECTED) && !(f & (ROW_FILTERED | ROW_HIDDEN));
    };
    // The remembered row is tried first. If it is filtered out or hidden, the scan may still find
    // another selected row that is shown; -1 if there is none.
    if (m_nSelectedRow >= 0 && m_nSelectedRow < m_nRows && shown(m_nSelectedRow)) return m_nSelectedRow;
    for (int row = 0; row < m_nRows; ++row) {
        if (shown(row)) return row;
    }
    return -1;
}

BOOL CGridCtrl::DeleteRow(int row) {
    if (row < 0 || row >= m_nRows) return FALSE;
    // The entry holds a plain pointer, so its texts have to be released before the erase.
    ReleaseTexts(m_Rows[(size_t)row]);
    m_Rows.erase(m_Rows.begin() + row);
    m_RowRecords.erase(m_RowRecords.begin() + row);
    --m_nRows;
    if (row < m_nFixedRows) --m_nFixedRows;
    m_idTopLeftCell = CCellID();
    RowsMoved();
    // Remembered rows follow their content: after row 3 is deleted, current row 7 becomes 6, and a
    // current row 3 is forgotten.
    if (m_idCurrentCell.row == row) m_idCurrentCell = CCellID();
    else if (m_idCurrentCell.row > row) --m_idCurrentCell.row;
    if (m_nSelectedRow == row) m_nSelectedRow = -1;
    else if (m_nSelectedRow > row) --m_nSelectedRow;
    if (m_nNewsRowCache == row) m_nNewsRowCache = -1;
    else if (m_nNewsRowCache > row) --m_nNewsRowCache;
    return TRUE;
}

BOOL CGridCtrl::DeleteNonFixedRows() {
    // From the end backwards each deleted row is the last one, so no other rows have to be moved.
    for (int row = m_nRows - 1; row >= m_nFixedRows; --row) DeleteRow(row);
    ResetScrollBars();
    return TRUE;
}

// In one pass: deleting row by row would move every row behind each deleted one.
int CGridCtrl::DeleteRowsInKeyRange(UINT low, UINT high) {
    int kept = 0, fixedKept = 0;
    // The new positions are gathered in locals, since the members must keep the old row numbers
    // for the comparisons in the loop.
    int current = m_idCurrentCell.row, selected = m_nSelectedRow, newsRow = m_nNewsRowCache;
    GridRowRecord* records = m_RowRecords.data();
    for (int row = 0; row < m_nRows; ++row) {
        const UINT key = records[row].key;
        // high itself is not deleted, and fixed rows are not spared. With keys 5, 10, 12, 20 and
        // the range 10 to 20, rows 1 and 2 go, row 3 moves to 1, and 2 is returned.
        if (key >= low && key < high) {
            ReleaseTexts(m_Rows[(size_t)row]);
            if (row == m_idCurrentCell.row) current = -1;
            if (row == m_nSelectedRow) selected = -1;
            if (row == m_nNewsRowCache) newsRow = -1;
            continue;
        }
        if (row == m_idCurrentCell.row) current = kept;
        if (row == m_nSelectedRow) selected = kept;
        if (row == m_nNewsRowCache) newsRow = kept;
        if (row < m_nFixedRows) ++fixedKept;
        if (kept != row) {
            // The copy hands the texts over to the new place. The old entry is later overwritten
            // or cut off without a release, so the texts are still freed once.
            m_Rows[(size_t)kept] = m_Rows[(size_t)row];
            records[kept] = records[row];
        }
        ++kept;
    }
    const int deleted = m_nRows - kept;
    if (deleted > 0) {
        m_Rows.resize((size_t)kept);
        m_RowRecords.resize((size_t)kept);
        m_nRows = kept;
        m_nFixedRows = fixedKept;
        m_idTopLeftCell = CCellID();
        if (current < 0) m_idCurrentCell = CCellID();
        else m_idCurrentCell.row = current;
        m_nSelectedRow = selected;
        m_nNewsRowCache = newsRow;
        RowsMoved();
    }
    ResetScrollBars();
    return deleted;
}

// ---- News rows -----------------------------------------------------------------------------

int CGridCtrl::InsertNewsRowAt(int pos, UINT serial) {
    // InsertTextRow refuses a position behind the last row, so that case is turned into an append.
    int row = InsertTextRow(nullptr, pos >= m_nRows ? -1 : pos);
    if (row < 0) return -1;
    AssignRowKey(row, serial);
    m_nNewsRowCache = row;
    return row;
}

// Rows low..high hold falling serials: the row of the serial, or the new row made for it.
int CGridCtrl::SearchNewsRows(int low, int high, UINT serial) {
    if (high < low) {
        LogError(100, 118, 800, "新闻标题显示时出错!");
        return -1;
    }
    // Example: rows 1 to 3 hold 90, 70, 50 and 60 is wanted. Row 2 holds 70, so lo becomes 3; row
    // 3 holds 50, so hi becomes 2; the loop ends and the new row goes in at 3, before 50.
    int lo = low, hi = high;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        UINT key = m_RowRecords[mid].key;
        if (key == serial) return m_nNewsRowCache = mid;
        if (key > serial) lo = mid + 1;
        else hi = mid - 1;
    }
    return InsertNewsRowAt(lo, serial);  // before the first smaller serial, or after the range
}

// Finds or makes the row of a serial, starting from the row used last. A serial that belongs next
// to that row is placed with one or two comparisons, and only one further away needs the binary
// search. It relies on serials falling from the first row below the fixed ones to the last.
int CGridCtrl::InsertNewsRow(UINT serial) {
    int first = m_nFixedRows;
    int c = m_nNewsRowCache;
    if (c < first || c >= m_nRows) {
        if (m_nRows <= first) return InsertNewsRowAt(m_nRows, serial);
        return SearchNewsRows(first, m_nRows - 1, serial);
    }
    UINT kc = m_RowRecords[c].key;
    if (kc == serial) return c;
    if (kc < serial) {  // newer than the cached row: above it
        if (c == first) return InsertNewsRowAt(first, serial);
        UINT kp = m_RowRecords[c - 1].key;
        if (kp == serial) return m_nNewsRowCache = c - 1;
        // The row above is also older than the serial, so its place is somewhere from the first
        // row up to there.
        if (kp < serial) return SearchNewsRows(first, c - 1, serial);
        return InsertNewsRowAt(c, serial);
    }
    if (c == m_nRows - 1) return InsertNewsRowAt(m_nRows, serial);
    UINT kn = m_RowRecords[c + 1].key;
    if (kn == serial) return m_nNewsRowCache = c + 1;
    // The serial lies between the cached row and the next one.
    if (kn < serial) return InsertNewsRowAt(c + 1, serial);
    // Row c + 1 is still newer than the serial, so the search can start behind it; if nothing
    // follows, the row is appended.
    if (c + 2 <= m_nRows - 1) return SearchNewsRows(c + 2, m_nRows - 1, serial);
    return InsertNewsRowAt(m_nRows, serial);
}

// ---- Check cells ---------------------------------------------------------------------------

BOOL CGridCtrl::SetCheck(int row, int col, BOOL bChecked) {
    if (row < m_nFixedRows || row >= m_nRows || col < 0 || col >= m_nCols) return FALSE;
    BOOL set = FALSE;
    if (m_ColRecords[col].type == GRID_COL_CHECK && GetCellText(row, col)[0]) {
        TextToChange(row, col)->SetAt(0, bChecked ? '1' : '0');
        set = TRUE;
    }
    // A cell scrolled out of view has nothing to repaint; the check is set all the same.
    InvalidateCellRect(row, DisplayColumn(col));
    return set;
}

BOOL CGridCtrl::GetCheck(int row, int col) const {
    if (row < m_nFixedRows || row >= m_nRows || col < 0 || col >= m_nCols) return FALSE;
    if (m_ColRecords[col].type != GRID_COL_CHECK) return FALSE;
    // Anything but a leading '1', an empty text included, counts as unchecked.
    return GetCellText(row, col)[0] == '1';
}

// ---- Notifications -------------------------------------------------------------------------

LRESULT CGridCtrl::SendNotify(int row, int col, UINT code) {
    if (!m_hWnd) return 0;
    GridNotify nm {};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
    nm.hdr.code = code;
    nm.iRow = row;
    nm.iColumn = col >= 0 ? StorageColumn(col) : col;
    CWnd* owner = GetOwner();
    if (!owner || !::IsWindow(owner->m_hWnd)) return 0;
    return owner->SendMessage(WM_NOTIFY, (WPARAM)nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// Returns before the owner handles the message, so lParam must not point to anything that may be
// gone by then.
void CGridCtrl::PostToOwner(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_hWnd) return;
    CWnd* owner = GetOwner();
    if (owner && ::IsWindow(owner->m_hWnd)) owner->PostMessage(message, wParam, lParam);
}
