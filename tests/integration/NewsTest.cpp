// The news through the station simulator: the catch-up after the login fills the title store,
// a title's text comes back deciphered into the information viewer, the news page lists the
// titles and opens one, the categories come from "Newsfl.cfg", the supplement asks for older
// titles, and the store outlives the run.
#include <filesystem>
#include <fstream>

#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "market/NewsTitles.h"
#include "pages/InfoViewDlg.h"
#include "pages/NewsDialogs.h"
#include "pages/NewsPageView.h"
#include "platform/afx/Document.h"
#include "platform/wm/ControlDefs.h"
#include "platform/wm/Menu.h"
#include "tests/integration/LinkClientFixture.h"
#include "tools/station/StationNews.h"

namespace {

class NewsClientTest : public LinkClientTest {
protected:
    // Logged in, the catch-up answered.
    CMainFrame* StartWithNews() {
        CMainFrame* pFrame = StartClient();
        if (!pFrame) return nullptr;
        EXPECT_TRUE(Pump([&] { return g_NewsTitleCount > 0; })) << "no titles";
        // The start screen replaces the active page once the futures tables are in: a page the
        // test opens must come after it.
        EXPECT_TRUE(WaitForLoginQuotes()) << "no start";
        return pFrame;
    }
    // A plain title whose text needs more than one chunk, and its slot.
    int LongTitle() {
        for (int i = g_NewsTitleCount - 1; i >= 0; --i) {
            StationNewsTitle t;
            if (m_station[0]->News().Title(g_NewsTitles[i].serial, t) && t.text.size() > 300 && !(t.flags & 0x18)) return i;
        }
        return -1;
    }
    std::string ViewerText() { return g_pInfoView ? g_pInfoView->m_Browser.GetDocumentText().str() : std::string(); }
    // The news page of a category, opened from the news menu.
    CNewsPageView* OpenNewsPage(WORD category) {
        m_pFrame->SendMessage(WM_COMMAND, 33999 + category, 0);
        return DYNAMIC_DOWNCAST(CNewsPageView, m_pFrame->GetActiveView());
    }
    int StationFrames(WORD wType) {
        int n = 0;
        for (const auto& f : m_station[0]->Frames()) n += TypeOf(f) == wType;
        return n;
    }
};

TEST_F(NewsClientTest, TheCatchUpFillsTheStoreWithDecipheredTitles) {
    ASSERT_NE(StartWithNews(), nullptr);
    const auto frames = m_station[0]->Frames();
    std::vector<BYTE> catchUp;
    for (const auto& f : frames)
        if (TypeOf(f) == 0x6A10) catchUp = f;
    ASSERT_EQ(catchUp.size(), 26u);
    EXPECT_EQ(catchUp[10], 2);  // count 2, the newest serial known (none) and the first pushed (none)
    EXPECT_EQ(std::vector<BYTE>(catchUp.begin() + 12, catchUp.end()), std::vector<BYTE>(14, 0));

    const auto archive = m_station[0]->News().Archive(m_tStart - 2 * 86400, m_tStart);
    ASSERT_EQ(g_NewsTitleCount, (int)archive.size());
    for (int i = 0; i < g_NewsTitleCount; ++i) {
        EXPECT_EQ(g_NewsTitles[i].serial, archive[(size_t)i].serial);
        EXPECT_EQ(std::string(g_NewsTitles[i].title), archive[(size_t)i].title);
        EXPECT_EQ(g_NewsTitles[i].serverId, 1);
    }
    EXPECT_EQ(g_FirstPushedNewsSerial, archive.front().serial);
    EXPECT_EQ(g_LastPushedNewsSerial, archive.back().serial);
    EXPECT_EQ(m_pFrame->m_nLatestNewsSerial, archive.back().serial);
    EXPECT_EQ(m_pFrame->m_nNewsFlash, 100);
    EXPECT_EQ(m_pFrame->m_wndTabBar.m_strTickerText.str(), archive.back().title);

    // A closed link folds the pushed titles into the newest serial known.
    m_pFrame->m_nReconnect = 1;
    VMDisconnect(m_pFrame->m_hLink);
    ASSERT_TRUE(Pump([&] { return m_pFrame->m_hLink == nullptr; }));
    EXPECT_EQ(g_NewsNum, archive.back().serial);
    EXPECT_EQ(g_FirstPushedNewsSerial, 0u);
    EXPECT_EQ(g_LastPushedNewsSerial, 0u);
}

TEST_F(NewsClientTest, ATitlesTextIsShownInTheViewer) {
    ASSERT_NE(StartWithNews(), nullptr);
    ASSERT_NE(g_pInfoView, nullptr);
    ASSERT_TRUE(Pump([&] { return g_pInfoView->m_bDocument == TRUE; }));
    const int slot = LongTitle();
    ASSERT_GE(slot, 0);
    const NewsTitleRecord title = g_NewsTitles[slot];
    StationNewsTitle expected;
    ASSERT_TRUE(m_station[0]->News().Title(title.serial, expected));

    m_pFrame->RequestNewsText(title.serial, nullptr);
    ASSERT_TRUE(Pump([&] { return g_pInfoView->IsWindowVisible() != FALSE; }));
    EXPECT_EQ(StationFrames(0x0A04), 1);  // a title of this connection: by its locators
    CString caption;
    g_pInfoView->GetWindowText(caption);
    EXPECT_EQ(caption.str().substr(11), std::string(title.title));
    // The text's first paragraph, the last line too: every chunk came out right.
    const std::string shown = ViewerText();
    const std::string& text = expected.text;
    const size_t lastLine = text.rfind("\r\n", text.size() - 3);
    EXPECT_NE(shown.find(text.substr(lastLine + 4, 40)), std::string::npos) << shown;
    EXPECT_EQ(g_pInfoView->GetOwnerWnd(), m_pFrame);
}

TEST_F(NewsClientTest, ATitleOfAnEarlierConnectionIsAskedForBySerial) {
    ASSERT_NE(StartWithNews(), nullptr);
    const int slot = LongTitle();
    ASSERT_GE(slot, 0);
    g_NewsTitles[slot].serverId = 9;
    m_pFrame->RequestNewsText(g_NewsTitles[slot].serial, nullptr);
    ASSERT_TRUE(Pump([&] { return StationFrames(0x6A08) == 1; }));
    std::vector<BYTE> request;
    for (const auto& f : m_station[0]->Frames())
        if (TypeOf(f) == 0x6A08) request = f;
    ASSERT_EQ(request.size(), 19u);
    uint32_t serial;
    int16_t type;
    std::memcpy(&serial, &request[13], 4);
    std::memcpy(&type, &request[17], 2);
    EXPECT_EQ(serial, g_NewsTitles[slot].serial);
    EXPECT_EQ(type, g_NewsTitles[slot].type);
    ASSERT_TRUE(Pump([&] { return g_pInfoView->IsWindowVisible() != FALSE; }));
}

TEST_F(NewsClientTest, ALateTextOfAnEarlierRequestIsNotShownUnderTheNextTitle) {
    ASSERT_NE(StartWithNews(), nullptr);
    const int slot = LongTitle();
    ASSERT_GE(slot, 0);
    // A title the station keeps no text for.
    NewsTitleRecord& silent = g_NewsTitles[g_NewsTitleCount];
    silent = g_NewsTitles[g_NewsTitleCount - 1];
    silent.serial += 3;
    silent.textPos = silent.serial;
    ++g_NewsTitleCount;
    m_pFrame->RequestNewsText(g_NewsTitles[slot].serial, nullptr);
    m_pFrame->RequestNewsText(silent.serial, nullptr);
    ASSERT_TRUE(Pump([&] { return StationFrames(0x0A04) == 2; }));
    PumpFor(200);
    EXPECT_FALSE(g_pInfoView->IsWindowVisible());
}

TEST_F(NewsClientTest, AnUnknownSerialIsReportedAndNothingSent) {
    ASSERT_NE(StartWithNews(), nullptr);
    // Only news text requests count: the start's other requests may still be on their way.
    const auto before = StationFrames(0x0A04);
    m_pFrame->RequestNewsText(12345, nullptr);
    PumpFor(50);
    EXPECT_EQ(StationFrames(0x0A04), before);
}

TEST_F(NewsClientTest, TheNewsPageListsTitlesAndOpensOneOnDoubleClick) {
    ASSERT_NE(StartWithNews(), nullptr);
    CNewsPageView* pPage = OpenNewsPage(0);
    ASSERT_NE(pPage, nullptr);
    ASSERT_EQ(pPage->m_NewsGrid.m_nRows, g_NewsTitleCount);
    EXPECT_EQ(pPage->m_NewsGrid.GetRowKey(0), g_NewsTitles[g_NewsTitleCount - 1].serial);
    EXPECT_EQ(pPage->m_strTitle, "全部财经信息");

    // A pushed flash arrives at the top of the page.
    StationNewsTitle flash;
    ASSERT_TRUE(m_station[0]->News().Flash(m_tStart + 60, flash));
    std::vector<BYTE> header(10, 0);
    const auto push = m_station[0]->News().TitleReply(0x0A01, header.data(), 10, { flash });
    m_station[0]->Broadcast(push.data(), (int)push.size());
    ASSERT_TRUE(Pump([&] { return pPage->m_NewsGrid.m_nRows == g_NewsTitleCount && g_NewsTitles[g_NewsTitleCount - 1].serial == flash.serial; }));
    EXPECT_EQ(pPage->m_NewsGrid.GetRowKey(0), flash.serial);

    // A double click on the second row opens its text, owned by the page.
    CRect cell;
    pPage->m_NewsGrid.GetCellRect(1, 1, &cell);
    pPage->m_NewsGrid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.left + 5, cell.top + 3));
    pPage->m_NewsGrid.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(cell.left + 5, cell.top + 3));
    pPage->m_NewsGrid.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(cell.left + 5, cell.top + 3));
    ASSERT_TRUE(Pump([&] { return g_pInfoView->IsWindowVisible() != FALSE; }));
    const int slot = FindNewsTitleIndex(pPage->m_NewsGrid.GetRowKey(1));
    CString caption;
    g_pInfoView->GetWindowText(caption);
    EXPECT_EQ(caption.str().substr(11), std::string(g_NewsTitles[slot].title));
    EXPECT_EQ(g_pInfoView->GetOwnerWnd(), pPage);
    EXPECT_EQ(pPage->m_nReqSeq, (int16_t)g_CurrentNewsSeq);

    // The viewer's next step selects the row below and opens it.
    const int before = pPage->m_NewsGrid.GetSelectedRow();
    g_pInfoView->SendMessage(WM_COMMAND, 33000, 0);
    ASSERT_TRUE(Pump([&] { return pPage->m_NewsGrid.GetSelectedRow() == before + 1; }));
    ASSERT_TRUE(Pump([&] { return g_CurrentNewsTitle.serial == pPage->m_NewsGrid.GetRowKey(before + 1); }));
}

