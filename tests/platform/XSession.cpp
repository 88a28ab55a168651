#include "tests/platform/XSession.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/wm/detail/WndImpl.h"

extern char** environ;

namespace {

// A virtual screen of our own on the first free display (Xvfb picks it and tells us). It lives
// as long as this process: the toolkit's connection to it must not break before the exit.
std::string StartXvfb(const std::string& xvfb) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args {xvfb, "-displayfd", fd, "-screen", "0", "800x600x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(1);
        close(fds[0]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p {fds[0], POLLIN, 0};
    while (pid > 0 && poll(&p, 1, 30000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    return number.empty() ? "" : ":" + number;
}

// Windows the toolkit maps past the window manager (menus, tips) are never its.
bool TakenByWindowManager(const QWindow* w) {
    const Qt::WindowType type = w->type();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop && !(w->flags() & Qt::BypassWindowManagerHint);
}

// The first line a quick program prints, "" when it fails.
std::string Output(const std::vector<std::string>& args) {
    std::string command;
    for (const std::string& a : args) command += "'" + a + "' ";
    FILE* p = popen((command + "2>/dev/null").c_str(), "r");
    if (!p) return "";
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, p) != nullptr;
    const int status = pclose(p);
    if (!read || status != 0) return "";
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

bool Exited(pid_t pid, int* status) { return waitpid(pid, status, WNOHANG) == pid; }

// Runs a program to its end while the toolkit goes on; its exit status, or -1.
int RunToEnd(const std::vector<std::string>& args, bool quiet = false) {
    int status = 0;
    pid_t pid = Spawn(args, quiet);
    if (pid <= 0) return -1;
    bool exited = false;
    platform::PumpUntil([&] { return exited = Exited(pid, &status); }, 30000);
    if (!exited) kill(pid, SIGKILL), waitpid(pid, &status, 0);
    return exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string FindOnPath(const char* name) {
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

pid_t Spawn(const std::vector<std::string>& args, bool quiet) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

const DialogItemTemplate kAskButtons[2] = {
    {IDOK, "BUTTON", "确认", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 20, 30, 50, 14},
    {IDCANCEL, "BUTTON", "返回", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 90, 30, 50, 14},
};

bool BoxHasKeyboard() {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) box = platform::detail::WidgetFromHandle(platform::detail::InnermostModal());
    return box && QApplication::activeWindow() == box;
}

int AskInBox(Ask ask, CWnd* owner, UINT dialogId, const std::function<void()>& whileOpen, bool* pTimedOut) {
    BoxWatchdog watchdog([pTimedOut] {
        *pTimedOut = true;
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
        else ::EndDialog(platform::detail::InnermostModal(), IDABORT);
    });
    // A dialog of ours shows at its loop's first idle moment: it is looked for, not waited for.
    QTimer whileAsking;
    QObject::connect(&whileAsking, &QTimer::timeout, [&] {
        if (!BoxHasKeyboard()) return;
        whileAsking.stop();
        whileOpen();
    });
    if (whileOpen) whileAsking.start(50);
    if (ask == Ask::kBox) return ::MessageBox(owner->m_hWnd, "send?", "confirm", MB_OKCANCEL);
    CDialog dlg(dialogId, owner);
    return (int)dlg.DoModal();
}

void XSession::Start() {
    ASSERT_EQ(QCoreApplication::instance(), nullptr) << "the toolkit must start here, on the X server of this test";
    m_xdotool = FindOnPath("xdotool");
    m_setxkbmap = FindOnPath("setxkbmap");
    const std::string xvfb = FindOnPath("Xvfb");
    ASSERT_FALSE(xvfb.empty() || m_xdotool.empty() || m_setxkbmap.empty())
        << "Xvfb, xdotool and setxkbmap are needed: run scripts/setup";
    const std::string display = StartXvfb(xvfb);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("XAUTHORITY");
    platform::EnsureApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
}

void XSession::StartWindowManager() {
    const std::string openbox = FindOnPath("openbox");
    ASSERT_FALSE(openbox.empty()) << "openbox is needed: run scripts/setup";
    ASSERT_GT(Spawn({openbox, "--sm-disable"}, true), 0);
    // It has taken the screen once it counts its desktops.
    bool up = platform::PumpUntil([&] { return RunToEnd({m_xdotool, "get_num_desktops"}, true) == 0; }, 30000);
    ASSERT_TRUE(up) << "openbox did not start";
    m_desktops = Output({m_xdotool, "get_num_desktops"});
    ASSERT_FALSE(m_desktops.empty()) << "openbox counts no desktops";
    m_bManaged = true;
    WaitForWindowManager();
}

// The window manager takes the windows on the screen one by one, the ones there when it starts
// and each one shown later, and gives the keyboard to a new one as it takes it; it hands the
// keyboard to none that it has not taken yet. A window is taken once it is on a desktop.
// openbox may leave a window's map request unread until the next event comes to it: while it
// waits, it is told again the number of desktops it has, which changes nothing.
void XSession::WaitForWindowManager() {
    if (!m_bManaged) return;
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        if (!w->isVisible() || !TakenByWindowManager(w)) continue;
        const std::string id = std::to_string(w->winId());
        bool taken = platform::PumpUntil(
            [&] {
                if (RunToEnd({m_xdotool, "get_desktop_for_window", id}, true) == 0) return true;
                RunToEnd({m_xdotool, "set_num_desktops", m_desktops}, true);
                return false;
            },
            30000);
        ASSERT_TRUE(taken) << "openbox did not take the window " << w->title().toStdString();
    }
}

void XSession::Focus(const std::string& title, const std::vector<Seen>* pLog) {
    m_pLog = pLog;
    WaitForWindowManager();
    // A window manager hands the keyboard over when asked; without one it is simply set.
    Run({"search", "--sync", "--name", title, m_bManaged ? "windowactivate" : "windowfocus", "--sync", "%1", "mousemove",
         "--window", "%1", "20", "20"});
}

void XSession::FocusWindow(unsigned long xid, const std::vector<Seen>* pLog) {
    m_pLog = pLog;
    WaitForWindowManager();
    const std::string id = std::to_string(xid);
    Run({m_bManaged ? "windowactivate" : "windowfocus", "--sync", id, "mousemove", "--window", id, "20", "20"});
}

void XSession::Run(const std::vector<std::string>& args, const std::string& elsewhere) {
    if (!elsewhere.empty() && std::find(args.begin(), args.end(), elsewhere) != args.end()) {
        Xdo(args, [] { return QGuiApplication::focusWindow() == nullptr; });
        return;
    }
    Xdo(args, [] { return true; });
    const std::vector<Seen>& log = *m_pLog;
    size_t from = log.size();
    Xdo({"key", "F12"}, [&] {
        for (size_t i = from; i < log.size(); ++i) {
            if (log[i].message == WM_KEYUP && log[i].wParam == VK_F12) return true;
        }
        return false;
    });
}

namespace {

// Counts the releases of F12 that the toolkit reads, whichever widget they go to.
class F12Releases : public QObject {
public:
    F12Releases() { qApp->installEventFilter(this); }
    ~F12Releases() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyRelease && e->spontaneous() && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F12 &&
            !static_cast<QKeyEvent*>(e)->isAutoRepeat())
            ++m_nSeen;
        return false;
    }
    int m_nSeen { 0 };
};

}  // namespace

void XSession::Settle(const std::vector<std::string>& args) {
    Xdo(args, [] { return true; });
    F12Releases releases;
    Xdo({"key", "F12"}, [&] { return releases.m_nSeen > 0; });
}

void XSession::SetLayout(const char* layout) {
    ASSERT_EQ(RunToEnd({m_setxkbmap, layout}), 0) << "setxkbmap " << layout << " failed";
}

void XSession::Xdo(std::vector<std::string> args, const std::function<bool()>& arrived) {
    args.insert(args.begin(), m_xdotool);
    int status = 0;
    pid_t pid = Spawn(args);
    ASSERT_GT(pid, 0);
    bool exited = false;
    bool done = platform::PumpUntil([&] { return (exited = exited || Exited(pid, &status)) && arrived(); }, 30000);
    if (!exited) kill(pid, SIGKILL), waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "xdotool " << args[1] << " failed";
    EXPECT_TRUE(done) << "xdotool " << args[1] << ": what it did never arrived";
}
