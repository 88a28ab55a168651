// A CTP session logs into the simulated broker front through our library, in one process: the
// front runs on the test's event loop, the callbacks on the API's thread, the bar is a
// recording one and the test plays its timer and its settlement confirmation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "ctp/CtpWire.h"
#include "ctp/CtpWireLists.h"
#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "tests/trading/ctp/RecordingCtpBar.h"
#include "tools/broker/BrokerServer.h"
#include "tests/trading/ctp/TestBroker.h"
#include "trading/book/TradeGlobals.h"
#include "tests/market/InstrumentFixture.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeBook.h"
#include "trading/ctp/CtpSession.h"

namespace {

// The bar is a recording one, or one that merges into a real book as well.
template <class Bar>
class CtpBrokerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        platform::SetFakeClock(CTime(2026, 3, 10, 10, 0, 0).GetTime(), 0);
        m_dir = std::filesystem::temp_directory_path() / ("ctp_e2e_" + std::to_string(getpid()) + "_" + std::to_string(++s_serial));
        std::filesystem::create_directories(m_dir);
        g_Trade2Dir = (m_dir.string() + "/").c_str();
        g_TradeIniPath = (m_dir / "LrTrade.ini").string().c_str();
        config = TestBrokerConfig();
    }
    void TearDown() override {
        CloseSession();
        front.reset();
        platform::UseRealClock();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    void Start() {
        front = std::make_unique<CBrokerServer>(config);
        ASSERT_TRUE(front->Start(0));
        session = NewSession();
    }
    std::unique_ptr<CCtpSession> NewSession() {
        CtpSessionAccount a;
        a.brokerIndex = 0;
        a.accountKey = 5;
        std::snprintf(a.accountId, sizeof a.accountId, "%s", kUser);
        std::snprintf(a.password, sizeof a.password, "%s", "123456");
        return std::make_unique<CCtpSession>(std::vector<std::string> { "tcp://127.0.0.1:" + std::to_string(front->Port()) }, kBroker,
                                             kAuthCode, a, &bar, "");
    }
    // As the bar closes an account: no disconnection report for the release.
    void CloseSession() {
        if (!session) return;
        session->m_pSpi->m_bClosing = 1;
        session.reset();
    }
    CCtpTraderSpi& Spi() { return *session->m_pSpi; }
    // The session's bank lists as its thread has them now.
    std::vector<BankRegistrationRecord> Registrations() {
        CSingleLock lock(&Spi().m_mtxBanks, TRUE);
        return Spi().m_arBankRegistrations;
    }
    size_t ContractBankCount() {
        CSingleLock lock(&Spi().m_mtxBanks, TRUE);
        return Spi().m_arContractBanks.size();
    }
    std::string FlowFile(const char* name) const { return (m_dir / "5" / name).string(); }
    // Runs the bar's timer (a scheduler run every 200 ms, the held clock two seconds on) and
    // the bar's confirmation of a shown settlement, until done() holds.
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 15000) {
        return platform::PumpUntil(
            [&] {
                if (done()) return true;
                if (bar.Events(0xFF01).size() > m_nConfirmed) {
                    ++m_nConfirmed;
                    Spi().ConfirmSettlement();
                }
                platform::AdvanceFakeClock(2000);
                Spi().SendPendingQueries();
                platform::ProcessPendingEvents(200);
                return done();
            },
            timeoutMs);
    }
    bool Journaled(const std::string& entry) {
        auto j = bar.Journal();
        return std::find(j.begin(), j.end(), entry) != j.end();
    }
    // The journal without its repeats in a row, for a failure's message.
    std::string JournalText() {
        std::string text;
        std::string last;
        for (const std::string& entry : bar.Journal()) {
            if (entry != last) text += entry + "\n";
            last = entry;
        }
        return text;
    }
    // Position of the first entry starting with prefix, -1 when none.
    int FirstAt(const std::string& prefix) {
        auto j = bar.Journal();
        for (size_t i = 0; i < j.size(); ++i) {
            if (j[i].rfind(prefix, 0) == 0) return (int)i;
        }
        return -1;
    }

    BrokerConfig config;
    std::unique_ptr<CBrokerServer> front;
    Bar bar;
    std::unique_ptr<CCtpSession> session;

private:
    static inline int s_serial = 0;
    std::filesystem::path m_dir;
    size_t m_nConfirmed { 0 };
};

