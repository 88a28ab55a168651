/*
 * Starts the real client inside the bench's own process and splits its start into two spans: up to
 * the first initial-data request, and from there to finished tables. Two platform observers take
 * the moments: one sees outgoing bytes and stores into g_RequestsSent, the other looks at the main
 * frame's state as messages pass. Hooks stand in for the user, so no box holds up the run.
 * AnswerEveryDialog and a live CProgramFolder have to be in place before StartClient, which works
 * in the current directory.
 */
#include "bench/ClientStart.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "bench/BenchStation.h"
#include "market/DataPackages.h"
#include "market/InitData.h"
#include "market/InstrumentTables.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/PropertySheet.h"
#include "platform/net/AsyncSocket.h"
#include "shell/ClientApp.h"
#include "shell/MainFrame.h"

namespace {

// The login dialog's answer: a user who logs in at once.
int LogInAtOnce(CWnd*, const char*, const char*, LoginDialogResult& out) {
    out.strUser = "trader";
    out.strPassword = "pass123";
    return IDOK;
}

// The moment the first initial-data request left, on the benches' clock (0: not yet).
std::atomic<Clock::rep> g_RequestsSent { 0 };

// Sees outgoing sends and keeps only the first match, since any nonzero g_RequestsSent ends the
// check. The length test comes first because the type is read from the two bytes after the header,
// low byte first: 0x34 0x12 gives 0x1234.
void NoteRequestSend(const void* data, int length) {
    const auto* p = static_cast<const BYTE*>(data);
    if (length < kFrameHeaderSize + 2 || p[0] != kFrameMark || g_RequestsSent.load(std::memory_order_relaxed) != 0) return;
    const WORD type = (WORD)(p[kFrameHeaderSize] | p[kFrameHeaderSize + 1] << 8);
    if (type == INIT_STOCK_REQUEST || type == INIT_STOCK_SINCE_REQUEST || type == INIT_FUTURES_REPLY)
        g_RequestsSent.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

// The second number in statm counts resident pages, so 25600 pages of 4096 bytes give 100 MiB. An
// unreadable file gives 0.
double ResidentMiB() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    const bool read = std::fscanf(f, "%ld %ld", &pages, &resident) == 2;
    std::fclose(f);
    return read ? (double)resident * (double)sysconf(_SC_PAGESIZE) / (1 << 20) : 0;
}

// 200 MiB in blocks of 4 KiB to 4 MiB, each written, then all freed in the order they came: what
// a day of large replies, pages and files leaves behind.
void MemoryBurst() {
    constexpr size_t kSizes[] = { 4 << 10, 32 << 10, 256 << 10, 1 << 20, 4 << 20 };
    std::vector<void*> blocks;
    // One round of the five sizes is 5412 KiB, so the loop passes 200 MiB at the end of round 38,
    // with 190 blocks. Writing each block makes its pages resident; untouched ones would not
    // count.
    for (size_t total = 0, i = 0; total < (200u << 20); ++i) {
        const size_t n = kSizes[i % std::size(kSizes)];
        void* p = std::malloc(n);
        if (!p) break;
        std::memset(p, (int)i, n);
        blocks.push_back(p);
        total += n;
    }
    for (void* p : blocks) std::free(p);
}

// The client runs on by itself a while: the start screen, the requests after the tables, the
// cache files.
void RunOn(int ms) {
    // The condition never holds, so the pump runs for the full time.
    PumpSleepingUntil([] { return false; }, ms);
}

}  // namespace

void AnswerEveryDialog() {
    platform::SetMessageBoxHook([](const CString&, const CString&, UINT) { return IDOK; });
    // The sheet is tested for first, because the other branch casts to CDialog unchecked.
    platform::SetModalDialogHook([](CWnd* pDialog) {
        if (auto* pSheet = dynamic_cast<CPropertySheet*>(pDialog)) pSheet->EndDialog(IDCANCEL);
        else static_cast<CDialog*>(pDialog)->EndDialog(IDCANCEL);
    });
    g_pfnRunLoginDialog = &LogInAtOnce;
}

