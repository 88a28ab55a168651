// The trade list page inside the bar: its grid per kind, the saved column layouts, the rows from
// the bar's tables, the refill throttle and what the row actions call on the bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/FrameServices.h"
#include "market/AppMessages.h"
#include "market/FrameGlobals.h"
#include "market/FrameSettings.h"
#include "market/InstrumentTables.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "platform/gdi/DC.h"
#include "platform/wm/SimInput.h"
#include "resources/Resources.h"
#include "tests/market/InstrumentFixture.h"
#include "tests/platform/TempDir.h"
#include "tests/trading/SinkHost.h"
#include "tests/trading/book/BookFilesProbe.h"
#include "trading/bar/TradeBarDialogs.h"
#include "trading/book/TradeGlobals.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeOptions.h"
#include "trading/ctp/CtpSession.h"
#include "trading/list/TradeListPage.h"

namespace {

// The bar with the calls of the lists written down; the calls that ask in a box check, as the
// boxes do, that the list holds no lock.
class CWatchedBar : public CTradeBar {
public:
    std::vector<std::string> calls;
    int stopResult { -100 };
    OrderRecord lastOrder {};
    bool CancelOrder(OrderRecord& o, BYTE bSilent) override {
        if (!bSilent) platform::CheckNoLockHeld("the cancel's questions");
        Note("CancelOrder", o);
        return true;
    }
    void SendOrder(OrderRecord& o, AccountRecord&) override { Note("SendOrder", o); }
    int EditStopProfit(OrderRecord& o, BYTE side) override {
        platform::CheckNoLockHeld("the stop dialog");
        Note(side ? "EditStopProfit position" : "EditStopProfit order", o);
        return stopResult;
    }
    void CancelBatch(int16_t group, int32_t batch) override {
        calls.push_back("CancelBatch " + std::to_string(group) + " " + std::to_string(batch));
    }
    void RepriceOrders(int32_t key, OrderRecord& o, int32_t) override {
        platform::CheckNoLockHeld("the price prompt");
        Note("RepriceOrders " + std::to_string(key), o);
    }
    void AddAndSendOrder(const OrderRecord& o, AccountRecord&) override { Note("AddAndSendOrder", o); }
    void ModifyConditionalOrder(int i) override { calls.push_back("ModifyConditionalOrder " + std::to_string(i)); }
    void QuickClose(const CodeItem&, BYTE bSell, const char*, double, int32_t lots, int32_t kind, BYTE, const DWORD*) override {
        calls.push_back("QuickClose " + std::to_string(bSell) + " " + std::to_string(lots) + " " + std::to_string(kind));
    }
    void OpenOrderPanel(const CodeItem&, int nSide, const char*, double, int nLots, BYTE nOffset, BYTE, int, int) override {
        calls.push_back("OpenOrderPanel " + std::to_string(nSide) + " " + std::to_string(nLots) + " " + std::to_string(nOffset));
        if (whenPanelOpens) whenPanelOpens();
    }
    std::function<void()> whenPanelOpens;  // shows the panel's window
    // The order box: confirmed, after what happens while it is open.
    std::function<void()> whileAsking;
    int ConfirmOrder(const OrderRecord&, const AccountRecord*, BYTE, BYTE) override {
        platform::CheckNoLockHeld("the order box");
        if (whileAsking) whileAsking();
        return 1;
    }

private:
    void Note(const std::string& what, const OrderRecord& o) {
        calls.push_back(what);
        lastOrder = o;
    }
};

// The frame: counts the beeps posted to it.
class CFrameSink : public CWnd {
public:
    int beeps { 0 };

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PLAY_BEEP) {
            ++beeps;
            return 0;
        }
        if (message == WM_FRAME_NOTICE) return 0;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A page that answers its questions itself.
class CAnsweringPage : public CTradeListPage {
public:
    using CTradeListPage::CTradeListPage;
    int answer { 0 };
    std::vector<std::string> asked;
    int picks { 0 };
    std::function<void()> whileAsking;
    int AskChoice(const char* caption, const char*, const char* const*, int, int) override {
        platform::CheckNoLockHeld("the choice box");
        asked.push_back(caption);
        if (whileAsking) whileAsking();
        return answer;
    }
    int PickFromList(const char*, const CStringArray&) override {
        platform::CheckNoLockHeld("the pick list");
        ++picks;
        return -1;
    }
};

CTradeListPageBase* MakeAnsweringPage(CTradeBar* pBar, int nKind, CWnd* pParent) {
    auto* p = new CAnsweringPage(pBar, nKind, pParent);
    if (!p->Create(TRADE_LIST_PAGE_ID, pParent)) {
        delete p;
        return nullptr;
    }
    return p;
}

enum { RB, CU };

class TradeListPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        RegisterResources();
        platform::SetFakeClock(1760000000, 1000);
        g_TradeIniPath = (m_dir / "LrTrade.ini").c_str();
        g_Trade2Dir = (m_dir.path().string() + "/LrTrade2/").c_str();
        g_TradeDir = (m_dir.path().string() + "/LrTrade/").c_str();
        g_LogPath = (m_dir / "log.txt").c_str();
        WritePrivateProfileString("TradeBroke", "模拟期货CTP", "80 9999", g_TradeIniPath);
        FuturesTableBuilder f;
        f.AddFutures('0', "rb0605", "螺纹2605", "rb2605", 1);
        f.AddFutures('1', "m 0605", "豆粕2605", "m2605", 1);
        f.Install();
        g_FuturesQuotes[RB].word[QUOTE_LAST_PRICE] = 3500;
        g_FuturesQuotes[RB].word[QUOTE_BID_PRICE] = 3499;
        g_FuturesQuotes[RB].word[QUOTE_ASK_PRICE] = 3501;
        g_pfnNewTradeListPage = MakeAnsweringPage;
        m_pDialogs = g_pTradeBarDialogs;
        g_pTradeBarDialogs = nullptr;  // no login box at the bar's start
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "frame", WS_POPUP, 0, 0, 900, 600, nullptr, nullptr));
        m_host = std::make_unique<SinkHost>(m_frame.GetSafeHwnd());
        m_frame.ShowWindow(SW_SHOWNA);
        AddAccount("80001234", 7, 1);
    }
    void TearDown() override {
        if (m_bar.GetSafeHwnd()) m_bar.DestroyWindow();
        m_host.reset();
        m_frame.DestroyWindow();
        platform::UseRealClock();
        g_pfnNewTradeListPage = nullptr;
        g_pTradeBarDialogs = m_pDialogs;
        for (TradeListLayout& l : g_TradeListLayouts) l = TradeListLayout {};
        std::memset(g_TradeBaseOptions, 0, sizeof g_TradeBaseOptions);
        g_TradeTab = -1;
        g_TradeBarReady = 0;
        g_OrderFilter = 0;
        g_CurrentAccount = 0;
        FreeInstrumentTables();
    }
    int AddAccount(const char* id, int16_t key, int16_t group) {
        const int i = m_bar.AddAccount();
        AccountRecord& a = m_bar.m_arAccounts[i];
        std::strcpy(a.accountId, id);
        a.accountKey = key;
        a.groupNumber = group;
        return i;
    }
    template <class Record>
    void Own(Record& r, int contract, int account = 0) {
        r.code = CodeItem {g_FuturesTable[contract].key, (int16_t)contract, CODE_EXACT};
        r.market = (char)g_FuturesTable[contract].key.market;
        std::memcpy(r.instrumentId, g_FuturesContracts[contract].instrumentId, 30);
        r.accountSlot = (uint16_t)account;
        r.accountKey = m_bar.m_arAccounts[account].accountKey;
    }
    OrderRecord& AddOrder(int32_t no, char status, int contract = RB) {
        OrderRecord& o = *m_bar.AppendOrder();
        Own(o, contract);
        o.orderNo = no;
        o.status = status;
        o.lots = 2;
        return o;
    }
    PositionRecord& AddPosition(int32_t longLots, int32_t shortLots, int contract = RB) {
        PositionRecord& p = *m_bar.AppendPosition();
        Own(p, contract);
        p.longLots = longLots;
        p.shortLots = shortLots;
        return p;
    }
    void CreateBar() {
        ASSERT_TRUE(m_bar.Create(&m_frame, TRADE_BAR_ID, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM, TRADE_BAR_ID, 1));
        m_bar.MoveWindow(0, 0, 900, 250);
        ASSERT_NE(m_bar.m_pDlgList, nullptr);
    }
    CAnsweringPage& Page() { return *static_cast<CAnsweringPage*>(m_bar.m_pDlgList); }
    CGridCtrl& Grid() { return Page().m_Grid; }
    std::string Text(int row, int col) {
        char text[64] = {};
        Grid().GetItemText(row, col, text, 50);
        return text;
    }
    void Pump(int ms = 50) { platform::PumpUntil([] { return false; }, ms); }
    // The middle of a data cell in the grid's client area.
    POINT CellPoint(int row, int col = 0) {
        CRect r;
        Grid().GetCellRect(row, col, &r);
        return POINT { r.left + r.Width() / 2, r.top + r.Height() / 2 };
    }
    // The two clicks of a double-click, as the window system delivers them.
    void DoubleClick(int row, int col = 0) {
        const POINT at = CellPoint(row, col);
        const HWND h = Grid().GetSafeHwnd();
        for (UINT m : { WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP }) platform::SimulateMouse(h, m, at);
    }

    TempDir m_dir;
    ITradeBarDialogs* m_pDialogs { nullptr };
    CFrameSink m_frame;
    std::unique_ptr<SinkHost> m_host;
    CWatchedBar m_bar;
};

