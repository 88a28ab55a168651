// Sending and cancelling through the trade bar: what reaches the account's CTP session (a
// recording API object), the orders held while an exchange is closed, the cancels waiting for
// the opening, the refusals, and the follow-up orders of an ended order.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "market/TradeState.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/MessageBox.h"
#include "resources/Resources.h"
#include "platform/core/File.h"
#include "tests/trading/bar/RepricePrompt.h"
#include "tests/trading/book/BookFilesProbe.h"
#include "tests/trading/book/SteppedBookThreads.h"
#include "tests/trading/book/TradeFolderFixture.h"
#include "tests/trading/ctp/FakeTraderApi.h"
#include "tests/trading/ctp/RecordingCtpBar.h"
#include "trading/bar/TradeBar.h"
#include "trading/bar/TradeBarDialogs.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/SendRecord.h"
#include "trading/book/TradeGlobals.h"
#include "trading/ctp/CtpSession.h"
#include "trading/gateway/GatewayLink.h"

namespace {

constexpr time_t kMorning = 1781056800;  // a trading morning, 10:00 China time
constexpr int16_t kCtpKey = 7, kGatewayKey = 8, kBareKey = 9;

// The fake API that lets a test look at the disk as an order request leaves.
class CInsertWatchApi : public CFakeTraderApi {
public:
    std::function<void(const CThostFtdcInputOrderField&)> onInsert;
    int ReqOrderInsert(CThostFtdcInputOrderField* p, int id) override {
        if (onInsert && p) onInsert(*p);
        return CFakeTraderApi::ReqOrderInsert(p, id);
    }
};

class SendOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        RegisterResources();
        platform::SetFakeClock(kMorning, 0);
        std::memset(g_ExchangeState, 0, sizeof g_ExchangeState);
        std::memset(g_ExchangeStateTime, 0, sizeof g_ExchangeStateTime);
        std::memset(g_TradeBaseOptions, 0, sizeof g_TradeBaseOptions);
        g_NextLocalNo = 1000;
        g_FrameNoticeText[0] = 0;
        platform::SetMessageBoxHook([this](const CString& text, const CString& caption, UINT) {
            boxes.push_back(std::string(caption.c_str()) + "|" + text.c_str());
            return boxAnswer;
        });
        // The confirmation box is a dialog: its caption and message are recorded the same way.
        platform::SetModalDialogHook([this](CWnd* pDialog) {
            CString caption, text;
            pDialog->GetWindowText(caption);
            pDialog->GetDlgItemText(1397, text);
            boxes.push_back(std::string(caption.c_str()) + "|" + text.c_str());
            pDialog->SendMessage(WM_COMMAND, boxAnswer == IDOK ? IDOK : IDCANCEL, 0);
        });

        AccountRecord& ctp = Account(kCtpKey);
        ctp.brokerFlags = BROKER_FLAG_CTP;
        ctp.pCtpSession.reset(new CCtpSession);
        ctp.pCtpSession->m_pApi = &api;
        CtpSessionAccount a;
        a.accountKey = kCtpKey;
        std::snprintf(a.accountId, sizeof a.accountId, "%s", "10001");
        ctp.pCtpSession->m_pSpi = std::make_unique<CCtpTraderSpi>("", &api, "9999", a, &ctpBar);
        Spi().m_nFrontId = 3;
        Spi().m_nSessionId = 77;
        Spi().m_nNextOrderRef = 41;
        Spi().m_bSettlementConfirmed = 1;  // logged in to the day, its statement confirmed

        Account(kGatewayKey).pGatewayLink.reset(new CGatewayLink);
        Gateway().m_nState = CGatewayLink::kConnected;
        Gateway().m_nConnectResult = CGatewayLink::kConnected;
        Account(kBareKey);
    }
    void TearDown() override {
        platform::SetMessageBoxHook({});
        platform::SetModalDialogHook(nullptr);
        platform::UseRealClock();
    }
    AccountRecord& Account(int16_t key) {
        for (int i = 0; i < bar.m_arAccounts.GetSize(); ++i)
            if (bar.m_arAccounts[i].accountKey == key) return bar.m_arAccounts[i];
        AccountRecord& r = bar.m_arAccounts[bar.AddAccount()];
        r.accountKey = key;
        std::snprintf(r.accountId, sizeof r.accountId, "acc%d", key);
        return r;
    }
    CCtpTraderSpi& Spi() { return *Account(kCtpKey).pCtpSession->m_pSpi; }
    CGatewayLink& Gateway() { return *Account(kGatewayKey).pGatewayLink; }

    // An order at the end of the orders list; its index.
    int AddOrder(int16_t key, char market, const char* id, BYTE flags, double price, int lots) {
        CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
        OrderRecord& o = *bar.AppendOrder();
        o.accountKey = key;
        o.accountSlot = (uint16_t)(key == kCtpKey ? 0 : key == kGatewayKey ? 1 : 2);
        o.market = market;
        std::snprintf(o.instrumentId, sizeof o.instrumentId, "%s", id);
        o.flags = flags;
        o.price = price;
        o.lots = lots;
        o.lotsRemaining = lots;
        return bar.m_arOrders.GetSize() - 1;
    }
    OrderRecord& Order(int i) { return bar.m_arOrders[i]; }
    void Send(int i) {
        CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
        bar.SendOrder(Order(i), Account(Order(i).accountKey));
    }
    // An order the exchange has accepted and queued.
    int QueuedCtpOrder(char market = '0', const char* id = "rb2410") {
        const int i = AddOrder(kCtpKey, market, id, 0, 3500, 2);
        Send(i);
        Order(i).orderNo = 555;
        Order(i).status = ORDER_QUEUED;
        api.Clear();
        return i;
    }

    CInsertWatchApi api;
    CRecordingCtpBar ctpBar;
    CTradeBar bar;
    std::vector<std::string> boxes;
    int boxAnswer { IDOK };
};

