// The frame's keyboard navigation in the running client: the keys the pages pass on become the
// pages they open (page id and sub id), Enter opens the chosen instrument's page, the carried
// list and window linkage.
#include <gtest/gtest.h>

#include <cstring>

#include "analysis/TechAnalisysPageView.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/InstrumentLookup.h"
#include "market/PageDescriptor.h"
#include "pages/ReportPageView.h"
#include "platform/wm/SimInput.h"
#include "shell/PageViewList.h"
#include "tests/shell/RunningFrame.h"

namespace {

constexpr LPARAM kFromPage = (LPARAM)(DWORD)0xFFFF0000u;

// The sample tables' index codes stand for the main indexes here, so that index pages keep
// their ids through the switch.
class KeyNavigationTest : public RunningFrameTest {
protected:
    void SetUp() override {
        RunningFrameTest::SetUp();
        m_strSh = g_ShMainIndexCode;
        m_strSz = g_SzMainIndexCode;
        g_ShMainIndexCode = "000001";
        g_SzMainIndexCode = "399001";
        m_nPeriod = g_AnalysisPeriod;
    }
    void TearDown() override {
        g_ShMainIndexCode = m_strSh;
        g_SzMainIndexCode = m_strSz;
        g_AnalysisPeriod = m_nPeriod;
        RunningFrameTest::TearDown();
    }
    // The active page shows the descriptor (its view class does not matter to the keys).
    void Show(uint16_t pageId, uint32_t subId, InstrumentKey key) {
        PageDescriptor& pd = Active()->m_Page;
        InitPageDescriptor(&pd);
        pd.pageId = pageId;
        pd.subId = subId;
        pd.code.key = key;
    }
    void Key(UINT vk) { m_pFrame->SendMessage(WM_KEYDOWN, vk, kFromPage); }
    // The page that was asked for; page id 1 when none was.
    PageDescriptor& Asked() { return m_pFrame->m_PendingPage; }
    void ForgetAsked() { InitPageDescriptor(&m_pFrame->m_PendingPage); }

