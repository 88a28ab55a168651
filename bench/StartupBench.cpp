// The client's start as a user meets it: the real client started in a fresh copy of the shipped
// program folder against the station simulator program serving 50,000 instruments, from the
// initial-data requests' send (in the handler of the login's answer) to the instrument tables
// built, against a plain blocking read of the same exchange in the same run, from its requests'
// send to their last frame; and the time from the start to the requests.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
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
#include "shell/ClientApp.h"
#include "shell/MainFrame.h"

extern char** environ;

namespace {

// `lirano-station --port 0 --instruments N` as a child process, on the port it reports.
class CStationProgram {
public:
    explicit CStationProgram(int nInstruments) {
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string count = std::to_string(nInstruments);
        const char* argv[] = { LIRANO_STATION, "--port", "0", "--instruments", count.c_str(), "--news-push", "0", nullptr };
        const int failed = posix_spawn(&m_pid, LIRANO_STATION, &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (failed != 0) {
            m_pid = -1;
            ::close(out[0]);
            return;
        }
        // "lirano-station: listening on 127.0.0.1:PORT"
        if (FILE* f = ::fdopen(out[0], "r")) {
            char line[256];
            if (std::fgets(line, sizeof line, f)) {
                const char* colon = std::strrchr(line, ':');
                if (colon) m_nPort = (UINT)std::strtoul(colon + 1, nullptr, 10);
            }
            std::fclose(f);
        } else {
            ::close(out[0]);
        }
    }
    ~CStationProgram() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    CStationProgram(const CStationProgram&) = delete;
    CStationProgram& operator=(const CStationProgram&) = delete;

    UINT Port() const { return m_nPort; }

private:
    pid_t m_pid { -1 };
    UINT m_nPort { 0 };
};

// The plain side: a blocking socket that logs in as the link does, sends the two initial-data
// requests the frame sends after its login and reads until both replies are in (64 KiB a recv()
// call, walking the frames). The seconds from the requests' send to the last frame.
double PlainStart(UINT port) {
    CPlainClient plain;
    if (!plain.Connect(port)) return -1;
    const Clock::time_point sent = Clock::now();
    for (WORD type : { (WORD)INIT_STOCK_REQUEST, (WORD)INIT_FUTURES_REPLY }) {
        // The frame's 19 bytes: the request header, a zero byte, the stamp (0: all) and two zeros.
        BYTE request[19] = { LOBYTE(type), HIBYTE(type) };
        if (!plain.Request(request, (int)sizeof request)) return -1;
    }
    bool stocks = false, futures = false;
    const bool read = plain.ReadFrames([&](const BYTE* p, DWORD n) {
        const WORD type = n >= 2 ? (WORD)(p[0] | p[1] << 8) : 0;
        stocks |= type == INIT_STOCK_REPLY;
        futures |= type == INIT_FUTURES_REPLY;
        return !(stocks && futures);
    });
    return read ? Seconds(sent, Clock::now()) : -1;
}

constexpr int kStationWarmStarts = 4;

// The login dialog's answer: a user who logs in at once.
int LogInAtOnce(CWnd*, const char*, const char*, LoginDialogResult& out) {
    out.strUser = "trader";
    out.strPassword = "pass123";
    return IDOK;
}

// A fresh program folder from the shipped one, the current directory while the client runs.
class CProgramFolder {
public:
    explicit CProgramFolder(UINT port) {
        static int serial = 0;
        m_Dir = std::filesystem::temp_directory_path() /
                ("lirano-startbench-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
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
    ~CProgramFolder() {
        std::filesystem::current_path(m_OldDir);
        std::error_code ec;
        std::filesystem::remove_all(m_Dir, ec);
    }

private:
    std::filesystem::path m_Dir, m_OldDir;
};

// One start of the client: the seconds from the start to the initial-data requests and from the
// requests to the tables, or false when it did not get there. Both moments are taken when the
// message that made them returns (the login's notification, whose handler sends the requests,
// and the futures reply's), not when the pump next looks: the loop may first load the start
// screen and repaint.
bool StartClient(double* pToRequests, double* pToTables) {
    CClientApp app;
    char name[] = "vmClient";
    char* argv[] = { name, nullptr };
    app.SetCommandLine(1, argv);
    Clock::time_point requested {}, tables {};
    CMainFrame* pFrame = nullptr;
    auto tablesReady = [&] {
        return !pFrame->m_bStockInitPending && !pFrame->m_bFuturesInitPending && g_FuturesCount != 0;
    };
    platform::SetMessageObserver([&](HWND, UINT) {
        if (!pFrame) return;
        if (requested == Clock::time_point {} && pFrame->m_bLoggedIn) requested = Clock::now();
        if (tables == Clock::time_point {} && tablesReady()) tables = Clock::now();
    });
    const Clock::time_point start = Clock::now();
    bool ok = app.InitInstance();
    pFrame = ok ? GetMainFrame() : nullptr;
    ok = pFrame && PumpSleepingUntil([&] { return tables != Clock::time_point {}; }, 60000);
    platform::SetMessageObserver(nullptr);
    if (ok) {
        *pToRequests = Seconds(start, requested);
        *pToTables = Seconds(requested, tables);
    }
    if (pFrame && g_pMainFrame == pFrame) {
        pFrame->m_nReconnect = 1;
        VMCloseAll(nullptr);
    }
    if (CWnd* pMain = AfxGetMainWnd()) pMain->DestroyWindow();
    platform::ProcessPendingEvents();
    FinishFileWrites();
    FreeInstrumentTables();
    return ok;
}

void BM_ClientStart(benchmark::State& state) {
    CStationProgram station((int)state.range(0));
    if (!station.Port()) {
        state.SkipWithError("station did not start");
        return;
    }
    platform::SetMessageBoxHook([](const CString&, const CString&, UINT) { return IDOK; });
    platform::SetModalDialogHook([](CWnd* pDialog) {
        if (auto* pSheet = dynamic_cast<CPropertySheet*>(pDialog)) pSheet->EndDialog(IDCANCEL);
        else static_cast<CDialog*>(pDialog)->EndDialog(IDCANCEL);
    });
    g_pfnRunLoginDialog = &LogInAtOnce;
    // The station builds its tables on the first request and each reply's bytes on its request;
    // its memory settles over the first few (a new block for each reply until the allocator
    // keeps them). Plain starts take those first rounds, so that neither side measured pays for
    // them, the client least of all, which otherwise meets the station first in each round.
    for (int k = 0; k < kStationWarmStarts; ++k) {
        if (PlainStart(station.Port()) < 0) {
            state.SkipWithError("no plain start");
            return;
        }
    }
    double toRequests = 0, toTables = 0, plain = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CProgramFolder folder(station.Port());
        state.ResumeTiming();
        double requests = 0, tables = 0;
        if (!StartClient(&requests, &tables)) {
            state.SkipWithError("client did not build its tables");
            break;
        }
        state.SetIterationTime(requests + tables);
        toRequests += requests;
        toTables += tables;
        const double p = PlainStart(station.Port());
        if (p < 0) {
            state.SkipWithError("plain start failed");
            break;
        }
        plain += p;
    }
    platform::SetMessageBoxHook(nullptr);
    platform::SetModalDialogHook(nullptr);
    const double n = (double)state.iterations();
    state.counters["to_requests_ms"] = toRequests / n * 1e3;
    state.counters["tables_ms"] = toTables / n * 1e3;
    state.counters["recv_ms"] = plain / n * 1e3;
    state.counters["times_recv"] = plain > 0 ? toTables / plain : 0;
    state.counters["target_x"] = 1.5;  // at most
}

BENCHMARK(BM_ClientStart)
    ->ArgName("instruments")
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
