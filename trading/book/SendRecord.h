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
// writer's mark and its rename. The entries a mark covers are in the file before the mark.
//
// An entry counts once it is staged: copied into a file of the user's runtime folder, which
// lives in memory (CRuntimeFile), which no kill of the program undoes and no disk can hold up.
// A write into the day's file itself waited up to milliseconds: its last page, which the next
// entry shares, is locked while the file's own flush writes it back. The record's own thread
// copies each entry on to the day's file right away and flushes it (and its folder, when the
// copy made the file), so only a power loss within those milliseconds can lose one. Reading a
// day takes the staged entries its file lacks, by their sequence numbers, and opening it copies
// them on first; a staging whose file is gone, or is another file now, is not the day's any more
// (a copy of the file put back is the file: the staging knows it by its first entry). Without a
// runtime folder of the user's own the entries go straight to the day's file, as they did.
//
// Each entry is written twice in one write, so that a damaged byte leaves the other copy; a
// damaged stretch is stepped over to the next whole entry and said once. Nothing is ever cut
// from the file but a torn end, before anything else appends to it.
//
// The file also keeps what the lists' format has no room for: the orders a front's order query
// did not list, so that the message line says so once.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/core/Collections.h"
#include "platform/core/File.h"
#include "platform/core/RuntimeFile.h"
#include "platform/core/String.h"
#include "platform/core/Sync.h"
#include "platform/core/Types.h"
#include "trading/book/OrderBookRecords.h"

