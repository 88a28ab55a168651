// The minute charts: the day's points, pane scales and read-outs, the futures minutes folded
// from a tick list across the night and the lunch break, stock minute replies, and live quotes
// extending the last minute.
#include "tests/framework/PageViewFixture.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "framework/ValueText.h"
#include "link/VmTcp.h"
#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "market/TradingSession.h"
#include "pages/MinutePages.h"
#include "platform/core/Clock.h"
#include "tests/market/InstrumentFixture.h"
#include "tests/market/SessionTables.h"

namespace {

// Builds a local time from ordinary month and year numbers. The result depends on the zone in
// force, which the chart fixtures set to Shanghai; -1 lets mktime decide about daylight saving.
time_t At(int y, int mo, int d, int h, int mi, int s = 0) {
    struct tm t {};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// ---- the day's points ----

TEST(MinuteDayTest, StockDayMapsTimesToPoints) {
    CMinuteDay day;
    // Points 0 to 120 cover 9:30 to 11:30. The second part starts with point 121 at 13:01, not
    // 13:00, and ends with point 240 at 15:00.
    day.SetTwo(At(2026, 12, 15, 9, 30), 121, At(2026, 12, 15, 13, 1), 241);
    struct Case {
        int h, m, s, point;
    } cases[] = {
        { 8, 29, 59, -1 }, { 8, 40, 0, 0 }, { 9, 30, 0, 0 }, { 9, 30, 59, 0 }, { 9, 31, 0, 1 },
        { 11, 29, 30, 119 }, { 11, 30, 0, 120 }, { 12, 0, 0, 120 }, { 12, 56, 30, 121 }, { 12, 56, 0, 120 }, { 13, 0, 30, 121 },
        { 13, 1, 30, 121 }, { 13, 2, 0, 122 }, { 14, 59, 59, 239 }, { 15, 0, 0, 240 }, { 15, 59, 0, 240 },
        { 16, 0, 1, -2 },
    };
    // Seconds are cut off, so 11:29:30 is still point 119. The break belongs to point 120 until
    // shortly before the afternoon, when early ticks already count to 121. -1 means too early and
    // -2 too late: 8:29:59 is just over an hour before the start and 16:00:01 just over an hour
    // after the end.
    for (const Case& c : cases)
        EXPECT_EQ(day.TimeToPoint(At(2026, 12, 15, c.h, c.m, c.s)), c.point) << c.h << ":" << c.m << ":" << c.s;
    EXPECT_EQ(day.PointTime(121), At(2026, 12, 15, 13, 1));
    EXPECT_EQ(day.End(), At(2026, 12, 15, 15, 0));
}

TEST(MinuteDayTest, AlignmentMovesByWholeDays) {
    CMinuteDay day;
    // 151 points from 9:00 reach 11:30, and the other 90 run from 13:31 to 15:00.
    day.SetTwo(At(2026, 12, 15, 9, 0), 151, At(2026, 12, 15, 13, 31), 241);
    EXPECT_EQ(DayAlignment(day, At(2026, 12, 15, 10, 0)), 0);
    // The result is the shift in seconds that brings the laid-out day to the day of the given
    // time, negative for an earlier one. Four days back give -345600.
    EXPECT_EQ(DayAlignment(day, At(2026, 12, 14, 14, 0)), -86400);
    EXPECT_EQ(DayAlignment(day, At(2026, 12, 11, 14, 0)), -4 * 86400);
    EXPECT_EQ(DayAlignment(day, At(2026, 12, 16, 14, 0)), 86400);
}

TEST(MinuteDayTest, FuturesDayWithNightAndBreaks) {
    // Must outlive the lookup, since the record found belongs to the tables it sets up.
    SessionTables sessions;
    const TradingSessionRecord* r = FindTradingSession("0rb0000");
    ASSERT_NE(r, nullptr);
    CMinuteDay day;
    // Laid out for 15 December, the day starts with the night before, at 21:00 on the 14th. There
    // is one point more than trading minutes, because the opening minute is point 0.
    day.SetFromSession(*r, At(2026, 12, 15, 0, 0));
    EXPECT_EQ(day.PointCount(), r->tradingMinutes + 1);
    struct Case {
        int d, h, m, s, point;
    } cases[] = {
        { 14, 21, 0, 0, 0 },    { 14, 22, 59, 30, 119 }, { 14, 23, 0, 0, 120 }, { 15, 2, 0, 0, 120 },
        { 15, 9, 0, 30, 121 },  { 15, 10, 14, 30, 194 }, { 15, 10, 15, 0, 195 }, { 15, 10, 20, 0, 195 },
        { 15, 10, 30, 30, 196 }, { 15, 11, 30, 0, 255 }, { 15, 12, 0, 0, 255 },  { 15, 13, 30, 20, 256 },
        { 15, 15, 0, 0, 345 },
    };
    // Each part after the first opens without a point of its own: 9:00:30 already counts to 121,
    // the point of 9:01. The night ends at 120, the morning parts at 195 and 255 and the afternoon
    // at 345, and times within a break stay on the last of these.
    for (const Case& c : cases)
        EXPECT_EQ(day.TimeToPoint(At(2026, 12, c.d, c.h, c.m, c.s)), c.point) << c.d << " " << c.h << ":" << c.m;
}

// ---- panes ----

class MinutePaneTest : public PageViewTest {};

TEST_F(MinutePaneTest, GeometryOfTheIndicatorPanes) {
    // The margins leave x from 64 to 400 - 45 = 355. The top margin is 0, yet the plots begin 15
    // or 17 pixels down, which keeps the read-out line free.
    const CRect rect(0, 100, 400, 200), margins(64, 0, 45, 0);
    CAdlPane adl(rect, margins);
    CVolumeRatioPane ratio(rect, margins);
    CBuySellPane buySell(rect, margins);
    EXPECT_EQ(adl.m_rcInner, CRect(64, 115, 355, 200));
    EXPECT_EQ(ratio.m_rcInner, CRect(64, 117, 355, 200));
    EXPECT_EQ(adl.m_rcReadout, CRect(74, 100, 325, 114));
    EXPECT_EQ(ratio.m_rcReadout, CRect(94, 101, 354, 116));
    EXPECT_EQ(buySell.m_rcReadout, CRect(74, 100, 325, 114));
    // The differences are stored one for each point, so changing the number of points must resize
    // them as well.
    EXPECT_EQ((int)buySell.m_Diff.size(), buySell.m_nPointCount);
    buySell.SetPointCount(121);
    EXPECT_EQ(buySell.m_Diff.size(), 121u);
}

TEST_F(MinutePaneTest, IndexScaleRoundsUpToWholePercentsAndNeverNarrows) {
    // The half span is how far the axis reaches either side of the reference. Here the reference
    // is 100000, so one percent is 1000 units.
    CIndexPricePane pane(CRect(0, 0, 400, 200), CRect(64, 20, 45, 10), TRUE);
    std::vector<int32_t> price { 100000, 102000 };
    const int32_t* series[] = { price.data() };
    // The values are in order: points, first changed point, reference, day high, day low, number
    // of series, series. High and low are 0 here, so the scale can only come from the prices.
    MinutePaneData d { 2, 0, 100000, 0, 0, 1, series };
    pane.SetData(&d, nullptr);
    EXPECT_DOUBLE_EQ(pane.m_dHalfSpan, 2000);  // exactly 2.00 %
    price[1] = 102010;
    // From here only the second point is reported as changed, as when a live quote arrives. The
    // scale then widens to 3000 and stays there when the price falls back to 0.1 %.
    d.first = 1;
    pane.SetData(&d, nullptr);
    EXPECT_DOUBLE_EQ(pane.m_dHalfSpan, 3000);  // 2.01 % widens to 3 %
    price[1] = 100100;
    pane.SetData(&d, nullptr);
    EXPECT_DOUBLE_EQ(pane.m_dHalfSpan, 3000);
    EXPECT_GT(pane.m_nRows, 0);
    EXPECT_DOUBLE_EQ(pane.m_dRowValue, 3000.0 * 2 / pane.m_nRows);
}

TEST_F(MinutePaneTest, StockScaleHasOnePriceStepARowAndKeepsItWithoutAQuote) {
    // 8 rows of 22 pixels.
    CStockPricePane pane(CRect(0, 0, 400, 8 * 22 + 30), CRect(64, 20, 45, 10), TRUE);
    ASSERT_EQ(pane.m_nRows, 8);
    // Prices are in thousandths but shown with two decimals, so the smallest visible step is 10
    // units. Four rows each side at one step a row give the least half span of 40.
    pane.m_nValueDivisor = 1000;
    pane.m_nDecimals = 2;
    EXPECT_EQ(pane.MinHalfSpan(), 40);
    std::vector<int32_t> price { 10000, 10005 }, average { 10000, 10002 };
    const int32_t* series[] = { price.data(), average.data() };
    MinutePaneData d { 2, 0, 10000, 10005, 9990, 2, series };
    pane.SetData(&d, nullptr);
    EXPECT_EQ(pane.m_nHalfSpan, 40);
    // The high lies 300 above the reference. Over four rows that is 75 a row, rounded up to 80 so
    // that each row is a whole number of price steps, and 4 * 80 = 320.
    price[1] = 10300;
    MinutePaneData wide { 2, 0, 10000, 10300, 9990, 2, series };
    pane.SetData(&wide, nullptr);
    EXPECT_EQ(pane.m_nHalfSpan, 320);  // 75 a row rounds up to 8 price steps
    // High and low of 0 mean there is no quote; the scale must not collapse to the minimum because
    // of that.
    MinutePaneData none { 2, 0, 10000, 0, 0, 2, series };
    pane.SetData(&none, nullptr);
    EXPECT_EQ(pane.m_nHalfSpan, 320);
}

// Small day ranges of a stock: the price axis labels, written as the pane writes them, all
// differ and none reads "-0.00".
struct SmallRangeCase {
    int32_t reference, high, low;
    int divisor, decimals, height;
};
class StockAxisLabelsTest : public MinutePaneTest, public ::testing::WithParamInterface<SmallRangeCase> {};

TEST_P(StockAxisLabelsTest, LabelsDifferAtThePricesDecimals) {
    const SmallRangeCase& c = GetParam();
    CStockPricePane pane(CRect(0, 0, 400, c.height), CRect(64, 20, 45, 10), TRUE);
    pane.m_nValueDivisor = c.divisor;
    pane.m_nDecimals = c.decimals;
    // Divisor and decimals were set after construction, so the layout is worked out again with
    // them before the data arrive.
    pane.RecalcLayout();
    ASSERT_GT(pane.m_nRows, 0);
    std::vector<int32_t> price { c.reference, c.high, c.low }, average { c.reference, c.reference, c.reference };
    const int32_t* series[] = { price.data(), average.data() };
    MinutePaneData d { 3, 0, c.reference, c.high, c.low, 2, series };
    pane.SetData(&d, nullptr);
    std::set<std::string> labels;
    for (int k = 0; k <= pane.m_nRows; ++k) {
        char text[64];
        // Steps from the lowest label to the highest, with the reference in the middle. There is
        // one label more than rows.
        const double v = c.reference - pane.m_nRows * pane.m_dRowValue * 0.5 + k * pane.m_dRowValue;
        FormatAxisLabel(v / c.divisor, c.decimals, false, text, sizeof text);
        // Catches a minus followed by zeros and points alone: for "-0.00" the matching run is the
        // whole rest of the text.
        EXPECT_FALSE(text[0] == '-' && std::strspn(text + 1, "0.") == std::strlen(text + 1)) << text;
        labels.insert(text);
    }
    // Equal texts fall together in the set, so the full count proves that no two labels read the
    // same.
    EXPECT_EQ((int)labels.size(), pane.m_nRows + 1) << "rows " << pane.m_nRows << ", a row " << pane.m_dRowValue;
    // The day's range stays inside the axis.
    EXPECT_GE(pane.m_nHalfSpan, std::max(c.high - c.reference, c.reference - c.low));
}
INSTANTIATE_TEST_SUITE_P(Ranges, StockAxisLabelsTest, ::testing::Values(
    SmallRangeCase{1128, 1135, 1123, 100, 2, 300},     // 11.28 with a few cents either side
    SmallRangeCase{1128, 1129, 1128, 100, 2, 500},     // one cent, many rows
    SmallRangeCase{11280, 11340, 11230, 1000, 2, 400}, // three-place units shown with two
    SmallRangeCase{3, 4, 2, 100, 2, 300},              // a few cents above zero
    SmallRangeCase{2501, 2507, 2495, 1, 0, 300}));     // whole units

struct ZeroLabelCase {
    double value;
    int decimals;
    bool bSigned;
    const char* expected;
};
// A value that rounds to zero must lose its minus, and a signed label shows a plus instead.
// -0.004999 at two decimals reads 0.00, whereas -0.005 rounds to -0.01 and keeps its sign.
class AxisZeroLabelTest : public ::testing::TestWithParam<ZeroLabelCase> {};

TEST_P(AxisZeroLabelTest, ZeroHasNoMinus) {
    const ZeroLabelCase& c = GetParam();
    char text[64];
    FormatAxisLabel(c.value, c.decimals, c.bSigned, text, sizeof text);
    EXPECT_STREQ(text, c.expected);
}
INSTANTIATE_TEST_SUITE_P(Values, AxisZeroLabelTest, ::testing::Values(
    ZeroLabelCase{-0.001, 2, false, "0.00"},
    ZeroLabelCase{-1e-17, 2, true, "+0.00"},
    ZeroLabelCase{-0.0, 0, false, "0"},
    ZeroLabelCase{-0.004999, 2, false, "0.00"},
    ZeroLabelCase{-0.005, 2, false, "-0.01"},
    ZeroLabelCase{-0.2, 0, false, "0"},
    ZeroLabelCase{-0.6, 0, false, "-1"},
    ZeroLabelCase{12.345, 3, true, "+12.345"}));

// Unlike the price scales, the volume scale starts afresh when all points are given again, so the
// small volumes are not flattened by the earlier 900.
TEST_F(MinutePaneTest, VolumeScaleFromPointZeroForgetsTheOldMaximum) {
    CVolumePane pane(CRect(0, 0, 400, 120), CRect(64, 0, 45, 0));
    std::vector<int32_t> volume { 500, 900, 300 }, price { 10, 11, 10 };
    const int32_t* series[] = { volume.data(), price.data() };
    MinutePaneData d { 3, 0, 10, 0, 0, 2, series };
    pane.SetData(&d, nullptr);
    const float first = pane.m_fRangeMax;
    EXPECT_GE(first, 900.0f);
    // Three values again, so the vector keeps its buffer and the pointer in series still holds.
    volume = { 50, 60, 40 };
    pane.SetData(&d, nullptr);
    EXPECT_LT(pane.m_fRangeMax, first);
    EXPECT_GE(pane.m_fRangeMax, 60.0f);
}

// Volumes and open interest at the 32-bit limits: the range and the drawing stay in range.
TEST_F(MinutePaneTest, VolumesAtThe32BitLimitsAreDrawn) {
    CVolumePane pane(CRect(0, 0, 400, 120), CRect(64, 0, 45, 0));
    pane.m_nPointCount = 3;
    std::vector<int32_t> volume { INT32_MAX, 900, INT32_MAX - 1 }, price { 10, 11, 10 },
        interest { INT32_MAX, INT32_MIN + 1, 5 };
    const int32_t* series[] = { volume.data(), price.data(), interest.data() };
    MinutePaneData d { 3, 0, 10, 0, 0, 3, series };
    pane.SetData(&d, nullptr);
    // As a float INT32_MAX becomes 2147483648, one more than the integer, so turning the range
    // back into an int would overflow.
    EXPECT_GE(pane.m_fRangeMax, (float)INT32_MAX);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    // A memory context starts with a bitmap of one pixel, so a real one is selected to give the
    // drawing an area.
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 400, 120));
    dc.SelectObject(&bitmap);
    // Nothing is compared afterwards; the check is that drawing these extremes runs through.
    pane.Draw(&dc, nullptr);
}

