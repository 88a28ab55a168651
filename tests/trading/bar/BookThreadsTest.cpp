// The trade book between the sessions' threads and the GUI thread: returns merged from a thread
// while the lists refill, boxes open (their loops run the bar's timer and let the merges go on)
// and accounts leave the table; what the merges hand to the GUI thread; and a stress run of it
// all. A watchdog fails a test whose threads deadlock instead of hanging the suite.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "market/QuotePush.h"
#include "platform/dialogs/MessageBox.h"
#include "tests/market/InstrumentFixture.h"
#include "tests/market/ReplyBuilder.h"
#include "tests/trading/HangWatch.h"
#include "tests/trading/bar/TradeBarFixture.h"
#include "tests/trading/ctp/FakeTraderApi.h"
#include "trading/bar/TradeBarDialogs.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeOptions.h"
#include "trading/ctp/CtpSession.h"
#include "trading/list/TradeListPage.h"

namespace {

constexpr int kRb = 0, kM = 1;  // rb2605 on SHFE, m2605 on DCE
constexpr int16_t kKeyX = 5, kKeyY = 6;

template <size_t N>
void Put(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text);
}

// A bar that writes down on which account and thread each order went out.
class CThreadsBar : public CTradeBar {
public:
    struct Sent {
        int16_t orderKey;
        int16_t accountKey;
        bool bGuiThread;
        double price;
    };
    std::vector<Sent> sent;  // GUI thread, or guarded by the order book as SendOrder's callers hold it
    std::atomic<int> nSentOffGui { 0 };
    void TransmitOrder(OrderRecord& order, AccountRecord& account) override {
        CTradeBar::TransmitOrder(order, account);
        const bool bGui = platform::IsGuiThread();
        if (!bGui) ++nSentOffGui;
        CSingleLock lock(&m_mtxOrderBook, TRUE);
        sent.push_back({order.accountKey, account.accountKey, bGui, order.price});
    }
    // The self-close application's box as the real one asks it (the contract comes from the
    // active page, which a test has not).
    void ApplyOptionSelfClose(AccountRecord& account) override {
        UINT nLots = 0;
        BYTE nHedge = 0, nKind = 0;
        const CString id(account.accountId);
        RunModal([&] { return g_pTradeBarDialogs->AskSelfHedge(*this, id, "m2605-C-3000", nLots, nHedge, nKind); });
    }
    // The broker notices the bar would show.
    std::function<void(const char*)> onNotice;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_TRADE_EVENT && wParam == TRADE_EVENT_NOTICE && onNotice) {
            EventBlock text(reinterpret_cast<char*>(lParam));
            onNotice(text.get());
            return 0;
        }
        return CTradeBar::WindowProc(message, wParam, lParam);
    }
};

// Every box of the bar and its lists: a nested loop that handles what is queued, then whatever
// the test does while the box is open, then the answer.
class CBoxDialogs : public ITradeBarDialogs {
public:
    std::function<void()> onBox;
    int answer { 1 };
    int nBoxes { 0 };
    bool RunLoginDialog(CTradeBar&, TradeLoginChoice&) override { return false; }
    CWnd* CreateLoginWait(CTradeBar&, const char*, BYTE, int, const char*, const char*) override { return nullptr; }
    int RunTradeConfirm(const char*, const char*, const char*) override { return Box(); }
    int AskPrice(CTradeBar&, const char*, const char*, const char*, CString& text, bool) override {
        text = "3600";
        return Box();
    }
    bool AskSelfHedge(CTradeBar&, const char*, const char*, UINT& nLots, BYTE&, BYTE&) override {
        nLots = 1;
        return Box() != 0;
    }
    int Box() {
        ++nBoxes;
        platform::ProcessPendingEvents();
        if (onBox) onBox();
        return answer;
    }
};
CBoxDialogs* g_pBoxes = nullptr;

int ChooseInBox(CWnd*, const char*, const char*, const char* const*, int, int) { return g_pBoxes->Box(); }
int NumberInBox(CWnd*, const char*, const char*, const char*, int* pValue) {
    *pValue = 1;
    return g_pBoxes->Box() ? IDOK : IDCANCEL;
}
int PickInBox(CWnd*, const char*, const CStringArray&) { return g_pBoxes->Box() ? 0 : -1; }

