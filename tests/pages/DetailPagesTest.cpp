// The detail-table pages (index minutes, deals, volume per price) and the big-order list:
// replies as the station sends them, paging, the saved copy and bad replies.
#include "tests/framework/PageViewFixture.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "link/VmTcp.h"
#include "market/InstrumentTables.h"
#include "market/Utilities.h"
#include "pages/DadanView.h"
#include "pages/DetailTables.h"
#include "tests/market/InstrumentFixture.h"
#include "tests/platform/TempDir.h"

namespace {

// Shanghai: the composite index (id 0, 3000.00) and a share (id 1, 10.00); Shenzhen: one share.
class DetailPagesTest : public PageViewTest {
protected:
    void SetUp() override {
        PageViewTest::SetUp();
        InstallStockTables(StockTableBuilder()
                               .Add(0x10, "000001", "上证指数", "SZZS", 0, 300000)
                               .Add(0x11, "600000", "浦发银行", "PFYH", 1, 1000)
                               .Add(0x21, "000002", "万科A", "WKA", 3, 800)
                               .Build(4, 4));
        m_logPath = (m_dir / "log.txt");
        g_LogPath = m_logPath.c_str();
    }
    void TearDown() override {
        PageViewTest::TearDown();
        FreeInstrumentTables();
        g_LogPath = "log.txt";
    }

    template <class V>
    V* OpenPage(uint16_t pageId, BYTE market, const char* code, int height = 400) {
        V* view = new V;
        view->m_Page.pageId = pageId;
        view->m_Page.code = MakeItem(market, code);
        EXPECT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, height), &m_parent,
                                 AFX_IDW_PANE_FIRST, nullptr));
        m_views.push_back(view->m_hWnd);
        view->OnInitialUpdate();
        view->m_bActive = TRUE;
        return view;
    }

    // A complete reply frame for the view's last request.
    static std::vector<BYTE> Reply(WORD type, uint16_t seq, int count, const void* items, size_t bytes) {
        std::vector<BYTE> data(12 + bytes);
        RequestHeader h {};
        h.type = type;
        h.seq = seq;
        h.count = (uint16_t)count;
        std::memcpy(data.data(), &h, sizeof h);
        if (bytes) std::memcpy(data.data() + 12, items, bytes);
        return data;
    }
    static void Deliver(CWnd* view, const std::vector<BYTE>& data) {
        VMNotifyData n {};
        n.size = sizeof n;
        n.kind = VMN_DATA;
        n.event = VMN_DATA_COMPLETE;
        n.total = (int32_t)data.size();
        n.done = n.total;
        n.data = data.data();
        view->SendMessage(g_WmLinkNotify, 0, reinterpret_cast<LPARAM>(&n));
    }
    static std::string Cell(CDrawTable* t, int column, int row) {
        CString text;
        t->GetCellText(column, row, text);
        return text.c_str();
    }
    std::string Log() const { return TempDir::Read(m_logPath); }

    FakeHost m_host;
    TempDir m_dir;
    std::string m_logPath;
};

std::vector<DealRecord> Deals(int n, int32_t price = 1000) {
    std::vector<DealRecord> deals((size_t)n);
    for (int i = 0; i < n; ++i) deals[(size_t)i] = DealRecord {(uint16_t)(i / 3), price + i % 5, 100 * (i + 1), price - 1, price + 1};
    return deals;
}

// Page 49 with 7 minutes shows the rows of minutes 0, 5 and 6: the row of 5 sums minutes 1
// to 5, the row of 6 minute 6 alone; a minute without a value shows the one before it.
TEST_F(DetailPagesTest, FiveMinuteIndexRowsSumTheirInterval) {
    auto* view = OpenPage<CBigDealTablePageView>(49, 0x10, "000001");
    ASSERT_EQ(m_host.sent.size(), 1u);
    EXPECT_EQ(m_host.sent[0].header.type, 0x202);
    EXPECT_EQ(m_host.sent[0].length, 19);
    EXPECT_EQ(view->m_strTitle, "[沪]上证指数  每5分钟成交明细");
    std::vector<IndexMinuteRecord> items;
    for (int m = 0; m < 7; ++m)
        items.push_back({m == 0 || m == 3 ? 0 : 300000 + m * 100, 1000 * (m + 1), 10 * (m + 1), (int16_t)m, 2});
    Deliver(view, Reply(0x202, m_host.sent[0].header.seq, 7, items.data(), items.size() * sizeof items[0]));
    CDrawTable* t = view->m_pTable;
    ASSERT_EQ(t->m_nUsedRows, 3);
    EXPECT_EQ(Cell(t, 0, 0), " 09:30");
    EXPECT_EQ(Cell(t, 0, 1), " 09:35");
    EXPECT_EQ(Cell(t, 0, 2), " 09:36");
    EXPECT_EQ(Cell(t, 1, 0), " 3000.00");  // no value: the reference
    EXPECT_EQ(Cell(t, 2, 0), " －");
    EXPECT_EQ(Cell(t, 1, 1), "+3005.00");
    EXPECT_EQ(Cell(t, 7, 1), "+50");        // amounts of minutes 1-5
    EXPECT_EQ(Cell(t, 7, 2), "+10");        // minute 6 alone
    EXPECT_EQ(Cell(t, 9, 1), "+50");        // volume (6000 - 1000) / 100
    EXPECT_EQ(Cell(t, 8, 2), "+70");
}

