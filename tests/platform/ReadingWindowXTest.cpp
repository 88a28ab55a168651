// Windows shown for the user to read under a real X server: one has the keyboard when it shows,
// whatever window of ours closes beside it, and when a window over it or over any other window
// of ours closes, the keyboard goes back to the window that had it before, where it was in it;
// the same when the keyboard comes back from another program.
#include <QApplication>
#include <QWidget>

#include <signal.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs/Dialog.h"
#include "platform/wm/detail/WndImpl.h"
#include "tests/platform/PageFrame.h"

namespace {

const DialogItemTemplate kReadButton[] = {
    {IDOK, "BUTTON", "确 认", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 60, 60, 50, 14},
};
enum : UINT { IDD_READ_WAIT = 9330, IDD_READ_VIEWER, IDD_READ_NOTICE, IDD_READ_PANEL };
const DialogTemplate kReadTemplates[] = {
    {IDD_READ_WAIT, "正在登录, 请等待...", WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 120, 40, 170, 80, 9, "宋体", kReadButton,
     std::size(kReadButton)},
    {IDD_READ_VIEWER, "快到期持仓汇总", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 20, 20, 170, 80, 9, "宋体", kReadButton,
     std::size(kReadButton)},
    {IDD_READ_NOTICE, "通知", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 60, 30, 170, 80, 9, "宋体", kReadButton,
     std::size(kReadButton)},
    {IDD_READ_PANEL, "下单", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 250, 100, 120, 80, 9, "宋体", kReadButton,
     std::size(kReadButton)},
};

// A modeless window of the frame's with one button, as the program's text viewer, its notices
// and its order panel: Return (or Escape) closes it. Its keys go into the frame's log.
class ReadWindow : public CDialog {
public:
    ReadWindow(UINT nId, std::vector<Seen>* pLog) : CDialog(nId), m_nId(nId), m_pLog(pLog) {}

    bool Open(CWnd* pOwner) {
        if (!Create(m_nId, pOwner)) return false;
        ShowWindow(SW_SHOW);
        return true;
    }
    bool Shown() const { return ::IsWindow(m_hWnd) && IsWindowVisible(); }
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
            m_pLog->push_back(Seen {m_hWnd, pMsg->message, pMsg->wParam, pMsg->lParam});
        return CDialog::PreTranslateMessage(pMsg);
    }
    void OnOK() override { DestroyWindow(); }
    void OnCancel() override { DestroyWindow(); }

private:
    UINT m_nId;
    std::vector<Seen>* m_pLog;
};

// Whether a window of ours is the one the window system gives the keyboard to, as the
// program sees it too.
bool HasKeyboard(HWND hWnd) {
    return ::GetActiveWindow() == hWnd && QApplication::activeWindow() == platform::detail::WidgetFromHandle(hWnd);
}

class ReadingWindowUnderX : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(m_x.Start());
        platform::RegisterDialogTemplates(kReadTemplates, std::size(kReadTemplates));
    }

    // A frame of its own for each round, the keyboard in its bar.
    void MakeFrame(const std::string& name) {
        m_pFrame = std::make_unique<PageFrame>();
        m_title = name + "-" + std::to_string(getpid()) + (m_bManaged ? "-wm" : "");
        ASSERT_TRUE(m_pFrame->Make(m_title));
        m_pFrame->m_floating.ShowWindow(SW_HIDE);
    }
    void KeyboardToBar() {
        PageFrame& f = *m_pFrame;
        m_x.Focus(m_title, &f.m_keys);
        // A window manager may report the frame's first activation after xdotool returns.
        platform::PumpUntil([&] { return HasKeyboard(f.m_hWnd); }, 2000);
        f.m_bar.SetFocus();
        QWidget* bar = platform::detail::WidgetFromHandle(f.m_bar.m_hWnd);
        EXPECT_TRUE(platform::PumpUntil([&] { return QApplication::focusWidget() == bar; }, 5000));
    }
    void StartWindowManager() {
        ASSERT_NO_FATAL_FAILURE(m_x.StartWindowManager());
        m_bManaged = true;
    }
    // A window the program shows: the window manager takes it and gives it the keyboard.
    ::testing::AssertionResult Opened(ReadWindow& w) {
        if (!w.Open(m_pFrame.get())) return ::testing::AssertionFailure() << "not made";
        if (!platform::PumpUntil([&] { return HasKeyboard(w.m_hWnd); }, 5000)) return ::testing::AssertionFailure() << "no keyboard";
        return ::testing::AssertionSuccess();
    }
    // Return, as the user gives it to the window he reads, and what it closed.
    void PressReturn() { m_x.Settle({"key", "Return"}); }
    // Where the next key goes, by the frame's windows' names.
    std::string WhereTheNextKeyGoes() {
        m_pFrame->Clear();
        m_x.Run({"key", "1"});
        return m_pFrame->WhereKeyWent('1');
    }
    void TearDown() override {
        if (m_pFrame) {
            m_pFrame->m_floating.DestroyWindow();
            m_pFrame->DestroyWindow();
        }
    }

    XSession m_x;
    bool m_bManaged { false };
    std::unique_ptr<PageFrame> m_pFrame;
    std::string m_title;
};

}  // namespace