// A bar window with its real list pages over rb2605 and m2605 and two CTP accounts, X (10001,
// key 5) and Y (10002, key 6), whose sessions talk to a recording API. Returns come from a test
// thread as a session's thread would bring them.
// DCE's continuous trading starting now, as the front reports it for m2605.
CThostFtdcInstrumentStatusField DceOpensNow() {
    struct tm now {};
    platform::LocalTime(platform::Now(), &now);
    CThostFtdcInstrumentStatusField open {};
    Put(open.ExchangeID, "DCE");
    Put(open.InstrumentID, "m2605");
    open.InstrumentStatus = '2';
    std::snprintf(open.EnterTime, sizeof open.EnterTime, "%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
    return open;
}

class BookThreadsTest : public TradeBarWindowFixture<CThreadsBar> {
protected:
    void SetUp() override {
        TradeBarWindowFixture::SetUp();
        FuturesTableBuilder b;
        b.AddFutures('0', "rb0605", "螺纹2605", "rb2605", 1);
        b.AddFutures('1', "m 0605", "豆粕2605", "m2605", 1);
        b.Install();
        for (int i : {kRb, kM}) {
            FuturesQuote& q = g_FuturesQuotes[i];
            q.word[QUOTE_STAMP] = 1;
            q.word[QUOTE_REF_PRICE] = 3500;
            q.word[QUOTE_LAST_PRICE] = 3505;
            q.word[QUOTE_ASK_PRICE] = 3506;
            q.word[QUOTE_BID_PRICE] = 3504;
            q.word[QUOTE_UPPER_LIMIT] = 3800;
            q.word[QUOTE_LOWER_LIMIT] = 3200;
        }
        FutVarityRecord v {};
        v.priceTick = 1;
        v.multiplier = 10;
        v.defaultLots = 1;
        g_FutVarietyList.Add(v);
        for (int i : {kRb, kM}) g_FuturesContracts[i].futVarityIndex = 0;
        std::memset(g_TradeBaseOptions, 0, sizeof g_TradeBaseOptions);
        WriteBrokers();
        g_pfnNewTradeListPage = CTradeListPage::Make;
        m_pOldDialogs = g_pTradeBarDialogs;
        g_pTradeBarDialogs = &m_boxes;
        g_pBoxes = &m_boxes;
        m_oldListDialogs = g_TradeListDialogs;
        g_TradeListDialogs.choose = ChooseInBox;
        g_TradeListDialogs.askNumber = NumberInBox;
        g_TradeListDialogs.pick = PickInBox;
        platform::SetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            m_boxTexts.push_back((const char*)text);
            return m_boxes.Box() ? IDOK : IDCANCEL;
        });
        ASSERT_TRUE(CreateBar());
        m_bar.MoveWindow(0, 0, 900, 250);
        m_bar.KillTimer(TRADE_BAR_TIMER);  // the tests run its steps themselves
        Pump(50);
        m_boxes.nBoxes = 0;
        AddAccount("10001", kKeyX);
        AddAccount("10002", kKeyY);
        g_TradeStatus = 1;
        m_bar.m_nTradingDay = 20260310;
        m_bar.m_nBookDay = 20260310;
    }
    void TearDown() override {
        platform::SetMessageBoxHook({});
        g_pTradeBarDialogs = m_pOldDialogs;
        g_TradeListDialogs = m_oldListDialogs;
        g_pBoxes = nullptr;
        g_pfnNewTradeListPage = nullptr;
        if (m_bar.GetSafeHwnd()) m_bar.DestroyWindow();
        while (m_bar.m_arAccounts.GetSize()) m_bar.RemoveAccount(0);
        std::memset(g_TradeBaseOptions, 0, sizeof g_TradeBaseOptions);
        std::memset(g_ExchangeState, 0, sizeof g_ExchangeState);
        g_FutVarietyList.RemoveAll();
        g_TradeStatus = 0;
        g_CurrentAccount = 0;
        FreeInstrumentTables();
        TradeBarWindowFixture::TearDown();
    }

    void AddAccount(const char* id, int16_t key) {
        CtpSessionAccount s;
        s.accountKey = (WORD)key;
        Put(s.accountId, id);
        std::unique_ptr<CCtpSession, AccountSessionDeleter> pSession(new CCtpSession);
        pSession->m_pSpi = std::make_unique<CCtpTraderSpi>("", &m_api, "9999", s, &m_bar);
        pSession->m_pSpi->m_bSettlementConfirmed = 1;  // logged in to the day, its statement confirmed
        CSingleLock lock(&m_bar.m_mtxAccounts, TRUE);
        AccountRecord& a = m_bar.m_arAccounts[m_bar.AddAccount()];
        Put(a.accountId, id);
        a.accountKey = key;
        a.brokerFlags = BROKER_FLAG_CTP;
        a.exchangeCodes[0] = '0';
        a.exchangeCodes[1] = '1';
        a.loginFlags = ACCOUNT_LOGIN_OK;
        a.pCtpSession = std::move(pSession);
    }

