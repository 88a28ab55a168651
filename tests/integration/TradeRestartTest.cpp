// A trading day across a restart of the client: an account logs into the simulated broker front
// from the trade login, orders go out, one fills; the client is closed as the user closes it and
// started again on the same trading day; after the login every list of the day is back as it
// was, and the local numbers and order references go on from where the first run left them.
// The book stays true around that: an order filled while the client was closed, a client
// killed after its fills, a reconnection into the next trading day, an order the front never
// got, and the funds list while fills come in.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/RichTextViewer.h"
#include "market/AppPaths.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "market/SubscribedContracts.h"
#include "market/TradeState.h"
#include "platform/controls/ComboBox.h"
#include "platform/core/File.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/wm/Wnd.h"
#include "tests/integration/LinkClientFixture.h"
#include "tests/trading/book/TradeFileBits.h"
#include "tests/trading/ctp/TestBroker.h"
#include "tools/broker/BrokerServer.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeGlobals.h"
#include "trading/ctp/CtpSession.h"
#include "trading/dialogs/TradeLoginDialog.h"
#include "trading/list/TradeListPage.h"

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
        std::fill(std::begin(g_ExchangeState), std::end(g_ExchangeState), 0);
        std::fill(std::begin(g_ExchangeStateTime), std::end(g_ExchangeStateTime), 0);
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
    // A buy of rebar at ticks above (negative: below) the price now, as an order panel places it;
    // with flags a sell or a close.
    void Buy(int ticks, int lots, BYTE flags = 0) {
        OrderRecord o;
        o.flags = flags;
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
    // The account's long rebar lots in the book and at the front.
    int LongLots() {
        CSingleLock lock(&Bar().m_mtxPositions, TRUE);
        int lots = 0;
        for (const PositionRecord& p : Bar().m_arPositions)
            if (Rebar().id == p.instrumentId) lots += p.longLots;
        return lots;
    }
    int FrontLongLots() {
        int lots = 0;
        for (const BrokerPosition& p : m_front->Book().FindAccount("9999", "10001")->positions)
            if (p.instrument == Rebar().id && p.direction == THOST_FTDC_PD_Long) lots += p.Lots();
        return lots;
    }
    // The trade numbers of the fills; false when one is listed twice.
    bool TradeNumbers(std::set<int32_t>& numbers) {
        CSingleLock lock(&Bar().m_mtxFills, TRUE);
        numbers.clear();
        for (const FillRecord& f : Bar().m_arFills)
            if (!numbers.insert(f.tradeNo).second) return false;
        return true;
    }
    // The records of a list's file of the day, in the program folder (the current one).
    size_t FileRecords(int32_t day, const char* suffix, size_t size) {
        const std::string path = "LrTrade/" + std::to_string(day) + suffix;
        return std::filesystem::exists(path) ? std::filesystem::file_size(path) / size : 0;
    }
    // A stop watching the position and an order parked for later, as their dialogs leave them.
    void AddStopAndParkedOrder() {
        CSingleLock lock(&Bar().m_mtxOrderBook, TRUE);
        ConditionalOrderRecord& stop = *Bar().AppendConditional();
        stop.order = Bar().m_arOrders[0];
        stop.kind = 2;
        stop.stage = 4;
        stop.createTime = (int32_t)platform::Now();
        OrderRecord& parked = *Bar().AppendParked();
        parked = Bar().m_arOrders[0];
        parked.status = 0;
        parked.createTime = (int32_t)platform::Now();
    }
    // A buy below the price sent while the exchange's section is closed, as an order panel sends
    // it after the close: it is held for the opening.
    void BuyHeldForTheOpening() {
        g_ExchangeState[0] = 9;
        Buy(-50, 1);
    }
    // Logged in, with a filled buy, a stop on its position, a parked order and an order held for
    // the opening: what a trader leaves to go on beyond the day.
    void StartWithWhatGoesOn() {
        ASSERT_NE(StartClient(), nullptr);
        ASSERT_TRUE(WaitForLoginQuotes());
        ASSERT_TRUE(LogIn());
        Buy(10, 1);
        ASSERT_TRUE(RunUntil([&] { return Status(0) == ORDER_FILLED && Lists().positions == 1; }));
        AddStopAndParkedOrder();
        BuyHeldForTheOpening();
        ASSERT_EQ(Status(1), ORDER_WAIT_OPEN);
    }
    // Logged in, with a filled buy of two lots.
    void StartWithTwoLongLots() {
        ASSERT_NE(StartClient(), nullptr);
        ASSERT_TRUE(WaitForLoginQuotes());
        ASSERT_TRUE(LogIn());
        Buy(10, 2);
        ASSERT_TRUE(RunUntil([&] { return Status(0) == ORDER_FILLED && LongLots() == 2; }));
    }
    // What goes on is left beyond the day, and the front opens the next day: the client running
    // through the change has carried it there and sent the held order (with bDiskFull while the
    // files of the new day cannot be written). The two days.
    void RunIntoTheNextDay(int32_t& day, int32_t& next, bool bDiskFull = false) {
        ASSERT_NO_FATAL_FAILURE(StartWithWhatGoesOn());
        day = Bar().m_nTradingDay;
        if (bDiskFull) FillDiskAfter(day);
        next = OpenNextDay();
        ASSERT_NE(next, 0);
        ASSERT_TRUE(RunUntil([&] { return Bar().m_nTradingDay == next && Lists().orders == 1 && Status(0) == ORDER_QUEUED; }, 15000))
            << Lists() << ", " << Status(0);
    }
    // The front opens the next trading day's night session; that day, 0 when it did not.
    int32_t OpenNextDay() {
        const std::string opened = m_front->Control("nextday");
        EXPECT_EQ(opened.rfind("ok day ", 0), 0u) << opened;
        return opened.rfind("ok day ", 0) == 0 ? std::atoi(opened.c_str() + 7) : 0;
    }
    // As a new process would: the profile named relative to the folder, and no claim of the
    // first start in the way.
    bool Restart() {
        // As a program started again would: the closed client's quit is over, or nothing that
        // waits for the boxes to close (the frame's notices) would run.
        platform::ClearQuit();
        AllowMultiRun();
        m_app.SetProfileName("vmClient.INI");
        return StartClient() && WaitForLoginQuotes() && LogIn();
    }
    bool LastMessageHas(const char* text) {
        CSingleLock lock(&Bar().m_mtxMessages, TRUE);
        const int i = Bar().m_nLastMessage;
        return i >= 0 && i < Bar().m_arMessages.GetSize() && Bar().m_arMessages[i].text.Find(text) >= 0;
    }
    // The long rebar lots the account may close now.
    int32_t Closable() {
        int32_t L = 0, S = 0, LT = 0, ST = 0;
        CodeItem code {};
        FindContractByInstrumentId(&code, Rebar().id.c_str());
        Bar().GetClosablePosition(Bar().m_arAccounts[0], code, L, S, LT, ST, nullptr);
        return L;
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

    // The orders the front took from the account.
    size_t FrontOrders() { return m_front->Book().FindAccount("9999", "10001")->orders.size(); }
    // The same as its log counts them: the count on its last line of an order it took; 0 none.
    int LoggedOrders() {
        int n = 0;
        for (const std::string& line : m_front->LogLines()) {
            const size_t at = line.find(" inserted for the account");
            if (line.find(" order 9999/10001 ") == std::string::npos || at == std::string::npos) continue;
            n = std::atoi(line.c_str() + line.rfind(' ', at - 1) + 1);
        }
        return n;
    }
    // The status byte of an order in the day's "Wt" file.
    char FileOrderStatus(int32_t day, size_t i) {
        const std::string bytes = TempDir::Read("LrTrade/" + std::to_string(day) + "Wt");
        return bytes.size() >= (i + 1) * sizeof(OrderRecord) ? bytes[i * sizeof(OrderRecord) + offsetof(OrderRecord, status)] : 0;
    }
    // The client has a quote of rebar with a last price, as the conditional monitor needs.
    bool RebarQuoted() {
        CodeItem code {};
        if (!FindContractByInstrumentId(&code, Rebar().id.c_str()) || !g_FuturesQuotes || code.index < 0) return false;
        const int32_t* word = g_FuturesQuotes[code.index].word;
        return (word[QUOTE_STAMP] & 0xFFFF) != 0 && word[QUOTE_LAST_PRICE] != 0;
    }
    BYTE ConditionalStage(int i) {
        CSingleLock lock(&Bar().m_mtxOrderBook, TRUE);
        return i < Bar().m_arConditional.GetSize() ? Bar().m_arConditional[i].stage : 0;
    }
    // A trigger order of the account as the order panel leaves it: a buy of rebar at the price,
    // sent when the last price is at or below the trigger price.
    void AddTrigger(double dPrice, double dTrigger) {
        CSingleLock lock(&Bar().m_mtxOrderBook, TRUE);
        ConditionalOrderRecord& c = *Bar().AppendConditional();
        ASSERT_TRUE(FindContractByInstrumentId(&c.order.code, Rebar().id.c_str()));
        c.order.market = c.order.code.key.market;
        std::snprintf(c.order.instrumentId, sizeof c.order.instrumentId, "%s", Rebar().id.c_str());
        c.order.accountSlot = Bar().m_arAccounts[0].accountSlot;
        c.order.accountKey = Bar().m_arAccounts[0].accountKey;
        c.order.price = dPrice;
        c.order.lots = 1;
        c.order.decimals = 0;
        c.order.stopFlags = STOP_TRIGGER;
        c.order.followUp = -1;
        c.triggerPrice = dTrigger;
        c.createTime = (int32_t)platform::Now();
        lock.Unlock();
        Bar().SubscribeOrderBookContracts(5);  // as the panel's result asks for its quotes
    }

    // ---- a client in a process of its own, killed (the killed-client tests) ----------------
    // In the process the test started: the test's folder and profile; false when this process
    // was not started so.
    bool BecomeTheClientToBeKilled() {
        const char* pszDir = std::getenv("LIRANO_KILLED_CLIENT_DIR");
        if (!pszDir || !std::getenv("LIRANO_KILLED_CLIENT_PIPE")) return false;
        std::filesystem::current_path(pszDir);
        std::filesystem::remove_all(m_dir.path());  // this process's own folder: it ends killed
        setenv("XDG_CONFIG_HOME", (std::string(pszDir) + "/config").c_str(), 1);
        m_app.SetProfileName("vmClient.INI");
        return true;
    }
    // The killed client's pump: the front is the test's, which pumps it; with bClock the clock
    // goes on half a second a round.
    bool PumpAsTheKilledClient(const std::function<bool()>& done, bool bClock) {
        return Pump([&] {
            if (bClock) platform::AdvanceFakeClock(500);
            platform::ProcessPendingEvents(50);
            return done();
        }, 30000);
    }
    void LogInAsTheKilledClient() {
        const auto pump = [&](const std::function<bool()>& done) { return PumpAsTheKilledClient(done, true); };
        ASSERT_NE(StartClient(false), nullptr);
        ASSERT_TRUE(pump([&] { return m_pFrame->m_bLoggedIn; }));
        ASSERT_TRUE(WaitForLoginQuotes());
        ASSERT_TRUE(m_pFrame->CreateTradeBar());
        ASSERT_TRUE(pump([&] { return Bar().AccountCount() == 1 && (Bar().m_arAccounts[0].loginFlags & ACCOUNT_LOGIN_OK); }));
    }
    // Tells the test it may kill this process now, and waits for it.
    void TellTheTestToKill() {
        const char byte = 1;
        ASSERT_EQ(write(std::atoi(std::getenv("LIRANO_KILLED_CLIENT_PIPE")), &byte, 1), 1);
        PumpAsTheKilledClient([] { return false; }, false);
    }
    // This test binary again in a process of its own, running the disabled test named (with the
    // case given), in this test's folder against its stations and front; killed (SIGKILL) once it
    // says so.
    ::testing::AssertionResult RunTheClientToBeKilled(const char* pszTest, const char* pszCase) {
        int ready[2];
        if (pipe(ready) != 0) return ::testing::AssertionFailure() << "no pipe";
        fcntl(ready[0], F_SETFD, FD_CLOEXEC);
        fcntl(ready[0], F_SETFL, O_NONBLOCK);
        const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
        const std::string log = Native("killed-client.log");
        std::vector<std::string> args = { exe, "--gtest_also_run_disabled_tests", std::string("--gtest_filter=TradeRestartTest.") + pszTest };
        // The same user's runtime folder: what its send record staged is there for the restart.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        std::vector<std::string> env = { "LIRANO_KILLED_CLIENT_DIR=" + m_dir.path().string(), "LIRANO_KILLED_CLIENT_PIPE=" + std::to_string(ready[1]),
                                         std::string("LIRANO_KILLED_CLIENT_CASE=") + pszCase,
                                         std::string("LIRANO_TEST_RUNTIME_DIR=") + (runtime ? runtime : "") };
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        for (std::string& e : env) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(ready[1]);
        char byte = 0;
        int status = 0;
        bool bEnded = false;
        const bool told = RunUntil([&] {
            if (read(ready[0], &byte, 1) == 1) return true;
            return bEnded = waitpid(child, &status, WNOHANG) == child;
        }, 120000) && !bEnded;
        if (!bEnded) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        close(ready[0]);
        if (!told || byte != 1) return ::testing::AssertionFailure() << "the client to be killed did not get where it was to be killed:\n" << TempDir::Read(log);
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) return ::testing::AssertionFailure() << "the client ended otherwise";
        return ::testing::AssertionSuccess();
    }
    // Whether a message of the ring holds the text.
    bool MessagesHave(const char* text) {
        CSingleLock lock(&Bar().m_mtxMessages, TRUE);
        for (const TradeMessage& m : Bar().m_arMessages)
            if (m.text.Find(text) >= 0) return true;
        return false;
    }
    // The files of the days' books in the trade folder, with their bytes and when they were last
    // written.
    std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> DayFiles() {
        std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> files;
        for (const auto& f : std::filesystem::directory_iterator("LrTrade")) {
            const std::string name = f.path().filename().string();
            if (f.is_regular_file() && name.size() > 8 && name.find_first_not_of("0123456789") == 8)
                files[name] = { TempDir::Read(f.path().string()), f.last_write_time() };
        }
        return files;
    }
    // The disk is full for the files of the days after nDay: a folder stands where each would go.
    void FillDiskAfter(int32_t nDay) {
        m_nFullAfter = nDay;
        Bar().SetFileWriteHook([this](const char* pszPath) {
            std::string path = pszPath;
            std::replace(path.begin(), path.end(), '\\', '/');
            const std::string name = std::filesystem::path(path).filename().string();
            if (m_nFullAfter != 0 && name.size() > 8 && std::atoi(name.substr(0, 8).c_str()) > m_nFullAfter)
                std::filesystem::create_directory(path);
        });
    }
    // Room again: the folders go.
    void FreeDisk() {
        m_nFullAfter = 0;
        for (const auto& f : std::filesystem::directory_iterator("LrTrade"))
            if (f.is_directory()) std::filesystem::remove_all(f.path());
    }

    std::unique_ptr<CBrokerServer> m_front;
    std::atomic<int32_t> m_nFullAfter { 0 };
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
    AddStopAndParkedOrder();
    const Counts before = Lists();
    const uint16_t nLocalNo = g_NextLocalNo;
    const int32_t nLastRef = OrderRef(1);

    ASSERT_TRUE(CloseClient());
    for (const char* suffix : {"Wt", "Cc", "Cj", "Cf", "Ymd"})
        EXPECT_TRUE(std::filesystem::exists(Native("LrTrade/" + std::to_string(day) + suffix))) << suffix;
    EXPECT_EQ(GetPrivateProfileInt("System", "TaIndex", 0, Native("LrTrade.ini").c_str()), nLocalNo);

    ASSERT_TRUE(Restart());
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

