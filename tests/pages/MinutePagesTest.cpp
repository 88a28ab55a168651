// The index trend, lead and overview pages and the composite page: what each page id builds and
// asks for, the panes following the page's rows, the composite page's layout keys and code
// change, and the overview's charts following the replies and the quote pushes.
#include "tests/framework/PageViewFixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "framework/DrawCodeList.h"
#include "framework/DrawQuotePanel.h"
#include "framework/DrawTickList.h"
#include "link/VmTcp.h"
#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "pages/IndexPages.h"
#include "pages/MinutePages.h"
#include "platform/core/Clock.h"
#include "shell/MainFrame.h"
#include "tests/framework/LinkReply.h"
#include "tests/market/InstrumentFixture.h"

namespace {

// Opens the index trend, lead, composite and overview pages as real child windows and checks them
// against a fake host that records their requests, so no server is involved. Open builds a page
// and runs its initial update, which sends the first request. Tests compare that request with the
// page's m_nReqSeq and hand replies back through Deliver. Quote pushes go another way: SetQuote
// writes into the global quote table and WM_QUOTES_UPDATED makes the page read it. Tables, clock
// and request counter are globals, so SetUp must fill them before a page opens.
class MinutePagesTest : public PageViewTest {
protected:
    // The six Shanghai rows come before the four Shenzhen ones in the quote table, so 600036 has
    // index 5 and 399001 has index 6. The overview tests push to index 6 by number, and another
    // Shanghai row here would shift it.
    void SetUp() override {
        PageViewTest::SetUp();
        InstallStockTables(StockTableBuilder()
                               .Add(0x10, "000001", "上证指数", "SZZS", 0, 300000)
                               .Add(0x10, "000002", "Ａ股指数", "AGZS", 1, 310000)
                               .Add(0x10, "000003", "Ｂ股指数", "BGZS", 2, 25000)
                               .Add(0x10, "000016", "上证50", "SZ50", 3, 280000)
                               .Add(0x11, "600000", "浦发银行", "PFYH", 4, 1000)
                               .Add(0x11, "600036", "招商银行", "ZSYH", 5, 3500)
                               .Add(0x20, "399001", "深证成指", "SZCZ", 0, 1000000)
                               .Add(0x20, "399002", "深成指R", "SCZR", 1, 1200000)
                               .Add(0x20, "399003", "成份Ｂ指", "CFBZ", 2, 600000)
                               .Add(0x21, "000001", "平安银行", "PAYH", 3, 1200)
                               .Build(8, 8));
        for (MarketCategoryInfo* block : { &g_ShMarketCategories, &g_SzMarketCategories }) {
            // The trading date is stored as two 16-bit halves, low half first: 20261215 gives
            // 10591 and 309, since 309 * 65536 + 10591 = 20261215. It is the same day that At()
            // uses for the clock.
            block->slot[0] = (WORD)(20261215 & 0xFFFF);
            block->slot[1] = (WORD)(20261215 >> 16);
        }
        FuturesTableBuilder futures;
        futures.Add(0x30, "rb0000", "螺纹", "rb2605", KIND_FUTURES, -1, 0, CONTRACT_IN_VARIETY_ROW, 3100);
        // Unlike rb0000, this contract has 0 where the other has CONTRACT_IN_VARIETY_ROW.
        // FuturesOnTheCompositePage needs one of each kind.
        futures.Add(0x30, "zz0000", "停用", "zz2605", KIND_FUTURES, -1, 0, 0, 1000);
        futures.Install();
        platform::SetFakeClock(At(10, 0), 0);
        // The counter is global, so a fixed start keeps the sequence numbers independent of the
        // tests that ran before.
        g_RequestSeq = 10;
    }
    // Undoes SetUp with the base fixture first, so the tables are still there while it cleans up;
    // the real clock comes back last.
    void TearDown() override {
        PageViewTest::TearDown();
        FreeInstrumentTables();
        platform::UseRealClock();
    }

    // Local time on 15 December 2026. tm_year counts from 1900 and tm_mon from 0, hence 11 for
    // December; tm_isdst = -1 leaves the daylight saving question to mktime.
    static time_t At(int h, int m) {
        struct tm t {};
        t.tm_year = 2026 - 1900;
        t.tm_mon = 11;
        t.tm_mday = 15;
        t.tm_hour = h;
        t.tm_min = m;
        t.tm_isdst = -1;
        return std::mktime(&t);
    }

