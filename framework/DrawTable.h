#pragma once
// The text table on a page: a grid of short cell texts laid out from column and row records,
// drawn with a header, page columns, sign colours and change highlights, hit by cell, walked
// with the arrow keys, and filled from the quote tables through the quote-column catalogue.
#include <memory>
#include <vector>

#include "framework/DrawObj.h"
#include "framework/TableColumn.h"
#include "market/Instrument.h"
#include "market/TradeState.h"
#include "platform/core/Clock.h"
#include "platform/core/Collections.h"
#include "platform/core/String.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"

struct CompiledFormula;
struct CompositeFieldDef;
struct CompositeFieldLink;
struct FormulaIndexRecord;
struct FormulaNode;
struct QuoteColumnInfo;

// Table bits of the object's flag word (the low byte also holds the DRAWOBJ_ bits).
enum : WORD {
    TABLE_HEADER_BAR = 0x0010,     // with TABLE_HEADER: a bar under the header, leftover spread
    TABLE_PAGE_BARS = 0x0020,      // a bar between page columns
    TABLE_FILL = 0x0040,           // fill the background
    TABLE_BORDER_LEFT = 0x0100,
    TABLE_BORDER_RIGHT = 0x0200,
    TABLE_BORDER_TOP = 0x0400,
    TABLE_BORDER_BOTTOM = 0x0800,
    TABLE_BORDERS = 0x0F00,
    TABLE_ROW_RECORDS = 0x1000,    // each row has its own record
    TABLE_SELECTABLE = 0x2000,
    TABLE_HEADER = 0x4000,         // a header row with the column titles
    TABLE_TRANSPOSED = 0x8000,     // row records carry the fields; their titles are row labels
};

// Options byte.
enum : BYTE {
    TABLE_OPT_NAMES = 0x01,        // the name column is filled even without a header
    TABLE_OPT_CLIP_RIGHT = 0x04,   // cells sticking out right of the clip are not drawn
};

// Link options byte.
enum : BYTE { TABLE_LINK_COMPOSITE = 0x02 };  // rows look up their composite-field link

// Hit codes besides cell index + 1.
enum : int {
    TABLE_HIT_TRADE = 0x08000000,   // | cell index: a buy or sell price cell
    TABLE_HIT_HEADER = 0x00100000,  // | column: a header title (font-scaled tables)
};

// Catalogue field ids the table itself knows.
enum : int {
    FIELD_BUY_PRICE = 10,
    FIELD_SELL_PRICE = 16,
    FIELD_NAME = 40,
    FIELD_FORMULA = 0x1000,  // bit of a composite formula column
};

// A row of a fixed row set: a catalogue field, its label and the code it belongs to.
#pragma pack(push, 1)
struct FieldRowEntry {
    int16_t fieldId;
    char label[20];
    BYTE codeIndex;  // bits 0..6; bit 7: the row's grid line is drawn
};
#pragma pack(pop)
static_assert(sizeof(FieldRowEntry) == 23);
enum : BYTE { FIELD_ROW_LINE = 0x80 };

extern int g_HighlightSeconds;  // how long a changed cell stays highlighted (2)
// New gap minus old gap while the spacing command lays every page out again, else 0.
extern int g_RowGapDelta;
extern int g_ColumnGapDelta;

// The formula run-time sits above the tables: it installs its formula-column evaluator here
// when it is linked in; without one a formula column shows the empty value.
class CDrawTable;
using FormulaColumnEvaluator = void (*)(CDrawTable* pTable, int nFieldId, char* pszOut);
extern FormulaColumnEvaluator g_pfnEvalFormulaColumn;

class CDrawTable : public CDrawObj {
    DECLARE_DYNCREATE(CDrawTable)
public:
    CDrawTable() = default;  // dynamic creation
    explicit CDrawTable(const RECT& rect);
    ~CDrawTable() override;

