#pragma once
// The list and table window: rows of text cells under fixed header rows and columns, with
// per-row keys and colours, per-column formats, whole-row selection, sorting, row filters and
// column dragging. Window class "VmGridCtrl".
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "framework/GridCell.h"
#include "market/LookupRows.h"
#include "platform/core/Collections.h"
#include "platform/wm/ControlDefs.h"
#include "platform/wm/DragDrop.h"
#include "platform/gdi/Gdi.h"
#include "platform/wm/Wnd.h"

struct NewsTitleRecord;

#define GRIDCTRL_CLASSNAME "VmGridCtrl"

#ifndef ID_EDIT_SELECTALL
#define ID_EDIT_SELECTALL 0xE12A
#endif

#pragma pack(push, 1)
// One per row; new records are all zero.
struct GridRowRecord {
    UINT key;         // 0x10000 + n stock n, 0x20000 + n futures n, a news serial, a colour ...
    BYTE textColour;  // registry colour index for the plain mode, 0 = default
    BYTE backColour;  // 0 = none
    BYTE flags;       // ROW_...
    BYTE extra;       // code-list mode: ROW_NOPINYIN and the owner's bits
};
// One per storage column.
struct GridColumnRecord {
    UINT format;  // DrawText format of the column's cells
    BYTE flags;   // COL_...
    BYTE type;    // GRID_COL_...
};
#pragma pack(pop)
static_assert(sizeof(GridRowRecord) == 8);
static_assert(offsetof(GridRowRecord, flags) == 6);
static_assert(sizeof(GridColumnRecord) == 6);

// Row flags.
enum : BYTE {
    ROW_FOCUS = 0x01,
    ROW_SELECTED = 0x02,
    ROW_FILTERED = 0x04,  // hidden by the text filter
    ROW_READONLY = 0x08,
    ROW_FIXED = 0x10,
    ROW_RAISED = 0x20,
    ROW_HIDDEN = 0x40,    // hidden by a key or market filter
};
enum : BYTE { ROW_NOPINYIN = 0x01 };  // extra byte: column 1 holds no pinyin text

// Column flags and types.
enum : BYTE { COL_FIXED = 0x10, COL_RAISED = 0x40 };
enum : BYTE {
    GRID_COL_TEXT = 0,
    GRID_COL_SIGNED = 1,  // a leading '+' or '-' picks the colour and is not drawn (quote mode)
    GRID_COL_CHECK = 2,   // "1" checked, "0" not
    GRID_COL_CODED = 3,   // the first character ('1' to '7') is a colour code, not drawn (typed mode)
};

// Display modes (m_nMode).
enum : BYTE {
    GRID_MODE_PLAIN = 0,
    GRID_MODE_QUOTE = 1,
    GRID_MODE_SWATCH = 2,
    GRID_MODE_NEWS = 4,
    GRID_MODE_TYPED = 8,
    GRID_MODE_CODELIST = 0x10,
};

// m_nScrollBarFlags
enum : BYTE {
    GRID_HSCROLL_SHOWN = 0x01,
    GRID_VSCROLL_SHOWN = 0x02,
    GRID_HSCROLL_NEVER = 0x10,
    GRID_VSCROLL_NEVER = 0x20,
};

// WM_NOTIFY to the owner window; wParam the grid's control id.
struct GridNotify {
    NMHDR hdr;
    int iRow;
    int iColumn;  // storage column
};
#define GN_SELCHANGING (0U - 100U)
#define GN_SELCHANGED (0U - 101U)
#define GN_ROWSELECTED (0U - 174U)

// A cell by row and display column.
struct CCellID {
    int row { -1 };
    int col { -1 };
    bool operator==(const CCellID& o) const { return row == o.row && col == o.col; }
    bool operator!=(const CCellID& o) const { return !(*this == o); }
};
struct CCellRange {
    int minRow { -1 };
    int minCol { -1 };
    int maxRow { -1 };
    int maxCol { -1 };
};