    CString m_strSh, m_strSz;
    int m_nPeriod { 0 };
};

const InstrumentKey kShIndex = MakeKey(0x10, "000001");
const InstrumentKey kSzIndex = MakeKey(0x20, "399001");
const InstrumentKey kStock = MakeKey(0x11, "600000");
const InstrumentKey kFutures = MakeKey('0', "rb0405");

struct KeyCase {
    const char* what;
    uint16_t pageId;
    uint32_t subId;
    InstrumentKey key;
    UINT vk;
    uint16_t expectedId;  // 1: nothing was asked for
    uint32_t expectedSub;
};

class KeyTableTest : public KeyNavigationTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTableTest, KeyAsksForItsPage) {
    const KeyCase& c = GetParam();
    Show(c.pageId, c.subId, c.key);
    ForgetAsked();
    Key(c.vk);
    EXPECT_EQ(Asked().pageId, c.expectedId) << c.what;
    if (c.expectedId != 1) {
        EXPECT_EQ(Asked().subId, c.expectedSub) << c.what;
        EXPECT_EQ(Active()->m_Page.pageId, c.expectedId) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTableTest, ::testing::Values(
    // End and Home walk the index family of the key's market and the ranking kinds.
    KeyCase{"End after the last Shanghai page", 23, 0x30, kShIndex, VK_END, 20, 0x30},
    KeyCase{"End on a Shanghai page", 21, 0x30, kShIndex, VK_END, 22, 0x30},
    KeyCase{"Home on the first Shanghai page", 20, 0x30, kShIndex, VK_HOME, 1, 0},
    KeyCase{"Home on a Shenzhen page", 34, 0x30, kSzIndex, VK_HOME, 33, 0x30},
    KeyCase{"End outside the family", 17, 0x30, kShIndex, VK_END, 1, 0},
    KeyCase{"End on a ranking", 272, 323, kStock, VK_END, 272, 328},
    KeyCase{"Home on the first ranking", 272, 320, kStock, VK_HOME, 272, 330},
    KeyCase{"End on the last ranking", 272, 330, kStock, VK_END, 272, 320},
    KeyCase{"Home across the gap", 272, 328, kStock, VK_HOME, 272, 323},
    KeyCase{"End on a chart", 0x8063, 12, kFutures, VK_END, 1, 0},
    // F1 and F2: big deals of index pages, ticks and prices of instrument pages.
    KeyCase{"F1 on an index page", 21, 0x30, kShIndex, VK_F1, 48, 0x30},
    KeyCase{"F2 on the big deals", 48, 0, kShIndex, VK_F2, 49, 0},
    KeyCase{"F1 on an index chart", 611, 12, kShIndex, VK_F1, 48, 12},
    KeyCase{"F2 on an index chart", 611, 12, kShIndex, VK_F2, 1, 0},
    KeyCase{"F1 on a minute chart", 96, 0x30, kStock, VK_F1, 97, 0x30},
    KeyCase{"F2 on the ticks", 97, 0x30, kStock, VK_F2, 98, 0x30},
    KeyCase{"F1 on the prices", 98, 0x30, kStock, VK_F1, 97, 0x30},
    KeyCase{"F1 on a quote list", 114, 0x8400, kStock, VK_F1, 1, 0},
    // F5: chart and minute page of the same instrument.
    KeyCase{"F5 on an index page", 21, 0x01020330, kShIndex, VK_F5, 611, 0x0100030C},
    KeyCase{"F5 on a stock's minutes", 96, 0x30, kStock, VK_F5, 99, 12},
    KeyCase{"F5 on a contract's minutes", 96, 0x00050330, kFutures, VK_F5, 0x8063, 0x0005000C},
    KeyCase{"F5 on a stock chart", 99, 12, kStock, VK_F5, 96, 0x30},
    KeyCase{"F5 on an index chart", 611, 12, kShIndex, VK_F5, 20, 0x30},
    KeyCase{"F5 on a contract's ticks", 0x8060, 0x30, kFutures, VK_F5, 0x8063, 12},
    KeyCase{"F5 on a contract chart", 0x8063, 12, kFutures, VK_F5, 96, 0x30},
    KeyCase{"F5 on a multi-period chart", 0x8063, 0x30C, kFutures, VK_F5, 1, 0},
    KeyCase{"F5 on both indexes", 47, 0, kShIndex, VK_F5, 1, 0},
    // F7: the same index page of the other market.
    KeyCase{"F7 from Shanghai", 21, 0x30, kShIndex, VK_F7, 34, 0x30},
    KeyCase{"F7 from Shenzhen", 33, 0x30, kSzIndex, VK_F7, 20, 0x30},
    KeyCase{"F7 on a chart", 99, 12, kStock, VK_F7, 1, 0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(KeyNavigationTest, F7TakesTheOtherMarketsIndex) {
    Show(21, 0x30, kShIndex);
    Key(VK_F7);
    EXPECT_EQ(std::memcmp(&Active()->m_Page.code.key, &kSzIndex, sizeof kSzIndex), 0);
}

struct RelatedCase {
    const char* what;
    uint16_t pageId;
    uint32_t subId;
    InstrumentKey key;
    UINT command;
    uint16_t expectedId;
    uint32_t expectedSub;
};

class RelatedPageTest : public KeyNavigationTest, public ::testing::WithParamInterface<RelatedCase> {};

TEST_P(RelatedPageTest, PageAsksForARelatedPage) {
    const RelatedCase& c = GetParam();
    Show(c.pageId, c.subId, c.key);
    ForgetAsked();
    m_pFrame->SendMessage(WM_SWITCH_RELATED_PAGE, 0, c.command);
    EXPECT_EQ(Asked().pageId, c.expectedId) << c.what;
    if (c.expectedId != 1) {
        EXPECT_EQ(Asked().subId, c.expectedSub) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, RelatedPageTest, ::testing::Values(
    RelatedCase{"minutes of a contract", 0x8063, 0x0102030C, kFutures, 32978, 96, 0x01000330},
    RelatedCase{"ticks of a contract", 0x8063, 0x0102030C, kFutures, 32977, 0x8060, 0x01000330},
    RelatedCase{"day bars of a contract", 0x8060, 0x0102FF30, kFutures, 32989, 0x8063, 0x0102FF0C},
    RelatedCase{"day bars of a stock", 96, 0x30, kStock, 32989, 99, 0x0C},
    RelatedCase{"week bars of an index", 21, 0x30, kShIndex, 32990, 611, 0x0D},
    RelatedCase{"minutes of an index", 611, 12, kShIndex, 32978, 20, 0x30},
    RelatedCase{"ticks of an index", 611, 12, kShIndex, 32977, 1, 0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// ---- Enter -------------------------------------------------------------------------------

struct EnterCase {
    const char* what;
    uint16_t pageId;       // the active page
    InstrumentKey key;     // the instrument chosen
    int kind;              // g_CurInstrumentKind
    int period;            // g_AnalysisPeriod
    uint16_t expectedId;   // 1: nothing opens
    uint32_t expectedSub;
};

class EnterTest : public KeyNavigationTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterTest, EnterOpensThePageOfTheChosenInstrument) {
    const EnterCase& c = GetParam();
    Show(c.pageId, c.pageId == 114 ? 0x8400 : 0, kStock);
    ForgetAsked();
    g_pCurInstrument = LookupInstrument(&c.key, nullptr);
    ASSERT_NE(g_pCurInstrument, nullptr);
    g_CurInstrumentKind = c.kind;
    g_AnalysisPeriod = c.period;
    m_pFrame->SetTypedCode("600000");
    Key(VK_RETURN);
    EXPECT_EQ(g_CurInstrumentKind, 0) << c.what;
    EXPECT_EQ(m_pFrame->m_nTypedCodeLength, 0) << c.what;
    EXPECT_EQ(g_SelectedCodeId, -1) << c.what;
    if (c.expectedId == 1) {
        EXPECT_EQ(Active()->m_Page.pageId, c.pageId) << c.what;
        return;
    }
    EXPECT_EQ(Asked().pageId, c.expectedId) << c.what;
    EXPECT_EQ(Asked().subId, c.expectedSub) << c.what;
    EXPECT_EQ(std::memcmp(&Asked().code.key, &c.key, sizeof c.key), 0) << c.what;
    EXPECT_EQ(Active()->m_Page.pageId, c.expectedId) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Pages, EnterTest, ::testing::Values(
    EnterCase{"contract on the blank page", 2, kFutures, 2, 12, 114, 0x8500},
    EnterCase{"care pane contract on the blank page", 2, kFutures, 102, 12, 0x8063, 0},
    EnterCase{"contract ticks from a list", 114, kFutures, 2, 0, 0x8060, 0x30},
    EnterCase{"contract minutes from a list", 114, kFutures, 2, 1, 96, 0x30},
    EnterCase{"contract chart from a list", 114, kFutures, 2, 12, 0x8063, 0},
    EnterCase{"stock minutes from a list", 114, kStock, 1, 1, 96, 0x30},
    EnterCase{"stock chart from a list", 114, kStock, 1, 12, 99, 0},
    EnterCase{"index chart from a list", 114, kShIndex, 1, 12, 611, 12},
    EnterCase{"index minutes from a list", 114, kSzIndex, 1, 1, 34, 0},
    EnterCase{"list category", 114, kFutures, 6, 12, 0x8063, 0x030C},
    EnterCase{"nothing chosen by kind", 114, kFutures, 0, 12, 1, 0},
    EnterCase{"a chart keeps its page", 0x8063, kStock, 1, 1, 99, 0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(KeyNavigationTest, ListCategoryOnTheBlankPageGoesIntoTheSelector) {
    Show(2, 0, kStock);
    g_pCurInstrument = LookupInstrument(&kFutures, nullptr);
    g_CurInstrumentKind = 5;
    Key(VK_RETURN);
    EXPECT_EQ(Active()->m_Page.pageId, 114);
    EXPECT_EQ(Active()->m_Page.subId, 0x8500u);
    EXPECT_EQ(Active()->m_Page.code.selector, 3);
}

TEST_F(KeyNavigationTest, EnterWithoutAnInstrumentInTheTablesDoesNothing) {
    Show(114, 0x8400, kStock);
    InstrumentRecord outside {};
    g_pCurInstrument = &outside;
    g_CurInstrumentKind = 1;
    CBasePageView* pBefore = Active();
    Key(VK_RETURN);
    EXPECT_EQ(Active(), pBefore);
    EXPECT_EQ(g_CurInstrumentKind, 1);  // nothing was prepared, nothing reset
}

// ---- PageUp and PageDown over the carried list ------------------------------------------------

TEST_F(KeyNavigationTest, PageDownWrapsOverTheCarriedList) {
    ASSERT_EQ(Open(114, 0x8400), 1);
    auto* pList = DYNAMIC_DOWNCAST(CReportPageView, Active());
    ASSERT_NE(pList, nullptr);
    pList->m_pCodeList = std::make_unique<CodeItem[]>(3);
    pList->m_pCodeList[0] = MakeItem('0', "au0406", 5);
    pList->m_pCodeList[1] = MakeItem('0', "rb0405", 0);
    pList->m_pCodeList[2] = MakeItem('0', "rb0410", 1);
    pList->m_nCodeCount = 3;
    ASSERT_EQ(Open(0x8063, 12, MakeKey('0', "rb0410")), 1);
    ASSERT_EQ(State()->m_nCarriedPos, 2);

    g_KeepChartPeriod = 0;
    Key(VK_NEXT);
    EXPECT_EQ(State()->m_nCarriedPos, 0);
    EXPECT_EQ(std::memcmp(Active()->m_Page.code.key.code, "au0406", 6), 0);
    EXPECT_EQ(Active()->m_Page.code.index, 5);
    EXPECT_EQ(Active()->m_Page.subId, 12u);
    EXPECT_EQ(g_KeepChartPeriod, 0);  // the new chart page took the one-shot flag
    Key(VK_PRIOR);
    Key(VK_PRIOR);
    EXPECT_EQ(State()->m_nCarriedPos, 1);
    EXPECT_EQ(std::memcmp(Active()->m_Page.code.key.code, "rb0405", 6), 0);
}

TEST_F(KeyNavigationTest, PageDownWithoutACarriedListDoesNothing) {
    ASSERT_EQ(Open(0x8063, 12, kFutures), 1);
    CBasePageView* pBefore = Active();
    Key(VK_NEXT);
    EXPECT_EQ(Active(), pBefore);
}

// ---- Escape ------------------------------------------------------------------------------------

TEST_F(KeyNavigationTest, EscapeFirstTakesBackATypedCode) {
    ASSERT_EQ(Open(114, 1), 1);
    ASSERT_EQ(Open(114, 2), 1);
    m_pFrame->SetTypedCode("RB05");
    Key(VK_ESCAPE);
    EXPECT_EQ(m_pFrame->m_nTypedCodeLength, 0);
    EXPECT_EQ(Active()->m_Page.subId, 2u);
    Key(VK_ESCAPE);
    EXPECT_EQ(Active()->m_Page.subId, 1u);
}

// ---- Window linkage ------------------------------------------------------------------------------

// A quote list above two chart panes, one of them unlinked by its pane flag.
TEST_F(KeyNavigationTest, EnterOnALinkedListSwitchesOnlyTheLinkedChart) {
    for (int i = 0; i < 2; ++i) {
        CVmSplitWnd* pLeaf = Active()->m_pSplitWnd;
        CRect client;
        pLeaf->GetClientRect(client);
        pLeaf->SplitRow(client.Height() / 2);  // answers FALSE when a parent made the row
    }
    std::vector<HWND> panes = PageViewHandles(m_pFrame->m_pPageDoc);
    ASSERT_EQ(panes.size(), 3u);
    auto open = [&](size_t pane, uint16_t pageId, uint32_t subId) {
        m_pFrame->SetActiveView(PageViewFromHandle(panes[pane]));
        ASSERT_EQ(Open(pageId, subId, kFutures), 1);
        panes[pane] = Active()->m_hWnd;
    };
    g_AnalysisPeriod = 14;  // a chart opened afresh takes the program's current period
    open(1, 0x8063, 14);
    open(2, 0x8063, 14);
    PageViewFromHandle(panes[2])->m_Page.flags |= PAGE_NOT_LINKED;
    open(0, 114, 0x8400);
    CBasePageView* pList = Active();

    g_WindowLink = 1;
    InstrumentKey chosen = MakeKey('0', "au0406");
    g_pCurInstrument = LookupInstrument(&chosen, nullptr);
    g_CurInstrumentKind = 2;
    g_AnalysisPeriod = 12;
    g_KeepChartPeriod = 0;
    Key(VK_RETURN);
    g_WindowLink = 0;

    EXPECT_EQ(Active(), pList);  // the list stays where it is
    EXPECT_EQ(pList->m_Page.pageId, 114);
    EXPECT_EQ(g_KeepChartPeriod, 0);  // taken by the linked chart page
    CBasePageView* pUnlinked = PageViewFromHandle(panes[2]);
    ASSERT_NE(pUnlinked, nullptr);
    EXPECT_EQ(std::memcmp(pUnlinked->m_Page.code.key.code, "rb0405", 6), 0);
    EXPECT_EQ(PageViewFromHandle(panes[1]), nullptr);  // replaced by the switch
    int linked = 0;
    for (HWND h : PageViewHandles(m_pFrame->m_pPageDoc)) {
        CBasePageView* pView = PageViewFromHandle(h);
        if (pView == pList || pView == pUnlinked) continue;
        EXPECT_EQ(pView->m_Page.pageId, 0x8063);
        EXPECT_EQ(std::memcmp(pView->m_Page.code.key.code, "au0406", 6), 0);
        EXPECT_EQ(pView->m_Page.subId, 14u);  // the chart keeps its period
        ++linked;
    }
    EXPECT_EQ(linked, 1);
}

// Without linked chart panes the list itself opens the chart; with linkage, an Enter that
// prepared nothing switches nothing.
TEST_F(KeyNavigationTest, EnterOnALinkedListWithoutChartsOpensInTheList) {
    ASSERT_EQ(Open(114, 0x8400), 1);
    g_WindowLink = 1;
    g_pCurInstrument = LookupInstrument(&kFutures, nullptr);
    g_CurInstrumentKind = 0;
    CBasePageView* pList = Active();
    Key(VK_RETURN);
    EXPECT_EQ(Active(), pList);
    g_CurInstrumentKind = 2;
    g_AnalysisPeriod = 12;
    Key(VK_RETURN);
    g_WindowLink = 0;
    EXPECT_EQ(Active()->m_Page.pageId, 0x8063);
}

// ---- Typed characters ------------------------------------------------------------------------------

TEST_F(KeyNavigationTest, TypedCharacterOpensTheWizardOnce) {
    CCodeLookupPopup& popup = m_pFrame->m_CodeLookup;
    m_pFrame->SendMessage(WM_CHAR, 'r', kFromPage);
    EXPECT_TRUE(popup.IsWindowVisible());
    platform::ProcessPendingEvents();
    EXPECT_EQ(::GetFocus(), popup.GetInputWnd());
    EXPECT_STREQ(popup.GetInput(), "R");
    // A character that still comes this way with the focus already in the line (typed before
    // the window system moved the keyboard) goes on to it, behind the first (the offscreen
    // screen's activation selects the line's text, which a real one leaves alone).
    ::SendMessage(popup.GetInputWnd(), EM_SETSEL, 1, 1);
    m_pFrame->SendMessage(WM_CHAR, 'b', kFromPage);
    platform::ProcessPendingEvents();
    EXPECT_STREQ(popup.GetInput(), "RB");
    // Enter and Tab open nothing.
    popup.ShowPopup(0);
    m_pFrame->SendMessage(WM_CHAR, '\r', kFromPage);
    m_pFrame->SendMessage(WM_CHAR, '\t', kFromPage);
    EXPECT_FALSE(popup.IsWindowVisible());
}

// Typed fast, the keys reach the page or the wizard's line by where the window system had the
// keyboard when each came, not by where the focus is: with the focus already in the line, those
// that still come to the page reach the line too, in the order typed.
TEST_F(KeyNavigationTest, CharactersTypedWhileTheWizardOpensReachItInOrder) {
    CCodeLookupPopup& popup = m_pFrame->m_CodeLookup;
    const HWND hPage = Active()->m_hWnd, hLine = popup.GetInputWnd();
    m_pFrame->ShowCodeLookup(5);
    platform::ProcessPendingEvents();
    ASSERT_EQ(::GetFocus(), hLine);
    auto type = [](HWND h, char c) {
        const char text[2] = {c, 0};
        platform::SimulateKeyPress(h, c >= 'a' ? UINT(c - 'a' + 'A') : UINT(c), 0, text);
    };
    type(hPage, 'c');
    type(hPage, 'u');
    type(hLine, '2');
    type(hPage, '7');
    type(hLine, '0');
    type(hPage, '2');
    platform::ProcessPendingEvents();
    EXPECT_TRUE(popup.IsWindowVisible());
    EXPECT_STREQ(popup.GetInput(), "CU2702");
}

TEST_F(KeyNavigationTest, TypedCodeKeepsNineCharactersOrTheChosenKey) {
    m_pFrame->SetTypedCode("ABCDEFGHIJKL");
    EXPECT_EQ(m_pFrame->m_nTypedCodeLength, 9);
    EXPECT_STREQ(m_pFrame->m_TypedCode, "ABCDEFGHI");
    g_pCurInstrument = LookupInstrument(&kFutures, nullptr);
    g_CurInstrumentKind = 2;
    m_pFrame->SetTypedCode("rb0405");
    EXPECT_EQ(m_pFrame->m_nTypedCodeLength, 6);
    EXPECT_EQ(std::memcmp(m_pFrame->m_TypedCode, &kFutures, sizeof kFutures), 0);
    m_pFrame->ClearTypedCode();
    EXPECT_EQ(m_pFrame->m_nTypedCodeLength, 0);
    EXPECT_EQ(m_pFrame->m_TypedCode[0], 0);
}

}  // namespace
