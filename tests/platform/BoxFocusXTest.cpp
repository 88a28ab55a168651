// The keyboard around a box under a real X server: the code that asked puts the focus where the
// next key belongs, and the window system's report of the owner's activation, which comes
// later, does not take it away again; while the box is open, an activation the window system
// gives a window the box holds goes on to the box.
#include <QApplication>
#include <QDeadlineTimer>
#include <QWidget>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialogs/Dialog.h"
#include "platform/wm/detail/WndImpl.h"
#include "tests/platform/XSession.h"

namespace {

const DialogTemplate kConfirmTemplate[] = {
    {9310, "下单确认", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 160, 60, 9, "宋体", kAskButtons,
     std::size(kAskButtons)},
};

// A window whose hot key asks before it acts, then gives the keyboard to `m_hFocusAfter`, as
// the trade bar gives it back to itself after its confirmation.
class AskingBar : public RecordingWnd {
public:
    using RecordingWnd::RecordingWnd;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_KEYDOWN && wParam == 'B' && !(lParam & (1 << 30))) {
            m_answers.push_back(AskNow());
            ::SetFocus(m_hFocusAfter);
            return 0;
        }
        return RecordingWnd::WindowProc(message, wParam, lParam);
    }

    Ask m_ask { Ask::kBox };
    HWND m_hFocusAfter { nullptr };
    std::vector<int> m_answers;
    bool m_bTimedOut { false };
    std::function<void()> m_whileAsking;  // runs in the box's loop once the box has the keyboard

    // With the keyboard in this bar, asks in a box as its hot key does, `whileOpen` running in the
    // box's loop, and waits for the answer.
    void AskAndWait(Ask ask, const std::function<void()>& whileOpen) {
        SetFocus();
        QWidget* self = platform::detail::WidgetFromHandle(m_hWnd);
        EXPECT_TRUE(platform::PumpUntil([&] { return QApplication::focusWidget() == self; }, 5000));
        m_ask = ask;
        m_answers.clear();
        m_bTimedOut = false;
        m_whileAsking = whileOpen;
        ::PostMessage(m_hWnd, WM_KEYDOWN, 'B', 0);
        EXPECT_TRUE(platform::PumpUntil([&] { return !m_answers.empty(); }, 60000));
        m_whileAsking = nullptr;
    }

private:
    int AskNow() { return AskInBox(m_ask, this, 9310, m_whileAsking, &m_bTimedOut); }
};

// A frame that gives the keyboard to its page whenever it is activated, as the framework's
// frame gives it to its active view; beside the page a bar that asks, and a floating window of
// the frame's with a field.
class PageFrame : public RecordingWnd {
public:
    PageFrame() : RecordingWnd(&m_keys) {}

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
            m_page.SetFocus();
            return 0;
        }
        return RecordingWnd::WindowProc(message, wParam, lParam);
    }

    bool Make(const std::string& title) {
        return CreateEx(0, nullptr, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 450, 350), nullptr, 0) &&
               m_page.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 200), this, 1) &&
               m_bar.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 200, 400, 300), this, 2) &&
               m_floating.CreateEx(0, nullptr, "panel", WS_POPUP | WS_CAPTION | WS_VISIBLE, CRect(500, 60, 700, 200), this, 0) &&
               m_field.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 150, 40), &m_floating, 3);
    }

    // Which window had the key-downs of one key.
    std::string WhereKeyWent(UINT vk) const {
        std::string where;
        for (const Seen& s : m_keys) {
            if (s.message != WM_KEYDOWN || s.wParam != vk) continue;
            const char* name = s.hwnd == m_bar.m_hWnd     ? "bar"
                               : s.hwnd == m_page.m_hWnd  ? "page"
                               : s.hwnd == m_field.m_hWnd ? "field"
                               : s.hwnd == m_hWnd         ? "frame"
                                                          : "?";
            where += std::string(where.empty() ? "" : " ") + name;
        }
        return where;
    }

    std::vector<Seen> m_keys;  // what the frame and its windows heard
    RecordingWnd m_page { &m_keys };
    AskingBar m_bar { &m_keys };
    RecordingWnd m_floating { &m_keys };
    AskingBar m_field { &m_keys };  // asks too, as an order panel of its own
};

// The window system's X window of one of ours, for xdotool.
std::string XWindowOf(HWND hWnd) { return std::to_string(platform::detail::WidgetFromHandle(hWnd)->winId()); }

}  // namespace

