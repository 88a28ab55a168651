// A trading day across a restart of the client: an account logs into the simulated broker front
// from the trade login, orders go out, one fills; the client is closed as the user closes it and
// started again on the same trading day; after the login every list of the day is back as it
// was, and the local numbers and order references go on from where the first run left them.
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "framework/RichTextViewer.h"
#include "market/AppPaths.h"
#include "market/InstrumentLookup.h"
#include "platform/controls/ComboBox.h"
#include "platform/core/Ini.h"
#include "tests/integration/LinkClientFixture.h"
#include "tests/trading/ctp/TestBroker.h"
#include "tools/broker/BrokerServer.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeGlobals.h"
#include "trading/ctp/CtpSession.h"
#include "trading/dialogs/TradeLoginDialog.h"

namespace {

class TradeRestartTest : public LinkClientTest {
protected:
    void SetUp() override {
        LinkClientTest::SetUp();
        BrokerConfig config = TestBrokerConfig();
        config.accounts[0].authCode.clear();  // the shipped broker entry sends none
        config.bCfmmcTokens = false;           // no margin centre page to open
        m_front = std::make_unique<CBrokerServer>(config);
        ASSERT_TRUE(m_front->Start(0));
        // The shipped trade INI with the front where this test's broker listens.
        const std::string ini = Native("LrTrade.ini");
        const std::string port = std::to_string(m_front->Port());
        WritePrivateProfileString("TradeServers", "模拟CTP前置", ("0 127.0.0.1 " + port).c_str(), ini.c_str());
        WritePrivateProfileString("模拟CTP前置", "Front1", ("tcp://127.0.0.1:" + port).c_str(), ini.c_str());
        // The trader logs in and confirms the statement; every other dialog is cancelled.
        platform::SetModalDialogHook([](CWnd* pDialog) {
            if (dynamic_cast<CTradeLoginDialog*>(pDialog)) {
                auto* pBroker = static_cast<CComboBox*>(pDialog->GetDlgItem(1026));
                pBroker->SetCurSel(0);
                pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(1026, CBN_SELCHANGE), (LPARAM)pBroker->GetSafeHwnd());
                pDialog->SetDlgItemText(1027, "10001");
                pDialog->SetDlgItemText(1008, "123456");
                pDialog->SetDlgItemText(1424, "0");
                pDialog->SendMessage(WM_COMMAND, IDOK, 0);
            } else {
                static_cast<CDialog*>(pDialog)->EndDialog(dynamic_cast<CRichTextViewer*>(pDialog) ? IDOK : IDCANCEL);
            }
        });
    }
    void TearDown() override {
        LinkClientTest::TearDown();
        m_front.reset();
    }
    CTradeBar& Bar() { return m_pFrame->m_TradeBar; }
    // Pumps with the clock going on half a second a round, so that the session's paced queries
    // leave, and the front matching, until done.
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
        return Pump(
            [&] {
                if (done()) return true;
                platform::AdvanceFakeClock(500);
                m_front->Step();
                platform::ProcessPendingEvents(100);
                return done();
            },
            timeoutMs);
    }
    // The bar made as the trade login command makes it, and the account logged in with its
    // day's book loaded.
    bool LogIn() {
        if (!m_pFrame->CreateTradeBar()) return false;
        return RunUntil([&] {
            CSingleLock lock(&Bar().m_mtxAccounts, TRUE);
            return Bar().m_arAccounts.GetSize() == 1 && (Bar().m_arAccounts[0].loginFlags & ACCOUNT_LOGIN_OK) &&
                   Bar().m_nTradingDay != 0;
        });
    }
    const BrokerInstrument& Rebar() {
        for (const BrokerInstrument& in : m_front->Book().Instruments().All()) {
            if (in.product == "rb" && in.productClass == THOST_FTDC_PC_Futures) return in;
        }
        throw std::runtime_error("no rebar");
    }
    // A buy of rebar at ticks above (negative: below) the price now, as an order panel places it.
    void Buy(int ticks, int lots) {
        OrderRecord o;
        ASSERT_TRUE(FindContractByInstrumentId(&o.code, Rebar().id.c_str()));
        o.market = o.code.key.market;
        std::snprintf(o.instrumentId, sizeof o.instrumentId, "%s", Rebar().id.c_str());
        o.price = m_front->Book().PriceNow(Rebar()) + ticks * Rebar().Tick();
        o.lots = lots;
        // On the GUI thread, as the list commands send: nothing else changes the table here.
        AccountRecord& account = Bar().m_arAccounts[0];
        o.accountSlot = account.accountSlot;
        o.accountKey = account.accountKey;
        Bar().AddAndSendOrder(o, account);
    }
    struct Counts {
        int orders, fills, positions, conditional, parked;
        bool operator==(const Counts&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Counts& c) {
            return out << c.orders << " orders, " << c.fills << " fills, " << c.positions << " positions, " << c.conditional
                       << " conditional, " << c.parked << " parked";
        }
    };
    Counts Lists() {
        CTradeBar& bar = Bar();
        CSingleLock positions(&bar.m_mtxPositions, TRUE);
        CSingleLock fills(&bar.m_mtxFills, TRUE);
        CSingleLock orders(&bar.m_mtxOrderBook, TRUE);
        return { bar.m_arOrders.GetSize(), bar.m_arFills.GetSize(), bar.m_arPositions.GetSize(), bar.m_arConditional.GetSize(),
                 bar.m_arParked.GetSize() };
    }
    char Status(int i) {
        CSingleLock lock(&Bar().m_mtxOrderBook, TRUE);
        return i < Bar().m_arOrders.GetSize() ? Bar().m_arOrders[i].status : 0;
    }
    int32_t OrderRef(int i) {
        CSingleLock lock(&Bar().m_mtxOrderBook, TRUE);
        return Bar().m_arOrders[i].orderRef;
    }
    // The client closed as the user closes it (the exit question answered).
    bool CloseClient() {
        const HWND hFrame = m_pFrame->GetSafeHwnd();
        m_pFrame->m_bCloseConfirmed = 1;
        m_pFrame->PostMessage(WM_CLOSE);
        const bool ok = RunUntil([&] { return !::IsWindow(hFrame); }, 20000);
        m_pFrame = nullptr;
        return ok;
    }

    std::unique_ptr<CBrokerServer> m_front;
};

