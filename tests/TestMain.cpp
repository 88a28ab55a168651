// Every test binary runs in China time and without a display, however it is started. A few
// suites share one process: after each test the process is put back as a fresh one starts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/afx/Print.h"
#include "platform/controls/WebBrowser.h"
#include "platform/core/Clock.h"
#include "platform/core/MemoryPoison.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/wm/Menu.h"
#include "platform/wm/Wnd.h"
#include "tests/support/AfterEachTest.h"

extern char** environ;

namespace testsupport {
namespace {

std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}

// The environment and the current directory as the process started.
class ProcessState : public ::testing::EmptyTestEventListener {
public:
    ProcessState() : m_dir(std::filesystem::current_path()) {
        for (char** e = environ; *e; ++e) {
            std::string entry(*e);
            size_t eq = entry.find('=');
            m_env[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        m_opener = platform::SetExternalUrlOpener(nullptr);
        platform::SetExternalUrlOpener(m_opener);
    }

    void OnTestStart(const ::testing::TestInfo&) override { m_windows = TopLevelWindows(); }

    // Runs before the result is printed: a failure added here is the finished test's.
    void OnTestEnd(const ::testing::TestInfo&) override {
        // A window left open would be found, focused or sent to by the next test.
        for (HWND hWnd : TopLevelWindows()) {
            if (std::find(m_windows.begin(), m_windows.end(), hWnd) != m_windows.end()) continue;
            char text[256] = "";
            GetWindowText(hWnd, text, sizeof text);
            ADD_FAILURE() << "the test left a window open (\"" << text << "\"); it is destroyed";
            DestroyWindow(hWnd);
        }
        platform::SetMessageBoxHook(nullptr);
        platform::SetModalDialogHook(nullptr);
        platform::SetPopupMenuHook(nullptr);
        platform::SetPrintOutputFile("");
        platform::SetExternalUrlOpener(m_opener);
        platform::UseRealClock();
        platform::SetCopiesForChecking(platform::kMemoryChecked);
        platform::ClearQuit();
        for (auto& reset : Resets()) reset();
        RestoreEnvironment();
        std::error_code ec;
        std::filesystem::current_path(m_dir, ec);
    }

private:
    static std::vector<HWND> TopLevelWindows() {
        std::vector<HWND> windows;
        EnumWindows([](HWND hWnd, LPARAM all) {
            reinterpret_cast<std::vector<HWND>*>(all)->push_back(hWnd);
            return TRUE;
        }, reinterpret_cast<LPARAM>(&windows));
        return windows;
    }

    // Only what changed is set again: threads left by a test may still read the environment.
    void RestoreEnvironment() {
        std::map<std::string, std::string> now;
        for (char** e = environ; *e; ++e) {
            std::string entry(*e);
            size_t eq = entry.find('=');
            now[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        for (const auto& [name, value] : now)
            if (!m_env.count(name)) unsetenv(name.c_str());
        for (const auto& [name, value] : m_env) {
            auto it = now.find(name);
            if (it == now.end() || it->second != value) setenv(name.c_str(), value.c_str(), 1);
        }
        tzset();
    }

    std::filesystem::path m_dir;
    std::map<std::string, std::string> m_env;
    platform::ExternalUrlOpener m_opener {};
    std::vector<HWND> m_windows;
};

}  // namespace

void AfterEachTest(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

// The user's runtime folder (where the trade book stages its send record) is one of the test
// process's own, in memory where there is a memory folder: no test meets another process's
// files there, and none are left behind.
class RuntimeFolder {
public:
    RuntimeFolder() {
        std::string pattern = (std::filesystem::exists("/dev/shm") ? std::string("/dev/shm") : std::filesystem::temp_directory_path().string()) +
                              "/lirano-test-XXXXXX";
        if (!mkdtemp(pattern.data())) return;
        m_dir = pattern;
        setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
    }
    ~RuntimeFolder() {
        std::error_code ec;
        if (!m_dir.empty() && m_pid == getpid()) std::filesystem::remove_all(m_dir, ec);
    }

private:
    std::string m_dir;
    pid_t m_pid { getpid() };  // a forked child that returns from main leaves it to its parent
};

}  // namespace testsupport

int main(int argc, char** argv) {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const testsupport::RuntimeFolder runtime;
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new testsupport::ProcessState);
    return RUN_ALL_TESTS();
}