TEST_F(TradeListPageTest, TheBarsTabsShowTheirListsWithHeaders) {
    CreateBar();
    EXPECT_EQ(Page().GetKind(), 0);
    EXPECT_EQ(Grid().m_nCols, 18);
    ASSERT_EQ(Grid().m_nRows, 2);  // the header and one account
    EXPECT_EQ(Text(0, 0), "帐号");
    EXPECT_EQ(Text(1, 0), "80001234");
    EXPECT_EQ(Text(1, 17), "模拟期货CTP");
    ASSERT_NE(m_bar.m_pDlgOrderList, nullptr);
    EXPECT_EQ(m_bar.m_pDlgOrderList->GetKind(), 2);
    // The order page, hidden until its tab, fills the list area when the tab shows it.
    m_bar.SelectTab(2);
    CRect orders, area;
    m_bar.m_pDlgOrderList->GetWindowRect(&orders);
    m_bar.m_pDlgList->GetWindowRect(&area);
    EXPECT_TRUE(m_bar.m_pDlgOrderList->IsWindowVisible());
    EXPECT_EQ(orders, area);
    m_bar.SelectTab(4);  // shown as the positions
    EXPECT_EQ(Page().GetKind(), 1);
    EXPECT_EQ(Grid().m_nCols, 22);
    m_bar.SelectTab(3);
    EXPECT_EQ(Grid().m_nCols, 12);
    EXPECT_EQ(Grid().m_nRows, 1);  // no fills: the header only
    EXPECT_EQ(Text(0, 0), "成交号");
}

