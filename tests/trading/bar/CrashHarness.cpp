/*
 * Runs the order book in a folder of its own against a fake trading front, and restarts it from
 * any recorded state of that folder to see whether each intended order reached the front as often
 * as it should. Run logs the book's file operations and the front's requests as numbered events,
 * with a snapshot of the folder before those asked for. Restart puts one such snapshot back, logs
 * in again from the front's file and hands the world to the test, and CheckRestart compares
 * orders, messages and intents. Globals, clock, environment and file hook are process-wide, so one
 * lab at a time can use them.
 */
#include "tests/trading/bar/CrashHarness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include "market/InstrumentTables.h"
#include "market/TradeState.h"
#include "platform/core/Clock.h"
#include "platform/core/File.h"
#include "tests/market/InstrumentFixture.h"
#include "trading/book/BookThreads.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeGlobals.h"
#include "trading/ctp/CtpSession.h"

namespace fs = std::filesystem;

namespace crash {

namespace {

// Each call opens, writes and closes, with no buffer in the process. What was appended before a
// SIGKILL is therefore still in the file afterwards, which both the front's file and the "made"
// file rely on. If the file can't be opened, nothing is appended.
void AppendBytes(const std::string& path, const void* p, size_t n) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    ssize_t w = write(fd, p, n);
    (void)w;
    close(fd);
}

}  // namespace

// Temporary files carry up to two numeric parts that change from run to run, and these are cut so
// that event texts compare equal. "LrTrade/a.ini.123.4.tmp" has the stem "a.ini.123.4", loses ".4"
// and then ".123", and comes back as "LrTrade/a.ini.tmp". A part with any non-digit ends the
// cutting, so "a.ini.tmp" stays as it is.
std::string StableFileName(const std::string& path) {
    // The staging is named from the trade folder's path, which each run's folder makes its own.
    if (path.rfind("run/lirano/sent-", 0) == 0) return "run/lirano/sent-*";
    const size_t slash = path.rfind('/');
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) {
        std::string stem = name.substr(0, name.size() - 4);
        for (int part = 0; part < 2; ++part) {
            const size_t dot = stem.rfind('.');
            if (dot == std::string::npos || stem.find_first_not_of("0123456789", dot + 1) != std::string::npos) break;
            stem.erase(dot);
        }
        name = stem + ".tmp";
    }
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
}

namespace {

// The book's own files: the trade folder's, the runtime folder's and the trade INI. The logs
// beside them are not the book's state.
bool IsBookFile(const std::string& relative) {
    // rfind with position 0 tests for a prefix only. The INI tests have no closing slash, so they
    // also take names that go on after it, such as "LrTrade.ini.tmp".
    return relative.rfind("LrTrade/", 0) == 0 || relative.rfind("run/", 0) == 0 || relative.rfind("LrTrade.ini", 0) == 0 ||
           relative.rfind(".LrTrade.ini", 0) == 0;
}

// The record the trader just made at the end of its list, marked changed and on record, as the
// order panels do: its index.
template <class T>
int Recorded(CTradeBar& bar, const CArray<T>& list, BYTE& dirty, OrderBookList which) {
    dirty = 1;
    // The last index belongs to the new record only while the caller has held the book's lock
    // since the append.
    const int nIndex = list.GetSize() - 1;
    bar.RecordChange(which, nIndex);
    return nIndex;
}

}  // namespace

// The quote is built around the last price: 4000 gives a bid of 3999, an ask of 4001, and 4300 and
// 3700 in words 19 and 21.
void SetQuote(int index, int32_t last) {
    FuturesQuote& q = g_FuturesQuotes[index];
    q.word[QUOTE_STAMP] = 1;
    q.word[QUOTE_LAST_PRICE] = last;
    q.word[QUOTE_BID_PRICE] = last - 1;
    q.word[QUOTE_ASK_PRICE] = last + 1;
    q.word[19] = last + 300;
    q.word[21] = last - 300;
}

// ---- the front -----------------------------------------------------------------------------