using CtpBrokerTest = CtpBrokerFixture<CRecordingCtpBar>;

TEST_F(CtpBrokerTest, LogsInConfirmsQueriesTradesAndReconnects) {
    Start();
    ASSERT_TRUE(RunUntil([&] { return bar.CountCalls("login ") == 1; }));
    const std::string day = front->Book().TradingDay();
    EXPECT_EQ(bar.Calls().at(0), "login 10001 " + day + " 0");
    EXPECT_EQ(g_CtpTradingDay, std::atoi(day.c_str()));

    // The settlement is shown (the bar confirms it), then the login's queries run in turn.
    ASSERT_TRUE(RunUntil([&] { return Registrations().size() == 2 && !bar.Events(0xFF07).empty(); }));
    EXPECT_EQ(bar.Events(0xFF01).size(), 1u);
    EXPECT_NE(bar.Events(0xFF01)[0].text.find("交易结算单"), std::string::npos);
    EXPECT_EQ(Spi().m_bSettlementConfirmed, 1);
    const int investor = FirstAt("investor"), code = FirstAt("code "), funds = FirstAt("funds"), position = FirstAt("position "),
              completed = FirstAt("post 0xFF09"), notice = FirstAt("post 0xFF07"), form = FirstAt("post 1166:16");
    const std::string journal = JournalText();
    EXPECT_LT(FirstAt("post 0xFF01"), investor) << journal;
    EXPECT_LT(investor, code) << journal;
    EXPECT_LT(code, funds) << journal;
    EXPECT_LT(funds, position) << journal;
    EXPECT_LT(position, completed) << journal;
    EXPECT_LT(completed, notice) << journal;
    EXPECT_LT(notice, form) << journal;  // the trading notices, then the token's form
    EXPECT_TRUE(Journaled("position none 0"));  // a new account holds nothing
    EXPECT_TRUE(Journaled("wait 查询资金账户成功"));
    // The out-of-use bank is not listed; the other two are registered.
    ASSERT_EQ(ContractBankCount(), 2u);
    EXPECT_STREQ(Registrations()[1].BankID, "2");

    // An order's returns reach the bar.
    const BrokerInstrument* rebar = nullptr;
    for (const BrokerInstrument& in : front->Book().Instruments().All()) {
        if (in.product == "rb" && in.productClass == THOST_FTDC_PC_Futures) {
            rebar = &in;
            break;
        }
    }
    ASSERT_TRUE(rebar);
    OrderRecord order;
    order.market = '0';
    std::snprintf(order.instrumentId, sizeof order.instrumentId, "%s", rebar->id.c_str());
    order.price = front->Book().PriceNow(*rebar) + 10 * rebar->Tick();
    order.lots = 1;
    ASSERT_EQ(Spi().InsertOrder(order), 0);
    EXPECT_GT(order.orderRef, 0);
    ASSERT_TRUE(RunUntil([&] {
        front->Step();
        return !bar.Trades().empty();
    }));
    EXPECT_GE(bar.CountCalls("order -1"), 1);
    EXPECT_EQ(std::atoi(bar.Orders().at(0).OrderRef), order.orderRef);
    EXPECT_EQ(bar.Orders().at(0).FrontID, order.frontId);
    EXPECT_EQ(bar.Orders().at(0).SessionID, order.sessionId);
    EXPECT_EQ(bar.CountCalls("trade -1"), 1);

    // A dropped front: reported, reconnected, logged in again without a second settlement step.
    front->DropLinks();
    ASSERT_TRUE(RunUntil([&] { return bar.CountCalls("login ") == 2; }));
    auto dropped = bar.Events(0xFF03);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].lParam, 5);
    EXPECT_TRUE(Journaled("login 10001 " + day + " 1"));
    RunUntil([] { return false; }, 1500);
    EXPECT_EQ(bar.Events(0xFF01).size(), 1u);
    int confirmations = 0;
    for (const std::string& line : front->LogLines()) confirmations += line.find("confirmed for") != std::string::npos;
    EXPECT_EQ(confirmations, 1);
}