TEST_F(MinutePaneTest, ReadoutTexts) {
    const CRect rect(0, 0, 400, 120), margins(64, 0, 45, 0);
    std::vector<int32_t> values { -250, 1234 };
    const int32_t* one[] = { values.data() };
    MinutePaneData d { 2, 0, 0, 0, 0, 1, one };
    CAdlPane adl(rect, margins);
    adl.m_nValueDivisor = 1;
    adl.SetData(&d, nullptr);
    // After SetData the read-out stands on the last point; SetReadout moves it, and -1 brings it
    // back to the last.
    EXPECT_EQ(std::string(adl.ReadoutText()), "+1234");
    adl.SetReadout(0, nullptr, nullptr);
    EXPECT_EQ(std::string(adl.ReadoutText()), "-250");
    CVolumeRatioPane ratio(rect, margins);
    ratio.SetData(&d, nullptr);
    // The same 1234 reads +12.34 here, because volume ratios are held in hundredths.
    EXPECT_EQ(std::string(ratio.ReadoutText()), "+12.34");
    ratio.SetReadout(-1, nullptr, nullptr);  // the last point
    EXPECT_EQ(ratio.m_nReadoutPoint, 1);
    std::vector<int32_t> buy { 5000, 800 }, sell { 3000, 1500 };
    const int32_t* two[] = { buy.data(), sell.data() };
    MinutePaneData b { 2, 0, 0, 0, 0, 2, two };
    CBuySellPane buySell(rect, margins);
    buySell.m_nValueDivisor = 100;
    buySell.SetData(&b, nullptr);
    // Volumes are divided by 100 for display: 800 and 1500 become 8 and 15, and the difference is
    // -7.
    EXPECT_EQ(std::string(buySell.ReadoutText()), "Buy 8 Sell 15 Diff -7");
    // Empty data clear the range.
    MinutePaneData e { 0, 0, 0, 0, 0, 1, one };
    adl.SetData(&e, nullptr);
    EXPECT_EQ(adl.m_nReadoutPoint, -1);
    // Without points the read-out has no position and the maximum returns to the lowest float, so
    // that any later value will replace it.
    EXPECT_EQ(adl.m_fRangeMax, -FLT_MAX);
}

