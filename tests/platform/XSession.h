#pragma once
// A virtual X screen of the test's own with the toolkit on it, and xdotool to press keys as a
// user does: for what only a real X server (and a window manager) shows.
#include <QTimer>

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs/DialogTemplate.h"
#include "tests/platform/WndTestUtil.h"

// A program on PATH ("" when there is none).
std::string FindOnPath(const char* name);
// Starts a program with the test's environment (its output thrown away when quiet); its
// process id, or -1.
pid_t Spawn(const std::vector<std::string>& args, bool quiet = false);

// For a box a test opens: should it never hear its answer, onTimeout closes it after a while.
// The timer lives as long as the ask that made it, so it never fires into a later one.
class BoxWatchdog {
public:
    explicit BoxWatchdog(const std::function<void()>& onTimeout, int ms = 15000) {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, onTimeout);
        m_timer.start(ms);
    }

private:
    QTimer m_timer;
};

// How a test asks the user: in the toolkit's box, or in a dialog of ours from a template.
enum class Ask { kBox, kDialog };

// The buttons of such a dialog's template, OK and Cancel as the box's, in 160x60 dialog units.
extern const DialogItemTemplate kAskButtons[2];

// Whether the box or modal dialog open now is the window that has the keyboard.
bool BoxHasKeyboard();

// Asks over the owner in a box with OK and Cancel, or in the dialog of template `dialogId`, and
// answers the button chosen. `whileOpen` (when set) runs in the box's loop once the box has the
// keyboard. Should the box never hear its answer, it goes after a while and *pTimedOut says so.
int AskInBox(Ask ask, CWnd* owner, UINT dialogId, const std::function<void()>& whileOpen, bool* pTimedOut);

class XSession {
public:
    // The screen and the toolkit on it, on the xcb platform. Fails the test when a program is
    // missing or the screen does not start.
    void Start();
    // A window manager on the screen, as a desktop has: it decides which window gets the
    // keyboard, and tells the program later. Returns once it has taken the windows shown.
    void StartWindowManager();
    // The window with this title gets the keyboard and the pointer, once the window manager has
    // taken every window shown. Runs after this wait for their keys by their mark in `log`, the
    // key messages of the windows that may have them.
    void Focus(const std::string& title, const std::vector<Seen>* pLog);
    // The same for a window found by its X window id (a window whose title the program sets).
    void FocusWindow(unsigned long xid, const std::vector<Seen>* pLog);
    // Runs one xdotool command to its end. With the keyboard still ours, F12 follows as a mark:
    // once its key-up is in the log, so is all before it; given away (the command names the
    // program `elsewhere`), the toolkit must have seen it go.
    void Run(const std::vector<std::string>& args, const std::string& elsewhere = "");
    // Runs one xdotool command to its end, then presses F12 and waits until the toolkit has read
    // its release wherever the keyboard is (a box, a window a box holds): all before it is read.
    void Settle(const std::vector<std::string>& args);
    void SetLayout(const char* layout);

private:
    void WaitForWindowManager();
    void Xdo(std::vector<std::string> args, const std::function<bool()>& arrived);

    const std::vector<Seen>* m_pLog { nullptr };
    std::string m_xdotool, m_setxkbmap;
    bool m_bManaged { false };  // a window manager runs
    std::string m_desktops;     // how many desktops it has
};
