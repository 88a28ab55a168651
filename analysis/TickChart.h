#pragma once
// The data of the tick chart: trades of one contract, oldest first, loaded in pieces from the
// station (older pieces in front) and extended by each new trade of the live quote. The records
// are the chart's bar array, so they keep the size of a bar.
#include <ctime>
#include <vector>

#include "analysis/KLineChart.h"
#include "market/Instrument.h"
#include "platform/core/String.h"

#pragma pack(push, 1)
struct ChartTick {
    int32_t time;
    int32_t dayOiChange;   // open interest minus the previous day's; bid-ask contracts: the bid
    int32_t dayVolume;     // cumulative, in lots
    BYTE oiChange[3];      // the trade's open-interest change, 24-bit signed (GetTickOiChange)
    char side;             // 'B' buy, 'S' sell, '-' not known
    int32_t price;
    int32_t volume;        // of the trade, in lots
    int32_t openInterest;  // bid-ask contracts: the ask
};
#pragma pack(pop)
static_assert(sizeof(ChartTick) == 28);

enum { TICK_REPLY_HEADER = 12, TICK_REPLY_TYPE = 0x09D0 };

// The trade's open-interest change. Replies carry it in 16 bits; a live trade keeps the quote's
// whole value (24 bits hold any single trade).
int32_t GetTickOiChange(const ChartTick& tick);
void SetTickOiChange(ChartTick& tick, int32_t change);

// The ticks of a tick reply (bits 8-11 of the type 9 once bits 12-15 are cleared), the count at
// +10 checked against the bytes; with bit 0 of the type the running volume from the word after
// the ticks, when present. With more than two ticks a last tick earlier than the one before it
// is dropped. False when the reply is no tick reply or its ticks do not fit.
bool ParseTickReply(const BYTE* data, size_t size, std::vector<ChartTick>* pTicks, int32_t* pRunningVolume);

// Older ticks go in front of those held; a selected tick moves with them (none held: the last
// one becomes selected). A piece that overlaps the held ticks (the same trades again, or trades
// later than the first held) adds only what is older. Stock volumes arrive in shares and are
// divided by the volume unit. The number of ticks added.
int InsertTicks(std::vector<ChartTick>& ticks, const ChartTick* pOlder, int n, bool bStock, int16_t nVolumeUnit,
                int* pSelected);

// A new trade from the quote words into the working tick (a copy of the last tick, zeros without
// one): 1 when the quote brings one. The running volume is the cumulative volume already seen.
// Contract type 0x04 quotes bid and ask; 0x10 tells trades by a price change; exactly 0x02 carries
// open interest.
int BuildQuoteTick(ChartTick* pTick, const int32_t* pQuote, const InstrumentRecord* pRecord, BYTE nContractType,
                   bool bStock, time_t quoteTime, int32_t* pRunningVolume);

// The first tick after `index` whose hour differs from its predecessor's, its hour as "%02d" in
// pszOut; -2 when none is left.
int NextHourLabel(const ChartTick* pTicks, int nCount, int index, char* pszOut, size_t nSize);

class CChartDataListDlg;

// The chart of the tick page: a bar chart of kind 2 whose bars are the trades (ChartTick records).
class CQhTickChart : public CDrawKLineChart {
    DECLARE_DYNAMIC(CQhTickChart)
public:
    // The tick family's layout and panes ("TICK", "VOLTICK", "MACD" by default); the tick page
    // passes period 0.
    CQhTickChart(const RECT& rect, CBasePageView* pView, CodeItem* pCode, BYTE nContractType, int nPeriod);
    ~CQhTickChart() override;

    void OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) override;
    // A new trade of the live quote appended.
    void Refresh(CBasePageView* pView) override;

    // A tick reply of nLength bytes for the current request; false when the chart does not take it.
    bool TakeTickReply(const BYTE* pPacket, int nLength, CBasePageView* pView);
    // Older ticks in front of those held; the ticks added.
    int InsertTicks(const ChartTick* pTicks, int n, CBasePageView* pView);
    // The held ticks, oldest first.
    const ChartTick* Ticks() const { return m_Ticks.data(); }
    int TickCount() const { return (int)m_Ticks.size(); }
    // The read-out of the selected tick: date-time number, open interest, price, volume, day change,
    // the trade's change, cumulative volume, side; false out of range.
    bool GetReadout(int nTick, int32_t* pValues) const;
    // The data list of the held ticks; the open list is fed the new trades.
    void ShowDataList(CBasePageView* pView) override;
    // The read-out of the tick under the cursor.
    void UpdateReadout(CBasePageView* pView, CDC* pDC) override;

    int m_nSelectedTick { -1 };

protected:
    // Labelled by the hour: the date first, then each hour where it changes.
    void DrawTimeAxis(CDC* pDC) override;

private:
    void ShowTicks(CBasePageView* pView, int nFirstChanged);
    // The read-out's fields into the data window, in the order its trade lines read them.
    void FillDataWindow(const int32_t* pReadout, CBasePageView* pView, CDC* pDC);

    std::vector<ChartTick> m_Ticks;
    BYTE m_bVolumeSeeded { 0 };
};