// ---- the stock minute chart ----

struct TickRow {
    time_t time;
    int32_t price, volume, openInterest;
};

// Opens real pages over small stock and futures tables with a fixed clock. FakeHost collects the
// requests a page sends, and the tests answer them by handing the page a reply with the same
// sequence number.
class StockMinChartTest : public PageViewTest {
protected:
    void SetUp() override {
        PageViewTest::SetUp();
        // Points are derived from local time, so a fixed zone keeps the results the same on every
        // machine. tzset makes the new value take effect.
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
        InstallStockTables(StockTableBuilder().Add(0x11, "600000", "浦发银行", "PFYH", 0, 1000).Build(4, 4));
        // The day 20261215 is stored as two 16-bit words, low word first: 10591 and 309.
        g_ShMarketCategories.slot[0] = (WORD)(20261215 & 0xFFFF);
        g_ShMarketCategories.slot[1] = (WORD)(20261215 >> 16);
        FuturesTableBuilder futures;
        // The first contract, so its live quote is entry 0 of g_FuturesQuotes, the one
        // SetFuturesQuote writes. Its reference price is 3100.
        futures.Add(0x30, "rb0000", "螺纹", "rb2605", KIND_FUTURES, -1, 0, CONTRACT_IN_VARIETY_ROW | 0x02, 3100);
        // An option and a combination, which no variety row lists; the option's underlying.
        futures.Add(0x30, "117702", "沪铜2702", "cu2702", KIND_FUTURES, -1, 0, CONTRACT_IN_VARIETY_ROW, 72000);
        futures.Add(0x30, "cuO01A", "", "cu2702C72000", KIND_OPTION | KIND_GROUP2, -1, 0, 0, 1500);
        futures.Add(0x31, "mS0002", "", "SP m2701&m2705", KIND_COMBINATION | KIND_GROUP2, -1, 0, 0, 20);
        futures.Install();
        // Contract 2 in the order of adding is the option. The index is set by hand after Install,
        // which creates the table it is in.
        g_FuturesContracts[2].varietyIndex = 1;
        m_sessions = std::make_unique<SessionTables>();
        // The clock stands on the same day as the tables; tests that depend on the time of day set
        // it again before they open a page.
        platform::SetFakeClock(At(2026, 12, 15, 10, 0), 0);
    }
    void TearDown() override {
        // The base cleans up first, while the tables its pages read still exist; only then are the
        // tables freed and the clock released.
        PageViewTest::TearDown();
        m_sessions.reset();
        FreeInstrumentTables();
        platform::UseRealClock();
    }

