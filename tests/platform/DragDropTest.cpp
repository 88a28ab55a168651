// Drag and drop inside the program: a drag started by a window follows the mouse to a
// registered target, which answers the effect and receives the drop; Esc and a refusing target
// give no drop.
#include <QTimer>

#include "platform/wm/DragDrop.h"
#include "platform/wm/SimInput.h"
#include "tests/platform/WndTestUtil.h"

namespace {

// A drop target that writes down the calls it gets in order and keeps the last point, keys and
// text it was given. The accept flag, set before the drag, decides whether it offers an effect at
// all.
class LoggingTarget : public COleDropTarget {
public:
    DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD keys, CPoint point) override {
        events.push_back("enter");
        text = data->GetText();
        lastPoint = point;
        lastKeys = keys;
        // The answer follows the keys of this very call: copy with Ctrl held, move without it,
        // none when refusing. OnDragOver answers by the same rule, so the effect can change during
        // a drag.
        return accept ? ((keys & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE) : DROPEFFECT_NONE;
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD keys, CPoint point) override {
        events.push_back("over");
        lastPoint = point;
        lastKeys = keys;
        return accept ? ((keys & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE) : DROPEFFECT_NONE;
    }
    BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint point) override {
        events.push_back("drop");
        dropped = data->GetText();
        dropEffect = effect;
        dropPoint = point;
        return TRUE;
    }
    void OnDragLeave(CWnd*) override { events.push_back("leave"); }
    bool accept { true };
    std::vector<std::string> events;
    CString text, dropped;
    CPoint lastPoint, dropPoint;
    DWORD lastKeys { 0 };
    DROPEFFECT dropEffect { DROPEFFECT_NONE };
};

class DragDropTest : public WndTest {
protected:
    void SetUp() override {
        WndTest::SetUp();
        // The two windows lie apart, x from 100 to 300 and from 500 to 800, so a point inside one
        // is never over the other.
        MakeTop(m_source, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, CRect(100, 100, 300, 300));
        MakeTop(m_targetWnd, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, CRect(500, 100, 800, 400));
        // Registering needs a window that exists, so it follows the creation; TearDown goes the
        // other way and revokes before it destroys.
        ASSERT_TRUE(m_target.Register(&m_targetWnd));
        Pump();
    }
    void TearDown() override {
        m_target.Revoke();
        m_source.DestroyWindow();
        m_targetWnd.DestroyWindow();
        WndTest::TearDown();
    }
    // Runs a drag of "GBK 文本" while the steps play the mouse and keys.
    DROPEFFECT Drag(std::vector<std::function<void()>> steps) {
        COleDataSource source;
        source.CacheText("GBK 文本");
        auto* timer = new QTimer;
        size_t next = 0;
        // Each tick plays one step, and ticks after the last do nothing. The lambda holds steps
        // and next by reference, which works because the timer is deleted before this function
        // returns.
        QObject::connect(timer, &QTimer::timeout, [&] {
            if (next < steps.size()) steps[next++]();
        });
        // Started before DoDragDrop, which blocks until the drag ends; the ticks then come from
        // the loop that runs inside it.
        timer->start(5);
        CRect start(0, 0, 1, 1);  // the drag starts with the first move
        DROPEFFECT e = source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, &start);
        delete timer;
        return e;
    }
    CWnd m_source;
    CWnd m_targetWnd;
    LoggingTarget m_target;
};

