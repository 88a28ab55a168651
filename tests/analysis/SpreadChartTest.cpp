// The spread chart and page: slots of each period, legs aligned with gaps in either one, ratio
// and spread values, the main contract and index selectors, and the two legs' requests with a
// lost reply asked again.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "analysis/SpreadChart.h"
#include "analysis/TechAnalisysPageView.h"
#include "framework/FrameServices.h"
#include "market/ChartData.h"
#include "market/InstrumentLookup.h"
#include "market/RequestHeader.h"
#include "market/SubscribedContracts.h"
#include "platform/dialogs/MessageBox.h"
#include "shell/MainFrame.h"
#include "tests/analysis/FormulaRun.h"
#include "tests/analysis/PanesComeBack.h"
#include "tests/market/InstrumentFixture.h"

namespace {

// A spread page is opened on two futures contracts and driven through its two legs, either by
// placing bars in the chart's legs directly or by answering the page's requests with replies built
// from the request bytes. A frame host stands in for the main frame and records what the page
// sends, so the tests can check counts, lengths and sequence numbers. The chart pairs the legs'
// bars by time slot and computes the C bars from each pair. Unless a month is given, the times are
// in March 2027 at 15:00; the 1st is a Monday, which the week cases rely on.
int32_t When(int d, int h = 15, int mi = 0, int s = 0, int mo = 3) { return (int32_t)CTime(2027, mo, d, h, mi, s).GetTime(); }

// The open equals the close, and high and low lie 2 either side of it. Bars given without a volume
// have 10; the open interest is 100 for all.
KLineBar LegBar(int32_t time, int32_t close, int32_t volume = 10) {
    return KLineBar { time, close, close + 2, close - 2, close, volume, 100 };
}

// Puts itself in place of the main frame for as long as it lives and keeps the requests sent
// through it. The other services do nothing or give a fixed answer.
class BytesHost : public IFrameServices {
public:
    BytesHost() { g_pMainFrame = this; }
    ~BytesHost() override { g_pMainFrame = nullptr; }
    void SendRequest(void* pRequest, int nLength, CBasePageView* pView) override {
        UNUSED_ALWAYS(pView);
        const auto* p = static_cast<const BYTE*>(pRequest);
        // The bytes are copied, since the tests read them long after the call, when the sender's
        // buffer may be gone.
        sent.emplace_back(p, p + nLength);
    }
    void SetPrintPreviewMode(BYTE bOn) override { UNUSED_ALWAYS(bOn); }
    void RecalcSplitTree() override {}
    int GetPaneId(CVmSplitWnd* pSplitWnd) override { return pSplitWnd ? 1 : 0; }
    void PostToTradeBar(UINT message, WPARAM wParam, LPARAM lParam) override {
        UNUSED_ALWAYS(message);
        UNUSED_ALWAYS(wParam);
        UNUSED_ALWAYS(lParam);
    }
    // Copied out by memcpy, as the field's place in a byte vector need not be aligned for a 16-bit
    // read.
    static uint16_t Seq(const std::vector<BYTE>& r) {
        uint16_t s = 0;
        std::memcpy(&s, r.data() + offsetof(RequestHeader, seq), 2);
        return s;
    }
    static uint16_t Type(const std::vector<BYTE>& r) {
        uint16_t t = 0;
        std::memcpy(&t, r.data(), 2);
        return t;
    }
    std::vector<std::vector<BYTE>> sent;
};

// The station's answer to a leg request: its header, the bars, the totals after a first reply.
std::vector<BYTE> LegReply(const std::vector<BYTE>& request, const std::vector<KLineBar>& bars, bool nothingOlder = false) {
    // The first 12 bytes are kept from the request, and with them the sequence number by which the
    // chart knows its own reply. Only the type and the count are written over.
    std::vector<BYTE> r(request.begin(), request.begin() + 12);
    uint16_t type = BytesHost::Type(request);
    // Bit 2 says that the station has no older bars: a first request's 0xC99B becomes 0xC99F, and
    // the leg is complete once the reply is taken.
    if (nothingOlder) type |= 4;
    std::memcpy(r.data(), &type, 2);
    const auto n = (int16_t)bars.size();
    std::memcpy(r.data() + 10, &n, 2);
    // An odd type, as in the first requests (0xC99B), has 28 more bytes after the bars, left zero
    // here; the requests for older bars (0xC998) are even and have none.
    r.resize(12 + bars.size() * sizeof(KLineBar) + ((type & 1) ? 28 : 0), 0);
    if (!bars.empty()) std::memcpy(r.data() + 12, bars.data(), bars.size() * sizeof(KLineBar));
    return r;
}

// Holds the page under test and the globals it works on. A test installs the contracts, opens the
// page and then works the chart; the view is created by the test and deleted in TearDown.
class SpreadChartTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadShippedFormulaStore(); }
    void SetUp() override {
        // The chart takes its panes from this default list: three indicators give the three panes
        // that the pane test counts on.
        g_DefaultIndicatorLists[CHART_MULTI].RemoveAll();
        for (const char* name : { "C.MA", "RATIO", "SPREAD" }) g_DefaultIndicatorLists[CHART_MULTI].Add(name);
        // The sequence number and the clock are globals shared with other tests, so both are saved
        // here and put back in TearDown.
        m_savedSeq = g_RequestSeq;
        m_savedNow = g_CurTimeT;
        // 10 March, 10:00: later than the bars of the 3rd to the 9th that most tests use.
        g_CurTimeT = When(10, 10);
    }
    void TearDown() override {
        // The view goes first, while the instrument tables and the host, a member that outlives
        // TearDown, are still there.
        delete m_pView;
        FreeInstrumentTables();
        g_SubscribedContracts.RemoveAll();
        g_DefaultIndicatorLists[CHART_MULTI].RemoveAll();
        g_RequestSeq = m_savedSeq;
        g_CurTimeT = m_savedNow;
    }
    // rb (decimals of A) and hc at their reference prices; B of the given type byte.
    void Install(BYTE decimalsA = 0, int32_t refA = 3520, int32_t refB = 17850, BYTE typeB = CONTRACT_IN_VARIETY_ROW) {
        // The order of adding matters: rb becomes index 0 and hc index 1, the indices that Open
        // writes into the two contract items.
        FuturesTableBuilder b;
        b.Add('0', "rb0705", "螺纹2705", "rb2705", KIND_FUTURES, (int16_t)b.AddProduct(1), decimalsA, CONTRACT_IN_VARIETY_ROW, refA);
        b.Add('0', "hc0705", "热卷2705", "hc2705", KIND_FUTURES, (int16_t)b.AddProduct(1), 0, typeB, refB);
        b.Install();
    }
    void Open(int period, BYTE ratio, float k = 1, float m = 0, BYTE typeB = CONTRACT_IN_VARIETY_ROW) {
        // The page reads its setup from this global block in OnInitialUpdate, so the block has to
        // be complete before that call. Clearing it first keeps an earlier test's contracts and
        // options out.
        std::memset(g_SpreadAnalysisSetup, 0, sizeof g_SpreadAnalysisSetup);
        const CodeItem a = MakeItem('0', "rb0705", 0);
        const CodeItem b = MakeItem('0', "hc0705", 1);
        std::memcpy(g_SpreadAnalysisSetup + SPREAD_CONTRACT_A, &a, sizeof a);
        std::memcpy(g_SpreadAnalysisSetup + SPREAD_CONTRACT_B, &b, sizeof b);
        g_SpreadAnalysisSetup[SPREAD_SETUP_TYPE_A] = CONTRACT_IN_VARIETY_ROW;
        g_SpreadAnalysisSetup[SPREAD_SETUP_TYPE_A + 1] = typeB;
        // 1 opens the page as a ratio of the legs, 0 as a spread k * A - B + m, with k and m
        // stored as floats below.
        g_SpreadAnalysisSetup[SPREAD_SETUP_RATIO] = ratio;
        std::memcpy(g_SpreadAnalysisSetup + SPREAD_SETUP_MULTIPLIER, &k, 4);
        std::memcpy(g_SpreadAnalysisSetup + SPREAD_SETUP_ADDEND, &m, 4);
        g_SpreadAnalysisSetup[SPREAD_SETUP_PERIOD] = (BYTE)period;
        m_pView = new CQhTechCompView;
        InitPageDescriptor(&m_pView->m_Page);
        m_pView->m_Page.pageId = 0x8065;
        m_pView->OnInitialUpdate();
    }
    CQhTechCompTu* Chart() const { return m_pView->Chart(); }
    // The legs' first requests answered with three days each, B's reply reaching its start (A's
    // too when bWholeA); B's bars.
    std::vector<KLineBar> AnswerThreeDays(bool bWholeA) {
        std::vector<KLineBar> barsA, barsB;
        for (int d : { 3, 4, 8 }) {
            barsA.push_back(LegBar(When(d), 3500 + d));
            barsB.push_back(LegBar(When(d), 17800 + d));
        }
        // Needs both first requests to have gone out already: sent[0] is leg A's and sent[1] leg
        // B's.
        const std::vector<BYTE> replyA = LegReply(m_host.sent[0], barsA, bWholeA), replyB = LegReply(m_host.sent[1], barsB, true);
        EXPECT_TRUE(Chart()->TakeLegReply(replyA.data(), (int)replyA.size(), m_pView));
        EXPECT_TRUE(Chart()->TakeLegReply(replyB.data(), (int)replyB.size(), m_pView));
        return barsB;
    }

    BytesHost m_host;
    CQhTechCompView* m_pView { nullptr };
    uint16_t m_savedSeq { 0 };
    time_t m_savedNow { 0 };
};