void CFrontFile::Append(const FrontOrder& o) const { AppendBytes(m_path, &o, sizeof o); }

// The file is a log of states, one record for each change, and the newest record of an order wins.
// Front, session and reference together identify an order, which keeps the place of its first
// record: A '3', B '3', A '5' reads as A '5', B '3'. A record cut short at the end of the file
// fails the read and is left out.
std::vector<FrontOrder> CFrontFile::Orders() const {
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

// A change is one more record with the same identity, not an overwrite, so Orders() finds the
// newest state last. The loop walks a copy, so appending inside it is harmless. An order the front
// doesn't have gets no record.
void CFrontFile::Move(const OrderRecord& order, char status, int32_t traded) const {
    for (FrontOrder o : Orders()) {
        if (o.frontId != order.frontId || o.sessionId != order.sessionId || o.orderRef != order.orderRef) continue;
        o.status = status;
        o.traded = traded;
        Append(o);
    }
}

// ---- events and disks ----------------------------------------------------------------------

bool Event::IsSync() const {
    return kind == (uint8_t)platform::FileOp::Sync || kind == (uint8_t)platform::FileOp::SyncFolder;
}

std::string Event::Text() const {
    // Indexed by the value of platform::FileOp, so the names must stay in that enum's order.
    // kRequest is tested first, and any other value past the table prints as "?".
    static const char* const kNames[] = { "create", "write", "sync", "truncate", "rename", "delete", "sync folder" };
    if (kind == kRequest) return "request";
    return std::string(kind < std::size(kNames) ? kNames[kind] : "?") + " " + file;
}

// 64-bit FNV-1a over the files in their order, which Take sorts, so equal folders hash alike. The
// 0xFF step marks the end of each string, so "ab" then "c" differs from "a" then "bc". Size is
// mixed in because bytes lacks trailing zeros; the mode is not part of the hash.
uint64_t Disk::Hash() const {
    uint64_t h = 14695981039346656037ull;
    const auto mix = [&](const std::string& s) {
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
        h = (h ^ 0xFF) * 1099511628211ull;
    };
    for (const File& f : files) {
        mix(f.path);
        mix(f.bytes);
        mix(std::to_string(f.size));
    }
    return h;
}

Disk Disk::Take(const fs::path& folder) {
    Disk disk;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        File f;
        f.path = fs::relative(it->path(), folder).string();
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        f.bytes = s.str();
        f.size = f.bytes.size();
        // Only the bytes up to the last non-zero one are kept, and size remembers the full length.
        // A file of 4096 bytes whose last non-zero byte is the tenth keeps 10 bytes, and one full
        // of zeros keeps none. This keeps many snapshots small.
        f.bytes.resize(f.bytes.find_last_not_of('\0') == std::string::npos ? 0 : f.bytes.find_last_not_of('\0') + 1);
        f.mode = (unsigned)fs::status(it->path(), ec).permissions() & 0777;
        disk.files.push_back(std::move(f));
    }
    // Directory iteration has no fixed order, and Hash depends on the order of the files.
    std::sort(disk.files.begin(), disk.files.end(), [](const File& a, const File& b) { return a.path < b.path; });
    return disk;
}

// The folder is emptied first, so no file from an earlier run can mix with the state being put
// back.
void Disk::Put(const fs::path& folder) const {
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder / "LrTrade");
    // The runtime folder is the user's alone, or the book does not use it.
    fs::create_directories(folder / "run" / "lirano");
    chmod((folder / "run").c_str(), 0700);
    chmod((folder / "run" / "lirano").c_str(), 0700);
    for (const File& f : files) {
        const fs::path path = folder / f.path;
        fs::create_directories(path.parent_path());
        // Writes back the zeros that Take cut off. size must not be less than the length of bytes,
        // since the unsigned difference would wrap.
        std::ofstream(path, std::ios::binary) << f.bytes << std::string(f.size - f.bytes.size(), '\0');
        chmod(path.c_str(), f.mode);
    }
}

