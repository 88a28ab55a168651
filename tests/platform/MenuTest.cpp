// Menus as data: items by position and by command, popups, states, texts, menus from the
// resource tables, and what Qt shows for them.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include "platform/core/EventLoop.h"
#include "platform/wm/Menu.h"
#include "platform/core/Resources.h"
#include "platform/wm/Wnd.h"

namespace {

// The table is flat: MenuPopup opens a level and its MenuEnd closes it, so the indentation is only
// for the reader. Popups and ends must stay paired, or the items after a missing end land in the
// wrong menu. At the top level this gives two popups; the first holds 101, a separator, the
// colours popup and 102.
const MenuTemplateItem kNested[] = {
    MenuPopup("系统(&S)"),
        MenuItem(101, "连接(&C)\tF5"),
        MenuSeparator(),
        MenuPopup("颜色"),
            MenuItem(111, "红", MF_CHECKED),
            MenuItem(112, "绿", MF_GRAYED),
        MenuEnd(),
        MenuItem(102, "退出(&X)"),
    MenuEnd(),
    MenuPopup("帮助"),
        MenuItem(201, "关于"),
    MenuEnd(),
};
// The item count comes from the array itself, so an entry can be added above without a second
// edit. 4711 is the id the tests hand to LoadMenu.
const MenuResource kMenus[] = {{4711, kNested, sizeof kNested / sizeof kNested[0]}};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        platform::RegisterMenuTable(kMenus, 1);
    }
    // The buffer starts zeroed, so a lookup that writes nothing yields an empty text and not stray
    // bytes. `flags` decides whether `item` is a position or a command id.
    static CString Text(HMENU h, UINT item, UINT flags) {
        char buf[64] = {};
        GetMenuString(h, item, buf, sizeof buf, flags);
        return CString(buf);
    }
};

