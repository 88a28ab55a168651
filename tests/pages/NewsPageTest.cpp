// The news page and the two dialogs that borrow the news popup: rows of the category newest
// first, rows from title replies, evicted titles leaving, Enter without a row; the category of
// interest and the supplement period.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "market/NewsTitles.h"
#include "market/SysControl.h"
#include "pages/NewsDialogs.h"
#include "pages/NewsPageView.h"
#include "platform/afx/FrameIds.h"
#include "platform/core/EventLoop.h"
#include "resources/Resources.h"
#include "shell/MainFrame.h"
#include "tests/market/NewsItems.h"
#include "tests/pages/MessageLog.h"

namespace {

// Runs the news page on a title store owned by the test, in place of the one the frame fills.
// SetUp points the global title pointer at m_store and defines the categories; Open creates the
// page for one category, Keys reads the grid's serials from top to bottom, and Deliver passes in a
// title reply. The page reads the store through globals, so titles and categories must be in place
// before Open. Message boxes end up in m_log, where tests read their texts.
class NewsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        g_NewsTitleKey = kTestTitleKey;
        g_NewsTextKey = kTestTextKey;
        g_SysControl.AddColor(131, RGB(200, 200, 200));
        // The store gets its full number of slots at once, because g_NewsTitles points into the
        // vector and growing it later would leave that pointer dangling. The unused slots take the
        // titles a test adds.
        m_store.assign(NEWS_STORE_SLOTS, NewsTitleRecord {});
        g_NewsTitles = m_store.data();
        // The page's category counts from one and 0 means all titles: category 1 holds types 1 and
        // 2, category 2 holds type 10, and category 3 has no types.
        g_NewsCategoryTypes = {{1, 2}, {10}, {}};
        // Serials 100 to 109; even ones of type 1, odd ones of type 10.
        for (uint32_t s = 100; s < 110; ++s) {
            NewsTitleRecord& r = m_store[s - 100];
            r.serial = s;
            r.type = s % 2 ? 10 : 1;
            r.time = 1717200000u + s * 60;
            std::snprintf(r.title, sizeof r.title, "title %u", s);
        }
        g_NewsTitleCount = 10;
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "pages", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0));
    }
    void TearDown() override {
        // Asks the saved handle and not the view, whose window may already be gone by now.
        if (m_pView && ::IsWindow(m_hView)) ::DestroyWindow(m_hView);
        m_parent.DestroyWindow();
        platform::ProcessPendingEvents();
        // The pointer leads into m_store, which dies with the fixture, so it must not stay behind
        // in the global.
        g_NewsTitles = nullptr;
        g_NewsTitleCount = 0;
        g_NewsCategoryTypes.clear();
        g_SysControl.Clear();
    }
    CNewsPageView* Open(WORD category) {
        m_pView = new CNewsPageView;
        m_pView->m_Page.pageId = CNewsPageView::PAGE_ID;
        m_pView->m_Page.subId = category;
        EXPECT_TRUE(m_pView->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), &m_parent, AFX_IDW_PANE_FIRST, nullptr));
        m_hView = m_pView->m_hWnd;
        m_pView->OnInitialUpdate();
        return m_pView;
    }
    std::vector<UINT> Keys() const {
        std::vector<UINT> keys;
        for (int r = 0; r < m_pView->m_NewsGrid.m_nRows; ++r) keys.push_back(m_pView->m_NewsGrid.GetRowKey(r));
        return keys;
    }
    // done equals total, so the page sees the whole reply as having arrived in one piece. The
    // record is local, which is enough because SendMessage returns after the page has handled it.
    void Deliver(const std::vector<BYTE>& reply) {
        VMNotifyData record {};
        record.size = (int32_t)sizeof record;
        record.kind = VMN_DATA;
        record.event = VMN_DATA_COMPLETE;
        record.total = (int32_t)reply.size();
        record.done = record.total;
        record.data = reply.data();
        m_pView->SendMessage(g_WmLinkNotify, 0, reinterpret_cast<LPARAM>(&record));
    }

    std::vector<NewsTitleRecord> m_store;
    CWnd m_parent;
    CNewsPageView* m_pView { nullptr };
    HWND m_hView { nullptr };
    MessageLog m_log;
};

TEST_F(NewsPageTest, ListsTheCategoryNewestFirst) {
    Open(1);
    EXPECT_EQ(Keys(), (std::vector<UINT>{108, 106, 104, 102, 100}));
    EXPECT_EQ(m_pView->m_NewsGrid.m_nMode, GRID_MODE_NEWS);
    EXPECT_EQ(m_pView->m_nMenuKind, 5);
    EXPECT_EQ(m_pView->m_NewsGrid.GetDlgCtrlID(), 5001);
}

