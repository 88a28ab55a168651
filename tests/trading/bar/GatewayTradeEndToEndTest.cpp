// An own-gateway account against the gateway simulator, end to end: the link, the gateway's
// status, the enciphered accounts message and the login answer; funds and positions queries;
// a market order confirmed and filled at the station's walk; the simulator's controls (a fill
// before its insert answer, the insert answer twice) leave one order with one fill; a refused
// order and a refused login.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "market/InstrumentLookup.h"
#include "tests/market/InstrumentFixture.h"
#include "tests/trading/bar/TradeBarFixture.h"
#include "tools/gateway/GatewaySim.h"
#include "tools/gateway/GatewayTrade.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeEvents.h"
#include "trading/gateway/GatewayEnvelope.h"
#include "trading/gateway/GatewayLink.h"
#include "trading/gateway/GatewayPackets.h"

namespace {

constexpr WORD kGatewayKey = 21;
constexpr const char* kLongGatewayId = "880012345678901";  // longer than a statement block holds

class GatewayTradeEndToEndTest : public TradeBarWindowFixture<> {
protected:
    void SetUp() override {
        TradeBarWindowFixture::SetUp();
        ASSERT_TRUE(SetGatewayKey("Tq3#Lw8z"));
        WriteBrokers();
        m_sim.SetKey("Tq3#Lw8z");  // the gateway's own, whatever the client's
        ASSERT_TRUE(m_sim.Start());
        StartTrade();
        // A futures contract of the simulator's SHFE list in the client's tables.
        for (const BrokerInstrument& in : m_pTrade->Instruments().All()) {
            if (in.exchange == "SHFE" && in.productClass == THOST_FTDC_PC_Futures && in.id.size() <= 6) {
                m_Instrument = in;
                break;
            }
        }
        ASSERT_FALSE(m_Instrument.id.empty());
        FuturesTableBuilder f;
        f.AddFutures('0', m_Instrument.id.c_str(), "模拟合约", m_Instrument.id.c_str(), 1);
        f.Install();
        // The gateway's server second, after a CTP front, as in the shipped trade INI.
        WritePrivateProfileString("TradeServers", "模拟CTP前置", "0 127.0.0.1 17711", g_TradeIniPath);
        const std::string line = "1 127.0.0.1 " + std::to_string(m_sim.Port()) + " Lirano Client";
        WritePrivateProfileString("TradeServers", "模拟网关", line.c_str(), g_TradeIniPath);
        ASSERT_TRUE(CreateBar());
        Pump();
    }
    void TearDown() override {
        while (m_bar.m_arAccounts.GetSize()) m_bar.RemoveAccount(0);
        Pump();
        m_pTrade.reset();
        m_sim.Stop();
        TradeBarWindowFixture::TearDown();
        FreeInstrumentTables();
        SetGatewayKey("");
    }
    // The gateway's trading side, as its program starts it.
    void StartTrade() {
        m_pTrade = std::make_unique<CGatewaySimTrade>(m_sim, 0, std::vector<GatewaySimAccountConfig> {
            { "88001", "123456", 1000000.0 }, { kLongGatewayId, "123456", 1000000.0 }, { "880012345678", "123456", 1000000.0 } });
    }
    AccountRecord& Account() { return m_bar.m_arAccounts[0]; }
    int LogIn(const char* pszPassword, const char* pszId = "88001") {
        const int i = m_bar.AddAccount();
        AccountRecord& r = m_bar.m_arAccounts[i];
        std::strcpy(r.accountId, pszId);
        std::strcpy(r.password, pszPassword);
        r.accountKey = (int16_t)kGatewayKey;
        r.brokerIndex = 1;
        r.serverIndex = 1;
        m_bar.CreateGatewaySession(&r);
        return i;
    }
    bool Wait(const std::function<bool()>& done) { return platform::PumpUntil(done, 8000); }
    // An order of the account sent by the bar: at market, or limited to a price.
    void SendOrderOf(int lots, BYTE flags = 0, double price = 0) {
        CSingleLock lock(&m_bar.m_mtxOrderBook, TRUE);
        OrderRecord& o = *m_bar.AppendOrder();
        FindContractByInstrumentId(&o.code, m_Instrument.id.c_str());
        o.accountKey = (int16_t)kGatewayKey;
        o.market = '0';
        std::strcpy(o.instrumentId, m_Instrument.id.c_str());
        o.flags = flags;
        o.price = price;
        o.lots = lots;
        m_bar.SendOrder(o, Account());
    }
    void SendMarketOrder(int lots, BYTE flags = 0) { SendOrderOf(lots, flags); }
    // The messages of a type the gateway received, plain or enciphered.
    int Received(WORD type) {
        int n = 0;
        for (auto kind : { GatewaySimLogEntry::kFrame, GatewaySimLogEntry::kEnvelope })
            for (const std::vector<BYTE>& m : m_sim.Of(kind)) n += m.size() >= 2 && (WORD)(m[0] | m[1] << 8) == type;
        return n;
    }
    int VisibleOrders() {
        int n = 0;
        for (const OrderRecord& o : m_bar.m_arOrders) n += o.code.index >= 0 ? 1 : 0;
        return n;
    }

