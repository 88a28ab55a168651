// Page switching in the running frame: the page-id rules, the history that Back walks, the list
// carried from a quote list into chart pages and back, the blank page for a page that cannot
// be shown, and the walks over every page view.
#include <gtest/gtest.h>

#include <cstring>

#include "analysis/TechAnalisysPageView.h"
#include "market/ChartData.h"
#include "pages/DadanView.h"
#include "pages/DetailTables.h"
#include "pages/NewsPageView.h"
#include "pages/ReportPageView.h"
#include "shell/BlankView.h"
#include "shell/CarePanes.h"
#include "shell/PageViewClasses.h"
#include "tests/shell/RunningFrame.h"

namespace {

// ---- The page-id rules, without a frame.

struct NormalizeCase {
    uint16_t pageId;
    BYTE market;
    const char* code;
    uint16_t expectedId;
    uint32_t expectedSub;  // the sub id given is 5
};
class NormalizePageIdTest : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizePageIdTest, PageIdFollowsTheMarketOfTheKey) {
    const auto& c = GetParam();
    PageDescriptor pd;
    InitPageDescriptor(&pd);
    pd.pageId = c.pageId;
    pd.subId = 5;
    pd.code.key = MakeKey(c.market, c.code);
    NormalizePageId(&pd);
    EXPECT_EQ(pd.pageId, c.expectedId);
    EXPECT_EQ(pd.subId, c.expectedSub);
}
INSTANTIATE_TEST_SUITE_P(Markets, NormalizePageIdTest, ::testing::Values(
    // Charts: futures, a stock index, a stock.
    NormalizeCase{99, '0', "rb0405", 0x8063, 5},
    NormalizeCase{99, 0x10, "000001", 611, 5},
    NormalizeCase{99, 0x11, "600000", 99, 5},
    NormalizeCase{611, 0x21, "000001", 99, 5},
    NormalizeCase{0x8063, 0x20, "399001", 611, 5},
    NormalizeCase{0x8063, '5', "IF0406", 0x8063, 5},
    // Minute trend: an index opens its market's index page.
    NormalizeCase{96, 0x10, "000001", 20, 5},
    NormalizeCase{96, 0x20, "399106", 33, 5},
    NormalizeCase{96, 0x11, "600000", 96, 5},
    NormalizeCase{96, '3', "sc0406", 96, 5},
    // Index pages: futures and stocks go to the minute trend, other indexes to page 39.
    NormalizeCase{17, '0', "rb0405", 96, 0x30},
    NormalizeCase{17, 0x11, "600000", 96, 5},
    NormalizeCase{17, 0x10, "000300", 39, 5},
    NormalizeCase{17, 0x10, "0A0001", 17, 5},
    NormalizeCase{33, 0x20, "399001", 33, 5},
    NormalizeCase{33, 0x20, "399006", 39, 5},
    NormalizeCase{39, 0x20, "399001", 39, 5},
    // Not touched: the market page of both indexes, list pages.
    NormalizeCase{47, '0', "rb0405", 47, 5},
    NormalizeCase{114, '0', "rb0405", 114, 5}));

TEST(PageTableTest, EveryListedPageHasAViewAndOthersNone) {
    PageDescriptor pd;
    InitPageDescriptor(&pd);
    struct { uint16_t id; uint32_t sub; const CRuntimeClass* cls; } cases[] = {
        {2, 0, RUNTIME_CLASS(CBlankView)},
        {114, 0x8400, RUNTIME_CLASS(CReportPageView)},
        {272, 320, RUNTIME_CLASS(CSpecialReportPageView)},
        {272, 330, RUNTIME_CLASS(CSpecialReportPageView11)},
        {0x8063, 0, RUNTIME_CLASS(CQhTechAnalisysPageView)},
        {0x8065, 0, RUNTIME_CLASS(CQhTechCompView)},
        {144, 3, RUNTIME_CLASS(CNewsPageView)},
        {48, 0, RUNTIME_CLASS(CBigDealTablePageView)},
        {49, 0, RUNTIME_CLASS(CBigDealTablePageView)},
        {64, 0, RUNTIME_CLASS(CDadanView)},
        {97, 0, RUNTIME_CLASS(CStockDealTablePageView)},
        {98, 0, RUNTIME_CLASS(CFenPriceTablePageView)},
        {1, 0, nullptr},
        {24, 0, nullptr},
        {0x8064, 0, nullptr},
    };
    for (const auto& c : cases) {
        pd.pageId = c.id;
        pd.subId = c.sub;
        EXPECT_EQ(PageIdToViewClass(&pd), c.cls) << c.id;
    }
}

