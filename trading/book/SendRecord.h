#pragma once
// The day's record of sends: an append-only file of the trade folder ("<yyyymmdd>Sent") that
// takes the records a send changes (the order with its stage, reference and session, the
// conditional or arbitrage order that fired it, the order whose follow-up it is) before its
// request leaves. The lists' own files are written every few seconds; loading the day plays
// the entries that came after each list's last file over it, so that a crash between a send
// and that file neither loses the send nor sends it again. An entry costs one write of a few
// hundred bytes, however long the lists are.
//
// On disk, here, means in the kernel: an entry counts once its write has returned, which no
// crash of the program (a SIGKILL included) can undo. The send does not wait for fdatasync,
// which takes milliseconds and more on a busy disk, on the GUI thread before every trigger; the
// book's writer thread syncs the file right after each entry instead, so only a power loss
// within those milliseconds can lose one.
//
// The file also keeps what the lists' format has no room for: the orders a front's order query
// did not list, so that the message line says so once.
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Collections.h"
#include "platform/core/File.h"
#include "platform/core/String.h"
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
    enum EntryKind : BYTE {
        ENTRY_RECORDS = 1,     // records of a send as they left, by list and index
        ENTRY_REMOVAL = 2,     // a record taken out of its list: the records after it move down
        ENTRY_WRITTEN = 3,     // a list's file holds every entry up to the sequence number
        ENTRY_NOT_LISTED = 4,  // the order of the key was named as not listed by its front
    };
    struct Item {
        BYTE list { 0 };       // OrderBookList
        int32_t index { 0 };   // in the list as it stood when the entry was written
        std::string bytes;     // the record's file bytes; the key of a not-listed mark
    };
    struct Entry {
        BYTE kind { 0 };
        uint32_t seq { 0 };    // ENTRY_WRITTEN: the last sequence number the list's file holds
        std::vector<Item> items;
    };

    // The whole entries of a file, up to the first torn or foreign one; the bytes they take.
    static size_t Read(const char* pszPath, std::vector<Entry>& entries);
    // Makes the day's file the one appended to, with what it holds read into entries (a torn end,
    // which only a crash in the middle of a write leaves, is cut off first). False when the file
    // cannot be opened; appends then fail until another Open.
    bool Open(const CString& path, std::vector<Entry>& entries);
    const CString& Path() const { return m_path; }
    // Whether the file is open for appending (it is made by the first entry).
    bool IsOpen() const { return m_file.IsOpen(); }
    // The sequence number of the last entry appended or read.
    uint32_t LastSeq() const { return m_nSeq; }

    // One entry, built and then written whole with one write.
    void Begin(EntryKind kind);
    void Add(BYTE list, int32_t index, const OrderRecord& record);
    void Add(BYTE list, int32_t index, const ConditionalOrderRecord& record);
    void Add(BYTE list, int32_t index, const ArbitrageOrderRecord& record);
    void Add(const NotListedKey& key);
    // False when it could not be written (nothing was added, or the file is not open).
    bool Commit();

    // The book's writer thread, once a list's file holds every entry up to nSeq.
    static bool AppendWritten(const char* pszPath, BYTE list, uint32_t nSeq);

private:
    // The item's head and room for its nSize bytes, which it returns.
    BYTE* AddItem(BYTE list, int32_t index, size_t nSize);

    CFile m_file;
    CString m_path;
    uint32_t m_nSeq { 0 };
    std::string m_entry;  // the entry being built; its memory kept from entry to entry
    BYTE m_nItems { 0 };
};

// The lists a day's send record is played over; parked orders are never changed by a send.
struct SendRecordLists {
    CArray<OrderRecord>& orders;
    CArray<ConditionalOrderRecord>& conditional;
    CArray<ArbitrageOrderRecord>& arbitrage;
};

// Plays the entries that came after each list's file over the lists read from the files, and
// gathers the not-listed marks. The lists it changed, as bits (1 << OrderBookList).
unsigned PlaySendRecord(const std::vector<CSendRecord::Entry>& entries, SendRecordLists lists, std::set<NotListedKey>& notListed);