// ---- slots ----

struct SlotCase {
    int period;
    int32_t a;
    int32_t b;
    // The sign of a against b: 0 for the same slot, 1 when a's slot is later, -1 when it is
    // earlier.
    int expected;
};

class SpreadSlotTest : public SpreadChartTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(SpreadSlotTest, ComparesBySlotOfThePeriod) {
    Install();
    Open(GetParam().period, 0);
    ASSERT_NE(Chart(), nullptr);
    EXPECT_EQ(Chart()->CompareSlot(GetParam().a, GetParam().b), GetParam().expected);
}

// Day slots ignore the hour, so 09:00 and 21:00 on the 3rd are equal. Week and month slots ignore
// the day: the 9th and the 12th share a week, while 31 March and 1 April are one day apart but in
// two months.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpreadSlotTest,
    ::testing::Values(
        SlotCase { KPERIOD_5MIN, When(3, 10, 4, 59), When(3, 10, 0, 0), 0 },  // one 5-minute slot
        SlotCase { KPERIOD_5MIN, When(3, 10, 5, 0), When(3, 10, 0, 0), 1 },
        SlotCase { KPERIOD_5MIN, When(3, 10, 0, 0), When(3, 10, 5, 0), -1 },
        SlotCase { KPERIOD_1MIN, When(3, 10, 0, 59), When(3, 10, 0, 1), 0 },
        SlotCase { KPERIOD_DAY, When(3, 9), When(3, 21), 0 },
        SlotCase { KPERIOD_DAY, When(4, 9), When(3, 21), 1 },
        SlotCase { KPERIOD_DAY, When(3), When(8), -1 },
        SlotCase { KPERIOD_WEEK, When(8), When(5), 1 },  // Monday after a Friday: another week
        SlotCase { KPERIOD_WEEK, When(12), When(9), 0 },  // Friday and the Tuesday before
        SlotCase { KPERIOD_WEEK, When(9), When(12), 0 },
        SlotCase { KPERIOD_MONTH, When(31), When(1), 0 },
        SlotCase { KPERIOD_MONTH, When(1, 15, 0, 0, 4), When(31), 1 }));