// Minute indexes map to the morning from 9:30 and to the afternoon from 13:01.
TEST_F(DetailPagesTest, MinuteIndexesMapToTheSessions) {
    DetailSession s {570, 780, 120};
    EXPECT_EQ(s.TimeOfMinute(0), 570);
    EXPECT_EQ(s.TimeOfMinute(120), 690);
    EXPECT_EQ(s.TimeOfMinute(121), 781);
    EXPECT_EQ(s.TimeOfMinute(240), 900);
}

// Deals: a buy shows its volume with "+", a sell with "-", neither with a blank; prices
// without a value repeat the one before.
TEST_F(DetailPagesTest, DealRowsMarkBuysAndSells) {
    auto* view = OpenPage<CStockDealTablePageView>(97, 0x11, "600000");
    EXPECT_EQ(view->m_strTitle, "浦发银行 成交明细");
    std::vector<DealRecord> deals {{0x4000 | 1, 1002, 300, 1001, 1002}, {0x2000 | 1, 0, 500, 1001, 1002}, {2, 998, 600, 997, 998}};
    Deliver(view, Reply(0x201, m_host.sent[0].header.seq, 3, deals.data(), deals.size() * sizeof deals[0]));
    CDrawTable* t = view->m_pTable;
    ASSERT_EQ(t->m_nUsedRows, 3);
    EXPECT_EQ(Cell(t, 0, 0), " 09:31");
    EXPECT_EQ(Cell(t, 5, 0), "+300");
    EXPECT_EQ(Cell(t, 1, 1), "+10.02");  // the previous price
    EXPECT_EQ(Cell(t, 5, 1), "-200");
    EXPECT_EQ(Cell(t, 5, 2), " 100");
    EXPECT_EQ(Cell(t, 1, 2), "-9.98");
}

// Page Down walks through the pages and wraps to the first; Page Up on the first page goes to
// the last; Home and End.
TEST_F(DetailPagesTest, PagingKeysWrapAroundALongTable) {
    auto* view = OpenPage<CStockDealTablePageView>(97, 0x11, "600000");
    const std::vector<DealRecord> deals = Deals(500);
    Deliver(view, Reply(0x201, m_host.sent[0].header.seq, 500, deals.data(), deals.size() * sizeof deals[0]));
    CDrawTable* t = view->m_pTable;
    const int visible = t->m_nRowsPerPage * t->m_nPages;
    ASSERT_GT(visible, 1);
    ASSERT_LT(visible, 500);
    const int last = visible * (499 / visible);
    EXPECT_EQ(t->m_nFirstRow, last);  // a reply shows the last page
    view->HandleKey(VK_HOME, 1, 0);
    EXPECT_EQ(t->m_nFirstRow, 0);
    view->HandleKey(VK_PRIOR, 1, 0);
    EXPECT_EQ(t->m_nFirstRow, last);
    view->HandleKey(VK_NEXT, 1, 0);
    EXPECT_EQ(t->m_nFirstRow, 0);
    view->HandleKey(VK_NEXT, 1, 0);
    EXPECT_EQ(t->m_nFirstRow, visible);
    view->HandleKey(VK_PRIOR, 1, 0);
    EXPECT_EQ(t->m_nFirstRow, 0);
    view->HandleKey(VK_END, 1, 0);
    EXPECT_EQ(t->m_nFirstRow, last);
}

