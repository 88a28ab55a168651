// A day chart page served from the local day file: the file's bars at once, only the newer
// days asked for, the reply kept in the file, and later requests answered locally.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "analysis/HistoryCache.h"
#include "analysis/TechAnalisysPageView.h"
#include "framework/DrawTickList.h"
#include "framework/FrameServices.h"
#include "market/Quote.h"
#include "market/SubscribedContracts.h"
#include "pages/MinuteCharts.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "shell/MainFrame.h"
#include "tests/analysis/FormulaRun.h"
#include "tests/market/BarFolder.h"
#include "tests/market/InstrumentFixture.h"
#include "tests/market/SampleTables.h"

namespace {

int32_t At(int y, int mo, int d) { return (int32_t)CTime(y, mo, d, 15, 0, 0).GetTime(); }

KLineBar Day(int32_t time, int32_t close) { return KLineBar { time, close, close + 5, close - 5, close, 10, 500 }; }

class RecordingHost : public IFrameServices {
public:
    RecordingHost() { g_pMainFrame = this; }
    ~RecordingHost() override { g_pMainFrame = nullptr; }
    void SendRequest(void* pRequest, int nLength, CBasePageView* pView) override {
        UNUSED_ALWAYS(pView);
        RequestHeader h;
        std::memcpy(&h, pRequest, sizeof h);
        sent.push_back({ h, nLength });
    }
    void SetPrintPreviewMode(BYTE bOn) override { UNUSED_ALWAYS(bOn); }
    void RecalcSplitTree() override {}
    int GetPaneId(CVmSplitWnd* pSplitWnd) override { return pSplitWnd ? 1 : 0; }
    void PostToTradeBar(UINT message, WPARAM wParam, LPARAM lParam) override {
        UNUSED_ALWAYS(message);
        UNUSED_ALWAYS(wParam);
        UNUSED_ALWAYS(lParam);
    }
    struct Sent {
        RequestHeader header;
        int length;
    };
    std::vector<Sent> sent;
};

// The continuous-contract file name of rb0705 on a variety-row chart.
constexpr const char* kDayFile = "data/QhChn/day/rb0005.day";

class ChartHistoryTest : public BarFolder {
protected:
    void SetUp() override {
        BarFolder::SetUp();
        g_DataDirFlags = 3;
        FuturesTableBuilder b;
        b.AddFutures('0', "rb0705", "螺纹", "rb2705", 1);
        b.Add('0', "cuO1AB", "", "cu2705C72000", KIND_GROUP2 | KIND_OPTION, -1, 0, 0);
        b.Install();
        m_days = { Day(At(2024, 3, 4), 100), Day(At(2024, 3, 5), 101), Day(At(2024, 3, 6), 102),
                   Day(At(2024, 3, 7), 103), Day(At(2024, 3, 8), 104) };
        WriteBars(kDayFile, m_days);
        g_CurTimeT = At(2024, 3, 11) + 3600;
    }
    void TearDown() override {
        delete m_pView;
        FreeInstrumentTables();
        g_SubscribedContracts.RemoveAll();
        g_DataDirFlags = 0;
        g_CurTimeT = 0;
        BarFolder::TearDown();
    }
    void Open(int period, const char* code = "rb0705") {
        m_pView = new CQhTechAnalisysPageView;
        InitPageDescriptor(&m_pView->m_Page);
        m_pView->m_Page.pageId = 0x8063;
        m_pView->m_Page.subId = (uint32_t)period;
        m_pView->m_Page.code = MakeItem('0', code, 0);
        m_pView->m_Code = m_pView->m_Page.code;
        m_pView->m_nContractType = CONTRACT_IN_VARIETY_ROW;
        m_pView->SetPeriodCode((BYTE)period);
        m_pView->m_pChart = new CDrawKLineChart(CRect(0, 0, 0, 0), m_pView, &m_pView->m_Code, (BYTE)period, 0x02, 0);
        m_pView->m_pChart->AddToView(m_pView);
        m_pView->InitChartLayout();
    }
    // The station's answer to the page's last request.
    bool Answer(const std::vector<KLineBar>& bars) {
        const RequestHeader& asked = m_host.sent.back().header;
        // Bit 0 of the type: a record of running totals follows the bars.
        const size_t totals = (asked.type & 1) ? sizeof(KLineBar) : 0;
        std::vector<BYTE> packet(12 + bars.size() * sizeof(KLineBar) + totals);
        std::memcpy(packet.data(), &asked, 10);
        const int16_t n = (int16_t)bars.size();
        std::memcpy(packet.data() + 10, &n, 2);
        std::memcpy(packet.data() + 12, bars.data(), bars.size() * sizeof(KLineBar));
        return m_pView->m_pChart->TakeBarReply(packet.data(), (int)packet.size(), m_pView);
    }

