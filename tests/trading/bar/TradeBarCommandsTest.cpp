// The bar's queries within their throttle, the clock's one-key cancel and mark-to-market, the
// splitter, the keyboard mode's keys and the batch commands: cancel, numbering and re-pricing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "market/FrameSettings.h"
#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "platform/dialogs/MessageBox.h"
#include "tests/market/InstrumentFixture.h"
#include "tests/trading/bar/TradeBarFixture.h"
#include "tests/trading/book/BookFilesProbe.h"
#include "trading/bar/TradeBarDialogs.h"
#include "trading/bar/TradeBarLayout.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeOptions.h"
#include "trading/gateway/GatewayLink.h"

namespace {

// A bar that writes down its queries, sends and cancels instead of reaching a session.
class CWatchedBar : public CTradeBar {
public:
    // One account query as the bar asked for it. The time comes from the platform clock the test
    // advances, so a test can bound how long a deferred query was put off.
    struct Query {
        unsigned kind;
        int16_t key;
        time_t at;
    };
    std::vector<Query> queries;
    std::vector<OrderRecord> sent;
    std::vector<OrderRecord> cancelled;
    void QueryAccount(AccountRecord& account, unsigned nKind) override {
        queries.push_back({ nKind, account.accountKey, platform::Now() });
    }
    // The order is marked sent before it is copied, so the caller's record and the copy both show
    // ORDER_SENT, although nothing goes out.
    void SendOrder(OrderRecord& order, AccountRecord&) override {
        order.status = ORDER_SENT;
        sent.push_back(order);
    }
    // Reports success but leaves the order's status alone: an order cancelled here stays live in
    // the book until a test changes it, so a later cancel-all asks for it again.
    bool CancelOrder(OrderRecord& order, BYTE) override {
        cancelled.push_back(order);
        return true;
    }
    // The kinds alone, in the order the queries were made, so that a test compares both their
    // number and their order with one vector.
    std::vector<unsigned> Kinds() const {
        std::vector<unsigned> out;
        for (const Query& q : queries) out.push_back(q.kind);
        return out;
    }
};

// The dialogs answer as the test tells them.
class CAnsweringDialogs : public ITradeBarDialogs {
public:
    bool RunLoginDialog(CTradeBar&, TradeLoginChoice&) override { return false; }
    CWnd* CreateLoginWait(CTradeBar&, const char*, BYTE, int, const char*, const char*) override { return nullptr; }
    // Always confirmed, with first and last as the two numbers; the batch numbering test uses them
    // as its range of order numbers.
    bool AskTwoNumbers(CTradeBar&, const char*, const char*, const char*, int& a, int& b) override {
        a = first;
        b = last;
        return true;
    }
    // The caption and message are kept in the order of the prompts, so the n-th prompt is found at
    // n - 1. The price is filled in whatever the answer is: a cancelled prompt hands back a price
    // too, and the caller has to go by the answer.
    int AskPrice(CTradeBar&, const char* caption, const char*, const char* message, CString& text, bool) override {
        captions.push_back(caption);
        messages.push_back(message);
        text = price.c_str();
        return answer;
    }
    int first { 0 }, last { 0 };
    std::string price;
    int answer { TRADE_PROMPT_OK };
    std::vector<std::string> captions, messages;
};

constexpr int16_t kKey7 = 7, kKey8 = 8;

// Runs the bar on a fake clock with its own timer stopped: a test adds accounts and orders
// straight to the bar's lists, calls Second() for time to pass, and reads from CWatchedBar what
// the bar would have asked or sent. The price and range prompts are answered from m_dialogs, to be
// set before the command that opens them.
class TradeBarCommandsTest : public TradeBarWindowFixture<CWatchedBar> {
protected:
    void SetUp() override {
        TradeBarWindowFixture::SetUp();
        WriteBrokers();
        ASSERT_TRUE(CreateBar());
        Pump();
        g_TradeStatus = 1;
        // From here ticks come from Second() alone. A real timer tick in between would make the
        // counts of queries and cancels depend on how fast the test runs.
        m_bar.KillTimer(TRADE_BAR_TIMER);
        m_pOldDialogs = g_pTradeBarDialogs;
        g_pTradeBarDialogs = &m_dialogs;
        // Well past the queries of the bar's start.
        platform::AdvanceFakeClock(10000);
        m_bar.queries.clear();
    }
    // The options, the dialogs pointer and the trade status are globals that outlive the fixture,
    // so each is put back for the next test. The lists are emptied under the same locks the bar
    // uses, before the base fixture takes the window down.
    void TearDown() override {
        g_pTradeBarDialogs = m_pOldDialogs;
        g_TradeStatus = 0;
        g_WtCjRefreshOff = 0;
        g_KbdOrderFilter = 0;
        g_OneKeyAutoCancelSecs = 9;
        std::memset(g_TradeBaseOptions, 0, sizeof g_TradeBaseOptions);
        {
            CSingleLock lock(&m_bar.m_mtxOrderBook, TRUE);
            m_bar.m_arOrders.RemoveAll();
            m_bar.m_arConditional.RemoveAll();
        }
        {
            CSingleLock lock(&m_bar.m_mtxPositions, TRUE);
            m_bar.m_arPositions.RemoveAll();
        }
        while (m_bar.m_arAccounts.GetSize()) m_bar.RemoveAccount(0);
        TradeBarWindowFixture::TearDown();
    }
    // Returns the index in m_arAccounts, not the key. The id is built from the key, so key 7 gives
    // "acc7", the name the refusal texts are checked for.
    int AddAccount(int16_t key, int16_t group = 0) {
        const int i = m_bar.AddAccount();
        AccountRecord& r = m_bar.m_arAccounts[i];
        std::snprintf(r.accountId, sizeof r.accountId, "acc%d", key);
        r.accountKey = key;
        r.groupNumber = group;
        return i;
    }
    // Appends an order of 2 lots with no fills set, dated now on the fake clock. The reference
    // points into the book's list and outlives the lock; callers finish writing through it before
    // they add the next order.
    OrderRecord& AddOrder(int16_t key, int32_t no, char status, char market = '0') {
        CSingleLock lock(&m_bar.m_mtxOrderBook, TRUE);
        OrderRecord& o = *m_bar.AppendOrder();
        o.accountKey = key;
        o.market = market;
        o.orderNo = no;
        o.status = status;
        o.lots = 2;
        o.orderTime = (int32_t)platform::Now();
        return o;
    }
    // A second of the clock: five ticks.
    void Second() {
        // The clock moves first and the five ticks follow without moving it, so all of them see
        // the same new second. Work that is meant to run once a second must not repeat within
        // them.
        platform::AdvanceFakeClock(1000);
        for (int i = 0; i < 5; ++i) m_bar.OnTimer(TRADE_BAR_TIMER);
    }

