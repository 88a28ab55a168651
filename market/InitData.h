#pragma once
// The station's initial data become the instrument tables: the stock reply 0x102, the futures
// reply 0x8101 and its row update 0x8106 build the tables, their quote arrays, the variety
// rows, the futures display order and the rows of the code lookup list; the raw replies are
// cached as "RereZevu0.dat" and "RereZevu1.dat"; the futures varieties are merged into
// "FutVarityCli.dat".
//
// Every count of a reply or cache file is checked against its bytes before anything changes:
// a reply that does not hold what it declares is logged and leaves the tables as they were.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "market/InstrumentTables.h"
#include "market/LookupRows.h"
#include "platform/core/LargeBlock.h"
#include "platform/core/String.h"

enum : WORD {
    INIT_STOCK_REQUEST = 0x101,     // full stock initial data
    INIT_STOCK_SINCE_REQUEST = 0x111,
    INIT_STOCK_REPLY = 0x102,
    INIT_FUTURES_REPLY = 0x8101,    // also the request
    INIT_FUTURES_UPDATE = 0x8106,
};

// The replies of the initial data built on a thread of their own ahead of their turn.
inline bool IsBuiltAhead(WORD type) { return type == INIT_STOCK_REPLY || type == INIT_FUTURES_REPLY; }

// Offsets of the stock reply.
enum {
    STOCK_INIT_STAMP = 10,
    STOCK_INIT_SZ_BLOCK = 14,       // Shenzhen first; its first indexes count from its first record
    STOCK_INIT_SH_BLOCK = 138,
    STOCK_INIT_SH_IDS = 262,        // i16 S0
    STOCK_INIT_SZ_IDS = 264,        // i16 S1
    STOCK_INIT_VERSION1 = 266,
    STOCK_INIT_VERSION2 = 270,
    STOCK_INIT_RECORDS = 274,
};
// Offsets of the futures reply and row update.
enum {
    FUTURES_INIT_STAMP = 10,
    FUTURES_INIT_COUNT = 14,        // i16 C (n in a row update)
    FUTURES_INIT_MARKETS = 16,      // i16 M
    FUTURES_INIT_VARIETIES = 18,    // i16 V
    FUTURES_INIT_RECORDS = 22,
};

#pragma pack(push, 1)

// One contract of the futures initial data and of its row updates.
struct FuturesInitRecord {
    InstrumentKey key;
    BYTE marketIndex;        // into the reply's market records
    char instrumentId[24];   // futures kind and other markets: 14 bytes of id, the i16 product
                             // index at 22 and the 8-byte name at 24
    BYTE type;               // CONTRACT_...
    int16_t tableIndex;      // the contract's index in the futures table (row updates)
    BYTE kind;               // KIND_...
    BYTE decimals;
    int32_t refPrice;
    int32_t openInterest;    // a combination with a full 24-byte id: up to 6 more id characters
    char pinyin[4];          // second group: the i16 product index at 47
};

#pragma pack(pop)

static_assert(sizeof(FuturesInitRecord) == 49);
static_assert(offsetof(FuturesInitRecord, marketIndex) == 7);
static_assert(offsetof(FuturesInitRecord, instrumentId) == 8);
static_assert(offsetof(FuturesInitRecord, type) == 32);
static_assert(offsetof(FuturesInitRecord, tableIndex) == 33);
static_assert(offsetof(FuturesInitRecord, kind) == 35);
static_assert(offsetof(FuturesInitRecord, decimals) == 36);
static_assert(offsetof(FuturesInitRecord, refPrice) == 37);
static_assert(offsetof(FuturesInitRecord, openInterest) == 41);
static_assert(offsetof(FuturesInitRecord, pinyin) == 45);

// The frame's side of the initial data: the members they read and write, and what they ask of
// the frame. CMainFrame derives from it and implements the operations.
class CInitDataHost {
public:
    virtual ~CInitDataHost() = default;