// The pointer leads into files and holds only until that vector changes. The bytes it gives are
// without their trailing zeros.
std::string* Disk::Find(const std::string& path) {
    for (File& f : files)
        if (f.path == path) return &f.bytes;
    return nullptr;
}

// Plays the loss of requests that were sent but not yet processed when the crash came: up to n of
// the session's newest orders are taken off the end of the front's bytes, and the number taken is
// returned. A day of 0 accepts any day. With A '3', B '3' and n = 2 both go; with A '5' as a third
// record the loop stops at once and returns 0.
int Disk::LoseRequests(int32_t nSession, int n, int32_t nDay) {
    std::string* front = Find("front");
    if (!front) return 0;
    // Unanswered: an order taken (a refusal may have been answered already) at the end of the
    // file, no later state of it after it.
    int lost = 0;
    while (lost < n && front->size() >= sizeof(FrontOrder)) {
        FrontOrder last;
        std::memcpy(&last, front->data() + front->size() - sizeof last, sizeof last);
        if (last.sessionId != nSession || last.status != '3' || (nDay != 0 && last.day != nDay)) break;
        bool bFirstLine = true;
        // Looks for an earlier record of the same order. If there is one, the last record is a
        // later state and not the request itself, so it must stay.
        for (size_t at = 0; at + sizeof last < front->size(); at += sizeof last) {
            FrontOrder o;
            std::memcpy(&o, front->data() + at, sizeof o);
            bFirstLine &= !(o.frontId == last.frontId && o.sessionId == last.sessionId && o.orderRef == last.orderRef);
        }
        if (!bFirstLine) break;
        front->resize(front->size() - sizeof last);
        ++lost;
    }
    return lost;
}

// Called before the event takes place, so the snapshot and the kill both show the disk without it.
// The same index k serves events, before and days, and nKillAt and nFailAt count by it too. A
// false result makes the event fail; the request methods then return -1.
bool CEventLog::See(Event event) {
    static std::mutex mtx;  // the book's threads take turns, but the log is theirs to share
    std::lock_guard lock(mtx);
    const int k = (int)events.size();
    events.push_back(std::move(event));
    // An empty Disk goes in when no snapshot is wanted, so that before keeps one entry for each
    // event.
    before.push_back(bSnapshots || (snapshotBefore && snapshotBefore((size_t)k)) ? Disk::Take(m_folder) : Disk {});
    days.push_back(dayNow ? dayNow() : 0);
    // SIGKILL can't be caught, so no destructor runs and no buffer is flushed, as in a real crash.
    if (k == nKillAt) raise(SIGKILL);
    return k != nFailAt;
}

// ---- the book ------------------------------------------------------------------------------

int CFrontApi::ReqOrderInsert(CThostFtdcInputOrderField* p, int id) {
    // The log sees the request first: a kill or failure here leaves the front without the order,
    // while the next event finds it in the front's file.
    if (m_pLog && !m_pLog->See({ Event::kRequest, "" })) return -1;
    FrontOrder o {};
    o.frontId = m_nFrontId;
    o.sessionId = m_nSessionId;
    o.orderRef = std::atoi(p->OrderRef);
    // One byte less than the array is copied into a zeroed record, so the instrument always ends
    // in a null.
    std::memcpy(o.instrument, p->InstrumentID, sizeof o.instrument - 1);
    o.direction = p->Direction;
    o.offset = p->CombOffsetFlag[0];
    o.lots = p->VolumeTotalOriginal;
    o.price = p->LimitPrice;
    // The number of lots decides the front's answer: kRefusedLots marks the order 'r' for Answer
    // to refuse later, and other orders rest as '3'.
    o.status = o.lots == kRefusedLots ? 'r' : '3';
    o.day = m_nDay;
    m_front.Append(o);
    return CFakeTraderApi::ReqOrderInsert(p, id);
}