    CStockAnalisysPageView* Open(BYTE market, const char* code) {
        auto* view = new CStockAnalisysPageView;
        // The page number and instrument are set before Create, so the view has them from its
        // first message on.
        view->m_Page.pageId = 96;
        view->m_Page.code = MakeItem(market, code);
        EXPECT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 700, 500), &m_parent,
                                 AFX_IDW_PANE_FIRST, nullptr));
        m_views.push_back(view->m_hWnd);
        // No frame does this for a view created by hand, so it is called directly.
        view->OnInitialUpdate();
        return view;
    }

    static void Deliver(CWnd* view, const std::vector<BYTE>& data) {
        // The notification points at the caller's bytes. SendMessage waits until the view is done,
        // so they only need to last for this call.
        VMNotifyData n {};
        n.size = sizeof n;
        n.kind = VMN_DATA;
        n.event = VMN_DATA_COMPLETE;
        n.total = (int32_t)data.size();
        n.done = n.total;
        n.data = data.data();
        view->SendMessage(g_WmLinkNotify, 0, reinterpret_cast<LPARAM>(&n));
    }

    // A tick reply; count is what the reply claims.
    static std::vector<BYTE> TickReply(uint16_t seq, const std::vector<TickRow>& ticks, int count = -1) {
        // A header of 12 bytes, then 28 bytes for each tick.
        std::vector<BYTE> data(12 + 28 * ticks.size());
        RequestHeader h {};
        h.type = 0x8913;
        h.seq = seq;
        h.count = (uint16_t)(count < 0 ? (int)ticks.size() : count);
        std::memcpy(data.data(), &h, sizeof h);
        for (size_t i = 0; i < ticks.size(); ++i) {
            // Seven 32-bit words: the time, a zero, the price three times, the volume and the open
            // interest.
            const int32_t t[7] = { (int32_t)ticks[i].time, 0, ticks[i].price, ticks[i].price, ticks[i].price,
                                   ticks[i].volume, ticks[i].openInterest };
            std::memcpy(data.data() + 12 + 28 * i, t, sizeof t);
        }
        return data;
    }

    static void SetFuturesQuote(int16_t stamp, time_t time, int32_t last, int32_t volume, int32_t openInterest) {
        FuturesQuote& q = g_FuturesQuotes[0];
        // The stamp fills the low half of the word and the traded flag the high half. The cast to
        // unsigned keeps the sign of a negative stamp out of the flag.
        q.word[QUOTE_STAMP] = (uint16_t)stamp | (QUOTE_TRADED << 16);
        q.word[QUOTE_TIME] = (int32_t)time;
        q.word[QUOTE_LAST_PRICE] = last;
        q.word[QUOTE_VOLUME] = volume;
        q.word[QUOTE_HIGH] = 3150;
        q.word[QUOTE_LOW] = 3050;
        q.word[QUOTE_OPEN_INTEREST] = openInterest;
        q.word[QUOTE_PREV_OPEN_INTEREST] = 900;
        q.word[QUOTE_FUTURES_AVG_PRICE] = 0;
        // Reference 3100 and open interest 900 of the day before are what the chart falls back on
        // for minutes before the first trade.
        q.word[QUOTE_REF_PRICE] = 3100;
    }

    // The rb page after a reply of two ticks (9:00 and 9:02), without a live quote.
    CStockAnalisysPageView* OpenWithTwoMinutes() {
        CStockAnalisysPageView* view = Open(0x30, "rb0000");
        // A zeroed quote adds nothing, so the minutes come from the reply alone. The ticks land on
        // points 121 and 122, which makes 123 points with the filled night.
        SetFuturesQuote(0, 0, 0, 0, 0);
        Deliver(view, TickReply((uint16_t)view->m_nReqSeq, { { At(2026, 12, 15, 9, 0, 5), 3110, 4, 1010 },
                                                             { At(2026, 12, 15, 9, 2, 5), 3111, 2, 1011 } }));
        return view;
    }

    std::unique_ptr<SessionTables> m_sessions;
    FakeHost m_host;
};

TEST_F(StockMinChartTest, FuturesPageAsksForTheDaysTicksWithAnEvenSequence) {
    // An even start value; the request and the page must then agree on an even sequence.
    g_RequestSeq = 6;
    CStockAnalisysPageView* view = Open(0x30, "rb0000");
    ASSERT_FALSE(view->m_bPageFailed);
    ASSERT_EQ(m_host.sent.size(), 1u);
    const RequestHeader& h = m_host.sent[0].header;
    EXPECT_EQ(h.type, 0x8913);
    EXPECT_EQ(h.seq % 2, 0);
    // The count is negative: 346 points, one more than the 345 trading minutes, and 50 on top.
    EXPECT_EQ((int16_t)h.count, -(346 + 50));
    // 19 bytes match the 12-byte header followed by a 7-byte instrument key.
    EXPECT_EQ(m_host.sent[0].length, 19);
    EXPECT_EQ(view->m_nReqSeq, (int16_t)h.seq);
}

TEST_F(StockMinChartTest, TicksAcrossTheNightAndTheLunchBreakFoldIntoMinutes) {
    // Later than the last tick at 13:35, so all the ticks lie in the past of this day.
    platform::SetFakeClock(At(2026, 12, 15, 13, 40), 0);
    CStockAnalisysPageView* view = Open(0x30, "rb0000");
    CStockMinChart* chart = view->m_pMinChart;
    ASSERT_NE(chart, nullptr);
    const std::vector<TickRow> ticks {
        { At(2026, 12, 14, 19, 50, 0), 3000, 9, 800 },    // long before the night: not this day's
        { At(2026, 12, 14, 21, 0, 10), 3100, 5, 1000 },   // point 0
        { At(2026, 12, 14, 21, 0, 40), 3102, 3, 1003 },   // same minute: the first price stays
        { At(2026, 12, 14, 21, 3, 20), 3104, 2, 1005 },   // point 3
        { At(2026, 12, 14, 21, 2, 0), 3090, 7, 1000 },    // earlier point: skipped
        { At(2026, 12, 14, 22, 59, 50), 3098, 2, 1001 },  // point 119
        { At(2026, 12, 15, 9, 0, 5), 3110, 4, 1010 },     // point 121 after the night
        { At(2026, 12, 15, 11, 29, 50), 3120, 6, 1020 },  // point 254
        { At(2026, 12, 15, 13, 30, 20), 3115, 1, 1021 },  // point 256 after lunch
        { At(2026, 12, 15, 13, 35, 10), 3150, 3, 1022 },  // point 260 at the day high
    };
    SetFuturesQuote(0, 0, 0, 0, 0);
    Deliver(view, TickReply((uint16_t)view->m_nReqSeq, ticks));
    // The last tick falls on point 260, so there are 261 points, gaps included.
    ASSERT_EQ(chart->m_nCount, 261);
    // The day's ticks start after the one of the day before.
    EXPECT_EQ(chart->m_Price[0], 3100);
    // Both ticks of the minute count to the volume, 5 + 3, while the price stays that of the
    // first.
    EXPECT_EQ(chart->m_Volume[0], 8);
    EXPECT_EQ(chart->m_Price[1], 3100);  // gap filled from the left
    EXPECT_EQ(chart->m_Volume[1], 0);
    EXPECT_EQ(chart->m_Price[3], 3104);
    // The tick that steps back to point 2 is dropped whole, and its volume of 7 appears in no
    // minute.
    EXPECT_EQ(chart->m_Volume[3], 2);
    EXPECT_EQ(chart->m_Price[119], 3098);
    EXPECT_EQ(chart->m_Price[120], 3098);
    EXPECT_EQ(chart->m_Price[121], 3110);
    EXPECT_EQ(chart->m_Price[254], 3120);
    EXPECT_EQ(chart->m_Price[255], 3120);
    EXPECT_EQ(chart->m_Volume[255], 0);
    EXPECT_EQ(chart->m_Price[256], 3115);
    EXPECT_EQ(chart->m_Price[260], 3150);
    EXPECT_EQ(chart->m_OpenInterest[260], 1022);
    EXPECT_EQ(chart->m_OpenInterest[2], 1003);  // the gap takes the open interest of its left point
    // The sum is 26. The tick of the afternoon before and the one out of order are missing from
    // it.
    EXPECT_EQ(chart->m_nLastCumVolume, 5 + 3 + 2 + 2 + 4 + 6 + 1 + 3);
    // Average: amount over volume, rounded.
    const double amount = 3100.0 * 5 + 3102 * 3 + 3104 * 2 + 3098 * 2 + 3110 * 4 + 3120 * 6 + 3115 * 1 + 3150 * 3;
    // The amount is 80935, which over 26 gives 3112.88 and rounds to 3113. The average runs over
    // the whole day so far, not over this minute.
    EXPECT_EQ(chart->m_Average[260], (int32_t)(amount / 26 + 0.5));
    EXPECT_TRUE(chart->m_nLoadFlags & CStockMinChart::LOADED);
}

