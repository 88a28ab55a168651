/*
 * Imports data packages into bar and text files, and writes whole files either at once or on a
 * background thread. ImportDataPackage picks the route by the kind word, then ImportItems checks
 * the whole package before it writes the first item. Bars are merged into their file by time, and
 * merged day bars trigger a rebuild of the week and month files; a text item replaces its file.
 * After each item the message queue is pumped, so closing the progress window stops the import
 * between items. The delayed writes are independent of this and share one queue, which
 * FinishFileWrites drains.
 */
#include "market/DataPackages.h"

#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "market/AppMessages.h"
#include "market/BarFiles.h"
#include "market/InstrumentTables.h"
#include "market/Utilities.h"
#include "platform/core/File.h"
#include "platform/core/LargeBlock.h"
#include "platform/core/Unaligned.h"
#include "platform/wm/Wnd.h"

namespace {

constexpr int HEADER = (int)sizeof(DataPackageHeader);
constexpr int KEY = (int)sizeof(InstrumentKey);
constexpr int BAR_ITEM_HEAD = KEY + 2;      // key, i16 bar count
constexpr int TRACE_ITEM_HEAD = KEY + 2;    // key, i16 block count
constexpr int TRACE_BLOCK_HEAD = 10;        // i32 block id, 4 bytes, i16 record count
constexpr int TRACE_RECORD = 20;
constexpr int TEXT_ITEM_HEAD = KEY + 6 + 4; // key, 6 unread bytes, i32 length

template <class T>
T ReadAt(const BYTE* p, int offset) {
    // Items follow one another without padding, so their fields can lie at odd addresses.
    return platform::ReadUnaligned<T>(p + offset);
}

InstrumentKey KeyAt(const BYTE* item) { return ReadAt<InstrumentKey>(item, 0); }

// An item whose code cannot become a file name; the code is logged with its odd bytes masked.
void LogRefusedItem(const char* kind, const InstrumentKey& key) {
    // One byte longer than the code and zeroed, so the text is terminated even when the code fills
    // its field. Blanks are masked too: "a b" is logged as "a?b".
    char code[sizeof key.code + 1] = {};
    for (size_t i = 0; i < sizeof key.code && key.code[i]; ++i)
        code[i] = key.code[i] > 0x20 && key.code[i] < 0x7F ? key.code[i] : '?';
    CString line;
    line.Format("DataPackage %s item refused: market %02X code \"%s\"", kind, key.market, code);
    WriteLogLine(line.c_str());
}

// Bytes of the item at `p` within `remaining` bytes of the package, or -1 when it does not fit.
int ItemSize(const BYTE* p, int remaining, int kind) {
    if (kind == PACKAGE_BARS || kind == PACKAGE_TRACE_BLOCKS) {
        if (remaining < BAR_ITEM_HEAD) return -1;
        int n = ReadAt<int16_t>(p, KEY);
        if (n < 0) return -1;
        if (kind == PACKAGE_BARS) {
            // Three stock bars take 9 + 3 * 40 = 129 bytes, three futures bars 9 + 3 * 28 = 93.
            long long size = BAR_ITEM_HEAD + (long long)n * BarRecordSize(KeyAt(p));
            return size <= remaining ? (int)size : -1;
        }
        // Blocks vary in length, so each head must be read to find the next. Blocks of 1 and 2
        // records give 9 + (10 + 20) + (10 + 40) = 89 bytes.
        int size = TRACE_ITEM_HEAD;
        for (int block = 0; block < n; ++block) {
            if (remaining - size < TRACE_BLOCK_HEAD) return -1;
            int records = ReadAt<int16_t>(p, size + 8);
            if (records < 0 || (long long)records * TRACE_RECORD > remaining - size - TRACE_BLOCK_HEAD) return -1;
            size += TRACE_BLOCK_HEAD + records * TRACE_RECORD;
        }
        return size;
    }
    if (remaining < TEXT_ITEM_HEAD) return -1;
    int32_t length = ReadAt<int32_t>(p, KEY + 6);
    // The head is subtracted from the remaining bytes instead of added to the length, since a
    // length near the 32-bit limit would overflow.
    if (length < 0 || length > remaining - TEXT_ITEM_HEAD) return -1;
    return TEXT_ITEM_HEAD + length;
}

// Every item inside the package's bytes; checked whole before anything is written.
bool ItemsFit(const BYTE* package, int size, int kind) {
    // The caller must have made sure that the header itself fits. A count of 0 passes, and so do
    // spare bytes after the last item.
    int count = ReadAt<int16_t>(package, offsetof(DataPackageHeader, count));
    if (count < 0) return false;
    int offset = HEADER;
    for (int i = 0; i < count; ++i) {
        int itemSize = ItemSize(package + offset, size - offset, kind);
        if (itemSize < 0) return false;
        offset += itemSize;
    }
    return true;
}

// The progress window's record and the messages that carry it.
class CImportProgress {
public:
    CImportProgress(HWND hWnd, int total) : m_hWnd(hWnd) {
        std::memset(&m_record, 0, sizeof m_record);
        m_record.total = total;
    }
    // Only this message carries the kind word, less its top bit; the later ones pass 0.
    void Start(WORD kindWord) { Send(kindWord & 0x7FFF); }
    void Item(const InstrumentKey& key) {
        // Cleared first so that a short code does not keep the tail of a longer one before it.
        std::memset(m_record.text, 0, sizeof m_record.text);
        std::memcpy(m_record.text, key.code, strnlen(key.code, sizeof key.code));
        Send(0);
    }
    void Advance(int bytes) {
        m_record.done += bytes;
        Send(0);
    }
    void Finish() {
        // The header and any spare bytes are not counted as items, so the sum can end below the
        // total.
        if (m_record.done < m_record.total) m_record.done = m_record.total;
        Send(0);
    }

private:
    void Send(WPARAM wParam) {
        // The window can vanish while messages are pumped, hence the test on each send.
        // SendMessage returns only after the window has handled it, so the record can live in this
        // object.
        if (m_hWnd && IsWindow(m_hWnd)) SendMessage(m_hWnd, WM_FILE_TRANSFER, wParam, (LPARAM)&m_record);
    }
    HWND m_hWnd;
    FileTransferProgress m_record;
};

// ---------------------------------------------------------------------------------------------
// Kind 1: bars

int32_t BarTime(const std::string& bars, int index, int recordSize) {
    // Records are ordered by their first four bytes; for a stock that is the yyyymmdd date, which
    // sorts correctly as an integer.
    return ReadAt<int32_t>((const BYTE*)bars.data(), index * recordSize);
}

// The new bars replace the existing ones of their time range; the rest stays in order.
bool MergeBarFile(const CString& path, const BYTE* newBars, int n, int recordSize) {
    // Needs at least one new bar, in ascending time, because the first and last define the range
    // replaced. Existing days 2, 3, 4, 5 with new days 3 and 4 give writeAt 1 and from 3, so the
    // result is 2, new 3, new 4, 5. An old bar inside the range that the new ones lack is dropped.
    std::string existing;
    // A file that does not exist counts as an empty history; only one that exists but cannot be
    // read stops the merge.
    if (!ReadFileBytes(path, existing) && PathFileExists(path)) return false;  // unreadable: keep it
    int count = (int)(existing.size() / (size_t)recordSize);
    int32_t h = ReadAt<int32_t>(newBars, 0);
    int32_t o = ReadAt<int32_t>(newBars, (n - 1) * recordSize);

    int writeAt = 0;
    while (writeAt < count && BarTime(existing, writeAt, recordSize) < h) ++writeAt;
    std::string merged(existing, 0, (size_t)writeAt * recordSize);
    merged.append((const char*)newBars, (size_t)n * recordSize);
    if (count > 0 && o < BarTime(existing, count - 1, recordSize)) {
        // The test above guarantees a bar later than the new ones, so this search ends without a
        // bounds check.
        int from = 0;
        while (BarTime(existing, from, recordSize) <= o) ++from;
        merged.append(existing, (size_t)from * recordSize, (size_t)(count - from) * recordSize);
    }
    return ReplaceFileContents(path, merged.data(), merged.size()) != FALSE;
}

void RebuildAfterDayMerge(const InstrumentKey& key) {
    if (IsStockKey(&key)) {
        RebuildWeekMonthStockBars(key);
        return;
    }
    // Futures need their market's day start as time offset. When no table entry matches, the week
    // and month files stay as they are.
    for (int i = 0; i < g_FuturesMarketCount; ++i) {
        if (g_FuturesMarkets[i].market == key.market) {
            RebuildWeekMonthBars(key, g_FuturesMarkets[i].dayStart);
            return;
        }
    }
}

void ImportBarItem(const BYTE* item, int16_t period) {
    InstrumentKey key = KeyAt(item);
    int n = ReadAt<int16_t>(item, KEY);
    // GetBarFilePath would refuse such a code as well; testing here first gets it logged.
    if (!IsPlainInstrumentCode(key)) {
        LogRefusedItem("bar", key);
        return;
    }
    CString path;
    // An item without bars must end here, since the merge reads the first new bar unconditionally.
    if (n == 0 || GetBarFilePath(path, key, period, false) != 0) return;
    if (!MergeBarFile(path, item + BAR_ITEM_HEAD, n, BarRecordSize(key))) return;
    if (period == PERIOD_DAY) RebuildAfterDayMerge(key);
}

// ---------------------------------------------------------------------------------------------
// Kind 3: text files

CString TextFilePath(int code, const InstrumentKey& key) {
    switch (code) {
    case 1: return g_ShNewsPath;
    case 2: return g_SzNewsPath;
    case 3: {
        // Inserts a 2 before the extension, turning "qsxx.txt" into "qsxx2.txt". No dot is found
        // while the paths are still unset, and the item is then skipped.
        int dot = g_QsInfoPath.ReverseFind('.');
        return dot < 0 ? CString() : g_QsInfoPath.Left(dot) + "2.txt";
    }
    case 4: return g_QsInfoPath;
    case 5: {
        CString folder;
        // Only the market folder is asked for, so this works without a "day" folder. Stock 600000
        // ends up as "base\600000.txt" below it.
        if (!IsStockKey(&key) || GetBarFilePath(folder, key, PERIOD_DAY, true) != 0) return CString();
        if (!IsPlainInstrumentCode(key)) {
            LogRefusedItem("text", key);
            return CString();
        }
        return folder + "base\\" + BarFileCode(key) + ".txt";
    }
    default: return CString();
    }
}

void ImportTextItem(const BYTE* item, int code) {
    CString path = TextFilePath(code, KeyAt(item));
    if (path.IsEmpty()) return;
    // ItemsFit has already ruled out a negative length, which the cast would turn into a huge
    // size.
    WriteWholeFile(item + TEXT_ITEM_HEAD, (size_t)ReadAt<int32_t>(item, KEY + 6), path);
}

// Walks the items of a checked package; answers 0 when the user stopped it.
int ImportItems(const BYTE* package, int size, HWND hProgress, WORD kindWord) {
    int kind = PackageKind(kindWord);
    if (size < HEADER || !ItemsFit(package, size, kind)) {
        CString line;
        line.Format("DataPackage kind %d refused: %d bytes do not hold its items", kind, size);
        WriteLogLine(line.c_str());
        // A refused package still answers 1, because 0 is reserved for a stop by the user.
        return 1;
    }
    CImportProgress progress(hProgress, size);
    progress.Start(kindWord);
    int count = ReadAt<int16_t>(package, offsetof(DataPackageHeader, count));
    int offset = HEADER;
    for (int i = 0; i < count; ++i) {
        const BYTE* item = package + offset;
        // Cannot be -1 here: the same bytes passed ItemsFit.
        int itemSize = ItemSize(item, size - offset, kind);
        progress.Item(KeyAt(item));
        // The low byte of the kind word is the period code, for example 144 for day bars.
        if (kind == PACKAGE_BARS) ImportBarItem(item, (int16_t)(kindWord & 0xFF));
        // Trace blocks have no file of their own: they are checked and passed over.
        if (kind == PACKAGE_TEXT_FILE) ImportTextItem(item, kindWord & 0xFF);
        offset += itemSize;
        progress.Advance(itemSize);
        // Tested only after an item is complete, so a stop leaves no half-merged file. Importing
        // the kept package again merges the same bars to the same result.
        if (!KeepUiAlive(hProgress)) return 0;
    }
    progress.Finish();
    return 1;
}

}  // namespace

