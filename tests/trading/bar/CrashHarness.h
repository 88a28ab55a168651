#pragma once
// The order book run to a crash at any point: a book with one CTP account on a fake front, in a
// folder of its own whose every change (the trade folder's, the send record's staging in the
// runtime folder, the trade INI's) and every order request is an event. The book's background
// threads work only while a thread waits for them (BookThreads.h), so a run makes the same events
// in the same order every time. Before each event the folder is taken whole: what a kill there
// leaves (the staging lives in memory the kernel keeps, which a kill does not undo). A restart is a
// book started again on such a folder, logged in to the front, which lists what reached it.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/trading/ctp/FakeTraderApi.h"
#include "tests/trading/ctp/RecordingCtpBar.h"
#include "trading/bar/TradeBar.h"

namespace crash {

constexpr time_t kMorning = 1781056800;  // 10:00 China time on a trading day
constexpr int32_t kDay = 20260610, kNextDay = 20260611;
constexpr int16_t kKey = 7;
constexpr int32_t kFrontId = 1;
enum { kRebar = 0, kMeal = 1, kRebarNext = 2 };  // SHFE rb2410, DCE m2409, SHFE rb2501
constexpr int32_t kRefusedLots = 5;               // the front refuses orders of these lots

// The contract's last price and a book around it.
void SetQuote(int index, int32_t last);
// The futures table of the three contracts, installed.
void InstallContracts();

// The trade folder, its INI and the logs beside it in a world's folder.
void UseTradeFolder(const std::filesystem::path& folder);
// Those paths as they were, put back when it ends.
class CTradePathsKept {
public:
    CTradePathsKept();
    ~CTradePathsKept();
    CTradePathsKept(const CTradePathsKept&) = delete;
    CTradePathsKept& operator=(const CTradePathsKept&) = delete;

private:
    std::vector<CString> m_saved;
};

// What the trader makes in the bar's lists, as the order panels make it: an order of the contract
// at 3500 for the account, and a trigger firing at or below the price, a spread of the two rebar
// contracts (copies lots of each leg, firing at its next check) and a position stop of a long
// position of the whole lots, today's of them apart, losing at 3450, each at the end of its list,
// marked changed and on record: their indexes.
OrderRecord MakeOrder(int index, BYTE flags, int lots);
int MakeTrigger(CTradeBar& bar, int index, double trigger, int32_t created, int lots = 1);
int MakeSpread(CTradeBar& bar, int32_t copies, int32_t created);
int MakePositionStop(CTradeBar& bar, int32_t whole, int32_t today, int32_t created);

// ---- the front: what reached it, in a file beside the trade folder --------------------------

#pragma pack(push, 1)
struct FrontOrder {
    int32_t frontId, sessionId, orderRef;
    char instrument[31];
    char direction, offset;
    int32_t lots;
    double price;
    char status;     // its state at the front: a CTP order status, 'r' refused, 'h' taken and not
                     // listed yet (a loaded front)
    int32_t traded;
    int32_t day;     // the front's trading day when it came: its order query lists that day's
};
#pragma pack(pop)

// The front's order as CTP gives it in a query's row or a return.
CThostFtdcOrderField OrderRow(const FrontOrder& f, int nSequence);

class CFrontFile {
public:
    explicit CFrontFile(std::string path) : m_path(std::move(path)) {}
    void Append(const FrontOrder& o) const;
    // The orders as they stand, each once: a later line of the same reference is its new state.
    std::vector<FrontOrder> Orders() const;
    // A new state of an order the front has.
    void Move(const OrderRecord& order, char status, int32_t traded) const;

private:
    std::string m_path;
};

// ---- events and the folder as a kill leaves it ---------------------------------------------

// A file's path under a world's folder, a temporary file's name without what makes it unique
// (".20260610Wt.4711.3.tmp" is ".20260610Wt.tmp"), the staging's without the folder it is
// named from: the same at every run.
std::string StableFileName(const std::string& path);

struct Event {
    static constexpr uint8_t kRequest = 0xFF;  // an order request; else a platform::FileOp
    uint8_t kind { 0 };
    std::string file;  // the file changed, its temporary name without what makes it unique
    bool IsSync() const;
    std::string Text() const;
    bool operator==(const Event&) const = default;
};

// Every file under a world's folder, with its mode.
struct Disk {
    struct File {
        std::string path;  // under the folder
        std::string bytes;  // without the zeros at its end (most of a staging's ring)
        size_t size { 0 };
        unsigned mode { 0644 };
    };
    std::vector<File> files;
    uint64_t Hash() const;
    static Disk Take(const std::filesystem::path& folder);
    // The folder emptied and given exactly these files.
    void Put(const std::filesystem::path& folder) const;
    std::string* Find(const std::string& path);
    // The front never got the session's last n orders that it took without a word back yet (bytes
    // the killed program's socket still held), of the day or of any day (0): they leave the
    // front's file. The number lost.
    int LoseRequests(int32_t nSession, int n, int32_t nDay = 0);
    // The front took them but lists them only later (a loaded front): its order queries leave
    // them out until CCrashWorld::LetHeldGo. The number held.
    int HoldRequests(int32_t nSession, int n, int32_t nDay = 0);

private:
    // The session's last n orders the front took without a word back yet, of the day or of any
    // day (0), newest first, each given to fn with its place in the front's file; the number.
    int LastUnanswered(int32_t nSession, int n, int32_t nDay, const std::function<void(size_t)>& fn);
};

// What a run does at its events: tells of each, takes the folder before each, or makes one fail
// as a full disk does (or kills the process there).
class CEventLog {
public:
    explicit CEventLog(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    bool bSnapshots { false };                  // the folder before every event
    std::function<bool(size_t)> snapshotBefore;  // or before those it picks
    int nFailAt { -1 };   // the event that fails
    int nKillAt { -1 };   // the event before which the process kills itself
    std::vector<Event> events;
    std::vector<Disk> before;        // per event, the folder before it (empty where not taken)
    std::vector<int32_t> days;       // per event, the front's trading day then
    Disk end;                        // the folder at the end of the run
    int32_t endDay { 0 };
    std::function<int32_t()> dayNow;  // the run's: the front's trading day
    // Called before the change or request; false when it is to fail.
    bool See(Event event);

private:
    std::filesystem::path m_folder;
};

// ---- the book ------------------------------------------------------------------------------

// The broker front as the session's API reaches it: every order request goes into the front's
// file, a cancel's marks its order cancelled there.
class CFrontApi : public CFakeTraderApi {
public:
    CFrontApi(const CFrontFile& front, CEventLog* pLog) : m_front(front), m_pLog(pLog) {}
    int ReqOrderInsert(CThostFtdcInputOrderField* p, int id) override;
    int ReqOrderAction(CThostFtdcInputOrderActionField* p, int id) override;
    int32_t m_nFrontId { kFrontId }, m_nSessionId { 0 }, m_nDay { 0 };

private:
    const CFrontFile& m_front;
    CEventLog* m_pLog;
};

class CCrashWorld {
public:
    CCrashWorld(const std::filesystem::path& folder, const CFrontFile& front, int32_t nSession, CEventLog* pLog = nullptr);
    ~CCrashWorld();
    CCrashWorld(const CCrashWorld&) = delete;
    CCrashWorld& operator=(const CCrashWorld&) = delete;