TEST(BoxFocusUnderX, TheKeyboardStaysWhereTheAskerPutItAfterTheBox_OwnProcess) {
    XSession x;
    ASSERT_NO_FATAL_FAILURE(x.Start());
    platform::RegisterDialogTemplates(kConfirmTemplate, std::size(kConfirmTemplate));
    for (bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "with a window manager" : "without a window manager");
        if (managed) {
            ASSERT_NO_FATAL_FAILURE(x.StartWindowManager());
        }
        PageFrame f;
        const std::string title = "box-focus-" + std::to_string(getpid()) + (managed ? "-wm" : "");
        ASSERT_TRUE(f.Make(title));
        struct Case {
            Ask ask;
            HWND focusAfter;
            const char* where;
        };
        const Case cases[] = {
            {Ask::kBox, f.m_bar.m_hWnd, "bar"},
            {Ask::kDialog, f.m_bar.m_hWnd, "bar"},
            {Ask::kDialog, f.m_field.m_hWnd, "field"},  // another top-level window of ours
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.ask == Ask::kBox ? "the toolkit's box, " : "a dialog of ours, ") + c.where);
            x.Focus(title, &f.m_keys);
            // A window manager may report the frame's activation after xdotool returns (a new
            // window's first activation, its floating window's): the case starts once the
            // toolkit has settled, or after a while, with the keyboard in the bar.
            QWidget* frame = platform::detail::WidgetFromHandle(f.m_hWnd);
            platform::PumpUntil([&] { return QApplication::activeWindow() == frame && ::GetActiveWindow() == f.m_hWnd; }, 2000);
            f.m_bar.SetFocus();
            QWidget* bar = platform::detail::WidgetFromHandle(f.m_bar.m_hWnd);
            EXPECT_TRUE(platform::PumpUntil([&] { return QApplication::focusWidget() == bar; }, 5000));
            ASSERT_EQ(::GetFocus(), f.m_bar.m_hWnd);
            f.m_bar.m_ask = c.ask;
            f.m_bar.m_hFocusAfter = c.focusAfter;
            f.m_bar.m_answers.clear();
            f.Clear();
            x.Run({"key", "b", "sleep", "1", "key", "Return", "sleep", "1", "key", "1"});
            EXPECT_EQ(f.m_bar.m_answers, std::vector<int>({IDOK}));
            EXPECT_FALSE(f.m_bar.m_bTimedOut) << "the box never had the keyboard";
            EXPECT_EQ(f.WhereKeyWent('1'), c.where);
            EXPECT_EQ(::GetFocus(), c.focusAfter);
        }
        f.m_floating.DestroyWindow();
        f.DestroyWindow();
    }
}

