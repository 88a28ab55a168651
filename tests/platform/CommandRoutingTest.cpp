// Message maps and command routing: the active view first, then its document, the frame and
// the application; update handlers before menus show; menu bar commands, accelerators and
// context menus reaching their handlers.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "platform/wm/SimInput.h"
#include "platform/wm/detail/WndImpl.h"
#include "tests/platform/FrameTestUtil.h"

using namespace fwtest;

namespace {

// Goes from the window handle to its Qt widget and searches the widget's children at any depth.
// The answer is null for a handle without a widget and for a window without a menu bar.
QMenuBar* MenuBarOf(HWND h) {
    QWidget* w = platform::detail::WidgetFromHandle(h);
    return w ? w->findChild<QMenuBar*>() : nullptr;
}

// The command id of an item is kept in its action's data. The ok flag keeps an action whose data
// is no number from passing as id 0, since toUInt() answers 0 for it too. Submenus are not
// searched, so a submenu has to be passed in itself.
QAction* ActionWithId(QMenu* menu, UINT id) {
    for (QAction* a : menu->actions()) {
        bool ok = false;
        if (a->data().toUInt(&ok) == id && ok) return a;
    }
    return nullptr;
}

// Opens the bar's popup at a position (its WM_INITMENUPOPUP runs) and answers it.
QMenu* OpenBarPopup(QMenuBar* bar, int position) {
    QMenu* menu = bar->actions().value(position)->menu();
    if (!menu) return nullptr;
    // popup() returns at once, where exec() would block until the menu closes, so the test goes on
    // with the menu open and hides it itself.
    menu->popup(QPoint(0, 0));
    platform::ProcessPendingEvents();
    return menu;
}

// ---- Message maps --------------------------------------------------------------------------

UINT g_registered = RegisterWindowMessage("Lirano fw test message");

// Its handlers log to one list, so a test can compare which entries ran and in what order. The
// different results (55, 77 and 9) show that an answer comes back from the very handler that was
// meant.
class MapWnd : public CWnd {
public:
    afx_msg LRESULT OnUser5(WPARAM wParam, LPARAM lParam) {
        seen.push_back("user5:" + std::to_string(wParam + lParam));
        return 55;
    }
    afx_msg LRESULT OnRegistered(WPARAM wParam, LPARAM) {
        seen.push_back("registered:" + std::to_string(wParam));
        return 77;
    }
    // A notification handler has no return value. What it stores through pResult becomes the
    // result of SendMessage(WM_NOTIFY), here 9.
    afx_msg void OnNotifyClick(NMHDR* pNMHDR, LRESULT* pResult) {
        seen.push_back("notify:" + std::to_string(pNMHDR->idFrom));
        *pResult = 9;
    }
    afx_msg void OnControlCode() { seen.push_back("control"); }
    afx_msg BOOL OnCommandEx(UINT id) {
        seen.push_back("ex:" + std::to_string(id));
        return FALSE;  // not taken: the next target may have it
    }
    // Logs the message and passes it on, so the base class still does its own work for a new size.
    void OnSize(UINT nType, int cx, int cy) override {
        seen.push_back("size");
        CWnd::OnSize(nType, cx, cy);
    }
    // Tests clear this after creating the window, because creation may already have logged a size.
    std::vector<std::string> seen;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MapWnd, CWnd)
    ON_WM_SIZE()
    ON_MESSAGE(WM_USER + 5, &MapWnd::OnUser5)
    ON_REGISTERED_MESSAGE(g_registered, &MapWnd::OnRegistered)
    ON_NOTIFY(-2 /*NM_CLICK*/, 42, &MapWnd::OnNotifyClick)
    ON_CONTROL(0x0300 /*EN_CHANGE*/, 43, &MapWnd::OnControlCode)
    ON_COMMAND_EX(0x9001, &MapWnd::OnCommandEx)
END_MESSAGE_MAP()

// A control that handles its own notification before the parent sees it.
class ReflectingCtl : public CWnd {
public:
    // Takes no arguments and returns nothing, so the count is the one trace that the control
    // itself was asked.
    afx_msg void OnReflectedChange() { ++reflected; }
    int reflected { 0 };
    DECLARE_MESSAGE_MAP()
};

// A reflected entry names a notification code but no control id, because the control receives its
// own notification.
BEGIN_MESSAGE_MAP(ReflectingCtl, CWnd)
    ON_CONTROL_REFLECT(0x0300, &ReflectingCtl::OnReflectedChange)
END_MESSAGE_MAP()

class MessageMapTest : public FrameTest {};

// Covers three ways into the window: a private message number, a number registered at run time,
// and a standard message with a virtual handler.
TEST_F(MessageMapTest, CustomAndRegisteredMessagesReachTheirEntries) {
    MapWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "map", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), nullptr, 0));
    w.seen.clear();
    // The handler logs the sum of both parameters, 2 + 3, which gives "user5:5" and proves that
    // neither was lost on the way.
    EXPECT_EQ(w.SendMessage(WM_USER + 5, 2, 3), 55);
    EXPECT_EQ(w.SendMessage(g_registered, 8, 0), 77);
    EXPECT_EQ(w.SendMessage(WM_USER + 6, 0, 0), 0);  // not in the map: the default
    w.MoveWindow(0, 0, 220, 120);                    // a standard message takes the virtual way
    EXPECT_EQ(w.seen, (std::vector<std::string> {"user5:5", "registered:8", "size"}));
    w.DestroyWindow();
}