    uint32_t m_nStockInitStamp { 0 };    // stamps of the data held now; 0 none yet
    uint32_t m_nFuturesInitStamp { 0 };
    BYTE m_bQuotesReady { 0 };           // set by the first futures data, never cleared
    int32_t m_bStockInitPending { 1 };
    int32_t m_bFuturesInitPending { 1 };
    int32_t m_bForceFullInit { 0 };
    BYTE m_bStationNotice { 0 };         // a station message with sequence 100 came
    int32_t m_nVersionStamp1 { 0 };      // of the last stock data
    int32_t m_nVersionStamp2 { 0 };
    int32_t m_nKnownVersionStamp1 { 0 }; // newer stamps post frame commands 250 and 251
    int32_t m_nKnownVersionStamp2 { 0 };

    // PostMessage of WM_FRAME_COMMAND with the code to the frame.
    virtual void PostFrameCommand(UINT code) = 0;
    virtual void RefreshCarePanes(bool stocks) = 0;
    virtual void RequestCareQuotes(BYTE mode) = 0;
    // The dynamic-menu and block rows, added once after the first futures data.
    virtual void AddMenuRowsToLookupList() = 0;

    // The code lookup list (CGridCtrl of the code lookup popup).
    virtual int DeleteLookupRows(UINT low, UINT high) = 0;           // DeleteRowsInKeyRange
    virtual bool AppendLookupRows(LookupRows&& rows) = 0;  // takes the rows; false: cannot grow
    virtual void RewriteLookupRow(const LookupRow& row) = 0;          // FindRowByKey, SetRow
    // Instrument rows by their keys, after the tables that name them are in place; the list
    // draws them from the tables. A host that keeps rows with texts gets them as the tables give
    // them now (AppendLookupRows).
    virtual bool AppendInstrumentRows(InstrumentRowKeys&& keys);
    // An instrument's record changed in place: its row follows (RewriteLookupRow).
    virtual void RefreshInstrumentRow(UINT key);
    virtual void SelectFirstLookupRow() = 0;
    virtual void ResetLookupScrollBars() = 0;

    // Shows the message, then closes the frame without the exit question.
    virtual void FatalStop(const char* message) = 0;
};

// One reply of type 0x102, 0x8101 or 0x8106 (the received length; written to the cache file
// when bytes 2-3 are 0). 1 processed, 0 another type, -1 rejected (logged, nothing changed).
int ProcessInitData(CInitDataHost& frame, const BYTE* reply, int length);

struct InitDataPrepared;

// A second thread a build hands steps to while it takes the next ones itself: after a futures
// reply's contracts the second group's order and the quotes are made beside the futures
// section's order. Its steps run in the order they were handed on, for one build at a time.
class CBuildHelper {
public:
    CBuildHelper() = default;
    ~CBuildHelper();  // once the steps handed on are done
    CBuildHelper(const CBuildHelper&) = delete;
    CBuildHelper& operator=(const CBuildHelper&) = delete;

    // Starts the thread unless it runs: before the replies come, as the builder's own.
    void Start();
    // Hands the step to the helper's thread: its ticket for Wait, 0 (nothing run) without one.
    uint64_t Run(std::function<void()> step);
    // Waits until the step of the ticket and those before it are done.
    void Wait(uint64_t ticket);

private:
    void Loop();

    std::thread m_Thread;
    std::mutex m_Lock;
    std::condition_variable m_Wake, m_Done;
    std::deque<std::function<void()>> m_Steps;
    uint64_t m_nHanded { 0 }, m_nDone { 0 };
    bool m_bStop { false };
};

// A reply worked out away from the GUI thread while the link goes on receiving: Build makes, from
// a copy of the reply alone, the tables and lookup rows it would build (on any thread, touching
// no table and no window); Apply, on the GUI thread and in the order the replies came, does what
// ProcessInitData does with the reply, taking what was built as it is. A reply its build cannot
// place without the tables held now (a futures reply without varieties) is built at its turn.
//
// A build may begin with the reply's first bytes: Receive takes each part as the link hands it
// on, and Build takes the stocks and the futures contracts as their records are there, waiting
// for the rest.
class CInitDataBuild {
public:
    explicit CInitDataBuild(platform::CLargeBytes reply);  // the whole reply
    explicit CInitDataBuild(size_t length);                // a reply of that length to come
    // A reply to come into the block given, the one the link receives it in: its bytes are
    // taken where they arrive, as Receive says they have.
    CInitDataBuild(platform::CLargeBytes block, size_t received);
    ~CInitDataBuild();
    CInitDataBuild(const CInitDataBuild&) = delete;
    CInitDataBuild& operator=(const CInitDataBuild&) = delete;

