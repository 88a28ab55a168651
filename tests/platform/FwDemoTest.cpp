// The framework's review program (tools/fwdemo) run offscreen: its frame, splitter with two
// views, tool bar, status bar, dialog bar and menu are made from their resources and work.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include "platform/core/EventLoop.h"
#include "platform/afx/FrameIds.h"
#include "platform/wm/Menu.h"
#include "platform/wm/SimInput.h"
#include "platform/wm/detail/WndImpl.h"
#include "tools/fwdemo/Demo.h"

using namespace fwdemo;

namespace {

// Runs the demo application without its message loop: each test pumps events itself, and calls
// OnIdle itself where the bars need their update. Every test gets a new application, frame and
// document, so a changed zoom or selection does not carry over.
class FwDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        // A failed assertion here skips the test body, but TearDown still runs. m_hFrame is then
        // still null, and IsWindow turns it away.
        ASSERT_TRUE(m_app.InitInstance());
        m_frame = static_cast<CDemoFrame*>(m_app.m_pMainWnd);
        ASSERT_NE(m_frame, nullptr);
        m_hFrame = m_frame->m_hWnd;
        platform::ProcessPendingEvents();
    }
    void TearDown() override {
        if (IsWindow(m_hFrame)) ::DestroyWindow(m_hFrame);
        platform::ProcessPendingEvents();
        platform::ClearQuit();
    }
    // These casts are unchecked. The first test below confirms the view classes with IsKindOf, and
    // the other tests build on that.
    CDemoDoc* Doc() const { return static_cast<CDemoDoc*>(m_frame->GetActiveDocument()); }
    CQuoteView* List() const { return static_cast<CQuoteView*>(m_frame->m_wndSplitter.GetPane(0, 0)); }
    CChartView* Chart() const { return static_cast<CChartView*>(m_frame->m_wndSplitter.GetPane(0, 1)); }
    // Opens a popup of the menu bar (its WM_INITMENUPOPUP runs) and answers its action for id.
    QAction* MenuAction(int position, UINT id) {
        // position counts the menu bar's entries from 0 and must name an existing one. The search
        // is breadth first: submenus join the end of the list while it is being walked. The menus
        // stay open afterwards, so callers use CloseMenus when they are done.
        QWidget* w = platform::detail::WidgetFromHandle(m_hFrame);
        QMenuBar* bar = w ? w->findChild<QMenuBar*>() : nullptr;
        if (!bar) return nullptr;
        QMenu* menu = bar->actions().value(position)->menu();
        if (!menu) return nullptr;
        menu->popup(QPoint(0, 0));
        platform::ProcessPendingEvents();
        std::vector<QMenu*> menus {menu};
        // An index is used because push_back below may move the vector's storage, which would
        // break an iterator.
        for (size_t i = 0; i < menus.size(); ++i) {
            for (QAction* a : menus[i]->actions()) {
                if (a->menu()) {  // a submenu fills itself when it opens
                    a->menu()->popup(QPoint(0, 0));
                    platform::ProcessPendingEvents();
                    menus.push_back(a->menu());
                }
                bool ok = false;
                // An action without a numeric id converts to 0 with ok false, so it cannot match
                // even when id is 0. The conversion stands on the left so that ok is set before it
                // is read.
                if (a->data().toUInt(&ok) == id && ok) return a;
            }
        }
        return nullptr;
    }
    void CloseMenus() {
        QWidget* w = platform::detail::WidgetFromHandle(m_hFrame);
        if (QMenuBar* bar = w ? w->findChild<QMenuBar*>() : nullptr)
            for (QMenu* m : bar->findChildren<QMenu*>()) m->hide();
    }

    CDemoApp m_app;
    CDemoFrame* m_frame { nullptr };
    HWND m_hFrame { nullptr };
};

