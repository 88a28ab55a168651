// A click that answers a box, under a real X server: a double-click on the box's button answers
// the box once, and its second press lands on the window under the box as the plain press it is
// there, never as a double-click (a double-click is two presses in one window, as on Windows).
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleHints>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/controls/ListBox.h"
#include "platform/dialogs/Dialog.h"
#include "platform/wm/detail/WndImpl.h"
#include "tests/platform/XSession.h"

namespace {

const DialogTemplate kClickConfirmTemplate[] = {
    {9311, "下单确认", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 0, 0, 0, 160, 60, 9, "宋体",
     kAskButtons, std::size(kAskButtons)},
};

constexpr UINT WM_ASK_NOW = WM_USER + 1;

// A list that asks in a box over itself when told, as a quote list asks before an order; it
// writes down the mouse messages it gets.
class ListUnderBox : public RecordingWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_ASK_NOW) return RecordingWnd::WindowProc(message, wParam, lParam);
        m_answers.push_back(AskInBox(m_ask, this, 9311, m_whileAsking, &m_bTimedOut));
        return 0;
    }

    // Its button messages and its list box's notices, in order: "down", "up", "dblclk" and
    // "lbn-dblclk".
    std::string Buttons() const {
        std::string out;
        for (const Seen& s : m_log) {
            const char* name = s.message == WM_LBUTTONDOWN     ? "down"
                               : s.message == WM_LBUTTONUP     ? "up"
                               : s.message == WM_LBUTTONDBLCLK ? "dblclk"
                               : s.message == WM_COMMAND && HIWORD(s.wParam) == LBN_DBLCLK ? "lbn-dblclk"
                                                                                            : nullptr;
            if (name) out += std::string(out.empty() ? "" : " ") + name;
        }
        return out;
    }

    Ask m_ask { Ask::kBox };
    std::vector<int> m_answers;
    bool m_bTimedOut { false };
    std::function<void()> m_whileAsking;
};

// The middle of the open box's confirm button, on the screen.
QPoint ConfirmButtonMiddle() {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        return ok ? ok->mapToGlobal(ok->rect().center()) : QPoint();
    }
    CRect r;
    ::GetWindowRect(::GetDlgItem(platform::detail::InnermostModal(), IDOK), &r);
    return QPoint(r.CenterPoint().x, r.CenterPoint().y);
}

}  // namespace

TEST(BoxClickUnderX, ADoubleClickOnABoxButtonAnswersOnlyTheBox_OwnProcess) {
    XSession x;
    ASSERT_NO_FATAL_FAILURE(x.Start());
    platform::RegisterDialogTemplates(kClickConfirmTemplate, std::size(kClickConfirmTemplate));
    // However slowly the box goes on a busy machine, the second click still counts as the second
    // half of a double-click.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(10000);
    const std::string xdotool = FindOnPath("xdotool");
    for (bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "with a window manager" : "without a window manager");
        if (managed) {
            ASSERT_NO_FATAL_FAILURE(x.StartWindowManager());
        }
        ListUnderBox list;
        const std::string title = "box-click-" + std::to_string(getpid()) + (managed ? "-wm" : "");
        ASSERT_TRUE(list.CreateEx(0, nullptr, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 650, 500), nullptr, 0));
        list.SetFocus();
        x.Focus(title, &list.m_log);
        // Under the box the list's own client area, then a list box of the toolkit's making that
        // fills it and tells its double-clicks.
        for (bool listBox : {false, true}) {
            SCOPED_TRACE(listBox ? "over a list box" : "over a window of its own drawing");
            CListBox box;
            if (listBox) {
                CRect client;
                list.GetClientRect(&client);
                ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, client, &list, 1));
                for (int i = 0; i < 40; ++i) box.AddString("IF2506");
            }
            // A double-click on it stays one.
            CRect rect;
            list.GetWindowRect(&rect);
            list.Clear();
            x.Settle({"mousemove", std::to_string(rect.CenterPoint().x), std::to_string(rect.CenterPoint().y), "click", "--repeat", "2",
                   "--delay", "100", "1"});
            const char* doubleClicked = listBox ? "lbn-dblclk" : "down up dblclk up";
            EXPECT_TRUE(platform::PumpUntil([&] { return list.Buttons() == doubleClicked; }, 10000)) << list.Buttons();
            for (Ask ask : {Ask::kBox, Ask::kDialog}) {
                SCOPED_TRACE(ask == Ask::kBox ? "the toolkit's box" : "a dialog of ours");
                list.m_ask = ask;
                list.m_answers.clear();
                list.m_bTimedOut = false;
                // The first click answers the box; the second, at the same place, comes once the box
                // has gone.
                pid_t first = -1;
                list.m_whileAsking = [&] {
                    const QPoint at = ConfirmButtonMiddle();
                    first = Spawn({xdotool, "mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
                };
                list.Clear();
                ::PostMessage(list.m_hWnd, WM_ASK_NOW, 0, 0);
                EXPECT_TRUE(platform::PumpUntil([&] { return !list.m_answers.empty(); }, 60000));
                if (first > 0) waitpid(first, nullptr, 0);
                x.Settle({"click", "1"});
                EXPECT_EQ(list.m_answers, std::vector<int>({IDOK}));
                EXPECT_FALSE(list.m_bTimedOut);
                EXPECT_EQ(list.Buttons(), listBox ? "" : "down up");
            }
            list.m_whileAsking = nullptr;
            if (listBox) box.DestroyWindow();
        }
        list.DestroyWindow();
    }
}
