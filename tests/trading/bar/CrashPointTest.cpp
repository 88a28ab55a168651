// The book survives a crash at every write, rename, sync and append its trade folder sees. Each
// scenario runs the trade bar's book in a child process (fork) that is killed (SIGKILL) just
// before or just after one of those changes, one at a time, all of them in turn; or has that
// change fail as a full disk does; or runs whole and then has one byte of its send record changed.
// The book is then started again on the folder, logs in and gets the front's order query, sends
// what it holds due and watches its triggers with the same prices again, and for every point:
// each intent reached the front once (refused ones at most once; the trader's own order that
// never left is said instead), each order a trigger sent names its own conditional order, and
// what went on into a new day is there once.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "market/InstrumentTables.h"
#include "market/TradeState.h"
#include "platform/core/Clock.h"
#include "platform/core/File.h"
#include "tests/market/InstrumentFixture.h"
#include "tests/platform/TempDir.h"
#include "tests/trading/ctp/FakeTraderApi.h"
#include "tests/trading/ctp/RecordingCtpBar.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeGlobals.h"
#include "trading/book/TradeOptions.h"
#include "trading/ctp/CtpSession.h"

// A namespace of its own: the test sources of a binary share units, and these names are common.
namespace crashpoint {
namespace {

constexpr time_t kMorning = 1781056800;  // 10:00 China time on a trading day
constexpr int32_t kDay = 20260610, kNextDay = 20260611;
constexpr int16_t kKey = 7;
constexpr int32_t kFrontId = 1, kChildSession = 100, kRestartSession = 200;
enum { kRebar = 0, kMeal = 1, kRebarNext = 2 };  // SHFE rb2410, DCE m2409, SHFE rb2501
constexpr int32_t kRefusedLots = 5;               // the front refuses orders of these lots

// ---- the front: what reached it, in a file outside the trade folder ---------------------------

#pragma pack(push, 1)
struct FrontOrder {
    int32_t frontId, sessionId, orderRef;
    char instrument[31];
    char direction, offset;
    int32_t lots;
    double price;
    char status;     // its state at the front: a CTP order status, 'r' refused
    int32_t traded;
};
#pragma pack(pop)

class CFrontFile {
public:
    explicit CFrontFile(std::string path) : m_path(std::move(path)) {}
    void Append(const FrontOrder& o) const {
        const int fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) return;
        ssize_t n = write(fd, &o, sizeof o);
        (void)n;
        close(fd);
    }
    // The orders as they stand, each once: a later line of the same reference is its new state.
    std::vector<FrontOrder> Orders() const {
        std::ifstream in(m_path, std::ios::binary);
        std::vector<FrontOrder> out;
        FrontOrder o;
        while (in.read((char*)&o, sizeof o)) {
            bool bKnown = false;
            for (FrontOrder& k : out)
                if (k.frontId == o.frontId && k.sessionId == o.sessionId && k.orderRef == o.orderRef) k = o, bKnown = true;
            if (!bKnown) out.push_back(o);
        }
        return out;
    }
    // A new state of an order the front has.
    void Move(const OrderRecord& order, char status, int32_t traded) const {
        for (FrontOrder o : Orders()) {
            if (o.frontId != order.frontId || o.sessionId != order.sessionId || o.orderRef != order.orderRef) continue;
            o.status = status;
            o.traded = traded;
            Append(o);
        }
    }

private:
    std::string m_path;
};

// A kill that waits for the next thing that happens: a change of the trade folder or a request.
std::atomic<bool> g_bKillPending { false };
void KillIfPending() {
    if (g_bKillPending) raise(SIGKILL);
}

// The changes a whole run made, in order: their kinds, and whether a request left after one before
// the next change (a kill after it is then a point of its own).
enum : uint8_t { kRequestAfter = 0x80 };
std::mutex g_seenMutex;
std::vector<uint8_t> g_seen;
void SeeRequest() {
    std::lock_guard lock(g_seenMutex);
    if (!g_seen.empty()) g_seen.back() |= kRequestAfter;
}

// The broker front as the session's API reaches it: every order request goes into the front's file.
class CFrontApi : public CFakeTraderApi {
public:
    explicit CFrontApi(const CFrontFile& front) : m_front(front) {}
    int ReqOrderInsert(CThostFtdcInputOrderField* p, int id) override {
        KillIfPending();
        SeeRequest();
        FrontOrder o {};
        o.frontId = m_nFrontId;
        o.sessionId = m_nSessionId;
        o.orderRef = std::atoi(p->OrderRef);
        std::memcpy(o.instrument, p->InstrumentID, sizeof o.instrument - 1);
        o.direction = p->Direction;
        o.offset = p->CombOffsetFlag[0];
        o.lots = p->VolumeTotalOriginal;
        o.price = p->LimitPrice;
        o.status = o.lots == kRefusedLots ? 'r' : '3';
        m_front.Append(o);
        return CFakeTraderApi::ReqOrderInsert(p, id);
    }
    int32_t m_nFrontId { kFrontId }, m_nSessionId { kChildSession };

private:
    const CFrontFile& m_front;
};

void SetQuote(int index, int32_t last) {
    FuturesQuote& q = g_FuturesQuotes[index];
    q.word[QUOTE_STAMP] = 1;
    q.word[QUOTE_LAST_PRICE] = last;
    q.word[QUOTE_BID_PRICE] = last - 1;
    q.word[QUOTE_ASK_PRICE] = last + 1;
    q.word[19] = last + 300;
    q.word[21] = last - 300;
}

// ---- a book with one CTP account on the front -------------------------------------------------

class CCrashWorld {
public:
    CCrashWorld(const std::filesystem::path& folder, const CFrontFile& front, int32_t nSession)
        : m_front(front), m_api(front), m_madePath((folder / "made").string()) {
        g_TradeDir = (folder.string() + "/LrTrade/").c_str();
        g_TradeIniPath = (folder / "LrTrade.ini").c_str();
        g_TradeErrLogPath = (folder / "TradeErrlog.txt").c_str();
        g_LogPath = (folder / "log.txt").c_str();
        g_CfLogPath = (folder / "Cf.txt").c_str();
        m_api.m_nSessionId = nSession;
        AccountRecord& a = bar.m_arAccounts[bar.AddAccount()];
        a.accountKey = kKey;
        a.brokerIndex = 0;
        a.brokerFlags = BROKER_FLAG_CTP;
        std::snprintf(a.accountId, sizeof a.accountId, "%s", "10001");
        a.pCtpSession.reset(new CCtpSession);
        a.pCtpSession->m_pApi = &m_api;
        CtpSessionAccount s;
        s.accountKey = kKey;
        std::snprintf(s.accountId, sizeof s.accountId, "%s", "10001");
        a.pCtpSession->m_pSpi = std::make_unique<CCtpTraderSpi>("", &m_api, "9999", s, &m_ctpBar);
        CCtpTraderSpi& spi = *a.pCtpSession->m_pSpi;
        spi.m_nFrontId = kFrontId;
        spi.m_nSessionId = nSession;
        spi.m_nNextOrderRef = nSession * 100;  // references of one session never meet another's
        spi.m_bSettlementConfirmed = 1;
    }
    ~CCrashWorld() { bar.m_arAccounts.RemoveAll(); }
    CCrashWorld(const CCrashWorld&) = delete;
    CCrashWorld& operator=(const CCrashWorld&) = delete;

