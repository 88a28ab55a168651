#pragma once
// The spread chart: two contracts A and B aligned bar by bar into a virtual contract C, their
// price ratio A / B or their spread A x k - B + m. The panes draw C; formulas may read the
// aligned A and B bars. The page asks for the bars of both legs and hands the replies here.
#include <vector>

#include "analysis/HistoryCache.h"
#include "analysis/KLineChart.h"
#include "market/KLineBar.h"

// Offsets of the spread set-up record (the page's copy of g_SpreadAnalysisSetup).
enum {
    SPREAD_SETUP_CONTRACT_D = 20,
    SPREAD_SETUP_CONTRACT_E = 30,
    SPREAD_SETUP_TYPE_A = 40,  // and B at 41
    SPREAD_SETUP_RATIO = 42,
    SPREAD_SETUP_MULTIPLIER = 43,
    SPREAD_SETUP_ADDEND = 47,
    SPREAD_SETUP_PERIOD = 51,
};
// Stored selectors of a leg beyond "C1".."C6": the main contract and the variety's index.
// They sit apart from the month ranks so that no contract resolution takes them for the 7th
// and 8th delivery month.
enum : BYTE { SPREAD_SELECTOR_MAIN = CODE_MAIN, SPREAD_SELECTOR_INDEX = 0xF1 };
// The relative-contract list position (0 "否", 1-6 "C1".."C6", 7 "主力", 8 "指数") of a stored
// selector and back.
int SpreadSelectorToListPos(BYTE nSelector);
BYTE SpreadListPosToSelector(int nPos);
// The variant byte a leg request carries for a stored selector (7 main, 8 index).
BYTE SpreadRequestVariant(BYTE nSelector);
// A leg made concrete: exact contracts are looked up, "C1".."C6" resolved by month rank, the
// main contract and the index both chart the variety's main contract. 0 when it cannot be.
int ResolveSpreadLeg(CodeItem* pItem);

// Seconds of one slot of a period (10000000 for periods without one).
int SpreadPeriodSpan(int nPeriod);

class CQhTechCompTu : public CDrawKLineChart {
    DECLARE_DYNAMIC(CQhTechCompTu)
public:
    enum { LEG_A = 0, LEG_B = 1 };
    struct Leg {
        CodeItem code {};                 // the contract as resolved
        std::vector<KLineBar> bars;       // oldest first
        int consumed { 0 };               // bars taken by the alignment, from the newest end
        int16_t divisor { 1 };
        int16_t decimals { 0 };
        int32_t refValue[2] {};           // from the first reply; the second for stocks only
        BYTE type { 0 };                  // the contract's type as shown (ShownContractType), 0 a stock
        BYTE ownType { 0 };               // the contract's own byte: a variety row's names its bar file
        BYTE variant { 0 };               // what the request carries
        int32_t timeOffset { 0 };         // of the exchange, added to day-or-longer bars
        CHistoryCache history;            // the local day file of day-or-longer periods
        int Unconsumed() const { return (int)bars.size() - consumed; }
    };

    // The set-up is the page's copy: it must outlive the chart.
    CQhTechCompTu(const RECT& rect, CBasePageView* pView, BYTE* pSetup);
    ~CQhTechCompTu() override;

    // ---- bar chart slots ----
    void OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) override;
    void Refresh(CBasePageView* pView) override;
    int SetInstrument(CodeItem* pCode, CBasePageView* pView) override;
    void OnHistoryLoaded(CBasePageView* pView) override;
    void GetDrawingKey(BYTE* pKey) override;
    void UpdateReadout(CBasePageView* pView, CDC* pDC) override;
    void DrawTitle(CDC* pDC, const RECT* pClip) override;
    int IsHistoryComplete() override;

    // Bars needed; 0 when the period is unchanged.
    int SetPeriod(int nPeriod, CBasePageView* pView);
    // 1 / 0 / -1: a later, the same or an earlier slot than b; -2 for a period without slots.
    int CompareSlot(time_t a, time_t b) const;
    // The C bar of two partner bars; false when a ratio has a zero denominator.
    bool ComputeSpreadBar(const KLineBar& a, const KLineBar& b, KLineBar* pOut) const;
    // Pairs the legs' unconsumed bars; the C bars added.
    int AlignLegs();
    // All C bars from the legs again (after a leg was rebuilt from its day file).
    void Realign();
    void ToggleRatioSpread(CBasePageView* pView);
    // Before a leg request: HISTORY_ALL_LOCAL nothing to ask, HISTORY_NO_CACHE ask the default,
    // else the bars the local day file lacks.
    int CheckLegHistory(int nLeg, CBasePageView* pView);
    // A reply packet; false when it answers neither leg's expected request.
    bool TakeLegReply(const BYTE* pPacket, int nLength, CBasePageView* pView);
    // Bars of a leg reply merged into the leg by time.
    void InsertLegBars(int nLeg, const KLineBar* pBars, int n);
    // The factors of the current mode; C's divisor and decimals (ratio: from reference prices).
    void ComputeFactors();

    bool IsRatio() const { return m_pSpreadSetup && m_pSpreadSetup[SPREAD_SETUP_RATIO] != 0; }
    int AlignedCount() const { return (int)m_Aligned[LEG_A].size(); }
    const std::vector<KLineBar>& Aligned(int nLeg) const { return m_Aligned[nLeg]; }
    CString BuildTitle() const;

    Leg m_Legs[2];
    int m_nSpan { 86400 };
    int m_nWanted { 0 };                  // C bars wanted (set by requests)
    int m_nTotal { 0 };                   // C bars built
    BYTE m_bLiveReady { 0 };              // leg B's first reply came: quotes refresh the chart
    // The page's per-leg request bookkeeping the replies read and clear.
    int32_t* m_pLegState[2] {};
    int32_t* m_pThirdState { nullptr };
    int16_t* m_pLegCount[2] {};
    int32_t m_nExpectedSeq[2] { -1, -1 };
    int32_t m_nAskedType[2] {};           // the type word of the outstanding request

    // Factors.
    double m_dRatio { 1.0 };              // divisor(B) / divisor(A)
    double m_dQa { 1.0 };
    double m_dQb { 1.0 };
    int32_t m_nAddend { 0 };

private:
    float SetupFloat(int nOffset) const;
    void ChooseRatioDivisor(double v);
    void GiveScales(CBasePageView* pView);
    // Live quote into a leg's newest bar; true when it changed.
    bool UpdateLegFromQuote(int nLeg);
    void PublishAligned();
    std::vector<KLineBar> m_Aligned[2];   // A' and B', parallel to C
};