// The cursors the grid shows over cells and dividers.
enum GridCursor { GRID_CURSOR_ARROW, GRID_CURSOR_SIZEWE, GRID_CURSOR_SIZENS };
void SetGridCursor(GridCursor kind);

class CGridCtrl;

// A saved column layout as a page keeps it: a grid bound to it writes its column order and
// widths back into it; when the layout goes first, the grid forgets it.
struct GridColumnLayout {
    GridColumnLayout() = default;
    ~GridColumnLayout();
    GridColumnLayout(const GridColumnLayout&) = delete;
    GridColumnLayout& operator=(const GridColumnLayout&) = delete;

    BYTE modified { 0 };
    CUIntArray order;   // storage column of each display position
    CUIntArray widths;  // per storage column
    CGridCtrl* m_pBoundGrid { nullptr };
};

// Compares the texts of two cells (null: no cell).
typedef int (*PFNGRIDCOMPARE)(const char* a, const char* b, LPARAM data);

// The drop target of a grid window: drags over the grid that registered it go to the grid,
// any other window's are refused.
class CGridDropTarget : public COleDropTarget {
public:
    CGridCtrl* m_pGridCtrl { nullptr };
    BOOL m_bRegistered { FALSE };

    BOOL Register(CGridCtrl* pGridCtrl);
    void Revoke() override;
    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
    void OnDragLeave(CWnd* pWnd) override;
    DROPEFFECT OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point) override;  // never scrolls
};

class CGridCtrl : public CWnd {
    DECLARE_DYNCREATE(CGridCtrl)
public:
    CGridCtrl(int nRows = 0, int nCols = 0, int nFixedRows = 0, int nFixedCols = 0);
    ~CGridCtrl() override;

    // Mouse modes.
    enum {
        MOUSE_NOTHING = 0,
        MOUSE_SELECT_ALL = 1,
        MOUSE_SELECT_ROWS = 3,
        MOUSE_SELECT_RANGE = 4,
        MOUSE_OVER_ROW_DIVIDE = 6,
        MOUSE_SIZING_ROW = 7,
        MOUSE_OVER_COL_DIVIDE = 8,
        MOUSE_SIZING_COL = 9,
        MOUSE_PREPARE_EDIT = 10,
        MOUSE_PREPARE_DRAG = 11,
        MOUSE_DRAGGING = 12,
    };

    // ---- Public settings (owners set them directly after creation) ----
    BYTE m_nMode { GRID_MODE_PLAIN };
    BYTE m_bInstrumentsOnly { 0 };   // key filters show instrument keys only
    int m_nFirstSelColumn { 0 };     // first storage column painted in the selection colour
    COLORREF m_crNewsText { 0 };
    COLORREF m_crNewsWatched { 0 };
    COLORREF m_crNewsFlag2 { 0 };
    COLORREF m_crNewsFlag4 { 0 };
    COLORREF m_crBackground { GetSysColor(COLOR_WINDOW) };
    COLORREF m_crGridLine { RGB(0xC0, 0xC0, 0xC0) };
    COLORREF m_crText { GetSysColor(COLOR_WINDOWTEXT) };  // typed mode
    COLORREF m_crTextBk { GetSysColor(COLOR_WINDOW) };
    COLORREF m_crFixedBk { GetSysColor(COLOR_BTNFACE) };
    BYTE m_nScrollBarFlags { GRID_HSCROLL_NEVER };
    // Read them directly; change them only through the operations.
    int m_nRows { 0 };
    int m_nFixedRows { 0 };
    int m_nCols { 0 };
    int m_nFixedCols { 0 };
    int m_nDefRowHeight { 20 };