// The volume per price: deals at one price add up, prices from the highest down, and a second
// full reply replaces the volumes instead of doubling them.
TEST_F(DetailPagesTest, PerPriceTableTakesEachFullReplyAfresh) {
    auto* view = OpenPage<CFenPriceTablePageView>(98, 0x11, "600000");
    EXPECT_EQ(view->m_strTitle, "浦发银行 分价表");
    std::vector<DealRecord> deals {{0, 1000, 100, 0, 0}, {1, 1002, 400, 0, 0}, {2, 1000, 450, 0, 0}, {3, 999, 1450, 0, 0}};
    const std::vector<BYTE> reply = Reply(0x201, m_host.sent[0].header.seq, 4, deals.data(), deals.size() * sizeof deals[0]);
    for (int pass = 0; pass < 2; ++pass) {
        Deliver(view, reply);
        CDrawTable* t = view->m_pTable;
        ASSERT_EQ(t->m_nUsedRows, 3);
        EXPECT_EQ(Cell(t, 0, 0), "+10.02");
        EXPECT_EQ(Cell(t, 1, 0), "+300");
        EXPECT_EQ(Cell(t, 0, 1), " 10.00");
        EXPECT_EQ(Cell(t, 1, 1), "+150");
        EXPECT_EQ(Cell(t, 0, 2), "-9.99");
        EXPECT_EQ(Cell(t, 1, 2), "+1000");
    }
}

// Replies of another sequence or type are left alone; items beyond the bytes received are
// never read.
TEST_F(DetailPagesTest, OnlyTheAnswerToTheRequestIsTaken) {
    auto* view = OpenPage<CStockDealTablePageView>(97, 0x11, "600000");
    const uint16_t seq = m_host.sent[0].header.seq;
    const std::vector<DealRecord> deals = Deals(4);
    Deliver(view, Reply(0x201, (uint16_t)(seq + 1), 4, deals.data(), deals.size() * sizeof deals[0]));
    Deliver(view, Reply(0x202, seq, 4, deals.data(), deals.size() * sizeof deals[0]));
    Deliver(view, Reply(0x201, seq, 5, deals.data(), deals.size() * sizeof deals[0]));  // one item short
    EXPECT_EQ(view->m_pTable->m_nUsedRows, 0);
    EXPECT_TRUE(view->m_SavedReply.empty());
    Deliver(view, Reply(0x201, seq, 4, deals.data(), deals.size() * sizeof deals[0]));
    EXPECT_EQ(view->m_pTable->m_nUsedRows, 4);
}

// A reply of no deals (found by fuzzing: the copy of no items read through a null pointer) is
// a day without deals: the deal and per-price tables are emptied.
TEST_F(DetailPagesTest, AReplyWithoutDealsEmptiesTheTables) {
    for (const uint16_t pageId : { 97, 98 }) {
        SCOPED_TRACE(pageId);
        CDetailTablePageView* view = pageId == 97 ? (CDetailTablePageView*)OpenPage<CStockDealTablePageView>(97, 0x11, "600000")
                                                  : OpenPage<CFenPriceTablePageView>(98, 0x11, "600000");
        const uint16_t seq = m_host.sent.back().header.seq;
        const std::vector<DealRecord> deals = Deals(4);
        Deliver(view, Reply(0x201, seq, 4, deals.data(), deals.size() * sizeof deals[0]));
        EXPECT_GT(view->m_pTable->m_nUsedRows, 0);
        Deliver(view, Reply(0x201, seq, 0, nullptr, 0));
        EXPECT_EQ(view->m_pTable->m_nUsedRows, 0);
    }
}

// A page initialised again rebuilds its table from the saved copy, whose data is its own.
TEST_F(DetailPagesTest, ASecondInitialUpdateReplaysTheSavedReply) {
    auto* view = OpenPage<CStockDealTablePageView>(97, 0x11, "600000");
    {
        const std::vector<DealRecord> deals = Deals(6);
        Deliver(view, Reply(0x201, m_host.sent[0].header.seq, 6, deals.data(), deals.size() * sizeof deals[0]));
    }  // the link's buffer is gone
    view->OnInitialUpdate();
    EXPECT_EQ(m_host.sent.size(), 1u);
    EXPECT_EQ(view->m_pTable->m_nUsedRows, 6);
    EXPECT_EQ(Cell(view->m_pTable, 5, 5), " 100");
}

TEST_F(DetailPagesTest, AnUnknownInstrumentFailsThePageWithoutARequest) {
    auto* view = OpenPage<CStockDealTablePageView>(97, 0x11, "699999");
    EXPECT_TRUE(view->m_bPageFailed);
    EXPECT_EQ(view->m_pTable, nullptr);
    EXPECT_TRUE(m_host.sent.empty());
}

