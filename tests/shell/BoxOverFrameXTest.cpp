// The running client under a real X server while an order confirmation is open, as a trader
// meets it: the notices that come meanwhile wait for the box, so the Return he gives answers the
// order he reads, and then come one at a time, each with the keyboard; the main window's close
// button clicked meanwhile asks its question right after the box, and never again later. And the
// windows of a login's end, each with the keyboard in turn and the bar's after them.
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs/Dialog.h"
#include "platform/wm/detail/WndImpl.h"
#include "shell/ExitDialog.h"
#include "tests/framework/TextViewers.h"
#include "tests/platform/XSession.h"
#include "tests/shell/RunningFrame.h"
#include "trading/bar/TradeBar.h"
#include "trading/bar/TradeBarDialogs.h"
#include "trading/book/TradeEvents.h"
#include "trading/dialogs/TradeConfirmDlg.h"

namespace {

// The keys' marks that XSession waits for, and the close requests the frame's window gets, as
// the toolkit delivers them to whichever window of ours has the keyboard.
class FrameInputMarks : public QObject {
public:
    bool eventFilter(QObject* pObject, QEvent* e) override {
        if (e->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F12 &&
            !static_cast<QKeyEvent*>(e)->isAutoRepeat())
            m_keys.push_back(Seen {nullptr, WM_KEYUP, VK_F12, 0});
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_1 && pObject->isWidgetType())
            m_ones.push_back((pObject->isWidgetType() ? platform::detail::HandleFromWidget(static_cast<QWidget*>(pObject)) : nullptr));
        if (e->type() == QEvent::Close && pObject == m_pFrameWidget) ++m_nCloseRequests;
        return false;
    }

    std::vector<Seen> m_keys;
    std::vector<HWND> m_ones;  // the windows the toolkit gave the key 1 to
    QObject* m_pFrameWidget { nullptr };
    int m_nCloseRequests { 0 };
};

char* HeapNoticeText(const char* pszText) {
    char* p = new char[std::strlen(pszText) + 1];
    std::strcpy(p, pszText);
    return p;
}

enum class Asker { kOrderConfirmation, kCancelConfirmation };