// The three kinds of entry are told apart by what the message carries: WM_NOTIFY a header,
// WM_COMMAND a control id with a code, and OnCmdMsg a plain command id.
TEST_F(MessageMapTest, NotificationsAndControlCodesFindTheirControlIds) {
    MapWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "map", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), nullptr, 0));
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &w, 42));
    // The code field is unsigned, so -2 is cast to the same bit pattern that the map entry has to
    // match.
    NMHDR hdr {child.m_hWnd, 42, (UINT)-2};
    w.seen.clear();
    // A pointer to a local header is fine here, as SendMessage returns after the handler has
    // finished with it.
    EXPECT_EQ(w.SendMessage(WM_NOTIFY, 42, reinterpret_cast<LPARAM>(&hdr)), 9);
    CWnd edit;
    ASSERT_TRUE(edit.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &w, 43));
    // The low word holds the control id and the high word the notification code. The control's
    // handle in lParam marks this as coming from a control and not from a menu.
    w.SendMessage(WM_COMMAND, MAKEWPARAM(43, 0x0300), reinterpret_cast<LPARAM>(edit.m_hWnd));
    w.SendMessage(WM_COMMAND, MAKEWPARAM(43, 0x0400), reinterpret_cast<LPARAM>(edit.m_hWnd));  // another code
    // The handler runs and logs 0x9001 as "ex:36865", yet its FALSE leaves the command open and
    // makes the whole call answer FALSE.
    EXPECT_FALSE(w.OnCmdMsg(0x9001, CN_COMMAND, nullptr, nullptr));  // the handler did not take it
    EXPECT_EQ(w.seen, (std::vector<std::string> {"notify:42", "control", "ex:36865"}));
    w.DestroyWindow();
}

// The parent has an entry for the same id and code, so without reflection its log would show
// "control".
TEST_F(MessageMapTest, ControlHandlesItsReflectedNotificationFirst) {
    MapWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "map", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), nullptr, 0));
    ReflectingCtl ctl;
    ASSERT_TRUE(ctl.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &w, 43));
    w.seen.clear();
    w.SendMessage(WM_COMMAND, MAKEWPARAM(43, 0x0300), reinterpret_cast<LPARAM>(ctl.m_hWnd));
    EXPECT_EQ(ctl.reflected, 1);
    EXPECT_TRUE(w.seen.empty());  // taken by the control: the parent's entry is not reached
    w.DestroyWindow();
}

// ---- Routing -------------------------------------------------------------------------------

struct RouteCase {
    UINT id;
    const char* handledBy;  // the one log entry expected
};
class RouteTest : public FrameTest, public ::testing::WithParamInterface<RouteCase> {};

// SendMessage returns after the routing is done, so the log can be read without pumping events.
// Exactly one entry means that the first target to take the command ended the search.
TEST_P(RouteTest, CommandGoesViewDocumentFrameApplication) {
    CFrameWnd* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetActiveView(), nullptr);
    // A zero high word and a zero lParam make this look like a menu choice.
    frame->SendMessage(WM_COMMAND, GetParam().id, 0);
    ASSERT_EQ(Log().size(), 1u);
    char expected[64];
    snprintf(expected, sizeof expected, "%s:0x%x", GetParam().handledBy, GetParam().id);
    EXPECT_EQ(Log()[0], expected);
}