// ---- alignment ----

struct AlignCase {
    const char* name;
    std::vector<int> daysA;
    std::vector<int> daysB;
    std::vector<int> daysC;     // the C bars' days
    std::vector<int32_t> closes;  // C = A - B: A closes 100 + day, B closes 50 + day
};

class SpreadAlignTest : public SpreadChartTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(SpreadAlignTest, PairsBarsOfTheSameDay) {
    Install();
    Open(KPERIOD_DAY, 0);
    CQhTechCompTu* chart = Chart();
    ASSERT_NE(chart, nullptr);
    for (int d : GetParam().daysA) chart->m_Legs[0].bars.push_back(LegBar(When(d), 100 + d));
    // B's bars are an hour before A's on each day, so the pairs can be found only by day slot, not
    // by equal times.
    for (int d : GetParam().daysB) chart->m_Legs[1].bars.push_back(LegBar(When(d, 14), 50 + d, 4));
    chart->AlignLegs();
    std::vector<int> days;
    std::vector<int32_t> closes;
    for (int i = 0; i < chart->m_nBarCount; ++i) {
        days.push_back(CTime(chart->m_pBars[i].time).GetDay());
        closes.push_back(chart->m_pBars[i].close);
        // A's aligned bar carries the time of its C bar, whatever time it had in its own leg.
        ASSERT_EQ(chart->Aligned(0)[(size_t)i].time, chart->m_pBars[i].time);
    }
    EXPECT_EQ(days, GetParam().daysC);
    EXPECT_EQ(closes, GetParam().closes);
    // The legs the formulas read run parallel to C.
    EXPECT_EQ(chart->m_nLegBarCount[0], chart->m_nBarCount);
    EXPECT_EQ(chart->m_nLegBarCount[1], chart->m_nBarCount);
}

// A day missing inside either leg is dropped, but after a leg's last bar its newest close is
// carried on. In aAhead B ends on the 4th with 54, so the 5th gives 105 - 54 = 51 and the 8th 108
// - 54 = 54. Legs that never meet give no bars at all: there is no first pair to carry on from.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpreadAlignTest,
    ::testing::Values(
        AlignCase { "same", { 3, 4, 5 }, { 3, 4, 5 }, { 3, 4, 5 }, { 50, 50, 50 } },
        AlignCase { "gapInB", { 3, 4, 5, 8, 9 }, { 3, 4, 8, 9 }, { 3, 4, 8, 9 }, { 50, 50, 50, 50 } },
        AlignCase { "gapInA", { 3, 5, 8 }, { 3, 4, 5, 8 }, { 3, 5, 8 }, { 50, 50, 50 } },
        // B two days ahead: C ends at B's newest day against A's newest close (105).
        AlignCase { "bAhead", { 3, 4, 5 }, { 3, 4, 5, 8, 9 }, { 3, 4, 5, 8, 9 }, { 50, 50, 50, 47, 46 } },
        AlignCase { "aAhead", { 3, 4, 5, 8 }, { 3, 4 }, { 3, 4, 5, 8 }, { 50, 50, 51, 54 } },
        AlignCase { "noCommonDay", { 3, 4 }, { 8, 9 }, {}, {} }),
    [](const ::testing::TestParamInfo<AlignCase>& info) { return std::string(info.param.name); });