    // The reply's first `done` bytes are at `data` (the link's payload so far): those not taken
    // yet are copied, unless `data` is the reply's own block.
    void Receive(const BYTE* data, size_t done);
    // The rest will never come: a Build waiting for it returns, building nothing.
    void Abandon();
    bool IsComplete() const { return m_nReceived.load(std::memory_order_acquire) == m_Reply.size(); }
    size_t Received() const { return m_nReceived.load(std::memory_order_relaxed); }
    // The bytes of the reply its build has taken in so far.
    size_t Taken() const { return m_nTaken.load(std::memory_order_relaxed); }
    size_t Length() const { return m_Reply.size(); }
    const BYTE* Bytes() const { return (const BYTE*)m_Reply.data(); }

    // With a helper, steps of a futures reply's build run beside each other.
    void Build(CBuildHelper* helper = nullptr);
    int Apply(CInitDataHost& frame);  // ProcessInitData's result
    // After Apply: the reply's bytes go to its cache file when it has one (the copy is handed
    // over, the reply read no more).
    void WriteCacheLater();

private:
    // Waits until the reply's first n bytes are there; false when it was abandoned.
    bool WaitFor(size_t n);
    // Hands fill(to) the first `to` of `count` records of `size` bytes from `at`, more as they
    // arrive, until it answers that it has them all; false when the reply was abandoned.
    template <class Fill>
    bool TakeRecordsAsTheyCome(size_t at, size_t size, int count, Fill fill);
    // The stocks of a stock reply built as they arrive; false when it was abandoned.
    bool BuildStocksAsTheyCome(InitDataPrepared& prepared);
    // A futures reply built as its parts arrive, each step once what it needs is there: built
    // (or rejected), to be built whole now that it is all there, or abandoned.
    enum FuturesTaken { kBuilt, kBuildWhole, kAbandoned };
    FuturesTaken BuildFuturesAsTheyCome(InitDataPrepared& prepared, CBuildHelper* helper);

    platform::CLargeBytes m_Reply;
    std::unique_ptr<InitDataPrepared> m_pPrepared;  // none: nothing built ahead
    const char* m_pszCacheFile { nullptr };
    std::atomic<size_t> m_nReceived { 0 };
    std::atomic<size_t> m_nTaken { 0 };
    std::mutex m_Lock;  // over the wake-ups below
    std::condition_variable m_Arrived;
    bool m_bAbandoned { false };
};

// Refreshes contract `index` from one init record in place: fill rule, zeroed quote, slot
// row, lookup row. Nothing happens for an index outside the table.
void RefreshFuturesContract(CInitDataHost& frame, const FuturesInitRecord& record, int index);

// Replays a cache file of the program folder as a reply (bytes 2-3 set to 0xFFFF). -1 when
// the file is missing or its content is rejected, 0 otherwise.
int LoadCachedInitData(CInitDataHost& frame, const char* name);

// Merges the listed futures varieties into g_FutVarietyList and rewrites "FutVarityCli.dat"
// when anything changed. Nothing happens while the list or the futures table is empty.
void LoadFutVarietyList();
// Start-up: "FutVarityCli.dat" of the program folder into g_FutVarietyList; the record count.
int ReadFutVarietyFile();

extern const char* const STOCK_INIT_CACHE;    // "RereZevu0.dat"
extern const char* const FUTURES_INIT_CACHE;  // "RereZevu1.dat"
extern const char* const FUT_VARIETY_FILE;    // "FutVarityCli.dat"