// The package must not be null; its size and items are checked further down.
int MergeBarsIntoFiles(const BYTE* package, int size, HWND hProgress, int kindWord) {
    return ImportItems(package, size, hProgress, (WORD)kindWord);
}

int ImportDataPackage(const BYTE* package, int size, HWND hProgress) {
    if (!package || size < 4) return 1;
    WORD kindWord = ReadAt<WORD>(package, offsetof(DataPackageHeader, kind));
    if (!(kindWord & PACKAGE_KIND_FLAG)) return 1;
    switch (PackageKind(kindWord)) {
    case PACKAGE_BARS: return MergeBarsIntoFiles(package, size, hProgress, kindWord);
    case PACKAGE_TRACE_BLOCKS:
    case PACKAGE_TEXT_FILE: return ImportItems(package, size, hProgress, kindWord);
    default: return 1;
    }
}

void ImportDataPackageFiles(const char* pattern, HWND hProgress) {
    CFileFind finder;
    BOOL more = finder.FindFile(pattern);
    while (more) {
        // FindNextFile loads the entry that the finder's getters describe and tells whether
        // another follows, so it has to run before they are used.
        more = finder.FindNextFile();
        if (finder.IsDirectory()) continue;
        CString path = finder.GetFilePath();
        std::string bytes;
        if (!ReadFileBytes(path, bytes, (size_t)INT_MAX)) continue;
        if (bytes.size() > (size_t)INT_MAX) {
            WriteLogLine("DataPackage file too large, kept");
            continue;
        }
        // An empty file skips the import and is deleted like an imported one.
        if (!bytes.empty() && !ImportDataPackage((const BYTE*)bytes.data(), (int)bytes.size(), hProgress)) {
            WriteLogLine("DataPackage import stopped, file kept");
            return;
        }
        // Reached also for refused packages, since they answer 1. Unreadable, oversized and
        // interrupted files leave the loop body earlier and stay on disk.
        DeleteFile(path);
    }
}

