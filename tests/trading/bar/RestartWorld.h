#pragma once
// A trade bar with one CTP account on a simulated front, and the same client started again on
// its trade folder, as after a kill: the front keeps what reached it across the runs, can take a
// request and list it only later (a loaded front), or never get one (a kill before it left), and
// answers a restarted session's order query from what it lists. The session's refusals reach the
// bar itself, as in the client. The test installs the futures table: SHFE rb2410, DCE m2409,
// SHFE rb2501. The contracts, the day and what the trader makes are the crash harness's.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "market/InstrumentTables.h"
#include "market/TradeState.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "tests/market/InstrumentFixture.h"
#include "tests/platform/TempDir.h"
#include "tests/trading/bar/CrashHarness.h"
#include "tests/trading/bar/CtpTestAccount.h"
#include "tests/trading/ctp/FakeTraderApi.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeGlobals.h"
#include "trading/book/TradeOptions.h"
#include "trading/ctp/CtpSession.h"

namespace restartworld {

using crash::kDay;
using crash::kFrontId;
using crash::kKey;
using crash::kMeal;
using crash::kMorning;
using crash::kNextDay;
using crash::kRebar;
using crash::kRebarNext;
using crash::SetQuote;

// An order the front has, with what its query and returns tell of it.
struct FrontOrder {
    int32_t sessionId { 0 }, orderRef { 0 };
    std::string instrument;
    char direction { 0 }, offset { 0 };
    int32_t lots { 0 };
    double price { 0 };
    bool bListed { true };  // a held request is taken and shown only later
    char status { '3' };    // as CTP gives it: queued, or cancelled once a cancel came
};

// The broker front, whatever run of the client talks to it.
struct CFront {
    std::vector<FrontOrder> orders;
    bool bHold { false };  // new requests are taken and not listed yet
    bool bDrop { false };  // new requests never arrive: the client was killed before they left
    // The orders of the contract and lots it has, listed or not.
    int Count(const char* instrument, int32_t lots) const {
        int n = 0;
        for (const FrontOrder& o : orders) n += o.instrument == instrument && o.lots == lots;
        return n;
    }
};

class CFrontApi : public CFakeTraderApi {
public:
    explicit CFrontApi(CFront& front) : m_front(front) {}
    int ReqOrderInsert(CThostFtdcInputOrderField* p, int id) override {
        const int result = CFakeTraderApi::ReqOrderInsert(p, id);
        if (result != 0 || m_front.bDrop) return result;
        FrontOrder o;
        o.sessionId = m_nSessionId;
        o.orderRef = std::atoi(p->OrderRef);
        o.instrument = p->InstrumentID;
        o.direction = p->Direction;
        o.offset = p->CombOffsetFlag[0];
        o.lots = p->VolumeTotalOriginal;
        o.price = p->LimitPrice;
        o.bListed = !m_front.bHold;
        m_front.orders.push_back(o);
        return 0;
    }
    int ReqOrderAction(CThostFtdcInputOrderActionField* p, int id) override {
        const int result = CFakeTraderApi::ReqOrderAction(p, id);
        if (result != 0 || m_front.bDrop) return result;
        for (FrontOrder& o : m_front.orders)
            if (o.sessionId == p->SessionID && o.orderRef == std::atoi(p->OrderRef)) o.status = '5';
        return 0;
    }
    int32_t m_nSessionId { 0 };

private:
    CFront& m_front;
};

// One run of the client on the trade folder.
class CWorld {
public:
    CWorld(const std::filesystem::path& folder, CFront& front, int32_t nSession) : m_front(front), m_api(front) {
        std::filesystem::create_directories(folder / "LrTrade");
        crash::UseTradeFolder(folder);
        m_api.m_nSessionId = nSession;
        CCtpTraderSpi& spi = AddCtpTestAccount(bar, kKey, "10001", m_api);
        spi.m_nFrontId = kFrontId;
        spi.m_nSessionId = nSession;
        spi.m_nNextOrderRef = nSession * 100;  // references of one session never meet another's
        spi.m_bSettlementConfirmed = 1;
    }
    ~CWorld() { bar.m_arAccounts.RemoveAll(); }
    CWorld(const CWorld&) = delete;
    CWorld& operator=(const CWorld&) = delete;