// The contract column of every list holding contracts shows an option's id whole.
class TradeListContractColumnTest : public TradeListPageTest, public ::testing::WithParamInterface<int> {};

TEST_P(TradeListContractColumnTest, AnOptionIdFitsItsColumn) {
    CreateBar();
    Page().SetKind(GetParam());
    int col = -1;
    for (int c = 0; c < Grid().m_nCols && col < 0; ++c)
        if (Text(0, c) == "合约") col = c;
    ASSERT_GE(col, 0);
    CClientDC dc(&Grid());
    CFont* pOld = dc.SelectObject(Grid().GetGridFont());
    int widest = 0;
    for (const char* id : { "m2701-C-2800", "cu2701C71000", "IO2612-C-4000", "SR701C5400" })
        widest = std::max(widest, (int)dc.GetTextExtent(id).cx);
    dc.SelectObject(pOld);
    EXPECT_GE(Grid().GetColumnWidth(col), widest + 4);  // and the cell's margins
}
INSTANTIATE_TEST_SUITE_P(Kinds, TradeListContractColumnTest, ::testing::Values(1, 2, 3, 5, 6));

TEST_F(TradeListPageTest, TheLastAccountLoggedOutLeavesNoFundsRow) {
    CreateBar();
    ASSERT_EQ(Grid().m_nRows, 2);
    m_bar.RemoveAccount(0);
    Page().FillRows(1);
    EXPECT_EQ(Grid().m_nRows, 1);  // the header alone
    EXPECT_EQ(Text(0, 0), "帐号");
}

TEST_F(TradeListPageTest, PositionRowsComeNewestFirstWithTheirSideKeys) {
    AddPosition(3, 2);         // index 0: both sides
    AddPosition(0, 0);         // index 1: no row
    AddPosition(1, 0, CU);     // index 2: a contract the table does not hold
    m_bar.m_arPositions[2].code.index = 99;
    AddPosition(0, 4);         // index 3
    CreateBar();
    Page().SetKind(1);
    ASSERT_EQ(Grid().m_nRows, 4);
    EXPECT_EQ(Grid().GetRowKey(1), 7u);  // 2 x 3 + 1
    EXPECT_EQ(Grid().GetRowKey(2), 0u);
    EXPECT_EQ(Grid().GetRowKey(3), 1u);
    EXPECT_EQ(Text(2, 1), "1买");
    EXPECT_EQ(Text(3, 1), "2　卖");
    EXPECT_EQ(Text(2, 9), "3500");  // the last price of the quote
    // A removed record takes its rows with it; the rest are rewritten in place.
    m_bar.m_arPositions.SetSize(1);
    Page().FillRows(1);
    EXPECT_EQ(Grid().m_nRows, 3);
}

TEST_F(TradeListPageTest, TheOrderFilterShowsCancellableOrFinishedOrders) {
    AddOrder(1, 'a');
    AddOrder(2, 'c');
    AddOrder(3, 'd');
    OrderRecord& finished = AddOrder(4, 'c');
    finished.cancelMark = 'h';
    CreateBar();
    Page().SetKind(2);
    EXPECT_EQ(Grid().m_nRows, 5);
    EXPECT_EQ(finished.cancelMark, 0);  // lost at the first fill
    g_OrderFilter = 1;
    Page().FillRows(0);
    ASSERT_EQ(Grid().m_nRows, 2);
    EXPECT_EQ(Text(1, 0), "1");
    g_OrderFilter = 2;
    Page().FillRows(0);
    EXPECT_EQ(Grid().m_nRows, 4);
    EXPECT_EQ(Text(1, 0), "4");
}

TEST_F(TradeListPageTest, AMovedAndWidenedColumnKeepsItsPlaceAcrossPages) {
    CreateBar();
    Page().SetKind(3);
    // Move column 0 to the end and widen the contract column, as a drag would.
    CUIntArray& order = const_cast<CUIntArray&>(Grid().GetColumnOrder());
    const UINT first = order[0];
    for (int i = 0; i < 11; ++i) order[i] = order[i + 1];
    order[11] = first;
    Grid().SetColumnWidth(0, 123, FALSE);  // display 0 is storage 1 now
    Page().SetKind(0);                     // the trades' layout goes into its slot
    TradeListLayout& slot = g_TradeListLayouts[3];
    ASSERT_EQ(slot.columns.GetSize(), 12);
    EXPECT_EQ(slot.columns[0], 1u);
    EXPECT_EQ(slot.columns[11], 0u);
    EXPECT_EQ(slot.widths[1], 123u);
    EXPECT_TRUE(slot.changed);
    // A new page of that kind (a restart reads the same slot) shows the saved layout.
    Page().SetKind(3);
    EXPECT_EQ(Grid().StorageColumn(0), 1);
    EXPECT_EQ(Grid().GetColumnWidth(0), 123);
}

TEST_F(TradeListPageTest, ASavedSlotOfAnotherColumnCountIsDiscarded) {
    for (UINT c : {1u, 0u, 2u}) g_TradeListLayouts[3].columns.Add(c);
    for (UINT w : {70u, 80u, 90u}) g_TradeListLayouts[3].widths.Add(w);
    CreateBar();
    Page().SetKind(3);
    EXPECT_EQ(Grid().StorageColumn(0), 0);
    EXPECT_EQ(Grid().GetColumnWidth(0), 60);  // the table's width
    EXPECT_EQ(g_TradeListLayouts[3].columns.GetSize(), 0);
}