public:
    static CodeItem Code(int index) { return CodeItem {g_FuturesTable[index].key, (int16_t)index, CODE_EXACT}; }
    template <class Record>
    static void Own(Record& r, int index, int16_t key) {
        r.code = Code(index);
        r.market = (char)g_FuturesTable[index].key.market;
        std::memcpy(r.instrumentId, g_FuturesContracts[index].instrumentId, sizeof r.instrumentId - 1);
        r.accountKey = key;
        r.accountSlot = key == kKeyX ? 0 : 1;
    }
    // A live order of the book, as sent and confirmed.
    OrderRecord& AddOrder(int16_t key, int32_t no, int index = kRb) {
        CSingleLock lock(&m_bar.m_mtxOrderBook, TRUE);
        OrderRecord& o = *m_bar.AppendOrder();
        Own(o, index, key);
        o.orderNo = no;
        o.orderRef = no;
        o.sessionId = 7;
        o.frontId = 1;
        o.status = ORDER_QUEUED;
        o.lots = 2;
        o.lotsRemaining = 2;
        o.price = 3500;
        o.createTime = 1000 + no;
        o.followUp = -1;
        return o;
    }
    void AddPosition(int16_t key, int32_t longLots, int index = kRb) {
        CSingleLock lock(&m_bar.m_mtxPositions, TRUE);
        PositionRecord& p = *m_bar.InsertPositionRecord(key == kKeyX ? 0 : 1);
        Own(p, index, key);
        p.longLots = longLots;
        p.longAvgPrice = p.longOpenAvgPrice = 3400;
    }
    // A CTP return of an order of the account: buy-open speculation at 3500 of rb2605.
    static CThostFtdcOrderField CtpOrder(const char* account, int32_t ref, char status, int32_t traded = 0) {
        CThostFtdcOrderField o {};
        Put(o.InvestorID, account);
        Put(o.InstrumentID, "rb2605");
        Put(o.ExchangeID, "SHFE");
        std::snprintf(o.OrderRef, sizeof o.OrderRef, "%d", ref);
        o.Direction = '0';
        o.CombOffsetFlag[0] = '0';
        o.CombHedgeFlag[0] = '1';
        o.LimitPrice = 3500;
        o.VolumeTotalOriginal = 2;
        o.TimeCondition = '3';
        o.VolumeCondition = '1';
        std::snprintf(o.OrderLocalID, sizeof o.OrderLocalID, "%12d", ref);
        std::snprintf(o.OrderSysID, sizeof o.OrderSysID, "%12d", 500000 + ref);
        o.OrderStatus = status;
        o.VolumeTraded = traded;
        o.VolumeTotal = 2 - traded;
        Put(o.InsertDate, "20260310");
        Put(o.InsertTime, "10:00:00");
        o.SequenceNo = ref;
        o.FrontID = 1;
        o.SessionID = 7;
        return o;
    }
    // A trade of that order.
    static CThostFtdcTradeField CtpTrade(const char* account, int32_t ref, int32_t tradeNo) {
        CThostFtdcTradeField t {};
        Put(t.InvestorID, account);
        Put(t.InstrumentID, "rb2605");
        Put(t.ExchangeID, "SHFE");
        std::snprintf(t.OrderRef, sizeof t.OrderRef, "%d", ref);
        std::snprintf(t.TradeID, sizeof t.TradeID, "%20d", tradeNo);
        t.Direction = '0';
        std::snprintf(t.OrderSysID, sizeof t.OrderSysID, "%12d", 500000 + ref);
        t.OffsetFlag = '0';
        t.HedgeFlag = '1';
        t.Price = 3500;
        t.Volume = 1;
        Put(t.TradeDate, "20260310");
        Put(t.TradeTime, "10:00:05");
        std::snprintf(t.OrderLocalID, sizeof t.OrderLocalID, "%12d", ref);
        t.SequenceNo = tradeNo;
        return t;
    }
    CThreadsBar& Bar() { return m_bar; }
    // The bar's 200 ms timer run to its once-a-second steps, its mark-to-market due.
    void RunTimerSecond() {
        m_bar.m_tLastMark = 0;
        for (int i = 0; i < 5; ++i) m_bar.OnTimer(TRADE_BAR_TIMER);
    }
    CTradeListPage& Page(bool bOrders) {
        return *static_cast<CTradeListPage*>(bOrders ? m_bar.m_pDlgOrderList : m_bar.m_pDlgList);
    }
    // The data row of the page showing the record with the key (its index).
    static int RowOf(CTradeListPage& page, UINT nKey) {
        for (int r = 1; r < page.m_Grid.m_nRows; ++r)
            if (page.m_Grid.GetRowKey(r) == nKey) return r - 1;
        return -1;
    }
    std::string NewestMessage() {
        CSingleLock lock(&m_bar.m_mtxMessages, TRUE);
        return m_bar.m_nLastMessage >= 0 ? std::string(m_bar.m_arMessages[m_bar.m_nLastMessage].text.c_str()) : std::string();
    }
    std::vector<FakeCall> Requests(const char* name) { return m_api.Calls(name); }

    CFakeTraderApi m_api;
    CBoxDialogs m_boxes;
    std::vector<std::string> m_boxTexts;
    ITradeBarDialogs* m_pOldDialogs { nullptr };
    TradeListDialogs m_oldListDialogs {};
};