// The range case uses an id inside the range, not its first one, to show that the entry covers
// more than its lower end.
INSTANTIATE_TEST_SUITE_P(Targets, RouteTest, ::testing::Values(
    RouteCase{kCmdBoth, "view"},     // the view is asked before the frame
    RouteCase{kCmdDoc, "doc"},
    RouteCase{kCmdFrame, "frame"},
    RouteCase{kCmdApp, "app"},
    RouteCase{kCmdRangeFirst + 3, "view-range"}));

TEST_F(FrameTest, WithoutActiveViewTheFrameHandles) {
    CFrameWnd* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    // The active view also handles kCmdBoth and would win, so it is taken out of the route to let
    // the frame's handler be reached.
    frame->SetActiveView(nullptr);
    frame->SendMessage(WM_COMMAND, kCmdBoth, 0);
    EXPECT_EQ(Log(), (std::vector<std::string> {"frame:0x8101"}));
}

// Both messages go straight to the frame, past the menu item and the key table, so the drop has to
// happen in the command handling itself and not just by greying the item.
TEST_F(FrameTest, DisabledCommandFromMenuOrKeyIsDropped) {
    CFrameWnd* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdDisabled, 0), 0);  // a menu
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdDisabled, 1), 0);  // an accelerator
    EXPECT_TRUE(Log().empty());
}

// ---- Menus and update handlers -------------------------------------------------------------