// At night an option's and a combination's page lays out the evening of their product: the
// night's ticks fill its first minutes, as the underlying's would.
TEST_F(StockMinChartTest, OptionsAndCombinationsFollowTheirProductsNight) {
    struct Case {
        BYTE market;
        const char* code;
        const char* product;  // a key of the product whose hours they keep
    } cases[] = { { 0x30, "cuO01A", "0117702" }, { 0x31, "mS0002", "1282701" } };
    // At 22:30 the evening belongs to the next trading day, so the page must lay out a day that
    // starts at 21:00 tonight.
    platform::SetFakeClock(At(2026, 12, 15, 22, 30), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // These product keys have the exchange's digit in front, 0 for market 0x30 and 1 for 0x31.
        // The test needs a product with a night session, which kind N confirms.
        const TradingSessionRecord* session = FindTradingSession(c.product);
        ASSERT_TRUE(session && session->kind == 'N');
        CStockAnalisysPageView* view = Open(c.market, c.code);
        CStockMinChart* chart = view->m_pMinChart;
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->m_Day.PointCount(), session->tradingMinutes + 1);
        Deliver(view, TickReply((uint16_t)view->m_nReqSeq, { { At(2026, 12, 15, 21, 0, 10), 1510, 4, 100 },
                                                             { At(2026, 12, 15, 22, 29, 10), 1530, 2, 101 } }));
        EXPECT_EQ(chart->m_Day.Start(), At(2026, 12, 15, 21, 0));
        // 22:29 lies 89 minutes after 21:00, so the last point is 89 and there are 90 in all.
        ASSERT_EQ(chart->m_nCount, 90);
        EXPECT_EQ(chart->m_Price[0], 1510);
        EXPECT_EQ(chart->m_Price[88], 1510);  // the gap at the price before
        EXPECT_EQ(chart->m_Price[89], 1530);
    }
}

TEST_F(StockMinChartTest, LiveQuotesExtendTheLastMinuteAndFillGaps) {
    platform::SetFakeClock(At(2026, 12, 15, 9, 10), 0);
    CStockAnalisysPageView* view = Open(0x30, "rb0000");
    CStockMinChart* chart = view->m_pMinChart;
    SetFuturesQuote(0, 0, 0, 0, 0);
    Deliver(view, TickReply((uint16_t)view->m_nReqSeq, { { At(2026, 12, 15, 9, 5, 10), 3110, 10, 1000 } }));
    const int last = chart->m_nCount - 1;
    // Point 121 is the minute 9:01, so 9:05 is point 125.
    ASSERT_EQ(last, 121 + 4);
    // Minutes before the first tick have no price until the first quote gives them the reference.
    EXPECT_EQ(chart->m_Price[0], MINUTE_NO_VALUE);
    // The quote's volume is the day's total. The list accounted for 10, so the remaining 4 go into
    // the running minute, which then holds 14.
    SetFuturesQuote(7, At(2026, 12, 15, 9, 5, 40), 3112, 14, 1004);
    chart->Refresh(view);
    // The first quote also fills the points before the first tick, with the reference price and
    // the open interest of the day before.
    EXPECT_EQ(chart->m_Price[0], 3100);
    EXPECT_EQ(chart->m_OpenInterest[0], 900);
    EXPECT_EQ(chart->m_nCount, last + 1);
    EXPECT_EQ(chart->m_Price[(size_t)last], 3112);
    EXPECT_EQ(chart->m_Volume[(size_t)last], 14);
    // The same stamp again changes nothing.
    SetFuturesQuote(7, At(2026, 12, 15, 9, 5, 50), 3200, 30, 1004);
    chart->Refresh(view);
    EXPECT_EQ(chart->m_Price[(size_t)last], 3112);
    // Three minutes on: two minutes at the previous price with no volume, then the new one.
    SetFuturesQuote(8, At(2026, 12, 15, 9, 8, 5), 3108, 20, 1006);
    chart->Refresh(view);
    ASSERT_EQ(chart->m_nCount, last + 4);
    EXPECT_EQ(chart->m_Price[(size_t)last + 1], 3112);
    EXPECT_EQ(chart->m_Volume[(size_t)last + 2], 0);
    EXPECT_EQ(chart->m_Price[(size_t)last + 3], 3108);
    EXPECT_EQ(chart->m_Volume[(size_t)last + 3], 6);
    EXPECT_EQ(chart->m_OpenInterest[(size_t)last + 3], 1006);
}

TEST_F(StockMinChartTest, EmptyTickListShowsTheLiveQuoteAlone) {
    CStockAnalisysPageView* view = Open(0x30, "rb0000");
    CStockMinChart* chart = view->m_pMinChart;
    // 9:02 is point 122. With no ticks to account for any trade, the whole day's volume of 40
    // falls into that minute.
    SetFuturesQuote(3, At(2026, 12, 15, 9, 2, 0), 3105, 40, 950);
    Deliver(view, TickReply((uint16_t)view->m_nReqSeq, {}));
    ASSERT_EQ(chart->m_nCount, 121 + 2);
    EXPECT_EQ(chart->m_Price[0], 3100);  // point 0 at the reference
    EXPECT_EQ(chart->m_Price[122], 3105);
    EXPECT_EQ(chart->m_Volume[122], 40);
}

TEST_F(StockMinChartTest, RepliesAreReadWithinTheirBytes) {
    CStockAnalisysPageView* view = Open(0x30, "rb0000");
    CStockMinChart* chart = view->m_pMinChart;
    SetFuturesQuote(0, 0, 0, 0, 0);
    // Claims 500 ticks, carries two.
    Deliver(view, TickReply((uint16_t)view->m_nReqSeq,
                            { { At(2026, 12, 15, 9, 0, 5), 3110, 4, 1010 }, { At(2026, 12, 15, 9, 2, 5), 3111, 2, 1011 } },
                            500));
    // Only the two ticks that were carried are read, on points 121 and 122, and the volume is 4 +
    // 2.
    EXPECT_EQ(chart->m_nCount, 2 + 121);
    EXPECT_EQ(chart->m_nLastCumVolume, 6);
    // Another sequence is not this page's.
    chart->m_nLoadFlags = 0;
    Deliver(view, TickReply((uint16_t)(view->m_nReqSeq + 2), { { At(2026, 12, 15, 9, 3, 5), 3000, 1, 1 } }));
    EXPECT_EQ(chart->m_nLoadFlags, 0);
}

