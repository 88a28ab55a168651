#pragma once
// The cursor data window of the chart pages: a narrow panel of label and value lines with the
// values of the bar or point under the cursor, in one of seven layouts.
#include "framework/DrawTable.h"

class CDrawDataWindow : public CDrawTable {
    DECLARE_DYNCREATE(CDrawDataWindow)
public:
    CDrawDataWindow() : CDrawDataWindow(CRect(0, 0, 0, 0)) {}
    explicit CDrawDataWindow(const RECT& rect);

    int m_nLayout { 0 };            // 1 to 6, or another value
    int m_bShown { 0 };
    int16_t m_nLegDivisors[3] {};   // layout 4, set by the owning chart
    int16_t m_nLegDecimals[3] {};
    int32_t m_nLastOpenInterest { 0 };  // layout 6

    int Build(CBasePageView* pView, int nLayout);
    // Value lines from a record of i32 fields (field k at byte 4k); drawn at once into the dc,
    // or invalidated without one.
    void FillValues(const int32_t* pRecord, CBasePageView* pView, CDC* pDC);
    // Layout 6: time (i32 at 0), price, average and reference (doubles at 4, 12 and 20), volume
    // and open interest (i32 at 28 and 32).
    void DrawValues(const BYTE* pRecord, CBasePageView* pView, CDC* pDC, BOOL bWithChange);
    void SetShown(int bShown, CBasePageView* pView);
    int IsShown() override { return m_bShown; }
    void Draw(CDC* pDC, const RECT* pClip) override;

protected:
    // A value stands right-aligned on its own line under its label: its cell spans the label
    // column too.
    void AdjustCellRect(int nColumn, int nRow, RECT* pRect) const override;

private:
    // Futures as the layout counts them: class 2 for layout 3, class bit 0x02 for the others.
    bool IsFutures() const;
    // The label column widens to the widest value, and the window with it.
    void FitValues(CDC* pMeasure, CBasePageView* pView);
    void Show(CBasePageView* pView, CDC* pDC);
};