TEST_F(TradeListPageTest, ThePerformanceOptionThrottlesRefillsAndTheTimerCatchesUp) {
    CreateBar();
    Page().SetKind(2);
    g_TradeBaseOptions[TRADE_OPTION_PERFORMANCE] = 1;
    platform::AdvanceFakeClock(1000);
    AddOrder(1, 'a');
    Page().FillRows(0);  // the first after a quiet time runs
    EXPECT_EQ(Grid().m_nRows, 2);
    // A burst: one refill per 200 ms.
    int refills = 0;
    for (int i = 0; i < 20; ++i) {
        platform::AdvanceFakeClock(20);
        AddOrder(10 + i, 'a');
        const int before = Grid().m_nRows;
        Page().FillRows(0);
        refills += Grid().m_nRows != before;
        Page().OnRefreshTimer();  // not quiet yet: nothing
    }
    EXPECT_EQ(refills, 2);  // at 200 and 400 ms
    EXPECT_EQ(Grid().m_nRows, 22);
    // A forced fill always runs.
    AddOrder(99, 'a');
    Page().FillRows(1);
    EXPECT_EQ(Grid().m_nRows, 23);
    // A skipped change shows after a quiet spell; without changes the timer refills nothing.
    AddOrder(100, 'a');
    Page().FillRows(0);
    EXPECT_EQ(Grid().m_nRows, 23);
    platform::AdvanceFakeClock(150);
    Page().OnRefreshTimer();
    EXPECT_EQ(Grid().m_nRows, 23);
    platform::AdvanceFakeClock(100);
    Page().OnRefreshTimer();
    EXPECT_EQ(Grid().m_nRows, 24);
    AddOrder(101, 'a');  // not reported: the timer alone does not show it
    platform::AdvanceFakeClock(500);
    Page().OnRefreshTimer();
    EXPECT_EQ(Grid().m_nRows, 24);
}

// ---- Actions ----------------------------------------------------------------------------------

TEST_F(TradeListPageTest, ACancelActsOnlyOnTheOrderTheRowShows) {
    AddOrder(11, 'a');
    CreateBar();
    Page().SetKind(2);
    m_bar.m_arOrders[0].orderNo = 12;  // the table changed since the fill
    Page().ActOnOrder(0, -1, 1);
    EXPECT_TRUE(m_bar.calls.empty());
    Page().FillRows(1);
    Page().ActOnOrder(0, -1, 1);
    ASSERT_EQ(m_bar.calls.size(), 1u);
    EXPECT_EQ(m_bar.calls[0], "CancelOrder");
    EXPECT_EQ(m_bar.lastOrder.orderNo, 12);
}

// A double-click acts on the record its first click came down on, in a list that stood still
// since a moment before: a row that moved up under the pointer takes no order from it.
TEST_F(TradeListPageTest, ADoubleClickOnAShrinkingListClosesOnlyWhatItCameDownOn) {
    AddPosition(5, 0, CU);  // shown second
    AddPosition(3, 0, RB);  // shown first
    CreateBar();
    Page().SetKind(LIST_POSITIONS);
    g_TradeBaseOptions[22] = 1;  // quick close
    platform::AdvanceFakeClock(1000);
    DoubleClick(1);
    EXPECT_EQ(m_bar.calls, std::vector<std::string> { "QuickClose 1 3 1" });
    // The close filled: rb's row leaves and m's moves up under the pointer.
    m_bar.m_arPositions.RemoveAt(1);
    Page().FillRows(1);
    ASSERT_EQ(Text(1, 0), "m2605");
    platform::AdvanceFakeClock(600);  // a quick second double-click
    DoubleClick(1);
    EXPECT_EQ(m_bar.calls.size(), 1u);
    EXPECT_STREQ(g_FrameNoticeText, kListMovedText);
    // The list moved between the two clicks of one double-click.
    platform::AdvanceFakeClock(1000);
    const HWND h = Grid().GetSafeHwnd();
    platform::SimulateMouse(h, WM_LBUTTONDOWN, CellPoint(1));
    platform::SimulateMouse(h, WM_LBUTTONUP, CellPoint(1));
    AddPosition(2, 0, RB);
    Page().FillRows(1);
    platform::SimulateMouse(h, WM_LBUTTONDBLCLK, CellPoint(1));
    platform::SimulateMouse(h, WM_LBUTTONUP, CellPoint(1));
    EXPECT_EQ(m_bar.calls.size(), 1u);
    // Once the list stood still, the row under the pointer is what the user sees and chooses.
    platform::AdvanceFakeClock(1000);
    g_FrameNoticeText[0] = 0;
    DoubleClick(2);
    EXPECT_EQ(m_bar.calls, (std::vector<std::string> { "QuickClose 1 3 1", "QuickClose 1 5 1" }));
    EXPECT_STREQ(g_FrameNoticeText, "");
}