TEST_F(StockMinChartTest, StockMinutesWithoutAReferenceVolumeHaveNoVolumeRatio) {
    CStockAnalisysPageView* view = Open(0x11, "600000");
    ASSERT_EQ(m_host.sent.back().header.type, 0x401);
    CStockMinChart* chart = view->m_pMinChart;
    // The minute count stands at byte 10 and the records start at 210, each with a price and a
    // running volume. The bytes between stay zero, so no reference volume is given.
    std::vector<BYTE> data(210 + 3 * 8);
    RequestHeader h {};
    h.type = 0x401;
    h.seq = (uint16_t)view->m_nReqSeq;
    std::memcpy(data.data(), &h, sizeof h);
    const int16_t n = 3;
    std::memcpy(data.data() + 10, &n, 2);
    const int32_t records[6] = { 0, 0, 1010, 300, 1020, 500 };
    std::memcpy(data.data() + 210, records, sizeof records);
    Deliver(view, data);
    ASSERT_EQ(chart->m_nCount, 3);
    EXPECT_EQ(chart->m_Price[1], 1010);
    EXPECT_EQ(chart->m_Volume[1], 300);
    // Running totals of 300 and 500 make a minute volume of 200.
    EXPECT_EQ(chart->m_Volume[2], 200);
    // (303000 + 204000) / 500 = 1014.
    EXPECT_EQ(chart->m_Average[2], (int32_t)((1010.0 * 300 + 1020 * 200) / 500 + 0.5));
    // Without a reference volume there is nothing to divide by, so the ratios must be 0.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(chart->m_VolRatio[(size_t)i], 0);
}

TEST_F(StockMinChartTest, InfoMineListsAreCopiedWithinTheirBytes) {
    CStockAnalisysPageView* view = Open(0x11, "600000");
    CStockMinChart* chart = view->m_pMinChart;
    auto list = [&](WORD type, uint32_t claimed, int items, const char* code) {
        // A head of 72 bytes, with the marker at 8, the key at 10 and the claimed number of items
        // at 17, then 80 bytes for each item. The claim is passed separately from the items to let
        // the two disagree.
        std::vector<BYTE> data(72 + 80 * (size_t)items);
        std::memcpy(data.data(), &type, 2);
        const uint16_t marker = 29683;
        std::memcpy(data.data() + 8, &marker, 2);
        const InstrumentKey key = MakeKey(0x11, code);
        std::memcpy(data.data() + 10, &key, 7);
        std::memcpy(data.data() + 17, &claimed, 4);
        for (int i = 0; i < items; ++i) {
            // Times are written as hour, minute and second digits: 93000, then 93100.
            const int32_t time = 93000 + 100 * i;
            std::memcpy(data.data() + 72 + 80 * i + 4, &time, 4);
        }
        return data;
    };
    Deliver(view, list(0x0B31, 5, 2, "600000"));
    // Five are claimed and two carried, so two are kept.
    EXPECT_EQ(chart->m_InfoItems.size(), 2u);
    Deliver(view, list(0x0B30, 1, 1, "600000"));
    // Type 0x0B30 adds to the list, whereas 0x0B31 starts it again, as the last reply below shows.
    EXPECT_EQ(chart->m_InfoItems.size(), 3u);
    Deliver(view, list(0x0B31, 1, 1, "600001"));  // another stock's
    EXPECT_EQ(chart->m_InfoItems.size(), 3u);
    // The largest possible claim must not lead to a huge allocation or a read past the end; the
    // one item that came replaces the three.
    Deliver(view, list(0x0B31, 0xFFFFFFFFu, 1, "600000"));
    EXPECT_EQ(chart->m_InfoItems.size(), 1u);
    EXPECT_EQ(chart->m_InfoItems[0].time, 93000);
}

TEST_F(StockMinChartTest, CursorKeysAndTheDataWindow) {
    CStockAnalisysPageView* view = OpenWithTwoMinutes();
    CStockMinChart* chart = view->m_pMinChart;
    // A result of 0 leaves the key to others and 1 means it was used. Home counts only once a
    // cursor is shown.
    EXPECT_EQ(chart->OnKeyDown(VK_HOME, 1, 0, view), 0);  // no cursor: not taken
    // The first step to the left does not move by a point; it brings up the cursor on the last
    // one.
    EXPECT_EQ(chart->OnKeyDown(VK_LEFT, 1, 0, view), 1);
    EXPECT_EQ(chart->m_nCursorPoint, chart->m_nCount - 1);
    EXPECT_TRUE(chart->m_pDataWindow->m_bShown);
    // At the last point the key is still taken, though the cursor cannot go further.
    EXPECT_EQ(chart->OnKeyDown(VK_RIGHT, 1, 0, view), 1);
    EXPECT_EQ(chart->m_nCursorPoint, chart->m_nCount - 1);
    EXPECT_EQ(chart->OnKeyDown(VK_HOME, 1, 0, view), 1);
    EXPECT_EQ(chart->m_nCursorPoint, 0);
    // Month, day, hour and minute as digits: 14 December, 21:00.
    EXPECT_EQ(chart->PointStamp(0), 12142100);  // the night opens the day
    EXPECT_EQ(chart->OnKeyDown(VK_ESCAPE, 1, 0, view), 1);
    EXPECT_EQ(chart->m_nCursorPoint, -1);
    EXPECT_FALSE(chart->m_pDataWindow->m_bShown);
    // Escape is used once to hide the cursor. The second time there is none, and the key is left
    // to the page.
    EXPECT_EQ(chart->OnKeyDown(VK_ESCAPE, 1, 0, view), 0);
}

TEST_F(StockMinChartTest, CrossHairLabelShowsTheValueUnderTheMouse) {
    CStockAnalisysPageView* view = OpenWithTwoMinutes();
    CStockMinChart* chart = view->m_pMinChart;
    CDrawChartBase* price = chart->m_pPricePane;
    const CRect plot = price->m_rcInner;
    // One case below reads the value ten pixels above the bottom, which must still be inside the
    // plot.
    ASSERT_GT(plot.Height(), 10);
    // The scale is overwritten so that the value can be counted in pixels from the bottom: ten
    // pixels up read 3010.
    price->m_fRangeMin = 3000;
    price->m_fRangeMax = (float)(3000 + plot.Height());  // one unit a pixel
    price->m_nValueDivisor = 1;
    price->m_nDecimals = 0;
    chart->m_pDataWindow->SetShown(0, view);
    // Out of the labels' way: below the plot, where it sizes itself to its figures.
    chart->m_pDataWindow->m_rcPosition.SetRect(0, plot.bottom + 100, 0, plot.bottom + 100);
    struct Case {
        int y;
        const char* text;  // nullptr: no label
    };
    // Kept in named strings, because the cases only hold pointers to their characters.
    const std::string top = std::to_string(3000 + plot.Height()), ten = std::to_string(3010);
    const Case cases[] = { { plot.top, top.c_str() }, { plot.bottom - 10, ten.c_str() }, { plot.top - 1, nullptr },
                           { -1, nullptr } };
    for (const Case& c : cases) {
        // Rows inside the plot show a label; one pixel above the plot, or -1, shows none.
        chart->SetCursorPoint(1, c.y, view);
        EXPECT_EQ(chart->m_pValueLabel->m_bShown != 0, c.text != nullptr) << c.y;
        if (!c.text) continue;
        EXPECT_EQ(std::string(chart->m_pValueLabel->m_strText), c.text) << c.y;
        EXPECT_EQ(chart->m_pValueLabel->m_rcPosition, CRect(chart->m_rcPosition.left, c.y, chart->m_rcPosition.left + 63, c.y + 17));
    }
    // Over the data window the label moves just above it.
    chart->m_pDataWindow->m_rcPosition.SetRect(0, plot.top + 20, 120, plot.top + 80);
    chart->m_pDataWindow->SetShown(1, view);
    chart->SetCursorPoint(1, plot.top + 30, view);
    EXPECT_EQ(chart->m_pValueLabel->m_rcPosition.bottom, plot.top + 18);
    EXPECT_EQ(chart->m_pValueLabel->m_rcPosition.top, plot.top - 1);
    // Hiding the cursor takes the label away.
    chart->OnKeyDown(VK_ESCAPE, 1, 0, view);
    EXPECT_FALSE(chart->m_pValueLabel->m_bShown);
}

}  // namespace