    RecordingHost m_host;
    CQhTechAnalisysPageView* m_pView { nullptr };
    std::vector<KLineBar> m_days;
};

TEST_F(ChartHistoryTest, TheFileIsShownAtOnceAndOnlyNewerDaysAreAsked) {
    Open(12);
    m_pView->RequestData();
    ASSERT_EQ(m_host.sent.size(), 1u);
    EXPECT_EQ(m_host.sent[0].header.type & 0xF0, 0x90);
    EXPECT_EQ((int16_t)m_host.sent[0].header.count, -12);  // ten, and five a week since the last day
    CDrawKLineChart* chart = m_pView->m_pChart;
    ASSERT_EQ(chart->m_nBarCount, 5);
    EXPECT_EQ(chart->m_pBars[4].close, 104);
    EXPECT_EQ(m_pView->m_bRequesting, 1);

    // The station repeats Friday and brings Monday: the history grows, nothing older is wanted.
    ASSERT_TRUE(Answer({ m_days[4], Day(At(2024, 3, 11), 105) }));
    ASSERT_EQ(chart->m_nBarCount, 6);
    EXPECT_EQ(chart->m_pBars[5].close, 105);
    EXPECT_EQ(chart->TakeReplyCount(), 0);
    EXPECT_EQ(m_pView->m_nRequestState, REQ_STATE_COMPLETE);

    // Closing the page keeps Monday in the file.
    delete m_pView;
    m_pView = nullptr;
    auto written = ReadBars<KLineBar>(kDayFile);
    ASSERT_EQ(written.size(), 6u);
    EXPECT_EQ(written[5].time, At(2024, 3, 11));
    EXPECT_EQ(written[5].close, 105);
    EXPECT_EQ(std::memcmp(&written[0], &m_days[0], sizeof(KLineBar)), 0);
}

// An option is charted as futures, but no variety row lists it: its day file keeps its own
// name, not the continuous name of a variety's month (which would be cuO0AB's).
TEST_F(ChartHistoryTest, AnOptionsDayFileKeepsItsOwnName) {
    WriteBars("data/QhChn/day/cuO1AB.day", m_days);
    Open(12, "cuO1AB");
    m_pView->RequestData();
    ASSERT_EQ(m_pView->m_pChart->m_nBarCount, 5);
    EXPECT_EQ(m_pView->m_pChart->m_pBars[4].close, 104);
}

// A period change shown wholly from the history applies the live quote at once.
TEST_F(ChartHistoryTest, APeriodShownFromTheHistoryTakesTheLiveQuoteAtOnce) {
    platform::EnsureApplication();
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "chart", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600), nullptr, 0));
    Open(12);
    ASSERT_TRUE(m_pView->Create(nullptr, "", WS_CHILD, CRect(0, 0, 0, 0), &parent, AFX_IDW_PANE_FIRST, nullptr));
    m_pView->RequestData();
    ASSERT_TRUE(Answer({ m_days[4], Day(At(2024, 3, 11), 105) }));
    FuturesQuote& q = g_FuturesQuotes[0];
    q.word[QUOTE_STAMP] = 9u | (uint32_t)QUOTE_TRADED << 16;
    q.word[QUOTE_TIME] = At(2024, 3, 11) - 3600;
    q.word[QUOTE_LAST_PRICE] = 111;
    q.word[QUOTE_VOLUME] = 20;
    q.word[QUOTE_FIRST_PUSH_FIELD] = 104;
    q.word[QUOTE_HIGH] = 112;
    q.word[QUOTE_LOW] = 103;
    CDrawKLineChart* chart = m_pView->m_pChart;
    ASSERT_EQ(chart->SetPeriod(13, nullptr, m_pView, TRUE), 0);
    ASSERT_EQ(chart->m_nBarCount, 2);  // two weeks from the history
    EXPECT_EQ(chart->m_pBars[1].close, 111);
    m_pView->DestroyWindow();  // the view deletes itself
    m_pView = nullptr;
    parent.DestroyWindow();
}