// A resting order fills while the client is closed: after the restart it is filled, its fill is
// listed once, and the position is the front's, not the one the day's file kept.
TEST_F(TradeRestartTest, AnOrderFilledWhileTheClientWasClosedComesBackFilled) {
    ASSERT_NE(StartClient(), nullptr);
    ASSERT_TRUE(WaitForLoginQuotes());
    ASSERT_TRUE(LogIn());
    Buy(10, 2);   // fills
    Buy(-50, 1);  // rests
    ASSERT_TRUE(RunUntil([&] { return Status(0) == ORDER_FILLED && Status(1) == ORDER_QUEUED && LongLots() == 2; }));
    ASSERT_TRUE(CloseClient());

    ASSERT_EQ(m_front->Control("fill 9999 10001"), "ok filled 1");
    ASSERT_EQ(FrontLongLots(), 3);
    ASSERT_TRUE(Restart());
    EXPECT_TRUE(RunUntil([&] { return Status(1) == ORDER_FILLED && Lists().fills == 2 && LongLots() == 3; }, 15000))
        << Lists() << ", order 1 " << Status(1) << ", long lots " << LongLots();
    std::set<int32_t> numbers;
    EXPECT_TRUE(TradeNumbers(numbers));
    EXPECT_EQ(numbers.size(), 2u);
    EXPECT_EQ(Lists().orders, 2);
    EXPECT_EQ(LongLots(), FrontLongLots());
}

