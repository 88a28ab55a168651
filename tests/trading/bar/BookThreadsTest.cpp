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
#include "platform/dialogs/MessageBox.h"
#include "tests/market/InstrumentFixture.h"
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
    void SendOrder(OrderRecord& order, AccountRecord& account) override {
        CTradeBar::SendOrder(order, account);
        if (order.status == ORDER_WAIT_OPEN) return;  // held, not sent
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

