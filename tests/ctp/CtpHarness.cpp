/*
 * Sets up and takes down the simulated broker for the tests and builds their standard order. SetUp
 * only prepares the held clock, a private folder and the config; the front itself starts in
 * StartFront, so that a test can alter the config in between. Clients, prices and raw links all
 * need the front to be running.
 */
#include "tests/ctp/CtpHarness.h"

#include <unistd.h>

#include <atomic>

#include "tests/ctp/RawSocket.h"

CThostFtdcInputOrderField LimitOrder(const std::string& instrument, char direction, char offset, double price, int lots, int ref,
                                     const char* user) {
    // Zeroed first, so the fields not set below go out empty.
    CThostFtdcInputOrderField o {};
    ctpwire::SetText(o.BrokerID, kBroker);
    ctpwire::SetText(o.InvestorID, user);
    ctpwire::SetText(o.UserID, user);
    ctpwire::SetText(o.InstrumentID, instrument.c_str());
    ctpwire::SetText(o.OrderRef, std::to_string(ref).c_str());
    o.OrderPriceType = THOST_FTDC_OPT_LimitPrice;
    o.Direction = direction;
    o.CombOffsetFlag[0] = offset;
    o.CombHedgeFlag[0] = THOST_FTDC_HF_Speculation;
    o.LimitPrice = price;
    o.VolumeTotalOriginal = lots;
    // Good for the day and with any volume, so an order may fill in parts and the rest stays in
    // the book.
    o.TimeCondition = THOST_FTDC_TC_GFD;
    o.VolumeCondition = THOST_FTDC_VC_AV;
    o.MinVolume = 1;
    o.ContingentCondition = THOST_FTDC_CC_Immediately;
    o.ForceCloseReason = THOST_FTDC_FCC_NotForceClose;
    return o;
}

void CtpTest::SetUp() {
    platform::EnsureApplication();
    // A Tuesday morning in continuous trading; the walk's second stays put until a test moves it.
    platform::SetFakeClock(CTime(2026, 3, 10, 10, 0, 0).GetTime(), 0);
    // The process id keeps parallel runs apart, and the counter keeps the tests within one process
    // apart.
    static std::atomic<int> serial { 0 };
    m_dir = std::filesystem::temp_directory_path()
            / ("ctp_tests_" + std::to_string(getpid()) + "_" + std::to_string(serial++));
    std::filesystem::create_directories(m_dir);
    config.nSeed = 11;
    config.nQueriesPerSecond = 100;
    config.nMatchIntervalMs = 0;
    BrokerAccountConfig a;
    a.broker = kBroker;
    a.user = kUser;
    a.password = kPassword;
    a.appId = kAppId;
    a.authCode = kAuthCode;
    config.accounts.push_back(a);
    // The second account is a copy of the first with another user and its own funds, so password,
    // app id and code are the same for both.
    a.user = "10002";
    a.funds = 20000;
    config.accounts.push_back(a);
}

void CtpTest::TearDown() {
    clients.clear();  // the API threads end before the front goes
    front.reset();
    platform::UseRealClock();
    // With an error code remove_all does not throw, so a file left behind cannot fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

void CtpTest::StartFront() {
    front = std::make_unique<CBrokerServer>(config);
    // A failed ASSERT leaves only this method; the test that called it carries on.
    ASSERT_TRUE(front->Start(0));
}

CtpClient& CtpTest::NewClient(const std::string& flowName) {
    std::filesystem::create_directories(m_dir / flowName);
    // Held by pointer, so the returned reference stays good when the vector grows for a further
    // client.
    clients.push_back(std::make_unique<CtpClient>(FlowFolder(flowName)));
    return *clients.back();
}

const BrokerInstrument& CtpTest::Rebar() {
    for (const BrokerInstrument& in : front->Book().Instruments().All()) {
        if (in.product == "rb" && in.productClass == THOST_FTDC_PC_Futures) return in;
    }
    // Marks the test as failed but still has to return a reference, so it gives the first
    // instrument.
    ADD_FAILURE() << "no rebar contract";
    return front->Book().Instruments().All().front();
}

double CtpTest::RebarPrice() { return front->Book().PriceNow(Rebar()); }

int CtpTest::RawLink() { return rawsocket::Connect((int)front->Port()); }