// The client of the test below, in a process of its own that the test starts and then kills:
// in the test's folder, against its stations and front, it logs in, fills, parks an order, and
// tells the test through the pipe it was given once all of that is done. It runs only so.
TEST_F(TradeRestartTest, DISABLED_TheClientThatIsKilled) {
    if (!BecomeTheClientToBeKilled()) GTEST_SKIP() << "started by AKilledClientLosesNoFillNorItsParkedOrder";
    const auto pump = [&](const std::function<bool()>& done) { return PumpAsTheKilledClient(done, true); };
    // At the day's upper limit a buy fills whatever the front's clock makes the price.
    const auto buy = [&](int lots) { Buy((int)std::lround((Rebar().UpperLimit() - m_front->Book().PriceNow(Rebar())) / Rebar().Tick()), lots); };
    ASSERT_NO_FATAL_FAILURE(LogInAsTheKilledClient());
    buy(2);
    ASSERT_TRUE(pump([&] { return Lists().fills == 1 && Lists().positions == 1; }));
    AddStopAndParkedOrder();
    // What the clock has written of the day, and one fill more that it may not have written.
    ASSERT_TRUE(pump([&] { return FileRecords(Bar().m_nTradingDay, "Ymd", sizeof(OrderRecord)) == 1; }));
    buy(1);
    ASSERT_TRUE(pump([&] { return Lists().fills == 2; }));
    TellTheTestToKill();
}