struct FillCase { WORD category; int limit; std::vector<UINT> keys; };
class NewsFillTest : public NewsPageTest, public ::testing::WithParamInterface<FillCase> {};

// Opening the page already fills the grid, so the rows are removed first; the count returned then
// belongs to this one call. A limit of 3 keeps the newest three, not the first three of the store.
TEST_P(NewsFillTest, RowsOfTheCategoryUpToTheLimit) {
    Open(GetParam().category);
    m_pView->m_NewsGrid.SetRowCount(0);
    EXPECT_EQ(m_pView->FillNewsRows(GetParam().limit), (int)GetParam().keys.size());
    EXPECT_EQ(Keys(), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(Categories, NewsFillTest, ::testing::Values(
    FillCase{0, 2000, {109, 108, 107, 106, 105, 104, 103, 102, 101, 100}},
    FillCase{0, 3, {109, 108, 107}},
    FillCase{2, 2000, {109, 107, 105, 103, 101}},
    FillCase{3, 2000, {}},     // an empty type list
    FillCase{4, 2000, {}}));   // beyond the categories

TEST_F(NewsPageTest, TitleRepliesAddTheirRowsInPlace) {
    Open(1);
    const uint32_t base = 1717200000u;
    // The frame merged them already; the page places rows by serial.
    for (uint32_t s : {103u, 112u}) {
        NewsTitleRecord& r = m_store[(size_t)g_NewsTitleCount++];
        r.serial = s;
        r.type = 2;
        r.time = base;
    }
    // Brings the store back into rising serial order after the two were appended. Only the filled
    // part is sorted; the free slots have serial 0 and would otherwise move to the front.
    std::sort(m_store.begin(), m_store.begin() + g_NewsTitleCount,
              [](const NewsTitleRecord& a, const NewsTitleRecord& b) { return a.serial < b.serial; });
    // 112 goes on top and 103 between 104 and 102. 111 has type 10, which is category 2, so it
    // gets no row here.
    Deliver(NewsTitleReply(0x0A01, {NewsItem(103, 2, "x"), NewsItem(111, 10, "y"), NewsItem(112, 2, "z")}));
    EXPECT_EQ(Keys(), (std::vector<UINT>{112, 108, 106, 104, 103, 102, 100}));
    // A reply whose count claims more than it holds adds nothing.
    std::vector<BYTE> bad = NewsTitleReply(0x0A02, {NewsItem(113, 1, "w")});
    // The count at offset 10 now says two while the reply holds one title. The whole reply is
    // dropped, including the title that is there, so the rows stay at seven.
    PatchAt<uint32_t>(bad, 10, 2);
    Deliver(bad);
    EXPECT_EQ(Keys().size(), 7u);
}

TEST_F(NewsPageTest, EvictedTitlesLeaveThePage) {
    Open(0);
    // The first three records of the store are the oldest, 100 to 102, and their rows sit at the
    // bottom of the grid.
    m_pView->OnNewsTitlesDropped(g_NewsTitles, 3);
    EXPECT_EQ(Keys(), (std::vector<UINT>{109, 108, 107, 106, 105, 104, 103}));
}

TEST_F(NewsPageTest, EnterWithoutARowSaysSo) {
    Open(0);
    m_pView->SendMessage(WM_GRID_ACTIVATE, 0, 0);
    EXPECT_EQ(m_log.texts, std::vector<std::string>{"Error: LB_ERR!"});
}

TEST_F(NewsPageTest, StepsWithoutASelectionDoNothing) {
    Open(0);
    // Without a selected row there is nothing to step from, and the step must not select one by
    // itself.
    m_pView->SendMessage(WM_NEWS_STEP, 0, 33000);
    EXPECT_EQ(m_pView->m_NewsGrid.GetSelectedRow(), -1);
}

// ---- The dialogs ---------------------------------------------------------------------------

class NewsDialogTest : public ::testing::Test {
protected:
    // Builds a stand-alone popup like the frame's. Command 34000 is the first category, so a
    // command less 33999 gives the category number: 34002 is category 3. The two entries outside
    // that range are not categories.
    void SetUp() override {
        platform::EnsureApplication();
        RegisterResources();
        g_NewsCategoryTypes = {{1}, {2}, {3}};
        g_NewsCareType = 0;
        m_popup.CreatePopupMenu();
        m_popup.AppendMenu(MF_STRING, 33999, "全部财经信息");
        m_popup.AppendMenu(MF_STRING, 34000, "期货要闻");
        m_popup.AppendMenu(MF_STRING, 34001, "交易所公告");
        m_popup.AppendMenu(MF_STRING, 34002, "研究报告");
        m_popup.AppendMenu(MF_STRING, 33003, "财经信息标题补充");
    }
    void TearDown() override {
        // The hook refers to locals of Run, so it must not stay installed for a later dialog.
        platform::SetModalDialogHook(nullptr);
        g_NewsCategoryTypes.clear();
        platform::ProcessPendingEvents();
    }
    // Runs the dialog modally, with the steps done on it while it is up.
    template <class Dialog>
    INT_PTR Run(Dialog& dlg, std::function<void(Dialog&)> steps) {
        // DoModal calls the hook while the dialog is up. The menu state is read before the steps
        // run, because a step may close the dialog and hand the popup back. The steps have to end
        // the dialog, or DoModal would not return.
        platform::SetModalDialogHook([&](CWnd* pDialog) {
            auto& d = *static_cast<Dialog*>(pDialog);
            m_borrowed = d.GetMenu() && d.GetMenu()->GetSubMenu(0) && d.GetMenu()->GetSubMenu(0)->GetSafeHmenu() == m_popup.GetSafeHmenu();
            m_grayedAll = m_popup.GetMenuState(33999, MF_BYCOMMAND) & MF_GRAYED;
            steps(d);
        });
        return dlg.DoModal();
    }
    CString Name(CWnd& dlg) {
        CString s;
        dlg.GetDlgItemText(1185, s);
        return s;
    }

    CMenu m_popup;
    bool m_borrowed { false };
    UINT m_grayedAll { 0 };
    MessageLog m_log;
};

// The last of three categories must be accepted as well, so the upper bound includes it. The
// choice is stored counting from one: command 34002 gives 3.
TEST_F(NewsDialogTest, TheLastCategoryCanBeTheOneOfInterest) {
    CNewsCategoryDialog dlg(m_popup.GetSafeHmenu(), nullptr);
    CString name;
    Run<CNewsCategoryDialog>(dlg, [&](CNewsCategoryDialog& d) {
        d.SendMessage(WM_COMMAND, 34002, 0);
        name = Name(d);
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(m_borrowed);
    EXPECT_TRUE(m_grayedAll);
    EXPECT_EQ(name.str(), "研究报告");
    EXPECT_EQ(g_NewsCareType, 3);
    // The popup is the frame's again, whole and enabled.
    EXPECT_EQ(m_popup.GetMenuItemCount(), 5);
    EXPECT_EQ(m_popup.GetMenuState(33999, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

// Picking another category only changes the dialog. Cancel leaves the global at 2 and still has to
// return the popup with its five items.
TEST_F(NewsDialogTest, TheCurrentCategoryIsShownAndCancelKeepsIt) {
    g_NewsCareType = 2;
    CNewsCategoryDialog dlg(m_popup.GetSafeHmenu(), nullptr);
    CString name;
    Run<CNewsCategoryDialog>(dlg, [&](CNewsCategoryDialog& d) {
        name = Name(d);
        d.SendMessage(WM_COMMAND, 34000, 0);
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(name.str(), "交易所公告");
    EXPECT_EQ(g_NewsCareType, 2);
    EXPECT_EQ(m_popup.GetMenuItemCount(), 5);
}

// The first OK fails for want of a category, the second because 24 is not an hour of the day, and
// the third goes through with 9 and 17. Each refusal leaves one message and the dialog open for
// the next step.
TEST_F(NewsDialogTest, SupplementNeedsACategoryAndHoursOfADay) {
    CNewsSupplementDialog dlg(m_popup.GetSafeHmenu(), nullptr);
    const INT_PTR result = Run<CNewsSupplementDialog>(dlg, [&](CNewsSupplementDialog& d) {
        d.SendMessage(WM_COMMAND, IDOK, 0);
        d.SendMessage(WM_COMMAND, 34002, 0);
        d.SetDlgItemText(1164, "24");
        d.SendMessage(WM_COMMAND, IDOK, 0);
        d.SetDlgItemText(1162, "9");
        d.SetDlgItemText(1164, "17");
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(result, IDOK);
    // Both refusals kept the dialog open: the last OK is the one that ended it.
    ASSERT_EQ(m_log.texts.size(), 2u);
    EXPECT_EQ(m_log.texts[0], "您未先选择待补充的财经信息分类!");
    EXPECT_EQ(dlg.m_nCategory, 3);
    // Both dates start at yesterday.
    const CTime yesterday(CTime::GetCurrentTime().GetTime() - 86400);
    // HourNumber has the hour in its last two digits. Dividing by 100 leaves the day, and day *
    // 100 + 9 is nine o'clock on it.
    const int32_t day = HourNumber(yesterday) / 100;
    EXPECT_EQ(dlg.m_nStart, day * 100 + 9);
    EXPECT_EQ(dlg.m_nEnd, day * 100 + 17);
    EXPECT_EQ(m_popup.GetMenuItemCount(), 5);
}

}  // namespace