TEST_F(SpreadChartTest, OlderPairsGoInFrontAndBadBarsAreSkipped) {
    Install();
    Open(KPERIOD_DAY, 0);
    CQhTechCompTu* chart = Chart();
    ASSERT_NE(chart, nullptr);
    chart->m_Legs[0].bars = { LegBar(When(8), 108), LegBar(When(9), 109) };
    chart->m_Legs[1].bars = { LegBar(When(8), 58), LegBar(When(9), 59) };
    // The return value is the number of pairs added by this call, not the total: it is 2 here and
    // 2 again below, when the chart holds 4.
    ASSERT_EQ(chart->AlignLegs(), 2);
    chart->m_nCursorBar = 1;
    // Older history: a bar without a time in A and one out of order in B are passed over.
    chart->m_Legs[0].bars.insert(chart->m_Legs[0].bars.begin(), { LegBar(When(3), 103), LegBar(0, 1), LegBar(When(5), 105) });
    chart->m_Legs[1].bars.insert(chart->m_Legs[1].bars.begin(), { LegBar(When(3), 53), LegBar(When(5), 55), LegBar(When(4), 54) });
    EXPECT_EQ(chart->AlignLegs(), 2);  // days 3 and 5: B's day 4 comes after its day 5
    ASSERT_EQ(chart->m_nBarCount, 4);
    EXPECT_EQ(CTime(chart->m_pBars[0].time).GetDay(), 3);
    EXPECT_EQ(CTime(chart->m_pBars[1].time).GetDay(), 5);
    // The cursor is an index, so two bars put in front have to move it from 1 to 3 for it to stay
    // on the same bar.
    EXPECT_EQ(chart->m_nCursorBar, 3);  // still on day 9
    // The bar without a time is skipped but still counts as consumed; otherwise it would be looked
    // at again at each alignment.
    EXPECT_EQ(chart->m_Legs[0].Unconsumed(), 0);
}

// ---- values ----

// A leg's day bar moved by its exchange's offset is held to the 32-bit range.
TEST_F(SpreadChartTest, LegBarTimesMovedByTheExchangeOffsetStayInRange) {
    Install();
    Open(CHART_PERIOD_DAY, 0);
    CQhTechCompTu* chart = Chart();
    ASSERT_NE(chart, nullptr);
    chart->m_Legs[0].type = CONTRACT_IN_VARIETY_ROW;
    chart->m_Legs[0].timeOffset = 3600;
    chart->m_Legs[0].bars.clear();
    // With the offset of 3600 seconds the time would pass the 32-bit maximum by 3590, so the
    // insert has to stop it at the maximum.
    const KLineBar late = LegBar(INT32_MAX - 10, 3520);
    chart->InsertLegBars(0, &late, 1);
    ASSERT_EQ(chart->m_Legs[0].bars.size(), 1u);
    EXPECT_EQ(chart->m_Legs[0].bars[0].time, INT32_MAX);
}

TEST_F(SpreadChartTest, RatioScaleComesFromTheReferencePrices) {
    Install(0, 3520, 17850);
    Open(KPERIOD_DAY, 1);
    CQhTechCompTu* chart = Chart();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->m_nPriceDivisor, 10000);  // v = 0.197
    EXPECT_EQ(chart->m_nPriceDecimals, 4);
    KLineBar c {};
    ASSERT_TRUE(chart->ComputeSpreadBar(KLineBar { 0, 3520, 3600, 3500, 3520, 7, 900 },
                                        KLineBar { 0, 17850, 18000, 17800, 17850, 3, 1200 }, &c));
    // 3520 * 10000 / 17850 is 1971.98, and the fraction is cut off, not rounded.
    EXPECT_EQ(c.close, 1971);  // 0.19719... truncated
    // The highest ratio sets A's high against B's low, 36000000 / 17800 = 2022, and the lowest A's
    // low against B's high, 35000000 / 18000 = 1944.
    EXPECT_EQ(c.high, 3600 * 10000 / 17800);
    EXPECT_EQ(c.low, 3500 * 10000 / 18000);
    // The pair's own volume and open interest: those of its thinner leg.
    EXPECT_EQ(c.volume, 3);
    EXPECT_EQ(c.openInterest, 900);
    // A zero denominator gives no value.
    EXPECT_FALSE(chart->ComputeSpreadBar(KLineBar { 0, 3520, 3600, 3500, 3520, 7, 900 }, KLineBar { 0, 0, 0, 0, 0, 0, 0 }, &c));
}

// Reference prices of the two legs and the scale expected from their ratio. Both contracts have no
// decimals, so the ratio is simply refA / refB.
struct ScaleCase {
    int32_t refA;
    int32_t refB;
    int divisor;
    int decimals;
};

class RatioScaleTest : public SpreadChartTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(RatioScaleTest, ChosenFromTheSizeOfTheFirstRatio) {
    Install(0, GetParam().refA, GetParam().refB);
    Open(KPERIOD_DAY, 1);
    ASSERT_NE(Chart(), nullptr);
    EXPECT_EQ(Chart()->m_nPriceDivisor, GetParam().divisor);
    EXPECT_EQ(Chart()->m_nPriceDecimals, GetParam().decimals);
}

// The smaller the ratio, the more decimals: 35200 gets none, 352 one, 35.2 two and 3.52 four.
// Without a reference price for A there is no ratio to judge by, and the divisor stays 0 until
// bars arrive.
INSTANTIATE_TEST_SUITE_P(Cases, RatioScaleTest,
                         ::testing::Values(ScaleCase { 3520000, 100, 1, 0 }, ScaleCase { 352000, 1000, 10, 1 },
                                           ScaleCase { 35200, 1000, 100, 2 }, ScaleCase { 3520, 1000, 10000, 4 },
                                           ScaleCase { 0, 1000, 0, 0 }));