TEST_F(FwDemoTest, TwoViewsFromTheirClassesShareTheDocument) {
    ASSERT_NE(List(), nullptr);
    ASSERT_NE(Chart(), nullptr);
    EXPECT_TRUE(List()->IsKindOf(RUNTIME_CLASS(CQuoteView)));
    EXPECT_TRUE(Chart()->IsKindOf(RUNTIME_CLASS(CChartView)));
    EXPECT_EQ(List()->GetDocument(), Doc());
    EXPECT_EQ(Chart()->GetDocument(), Doc());
    EXPECT_EQ(Chart()->m_nInitialUpdates, 1);
    EXPECT_EQ(m_frame->GetActiveView(), Chart());
    CString title;
    m_frame->GetWindowText(title);
    EXPECT_EQ(title, CString("浦发银行 - 框架演示"));
    // The chart is wider than its pane: it scrolls.
    CRect client;
    Chart()->GetClientRect(&client);
    EXPECT_GT(Chart()->GetTotalSize().cx, client.Width());
    EXPECT_TRUE(Chart()->GetStyle() & WS_HSCROLL);
}

TEST_F(FwDemoTest, BarsAreMadeFromTheirResources) {
    EXPECT_EQ(m_frame->m_wndToolBar.GetCount(), 11);
    EXPECT_EQ(m_frame->m_wndToolBar.CommandToIndex(kCmdGrid), 5);
    EXPECT_TRUE(m_frame->m_wndToolBar.IsWindowVisible());
    EXPECT_EQ(m_frame->m_wndStatusBar.GetCount(), 5);
    EXPECT_EQ(m_frame->m_wndStatusBar.GetPaneText(1), CString("上证指数 3052.14 +0.52%"));
    // The first update paints whatever is already due. Invalidate then marks the whole bar, and
    // the second update paints it at once, so the draw counter can be checked without pumping
    // events.
    m_frame->m_wndStatusBar.UpdateWindow();
    m_frame->m_wndStatusBar.Invalidate();
    m_frame->m_wndStatusBar.UpdateWindow();
    EXPECT_GT(m_frame->m_wndStatusBar.m_nDrawItemCalls, 0);  // the owner-drawn index pane
    // Status bar, tool bar and splitter do not overlap.
    CRect tool, status, split;
    m_frame->m_wndToolBar.GetWindowRect(&tool);
    m_frame->m_wndStatusBar.GetWindowRect(&status);
    m_frame->m_wndSplitter.GetWindowRect(&split);
    // A rectangle's bottom is the first row outside it, so equal values mean the two windows touch
    // without overlapping.
    EXPECT_LE(tool.bottom, split.top);
    EXPECT_LE(split.bottom, status.top);
    ASSERT_TRUE(m_frame->m_bDialogBar);
    CRect dialog;
    m_frame->m_wndDialogBar.GetWindowRect(&dialog);
    EXPECT_LE(tool.bottom, dialog.top);  // under the docked tool bar
    EXPECT_LE(dialog.bottom, split.top);
    EXPECT_NE(m_frame->m_wndDialogBar.GetDlgItem(kIdcQuery), nullptr);
}

TEST_F(FwDemoTest, MenuCommandsReachTheDocumentAndTheirMarksShow) {
    QAction* grid = MenuAction(1, kCmdGrid);
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isChecked());
    grid->trigger();
    CloseMenus();
    // The command may arrive after trigger returns, so the test waits for the document to change
    // instead of checking at once.
    ASSERT_TRUE(platform::PumpUntil([&] { return !Doc()->m_bGrid; }, 3000));
    // Check marks are brought up to date when a popup opens, so the menu is opened again and its
    // action looked up anew.
    grid = MenuAction(1, kCmdGrid);
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->isChecked());
    QAction* wide = MenuAction(1, kCmdZoom3);
    ASSERT_NE(wide, nullptr);
    EXPECT_FALSE(wide->isChecked());
    // Before the change the mark sits on the second zoom command, not on kCmdZoom3. Triggering
    // kCmdZoom3 must set the zoom to 3, which gives a candle step of 12.
    EXPECT_TRUE(MenuAction(1, kCmdZoom1 + 1)->isChecked());
    wide->trigger();
    CloseMenus();
    ASSERT_TRUE(platform::PumpUntil([&] { return Doc()->m_nZoom == 3; }, 3000));
    EXPECT_EQ(Chart()->CandleStep(), 12);
}