    // Behaviour switches.
    BOOL m_bAllowDraw { TRUE };
    BOOL m_bEnableSelection { TRUE };
    BOOL m_bListMode { TRUE };             // selection by whole rows
    BOOL m_bSingleRowSelection { TRUE };
    BOOL m_bSortOnClick { FALSE };
    BOOL m_bFixedColumnSelection { TRUE };  // a click on a fixed column selects the row
    BOOL m_bHandleTabKey { TRUE };
    BOOL m_bDoubleBuffer { TRUE };
    BOOL m_bTrackFocusCell { TRUE };        // mark the focus row and column on the headers
    BOOL m_bAllowRowResize { TRUE };
    BOOL m_bAllowColumnResize { TRUE };
    BOOL m_bAllowColHide { TRUE };          // a dragged divider may give width 0
    BOOL m_bEditable { TRUE };
    int m_nAutoSizeRows { 3 };              // 1 the fixed rows, 2 the others
    int m_nResizeCaptureRange { 3 };

    // ---- Creation and lifetime ----
    static BOOL RegisterWindowClass();
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    using CWnd::Create;
    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void SetNotifyTarget(void* p) { m_pNotifyTarget = p; }
    void* GetNotifyTarget() const { return m_pNotifyTarget; }
    // The cell object that draws the cells and takes their mouse events is of this class
    // (CGridCell or a class derived from it; with another class the cells draw nothing).
    void SetCellClass(const CRuntimeClass* pClass) {
        m_pCellClass = pClass && pClass->IsDerivedFrom(RUNTIME_CLASS(CGridCell)) ? pClass : nullptr;
        m_pCell.reset();
    }
    CFont* GetGridFont() const { return m_pFont; }

    // ---- Counts, columns and rows ----
    BOOL SetRowCount(int n);
    BOOL SetColumnCount(int n);
    BOOL SetFixedRowCount(int n);
    BOOL SetFixedColumnCount(int n);
    void SetColumnFormat(int col, UINT format, BYTE type, const char* header);  // storage column
    BOOL SetColumnWidth(int col, int width, BOOL bResetScroll);                  // display column
    int GetColumnWidth(int col) const;                                           // display; -1 out of range
    void ShowColumns(int col, BOOL bAll);                                        // storage column
    // A caller-owned saved layout: modified byte, display order and storage-order widths. The
    // arrays must outlive the binding, or their owner window must go first (the grid then
    // forgets them); a GridColumnLayout unbinds itself when it goes.
    void BindColumnLayout(BYTE* pModified, CUIntArray* pOrder, CUIntArray* pWidths);
    void BindColumnLayout(GridColumnLayout* pLayout);
    void UnbindColumnLayout();
    BOOL HasBoundLayout() const { return m_pLayoutOrder != nullptr; }
    BOOL SetDefCellHeight(int h);
    int StorageColumn(int col) const;  // of a display column; -1 out of range
    int DisplayColumn(int col) const;  // of a storage column; -1 out of range
    const GridColumnRecord* GetColumnRecord(int col) const;  // storage
    GridRowRecord* GetRowRecord(int row);
    const GridRowRecord* GetRowRecord(int row) const;
    // The record as the row shows: a code list's instrument row without texts of its own takes
    // its colours and matching bits from the tables. The row must exist.
    GridRowRecord GetRowLook(int row) const;
    // Storage column; null out of range. A code list's instrument row without texts of its own
    // lends its text from the tables, good until the next text lent for that column.
    const char* GetCellText(int row, int col) const;
    const CUIntArray& GetColumnOrder() const { return m_arColOrder; }