// The client killed a moment after its fills (SIGKILL: no close, no last save): started again, it
// has every fill of the day once and the order it had parked.
TEST_F(TradeRestartTest, AKilledClientLosesNoFillNorItsParkedOrder) {
    ASSERT_TRUE(RunTheClientToBeKilled("DISABLED_TheClientThatIsKilled", ""));
    ASSERT_TRUE(Restart());
    EXPECT_TRUE(RunUntil([&] { return Lists().fills == 2 && Lists().parked == 1 && LongLots() == 3; }, 15000)) << Lists();
    std::set<int32_t> numbers;
    EXPECT_TRUE(TradeNumbers(numbers));
    EXPECT_EQ(numbers.size(), 2u);
    EXPECT_EQ(Status(0), ORDER_FILLED);
    EXPECT_EQ(Status(1), ORDER_FILLED);
}

// The client of the tests below, killed right after it sent an order by itself: one held for the
// opening that went out as the exchange opened ("held"), or the order of a trigger that fired
// ("trigger"). The day's files hold the order, or the trigger, as they stood before: only the
// periodic save would have written what the send changed, and the kill comes before it.
TEST_F(TradeRestartTest, DISABLED_TheClientKilledAfterItSentAnOrderItself) {
    if (!BecomeTheClientToBeKilled()) GTEST_SKIP() << "started by the tests of a client killed after a send of its own";
    const std::string scenario = std::getenv("LIRANO_KILLED_CLIENT_CASE");
    const auto pump = [&](const std::function<bool()>& done) { return PumpAsTheKilledClient(done, true); };
    // The clock stands still from the send on: the periodic save does not come before the kill.
    const auto pumpStill = [&](const std::function<bool()>& done) { return PumpAsTheKilledClient(done, false); };
    ASSERT_NO_FATAL_FAILURE(LogInAsTheKilledClient());
    const int32_t day = Bar().m_nTradingDay;
    // Low enough to rest at the front whatever its clock makes the price.
    const int ticksToRest = (int)std::lround((Rebar().LowerLimit() - m_front->Book().PriceNow(Rebar())) / Rebar().Tick()) + 1;
    if (scenario == "held") {
        g_ExchangeState[0] = 9;  // the section closed: the order is held for the opening
        Buy(ticksToRest, 1);
        ASSERT_EQ(Status(0), ORDER_WAIT_OPEN);
        ASSERT_TRUE(pump([&] { return FileRecords(day, "Wt", sizeof(OrderRecord)) == 1 && FileOrderStatus(day, 0) == ORDER_WAIT_OPEN; }));
        Bar().OnExchangeStatus(0, 8, 0);  // the opening
        ASSERT_NE(Status(0), ORDER_WAIT_OPEN);
    } else {
        // Rebar's quotes come as they come for a contract the book watches.
        CodeItem rebar {};
        ASSERT_TRUE(FindContractByInstrumentId(&rebar, Rebar().id.c_str()));
        if (AddSubscribedContract(&rebar) > 0) m_pFrame->PostMessage(WM_FRAME_COMMAND, 266, 0);
        ASSERT_TRUE(pump([&] { return RebarQuoted(); }));
        // A buy at a price the front rests, fired at a last price at or below the day's upper
        // limit: by the next quote. The day's save comes before that quote.
        AddTrigger(Rebar().LowerLimit() + Rebar().Tick(), Rebar().UpperLimit());
        Bar().SaveOrderBook();
        ASSERT_EQ(FileRecords(day, "Cf", sizeof(ConditionalOrderRecord)), 1u);
        Bar().OnQuoteTick();
        ASSERT_EQ(Lists().orders, 1);
        ASSERT_EQ(FileRecords(day, "Wt", sizeof(OrderRecord)), 0u);
    }
    // The front has it: its answer is in.
    ASSERT_TRUE(pumpStill([&] { return Status(0) != ORDER_SENT && Status(0) != 0; })) << Status(0);
    TellTheTestToKill();
}