// An earlier day's statement is that day's as it closed, not today's figures; a day the front
// did not see has none.
TEST_F(CtpBrokerTest, AnEarlierDaysSettlementIsThatDays) {
    front = std::make_unique<CBrokerServer>(config);
    CBrokerBook& book = front->Book();
    book.UpdateTradingDay();
    const std::string firstDay = book.TradingDay();
    BrokerAccount* a = book.FindAccount(kBroker, kUser);
    ASSERT_TRUE(a);
    a->deposit = 1234.5;
    const auto statement = [&](const std::string& day) {
        CThostFtdcQrySettlementInfoField q {};
        std::snprintf(q.TradingDay, sizeof q.TradingDay, "%s", day.c_str());
        std::string text;
        BrokerCaller caller;
        caller.answer = [&](int, const CThostFtdcRspInfoField*, const void* record, uint32_t, bool) {
            if (record) text += static_cast<const CThostFtdcSettlementInfoField*>(record)->Content;
        };
        book.Query(*a, caller, ctpwire::RequestKind(ctpwire::api::ReqQrySettlementInfo), (const uint8_t*)&q);
        return text;
    };
    const std::string closing = statement(firstDay);
    EXPECT_NE(closing.find("1234.50"), std::string::npos);

    platform::SetFakeClock(CTime(2026, 3, 11, 10, 0, 0).GetTime(), 0);
    book.UpdateTradingDay();
    ASSERT_NE(book.TradingDay(), firstDay);
    a->deposit = 99.0;
    EXPECT_EQ(statement(firstDay), closing);
    EXPECT_NE(statement(book.TradingDay()), closing);
    EXPECT_EQ(statement("20260101"), "");
}

// The bank dialog's requests as the bar hands them to the session: balance, both transfers (a
// wrong bank password refused) and the transfer list; no registration chosen sends nothing.
TEST_F(CtpBrokerTest, BankRequestsReachTheFrontAndItsAnswersTheBar) {
    Start();
    ASSERT_TRUE(RunUntil([&] { return Registrations().size() == 2 && !bar.Events(0xFF07).empty(); }));
    EXPECT_EQ(Registrations()[0].bUsd, 0);
    EXPECT_EQ(Registrations()[1].bUsd, 1);
    const auto transferLines = [&] {
        int n = 0;
        for (const std::string& line : front->LogLines()) n += line.find("transfer") != std::string::npos;
        return n;
    };
    bar.transferActive = false;  // no bank chosen in the dialog
    Spi().TransferBankToFuture();
    RunUntil([] { return false; }, 600);
    EXPECT_EQ(transferLines(), 0);

    bar.transferActive = true;
    bar.transfer = CtpTransferRequest {};
    bar.transfer.nRegistration = 0;
    std::snprintf(bar.transfer.szPassword, sizeof bar.transfer.szPassword, "%s", "123456");
    std::snprintf(bar.transfer.szBankPassword, sizeof bar.transfer.szBankPassword, "%s", "888888");
    bar.transfer.dAmount = 1000;
    Spi().QueryBankBalance();
    ASSERT_TRUE(RunUntil([&] { return !bar.Events(0xFE04).empty(); }));
    EXPECT_NE(bar.Events(0xFE04)[0].text.find("银行可用余额"), std::string::npos);
    Spi().TransferBankToFuture();
    ASSERT_TRUE(RunUntil([&] { return !bar.Events(0xFE06).empty(); }));
    EXPECT_NE(bar.Events(0xFE06)[0].text.find("1000.00"), std::string::npos);
    EXPECT_EQ(bar.Events(0xFE06)[0].text.find("转帐不成功"), std::string::npos);
    bar.transfer.dAmount = 300;
    Spi().TransferFutureToBank();
    ASSERT_TRUE(RunUntil([&] { return !bar.Events(0xFE07).empty(); }));
    EXPECT_NE(bar.Events(0xFE07)[0].text.find("300.00"), std::string::npos);
    Spi().QueryTransferSerial();
    ASSERT_TRUE(RunUntil([&] { return !bar.Events(0xFE05).empty(); }));
    EXPECT_NE(bar.Events(0xFE05)[0].text.find("1000.00"), std::string::npos);

    std::snprintf(bar.transfer.szBankPassword, sizeof bar.transfer.szBankPassword, "%s", "111111");
    Spi().TransferBankToFuture();
    ASSERT_TRUE(RunUntil([&] { return Journaled("error 2002 32"); }, 5000));
    EXPECT_EQ(bar.Events(0xFE06).size(), 1u);
}