// Enter and the row menu act on the record chosen at the selection: a refill that put another
// record on the selected row takes no action from them until the user chooses again.
TEST_F(TradeListPageTest, EnterAndTheMenuActOnlyOnTheChosenRecord) {
    AddOrder(11, ORDER_QUEUED).createTime = 100;
    AddOrder(12, ORDER_QUEUED).createTime = 101;
    CreateBar();
    Page().SetKind(LIST_ORDERS);
    const HWND h = Grid().GetSafeHwnd();
    platform::SimulateClick(h, CellPoint(1));
    ASSERT_EQ(Text(1, 0), "12");
    AddOrder(13, ORDER_QUEUED).createTime = 102;  // the newest comes first: 12 moves down
    Page().FillRows(1);
    ASSERT_EQ(Text(1, 0), "13");
    ASSERT_EQ(Page().SelectedDataRow(), 0);
    Page().ActOnSelectedRow();
    Page().SendMessage(WM_COMMAND, 35364, 0);  // "单笔撤单"
    EXPECT_TRUE(m_bar.calls.empty());
    EXPECT_STREQ(g_FrameNoticeText, kListMovedText);
    platform::SimulateClick(h, CellPoint(1));
    Page().ActOnSelectedRow();
    ASSERT_EQ(m_bar.calls, std::vector<std::string> { "CancelOrder" });
    EXPECT_EQ(m_bar.lastOrder.orderNo, 13);
}

// The held order cancelled through its box is the one its row showed, even when an order before
// it left the list while the box was open (a refused insert); the other stays held. Held orders
// have no number yet: two sent in one second (two one-click keys) differ only in their price.
struct HeldCancelCase {
    const char* name;
    int32_t otherTime;
    double otherPrice;
};
class HeldOrderCancelTest : public TradeListPageTest, public ::testing::WithParamInterface<HeldCancelCase> {};

TEST_P(HeldOrderCancelTest, AHeldOrderCancelledThroughItsBoxIsTheOneChosen) {
    AddOrder(0, ORDER_SENT).orderRef = 77;
    OrderRecord& chosen = AddOrder(0, ORDER_WAIT_OPEN);
    chosen.createTime = 100;
    chosen.price = 3500;
    OrderRecord& other = AddOrder(0, ORDER_WAIT_OPEN);
    other.createTime = GetParam().otherTime;
    other.price = GetParam().otherPrice;
    CreateBar();
    Page().SetKind(LIST_ORDERS);
    ASSERT_EQ(Grid().GetRowKey(2), 1u);  // the held order at 3500
    g_TradeBaseOptions[2] = 1;            // "撤单需确认"
    m_bar.whileAsking = [&] {
        const OrderRecord refused = m_bar.m_arOrders[0];
        m_bar.OnOrderInsertRefused(refused);
    };
    Page().ActOnOrder(1, -1, 1);
    ASSERT_EQ(m_bar.m_arOrders.GetSize(), 2);
    EXPECT_EQ(m_bar.m_arOrders[0].status, ORDER_CANCELLED_UNREPORTED);
    EXPECT_EQ(m_bar.m_arOrders[0].price, 3500);
    EXPECT_EQ(m_bar.m_arOrders[1].status, ORDER_WAIT_OPEN);
    EXPECT_EQ(m_bar.m_arOrders[1].createTime, GetParam().otherTime);
    EXPECT_EQ(m_bar.m_arOrders[1].price, GetParam().otherPrice);
}

INSTANTIATE_TEST_SUITE_P(Held, HeldOrderCancelTest,
                         ::testing::Values(HeldCancelCase {"ASecondLater", 101, 3500}, HeldCancelCase {"SameSecondOtherPrice", 100, 3490}),
                         [](const ::testing::TestParamInfo<HeldCancelCase>& info) { return std::string(info.param.name); });

// A conditional or arbitrage record answered in its box changes only when it is still the
// record its row showed: a book loaded again meanwhile keeps its own records as they are.
TEST_F(TradeListPageTest, ABoxAnsweredAfterTheBookChangedLeavesItsRecordsAlone) {
    ConditionalOrderRecord& r = *m_bar.AppendConditional();
    Own(r.order, RB);
    r.createTime = 100;
    ArbitrageOrderRecord& x = *m_bar.AppendArbitrage();
    x.accountKey = m_bar.m_arAccounts[0].accountKey;
    x.createTime = 100;
    CreateBar();
    Page().answer = 1;  // "撤单"
    Page().whileAsking = [&] {
        m_bar.m_arConditional[0].createTime += 100;
        m_bar.m_arArbitrage[0].createTime += 100;
    };
    Page().SetKind(LIST_CONDITIONAL);
    Page().ActOnConditionalOrder(0, 0);
    EXPECT_EQ(m_bar.m_arConditional[0].stage, 0);
    EXPECT_STREQ(g_FrameNoticeText, kListMovedText);
    g_FrameNoticeText[0] = 0;
    Page().SetKind(LIST_ARBITRAGE);
    ASSERT_EQ(Grid().m_nRows, 2);
    Page().ActOnArbitrageOrder(0, 0);
    EXPECT_EQ(m_bar.m_arArbitrage[0].stage, 0);
    EXPECT_STREQ(g_FrameNoticeText, kListMovedText);
    EXPECT_EQ(Page().asked, (std::vector<std::string> { "Lirano触发单", "Lirano套利" }));
}

TEST_F(TradeListPageTest, AnOrderHeldForTheOpenIsCancelledInTheBookWithABeep) {
    AddOrder(11, 'j');
    CreateBar();
    Page().SetKind(2);
    Page().ActOnOrder(0, -1, 1);
    EXPECT_TRUE(m_bar.calls.empty());
    EXPECT_EQ(m_bar.m_arOrders[0].status, 'k');
    EXPECT_EQ(Text(1, 2), "1撤待报单");
    Pump();
    EXPECT_EQ(m_frame.beeps, 1);
}