    CAnsweringDialogs m_dialogs;
    ITradeBarDialogs* m_pOldDialogs { nullptr };
};

// The tab's query goes out 3 s before t, so the press at t is sent at once. The presses at t + 1
// and t + 2 fall within the throttle and are merged into one query, due by t + 6. The eight
// seconds that follow also show that no second deferred query comes.
TEST_F(TradeBarCommandsTest, RefreshesWithinThreeSecondsGiveOneDeferredQuery) {
    AddAccount(kKey7);
    m_bar.SelectTab(1);  // the tab's own query
    ASSERT_EQ(m_bar.Kinds(), std::vector<unsigned>({ 1 }));
    platform::AdvanceFakeClock(3000);
    const time_t t = platform::Now();
    for (int i = 0; i < 3; ++i) {
        m_bar.OnBarCommand(1391);  // "刷新"
        if (i < 2) platform::AdvanceFakeClock(1000);
    }
    ASSERT_EQ(m_bar.queries.size(), 2u);  // the first press only
    for (int i = 0; i < 8; ++i) Second();
    ASSERT_EQ(m_bar.queries.size(), 3u);
    EXPECT_EQ(m_bar.queries[2].kind, 1u);
    EXPECT_LE(m_bar.queries[2].at, t + 2 + 4);
}

// The tab's query as SelectTab sends it, and what the clock sends after it.
struct TabQueryCase {
    int tab;
    BYTE refreshOff;
    // The kinds asked for inside SelectTab itself, then those the ticks bring in the eight seconds
    // after it.
    std::vector<unsigned> now, later;
};

TEST_F(TradeBarCommandsTest, TabQueriesNowAndLater) {
    AddAccount(kKey7);
    const TabQueryCase cases[] = {
        { 1, 0, { 1 }, {} },
        { 4, 0, { 1 }, { 2 } },  // positions now, orders at the rotation's turn
        { 2, 0, { 2 }, {} },
        { 2, 1, {}, {} },        // the refresh switch off
        { 3, 1, {}, {} },
        { 0, 0, { 0 }, {} },
    };
    for (const TabQueryCase& c : cases) {
        SCOPED_TRACE(c.tab);
        g_WtCjRefreshOff = c.refreshOff;
        // Starts each case with no tab current, so that the second of the two cases in a row for
        // tab 2 does not choose the tab already shown.
        g_TradeTab = -1;
        m_bar.queries.clear();
        m_bar.SelectTab((unsigned)c.tab);
        EXPECT_EQ(m_bar.Kinds(), c.now);
        m_bar.queries.clear();
        // Besides catching the late queries, these seconds carry the clock past the throttle, so a
        // case is not held back by the queries of the one before.
        for (int i = 0; i < 8; ++i) Second();
        EXPECT_EQ(m_bar.Kinds(), c.later);
    }
}

// Both accounts are in the list, but only the one whose broker is known is asked; the index of a
// missing broker must not be followed.
TEST_F(TradeBarCommandsTest, QueriesSkipAccountsOfUnknownBrokers) {
    AddAccount(kKey7);
    m_bar.m_arAccounts[AddAccount(kKey8)].brokerIndex = 5;
    m_bar.QueryList(0, 1, -1);
    ASSERT_EQ(m_bar.queries.size(), 1u);
    EXPECT_EQ(m_bar.queries[0].key, kKey7);
}

// Of the four orders only number 5 is live, numbered and marked one-key. At 9 s its age equals the
// limit and it is left; at 10 s it is over the limit and goes. The watched cancel leaves it
// queued, so a single entry after that second's five ticks also shows that it is not asked for
// again on each tick.
TEST_F(TradeBarCommandsTest, OneKeyOrdersAreCancelledOnceOld) {
    g_TradeBaseOptions[12] = 1;
    g_OneKeyAutoCancelSecs = 9;
    AddOrder(kKey7, 5, ORDER_QUEUED).handlingFlags = 1;
    AddOrder(kKey7, 6, ORDER_ERROR_UNREPORTED).handlingFlags = 1;  // final: left alone
    AddOrder(kKey7, 7, ORDER_QUEUED);                               // not a one-key order
    AddOrder(kKey7, 0, ORDER_SENT).handlingFlags = 1;               // no number yet
    for (int i = 0; i < 9; ++i) Second();
    EXPECT_TRUE(m_bar.cancelled.empty());  // t + 9 is not yet past
    Second();
    ASSERT_EQ(m_bar.cancelled.size(), 1u);
    EXPECT_EQ(m_bar.cancelled[0].orderNo, 5);
}

// The book day may only move from 20260102 to 20260105 once the lists are on disk. While the
// folder cannot be written, both the tick's save and FlushOrderBook leave the dirty mark and the
// old day standing, so the changes are tried again. With a good folder the first save clears the
// mark, and the save after it moves the day.
TEST_F(TradeBarCommandsTest, UnwritableSaveKeepsTheListDirty) {
    // A file where the trade folder should be: nothing can be written below it.
    const std::string blocker = m_dir.path().string() + "/blocked";
    FILE* f = std::fopen(blocker.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    g_TradeDir = (blocker + "/").c_str();
    m_bar.m_nTradingDay = 20260105;
    m_bar.m_nBookDay = 20260102;
    AddOrder(kKey7, 1, ORDER_QUEUED);
    m_bar.m_bOrdersDirty = 1;
    // A last save at 0 makes the timed save due at the next tick.
    m_bar.m_tLastSave = 0;
    Second();
    EXPECT_EQ(m_bar.m_nBookDay, 20260102);
    EXPECT_FALSE(m_bar.FlushOrderBook());
    EXPECT_EQ(m_bar.m_bOrdersDirty, 1);
    EXPECT_EQ(m_bar.m_nBookDay, 20260102);
    g_TradeDir = (m_dir.path().string() + "/LrTrade/").c_str();
    platform::AdvanceFakeClock(61000);
    Second();
    EXPECT_EQ(m_bar.m_bOrdersDirty, 0);
    EXPECT_TRUE(m_bar.FlushOrderBook());
    // The book day moves on at the save that finds every list written.
    platform::AdvanceFakeClock(61000);
    Second();
    EXPECT_EQ(m_bar.m_nBookDay, 20260105);
    EXPECT_TRUE(std::filesystem::exists(m_dir.path() / "LrTrade" / "20260105Wt"));
}

TEST_F(TradeBarCommandsTest, SplitterKeepsTheListWhereItWasReleased) {
    m_bar.SelectTab(4);
    // A 600 px wide client area.
    CRect window, client;
    m_bar.GetWindowRect(&window);
    m_bar.GetClientRect(&client);
    // The window is made wider by its own frame, the difference between window and client width,
    // so that the client area comes out at exactly 600 px.
    m_bar.MoveWindow(0, 0, 600 + window.Width() - client.Width(), 300);
    m_bar.RecalcLayout();
    m_bar.GetClientRect(&client);
    ASSERT_EQ(client.Width(), 600);
    ASSERT_FALSE(m_bar.IsFloating());
    const double ratio = m_bar.m_dListRatio;
    const int left = m_bar.m_nLeftListWidth;
    ASSERT_GT(left, 0);

    // Released 40 px from the left edge: nothing changes.
    const CPoint grip(left + 9 + 6, 100);
    // The splitter is gripped 15 px to the right of the left list's edge. The same offset turns a
    // release at 300 into a width of 285.
    ASSERT_EQ(m_bar.HitTest(grip), 1);
    m_bar.OnLButtonDown(0, grip);
    ASSERT_EQ(m_bar.m_nDragMode, 1);
    m_bar.OnLButtonUp(0, CPoint(40, 100));
    EXPECT_EQ(m_bar.m_nDragMode, 0);
    EXPECT_EQ(m_bar.m_dListRatio, ratio);
    EXPECT_EQ(m_bar.m_nLeftListWidth, left);

    // Released at 300: the left list is 285 px and the splitter is found at 300 again.
    m_bar.OnLButtonDown(0, grip);
    m_bar.OnLButtonUp(0, CPoint(300, 100));
    EXPECT_EQ(m_bar.m_nLeftListWidth, 285);
    // Laying out again works the width out afresh, so this fails if the drag changed only the
    // current width and not what the layout starts from.
    m_bar.RecalcLayout();
    EXPECT_EQ(m_bar.m_nLeftListWidth, 285);
    EXPECT_EQ(m_bar.HitTest(CPoint(300, 100)), 1);
    EXPECT_EQ(m_bar.HitTest(CPoint(300, 1)), 10);  // the docked bar's top edge
    EXPECT_EQ(m_bar.HitTest(CPoint(200, 100)), 0);
}

struct TradeKeyCase {
    UINT key;
    int tab;          // after the key
    BYTE kbdFilter;
    BYTE focusMode;
};

// The cases run in order on one bar, each starting from the state the one before left. '3' and
// numpad 6 both end on tab 2 and differ only in the order filter, 1 against 0. '7' has to leave
// everything as '8' left it.
TEST_F(TradeBarCommandsTest, KeyboardModeKeys) {
    const TradeKeyCase cases[] = {
        { '3', 2, 1, 1 }, { VK_NUMPAD4, 3, 1, 1 }, { '5', 1, 1, 1 }, { VK_NUMPAD6, 2, 0, 1 },
        { '8', 0, 0, 1 }, { '7', 0, 0, 1 },  // no function
        { VK_NUMPAD1, 0, 0, 3 },             // the quick panel for a buy
    };
    m_bar.m_nFocusMode = 1;
    for (const TradeKeyCase& c : cases) {
        SCOPED_TRACE(c.key);
        m_bar.SendMessage(WM_TRADE_KEY, c.key, 0);
        EXPECT_EQ(g_TradeTab, c.tab);
        EXPECT_EQ(g_KbdOrderFilter, c.kbdFilter);
        EXPECT_EQ(m_bar.m_nFocusMode, c.focusMode);
    }
}

// Group 3 takes order 1 through its account, and order 3 as well: its account is gone, so its
// group cannot be known, and it is cancelled rather than left live. Order 2 is in group 1 and
// order 4 is final. Order 5 was only held in the book, so its status changes there and no cancel
// is sent.
TEST_F(TradeBarCommandsTest, CancelAllOfAGroup) {
    AddAccount(kKey7, 3);
    AddAccount(kKey8, 1);
    AddOrder(kKey7, 1, ORDER_QUEUED);
    AddOrder(kKey8, 2, ORDER_QUEUED);
    AddOrder(99, 3, ORDER_PART_FILLED);  // its account has gone
    AddOrder(kKey7, 4, ORDER_FILLED);
    AddOrder(kKey7, 5, ORDER_WAIT_OPEN);  // held in the book
    m_bar.CancelBatch(3, 0);
    std::vector<int32_t> numbers;
    for (const OrderRecord& o : m_bar.cancelled) numbers.push_back(o.orderNo);
    EXPECT_EQ(numbers, std::vector<int32_t>({ 1, 3 }));
    EXPECT_EQ(m_bar.m_arOrders[4].status, ORDER_CANCELLED_UNREPORTED);
    EXPECT_EQ(m_bar.m_bOrdersDirty, 1);

    // "全撤" on tab 2: every account.
    m_bar.cancelled.clear();
    m_bar.SelectTab(2);
    m_bar.OnBarCommand(1390);
    // Orders 1, 2 and 3. The watched cancel left 1 and 3 live, so they are asked for again, while
    // the held order is already cancelled in the book.
    EXPECT_EQ(m_bar.cancelled.size(), 3u);
}

// Every cancel-all and re-price the trader asks for through an account whose front is on an
// earlier trading day than the book's is refused once for the whole batch, aloud: on the message
// line and in one box the frame shows, posted after the walk. It changes nothing of that
// account's orders: none is cancelled or sent, none is marked to send its rest later. The
// other account's orders go as asked.
enum BehindBatchPath { PATH_BAR_BUTTON, PATH_CANCEL_ALL, PATH_CANCEL_BATCH, PATH_CANCEL_GROUP, PATH_REPRICE_BATCH, PATH_REPRICE_ONE,
                       PATH_REPRICE_CANCEL_ONLY };
struct BehindBatchCase {
    const char* name;
    BehindBatchPath path;
    const char* refusal;               // what the box says the batch could not do, with its count
    std::vector<int32_t> cancelled;    // the other account's orders cancelled
};
class BehindBatchTest : public TradeBarCommandsTest, public ::testing::WithParamInterface<BehindBatchCase> {
protected:
    // The box's text travels in the posted message's lParam, NOTICE_BOX_TEXT_OFFSET bytes into the
    // block it points to. Other messages and other kinds of notice are passed over, so the count
    // is that of error boxes alone.
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const CNoticeSink::Posted& p : m_frame.posted)
            if (p.message == WM_FRAME_NOTICE && p.wParam == FRAME_NOTICE_ERROR_BOX)
                texts.emplace_back(reinterpret_cast<const char*>(p.lParam) + NOTICE_BOX_TEXT_OFFSET);
        return texts;
    }
};