// A session's thread for the length of a scope: the work runs on it, and it is joined at the end.
class CSessionThread {
public:
    explicit CSessionThread(std::function<void()> work) : m_thread(std::move(work)) {}
    ~CSessionThread() { m_thread.join(); }

private:
    std::thread m_thread;
};

}  // namespace

// A burst of trades (the private flow replayed at login) while the fills tab is shown: the merge
// and the page's refill meet at the fills' and the accounts' locks.
TEST_F(BookThreadsTest, TradesMergeWhileTheFillsPageRefills) {
    m_bar.SelectTab(3);
    const CThostFtdcOrderField order = CtpOrder("10001", 17, '1');
    m_bar.SfitRtnOrder(0, "10001", &order, -1);
    constexpr int kTrades = 300;
    std::atomic<bool> bDone { false };
    {
        CHangWatch watch("the fills page against the trade returns");
        CSessionThread session([&] {
            for (int i = 0; i < kTrades; ++i) {
                const CThostFtdcTradeField t = CtpTrade("10001", 17, 9000 + i);
                m_bar.SfitRtnTrade(0, "10001", &t, -1);
            }
            bDone = true;
        });
        while (!bDone) {
            Page(false).FillRows(1);
            platform::ProcessPendingEvents();
        }
    }
    Page(false).FillRows(1);
    EXPECT_EQ(Page(false).m_Grid.m_nRows, kTrades + 1);
    CSingleLock lock(&m_bar.m_mtxFills, TRUE);
    EXPECT_EQ(m_bar.m_arFills.GetSize(), kTrades);
}

namespace {

// What a list action does whose question must not keep the order book: the tab, the record it
// acts on, the action, and the request that must reach the session once it is answered.
struct ListActionCase {
    const char* name;
    int nTab;
    BYTE nOption;                      // the trade option that makes it ask (0 none)
    void (*act)(BookThreadsTest& t);   // on the shown page
    const char* request;
};

}  // namespace

class ListActionBoxTest : public BookThreadsTest, public ::testing::WithParamInterface<ListActionCase> {
public:
    CTradeListPage& OrdersPage() { return Page(true); }
    CTradeListPage& MainPage() { return Page(false); }
    int OrderRow() { return RowOf(OrdersPage(), 0); }
};