TEST_F(TradeListPageTest, OrderColumnsPickTheirActions) {
    OrderRecord& o = AddOrder(11, 'c');
    o.lotsFilled = o.lots;
    o.batchNo = 5;
    CreateBar();
    Page().SetKind(2);
    Page().ActOnOrder(0, 9, 0);  // the batch column
    Page().ActOnOrder(0, 12, 0); // a stop column of a filled opening order
    Page().ActOnOrder(0, -1, 2);
    m_bar.m_arOrders[0].batchNo = 0;
    Page().FillRows(1);
    Page().ActOnOrder(0, 9, 0);
    const std::vector<std::string> expected {"RepriceOrders 5", "EditStopProfit order", "RepriceOrders 0",
                                             "RepriceOrders " + std::to_string(REPRICE_NUMBER_BATCH)};
    EXPECT_EQ(m_bar.calls, expected);
}

TEST_F(TradeListPageTest, EnterOnAPositionOpensItsStopsAndTheLinkIsKept) {
    AddPosition(0, 3);
    CreateBar();
    CBookFilesProbe files(m_bar);
    Page().SetKind(1);
    Grid().SetFocusCell(1, 0);
    Grid().SelectRows(1, FALSE, TRUE);
    m_bar.stopResult = 4;
    Page().ActOnSelectedRow();
    ASSERT_EQ(m_bar.calls.size(), 1u);
    EXPECT_EQ(m_bar.calls[0], "EditStopProfit position");
    EXPECT_TRUE(m_bar.lastOrder.flags & ORDER_SELL);
    EXPECT_EQ(m_bar.lastOrder.createTime, 3);  // the whole side
    EXPECT_EQ(m_bar.m_arPositions[0].shortStop, 5);
    EXPECT_TRUE(files.ChangesReachTheFiles());
    m_bar.stopResult = -200;
    Page().ActOnPosition(0, 19);
    EXPECT_EQ(m_bar.m_arPositions[0].shortStop, 0);
    EXPECT_TRUE(files.ChangesReachTheFiles());
}

TEST_F(TradeListPageTest, OtherPositionColumnsCloseTheSideAtTheOpposingPrice) {
    PositionRecord& p = AddPosition(4, 0);
    p.longTodayLots = 1;
    CreateBar();
    Page().SetKind(1);
    Page().ActOnPosition(0, 6);   // floating profit with one account: a close
    Page().ActOnPosition(0, 12);  // in-the-money of a futures contract: nothing
    g_TradeBaseOptions[22] = 1;
    Page().ActOnPosition(0, 0);
    const std::vector<std::string> expected {"OpenOrderPanel 1 1 2", "QuickClose 1 1 2"};  // SHFE: today's lot
    EXPECT_EQ(m_bar.calls, expected);
}

// The bar's "平仓" on the positions closes the row the trader selected, whatever Enter does there
// (the stop setting); the close goes through the order panel or, with quick close, its own
// confirmation.
TEST_F(TradeListPageTest, TheBarsCloseButtonClosesTheSelectedPosition) {
    const struct {
        const char* name;
        int row;          // grid row: 1 the buy side, 2 the sell side
        BYTE quickClose;  // "启用对价快速平仓"
        const char* call;
    } cases[] = {
        { "BuySideThroughThePanel", 1, 0, "OpenOrderPanel 1 1 2" },
        { "SellSideThroughThePanel", 2, 0, "OpenOrderPanel 0 3 1" },
        { "SellSideQuickClose", 2, 1, "QuickClose 0 3 1" },
    };
    PositionRecord& p = AddPosition(4, 3);
    p.longTodayLots = 1;
    CreateBar();
    Pump();  // the bar's start runs its first command once, on the accounts' tab
    m_bar.SelectTab(1);
    ASSERT_EQ(Grid().m_nRows, 3);
    CString caption;
    m_bar.GetDlgItemText(1390, caption);
    ASSERT_EQ(std::string(caption.c_str()), "平仓");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_TradeBaseOptions[22] = c.quickClose;
        platform::AdvanceFakeClock(1000);
        platform::SimulateClick(Grid().GetSafeHwnd(), CellPoint(c.row));
        m_bar.calls.clear();
        platform::SimulateClick(m_bar.GetDlgItem(1390)->GetSafeHwnd(), POINT { 5, 5 });
        Pump();
        EXPECT_EQ(m_bar.calls, std::vector<std::string> { c.call });
    }
    // Nothing selected: nothing closed.
    Grid().ResetSelectedRange();
    m_bar.calls.clear();
    m_bar.OnBarCommand(1390);
    EXPECT_TRUE(m_bar.calls.empty());
}

// A double-click that opens the order panel leaves the panel the keyboard; the list has it back
// once the panel closes.
TEST_F(TradeListPageTest, APanelARowOpensKeepsTheKeyboardAndTheListHasItBackAfter) {
    AddPosition(4, 0);
    CreateBar();
    Page().SetKind(1);
    platform::AdvanceFakeClock(1000);
    Grid().SetFocus();
    ASSERT_EQ(::GetFocus(), Grid().GetSafeHwnd());
    CWnd panel;
    m_bar.whenPanelOpens = [&] {
        panel.CreateEx(0, nullptr, "Lirano下单", WS_POPUP | WS_CAPTION | WS_VISIBLE, CRect(50, 50, 300, 250), &m_frame, 0);
    };
    DoubleClick(1);
    ASSERT_EQ(m_bar.calls.size(), 1u);
    ASSERT_TRUE(::IsWindow(panel.GetSafeHwnd()));
    EXPECT_EQ(::GetActiveWindow(), panel.GetSafeHwnd());
    panel.DestroyWindow();
    EXPECT_EQ(::GetFocus(), Grid().GetSafeHwnd());
}

