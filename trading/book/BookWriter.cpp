#include "trading/book/BookWriter.h"

#include <algorithm>

#include "market/Utilities.h"
#include "platform/core/File.h"
#include "platform/core/Ini.h"
#include "trading/book/BookThreads.h"
#include "trading/book/Crc.h"
#include "trading/book/SendRecord.h"
#include "trading/book/TradeBook.h"

CBookWriter::CBookWriter() : m_mtx(LOCK_BOOK_WRITER, "m_mtxBookWriter") {}

CBookWriter::~CBookWriter() {
    {
        CSingleLock lock(&m_mtx, TRUE);
        m_bStop = true;
    }
    m_cvWork.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void CBookWriter::QueueList(int nList, const CString& folder, const CString& path, std::unique_ptr<IBookRecords> pRecords,
                            const CString& sendRecord, uint32_t nSeq) {
    Job job;
    job.nList = nList;
    job.folder = folder;
    job.path = path;
    job.pRecords = std::move(pRecords);
    job.sendRecord = sendRecord;
    job.nSeq = nSeq;
    Queue(std::move(job), false);
}

void CBookWriter::Wake() { m_cvWork.notify_one(); }

void CBookWriter::QueueLocalNumber(const CString& iniPath, uint16_t nNext) {
    Job job;
    job.folder = iniPath;  // a key of its own: its folder is found from its path when flushed
    job.path = iniPath;
    job.nLocalNo = nNext;
    Queue(std::move(job));
}

void CBookWriter::Queue(Job job, bool bWake) {
    {
        CSingleLock lock(&m_mtx, TRUE);
        ++m_nQueued;
        std::erase_if(m_failed, [&](const Job& j) { return j.nList == job.nList && j.path == job.path; });
        const auto same = std::find_if(m_queue.begin(), m_queue.end(), [&](const Job& j) { return j.nList == job.nList && j.path == job.path; });
        if (same != m_queue.end()) *same = std::move(job);
        else m_queue.push_back(std::move(job));
        if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
    }
    if (bWake) Wake();
}

void CBookWriter::Flush() {
    uint64_t nTarget = 0;
    {
        CSingleLock lock(&m_mtx, TRUE);
        nTarget = m_nWanted = m_nQueued;
    }
    Wake();
    CSingleLock lock(&m_mtx, TRUE);
    m_cvDone.wait(lock, [&] { return m_nWritten >= nTarget; });
}

bool CBookWriter::AllWritten() {
    CSingleLock lock(&m_mtx, TRUE);
    return m_nWritten == m_nQueued && m_failures.empty();
}

std::unique_ptr<IBookRecords> CBookWriter::TakeSpare(int nList) {
    CSingleLock lock(&m_mtx, TRUE);
    if (nList < 0 || nList >= (int)m_spares.size()) return nullptr;
    return std::move(m_spares[(size_t)nList]);
}

std::vector<std::pair<int, CString>> CBookWriter::TakeFailures() {
    CSingleLock lock(&m_mtx, TRUE);
    return std::exchange(m_failures, {});
}

void CBookWriter::RetryFailed() {
    std::vector<Job> failed;
    {
        CSingleLock lock(&m_mtx, TRUE);
        failed.swap(m_failed);
    }
    for (Job& job : failed) Queue(std::move(job));
}

void CBookWriter::ForgetFailed(int nList, const CString& path) {
    CSingleLock lock(&m_mtx, TRUE);
    std::erase_if(m_failed, [&](const Job& j) { return j.nList == nList && j.path == path; });
}

void CBookWriter::SetPause(std::function<void()> pause) { m_fnPause = std::move(pause); }

void CBookWriter::SetBeforeMark(std::function<void()> beforeMark) { m_fnBeforeMark = std::move(beforeMark); }

void CBookWriter::SetWriteHook(std::function<void(const char*)> hook) {
    CSingleLock lock(&m_mtx, TRUE);
    m_fnWriteHook = std::move(hook);
}

void CBookWriter::Run() {
    for (;;) {
        std::deque<Job> batch;
        uint64_t nBatchEnd = 0;
        {
            CSingleLock lock(&m_mtx, TRUE);
            // A stepped test lets it write only for a Flush.
            m_cvWork.wait(lock, [this] { return m_bStop || (!m_queue.empty() && (!BookThreadsStepped() || m_nWanted > m_nWritten)); });
            if (m_queue.empty()) return;
            batch.swap(m_queue);
            nBatchEnd = m_nQueued;
        }
        std::vector<const Job*> renamed;
        std::vector<std::pair<int, CString>> failures;
        std::vector<bool> failed(batch.size());
        for (size_t i = 0; i < batch.size(); ++i) {
            if (Write(batch[i], renamed)) continue;
            failures.emplace_back(batch[i].nList, batch[i].path);
            failed[i] = true;
        }
        // The renames reach the disk with their folder, once a folder: a power loss then keeps
        // the new files.
        std::vector<CString> flushed;
        for (const Job* pJob : renamed) {
            if (std::find(flushed.begin(), flushed.end(), pJob->folder) != flushed.end()) continue;
            flushed.push_back(pJob->folder);
            if (m_fnPause) m_fnPause();
            if (FlushDirectoryOf(pJob->path)) continue;
            for (const Job* pOther : renamed)
                if (pOther->nList >= 0 && pOther->folder == pJob->folder) failures.emplace_back(pOther->nList, pOther->path);
        }
        {
            CSingleLock lock(&m_mtx, TRUE);
            m_failures.insert(m_failures.end(), failures.begin(), failures.end());
            m_nWritten = nBatchEnd;
            for (size_t i = 0; i < batch.size(); ++i) {
                Job& job = batch[i];
                if (job.nList < 0 || !job.pRecords) continue;
                // Kept to be written again, unless a later content of the file came meanwhile.
                const auto later = [&](const Job& j) { return j.nList == job.nList && j.path == job.path; };
                if (failed[i] && std::none_of(m_queue.begin(), m_queue.end(), later)) {
                    m_failed.push_back(std::move(job));
                    continue;
                }
                if ((size_t)job.nList >= m_spares.size()) m_spares.resize((size_t)job.nList + 1);
                m_spares[(size_t)job.nList] = std::move(job.pRecords);
            }
        }
        m_cvDone.notify_all();
    }
}

bool CBookWriter::Write(const Job& job, std::vector<const Job*>& renamed) {
    if (job.nList == JOB_LOCAL_NUMBER) {
        renamed.push_back(&job);
        CString next;
        next.Format("%u", (unsigned)job.nLocalNo);
        WritePrivateProfileString("System", "TaIndex", next, job.path);
        return true;
    }
    std::function<void(const char*)> hook;
    {
        CSingleLock lock(&m_mtx, TRUE);
        hook = m_fnWriteHook;
    }
    if (hook) hook(job.path);
    m_bytes.clear();
    static const std::function<void()> kNoPause = [] {};
    const std::function<void()>& pause = m_fnPause ? m_fnPause : kNoPause;
    if (job.pRecords) job.pRecords->Encode(m_bytes, pause);
    // The send record learns which of its entries the file holds before the file takes its name,
    // with the bytes' length and check: a crash at any point leaves a file the loading can place.
    // Those entries are in its file before the mark, which is then never ahead of them.
    if (!job.sendRecord.IsEmpty() && m_fnBeforeMark) m_fnBeforeMark();
    if (!job.sendRecord.IsEmpty() &&
        !CSendRecord::AppendWritten(job.sendRecord, (BYTE)job.nList, job.nSeq, CrcUpdate(m_bytes.data(), (int)m_bytes.size()), m_bytes.size()))
        return false;
    // An empty list that has no file changes nothing: its folder, perhaps not made yet (a fresh
    // program folder whose first session had no orders), has nothing to flush.
    if (m_bytes.empty()) {
        if (GetFileSizeByName(job.path) < 0) return true;
        renamed.push_back(&job);
        return DeleteFile(job.path) != FALSE;
    }
    renamed.push_back(&job);
    if (!PathIsDirectory(job.folder)) CreateDirectoryTree(job.folder);
    // Written whole to a new file that then takes the old one's name: a crash leaves one or the
    // other. A stretch at a time, so that the send record's flush never waits long behind it.
    return ReplaceFileContentsPaced(job.path, m_bytes.data(), m_bytes.size(), pause) != FALSE;
}
