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
constexpr UINT kLendDlgId = 963, kEmptyMenuId = 964, kLentCmd = 0x8392;

const MenuTemplateItem kMenu[] = {
    MenuPopup("编辑(&E)"),
        MenuItem(kCmd, "插入(&I)"),
    MenuEnd(),
};
const MenuResource kMenus[] = {{kMenuId, kMenu, std::size(kMenu)}, {kEmptyMenuId, nullptr, 0}};
const DialogItemTemplate kItems[] = {
    {IDOK, "BUTTON", "确定", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 10, 10, 50, 14},
};
const DialogTemplate kDialogs[] = {
    {kDlgId, "菜单对话框", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 0, 160, 60, 9, "宋体", kItems,
     std::size(kItems), kMenuId},
    {kLendDlgId, "借菜单", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 0, 160, 60, 9, "宋体", kItems,
     std::size(kItems), kEmptyMenuId},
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

// A dialog whose template menu is empty and which shows a popup of the main window's menu bar
// in its own while it runs, as the news and hot-key dialogs do.
class LendingDialog : public CDialog {
public:
    LendingDialog(HMENU hLent, CWnd* pParent) : CDialog(kLendDlgId, pParent), m_hLent(hLent) {}
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        GetMenu()->InsertMenu(0, MF_BYPOSITION | MF_POPUP, (UINT_PTR)m_hLent, "财经信息");
        DrawMenuBar();
        return TRUE;
    }
    void GiveBack() {
        CMenu* pMenu = GetMenu();
        for (int i = pMenu->GetMenuItemCount() - 1; i >= 0; --i)
            if (pMenu->GetSubMenu(i) && pMenu->GetSubMenu(i)->GetSafeHmenu() == m_hLent) pMenu->RemoveMenu(i, MF_BYPOSITION);
    }
    HMENU m_hLent;
};

// GBK texts of the program as the bars show them.
QStringList Texts(std::initializer_list<const char*> gbk) {
    QStringList out;
    for (const char* t : gbk) out << platform::detail::ToQString(t);
    return out;
}

QStringList BarTitles(HWND h) {
    QStringList titles;
    QWidget* w = platform::detail::WidgetFromHandle(h);
    QMenuBar* bar = w ? w->findChild<QMenuBar*>() : nullptr;
    if (bar)
        for (QAction* a : bar->actions()) titles << a->text();
    return titles;
}

TEST(DialogMenuTest, APopupStandsInTheMainBarAndADialogsBarAtOnce) {
    platform::EnsureApplication();
    platform::RegisterMenuTable(kMenus, std::size(kMenus));
    platform::RegisterDialogTemplates(kDialogs, std::size(kDialogs));
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "主窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 650, 450), nullptr, 0));
    CMenu bar, news;
    ASSERT_TRUE(bar.CreateMenu());
    ASSERT_TRUE(news.CreatePopupMenu());
    news.AppendMenu(MF_STRING, kLentCmd, "全部财经信息");
    bar.AppendMenu(MF_POPUP, (UINT_PTR)news.GetSafeHmenu(), "财经信息");
    bar.AppendMenu(MF_POPUP, (UINT_PTR)::CreatePopupMenu(), "帮助");
    ASSERT_TRUE(main.SetMenu(&bar));
    const HMENU hBar = bar.Detach(), hNews = news.Detach();  // the window owns them now
    platform::ProcessPendingEvents();

    LendingDialog dlg(hNews, &main);
    ASSERT_TRUE(dlg.Create(kLendDlgId, &main));
    dlg.ShowWindow(SW_SHOW);
    platform::ProcessPendingEvents();
    // Both bars show the popup; the main window keeps every one of its own.
    EXPECT_EQ(BarTitles(dlg.m_hWnd), Texts({"财经信息"}));
    EXPECT_EQ(BarTitles(main.m_hWnd), Texts({"财经信息", "帮助"}));
    EXPECT_EQ(::GetSubMenu(hBar, 0), hNews);
    // An empty template menu still took its row: the popup coming in later takes nothing from
    // the client area the template gives.
    CRect client, dlu(0, 0, 160, 60);
    dlg.GetClientRect(&client);
    dlg.MapDialogRect(&dlu);
    EXPECT_EQ(client.Size(), dlu.Size());

    // Given back before the dialog's menu goes, the popup lives on in the main window's bar.
    dlg.GiveBack();
    dlg.DestroyWindow();
    platform::ProcessPendingEvents();
    ASSERT_TRUE(::IsMenu(hNews));
    EXPECT_EQ(::GetMenuItemID(hNews, 0), kLentCmd);
    EXPECT_EQ(BarTitles(main.m_hWnd), Texts({"财经信息", "帮助"}));
    main.DestroyWindow();
    platform::ProcessPendingEvents();
}

}  // namespace