TEST_F(TradeRestartTest, EveryListOfTheDayIsBackAfterARestartAndTheNumbersGoOn) {
    ASSERT_NE(StartClient(), nullptr);
    ASSERT_TRUE(WaitForLoginQuotes());
    ASSERT_TRUE(LogIn());
    const int32_t day = Bar().m_nTradingDay;
    Buy(10, 2);   // fills
    Buy(-50, 1);  // rests
    ASSERT_TRUE(RunUntil([&] { return Status(0) == ORDER_FILLED && Status(1) == ORDER_QUEUED && Lists().fills == 1; }));
    ASSERT_TRUE(RunUntil([&] { return Lists().positions >= 1; }));
    {
        // A stop watching the position and an order parked for later, as their dialogs leave them.
        CSingleLock lock(&Bar().m_mtxOrderBook, TRUE);
        ConditionalOrderRecord& stop = *Bar().AppendConditional();
        stop.order = Bar().m_arOrders[0];
        stop.kind = 2;
        stop.stage = 4;
        stop.createTime = (int32_t)platform::Now();
        OrderRecord& parked = *Bar().AppendParked();
        parked = Bar().m_arOrders[1];
        parked.status = 0;
        parked.createTime = (int32_t)platform::Now();
    }
    const Counts before = Lists();
    const uint16_t nLocalNo = g_NextLocalNo;
    const int32_t nLastRef = OrderRef(1);

    ASSERT_TRUE(CloseClient());
    for (const char* suffix : {"Wt", "Cc", "Cj", "Cf", "Ymd"})
        EXPECT_TRUE(std::filesystem::exists(Native("LrTrade/" + std::to_string(day) + suffix))) << suffix;
    EXPECT_EQ(GetPrivateProfileInt("System", "TaIndex", 0, Native("LrTrade.ini").c_str()), nLocalNo);

    // As a new process would: the profile named relative to the folder, and no claim of the
    // first start in the way.
    AllowMultiRun();
    m_app.SetProfileName("vmClient.INI");
    ASSERT_NE(StartClient(), nullptr);
    ASSERT_TRUE(WaitForLoginQuotes());
    ASSERT_TRUE(LogIn());
    EXPECT_EQ(Bar().m_nTradingDay, day);
    ASSERT_TRUE(RunUntil([&] { return Lists().positions >= before.positions; }));
    EXPECT_EQ(Lists(), before);
    EXPECT_EQ(Status(0), ORDER_FILLED);
    EXPECT_EQ(Status(1), ORDER_QUEUED);
    EXPECT_EQ(g_NextLocalNo, (uint16_t)(nLocalNo + 1000));

    Buy(10, 1);
    ASSERT_TRUE(RunUntil([&] { return Status(before.orders) == ORDER_FILLED && Lists().fills == before.fills + 1; }));
    EXPECT_GT(OrderRef(before.orders), nLastRef);
}

}  // namespace
