// Review program: the login dialog over two simulated stations (the first start, so it looks for
// the faster one by itself), the link library's communication settings and station entry, and
// the small progress window, as real windows for a look under a display.
// Usage: logindemo [login|login-comm|comm|add|progress]
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "link/VmTcp.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "resources/Resources.h"
#include "shell/InitProgressDlg.h"
#include "shell/LoginDialog.h"
#include "tools/station/StationServer.h"

namespace {

const char kSection[] = "行情主站";

// "add": the entry dialog opened from the settings once they are up.
void OpenEntry(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    HWND settings = ::FindWindow(nullptr, "通讯设置");
    if (HWND add = settings ? ::GetDlgItem(settings, 1071) : nullptr) ::PostMessage(add, BM_CLICK, 0, 0);
}

// "login-comm": the settings opened from the login dialog.
void OpenSettings(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    HWND login = ::FindWindow(nullptr, "Lirano信息 新一代财经资讯系统 V4.62");
    if (HWND button = login ? ::GetDlgItem(login, 1001) : nullptr) ::PostMessage(button, BM_CLICK, 0, 0);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "login";
    platform::EnsureApplication();
    RegisterResources();

    std::filesystem::path dir = std::filesystem::temp_directory_path() / "lirano-logindemo";
    std::filesystem::create_directories(dir);
    const std::string ini = (dir / "vmClient.ini").string();
    std::filesystem::remove(ini);
    SetProfileIniPath(ini.c_str());
    if (VMDllInit(ini.c_str()) != 1) return 1;

    // Two stations on loopback, the first listed one the slower.
    std::vector<std::unique_ptr<CStationServer>> stations;
    const char* names[] = {"电信主站", "联通主站"};
    for (int delay : {120, 10}) {
        StationConfig cfg;
        cfg.nUdpDelayMs = delay;
        stations.push_back(std::make_unique<CStationServer>(cfg));
        if (!stations.back()->Start(0)) return 1;
    }
    ProfileWriteInt(kSection, "可选站数", (int)stations.size());
    ProfileWriteInt(kSection, "当前站", 0);
    for (size_t n = 0; n < stations.size(); ++n) {
        CString key;
        key.Format("Name%d", (int)n);
        ProfileWriteString(kSection, key, names[n]);
        key.Format("Address%d", (int)n);
        ProfileWriteString(kSection, key, "127.0.0.1");
        key.Format("Port%d", (int)n);
        ProfileWriteInt(kSection, key, (int)stations[n]->Port());
    }

    if (mode == "comm" || mode == "add") {
        if (mode == "add") ::SetTimer(nullptr, 0, 500, OpenEntry);
        VMSetCommOptions(kSection, nullptr);
        return 0;
    }
    if (mode == "progress") {
        CInitProgressDlg progress("正在找最快主站, 请稍候...", nullptr);
        progress.SetFraction(0.4f);
        while (IsWindow(progress.m_hWnd) && AfxPumpMessage()) {
        }
        return 0;
    }
    if (mode == "login-comm") ::SetTimer(nullptr, 0, 800, OpenSettings);
    CLoginDialog dlg("张三", "", nullptr);
    dlg.m_nSpeedTestPort = 0;
    dlg.DoModal();
    return 0;
}