    int InsertRow(UINT key, const CString* texts, BYTE textColour, BYTE backColour);
    // Code-list rows appended as SetRow would set them; with three columns their texts stay
    // where they are, in the rows' storage, which the grid keeps while any of them is left.
    BOOL AppendRows(LookupRows&& rows);
    // Code-list rows of instruments by their keys alone: their texts, colours and matching bits
    // come from the instrument tables whenever the list draws or filters them.
    BOOL AppendInstrumentRows(const InstrumentRowKeys& keys);
    // The instrument's record changed: the row shows the tables' again (texts of its own, and
    // their look, are dropped).
    void RefreshInstrumentRow(int row);
    int InsertRowAt(int pos, UINT key, const char* texts, BYTE textColour, BYTE backColour);  // 50-byte fields
    int InsertTextRow(const char* text, int pos);
    int SetRow(int row, UINT key, const char* const* texts, BYTE textColour, BYTE backColour, BYTE extra);
    int SetRow(int row, UINT key, const CString* texts, BYTE textColour, BYTE backColour, BYTE extra);
    int SetRowTexts(int row, UINT key, const char* texts, BYTE textColour, BYTE backColour);  // 50-byte fields
    int SetCellTextByKey(int col, UINT key, const char* text, BYTE textColour, BYTE backColour);
    BOOL SetItemText(int row, int col, const char* text);       // display column
    int GetItemText(int row, int col, char* buf, int n) const;  // storage column; buf holds n + 1
    int SetRowKey(int row, UINT key);
    UINT GetRowKey(int row) const;
    int FindRowByKey(UINT key) const;
    int GetSelectedRow() const;
    BOOL DeleteRow(int row);
    BOOL DeleteNonFixedRows();
    int DeleteRowsInKeyRange(UINT low, UINT high);
    void StoreLayoutAndClear();
    BOOL DeleteAllItems();
    int InsertNewsRow(UINT serial);
    BOOL SetCheck(int row, int col, BOOL bChecked);  // storage column
    BOOL GetCheck(int row, int col) const;

    // ---- Geometry, scrolling and painting ----
    int GetRowHeight(int row) const;  // 0 for a filtered or hidden row, -1 out of range
    int GetFixedRowHeight() const;
    int GetFixedColumnWidth() const;
    int GetContentHeight() const;
    int GetContentWidth() const;
    CCellID GetFirstScrolledCell(BOOL bForce = FALSE);
    CCellRange GetVisibleCellSpan(LPRECT occupied = nullptr);
    CCellID GetCellFromPt(CPoint point, BOOL bAllowFixed = TRUE);
    BOOL GetCellOrigin(int row, int col, LPPOINT p);
    BOOL GetCellRect(int row, int col, LPRECT rect);
    BOOL IsCellVisible(int row, int col);
    BOOL InvalidateCellRect(int row, int col);
    BOOL RedrawCell(int row, int col, CDC* pDC = nullptr);
    BOOL RedrawRow(int row, CDC* pDC = nullptr);
    void ResetScrollBars();
    void EnableScrollBars(int bar, BOOL bShow);
    void AutoRowHeight(int kind);
    BOOL AutoSizeColumn(int col, int rowSet, BOOL bResetScroll);
    void ExpandLastColumn();
    void SetGridLines(int mode);  // 0 none, 1 horizontal, 2 vertical, 3 both
    int GetGridLines() const { return m_nGridLines; }
    void ScrollToRow(int row, BOOL bRedraw);
    void EnsureVisible(int row, int col);
    virtual void OnDraw(CDC* pDC);
    int GetScrollPos32(int bar);
    BOOL SetScrollPos32(int bar, int pos);
    int GetVScrollMax() const { return m_nVScrollMax; }
    int GetHScrollMax() const { return m_nHScrollMax; }
    // The title of a news serial through the store cache (news mode painting); null when none.
    const NewsTitleRecord* FindNewsTitle(UINT serial);