// Only an order still resting as '3' turns to '5', so a cancel that comes after a fill or refusal
// leaves the front's state alone. The base class gets the call either way.
int CFrontApi::ReqOrderAction(CThostFtdcInputOrderActionField* p, int id) {
    if (m_pLog && !m_pLog->See({ Event::kRequest, "" })) return -1;
    const int32_t ref = std::atoi(p->OrderRef);
    for (FrontOrder o : m_front.Orders()) {
        if (o.frontId != p->FrontID || o.sessionId != p->SessionID || o.orderRef != ref || o.status != '3') continue;
        o.status = '5';
        m_front.Append(o);
    }
    return CFakeTraderApi::ReqOrderAction(p, id);
}

CCrashWorld::CCrashWorld(const fs::path& folder, const CFrontFile& front, int32_t nSession, CEventLog* pLog)
    : m_front(front), m_api(front, pLog), m_madePath((folder / "made").string()) {
    // The book finds its files through these globals, so they must point into the folder before
    // anything in the book reads or writes. The lab puts the old values back when it ends.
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
    // Session 1 counts from 100 and session 2 from 200, which leaves each session room for a
    // hundred references.
    spi.m_nNextOrderRef = nSession * 100;  // references of one session never meet another's
    spi.m_bSettlementConfirmed = 1;
}

// The account's session holds pointers to m_api and m_ctpBar, which are members here. Removing the
// accounts in the destructor's body ends the session while both still exist.
CCrashWorld::~CCrashWorld() { bar.m_arAccounts.RemoveAll(); }

// The account and the front get the day before the book opens it, so that anything logged or sent
// during the opening already carries the new day.
void CCrashWorld::OpenDay(int32_t nDay) {
    Account().tradingDay = nDay;
    m_api.m_nDay = nDay;
    bar.OpenTradingDay(nDay);
}

void CCrashWorld::Save() {
    bar.SaveChangedBookLists();
    bar.FlushOrderBook();
    bar.WaitSendRecordFlushed();
}