// A live quote repaints the panes and the time axis below them, not the chart's caption above
// them; what the page then shows is what a whole repaint shows.
TEST_F(ChartHistoryTest, ALiveQuoteRepaintsThePanesAndTheTimeAxisOnly) {
    platform::EnsureApplication();
    LoadShippedFormulaStore();
    CStringArray& defaults = g_DefaultIndicatorLists[0];
    defaults.RemoveAll();
    for (const char* name : { "MA", "VOL", "MACD" }) defaults.Add(name);
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "chart", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0));
    Open(12);
    ASSERT_TRUE(m_pView->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 360, 260), &parent, AFX_IDW_PANE_FIRST, nullptr));
    parent.ShowWindow(SW_SHOW);
    m_pView->OnInitialUpdate();
    m_pView->RequestData();
    ASSERT_TRUE(Answer({ m_days[4], Day(At(2024, 3, 11), 105) }));
    auto pixels = [&] {
        m_pView->UpdateWindow();
        CClientDC dc(m_pView);
        std::vector<COLORREF> all;
        for (int y = 0; y < 260; ++y)
            for (int x = 0; x < 360; ++x) all.push_back(dc.GetPixel(x, y));
        return all;
    };
    m_pView->Invalidate(FALSE);
    pixels();
    CDrawKLineChart* chart = m_pView->m_pChart;
    FuturesQuote& q = g_FuturesQuotes[0];
    q.word[QUOTE_STAMP] = 41u | (uint32_t)QUOTE_TRADED << 16;
    q.word[QUOTE_TIME] = At(2024, 3, 11) + 1800;
    q.word[QUOTE_LAST_PRICE] = 109;
    q.word[QUOTE_VOLUME] = 25;
    q.word[QUOTE_FIRST_PUSH_FIELD] = 104;
    q.word[QUOTE_HIGH] = 110;
    q.word[QUOTE_LOW] = 103;
    chart->Refresh(m_pView);
    ASSERT_EQ(chart->m_pBars[chart->m_nBarCount - 1].close, 109);
    CRect update;
    ASSERT_TRUE(m_pView->GetUpdateRect(update));
    CRect panes = chart->m_Panes.front()->m_rcPosition;
    for (const CChartPane* p : chart->m_Panes) panes.UnionRect(&panes, &p->m_rcPosition);
    m_pView->LogicalRectToClient(panes);
    CRect whole = chart->m_rcPosition;
    m_pView->LogicalRectToClient(whole);
    EXPECT_EQ(update.top, panes.top);  // the caption stays
    EXPECT_EQ(update.bottom, whole.bottom);  // the time axis is repainted
    EXPECT_GT(panes.top, whole.top);
    const std::vector<COLORREF> live = pixels();
    m_pView->Invalidate(FALSE);
    EXPECT_EQ(live, pixels());
    m_pView->DestroyWindow();  // the view deletes itself
    m_pView = nullptr;
    parent.DestroyWindow();
    defaults.RemoveAll();
}