// While the question is open its loop runs the bar's timer (the mark-to-market takes the
// positions' lock, the unanswered orders' check the order book's) and the sessions go on
// merging (positions, order book, accounts): the order book must be free meanwhile.
TEST_P(ListActionBoxTest, AsksWithTheOrderBookFree) {
    const ListActionCase& c = GetParam();
    AddPosition(kKeyX, 2);
    OrderRecord& o = AddOrder(kKeyX, 41);
    o.batchNo = 3;
    {
        CSingleLock lock(&m_bar.m_mtxOrderBook, TRUE);
        OrderRecord& parked = *m_bar.AppendParked();
        Own(parked, kRb, kKeyX);
        parked.lots = 1;
        parked.price = 3500;
        parked.orderRef = 1;
    }
    if (c.nOption) g_TradeBaseOptions[c.nOption] = 1;
    m_bar.SelectTab(c.nTab);
    Page(c.nTab == 4).FillRows(1);
    int nMerged = 0;
    m_boxes.onBox = [&] {
        CSessionThread session([&] {
            for (int i = 0; i < 20; ++i) {
                const CThostFtdcOrderField r = CtpOrder("10002", 60 + i, '3');
                m_bar.SfitRtnOrder(0, "10002", &r, -1);
                ++nMerged;
            }
        });
        RunTimerSecond();
    };
    {
        CHangWatch watch(std::string("the list action ") + c.name);
        c.act(*this);
    }
    EXPECT_EQ(m_boxes.nBoxes, 1);
    EXPECT_EQ(nMerged, 20);
    EXPECT_EQ(Requests(c.request).size(), 1u) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Actions, ListActionBoxTest, ::testing::Values(
    ListActionCase{"CancelConfirmed", 4, 2, [](BookThreadsTest& t) {
        auto& p = static_cast<ListActionBoxTest&>(t);
        p.OrdersPage().ActOnOrder(p.OrderRow(), -1, 1);
    }, "ReqOrderAction"},
    ListActionCase{"RepriceOne", 4, 0, [](BookThreadsTest& t) {
        auto& p = static_cast<ListActionBoxTest&>(t);
        p.OrdersPage().ActOnOrder(p.OrderRow(), -1, 2);
    }, "ReqOrderAction"},
    ListActionCase{"RepriceTheBatch", 4, 0, [](BookThreadsTest& t) {
        auto& p = static_cast<ListActionBoxTest&>(t);
        p.OrdersPage().m_Grid.SetFocusCell(p.OrderRow() + 1, 0);
        p.OrdersPage().m_Grid.SelectRows(p.OrderRow() + 1, FALSE, TRUE);
        p.OrdersPage().SendMessage(WM_COMMAND, 35393, 0);
    }, "ReqOrderAction"},
    ListActionCase{"ParkedSendConfirmed", 6, 3, [](BookThreadsTest& t) {
        static_cast<ListActionBoxTest&>(t).MainPage().ActOnParkedOrder(0, 0);
    }, "ReqOrderInsert"}),
    [](const auto& info) { return std::string(info.param.name); });

// The self-close application asked for the current account: while its box is open every CTP
// return needs the accounts' lock (each finds its account), so the box must not hold it.
TEST_F(BookThreadsTest, TheSelfCloseBoxLetsTheSessionsMerge) {
    g_CurrentAccount = 0;
    int nMerged = 0;
    m_boxes.onBox = [&] {
        CHangWatch watch("a return while the self-close box is open");
        CSessionThread session([&] {
            const CThostFtdcOrderField r = CtpOrder("10001", 70, '3');
            m_bar.SfitRtnOrder(0, "10001", &r, -1);
            ++nMerged;
        });
        RunTimerSecond();
    };
    m_bar.SelectTab(1);
    Page(false).SendMessage(WM_COMMAND, 35401, 0);
    EXPECT_EQ(m_boxes.nBoxes, 1);
    EXPECT_EQ(nMerged, 1);
}

namespace {

// An order action whose question lets the account go meanwhile: the timer's walk removes an
// account whose link failed, a log-out removes it, and the accounts after it move down.
struct AccountGoneCase {
    const char* name;
    int nTab;
    std::vector<BYTE> options;
    void (*act)(BookThreadsTest& t);
};

}  // namespace

class AccountGoneTest : public BookThreadsTest, public ::testing::WithParamInterface<AccountGoneCase> {};

// The order was meant for X (10001): once X has gone it goes out through no one, Y (10002) in
// its place least of all, and the message line says why nothing was sent.
TEST_P(AccountGoneTest, SendsNothingAndSaysSo) {
    const AccountGoneCase& c = GetParam();
    AddPosition(kKeyX, 3);
    {
        CSingleLock lock(&m_bar.m_mtxOrderBook, TRUE);
        OrderRecord& parked = *m_bar.AppendParked();
        Own(parked, kRb, kKeyX);
        parked.lots = 1;
        parked.price = 3500;
    }
    for (BYTE option : c.options) g_TradeBaseOptions[option] = 1;
    g_CurrentAccount = 0;
    m_bar.SetDlgItemText(1402, "1");
    m_bar.SelectTab(c.nTab);
    Page(false).FillRows(1);
    m_boxes.onBox = [this] { m_bar.RemoveAccount(0); };
    c.act(*this);
    EXPECT_EQ(m_boxes.nBoxes, 1);
    EXPECT_TRUE(m_bar.sent.empty()) << "sent through the account of key " << m_bar.sent[0].accountKey;
    EXPECT_TRUE(Requests("ReqOrderInsert").empty());
    EXPECT_NE(NewestMessage().find("10001"), std::string::npos) << NewestMessage();
}