    // Creates a page of class V and takes it through its start. Page id, sub id and code have to
    // be in m_Page before Create and OnInitialUpdate, because the page is built from them. The
    // check is EXPECT_TRUE and not ASSERT_TRUE, which can't be used in a function that returns a
    // value. m_bActive is set by hand, as no frame activates the view here.
    template <class V>
    V* Open(uint16_t pageId, BYTE market, const char* code, uint32_t subId = 0, int width = 900, int height = 600) {
        auto* view = new V;
        view->m_Page.pageId = pageId;
        view->m_Page.subId = subId;
        view->m_Page.code = MakeItem(market, code);
        EXPECT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &m_parent,
                                 AFX_IDW_PANE_FIRST, nullptr));
        m_views.push_back(view->m_hWnd);
        view->OnInitialUpdate();
        view->m_bActive = TRUE;
        return view;
    }

    // SendMessage returns only after the page has handled the reply, so the local LinkReply lives
    // long enough and a test can check the page on its next line.
    static void Deliver(CWnd* view, const std::vector<BYTE>& data) {
        LinkReply reply(data);
        view->SendMessage(g_WmLinkNotify, 0, reinterpret_cast<LPARAM>(reply.Notify()));
    }

    // Writes one quote as a push would leave it, without telling the page; the test sends
    // WM_QUOTES_UPDATED afterwards. The volume is the day's running total, not that of the minute.
    // Give a later push to the same index a new stamp, as the tests here do.
    static void SetQuote(int index, int16_t stamp, int minute, int32_t last, int32_t volume) {
        int32_t* w = g_StockQuotes[index].word;
        // The stamp fills the low 16 bits and the traded flag sits above it. Without the uint16_t
        // cast a negative stamp would be sign-extended over the flag.
        w[QUOTE_STAMP] = (uint16_t)stamp | (QUOTE_TRADED << 16);
        w[QUOTE_TIME] = minute;
        w[QUOTE_LAST_PRICE] = last;
        w[QUOTE_VOLUME] = volume;
        w[QUOTE_HIGH] = last + 100;
        w[QUOTE_LOW] = last - 100;
    }

    FakeHost m_host;
};

// ---- trend and lead pages ----

TEST_F(MinutePagesTest, PageIdsBuildTheirChartRequestAndGrid) {
    struct Case {
        uint16_t pageId;
        WORD request;
        const char* lower;  // class of the index chart's lower pane, null for the market chart
        int rows;
        bool side;
    } cases[] = {
        { 20, 0x600, nullptr, 2, true },          { 21, 0x602, "CAdlPane", 3, true },
        { 22, 0x601, "CLongShortPane", 3, true }, { 23, 0x603, "CBuySellPane", 3, true },
        { 19, 0x700, nullptr, 2, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pageId);
        // The host keeps collecting requests over the whole loop, so the count of one below holds
        // only if each case starts with an empty list.
        m_host.sent.clear();
        CBasePageView* view = nullptr;
        if (c.lower) {
            auto* page = Open<CDaPanADMPageView>(c.pageId, 0x10, "000001");
            ASSERT_NE(page->m_pChart, nullptr);
            EXPECT_STREQ(page->m_pChart->m_pLowerPane->GetRuntimeClass()->m_lpszClassName, c.lower);
            EXPECT_EQ(page->m_nRequestType, c.request);
            view = page;
        } else if (c.pageId == 19) {
            view = Open<CLeadPageView>(c.pageId, 0x10, "000001");
        } else {
            view = Open<CDaPanPageView>(c.pageId, 0x10, "000001");
        }
        EXPECT_FALSE(view->m_bPageFailed);
        EXPECT_EQ(view->m_Grid.GetRowCount(), c.rows);
        EXPECT_EQ(view->m_Grid.GetColumnCount(), c.side ? 2 : 1);
        for (const PaneSpan& s : view->m_Grid.m_Spans) EXPECT_EQ(s.state, 3);
        ASSERT_EQ(m_host.sent.size(), 1u);
        EXPECT_EQ(m_host.sent[0].header.type, c.request);
        EXPECT_EQ(m_host.sent[0].header.count, 1);
        // One instrument makes 19 bytes; the overview's request for two is 26, seven bytes more
        // for the second one.
        EXPECT_EQ(m_host.sent[0].length, 19);
        // The header field is unsigned, so it is cast to compare in the signed form of the page's
        // number; a sequence above 32767 would otherwise not match.
        EXPECT_EQ((int16_t)m_host.sent[0].header.seq, view->m_nReqSeq);
        EXPECT_EQ(std::string(view->m_strTitle), c.pageId == 19 ? "上证领先" : "大盘走势");
    }
}