TEST_F(NewsClientTest, CategoriesFormTheNewsMenu) {
    // A submenu A with B (types 1 and 2) and E (3 and 4), a separator, and a category D (5).
    std::ofstream(Native("Newsfl.cfg"), std::ios::binary) << "; news\r\n#A *\r\nB 1 2\r\nE 3,4\r\n#-\r\n#D 5\r\n";
    ASSERT_NE(StartClient(false), nullptr);
    CMenu* pBar = m_pFrame->GetMenu();
    CString caption;
    pBar->GetMenuString(1, caption, MF_BYPOSITION);
    EXPECT_EQ(caption.str(), "财经信息");
    CMenu* pNews = pBar->GetSubMenu(1);
    ASSERT_NE(pNews, nullptr);
    ASSERT_EQ(pNews->GetMenuItemCount(), 5);
    EXPECT_EQ(pNews->GetMenuItemID(0), 33999u);
    ASSERT_NE(pNews->GetSubMenu(1), nullptr);
    EXPECT_EQ(pNews->GetSubMenu(1)->GetMenuItemID(0), 34000u);
    EXPECT_EQ(pNews->GetSubMenu(1)->GetMenuItemID(1), 34001u);
    EXPECT_EQ(pNews->GetMenuItemID(2), 0u);  // the separator
    EXPECT_EQ(pNews->GetMenuItemID(3), 34002u);
    EXPECT_EQ(pNews->GetMenuItemID(4), 33003u);
    EXPECT_EQ(g_NewsCategoryTypes, (std::vector<std::vector<WORD>>{{1, 2}, {3, 4}, {5}}));
    EXPECT_EQ(m_pFrame->GetNewsCategoryTitle(1).str(), "A-B");
    EXPECT_EQ(m_pFrame->GetNewsCategoryTitle(3).str(), "D");
    EXPECT_EQ(m_pFrame->GetNewsCategoryTitle(0).str(), "全部财经信息");

    // B opens a page titled by its submenu and itself; a number past the categories opens none.
    CNewsPageView* pPage = OpenNewsPage(1);
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->m_strTitle, "A-B");
    EXPECT_EQ(pPage->m_Page.subId, 1u);
    m_pFrame->SendMessage(WM_COMMAND, 33999 + 4, 0);
    EXPECT_EQ(m_pFrame->GetActiveView(), pPage);
}