// An order held for the opening went out as the exchange opened, and the client was killed a
// moment later: started again into the open exchange and logged in, the front has it once, and
// the client shows it as the front has it.
TEST_F(TradeRestartTest, AHeldOrderThatWentOutBeforeAKillIsNotSentAgain) {
    ASSERT_TRUE(RunTheClientToBeKilled("DISABLED_TheClientKilledAfterItSentAnOrderItself", "held"));
    ASSERT_EQ(FrontOrders(), 1u);
    g_ExchangeState[0] = 8;  // still open
    ASSERT_TRUE(Restart());
    EXPECT_TRUE(RunUntil([&] { return Status(0) == ORDER_QUEUED; }, 15000)) << Status(0);
    RunUntil([] { return false; }, 3000);
    EXPECT_EQ(FrontOrders(), 1u);
    EXPECT_EQ(LoggedOrders(), 1);
    EXPECT_EQ(Lists().orders, 1) << Lists();
    EXPECT_EQ(Status(0), ORDER_QUEUED);
}

// A trigger fired and its order went out, and the client was killed a moment later: started
// again and logged in, with the quotes going on above the trigger, the front has one order, and
// the trigger shows its order reported.
TEST_F(TradeRestartTest, ATriggerThatFiredBeforeAKillDoesNotFireAgain) {
    ASSERT_TRUE(RunTheClientToBeKilled("DISABLED_TheClientKilledAfterItSentAnOrderItself", "trigger"));
    ASSERT_EQ(FrontOrders(), 1u);
    ASSERT_TRUE(Restart());
    EXPECT_TRUE(RunUntil([&] { return Lists().conditional == 1 && ConditionalStage(0) == COND_REPORTED; }, 15000))
        << Lists() << ", stage " << (int)ConditionalStage(0);
    RunUntil([] { return false; }, 3000);
    EXPECT_EQ(FrontOrders(), 1u);
    EXPECT_EQ(LoggedOrders(), 1);
    EXPECT_EQ(Lists().orders, 1) << Lists();
    EXPECT_EQ(ConditionalStage(0), COND_REPORTED);
}