    CGatewaySimServer m_sim { GatewaySimConfig { 0, false } };
    std::unique_ptr<CGatewaySimTrade> m_pTrade;
    BrokerInstrument m_Instrument;
};

TEST_F(GatewayTradeEndToEndTest, AnAccountLogsInTradesAndSeesItsFundsAndPositions) {
    LogIn("123456");
    // The codes and the exchange states come in their own packets after the login's answer.
    ASSERT_TRUE(Wait([&] {
        return (Account().loginFlags & ACCOUNT_LOGIN_OK) != 0 && Account().exchangeCodes[0] != 0 && g_ExchangeState[0] == 8;
    }));
    EXPECT_STREQ(Account().shortName, "模拟客户");
    EXPECT_GE(Account().tradingDay, 20170308);
    EXPECT_EQ(Account().exchangeCodes[0], '0');
    EXPECT_EQ(g_ExchangeState[0], 8);
    // The gateway learned the account's words from the enciphered accounts message.
    EXPECT_EQ(m_pTrade->Account(0).key, (int16_t)kGatewayKey);

    ASSERT_TRUE(m_bar.SendGatewayListQuery(Account(), 0));
    ASSERT_TRUE(Wait([&] { return Account().funds.dynamicEquity == 1000000.0; }));

    SendMarketOrder(2);
    ASSERT_TRUE(Wait([&] { return m_bar.m_arOrders[0].status == ORDER_FILLED && m_bar.m_arFills.GetSize() == 1; }));
    EXPECT_GT(m_bar.m_arOrders[0].orderNo, 0);
    EXPECT_EQ(m_bar.m_arFills[0].lots, 2);
    EXPECT_DOUBLE_EQ(m_bar.m_arFills[0].price, m_pTrade->Account(0).fills[0].price);
    // The report's byte that gave the order its status is no TAS flag of the fill's.
    EXPECT_EQ(m_bar.m_arFills[0].tasContract, 0);
    EXPECT_EQ(m_pTrade->Account(0).fills[0].tasContract, 0);
    // A filled order asks for positions and funds at once.
    ASSERT_TRUE(Wait([&] { return m_bar.m_arPositions.GetSize() == 1; }));
    EXPECT_EQ(m_bar.m_arPositions[0].longLots, 2);
    EXPECT_GE(m_bar.m_arPositions[0].code.index, 0);
    ASSERT_TRUE(Wait([&] { return Account().funds.currentMargin > 0; }));

    // The orders and fills queries agree and add nothing.
    m_bar.SendGatewayListQuery(Account(), 2);
    m_bar.SendGatewayListQuery(Account(), 3);
    m_bar.SendGatewayListQuery(Account(), 0);
    const double margin = Account().funds.currentMargin;
    ASSERT_TRUE(Wait([&] { return Account().funds.currentMargin != margin || Account().lastFundsTime != 0; }));
    Pump(300);
    EXPECT_EQ(m_bar.m_arOrders.GetSize(), 1);
    EXPECT_EQ(m_bar.m_arFills.GetSize(), 1);
    // A fill the book has not got comes from the fills query with the gateway's TAS flag.
    {
        CSingleLock lock(&m_bar.m_mtxFills, TRUE);
        m_bar.m_arFills.RemoveAll();
    }
    m_bar.SendGatewayListQuery(Account(), 3);
    ASSERT_TRUE(Wait([&] { return m_bar.m_arFills.GetSize() == 1; }));
    EXPECT_EQ(m_bar.m_arFills[0].tasContract, 0);
    EXPECT_EQ(m_bar.m_arOrders[0].status, ORDER_FILLED);
}

TEST_F(GatewayTradeEndToEndTest, AFillBeforeItsAnswerAndATwiceAnsweredInsertLeaveOneOrderAndOneFill) {
    m_pTrade->SetFillBeforeAnswer(true);
    m_pTrade->SetInsertAnswerTwice(true);
    LogIn("123456");
    ASSERT_TRUE(Wait([&] { return (Account().loginFlags & ACCOUNT_LOGIN_OK) != 0; }));
    SendMarketOrder(1);
    ASSERT_TRUE(Wait([&] { return m_bar.m_arFills.GetSize() == 1 && m_bar.m_arOrders[0].status == ORDER_FILLED; }));
    Pump(300);
    EXPECT_EQ(VisibleOrders(), 1);
    EXPECT_EQ(m_bar.m_arFills.GetSize(), 1);
    EXPECT_TRUE(m_bar.m_lstHeldPackets.empty());
}

TEST_F(GatewayTradeEndToEndTest, ARestingOrderIsCancelledAndALegIsChecked) {
    LogIn("123456");
    ASSERT_TRUE(Wait([&] { return (Account().loginFlags & ACCOUNT_LOGIN_OK) != 0; }));
    SendOrderOf(3, 0, m_Instrument.Tick());  // far below the walk: it rests
    ASSERT_TRUE(Wait([&] { return m_bar.m_arOrders[0].status == ORDER_QUEUED; }));
    m_bar.CancelOrder(m_bar.m_arOrders[0], 1);
    EXPECT_EQ(m_bar.m_arOrders[0].status, ORDER_CANCEL_WAIT);
    ASSERT_TRUE(Wait([&] { return m_bar.m_arOrders[0].status == ORDER_CANCELLED && m_bar.m_arOrders[0].cancelTime != 0; }));
    EXPECT_EQ(m_bar.m_arFills.GetSize(), 0);

    // The leg check: asked, then answered (no quote here: a price of 0 gives 0 lots).
    Account().legContracts[0] = 0;
    m_bar.SendMessage(WM_LEG_QUOTE_CHECK, MakeAccountWord(0, kGatewayKey), 0);
    EXPECT_EQ(Account().legAnswers[0], -2);
    ASSERT_TRUE(Wait([&] { return Account().legAnswers[0] == 0; }));
}

TEST_F(GatewayTradeEndToEndTest, ARefusedOrderAndARefusedLoginShowTheGatewaysText) {
    LogIn("123456");
    ASSERT_TRUE(Wait([&] { return (Account().loginFlags & ACCOUNT_LOGIN_OK) != 0; }));
    // Closing what is not held.
    SendMarketOrder(1, ORDER_SELL | ORDER_CLOSE);
    ASSERT_TRUE(Wait([&] { return m_bar.m_arOrders[0].status == ORDER_ERROR; }));
    m_bar.RemoveAccount(0);
    Pump();

    LogIn("wrong");
    ASSERT_TRUE(Wait([&] { return LineText().find("88001登录失败:客户号或密码错误") != std::string::npos; }));
}

// A quick close while the one before is pending closes nothing more, whatever the gateway
// answered in between (the close resting, or filled before the positions' answer): the lots a
// pending close holds are not closable.
class GatewayQuickCloseTest : public GatewayTradeEndToEndTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GatewayQuickCloseTest, ASecondQuickCloseWhileTheFirstIsPendingClosesNothingMore) {
    const bool bRests = GetParam();
    LogIn("123456");
    ASSERT_TRUE(Wait([&] { return (Account().loginFlags & ACCOUNT_LOGIN_OK) != 0 && Account().exchangeCodes[0] != 0; }));
    SendMarketOrder(2);
    ASSERT_TRUE(Wait([&] { return m_bar.m_arPositions.GetSize() == 1 && m_bar.m_arPositions[0].longLots == 2; }));
    // The bid the close sells at: far above the walk it rests, at the least price it fills.
    g_FuturesQuotes[0].word[QUOTE_BID_PRICE] = bRests ? 99999999 : 1;
    g_FuturesQuotes[0].word[QUOTE_ASK_PRICE] = bRests ? 99999999 : 1;
    const CodeItem code = m_bar.m_arPositions[0].code;
    const DWORD word = MakeAccountWord(0, kGatewayKey);
    for (int i = 0; i < 20; ++i) {
        m_bar.QuickClose(code, 1, m_Instrument.id.c_str(), 0, 2, 2, 1, &word);  // today's lots: close today
        Pump(20);
    }
    Pump(300);
    int closes = 0;
    for (const OrderRecord& o : m_bar.m_arOrders) {
        if (!(o.flags & (ORDER_CLOSE | ORDER_CLOSE_TODAY))) continue;
        ++closes;
        EXPECT_NE(o.status, ORDER_ERROR);
    }
    EXPECT_EQ(closes, 1);
}
INSTANTIATE_TEST_SUITE_P(Closes, GatewayQuickCloseTest, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Resting" : "Filling"); });

// The gateway started again on the same trading day numbers its orders and fills on: the
// client's book of the day still holds the numbers of the first start.
TEST_F(GatewayTradeEndToEndTest, AGatewayStartedAgainTheSameDayNumbersOn) {
    LogIn("123456");
    ASSERT_TRUE(Wait([&] { return (Account().loginFlags & ACCOUNT_LOGIN_OK) != 0; }));
    SendMarketOrder(1);
    ASSERT_TRUE(Wait([&] { return m_bar.m_arOrders[0].status == ORDER_FILLED && m_bar.m_arFills.GetSize() == 1; }));
    const int32_t nOrderNo = m_bar.m_arOrders[0].orderNo, nTradeNo = m_bar.m_arFills[0].tradeNo;
    m_bar.RemoveAccount(0);
    Pump();
    m_pTrade.reset();
    platform::AdvanceFakeClock(60000);
    StartTrade();
    LogIn("123456");
    ASSERT_TRUE(Wait([&] { return (Account().loginFlags & ACCOUNT_LOGIN_OK) != 0; }));
    SendMarketOrder(1);
    ASSERT_TRUE(Wait([&] { return m_bar.m_arOrders[1].status == ORDER_FILLED && m_bar.m_arFills.GetSize() == 2; }));
    EXPECT_GT(m_bar.m_arOrders[1].orderNo, nOrderNo);
    EXPECT_GT(m_bar.m_arFills[1].tradeNo, nTradeNo);
}

// A missing key, or one the gateway does not share, ends the login with its reason instead of
// leaving it waiting for an answer that cannot come.
struct GatewayKeyCase {
    const char* name;
    const char* key;
    const char* line;
};
class GatewayKeyTest : public GatewayTradeEndToEndTest, public ::testing::WithParamInterface<GatewayKeyCase> {};

TEST_P(GatewayKeyTest, TheLoginSaysWhyItStopped) {
    SetGatewayKey(GetParam().key);
    LogIn("123456");
    ASSERT_TRUE(Wait([&] { return LineText().find(GetParam().line) != std::string::npos; })) << LineText();
    EXPECT_EQ(Account().loginFlags & ACCOUNT_LOGIN_OK, 0);
}
INSTANTIATE_TEST_SUITE_P(Keys, GatewayKeyTest, ::testing::Values(
    GatewayKeyCase{"Missing", "", "88001登录失败:网关密钥未设置!"},
    GatewayKeyCase{"NotTheGateways", "Other#Ky", "88001登录失败:通讯配置错!"}),
    [](const auto& info) { return std::string(info.param.name); });

// The gateway's statement of an account is shown and confirmed whatever the length of its id;
// a statement block keeps only its first 12 characters.
struct GatewayStatementCase {
    const char* name;
    const char* id;
};
class GatewayStatementTest : public GatewayTradeEndToEndTest, public ::testing::WithParamInterface<GatewayStatementCase> {};

TEST_P(GatewayStatementTest, TheStatementIsShownAndItsConfirmationSent) {
    std::vector<std::string> shown;
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        CString caption;
        pDialog->GetWindowText(caption);
        shown.push_back(caption.c_str());
        pDialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    LogIn("123456", GetParam().id);
    ASSERT_TRUE(Wait([&] { return Received(GW_SETTLEMENT_CONFIRM) == 1; }));
    EXPECT_EQ(shown, (std::vector<std::string> { "结算单确认" }));
    Pump();
    EXPECT_EQ(Received(GW_SETTLEMENT_CONFIRM), 1);
}
INSTANTIATE_TEST_SUITE_P(Ids, GatewayStatementTest, ::testing::Values(
    GatewayStatementCase{"Short", "88001"},
    GatewayStatementCase{"TwelveCharacters", "880012345678"},
    GatewayStatementCase{"LongerThanTheBlock", kLongGatewayId}),
    [](const auto& info) { return std::string(info.param.name); });

// The statement sent again while its box is open (a reconnect's login) goes into that box: one
// box, one confirmation.
TEST_F(GatewayTradeEndToEndTest, AStatementAgainWhileItsBoxIsOpenIsConfirmedOnce) {
    int boxes = 0;
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        if (++boxes == 1) {
            m_bar.PostMessage(WM_TRADE_EVENT, TRADE_EVENT_GATEWAY_SETTLEMENT, (LPARAM)MakeSettlementBlock(1, "88001", "结算单 重连后"));
            Pump(100);
        }
        pDialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    LogIn("123456");
    ASSERT_TRUE(Wait([&] { return Received(GW_SETTLEMENT_CONFIRM) == 1; }));
    Pump(300);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(Received(GW_SETTLEMENT_CONFIRM), 1);
}

// Every login of a link, a reconnect's too, sends the day's statement again: a day already
// confirmed is confirmed again without a box, which came back over whatever box was open.
TEST_F(GatewayTradeEndToEndTest, AReconnectsStatementOfAConfirmedDayAsksNothing) {
    int boxes = 0;
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        ++boxes;
        pDialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    const int i = LogIn("123456");
    ASSERT_TRUE(Wait([&] { return Received(GW_SETTLEMENT_CONFIRM) == 1; }));
    CGatewayLink* pLink = Account().pGatewayLink.get();
    m_sim.DropLinks();
    ASSERT_TRUE(Wait([&] { return pLink->m_nState != CGatewayLink::kConnected; }));
    platform::AdvanceFakeClock(61 * 1000);
    m_bar.CheckAccountLink(i);
    ASSERT_TRUE(Wait([&] { return Received(GW_SETTLEMENT_CONFIRM) == 2; }));
    EXPECT_EQ(boxes, 1);
}

// A statement of an account no longer logged in is not shown, and says so in the log.
TEST_F(GatewayTradeEndToEndTest, AStatementOfNoAccountIsDroppedWithALogLine) {
    int shown = 0;
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        ++shown;
        pDialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    m_bar.SendMessage(WM_TRADE_EVENT, TRADE_EVENT_GATEWAY_SETTLEMENT, (LPARAM)MakeSettlementBlock(1, "99999", "结算单"));
    EXPECT_EQ(shown, 0);
    EXPECT_NE(TempDir::Read(m_dir / "log.txt").find("gateway statement dropped: no account 99999 of broker 1"), std::string::npos);
}


}  // namespace