// A quick close closes what is closable: lots a pending close holds are not closed again, so a
// second double-click while the first close is pending sends nothing.
TEST_F(TradeListPageTest, AQuickCloseTakesOnlyTheClosableLots) {
    const struct {
        const char* name;
        bool ctp;
        int32_t lots, today, frozen, frozenToday;
        int32_t pending;  // a pending sell close of these lots
        char status;
        BYTE fundState;
        const char* call;  // nullptr: nothing sent, the message line says why
    } cases[] = {
        { "NothingPendingClosesToday", true, 4, 1, 0, 0, 0, 0, 0, "QuickClose 1 1 2" },
        { "CtpTodayFrozenClosesTheOlderLots", true, 4, 1, 1, 1, 0, 0, 0, "QuickClose 1 3 1" },
        { "CtpSentButNotYetReturned", true, 4, 0, 0, 0, 4, ORDER_SENT, 0, nullptr },
        { "CtpFrozenByItsReturnCountsOnce", true, 6, 0, 4, 0, 4, ORDER_QUEUED, 1, "QuickClose 1 2 1" },
        { "CtpHeldForTheOpen", true, 4, 0, 0, 0, 4, ORDER_WAIT_OPEN, 0, nullptr },
        { "GatewayPendingClose", false, 4, 0, 0, 0, 3, ORDER_SENT, 0, "QuickClose 1 1 1" },
        { "GatewayAllPending", false, 4, 0, 0, 0, 4, ORDER_PART_FILLED, 0, nullptr },
    };
    CreateBar();
    Page().SetKind(1);
    g_TradeBaseOptions[22] = 1;  // quick close at the opposing price
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_bar.m_arAccounts[0].pCtpSession.reset(c.ctp ? new CCtpSession : nullptr);
        m_bar.m_arPositions.RemoveAll();
        m_bar.m_arOrders.RemoveAll();
        PositionRecord& p = AddPosition(c.lots, 0);
        p.longTodayLots = c.today;
        p.longFrozen = c.frozen;
        p.longFrozenToday = c.frozenToday;
        if (c.pending) {
            OrderRecord& o = AddOrder(7, c.status);
            o.flags = ORDER_SELL | ORDER_CLOSE;
            o.lots = o.lotsRemaining = c.pending;
            o.fundState = c.fundState;
        }
        Page().FillRows(1);
        m_bar.calls.clear();
        g_FrameNoticeText[0] = 0;
        Page().ActOnPosition(0, 0);
        EXPECT_EQ(m_bar.calls, c.call ? std::vector<std::string> { c.call } : std::vector<std::string> {});
        EXPECT_STREQ(g_FrameNoticeText, c.call ? "" : "忽略快速平仓: 没有可平的手数!");
    }
    m_bar.m_arAccounts[0].pCtpSession.reset();
}

// A held Enter sends a parked order once per press, not once per auto-repeat.
TEST_F(TradeListPageTest, AHeldEnterSendsAParkedOrderOncePerPress) {
    m_bar.m_arAccounts[0].pCtpSession.reset(new CCtpSession);
    Own(*m_bar.AppendParked(), RB);
    CreateBar();
    Page().SetKind(LIST_PARKED);
    ASSERT_EQ(Grid().m_nRows, 2);
    Grid().SetFocusCell(1, 0);
    Grid().SelectRows(1, FALSE, TRUE);
    MSG msg {};
    msg.hwnd = Grid().GetSafeHwnd();
    msg.wParam = VK_RETURN;
    const LPARAM kRepeat = (LPARAM)KF_REPEAT << 16;
    for (const auto& [message, lParam] : { std::pair { WM_KEYDOWN, (LPARAM)0 }, std::pair { WM_KEYDOWN, kRepeat },
                                           std::pair { WM_KEYDOWN, kRepeat }, std::pair { WM_KEYUP, kRepeat } }) {
        msg.message = message;
        msg.lParam = lParam;
        EXPECT_TRUE(Page().PreTranslateMessage(&msg));
    }
    EXPECT_EQ(m_bar.calls, std::vector<std::string> { "SendOrder" });
    m_bar.m_arAccounts[0].pCtpSession.reset();
}

TEST_F(TradeListPageTest, ADeletedParkedOrderLeavesTheDaysFile) {
    Own(*m_bar.AppendParked(), RB);
    OrderRecord& second = *m_bar.AppendParked();
    Own(second, RB);
    second.lots = 7;
    CreateBar();
    CBookFilesProbe files(m_bar);
    Page().SetKind(LIST_PARKED);
    ASSERT_EQ(Grid().m_nRows, 3);
    Page().ActOnParkedOrder(0, 1);
    ASSERT_EQ(m_bar.m_arParked.GetSize(), 1);
    EXPECT_TRUE(files.ChangesReachTheFiles());
}