// A sent CTP order as its front knows it, for the not-listed mark.
struct NotListedKey {
    int16_t accountKey { 0 };
    int32_t frontId { 0 };
    int32_t sessionId { 0 };
    int32_t orderRef { 0 };
    bool operator<(const NotListedKey& o) const {
        return std::tie(accountKey, frontId, sessionId, orderRef) < std::tie(o.accountKey, o.frontId, o.sessionId, o.orderRef);
    }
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
    };
    enum EntryFlags : BYTE {
        ENTRY_AUTOMATIC = 0x01,  // the program sent it by itself (a trigger, a held order, a follow-up)
    };
    struct Item {
        BYTE list { 0 };         // OrderBookList
        int32_t index { 0 };     // in the list as it stood when the entry was written
        uint32_t identity { 0 }; // RecordIdentity of the record
        std::string before;      // its file bytes before the change; none for a record made by it
        std::string after;       // after it; none for a removed record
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
        NotListedKey key;          // ENTRY_NOT_LISTED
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
        uint64_t nWhole { 0 };       // the bytes up to the end of the last whole entry
        uint64_t nLength { 0 };      // the file's bytes
    };

    // What a day's file holds, with what is staged for it; false when it cannot be read (a missing
    // file holds nothing).
    static bool Read(const char* pszPath, Contents& contents);
    // The day's file in the folder that the folder's staging is for, whether it is there or not (a
    // killed run's entries may be staged only); empty when there is no staging.
    static CString StagedDayFile(const char* pszFolder);
    // Makes the day's file the one appended to, with what it holds read into contents. What a
    // killed run staged and did not copy on goes into the file it was for first (this day's or
    // an earlier one's). A torn end, which only a crash in the middle of a write leaves, is cut
    // off first; damage not said before is marked said (the caller says it). False when the file
    // cannot be opened or read; appends then fail until another Open.
    bool Open(const CString& path, Contents& contents);
    const CString& Path() const { return m_path; }
    // Whether entries are taken for Path(): staged, or appended to the day's file, which the
    // first entry makes.
    bool IsOpen() const { return m_stage.IsOpen() || m_file.IsOpen(); }
    // Whether entries go through the staging (else straight into the day's file).
    bool IsStaged() const { return m_stage.IsOpen(); }
    // The sequence number of the last entry appended or read.
    uint32_t LastSeq() const { return m_nSeq; }

    // One entry, built and then written whole with one write.
    void Begin(EntryKind kind, BYTE flags = 0);
    // A record the entry changes: as it was (null for one it makes) and as it is (null for one
    // it removes).
    void Add(BYTE list, int32_t index, const OrderRecord* pBefore, const OrderRecord* pAfter);
    void Add(BYTE list, int32_t index, const ConditionalOrderRecord* pBefore, const ConditionalOrderRecord* pAfter);
    void Add(BYTE list, int32_t index, const ArbitrageOrderRecord* pBefore, const ArbitrageOrderRecord* pAfter);
    void Add(const NotListedKey& key);
    // False when it could not be written whole (nothing was added, the record is not open, the
    // day's file cannot take it, or a copy on failed and the staging is full). Staged, it waits
    // for nothing: only a staging full of entries the record's thread has not copied on yet (a
    // disk that has stalled for a long time) makes it wait for that thread.
    bool Commit();
    // Waits until every entry committed before the call is in the day's file and flushed to the
    // disk; false when a copy or flush failed meanwhile (it is tried again with the next entry).
    bool WaitFlushed();
    // Waits, a little at most, while an entry waits for its flush: the writer of the lists gives
    // the disk to it.
    void WaitFlushIdle();
    // Whether a copy or flush on to the day's file failed since the last call (said by the
    // caller; the entries stay staged and are tried again).
    bool TakeCopyFailure() { return m_aCopyFailed.exchange(false); }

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
    // The sealed entry into the staging ring; false when there is no room.
    bool Stage(const std::string& entry);
    // Makes the staging the one for the day's file at the path, whose first entry has the check
    // (0: it has none yet); false when it cannot be.
    bool OpenStaging(const CString& path, uint32_t nFirstCheck);
    void RunFlusher();
    // The record's thread: the staged bytes from..to on to the day's file (or, unstaged, the
    // file's entries) flushed to the disk.
    bool CopyOn(uint64_t nFrom, uint64_t nTo, CFile& file, CString& open);
    // Rings for the record's thread without taking a lock: the sending thread never waits for it.
    void RingFlusher();
    // Waits on m_mtxFlush (held) until everything up to nTarget is copied on, or a copy that began
    // after the wait failed; true when it is copied on.
    bool WaitCopied(CSingleLock& lock, uint64_t nTarget);

    CFile m_file;      // unstaged: the day's file appended to
    CString m_path;
    uint32_t m_nSeq { 0 };
    std::string m_entry;  // the entry being built; its memory kept from entry to entry
    std::string m_twice;  // the entry and its copy as written
    BYTE m_nItems { 0 };
    BYTE m_nKind { 0 };

    // The staging (Open and Commit, under the orders lock): its head names the day's file, and
    // its ring takes the sealed entries one after the other, from its start again once one does
    // not fit before its end. m_nStaged counts the ring's bytes taken so far, wrap included.
    CRuntimeFile m_stage;
    uint64_t m_nStaged { 0 };

    // The flusher: a leaf of the book's lock order (LOCK_SEND_RECORD_FLUSH, TradeBook.h). The
    // sending thread only stores into the atomics and rings; the waits take the mutex.
    CRankedMutex m_mtxFlush;
    std::condition_variable_any m_cvFlushed;
    std::atomic<uint64_t> m_aCommitted { 0 };  // staged bytes (unstaged: entries) handed over
    std::atomic<uint64_t> m_aCopied { 0 };     // of those, in the day's file and flushed
    std::atomic<uint64_t> m_aWanted { 0 };     // stepped tests: what a waiter waits for
    std::atomic<uint32_t> m_aBell { 0 };       // rung for the flusher
    std::atomic<bool> m_aStop { false };
    std::atomic<bool> m_aCopyFailed { false };
    uint64_t m_nFailures { 0 };       // m_mtxFlush: copies that failed
    uint64_t m_nGeneration { 0 };     // m_mtxFlush: Opens so far; a copy counts for the one it began in
    bool m_bBound { false };          // m_mtxFlush: the staging's head names the day's file's first entry
    CString m_flushPath;              // m_mtxFlush: the day's file
    bool m_bFlushFolder { false };    // m_mtxFlush, unstaged: the file is new: its name goes to the disk too
    std::string m_copy;               // the flusher's: the entries and their copies it writes
    std::vector<int64_t> m_flushTimes;  // m_mtxFlush: flush delays
    // The commit time of each entry by its sequence number, for the flush delays.
    static constexpr size_t kCommitTimes = 1024;
    std::atomic<int64_t> m_aCommitTimes[kCommitTimes] {};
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

// Plays the entries that the lists' files lack over the lists read from them, and gathers the
// not-listed marks. The lists it changed, as bits (1 << OrderBookList); the files that match no
// mark of the writer (a file an earlier build wrote, or one written by hand) in unmatched.
unsigned PlaySendRecord(const std::vector<CSendRecord::Entry>& entries, SendRecordLists lists, std::set<NotListedKey>& notListed,
                        unsigned* pUnmatched = nullptr);