    AccountRecord& Account() { return bar.m_arAccounts[0]; }
    CFrontApi& Api() { return m_api; }
    int32_t Session() const { return m_api.m_nSessionId; }
    void OpenDay(int32_t nDay) {
        Account().tradingDay = nDay;
        bar.OpenTradingDay(nDay);
    }
    // The periodic save, written through.
    void Save() {
        bar.SaveChangedBookLists();
        bar.FlushOrderBook();
        bar.WaitSendRecordFlushed();
    }
    OrderRecord Order(int index, BYTE flags, int lots) const { return crash::MakeOrder(index, flags, lots); }
    // An order the trader places (sent, or held while its exchange takes none).
    void Place(const OrderRecord& o) { bar.AddAndSendOrder(o, Account()); }
    // What the trader makes: a trigger of one lot, a spread of two copies buying rb2410 and
    // selling rb2501, a stop of a long position of rb2410 whose firing closes today's lots and the
    // older ones apart (crash::MakeTrigger and the others); its index.
    int Trigger(int index, double trigger, int32_t created) { return crash::MakeTrigger(bar, index, trigger, created); }
    int Spread() { return crash::MakeSpread(bar, 2, (int32_t)kMorning); }
    int SplitPositionStop(int32_t nWhole, int32_t nToday) { return crash::MakePositionStop(bar, nWhole, nToday, (int32_t)kMorning); }
    // A row or a return of the front's order as CTP gives it.
    CThostFtdcOrderField Row(const FrontOrder& f, int nSequence) const {
        crash::FrontOrder row {};
        row.frontId = kFrontId;
        row.sessionId = f.sessionId;
        row.orderRef = f.orderRef;
        std::snprintf(row.instrument, sizeof row.instrument, "%s", f.instrument.c_str());
        row.direction = f.direction;
        row.offset = f.offset;
        row.lots = f.lots;
        row.price = f.price;
        row.status = f.status;
        row.day = bar.m_nTradingDay;
        return crash::OrderRow(row, nSequence);
    }
    // The session's order query as the front answers it now, then what the bar does after its
    // last row: the orders it settled to go out are sent.
    void QueryOrders() {
        int row = 0;
        for (const FrontOrder& f : m_front.orders) {
            if (!f.bListed) continue;
            const CThostFtdcOrderField o = Row(f, ++row);
            bar.SfitRtnOrder(0, "10001", &o, row);
        }
        if (bar.MarkUnreceivedOrders(0, "10001", kFrontId, Session())) bar.ResendOrdersOfOpenExchanges();
    }
    // The front lets the requests it held go: each one's return comes through the session.
    void ReleaseHeld() {
        for (FrontOrder& f : m_front.orders) {
            if (f.bListed) continue;
            f.bListed = true;
            const CThostFtdcOrderField o = Row(f, 50 + f.orderRef % 50);
            bar.SfitRtnOrder(0, "10001", &o, -1);
        }
    }
    // Every text of the message ring, one a line.
    std::string Said() {
        CSingleLock lock(&bar.m_mtxMessages, TRUE);
        std::string all;
        for (const TradeMessage& m : bar.m_arMessages) all += std::string(m.text) + "\n";
        return all;
    }

    CTradeBar bar;

private:
    CFront& m_front;
    CFrontApi m_api;
};

// The futures table, the clock and the exchanges as a test of these runs starts them; the trade
// folder's globals are put back afterwards.
class RestartTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetFakeClock(kMorning, 0);
        crash::InstallContracts();
        for (int i = 0; i < 3; ++i) SetQuote(i, 4000);
        g_ShfeDots = 10;
        g_TradeTab = -1;
        g_NextLocalNo = 100;
        g_BatchCounter = 1;
        g_UnlistedRecheckSecs = 30;
        std::memset(g_TradeBaseOptions, 0, sizeof g_TradeBaseOptions);
        std::memset(g_ExchangeStateTime, 0, sizeof g_ExchangeStateTime);
        for (BYTE& s : g_ExchangeState) s = 8;
    }
    void TearDown() override {
        platform::UseRealClock();
        std::memset(g_ExchangeState, 0, sizeof g_ExchangeState);
    }
    // A run of the client on the test's folder, logged in to the day.
    std::unique_ptr<CWorld> Run(int32_t nSession, int32_t nDay = kDay) {
        auto w = std::make_unique<CWorld>(m_dir.path(), m_front, nSession);
        w->OpenDay(nDay);
        return w;
    }

    TempDir m_dir;
    CFront m_front;

private:
    crash::CTradePathsKept m_paths;
};

}  // namespace restartworld