// A new live day goes into the history, which the file keeps; a history without room or
// without its array takes nothing and says so.
TEST_F(ChartHistoryTest, ANewLiveDayJoinsTheHistoryAndItsFile) {
    Open(12);
    m_pView->RequestData();
    ASSERT_TRUE(Answer({ m_days[4], Day(At(2024, 3, 11), 105) }));
    CDrawKLineChart* chart = m_pView->m_pChart;
    CHistoryCache& history = chart->m_StockData.history;
    std::vector<CString> messages;
    history.m_Report = [&messages](const char* text) { messages.push_back(text); };
    int stamp = 20;
    auto quote = [&stamp](int32_t time, int32_t last) {
        FuturesQuote& q = g_FuturesQuotes[0];
        q.word[QUOTE_STAMP] = (uint32_t)++stamp | (uint32_t)QUOTE_TRADED << 16;
        q.word[QUOTE_TIME] = time;
        q.word[QUOTE_LAST_PRICE] = last;
        q.word[QUOTE_VOLUME] = 30;
        q.word[QUOTE_FIRST_PUSH_FIELD] = last - 1;
        q.word[QUOTE_HIGH] = last + 2;
        q.word[QUOTE_LOW] = last - 2;
    };
    quote(At(2024, 3, 12) - 3600, 106);
    chart->Refresh(m_pView);
    ASSERT_EQ(chart->m_nBarCount, 7);
    ASSERT_EQ(history.m_nHeld, 7);
    EXPECT_EQ(history.m_Bars[6].close, 106);
    EXPECT_EQ(chart->m_pBars[6].close, 106);
    quote(At(2024, 3, 12) - 1800, 107);  // the same day: the history's bar follows
    chart->Refresh(m_pView);
    EXPECT_EQ(history.m_Bars[6].close, 107);
    EXPECT_TRUE(messages.empty());

    // No room left in the history array.
    history.m_Bars.resize((size_t)history.m_nHeld);
    quote(At(2024, 3, 13) - 3600, 108);
    chart->Refresh(m_pView);
    EXPECT_EQ(chart->m_nBarCount, 7);
    EXPECT_EQ(history.m_nHeld, 7);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Error: LongHis, _nLocaSpace-_nLongHisCnt<1");

    // Closing the page keeps the live day in the file.
    delete m_pView;
    m_pView = nullptr;
    auto written = ReadBars<KLineBar>(kDayFile);
    ASSERT_EQ(written.size(), 7u);
    EXPECT_EQ(written[6].close, 107);
}

TEST_F(ChartHistoryTest, AHistoryWithoutItsArrayTakesNoLiveDay) {
    Open(12);
    m_pView->RequestData();
    ASSERT_TRUE(Answer({ m_days[4], Day(At(2024, 3, 11), 105) }));
    CDrawKLineChart* chart = m_pView->m_pChart;
    CHistoryCache& history = chart->m_StockData.history;
    std::vector<CString> messages;
    history.m_Report = [&messages](const char* text) { messages.push_back(text); };
    history.m_Bars.clear();
    history.m_nHeld = history.m_nRead = 0;
    FuturesQuote& q = g_FuturesQuotes[0];
    q.word[QUOTE_STAMP] = 30u | (uint32_t)QUOTE_TRADED << 16;
    q.word[QUOTE_TIME] = At(2024, 3, 12) - 3600;
    q.word[QUOTE_LAST_PRICE] = q.word[QUOTE_FIRST_PUSH_FIELD] = q.word[QUOTE_HIGH] = q.word[QUOTE_LOW] = 106;
    chart->Refresh(m_pView);
    EXPECT_EQ(chart->m_nBarCount, 6);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Error: LongHis, pData == NULL");
}

TEST_F(ChartHistoryTest, LaterRequestsAreAnsweredLocallyWithoutTheBusyFlag) {
    Open(12);
    m_pView->RequestData();
    ASSERT_TRUE(Answer({ Day(At(2024, 3, 11), 105) }));
    m_pView->m_bRequesting = 0;  // the page's reply handling

    // A refresh and a switch to weeks ask the station nothing and leave the page free.
    m_pView->m_nRequestState = REQ_STATE_NEW;
    m_pView->RequestData();
    EXPECT_EQ(m_host.sent.size(), 1u);
    EXPECT_EQ(m_pView->m_bRequesting, 0);
    EXPECT_EQ(m_pView->m_nRequestState, REQ_STATE_COMPLETE);

    EXPECT_EQ(m_pView->HandleKey(VK_F8, 1, 0), 1);
    ASSERT_EQ(m_pView->m_pChart->m_nPeriod, 13);
    m_pView->RequestData();
    EXPECT_EQ(m_host.sent.size(), 1u);
    EXPECT_EQ(m_pView->m_bRequesting, 0);
    EXPECT_EQ(m_pView->m_nRequestState, REQ_STATE_COMPLETE);
    ASSERT_EQ(m_pView->m_pChart->m_nBarCount, 2);  // the week of 4 March and the week of 11 March
    EXPECT_EQ(m_pView->m_pChart->m_pBars[0].close, 104);
    EXPECT_EQ(m_pView->m_pChart->m_pBars[1].close, 105);
}