// ---- the index, market and small charts ----

class IndexChartsTest : public PageViewTest {
protected:
    void SetUp() override {
        PageViewTest::SetUp();
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
        // The index gets quote entry 0 and the stock entry 1, which is how SetStockQuote addresses
        // them.
        InstallStockTables(StockTableBuilder()
                               .Add(0x10, "000001", "上证指数", "SZZS", 0, 300000)
                               .Add(0x11, "600000", "浦发银行", "PFYH", 1, 1000)
                               .Build(4, 4));
        g_ShMarketCategories.slot[0] = (WORD)(20261215 & 0xFFFF);
        g_ShMarketCategories.slot[1] = (WORD)(20261215 >> 16);
        m_view = MakeView(700, 500, 21);
        // Replies carry this number to be accepted; 41 stands for another request.
        m_view->m_nReqSeq = 40;
    }
    void TearDown() override {
        PageViewTest::TearDown();
        FreeInstrumentTables();
    }
    // A reply {type, seq, high at 10, low at 14, count at 18, records from 20}.
    static std::vector<BYTE> Reply(WORD type, uint16_t seq, int count, const std::vector<int32_t>& words,
                                   int recordSize) {
        std::vector<BYTE> data(20);
        std::memcpy(data.data(), &type, 2);
        std::memcpy(data.data() + 8, &seq, 2);
        // Both are above 0, so a chart has a day range to work with from the reply on.
        const int32_t high = 303000, low = 299000;
        std::memcpy(data.data() + 10, &high, 4);
        std::memcpy(data.data() + 14, &low, 4);
        const int16_t n = (int16_t)count;
        std::memcpy(data.data() + 18, &n, 2);
        // Words of 4 bytes; a 14-byte record ends in two i16 written as one word.
        for (size_t i = 0; i < words.size(); ++i) {
            const BYTE* p = reinterpret_cast<const BYTE*>(&words[i]);
            data.insert(data.end(), p, p + 4);
        }
        (void)recordSize;
        return data;
    }
    // Calls the chart's handler directly, so only this chart sees the reply and it need not be on
    // a page.
    static void Notify(CDrawObj* chart, CBasePageView* view, const std::vector<BYTE>& data) {
        VMNotifyData n {};
        n.size = sizeof n;
        n.kind = VMN_DATA;
        n.event = VMN_DATA_COMPLETE;
        n.total = (int32_t)data.size();
        n.done = n.total;
        n.data = data.data();
        chart->OnLinkNotify(reinterpret_cast<VMNotify*>(&n), view);
    }
    // For stocks and indexes the time word holds the minute's number within the day, not a clock
    // time as for futures.
    static void SetStockQuote(int index, int16_t stamp, int minute, int32_t last, int32_t volume) {
        StockQuote& q = g_StockQuotes[index];
        q.word[QUOTE_STAMP] = (uint16_t)stamp | (QUOTE_TRADED << 16);
        q.word[QUOTE_TIME] = minute;
        q.word[QUOTE_LAST_PRICE] = last;
        q.word[QUOTE_VOLUME] = volume;
        q.word[QUOTE_HIGH] = 303000;
        q.word[QUOTE_LOW] = 299000;
        q.word[16] = 77;  // ADL
    }
    CBasePageView* m_view { nullptr };
};

TEST_F(IndexChartsTest, IndexReplyTakesItsOwnSequenceAndCountsVolumesFromTheLastTotal) {
    CIndexMinChart chart(CRect(0, 0, 600, 400), m_view, MakeItem(0x10, "000001"), 21);
    EXPECT_EQ(chart.RequestType(), 0x602);
    // Records: price, running volume, ADL. The second has no total: the third counts from the first.
    const std::vector<int32_t> records { 0, 0, 5, 300100, 1000, 6, 300200, 0, 7, 300300, 1500, 8 };
    Notify(&chart, m_view, Reply(0x602, 41, 4, records, 12));
    EXPECT_EQ(chart.m_nCount, 0);  // another request's reply
    Notify(&chart, m_view, Reply(0x602, 40, 4, records, 12));
    ASSERT_EQ(chart.m_nCount, 4);
    EXPECT_EQ(chart.m_Price[0], 300000);  // no price, no volume: the reference
    EXPECT_EQ(chart.m_Volume[1], 1000);
    EXPECT_EQ(chart.m_Volume[2], 0);
    EXPECT_EQ(chart.m_Price[2], 300200);
    EXPECT_EQ(chart.m_Volume[3], 500);
    EXPECT_EQ(chart.m_Adl[3], 8);
    // A count beyond the bytes is cut to the records that came.
    Notify(&chart, m_view, Reply(0x602, 40, 200, records, 12));
    EXPECT_EQ(chart.m_nCount, 4);
    // Live quotes: the same stamp twice changes nothing; three minutes on fill two at the old price.
    SetStockQuote(0, 5, 3, 300400, 1600);
    chart.Refresh(m_view);
    EXPECT_EQ(chart.m_Volume[3], 600);
    EXPECT_EQ(chart.m_Adl[3], 77);
    chart.Refresh(m_view);
    EXPECT_EQ(chart.m_Volume[3], 600);
    // Minute 6 leaves 4 and 5 to fill at 300400 with no volume; the new minute has 1700 - 1600 =
    // 100.
    SetStockQuote(0, 6, 6, 300500, 1700);
    chart.Refresh(m_view);
    ASSERT_EQ(chart.m_nCount, 7);
    EXPECT_EQ(chart.m_Price[4], 300400);
    EXPECT_EQ(chart.m_Volume[5], 0);
    EXPECT_EQ(chart.m_Volume[6], 100);
    chart.AddToPage(nullptr);  // nothing handed over without a page: the chart deletes its parts
}