// A client left running into the night session: the front's reconnection brings the next trading
// day, the old day is saved under its own name, and the stop, the parked order and the order held
// for the opening go on into the new day; the held order goes out into it once the account's
// login to it is done (the night session is open), with the night's own order, and the next
// start finds them there.
TEST_F(TradeRestartTest, AReconnectionIntoTheNextTradingDayKeepsTheNightsOrdersForTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(StartWithWhatGoesOn());
    const int32_t day = Bar().m_nTradingDay;
    const int32_t next = OpenNextDay();
    ASSERT_NE(next, 0);
    EXPECT_TRUE(RunUntil([&] { return Bar().m_nTradingDay == next; }, 15000)) << Bar().m_nTradingDay;
    EXPECT_EQ(FileRecords(day, "Wt", sizeof(OrderRecord)), 2u);
    EXPECT_EQ(FileRecords(day, "Cj", sizeof(FillRecord)), 1u);
    EXPECT_EQ(Lists().fills, 0);
    EXPECT_EQ(Lists().conditional, 1);
    EXPECT_EQ(Lists().parked, 1);
    EXPECT_TRUE(RunUntil([&] { return Lists().orders == 1 && Status(0) == ORDER_QUEUED; }, 15000)) << Lists() << ", " << Status(0);
    EXPECT_EQ(m_front->Book().FindAccount("9999", "10001")->orders.size(), 1u);
    // The night's own order.
    Buy(-50, 1);
    ASSERT_TRUE(RunUntil([&] { return Status(1) == ORDER_QUEUED; }, 15000)) << Status(1);

    ASSERT_TRUE(CloseClient());
    EXPECT_EQ(FileRecords(next, "Wt", sizeof(OrderRecord)), 2u);
    EXPECT_EQ(FileRecords(next, "Cf", sizeof(ConditionalOrderRecord)), 1u);
    EXPECT_EQ(FileRecords(next, "Ymd", sizeof(OrderRecord)), 1u);
    ASSERT_TRUE(Restart());
    EXPECT_EQ(Bar().m_nTradingDay, next);
    EXPECT_TRUE(RunUntil([&] { return Lists().orders == 2 && Lists().conditional == 1 && Lists().parked == 1; }, 5000)) << Lists();
    EXPECT_EQ(Status(0), ORDER_QUEUED);
    EXPECT_EQ(Status(1), ORDER_QUEUED);
    RunUntil([] { return false; }, 2000);
    EXPECT_EQ(Lists().orders, 2);
    EXPECT_EQ(m_front->Book().FindAccount("9999", "10001")->orders.size(), 2u);
}

// The client is closed during the day change and started into the new day: the stop, the parked
// order and the order held for the opening of the day it was closed on are there, as when it ran
// through the change, and written under the new day at once; the held order goes out into the
// new day once. Started again that day, nothing is carried or sent twice.
TEST_F(TradeRestartTest, AClientClosedDuringTheDayChangeFindsWhatGoesOnInTheNewDay) {
    ASSERT_NO_FATAL_FAILURE(StartWithWhatGoesOn());
    ASSERT_TRUE(CloseClient());
    const int32_t next = OpenNextDay();
    ASSERT_NE(next, 0);
    ASSERT_TRUE(Restart());
    EXPECT_EQ(Bar().m_nTradingDay, next);
    EXPECT_EQ(FileRecords(next, "Wt", sizeof(OrderRecord)), 1u);
    EXPECT_EQ(FileRecords(next, "Cf", sizeof(ConditionalOrderRecord)), 1u);
    EXPECT_EQ(FileRecords(next, "Ymd", sizeof(OrderRecord)), 1u);
    EXPECT_TRUE(RunUntil([&] { return Lists().orders == 1 && Lists().conditional == 1 && Lists().parked == 1 && Status(0) == ORDER_QUEUED; },
                         15000))
        << Lists() << ", " << Status(0);
    EXPECT_EQ(m_front->Book().FindAccount("9999", "10001")->orders.size(), 1u);

    ASSERT_TRUE(CloseClient());
    ASSERT_TRUE(Restart());
    EXPECT_TRUE(RunUntil([&] { return Lists().orders == 1 && Lists().conditional == 1 && Lists().parked == 1; }, 5000)) << Lists();
    RunUntil([] { return false; }, 2000);
    EXPECT_EQ(Lists().orders, 1) << Lists();
    EXPECT_EQ(Lists().conditional, 1) << Lists();
    EXPECT_EQ(Status(0), ORDER_QUEUED);
    EXPECT_EQ(m_front->Book().FindAccount("9999", "10001")->orders.size(), 1u);
}