    AccountRecord& Account() { return bar.m_arAccounts[0]; }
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
    OrderRecord Order(int index, BYTE flags, int lots) const {
        OrderRecord o {};
        o.code = MakeItem(g_FuturesTable[index].key.market, "", (int16_t)index);
        o.code.key = g_FuturesTable[index].key;
        o.accountKey = kKey;
        o.market = (char)o.code.key.market;
        GetExchangeInstrumentId(&g_FuturesTable[index], (int16_t)index, o.instrumentId);
        o.flags = flags;
        o.lots = lots;
        o.price = 3500;
        o.decimals = g_FuturesContracts[index].decimals;
        return o;
    }
    // An order the trader places (sent, or held while its exchange takes none).
    void Place(const OrderRecord& o) { bar.AddAndSendOrder(o, Account()); }
    // A trigger the trader made: its conditional order's index.
    int Trigger(int index, double trigger, int32_t created) {
        CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
        ConditionalOrderRecord& c = *bar.AppendConditional();
        c.order = Order(index, 0, 1);
        c.order.stopFlags = STOP_TRIGGER;
        c.triggerPrice = trigger;
        c.createTime = created;
        bar.m_bConditionalDirty = 1;
        bar.RecordChange(BOOK_CONDITIONAL, bar.m_arConditional.GetSize() - 1);
        return bar.m_arConditional.GetSize() - 1;
    }
    const CFrontFile& Front() const { return m_front; }
    // What the trader made (an order placed, a trigger or spread set up) has come back from the
    // program: a file beside the trade folder, outside the changes the test stops at.
    void Made(const char* what) const {
        const int fd = open(m_madePath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) return;
        const std::string line = std::string(what) + "\n";
        ssize_t n = write(fd, line.data(), line.size());
        (void)n;
        close(fd);
    }
    // Every text of the message ring.
    std::string Said() {
        CSingleLock lock(&bar.m_mtxMessages, TRUE);
        std::string all;
        for (const TradeMessage& m : bar.m_arMessages) all += std::string(m.text) + "\n";
        return all;
    }
    // The front's answers to the orders the session sent: refusals come back to the book.
    void Answer() {
        for (const FrontOrder& f : m_front.Orders()) {
            if (f.status != 'r' || f.sessionId != m_api.m_nSessionId) continue;
            CThostFtdcInputOrderField input {};
            std::snprintf(input.OrderRef, sizeof input.OrderRef, "%d", f.orderRef);
            CThostFtdcRspInfoField info {};
            info.ErrorID = 31;
            std::snprintf(info.ErrorMsg, sizeof info.ErrorMsg, "%s", "资金不足");
            bar.OnOrderInsertError(&input, &info, f.frontId, f.sessionId);
        }
    }
    // The login of a restarted client: the front's order query lists what it has, then the orders
    // the query settled to go out are sent, as the bar does on the post it gets.
    void LogInAgain() {
        int row = 0;
        for (const FrontOrder& f : m_front.Orders()) {
            CThostFtdcOrderField o {};
            std::snprintf(o.InstrumentID, sizeof o.InstrumentID, "%s", f.instrument);
            std::snprintf(o.ExchangeID, sizeof o.ExchangeID, "%s", f.instrument[0] == 'm' ? "DCE" : "SHFE");
            std::snprintf(o.OrderRef, sizeof o.OrderRef, "%d", f.orderRef);
            o.Direction = f.direction;
            o.CombOffsetFlag[0] = f.offset;
            o.CombHedgeFlag[0] = '1';
            o.LimitPrice = f.price;
            o.VolumeTotalOriginal = f.lots;
            o.TimeCondition = '3';
            o.VolumeCondition = '1';
            std::snprintf(o.OrderLocalID, sizeof o.OrderLocalID, "%12d", 900 + row);
            std::snprintf(o.OrderSysID, sizeof o.OrderSysID, "%12d", 5000 + row);
            o.OrderStatus = f.status == 'r' ? '5' : f.status;
            o.VolumeTraded = f.traded;
            o.VolumeTotal = f.status == '3' ? f.lots - f.traded : 0;
            std::snprintf(o.InsertDate, sizeof o.InsertDate, "%d", (int)bar.m_nTradingDay.load());
            std::snprintf(o.InsertTime, sizeof o.InsertTime, "%s", "10:00:00");
            o.SequenceNo = ++row;
            o.FrontID = f.frontId;
            o.SessionID = f.sessionId;
            bar.SfitRtnOrder(0, "10001", &o, row);
            if (f.traded == 0) continue;
            // The trades query lists its fill.
            CThostFtdcTradeField t {};
            std::snprintf(t.InstrumentID, sizeof t.InstrumentID, "%s", o.InstrumentID);
            std::snprintf(t.ExchangeID, sizeof t.ExchangeID, "%s", o.ExchangeID);
            std::snprintf(t.OrderRef, sizeof t.OrderRef, "%s", o.OrderRef);
            std::snprintf(t.OrderLocalID, sizeof t.OrderLocalID, "%s", o.OrderLocalID);
            std::snprintf(t.OrderSysID, sizeof t.OrderSysID, "%s", o.OrderSysID);
            std::snprintf(t.TradeID, sizeof t.TradeID, "%12d", 7000 + row);
            t.Direction = f.direction;
            t.OffsetFlag = f.offset;
            t.HedgeFlag = '1';
            t.Price = f.price;
            t.Volume = f.traded;
            std::snprintf(t.TradeDate, sizeof t.TradeDate, "%s", o.InsertDate);
            std::snprintf(t.TradeTime, sizeof t.TradeTime, "%s", "10:00:01");
            t.SequenceNo = row;
            bar.SfitRtnTrade(0, "10001", &t, row);
        }
        if (bar.MarkUnreceivedOrders(0, "10001", kFrontId, kRestartSession)) bar.ResendOrdersOfOpenExchanges();
    }

