// Orders sent and cancelled by the trade bar reach the simulated broker front through our CTP
// library: a marketable order fills, a resting order is cancelled, and an order held while the
// exchange is closed leaves when it opens. The session reports to a recording bar, as in the
// session's own end-to-end test; the test plays the bar's timer and settlement confirmation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "market/TradeState.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "tests/trading/ctp/RecordingCtpBar.h"
#include "tools/broker/BrokerServer.h"
#include "tests/trading/ctp/TestBroker.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeGlobals.h"
#include "trading/ctp/CtpSession.h"

namespace {

// Orders leave the bar through a real session over local TCP to a broker running in the same
// process. The session's callbacks go to the recorder, so the bar's own records change just by
// what the bar does, while the front's view is read back with FrontStatus. Waiting has to go
// through RunUntil, which moves the fake clock, steps the broker and delivers events; without it
// no answer arrives. SetUp returns after settlement is confirmed and positions are loaded, so a
// test can place orders at once.
class OrderBrokerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        // The clock is set before the broker is built, so both sides start at 10:00 whatever the
        // hour of the run.
        platform::SetFakeClock(CTime(2026, 3, 10, 10, 0, 0).GetTime(), 0);
        std::memset(g_ExchangeState, 0, sizeof g_ExchangeState);
        // The process id keeps test processes running side by side out of each other's folder.
        m_dir = std::filesystem::temp_directory_path() / ("order_e2e_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
        g_Trade2Dir = (m_dir.string() + "/").c_str();
        g_TradeIniPath = (m_dir / "LrTrade.ini").string().c_str();
        config = TestBrokerConfig();
        front = std::make_unique<CBrokerServer>(config);
        // Port 0 lets the system choose a free port, which Port() gives to the session below.
        ASSERT_TRUE(front->Start(0));

        // The record is filled before the session is made, because CtpSessionAccountOf takes the
        // login from it.
        AccountRecord& account = bar.m_arAccounts[bar.AddAccount()];
        account.accountKey = 5;
        account.brokerFlags = BROKER_FLAG_CTP;
        std::snprintf(account.accountId, sizeof account.accountId, "%s", kUser);
        std::snprintf(account.password, sizeof account.password, "%s", "123456");
        account.pCtpSession.reset(new CCtpSession(std::vector<std::string> { "tcp://127.0.0.1:" + std::to_string(front->Port()) },
                                                  kBroker, kAuthCode, CtpSessionAccountOf(account, 0), &recorder, ""));
        ASSERT_TRUE(RunUntil([&] { return Spi().m_bSettlementConfirmed && Spi().m_bPositionsLoaded; }));
    }
    // The session is marked as closing and released while the front still exists, then the front
    // goes, then the real clock returns. The check for an empty list covers a SetUp that stopped
    // at the broker's start, since TearDown runs even then.
    void TearDown() override {
        if (!bar.m_arAccounts.IsEmpty()) {
            Spi().m_bClosing = 1;
            bar.m_arAccounts[0].pCtpSession.reset();
        }
        front.reset();
        platform::UseRealClock();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    CCtpTraderSpi& Spi() { return *bar.m_arAccounts[0].pCtpSession->m_pSpi; }
    // One pass answers at most one settlement event, moves the clock 2 seconds, sends pending
    // queries, steps the broker and handles the events that result. The condition is tested both
    // before and after this work, so a state already reached costs no pass.
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 15000) {
        return platform::PumpUntil(
            [&] {
                if (done()) return true;
                // m_nConfirmed counts the events already answered, so each is confirmed once
                // although the recorder keeps them all.
                if (recorder.Events(0xFF01).size() > m_nConfirmed) {
                    ++m_nConfirmed;
                    Spi().ConfirmSettlement();
                }
                platform::AdvanceFakeClock(2000);
                Spi().SendPendingQueries();
                front->Step();
                platform::ProcessPendingEvents(200);
                return done();
            },
            timeoutMs);
    }
    const BrokerInstrument& Rebar() {
        for (const BrokerInstrument& in : front->Book().Instruments().All()) {
            if (in.product == "rb" && in.productClass == THOST_FTDC_PC_Futures) return in;
        }
        // A reference needs a real instrument behind it, so a missing one throws and the test is
        // reported as failed.
        throw std::runtime_error("no rebar");
    }
    // A buy of the rebar contract at ticks above (negative: below) the price now; its index.
    int PlaceBuy(int ticks, int lots) {
        // The lock is held from the append to the send, so another thread that takes it cannot see
        // a half-filled order.
        CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
        OrderRecord& o = *bar.AppendOrder();
        o.accountKey = 5;
        o.market = '0';
        std::snprintf(o.instrumentId, sizeof o.instrumentId, "%s", Rebar().id.c_str());
        // With a tick of 1 and a price of 3500, ticks of 10 bid 3510 and fill, while -50 bids 3450
        // and rests.
        o.price = front->Book().PriceNow(Rebar()) + ticks * Rebar().Tick();
        o.lots = lots;
        bar.SendOrder(o, bar.m_arAccounts[0]);
        return bar.m_arOrders.GetSize() - 1;
    }
    // The newest status the front reported for the order of the reference, 0 before any.
    char FrontStatus(int32_t orderRef) {
        // Later reports overwrite earlier ones, so the last match wins. atoi skips the blanks in
        // front of a padded reference.
        char status = 0;
        for (const CThostFtdcOrderField& f : recorder.Orders()) {
            if (std::atoi(f.OrderRef) == orderRef) status = f.OrderStatus;
        }
        return status;
    }