// A refresh answered from the history asks the station nothing, so nothing brings the contract's
// quote either (a new login's station knows nothing of the page): the contract is subscribed,
// whose quotes the frame asks for, and the chart's live bar goes on.
TEST_F(ChartHistoryTest, ARefreshAnsweredLocallyStillHasTheQuotePushed) {
    Open(12);
    m_pView->RequestData();
    ASSERT_TRUE(Answer({ Day(At(2024, 3, 11), 105) }));
    m_pView->m_bRequesting = 0;
    ASSERT_TRUE(CopySubscribedContracts().empty());

    m_pView->m_nRequestState = REQ_STATE_NEW;
    m_pView->RequestData();
    EXPECT_EQ(m_host.sent.size(), 1u);
    const std::vector<CodeItem> subscribed = CopySubscribedContracts();
    ASSERT_EQ(subscribed.size(), 1u);
    EXPECT_EQ(std::memcmp(&subscribed[0].key, &m_pView->m_Code.key, sizeof(InstrumentKey)), 0);
    EXPECT_EQ(subscribed[0].index, 0);
}

TEST_F(ChartHistoryTest, AWeekChartAsksForDaysAndAChartWithoutFileAsksAsUsual) {
    Open(13);
    m_pView->RequestData();
    ASSERT_EQ(m_host.sent.size(), 1u);
    EXPECT_EQ(m_host.sent[0].header.type & 0xF0, 0x90);
    EXPECT_EQ(m_pView->m_pChart->m_nBarCount, 1);  // one week from the file's five days
    delete m_pView;
    m_pView = nullptr;

    std::filesystem::remove(Native(kDayFile));
    Open(12);
    m_pView->RequestData();
    ASSERT_EQ(m_host.sent.size(), 2u);
    EXPECT_EQ(m_pView->m_pChart->m_nBarCount, 0);
    EXPECT_EQ(m_pView->m_bRequesting, 1);
}

// A stock's day page asks for its information marks just before its first bar request.
class StockMarksRequestTest : public ChartHistoryTest {
protected:
    void TearDown() override {
        delete m_pStock;
        ChartHistoryTest::TearDown();
    }
    void OpenStock(int period) {
        FreeInstrumentTables();
        InstallSampleStocks();
        m_pStock = new CTechAnalisysPageView;
        InitPageDescriptor(&m_pStock->m_Page);
        m_pStock->m_Page.pageId = 0x8063;
        m_pStock->m_Page.subId = (uint32_t)period;
        m_pStock->m_Page.code = MakeItem(0x11, "600000", 10);
        m_pStock->m_Code = m_pStock->m_Page.code;
        m_pStock->SetPeriodCode((BYTE)period);
        m_pStock->m_pChart = new CDrawKLineChart(CRect(0, 0, 0, 0), m_pStock, &m_pStock->m_Code, (BYTE)period, 0, 0);
        m_pStock->m_pChart->AddToView(m_pStock);
        m_pStock->InitChartLayout();
    }
    CTechAnalisysPageView* m_pStock { nullptr };
};