// Account acc7 is on 20260610 while the book is on 20260611; acc8 is on the book's day. Each of
// acc7's two orders has 1 of 2 lots filled, so there is a rest that could wrongly be cancelled or
// marked. All three orders share batch 9 and group 3, so the batch and group paths meet both
// accounts.
TEST_P(BehindBatchTest, IsRefusedOnceAloudAndChangesNothing) {
    const BehindBatchCase& c = GetParam();
    AccountRecord& behind = m_bar.m_arAccounts[AddAccount(kKey7, 3)];
    behind.brokerFlags = BROKER_FLAG_CTP;
    behind.tradingDay = 20260610;
    AccountRecord& onTheDay = m_bar.m_arAccounts[AddAccount(kKey8, 3)];
    onTheDay.brokerFlags = BROKER_FLAG_CTP;
    onTheDay.tradingDay = 20260611;
    m_bar.m_nTradingDay = m_bar.m_nBookDay = 20260611;
    for (int32_t no : { 1, 2 }) {
        OrderRecord& o = AddOrder(kKey7, no, ORDER_PART_FILLED);
        o.lotsFilled = 1;
        o.batchNo = 9;
    }
    AddOrder(kKey8, 4, ORDER_QUEUED).batchNo = 9;
    // Whole records are copied to be compared byte by byte afterwards, which catches a changed
    // flag or re-send price as well as a changed status.
    std::vector<OrderRecord> before(m_bar.m_arOrders.GetData(), m_bar.m_arOrders.GetData() + 2);
    m_dialogs.price = "3600";
    // The last two paths make the same call and differ only in this answer: a new price for the
    // order, or its cancel alone.
    m_dialogs.answer = c.path == PATH_REPRICE_CANCEL_ONLY ? TRADE_PROMPT_CANCEL_ORDER : TRADE_PROMPT_OK;
    m_frame.posted.clear();
    switch (c.path) {
    case PATH_BAR_BUTTON:
        m_bar.SelectTab(2);
        m_bar.OnBarCommand(1390);  // "全撤"
        break;
    case PATH_CANCEL_ALL: m_bar.CancelBatch(0, 0); break;
    case PATH_CANCEL_BATCH: m_bar.CancelBatch(0, 9); break;
    case PATH_CANCEL_GROUP: m_bar.CancelBatch(3, 0); break;
    case PATH_REPRICE_BATCH: m_bar.RepriceOrders(9, m_bar.m_arOrders[0], 0); break;
    case PATH_REPRICE_ONE:
    case PATH_REPRICE_CANCEL_ONLY: m_bar.RepriceOrders(0, m_bar.m_arOrders[0], 0); break;
    }
    Pump();
    std::vector<int32_t> numbers;
    for (const OrderRecord& o : m_bar.cancelled) numbers.push_back(o.orderNo);
    EXPECT_EQ(numbers, c.cancelled);
    // Holds for the re-pricing paths too: order 4 is live, so only its cancel goes now and its
    // rest waits for the answer.
    EXPECT_TRUE(m_bar.sent.empty());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(std::memcmp(&m_bar.m_arOrders[i], &before[(size_t)i], sizeof(OrderRecord)), 0) << "order " << i + 1 << " changed";
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("帐户acc7的交易前置仍在交易日20260610, 早于当前交易日20260611, " + std::string(c.refusal)), std::string::npos)
        << boxes[0];
    ASSERT_GE(m_bar.m_nLastMessage, 0);
    const std::string line = m_bar.m_arMessages[m_bar.m_nLastMessage].text.c_str();
    EXPECT_NE(line.find(boxes[0]), std::string::npos) << line;  // after the time it was said
}
INSTANTIATE_TEST_SUITE_P(Paths, BehindBatchTest, ::testing::Values(
    BehindBatchCase{"BarButton", PATH_BAR_BUTTON, "2笔委托不能撤单!", { 4 }},
    BehindBatchCase{"CancelAll", PATH_CANCEL_ALL, "2笔委托不能撤单!", { 4 }},
    BehindBatchCase{"CancelBatch", PATH_CANCEL_BATCH, "2笔委托不能撤单!", { 4 }},
    BehindBatchCase{"CancelGroup", PATH_CANCEL_GROUP, "2笔委托不能撤单!", { 4 }},
    BehindBatchCase{"RepriceBatch", PATH_REPRICE_BATCH, "2笔委托不能改价!", { 4 }},
    BehindBatchCase{"RepriceOne", PATH_REPRICE_ONE, "不能改价!", {}},
    BehindBatchCase{"RepriceCancelOnly", PATH_REPRICE_CANCEL_ONLY, "不能撤单!", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The range includes both ends: 100 and 105 are numbered, 99 and 106 are not. Order numbers are
// unique only within an account and an exchange, so the other account's 102 and the other
// exchange's 103 stay at 0. The second run gives the same orders a new number, two above the
// first.
TEST_F(TradeBarCommandsTest, BatchNumberingTwiceGivesIdsTwoApart) {
    AddAccount(kKey7);
    AddAccount(kKey8);
    for (int32_t no = 99; no <= 106; ++no) AddOrder(kKey7, no, ORDER_QUEUED);
    AddOrder(kKey8, 102, ORDER_QUEUED);       // another account's number
    AddOrder(kKey7, 103, ORDER_QUEUED, '1');  // another exchange's
    m_dialogs.first = 100;
    m_dialogs.last = 105;
    // A copy taken before any numbering, so both calls are given the same chosen order, still with
    // batch 0, whatever the first call writes into the book.
    OrderRecord chosen = m_bar.m_arOrders[1];
    m_bar.RepriceOrders(REPRICE_NUMBER_BATCH, chosen, 0);
    const int32_t first = m_bar.m_arOrders[1].batchNo;
    EXPECT_NE(first, 0);
    for (int i = 0; i < m_bar.m_arOrders.GetSize(); ++i) {
        const OrderRecord& o = m_bar.m_arOrders[i];
        const bool inside = o.orderNo >= 100 && o.orderNo <= 105 && o.accountKey == kKey7 && o.market == '0';
        EXPECT_EQ(o.batchNo, inside ? first : 0) << i;
    }
    m_bar.RepriceOrders(REPRICE_NUMBER_BATCH, chosen, 0);
    EXPECT_EQ(m_bar.m_arOrders[1].batchNo, first + 2);
}

// Re-pricing: which orders get a new order at the price and which are cancelled to be re-sent.
struct RepriceCase {
    const char* name;
    int chosen;        // index of the chosen order
    bool batch;
    int answer;
    size_t sent;       // new orders
    std::vector<int32_t> cancelled;
    bool repriceFlag;  // the cancelled orders re-send their rest
};

// An error order has nothing live to cancel, so it is sent anew at once with its 2 lots. The live
// order is cancelled first, and its rest follows from the mark and price left on it. A batch
// started from the live order does not send the error order again, and the filled order is never
// touched.
TEST_F(TradeBarCommandsTest, RepriceSendsEachRestOnce) {
    AddAccount(kKey7);
    const RepriceCase cases[] = {
        { "batch from its error order", 0, true, TRADE_PROMPT_OK, 1, { 2 }, true },
        { "batch from a live order", 1, true, TRADE_PROMPT_OK, 0, { 2 }, true },
        { "one live order", 1, false, TRADE_PROMPT_OK, 0, { 2 }, true },
        { "one live order, cancel only", 1, false, TRADE_PROMPT_CANCEL_ORDER, 0, { 2 }, false },
        { "one error order", 0, false, TRADE_PROMPT_OK, 1, {}, false },
        { "cancelled prompt", 1, true, TRADE_PROMPT_CANCEL, 0, {}, false },
    };
    for (const RepriceCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            CSingleLock lock(&m_bar.m_mtxOrderBook, TRUE);
            m_bar.m_arOrders.RemoveAll();
        }
        m_bar.sent.clear();
        m_bar.cancelled.clear();
        OrderRecord& error = AddOrder(kKey7, 1, ORDER_ERROR);
        error.batchNo = 9;
        error.lots = 2;
        OrderRecord& live = AddOrder(kKey7, 2, ORDER_PART_FILLED);
        live.batchNo = 9;
        live.lots = 3;
        live.lotsFilled = 1;
        OrderRecord& done = AddOrder(kKey7, 3, ORDER_FILLED);
        done.batchNo = 9;
        done.lotsFilled = 2;
        m_dialogs.price = "3500";
        m_dialogs.answer = c.answer;
        m_bar.RepriceOrders(c.batch ? 9 : 0, m_bar.m_arOrders[c.chosen], 0);
        ASSERT_EQ(m_bar.sent.size(), c.sent);
        if (c.sent) {
            EXPECT_EQ(m_bar.sent[0].price, 3500);
            EXPECT_EQ(m_bar.sent[0].lots, 2);
        }
        std::vector<int32_t> numbers;
        for (const OrderRecord& cancelled : m_bar.cancelled) {
            numbers.push_back(cancelled.orderNo);
            const OrderRecord& o = m_bar.m_arOrders[cancelled.orderNo - 1];  // the book's, numbered from 1
            // Bit 0x10 is what tells a cancel that re-sends the rest from a plain one; with
            // TRADE_PROMPT_CANCEL_ORDER it must stay clear.
            EXPECT_EQ((o.handlingFlags & 0x10) != 0, c.repriceFlag);
            if (c.repriceFlag) {
                EXPECT_EQ(o.resendPrice, 3500);
            }
        }
        EXPECT_EQ(numbers, c.cancelled);
    }
    // The batch's remark counts its lots.
    EXPECT_EQ(m_dialogs.captions[1], "按批号改价下单");
    // Each case opens one prompt, so index 1 is the second case. The lots are 2 + 3 + 2 = 7 and
    // the fills 0 + 1 + 2 = 3: the error and filled orders count as well as the live one.
    EXPECT_EQ(m_dialogs.messages[1], "本批 共委托:7手  成交:3手");
    EXPECT_EQ(m_dialogs.captions[2], "改价下单");
    EXPECT_EQ(m_dialogs.messages[4], "错误单改价下单");
}

// The third character is the letter o. Reading only the leading digits would give a price of 35,
// so the whole text has to be a number or the live order is not cancelled.
TEST_F(TradeBarCommandsTest, RepriceRefusesATypoForAPrice) {
    AddAccount(kKey7);
    AddOrder(kKey7, 2, ORDER_QUEUED);
    std::vector<std::string> boxes;
    platform::SetMessageBoxHook([&](const CString& text, const CString&, UINT) {
        boxes.push_back(text.c_str());
        return IDOK;
    });
    m_dialogs.price = "35o0";
    m_bar.RepriceOrders(0, m_bar.m_arOrders[0], 0);
    // The hook holds a reference to the local boxes, so it must be removed before the test
    // returns.
    platform::SetMessageBoxHook({});
    EXPECT_TRUE(m_bar.cancelled.empty());
    EXPECT_EQ(boxes, std::vector<std::string>({ "价格输入有误!" }));
}

// Of the five parked orders the first goes, the second is not ticked, the third goes, and the
// fourth belongs to the account without a session. The walk ends there: the fifth is not sent
// although its own account is connected.
TEST_F(TradeBarCommandsTest, ParkedBatchSendsTheTickedOrdersUntilALinkIsDown) {
    AccountRecord& linked = m_bar.m_arAccounts[AddAccount(kKey7)];
    linked.pGatewayLink.reset(new CGatewayLink);
    linked.pGatewayLink->m_nState = CGatewayLink::kConnected;
    linked.pGatewayLink->m_nConnectResult = CGatewayLink::kConnected;
    AddAccount(kKey8);  // no session at all
    {
        CSingleLock lock(&m_bar.m_mtxOrderBook, TRUE);
        const int16_t keys[] = { kKey7, kKey7, kKey7, kKey8, kKey7 };
        for (int i = 0; i < 5; ++i) {
            OrderRecord& p = *m_bar.AppendParked();
            p.accountKey = keys[i];
            p.accountSlot = keys[i] == kKey7 ? 0 : 1;
            p.lots = i + 1;
            // The tick sits in the low word of orderRef, which must be cleared in the order that
            // is sent, as must the progress flags given a value below.
            p.orderRef = i == 1 ? 0x70000 : 0x70001;  // the second one is not ticked
            p.progressFlags = 0x44;
        }
    }
    m_bar.SelectTab(6);
    m_bar.OnBarCommand(1390);  // "发送"
    ASSERT_EQ(m_bar.sent.size(), 2u);
    EXPECT_EQ(m_bar.sent[0].lots, 1);
    EXPECT_EQ(m_bar.sent[1].lots, 3);
    EXPECT_EQ(m_bar.sent[0].progressFlags, 0);
    EXPECT_EQ(m_bar.sent[0].orderRef & 0xFFFF, 0);
    EXPECT_EQ(m_bar.m_arOrders.GetSize(), 2);
    EXPECT_NE(std::string(m_bar.MessageSummary(platform::Now()).c_str()).find("链路不通"), std::string::npos);
}

// From mode 0 the presses give 1, 2, 3, 0 and 1 again: the fourth text belongs to mode 0, and the
// fifth press shows the wrap.
TEST_F(TradeBarCommandsTest, PriceModeCycles) {
    const char* const texts[] = { "最新", "对价", "挂价", "指定", "最新" };
    m_bar.m_nOneKeyPriceMode = 0;
    m_bar.SelectTab(2);
    for (const char* text : texts) {
        m_bar.OnBarCommand(1397);
        CString shown;
        m_bar.GetDlgItemText(1397, shown);
        EXPECT_STREQ(shown.c_str(), text);
    }
    EXPECT_EQ(m_bar.m_nOneKeyPriceMode, 1);
}

// ---- mark-to-market and the strip's prices -----------------------------------------------

class TradeBarMarkTest : public TradeBarCommandsTest {
protected:
    // Sets up one contract with multiplier 10, tick 1 and limits 2800 to 3200. The tables are
    // installed before the contract is linked to its variety by index 0, the only entry of the
    // emptied list.
    void SetUp() override {
        TradeBarCommandsTest::SetUp();
        FuturesTableBuilder f;
        f.AddFutures('0', "rb0605", "螺纹2605", "rb2605", 1);
        f.Install();
        FutVarityRecord v {};
        v.multiplier = 10;
        v.priceTick = 1;
        g_FutVarietyList.RemoveAll();  // the contract's variety is the first
        g_FutVarietyList.Add(v);
        g_FuturesContracts[0].futVarityIndex = 0;
        m_bar.m_tLastMark = (int32_t)platform::Now();  // the bar was made before the fake clock
        FuturesQuote& q = g_FuturesQuotes[0];
        q.word[0] = 1;
        q.word[QUOTE_LOWER_LIMIT] = 2800;
        q.word[QUOTE_UPPER_LIMIT] = 3200;
    }
    void TearDown() override {
        g_FutVarietyList.RemoveAll();
        FreeInstrumentTables();
        TradeBarCommandsTest::TearDown();
    }
};

struct MarkCase {
    int32_t last, ref;
    double longFloat;
};

// The profit is (price - 2950) x 10 x 2 lots: 3000 gives 1000, and with no last price the
// reference 2990 gives 800. 3300 is above the limit 3200, so the 800 stays. The floating and the
// marked profit agree because both average prices are 2950.
TEST_F(TradeBarMarkTest, PositionsFollowTheLastPriceOnTheirTabs) {
    AddAccount(kKey7);
    const MarkCase cases[] = {
        { 3000, 0, 1000 },     // 3000/2950 x 10 x 2
        { 0, 2990, 800 },      // no trade yet: the reference price
        { 3300, 0, 800 },      // beyond the limit: left as it was
    };
    {
        CSingleLock lock(&m_bar.m_mtxPositions, TRUE);
        PositionRecord& p = *m_bar.AppendPosition();
        p.code = CodeItem { g_FuturesTable[0].key, 0, CODE_EXACT };
        p.accountKey = kKey7;
        p.longLots = 2;
        p.longOpenAvgPrice = 2950;
        p.longAvgPrice = 2950;
    }
    m_bar.SelectTab(1);
    CBookFilesProbe files(m_bar);
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.last);
        g_FuturesQuotes[0].word[QUOTE_LAST_PRICE] = c.last;
        g_FuturesQuotes[0].word[QUOTE_REF_PRICE] = c.ref;
        for (int i = 0; i < 6; ++i) Second();
        EXPECT_EQ(m_bar.m_arPositions[0].longFloatProfit, c.longFloat);
        EXPECT_EQ(m_bar.m_arPositions[0].longMarkProfit, c.longFloat);
        EXPECT_TRUE(files.ChangesReachTheFiles());
    }
    // Not on the funds tab.
    m_bar.SelectTab(0);
    // On a tab that marks, 3100 would give 150 x 10 x 2 = 3000; the 800 that stays shows that
    // nothing was marked.
    g_FuturesQuotes[0].word[QUOTE_LAST_PRICE] = 3100;
    for (int i = 0; i < 6; ++i) Second();
    EXPECT_EQ(m_bar.m_arPositions[0].longFloatProfit, 800);
}