TEST_F(FrameTest, MenuCommandReachesActiveViewAndCheckMarkShows) {
    CFrameWnd* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    QMenuBar* bar = MenuBarOf(frame->m_hWnd);
    ASSERT_NE(bar, nullptr);
    QMenu* file = OpenBarPopup(bar, 0);
    ASSERT_NE(file, nullptr);
    QAction* checked = ActionWithId(file, kCmdChecked);
    ASSERT_NE(checked, nullptr);
    EXPECT_TRUE(checked->isChecked());  // the view's update handler checked it
    // The menu object has to agree with the Qt action that is on screen, so the check mark is read
    // from both.
    EXPECT_EQ(frame->GetMenu()->GetSubMenu(0)->GetMenuState(kCmdChecked, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    QAction* none = ActionWithId(file, kCmdNone);
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->isEnabled());  // nobody handles it
    EXPECT_FALSE(ActionWithId(file, kCmdDisabled)->isEnabled());
    EXPECT_TRUE(ActionWithId(file, kCmdBoth)->isEnabled());
    // trigger() stands for a click on the item. The command may arrive later through the event
    // queue, hence the wait below before the log is compared.
    ActionWithId(file, kCmdBoth)->trigger();
    file->hide();
    ASSERT_TRUE(PumpUntil([] { return !Log().empty(); }));
    EXPECT_EQ(Log(), (std::vector<std::string> {"view:0x8101"}));

    // Unchecked by the handler the next time the popup opens.
    static_cast<RouteView*>(frame->GetActiveView())->m_bChecked = FALSE;
    // Opening the popup again runs the update handlers again, which is how the changed member
    // reaches the check mark.
    file = OpenBarPopup(bar, 0);
    EXPECT_FALSE(ActionWithId(file, kCmdChecked)->isChecked());
    file->hide();
}

// One handler serves the range and marks the item at offset 2. The first item is looked at as
// well, to show that the mark is not simply put on everything.
TEST_F(FrameTest, RangeUpdateHandlerSetsTheRadioItem) {
    CFrameWnd* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    QMenu* range = OpenBarPopup(MenuBarOf(frame->m_hWnd), 1);
    ASSERT_NE(range, nullptr);
    EXPECT_FALSE(ActionWithId(range, kCmdRangeFirst)->isChecked());
    EXPECT_TRUE(ActionWithId(range, kCmdRangeFirst + 2)->isChecked());
    range->hide();
}

TEST_F(FrameTest, SubmenuCommandGoesToTheDocument) {
    CFrameWnd* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    QMenu* file = OpenBarPopup(MenuBarOf(frame->m_hWnd), 0);
    QMenu* sub = nullptr;
    // The items are searched for one that opens a menu of its own, because such an item is known
    // by its submenu and not by a command id.
    for (QAction* a : file->actions()) {
        if (a->menu()) sub = a->menu();
    }
    ASSERT_NE(sub, nullptr);
    sub->popup(QPoint(0, 0));
    Pump();
    ASSERT_NE(ActionWithId(sub, kCmdDoc), nullptr);
    ActionWithId(sub, kCmdDoc)->trigger();
    sub->hide();
    file->hide();
    ASSERT_TRUE(PumpUntil([] { return !Log().empty(); }));
    EXPECT_EQ(Log(), (std::vector<std::string> {"doc:0x8102"}));
}

TEST_F(FrameTest, MenuBarTakesSpaceAboveTheClientArea) {
    CFrameWnd* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    CRect before;
    frame->GetClientRect(&before);
    CMenu* menu = frame->GetMenu();
    ASSERT_NE(menu, nullptr);
    // The handle is kept because the frame no longer leads to the menu once it is taken off, and
    // the same menu is put back below.
    HMENU hMenu = menu->m_hMenu;
    frame->SetMenu(nullptr);
    Pump();
    CRect without;
    frame->GetClientRect(&without);
    // Without the bar its height goes to the client area, while the width stays as it was. Putting
    // the menu back has to restore the first height exactly.
    EXPECT_GT(without.Height(), before.Height());
    EXPECT_EQ(without.Width(), before.Width());
    ::SetMenu(frame->m_hWnd, hMenu);
    Pump();
    CRect again;
    frame->GetClientRect(&again);
    EXPECT_EQ(again.Height(), before.Height());
}

// ---- Accelerators --------------------------------------------------------------------------

struct AccelCase {
    // The key code, followed by the modifier flags that are held down with it.
    UINT vk;
    UINT mk;
    const char* expected;  // the log entry, or "" for nothing
};
class AcceleratorTest : public FrameTest, public ::testing::WithParamInterface<AccelCase> {};

TEST_P(AcceleratorTest, KeyReachesItsCommandHandler) {
    CFrameWnd* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    CView* view = frame->GetActiveView();
    ASSERT_NE(view, nullptr);
    // The key is sent to the view's window, so the view gets the focus first, as it would have
    // when a person types.
    view->SetFocus();
    platform::SimulateKeyPress(view->m_hWnd, GetParam().vk, GetParam().mk);
    Pump();
    if (*GetParam().expected) EXPECT_EQ(Log(), (std::vector<std::string> {GetParam().expected}));
    else EXPECT_TRUE(Log().empty());
}

// F5 appears with and without Shift to show that one key can lead to two commands with different
// handlers.
INSTANTIATE_TEST_SUITE_P(Keys, AcceleratorTest, ::testing::Values(
    AccelCase{VK_F5, 0, "view:0x8120"},
    AccelCase{'B', MK_CONTROL, "view:0x8101"},
    AccelCase{VK_F5, MK_SHIFT, "frame:0x8103"},
    AccelCase{'B', 0, ""},                // the modifiers must match
    AccelCase{VK_F6, 0, ""}));            // its menu item is disabled by the update handler

TEST_F(FrameTest, AcceleratorKeyDoesNotReachTheFocusWindow) {
    struct KeyView : RouteView {
        // Records the key without calling the base class, so the list holds exactly the keys that
        // got through to this window.
        void OnKeyDown(UINT nChar, UINT, UINT) override { keys.push_back(nChar); }
        std::vector<UINT> keys;
    };
    CFrameWnd* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    auto* sibling = new KeyView;  // views delete themselves
    // This view is a child of the frame but is not made the active one. Its own list of keys is
    // therefore separate from the log of commands.
    ASSERT_TRUE(sibling->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), frame, 0x123, nullptr));
    sibling->SetFocus();
    // F5 is an accelerator and is used up as a command, while F7 passes through to OnKeyDown. One
    // key of each kind shows that keys are not simply blocked.
    platform::SimulateKeyPress(sibling->m_hWnd, VK_F5);
    platform::SimulateKeyPress(sibling->m_hWnd, VK_F7);
    EXPECT_EQ(sibling->keys, std::vector<UINT> {VK_F7});
    EXPECT_EQ(CountOf("view:0x8120"), 1);
    // The view object goes with its window, so its members have to be checked before this.
    sibling->DestroyWindow();
}

// ---- Context menus -------------------------------------------------------------------------