    // ---- Refresh context: the row being filled, valid only inside Refresh and its calls.
    CompositeFieldLink* m_pLink { nullptr };
    const int32_t* m_pLinkedQuotes[3] {};
    int32_t m_nLinkedDivisors[3] {};
    BYTE m_bLinkedUnchanged[3] {};
    BYTE m_nLinkedKinds[3] {};
    InstrumentRecord* m_pLinkedInstruments[3] {};
    CompositeFieldDef* m_pCurFieldDef { nullptr };
    FormulaIndexRecord* m_pCurFormula { nullptr };
    CompiledFormula* m_pCurColumnFormula { nullptr };  // the code of m_pCurFormula
    int32_t m_nRefPrice { 0 };
    const QuoteColumnInfo* m_pColumnInfo { nullptr };
    CodeItem* m_pCurCode { nullptr };
    InstrumentRecord* m_pCurInstrument { nullptr };
    const int32_t* m_pQuote { nullptr };          // quote words of the row (stock or futures)
    const StockFinanceRecord* m_pFinance { nullptr };
    const FuturesContractRecord* m_pContract { nullptr };
    const FuturesProductRecord* m_pProduct { nullptr };
    InstrumentRecord* m_pUnderlying { nullptr };
    const int32_t* m_pUnderlyingQuote { nullptr };
    int32_t m_nDivisor { 1 };
    int16_t m_nDecimals { 0 };
    BYTE m_nContractKind { 0 };

    // ---- The table.
    BYTE m_nOptions { 0 };               // TABLE_OPT_
    CStringArray m_Cells;                // column + row x columns, rows over all pages
    int m_nColumns { 0 };
    int m_nUsedRows { 0 };               // rows holding data
    int m_nPages { 1 };                  // page columns side by side
    std::vector<CodeItem> m_Codes;       // one per row
    std::vector<WORD> m_QuoteStamps;     // per code: the quote's update counter at the last refresh
    int m_nHeaderHeight { 0 };
    int m_nLabelWidth { 0 };             // transposed tables
    int m_nSelColumn { 0 };              // -1 none
    int m_nSelRow { 0 };
    int m_nFirstColumn { 0 };            // first visible column and row
    int m_nFirstRow { 0 };
    CTableColumnArray m_Columns;
    CTableColumnArray m_Rows;
    HFONT m_hFont { nullptr };
    LOGPEN m_Pen {};                     // style, border x and y, colour id
    int m_nScrolledColumns { 0 };        // columns after the first scrolled out to the left
    BYTE m_nMarkerSide { 1 };            // the sign marker stands left of the text
    int m_nRowsPerPage { 0 };
    BYTE m_bShownOnly { 0 };             // columns without TCF_SHOWN are neither measured nor titled
    BYTE m_bHighlight { 0 };             // change highlighting
    std::vector<DWORD> m_ChangeStamps;   // per cell: 0 never set, 1 set once, else time of the change
    int16_t m_nFirstRefreshed { 0 };     // Refresh starts at this record
    BYTE m_nSortField { 0 };             // field id with the sort arrow, 0 none
    BYTE m_nSortFlags { 0 };             // 0x02 ascending
    BYTE m_nLinkOptions { 0 };           // TABLE_LINK_
    BYTE m_bFrozen { 0 };                // filled by hand: Refresh does nothing
    // The first click of a double-click: the code its row showed, the row, when it came down and
    // the count of row moves then. A trade double-click acts only on that code, in a list that
    // stood still since a moment before the click.
    CodeItem m_PressCode {};
    int m_nPressRow { -1 };
    DWORD m_tPress { 0 };
    uint32_t m_nPressMoves { 0 };
    ListRowMoves m_RowMoves;             // list changes that put another code on a row or took rows away