struct StripCase {
    BYTE mode;
    double h;
    double buy, sell;
};

// Quote words are divided by 10, so a bid of 34990 is 3499. In mode 2 with 3 over, the buy is 3501
// + 3 = 3504, held to the upper limit 3502, and the sell is 3499 - 3 = 3496, within the limits. In
// mode 3 the buy starts from the bid and the sell from the ask, each moved 0.5 towards the other
// side.
TEST(OneKeyStripPrices, ByModeWithTheOverPriceKeptInTheLimits) {
    int32_t q[32] = {};
    q[QUOTE_LAST_PRICE] = 35000;
    q[QUOTE_BID_PRICE] = 34990;
    q[QUOTE_ASK_PRICE] = 35010;
    q[QUOTE_LOWER_LIMIT] = 34000;
    q[QUOTE_UPPER_LIMIT] = 35020;
    const StripCase cases[] = {
        { 0, 0, 3499, 3501 }, { 1, 0, 3500, 3500 }, { 2, 0, 3501, 3499 }, { 3, 0, 3499, 3501 },
        { 0, 3, 3499, 3501 },  // "指定" takes no over-price
        { 2, 3, 3502, 3496 },  // the buy stops at the upper limit
        { 3, 0.5, 3499.5, 3500.5 },
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (int)c.mode << " " << c.h);
        const OneKeyPrices p = ComputeOneKeyPrices(c.mode, q, 10, c.h);
        EXPECT_DOUBLE_EQ(p.buy, c.buy);
        EXPECT_DOUBLE_EQ(p.sell, c.sell);
    }
    // A side without a price stays 0.
    q[QUOTE_BID_PRICE] = 0;
    // Mode 2 sells at the bid. With no bid the over-price must not make it -1, nor the lower limit
    // lift it to 3400.
    EXPECT_EQ(ComputeOneKeyPrices(2, q, 10, 1).sell, 0);
}

}  // namespace