class BoxOverFrameTest : public RunningFrameTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(m_x.Start());
        RunningFrameTest::SetUp();
        m_marks.m_pFrameWidget = platform::detail::WidgetFromHandle(m_pFrame->m_hWnd);
        qApp->installEventFilter(&m_marks);
        // What the trader answers is the confirmation and the exit question; the hook plays
        // what happens while the confirmation is open. Any other dialog (the trade login the
        // bar opens) is cancelled.
        platform::SetModalDialogHook([this](CWnd* pDialog) {
            if (dynamic_cast<CTradeConfirmDlg*>(pDialog)) {
                if (m_whileConfirmationOpen) m_whileConfirmationOpen();
                return;
            }
            if (dynamic_cast<CExitDialog*>(pDialog)) m_steps.push_back("exit question");
            pDialog->SendMessage(WM_COMMAND, IDCANCEL);
        });
        m_pFrame->m_bLoggedIn = 1;
        m_pFrame->SendMessage(WM_COMMAND, 35339);  // the trade login makes the bar
        ASSERT_TRUE(platform::PumpUntil([&] { return ::IsWindow(m_pFrame->m_TradeBar.GetSafeHwnd()); }, 5000));
        platform::ProcessPendingEvents();
    }
    void TearDown() override {
        qApp->removeEventFilter(&m_marks);
        for (CRichTextViewer* pViewer : OpenTextViewers(false)) pViewer->DestroyWindow();
        RunningFrameTest::TearDown();
    }

    // A round as the trader's desktop may be: first without a window manager, then with one.
    void EachDesktop(const std::function<void(bool bManaged)>& round) {
        for (bool managed : {false, true}) {
            SCOPED_TRACE(managed ? "with a window manager" : "without a window manager");
            if (managed) {
                ASSERT_NO_FATAL_FAILURE(m_x.StartWindowManager());
            }
            round(managed);
            if (HasFatalFailure()) return;
        }
    }

    void FocusFrame() {
        m_x.FocusWindow(m_marks.m_pFrameWidget ? static_cast<QWidget*>(m_marks.m_pFrameWidget)->winId() : 0, &m_marks.m_keys);
        platform::PumpUntil([&] { return ::GetActiveWindow() == m_pFrame->m_hWnd; }, 2000);
    }

    // Asks the confirmation as the trade code does and writes down its answer; should the box
    // never hear its key, it is closed after a while.
    void Ask(Asker asker) {
        bool bTimedOut = false;
        BoxWatchdog watchdog([&] {
            bTimedOut = true;
            if (HWND hBox = platform::detail::InnermostModal()) ::EndDialog(hBox, IDCANCEL);
        });
        CTradeBar& bar = m_pFrame->m_TradeBar;
        OrderRecord order {};
        std::strcpy(order.instrumentId, "rb2510");
        order.price = 3500;
        order.lots = 1;
        const int answer = asker == Asker::kOrderConfirmation ? bar.ConfirmOrder(order, nullptr, 0, 0)
                                                               : bar.AskTradeConfirm("Lirano撤单确认", "委托号: 12", "撤单");
        m_steps.push_back(bTimedOut ? "box timed out" : answer == 1 ? "confirmed" : "not confirmed");
        m_steps.push_back(OpenTextViewers().empty() ? "nothing over it" : "a viewer over it");
    }

    // The trader reads the box before he answers it: it is the window that has the keyboard.
    static void WaitForTheBoxToBeRead() { platform::PumpUntil(BoxHasKeyboard, 5000); }

    // The title of the window of ours that has the keyboard, once the toolkit and the program
    // agree on it ("" when none does).
    static std::string WindowWithTheKeyboard() {
        platform::PumpUntil([] { return ::GetActiveWindow() && QApplication::activeWindow() == platform::detail::WidgetFromHandle(::GetActiveWindow()); },
                            3000);
        const HWND hActive = ::GetActiveWindow();
        if (!hActive || QApplication::activeWindow() != platform::detail::WidgetFromHandle(hActive)) return "";
        CString title;
        CWnd::FromHandle(hActive)->GetWindowText(title);
        return title.c_str();
    }
    // The trader reads the window with the keyboard and closes it with Return: its title.
    std::string ReadAndClose() {
        const std::string title = WindowWithTheKeyboard();
        const size_t before = OpenTextViewers().size();
        m_x.Settle({"key", "Return"});
        platform::PumpUntil([&] { return OpenTextViewers().size() < before; }, 3000);
        return title;
    }
    // Whether the next key goes into the trade bar.
    bool NextKeyGoesToTheBar() {
        m_marks.m_ones.clear();
        m_x.Settle({"key", "1"});
        const HWND hBar = m_pFrame->m_TradeBar.GetSafeHwnd();
        return m_marks.m_ones.size() == 1 && ::IsChild(hBar, m_marks.m_ones[0]);
    }

    // The main window's close button, as the trader clicks it: on the window manager's frame,
    // or without one as the window system's close request.
    void ClickCloseButton(bool managed) {
        const int before = m_marks.m_nCloseRequests;
        auto* pWidget = static_cast<QWidget*>(m_marks.m_pFrameWidget);
        if (!managed) {
            pWidget->close();
        } else {
            const QRect frame = pWidget->frameGeometry(), client = pWidget->geometry();
            const int title = client.top() - frame.top();
            const QPoint button(frame.right() - title / 2 - 2, frame.top() + title / 2);
            m_x.Run({"mousemove", std::to_string(button.x()), std::to_string(button.y()), "click", "1"});
        }
        EXPECT_TRUE(platform::PumpUntil([&] { return m_marks.m_nCloseRequests > before; }, 5000)) << "no close request came";
        m_steps.push_back("close clicked");
    }

    XSession m_x;
    FrameInputMarks m_marks;
    std::function<void()> m_whileConfirmationOpen;
    std::vector<std::string> m_steps;
};

}  // namespace