INSTANTIATE_TEST_SUITE_P(Actions, AccountGoneTest, ::testing::Values(
    AccountGoneCase{"ParkedOrderSent", 6, {3}, [](BookThreadsTest& t) {
        static_cast<AccountGoneTest&>(t).Page(false).ActOnParkedOrder(0, 0);
    }},
    AccountGoneCase{"QuickClose", 1, {1, 22}, [](BookThreadsTest& t) {
        static_cast<AccountGoneTest&>(t).Page(false).ActOnPosition(0, 0);
    }},
    AccountGoneCase{"OneClick", 2, {0}, [](BookThreadsTest& t) {
        t.Bar().PlaceOneClick(BookThreadsTest::Code(kRb), '1');
    }}),
    [](const auto& info) { return std::string(info.param.name); });

// The self-close list is rebuilt by the session's thread while the cancel's question is open:
// the request cancelled is the one the user confirmed, wherever it stands now.
TEST_F(BookThreadsTest, TheSelfCloseCancelTakesTheRequestConfirmed) {
    CCtpTraderSpi* pSpi = m_bar.m_arAccounts[0].pCtpSession->m_pSpi.get();
    {
        CSingleLock lock(&pSpi->m_mtxSelfCloses, TRUE);
        for (const char* ref : {"11", "22"}) {
            OptionSelfCloseRecord r {};
            r.code = Code(kM);
            r.accountKey = kKeyX;
            Put(r.InstrumentID, "m2605-C-3000");
            Put(r.OptionSelfCloseRef, ref);
            r.FrontID = 1;
            r.SessionID = 7;
            r.Volume = 1;
            pSpi->m_arSelfCloses.push_back(r);
        }
    }
    m_boxes.onBox = [pSpi] {
        CSessionThread session([pSpi] {
            CSingleLock lock(&pSpi->m_mtxSelfCloses, TRUE);
            std::swap(pSpi->m_arSelfCloses[0], pSpi->m_arSelfCloses[1]);
        });
    };
    m_bar.ConfirmSelfCloseCancel(&m_bar.m_arAccounts[0], 0);
    const std::vector<FakeCall> cancels = Requests("ReqOptionSelfCloseAction");
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_STREQ(cancels[0].As<CThostFtdcInputOptionSelfCloseActionField>().OptionSelfCloseRef, "11");
}

// What a merge on a session's thread starts for the GUI thread: the rest of an ended order sent
// again, the orders held for an exchange sent once it opens. Both go out from the GUI thread, in
// the order the merges saw them, and every order has a local number of its own while the GUI
// thread sends its own orders meanwhile.
TEST_F(BookThreadsTest, MergeFollowUpsRunOnTheGuiThreadInTheMergesOrder) {
    constexpr BYTE kResendRest = 0x10;
    for (int32_t ref : {31, 32}) {
        OrderRecord& o = AddOrder(kKeyX, ref);
        o.orderNo = 0;
        o.handlingFlags |= kResendRest;
        o.resendPrice = 3600 + ref;  // tells the rests apart
    }
    {
        OrderRecord& held = AddOrder(kKeyY, 33, kM);
        held.status = ORDER_WAIT_OPEN;
        held.orderNo = 0;
        held.price = 3700;
    }
    g_ExchangeState[1] = 9;  // DCE's section closed: its orders wait
    const CThostFtdcInstrumentStatusField open = DceOpensNow();
    const uint16_t nFirstLocalNo = g_NextLocalNo;
    std::atomic<bool> bDone { false };
    {
        CHangWatch watch("the merges' follow-ups");
        CSessionThread session([&] {
            for (int32_t ref : {31, 32}) {
                const CThostFtdcOrderField r = CtpOrder("10001", ref, '5');
                m_bar.SfitRtnOrder(0, "10001", &r, -1);
            }
            m_bar.OnCtpInstrumentStatus(&open, 0, 20260310);
            bDone = true;
        });
        for (int i = 0; i < 40 || !bDone; ++i) {
            OrderRecord own {};
            Own(own, kRb, kKeyY);
            own.lots = 1;
            own.price = 3000;
            m_bar.AddAndSendOrder(own, m_bar.m_arAccounts[1]);
            platform::ProcessPendingEvents();
        }
    }
    Pump(50);
    EXPECT_EQ(m_bar.nSentOffGui, 0);
    std::vector<double> followUps;
    CSingleLock lock(&m_bar.m_mtxOrderBook, TRUE);
    for (const CThreadsBar::Sent& s : m_bar.sent)
        if (s.price >= 3600) followUps.push_back(s.price);
    // Each order took a number of its own: none was taken twice by two senders at once.
    EXPECT_EQ((uint16_t)(g_NextLocalNo - nFirstLocalNo), m_bar.sent.size());
    EXPECT_EQ(followUps, (std::vector<double> {3631, 3632, 3700})) << "the rests, then the held order";
    EXPECT_EQ(g_ExchangeState[1], 8);
}

