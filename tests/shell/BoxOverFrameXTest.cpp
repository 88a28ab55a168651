// The running client under a real X server while an order confirmation is open, as a trader
// meets it: the notices that come meanwhile wait for the box, so the Return he gives answers the
// order he reads; the main window's close button clicked meanwhile asks its question right after
// the box, and never again later.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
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
        if (e->type() == QEvent::Close && pObject == m_pFrameWidget) ++m_nCloseRequests;
        return false;
    }

    std::vector<Seen> m_keys;
    QObject* m_pFrameWidget { nullptr };
    int m_nCloseRequests { 0 };
};

char* HeapNoticeText(const char* pszText) {
    char* p = new char[std::strlen(pszText) + 1];
    std::strcpy(p, pszText);
    return p;
}

std::string ViewerTitle(CRichTextViewer* pViewer) {
    CString title;
    pViewer->GetWindowText(title);
    return title.c_str();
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
    for (bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "with a window manager" : "without a window manager");
        if (managed) {
            ASSERT_NO_FATAL_FAILURE(m_x.StartWindowManager());
        }
        {
            SCOPED_TRACE("notices while the order is read");
            m_steps.clear();
            FocusFrame();
            m_whileConfirmationOpen = [&] {
                bar.PostMessage(WM_TRADE_EVENT, TRADE_EVENT_TRADING_NOTICE, (LPARAM)HeapNoticeText("09:30:00 交易所公告"));
                bar.PostMessage(WM_TRADE_EVENT, TRADE_EVENT_NOTICE, (LPARAM)HeapNoticeText("经纪公司通知"));
                platform::ProcessPendingEvents();
                WaitForTheBoxToBeRead();
                m_x.Run({"key", "Return"});
            };
            Ask(Asker::kOrderConfirmation);
            EXPECT_EQ(m_steps, (std::vector<std::string> {"confirmed", "nothing over it"}));
            // Then they come, one viewer each, for the trader to read and close.
            EXPECT_TRUE(platform::PumpUntil([] { return OpenTextViewers().size() == 2; }, 5000));
            std::vector<std::string> titles;
            for (CRichTextViewer* pViewer : OpenTextViewers()) {
                titles.push_back(ViewerTitle(pViewer));
                EXPECT_TRUE(pViewer->IsWindowEnabled());
                pViewer->DestroyWindow();
            }
            std::sort(titles.begin(), titles.end());
            EXPECT_EQ(titles, (std::vector<std::string> {"交易通知", "通知"}));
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
    }
}