// A front without the monitoring centre's service answers the token query and sends no token,
// so the client opens no centre window.
TEST_F(CtpBrokerTest, AFrontWithoutTheCentresTokensSendsNoForm) {
    config.bCfmmcTokens = false;
    Start();
    ASSERT_TRUE(RunUntil([&] { return !bar.Events(0xFF07).empty(); }));
    RunUntil([] { return false; }, 1500);
    EXPECT_EQ(FirstAt("post 1166:16"), -1);
    EXPECT_EQ(Spi().m_nWantedQueries & CTP_WANT_CFMMC_TOKEN, 0u);  // it was asked
}

TEST_F(CtpBrokerTest, FirstLoginAsksForANewPassword) {
    config.accounts[0].passwordChangeFirst = true;
    Start();
    ASSERT_TRUE(RunUntil([&] { return Journaled("post 273:35375"); }));
    EXPECT_EQ(Spi().m_nLoginState, CTP_LOGIN_SENT | CTP_LOGIN_REFUSED_140);
    EXPECT_TRUE(bar.Events(0xFF08).empty());

    // The account menu's password change, as the bar would send it.
    ASSERT_EQ(Spi().UpdateUserPassword("123456", "654321"), 0);
    ASSERT_TRUE(RunUntil([&] { return !bar.Events(0xFF08).empty(); }));
    EXPECT_EQ(bar.Events(0xFF06).size(), 1u);
    EXPECT_STREQ(Spi().m_szPassword, "654321");
    EXPECT_EQ(Spi().m_nLoginState & CTP_LOGIN_PASSWORD_CHANGED, CTP_LOGIN_PASSWORD_CHANGED);
}

TEST_F(CtpBrokerTest, ProductInfoOtherThanTheFrontsIsRefused) {
    config.productInfo = "SomeoneElse";
    Start();
    ASSERT_TRUE(RunUntil([&] { return !bar.Events(0xFF08).empty(); }));
    EXPECT_EQ(bar.Events(0xFF08)[0].lParam, 5);
    EXPECT_EQ(bar.Calls(), std::vector<std::string>({ "error 63 1" }));
}

// A bar that records like the other and merges into a real book: one account, broker 0, user
// 10001, key 5, whose record owns the session once it is started.
class CBookCtpBar : public CRecordingCtpBar, public CTradeBook {
public:
    CBookCtpBar() {
        AccountRecord& a = m_arAccounts[AddAccount()];
        a.accountKey = 5;
        std::snprintf(a.accountId, sizeof a.accountId, "%s", kUser);
        a.brokerFlags = BROKER_FLAG_CTP;
    }
    AccountRecord& Account() { return m_arAccounts[0]; }

    void AddMessage(const char* pszText, BYTE nKind, BYTE nBeep) override {
        CTradeBook::AddMessage(pszText, nKind, nBeep);
        CRecordingCtpBar::AddMessage(pszText, nKind, nBeep);
    }
    int32_t OnCtpLoginOk(BYTE nBroker, const char* pszId, int32_t nDay, BYTE bRelogin) override {
        {
            CSingleLock lock(&m_mtxAccounts, TRUE);
            Account().state = ACCOUNT_STATE_CTP_READY;
        }
        return CRecordingCtpBar::OnCtpLoginOk(nBroker, pszId, nDay, bRelogin);
    }
    void SfitRtnOrder(BYTE nBroker, const char* pszId, const CThostFtdcOrderField* p, int nRow) override {
        CTradeBook::SfitRtnOrder(nBroker, pszId, p, nRow);
        CRecordingCtpBar::SfitRtnOrder(nBroker, pszId, p, nRow);
    }
    void SfitRtnTrade(BYTE nBroker, const char* pszId, const CThostFtdcTradeField* p, int nRow) override {
        CTradeBook::SfitRtnTrade(nBroker, pszId, p, nRow);
        CRecordingCtpBar::SfitRtnTrade(nBroker, pszId, p, nRow);
    }
    void OnOrderInsertRefused(const OrderRecord& order) override { CTradeBook::OnOrderInsertRefused(order); }
    void OnOrderInsertError(const CThostFtdcInputOrderField* pInput, const CThostFtdcRspInfoField* pInfo, int32_t nFront,
                            int32_t nSession) override {
        CTradeBook::OnOrderInsertError(pInput, pInfo, nFront, nSession);
    }
    void MergeCtpFunds(BYTE nBroker, const char* pszId, const CThostFtdcTradingAccountField* p) override {
        CTradeBook::MergeCtpFunds(nBroker, pszId, p);
        CRecordingCtpBar::MergeCtpFunds(nBroker, pszId, p);
    }
    void MergeCtpPosition(BYTE nBroker, const char* pszId, const CThostFtdcInvestorPositionField* p, int16_t nRow) override {
        CTradeBook::MergeCtpPosition(nBroker, pszId, p, nRow);
        CRecordingCtpBar::MergeCtpPosition(nBroker, pszId, p, nRow);
    }
    void SetInvestorName(BYTE nBroker, const char* pszId, const CThostFtdcInvestorField* p) override {
        CTradeBook::SetInvestorName(nBroker, pszId, p);
    }
    void SetTradingCode(BYTE nBroker, const char* pszId, const CThostFtdcTradingCodeField* p, bool bLast) override {
        CTradeBook::SetTradingCode(nBroker, pszId, p, bLast);
    }
    void MergeMarginRate(BYTE nBroker, const char* pszId, const CThostFtdcInstrumentMarginRateField* p) override {
        CTradeBook::MergeMarginRate(nBroker, pszId, p);
        CRecordingCtpBar::MergeMarginRate(nBroker, pszId, p);
    }
    void OnCtpInstrumentStatus(const CThostFtdcInstrumentStatusField* p, int32_t nLogin, int32_t nDay) override {
        CTradeBook::OnCtpInstrumentStatus(p, nLogin, nDay);
    }
    void AskCtpQuery(CCtpSession* pSession, CtpQueryKind kind) override {
        if (kind == CTP_QUERY_FUNDS) pSession->m_pSpi->QueryTradingAccount();
        else pSession->m_pSpi->QueryPositions();
    }
};