// The login's wait window goes as the summary of expiring positions comes, in either order:
// the summary has the keyboard, and Return closes it.
TEST_F(ReadingWindowUnderX, AWindowShownToReadHasTheKeyboardWhateverClosesBesideIt_OwnProcess) {
    for (bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "with a window manager" : "without a window manager");
        if (managed) {
            ASSERT_NO_FATAL_FAILURE(StartWindowManager());
        }
        ASSERT_NO_FATAL_FAILURE(MakeFrame("reading-shown"));
        enum class Order { kTogether, kFrameBetween, kSummaryFirst };
        for (Order order : {Order::kTogether, Order::kFrameBetween, Order::kSummaryFirst}) {
            SCOPED_TRACE(order == Order::kTogether       ? "the wait window goes as the summary comes"
                         : order == Order::kFrameBetween ? "the wait window goes, the frame has the keyboard, the summary comes"
                                                         : "the summary comes, then the wait window goes");
            KeyboardToBar();
            ReadWindow wait(IDD_READ_WAIT, &m_pFrame->m_keys), summary(IDD_READ_VIEWER, &m_pFrame->m_keys);
            ASSERT_TRUE(Opened(wait));
            if (order != Order::kSummaryFirst) wait.DestroyWindow();
            if (order == Order::kFrameBetween) platform::PumpUntil([&] { return HasKeyboard(m_pFrame->m_hWnd); }, 1000);
            ASSERT_TRUE(summary.Open(m_pFrame.get()));
            if (order == Order::kSummaryFirst) wait.DestroyWindow();
            // The user reads it before he answers: a busy window manager takes a moment to
            // give it the keyboard.
            EXPECT_TRUE(platform::PumpUntil([&] { return HasKeyboard(summary.m_hWnd); }, 5000)) << "the summary never had the keyboard";
            PressReturn();
            EXPECT_FALSE(summary.Shown()) << "Return went elsewhere";
            // Back where it was before the wait window.
            EXPECT_EQ(WhereTheNextKeyGoes(), "bar");
            if (summary.Shown()) summary.DestroyWindow();
        }
    }
}

// What covered a window of ours closes, or the keyboard comes back from another program: the
// keyboard goes back to the window that had it, where it was in it.
TEST_F(ReadingWindowUnderX, TheKeyboardGoesBackToTheWindowThatHadItBefore_OwnProcess) {
    const std::string xlogo = FindOnPath("xlogo");
    ASSERT_FALSE(xlogo.empty()) << "xlogo is needed: run scripts/setup";
    for (bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "with a window manager" : "without a window manager");
        if (managed) {
            ASSERT_NO_FATAL_FAILURE(StartWindowManager());
        }
        ASSERT_NO_FATAL_FAILURE(MakeFrame("reading-back"));
        {
            SCOPED_TRACE("a notice over a viewer");
            KeyboardToBar();
            ReadWindow viewer(IDD_READ_VIEWER, &m_pFrame->m_keys), notice(IDD_READ_NOTICE, &m_pFrame->m_keys);
            ASSERT_TRUE(Opened(viewer));
            ASSERT_TRUE(Opened(notice));
            PressReturn();
            EXPECT_FALSE(notice.Shown());
            PressReturn();
            EXPECT_FALSE(viewer.Shown()) << "Return after the notice went elsewhere";
            EXPECT_EQ(WhereTheNextKeyGoes(), "bar");
            if (viewer.Shown()) viewer.DestroyWindow();
        }
        {
            SCOPED_TRACE("a floating panel");
            KeyboardToBar();
            ReadWindow panel(IDD_READ_PANEL, &m_pFrame->m_keys);
            ASSERT_TRUE(Opened(panel));
            PressReturn();
            EXPECT_FALSE(panel.Shown());
            EXPECT_EQ(WhereTheNextKeyGoes(), "bar");
        }
        if (managed) {
            SCOPED_TRACE("another program");
            pid_t other = Spawn({xlogo, "-geometry", "100x100+600+400"});
            ASSERT_GT(other, 0);
            KeyboardToBar();
            m_x.Run({"search", "--sync", "--name", "xlogo", "windowactivate", "--sync", "%1"}, "xlogo");
            m_x.FocusWindow(std::stoul(XWindowOf(m_pFrame->m_hWnd)), &m_pFrame->m_keys);
            EXPECT_EQ(WhereTheNextKeyGoes(), "bar");
            kill(other, SIGTERM);
        }
    }
}