    // ---- Draw-object operations.
    HCURSOR GetHandleCursor(int nHit) override;
    void Refresh(CBasePageView* pView) override;
    void SetCodes(CodeItem* pCodes, int nCount, CBasePageView* pView) override;
    void Draw(CDC* pDC, const RECT* pClip) override;
    int MoveTo(const RECT* pRect, CBasePageView* pView) override;
    int HitTest(int x, int y, CBasePageView* pView, UINT nFlags) override;
    void OnDblClk(int nHit, CBasePageView* pView) override;
    int OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags, CBasePageView* pView) override;
    void OnTradeDblClk(int nHit, CBasePageView* pView) override;

    // ---- The table's own operations.
    // Defines the table: the pen is {style, {border x, border y}, colour id}; the records are copied.
    virtual int Create(WORD wFlags, int nRowsPerPage, int nPages, HFONT hFont, const LOGPEN& pen,
                       const std::vector<CTableColumn>& columns, const std::vector<CTableColumn>& rows,
                       CBasePageView* pView);
    virtual int GetCellRect(int nColumn, int nRow, RECT* pRect);
    // Widths and heights for a content size; the size comes back as the cells need it.
    virtual void LayoutCells(SIZE* pSize);

    void SetFont(HFONT hFont) { m_hFont = hFont; }
    void SetGridLines(int nMask);  // bit 1 rows, bit 2 columns

    // Cells.
    int CellIndex(int nColumn, int nRow) const;
    CPoint SplitCellIndex(int nIndex) const;
    int CellCount() const { return m_Cells.GetSize(); }
    // 1 when the column's minimum grew.
    int SetCellText(int nColumn, int nRow, const char* pszText, CDC* pDC, int nNoStamp);
    void GetCellText(int nColumn, int nRow, CString& text) const;
    void AddRows(int n);
    void ResizeCells();
    int GetCellRectByIndex(int nIndex, RECT* pRect);

    // Codes and rows.
    int GetCodeCount() const { return (int)m_Codes.size(); }
    void SetCodeList(const CodeItem* pCodes, int nCount, CBasePageView* pView);
    int SetRowCode(const CodeItem* pCode, int nRow, CBasePageView* pView, int nSkip);
    void AppendEmptyRow(CBasePageView* pView);

    // Layout.
    void RecalcLayout(const RECT& rect);
    CRect ApplyMargins(const RECT& rect) const;
    CRect ExpandByMargins(const RECT& rect) const;
    void AutoSize(CBasePageView* pView);
    void ScrollTo(CBasePageView* pView, int nFirstColumn, int nFirstRow);

    // A press of the left button at a point: the code of the row under it is remembered.
    void NotePress(int x, int y);
    // Whether a trade double-click on a row acts on the code its first click came down on.
    bool PressStillOn(int nRow) const;

    // Selection.
    int SelectCellByIndex(int nIndex, CBasePageView* pView);
    int SelectCell(int nColumn, int nRow, CBasePageView* pView);
    void InvalidateCell(int nColumn, int nRow, CBasePageView* pView, BOOL bScroll);

    // Time and settings.
    void ExpireHighlights(CTime now, CBasePageView* pView);
    int SaveColumnSet(int nIndex, const char* pszName, BOOL bOverwrite);

    // Appends one record per entry with the catalogue's decorations of its field; the entries
    // with FIELD_ROW_LINE get the pen.
    static void AddFieldRecords(std::vector<CTableColumn>& records, const FieldRowEntry* pEntries, int nCount,
                                const LOGPEN& pen, int nHeaderColor);

    // ---- Cell values (DrawTableRefresh.cpp).
    // The current field of the current row: an i32 in price or volume units, or INT32_MIN with
    // the value in *pValue.
    int32_t GetFieldValue(double* pValue);
    void FormatAmount(double value, int16_t decimals, char* pszOut) const;
    void ResolveLinkedCodes();
    // ---- Formula columns (the formula run-time computes them, formula/FormulaColumns.cpp).
    // The value text of a formula column; the empty-value text when no definition or formula
    // gives a value.
    void EvalFormulaColumn(int nFieldId, char* pszOut);
    // The number a column shows for an instrument (the price divided by its divisor), for
    // sorting a list; 0 when the field does not apply or the instrument is unknown.
    double SortValue(const CodeItem& item, int nFieldId);
    double EvalColumnExpr(const FormulaNode* pNode);
    double EvalColumnArg(const FormulaNode* pCall, int k);
    double GetColumnQuoteField(int nField, int nLeg);
    double GetCompositeValue(int nNameOffset, int nLeg);