TEST_F(IndexChartsTest, LeadRepliesRepeatZeroLeadsAndAreCutTo241) {
    CMarketMinChart chart(CRect(0, 0, 600, 400), 5.0f / 12, MakeItem(0x10, "000001"), m_view);
    std::vector<BYTE> data = Reply(0x700, 40, 300, {}, 14);
    // 300 records really are in the reply, so the cut to 241 comes from the length of the day and
    // not from missing bytes.
    for (int i = 0; i < 300; ++i) {
        BYTE r[14] = {};
        const int32_t price = 300000 + i, cum = 100 * (i + 1);
        // Leads are in ten-thousandths of the reference: 50 gives 300000 + 1500. The record's last
        // four bytes stay zero.
        const int16_t lead = i == 0 ? 0 : i == 1 ? 50 : i == 2 ? 0 : 20;
        std::memcpy(r, &price, 4);
        std::memcpy(r + 4, &cum, 4);
        std::memcpy(r + 8, &lead, 2);
        data.insert(data.end(), r, r + 14);
    }
    Notify(&chart, m_view, data);
    ASSERT_EQ(chart.m_nCount, 241);
    // Every series has to be cut alike, since they share one point index.
    ASSERT_EQ(chart.m_Lead.size(), 241u);
    EXPECT_EQ(chart.m_Lead[0], 300000);  // a first zero is the reference itself
    EXPECT_EQ(chart.m_Lead[1], 301500);
    EXPECT_EQ(chart.m_Lead[2], 301500);  // later zeros repeat
    EXPECT_FALSE(chart.m_Macd.empty());
}

TEST_F(IndexChartsTest, MacdStepRecomputesTheSameMinute) {
    CMarketMinChart chart(CRect(0, 0, 600, 400), 0.4f, MakeItem(0x10, "000001"), m_view);
    // Both averages start at the reference and the signal line at 0. The committed state is that
    // of the last finished minute; the working one belongs to the minute under way.
    chart.m_Committed = chart.m_Working = { 300000, 300000, 0 };
    const int32_t first = chart.StepMinuteMacd(303000, 0);
    // A minute is worked out anew from the committed state with each quote. Going on from the
    // working state would count the same minute twice.
    EXPECT_EQ(chart.StepMinuteMacd(303000, 0), first);  // again the same minute
    EXPECT_NE(chart.StepMinuteMacd(303000, 1), first);   // the next minute goes on from it
    chart.m_nReference = 0;
    EXPECT_EQ(chart.StepMinuteMacd(303000, 2), 0);       // no reference: no value, no division
}

TEST_F(IndexChartsTest, MacdStatesStartFromTheSeedsOfTheDayBefore) {
    // SetUp has installed other tables, which are freed before the new ones replace them.
    FreeInstrumentTables();
    StockTableSet set = StockTableBuilder()
                            .Add(0x10, "000001", "上证指数", "SZZS", 0, 300000)
                            .Add(0x11, "600000", "浦发银行", "PFYH", 9, 1000)
                            .Add(0x21, "000002", "万科A", "WKA", 1, 800)
                            .Build(4, 4);
    set.idFloats.assign(8, StockIdFloatRecord {});
    // Three floats for each id: the fast average, the slow average and the signal line, in the
    // order the checks below read them.
    set.idFloats[0] = { { 310000.f, 305000.f, 1000.f } };
    // Neither average is above 0, so both must fall back to the close of 800. The signal line of 7
    // is kept, since it has no such condition.
    set.idFloats[4 + 1] = { { 0.f, -1.f, 7.f } };  // Shenzhen ids follow the four Shanghai ones
    InstallStockTables(std::move(set));
    struct Case {
        const char* code;
        BYTE market;
        double ema12, ema26, dea;
    };
    const Case cases[] = {
        { "000001", 0x10, 310000, 305000, 1000 },
        { "000002", 0x21, 800, 800, 7 },  // states not above 0 are the previous close
        { "600000", 0x11, 1000, 1000, 0 },  // an id beyond the table: no seeds
    };
    CMarketMinChart chart(CRect(0, 0, 600, 400), 0.4f, MakeItem(0x10, "000001"), m_view);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CodeItem item = MakeItem(c.market, c.code);
        const InstrumentRecord* pRecord = FindInstrument(&item, false);
        ASSERT_NE(pRecord, nullptr);
        // The fallback uses the chart's reference, so it must be set before ResetMacd.
        chart.m_nReference = pRecord->refPrice;
        chart.ResetMacd(pRecord);
        EXPECT_EQ(chart.m_Committed.ema12, c.ema12);
        EXPECT_EQ(chart.m_Committed.ema26, c.ema26);
        EXPECT_EQ(chart.m_Committed.dea, c.dea);
        // The working state starts as a copy, so that the first minute goes on from the same
        // seeds.
        EXPECT_EQ(chart.m_Working.ema12, c.ema12);
    }
}

TEST_F(IndexChartsTest, SmallChartShowingAPastDayIgnoresLiveQuotes) {
    CSmallMinChart chart(CRect(0, 0, 300, 200), m_view, MakeItem(0x11, "600000", 1));
    // Today's minutes behind a tick part of one tick.
    std::vector<BYTE> data(12 + 28 + 208 + 16);
    const WORD type = 0x0403;
    std::memcpy(data.data(), &type, 2);
    const uint16_t seq = 40;
    std::memcpy(data.data() + 8, &seq, 2);
    const int16_t ticks = 1, minutes = 2;
    std::memcpy(data.data() + 10, &ticks, 2);
    // The number of minutes stands at byte 8 of the minute part's head.
    std::memcpy(data.data() + 12 + 28 + 8, &minutes, 2);
    const int32_t records[4] = { 1010, 100, 1020, 300 };
    std::memcpy(data.data() + 12 + 28 + 208, records, sizeof records);
    Notify(&chart, m_view, data);
    ASSERT_EQ(chart.m_nCount, 2);
    EXPECT_EQ(chart.m_Volume[1], 200);
    // Entry 1 is this stock. Minute 2 comes right after the two from the reply, so the chart grows
    // to three points.
    SetStockQuote(1, 3, 2, 1030, 400);
    g_StockQuotes[1].word[QUOTE_AMOUNT] = 0;
    chart.Refresh(m_view);
    EXPECT_EQ(chart.m_nCount, 3);
    EXPECT_EQ(chart.m_Price[2], 1030);
    // A past day from a day bar: live quotes leave it alone.
    std::vector<BYTE> past(20 + 20);
    const WORD pastType = 0x0F00;
    std::memcpy(past.data(), &pastType, 2);
    std::memcpy(past.data() + 8, &seq, 2);
    // The past day comes with its own reference price, and its date is what marks the chart as not
    // showing today.
    const int32_t date = 20261210, dayRef = 990;
    std::memcpy(past.data() + 10, &date, 4);
    std::memcpy(past.data() + 14, &dayRef, 4);
    const int16_t one = 1;
    std::memcpy(past.data() + 18, &one, 2);
    const int32_t rec[2] = { 995, 50 };
    std::memcpy(past.data() + 20, rec, sizeof rec);
    Notify(&chart, m_view, past);
    EXPECT_EQ(chart.m_nShownDate, 20261210);
    ASSERT_EQ(chart.m_nCount, 1);
    // The stamp is new and the minute is later, so the quote would extend a chart of today; only
    // the past date keeps it out.
    SetStockQuote(1, 4, 5, 1040, 500);
    chart.Refresh(m_view);
    EXPECT_EQ(chart.m_nCount, 1);
    EXPECT_EQ(chart.m_Price[0], 995);
}
