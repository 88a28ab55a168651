#include "bench/ClientStart.h"

#include <unistd.h>

#include <string>

#include "bench/BenchFolder.h"
#include "bench/BenchStation.h"
#include "market/DataPackages.h"
#include "market/InstrumentTables.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/PropertySheet.h"
#include "shell/ClientApp.h"
#include "shell/MainFrame.h"

namespace {

// The login dialog's answer: a user who logs in at once.
int LogInAtOnce(CWnd*, const char*, const char*, LoginDialogResult& out) {
    out.strUser = "trader";
    out.strPassword = "pass123";
    return IDOK;
}

}  // namespace

void AnswerEveryDialog() {
    platform::SetMessageBoxHook([](const CString&, const CString&, UINT) { return IDOK; });
    platform::SetModalDialogHook([](CWnd* pDialog) {
        if (auto* pSheet = dynamic_cast<CPropertySheet*>(pDialog)) pSheet->EndDialog(IDCANCEL);
        else static_cast<CDialog*>(pDialog)->EndDialog(IDCANCEL);
    });
    g_pfnRunLoginDialog = &LogInAtOnce;
}

void StopAnsweringDialogs() {
    platform::SetMessageBoxHook(nullptr);
    platform::SetModalDialogHook(nullptr);
}

CProgramFolder::CProgramFolder(UINT port) {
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

CProgramFolder::~CProgramFolder() {
    std::filesystem::current_path(m_OldDir);
    std::error_code ec;
    std::filesystem::remove_all(m_Dir, ec);
}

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
