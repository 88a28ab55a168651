// The layout's panes as the station sees them: each pane's requests carry its pane id, and a
// removed pane, or a loaded screen, tells the station which panes are gone.
#include "market/FrameConfig.h"
#include "market/InstrumentTables.h"
#include "platform/afx/Document.h"
#include "shell/VmSplitWnd.h"
#include "tests/integration/LinkClientFixture.h"

namespace {

class LayoutPanesTest : public LinkClientTest {
protected:
    CBasePageView* Active() { return DYNAMIC_DOWNCAST(CBasePageView, m_pFrame->GetActiveView()); }
    // A request of the active page view, as pages send theirs.
    void SendFromActivePage(WORD wType) {
        RequestHeader request {wType, 0, 0, Active()->NextRequestSeq(), 0};
        Active()->SendRequest(&request, (int)sizeof request);
    }
    std::set<WORD> StationPanes() { return m_station[0]->LastSession()->Panes(); }
};

TEST_F(LayoutPanesTest, RemovedPaneIsReportedToTheStation) {
    // No start screen: loading it after the login would take the split below away.
    Profile("System", "启动屏幕", nullptr);
    ASSERT_TRUE(StartClient());
    CVmSplitWnd* pFirst = Active()->m_pSplitWnd;
    const WORD first = pFirst->m_nPaneId;
    SendFromActivePage(0x0301);
    ASSERT_TRUE(Pump([&] { return StationPanes().count(first) == 1; }));

    // A second pane below: its requests carry its own id.
    CRect c;
    pFirst->GetClientRect(c);
    ASSERT_TRUE(pFirst->SplitRow(c.Height() / 2));
    CVmSplitWnd* pNode = m_pFrame->m_pRootSplitter->GetChild(0);
    ASSERT_EQ(pNode->GetRowCount(), 2);
    const WORD second = pNode->GetChild(1)->m_nPaneId;
    ASSERT_EQ(Active()->m_pSplitWnd->m_nPaneId, second);
    SendFromActivePage(0x0301);
    ASSERT_TRUE(Pump([&] { return StationPanes().count(second) == 1; }));

    m_station[0]->ClearLog();
    pNode->DeleteRow(1);
    ASSERT_TRUE(Pump([&] { return StationPanes().count(second) == 0; }));
    // Only the pane report counts: timed refreshes may reach the station meanwhile.
    std::vector<std::vector<BYTE>> frames;
    for (auto& f : m_station[0]->Frames())
        if (TypeOf(f) == 0x5000) frames.push_back(f);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].size(), 14u);
    RequestHeader h;
    std::memcpy(&h, frames[0].data(), sizeof h);
    EXPECT_EQ(h.type, 0x5000);
    EXPECT_EQ(h.paneId, 0);
    EXPECT_EQ(h.requester, 0u);
    EXPECT_EQ(h.seq, 0);
    EXPECT_EQ(h.count, 1);
    EXPECT_EQ(frames[0][12] | frames[0][13] << 8, second);
    EXPECT_EQ(StationPanes().count(first), 1u);

    // Loading a screen tells the station that every pane is gone, before the new screen's
    // pages ask for their own data.
    m_station[0]->ClearLog();
    ASSERT_TRUE(m_pFrame->LoadScreen(".\\双窗口_横.scr"));
    std::vector<BYTE> reset;
    ASSERT_TRUE(Pump([&] {
        for (auto& f : m_station[0]->Frames())
            if (TypeOf(f) == 0x5000) { reset = f; return true; }
        return false;
    }));
    ASSERT_GE(reset.size(), sizeof h);
    std::memcpy(&h, reset.data(), sizeof h);
    EXPECT_EQ(h.count, 0);  // every pane
}

// The screens the program ships open a page in every pane against the station on the day they
// were made for: a chart pane names a contract the exchanges list then, as the main contract.
class PreparedScreensTest : public LinkClientTest {
protected:
    PreparedScreensTest() {
        m_nStartMonth = 12;
        m_nStartDay = 16;
    }
};

TEST_F(PreparedScreensTest, EveryPaneOfAShippedScreenShowsItsPage) {
    Profile("System", "启动屏幕", nullptr);
    ASSERT_TRUE(StartClient());
    ASSERT_TRUE(Pump([] { return g_FuturesCount > 0; }));  // the station's contracts are in
    ASSERT_EQ(g_ScreenList.GetSize(), 5);
    for (UINT command = 35328; command <= 35332; ++command) {
        SCOPED_TRACE(command);
        m_pFrame->SendMessage(WM_COMMAND, command);
        int panes = 0;
        for (POSITION pos = m_pFrame->m_pPageDoc->GetFirstViewPosition(); pos;) {
            CView* pView = m_pFrame->m_pPageDoc->GetNextView(pos);
            auto* pPage = DYNAMIC_DOWNCAST(CBasePageView, pView);
            ASSERT_NE(pPage, nullptr);
            EXPECT_FALSE(pPage->m_bPageFailed);
            EXPECT_NE(pPage->m_Page.pageId, 2) << "a blank pane";
            ++panes;
        }
        EXPECT_EQ(panes, command == 35328 ? 1 : command <= 35330 ? 2 : command == 35331 ? 3 : 4);
    }
}

}  // namespace