TEST_F(FwDemoTest, AcceleratorAndListClickSelectTheInstrument) {
    // The key goes to the chart, yet the selection changes in the document and the new name
    // appears in the frame's title, so this covers the whole way from accelerator to title.
    platform::SimulateKeyPress(Chart()->m_hWnd, VK_F5);
    ASSERT_TRUE(platform::PumpUntil([&] { return Doc()->m_nSelected == 1; }, 3000));
    CString title;
    m_frame->GetWindowText(title);
    EXPECT_EQ(title, CString("招商银行 - 框架演示"));
    // The point lies 5 pixels below the top of the row after three full rows, which is row index
    // 3. The result is checked without pumping, so the click has to take effect before
    // SimulateClick returns.
    platform::SimulateClick(List()->m_hWnd, CPoint(20, CQuoteView::kHeaderHeight + 3 * CQuoteView::kRowHeight + 5));
    EXPECT_EQ(Doc()->m_nSelected, 3);
}

TEST_F(FwDemoTest, ChartContextMenuDeliversItsCommand) {
    // The hook stands in for the user's choice: it answers kCmdGrid in place of showing a menu. It
    // is global, so it is removed right after the message, before it can answer for another menu.
    platform::SetPopupMenuHook([](HMENU, UINT, POINT, HWND) -> UINT { return kCmdGrid; });
    Chart()->SendMessage(WM_CONTEXTMENU, (WPARAM)Chart()->m_hWnd, MAKELPARAM(300, 300));
    platform::SetPopupMenuHook(nullptr);
    ASSERT_TRUE(platform::PumpUntil([&] { return !Doc()->m_bGrid; }, 3000));
}

TEST_F(FwDemoTest, PrintPreviewTakesTheFrameAndGivesItBack) {
    m_frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    ASSERT_TRUE(m_frame->IsInPreviewMode());
    EXPECT_FALSE(m_frame->m_wndToolBar.IsWindowVisible());
    EXPECT_FALSE(m_frame->m_wndStatusBar.IsWindowVisible());
    EXPECT_FALSE(m_frame->m_wndSplitter.IsWindowVisible());
    // During preview the preview window holds the first pane's id, which otherwise belongs to the
    // splitter. The check after Escape makes sure the splitter gets that id back; without it the
    // frame could not find its main pane when it lays out its client area.
    CWnd* preview = m_frame->GetDlgItem(AFX_IDW_PANE_FIRST);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->IsWindowVisible());
    preview->SendMessage(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_FALSE(m_frame->IsInPreviewMode());
    EXPECT_TRUE(m_frame->m_wndToolBar.IsWindowVisible());
    EXPECT_TRUE(m_frame->m_wndStatusBar.IsWindowVisible());
    EXPECT_TRUE(m_frame->m_wndSplitter.IsWindowVisible());
    EXPECT_EQ(m_frame->GetDlgItem(AFX_IDW_PANE_FIRST), &m_frame->m_wndSplitter);
    EXPECT_EQ(m_frame->GetActiveView(), Chart());
}

TEST_F(FwDemoTest, DialogBarButtonReachesTheFrame) {
    ASSERT_TRUE(m_frame->m_bDialogBar);
    CWnd* edit = m_frame->m_wndDialogBar.GetDlgItem(kIdcCode);
    CWnd* button = m_frame->m_wndDialogBar.GetDlgItem(kIdcQuery);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(button, nullptr);
    edit->SetWindowText("000858");
    // No message loop runs here, so the idle pass is called by hand. It is what runs the update
    // handlers that enable the button, and a click on a disabled button would do nothing.
    m_app.OnIdle(0);  // the idle update of the bars
    EXPECT_TRUE(button->IsWindowEnabled());
    CRect r;
    button->GetClientRect(&r);
    platform::SimulateClick(button->m_hWnd, r.CenterPoint());
    // The code typed above must lead to the instrument at index 4.
    ASSERT_TRUE(platform::PumpUntil([&] { return Doc()->m_nSelected == 4; }, 3000));
    edit->SetWindowText("");
    m_app.OnIdle(0);  // the idle update of the bars
    EXPECT_FALSE(button->IsWindowEnabled());  // the update handler disabled it
}

}  // namespace
