// The keyboard around a box under a real X server: the code that asked puts the focus where the
// next key belongs, or leaves it where it was before the box, and the window system's report of
// the owner's activation, which comes later, does not take it away again; while the box is open,
// an activation the window system gives a window the box holds goes on to the box.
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
#include "tests/platform/PageFrame.h"

namespace {

const DialogTemplate kConfirmTemplate[] = {
    {9310, "下单确认", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 160, 60, 9, "宋体", kAskButtons,
     std::size(kAskButtons)},
};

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
        f.m_bar.m_nDialogId = f.m_field.m_nDialogId = 9310;
        struct Case {
            Ask ask;
            HWND focusAfter;
            const char* where;
        };
        const Case cases[] = {
            {Ask::kBox, f.m_bar.m_hWnd, "bar"},
            {Ask::kDialog, f.m_bar.m_hWnd, "bar"},
            {Ask::kDialog, f.m_field.m_hWnd, "field"},  // another top-level window of ours
            // The asker puts it nowhere: it goes back where it was before the box.
            {Ask::kBox, nullptr, "bar"},
            {Ask::kDialog, nullptr, "bar"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.ask == Ask::kBox ? "the toolkit's box, " : "a dialog of ours, ") +
                         (c.focusAfter ? c.where : "the keyboard left where the box's end puts it"));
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
            EXPECT_EQ(::GetFocus(), c.focusAfter ? c.focusAfter : f.m_bar.m_hWnd);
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
        f.m_bar.m_nDialogId = f.m_field.m_nDialogId = 9310;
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
    f.m_bar.m_nDialogId = f.m_field.m_nDialogId = 9310;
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