TEST_F(BoxOverFrameTest, NothingComesOverAConfirmationAndACloseAsksRightAfterIt_OwnProcess) {
    CTradeBar& bar = m_pFrame->m_TradeBar;
    EachDesktop([&](bool managed) {
        {
            SCOPED_TRACE("notices while the order is read");
            m_steps.clear();
            FocusFrame();
            m_whileConfirmationOpen = [&] {
                bar.PostMessage(WM_TRADE_EVENT, TRADE_EVENT_TRADING_NOTICE, (LPARAM)HeapNoticeText("09:30:00 交易所公告"));
                bar.PostMessage(WM_TRADE_EVENT, TRADE_EVENT_TRADING_NOTICE, (LPARAM)HeapNoticeText("09:31:00 交易所公告"));
                bar.PostMessage(WM_TRADE_EVENT, TRADE_EVENT_NOTICE, (LPARAM)HeapNoticeText("经纪公司通知"));
                platform::ProcessPendingEvents();
                WaitForTheBoxToBeRead();
                m_x.Run({"key", "Return"});
            };
            Ask(Asker::kOrderConfirmation);
            EXPECT_EQ(m_steps, (std::vector<std::string> {"confirmed", "nothing over it"}));
            // Then they come one at a time, in turn, each with the keyboard for the trader to read
            // and close it.
            std::vector<std::string> titles;
            for (int n = 0; n < 3; ++n) {
                EXPECT_TRUE(platform::PumpUntil([] { return OpenTextViewers().size() == 1; }, 5000)) << "not one at a time";
                EXPECT_EQ(OpenTextViewers().size(), 1u);
                titles.push_back(ReadAndClose());
            }
            EXPECT_EQ(titles, (std::vector<std::string> {"交易通知", "交易通知", "通知"}));
            for (CRichTextViewer* pViewer : OpenTextViewers()) pViewer->DestroyWindow();
        }
        for (Asker asker : {Asker::kOrderConfirmation, Asker::kCancelConfirmation}) {
            SCOPED_TRACE(asker == Asker::kOrderConfirmation ? "the close button during an order confirmation"
                                                            : "the close button during a cancel confirmation");
            m_steps.clear();
            FocusFrame();
            m_whileConfirmationOpen = [&] {
                ClickCloseButton(managed);
                WaitForTheBoxToBeRead();
                m_x.Run({"key", "Return"});
            };
            Ask(asker);
            platform::ProcessPendingEvents();
            EXPECT_EQ(m_steps, (std::vector<std::string> {"close clicked", "confirmed", "nothing over it", "exit question"}));
            // An unrelated dialog of the bar later on asks nothing more.
            m_steps.clear();
            bar.RunTradeSettings();
            platform::ProcessPendingEvents();
            EXPECT_TRUE(m_steps.empty()) << m_steps.front();
            ASSERT_TRUE(::IsWindow(m_pFrame->m_hWnd));
        }
    });
}