TEST_F(NewsClientTest, WithoutNewsflCfgThereIsNoNewsMenu) {
    std::filesystem::remove(Native("Newsfl.cfg"));
    ASSERT_NE(StartClient(false), nullptr);
    EXPECT_EQ(m_messages.front(), "Newsfl.cfg is not found !");
    EXPECT_TRUE(g_NewsCategoryTypes.empty());
    EXPECT_NE(g_pInfoView, nullptr);
}

TEST_F(NewsClientTest, TheSupplementAsksForOlderTitlesOfACategory) {
    ASSERT_NE(StartWithNews(), nullptr);
    const int before = g_NewsTitleCount;
    platform::SetModalDialogHook([](CWnd* pDialog) {
        auto* pDlg = static_cast<CDialog*>(pDialog);
        pDlg->SendMessage(WM_COMMAND, 34004, 0);  // 金属: category 5
        // Five days back.
        SYSTEMTIME st {};
        st.wYear = 2026;
        st.wMonth = 3;
        st.wDay = 5;
        pDlg->GetDlgItem(1362)->SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
        pDlg->SendMessage(WM_COMMAND, IDOK, 0);
    });
    m_pFrame->SendMessage(WM_COMMAND, 33003, 0);
    ASSERT_TRUE(Pump([&] { return StationFrames(0x6A02) == 1; }));
    std::vector<BYTE> request;
    for (const auto& f : m_station[0]->Frames())
        if (TypeOf(f) == 0x6A02) request = f;
    ASSERT_EQ(request.size(), 26u);
    uint16_t category;
    int32_t start, end;
    std::memcpy(&category, &request[13], 2);
    std::memcpy(&start, &request[15], 4);
    std::memcpy(&end, &request[22], 4);
    EXPECT_EQ(category, 5);
    EXPECT_EQ(start, 26030500);  // 2026-03-05 00h
    EXPECT_EQ(end, 26030923);    // yesterday 23h
    ASSERT_TRUE(Pump([&] { return g_NewsTitleCount > before; }));
    EXPECT_LT(g_NewsTitles[0].serial, m_station[0]->News().Archive(m_tStart - 2 * 86400, m_tStart).front().serial);
    EXPECT_EQ(StationNewsCategory(g_NewsTitles[0].type), 5);
    // The popup is back on the menu bar.
    CString caption;
    m_pFrame->GetMenu()->GetMenuString(1, caption, MF_BYPOSITION);
    EXPECT_EQ(caption.str(), "财经信息");
}

TEST_F(NewsClientTest, TheStoreAndTheCounterOutliveTheRun) {
    ASSERT_NE(StartWithNews(), nullptr);
    const uint32_t newest = g_NewsTitles[g_NewsTitleCount - 1].serial;
    const int count = g_NewsTitleCount;
    m_pFrame->m_nReconnect = 1;
    VMCloseAll(nullptr);
    m_pFrame->DestroyWindow();
    m_pFrame = nullptr;
    platform::ProcessPendingEvents();
    EXPECT_EQ(std::filesystem::file_size(Native("news.dat")), (uintmax_t)count * 103);
    EXPECT_EQ((uint32_t)GetPrivateProfileInt("System", "NewsNum", 0, Native("vmClient.INI").c_str()), newest);
    EXPECT_EQ(g_NewsTitles, nullptr);
}

}  // namespace