TEST_F(MenuTest, ResourceMenuKeepsItsTreeTextsAndStates) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(4711));
    ASSERT_EQ(menu.GetMenuItemCount(), 2u);
    EXPECT_EQ(menu.GetMenuItemID(0), (UINT)-1);  // a popup
    CMenu* sys = menu.GetSubMenu(0);
    ASSERT_NE(sys, nullptr);
    // The colours popup counts as one item here, whatever it holds: 101, separator, popup, 102.
    ASSERT_EQ(sys->GetMenuItemCount(), 4u);
    EXPECT_EQ(sys->GetMenuItemID(0), 101u);
    EXPECT_EQ(sys->GetMenuItemID(1), 0u);  // separator
    EXPECT_EQ(sys->GetMenuItemID(3), 102u);
    // The text comes back raw, with the & of the mnemonic and the tab before the accelerator.
    EXPECT_TRUE(Text(sys->m_hMenu, 101, MF_BYCOMMAND) == "连接(&C)\tF5");
    EXPECT_TRUE(Text(menu.m_hMenu, 0, MF_BYPOSITION) == "系统(&S)");
    // Commands are found through the popups.
    EXPECT_EQ(menu.GetMenuState(111, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    // The mask picks one state bit. An unknown command answers (UINT)-1, which has every bit set
    // and would pass this test too, so that answer is checked by itself below.
    EXPECT_EQ(menu.GetMenuState(112, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    // The count sits above the low eight bits, which hold the state flags; 2 stands for items 111
    // and 112.
    EXPECT_EQ(sys->GetMenuState(2, MF_BYPOSITION) >> 8, 2u);  // a popup's item count
    EXPECT_EQ(menu.GetMenuState(999, MF_BYCOMMAND), (UINT)-1);
}

TEST_F(MenuTest, ItemsAreInsertedRemovedAndChanged) {
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 1, "一");
    menu.AppendMenu(MF_STRING, 3, "三");
    menu.InsertMenu(3, MF_BYCOMMAND | MF_STRING, 2, "二");  // before the item with id 3
    menu.InsertMenu(0, MF_BYPOSITION | MF_SEPARATOR);
    // The order is now separator, 1, 2, 3: command 2 went in before 3, then the separator pushed
    // all three down by one.
    ASSERT_EQ(menu.GetMenuItemCount(), 4u);
    EXPECT_EQ(menu.GetMenuItemID(0), 0u);
    EXPECT_EQ(menu.GetMenuItemID(2), 2u);
    EXPECT_FALSE(menu.InsertMenu(77, MF_BYCOMMAND, 5, "x"));  // no such command
    // Modifying replaces the id along with the text. The item keeps position 2, but from here on
    // it is found by command 20 and no longer by 2.
    EXPECT_TRUE(menu.ModifyMenu(2, MF_BYCOMMAND | MF_STRING, 20, "二十"));
    EXPECT_EQ(menu.GetMenuItemID(2), 20u);
    EXPECT_TRUE(Text(menu.m_hMenu, 20, MF_BYCOMMAND) == "二十");
    EXPECT_TRUE(menu.RemoveMenu(0, MF_BYPOSITION));
    EXPECT_TRUE(menu.DeleteMenu(20, MF_BYCOMMAND));
    // Without the separator and command 20, items 1 and 3 remain, so 3 is now at position 1.
    ASSERT_EQ(menu.GetMenuItemCount(), 2u);
    EXPECT_EQ(menu.GetMenuItemID(1), 3u);
}

TEST_F(MenuTest, CheckAndEnableAnswerThePreviousState) {
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 1, "a");
    // Each call returns the state from before it, so the next line's answer also proves that this
    // change took effect.
    EXPECT_EQ(menu.CheckMenuItem(1, MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(menu.CheckMenuItem(1, MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(menu.EnableMenuItem(1, MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(menu.EnableMenuItem(1, MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(menu.CheckMenuItem(9, MF_CHECKED), (UINT)-1);
    menu.AppendMenu(MF_STRING, 2, "b");
    menu.AppendMenu(MF_STRING, 3, "c");
    // The arguments are the first and last id of the group, then the one to check.
    EXPECT_TRUE(menu.CheckMenuRadioItem(1, 3, 2, MF_BYCOMMAND));
    EXPECT_EQ(menu.GetMenuState(2, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(menu.GetMenuState(1, MF_BYCOMMAND) & MF_CHECKED, 0u);
}

TEST_F(MenuTest, RemovedPopupStaysDeletedPopupGoes) {
    CMenu bar;
    ASSERT_TRUE(bar.LoadMenu(4711));
    // The handles are fetched while the tree is whole; once a popup is out of the bar, the bar no
    // longer leads to it.
    HMENU help = bar.GetSubMenu(1)->m_hMenu;
    HMENU sys = bar.GetSubMenu(0)->m_hMenu;
    HMENU colours = GetSubMenu(sys, 2);
    // Removing only detaches the popup, so its handle stays valid and the test must destroy it
    // itself further down. Position 1 goes first, which leaves the other popup at 0.
    ASSERT_TRUE(bar.RemoveMenu(1, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(help));
    ASSERT_TRUE(bar.DeleteMenu(0, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(sys));
    EXPECT_FALSE(IsMenu(colours));  // with its own popups
    EXPECT_TRUE(DestroyMenu(help));
    EXPECT_FALSE(DestroyMenu(help));  // a stale handle is answered, never reused
}

TEST_F(MenuTest, ObjectsForHandles) {
    HMENU h = CreatePopupMenu();
    CMenu* temp = CMenu::FromHandle(h);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp, CMenu::FromHandle(h));
    // No CMenu has been attached yet; the object FromHandle made is a temporary one and does not
    // count as permanent.
    EXPECT_EQ(CMenu::FromHandlePermanent(h), nullptr);
    {
        CMenu owner;
        // Attaching makes `owner` the handle's permanent object, and FromHandle answers it from
        // then on in place of the temporary one.
        ASSERT_TRUE(owner.Attach(h));
        EXPECT_EQ(CMenu::FromHandle(h), &owner);
    }
    EXPECT_FALSE(IsMenu(h));  // the owning object destroyed it
    EXPECT_EQ(CMenu::FromHandle(h), nullptr);
}

TEST_F(MenuTest, PopupShowsGbkTextsStatesAndAcceleratorText) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(4711));
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
    QMenu* shown = nullptr;
    std::vector<QString> texts;
    std::vector<bool> enabled, checked;
    // With no hook set, TrackPopupMenu opens a real QMenu for the timer to read.
    platform::SetPopupMenuHook(nullptr);
    // The real popup, read while it is open.
    QTimer* timer = new QTimer;
    timer->setSingleShot(true);
    // TrackPopupMenu blocks in its own loop and this runs inside it, so the locals captured by
    // reference are still alive.
    QObject::connect(timer, &QTimer::timeout, [&] {
        shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!shown) return;
        for (QAction* a : shown->actions()) {
            if (a->isSeparator()) continue;
            texts.push_back(a->text());
            enabled.push_back(a->isEnabled());
            checked.push_back(a->isChecked());
            if (QMenu* sub = a->menu()) {
                // The submenu is opened and its events are run before its actions are read, so
                // they are seen as the user would see them.
                sub->popup(QPoint(0, 0));
                platform::ProcessPendingEvents();
                for (QAction* s : sub->actions()) {
                    texts.push_back(s->text());
                    enabled.push_back(s->isEnabled());
                    checked.push_back(s->isChecked());
                }
                sub->hide();
            }
        }
        // Hiding the popup is what lets the blocked TrackPopupMenu call return.
        shown->hide();
    });
    timer->start(50);
    EXPECT_EQ(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner), FALSE);  // closed: nothing chosen
    delete timer;
    // The separator is skipped and the submenu's texts follow their parent at once: 连接, 颜色, 红, 绿,
    // 退出. The indexes below rest on this order.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], QString::fromUtf8(u8"连接(&C)\tF5"));
    EXPECT_EQ(texts[1], QString::fromUtf8(u8"颜色"));
    EXPECT_EQ(texts[2], QString::fromUtf8(u8"红"));
    EXPECT_TRUE(checked[2]);
    EXPECT_FALSE(enabled[3]);  // 绿 is grayed
    EXPECT_EQ(texts[4], QString::fromUtf8(u8"退出(&X)"));
    owner.DestroyWindow();
}

}  // namespace