TEST_F(StockMarksRequestTest, OnlyTheFirstRequestOfADayChartAsksForMarks) {
    for (int period : { 12, 15, 6 }) {
        m_host.sent.clear();
        delete m_pStock;
        OpenStock(period);
        m_pStock->RequestData();
        m_pStock->m_bRequesting = 0;
        m_pStock->RequestData();
        const bool day = period != 6;
        ASSERT_EQ(m_host.sent.size(), day ? 3u : 2u) << period;
        if (day) {
            EXPECT_EQ(m_host.sent[0].header.type, 0x0B20) << period;
            EXPECT_EQ(m_host.sent[0].length, 26) << period;
        }
        EXPECT_NE(m_host.sent.back().header.type, 0x0B20) << period;
    }
}

// The K-line page of a stock: the small minute chart beside the bars, filled by the reply to the
// page's first request and moved on by the live quote.
TEST_F(StockMarksRequestTest, TheSmallMinuteChartIsFilledByTheFirstReplyAndRefreshed) {
    OpenStock(12);
    m_pStock->CreateSideObjects(CRect(0, 0, 0, 0), 0, TRUE);
    ASSERT_EQ(m_pStock->m_SideObjects.size(), 4u);
    auto* pSmall = dynamic_cast<CSmallMinChart*>(m_pStock->m_SideObjects[2]);
    ASSERT_NE(pSmall, nullptr);
    EXPECT_NE(dynamic_cast<CDrawTickList*>(m_pStock->m_SideObjects[3]), nullptr);
    // Its panes are drawn before it.
    std::vector<CDrawObj*> list;
    for (POSITION pos = m_pStock->m_DrawList.GetHeadPosition(); pos;) list.push_back(m_pStock->m_DrawList.GetNext(pos));
    const auto at = [&](CDrawObj* p) { return std::find(list.begin(), list.end(), p) - list.begin(); };
    EXPECT_LT(at(pSmall->m_pStockPrice), at(pSmall));
    EXPECT_LT(at(pSmall->m_pVolumePane), at(pSmall));

    m_pStock->RequestData();
    const RequestHeader asked = m_host.sent.back().header;
    EXPECT_EQ(asked.type, 0x0993);
    // One day bar, the running totals, two minutes behind the tick part.
    const int B = 12 + 28;
    std::vector<BYTE> reply((size_t)B + 208 + 16);
    std::memcpy(reply.data(), &asked, 10);
    const int16_t one = 1, minutes = 2;
    std::memcpy(reply.data() + 10, &one, 2);
    const KLineBar bar { 20261210, 1040, 1060, 1030, 1050, 500, 0 };
    std::memcpy(reply.data() + 12, &bar, sizeof bar);
    std::memcpy(reply.data() + B + 8, &minutes, 2);
    const int32_t records[4] = { 1045, 100, 1048, 300 };
    std::memcpy(reply.data() + B + 208, records, sizeof records);
    VMNotifyData n {};
    n.size = sizeof n;
    n.kind = VMN_DATA;
    n.event = VMN_DATA_COMPLETE;
    n.total = n.done = (int32_t)reply.size();
    n.data = reply.data();
    for (CDrawObj* p : list) p->OnLinkNotify(reinterpret_cast<VMNotify*>(&n), m_pStock);
    ASSERT_EQ(pSmall->m_nCount, 2);
    EXPECT_EQ(pSmall->m_Price[1], 1048);
    EXPECT_EQ(pSmall->m_Volume[1], 200);

    // A live quote at minute 3 fills the gap and extends the day.
    const int index = pSmall->m_Code.index;
    ASSERT_GE(index, 0);
    StockQuote& q = g_StockQuotes[index];
    q.word[QUOTE_STAMP] = 7u | (uint32_t)QUOTE_TRADED << 16;
    q.word[QUOTE_TIME] = 3;
    q.word[QUOTE_LAST_PRICE] = 1052;
    q.word[QUOTE_VOLUME] = 450;
    for (CDrawObj* p : list) p->Refresh(m_pStock);
    ASSERT_EQ(pSmall->m_nCount, 4);
    EXPECT_EQ(pSmall->m_Price[2], 1048);
    EXPECT_EQ(pSmall->m_Volume[2], 0);
    EXPECT_EQ(pSmall->m_Price[3], 1052);
    EXPECT_EQ(pSmall->m_Volume[3], 150);
}

}  // namespace