// Station values at the 32-bit limits: differences of running volumes and amounts, changes
// against the reference and the volumes added up per price are taken wide and shown held to
// the 32-bit range, in replies and from the live quote.
TEST_F(DetailPagesTest, ValuesAtThe32BitLimitsAreHeldToTheirRange) {
    constexpr int32_t kTop = INT32_MAX, kBottom = INT32_MIN + 1;
    const std::vector<DealRecord> deals {{1, kBottom, 2000000000, 0, 0}, {2, 1000, -2000000000, 0, 0},
                                         {3, kBottom, 2000000000, 0, 0}};
    {
        auto* view = OpenPage<CStockDealTablePageView>(97, 0x11, "600000");
        Deliver(view, Reply(0x201, m_host.sent.back().header.seq, 3, deals.data(), deals.size() * sizeof deals[0]));
        CDrawTable* t = view->m_pTable;
        ASSERT_EQ(t->m_nUsedRows, 3);
        EXPECT_EQ(Cell(t, 2, 0), "-21474836.47");
        EXPECT_EQ(Cell(t, 5, 1), " 2147483647");  // the side mark in front of the digits
        EXPECT_EQ(Cell(t, 5, 2), " 2147483647");
    }
    {
        auto* view = OpenPage<CFenPriceTablePageView>(98, 0x11, "600000");
        Deliver(view, Reply(0x201, m_host.sent.back().header.seq, 3, deals.data(), deals.size() * sizeof deals[0]));
        auto* t = static_cast<CFenPriceTable*>(view->m_pTable);
        ASSERT_EQ(t->m_Pairs.size(), 2u);
        EXPECT_EQ(t->m_Pairs[1].volume, kTop);  // 2000000000 and 2147483647 at one price
        g_StockQuotes[1].word[0] = 1 << 16 | 7;
        g_StockQuotes[1].word[8] = 1000;
        g_StockQuotes[1].word[9] = kTop;
        t->Refresh(view);  // 2147483647 - 2000000000 more at 1000
        g_StockQuotes[1].word[0] = 1 << 16 | 8;
        g_StockQuotes[1].word[9] = kBottom;
        t->Refresh(view);
        EXPECT_EQ(t->m_Pairs[0].volume, kBottom + (kTop - 2000000000));  // the later fall adds nothing
    }
    {
        auto* view = OpenPage<CBigDealTablePageView>(48, 0x10, "000001");
        std::vector<IndexMinuteRecord> items {{kBottom, kBottom, kBottom, 0, 0}, {kTop, kTop, kTop, 0, 0}};
        Deliver(view, Reply(0x202, m_host.sent.back().header.seq, 2, items.data(), items.size() * sizeof items[0]));
        auto* t = static_cast<CIndexDetailTable*>(view->m_pTable);
        ASSERT_EQ(t->m_nUsedRows, 2);
        EXPECT_EQ(Cell(t, 2, 0), "-21474836.47");
        EXPECT_EQ(Cell(t, 7, 1), "+2147483647");
        EXPECT_EQ(t->m_nIntervalVolume, kTop);
        g_StockQuotes[0].word[0] = 1 << 16 | 9;
        g_StockQuotes[0].word[1] = 1;
        g_StockQuotes[0].word[8] = kBottom;
        g_StockQuotes[0].word[9] = kBottom;
        g_StockQuotes[0].word[10] = kBottom;
        t->Refresh(view);
        EXPECT_EQ(t->m_nIntervalAmount, kBottom);
        EXPECT_EQ(t->m_nIntervalVolume, kBottom);
    }
}

// ---- the big-order list ----

std::vector<BigOrderRecord> ThreeDeals() {
    return {{1, 5, 1010, 1234.6f, 0x20}, {10003, 6, 790, 600.2f, 0x10}, {1, 7, 1000, 800.0f, 0}};
}