// ---- sending ------------------------------------------------------------------------------

struct InsertCase {
    const char* name;
    char market;
    const char* id;
    BYTE flags;
    double price;
    BYTE attributes;
    char direction, offset, priceType, timeCondition;
    const char* exchange;
};
class InsertFieldsTest : public SendOrderTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(InsertFieldsTest, TheSessionsRequestCarriesTheOrder) {
    const InsertCase& c = GetParam();
    const int i = AddOrder(kCtpKey, c.market, c.id, c.flags, c.price, 3);
    Order(i).attributes = c.attributes;
    Send(i);

    auto calls = api.Calls("ReqOrderInsert");
    ASSERT_EQ(calls.size(), 1u);
    const auto r = calls[0].As<CThostFtdcInputOrderField>();
    EXPECT_STREQ(r.InstrumentID, c.id);
    EXPECT_STREQ(r.ExchangeID, c.exchange);
    EXPECT_EQ(r.Direction, c.direction);
    EXPECT_EQ(r.CombOffsetFlag[0], c.offset);
    EXPECT_EQ(r.OrderPriceType, c.priceType);
    EXPECT_EQ(r.TimeCondition, c.timeCondition);
    EXPECT_EQ(r.LimitPrice, c.price);
    EXPECT_EQ(r.VolumeTotalOriginal, 3);
    EXPECT_STREQ(r.OrderRef, "41");
    EXPECT_EQ(Order(i).status, ORDER_SENT);
    EXPECT_EQ(Order(i).orderRef, 41);
    EXPECT_EQ(Order(i).frontId, 3);
    EXPECT_EQ(Order(i).sessionId, 77);
    EXPECT_EQ(Order(i).createTime, (int32_t)kMorning);
    EXPECT_EQ(Order(i).orderTime, (int32_t)kMorning);
    EXPECT_EQ(bar.m_bOrdersDirty, 1);
    EXPECT_EQ(g_NextLocalNo, 1001);
}
INSTANTIATE_TEST_SUITE_P(Orders, InsertFieldsTest, ::testing::Values(
    InsertCase{"BuyOpenShfe", '0', "rb2410", 0, 3500, 0, '0', '0', '2', '3', "SHFE"},
    InsertCase{"SellCloseTodayShfeStays", '0', "rb2410", ORDER_SELL | ORDER_CLOSE_TODAY, 3500, 0, '1', '3', '2', '3', "SHFE"},
    InsertCase{"BuyCloseTodayIneStays", '3', "sc2406", ORDER_CLOSE_TODAY, 600.5, 0, '0', '3', '2', '3', "INE"},
    InsertCase{"SellCloseTodayDceIsAClose", '1', "m2409", ORDER_SELL | ORDER_CLOSE_TODAY, 3100, 0, '1', '1', '2', '3', "DCE"},
    InsertCase{"CloseTodayCzceIsAClose", '2', "SR409", ORDER_CLOSE_TODAY, 6100, 0, '0', '1', '2', '3', "CZCE"},
    InsertCase{"MarketCloseCzce", '2', "SR409", ORDER_CLOSE, 0, 0, '0', '1', '1', '1', "CZCE"},
    InsertCase{"FakOpenCffex", '5', "IF2406", ORDER_SELL, 3600.2, 1, '1', '0', '2', '1', "CFFEX"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SendOrderTest, CloseTodayOutsideShfeAndIneIsStoredAsAClose) {
    const int i = AddOrder(kCtpKey, '1', "m2409", ORDER_CLOSE_TODAY, 3100, 1);
    Send(i);
    EXPECT_EQ(Order(i).flags, ORDER_CLOSE);
    const int j = AddOrder(kCtpKey, '0', "rb2410", ORDER_CLOSE_TODAY, 3500, 1);
    Send(j);
    EXPECT_EQ(Order(j).flags, ORDER_CLOSE_TODAY);
}

TEST_F(SendOrderTest, ARefusedInsertIsReportedToTheSessionsBar) {
    api.QueueResults({ -1 });
    const int i = AddOrder(kCtpKey, '0', "rb2410", 0, 3500, 1);
    Send(i);
    EXPECT_EQ(ctpBar.Calls(), std::vector<std::string>({ "refused 41" }));
}

TEST_F(SendOrderTest, AnOrderOfNoExchangeFailsInsideTheListAndIsMarkedOutsideIt) {
    AddOrder(kCtpKey, '0', "rb2410", 0, 3500, 1);
    const int i = AddOrder(kCtpKey, 'P', "HSI2403", 0, 16000, 1);
    Send(i);
    EXPECT_EQ(bar.m_arOrders.GetSize(), 1);  // it left the list
    OrderRecord loose;
    loose.market = 'P';
    std::snprintf(loose.instrumentId, sizeof loose.instrumentId, "%s", "HSI2403");
    bar.SendOrder(loose, Account(kCtpKey));
    EXPECT_EQ(loose.status, ORDER_ERROR_UNREPORTED);
    EXPECT_TRUE(api.Calls().empty());
    EXPECT_EQ(g_NextLocalNo, 1000);
}

TEST_F(SendOrderTest, AnAccountWithoutSessionIsToldAtOnce) {
    const int i = AddOrder(kBareKey, '0', "rb2410", 0, 3500, 1);
    Send(i);
    EXPECT_EQ(Order(i).status, ORDER_ERROR_UNREPORTED);
    EXPECT_STREQ(OrderStatusText(Order(i)), "错单未报");
    EXPECT_STREQ(g_FrameNoticeText, "断线, 不能委托!");
}

TEST_F(SendOrderTest, TheLocalNumberWrapsAfter65535) {
    g_NextLocalNo = 65535;
    const int i = AddOrder(kGatewayKey, '0', "rb2410", 0, 3500, 1);
    Send(i);
    EXPECT_EQ(Order(i).orderRef & 0xFFFF, 65535);
    EXPECT_EQ(g_NextLocalNo, 0);
    const int j = AddOrder(kGatewayKey, '0', "rb2410", 0, 3500, 1);
    Send(j);
    EXPECT_EQ(Order(j).orderRef & 0xFFFF, 0);
    EXPECT_EQ(Order(j).status, ORDER_SENT);
}

// ---- a front on an earlier trading day than the book -----------------------------------------

// The CTP account's front answers an earlier trading day than the book's (it has not rolled over
// yet, or it is another front): the book takes none of its answers, so nothing goes through it.
// The trader's order fails at once and a cancel is refused, each naming both days and the way
// out; held orders and their waiting cancels wait for the front, automatic cancels too; the
// account check of the order paths (one-click, quick close, the lists' sends) says no. Once the
// front has the book's day, all of it goes through again.
class EarlierFrontTest : public SendOrderTest {
protected:
    static constexpr int32_t kBookDay = 20260611, kFrontDay = 20260610;
    void FrontFallsBehind() {
        bar.m_nTradingDay = bar.m_nBookDay = kBookDay;
        Account(kCtpKey).tradingDay = kFrontDay;
    }
    static bool NamesBothDays(const std::string& text) {
        return text.find(std::to_string(kFrontDay)) != std::string::npos && text.find(std::to_string(kBookDay)) != std::string::npos;
    }
    std::string LastMessage() const { return bar.m_nLastMessage >= 0 ? bar.m_arMessages[bar.m_nLastMessage].text.c_str() : ""; }
    // The book's day has its files, its send record among them, in a folder of the test's own.
    CTradeFolder m_folder;
};

TEST_F(EarlierFrontTest, TheTradersOrderFailsAtOnceNamingBothDays) {
    FrontFallsBehind();
    AddOrder(kCtpKey, '0', "rb2410", 0, 3500, 1);
    Send(0);
    EXPECT_TRUE(api.Calls("ReqOrderInsert").empty());
    EXPECT_EQ(bar.m_arOrders.GetSize(), 0);  // nothing stands unconfirmed
    EXPECT_TRUE(NamesBothDays(LastMessage())) << LastMessage();
    EXPECT_NE(LastMessage().find("不能委托"), std::string::npos) << LastMessage();
    OrderRecord loose;
    loose.market = '0';
    std::snprintf(loose.instrumentId, sizeof loose.instrumentId, "%s", "rb2410");
    bar.m_arMessages.RemoveAll();
    bar.m_nLastMessage = -1;
    bar.SendOrder(loose, Account(kCtpKey));
    EXPECT_EQ(loose.status, ORDER_ERROR_UNREPORTED);
    EXPECT_TRUE(NamesBothDays(LastMessage())) << LastMessage();
    EXPECT_EQ(bar.CheckGatewayLink(Account(kCtpKey)), -20);
    EXPECT_EQ(bar.CheckGatewayLink(Account(kGatewayKey)), 0);

    Account(kCtpKey).tradingDay = kBookDay;
    AddOrder(kCtpKey, '0', "rb2410", 0, 3500, 1);
    Send(0);
    EXPECT_EQ(api.Calls("ReqOrderInsert").size(), 1u);
    EXPECT_EQ(bar.CheckGatewayLink(Account(kCtpKey)), 0);
}

TEST_F(EarlierFrontTest, ACancelIsRefusedToTheTraderAndAnAutomaticOneWaits) {
    const int i = QueuedCtpOrder();
    FrontFallsBehind();
    EXPECT_FALSE(bar.CancelOrder(Order(i), 0));
    EXPECT_TRUE(boxes.empty());  // said as the order's refusal is, without holding the caller
    EXPECT_TRUE(NamesBothDays(LastMessage())) << LastMessage();
    EXPECT_NE(LastMessage().find("不能撤单"), std::string::npos) << LastMessage();
    const int nSaid = bar.m_arMessages.GetSize();
    bar.CancelOrder(Order(i), 1);
    EXPECT_EQ(bar.m_arMessages.GetSize(), nSaid);
    EXPECT_TRUE(api.Calls().empty());
    EXPECT_EQ(Order(i).status, ORDER_QUEUED);

    Account(kCtpKey).tradingDay = kBookDay;
    bar.CancelOrder(Order(i), 1);
    EXPECT_EQ(api.Calls("ReqOrderAction").size(), 1u);
}

// A start whose front answers an earlier day than the newest book of the trade folder opens that
// book; the refusal names its day, the folder and the files that hold it, so that the trader can
// tell a book of a day no front of his is on (a copied folder, a test front's) and move it away.
TEST_F(EarlierFrontTest, TheRefusalNamesTheFilesThatHoldTheBooksDay) {
    CTradeFolder folder;
    TempDir::Write(folder.DayFile(kBookDay, "Wt"), std::string(sizeof(OrderRecord), '\0'));
    TempDir::Write(folder.DayFile(kBookDay, "Sent"), "");
    ASSERT_TRUE(bar.OpenTradingDay(kFrontDay));
    ASSERT_EQ(bar.m_nTradingDay, kBookDay);
    Account(kCtpKey).tradingDay = kFrontDay;
    Send(AddOrder(kCtpKey, '0', "rb2410", 0, 3500, 1));
    const std::string names = "当前交易日20260611来自文件夹" + std::string(platform::ShownPath(g_TradeDir).c_str()) +
                              "中的交易记录: 20260611Wt, 20260611Sent";
    EXPECT_NE(LastMessage().find(names), std::string::npos) << LastMessage();
    EXPECT_TRUE(api.Calls("ReqOrderInsert").empty());
}

TEST_F(EarlierFrontTest, HeldOrdersAndWaitingCancelsWaitForTheFront) {
    const int queued = QueuedCtpOrder();
    g_ExchangeState[0] = 9;
    bar.CancelOrder(Order(queued), 0);
    ASSERT_EQ(Order(queued).cancelMark, CANCEL_AT_OPEN);
    const int held = AddOrder(kCtpKey, '0', "rb2410", 0, 3400, 1);
    Send(held);
    ASSERT_EQ(Order(held).status, ORDER_WAIT_OPEN);
    FrontFallsBehind();
    bar.OnExchangeStatus(0, 8, 0);
    bar.OnAccountLoginDone(&Account(kCtpKey));
    EXPECT_EQ(Order(held).status, ORDER_WAIT_OPEN);
    EXPECT_EQ(Order(queued).cancelMark, CANCEL_AT_OPEN);
    EXPECT_TRUE(api.Calls().empty());
    EXPECT_TRUE(boxes.empty());

    Account(kCtpKey).tradingDay = kBookDay;
    bar.OnAccountLoginDone(&Account(kCtpKey));
    EXPECT_EQ(Order(held).status, ORDER_SENT);
    EXPECT_EQ(api.Calls("ReqOrderInsert").size(), 1u);
    EXPECT_EQ(api.Calls("ReqOrderAction").size(), 1u);
}

// A rest and a reverse that come due while the account's front is behind are what the program
// sends by itself: they wait, held, in the list with the marks of the orders they follow, and go
// out once each when the front has the book's day; nothing goes again.
TEST_F(EarlierFrontTest, ARestAndAReverseDueWhileBehindGoOutOnceTheFrontHasTheDay) {
    g_ExchangeState[0] = 8;  // open
    const int first = AddOrder(kCtpKey, '0', "rb2410", 0, 3500, 10);
    Order(first).handlingFlags = HANDLING_RESEND_REST;
    Order(first).resendPrice = 3490;
    Send(first);
    const int close = AddOrder(kCtpKey, '0', "rb2410", ORDER_SELL | ORDER_CLOSE_TODAY, 3500, 4);
    Order(close).originStage = ORIGIN_STAGE_REVERSE;
    Send(close);
    api.Clear();
    FrontFallsBehind();
    {
        CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
        Order(first).orderNo = 901;
        Order(first).lotsFilled = 3;
        Order(first).status = ORDER_PART_CANCELLED;
        bar.OnOrderNumberKnown(Order(first), first);
        Order(close).orderNo = 902;
        Order(close).lotsFilled = 4;
        Order(close).lotsRemaining = 0;
        Order(close).status = ORDER_FILLED;
        bar.OnOrderFilled(Order(close));
    }
    EXPECT_TRUE(api.Calls("ReqOrderInsert").empty());
    ASSERT_EQ(bar.m_arOrders.GetSize(), 4);
    for (int i : { 2, 3 }) EXPECT_EQ(Order(i).status, ORDER_WAIT_OPEN) << i;
    EXPECT_EQ(Order(first).followUp, 2);
    EXPECT_EQ(Order(close).followUp, 3);
    EXPECT_TRUE(NamesBothDays(LastMessage())) << LastMessage();

    bar.OnAccountLoginDone(&Account(kCtpKey));  // still behind
    EXPECT_TRUE(api.Calls("ReqOrderInsert").empty());
    Account(kCtpKey).tradingDay = kBookDay;
    bar.OnAccountLoginDone(&Account(kCtpKey));
    const auto sent = api.Calls("ReqOrderInsert");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].As<CThostFtdcInputOrderField>().VolumeTotalOriginal + sent[1].As<CThostFtdcInputOrderField>().VolumeTotalOriginal, 7 + 4);
    bar.OnAccountLoginDone(&Account(kCtpKey));
    EXPECT_EQ(api.Calls("ReqOrderInsert").size(), 2u);
}

