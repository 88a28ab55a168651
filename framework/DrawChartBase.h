#pragma once
// The coordinate frame of every chart: an inner plot rectangle inside margins, the points
// across it and the value range. Never hit by the view's rectangle tests.
#include "framework/DrawObj.h"

class CDrawChartBase : public CDrawObj {
    DECLARE_DYNAMIC(CDrawChartBase)
public:
    CDrawChartBase(const RECT& rect, const RECT& margins, BOOL bNoLayout);

    float m_fRangeMax { 0 };    // largest value of the plot (set by the charts)
    float m_fRangeMin { 0 };    // smallest value of the plot
    int m_nPointCount { 241 };  // points across the inner width
    CRect m_rcInner;            // the plot area
    CRect m_rcMargins;          // widths around the inner rect

    virtual void SetPointCount(int n);
    // The value at a y of the inner rect, measured from its top or from its bottom.
    virtual float YToValue(int y, BOOL bFromTop);
    virtual void RecalcLayout();

protected:
    // The position less the margins, collapsed to 0 where the margins overrun it.
    void SetInnerRect(const RECT& rect);
};