protected:
    // Where a table whose cells do not stand in the plain grid moves a cell placed in it: every
    // placement (GetCellRect and the paint's) ends here.
    virtual void AdjustCellRect(int nColumn, int nRow, RECT* pRect) const;
    // A DC to measure with: the view's client DC in its mapping, or a memory DC without a view;
    // the table font is selected while it lives.
    class CMeasureDC {
    public:
        CMeasureDC(CBasePageView* pView, HFONT hFont);
        ~CMeasureDC();
        CMeasureDC(const CMeasureDC&) = delete;
        CMeasureDC& operator=(const CMeasureDC&) = delete;
        CDC* Get() { return m_pDC; }

    private:
        std::unique_ptr<CDC> m_pOwned;
        CDC* m_pDC { nullptr };
        CFont* m_pOldFont { nullptr };
    };

    // A cell text as it is measured and drawn.
    struct CellLook {
        char chSign;      // the sign character, its arrow marks cleared
        BYTE nMark;       // SIGN_MARK_ bits of a record that carries marks, else 0
        CString full;     // the text with the bare sign: what is measured
        CString visible;  // what is drawn: the sign dropped unless the record keeps it
    };
    static CellLook LookOfCell(const char* pszText, const CTableColumn& record);
    // Where a cell's visible text stands inside the cell.
    CRect TextRect(CDC* pDC, const CRect& cell, const CTableColumn& record, const CString& visible) const;

    // A record with TCF_SHOWN: its cells are drawn and it takes its place in the layout.
    static bool TakesPlace(const CTableColumn* c) { return c && (c->m_wFlags & TCF_SHOWN); }
    // The record that describes a cell: the row record (transposed) or the column record.
    CTableColumn* CellRecord(int nColumn, int nRow) const;
    // Width a cell text needs in its column (sign, arrow, marker and gaps included).
    int MeasureCellText(CDC* pDC, const CTableColumn& record, const char* pszText);
    // SetCellText, the cell's rectangle left in m_rcInvalid only when `bNoteCell`.
    int StoreCellText(int nColumn, int nRow, const char* pszText, CDC* pDC, int nNoStamp, bool bNoteCell);
    CString ColumnTitle(const CTableColumn& column) const;  // with the sort arrow
    int IsRowVisible(int nRow) const;
    CRect RowStrip(int nRow);  // the row across its page column, with the selection bar
    void InvalidateArea(const RECT& rect, CBasePageView* pView);
    void ClearChangeStamps();

private:
    // Where each column starts from the cells' left and each row from its page's top: a paint
    // places every cell from them instead of summing the columns and rows before it.
    struct CellOffsets {
        std::vector<int> columns;  // by column
        std::vector<int> rows;     // by row of the pages, from the first visible row
    };
    void MeasureCellOffsets(CellOffsets* pOffsets) const;
    // GetCellRect's answer, from the offsets when given.
    int CellRect(int nColumn, int nRow, RECT* pRect, const CellOffsets* pOffsets) const;
    // Whether a column takes its width in a row: a scrolled one (never the first) does not.
    bool ColumnInRow(int nColumn) const;
    // The cell under a point: its index, -1 none, -2 a cell below the last row.
    int CellAt(int x, int y);
    void CopyRecords(CDC* pDC, const std::vector<CTableColumn>& columns, const std::vector<CTableColumn>& rows);
    CRect LaidOutRect(const CRect& rect);
    void LayoutRows(SIZE* pSize);
    void LayoutColumns(SIZE* pSize);
    void WriteRowName(int nRow);
    // Drawing (DrawTablePaint.cpp).
    void DrawFrame(CDC* pDC);
    void DrawCell(CDC* pDC, int nIndex, const CRect& cell, const RECT* pClip, HFONT hUnderline);
    // Refresh steps (DrawTableRefresh.cpp).
    bool LoadRowContext(int i);
    bool RowUnchanged(int i) const;
    bool FieldText(const CTableColumn& record, char* pszText);
    void ValueTypeText(int16_t nType, char* pszText);
    void FinanceText(int16_t nType, char* pszText);
    // The numbers behind the current row's text cells, which its sort value takes too: a report
    // or big-order figure (false where the cell shows a dash), the expiry date (0 outside the
    // dates shown), an option's intrinsic value in its price units with the underlying's
    // decimals (false where the cell shows a dash).
    bool FinanceValue(int16_t nType, double* pValue, int16_t* pDecimals) const;
    int32_t ExpiryDate() const;
    bool IntrinsicValue(int32_t* pValue, int16_t* pDecimals) const;
};