// A re-price cancels the order and sends its unfilled rest at the new price once the cancel is
// answered. One whose cancel does not leave (the front on an earlier day, or down) leaves the
// order as it was: when the trader later cancels it himself, no rest goes out at that price.
struct FrontRepriceCase {
    const char* name;
    bool behind, down;
    size_t rests;  // orders sent once the cancel is answered
};
class RepriceThroughFrontTest : public EarlierFrontTest, public ::testing::WithParamInterface<FrontRepriceCase> {
protected:
    void SetUp() override {
        EarlierFrontTest::SetUp();
        m_pOldDialogs = g_pTradeBarDialogs;
        g_pTradeBarDialogs = &m_dialogs;
    }
    void TearDown() override {
        g_pTradeBarDialogs = m_pOldDialogs;
        EarlierFrontTest::TearDown();
    }
    CRepricePrompt m_dialogs;
    ITradeBarDialogs* m_pOldDialogs { nullptr };
};

TEST_P(RepriceThroughFrontTest, OnlyACancelThatLeftSendsTheRestLater) {
    const FrontRepriceCase& c = GetParam();
    const int i = QueuedCtpOrder();
    Order(i).lots = 6;
    Order(i).lotsFilled = 2;
    bar.m_nTradingDay = bar.m_nBookDay = kBookDay;
    Account(kCtpKey).tradingDay = kBookDay;
    if (c.behind) FrontFallsBehind();
    if (c.down) api.QueueResults({ -1 });
    const OrderRecord before = Order(i);
    bar.RepriceOrders(0, Order(i), 0);
    if (c.rests == 0) {
        EXPECT_EQ(Order(i).resendPrice, before.resendPrice);
        EXPECT_EQ(Order(i).handlingFlags, before.handlingFlags);
        EXPECT_EQ(api.Calls("ReqOrderAction").size(), c.down ? 1u : 0u);
        if (c.behind) {
            EXPECT_TRUE(NamesBothDays(LastMessage())) << LastMessage();
            EXPECT_NE(LastMessage().find("不能改价"), std::string::npos) << LastMessage();
        }
        // The front has the day and is up again; the trader cancels the order himself.
        Account(kCtpKey).tradingDay = kBookDay;
        EXPECT_TRUE(bar.CancelOrder(Order(i), 0));
    }
    // The exchange answers the cancel.
    Order(i).status = ORDER_PART_CANCELLED;
    Order(i).lotsRemaining = 0;
    {
        CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
        bar.OnOrderNumberKnown(Order(i), i);
    }
    const auto inserts = api.Calls("ReqOrderInsert");
    ASSERT_EQ(inserts.size(), c.rests);
    if (c.rests) {
        EXPECT_EQ(inserts[0].As<CThostFtdcInputOrderField>().LimitPrice, 3600);
        EXPECT_EQ(inserts[0].As<CThostFtdcInputOrderField>().VolumeTotalOriginal, 4);
    }
    EXPECT_TRUE(boxes.empty());
}
INSTANTIATE_TEST_SUITE_P(Fronts, RepriceThroughFrontTest, ::testing::Values(
    FrontRepriceCase{"OnTheDay", false, false, 1},
    FrontRepriceCase{"OnAnEarlierDay", true, false, 0},
    FrontRepriceCase{"Down", false, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- held orders --------------------------------------------------------------------------

TEST_F(SendOrderTest, AnOrderHeldWhileClosedGoesOutWithAFreshNumberOnTheOpening) {
    g_ExchangeState[1] = 5;  // DCE: call auction entry ended
    const int i = AddOrder(kGatewayKey, '1', "m2409", ORDER_SELL, 3100, 2);
    const int c = AddOrder(kCtpKey, '1', "m2409", 0, 3100, 1);
    CBookFilesProbe files(bar);
    Send(i);
    Send(c);
    EXPECT_EQ(Order(i).status, ORDER_WAIT_OPEN);
    EXPECT_TRUE(files.ChangesReachTheFiles());
    EXPECT_STREQ(OrderStatusText(Order(i)), "等待开盘");
    EXPECT_TRUE(api.Calls().empty());
    EXPECT_EQ(g_NextLocalNo, 1000);  // no number is used while held

    g_NextLocalNo = 2000;
    const int32_t shown = bar.LatestListStamp(2);
    bar.OnExchangeStatus(1, 8, 0);
    EXPECT_GT(bar.LatestListStamp(2), shown);  // the list no longer shows them held
    EXPECT_EQ(Order(i).status, ORDER_SENT);
    EXPECT_EQ(Order(i).orderRef & 0xFFFF, 2001);  // sent from the last order to the first
    EXPECT_EQ(Order(i).flags, ORDER_SELL);
    EXPECT_EQ(Order(c).status, ORDER_SENT);
    ASSERT_EQ(api.Calls("ReqOrderInsert").size(), 1u);
    EXPECT_STREQ(api.Calls("ReqOrderInsert")[0].As<CThostFtdcInputOrderField>().InstrumentID, "m2409");
}

// An exchange can open while an account logs in to the new day, its statement not confirmed yet
// (a front refuses its orders then, and the order would be lost): its held orders wait, and go
// out once its login is done, as the exchange is open by then.
TEST_F(SendOrderTest, HeldOrdersOfAnAccountNotReadyAtTheOpeningGoOutWhenItsLoginIsDone) {
    g_ExchangeState[0] = 9;
    const int i = AddOrder(kCtpKey, '0', "rb2410", 0, 3500, 1);
    Send(i);
    Spi().m_bSettlementConfirmed = 0;
    bar.OnExchangeStatus(0, 8, 0);
    EXPECT_EQ(Order(i).status, ORDER_WAIT_OPEN);
    EXPECT_TRUE(api.Calls("ReqOrderInsert").empty());

    Spi().m_bSettlementConfirmed = 1;
    bar.OnAccountLoginDone(&Account(kCtpKey));
    EXPECT_EQ(Order(i).status, ORDER_SENT);
    EXPECT_EQ(api.Calls("ReqOrderInsert").size(), 1u);
    bar.OnAccountLoginDone(&Account(kCtpKey));  // sent once
    EXPECT_EQ(api.Calls("ReqOrderInsert").size(), 1u);
}

TEST_F(SendOrderTest, CffexOpensSlotBySlot) {
    g_ExchangeState[3] = 9;
    g_ExchangeState[6] = 9;
    const int bond = AddOrder(kCtpKey, '5', "T2409", 0, 102.5, 1);
    const int index = AddOrder(kCtpKey, '5', "IF2406", 0, 3600, 1);
    Send(bond);
    Send(index);
    bar.OnExchangeStatus(6, 8, 0);
    EXPECT_EQ(Order(index).status, ORDER_SENT);
    EXPECT_EQ(Order(bond).status, ORDER_WAIT_OPEN);
    bar.OnExchangeStatus(3, 4, 0);
    EXPECT_EQ(Order(bond).status, ORDER_SENT);
    EXPECT_EQ(api.Calls("ReqOrderInsert").size(), 2u);
}

// ---- cancelling ---------------------------------------------------------------------------

TEST_F(SendOrderTest, ACancelReachesTheSessionAsADeleteAction) {
    const int i = QueuedCtpOrder();
    bar.CancelOrder(Order(i), 0);
    auto calls = api.Calls("ReqOrderAction");
    ASSERT_EQ(calls.size(), 1u);
    const auto r = calls[0].As<CThostFtdcInputOrderActionField>();
    EXPECT_EQ(r.ActionFlag, THOST_FTDC_AF_Delete);
    EXPECT_STREQ(r.OrderRef, "41");
    EXPECT_EQ(r.FrontID, 3);
    EXPECT_EQ(r.SessionID, 77);
    EXPECT_STREQ(r.ExchangeID, "SHFE");
    EXPECT_STREQ(r.InstrumentID, "rb2410");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(bar.m_bOrdersDirty, 1);
}

struct RefusalCase {
    const char* name;
    int32_t sessionId, orderNo, lots, filled;
    BYTE silent;
    const char* box;
};
class CancelRefusalTest : public SendOrderTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CancelRefusalTest, NothingIsSentAndTheUserIsToldUnlessSilent) {
    const RefusalCase& c = GetParam();
    const int i = AddOrder(kCtpKey, '0', "rb2410", 0, 3500, c.lots);
    Order(i).status = ORDER_QUEUED;
    Order(i).sessionId = c.sessionId;
    Order(i).orderNo = c.orderNo;
    Order(i).lotsFilled = c.filled;
    bar.CancelOrder(Order(i), c.silent);
    EXPECT_TRUE(api.Calls().empty());
    if (c.box[0]) EXPECT_EQ(boxes, std::vector<std::string>({ std::string("|") + c.box }));
    else EXPECT_TRUE(boxes.empty());
}
INSTANTIATE_TEST_SUITE_P(Refusals, CancelRefusalTest, ::testing::Values(
    RefusalCase{"NoNumbers", 0, 0, 2, 0, 0, "委托号或系统号为零, 无法撤单!"},
    RefusalCase{"NoNumbersSilent", 0, 0, 2, 0, 1, ""},
    RefusalCase{"AllFilled", 77, 555, 2, 2, 0, "未成交手数为零, 无法撤单!"},
    RefusalCase{"AllFilledSilent", 77, 555, 2, 2, 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A cancel that cannot leave (the CTP front down, the gateway's link closed) leaves the order as
// it was and says so: in a box when the user asked, on the message line when the bar cancelled
// by itself.
struct CancelNotSentCase {
    const char* name;
    bool ctp;
    BYTE silent;
    bool box;
};
class CancelNotSentTest : public SendOrderTest, public ::testing::WithParamInterface<CancelNotSentCase> {};

TEST_P(CancelNotSentTest, TheOrderStaysAndTheUserIsTold) {
    const CancelNotSentCase& c = GetParam();
    const std::string kText = "交易通讯断开, 无法撤单!  请您在交易通讯正常后再撤单";
    int i;
    if (c.ctp) {
        i = QueuedCtpOrder();
        api.QueueResults({ -1 });  // the front is down
    } else {
        i = AddOrder(kGatewayKey, '0', "rb2410", 0, 3500, 2);
        Send(i);
        Order(i).orderNo = 88;
        Order(i).status = ORDER_QUEUED;
        Gateway().m_nState = CGatewayLink::kClosed;
    }
    bar.m_bOrdersDirty = 0;
    bar.CancelOrder(Order(i), c.silent);
    EXPECT_EQ(Order(i).status, ORDER_QUEUED);
    EXPECT_EQ(bar.m_bOrdersDirty, 0);
    EXPECT_EQ(boxes, c.box ? std::vector<std::string> { "|" + kText } : std::vector<std::string> {});
    if (c.silent) {
        EXPECT_EQ(std::string(g_FrameNoticeText), kText);
    }
}
INSTANTIATE_TEST_SUITE_P(Sessions, CancelNotSentTest, ::testing::Values(
    CancelNotSentCase{"CtpAsked", true, 0, true},
    CancelNotSentCase{"CtpByTheBar", true, 1, false},
    CancelNotSentCase{"GatewayAsked", false, 0, true},
    CancelNotSentCase{"GatewayByTheBar", false, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A cancel waiting for the opening that cannot leave then waits for the next opening.
TEST_F(SendOrderTest, AWaitingCancelThatCannotLeaveKeepsWaiting) {
    const int i = QueuedCtpOrder();
    g_ExchangeState[0] = 9;
    bar.CancelOrder(Order(i), 0);
    api.QueueResults({ -1 });
    bar.OnExchangeStatus(0, 4, 0);
    EXPECT_EQ(Order(i).cancelMark, CANCEL_AT_OPEN);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SendOrderTest, ACancelWhileClosedWaitsForTheOpeningAndGoesOutSilently) {
    const int i = QueuedCtpOrder();
    g_ExchangeState[0] = 9;
    bar.CancelOrder(Order(i), 0);
    EXPECT_EQ(Order(i).cancelMark, CANCEL_AT_OPEN);
    EXPECT_STREQ(OrderStatusText(Order(i)), "待开盘撤");
    EXPECT_TRUE(api.Calls().empty());

    g_TradeBaseOptions[2] = 1;  // would ask, but the waiting cancel is silent
    bar.OnExchangeStatus(0, 4, 0);
    EXPECT_EQ(api.Calls("ReqOrderAction").size(), 1u);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Order(i).cancelMark, 0);
    platform::AdvanceFakeClock(30000);
    bar.OnExchangeStatus(0, 8, 0);
    EXPECT_EQ(api.Calls("ReqOrderAction").size(), 1u);  // once
}

TEST_F(SendOrderTest, ACancelWhileInitialisingGoesOutAtOnce) {
    const int i = QueuedCtpOrder();
    g_ExchangeState[0] = 1;
    bar.CancelOrder(Order(i), 0);
    EXPECT_EQ(api.Calls("ReqOrderAction").size(), 1u);
    EXPECT_EQ(Order(i).cancelMark, 0);
}

TEST_F(SendOrderTest, AnOrderAlreadyCancelledIsAskedAboutOnceEvenWithCancelConfirmation) {
    g_TradeBaseOptions[2] = 1;
    const int i = QueuedCtpOrder();
    Order(i).status = ORDER_PART_CANCELLED;
    Order(i).lotsFilled = 1;
    boxAnswer = IDCANCEL;
    bar.CancelOrder(Order(i), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Lirano撤单确认|委托号: 555\r\n\r\n该委托单已经撤销或等待撤消", 0), 0u);
    EXPECT_TRUE(api.Calls().empty());

    boxes.clear();
    boxAnswer = IDOK;
    bar.CancelOrder(Order(i), 0);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(api.Calls("ReqOrderAction").size(), 1u);
    bar.CancelOrder(Order(i), 1);  // silent: not again
    EXPECT_EQ(api.Calls("ReqOrderAction").size(), 1u);
}

TEST_F(SendOrderTest, CancelConfirmationNamesTheAccountAndOrder) {
    g_TradeBaseOptions[2] = 1;
    const int i = QueuedCtpOrder();
    boxAnswer = IDCANCEL;
    bar.CancelOrder(Order(i), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Lirano撤单确认|客户号: acc7\r\n委托号: 555", 0), 0u);
    EXPECT_TRUE(api.Calls().empty());
}

TEST_F(SendOrderTest, AGatewayCancelNeedsTheLinkAndTakesALocalNumber) {
    const int i = AddOrder(kGatewayKey, '0', "rb2410", 0, 3500, 2);
    Send(i);
    Order(i).orderNo = 88;
    Order(i).status = ORDER_QUEUED;
    Gateway().m_nState = CGatewayLink::kClosed;
    bar.CancelOrder(Order(i), 0);
    EXPECT_EQ(boxes, std::vector<std::string>({ "|交易通讯断开, 无法撤单!  请您在交易通讯正常后再撤单" }));
    EXPECT_EQ(Order(i).status, ORDER_QUEUED);

    Gateway().m_nState = CGatewayLink::kConnected;
    g_NextLocalNo = 3000;
    bar.CancelOrder(Order(i), 0);
    EXPECT_EQ(Order(i).status, ORDER_CANCEL_WAIT);
    EXPECT_EQ(Order(i).orderRef & 0xFFFF, 3000);
    EXPECT_EQ(g_NextLocalNo, 3001);
}

// ---- follow-up orders ---------------------------------------------------------------------

TEST_F(SendOrderTest, TheRestOfAPartlyCancelledOrderIsSentOnceAtItsResendPrice) {
    g_TradeArrayGrowBy[0] = 1;  // every append moves the list
    const int i = QueuedCtpOrder();
    Order(i).lots = 10;
    Order(i).lotsFilled = 3;
    Order(i).lotsRemaining = 0;
    Order(i).status = ORDER_PART_CANCELLED;
    Order(i).handlingFlags = 0x10;
    Order(i).resendPrice = 3490;
    Order(i).batchNo = 12;
    {
        CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
        bar.OnOrderNumberKnown(Order(i), i);
        bar.OnOrderNumberKnown(Order(i), i);
    }
    ASSERT_EQ(bar.m_arOrders.GetSize(), 2);
    const OrderRecord& rest = Order(1);
    EXPECT_EQ(rest.lots, 7);
    EXPECT_EQ(rest.price, 3490);
    EXPECT_EQ(rest.batchNo, 12);
    EXPECT_EQ(rest.status, ORDER_SENT);
    EXPECT_EQ(Order(i).followUp, 1);
    EXPECT_EQ(Order(i).progressFlags & 0x11, 0x11);
    auto calls = api.Calls("ReqOrderInsert");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].As<CThostFtdcInputOrderField>().VolumeTotalOriginal, 7);
    EXPECT_EQ(calls[0].As<CThostFtdcInputOrderField>().LimitPrice, 3490);
    g_TradeArrayGrowBy[0] = 3000;
}

TEST_F(SendOrderTest, AReverseOpensTheSameSideOnceWhenTheCloseIsFilled) {
    g_TradeArrayGrowBy[0] = 1;
    const int i = AddOrder(kCtpKey, '0', "rb2410", ORDER_SELL | ORDER_CLOSE_TODAY, 3500, 4);
    Order(i).originStage = 0x80;
    Send(i);
    api.Clear();
    Order(i).lotsRemaining = 0;
    {
        CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
        bar.OnOrderFilled(Order(i));
        bar.OnOrderFilled(Order(i));
    }
    ASSERT_EQ(bar.m_arOrders.GetSize(), 2);
    EXPECT_EQ(Order(1).flags, ORDER_SELL);
    EXPECT_EQ(Order(1).lots, 4);
    EXPECT_EQ(Order(i).followUp, 1);
    auto calls = api.Calls("ReqOrderInsert");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].As<CThostFtdcInputOrderField>().CombOffsetFlag[0], THOST_FTDC_OF_Open);
    EXPECT_EQ(calls[0].As<CThostFtdcInputOrderField>().Direction, THOST_FTDC_D_Sell);
    g_TradeArrayGrowBy[0] = 3000;
}

// Whatever sends an order, what the send changed is on disk, in the day's send record, when the
// request leaves: the order with its reference and session, and for a follow-up the first
// order's mark that it went. A book read from the trade folder then (a start after a crash)
// has them so.
// The newest entry of records a send wrote: the writer's marks of the lists it saved may come
// after it at any moment.
const CSendRecord::Entry* LastRecordsEntry(const CSendRecord::Contents& record) {
    for (auto it = record.entries.rbegin(); it != record.entries.rend(); ++it)
        if (it->kind == CSendRecord::ENTRY_RECORDS) return &*it;
    return nullptr;
}

// The bar's threads stand still until waited for, as a kill leaves them: the entries are read
// as staged, and the restart reads the trade folder alone.
TEST_F(SendOrderTest, WhatASendChangesIsOnDiskBeforeItsRequestLeaves) {
    CSteppedBookThreads stepped;
    if (!stepped.Stepped()) GTEST_SKIP() << "a build without the test hooks";
    CBookFilesProbe files(bar);
    std::vector<std::vector<OrderRecord>> onDisk;  // per request, the orders of the record's last entry
    api.onInsert = [&](const CThostFtdcInputOrderField&) {
        CSendRecord::Contents record;
        CSendRecord::Read(bar.SendRecordPath(), record);
        const CSendRecord::Entry* pLast = LastRecordsEntry(record);
        std::vector<OrderRecord> orders;
        for (const CSendRecord::Item& item : pLast ? pLast->items : std::vector<CSendRecord::Item>()) {
            if (item.list != BOOK_ORDERS) continue;
            orders.emplace_back();
            DecodeRecord((const BYTE*)item.after.data(), orders.back());
        }
        onDisk.push_back(orders);
    };
    // Held for the opening, sent as the exchange opens.
    g_ExchangeState[0] = 9;
    const int held = AddOrder(kCtpKey, '0', "rb2410", 0, 3500, 10);
    Send(held);
    EXPECT_TRUE(onDisk.empty());
    bar.OnExchangeStatus(0, 8, 0);
    ASSERT_EQ(onDisk.size(), 1u);
    ASSERT_EQ(onDisk[0].size(), 1u);
    EXPECT_EQ(onDisk[0][0].status, ORDER_SENT);
    EXPECT_EQ(onDisk[0][0].orderRef, 41);
    EXPECT_EQ(onDisk[0][0].frontId, 3);
    EXPECT_EQ(onDisk[0][0].sessionId, 77);
    // Its rest, once it ended partly cancelled.
    Order(held).orderNo = 555;
    Order(held).lotsFilled = 3;
    Order(held).status = ORDER_PART_CANCELLED;
    Order(held).handlingFlags = 0x10;
    Order(held).resendPrice = 3490;
    {
        CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
        bar.OnOrderNumberKnown(Order(held), held);
    }
    ASSERT_EQ(onDisk.size(), 2u);
    ASSERT_EQ(onDisk[1].size(), 2u);
    EXPECT_EQ(onDisk[1][0].lots, 7);
    EXPECT_EQ(onDisk[1][0].orderRef, 42);
    EXPECT_EQ(onDisk[1][1].progressFlags & PROGRESS_REST_SENT, PROGRESS_REST_SENT);
    EXPECT_EQ(onDisk[1][1].followUp, 1);
    // The reverse of a close, once the close is filled.
    const int close = AddOrder(kCtpKey, '0', "rb2410", ORDER_SELL | ORDER_CLOSE_TODAY, 3500, 4);
    Order(close).originStage = ORIGIN_STAGE_REVERSE;
    Send(close);
    Order(close).lotsRemaining = 0;
    {
        CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
        bar.OnOrderFilled(Order(close));
    }
    ASSERT_EQ(onDisk.size(), 4u);
    ASSERT_EQ(onDisk[3].size(), 2u);
    EXPECT_EQ(onDisk[3][0].flags, ORDER_SELL);
    EXPECT_EQ(onDisk[3][1].followUp, 3);

    CTradeBook restarted;
    restarted.m_nTradingDay = bar.m_nTradingDay.load();
    restarted.LoadOrderBook();
    ASSERT_EQ(restarted.m_arOrders.GetSize(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(restarted.m_arOrders[i].status, Order(i).status);
        EXPECT_EQ(restarted.m_arOrders[i].orderRef, Order(i).orderRef);
        EXPECT_EQ(restarted.m_arOrders[i].followUp, Order(i).followUp);
    }
    EXPECT_EQ(restarted.m_arOrders[0].progressFlags & PROGRESS_REST_SENT, PROGRESS_REST_SENT);

    // Through the own gateway, with the local number of its message.
    const int gateway = AddOrder(kGatewayKey, '1', "m2409", 0, 3100, 1);
    Send(gateway);
    CSendRecord::Contents record;
    CSendRecord::Read(bar.SendRecordPath(), record);
    const CSendRecord::Entry* pLast = LastRecordsEntry(record);
    ASSERT_TRUE(pLast && !pLast->items.empty());
    OrderRecord last;
    DecodeRecord((const BYTE*)pLast->items[0].after.data(), last);
    EXPECT_EQ(last.status, ORDER_SENT);
    EXPECT_EQ(last.orderRef, Order(gateway).orderRef);
    EXPECT_EQ(last.accountKey, kGatewayKey);
}

}  // namespace
