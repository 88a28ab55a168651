// A dialog template's menu becomes the dialog's menu bar; its commands reach the dialog (Part
// 2.162's tab dialog, template 247 with menu 249).
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DialogTemplate.h"
#include "platform/core/EventLoop.h"
#include "platform/wm/Menu.h"
#include "platform/core/Resources.h"
#include "platform/wm/detail/WndImpl.h"

namespace {

constexpr UINT kDlgId = 961, kMenuId = 962, kCmd = 0x8391;

const MenuTemplateItem kMenu[] = {
    MenuPopup("编辑(&E)"),
        MenuItem(kCmd, "插入(&I)"),
    MenuEnd(),
};
const MenuResource kMenus[] = {{kMenuId, kMenu, std::size(kMenu)}};
const DialogItemTemplate kItems[] = {
    {IDOK, "BUTTON", "确定", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 10, 10, 50, 14},
};
const DialogTemplate kDialogs[] = {
    {kDlgId, "菜单对话框", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 0, 160, 60, 9, "宋体", kItems,
     std::size(kItems), kMenuId},
};

class MenuDialog : public CDialog {
public:
    afx_msg void OnInsert() { ++inserts; }
    int inserts { 0 };
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MenuDialog, CDialog)
    ON_COMMAND(kCmd, &MenuDialog::OnInsert)
END_MESSAGE_MAP()

TEST(DialogMenuTest, TemplateMenuIsTheDialogsMenuBar) {
    platform::EnsureApplication();
    platform::RegisterMenuTable(kMenus, std::size(kMenus));
    platform::RegisterDialogTemplates(kDialogs, std::size(kDialogs));
    MenuDialog dlg;
    ASSERT_TRUE(dlg.Create(kDlgId, nullptr));
    dlg.ShowWindow(SW_SHOW);
    platform::ProcessPendingEvents();
    ASSERT_NE(dlg.GetMenu(), nullptr);
    EXPECT_EQ(dlg.GetMenu()->GetSubMenu(0)->GetMenuItemID(0), kCmd);
    // The client area stays the template's size under the menu bar.
    CRect client, button;
    dlg.GetClientRect(&client);
    CRect dlu(0, 0, 160, 60);
    dlg.MapDialogRect(&dlu);
    EXPECT_EQ(client.Size(), dlu.Size());
    QWidget* w = platform::detail::WidgetFromHandle(dlg.m_hWnd);
    QMenuBar* bar = w ? w->findChild<QMenuBar*>() : nullptr;
    ASSERT_NE(bar, nullptr);
    QMenu* popup = bar->actions().value(0)->menu();
    ASSERT_NE(popup, nullptr);
    popup->popup(QPoint(0, 0));
    platform::ProcessPendingEvents();
    QAction* insert = nullptr;
    for (QAction* a : popup->actions())
        if (a->data().toUInt() == kCmd) insert = a;
    ASSERT_NE(insert, nullptr);
    insert->trigger();
    popup->hide();
    ASSERT_TRUE(platform::PumpUntil([&] { return dlg.inserts == 1; }, 3000));
    dlg.DestroyWindow();
    platform::ProcessPendingEvents();
}

}  // namespace