    // ---- Input, selection, sorting, filters ----
    CCellID SetFocusCell(int row, int col);
    CCellID GetFocusCell() const { return m_idCurrentCell; }
    int SelectRowRange(int first, int last, BOOL bPaintNow, BOOL bSelect);
    int SelectRows(int row, BOOL bPaintNow, BOOL bSelect);
    int SelectAllRows();
    void ResetSelectedRange();
    virtual void OnEditSelectAll();
    BOOL IsRowSelected(int row) const;
    BOOL IsCellEditable(int row, int col) const;
    int GetMouseMode() const { return m_MouseMode; }
    void SetCompareFunction(PFNGRIDCOMPARE pfn) { m_pfnCompare = pfn; }
    void SortByColumn(int col, BOOL bAscending, LPARAM data = 0);  // storage column
    void Resort();
    BOOL SortItems(PFNGRIDCOMPARE pfnCompare, int col, BOOL bAscending, LPARAM data, int low, int high);
    static int CompareCellText(const char* a, const char* b, LPARAM data);
    int GetSortColumn() const { return m_nSortColumn; }
    BOOL GetSortAscending() const { return m_bAscending; }
    int FilterRowsByText(const char* text, int kind);
    int FilterRowsByKeyRange(UINT lower, UINT upper, UINT limit);
    int FilterRowsByMarkets(const CByteArray* markets);
    int FilterRowsByMarketRange(BYTE low, BYTE high);

