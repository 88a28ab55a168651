#pragma once
// One cell of a grid: a text, drawn and measured by the grid's display mode.
#include "platform/gdi/DC.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"

class CGridCtrl;

// The cell array of a grid row, n cells wide. A code list holds tens of thousands of rows, a
// few cells each: arrays of up to 16 cells are carved from blocks instead of one allocation
// each. GUI thread, like the cells.
void* AllocateGridRowCells(size_t n);
void FreeGridRowCells(void* p, size_t n);

template <class T>
struct GridRowCellsAllocator {
    using value_type = T;
    GridRowCellsAllocator() = default;
    template <class U>
    GridRowCellsAllocator(const GridRowCellsAllocator<U>&) {}
    T* allocate(size_t n) {
        static_assert(sizeof(T) == sizeof(void*));
        return static_cast<T*>(AllocateGridRowCells(n));
    }
    void deallocate(T* p, size_t n) { FreeGridRowCells(p, n); }
    template <class U>
    bool operator==(const GridRowCellsAllocator<U>&) const { return true; }
};

class CGridCell : public CObject {
    DECLARE_DYNCREATE(CGridCell)
public:
    CGridCell() = default;
    ~CGridCell() override = default;

    // A code list holds three cells a row for tens of thousands of rows: cells of this class
    // are carved from blocks instead of one allocation each. Cells live on the GUI thread.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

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
};