// An index missing from the tables must stop the build before the chart exists and before a
// request goes out, so the page neither shows nor waits for anything.
TEST_F(MinutePagesTest, AnIndexThatIsNotListedGivesAnEmptyPage) {
    auto* view = Open<CDaPanADMPageView>(21, 0x10, "009999");
    EXPECT_TRUE(view->m_bPageFailed);
    EXPECT_EQ(view->m_pChart, nullptr);
    EXPECT_TRUE(m_host.sent.empty());
}

// The page's own index leads the list, and the market's three main indexes follow without the one
// already there. 000016 is none of the three, so it gives four entries; 399002 is one of them, so
// it moves to the front and the list stays at three.
TEST_F(MinutePagesTest, IndexListNamesEachIndexOnce) {
    struct Case {
        const char* code;
        BYTE market;
        int count;
        std::vector<std::string> codes;
    } cases[] = {
        { "000001", 0x10, 3, { "000001", "000002", "000003" } },           // the main index: once
        { "000016", 0x10, 4, { "000016", "000001", "000002", "000003" } },  // another index
        { "399002", 0x20, 3, { "399002", "399001", "399003" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CodeItem list[4] {};
        CodeItem page = MakeItem(c.market, c.code);
        const int n = BuildIndexCodeList(FindInstrument(&page, false), c.market, list, 4);
        ASSERT_EQ(n, c.count);
        for (int i = 0; i < n; ++i) {
            // The length is given explicitly because a key's code is read as six fixed characters,
            // not as a terminated string.
            EXPECT_EQ(std::string(list[i].key.code, 6), c.codes[(size_t)i]) << i;
            EXPECT_GE(list[i].index, 0);
        }
    }
}

// The side panel of a trend page is wide enough for the index's name and code in the title
// strip as well as for the index list below it, also with a title font larger than the list's.
TEST_F(MinutePagesTest, TheSidePanelHoldsTheWholeTitleStrip) {
    // Both fonts are set before the pages open, so the first layout already measures with them. At
    // sizes 15 and 28 the title needs more room than its list, and a width taken from the list
    // alone would cut the code off.
    g_SysControl.SetFont(3, CSysControl::CreateFont("宋体", 15, 0, 0));
    g_SysControl.SetFont(7, CSysControl::CreateFont("宋体", 28, 1, 0));
    auto* market = Open<CDaPanPageView>(16, 0x10, "000001");
    auto* adl = Open<CDaPanADMPageView>(21, 0x20, "399001");
    // The casts give the initializer list one element type. The strip and the list are then read
    // through the concrete pointers, chosen by comparing addresses.
    for (CBasePageView* view : { (CBasePageView*)market, (CBasePageView*)adl }) {
        CDrawTitleStrip* title = view == market ? market->m_pTitleStrip : adl->m_pTitleStrip;
        CDrawCodeList* list = view == market ? market->m_pIndexList : adl->m_pIndexList;
        ASSERT_NE(title, nullptr);
        CRect panel;
        view->GetPaneRect(1, 0, panel);
        // Makes sure there is a side pane at all before its right edge is used as the limit.
        ASSERT_GT(panel.Width(), 0);
        EXPECT_LE(title->m_rcPosition.right, panel.right);  // the code is not cut at the edge
        EXPECT_LE(list->m_rcPosition.right, panel.right);
    }
}

// Checks that a drag reaches the chart inside the grid: the separator moves, the volume pane grows
// by the same distance, and the chart's stored ratio agrees with the new height.
TEST_F(MinutePagesTest, DraggingTheRowSeparatorSetsThePaneHeights) {
    auto* view = Open<CDaPanADMPageView>(21, 0x10, "000001");
    CIndexMinChart* chart = view->m_pChart;
    ASSERT_NE(chart, nullptr);
    const int before = chart->m_pVolumePane->m_rcPosition.Height();
    ASSERT_GT(before, 0);
    // The separator above the volume row moves up by 60 pixels.
    view->MoveSeparator(SEPARATOR_ROW_BASE + 1, -60);
    EXPECT_NEAR(chart->m_pVolumePane->m_rcPosition.Height(), before + 60, 2);
    // The height is also kept as a share of the chart's height. Multiplied back it must give the
    // dragged size, with two pixels allowed for rounding.
    EXPECT_NEAR(chart->m_fVolumeRatio * chart->m_rcPosition.Height(), before + 60, 2);
    // The side column holds the title strip over the index list.
    EXPECT_GT(view->m_pIndexList->m_rcPosition.Height(), 0);
    EXPECT_EQ(view->m_pIndexList->m_rcPosition.top, view->m_pTitleStrip->m_rcPosition.top + view->m_nTitleHeight);
}

TEST_F(MinutePagesTest, IndexPanesFollowTheQuotePushes) {
    auto* view = Open<CDaPanADMPageView>(21, 0x10, "000001");
    CIndexMinChart* chart = view->m_pChart;
    // Two minutes of ADL data, then a push at minute 3.
    std::vector<BYTE> reply(20 + 2 * 12);
    RequestHeader h {};
    h.type = 0x602;
    // The reply carries the sequence of the page's own request, as a real answer would.
    h.seq = (uint16_t)view->m_nReqSeq;
    h.count = 1;
    std::memcpy(reply.data(), &h, sizeof h);
    const int16_t n = 2;
    std::memcpy(reply.data() + 18, &n, 2);
    const int32_t rows[6] = { 300100, 1000, 5, 300200, 3000, 9 };
    std::memcpy(reply.data() + 20, rows, sizeof rows);
    Deliver(view, reply);
    ASSERT_EQ(chart->m_nCount, 2);
    SetQuote(0, 7, 3, 300500, 6000);
    view->SendMessage(WM_QUOTES_UPDATED, 0, 0);
    // The reply filled minutes 0 and 1. The push for minute 3 fills 2 and 3, so the count is the
    // minute plus one. Minute 2 repeats the price 300200, and minute 3 gets the volume 6000 - 3000
    // = 3000.
    EXPECT_EQ(chart->m_nCount, 4);
    EXPECT_EQ(chart->m_Price[2], 300200);
    EXPECT_EQ(chart->m_Price[3], 300500);
    EXPECT_EQ(chart->m_Volume[3], 3000);
}

// ---- the composite page ----

TEST_F(MinutePagesTest, CompositeLayoutKeysCycleAndFetchTheBidAskOnce) {
    // End steps the layout 48, 49, 50 and round again, and Home steps back, so Home on 48 gives
    // 50. Opened in 48, the page has asked for minutes without bid and ask volumes; the first
    // entry into 49 asks for those alone, and later entries must not ask again.
    auto* view = Open<CStockAnalisysPageView>(96, 0x11, "600000", 48);
    ASSERT_FALSE(view->m_bPageFailed);
    ASSERT_EQ(m_host.sent.size(), 1u);
    EXPECT_EQ(m_host.sent[0].header.type, 0x401);
    EXPECT_EQ(view->m_bBidAskLoaded, 0);
    EXPECT_EQ(view->m_Grid.GetRowCount(), 3);
    EXPECT_EQ(view->m_Grid.m_Rows[1].flags, (DWORD)(PANE_PERCENT | 34));
    // End up: 49 asks for the bid and ask volumes alone; 50; back to 48; 49 again asks nothing.
    struct Step {
        UINT key;
        int mode;
        size_t sent;
    } steps[] = { { VK_END, 49, 2 },  { VK_END, 50, 2 },  { VK_END, 48, 2 },
                  { VK_END, 49, 2 },  { VK_HOME, 48, 2 }, { VK_HOME, 50, 2 } };
    for (const Step& s : steps) {
        EXPECT_EQ(view->HandleKey(s.key, 1, 0), 1);
        EXPECT_EQ(view->LayoutMode(), s.mode);
        EXPECT_EQ(view->m_pMinChart->m_nLayoutMode, s.mode);
        EXPECT_EQ(m_host.sent.size(), s.sent) << s.mode;
    }
    EXPECT_EQ(m_host.sent[1].header.type, 0x402);
    // No reply has been delivered in this test, so the loaded flag goes up with the request
    // itself. That is what keeps the second visit to mode 49 from sending another one.
    EXPECT_EQ(view->m_bBidAskLoaded, 1);
    EXPECT_EQ(view->m_bBidAskRequest, 0);
    // Mode 50: the ratio pane takes the bottom row.
    EXPECT_EQ(view->m_Grid.m_Rows[2].flags, (DWORD)(PANE_PERCENT | 20));
    EXPECT_GT(view->m_pMinChart->m_pRatioPane->m_rcPosition.Height(), 0);
    // Command 35004 steps up too.
    view->SendMessage(WM_COMMAND, ID_TOGGLE_SMALL_CHART, 0);
    EXPECT_EQ(view->LayoutMode(), 48);
    // A return of 0 means the page did not take the key, while the layout keys return 1.
    EXPECT_EQ(view->HandleKey('k', 1, 0), 0);
}

// Opened in mode 49, the page gets minutes and bid and ask volumes with the single request 0x403
// and counts the volumes as loaded from the start. Going to 50 and back to 49 therefore sends
// nothing.
TEST_F(MinutePagesTest, CompositePageOpenedInBuySellModeAsksForMinutesWithBidAsk) {
    auto* view = Open<CStockAnalisysPageView>(96, 0x11, "600000", 49);
    ASSERT_EQ(m_host.sent.size(), 1u);
    EXPECT_EQ(m_host.sent[0].header.type, 0x403);
    EXPECT_EQ(view->m_bBidAskLoaded, 1);
    view->HandleKey(VK_END, 1, 0);
    view->HandleKey(VK_HOME, 1, 0);
    EXPECT_EQ(m_host.sent.size(), 1u);
}

TEST_F(MinutePagesTest, FuturesOnTheCompositePage) {
    auto* view = Open<CStockAnalisysPageView>(96, 0x30, "rb0000", 48);
    ASSERT_FALSE(view->m_bPageFailed);
    EXPECT_EQ(view->IsTradableCode(), 1);
    // The layout keys are taken and change nothing.
    for (UINT key : { VK_END, VK_HOME, VK_F10 }) EXPECT_EQ(view->HandleKey(key, 1, 0), 1);
    EXPECT_EQ(view->LayoutMode(), 48);
    EXPECT_EQ(m_host.sent.size(), 1u);
    // Cleared first, so the value 5 below can only come from SelectTradeContract.
    g_CurInstrumentKind = 0;
    EXPECT_EQ(view->SelectTradeContract(2), 1);
    EXPECT_EQ(g_CurInstrumentKind, 5);
    ASSERT_NE(g_pCurInstrument, nullptr);
    EXPECT_EQ(std::string(g_pCurInstrument->key.code, 6), "rb0000");
    // Both globals outlive the test; resetting them keeps this contract from staying selected for
    // later code.
    g_CurInstrumentKind = 0;
    g_pCurInstrument = nullptr;
    // A contract that no variety row lists (type byte 0) shows as futures, without the
    // continuous charts.
    auto* unlisted = Open<CStockAnalisysPageView>(96, 0x30, "zz0000", 48);
    EXPECT_FALSE(unlisted->m_bPageFailed);
    ASSERT_NE(unlisted->m_pMinChart, nullptr);
    EXPECT_EQ(unlisted->m_pQuotePanel->m_nMarketClass, CONTRACT_IN_VARIETY_ROW);
    EXPECT_EQ(unlisted->m_pTickList->m_nMarketClass, CONTRACT_IN_VARIETY_ROW);
    EXPECT_EQ(unlisted->IsTradableCode(), 0);
}

// A code that is not listed is refused before anything changes: no request, and the old code
// stays. A listed one replaces the code in the view, the page record and the chart, keeps the
// layout mode and sends a new request.
TEST_F(MinutePagesTest, ChangeCodeRebindsThePageAndAsksAgain) {
    auto* view = Open<CStockAnalisysPageView>(96, 0x11, "600000", 49);
    view->HandleKey(VK_END, 1, 0);  // 50
    ASSERT_EQ(m_host.sent.size(), 1u);
    EXPECT_FALSE(view->ChangeCode(MakeKey(0x11, "609999")));
    EXPECT_EQ(m_host.sent.size(), 1u);
    EXPECT_EQ(std::string(view->m_Code.key.code, 6), "600000");

    ASSERT_TRUE(view->ChangeCode(MakeKey(0x11, "600036")));
    EXPECT_EQ(std::string(view->m_Code.key.code, 6), "600036");
    EXPECT_EQ(view->m_Code.index, 5);
    EXPECT_EQ(std::string(view->m_Page.code.key.code, 6), "600036");
    EXPECT_EQ(std::string(view->m_pMinChart->m_Code.key.code, 6), "600036");
    EXPECT_EQ(view->LayoutMode(), 50);
    ASSERT_EQ(m_host.sent.size(), 2u);
    // The request type follows the current mode, not the one the page was opened in. Mode 50 needs
    // no bid and ask volumes, so this is 0x401 although the first request was 0x403.
    EXPECT_EQ(m_host.sent[1].header.type, 0x401);
    EXPECT_EQ((int16_t)m_host.sent[1].header.seq, view->m_nReqSeq);
    EXPECT_EQ(view->m_pMinChart->m_nReference, 3500);
}

// ---- the overview of the two main indexes ----

std::vector<BYTE> OverviewReply(uint16_t seq, int16_t number, const std::vector<std::pair<int32_t, int32_t>>& points,
                                int claimed = -1) {
    // Ten header bytes, the index number at 10, the point count at 12, then eight bytes a point:
    // price and running volume. Three points make 14 + 24 = 38 bytes.
    std::vector<BYTE> r(14 + 8 * points.size());
    RequestHeader h {};
    h.type = 0x0D00;
    h.seq = seq;
    std::memcpy(r.data(), &h, 10);
    // A claimed count of 0 or more replaces the true one, so a test can build a reply that
    // promises more points than it carries.
    const int16_t n = (int16_t)(claimed < 0 ? (int)points.size() : claimed);
    std::memcpy(r.data() + 10, &number, 2);
    std::memcpy(r.data() + 12, &n, 2);
    for (size_t i = 0; i < points.size(); ++i) {
        std::memcpy(r.data() + 14 + 8 * i, &points[i].first, 4);
        std::memcpy(r.data() + 18 + 8 * i, &points[i].second, 4);
    }
    return r;
}

TEST_F(MinutePagesTest, OverviewAsksForBothIndexesAndFillsEachFromItsReply) {
    auto* view = Open<CBigMainIndexPageView>(47, 0x10, "000001");
    ASSERT_TRUE(view->m_bBoth);
    ASSERT_EQ(m_host.sent.size(), 1u);
    EXPECT_EQ(m_host.sent[0].header.type, 0x0D00);
    EXPECT_EQ(m_host.sent[0].header.count, 2);
    EXPECT_EQ(m_host.sent[0].length, 26);
    EXPECT_EQ(std::string(view->m_strTitle), "上证深证走势");
    EXPECT_EQ(view->m_Charts[0].points, 241);
    const uint16_t seq = (uint16_t)view->m_nReqSeq;
    // A point without value and new volume repeats the price before it (the first: the reference).
    Deliver(view, OverviewReply(seq, 1, { { 0, 0 }, { 1000500, 700 }, { 0, 0 }, { 1000800, 900 } }));
    const auto& sz = view->m_Charts[1];
    EXPECT_EQ(sz.filled, 4);
    EXPECT_EQ(std::vector<int32_t>(sz.price.begin(), sz.price.begin() + 4),
              std::vector<int32_t>({ 1000000, 1000500, 1000500, 1000800 }));
    // Volumes are the differences of the running totals: 700 - 0, then 0 for the empty point, then
    // 900 - 700 = 200. The empty point's zero must not reset the total, or the last value would be
    // 900.
    EXPECT_EQ(std::vector<int32_t>(sz.volume.begin(), sz.volume.begin() + 4), std::vector<int32_t>({ 0, 700, 0, 200 }));
    EXPECT_EQ(view->m_Charts[0].filled, 0);
    // Another sequence, another number and a count beyond the bytes are not taken as they claim.
    Deliver(view, OverviewReply((uint16_t)(seq + 1), 0, { { 300100, 10 } }));
    Deliver(view, OverviewReply(seq, 2, { { 300100, 10 } }));
    EXPECT_EQ(view->m_Charts[0].filled, 0);
    // The reply claims 500 points but has bytes for two, so two are taken and nothing is read past
    // its end.
    Deliver(view, OverviewReply(seq, 0, { { 300100, 10 }, { 300200, 30 } }, 500));
    EXPECT_EQ(view->m_Charts[0].filled, 2);
}

// Each chart keeps its own count and running volume. Shanghai gets points up to minute 3 with 450
// - 300 = 150 as the last volume, while Shenzhen's push for minute 0 rewrites its only point to
// 650.
TEST_F(MinutePagesTest, OverviewChartsFollowTheirOwnQuotes) {
    auto* view = Open<CBigMainIndexPageView>(47, 0x10, "000001");
    const uint16_t seq = (uint16_t)view->m_nReqSeq;
    Deliver(view, OverviewReply(seq, 0, { { 300100, 100 }, { 300200, 300 } }));
    Deliver(view, OverviewReply(seq, 1, { { 1000100, 500 } }));
    // Shanghai two minutes past its points: minute 2 repeats the price with no volume.
    SetQuote(0, 5, 3, 300400, 450);
    SetQuote(6, 8, 0, 1000300, 650);
    view->SendMessage(WM_QUOTES_UPDATED, 0, 0);
    const auto& sh = view->m_Charts[0];
    EXPECT_EQ(sh.filled, 4);
    EXPECT_EQ(sh.price[2], 300200);
    EXPECT_EQ(sh.volume[2], 0);
    EXPECT_EQ(sh.price[3], 300400);
    EXPECT_EQ(sh.volume[3], 150);
    EXPECT_EQ(view->m_Charts[1].price[0], 1000300);
    EXPECT_EQ(view->m_Charts[1].volume[0], 650);
    // Only Shenzhen moves: its chart follows though Shanghai's quote is the same.
    SetQuote(6, 9, 1, 1000600, 800);
    view->SendMessage(WM_QUOTES_UPDATED, 0, 0);
    EXPECT_EQ(view->m_Charts[1].filled, 2);
    EXPECT_EQ(view->m_Charts[1].price[1], 1000600);
    // The running total has followed the push before, so the new minute gets 800 - 650 = 150 and
    // not 800 - 500.
    EXPECT_EQ(view->m_Charts[1].volume[1], 150);
    EXPECT_EQ(sh.filled, 4);
}

// At a height of 44 there is no room for the charts under the strips. Their rectangles must be
// empty, not inverted, and must come back once the window is resized.
TEST_F(MinutePagesTest, OverviewPanesTooLowStayEmptyUnderTheirStrips) {
    auto* view = Open<CBigMainIndexPageView>(47, 0x10, "000001", 0, 900, 44);
    for (const auto& c : view->m_Charts) {
        EXPECT_TRUE(c.pPrice->m_rcPosition.IsRectEmpty());
        EXPECT_TRUE(c.pVolume->m_rcPosition.IsRectEmpty());
        ASSERT_NE(c.pStrip, nullptr);
        EXPECT_EQ(c.pStrip->m_rcPosition.top, 5);
        // Each index has one half of the 900 pixels, so the remainder by 450 gives the same offset
        // of 70 in both halves.
        EXPECT_EQ(c.pStrip->m_rcPosition.left % 450, 70);
    }
    view->MoveWindow(0, 0, 900, 400);
    const auto& c = view->m_Charts[0];
    EXPECT_EQ(c.pPrice->m_rcPosition.top, 30);
    EXPECT_EQ(c.pVolume->m_rcPosition.bottom, 395);
    // The price pane ends ten pixels below the top of the volume pane, so the two overlap by that
    // much.
    EXPECT_EQ(c.pPrice->m_rcPosition.bottom - c.pVolume->m_rcPosition.top, 10);
}

}  // namespace