    CTradeBar bar;

private:
    const CFrontFile& m_front;
    CFrontApi m_api;
    CRecordingCtpBar m_ctpBar;
    std::string m_madePath;
};

// ---- the scenarios ---------------------------------------------------------------------------

// What the trader or the program meant to send once: the order as its front would list it.
struct Intent {
    const char* name;
    const char* instrument;
    char direction, offset;
    int32_t lots;
    // What the trader made that the intent comes of; "" for none.
    const char* madeOf;
    bool bTrader { false };  // the trader's own order: one that never left is said, not sent again
    // The front's state of an order that makes it due (a rest, a reverse); 0 for none.
    const char* afterOrderOf { nullptr };
    char afterStatus { 0 };
};

struct Scenario {
    const char* name;
    int32_t day;
    // What runs in the child, before the kill.
    std::function<void(CCrashWorld&)> run;
    // The restarted book's day as its login brings it, then its clock and quotes as they were.
    int32_t restartDay;
    std::function<void(CCrashWorld&)> again;
    std::vector<Intent> intents;
    // Extra checks of the restarted book (what went on into a new day), with what had been made.
    std::function<void(CCrashWorld&, const std::set<std::string>&)> check;
};

void AllOpen() {
    for (BYTE& s : g_ExchangeState) s = 8;
}

void TheOpening(CCrashWorld& w) {
    w.bar.OnExchangeStatus(0, 8, 0);
    w.Answer();
}

std::vector<Scenario> Scenarios() {
    std::vector<Scenario> all;
    // Three orders held for the opening, the front refusing the first; saved before the opening.
    all.push_back({ "HeldOrdersAtTheOpening", kDay,
                    [](CCrashWorld& w) {
                        g_ExchangeState[0] = 9;
                        w.Place(w.Order(kRebar, 0, kRefusedLots));
                        w.Made("H1");
                        w.Place(w.Order(kRebar, 0, 2));
                        w.Made("H2");
                        w.Place(w.Order(kRebarNext, 0, 3));
                        w.Made("H3");
                        w.Save();
                        platform::AdvanceFakeClock(20000);
                        TheOpening(w);
                        w.Save();
                    },
                    kDay, [](CCrashWorld& w) { w.bar.ResendOrdersOfOpenExchanges(); },
                    { { "the refused", "rb2410", '0', '0', kRefusedLots, "H1" }, { "the second", "rb2410", '0', '0', 2, "H2" },
                      { "the third", "rb2501", '0', '0', 3, "H3" } },
                    nullptr });
    // Two triggers, the second firing first; the orders list is saved alone in between, as after
    // a panel's batch.
    all.push_back({ "TwoTriggersTheSecondFirst", kDay,
                    [](CCrashWorld& w) {
                        w.Trigger(kRebar, 3500, (int32_t)kMorning);
                        w.Made("C1");
                        w.Trigger(kMeal, 3000, (int32_t)kMorning + 1);
                        w.Made("C2");
                        w.Save();
                        SetQuote(kMeal, 3000);
                        w.bar.CheckConditionalOrders();
                        w.bar.SaveChangedBookList(BOOK_ORDERS);
                        w.bar.FlushOrderBook();
                        SetQuote(kRebar, 3500);
                        w.bar.CheckConditionalOrders();
                        w.Save();
                    },
                    kDay,
                    [](CCrashWorld& w) {
                        SetQuote(kMeal, 3000);
                        SetQuote(kRebar, 3500);
                        w.bar.CheckConditionalOrders();
                    },
                    { { "the first trigger's", "rb2410", '0', '0', 1, "C1" }, { "the second trigger's", "m2409", '0', '0', 1, "C2" } },
                    nullptr });
    // A spread's two legs go out together.
    all.push_back({ "SpreadLegs", kDay,
                    [](CCrashWorld& w) {
                        {
                            CSingleLock lock(&w.bar.m_mtxOrderBook, TRUE);
                            ArbitrageOrderRecord& a = *w.bar.AppendArbitrage();
                            for (int n = 0; n < 2; ++n) {
                                const int index = n ? kRebarNext : kRebar;
                                a.leg[n].code.key = g_FuturesTable[index].key;
                                a.leg[n].code.index = (int16_t)index;
                                GetExchangeInstrumentId(&g_FuturesTable[index], (int16_t)index, a.leg[n].instrumentId);
                                a.leg[n].ratio = 1;
                                a.leg[n].decimals = g_FuturesContracts[index].decimals;
                                a.leg[n].priceDivisor = 1;
                            }
                            a.accountKey = kKey;
                            a.copies = 2;
                            a.createTime = (int32_t)kMorning;
                            w.bar.m_bArbitrageDirty = 1;
                            w.bar.RecordChange(BOOK_ARBITRAGE, 0);
                        }
                        w.Made("spread");
                        w.Save();
                        SetQuote(kRebar, 3500);
                        SetQuote(kRebarNext, 3520);
                        w.bar.CheckArbitrageOrders();
                        w.Save();
                    },
                    kDay,
                    [](CCrashWorld& w) {
                        SetQuote(kRebar, 3500);
                        SetQuote(kRebarNext, 3520);
                        w.bar.CheckArbitrageOrders();
                    },
                    { { "leg A", "rb2410", '0', '0', 2, "spread" }, { "leg B", "rb2501", '1', '0', 2, "spread" } }, nullptr });
    // A position stop on SHFE closes today's lots and the older ones apart, in one firing.
    all.push_back({ "SplitPositionStop", kDay,
                    [](CCrashWorld& w) {
                        {
                            CSingleLock lock(&w.bar.m_mtxOrderBook, TRUE);
                            ConditionalOrderRecord& c = *w.bar.AppendConditional();
                            c.order = w.Order(kRebar, 0, 8);
                            c.order.fillPrice = 3500;
                            c.order.stopFlags = STOP_LOSS;
                            c.order.stopLossPrice = 3450;
                            c.order.createTime = 8;  // the whole side
                            c.order.cancelTime = 5;  // of it today's
                            c.stage = COND_FILLED;
                            c.kind = COND_KIND_POSITION_STOP;
                            c.createTime = (int32_t)kMorning;
                            w.bar.m_bConditionalDirty = 1;
                            w.bar.RecordChange(BOOK_CONDITIONAL, 0);
                        }
                        w.Made("stop");
                        w.Save();
                        SetQuote(kRebar, 3440);
                        w.bar.CheckConditionalOrders();
                        w.Save();
                    },
                    kDay,
                    [](CCrashWorld& w) {
                        SetQuote(kRebar, 3440);
                        w.bar.CheckConditionalOrders();
                    },
                    { { "today's lots", "rb2410", '1', '3', 5, "stop" }, { "the older lots", "rb2410", '1', '1', 3, "stop" } }, nullptr });
    // An order whose rest goes again once it ends partly cancelled, and a close that opens the
    // same lots again once filled.
    all.push_back({ "RestAndReverse", kDay,
                    [](CCrashWorld& w) {
                        OrderRecord first = w.Order(kRebar, 0, 10);
                        first.handlingFlags = 0x10;
                        first.resendPrice = 3490;
                        w.Place(first);
                        w.Made("first");
                        OrderRecord close = w.Order(kRebarNext, ORDER_SELL | ORDER_CLOSE_TODAY, 4);
                        close.originStage = ORIGIN_STAGE_REVERSE;
                        w.Place(close);
                        w.Made("close");
                        w.Save();
                        const CFrontFile& front = w.Front();
                        CSingleLock lock(&w.bar.m_mtxOrderBook, TRUE);
                        OrderRecord& o = w.bar.m_arOrders[0];
                        o.orderNo = 901;
                        o.lotsFilled = 3;
                        o.lotsRemaining = 0;
                        o.status = ORDER_PART_CANCELLED;
                        front.Move(o, '2', 3);
                        w.bar.OnOrderNumberKnown(o, 0);
                        OrderRecord& c = w.bar.m_arOrders[1];
                        c.orderNo = 902;
                        c.lotsFilled = 4;
                        c.lotsRemaining = 0;
                        c.status = ORDER_FILLED;
                        front.Move(c, '0', 4);
                        w.bar.OnOrderFilled(c);
                        lock.Unlock();
                        w.Save();
                    },
                    kDay, [](CCrashWorld& w) { w.bar.ResendOrdersOfOpenExchanges(); },
                    { { "the first", "rb2410", '0', '0', 10, "first", true },
                      { "its rest", "rb2410", '0', '0', 7, "first", false, "the first", '2' },
                      { "the close", "rb2501", '1', '3', 4, "close", true },
                      { "its reverse", "rb2501", '1', '0', 4, "close", false, "the close", '0' } },
                    nullptr });
    // A day change carries the held order, the parked order and the watching trigger on.
    all.push_back({ "DayChangeCarry", kDay,
                    [](CCrashWorld& w) {
                        g_ExchangeState[0] = 9;
                        w.Place(w.Order(kRebar, 0, 1));
                        w.Made("held");
                        {
                            CSingleLock lock(&w.bar.m_mtxOrderBook, TRUE);
                            OrderRecord& parked = *w.bar.AppendParked();
                            parked = w.Order(kRebarNext, 0, 6);
                            parked.createTime = (int32_t)kMorning;
                            w.bar.m_bParkedDirty = 1;
                        }
                        w.Trigger(kMeal, 2000, (int32_t)kMorning);
                        w.Made("trigger");
                        w.Save();
                        w.Made("parked");  // a parked order is on disk with its list
                        w.OpenDay(kNextDay);
                        w.Save();
                    },
                    kNextDay,
                    [](CCrashWorld& w) {
                        w.bar.ResendOrdersOfOpenExchanges();
                        SetQuote(kMeal, 3000);
                        w.bar.CheckConditionalOrders();
                    },
                    { { "the held order", "rb2410", '0', '0', 1, "held" } },
                    [](CCrashWorld& w, const std::set<std::string>& made) {
                        CSingleLock lock(&w.bar.m_mtxOrderBook, TRUE);
                        const int parked = w.bar.m_arParked.GetSize(), conditional = w.bar.m_arConditional.GetSize();
                        EXPECT_EQ(parked, made.count("parked") ? 1 : parked > 1 ? -1 : parked) << "parked orders";
                        EXPECT_EQ(conditional, made.count("trigger") ? 1 : conditional > 1 ? -1 : conditional) << "conditional orders";
                        int held = 0;
                        for (const OrderRecord& o : w.bar.m_arOrders) held += std::strcmp(o.instrumentId, "rb2410") == 0;
                        EXPECT_LE(held, 1) << "held orders";
                    } });
    return all;
}

// ---- the kill points -------------------------------------------------------------------------

enum class Fault { None, KillBefore, KillAfter, Fail };

class CrashPointTest : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override {
        platform::SetFakeClock(kMorning, 0);
        FuturesTableBuilder b;
        b.AddFutures('0', "rb0410", "螺纹2410", "rb2410", 1);
        b.AddFutures('1', "m00409", "豆粕2409", "m2409", 1);
        b.AddFutures('0', "rb0501", "螺纹2501", "rb2501", 2);
        b.Install();
        g_ShfeDots = 10;
        g_TradeTab = -1;
        std::memset(g_TradeBaseOptions, 0, sizeof g_TradeBaseOptions);
        std::memset(g_ExchangeStateTime, 0, sizeof g_ExchangeStateTime);
        m_saved = { g_TradeDir, g_TradeIniPath, g_TradeErrLogPath, g_LogPath, g_CfLogPath };
        // The restart's one order query settles what it does not list: its front never lags.
        g_UnlistedRecheckSecs = 0;
    }
    void TearDown() override {
        platform::UseRealClock();
        g_UnlistedRecheckSecs = 30;
        std::memset(g_ExchangeState, 0, sizeof g_ExchangeState);
        g_TradeDir = m_saved[0];
        g_TradeIniPath = m_saved[1];
        g_TradeErrLogPath = m_saved[2];
        g_LogPath = m_saved[3];
        g_CfLogPath = m_saved[4];
    }
    void StartOfRun() {
        platform::SetFakeClock(kMorning, 0);
        AllOpen();
        std::memset(g_ExchangeStateTime, 0, sizeof g_ExchangeStateTime);
        for (int i = 0; i < 3; ++i) SetQuote(i, 4000);
        g_NextLocalNo = 100;
        g_BatchCounter = 1;
    }