// The client closing: the bar's window has gone while the sessions still run and the frame still
// merges quotes. An instrument status then leaves the break table, the clock and the exchanges'
// states to the GUI thread (there is nobody left to merge it), so a quote inside a break never
// meets a table being rebuilt and takes its exchange as open.
TEST_F(BookThreadsTest, AnInstrumentStatusAfterTheWindowLeavesTheQuoteMergeItsBreaks) {
    const time_t dayStart = DayStartTime(CTime(platform::Now())).GetTime();
    BuildSessionWindows(dayStart);
    const int32_t tQuote = (int32_t)dayStart + 32200;  // inside the day's first break
    const time_t savedCurTime = g_CurTimeT;
    const BYTE savedSwitch = g_QuoteStatusSwitch;
    g_CurTimeT = tQuote;
    g_QuoteStatusSwitch = 1;
    g_ExchangeState[0] = g_ExchangeState[1] = 9;
    const CThostFtdcInstrumentStatusField open = DceOpensNow();
    // rb2605 trades on: price (mask bit 4), volume (5) and time (31).
    const auto push = [&](int32_t volume) {
        return ReplyBuilder().u16(QUOTE_PUSH).i16(0).i16(1).u8(0).u8('0').i16(kRb).u32(1u << 4 | 1u << 5 | 1u << 31)
            .i32(3506).i32(volume).i32(tQuote).Take();
    };
    m_bar.DestroyWindow();
    std::atomic<bool> bDone { false };
    {
        CHangWatch watch("an instrument status while quotes merge");
        CSessionThread session([&] {
            for (int i = 0; i < 300; ++i) m_bar.OnCtpInstrumentStatus(&open, 0, 20260310);
            bDone = true;
        });
        for (int32_t volume = 1; volume < 50 || !bDone; ++volume) {
            const std::vector<BYTE> bytes = push(volume);
            MergeQuotePush(bytes.data(), (int)bytes.size(), &m_bar);
        }
    }
    EXPECT_EQ(g_ExchangeState[0], 9) << "a quote inside a break took SHFE as open";
    EXPECT_EQ(g_ExchangeState[1], 9) << "the status was merged off the GUI thread";
    g_CurTimeT = savedCurTime;
    g_QuoteStatusSwitch = savedSwitch;
}

// The lists and texts a session's callbacks collect while the GUI thread reads or restarts them:
// the bank registrations the transfer window copies, and the broker notices each new query
// starts afresh (its answer comes once it is asked, as the front answers). Nothing is read
// half-written, no notice loses a piece.
TEST_F(BookThreadsTest, SessionListsAndTextsCrossThreadsWhole) {
    CCtpTraderSpi* pSpi = m_bar.m_arAccounts[0].pCtpSession->m_pSpi.get();
    pSpi->m_tLoginTime = 1;
    CThostFtdcContractBankField bank {};
    Put(bank.BankID, "1");
    Put(bank.BankName, "工行");
    pSpi->OnRspQryContractBank(&bank, nullptr, 0, true);
    pSpi->m_tOutstanding = 0;  // the registrations' query is answered below, record by record
    std::vector<std::string> notices;
    m_bar.onNotice = [&](const char* text) { notices.push_back(text); };
    constexpr int kRounds = 100;
    std::atomic<bool> bDone { false };
    {
        CHangWatch watch("the session's lists and texts");
        CSessionThread session([&] {
            CThostFtdcAccountregisterField reg {};
            Put(reg.BankAccount, "6222");
            CThostFtdcNoticeField piece {};
            for (int i = 0; i < kRounds; ++i) {
                while ((int)Requests("ReqQryNotice").size() <= i) std::this_thread::yield();
                pSpi->OnRspQryAccountregister(&reg, nullptr, 0, false);
                for (const char* text : {"first.", "second.", "third."}) {
                    Put(piece.Content, text);
                    pSpi->OnRspQryNotice(&piece, nullptr, 0, text[0] == 't');
                }
            }
            bDone = true;
        });
        while (!bDone) {
            m_bar.OnAccountMenu(35378);  // the transfer window, with its copy of the registrations
            pSpi->m_tLastSend = 0;       // the clock stands still here: the next query may go
            pSpi->QueryNotice();
            platform::ProcessPendingEvents();
        }
    }
    Pump(50);
    EXPECT_EQ(notices.size(), (size_t)kRounds);
    for (const std::string& n : notices) EXPECT_EQ(n, "first.second.third.");
}