// ---- The frame.

// Counts what the frame asks of every page view.
class CCountingPage : public CBasePageView {
    DECLARE_DYNCREATE(CCountingPage)
public:
    void OnFormulaChanged(const char* pszName) override { m_strFormula = pszName; }
    void RequestData() override { ++m_nRequests; }
    CString m_strFormula;
    int m_nRequests { 0 };
};
IMPLEMENT_DYNCREATE(CCountingPage, CBasePageView)

// A view that is no page.
class CPlainView : public CView {
    DECLARE_DYNCREATE(CPlainView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CPlainView, CView)

// A page whose window cannot be made.
class CUnmadePage : public CBasePageView {
    DECLARE_DYNCREATE(CUnmadePage)
protected:
    int OnCreate(LPCREATESTRUCT) override { return -1; }
};
IMPLEMENT_DYNCREATE(CUnmadePage, CBasePageView)

class PageSwitchTest : public RunningFrameTest {
protected:
    // A view of the class in the frame's document, outside the layout.
    template <class V>
    V* AddView() {
        CCreateContext context;
        context.m_pCurrentDoc = m_pFrame->m_pPageDoc;
        auto* pView = new V;
        EXPECT_TRUE(pView->Create(nullptr, "", WS_CHILD, CRect(0, 0, 100, 100), m_pFrame, 0xEA00 + ++m_nExtraViews, &context));
        return pView;
    }