namespace {

TEST_F(TradeBarCommandsTest, ReplayingHeldPackets) {
    // Puts a packet in the held list as if it had arrived heldAgo seconds earlier. Account, market
    // and order number together say which order it waits for.
    const auto hold = [&](WORD key, BYTE market, int32_t number, int32_t heldAgo) {
        auto p = std::make_unique<GatewayDelivery>();
        p->nTimeHeld = (int32_t)platform::Now() - heldAgo;
        p->nWParam = (int32_t)MakeAccountWord(0, key);
        p->nMatchByte = market;
        p->nMatchNumber = number;
        CSingleLock lock(&m_bar.m_mtxHeldPackets, TRUE);
        m_bar.m_lstHeldPackets.push_back(std::move(p));
    };
    hold(kKey7, '0', 501, 1);   // the order answered now
    hold(kKey7, '0', 502, 5);   // another order: waits on
    hold(kKey8, '0', 501, 5);   // another account's order of the same number
    hold(kKey7, '0', 503, 20);  // too old
    // The message carries the market in the low word, the account key in the high word and the
    // order number in lParam. Only the packet matching all three leaves for the order; the one
    // held 20 s goes too, though it matches nothing.
    m_bar.SendMessage(WM_GATEWAY_REPLAY, MAKELONG('0', kKey7), 501);
    std::vector<int32_t> left;
    for (const auto& p : m_bar.m_lstHeldPackets) left.push_back(p->nMatchNumber);
    EXPECT_EQ(left, std::vector<int32_t>({ 502, 501 }));
    // Once they are 20 s old the next replay drops them.
    platform::AdvanceFakeClock(15000);
    // No packet waits for number 999, so it is age alone that empties the list: 5 s held before
    // and 15 s now make 20.
    m_bar.SendMessage(WM_GATEWAY_REPLAY, MAKELONG('0', kKey7), 999);
    EXPECT_TRUE(m_bar.m_lstHeldPackets.empty());
}

// A stop lives as long as its account holds lots of its contract on its side. The first finds the
// 5 short lots and is kept. The second and fourth find none and are past 9 s, so they are
// cancelled; the third finds none either but is only 3 s old, which leaves time for the position
// to show up.
TEST_F(TradeBarCommandsTest, PositionStopsFollowTheirPositions) {
    InstrumentKey rb {}, cu {};
    rb.market = cu.market = '0';
    std::memcpy(rb.code, "rb0605", 6);
    std::memcpy(cu.code, "cu0605", 6);
    {
        CSingleLock lock(&m_bar.m_mtxPositions, TRUE);
        PositionRecord& p = *m_bar.AppendPosition();
        p.code.key = rb;
        p.accountKey = kKey7;
        p.shortLots = 5;
        p.shortTodayLots = 2;
    }
    const auto stop = [&](const InstrumentKey& key, BYTE side, int32_t age) {
        CSingleLock lock(&m_bar.m_mtxOrderBook, TRUE);
        ConditionalOrderRecord& c = *m_bar.AppendConditional();
        c.kind = COND_KIND_POSITION_STOP;
        c.stage = COND_FILLED;
        c.order.code.key = key;
        c.order.accountKey = kKey7;
        c.order.flags = side;
        c.order.stopFlags = STOP_LOSS;
        c.createTime = (int32_t)platform::Now() - age;
    };
    stop(rb, 1, 0);   // the short position
    stop(cu, 0, 10);  // no such position, and older than 9 s: cancelled
    stop(cu, 0, 3);   // not yet
    stop(rb, 0, 30);  // no long lots
    m_bar.OnPositionsChanged(0, kKey7, 0);
    EXPECT_EQ(m_bar.m_arPositions[0].shortStop, 1);
    // In a position stop the order's two time fields carry lots: createTime the whole position,
    // here 5, and cancelTime today's part, here 2.
    EXPECT_EQ(m_bar.m_arConditional[0].order.createTime, 5);  // the whole position
    EXPECT_EQ(m_bar.m_arConditional[0].order.cancelTime, 2);  // today's lots
    EXPECT_EQ(m_bar.m_arConditional[0].stage, COND_FILLED);
    // The cancel mark is added to the stage rather than replacing it, so the stage the stop had
    // reached can still be read.
    EXPECT_EQ(m_bar.m_arConditional[1].stage, (BYTE)(COND_FILLED | (BYTE)STAGE_CANCELLED));
    EXPECT_EQ(m_bar.m_arConditional[2].stage, COND_FILLED);
    EXPECT_EQ(m_bar.m_arConditional[3].stage, (BYTE)(COND_FILLED | (BYTE)STAGE_CANCELLED));
    // Skipped rebasing leaves them.
    m_bar.m_arConditional[2].createTime -= 20;
    m_bar.OnPositionsChanged(0, kKey7, 1);
    EXPECT_EQ(m_bar.m_arConditional[2].stage, COND_FILLED);
}

}  // namespace