namespace {

// One account's stream of returns for as long as it runs: orders in all their states, their
// trades, rows of a positions query and funds, as a session's thread merges them.
class CReturnStream {
public:
    CReturnStream(CThreadsBar& bar, const char* pszAccount, int32_t nFirstRef)
        : m_thread([this, &bar, pszAccount, nFirstRef] { Run(bar, pszAccount, nFirstRef); }) {}
    ~CReturnStream() {
        m_bStop = true;
        m_thread.join();
    }
    int Merged() const { return m_nMerged; }

private:
    void Run(CThreadsBar& bar, const char* pszAccount, int32_t nRef) {
        static const char kStates[] = {'3', '1', '0', '5'};
        CThostFtdcInvestorPositionField row {};
        Put(row.InvestorID, pszAccount);
        Put(row.InstrumentID, "rb2605");
        row.PosiDirection = '2';
        row.HedgeFlag = '1';
        row.Position = 2;
        CThostFtdcTradingAccountField funds {};
        Put(funds.AccountID, pszAccount);
        for (int32_t n = 0; !m_bStop; ++n, ++nRef) {
            for (int s = 0; s < 4; ++s) {
                const CThostFtdcOrderField o = BookThreadsTest::CtpOrder(pszAccount, nRef, kStates[s], s == 1 ? 1 : s == 2 ? 2 : 0);
                bar.SfitRtnOrder(0, pszAccount, &o, -1);
                if (s == 1 || s == 2) {
                    const CThostFtdcTradeField t = BookThreadsTest::CtpTrade(pszAccount, nRef, nRef * 4 + s);
                    bar.SfitRtnTrade(0, pszAccount, &t, -1);
                }
            }
            bar.MergeCtpPosition(0, pszAccount, &row, (int16_t)(n % 3));
            funds.Available = 100000 + n;
            bar.MergeCtpFunds(0, pszAccount, &funds);
            ++m_nMerged;
        }
    }

    std::atomic<bool> m_bStop { false };
    std::atomic<int> m_nMerged { 0 };
    std::thread m_thread;
};

}  // namespace

// A few seconds of everything at once: two sessions merge returns as fast as they come while
// the GUI thread refills every list, answers boxes whose loops run the bar's timer, and logs an
// account out and in again. Nothing hangs, the lock checks stay quiet, the book stays whole.
TEST_F(BookThreadsTest, StressMergesListsBoxesTimerAndLogins) {
    g_TradeBaseOptions[2] = 1;  // cancels are confirmed: a box
    m_boxes.onBox = [this] {
        RunTimerSecond();
        platform::ProcessPendingEvents();
    };
    CHangWatch watch("the stress run", 180);
    CReturnStream streamX(m_bar, "10001", 1000);
    int nLogins = 0, nBoxes = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
        {
            // Y's session: its thread ends before Y is logged out, as a session's does.
            CReturnStream streamY(m_bar, "10002", 100000 + round * 1000);
            for (unsigned tab = 0; tab < TRADE_LIST_KIND_COUNT; ++tab) {
                m_bar.SelectTab(tab);
                Page(false).FillRows(1);
                Page(true).FillRows(1);
                platform::ProcessPendingEvents();
            }
            m_bar.SelectTab(4);
            Page(true).FillRows(1);
            if (Page(true).m_Grid.m_nRows > 1) {
                Page(true).ActOnOrder(0, -1, 1);
                ++nBoxes;
            }
            RunTimerSecond();
        }
        WORD nHint = 0xFFFF;
        const int nY = m_bar.FindAccount(nHint, kKeyY);
        ASSERT_GE(nY, 0);
        m_bar.LogOutAccounts(35367, nY);
        m_bar.FinishLogOut();
        AddAccount("10002", kKeyY);
        ++nLogins;
    }
    EXPECT_GT(streamX.Merged(), 0);
    EXPECT_GT(nLogins, 0);
    EXPECT_GT(nBoxes, 0);
    CSingleLock orders(&m_bar.m_mtxOrderBook, TRUE);
    for (const OrderRecord& o : m_bar.m_arOrders) EXPECT_TRUE(o.accountKey == kKeyX || o.accountKey == kKeyY);
}