TEST_F(FrameTest, ContextMenuFromTrackPopupMenuPostsItsCommand) {
    CFrameWnd* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kIdFrame + 1));
    HMENU seen = nullptr;
    // The hook stands in for the open popup and answers the id that a person would have chosen.
    platform::SetPopupMenuHook([&](HMENU h, UINT, POINT, HWND) -> UINT {
        seen = h;
        return kCmdContext;
    });
    // Without TPM_RETURNCMD the result tells success and not the id, and the command travels to
    // the frame as a message.
    EXPECT_TRUE(menu.GetSubMenu(0)->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 10, 10, frame));
    // The hook refers to a local variable, so it is removed before that variable goes away.
    platform::SetPopupMenuHook(nullptr);
    EXPECT_EQ(seen, menu.GetSubMenu(0)->m_hMenu);
    EXPECT_TRUE(Log().empty());  // posted, not sent
    Pump();
    EXPECT_EQ(Log(), (std::vector<std::string> {"view:0x8130"}));
}

TEST_F(FrameTest, ContextMenuWithReturnCmdAnswersTheIdOnly) {
    CFrameWnd* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kIdFrame + 1));
    // The real popup: the item is chosen with the keyboard while it is open.
    QTimer::singleShot(50, [] {
        // The timer fires while TrackPopupMenu is running its own loop, the one time at which the
        // popup can be found and answered.
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup) return;
        popup->setActiveAction(ActionWithId(popup, kCmdBoth));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(popup, &enter);
    });
    // TPM_RETURNCMD turns the result into the chosen id, and TPM_NONOTIFY keeps the owner from
    // being told.
    UINT id = (UINT)menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, 20, 20, frame);
    EXPECT_EQ(id, (UINT)kCmdBoth);
    // Pumping gives a wrongly posted command the chance to arrive, so the empty log below means
    // something.
    Pump();
    EXPECT_TRUE(Log().empty());
}

TEST_F(FrameTest, PopupMovedBetweenMenuBarsKeepsWorking) {
    CFrameWnd* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    CMenu* bar = frame->GetMenu();
    // The popup is followed by its handle, which has to stay valid while the popup belongs to no
    // bar.
    HMENU file = bar->GetSubMenu(0)->m_hMenu;
    CString text;
    bar->GetMenuString(0, text, MF_BYPOSITION);
    // RemoveMenu takes the popup off the bar without destroying it, where DeleteMenu would end it.
    ASSERT_TRUE(bar->RemoveMenu(0, MF_BYPOSITION));
    frame->DrawMenuBar();
    // A second window's own menu bar borrows the popup.
    RouteFrame* other = new RouteFrame;
    ASSERT_TRUE(other->Create(nullptr, "other", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    CMenu otherBar;
    ASSERT_TRUE(otherBar.CreateMenu());
    // With MF_POPUP the id argument carries the handle of the popup instead of a command id.
    ASSERT_TRUE(otherBar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(file), text));
    other->SetMenu(&otherBar);
    other->ShowWindow(SW_SHOW);
    Pump();
    QMenu* borrowed = OpenBarPopup(MenuBarOf(other->m_hWnd), 0);
    ASSERT_NE(borrowed, nullptr);
    EXPECT_NE(ActionWithId(borrowed, kCmdBoth), nullptr);
    borrowed->hide();
    // Given back before the borrower goes.
    ASSERT_TRUE(otherBar.RemoveMenu(0, MF_BYPOSITION));
    // A window destroys the menu it still holds, together with its popups. The popup is therefore
    // removed and the bar taken off before the window is destroyed.
    other->SetMenu(nullptr);
    other->DestroyWindow();
    ASSERT_TRUE(bar->InsertMenu(0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(file), text));
    frame->DrawMenuBar();
    EXPECT_TRUE(IsMenu(file));
    QMenu* back = OpenBarPopup(MenuBarOf(frame->m_hWnd), 0);
    ASSERT_NE(back, nullptr);
    // The item has to lead to the first frame's view again and keep no tie to the window that
    // borrowed it.
    ActionWithId(back, kCmdBoth)->trigger();
    back->hide();
    ASSERT_TRUE(PumpUntil([] { return !Log().empty(); }));
    EXPECT_EQ(Log(), (std::vector<std::string> {"view:0x8101"}));
}

}  // namespace