int KeepUiAlive(HWND hProgress) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage((int)msg.wParam);  // the loops outside end on it too
            return 0;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // Without a progress window there is nothing to close, so only WM_QUIT can stop the import.
    return hProgress && !IsWindow(hProgress) ? 0 : 1;
}

// The outcome is not passed on; a caller that needs it has to use ReplaceFileContents directly.
void WriteWholeFile(const void* data, size_t length, const char* path) { ReplaceFileContents(path, data, length); }

namespace {

// One writer thread, started by the first write; its queue holds the files in the order asked.
class CLaterWrites {
public:
    // A file's bytes: a whole initial-data reply is megabytes, copied while the tables wait.
    using Bytes = platform::CLargeBytes;

    ~CLaterWrites() {
        // Finish comes first so that queued files are written and failed ones get another try. The
        // thread must be joined, because destroying a joinable std::thread ends the program.
        Finish();
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_bStop = true;
        }
        m_Wake.notify_all();
        if (m_Worker.joinable()) m_Worker.join();
    }

    void Add(std::string path, Bytes bytes) {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // Newer bytes make an earlier failed write of this file obsolete; a retry would put
            // old content back.
            Forget(m_Failed, path);
            bool queued = false;
            // A file still waiting gets its bytes exchanged in place: it keeps its position, is
            // written once, and the queue holds each path at most once.
            for (auto& [p, b] : m_Queue)
                if (p == path) b = std::move(bytes), queued = true;
            if (!queued) m_Queue.emplace_back(std::move(path), std::move(bytes));
            // Started under the lock, so two simultaneous first calls cannot create two threads.
            if (!m_Worker.joinable()) m_Worker = std::thread([this] { Run(); });
        }
        m_Wake.notify_all();
    }

    void Finish() {
        std::deque<std::pair<std::string, Bytes>> failed;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            // An empty queue is not enough: the last file has left it while its write is still
            // running, which m_bBusy shows.
            m_Done.wait(lock, [this] { return m_Queue.empty() && !m_bBusy; });
            // Taking the list out under the lock lets the retries run without holding it, so Add
            // is not blocked by the disk.
            failed.swap(m_Failed);
        }
        // Tried again here; what fails again waits for the next call unless newer bytes came.
        for (auto& write : failed) {
            if (ReplaceFileContents(write.first.c_str(), write.second.data(), write.second.size())) continue;
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (!Holds(m_Queue, write.first) && !Holds(m_Failed, write.first)) m_Failed.push_back(std::move(write));
        }
    }