TEST_F(SpreadChartTest, RatioWithoutReferencePricesTakesTheFirstCloses) {
    Install(0, 0, 0);
    Open(KPERIOD_DAY, 1);
    CQhTechCompTu* chart = Chart();
    ASSERT_NE(chart, nullptr);
    chart->m_Legs[0].bars = { LegBar(When(3), 3520) };
    chart->m_Legs[1].bars = { LegBar(When(3), 1000) };
    // With no reference prices the scale is still open when the page starts. The first pair
    // settles it: 3520 / 1000 = 3.52 calls for a divisor of 10000, so the close is stored as
    // 35200.
    ASSERT_EQ(chart->AlignLegs(), 1);
    EXPECT_EQ(chart->m_nPriceDivisor, 10000);
    EXPECT_EQ(chart->m_pBars[0].close, 35200);
}

TEST_F(SpreadChartTest, SpreadTakesTheFinerDivisor) {
    Install(1, 35205, 3300);  // A in tenths, B in whole units
    Open(KPERIOD_DAY, 0, 1.0f, 0.0f);
    CQhTechCompTu* chart = Chart();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->m_nPriceDivisor, 10);
    EXPECT_EQ(chart->m_nPriceDecimals, 1);
    // The factors bring both legs to tenths: A is there already, B's whole units are multiplied by
    // 10. The close is then 35205 - 33000 = 2205.
    EXPECT_DOUBLE_EQ(chart->m_dQa, 1.0);
    EXPECT_DOUBLE_EQ(chart->m_dQb, 10.0);
    KLineBar c {};
    ASSERT_TRUE(chart->ComputeSpreadBar(KLineBar { 0, 35205, 35300, 35100, 35205, 5, 5 }, KLineBar { 0, 3300, 3310, 3290, 3300, 5, 5 }, &c));
    EXPECT_EQ(c.close, 2205);           // 220.5
    // B is subtracted, so the widest spread takes B's low, 3290 * 10, and the narrowest its high.
    EXPECT_EQ(c.high, 35300 - 32900);   // A's high against B's low
    EXPECT_EQ(c.low, 35100 - 33100);

    // k = 2, m = 15.5: 2 x 3520.5 - 3300 + 15.5
    m_pView->m_Setup[SPREAD_SETUP_RATIO] = 0;
    const float k = 2, m = 15.5f;
    std::memcpy(m_pView->m_Setup + SPREAD_SETUP_MULTIPLIER, &k, 4);
    std::memcpy(m_pView->m_Setup + SPREAD_SETUP_ADDEND, &m, 4);
    // The setup was changed behind the chart's back, so the factors have to be computed again
    // before the next bar. The addend is scaled as well: 15.5 becomes 155 tenths, and the result
    // is 37565, or 3756.5.
    chart->ComputeFactors();
    ASSERT_TRUE(chart->ComputeSpreadBar(KLineBar { 0, 35205, 35205, 35205, 35205, 5, 5 }, KLineBar { 0, 3300, 3300, 3300, 3300, 5, 5 }, &c));
    EXPECT_EQ(c.close, 70410 - 33000 + 155);
}

TEST_F(SpreadChartTest, F5TwiceGivesTheSameBarsBack) {
    Install(0, 3520, 3300);
    Open(KPERIOD_DAY, 0);
    CQhTechCompTu* chart = Chart();
    ASSERT_NE(chart, nullptr);
    for (int d : { 3, 4, 5 }) {
        chart->m_Legs[0].bars.push_back(LegBar(When(d), 3500 + d));
        chart->m_Legs[1].bars.push_back(LegBar(When(d), 3300 - d));
    }
    chart->AlignLegs();
    // A copy, because F5 computes the chart's bars anew and the comparison at the end needs the
    // old values.
    const std::vector<KLineBar> before(chart->m_pBars, chart->m_pBars + chart->m_nBarCount);
    m_pView->HandleKey(VK_F5, 1, 0);
    EXPECT_EQ(m_pView->m_Setup[SPREAD_SETUP_RATIO], 1);
    EXPECT_EQ(chart->m_nPriceDivisor, 10000);
    // The ratio is taken from the legs' own closes, 3503 and 3297, which gives 10624 after
    // truncation.
    EXPECT_EQ(chart->m_pBars[0].close, 3503 * 10000 / 3297);
    EXPECT_NE(chart->BuildTitle().Find("比价"), -1);
    m_pView->HandleKey(VK_F5, 1, 0);
    ASSERT_EQ(chart->m_nBarCount, (int)before.size());
    // Whole bars are compared, times and volumes included, so the second switch must leave no
    // trace of the ratio or its divisor.
    EXPECT_EQ(std::memcmp(chart->m_pBars, before.data(), before.size() * sizeof(KLineBar)), 0);
    EXPECT_NE(chart->BuildTitle().Find("差价"), -1);
}

// Fewer panes and more again: the spread chart's panes come back with their lines.
TEST_F(SpreadChartTest, PanesBroughtBackShowTheirLinesAgain) {
    Install(0, 3520, 3300);
    Open(KPERIOD_DAY, 0);
    CQhTechCompTu* chart = Chart();
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->m_Panes.size(), 3u);
    LayOutPanes(chart, m_pView, 600, 100);
    for (int i = 0; i < 40; ++i) {
        // 28 days from 1 March, then 12 from 1 April: using only 28 days of a month keeps each
        // date valid and the 40 bars in rising order.
        const int32_t day = When(1 + i % 28, 15, 0, 0, 3 + i / 28);
        // The remainders make both legs move up and down, so the panes have lines and a value
        // range that can be compared.
        chart->m_Legs[0].bars.push_back(LegBar(day, 3500 + (7 * i) % 23));
        chart->m_Legs[1].bars.push_back(LegBar(day, 3300 - (5 * i) % 17));
    }
    chart->AlignLegs();
    chart->Recalculate(m_pView, 0);  // as a reply's bars are handed on
    ASSERT_EQ(chart->m_nBarCount, 40);
    // Going down to one pane takes the second and third away; those two are compared after they
    // return.
    ExpectPanesComeBack(chart, m_pView, 1);
}