class CtpMergeBrokerTest : public CtpBrokerFixture<CBookCtpBar> {
protected:
    void SetUp() override {
        CtpBrokerFixture<CBookCtpBar>::SetUp();
        config.nMatchIntervalMs = 0;
    }
    void TearDown() override {
        if (bar.Account().pCtpSession) {
            bar.Account().pCtpSession->m_pSpi->m_bClosing = 1;
            bar.Account().pCtpSession.reset();
        }
        CtpBrokerFixture<CBookCtpBar>::TearDown();
        FreeInstrumentTables();
    }
    // The front and the session; the front's rb contract, and the same contract in the client's
    // tables before the session's first answer.
    void StartWithContract() {
        Start();
        for (const BrokerInstrument& in : front->Book().Instruments().All()) {
            if (in.product == "rb" && in.productClass == THOST_FTDC_PC_Futures) {
                rebar = &in;
                break;
            }
        }
        ASSERT_TRUE(rebar);
        FuturesTableBuilder f;
        f.AddFutures('0', "rb0610", "螺纹", rebar->id.c_str(), 1);
        f.Install();
        g_FuturesProducts[0].multiplier = rebar->multiplier;
    }
    // Lots of the front's positions of the account in the contract, long side.
    int FrontLongLots() {
        BrokerAccount* a = front->Book().FindAccount(kBroker, kUser);
        int lots = 0;
        for (const BrokerPosition& p : a->positions)
            if (p.instrument == rebar->id && p.direction == THOST_FTDC_PD_Long) lots += p.Lots();
        return lots;
    }
    int BookLongLots() {
        CSingleLock lock(&bar.m_mtxPositions, TRUE);
        int lots = 0;
        for (const PositionRecord& p : bar.m_arPositions) lots += p.longLots;
        return lots;
    }
    // The book's orders as (front, status) pairs.
    std::vector<std::pair<int32_t, char>> BookOrders() {
        CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
        std::vector<std::pair<int32_t, char>> out;
        for (const OrderRecord& o : bar.m_arOrders) out.emplace_back(o.frontId, o.status);
        return out;
    }
    AccountFunds Funds() {
        CSingleLock lock(&bar.m_mtxAccounts, TRUE);
        return bar.Account().funds;
    }
    // A one-lot buy of the contract at the price, as the bar sends it: in the book, then sent.
    int SendBookOrder(double price) {
        CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
        OrderRecord& o = *bar.AppendOrder();
        FindContractByInstrumentId(&o.code, rebar->id.c_str());
        o.accountKey = 5;
        o.market = '0';
        std::snprintf(o.instrumentId, sizeof o.instrumentId, "%s", rebar->id.c_str());
        o.price = price;
        o.lots = 1;
        o.status = ORDER_SENT;
        return bar.Account().pCtpSession->m_pSpi->InsertOrder(o);
    }
    // RunUntil for the session the account owns.
    bool RunBook(const std::function<bool()>& done, int timeoutMs = 15000) {
        size_t confirmed = 0;
        return platform::PumpUntil(
            [&] {
                if (done()) return true;
                CCtpTraderSpi& spi = *bar.Account().pCtpSession->m_pSpi;
                if (bar.Events(0xFF01).size() > confirmed) {
                    ++confirmed;
                    spi.ConfirmSettlement();
                }
                platform::AdvanceFakeClock(2000);
                spi.SendPendingQueries();
                platform::ProcessPendingEvents(200);
                return done();
            },
            timeoutMs);
    }

