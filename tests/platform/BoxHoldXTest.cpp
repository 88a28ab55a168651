// A window that comes while a box is open under a real X server: made at once, the box holds it
// as it holds the others; asked to wait for the boxes, it comes once the box has closed. Either
// way the box keeps the keyboard, and the Return the trader gives it answers it.
#include <QApplication>
#include <QWidget>

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/dialogs/Dialog.h"
#include "platform/wm/detail/WndImpl.h"
#include "tests/platform/XSession.h"

namespace {

const DialogItemTemplate kHoldNoticeItems[] = {
    {IDOK, "BUTTON", "确 认", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 60, 60, 50, 14},
};
const DialogTemplate kHoldTemplates[] = {
    {9320, "下单确认", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 160, 60, 9, "宋体",
     kAskButtons, std::size(kAskButtons)},
    {9321, "交易通知", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 0, 170, 80, 9, "宋体", kHoldNoticeItems,
     std::size(kHoldNoticeItems)},
};

// A modeless notice with a default button, as the program's text viewer is: Return "closes" it
// (counted; the window stays, so that the keys after it still have a window of ours to go to).
class HoldNotice : public CDialog {
public:
    explicit HoldNotice(std::vector<Seen>* pLog) : CDialog(9321), m_pLog(pLog) {}

    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
            m_pLog->push_back(Seen {m_hWnd, pMsg->message, pMsg->wParam, pMsg->lParam});
        return CDialog::PreTranslateMessage(pMsg);
    }
    void OnOK() override { ++m_nAnswered; }
    void OnCancel() override { ++m_nAnswered; }

    std::vector<Seen>* m_pLog;
    int m_nAnswered { 0 };
};

enum class Comes { kMadeAtOnce, kWaitsForTheBox };

// A window whose key 'B' asks a box and gives the keyboard back to itself after it; while the
// box is open a notice comes.
class HoldAskingWnd : public RecordingWnd {
public:
    HoldAskingWnd() : RecordingWnd(&m_keys) {}

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_KEYDOWN && wParam == 'B' && !(lParam & (1 << 30))) {
            m_answers.push_back(Ask());
            SetFocus();
            return 0;
        }
        return RecordingWnd::WindowProc(message, wParam, lParam);
    }

    void ShowNotice() {
        m_notice.Create(9321, this);
        m_notice.ShowWindow(SW_SHOW);
    }

    Comes m_comes { Comes::kMadeAtOnce };
    std::vector<Seen> m_keys;
    HoldNotice m_notice { &m_keys };
    std::vector<int> m_answers;
    bool m_bNoticeMadeUnderTheBox { false };
    bool m_bNoticeHeldUnderTheBox { false };
    bool m_bTimedOut { false };

private:
    int Ask() {
        platform::SetModalDialogHook([this](CWnd*) {
            // As a notification comes while the box is open; the box waits for its keys.
            if (m_comes == Comes::kMadeAtOnce) ShowNotice();
            else platform::WhenNoBoxOpen(m_hWnd, [this] { ShowNotice(); });
            m_bNoticeMadeUnderTheBox = ::IsWindow(m_notice.m_hWnd);
            m_bNoticeHeldUnderTheBox = m_bNoticeMadeUnderTheBox && !m_notice.IsWindowEnabled();
        });
        const int answer = AskInBox(::Ask::kDialog, this, 9320, nullptr, &m_bTimedOut);
        platform::SetModalDialogHook(nullptr);
        return answer;
    }
};

}  // namespace

TEST(BoxHoldUnderX, ANoticeThatComesWhileABoxIsOpenLeavesItTheKeyboard_OwnProcess) {
    XSession x;
    ASSERT_NO_FATAL_FAILURE(x.Start());
    platform::RegisterDialogTemplates(kHoldTemplates, std::size(kHoldTemplates));
    for (bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "with a window manager" : "without a window manager");
        if (managed) {
            ASSERT_NO_FATAL_FAILURE(x.StartWindowManager());
        }
        for (Comes comes : {Comes::kMadeAtOnce, Comes::kWaitsForTheBox}) {
            SCOPED_TRACE(comes == Comes::kMadeAtOnce ? "the notice made at once" : "the notice waiting for the box");
            HoldAskingWnd w;
            const std::string title = "box-hold-" + std::to_string(getpid()) + (managed ? "-wm" : "") +
                                      (comes == Comes::kMadeAtOnce ? "-now" : "-later");
            ASSERT_TRUE(w.CreateEx(0, nullptr, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 450, 350), nullptr, 0));
            w.m_comes = comes;
            x.Focus(title, &w.m_keys);
            QWidget* widget = platform::detail::WidgetFromHandle(w.m_hWnd);
            platform::PumpUntil([&] { return QApplication::activeWindow() == widget && ::GetActiveWindow() == w.m_hWnd; }, 2000);
            w.SetFocus();
            // The trader asks, answers the box he sees, then answers what he sees next.
            x.Run({"key", "b", "sleep", "1", "key", "Return", "sleep", "1", "key", "Return"});
            EXPECT_EQ(w.m_answers, std::vector<int>({IDOK}));
            EXPECT_FALSE(w.m_bTimedOut) << "the box never had the keyboard";
            ASSERT_TRUE(::IsWindow(w.m_notice.m_hWnd));
            EXPECT_TRUE(w.m_notice.IsWindowEnabled());
            if (comes == Comes::kMadeAtOnce) {
                // Held while the box was open, it is the trader's again after; the keyboard went
                // back where the asker put it.
                EXPECT_TRUE(w.m_bNoticeHeldUnderTheBox);
                EXPECT_EQ(w.m_notice.m_nAnswered, 0);
            } else {
                // Shown once the box had gone, it has the keyboard: the second Return is its.
                EXPECT_FALSE(w.m_bNoticeMadeUnderTheBox);
                EXPECT_EQ(w.m_notice.m_nAnswered, 1);
            }
            w.m_notice.DestroyWindow();
            w.DestroyWindow();
        }
    }
}