// The login answer in g_pfnRunLoginDialog stays set.
void StopAnsweringDialogs() {
    platform::SetMessageBoxHook(nullptr);
    platform::SetModalDialogHook(nullptr);
}

CProgramFolder::CProgramFolder(UINT port) {
    static int serial = 0;
    // Process id and serial keep folders apart, across processes and within one.
    m_Dir = std::filesystem::temp_directory_path() /
            ("lirano-startbench-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    // Read before entering the new folder, as the destructor returns here.
    m_OldDir = std::filesystem::current_path();
    EnterProgramFolder(m_Dir);
    const std::string ini = (m_Dir / "vmClient.INI").string();
    // No update server answers here: port 9 has none.
    WritePrivateProfileString("System", "UpdateLink", "http://127.0.0.1:9/update/KOVA.exe", ini.c_str());
    WritePrivateProfileString("System", "DeltaUpdLink", "http://127.0.0.1:9/update/KOVA_delta.exe", ini.c_str());
    WritePrivateProfileString("行情主站", "可选站数", "1", ini.c_str());
    WritePrivateProfileString("行情主站", "当前站", "0", ini.c_str());
    WritePrivateProfileString("行情主站", "Port0", std::to_string(port).c_str(), ini.c_str());
    WritePrivateProfileString("行情主站", "TestSpeed", "1", ini.c_str());
}

CProgramFolder::~CProgramFolder() {
    // Leaves the folder before deleting it; the error code keeps a failed removal from throwing
    // out of the destructor.
    std::filesystem::current_path(m_OldDir);
    std::error_code ec;
    std::filesystem::remove_all(m_Dir, ec);
}

bool StartClient(ClientStartFigures* pFigures, bool bMemory) {
    CClientApp app;
    char name[] = "vmClient";
    char* argv[] = { name, nullptr };
    app.SetCommandLine(1, argv);
    Clock::time_point tables {};
    CMainFrame* pFrame = nullptr;
    // Dereferences pFrame, so callers check it first; it stays null until InitInstance has
    // returned.
    auto tablesReady = [&] {
        return !pFrame->m_bStockInitPending && !pFrame->m_bFuturesInitPending && g_FuturesCount != 0;
    };
    // Cleared for each start, or the observer would keep the previous start's moment.
    g_RequestsSent = 0;
    platform::SetSendObserver(&NoteRequestSend);
    platform::SetMessageObserver([&](HWND, UINT) {
        if (pFrame && tables == Clock::time_point {} && tablesReady()) tables = Clock::now();
    });
    const Clock::time_point start = Clock::now();
    bool ok = app.InitInstance();
    pFrame = ok ? GetMainFrame() : nullptr;
    ok = pFrame && PumpSleepingUntil([&] { return tables != Clock::time_point {}; }, 60000);
    // The message observer holds references to this function's locals, so it must be gone before
    // they are.
    platform::SetMessageObserver(nullptr);
    platform::SetSendObserver(nullptr);
    const Clock::time_point requested { Clock::duration { g_RequestsSent.load() } };
    ok = ok && g_RequestsSent.load() != 0;
    // The figures are written only when both moments were seen; otherwise the caller's values stay
    // untouched.
    if (ok) {
        pFigures->toRequests = Seconds(start, requested);
        pFigures->toTables = Seconds(requested, tables);
    }
    if (ok && bMemory) {
        // The start settles (its memory goes back two seconds after the start screen).
        RunOn(2500);
        pFigures->residentMiB = ResidentMiB();
        MemoryBurst();
        RunOn(300);
        pFigures->afterBurstMiB = ResidentMiB();
    }
    // Compares with the global so that a frame no longer current is not touched.
    if (pFrame && g_pMainFrame == pFrame) {
        pFrame->m_nReconnect = 1;
        VMCloseAll(nullptr);
    }
    // Failed starts are torn down here too, and file writes are finished before the caller can
    // remove the folder.
    if (CWnd* pMain = AfxGetMainWnd()) pMain->DestroyWindow();
    platform::ProcessPendingEvents();
    FinishFileWrites();
    FreeInstrumentTables();
    return ok;
}
