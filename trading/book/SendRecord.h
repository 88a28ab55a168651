#pragma once
// The day's record of sends: an append-only file of the trade folder ("<yyyymmdd>Sent") that
// takes what a send, a firing or a removal changed before its request leaves: every record it
// changed, as it was and as it is, named by where it stands and its identity (RecordIdentity).
// The lists' own files are written every few seconds; loading the day plays the entries that
// came after each list's file over it, so that a crash between a send and that file neither
// loses the send nor sends it again.
//
// The writer says which entries a list's file holds before the file replaces the old one, with
// the length and check of its bytes: the loading finds the file it has among them, so it plays
// exactly the entries that file lacks, whether the crash came before, between or after the
// writer's mark and its rename.
//
// On disk, here, means in the kernel: an entry counts once its write has returned, which no
// crash of the program (a SIGKILL included) can undo. The send does not wait for the flush to
// the disk: a thread of its own flushes the file right after each entry (and its folder, when
// the entry made the file), so only a power loss within those milliseconds can lose one.
//
// Each entry is written twice in one write, so that a damaged byte leaves the other copy; a
// damaged stretch is stepped over to the next whole entry and said once. Nothing is ever cut
// from the file but a torn end, before anything else appends to it.
//
// The file also keeps what the lists' format has no room for: the orders a front's order query
// did not list, so that the message line says so once, and the held orders left to the trader.
//
// How the record, the lists' files, the marks and the carry ledger make one commit protocol:
// trading/book/README.md.
#include <condition_variable>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/Collections.h"
#include "platform/core/File.h"
#include "platform/core/String.h"
#include "platform/core/Sync.h"
#include "platform/core/Types.h"
#include "trading/book/OrderBookRecords.h"

// A sent CTP order as its front knows it: its account, front, session and reference.
struct OrderFrontKey {
    int16_t accountKey { 0 };
    int32_t frontId { 0 };
    int32_t sessionId { 0 };
    int32_t orderRef { 0 };
    static OrderFrontKey Of(const OrderRecord& o) { return { o.accountKey, o.frontId, o.sessionId, o.orderRef }; }
    // The order is the one of the key; an account key of 0 stands for any account (a refusal
    // names none).
    bool Names(const OrderRecord& o) const {
        return o.orderRef == orderRef && o.sessionId == sessionId && o.frontId == frontId && (accountKey == 0 || o.accountKey == accountKey);
    }
    bool operator<(const OrderFrontKey& o) const {
        return std::tie(accountKey, frontId, sessionId, orderRef) < std::tie(o.accountKey, o.frontId, o.sessionId, o.orderRef);
    }
    bool operator==(const OrderFrontKey&) const = default;
};

class CSendRecord {
public:
    CSendRecord();
    ~CSendRecord();
    CSendRecord(const CSendRecord&) = delete;
    CSendRecord& operator=(const CSendRecord&) = delete;

    enum EntryKind : BYTE {
        ENTRY_RECORDS = 1,      // records a send or a firing changed or made
        ENTRY_REMOVAL = 2,      // a record taken out of its list: the records after it move down
        ENTRY_WRITTEN = 3,      // a list's file of the length and check holds every entry up to seq
        ENTRY_NOT_LISTED = 4,   // the order of the key was named as not listed by its front
        ENTRY_DAMAGE_SEEN = 5,  // a damaged stretch of the file was said: it is not said again
        ENTRY_HELD_FOR_TRADER = 6,  // the held order of the identity and creation time is the
                                    // trader's to send: the record cannot tell whether it went
    };
    enum EntryFlags : BYTE {
        ENTRY_AUTOMATIC = 0x01,   // the program sent it by itself (a trigger, a held order, a follow-up)
        ENTRY_SETTLEMENT = 0x02,  // a restart settled orders an earlier run sent that never arrived
    };
    struct Item {
        BYTE list { 0 };         // OrderBookList
        int32_t index { 0 };     // in the list as it stood when the entry was written
        uint32_t identity { 0 }; // RecordIdentity of the record
        std::string before;      // its file bytes before the change; none for a record made by it
        std::string after;       // after it; none for a record the entry removes, which comes
                                 // after the changes, the highest index first
    };
    struct Entry {
        BYTE kind { 0 };
        BYTE flags { 0 };
        uint32_t seq { 0 };        // ENTRY_WRITTEN: the last entry the list's file holds
        bool bLegacy { false };    // an earlier build's entry: no identities, images or file checks
        BYTE list { 0 };           // ENTRY_WRITTEN
        uint32_t fileCheck { 0 };  // ENTRY_WRITTEN: CrcUpdate of the file's bytes
        uint64_t fileLength { 0 }; // ENTRY_WRITTEN; ENTRY_DAMAGE_SEEN: the damaged stretch's length
        uint64_t offset { 0 };     // ENTRY_DAMAGE_SEEN: where the stretch starts
        OrderFrontKey key;          // ENTRY_NOT_LISTED
        HeldOrderMark held;         // ENTRY_HELD_FOR_TRADER
        std::vector<Item> items;
    };
    // A stretch of the file that holds no whole entry (bytes a damaged disk or an edit changed).
    struct Damage {
        uint64_t offset { 0 };
        uint64_t length { 0 };
        bool bLost { false };  // no copy of an entry that was there survived: its number is missing
    };
    struct Contents {
        std::vector<Entry> entries;  // each once, in the order written
        std::vector<Damage> damage;  // not said before
        // The numbers of entries no copy of survived, first and last of each run, said or not.
        std::vector<std::pair<uint32_t, uint32_t>> lost;
        uint64_t nWhole { 0 };       // the bytes up to the end of the last whole entry
        uint64_t nLength { 0 };      // the file's bytes
    };

