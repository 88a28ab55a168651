#pragma once
// The latest trades of the page's instrument: filled from the ticks a minute or tick reply
// carries and extended by live quote changes, at most 40 rows; futures show the open-interest
// change and the trade's nature or its opening and closing volumes.
#include "framework/DrawTable.h"

#pragma pack(push, 1)
// A tick of a reply and of the list.
struct TickRecord {
    int16_t flags;     // stocks: 0x2000 sold, 0x4000 bought, the minute index below; futures: the
                       // first byte is the direction character '+', '-' or blank
    int32_t price;
    int32_t volume;
    int32_t time;      // seconds since 1970
    int32_t change;    // open-interest change
};
#pragma pack(pop)
static_assert(sizeof(TickRecord) == 18);

enum : int16_t {
    TICK_SOLD = 0x2000,
    TICK_BOUGHT = 0x4000,
    TICK_MINUTE_MASK = 0x1FFF,
};
enum {
    TICKS_PER_REPLY = 11,   // the ticks a reply carries
    TICK_LIST_ROWS = 40,
};

// The nature of a futures trade from its direction, volume and open-interest change: the short
// texts ("多开") or the long ones ("多头开仓"); "----" or "--------" when it cannot be told.
void GetTickNatureText(char chDirection, int nVolume, int nChange, char* pszOut, BOOL bLong);

class CDrawTickList : public CDrawTable {
    DECLARE_DYNCREATE(CDrawTickList)
public:
    CDrawTickList() : CDrawTickList(CRect(0, 0, 0, 0)) {}
    explicit CDrawTickList(const RECT& rect);

    int16_t m_nPriceDivisor { 1000 };
    int16_t m_nPriceDecimals { 2 };
    int16_t m_nVolumeDivisor { 100 };
    BYTE m_bOpenCloseShown { 1 };   // flips with every click on a futures list
    int32_t m_nDayStart { 0 };
    int32_t m_nLastVolume { 0 };  // stocks: the running volume of the last tick

    void Build(CBasePageView* pView);
    void SetCodes(CodeItem* pCodes, int nCount, CBasePageView* pView) override;
    int MoveTo(const RECT* pRect, CBasePageView* pView) override;
    void OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) override;
    void Refresh(CBasePageView* pView) override;
    // A click: stocks switch the page's small chart, futures toggle nature and open/close.
    int HitTest(int x, int y, CBasePageView* pView, UINT nFlags) override;
    // Appends a row, dropping the oldest when the list is full.
    void AddTick(const TickRecord& tick, CDC* pDC);

private:
    bool IsFuturesCode() const;
    void ScrollOrInvalidate(CBasePageView* pView);
};
