#pragma once
// The overview page of the two main stock-market indexes: the day's minute line and volume of
// the Shanghai and the Shenzhen main index side by side, each under a one-row quote strip.
#include <vector>

#include "framework/BasePageView.h"
#include "pages/MinutePanes.h"

class CDrawQuoteStrip;

class CBigMainIndexPageView : public CBasePageView {
    DECLARE_DYNCREATE(CBigMainIndexPageView)
public:
    // One index's chart: its panes (owned by the page) and its minute series.
    struct Chart {
        CIndexPricePane* pPrice { nullptr };
        CVolumePane* pVolume { nullptr };
        CDrawQuoteStrip* pStrip { nullptr };
        int32_t reference { 0 };
        int64_t runningVolume { 0 };
        int filled { 0 };
        std::vector<int32_t> price, volume;
        int points { 0 };
        int16_t stamp { 0 };
    };

    InstrumentRecord m_Indexes[2] {};
    CodeItem m_Codes[2] {};
    BYTE m_bBoth { 0 };
    Chart m_Charts[2];

    static constexpr int kStripHeight = 30;
    static constexpr int kStripInset = 70;

    void OnInitialUpdate() override;
    void RequestData() override;
    int Layout() override;
    void ResetCharts();

protected:
    afx_msg LRESULT OnLinkNotify(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnQuotesUpdated(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void LoadPanes(int i, int nFirst, int32_t high, int32_t low);
};