TEST_F(TradeListPageTest, AConditionalOrderCanBeRestoredOnlyWhenCancelled) {
    ConditionalOrderRecord& r = *m_bar.AppendConditional();
    Own(r.order, RB);
    r.stage = STAGE_CANCELLED | 3;
    CreateBar();
    Page().SetKind(5);
    Page().answer = 1;
    Page().ActOnConditionalOrder(0, 0);
    EXPECT_EQ(m_bar.m_arConditional[0].stage, 3);  // only the cancelled bit goes
    ASSERT_EQ(Page().asked.size(), 1u);
    EXPECT_EQ(Page().asked[0], "Lirano触发单恢复");
    Page().answer = 2;  // modify
    Page().ActOnConditionalOrder(0, 0);
    EXPECT_EQ(m_bar.calls, std::vector<std::string> {"ModifyConditionalOrder 0"});
    m_bar.m_arConditional[0].stage = STAGE_FINISHED | STAGE_CANCELLED | 7;
    Page().answer = 1;
    Page().ActOnConditionalOrder(0, 0);
    EXPECT_EQ(m_bar.m_arConditional[0].stage, STAGE_FINISHED | STAGE_CANCELLED | 7);
    EXPECT_EQ(Page().asked.size(), 2u);
}

TEST_F(TradeListPageTest, AFilterCommandPostsOnlyWhenTheFilterChanges) {
    CreateBar();
    Page().SetKind(2);
    const int seq = m_bar.m_nListSeq;
    Page().OnListCommand(35395);  // the current filter
    EXPECT_EQ(m_bar.m_nListSeq, seq);
    Page().OnListCommand(35396);
    EXPECT_EQ(g_OrderFilter, 1);
    EXPECT_EQ(m_bar.m_nListSeq, seq + 1);
    EXPECT_EQ(m_bar.m_nLatestSeq[2], seq + 1);
    EXPECT_EQ(m_bar.IsDlgButtonChecked(1405), BST_CHECKED);
    EXPECT_EQ(m_bar.IsDlgButtonChecked(1404), BST_UNCHECKED);
}

TEST_F(TradeListPageTest, ARollWithoutOtherContractsAsksNothing) {
    AddPosition(2, 0);
    CreateBar();
    Page().SetKind(1);
    Page().RollPosition(0);
    EXPECT_EQ(Page().picks, 0);
    EXPECT_TRUE(m_bar.calls.empty());
}

TEST_F(TradeListPageTest, KeypadMinusTwiceCancelsAllInKeyboardMode) {
    CreateBar();
    m_bar.m_bSidePanelMode = 1;
    MSG msg {};
    msg.hwnd = Grid().GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_SUBTRACT;
    g_CurTimeT = 1000;
    EXPECT_TRUE(Page().PreTranslateMessage(&msg));
    g_CurTimeT = 1004;
    Page().PreTranslateMessage(&msg);  // too late
    g_CurTimeT = 1006;
    Page().PreTranslateMessage(&msg);
    EXPECT_EQ(m_bar.calls, std::vector<std::string> {"CancelBatch 0 0"});
    m_bar.m_bSidePanelMode = 0;
    // The one-key hot keys go to the bar: keypad 7 is the sixth of "123479".
    g_OnekeyHot = "123479";
    msg.wParam = VK_NUMPAD0 + 7;
    EXPECT_TRUE(Page().PreTranslateMessage(&msg));
}

// A finished order loses its cancel-at-open mark when the list shows it, and the day's file is
// to be written again for it.
TEST_F(TradeListPageTest, AClearedCancelAtOpenMarkMarksTheOrdersChanged) {
    CreateBar();
    AddOrder(5, ORDER_CANCELLED).cancelMark = CANCEL_AT_OPEN;
    m_bar.m_bOrdersDirty = 0;
    Page().SetKind(LIST_ORDERS);
    EXPECT_EQ(m_bar.m_arOrders[0].cancelMark, 0);
    EXPECT_EQ(m_bar.m_bOrdersDirty, 1);
    m_bar.m_bOrdersDirty = 0;
    Page().FillRows(1);  // nothing more to clear
    EXPECT_EQ(m_bar.m_bOrdersDirty, 0);
}

TEST_F(TradeListPageTest, ARollOfAVarietyWithNothingListedOffersNothing) {
    InstallFuturesVarieties({ MakeVariety('1', "m 0") });  // its row lists no contract
    AddPosition(2, 0, CU);
    CreateBar();
    Page().SetKind(1);
    Page().RollPosition(0);
    EXPECT_EQ(Page().picks, 0);
}

// ---- Group summary ------------------------------------------------------------------------------

TEST_F(TradeListPageTest, TheGroupSummaryAddsOneGroupsPositionsInAContract) {
    std::vector<SummaryPosition> copies(3);
    for (SummaryPosition& c : copies) {
        Own(c.position, RB);
        c.taken = 0;
    }
    copies[0].group = 2, copies[0].position.longLots = 3, copies[0].position.longAvgPrice = 3500;
    copies[1].group = 1, copies[1].position.shortLots = 1;
    copies[2].group = 2, copies[2].position.longLots = 1, copies[2].position.longAvgPrice = 3540;
    const std::vector<GroupSummaryRow> rows = BuildGroupSummary(copies);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(std::string(rows[0].text[0]), "1");
    EXPECT_EQ(std::string(rows[0].text[2]), "　卖");
    EXPECT_EQ(std::string(rows[0].text[4]), "1");
    EXPECT_EQ(std::string(rows[1].text[0]), "2");
    EXPECT_EQ(std::string(rows[1].text[3]), "4");
    EXPECT_EQ(std::string(rows[1].text[9]), "3510.00");  // weighted by lots
    PositionRecord none {};
    MergeSummaryPosition(none, PositionRecord {});
    EXPECT_EQ(none.longAvgPrice, 0);  // no lots: no average
}

}  // namespace