// ---- main contract and index ----

TEST(SpreadSelectorTest, ListPositionsBeyondC6AreTheMainContractAndTheIndex) {
    // Each of the nine list positions must survive the way to a selector and back, or the dialog
    // would show another choice than the one stored.
    for (int pos = 0; pos <= 8; ++pos) EXPECT_EQ(SpreadSelectorToListPos(SpreadListPosToSelector(pos)), pos) << pos;
    EXPECT_EQ(SpreadListPosToSelector(7), SPREAD_SELECTOR_MAIN);
    EXPECT_EQ(SpreadListPosToSelector(8), SPREAD_SELECTOR_INDEX);
    // In a request the main contract and the index go out under their list positions, 7 and 8, not
    // under their selector values; an ordinary selector goes out as it is.
    EXPECT_EQ(SpreadRequestVariant(SPREAD_SELECTOR_MAIN), 7);
    EXPECT_EQ(SpreadRequestVariant(SPREAD_SELECTOR_INDEX), 8);
    EXPECT_EQ(SpreadRequestVariant(3), 3);
    // A selector that stands for no position falls back to the first one.
    EXPECT_EQ(SpreadSelectorToListPos(200), 0);
}

TEST(SpreadSelectorTest, MainAndIndexResolveToTheMainContract) {
    const time_t saved = g_CurTimeT;
    g_CurTimeT = 1796900000;  // 2026-12-11
    FuturesTableBuilder b;
    const char* const codes[] = { "rb0701", "rb0702", "rb0703", "rb0704", "rb0705", "rb0706", "rb0707", "rb0708" };
    for (const char* code : codes) b.AddFutures('0', code, "螺纹", code, 1);
    b.Install();
    for (int i = 0; i < 8; ++i) {
        // The expiry dates run from 15 January to 15 August 2027, all after the clock set above,
        // so no contract has expired.
        const_cast<FuturesProductRecord*>(GetContractProduct(&g_FuturesContracts[i]))->expiryDate = 20270115 + 100 * i;
        g_FuturesQuotes[i].openInterest = i == 4 ? 90000 : 1000;  // rb0705 is the main contract
    }
    // The item starts at rb0701, index 0. It can only reach index 4 by way of the open interest,
    // 90000 against 1000, and it must keep its selector so that the page still knows what was
    // chosen.
    for (BYTE selector : { (BYTE)SPREAD_SELECTOR_MAIN, (BYTE)SPREAD_SELECTOR_INDEX }) {
        CodeItem item = MakeItem('0', "rb0701", 0);
        item.selector = selector;
        ASSERT_EQ(ResolveSpreadLeg(&item), 1);
        EXPECT_EQ(std::string(item.key.code, 6), "rb0705");  // not the 7th or 8th month
        EXPECT_EQ(item.index, 4);
        EXPECT_EQ(item.selector, selector);
    }
    // With selector 0 the item names a contract outright and stays with it, although rb0705 has
    // more open interest.
    CodeItem exact = MakeItem('0', "rb0703", 0);
    ASSERT_EQ(ResolveSpreadLeg(&exact), 1);
    EXPECT_EQ(std::string(exact.key.code, 6), "rb0703");
    // A code that is not in the tables gives 0, the result on which the page declares its setup
    // invalid.
    CodeItem unknown = MakeItem('0', "zz0101", 0);
    EXPECT_EQ(ResolveSpreadLeg(&unknown), 0);
    FreeInstrumentTables();
    g_CurTimeT = saved;
}

// ---- the page's leg requests ----