    // What a file holds; false when it cannot be read (a missing file holds nothing).
    static bool Read(const char* pszPath, Contents& contents);
    // Makes the day's file the one appended to, with what it holds read into contents. A torn
    // end, which only a crash in the middle of a write leaves, is cut off first; damage not said
    // before is marked said (the caller says it). False when the file cannot be opened; appends
    // then fail until another Open.
    bool Open(const CString& path, Contents& contents);
    const CString& Path() const { return m_path; }
    // Whether the file is open for appending (it is made by the first entry).
    bool IsOpen() const { return m_file.IsOpen(); }
    // The sequence number of the last entry appended or read.
    uint32_t LastSeq() const { return m_nSeq; }

    // One entry, built and then written whole with one write.
    void Begin(EntryKind kind, BYTE flags = 0);
    // A record the entry changes: as it was (null for one it makes) and as it is (null for one
    // it removes).
    void Add(BYTE list, int32_t index, const OrderRecord* pBefore, const OrderRecord* pAfter);
    void Add(BYTE list, int32_t index, const ConditionalOrderRecord* pBefore, const ConditionalOrderRecord* pAfter);
    void Add(BYTE list, int32_t index, const ArbitrageOrderRecord* pBefore, const ArbitrageOrderRecord* pAfter);
    void Add(const OrderFrontKey& key);
    void Add(const HeldOrderMark& held);
    // False when it could not be written whole (nothing was added, the file is not open, a full
    // disk). Its flush to the disk follows on the record's own thread.
    bool Commit();
    // Waits until every entry committed before the call is flushed to the disk.
    void WaitFlushed();
    // Waits, a little at most, while an entry waits for its flush: the writer of the lists gives
    // the disk to it.
    void WaitFlushIdle();

    // The book's writer thread, before a list's file of the bytes' length and check replaces the
    // old one: that file holds every entry up to nSeq. Flushed to the disk before it returns, so
    // that the mark outlives a power loss that keeps the file. False when it could not be written.
    static bool AppendWritten(const char* pszPath, BYTE list, uint32_t nSeq, uint32_t fileCheck, uint64_t fileLength);

    // Tests: the time from a commit to its flush, in microseconds, of each entry flushed since
    // the last call.
    std::vector<int64_t> TakeFlushTimes();

private:
    // The item's head and room for its images, which it returns: the before image first.
    BYTE* AddItem(BYTE list, int32_t index, uint32_t identity, size_t nBefore, size_t nAfter);
    void RunFlusher();

    CFile m_file;
    CString m_path;
    uint32_t m_nSeq { 0 };
    std::string m_entry;  // the entry being built; its memory kept from entry to entry
    std::string m_twice;  // the entry and its copy as written
    BYTE m_nItems { 0 };
    BYTE m_nKind { 0 };

    // The flusher: a leaf of the book's lock order (LOCK_SEND_RECORD_FLUSH, TradeBook.h).
    CRankedMutex m_mtxFlush;
    std::condition_variable_any m_cvFlush, m_cvFlushed;
    CString m_flushPath;              // m_mtxFlush: the file to flush
    bool m_bFlushFolder { false };    // m_mtxFlush: the file is new: its name goes to the disk too
    uint64_t m_nCommitted { 0 };      // m_mtxFlush: entries committed
    uint64_t m_nFlushed { 0 };        // m_mtxFlush: of those, flushed
    bool m_bStop { false };           // m_mtxFlush
    std::vector<int64_t> m_pendingTimes, m_flushTimes;  // m_mtxFlush: commit times, flush delays
    std::thread m_flusher;            // started with the first entry
};

// The lists a day's send record is played over, with the bytes of their files as read; parked
// orders are never changed by a send.
struct SendRecordLists {
    CArray<OrderRecord>& orders;
    CArray<ConditionalOrderRecord>& conditional;
    CArray<ArbitrageOrderRecord>& arbitrage;
    const std::string* files[3];  // the orders', conditional and arbitrage files' bytes
};

// What the lists' files held, as the playing found it: the files that match no mark of the
// writer (a file an earlier build wrote, or one written by hand), as bits (1 << OrderBookList),
// and per list the last entry its file holds.
struct SendRecordPlayed {
    unsigned unmatched { 0 };
    uint32_t written[7] {};  // per OrderBookList
};
// Plays the entries that the lists' files lack over the lists read from them, and gathers the
// not-listed marks. The lists it changed, as bits (1 << OrderBookList).
unsigned PlaySendRecord(const std::vector<CSendRecord::Entry>& entries, SendRecordLists lists, std::set<OrderFrontKey>& notListed,
                        SendRecordPlayed* pPlayed = nullptr);