    // The scenario in a child process with the fault at the n-th change of its trade folder;
    // the changes it saw (into seen, with Fault::None), -1 when it did not end as it was to.
    int RunChild(const Scenario& s, const std::filesystem::path& folder, Fault fault, int n, std::vector<uint8_t>* pSeen = nullptr) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return -1;
        const pid_t child = fork();
        if (child == 0) {
            close(pipeFds[0]);
            signal(SIGPIPE, SIG_IGN);  // a parent that wants no list of the changes has closed its end
            StartOfRun();
            std::filesystem::create_directories(folder / "LrTrade");
            const CFrontFile front((folder / "front").string());
            auto world = std::make_unique<CCrashWorld>(folder, front, kChildSession);
            std::atomic<int> seen { 0 };
            platform::SetFileOpHook((folder / "LrTrade").string() + "/", [&](platform::FileOp op, const std::string&) {
                KillIfPending();
                const int k = ++seen;
                {
                    std::lock_guard lock(g_seenMutex);
                    g_seen.push_back((uint8_t)op);
                }
                if (k != n) return true;
                if (fault == Fault::KillBefore) raise(SIGKILL);
                if (fault == Fault::KillAfter) g_bKillPending = true;
                return fault != Fault::Fail;
            });
            world->OpenDay(s.day);
            s.run(*world);
            world->Save();
            const int total = seen;
            ssize_t w = write(pipeFds[1], &total, sizeof total);
            {
                std::lock_guard lock(g_seenMutex);
                w = write(pipeFds[1], g_seen.data(), g_seen.size());
            }
            (void)w;
            _exit(0);
        }
        close(pipeFds[1]);
        int total = -1;
        if (read(pipeFds[0], &total, sizeof total) != sizeof total) total = -1;
        if (pSeen && total > 0) {
            pSeen->resize((size_t)total);
            size_t got = 0;
            for (ssize_t r; got < pSeen->size() && (r = read(pipeFds[0], pSeen->data() + got, pSeen->size() - got)) > 0;) got += (size_t)r;
            if (got != pSeen->size()) total = -1;
        }
        close(pipeFds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        const bool bKilled = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (fault == Fault::KillBefore || fault == Fault::KillAfter) return bKilled || total >= 0 ? 0 : -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? total : -1;
    }