TEST_F(SpreadChartTest, LegsAskWithAlternatingParityAndLegACarriesB) {
    Install();
    // Leg A uses even sequence numbers and leg B odd ones. The next number would be 9, which is
    // odd, so A passes over it.
    g_RequestSeq = 8;  // another page took 8: A takes 10, B 11
    Open(KPERIOD_DAY, 0);
    ASSERT_FALSE(m_pView->m_bSetupInvalid);
    for (int l = 0; l < 40; l += 10) EXPECT_EQ(g_SpreadAnalysisSetup[l], 0) << "the page took the contracts";
    m_pView->RequestMoreBars(150, TRUE);
    ASSERT_EQ(m_host.sent.size(), 2u);
    const std::vector<BYTE>& a = m_host.sent[0];
    const std::vector<BYTE>& b = m_host.sent[1];
    ASSERT_EQ(a.size(), 26u);
    ASSERT_EQ(b.size(), 19u);
    EXPECT_EQ(BytesHost::Type(a), 0xC99B);
    EXPECT_EQ(BytesHost::Type(b), 0xC99B);
    EXPECT_EQ(BytesHost::Seq(a), 10);
    EXPECT_EQ(BytesHost::Seq(b), 11);
    // A's 26 bytes are a plain 19-byte leg request followed by the 7 bytes that name leg B, the
    // same ones that B's own request has at offset 12.
    EXPECT_EQ(std::memcmp(a.data() + 19, b.data() + 12, 7), 0);
    int16_t count = 0;
    std::memcpy(&count, a.data() + 10, 2);
    // A request's count is negative, here -250 for the 150 bars wanted; a reply has its number of
    // bars in the same place.
    EXPECT_EQ(count, -250);
    int32_t index = -1;
    std::memcpy(&index, b.data() + 13, 4);
    // The leg's 7 bytes hold the contract's index from their second byte on; hc is the second
    // contract in the table.
    EXPECT_EQ(index, 1);

    // A's reply alone aligns nothing; B's brings the pairs.
    std::vector<KLineBar> barsA, barsB;
    for (int d : { 2, 3, 4, 5, 8 }) barsA.push_back(LegBar(When(d), 3500 + d));
    for (int d : { 3, 4, 8 }) barsB.push_back(LegBar(When(d), 17800 + d));
    EXPECT_TRUE(Chart()->TakeLegReply(LegReply(a, barsA).data(), (int)LegReply(a, barsA).size(), m_pView));
    EXPECT_EQ(Chart()->m_nBarCount, 0);
    EXPECT_FALSE(Chart()->TakeLegReply(LegReply(a, barsA).data(), (int)LegReply(a, barsA).size(), m_pView));  // taken once
    const std::vector<BYTE> replyB = LegReply(b, barsB, true);
    EXPECT_TRUE(Chart()->TakeLegReply(replyB.data(), (int)replyB.size(), m_pView));
    // Days 3, 4 and 8 are in both legs. Day 5 falls into B's gap, and day 2 is older than anything
    // B has.
    EXPECT_EQ(Chart()->m_nBarCount, 3);
    // B's reply had the bit for nothing older set, which completes the leg.
    EXPECT_EQ(m_pView->m_nLegState[1], REQ_STATE_COMPLETE);
    // B can give no more and A's day 2 has no partner: no more history is asked.
    EXPECT_EQ(m_pView->m_nThirdState, REQ_STATE_COMPLETE);
    EXPECT_EQ(m_host.sent.size(), 2u);
}

// A refresh after both legs are complete asks the station nothing, so nothing brings the legs'
// quotes either (a new login's station knows nothing of the page): the legs are subscribed.
TEST_F(SpreadChartTest, ARefreshThatAsksNothingStillHasTheLegsPushed) {
    Install();
    Open(KPERIOD_DAY, 0);
    m_pView->RequestMoreBars(150, TRUE);
    ASSERT_EQ(m_host.sent.size(), 2u);
    // Both replies say that nothing older exists, so both legs are complete and the refresh has
    // nothing left to ask.
    AnswerThreeDays(true);
    // Empty before the refresh, so the two contracts found afterwards can only come from
    // RequestData.
    ASSERT_TRUE(CopySubscribedContracts().empty());

    m_pView->RequestData();
    EXPECT_EQ(m_host.sent.size(), 2u);
    const std::vector<CodeItem> subscribed = CopySubscribedContracts();
    ASSERT_EQ(subscribed.size(), 2u);
    EXPECT_EQ(std::memcmp(subscribed[0].key.code, "rb0705", 6), 0);
    EXPECT_EQ(std::memcmp(subscribed[1].key.code, "hc0705", 6), 0);
}

// A leg that no variety row lists (an option or a combination: type byte 0) is a futures leg
// all the same: its bars carry times, not a stock's dates.
TEST_F(SpreadChartTest, AnUnlistedContractsLegIsAFuturesLeg) {
    Install(0, 3520, 17850, 0);
    Open(KPERIOD_DAY, 0, 1, 0, 0);
    ASSERT_NE(Chart(), nullptr);
    m_pView->RequestMoreBars(150, TRUE);
    ASSERT_EQ(m_host.sent.size(), 2u);
    const std::vector<KLineBar> barsB = AnswerThreeDays(false);
    ASSERT_EQ(Chart()->m_nBarCount, 3);
    // Read as dates, B's times would not match A's and the pairs would be lost or carry other
    // times.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Chart()->m_pBars[i].time, barsB[(size_t)i].time) << i;
    // The type byte was 0 in the table and in the setup; the chart has replaced it with that of a
    // listed futures contract.
    EXPECT_EQ(Chart()->m_nLegFlags[1], CONTRACT_IN_VARIETY_ROW);
}