    AccountRecord& Account() { return bar.m_arAccounts[0]; }
    CFrontApi& Api() { return m_api; }
    int32_t Session() const { return m_api.m_nSessionId; }
    void OpenDay(int32_t nDay);
    // The periodic save, written through.
    void Save();
    // A quote of the contract at the price, and the conditional orders looked at as its push does.
    void Quote(int index, int32_t last) {
        SetQuote(index, last);
        bar.CheckConditionalOrders();
    }
    OrderRecord Order(int index, BYTE flags, int lots) const { return MakeOrder(index, flags, lots); }
    // An order the trader places (sent, or held while its exchange takes none).
    void Place(const OrderRecord& o) { bar.AddAndSendOrder(o, Account()); }
    // What the trader makes (MakeTrigger, MakeSpread, MakePositionStop): its index.
    int Trigger(int index, double trigger, int32_t created, int lots = 1) { return MakeTrigger(bar, index, trigger, created, lots); }
    int Spread(int32_t copies, int32_t created) { return MakeSpread(bar, copies, created); }
    int PositionStop(int32_t whole, int32_t today, int32_t created) { return MakePositionStop(bar, whole, today, created); }
    const CFrontFile& Front() const { return m_front; }
    // What the trader made has come back from the program: a file beside the trade folder.
    void Made(const std::string& what) const;
    // Every text of the message ring, one a line.
    std::string Said();
    // The front's answers to the orders the session sent: refusals come back to the book.
    void Answer();
    // The front's new state of an order of the book (filled or cancelled there), and its return.
    void Fill(int nIndex, int32_t traded, bool bCancelRest);
    // The session's order query as the front answers it: what it lists of the day, then the
    // orders the query settled to go out are sent, as the bar does on the post it gets.
    void QueryOrders();
    // The login of a restarted client: the order query, then the one the bar's clock asks for
    // once the front has had time to show what the first did not list. A front that holds
    // requests lets them go between the two when bLetGoBetween.
    void LogInAgain(bool bLetGoBetween = false);
    // The front lets the requests it held go: each is listed from now on and its return comes.
    void LetHeldGo();