    BrokerConfig config;
    std::unique_ptr<CBrokerServer> front;
    CRecordingCtpBar recorder;
    CTradeBar bar;

private:
    std::filesystem::path m_dir;
    size_t m_nConfirmed { 0 };
};

TEST_F(OrderBrokerTest, AMarketableOrderFillsAndARestingOneIsCancelled) {
    const int fill = PlaceBuy(10, 1);
    const int rest = PlaceBuy(-50, 2);
    const int32_t fillRef = bar.m_arOrders[fill].orderRef, restRef = bar.m_arOrders[rest].orderRef;
    EXPECT_EQ(bar.m_arOrders[fill].status, ORDER_SENT);
    EXPECT_NE(fillRef, restRef);
    ASSERT_TRUE(RunUntil([&] { return FrontStatus(fillRef) == THOST_FTDC_OST_AllTraded; }));
    // The order must be resting at the front before the cancel goes out, or the cancel would test
    // something else.
    ASSERT_TRUE(RunUntil([&] { return FrontStatus(restRef) == THOST_FTDC_OST_NoTradeQueueing; }));

    // The merge would number it; the cancel needs the session's reference only.
    bar.m_arOrders[rest].status = ORDER_QUEUED;
    bar.CancelOrder(bar.m_arOrders[rest], 1);
    ASSERT_TRUE(RunUntil([&] { return FrontStatus(restRef) == THOST_FTDC_OST_Canceled; }));
    EXPECT_EQ(FrontStatus(fillRef), THOST_FTDC_OST_AllTraded);
}

// The session reports to the recorder, so the bar learns of the exchange by direct calls to
// OnExchangeStatus: 9 makes it hold the order and 8 lets it go.
TEST_F(OrderBrokerTest, AnOrderHeldWhileTheExchangeIsClosedLeavesWhenItOpens) {
    front->Book().SetExchangeStatus("SHFE", THOST_FTDC_IS_NoTrading);
    bar.OnExchangeStatus(0, 9, 0);
    const int held = PlaceBuy(10, 1);
    EXPECT_EQ(bar.m_arOrders[held].status, ORDER_WAIT_OPEN);
    // The condition is never true, so this runs for its full time and gives an order sent by
    // mistake the chance to show up.
    RunUntil([] { return false; }, 1000);
    EXPECT_TRUE(recorder.Orders().empty());

    // The front opens before the bar is told; the other way round the released order would reach a
    // closed exchange.
    front->Book().SetExchangeStatus("SHFE", THOST_FTDC_IS_Continous);
    platform::AdvanceFakeClock(30000);
    bar.OnExchangeStatus(0, 8, 0);
    // Nothing is pumped in between, so the order must have left inside OnExchangeStatus itself.
    EXPECT_EQ(bar.m_arOrders[held].status, ORDER_SENT);
    const int32_t ref = bar.m_arOrders[held].orderRef;
    ASSERT_TRUE(RunUntil([&] { return FrontStatus(ref) == THOST_FTDC_OST_AllTraded; }));
}

}  // namespace