    // The client started again on the folder, logged in, given the query, and run on.
    void RestartAndCheck(const Scenario& s, const std::filesystem::path& folder, const std::string& point) {
        SCOPED_TRACE(point);
        StartOfRun();
        platform::AdvanceFakeClock(60000);
        const CFrontFile front((folder / "front").string());
        CCrashWorld w(folder, front, kRestartSession);
        w.OpenDay(s.restartDay);
        w.LogInAgain();
        s.again(w);
        w.bar.FlushOrderBook();
        const std::string said = w.Said() + TempDir::Read(folder / "TradeErrlog.txt");
        std::set<std::string> made;
        {
            std::ifstream in(folder / "made");
            for (std::string line; std::getline(in, line);) made.insert(line);
        }
        // Each intent the trader's making brought about at the front once (refused there at most
        // once; the trader's own order that never left said instead); others at most once.
        const std::vector<FrontOrder> orders = front.Orders();
        const auto matching = [&](const Intent& intent) {
            std::vector<FrontOrder> out;
            for (const FrontOrder& f : orders)
                if (std::strcmp(f.instrument, intent.instrument) == 0 && f.direction == intent.direction && f.offset == intent.offset &&
                    f.lots == intent.lots)
                    out.push_back(f);
            return out;
        };
        for (const Intent& intent : s.intents) {
            const std::vector<FrontOrder> at = matching(intent);
            const int n = (int)at.size();
            bool bDue = !intent.madeOf[0] || made.count(intent.madeOf);
            if (intent.afterOrderOf) {
                bool bAfter = false;
                for (const Intent& other : s.intents)
                    if (std::strcmp(other.name, intent.afterOrderOf) == 0)
                        for (const FrontOrder& f : matching(other)) bAfter |= f.status == intent.afterStatus;
                bDue &= bAfter;
            }
            const bool bRefused = n > 0 && at[0].status == 'r';
            if (!bDue || bRefused) {
                EXPECT_LE(n, 1) << intent.name << " reached the front " << n << " times:\n" << said;
            } else if (intent.bTrader && n == 0) {
                EXPECT_NE(said.find(intent.instrument), std::string::npos) << intent.name << " never left and nothing says so:\n" << said;
            } else {
                EXPECT_EQ(n, 1) << intent.name << " reached the front " << n << " times:\n" << said;
            }
        }
        // Each order a trigger sent names its own conditional order.
        CSingleLock lock(&w.bar.m_mtxOrderBook, TRUE);
        for (const OrderRecord& o : w.bar.m_arOrders) {
            if (!(o.originFlags & ORIGIN_CONDITIONAL)) continue;
            const ConditionalOrderRecord* c = w.bar.ConditionalAt(o.originIndex);
            ASSERT_NE(c, nullptr) << o.instrumentId << " names no conditional order";
            EXPECT_EQ(std::memcmp(&c->order.code.key, &o.code.key, sizeof o.code.key), 0)
                << o.instrumentId << " names the conditional order of " << c->order.instrumentId;
        }
        lock.Unlock();
        if (s.check) s.check(w, made);
    }