TEST_F(SpreadChartTest, ALostLegReplyIsAskedAgain) {
    Install();
    g_RequestSeq = 3;
    Open(KPERIOD_DAY, 0);
    m_pView->RequestMoreBars(150, TRUE);
    ASSERT_EQ(m_host.sent.size(), 2u);
    const std::vector<BYTE> a = m_host.sent[0];
    const std::vector<BYTE> b = m_host.sent[1];
    std::vector<KLineBar> bars;
    for (int d : { 3, 4, 5 }) bars.push_back(LegBar(When(d), 3500 + d));
    const std::vector<BYTE> replyA = LegReply(a, bars);
    ASSERT_TRUE(Chart()->TakeLegReply(replyA.data(), (int)replyA.size(), m_pView));
    // B's reply is lost. Before the time-out nothing goes out; after it B is asked again.
    m_pView->ExpireHighlights(CTime(g_CurTimeT + CQhTechCompView::LEG_REPLY_TIMEOUT - 1));
    EXPECT_EQ(m_host.sent.size(), 2u);
    // The time-out is reached at exactly LEG_REPLY_TIMEOUT seconds after the request; one second
    // earlier, above, it is not. Only B is asked, as A's reply was taken.
    m_pView->ExpireHighlights(CTime(g_CurTimeT + CQhTechCompView::LEG_REPLY_TIMEOUT));
    ASSERT_EQ(m_host.sent.size(), 3u);
    const std::vector<BYTE> again = m_host.sent[2];
    EXPECT_EQ(again.size(), 19u);
    // The number is new but still odd, so its parity goes on telling that the reply belongs to leg
    // B.
    EXPECT_EQ(BytesHost::Seq(again) & 1, 1);
    EXPECT_NE(BytesHost::Seq(again), BytesHost::Seq(b));
    EXPECT_EQ(std::memcmp(again.data() + 10, b.data() + 10, 9), 0);  // the same count and leg
    // The lost reply turning up late is not taken; the answer to the new request is.
    std::vector<KLineBar> barsB;
    for (int d : { 3, 4, 5 }) barsB.push_back(LegBar(When(d), 17800 + d));
    // The late reply carries the old sequence number, which the leg no longer waits for. Taking it
    // would leave the second answer without a request.
    EXPECT_FALSE(Chart()->TakeLegReply(LegReply(b, barsB).data(), (int)LegReply(b, barsB).size(), m_pView));
    const std::vector<BYTE> replyB = LegReply(again, barsB);
    EXPECT_TRUE(Chart()->TakeLegReply(replyB.data(), (int)replyB.size(), m_pView));
    EXPECT_EQ(Chart()->m_nBarCount, 3);
    // Fewer C bars than wanted: both legs are asked for older bars with 19-byte requests.
    ASSERT_EQ(m_host.sent.size(), 5u);
    for (size_t i = 3; i < 5; ++i) {
        EXPECT_EQ(m_host.sent[i].size(), 19u);
        EXPECT_EQ(BytesHost::Type(m_host.sent[i]), 0xC998);
        // A is asked first with an even number, then B with an odd one, just as in the first
        // requests.
        EXPECT_EQ(BytesHost::Seq(m_host.sent[i]) & 1, i - 3);
    }
    // One second is well short of the time-out, so the two new requests are still awaited and not
    // sent again.
    m_pView->ExpireHighlights(CTime(g_CurTimeT + 1));
    EXPECT_EQ(m_host.sent.size(), 5u);
}

TEST_F(SpreadChartTest, AContractThatDoesNotResolveMakesThePageInvalid) {
    Install();
    std::memset(g_SpreadAnalysisSetup, 0, sizeof g_SpreadAnalysisSetup);
    // zz0101 is not among the installed contracts, so leg A already fails to resolve; B's item is
    // left zero.
    const CodeItem a = MakeItem('0', "zz0101", 0);
    std::memcpy(g_SpreadAnalysisSetup, &a, sizeof a);
    m_pView = new CQhTechCompView;
    m_pView->OnInitialUpdate();
    EXPECT_TRUE(m_pView->m_bSetupInvalid);
    EXPECT_EQ(m_pView->m_pChart, nullptr);
    // The page has no chart now. A request for bars must cope with that and send nothing.
    m_pView->RequestMoreBars(100, TRUE);
    EXPECT_TRUE(m_host.sent.empty());
}

TEST_F(SpreadChartTest, RelativeContractsRefuseMinutePeriods) {
    Install();
    Open(KPERIOD_DAY, 0);
    // A value of 2 in this byte makes A a relative contract, the kind that accepts only day, week
    // and month periods.
    m_pView->m_Setup[SPREAD_CONTRACT_A + 9] = 2;
    std::vector<CString> shown;
    // The hook answers in place of the message box, which would otherwise wait for a user, and
    // keeps the text for the check below.
    platform::SetMessageBoxHook([&](const CString& text, const CString&, UINT) {
        shown.push_back(text);
        return IDOK;
    });
    m_pView->SetPeriod(KPERIOD_5MIN);
    // The hook refers to the local `shown`, so it has to be removed before the test returns.
    platform::SetMessageBoxHook(nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_STREQ(shown[0].c_str(), "相对合约连续图 周期只能选日、月、周!");
    // The refused change leaves the period as it was; the week period below is accepted without a
    // second message.
    EXPECT_EQ(Chart()->m_nPeriod, KPERIOD_DAY);
    m_pView->SetPeriod(KPERIOD_WEEK);
    EXPECT_EQ(Chart()->m_nPeriod, KPERIOD_WEEK);
    // The key holds leg B's exchange and code from byte 7, the 2 set above at byte 14 and the
    // period at byte 18, so another period gives another key.
    uint8_t key[29];
    Chart()->GetDrawingKey(key);
    EXPECT_EQ(key[14], 2);
    EXPECT_EQ(key[18], KPERIOD_WEEK);
    EXPECT_EQ(std::memcmp(key + 7, "0hc0705", 7), 0);
}

}  // namespace
