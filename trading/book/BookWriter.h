#pragma once
// The order book's files written on a thread of their own: a list's records come as a copy taken
// under the list's lock, and the encoding, the write and the flushes to disk happen here, so that
// no thread holding a list waits for the disk.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/Sync.h"

// Records copied out of a list, encoded into their file's bytes on the writer's thread.
class IBookRecords {
public:
    virtual ~IBookRecords() = default;
    // The records' file bytes into out, whose memory the writer keeps from file to file; pause is
    // called before each stretch of them.
    virtual void Encode(std::string& out, const std::function<void()>& pause) const = 0;
    // The records it can take without growing.
    virtual size_t Room() const = 0;
};

class CBookWriter {
public:
    CBookWriter();
    // What is queued is written before the thread ends.
    ~CBookWriter();
    CBookWriter(const CBookWriter&) = delete;
    CBookWriter& operator=(const CBookWriter&) = delete;

    // Queues the new content of list nList's file in the folder; records that encode to no bytes
    // delete the file. Files land in the order queued, and a content queued while an earlier one
    // of the same file still waits takes its place: a file ends with the last content queued.
    // With a send record and a sequence number (the send record's last entry the content holds),
    // the send record is told, with the bytes' length and check, before the file takes its name.
    // The writer's thread is not woken: a caller holding the list's lock calls Wake once it has
    // let go, so that the woken thread does not take the caller's core while others wait for the
    // lock.
    void QueueList(int nList, const CString& folder, const CString& path, std::unique_ptr<IBookRecords> pRecords,
                   const CString& sendRecord = CString(), uint32_t nSeq = 0);
    // Wakes the writer's thread for what QueueList queued.
    void Wake();
    // Queues "TaIndex" of the trade INI.
    void QueueLocalNumber(const CString& iniPath, uint16_t nNext);
    // Waits until everything queued before the call is on disk.
    void Flush();
    // Whether everything queued is on disk and no write failed since the failures were taken.
    bool AllWritten();
    // The files that could not be written since the last call, each with its list.
    std::vector<std::pair<int, CString>> TakeFailures();
    // Queues again every list file that could not be written and whose content nothing queued
    // since replaced: the disk may have room again, and an earlier day's lists, which have left
    // the book, have no other way to their files.
    void RetryFailed();
    // Drops the failed content of a list's file: the list writes it again itself.
    void ForgetFailed(int nList, const CString& path);
    // The records of list nList's last written file, kept for the list's next copy: memory
    // touched already costs a copy under the list's lock nothing but the copy. Null when none.
    std::unique_ptr<IBookRecords> TakeSpare(int nList);
    // Tests: called on the writer's thread with each list file's path before it is written.
    void SetWriteHook(std::function<void(const char*)> hook);
    // Called on the writer's thread before each stretch of a file it encodes and writes and before
    // each flush to the disk: it waits while something more urgent (the send record) is being
    // flushed. That flush took several times as long beside a large list's encoding as alone.
    void SetPause(std::function<void()> pause);
    // Called on the writer's thread before it tells the send record which of its entries a file
    // holds: those entries are in the send record's file first.
    void SetBeforeMark(std::function<void()> beforeMark);

private:
    enum : int { JOB_LOCAL_NUMBER = -1 };
    struct Job {
        int nList { JOB_LOCAL_NUMBER };  // a list, or one of the other jobs
        CString folder, path;
        std::unique_ptr<IBookRecords> pRecords;
        uint16_t nLocalNo { 0 };
        CString sendRecord;  // told that the list's file holds its entries up to nSeq
        uint32_t nSeq { 0 };
    };
    void Queue(Job job, bool bWake = true);
    void Run();
    // Writes one job; its file joins those whose folders are flushed after the batch.
    bool Write(const Job& job, std::vector<const Job*>& renamed);

    CRankedMutex m_mtx;  // a leaf of the book's lock order (LOCK_BOOK_WRITER, TradeBook.h)
    std::condition_variable_any m_cvWork, m_cvDone;
    std::deque<Job> m_queue;                           // m_mtx
    uint64_t m_nQueued { 0 };                          // m_mtx: jobs queued so far
    uint64_t m_nWritten { 0 };                         // m_mtx: of those, the ones on disk
    uint64_t m_nWanted { 0 };                          // m_mtx: stepped tests: what a Flush waits for
    bool m_bStop { false };                            // m_mtx
    std::vector<std::pair<int, CString>> m_failures;   // m_mtx
    std::function<void(const char*)> m_fnWriteHook;    // m_mtx
    std::function<void()> m_fnPause;                   // set before the first job
    std::function<void()> m_fnBeforeMark;              // set before the first job
    std::vector<std::unique_ptr<IBookRecords>> m_spares;  // m_mtx, by list
    std::vector<Job> m_failed;                         // m_mtx: list files not written, for RetryFailed
    std::string m_bytes;                               // the writer thread's: the file being written
    std::thread m_thread;                              // started with the first job
};