    const BrokerInstrument* rebar { nullptr };
};

TEST_F(CtpMergeBrokerTest, PositionsFundsOrdersAndFillsFollowTheFront) {
    StartWithContract();
    // Another terminal bought 2 lots before this login.
    ASSERT_EQ(front->Control("order 9999 10001 " + rebar->id + " buy open 0 2").rfind("ok", 0), 0u);
    {
        CSingleLock lock(&bar.m_mtxAccounts, TRUE);
        bar.Account().pCtpSession.reset(session.release());
    }
    CCtpTraderSpi& spi = *bar.Account().pCtpSession->m_pSpi;
    ASSERT_TRUE(platform::PumpUntil([&] { return bar.CountCalls("login ") == 1; }, 15000));

    // After the login's queries the positions and funds are the front's.
    ASSERT_TRUE(RunBook([&] { return bar.CountCalls("position record") >= 1 && bar.CountCalls("funds") >= 1; }));
    EXPECT_EQ(BookLongLots(), 2);
    EXPECT_EQ(BookLongLots(), FrontLongLots());
    BrokerAccount* a = front->Book().FindAccount(kBroker, kUser);
    EXPECT_DOUBLE_EQ(Funds().currentMargin, front->Book().Funds(*a).CurrMargin);
    EXPECT_DOUBLE_EQ(Funds().preBalance, front->Book().Funds(*a).PreBalance);

    // The other terminal's order is in the book, filled, without a message of its own.
    ASSERT_TRUE(RunBook([&] { return !BookOrders().empty() && BookOrders()[0].second == ORDER_FILLED; }));
    EXPECT_EQ(BookOrders()[0].first, 99);

    // The margin rate, as the order panel asks for it.
    spi.QueueMarginQuery(rebar->id.c_str());
    spi.m_nWantedQueries |= CTP_WANT_MARGIN_RATE;
    ASSERT_TRUE(RunBook([&] { return bar.CountCalls("margin ") >= 1; }));

    // An order of this session: sent as the bar sends it, filled by the front.
    const double marginBefore = Funds().currentMargin;
    const int trades = bar.CountCalls("trade -1");
    ASSERT_EQ(SendBookOrder(front->Book().PriceNow(*rebar) + 10 * rebar->Tick()), 0);
    ASSERT_TRUE(RunBook([&] {
        front->Step();
        return bar.CountCalls("trade -1") > trades;
    }));
    // Before any query: the lots and the margin moved.
    EXPECT_EQ(BookLongLots(), 3);
    EXPECT_GT(Funds().currentMargin, marginBefore);
    ASSERT_EQ(BookOrders().size(), 2u);
    EXPECT_EQ(BookOrders()[1].second, ORDER_FILLED);
    // The completed order asked for the positions; their answer agrees.
    const auto answeredSinceTrade = [&] {
        const auto j = bar.Journal();
        const auto trade = std::find(std::find(j.begin(), j.end(), "trade -1") + 1, j.end(), "trade -1");
        return std::find_if(trade, j.end(), [](const std::string& e) { return e.rfind("position record", 0) == 0; }) != j.end();
    };
    ASSERT_TRUE(RunBook(answeredSinceTrade));
    EXPECT_EQ(BookLongLots(), 3);
    EXPECT_EQ(BookLongLots(), FrontLongLots());
    spi.QueryTradingAccount();
    const int funds = bar.CountCalls("funds");
    ASSERT_TRUE(RunBook([&] { return bar.CountCalls("funds") > funds; }));
    EXPECT_DOUBLE_EQ(Funds().currentMargin, front->Book().Funds(*a).CurrMargin);
}