private:
    static bool Holds(const std::deque<std::pair<std::string, Bytes>>& list, const std::string& path) {
        for (const auto& write : list)
            if (write.first == path) return true;
        return false;
    }
    static void Forget(std::deque<std::pair<std::string, Bytes>>& list, const std::string& path) {
        for (auto it = list.begin(); it != list.end();) it = it->first == path ? list.erase(it) : it + 1;
    }

    void Run() {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;) {
            m_Wake.wait(lock, [this] { return m_bStop || !m_Queue.empty(); });
            // The wait ends for a stop or for work, and the queue is tested first, so files still
            // queued at a stop are written before the thread ends.
            if (m_Queue.empty()) return;  // stopping
            std::pair<std::string, Bytes> write = std::move(m_Queue.front());
            m_Queue.pop_front();
            // Set before the lock is released; otherwise Finish could see an empty queue and
            // return before this file is written.
            m_bBusy = true;
            lock.unlock();
            const bool written = ReplaceFileContents(write.first.c_str(), write.second.data(), write.second.size());
            lock.lock();
            m_bBusy = false;
            // Kept for another try unless newer bytes for the file are queued already.
            if (!written && !Holds(m_Queue, write.first)) m_Failed.push_back(std::move(write));
            m_Done.notify_all();
        }
    }

    // Guards both lists and both flags. It is not held during disk writes.
    std::mutex m_Mutex;
    std::condition_variable m_Wake, m_Done;
    // Entries in m_Failed are retried only by Finish, not by the writer thread.
    std::deque<std::pair<std::string, Bytes>> m_Queue, m_Failed;
    bool m_bBusy { false };
    bool m_bStop { false };
    std::thread m_Worker;
};

CLaterWrites& LaterWrites() {
    // Built on first use; its destructor at program exit completes the outstanding writes.
    static CLaterWrites writes;
    return writes;
}

}  // namespace

void WriteWholeFileLater(const void* data, size_t length, const char* path) {
    LaterWrites().Add(path, CLaterWrites::Bytes(data, length));
}

void WriteWholeFileLater(platform::CLargeBytes&& bytes, const char* path) { LaterWrites().Add(path, std::move(bytes)); }

// Blocks until the queue is empty and retries failed files once, but does not report whether they
// succeeded.
void FinishFileWrites() { LaterWrites().Finish(); }