TEST_F(DragDropTest, DropOnTargetGivesItsEffectAndTheData) {
    HWND t = m_targetWnd.m_hWnd;
    DROPEFFECT e = Drag({
        [t] { platform::SimulateMouse(t, WM_MOUSEMOVE, POINT {10, 10}, MK_LBUTTON); },
        [t] { platform::SimulateMouse(t, WM_MOUSEMOVE, POINT {40, 30}, MK_LBUTTON); },
        [t] { platform::SimulateMouse(t, WM_LBUTTONUP, POINT {50, 35}); },
    });
    EXPECT_EQ(e, DROPEFFECT_MOVE);
    // The first move gives the enter and the second an over. The release gives one more over at
    // its own point and then the drop.
    EXPECT_EQ(m_target.events, (std::vector<std::string> {"enter", "over", "over", "drop"}));
    EXPECT_TRUE(m_target.text == "GBK 文本");
    EXPECT_TRUE(m_target.dropped == "GBK 文本");
    EXPECT_EQ(m_target.dropPoint, CPoint(50, 35));  // the target's client coordinates
    EXPECT_EQ(m_target.dropEffect, DROPEFFECT_MOVE);
}

TEST_F(DragDropTest, ControlKeyAsksForACopy) {
    HWND t = m_targetWnd.m_hWnd;
    // The release carries MK_CONTROL as well, because the target answers by the keys of the latest
    // call; a release without it could turn the copy into a move.
    DROPEFFECT e = Drag({
        [t] { platform::SimulateMouse(t, WM_MOUSEMOVE, POINT {10, 10}, MK_LBUTTON | MK_CONTROL); },
        [t] { platform::SimulateMouse(t, WM_LBUTTONUP, POINT {10, 10}, MK_CONTROL); },
    });
    EXPECT_EQ(e, DROPEFFECT_COPY);
    EXPECT_TRUE(m_target.lastKeys & MK_CONTROL);
}

TEST_F(DragDropTest, EscapeCancelsAndTheTargetHearsItLeave) {
    HWND t = m_targetWnd.m_hWnd;
    // No button is released here, so Esc alone has to end DoDragDrop. The target hears a leave in
    // place of a drop.
    DROPEFFECT e = Drag({
        [t] { platform::SimulateMouse(t, WM_MOUSEMOVE, POINT {10, 10}, MK_LBUTTON); },
        [t] { platform::SimulateKey(t, VK_ESCAPE, true); },
    });
    EXPECT_EQ(e, DROPEFFECT_NONE);
    EXPECT_EQ(m_target.events, (std::vector<std::string> {"enter", "leave"}));
}

TEST_F(DragDropTest, RefusingTargetGetsNoDrop) {
    // The target still hears the drag enter, but it answers DROPEFFECT_NONE. The mouse then moves
    // over the source window, which gives the leave, and the release there reaches no registered
    // target.
    m_target.accept = false;
    HWND t = m_targetWnd.m_hWnd;
    HWND s = m_source.m_hWnd;
    DROPEFFECT e = Drag({
        [t] { platform::SimulateMouse(t, WM_MOUSEMOVE, POINT {10, 10}, MK_LBUTTON); },
        [s] { platform::SimulateMouse(s, WM_MOUSEMOVE, POINT {10, 10}, MK_LBUTTON); },  // off the target
        [s] { platform::SimulateMouse(s, WM_LBUTTONUP, POINT {10, 10}); },
    });
    EXPECT_EQ(e, DROPEFFECT_NONE);
    EXPECT_EQ(m_target.events, (std::vector<std::string> {"enter", "leave"}));
}

TEST_F(DragDropTest, ReleaseBeforeTheDragStartsIsNoDrag) {
    COleDataSource source;
    source.CacheText("x");
    HWND t = m_targetWnd.m_hWnd;
    // Fires while DoDragDrop is waiting for the mouse to leave the start rectangle.
    QTimer::singleShot(5, [t] { platform::SimulateMouse(t, WM_LBUTTONUP, POINT {10, 10}); });
    // A drag begins once the mouse leaves this rectangle. This one covers the whole screen, so the
    // release comes first and the target hears nothing, not even an enter.
    CRect wide(-10000, -10000, 10000, 10000);  // never left
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_MOVE, &wide), DROPEFFECT_NONE);
    EXPECT_TRUE(m_target.events.empty());
}

}  // namespace
