#pragma once
// The coordinate frame of every chart: an inner plot rectangle inside margins, the points
// across it with their x positions, a vertical grid line every 30 points, horizontal grid rows
// and the value range; and the grid, axis-label and series drawing the charts share. Never hit
// by the view's rectangle tests.
#include <vector>

#include "framework/DrawObj.h"
#include "platform/gdi/Gdi.h"

// The no-value marker of float series: the float maximum.
constexpr float CHART_NO_VALUE = 3.4028235e38f;

class CDrawChartBase : public CDrawObj {
    DECLARE_DYNAMIC(CDrawChartBase)
public:
    CDrawChartBase(const RECT& rect, const RECT& margins, BOOL bNoLayout);
    ~CDrawChartBase() override;

    float m_fRangeMax { 0 };           // largest value of the plot (set by the charts)
    float m_fRangeMin { 0 };           // smallest value of the plot
    int m_nRowHeight { 22 };           // of a horizontal grid row
    std::vector<int> m_RowLines;       // rows + 1 y positions, from the bottom (0) to the top (rows)
    std::vector<int> m_ColumnLines;    // column line count + 1 x positions, left to right
    int m_nPointCount { 241 };         // points across the inner width
    int m_nLineWidth { 1 };            // grid pens, and the clearance of bars and lines
    int m_nGridMode { 1 };             // 2: the row count is kept even
    BYTE m_nChartByte1 { 0 };          // for the charts
    CRect m_rcInner;                   // the plot area
    CRect m_rcMargins;                 // widths around the inner rect
    int m_nRows { 0 };                 // horizontal grid rows (computed)
    int m_nFixedRows { 0 };            // non-zero: the row count, the row height follows
    int m_nValueDivisor { 1000 };      // for the charts' value labels
    int m_nDecimals { 2 };
    int m_nColumnLineCount { 0 };      // vertical grid intervals
    std::vector<float> m_XPositions;   // one per point
    BYTE m_nChartByte2 { 0 };          // for the charts
    BYTE m_nLabelColourMode { 0 };     // 3: left float labels in colour 67
    int m_nLabelKeepOut { 0 };          // pixels at the inner top and bottom where no left label goes

    int MoveTo(const RECT* pRect, CBasePageView* pView) override;
    // A non-zero low byte of flags: the point under x, 1 to the point count; else 0.
    int HitTest(int x, int y, CBasePageView* pView, UINT nFlags) override;

    virtual void SetPointCount(int n);
    // The value at a y of the inner rect, measured from its top or from its bottom.
    virtual float YToValue(int y, BOOL bFromTop);
    virtual void RecalcLayout();

    // The cross-hair's horizontal line across the plot at y, with the DC's pen and raster
    // operation, and the value there as the left axis shows it ("%.*f" with the decimals, divided
    // by the divisor when there is one). Nothing, and an empty text, when y is off the plot.
    void DrawCursorHLine(CDC* pDC, int y, char* pszValue, int nSize, BOOL bFromTop);

    int GetPointX(int i) const;  // -1 outside the points
    int GetGridX(int i) const;   // -1 outside the column lines
    // The inner rect between the points a and b, one unit wider on either side.
    void GetColumnRect(int a, int b, RECT* pRect) const;
    // With rows: *pStep = range / rows; below 1 the step becomes 1 and the row count is returned.
    int GetRowScale(int nRange, double* pStep) const;
    static int MaxDeviation(const int* values, int nStart, int nEnd, int nBase, int nInitial);

    // Drawing primitives.
    void DrawGrid(CDC* pDC, const RECT* pClip, int nBase, double step, int nDivisor, int nFractionDigits,
                  COLORREF crText, BOOL bSigned);
    void DrawAxisLabelsFloat(CDC* pDC, const RECT* pClip, float base, double step, int nDivisor, int nDecimals,
                             int nFlags, int nRightDecimals, float rightBase, double rightStep);
    void DrawAxisLabelsPercent(CDC* pDC, const RECT* pClip, int nBase, double step, int nDivisor, int nDecimals,
                               COLORREF crAbove, COLORREF crMiddle, COLORREF crBelow, BOOL bSigned, BOOL bPercent);
    void DrawUpDownBars(CDC* pDC, const RECT* pClip, int nWidth, const int* values, const int* prices, int nTop,
                        int nBase, int nCount);
    void DrawTwoColorBars(CDC* pDC, const RECT* pClip, int nWidth, COLORREF crPositive, COLORREF crNegative,
                          const int* values, int nFullScale, int nBaseY, int nCount);
    void DrawLineSeries(CDC* pDC, const RECT* pClip, int nWidth, COLORREF crColour, const int* values, int nTop,
                        int nBase, int nCount);

protected:
    // The position less the margins, collapsed to 0 where the margins overrun it.
    void SetInnerRect(const RECT& rect);
    // A horizontal grid line across the plot with the current pen, or dotted every step pixels.
    void DrawRowLine(CDC* pDC, COLORREF colour, int y, bool bDotted, int nStep);
    // The top of a label of nHeight centred on the line at y, kept inside the pane.
    int LabelTop(int y, int nHeight) const;
    // Whether a left label on the line at y stays clear of the ends kept for other labels.
    bool LabelClear(int y) const;

private:
    bool InnerMeets(const RECT* pClip) const;
    // The y of a value between base (inner bottom) and top (inner top), kept off both edges.
    int ValueY(double value, double base, double top) const;
    // The pixels of a fraction of the inner height, rounded; a fraction far off the plot (values
    // a station sent beyond the range) is held to a plot beyond either edge before the cast.
    int PlotHeight(double fraction) const;
    // Whether a bar of the given half width at point i touches the clip.
    bool BarTouches(int i, int nWidth, const RECT* pClip) const;
    void DrawVerticalGrid(CDC* pDC);
    // A label right-aligned against the inner left, centred on the line at y.
    void LeftLabel(CDC* pDC, const char* text, int y);
};

// Maximum of the values below the no-value marker over [start, end), from initialMax; their
// minimum goes to *pMin when smaller than what it holds.
float MaxOfFloatSeries(const float* values, int nStart, int nEnd, float initialMax, float* pMin);
// The same for integer values, every value counting.
float MaxOfIntSeries(const int* values, int nStart, int nEnd, float initialMax, float* pMin);
