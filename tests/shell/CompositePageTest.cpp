// The minute pages in the running client: the intraday page opens the one-day composite page of
// its instrument with command 35004, a stock chosen there is shown by that page itself, and the
// index pages are reached by their menu commands and ids.
#include <gtest/gtest.h>

#include <cstring>

#include "analysis/TechAnalisysPageView.h"
#include "market/InstrumentLookup.h"
#include "market/PageDescriptor.h"
#include "pages/IndexPages.h"
#include "pages/MinutePages.h"
#include "tests/shell/RunningFrame.h"

namespace {

const InstrumentKey kStock = MakeKey(0x11, "600000");
const InstrumentKey kOtherStock = MakeKey(0x11, "600036");
const InstrumentKey kFutures = MakeKey('0', "rb0405");

class CompositePageTest : public RunningFrameTest {
protected:
    // The sample tables' first index codes stand for the main indexes.
    void SetUp() override {
        RunningFrameTest::SetUp();
        m_strSh = g_ShMainIndexCode;
        g_ShMainIndexCode = "000001";
    }
    void TearDown() override {
        g_ShMainIndexCode = m_strSh;
        RunningFrameTest::TearDown();
    }
    void Command(UINT nID) {
        Active()->SendMessage(WM_COMMAND, nID, 0);
        platform::ProcessPendingEvents();
    }
    void Choose(const InstrumentKey& key) {
        g_pCurInstrument = LookupInstrument(&key, nullptr);
        ASSERT_NE(g_pCurInstrument, nullptr);
        g_CurInstrumentKind = 1;
        m_pFrame->SendMessage(WM_KEYDOWN, VK_RETURN, (LPARAM)(DWORD)0xFFFF0000u);
        platform::ProcessPendingEvents();
    }
    // The frame's caption names the page, "program-page", as on every page.
    void ExpectPageCaption() {
        CString caption;
        m_pFrame->GetWindowText(caption);
        EXPECT_FALSE(Active()->m_strTitle.IsEmpty());
        EXPECT_EQ(caption, g_AppTitle + "-" + Active()->m_strTitle);
    }
    CString m_strSh;
};

TEST_F(CompositePageTest, IntradayPageOpensTheCompositePageAndTheChosenStockStaysOnIt) {
    for (const InstrumentKey& key : { kStock, kFutures }) {
        ASSERT_EQ(Open(96, 0x30, key), 1);
        ASSERT_TRUE(Active()->IsKindOf(RUNTIME_CLASS(CTechZoushiView)));
        ExpectPageCaption();
        Command(35004);
        auto* page = DYNAMIC_DOWNCAST(CStockAnalisysPageView, Active());
        ASSERT_NE(page, nullptr);
        ExpectPageCaption();
        EXPECT_EQ(page->m_Page.pageId, 96);
        EXPECT_EQ(page->LayoutMode(), 48);
        EXPECT_EQ(std::memcmp(&page->m_Code.key, &key, sizeof key), 0);
        EXPECT_FALSE(page->m_bPageFailed);
    }
    // Back to a stock: another stock chosen there goes to the same view.
    ASSERT_EQ(Open(96, 0x30, kStock), 1);
    Command(35004);
    CBasePageView* pComposite = Active();
    Choose(kOtherStock);
    ASSERT_EQ(Active(), pComposite);
    EXPECT_EQ(std::memcmp(&Active()->m_Page.code.key, &kOtherStock, sizeof kOtherStock), 0);
    // The multi-day page of 96 takes a chosen stock by switching: it has no code change of its own.
    ASSERT_EQ(Open(96, 0x30, kStock), 1);
    CBasePageView* pIntraday = Active();
    ASSERT_TRUE(pIntraday->IsKindOf(RUNTIME_CLASS(CTechZoushiView)));
    Choose(kOtherStock);
    EXPECT_TRUE(Active()->IsKindOf(RUNTIME_CLASS(CTechZoushiView)));
    EXPECT_EQ(std::memcmp(&Active()->m_Page.code.key, &kOtherStock, sizeof kOtherStock), 0);
}

TEST_F(CompositePageTest, IndexMenuCommandsOpenTheIndexPages) {
    struct Case {
        UINT command;
        uint16_t pageId;
        const CRuntimeClass* view;
    } cases[] = {
        { 32779, 20, RUNTIME_CLASS(CDaPanPageView) },    { 32773, 21, RUNTIME_CLASS(CDaPanADMPageView) },
        { 32780, 19, RUNTIME_CLASS(CLeadPageView) },     { 32809, 34, RUNTIME_CLASS(CDaPanADMPageView) },
        { 32895, 47, RUNTIME_CLASS(CBigMainIndexPageView) },
    };
    ASSERT_EQ(Open(114, 0x8400), 1);
    for (const Case& c : cases) {
        m_pFrame->SendMessage(WM_COMMAND, c.command, 0);
        platform::ProcessPendingEvents();
        EXPECT_EQ(Active()->m_Page.pageId, c.pageId) << c.command;
        EXPECT_TRUE(Active()->IsKindOf(c.view)) << c.command;
        EXPECT_FALSE(Active()->m_bPageFailed) << c.command;
        ExpectPageCaption();
    }
}

}  // namespace