// Three deals are appended in reverse item order, each with its stock's key, time and texts.
TEST_F(DetailPagesTest, BigOrdersAppendInReverseItemOrder) {
    auto* view = OpenPage<CDadanView>(64, 0, "");
    ASSERT_TRUE(view->m_pGrid);
    ASSERT_EQ(m_host.sent.size(), 1u);
    EXPECT_EQ(m_host.sent[0].header.type, 0x10);
    EXPECT_EQ(view->m_strTitle, "主力大单成交明细");
    const std::vector<BigOrderRecord> deals = ThreeDeals();
    Deliver(view, Reply(0x10, m_host.sent[0].header.seq, 3, deals.data(), deals.size() * sizeof deals[0]));
    CGridCtrl* g = view->m_pGrid.get();
    ASSERT_EQ(g->m_nRows, 4);
    char text[64];
    g->GetItemText(0, 3, text, 63);
    EXPECT_STREQ(text, "现手");
    EXPECT_EQ(g->GetRowKey(1), 1u);
    g->GetItemText(1, 0, text, 63);
    EXPECT_STREQ(text, "09:37");
    g->GetItemText(1, 3, text, 63);
    EXPECT_STREQ(text, " 800");
    EXPECT_EQ(g->GetRowKey(2), 10003u);
    g->GetItemText(2, 1, text, 63);
    EXPECT_EQ(std::string(text).substr(0, 5), "万科A");
    g->GetItemText(2, 2, text, 63);
    EXPECT_STREQ(text, "-7.90");
    g->GetItemText(3, 3, text, 63);
    EXPECT_STREQ(text, "+1235B");
    EXPECT_EQ(Log(), "");
}

TEST(BigOrderVolumeTest, BuysAndSellsAreMarked) {
    EXPECT_EQ(BigOrderVolumeText(1234.6f, 0x20), "+1235B");
    EXPECT_EQ(BigOrderVolumeText(1234.4f, 0x10), "-1234S");
    EXPECT_EQ(BigOrderVolumeText(99.5f, 0), " 100");
}

// A reply whose deals do not fit its bytes adds nothing and is logged once; deals of unknown
// stocks leave their rows empty with one line for the whole reply, never a message per row.
TEST_F(DetailPagesTest, BadBigOrderRepliesAreLoggedOnce) {
    auto* view = OpenPage<CDadanView>(64, 0, "");
    const uint16_t seq = m_host.sent[0].header.seq;
    const std::vector<BigOrderRecord> deals = ThreeDeals();
    Deliver(view, Reply(0x10, seq, 40, deals.data(), deals.size() * sizeof deals[0]));
    EXPECT_EQ(view->m_pGrid->m_nRows, 1);
    const std::string first = Log();
    EXPECT_NE(first.find("64/1"), std::string::npos);
    EXPECT_EQ(first.find("64/1"), first.rfind("64/1"));
    std::vector<BigOrderRecord> unknown {{2, 5, 1000, 600, 0x20}, {9999, 5, 1000, 600, 0x20}, {1, 5, 1000, 600, 0x20}};
    Deliver(view, Reply(0x11, seq, 3, unknown.data(), unknown.size() * sizeof unknown[0]));
    ASSERT_EQ(view->m_pGrid->m_nRows, 4);
    EXPECT_EQ(view->m_pGrid->GetRowKey(1), 1u);
    const std::string second = Log().substr(first.size());
    EXPECT_NE(second.find("2 of 3"), std::string::npos);
    EXPECT_EQ(second.find("64/2"), second.rfind("64/2"));
    Deliver(view, Reply(0x10, (uint16_t)(seq + 1), 3, deals.data(), deals.size() * sizeof deals[0]));
    EXPECT_EQ(view->m_pGrid->m_nRows, 4);
}

// With the selection on the last row the list follows new deals; in the middle it stays.
TEST_F(DetailPagesTest, BigOrderListFollowsTheEndOnlyFromTheLastRow) {
    auto* view = OpenPage<CDadanView>(64, 0, "");
    const uint16_t seq = m_host.sent[0].header.seq;
    const std::vector<BigOrderRecord> deals = ThreeDeals();
    Deliver(view, Reply(0x10, seq, 3, deals.data(), deals.size() * sizeof deals[0]));
    EXPECT_EQ(view->m_pGrid->GetSelectedRow(), 3);
    Deliver(view, Reply(0x11, seq, 3, deals.data(), deals.size() * sizeof deals[0]));
    EXPECT_EQ(view->m_pGrid->GetSelectedRow(), 6);
    view->m_pGrid->SelectRows(3, FALSE, TRUE);
    Deliver(view, Reply(0x11, seq, 3, deals.data(), deals.size() * sizeof deals[0]));
    EXPECT_EQ(view->m_pGrid->m_nRows, 10);
    EXPECT_EQ(view->m_pGrid->GetSelectedRow(), 3);
}

}  // namespace