// The client is started while the front answers an earlier trading day than the program folder's
// newest book (a front that has not rolled over yet, or another front): the book opens that
// newest day as it stands. Nothing of the earlier day is opened, sent or merged, no file of either
// day is written; the trader's order through that account is refused at once, naming both days
// and the way out, and stands nowhere unconfirmed; a cancel is refused the same way.
TEST_F(TradeRestartTest, AStartOnAFrontOfAnEarlierDaySendsAndWritesNothingAndRefusesItsOrders) {
    int32_t day = 0, next = 0;
    ASSERT_NO_FATAL_FAILURE(RunIntoTheNextDay(day, next));
    ASSERT_TRUE(CloseClient());
    const auto files = DayFiles();
    ASSERT_EQ(m_front->Control("day " + std::to_string(day)), "ok day " + std::to_string(day));

    ASSERT_TRUE(Restart());
    EXPECT_EQ(Bar().m_nTradingDay, next);
    EXPECT_TRUE(MessagesHave("交易前置仍在较早的交易日"));
    RunUntil([] { return false; }, 3000);  // the login's sending step, a few saves
    EXPECT_EQ(Lists().orders, 1);
    EXPECT_EQ(Lists().conditional, 1);
    EXPECT_EQ(Lists().parked, 1);
    EXPECT_EQ(Status(0), ORDER_QUEUED);
    EXPECT_EQ(FrontOrders(), 0u);
    EXPECT_TRUE(DayFiles() == files) << "a file of a day's book was written";

    // The refusals come in the frame's boxes, shown once the caller is done.
    std::vector<CString> boxes;
    platform::SetMessageBoxHook([&](const CString& text, const CString&, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    Buy(10, 1);
    EXPECT_EQ(Lists().orders, 1);
    const std::string days = std::to_string(day) + ", 早于当前交易日" + std::to_string(next);
    EXPECT_TRUE(LastMessageHas(days.c_str()));
    ASSERT_TRUE(RunUntil([&] { return boxes.size() == 1; }, 5000)) << boxes.size();
    EXPECT_GE(boxes[0].Find("不能委托"), 0) << boxes[0].c_str();
    {
        CSingleLock lock(&Bar().m_mtxOrderBook, TRUE);
        OrderRecord& queued = Bar().m_arOrders[0];
        lock.Unlock();
        Bar().CancelOrder(queued, 0);
    }
    ASSERT_TRUE(RunUntil([&] { return boxes.size() == 2; }, 5000));
    // Each names both days and the files that hold the newest one, in the program folder's trade
    // folder.
    for (const CString& box : boxes) {
        EXPECT_GE(box.Find(days.c_str()), 0) << box.c_str();
        const std::string named = "来自文件夹" + std::string(platform::ShownPath(g_TradeDir).c_str()) + "中的交易记录: " + std::to_string(next) + "Wt";
        EXPECT_GE(box.Find(named.c_str()), 0) << box.c_str();
    }
    EXPECT_GE(boxes[1].Find("不能撤单"), 0) << boxes[1].c_str();
    RunUntil([] { return false; }, 12000);  // past the check for orders not confirmed
    EXPECT_FALSE(MessagesHave("委托超过10秒未确认"));
    EXPECT_EQ(FrontOrders(), 0u);
    EXPECT_EQ(Status(0), ORDER_QUEUED);
    EXPECT_TRUE(DayFiles() == files) << "a file of a day's book was written";
}

// The new day's lists cannot be written at the day change (a full disk) while the order held for
// the opening goes out into it; once the disk has room they are, and the client started again
// into the day carries and sends nothing a second time.
TEST_F(TradeRestartTest, ADayChangeOnAFullDiskCarriesAndSendsNothingTwiceAfterARestart) {
    int32_t day = 0, next = 0;
    ASSERT_NO_FATAL_FAILURE(RunIntoTheNextDay(day, next, true));
    EXPECT_TRUE(MessagesHave("交易记录文件写入失败"));
    FreeDisk();
    ASSERT_TRUE(RunUntil([&] { return FileRecords(next, "Wt", sizeof(OrderRecord)) == 1; }, 15000));
    ASSERT_TRUE(CloseClient());

    ASSERT_TRUE(Restart());
    EXPECT_EQ(Bar().m_nTradingDay, next);
    RunUntil([] { return false; }, 3000);
    EXPECT_EQ(Lists().orders, 1) << Lists();
    EXPECT_EQ(Lists().conditional, 1) << Lists();
    EXPECT_EQ(Lists().parked, 1) << Lists();
    EXPECT_EQ(FrontOrders(), 1u);
}

// A parked order the earlier day got after its records went on into the next (an earlier build
// opened that day again) goes on at the next start into the later day, and only it: the order
// held for the opening that went on before is not sent again.
TEST_F(TradeRestartTest, ARecordTheEarlierDayGotAfterItsCarryGoesOnAtTheNextStart) {
    int32_t day = 0, next = 0;
    ASSERT_NO_FATAL_FAILURE(RunIntoTheNextDay(day, next));
    ASSERT_TRUE(CloseClient());
    const std::string parkedFile = "LrTrade/" + std::to_string(day) + "Ymd";
    std::string parked = TempDir::Read(parkedFile);
    ASSERT_EQ(parked.size(), sizeof(OrderRecord));
    OrderRecord later;
    DecodeRecord((const BYTE*)parked.data(), later);
    later.createTime += 60;
    later.lots = 3;
    std::string bytes(sizeof later, '\0');
    EncodeRecord(later, (BYTE*)bytes.data());
    TempDir::Write(parkedFile, parked + bytes);

    ASSERT_TRUE(Restart());
    EXPECT_TRUE(RunUntil([&] { return Lists().parked == 2; }, 5000)) << Lists();
    RunUntil([] { return false; }, 2000);
    EXPECT_EQ(Lists().orders, 1) << Lists();
    EXPECT_EQ(Lists().conditional, 1) << Lists();
    EXPECT_EQ(FrontOrders(), 1u);
    ASSERT_EQ(Lists().parked, 2) << Lists();
    {
        CSingleLock lock(&Bar().m_mtxOrderBook, TRUE);
        EXPECT_EQ(Bar().m_arParked[1].lots, 3);
    }
}

// An order sent as the front fell silent never reached it: after the reconnection the front's
// order list does not hold it. Its fate is open (an order list can lag the request path), so it
// stays not confirmed with its lots held, and the message line says it was not found and may
// still come.
TEST_F(TradeRestartTest, AnOrderTheReconnectionsQueryDoesNotListStaysOpenWithItsLotsHeld) {
    ASSERT_NO_FATAL_FAILURE(StartWithTwoLongLots());
    ASSERT_EQ(Closable(), 2);
    m_front->SetSilent(true);
    Buy(-10, 1, ORDER_SELL | ORDER_CLOSE_TODAY);
    ASSERT_EQ(Status(1), ORDER_SENT);
    EXPECT_EQ(Closable(), 1);
    m_front->SetSilent(false);
    ASSERT_EQ(m_front->Control("drop"), "ok dropped");
    EXPECT_TRUE(RunUntil([&] { return LastMessageHas("未查到此单"); }, 15000));
    EXPECT_EQ(Status(1), ORDER_UNCONFIRMED);
    EXPECT_EQ(Closable(), 1);
    EXPECT_EQ(m_front->Book().FindAccount("9999", "10001")->orders.size(), 1u);
    // The day's files, as any reader of their format reads them: the mark is not in them.
    const int32_t day = Bar().m_nTradingDay;
    ASSERT_TRUE(CloseClient());
    EXPECT_EQ(tradefile::UndefinedBits("LrTrade", day), "");
}

// The front got an order just before the link dropped but carries it out only after the
// reconnection's order query (a request path that lags the front's lists): the query does not
// hold it, then its returns come under the old session. It ends queued and then filled, and is
// never shown as not received for good.
TEST_F(TradeRestartTest, AnOrderWhoseReturnsComeAfterTheReconnectionsQueryEndsQueuedThenFilled) {
    ASSERT_NO_FATAL_FAILURE(StartWithTwoLongLots());
    ASSERT_EQ(m_front->Control("hold on"), "ok hold on");
    Buy(50, 1, ORDER_SELL | ORDER_CLOSE_TODAY);  // above the price: it rests
    RunUntil([] { return false; }, 500);          // the front has it now
    ASSERT_EQ(m_front->Control("drop"), "ok dropped");
    ASSERT_EQ(m_front->Control("hold keep"), "ok hold keep");
    ASSERT_TRUE(RunUntil([&] { return LastMessageHas("未查到此单"); }, 15000));
    EXPECT_EQ(Status(1), ORDER_UNCONFIRMED);
    EXPECT_EQ(Closable(), 1);

    ASSERT_EQ(m_front->Control("hold off"), "ok hold off, 1 answered");
    EXPECT_TRUE(RunUntil([&] { return Status(1) == ORDER_QUEUED; }, 15000)) << Status(1);
    EXPECT_EQ(Closable(), 1);
    ASSERT_EQ(m_front->Control("fill 9999 10001"), "ok filled 1");
    EXPECT_TRUE(RunUntil([&] { return Status(1) == ORDER_FILLED && LongLots() == 1; }, 15000)) << Status(1) << " " << LongLots();
    EXPECT_EQ(Lists().orders, 2);
    EXPECT_EQ(LongLots(), FrontLongLots());
}

// The funds list on screen follows the account's funds: the margin an open order freezes, and
// the margin the front holds after a fill, without another tab being chosen.
TEST_F(TradeRestartTest, TheFundsListShownFollowsTheFills) {
    ASSERT_NE(StartClient(), nullptr);
    ASSERT_TRUE(WaitForLoginQuotes());
    ASSERT_TRUE(LogIn());
    Bar().SelectTab(0);
    auto* pPage = dynamic_cast<CTradeListPage*>(Bar().m_pDlgList);
    ASSERT_NE(pPage, nullptr);
    const auto shown = [&](int column) {
        char text[64] = {};
        pPage->m_Grid.GetItemText(1, column, text, 50);
        return std::atof(text);
    };
    ASSERT_TRUE(RunUntil([&] { return pPage->m_Grid.m_nRows > 1; }));
    EXPECT_EQ(shown(5), 0);
    // The contract's margin rate is known, as an order panel opened on it asks for it.
    CCtpTraderSpi* pSpi = SpiOf(Bar().m_arAccounts[0]);
    pSpi->QueueMarginQuery(Rebar().id.c_str());
    pSpi->QueryNextMarginRate();
    CodeItem code {};
    ASSERT_TRUE(FindContractByInstrumentId(&code, Rebar().id.c_str()));
    ASSERT_TRUE(RunUntil([&] {
        MarginRatioEntry entry;
        return Bar().FindAccountRatio(Bar().m_arAccounts[0], code.key, entry);
    }));

    Buy(-50, 1);  // rests, its margin frozen
    ASSERT_TRUE(RunUntil([&] { return Status(0) == ORDER_QUEUED; }));
    EXPECT_TRUE(RunUntil([&] { return shown(6) > 0; }, 10000)) << shown(6) << " frozen shown";
    Buy(10, 2);  // fills as it arrives
    ASSERT_TRUE(RunUntil([&] { return Status(1) == ORDER_FILLED; }));
    const double front = m_front->Book().Funds(*m_front->Book().FindAccount("9999", "10001")).CurrMargin;
    ASSERT_GT(front, 0);
    EXPECT_TRUE(RunUntil([&] { return std::abs(shown(5) - front) < 0.01; }, 15000)) << shown(5) << " shown, " << front << " at the front";
}

}  // namespace