TEST(BoxFocusUnderX, AnActivationOfAWindowTheBoxHoldsGoesOnToTheBox_OwnProcess) {
    XSession x;
    ASSERT_NO_FATAL_FAILURE(x.Start());
    platform::RegisterDialogTemplates(kConfirmTemplate, std::size(kConfirmTemplate));
    const std::string xdotool = FindOnPath("xdotool");
    for (bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "with a window manager" : "without a window manager");
        if (managed) {
            ASSERT_NO_FATAL_FAILURE(x.StartWindowManager());
        }
        PageFrame f;
        const std::string title = "box-activation-" + std::to_string(getpid()) + (managed ? "-wm" : "");
        ASSERT_TRUE(f.Make(title));
        f.m_bar.m_hFocusAfter = f.m_bar.m_hWnd;
        f.m_field.m_hFocusAfter = f.m_field.m_hWnd;
        QWidget* frameWidget = platform::detail::WidgetFromHandle(f.m_hWnd);
        const std::string frame = XWindowOf(f.m_hWnd);
        CRect rect;
        ::GetWindowRect(f.m_hWnd, &rect);
        // What gives the frame the keyboard while the box is open: a window manager's activation
        // (Alt+Tab, or what a pager asks for) and a click on its caption, well away from the box
        // in the middle of the frame; without one, another program setting the focus on it. The
        // toolkit's own boxes are left out there: the toolkit hands such a focus to its box itself.
        std::vector<std::vector<std::string>> activations;
        if (managed) {
            activations.push_back({"key", "alt+Tab"});
            activations.push_back({"windowactivate", frame});
            activations.push_back({"mousemove", std::to_string(rect.CenterPoint().x), std::to_string(rect.top + 8), "click", "1"});
        } else {
            activations.push_back({"windowfocus", frame});
        }
        for (Ask ask : {Ask::kBox, Ask::kDialog}) {
            if (!managed && ask == Ask::kBox) continue;
            for (AskingBar* asker : {&f.m_bar, &f.m_field}) {
                for (const auto& activate : activations) {
                    SCOPED_TRACE(std::string(ask == Ask::kBox ? "the toolkit's box" : "a dialog of ours") +
                                 (asker == &f.m_bar ? " over the frame, " : " over the floating window, ") + activate[0]);
                    // The user comes a while after the last box went, when the window system is no
                    // longer held to the window that was active after it.
                    const QDeadlineTimer userPace(500);
                    platform::PumpUntil([&] { return userPace.hasExpired(); }, 1000);
                    // A window manager may report a new window's first activation late: the program
                    // gives the keyboard to the asker itself once that has settled, or after a while.
                    x.Focus(title, &f.m_keys);
                    platform::PumpUntil([&] { return QApplication::activeWindow() == frameWidget && ::GetActiveWindow() == f.m_hWnd; }, 2000);
                    // Once the box has the keyboard, the window system gives it to the frame; once
                    // the program has read that, Escape.
                    pid_t escape = -1;
                    asker->AskAndWait(ask, [&] {
                        x.Settle(activate);
                        escape = Spawn({xdotool, "key", "Escape"});
                    });
                    if (escape > 0) waitpid(escape, nullptr, 0);
                    EXPECT_EQ(asker->m_answers, std::vector<int>({IDCANCEL}));
                    EXPECT_FALSE(asker->m_bTimedOut) << "the box never had the keyboard back";
                    EXPECT_EQ(::GetFocus(), asker->m_hWnd);
                }
            }
        }
        f.m_floating.DestroyWindow();
        f.DestroyWindow();
    }
}

// Enter tapped once on a box (press and release back to back) answers it once, as a held Enter
// does, whether the program reads the press while the key is still down or only once it is up
// again (a busy moment): the press then counts as no key down, and nothing of it reaches the
// window below, nor stays down for the next press there.
TEST(BoxFocusUnderX, AQuickTapAnswersTheBoxOnce_OwnProcess) {
    XSession x;
    ASSERT_NO_FATAL_FAILURE(x.Start());
    platform::RegisterDialogTemplates(kConfirmTemplate, std::size(kConfirmTemplate));
    const std::string xdotool = FindOnPath("xdotool");
    PageFrame f;
    const std::string title = "box-tap-" + std::to_string(getpid());
    ASSERT_TRUE(f.Make(title));
    x.Focus(title, &f.m_keys);
    f.m_bar.m_hFocusAfter = f.m_bar.m_hWnd;
    for (Ask ask : {Ask::kBox, Ask::kDialog}) {
        for (bool busy : {false, true}) {
            SCOPED_TRACE(std::string(ask == Ask::kBox ? "the toolkit's box" : "a dialog of ours") + (busy ? ", read late" : ""));
            f.Clear();
            pid_t tap = -1;
            f.m_bar.AskAndWait(ask, [&] {
                tap = Spawn({xdotool, "key", "--delay", "0", "Return"});
                if (busy) waitpid(std::exchange(tap, -1), nullptr, 0);  // both are queued before the press is read
            });
            if (tap > 0) waitpid(tap, nullptr, 0);
            EXPECT_EQ(f.m_bar.m_answers, std::vector<int>({IDOK}));
            EXPECT_FALSE(f.m_bar.m_bTimedOut) << "the tap never answered the box";
            x.Run({"key", "Return"});
            EXPECT_EQ(f.WhereKeyWent(VK_RETURN), "bar") << "the tap went on below the box, or left Enter down";
            const std::vector<Seen> downs = [&] {
                std::vector<Seen> out;
                for (const Seen& s : f.m_keys) {
                    if (s.message == WM_KEYDOWN && s.wParam == VK_RETURN) out.push_back(s);
                }
                return out;
            }();
            ASSERT_EQ(downs.size(), 1u);
            EXPECT_FALSE(downs[0].lParam & (1 << 30)) << "the next Enter below read as a repeat";
        }
    }
    f.m_floating.DestroyWindow();
    f.DestroyWindow();
}