    CTradeBar bar;

private:
    const CFrontFile& m_front;
    CFrontApi m_api;
    CRecordingCtpBar m_ctpBar;
    std::string m_madePath;
};

// ---- runs ----------------------------------------------------------------------------------

// When a front that held requests past the restart's first order query lets them go: never (it
// held none), between that query and the one asked for after the delay, or after that one, once
// the book has sent again what it settled as never arrived.
enum class FrontLag { None, LetGoBetween, LetGoAfter };

// A folder in memory for worlds (the staging's runtime folder must be in memory), and the
// process's globals a world leans on, set for a test and put back after it.
class CCrashLab {
public:
    CCrashLab();
    ~CCrashLab();
    CCrashLab(const CCrashLab&) = delete;
    CCrashLab& operator=(const CCrashLab&) = delete;

    const std::filesystem::path& Folder() const { return m_folder; }
    // Whether the book's threads are held to one order (a test build): else a run's events vary.
    bool Stepped() const { return m_bStepped; }
    // The clock, exchanges, quotes and counters as a run starts; a restart a minute later.
    void StartOfRun(bool bRestart) const;
    // A run of the book on the folder (restored from `from` first when given): the session's world
    // opens the day, does what fn does and saves; the log sees every event.
    void Run(const Disk* from, int32_t nSession, int32_t nDay, const std::function<void(CCrashWorld&)>& fn, CEventLog& log) const;
    // The book started again on the folder as `at` has it, its front on the day: it logs in (the
    // front's order queries), again brings due what the run had made, and check checks it; the
    // requests the front held go when lag says, and again runs once more after them.
    void Restart(const Disk& at, int32_t nSession, int32_t nDay, FrontLag lag, const std::function<void(CCrashWorld&)>& again,
                 const std::function<void(CCrashWorld&)>& check) const;

private:
    void Prepare(const Disk* from) const;

    std::filesystem::path m_folder;
    CTradePathsKept m_paths;
    bool m_bStepped { false };
};

// ---- checks --------------------------------------------------------------------------------

// What the trader or the program meant to send once: the order as its front would list it.
struct Intent {
    std::string name {};
    std::string instrument {};
    char direction { '0' }, offset { '0' };
    int32_t lots { 0 };
    // What the trader made that the intent comes of; "" for none.
    std::string madeOf {};
    bool bTrader { false };  // the trader's own order: one that never left is said, not sent again
    // The front's state of an order that makes it due (a rest, a reverse); none for none.
    std::string afterOrderOf {};
    char afterStatus { 0 };
    // What else must be made for it to be due, and what made makes it never due (a cancel).
    std::string alsoMade {}, notIfMade {};
};

// The restarted world's checks: each intent the trader's making brought about at the front once
// (refused there at most once; the trader's own order that never left said in its own message,
// "报单失败" with its contract, lots and why; one sent on a day before the front's that never
// arrived said as not verified, "委托未能核实"; one sent again after the earlier run's request,
// held by the front past its second query, came late: twice, the late one said naming the order
// that doubles it), others at most once; each order a trigger sent names its own conditional
// order. Failures name the point.
void CheckRestart(CCrashWorld& w, const std::vector<Intent>& intents, const std::set<std::string>& made, const std::string& said);
// What the trader had made, by the notes of the folder.
std::set<std::string> MadeIn(const std::filesystem::path& folder);

}  // namespace crash