// Builds a record that is in no list yet; Trigger and PositionStop copy it into the conditional
// order they append.
OrderRecord CCrashWorld::Order(int index, BYTE flags, int lots) const {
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

int CCrashWorld::Trigger(int index, double trigger, int32_t created, int lots) {
    // Held from the append until the index is returned: c refers to an element inside the list,
    // and Recorded takes the last element to be this one.
    CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
    ConditionalOrderRecord& c = *bar.AppendConditional();
    c.order = Order(index, 0, lots);
    c.order.stopFlags = STOP_TRIGGER;
    c.triggerPrice = trigger;
    c.createTime = created;
    return Recorded(bar, bar.m_arConditional, bar.m_bConditionalDirty, BOOK_CONDITIONAL);
}

// Two legs at a ratio of 1 to 1, kRebar first and kRebarNext second. The lock covers the whole
// build for the same reason as in Trigger.
int CCrashWorld::Spread(int32_t copies, int32_t created) {
    CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
    ArbitrageOrderRecord& a = *bar.AppendArbitrage();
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
    a.copies = copies;
    a.createTime = created;
    return Recorded(bar, bar.m_arArbitrage, bar.m_bArbitrageDirty, BOOK_ARBITRAGE);
}

// A position stop keeps its quantities in the inner order's time fields. PositionStop(5, 2, t)
// gives 5 lots, order.createTime 5 and order.cancelTime 2, while t goes to the conditional order's
// own createTime. The stop at 3450 lies 50 below the fill price of 3500.
int CCrashWorld::PositionStop(int32_t whole, int32_t today, int32_t created) {
    CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
    ConditionalOrderRecord& c = *bar.AppendConditional();
    c.order = Order(kRebar, 0, whole);
    c.order.fillPrice = 3500;
    c.order.stopFlags = STOP_LOSS;
    c.order.stopLossPrice = 3450;
    c.order.createTime = whole;  // the whole side
    c.order.cancelTime = today;  // of it today's
    c.stage = COND_FILLED;
    c.kind = COND_KIND_POSITION_STOP;
    c.createTime = created;
    return Recorded(bar, bar.m_arConditional, bar.m_bConditionalDirty, BOOK_CONDITIONAL);
}

// Notes that a step of the test was completed, so call it after the step. The line goes straight
// to the file and past the file hook, so it survives a kill and adds no event. MadeIn reads it
// back line by line, so the text must hold no line break.
void CCrashWorld::Made(const std::string& what) const {
    const std::string line = what + "\n";
    AppendBytes(m_madePath, line.data(), line.size());
}

// One message to a line, the form in which CheckRestart searches.
std::string CCrashWorld::Said() {
    CSingleLock lock(&bar.m_mtxMessages, TRUE);
    std::string all;
    for (const TradeMessage& m : bar.m_arMessages) all += std::string(m.text) + "\n";
    return all;
}

// Delivers the refusals that ReqOrderInsert only marked. The front's records stay 'r', so a second
// call delivers the same refusals again.
void CCrashWorld::Answer() {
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

// Plays a fill in the book and at the front together. Of 5 lots, traded 2 leaves 3 remaining, part
// filled and '1' at the front; with bCancelRest it leaves 0, part cancelled and '2'. Traded 5 is
// filled and '0' whatever bCancelRest says. An index outside the list does nothing.
void CCrashWorld::Fill(int nIndex, int32_t traded, bool bCancelRest) {
    CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
    if (nIndex < 0 || nIndex >= bar.m_arOrders.GetSize()) return;
    OrderRecord& o = bar.m_arOrders[nIndex];
    o.orderNo = 901 + nIndex;
    o.lotsFilled = traded;
    o.lotsRemaining = bCancelRest ? 0 : o.lots - traded;
    o.status = traded == o.lots ? ORDER_FILLED : bCancelRest ? ORDER_PART_CANCELLED : ORDER_PART_FILLED;
    if (traded > 0) o.fillPrice = o.price;
    bar.m_bOrdersDirty = 1;
    // The front changes before the book reacts, so a crash at any event the reaction causes finds
    // the fill already at the front.
    m_front.Move(o, traded == o.lots ? '0' : bCancelRest ? '2' : '1', traded);
    if (traded == o.lots) bar.OnOrderFilled(o);
    else bar.OnOrderNumberKnown(o, nIndex);
}

// Plays back what a front sends after a login: each order of the day, followed by its fill if it
// has one. The book's trading day must be open already, since it selects the orders.
void CCrashWorld::LogInAgain() {
    int row = 0;
    for (const FrontOrder& f : m_front.Orders()) {
        if (f.day != bar.m_nTradingDay) continue;  // a front's query lists its day's orders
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
        // The numbers come from the row and so differ between orders: the first gets 900 and 5000,
        // then SequenceNo 1 and, if filled, trade 7001.
        std::snprintf(o.OrderLocalID, sizeof o.OrderLocalID, "%12d", 900 + row);
        std::snprintf(o.OrderSysID, sizeof o.OrderSysID, "%12d", 5000 + row);
        // 'r' is this harness's own mark, so the book is shown a refused order as cancelled, '5'.
        o.OrderStatus = f.status == 'r' ? '5' : f.status;
        o.VolumeTraded = f.traded;
        o.VolumeTotal = f.status == '3' ? f.lots - f.traded : 0;
        std::snprintf(o.InsertDate, sizeof o.InsertDate, "%d", (int)f.day);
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
    // This must follow the whole playback. Asked earlier, the book would count orders the front
    // does have as not received, and could send them a second time.
    if (bar.MarkUnreceivedOrders(0, "10001", kFrontId, m_api.m_nSessionId)) bar.ResendOrdersOfOpenExchanges();
}

// ---- runs ----------------------------------------------------------------------------------

CCrashLab::CCrashLab() {
    // From here on process-wide state is changed: clock, futures table, options and book threads.
    // The destructor puts back the clock, the stepping and the five paths saved below.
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
    // The destructor reads these by position, so both lists must keep the same order.
    m_saved = { g_TradeDir, g_TradeIniPath, g_TradeErrLogPath, g_LogPath, g_CfLogPath };
    // In memory where the process's runtime folder is (the test main makes it there).
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    std::random_device rd;
    // The random suffix keeps test processes that run side by side out of each other's folders.
    m_folder = fs::path(base && *base ? base : fs::temp_directory_path().c_str()) / ("crash-" + std::to_string(rd()));
    fs::create_directories(m_folder);
    m_bStepped = StepBookThreads(true);
}

CCrashLab::~CCrashLab() {
    StepBookThreads(false);
    platform::SetFileOpHook("", nullptr);
    platform::UseRealClock();
    std::memset(g_ExchangeState, 0, sizeof g_ExchangeState);
    g_TradeDir = m_saved[0];
    g_TradeIniPath = m_saved[1];
    g_TradeErrLogPath = m_saved[2];
    g_LogPath = m_saved[3];
    g_CfLogPath = m_saved[4];
    std::error_code ec;
    fs::remove_all(m_folder, ec);
}

// Gives each run the same clock, quotes and counters, as a fresh process would have. Event numbers
// from one run name the same point in another only as long as both begin alike. A run that starts
// from a disk begins 60000 later on the fake clock, after the run it follows.
void CCrashLab::StartOfRun(bool bRestart) const {
    platform::SetFakeClock(kMorning, 0);
    if (bRestart) platform::AdvanceFakeClock(60000);
    for (BYTE& s : g_ExchangeState) s = 8;
    std::memset(g_ExchangeStateTime, 0, sizeof g_ExchangeStateTime);
    for (int i = 0; i < 3; ++i) SetQuote(i, 4000);
    g_NextLocalNo = 100;
    g_BatchCounter = 1;
}

void CCrashLab::Prepare(const Disk* from) const {
    if (from) {
        from->Put(m_folder);
    } else {
        // An empty disk still clears the folder and makes the directories the book needs.
        Disk {}.Put(m_folder);
    }
    // Must be set before the world is made, so that the book finds its runtime folder inside the
    // lab's.
    setenv("XDG_RUNTIME_DIR", (m_folder / "run").c_str(), 1);
}

void CCrashLab::Run(const Disk* from, int32_t nSession, int32_t nDay, const std::function<void(CCrashWorld&)>& fn, CEventLog& log) const {
    Prepare(from);
    StartOfRun(from != nullptr);
    const CFrontFile front((m_folder / "front").string());
    const std::string prefix = m_folder.string() + "/";
    // Held by pointer so that the book can be ended at a chosen point, after the end snapshot and
    // with the hook gone.
    auto world = std::make_unique<CCrashWorld>(m_folder, front, nSession, &log);
    // Captures world by reference, so it is cleared below before the world goes.
    log.dayNow = [&] { return world->Account().tradingDay; };
    platform::SetFileOpHook(prefix, [&](platform::FileOp op, const std::string& path) {
        const std::string relative = path.substr(std::min(path.size(), prefix.size()));
        // Files that are not the book's, such as logs, go ahead unseen and take no event number.
        if (!IsBookFile(relative)) return true;
        return log.See({ (uint8_t)op, StableFileName(relative) });
    });
    world->OpenDay(nDay);
    fn(*world);
    // Saving is still under the hook, so its writes are events as well, and the end snapshot comes
    // after them.
    world->Save();
    log.end = Disk::Take(m_folder);
    log.endDay = world->Account().tradingDay;
    // What the book does as it ends comes after the crash the end stands for: not seen.
    platform::SetFileOpHook("", nullptr);
    log.dayNow = nullptr;
    world.reset();
}

// No log and no hook are set here, so nothing the restarted book does is counted, failed or
// killed. The login comes before fn, which therefore sees the book after it has compared itself
// with the front.
void CCrashLab::Restart(const Disk& at, int32_t nSession, int32_t nDay, const std::function<void(CCrashWorld&)>& fn) const {
    Prepare(&at);
    StartOfRun(true);
    const CFrontFile front((m_folder / "front").string());
    CCrashWorld w(m_folder, front, nSession);
    w.OpenDay(nDay);
    w.LogInAgain();
    fn(w);
}

// ---- checks --------------------------------------------------------------------------------

std::set<std::string> MadeIn(const fs::path& folder) {
    // Repeated lines count once, and a missing file gives an empty set: nothing was completed.
    std::set<std::string> made;
    std::ifstream in(folder / "made");
    for (std::string line; std::getline(in, line);) made.insert(line);
    return made;
}

// Judges each intent by how many orders at the front match it. An intent that is due needs exactly
// one, except that a trader's order may be missing if a message says so. One that is not due, or
// was refused, may have one at most. Orders are matched by instrument, direction, offset and lots,
// so two intents must differ in at least one of these.
void CheckRestart(CCrashWorld& w, const std::vector<Intent>& intents, const std::set<std::string>& made, const std::string& said) {
    const std::vector<FrontOrder> orders = w.Front().Orders();
    const auto matching = [&](const Intent& intent) {
        std::vector<FrontOrder> out;
        for (const FrontOrder& f : orders)
            if (intent.instrument == f.instrument && f.direction == intent.direction && f.offset == intent.offset && f.lots == intent.lots)
                out.push_back(f);
        return out;
    };
    const auto told = [&](const Intent& intent) {
        // Its own line: the failure, the contract and lots, and that it never reached the front.
        std::istringstream lines(said);
        // All three parts must stand in the same line, or messages about different orders could
        // add up to a match. The space before the lots keeps "13手" from passing for 3 lots.
        for (std::string line; std::getline(lines, line);)
            if (line.find("报单失败: " + intent.instrument + " ") != std::string::npos &&
                line.find(" " + std::to_string(intent.lots) + "手") != std::string::npos &&
                line.find("程序退出前未送达交易前置") != std::string::npos)
                return true;
        return false;
    };
    for (const Intent& intent : intents) {
        const std::vector<FrontOrder> at = matching(intent);
        const int n = (int)at.size();
        // An empty name sets no condition. Otherwise madeOf and alsoMade must have been completed
        // before the crash, and notIfMade must not.
        bool bDue = (intent.madeOf.empty() || made.count(intent.madeOf)) && (intent.alsoMade.empty() || made.count(intent.alsoMade)) &&
                    (intent.notIfMade.empty() || !made.count(intent.notIfMade));
        if (!intent.afterOrderOf.empty()) {
            bool bAfter = false;
            // The intent also waits for another one's order: it is due only if the front holds
            // that order in afterStatus.
            for (const Intent& other : intents)
                if (other.name == intent.afterOrderOf)
                    for (const FrontOrder& f : matching(other)) bAfter |= f.status == intent.afterStatus;
            bDue &= bAfter;
        }
        const bool bRefused = n > 0 && at[0].status == 'r';
        if (!bDue || bRefused) {
            EXPECT_LE(n, 1) << intent.name << " reached the front " << n << " times:\n" << said;
        } else if (intent.bTrader && n == 0) {
            EXPECT_TRUE(told(intent)) << intent.name << " never left and nothing says so:\n" << said;
        } else {
            EXPECT_EQ(n, 1) << intent.name << " reached the front " << n << " times:\n" << said;
        }
    }
    // Each order a trigger sent names its own conditional order.
    CSingleLock lock(&w.bar.m_mtxOrderBook, TRUE);
    for (const OrderRecord& o : w.bar.m_arOrders) {
        if (!(o.originFlags & ORIGIN_CONDITIONAL)) continue;
        const ConditionalOrderRecord* c = w.bar.ConditionalAt(o.originIndex);
        // ASSERT leaves the function, so the orders after this one go unchecked; it also keeps the
        // next line from using a null pointer.
        ASSERT_NE(c, nullptr) << o.instrumentId << " names no conditional order";
        EXPECT_EQ(std::memcmp(&c->order.code.key, &o.code.key, sizeof o.code.key), 0)
            << o.instrumentId << " names the conditional order of " << c->order.instrumentId;
    }
}

}  // namespace crash