    int m_nExtraViews { 0 };
};

TEST_F(PageSwitchTest, TheFirstPageIsTheBlankPageInTheRootsLeaf) {
    CBasePageView* pView = Active();
    ASSERT_TRUE(pView && pView->IsKindOf(RUNTIME_CLASS(CBlankView)));
    ASSERT_TRUE(m_pFrame->m_pRootSplitter);
    CVmSplitWnd* pLeaf = m_pFrame->m_pRootSplitter->GetChild(0);
    ASSERT_NE(pLeaf, nullptr);
    EXPECT_EQ(pView->m_pSplitWnd, pLeaf);
    EXPECT_TRUE(pLeaf->m_bLeaf);
    EXPECT_EQ(pLeaf->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_GE(pLeaf->m_nPaneId, 16);
    EXPECT_EQ(m_pFrame->GetPaneId(pLeaf), pLeaf->m_nPaneId);
    EXPECT_EQ(g_DefaultContext.m_pNewViewClass, RUNTIME_CLASS(CBlankView));
    EXPECT_EQ(m_pFrame->m_PendingPage.pageId, 1);
    EXPECT_EQ(m_pFrame->m_PendingPage.code.index, -1);
}

TEST_F(PageSwitchTest, SwitchReplacesTheViewOfTheActivePane) {
    CBasePageView* pOld = Active();
    CVmSplitWnd* pLeaf = pOld->m_pSplitWnd;
    ASSERT_EQ(Open(114, 0x8400), 1);
    CBasePageView* pView = Active();
    ASSERT_TRUE(pView && pView->IsKindOf(RUNTIME_CLASS(CReportPageView)));
    EXPECT_EQ(pView->m_Page.pageId, 114);
    EXPECT_EQ(pView->m_Page.subId, 0x8400u);
    EXPECT_EQ(pView->m_pSplitWnd, pLeaf);
    EXPECT_EQ(pView->GetParent(), pLeaf);
    EXPECT_EQ(pView->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_TRUE(pView->m_bActive);
    EXPECT_EQ(ViewCount(), 1);  // the old view left the document, which stays
    EXPECT_EQ(m_pFrame->GetActiveDocument(), m_pFrame->m_pPageDoc);

    // An id without a page changes nothing.
    EXPECT_EQ(Open(24), 0);
    EXPECT_EQ(Active(), pView);
}

TEST_F(PageSwitchTest, ChartPagesTakeTheirPageIdFromTheKeysMarket) {
    ASSERT_EQ(Open(99, 0, MakeKey('0', "rb0405")), 1);
    EXPECT_TRUE(Active()->IsKindOf(RUNTIME_CLASS(CQhTechAnalisysPageView)));
    EXPECT_EQ(Active()->m_Page.pageId, 0x8063);
    EXPECT_EQ(m_pFrame->m_PendingPage.pageId, 0x8063);  // the descriptor itself was rewritten
    ASSERT_EQ(Open(99, 0, MakeKey(0x11, "600000")), 1);
    EXPECT_EQ(Active()->m_Page.pageId, 99);
    EXPECT_TRUE(Active()->IsKindOf(RUNTIME_CLASS(CTechAnalisysPageView)));
}

// Another instrument resets the chart pages' double-click toggle; the same one keeps it.
TEST_F(PageSwitchTest, DoubleClickToggleResetsWithTheInstrument) {
    ASSERT_EQ(Open(0x8063, 0, MakeKey('0', "rb0405")), 1);
    g_DblClkToggle = 1;
    ASSERT_EQ(Open(0x8060, 0, MakeKey('0', "rb0405")), 1);
    EXPECT_EQ(g_DblClkToggle, 1);
    ASSERT_EQ(Open(0x8063, 0, MakeKey('0', "rb0410")), 1);
    EXPECT_EQ(g_DblClkToggle, 0);
}

TEST_F(PageSwitchTest, AnUnknownInstrumentEndsOnTheBlankPage) {
    ASSERT_EQ(Open(114, 0x8400), 1);
    EXPECT_EQ(Open(0x8063, 0, MakeKey('0', "xx0000")), 1);
    CBasePageView* pView = Active();
    ASSERT_TRUE(pView && pView->IsKindOf(RUNTIME_CLASS(CBlankView)));
    EXPECT_EQ(pView->m_Page.pageId, 2);
    EXPECT_EQ(m_pFrame->m_PendingPage.pageId, 2);
    EXPECT_EQ(ViewCount(), 1);
    // The quote list went into the history on the way; the failed chart did not.
    ASSERT_EQ(State()->m_nCntPvInfo, 1);
    EXPECT_EQ(State()->m_History[0].pageId, 114);
}

// Eleven list pages: the eleventh push overwrites the newest entry; Back walks the ten back
// and then does nothing.
TEST_F(PageSwitchTest, HistoryKeepsTenListPagesAndBackWalksThem) {
    for (uint32_t sub = 1; sub <= 12; ++sub) ASSERT_EQ(Open(114, sub), 1);
    PaneState* pState = State();
    ASSERT_EQ(pState->m_nCntPvInfo, MaxCntPvInfo);
    EXPECT_EQ(pState->m_History[0].subId, 1u);
    EXPECT_EQ(pState->m_History[8].subId, 9u);
    EXPECT_EQ(pState->m_History[9].subId, 11u);

    const uint32_t expected[] = {11, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    for (uint32_t sub : expected) {
        m_pFrame->GoBack();
        EXPECT_EQ(Active()->m_Page.subId, sub);
        EXPECT_FALSE(m_pFrame->m_bGoingBack);
    }
    EXPECT_EQ(State()->m_nCntPvInfo, 0);  // pages reached by Back are not pushed again
    CBasePageView* pLast = Active();
    m_pFrame->GoBack();
    EXPECT_EQ(Active(), pLast);
}

TEST_F(PageSwitchTest, OnlyListPagesAreKept) {
    ASSERT_EQ(Open(99, 0, MakeKey(0x11, "600000")), 1);
    ASSERT_EQ(Open(144, 2), 1);  // the chart is not kept
    EXPECT_EQ(State()->m_nCntPvInfo, 0);
    ASSERT_EQ(Open(272, 321), 1);
    ASSERT_EQ(Open(64), 1);
    ASSERT_EQ(State()->m_nCntPvInfo, 2);
    EXPECT_EQ(State()->m_History[0].pageId, 144);
    EXPECT_EQ(State()->m_History[1].pageId, 272);
}

// The quote list's instruments go with the chart opened from it (PageUp and PageDown walk
// them there) and come back with Back, with the list position and the selected row.
TEST_F(PageSwitchTest, QuoteListCarriesItsListIntoChartsAndBack) {
    ASSERT_EQ(Open(114, 0x8400), 1);
    auto* pList = DYNAMIC_DOWNCAST(CReportPageView, Active());
    ASSERT_NE(pList, nullptr);
    pList->m_pCodeList = std::make_unique<CodeItem[]>(3);
    pList->m_pCodeList[0] = MakeItem('0', "au0406");
    pList->m_pCodeList[1] = MakeItem('0', "rb0405");
    pList->m_pCodeList[2] = MakeItem('0', "rb0410");
    pList->m_nCodeCount = 3;
    pList->m_nListState = 7;
    pList->m_pAuxList = std::make_unique<DWORD[]>(2);
    pList->m_nAuxCount = 2;
    pList->m_nListPos = 2;  // a top inside the list: the page moves a top past its end back
    pList->m_nVisibleRows = 20;
    pList->SetSelectedRow(6);
    const CodeItem* pCodes = pList->m_pCodeList.get();
    const DWORD* pAux = pList->m_pAuxList.get();

    ASSERT_EQ(Open(0x8063, 0, MakeKey('0', "rb0405")), 1);
    PaneState* pState = State();
    EXPECT_EQ(pState->m_pCarried.get(), pCodes);
    EXPECT_EQ(pState->m_nCarried, 3);
    EXPECT_EQ(pState->m_nCarriedPos, 1);
    EXPECT_EQ(pState->m_nListState, 7);
    EXPECT_EQ(pState->m_pAux.get(), pAux);
    EXPECT_EQ(pState->m_nSavedListPos, 2);
    EXPECT_EQ(pState->m_nSavedRow, 6);

    // Another instrument page keeps the list.
    ASSERT_EQ(Open(0x8060, 0, MakeKey('0', "rb0410")), 1);
    EXPECT_EQ(State()->m_pCarried.get(), pCodes);

    m_pFrame->GoBack();
    auto* pBack = DYNAMIC_DOWNCAST(CReportPageView, Active());
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->m_pCodeList.get(), pCodes);  // the same list, not rebuilt
    EXPECT_EQ(pBack->m_nCodeCount, 3);
    EXPECT_EQ(pBack->m_pAuxList.get(), pAux);
    EXPECT_EQ(pBack->m_nAuxCount, 2);
    EXPECT_EQ(pBack->m_nListPos, 2);
    EXPECT_EQ(pBack->m_nListState, 7);
    EXPECT_EQ(State()->m_pCarried, nullptr);
    EXPECT_EQ(State()->m_nCarried, 0);
}

TEST_F(PageSwitchTest, SavedRowComesBackOnlyWithinTheVisibleRows) {
    ASSERT_EQ(Open(272, 321), 1);
    auto* pRanking = DYNAMIC_DOWNCAST(CSpecialReportPageView, Active());
    ASSERT_NE(pRanking, nullptr);
    const int visible = pRanking->GetVisibleRowCount();
    ASSERT_GT(visible, 3);
    // A row past the visible ones leaves the table's own selection (its first row).
    for (auto [saved, back] : {std::pair {3, 3}, std::pair {visible + 5, 0}}) {
        pRanking->m_nListPos = 12;
        pRanking->SetSelectedRow(saved);
        ASSERT_EQ(Open(114, 0x8400), 1);
        m_pFrame->GoBack();
        pRanking = DYNAMIC_DOWNCAST(CSpecialReportPageView, Active());
        ASSERT_NE(pRanking, nullptr);
        EXPECT_EQ(pRanking->m_nListPos, 12);
        EXPECT_EQ(pRanking->GetSelectedRow(), back) << saved;
    }
}

// Leaving the instrument pages for another page drops the carried list; Back does not.
TEST_F(PageSwitchTest, CarriedListIsDroppedWhenLeavingForAnotherPage) {
    ASSERT_EQ(Open(114, 0x8400), 1);
    auto* pList = DYNAMIC_DOWNCAST(CReportPageView, Active());
    pList->m_pCodeList = std::make_unique<CodeItem[]>(1);
    pList->m_pCodeList[0] = MakeItem('0', "rb0405");
    pList->m_nCodeCount = 1;
    ASSERT_EQ(Open(0x8063, 0, MakeKey('0', "rb0405")), 1);
    ASSERT_NE(State()->m_pCarried, nullptr);
    ASSERT_EQ(Open(144, 1), 1);
    EXPECT_EQ(State()->m_pCarried, nullptr);
    EXPECT_EQ(State()->m_nCarried, 0);
}

TEST_F(PageSwitchTest, IndexShortcutsOpenTheIndexOfTheirPage) {
    m_pFrame->SendMessage(WM_COMMAND, 32779);  // 上证走势, page 20: the first Shanghai index
    CBasePageView* pView = Active();
    EXPECT_EQ(pView->m_Page.pageId, 39);  // "000001" is not the main index "0A0001"
    EXPECT_EQ(pView->m_Page.code.key.market, 0x10);
    EXPECT_EQ(std::memcmp(pView->m_Page.code.key.code, "000001", 6), 0);

    // Without the index in the tables nothing opens.
    InstallStockTables(StockTableSet {});
    m_pFrame->SendMessage(WM_COMMAND, 32806);
    EXPECT_EQ(Active(), pView);
    EXPECT_EQ(m_pFrame->m_PendingPage.pageId, 32);
}

TEST_F(PageSwitchTest, BigOrderCommandOpensPage64) {
    m_pFrame->m_PendingPage.subId = 9;
    m_pFrame->SendMessage(WM_COMMAND, 33184);
    EXPECT_EQ(Active()->m_Page.pageId, 64);
    EXPECT_EQ(Active()->m_Page.subId, 0u);
}

TEST_F(PageSwitchTest, SpreadContractNeedsAnOpenCarePaneMenu) {
    BYTE before[SPREAD_SETUP_SIZE + 1];
    std::memcpy(before, g_SpreadAnalysisSetup, sizeof before);
    m_pFrame->m_nCarePaneMenuRow = -1;
    m_pFrame->SendMessage(WM_COMMAND, 35301);
    m_pFrame->SendMessage(WM_COMMAND, 35302);
    EXPECT_EQ(std::memcmp(before, g_SpreadAnalysisSetup, sizeof before), 0);
}

TEST_F(PageSwitchTest, SpreadContractsComeFromTheCarePaneOfTheMenu) {
    g_CarePanes[1].item = CodeItem { { '0', { 'r', 'b', '0', '6', '1', '0' } }, 7, CODE_MAIN };
    g_CarePanes[2].item = CodeItem { { '5', { 'I', 'F', '0', '6', '0', '9' } }, 9, CODE_EXACT };
    m_pFrame->m_nCarePaneMenuRow = 1;
    m_pFrame->SendMessage(WM_COMMAND, 35301);
    EXPECT_EQ(m_pFrame->m_nCarePaneMenuRow, -1);
    m_pFrame->m_nCarePaneMenuRow = 2;
    m_pFrame->SendMessage(WM_COMMAND, 35302);
    EXPECT_EQ(std::memcmp(g_SpreadAnalysisSetup + SPREAD_CONTRACT_A, &g_CarePanes[1].item, sizeof(CodeItem)), 0);
    EXPECT_EQ(std::memcmp(g_SpreadAnalysisSetup + SPREAD_CONTRACT_B, &g_CarePanes[2].item, sizeof(CodeItem)), 0);
}

// The formula broadcast and the refresh reach every page view, also those after a view that
// is no page.
TEST_F(PageSwitchTest, BroadcastAndRefreshReachEveryPageView) {
    auto* pFirst = AddView<CCountingPage>();
    AddView<CPlainView>();
    auto* pLast = AddView<CCountingPage>();
    m_pFrame->BroadcastToViews("MACD");
    EXPECT_EQ(pFirst->m_strFormula, "MACD");
    EXPECT_EQ(pLast->m_strFormula, "MACD");

    ASSERT_EQ(Open(99, 0, MakeKey(0x11, "600000")), 1);
    auto* pChart = DYNAMIC_DOWNCAST(CTechAnalisysPageView, Active());
    ASSERT_NE(pChart, nullptr);
    pChart->m_nRequestState = 4;
    pChart->m_bRequesting = 1;
    m_pFrame->RefreshAllViews();
    // Reset to a new instrument's first request, which the page then sent again.
    EXPECT_EQ(pChart->m_nRequestState, REQ_STATE_MORE);
    EXPECT_EQ(pChart->m_bRequesting, 1);
    EXPECT_EQ(pChart->m_Request.type & 3, 3);
    EXPECT_EQ(pFirst->m_nRequests, 1);
    EXPECT_EQ(pLast->m_nRequests, 1);
}

// A view that cannot be made leaves the old page in its pane and the history as it was.
TEST_F(PageSwitchTest, AViewThatCannotBeMadeLeavesTheOldPage) {
    ASSERT_EQ(Open(114, 0x8400), 1);
    CBasePageView* pOld = Active();
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CUnmadePage);
    context.m_pCurrentDoc = m_pFrame->m_pPageDoc;
    EXPECT_EQ(m_pFrame->ReplaceView(pOld, &context), nullptr);
    EXPECT_TRUE(::IsWindow(pOld->GetSafeHwnd()));
    EXPECT_EQ(pOld->m_pSplitWnd->GetPane(0, 0), pOld);
    EXPECT_EQ(State()->m_nCntPvInfo, 0);
    EXPECT_EQ(ViewCount(), 1);
}

}  // namespace