// A client that ended without its last flow places written (a crash: the files lag the
// returns) gets the day's returns again from the front when it starts over the book it had.
// None of them doubles an order, a fill, a lot or the margin.
TEST_F(CtpMergeBrokerTest, ReturnsRepeatedAfterACrashDoubleNothing) {
    StartWithContract();
    ASSERT_EQ(front->Control("order 9999 10001 " + rebar->id + " buy open 0 2").rfind("ok", 0), 0u);
    {
        CSingleLock lock(&bar.m_mtxAccounts, TRUE);
        bar.Account().pCtpSession.reset(session.release());
    }
    ASSERT_TRUE(RunBook([&] { return !bar.Events(0xFF07).empty() && BookLongLots() == 2; }));
    // With the margin rate known a fill moves the book's lots and margin by itself.
    bar.Account().pCtpSession->m_pSpi->QueueMarginQuery(rebar->id.c_str());
    bar.Account().pCtpSession->m_pSpi->m_nWantedQueries |= CTP_WANT_MARGIN_RATE;
    ASSERT_TRUE(RunBook([&] { return bar.CountCalls("margin ") >= 1; }));
    // A filled order and a resting one of this session.
    const double market = front->Book().PriceNow(*rebar);
    for (const double price : { market + 10 * rebar->Tick(), market - 20 * rebar->Tick() }) ASSERT_EQ(SendBookOrder(price), 0);
    ASSERT_TRUE(RunBook([&] {
        front->Step();
        const auto orders = BookOrders();
        return orders.size() == 3 && orders[1].second == ORDER_FILLED && orders[2].second == ORDER_QUEUED && BookLongLots() == 3;
    }));
    RunBook([] { return false; }, 1000);  // the positions and funds queries the fill asked for
    const auto book = [&] {
        CSingleLock a(&bar.m_mtxPositions, TRUE), b(&bar.m_mtxFills, TRUE), c(&bar.m_mtxOrderBook, TRUE), d(&bar.m_mtxAccounts, TRUE);
        std::vector<std::string> out;
        for (const OrderRecord& o : bar.m_arOrders)
            out.push_back("order " + std::to_string(o.frontId) + " " + std::to_string(o.orderRef) + " " + o.status + " " + std::to_string(o.lotsFilled));
        for (const FillRecord& f : bar.m_arFills) out.push_back("fill " + std::to_string(f.tradeNo) + " " + std::to_string(f.lots));
        for (const PositionRecord& p : bar.m_arPositions) out.push_back("position " + std::to_string(p.longLots) + " " + std::to_string(p.longTodayLots));
        const AccountFunds& f = bar.Account().funds;
        out.push_back("margin " + std::to_string(f.currentMargin) + " frozen " + std::to_string(f.frozenMargin));
        return out;
    };

    // The crash: the session ends, and its files are left as if written before the day's first
    // return.
    {
        // The session ends outside the table's lock: its thread may be waiting for the lock.
        std::unique_ptr<CCtpSession, AccountSessionDeleter> ended;
        {
            CSingleLock lock(&bar.m_mtxAccounts, TRUE);
            bar.Account().pCtpSession->m_pSpi->m_bClosing = 1;
            ended = std::move(bar.Account().pCtpSession);
        }
    }
    const std::vector<std::string> before = book();
    ASSERT_EQ(before.size(), 7u);
    for (const char* name : { "Private.con", "Public.con" }) {
        char day[16] = {};
        unsigned long sequence = 0, generation = 0;
        FILE* f = std::fopen(FlowFile(name).c_str(), "r");
        ASSERT_TRUE(f);
        ASSERT_EQ(std::fscanf(f, "%15s %lu %lu", day, &sequence, &generation), 3);
        std::fclose(f);
        EXPECT_GT(sequence, 0u);  // the release wrote the last place
        f = std::fopen(FlowFile(name).c_str(), "w");
        std::fprintf(f, "%s 0 %lu\n", day, generation);
        std::fclose(f);
    }

    // Started again: before any query, every return of the day comes once more.
    const int trades = bar.CountCalls("trade -1");
    {
        CSingleLock lock(&bar.m_mtxAccounts, TRUE);
        bar.Account().pCtpSession.reset(NewSession().release());
    }
    ASSERT_TRUE(platform::PumpUntil([&] { return bar.CountCalls("trade -1") == 2 * trades; }, 15000));
    EXPECT_EQ(book(), before);
}

}  // namespace
