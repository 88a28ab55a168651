#pragma once
// The panes of the minute-trend charts: price lines around the reference, volume bars and the
// lower indicator panes (ADL, long-short, volume ratio, buy and sell power). Each pane keeps
// pointers to its chart's series; the chart owns them and loads the pane when they change.
#include <vector>

#include "framework/DrawChartBase.h"
#include "platform/core/String.h"

// A minute series value that has no price yet.
constexpr int32_t MINUTE_NO_VALUE = (int32_t)0x80000000;

struct MinutePaneData {
    int32_t count;      // points holding data; 0 empties the pane
    int32_t first;      // first point changed since the last load (0 = all)
    int32_t reference;  // previous close
    int32_t high;       // day high or 0
    int32_t low;        // day low or 0
    int32_t seriesCount;
    const int32_t* const* series;
};

// The index line (and lead, MACD bars) symmetric around the reference in whole percents.
class CIndexPricePane : public CDrawChartBase {
    DECLARE_DYNAMIC(CIndexPricePane)
public:
    CIndexPricePane(const RECT& rect, const RECT& margins, BOOL bPercentLabels);
    int32_t m_nMaxDeviation { 0 };
    double m_dHalfSpan { 0 };
    int32_t m_nReference { 0 };
    int32_t m_nCount { 0 };
    const int32_t* m_pSeries[3] {};
    double m_dRowValue { 0 };
    int m_nBarWidth { 1 };
    BOOL m_bPercentLabels { FALSE };
    void SetData(const MinutePaneData* pData, CBasePageView* pView);
    void Draw(CDC* pDC, const RECT* pClip) override;
    void RecalcLayout() override;
};

// A stock's or contract's price and average lines symmetric around the reference.
class CStockPricePane : public CDrawChartBase {
    DECLARE_DYNAMIC(CStockPricePane)
public:
    CStockPricePane(const RECT& rect, const RECT& margins, BOOL bPercentLabels);
    int32_t m_nHalfSpan { 0 };
    int32_t m_nReference { 0 };
    int32_t m_nCount { 0 };
    const int32_t* m_pSeries[2] {};
    double m_dRowValue { 0 };
    BOOL m_bPercentLabels { FALSE };
    void SetData(const MinutePaneData* pData, CBasePageView* pView);
    void Draw(CDC* pDC, const RECT* pClip) override;
    void RecalcLayout() override;
    // The smallest half span: one price step a row.
    int32_t MinHalfSpan() const;
    // One step of the price's last decimal, in the pane's units (at least 1).
    double PriceStep() const;
    // The y of a value, or the value at a y, between the pane's top and bottom values.
    int ValueToY(int32_t value) const;

private:
    void Rescale(int32_t halfSpan);
};

// Volume bars coloured by the price move, with an optional open-interest line.
class CVolumePane : public CDrawChartBase {
    DECLARE_DYNAMIC(CVolumePane)
public:
    CVolumePane(const RECT& rect, const RECT& margins);
    BYTE m_bShown { 1 };
    int32_t m_nCount { 0 };
    const int32_t* m_pVolume { nullptr };
    const int32_t* m_pPrice { nullptr };
    const int32_t* m_pOpenInterest { nullptr };
    float m_fInterestMax { 0 }, m_fInterestMin { 0 };
    double m_dRowValue { 0 };
    int m_nBarWidth { 1 };
    void SetData(const MinutePaneData* pData, CBasePageView* pView);
    void Draw(CDC* pDC, const RECT* pClip) override;
    void RecalcLayout() override;

private:
    void RoundRange();
    float m_fDataMax { 0 };  // largest volume before rounding
};

// One indicator line with a read-out of the value under the cursor: ADL, long-short and the
// volume ratio differ only in their read-out and frame.
class CIndicatorLinePane : public CDrawChartBase {
    DECLARE_DYNAMIC(CIndicatorLinePane)
public:
    CIndicatorLinePane(const RECT& rect, const RECT& margins, int nTopGap);
    int32_t m_nCount { 0 };
    const int32_t* m_pSeries { nullptr };
    double m_dRowValue { 0 };
    int m_nReadoutPoint { -1 };
    CRect m_rcReadout;
    void SetData(const MinutePaneData* pData, CBasePageView* pView);
    virtual void SetReadout(int nPoint, CBasePageView* pView, CDC* pDC);
    void Draw(CDC* pDC, const RECT* pClip) override;
    void RecalcLayout() override;
    // The read-out text of the value at the read-out point.
    virtual CString ReadoutText() const;

protected:
    void RoundRange();
    // A new value range, rounded; false when it is the one held.
    bool TakeRange(float high, float low);
    void DrawFrame(CDC* pDC);
    void DrawReadout(CDC* pDC);
    virtual void DrawLine(CDC* pDC, const RECT* pClip);
    virtual void PlaceReadout();
};

class CAdlPane : public CIndicatorLinePane {
    DECLARE_DYNAMIC(CAdlPane)
public:
    CAdlPane(const RECT& rect, const RECT& margins) : CIndicatorLinePane(rect, margins, 15) {}
};

class CLongShortPane : public CIndicatorLinePane {
    DECLARE_DYNAMIC(CLongShortPane)
public:
    CLongShortPane(const RECT& rect, const RECT& margins) : CIndicatorLinePane(rect, margins, 15) {}

protected:
    void DrawLine(CDC* pDC, const RECT* pClip) override;
};

class CVolumeRatioPane : public CIndicatorLinePane {
    DECLARE_DYNAMIC(CVolumeRatioPane)
public:
    CVolumeRatioPane(const RECT& rect, const RECT& margins) : CIndicatorLinePane(rect, margins, 17) {
        PlaceReadout();  // the base's construction placed its own
    }
    void SetReadout(int nPoint, CBasePageView* pView, CDC* pDC) override;
    CString ReadoutText() const override;
    // Ten times the value at y.
    virtual float ValueAtY(int y);

protected:
    void DrawLine(CDC* pDC, const RECT* pClip) override;
    void PlaceReadout() override;
};

// Buy and sell power with their difference as bars in the middle half.
class CBuySellPane : public CIndicatorLinePane {
    DECLARE_DYNAMIC(CBuySellPane)
public:
    CBuySellPane(const RECT& rect, const RECT& margins) : CIndicatorLinePane(rect, margins, 15) {
        m_Diff.assign((size_t)m_nPointCount, 0);
    }
    const int32_t* m_pSell { nullptr };
    std::vector<int32_t> m_Diff;  // one per point
    void SetData(const MinutePaneData* pData, CBasePageView* pView);
    void SetPointCount(int n) override;
    void SetReadout(int nPoint, CBasePageView* pView, CDC* pDC) override;
    CString ReadoutText() const override;

protected:
    void DrawLine(CDC* pDC, const RECT* pClip) override;
    void DrawBuySellReadout(CDC* pDC);
};