    // Column dragging: a header press that moves becomes a drag that only this grid accepts.
    virtual void OnBeginDrag();
    virtual DROPEFFECT OnDragEnter(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual DROPEFFECT OnDragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual void OnDragLeave();
    virtual BOOL OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
    virtual void OnFixedColumnClick(CCellID& cell);
    virtual void OnFixedRowClick(CCellID& cell);  // a header click for owners; the grid does not call it
    // The cell object the grid binds to each cell it draws or hands an event.
    virtual CGridCell* CreateCell();

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void ScrollAxis(int bar, UINT nSBCode);
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    UINT OnGetDlgCode() override;
    void OnKillFocus(CWnd* pNewWnd) override;
    void OnCaptureChanged(CWnd* pWnd) override;
    afx_msg void OnUpdateEditSelectAll(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    bool IsValidCell(int row, int col) const { return row >= 0 && row < m_nRows && col >= 0 && col < m_nCols; }
    bool IsValidCell(const CCellID& c) const { return IsValidCell(c.row, c.col); }
    void SetRowFlags(int row, BYTE flags);
    void SetCellText(int row, int col, const char* text);  // storage column
    void SetCellText(int row, int col, const CString& text);
    void SetRowFieldTexts(int row, const char* texts);
    template <class Text>
    int SetRowOf(int row, UINT key, const Text* texts, BYTE textColour, BYTE backColour, BYTE extra);
    void SetFocusCellEx(int row, int col, BOOL bRedrawOld);
    void GridSetup();
    void WriteBackLayout();
    void ReportMemoryError();
    // The cell object bound to a cell's text; an empty cell stands for an absent one. One object
    // serves every cell: it is good until the next call.
    CGridCell* CellForDrawing(int row, int col);
    CGridCell* CellToChange(int row, int col);  // null out of range
    const CString* FindText(int row, int col) const;  // null out of range
    // The text of a code list's instrument row from the tables (the shared empty one otherwise).
    const CString* LentText(int row, int col) const;
    bool LendsTexts(int row) const;  // a code list's instrument row without texts of its own
    BYTE LentExtra(const LookupRowView& view) const;  // its matching bits from the tables
    void TakeOwnTexts(int row);      // empty, for the texts given next: what the tables lent is dropped
    bool AppendEmptyRows(size_t n);  // false without memory (said) or room
    CString* TextToChange(int row, int col);          // null out of range
    LRESULT SendNotify(int row, int col, UINT code);
    void PostToOwner(UINT message, WPARAM wParam, LPARAM lParam);
    int InsertNewsRowAt(int pos, UINT serial);
    int SearchNewsRows(int low, int high, UINT serial);
    void SelectForMode(int row);
    int HitDivider(CPoint point);
    int ColumnLeftOfDivider(CPoint point, CCellID cell);
    void InvertTrackingLine(CPoint point, bool vertical);
    void ConfineCursor(int col, bool vertical);
    bool IsOwnDrag(const COleDataObject* pDataObject) const;
    bool HeaderClick(int col);  // false when it turned sorting off
    void SwapRows(int a, int b);
    void AssignRowKey(int row, UINT key);
    void RowsMoved() const;  // rows or keys changed: the key index is stale
    template <class Show>
    int FilterInstrumentRows(const Show& show);

    // A row's texts, one per storage column: an array of its own, or the texts of a code-list
    // row given with AppendRows, left where they were made. Null: every text empty.
    struct RowTexts {
        CString* texts { nullptr };
        int given { -1 };  // the given rows that hold the texts; -1: the row's own array
    };
    // Code-list rows given whole, kept while any of them is a row of the grid.
    struct GivenRows {
        LookupRows rows;
        size_t left { 0 };
    };
    void ReleaseTexts(RowTexts& r);
    platform::LargeVector<RowTexts> m_Rows;
    mutable CString m_LentTexts[3];  // by column: the last text lent from the tables
    std::vector<std::unique_ptr<GivenRows>> m_Given;  // a freed entry is null, taken again
    platform::LargeVector<GridRowRecord> m_RowRecords;  // tens of thousands in the code lookup list
    CArray<GridColumnRecord> m_ColRecords;
    CArray<int, int> m_arColWidths;  // storage order
    CUIntArray m_arColOrder;         // display position -> storage column

    const CRuntimeClass* m_pCellClass { RUNTIME_CLASS(CGridCell) };
    std::unique_ptr<CGridCell> m_pCell;  // made at its first use
    int m_nGridLines { 3 };
    int m_nMargin { 2 };
    CFont* m_pFont { nullptr };            // the registry's or m_OwnFont
    std::unique_ptr<CFont> m_pOwnFont;     // made from a WM_SETFONT
    int m_nRowsPerWheelNotch { 3 };

    CCellID m_idCurrentCell;       // focus cell (display column)
    CCellID m_SelectionStartCell;  // anchor of Shift ranges
    CCellID m_LeftClickDownCell;
    CPoint m_LeftClickDownPoint;
    CPoint m_LastMousePoint;
    BOOL m_bLMouseButtonDown { FALSE };
    int m_nSelectedRow { -1 };
    CCellID m_idTopLeftCell;       // cached; row -1 when dropped
    int m_MouseMode { MOUSE_NOTHING };
    int m_nDragColumn { -1 };
    CCellID m_idDropCell;
    int m_nTrackingPos { -1 };     // where the divider line is drawn, -1 none
    CGridDropTarget m_DropTarget;
    COleDataSource* m_pDragSource { nullptr };  // while this grid's column drag runs

    int m_nSortColumn { -1 };
    BOOL m_bAscending { TRUE };
    PFNGRIDCOMPARE m_pfnCompare { nullptr };

    int m_nNewsRowCache { -1 };
    int m_nNewsTitleCache { -1 };
    // The first non-fixed row of each key. A rewrite of every row of a long list looks each
    // one up, which scans would make quadratic; built at the second lookup after a change, so
    // that a grid changed between single lookups pays no more than a scan.
    mutable std::unordered_map<UINT, int> m_KeyIndex;
    mutable int m_nScansSinceChange { 0 };
    mutable bool m_bKeyIndexed { false };
    int m_nVScrollMax { 0 };
    int m_nHScrollMax { 0 };

    BYTE* m_pLayoutModified { nullptr };
    CUIntArray* m_pLayoutOrder { nullptr };
    CUIntArray* m_pLayoutWidths { nullptr };
    HWND m_hWndLayoutOwner { nullptr };  // the layout goes with this window
    GridColumnLayout* m_pBoundLayout { nullptr };
    void* m_pNotifyTarget { nullptr };
    bool m_bSetupDone { false };
    bool m_bInSize { false };
};
