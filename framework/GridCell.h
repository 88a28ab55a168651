#pragma once
// One cell of a grid as the grid draws it and hands it the mouse: a text, drawn and measured by
// the grid's display mode. The grid keeps its cells' texts in its rows and binds one cell object
// to whichever cell it draws or hands an event, so that a list of tens of thousands of rows
// needs no object per cell.
#include "platform/gdi/DC.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"

class CGridCtrl;

// The texts of a grid row, n wide, all empty. A list holds tens of thousands of rows: arrays of
// up to 16 texts are carved from blocks instead of one allocation each. GUI thread, like the
// grids.
CString* AllocateGridRowTexts(size_t n);
void FreeGridRowTexts(CString* p, size_t n);

class CGridCell : public CObject {
    DECLARE_DYNCREATE(CGridCell)
public:
    CGridCell() = default;
    ~CGridCell() override = default;
    CGridCell(const CGridCell&) = delete;
    CGridCell& operator=(const CGridCell&) = delete;

    // The text the cell shows and changes from now on: one that a grid keeps, or (null) the
    // cell's own.
    void Bind(CString* pText) { m_pText = pText ? pText : &m_strText; }

    virtual void SetText(const char* text);
    virtual void SetText(const CString& text);  // its length known: the code list's many rows
    virtual const char* GetText() const;  // "" when empty
    virtual void Reset();

    // row and col: the cell's row and storage column; rect: the inclusive rectangle of the
    // column's display position.
    virtual BOOL Draw(CGridCtrl* pGrid, CDC* pDC, int row, int col, CRect rect, BOOL bEraseBk);
    virtual BOOL GetTextRect(LPRECT rect);     // the cell rectangle itself
    virtual BOOL GetTipTextRect(LPRECT rect);
    virtual CSize GetTextExtent(CGridCtrl* pGrid, int row, int col, const char* text, CDC* pDC);
    virtual CSize GetCellExtent(CGridCtrl* pGrid, int row, int col, CDC* pDC);

    // Mouse events with the point relative to the cell's top left corner.
    virtual void OnMouseOver();
    virtual void OnClick(CPoint point, int row, int col, const CRect& rect, CGridCtrl* pGrid);  // check boxes
    virtual void OnClickDown(CPoint point);
    virtual void OnRClick(CPoint point);
    virtual void OnDblClick(CPoint point);
    virtual BOOL OnSetCursor();  // the arrow

private:
    CString m_strText;
    CString* m_pText { &m_strText };
};
