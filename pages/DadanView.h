#pragma once
// The big-order list (page 64): the big deals of the whole stock market as the station reports
// them, one grid row per deal, each reply appended at the bottom.
#include <memory>

#include "framework/BasePageView.h"
#include "framework/GridCtrl.h"

#pragma pack(push, 1)
struct BigOrderRecord {
    uint16_t stockId;  // the station's short stock id
    uint16_t minute;
    int32_t price;     // scaled by the stock category's price divisor
    float volume;      // lots
    BYTE flags;        // 0x20 a buy, 0x10 a sell
};
#pragma pack(pop)
static_assert(sizeof(BigOrderRecord) == 13);

class CDadanView : public CBasePageView {
    DECLARE_DYNCREATE(CDadanView)
public:
    static constexpr UINT kGridId = 4999;

    std::unique_ptr<CGridCtrl> m_pGrid;
    BYTE m_nGridLines { 0 };  // the "Grid" setting the grid shows

    void OnInitialUpdate() override;
    void Redraw() override;
    void RequestData() override;
    int Layout() override;
    // Appends the deals of a reply; the number of rows added (0 when the reply is not one).
    int TakeReply(const VMNotify* pNotify);

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy) override;
    afx_msg LRESULT OnDadanLinkNotify(WPARAM wParam, LPARAM lParam);
    afx_msg void OnGridDblClk(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnGridRClick(NMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void SetGridColors();
    int RowHeight() const;
};

// The text of a big deal's volume: "+" and lots with "B" for a buy, "-" and "S" for a sell.
CString BigOrderVolumeText(float volume, BYTE flags);