// A login's end as the trader meets it: the wait window (a Return meant for the statement's box
// leaves it waiting), then the summary of expiring positions as the wait window goes and the bar
// comes, then the front's notice over the summary. Each has the keyboard in turn, Return closes
// it, and the bar has the keyboard after them.
TEST_F(BoxOverFrameTest, TheWindowsOfALoginsEndHaveTheKeyboardInTurn_OwnProcess) {
    CTradeBar& bar = m_pFrame->m_TradeBar;
    EachDesktop([&](bool managed) {
        m_pFrame->ShowControlBar(&bar, FALSE, FALSE);  // as before the first login of a run
        FocusFrame();
        const int i = bar.AddAccount();
        AccountRecord& r = bar.m_arAccounts[i];
        std::snprintf(r.accountId, sizeof r.accountId, "%s", managed ? "10002" : "10001");
        r.accountKey = (int16_t)(100 + i);
        r.accountSlot = (WORD)i;
        bar.m_strLoginWaitAccount = r.accountId;
        bar.m_pLoginWait.reset(g_pTradeBarDialogs->CreateLoginWait(bar, r.accountId, 0, 0, "正在登录, 请等待...", "请求查询持仓......"));
        ASSERT_TRUE(bar.LoginWaitShown());
        EXPECT_EQ(WindowWithTheKeyboard(), "正在登录, 请等待...");
        m_x.Settle({"key", "Return"});
        EXPECT_TRUE(bar.LoginWaitShown()) << "a Return cancelled the login";
        // The positions are in: the login is done and the summary comes, as the bar's handler of
        // that event has them; the frame then shows the bar and gives it the keyboard back.
        bar.OnAccountLoginDone((WORD)i, (WORD)r.accountKey);
        bar.ShowTextWindow("cu2701C71000 买 5 5 20261225 7", "快到期持仓汇总", 19);
        EXPECT_TRUE(platform::PumpUntil([&] { return bar.IsWindowVisible(); }, 3000));
        platform::ProcessPendingEvents();
        EXPECT_EQ(WindowWithTheKeyboard(), "快到期持仓汇总");
        bar.PostMessage(WM_TRADE_EVENT, TRADE_EVENT_NOTICE, (LPARAM)HeapNoticeText("欢迎使用模拟交易前置"));
        EXPECT_TRUE(platform::PumpUntil([] { return OpenTextViewers().size() == 2; }, 5000));
        EXPECT_EQ(ReadAndClose(), "通知");
        EXPECT_EQ(ReadAndClose(), "快到期持仓汇总");
        EXPECT_TRUE(OpenTextViewers().empty()) << "a Return went elsewhere";
        EXPECT_TRUE(NextKeyGoesToTheBar());
        for (CRichTextViewer* pViewer : OpenTextViewers()) pViewer->DestroyWindow();
    });
}

// A notice box that comes while the trader reads a viewer gives the keyboard back to the viewer,
// not to the window that asked for the notice.
TEST_F(BoxOverFrameTest, AfterANoticeBoxTheKeyboardGoesBackToTheViewerRead_OwnProcess) {
    platform::SetMessageBoxHook(nullptr);  // the toolkit's box, as the trader sees it
    const std::string xdotool = FindOnPath("xdotool");
    EachDesktop([&](bool) {
        FocusFrame();
        ShowSystemMessage("cu2701C71000 买 5 5 20261225 7", "快到期持仓汇总", 19);
        EXPECT_EQ(WindowWithTheKeyboard(), "快到期持仓汇总");
        // The notice's box runs its own loop: the trader's Return comes in it, once it has the keyboard.
        pid_t press = -1;
        bool bTimedOut = false;
        QTimer whileOpen;
        QObject::connect(&whileOpen, &QTimer::timeout, [&] {
            if (press < 0 && BoxHasKeyboard()) press = Spawn({xdotool, "key", "Return"});
        });
        whileOpen.start(50);
        BoxWatchdog watchdog([&] {
            bTimedOut = true;
            if (QWidget* pBox = QApplication::activeModalWidget()) pBox->close();
        });
        const HWND hView = m_pFrame->GetActiveView()->GetSafeHwnd();
        m_pFrame->PostMessage(WM_FRAME_NOTICE, FRAME_NOTICE_TEXT, (LPARAM)MakeTradeNotice(hView, "禁止重复登录!"));
        EXPECT_TRUE(platform::PumpUntil([&] { return press > 0 && !platform::ModalOpen(); }, 20000));
        whileOpen.stop();
        if (press > 0) waitpid(press, nullptr, 0);
        EXPECT_FALSE(bTimedOut) << "the box never had the keyboard";
        EXPECT_EQ(ReadAndClose(), "快到期持仓汇总");
        EXPECT_TRUE(OpenTextViewers().empty()) << "a Return went elsewhere";
        for (CRichTextViewer* pViewer : OpenTextViewers()) pViewer->DestroyWindow();
    });
}