    std::vector<CString> m_saved;
};

// Each scenario in a process of its own: the runs fork it hundreds of times.
TEST_P(CrashPointTest, EveryPointLeavesABookThatSendsEachIntentOnce_OwnProcess) {
    const Scenario s = Scenarios()[GetParam()];
    TempDir dir;
    // The changes the scenario makes, run whole.
    std::vector<uint8_t> seen;
    const int total = RunChild(s, dir / "whole", Fault::None, 0, &seen);
    ASSERT_GT(total, 0);
    // A kill before each of them, after each that a request followed (after the others is before
    // the next), and each failing but the flushes (a failed flush leaves what a kill does).
    for (Fault fault : { Fault::KillBefore, Fault::KillAfter, Fault::Fail }) {
        for (int n = 1; n <= total; ++n) {
            const uint8_t op = seen[(size_t)n - 1];
            if (fault == Fault::KillAfter && !(op & kRequestAfter)) continue;
            const auto kind = (platform::FileOp)(op & ~kRequestAfter);
            if (fault == Fault::Fail && (kind == platform::FileOp::Sync || kind == platform::FileOp::SyncFolder)) continue;
            const std::string point = std::string(s.name) + (fault == Fault::KillBefore ? ": killed before change " : fault == Fault::KillAfter ? ": killed after change " : ": change failed ") +
                                      std::to_string(n) + " of " + std::to_string(total);
            const std::filesystem::path folder = dir / ("run" + std::to_string((int)fault) + "-" + std::to_string(n));
            ASSERT_GE(RunChild(s, folder, fault, n), 0) << point;
            RestartAndCheck(s, folder, point);
            if (HasFailure()) return;
        }
    }
    // One byte of an entry in the middle of the send record changed, at a quarter, half and three
    // quarters of it.
    for (int quarter = 1; quarter <= 3; ++quarter) {
        const std::filesystem::path folder = dir / ("damaged" + std::to_string(quarter));
        ASSERT_GE(RunChild(s, folder, Fault::None, 0), 0);
        const std::filesystem::path sent = folder / "LrTrade" / (std::to_string(s.restartDay) + "Sent");
        if (!std::filesystem::exists(sent)) continue;
        std::string bytes = TempDir::Read(sent.string());
        bytes[bytes.size() * quarter / 4] ^= 0x5A;
        std::ofstream(sent, std::ios::binary | std::ios::trunc) << bytes;
        RestartAndCheck(s, folder, std::string(s.name) + ": a byte changed at " + std::to_string(quarter) + "/4 of the send record");
        if (HasFailure()) return;
    }
}

// Numbered, so that each is a process of its own: 0 held orders at the opening, 1 two triggers,
// 2 a spread's legs, 3 a split position stop, 4 a rest and a reverse, 5 a day change's carry.
INSTANTIATE_TEST_SUITE_P(Scenarios, CrashPointTest, ::testing::Range<size_t>(0, 6));

}  // namespace
}  // namespace crashpoint
