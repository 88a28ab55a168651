// The layout splitter in the running frame: splitting at the layout's edge and deleting by
// dragging a bar to it (through real mouse messages), collapsing nodes, pane ids, and screen
// files saved, loaded, scaled and refused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "analysis/TechAnalisysPageView.h"
#include "market/AppPaths.h"
#include "market/FrameConfig.h"
#include "market/SysControl.h"
#include "pages/ReportPageView.h"
#include "platform/core/File.h"
#include "platform/dialogs/CommonDialogs.h"
#include "shell/BlankView.h"
#include "shell/ScreenFile.h"
#include "tests/platform/WndTestUtil.h"
#include "tests/shell/RunningFrame.h"

namespace {

// Screen-file bytes, record by record.
class ScreenBuilder {
public:
    ScreenBuilder& Header(uint32_t width, uint32_t height, uint32_t sizeBlock = 12) {
        m_bytes.insert(m_bytes.end(), SCREEN_MAGIC, SCREEN_MAGIC + sizeof SCREEN_MAGIC);
        return U32(sizeBlock).U32(width).U32(height);
    }
    ScreenBuilder& Leaf(uint16_t pageId, BYTE market = 0, const char* code = "", uint32_t extraFlags = 0,
                        uint32_t declaredSize = 0) {
        PageDescriptor pd;
        InitPageDescriptor(&pd);
        pd.pageId = pageId;
        pd.code.key = MakeKey(market, code);
        uint32_t size = 30 + ((extraFlags & SCREEN_SPREAD) ? SCREEN_SPREAD_SIZE : 0) + ((extraFlags & SCREEN_FONT) ? 60 : 0);
        U32(declaredSize ? declaredSize : size).U32(SCREEN_LEAF | extraFlags).U16(99);
        Bytes(&pd, sizeof pd);
        return *this;
    }
    ScreenBuilder& Node(uint32_t flags, std::vector<int32_t> sizes) {
        U32(8 + 4 * (uint32_t)sizes.size()).U32(flags);
        for (int32_t s : sizes) U32((uint32_t)s);
        return *this;
    }
    ScreenBuilder& Bytes(const void* p, size_t n) {
        m_bytes.insert(m_bytes.end(), (const BYTE*)p, (const BYTE*)p + n);
        return *this;
    }
    ScreenBuilder& U32(uint32_t v) { return Bytes(&v, 4); }
    ScreenBuilder& U16(uint16_t v) { return Bytes(&v, 2); }
    const std::vector<BYTE>& Take() const { return m_bytes; }

private:
    std::vector<BYTE> m_bytes;
};

class LayoutSplitterTest : public RunningFrameTest {
protected:
    CVmSplitWnd* Root() { return m_pFrame->m_pRootSplitter.get(); }
    CVmSplitWnd* Top() { return Root()->GetChild(0); }
    static CRect ClientRect(CWnd* pWnd) {
        CRect r;
        pWnd->GetClientRect(r);
        return r;
    }
    static CBasePageView* ViewOf(CVmSplitWnd* pLeaf) { return DYNAMIC_DOWNCAST(CBasePageView, pLeaf->GetLeafView()); }
    static void Drag(CWnd* pWnd, CPoint from, CPoint to) { DragLeftButton(pWnd->m_hWnd, from, to); }
    // Splits the active leaf by a drag from the layout's bottom (right) edge.
    void DragSplit(bool bRows, int to) {
        CVmSplitWnd* pLeaf = Active()->m_pSplitWnd;
        CRect c = ClientRect(pLeaf);
        if (bRows) Drag(pLeaf, CPoint(c.Width() / 2, c.bottom - 1), CPoint(c.Width() / 2, to));
        else Drag(pLeaf, CPoint(c.right - 1, c.Height() / 2), CPoint(to, c.Height() / 2));
    }
    std::string Path(const char* name) { return Native(name); }
    void WriteFile(const char* name, const std::vector<BYTE>& bytes) {
        TempDir::Write(Native(name), std::string(bytes.begin(), bytes.end()));
    }
    std::vector<BYTE> ReadFile(const char* name) {
        CFile file;
        if (!file.Open(Native(name).c_str(), CFile::modeRead | CFile::typeBinary)) return {};
        std::vector<BYTE> bytes((size_t)file.GetLength());
        file.Read(bytes.data(), (UINT)bytes.size());
        return bytes;
    }
};

TEST_F(LayoutSplitterTest, DraggingFromTheBottomEdgeSplitsOffANewPane) {
    CBasePageView* pFirst = Active();
    CVmSplitWnd* pFirstLeaf = pFirst->m_pSplitWnd;
    const int height = ClientRect(Top()).Height();
    DragSplit(true, height / 2);

    // The leaf was wrapped into a node of two rows; the new pane shows the blank page and is active.
    CVmSplitWnd* pNode = Top();
    ASSERT_FALSE(pNode->m_bLeaf);
    EXPECT_EQ(pNode->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    ASSERT_EQ(pNode->GetRowCount(), 2);
    EXPECT_EQ(pNode->GetColumnCount(), 1);
    EXPECT_EQ(pNode->GetChild(0), pFirstLeaf);
    CVmSplitWnd* pNew = pNode->GetChild(1);
    ASSERT_TRUE(pNew && pNew->m_bLeaf);
    EXPECT_EQ(pNew->GetDlgCtrlID(), AFX_IDW_PANE_FIRST + 16);
    EXPECT_NE(pNew->m_nPaneId, pFirstLeaf->m_nPaneId);
    ASSERT_NE(pNew->GetPaneState(), nullptr);
    EXPECT_TRUE(ViewOf(pNew)->IsKindOf(RUNTIME_CLASS(CBlankView)));
    EXPECT_EQ(Active(), ViewOf(pNew));
    EXPECT_EQ(ViewCount(), 2);
    int top = 0, bottom = 0, min = 0;
    pNode->GetRowInfo(0, top, min);
    pNode->GetRowInfo(1, bottom, min);
    EXPECT_NEAR(top, height / 2, 6);
    EXPECT_NEAR(bottom, height - height / 2, 12);

    // A page switch happens in the active pane only.
    ASSERT_EQ(Open(114, 0x8400), 1);
    EXPECT_EQ(ViewOf(pFirstLeaf), pFirst);
    EXPECT_TRUE(ViewOf(pNew)->IsKindOf(RUNTIME_CLASS(CReportPageView)));

    // A column split at the right edge of the new pane.
    const int width = ClientRect(pNew).Width();
    DragSplit(false, width / 3);
    CVmSplitWnd* pColumns = pNode->GetChild(1);
    ASSERT_FALSE(pColumns->m_bLeaf);
    EXPECT_EQ(pColumns->GetColumnCount(), 2);
    EXPECT_EQ(pColumns->GetChild(0), pNew);
    EXPECT_EQ(pColumns->GetDlgCtrlID(), AFX_IDW_PANE_FIRST + 16);
    EXPECT_EQ(pColumns->GetChild(1)->GetDlgCtrlID(), AFX_IDW_PANE_FIRST + 1);
}

// Splitting where the new pane would be under 10 pixels, or within 10 pixels of the old last
// one, halves the last one instead.
TEST_F(LayoutSplitterTest, ASplitTooNearAnEdgeHalvesTheLastRow) {
    DragSplit(true, ClientRect(Top()).Height() / 2);
    CVmSplitWnd* pNode = Top();
    int last = 0, min = 0;
    pNode->GetRowInfo(1, last, min);
    CRect inside = ClientRect(pNode);
    inside.DeflateRect(2, 2);
    // At 4 pixels above the bottom: the new row would be too small.
    ASSERT_TRUE(pNode->SplitRow(inside.Height() + 2 - 5 - 4));
    ASSERT_EQ(pNode->GetRowCount(), 3);
    int second = 0, third = 0;
    pNode->GetRowInfo(1, second, min);
    pNode->GetRowInfo(2, third, min);
    EXPECT_EQ(second, last - last / 2);
    EXPECT_NEAR(third, last / 2 - 5, 1);
}

// A splitter with scroll bars has one for each row: a new row gets one, a deleted row's goes
// and those below it move up with their rows.
TEST_F(LayoutSplitterTest, RowsOfASplitterWithScrollBarsKeepOneEach) {
    DragSplit(true, ClientRect(Top()).Height() / 2);
    CVmSplitWnd* pNode = Top();
    pNode->SetScrollStyle(WS_VSCROLL);
    const auto bars = [&] {
        std::vector<int> ids;
        for (int i = 0; i < 4; ++i)
            if (pNode->GetDlgItem(AFX_IDW_VSCROLL_FIRST + i)) ids.push_back(i);
        return ids;
    };
    ASSERT_EQ(bars(), (std::vector<int> { 0, 1 }));
    int last = 0, min = 0;
    pNode->GetRowInfo(1, last, min);
    ASSERT_TRUE(pNode->SplitRow(ClientRect(pNode).Height() - last / 2));
    ASSERT_EQ(pNode->GetRowCount(), 3);
    EXPECT_EQ(bars(), (std::vector<int> { 0, 1, 2 }));
    CWnd* pThird = pNode->GetDlgItem(AFX_IDW_VSCROLL_FIRST + 2);
    pNode->DeleteRow(1);
    ASSERT_EQ(pNode->GetRowCount(), 2);
    EXPECT_EQ(bars(), (std::vector<int> { 0, 1 }));
    EXPECT_EQ(pNode->GetDlgItem(AFX_IDW_VSCROLL_FIRST + 1), pThird);
}

TEST_F(LayoutSplitterTest, DraggingTheLastBarToTheEdgeDeletesThePaneAndCollapsesTheNode) {
    CVmSplitWnd* pFirstLeaf = Top();
    CBasePageView* pFirst = Active();
    DragSplit(true, ClientRect(Top()).Height() / 2);
    CVmSplitWnd* pNode = Top();
    const WORD goneId = pNode->GetChild(1)->m_nPaneId;
    int top = 0, min = 0;
    pNode->GetRowInfo(0, top, min);
    const CRect c = ClientRect(pNode);
    Drag(pNode, CPoint(c.Width() / 2, 2 + top + 2), CPoint(c.Width() / 2, c.bottom - 1));

    // The collapse is posted: the remaining leaf then takes the node's place and id.
    platform::ProcessPendingEvents(50);
    ASSERT_EQ(Top(), pFirstLeaf);
    EXPECT_EQ(pFirstLeaf->GetParent(), Root());
    EXPECT_EQ(pFirstLeaf->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(Root()->m_Children.size(), 1u);
    EXPECT_EQ(Active(), pFirst);
    EXPECT_EQ(ViewCount(), 1);
    EXPECT_NE(pFirstLeaf->m_nPaneId, goneId);
    EXPECT_EQ(ClientRect(pFirstLeaf).Height(), ClientRect(Root()).Height());
}

TEST_F(LayoutSplitterTest, DeletingAcrossTheTreesOrientationIsRefused) {
    DragSplit(false, ClientRect(Top()).Width() / 2);
    CVmSplitWnd* pNode = Top();
    ASSERT_EQ(pNode->GetColumnCount(), 2);
    pNode->DeleteRow(0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "意外错误:m_nCols>1 && DeleteRow!");
    EXPECT_EQ(pNode->GetColumnCount(), 2);
}

// No hit while a pane is maximised; the split boxes only at the layout's edge.
TEST_F(LayoutSplitterTest, SplitBoxesOnlyAtTheLayoutsEdge) {
    CVmSplitWnd* pLeaf = Top();
    CRect c = ClientRect(pLeaf);
    g_PaneMaximized = 1;
    Drag(pLeaf, CPoint(c.Width() / 2, c.bottom - 1), CPoint(c.Width() / 2, c.Height() / 2));
    EXPECT_TRUE(Top()->m_bLeaf);
    g_PaneMaximized = 0;
    DragSplit(true, c.Height() / 2);
    CVmSplitWnd* pUpper = Top()->GetChild(0);
    // The upper pane's bottom is not the layout's bottom: dragging there splits nothing.
    c = ClientRect(pUpper);
    Drag(pUpper, CPoint(c.Width() / 2, c.bottom - 1), CPoint(c.Width() / 2, c.Height() / 2));
    EXPECT_EQ(Top()->GetRowCount(), 2);
    EXPECT_TRUE(pUpper->m_bLeaf);
}

TEST_F(LayoutSplitterTest, PaneIdsSkipIdsInUseAfterWrapping) {
    const WORD first = Top()->m_nPaneId;
    g_PaneIdCounter = 0xFFFF;
    DragSplit(true, ClientRect(Top()).Height() / 2);
    EXPECT_EQ(Top()->GetChild(1)->m_nPaneId, 0xFFFF);
    g_PaneIdCounter = first;
    DragSplit(true, ClientRect(Top()->GetChild(1)).Height() / 2);
    const WORD third = Active()->m_pSplitWnd->m_nPaneId;
    EXPECT_NE(third, first);
    EXPECT_NE(third, 0xFFFF);
    EXPECT_EQ(third, first + 1);
}

// ---- Screen files.

TEST_F(LayoutSplitterTest, OnePaneScreenIsTheHeaderAndOneLeafRecord) {
    ASSERT_EQ(Open(114, 0x8400), 1);
    ASSERT_TRUE(m_pFrame->SaveScreen(Path("one.scr").c_str()));
    std::vector<BYTE> bytes = ReadFile("one.scr");
    ASSERT_EQ(bytes.size(), 25u + 30u);
    ScreenFileHeader header;
    std::memcpy(&header, bytes.data(), sizeof header);
    EXPECT_STREQ(header.magic, "ThisIsKelScr");
    EXPECT_EQ(header.sizeBlock, 12u);
    CRect root = ClientRect(Root());
    EXPECT_EQ(header.width, (uint32_t)root.Width());
    EXPECT_EQ(header.height, (uint32_t)root.Height());
    ScreenLeafRecord leaf;
    std::memcpy(&leaf, bytes.data() + 25, sizeof leaf);
    EXPECT_EQ(leaf.header.size, 30u);
    EXPECT_EQ(leaf.header.flags, 0x400u);
    EXPECT_EQ(leaf.paneId, Top()->m_nPaneId);
    EXPECT_EQ(std::memcmp(&leaf.page, &Active()->m_Page, sizeof leaf.page), 0);

    // With the pane's own font the record grows by the 60-byte LOGFONT.
    g_SysControl.SetFont(0x10000 + Top()->m_nPaneId, CSysControl::CreateFont("黑体", 20, 1, 0));
    ASSERT_TRUE(m_pFrame->SaveScreen(Path("font.scr").c_str()));
    bytes = ReadFile("font.scr");
    ASSERT_EQ(bytes.size(), 25u + 90u);
    std::memcpy(&leaf, bytes.data() + 25, sizeof leaf);
    EXPECT_EQ(leaf.header.flags, 0x402u);
    LOGFONT lf;
    std::memcpy(&lf, bytes.data() + 25 + 30, sizeof lf);
    EXPECT_EQ(lf.lfHeight, -20);
    EXPECT_STREQ(lf.lfFaceName, "黑体");
}

// A layout saved and loaded again has the same tree, pages, fonts and sizes; the spread chart
// keeps its own set-up.
TEST_F(LayoutSplitterTest, SavedLayoutLoadsAsTheSameTree) {
    ASSERT_EQ(Open(114, 0x8400), 1);
    DragSplit(true, ClientRect(Top()).Height() / 3);
    ASSERT_EQ(Open(0x8063, 12, MakeKey('0', "rb0405")), 1);
    DragSplit(false, ClientRect(Active()->m_pSplitWnd).Width() / 2);
    ASSERT_EQ(Open(0x8065), 1);
    auto* pSpread = DYNAMIC_DOWNCAST(CQhTechCompView, Active());
    ASSERT_NE(pSpread, nullptr);
    for (int i = 0; i < SCREEN_SPREAD_SIZE; ++i) pSpread->m_Setup[i] = (BYTE)(i * 7);
    g_SysControl.SetFont(0x10000 + pSpread->m_pSplitWnd->m_nPaneId, CSysControl::CreateFont("宋体", 14, 0, 0));
    int row0 = 0, col0 = 0, min = 0;
    Top()->GetRowInfo(0, row0, min);
    Top()->GetChild(1)->GetColumnInfo(0, col0, min);
    ASSERT_TRUE(m_pFrame->SaveScreen(Path("three.scr").c_str()));
    std::vector<BYTE> saved = ReadFile("three.scr");

    // Another layout, then the file again.
    ASSERT_EQ(Open(144, 1), 1);
    m_pFrame->OnOpenScreen();  // cancelled by the dialog hook: nothing changes
    std::memset(g_SpreadAnalysisSetup, 0, sizeof g_SpreadAnalysisSetup);
    ASSERT_TRUE(m_pFrame->LoadScreen(Path("three.scr").c_str()));
    EXPECT_TRUE(m_messages.empty());

    CVmSplitWnd* pNode = Top();
    ASSERT_EQ(pNode->GetRowCount(), 2);
    CVmSplitWnd* pList = pNode->GetChild(0);
    CVmSplitWnd* pColumns = pNode->GetChild(1);
    ASSERT_TRUE(pList->m_bLeaf);
    ASSERT_FALSE(pColumns->m_bLeaf);
    ASSERT_EQ(pColumns->GetColumnCount(), 2);
    EXPECT_TRUE(ViewOf(pList)->IsKindOf(RUNTIME_CLASS(CReportPageView)));
    EXPECT_EQ(ViewOf(pList)->m_Page.subId, 0x8400u);
    CBasePageView* pChart = ViewOf(pColumns->GetChild(0));
    EXPECT_TRUE(pChart->IsKindOf(RUNTIME_CLASS(CQhTechAnalisysPageView)));
    EXPECT_EQ(pChart->m_Page.subId, 12u);
    auto* pLoaded = DYNAMIC_DOWNCAST(CQhTechCompView, ViewOf(pColumns->GetChild(1)));
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_TRUE(pLoaded->m_bSetupGiven);
    EXPECT_EQ(pLoaded->m_Setup[100], (BYTE)700);
    EXPECT_EQ(pLoaded->m_Setup[SPREAD_SETUP_SIZE], (BYTE)(SPREAD_SETUP_SIZE * 7));
    EXPECT_EQ(g_SpreadAnalysisSetup[100], (BYTE)700);
    // Pane ids start again at 16, in file order; the font came back under its new pane.
    EXPECT_EQ(pList->m_nPaneId, 16);
    EXPECT_EQ(pColumns->GetChild(1)->m_nPaneId, 18);
    CFont* pFont = GetFont(0x10000 + 18);
    ASSERT_NE(pFont, nullptr);
    LOGFONT lf;
    ASSERT_TRUE(pFont->GetLogFont(&lf));
    EXPECT_EQ(lf.lfHeight, -14);
    int row = 0, col = 0;
    pNode->GetRowInfo(0, row, min);
    pColumns->GetColumnInfo(0, col, min);
    EXPECT_EQ(row, row0);
    EXPECT_EQ(col, col0);
    EXPECT_EQ(ViewCount(), 3);
    EXPECT_EQ(Active(), ViewOf(pList));  // the document's first view

    // Saved again, it is the same file but for the pane ids.
    ASSERT_TRUE(m_pFrame->SaveScreen(Path("again.scr").c_str()));
    std::vector<BYTE> again = ReadFile("again.scr");
    ASSERT_EQ(again.size(), saved.size());
}

// The node sizes of a file saved at 1000 x 600 follow the layout's size now, truncated.
TEST_F(LayoutSplitterTest, LoadedSizesAreScaledToTheLayout) {
    ScreenBuilder b;
    b.Header(1000, 600).Node(SCREEN_ROWS, {301, 294}).Leaf(114).Node(SCREEN_COLUMNS, {333, 662}).Leaf(2).Leaf(2);
    WriteFile("scaled.scr", b.Take());
    ASSERT_TRUE(m_pFrame->LoadScreen(Path("scaled.scr").c_str()));
    CRect root = ClientRect(Root());
    int row = 0, col = 0, min = 0;
    Top()->GetRowInfo(0, row, min);
    Top()->GetChild(1)->GetColumnInfo(0, col, min);
    EXPECT_EQ(row, (int)(301 * ((double)root.Height() / 600)));
    EXPECT_EQ(col, (int)(333 * ((double)root.Width() / 1000)));
    EXPECT_EQ(min, 1);
}

// Saved sizes at the 32-bit limits of a file saved on a tiny screen: held at 0 and the largest
// size instead of passing the int range.
TEST_F(LayoutSplitterTest, HugeSavedSizesAreHeldToTheIntRange) {
    ScreenBuilder b;
    b.Header(1, 1).Node(SCREEN_ROWS, {INT32_MAX, INT32_MIN}).Leaf(114).Leaf(2);
    WriteFile("huge.scr", b.Take());
    ASSERT_TRUE(m_pFrame->LoadScreen(Path("huge.scr").c_str()));
    ASSERT_EQ(Top()->GetRowCount(), 2);
    EXPECT_EQ(ViewCount(), 2);
    int size = -1, min = 0;
    Top()->GetRowInfo(0, size, min);
    EXPECT_GT(size, 0);  // the huge size fills the layout rather than wrapping to nothing
}

TEST_F(LayoutSplitterTest, LeafOfAnUnknownPageGetsTheBlankPage) {
    ScreenBuilder b;
    b.Header(800, 600).Node(SCREEN_COLUMNS, {400, 395}).Leaf(24).Leaf(0x8063, '0', "xx0000");
    WriteFile("unknown.scr", b.Take());
    ASSERT_TRUE(m_pFrame->LoadScreen(Path("unknown.scr").c_str()));
    ASSERT_EQ(Top()->GetColumnCount(), 2);
    CBasePageView* pUnknown = ViewOf(Top()->GetChild(0));
    EXPECT_TRUE(pUnknown->IsKindOf(RUNTIME_CLASS(CBlankView)));
    EXPECT_EQ(pUnknown->m_Page.pageId, 2);
    // A chart of an instrument that does not exist fails its initial update: the blank page too.
    CBasePageView* pFailed = ViewOf(Top()->GetChild(1));
    EXPECT_TRUE(pFailed->IsKindOf(RUNTIME_CLASS(CBlankView)));
    EXPECT_EQ(ViewCount(), 2);
}

struct BadScreenCase {
    const char* name;
    std::vector<BYTE> (*make)();
    bool bMessage;  // refused with a message; otherwise ignored silently
};
class BadScreenFileTest : public LayoutSplitterTest, public ::testing::WithParamInterface<BadScreenCase> {};

TEST_P(BadScreenFileTest, IsRefusedAndTheLayoutStays) {
    ASSERT_EQ(Open(114, 0x8400), 1);
    CBasePageView* pView = Active();
    CVmSplitWnd* pTop = Top();
    WriteFile("bad.scr", GetParam().make());
    EXPECT_FALSE(m_pFrame->LoadScreen(Path("bad.scr").c_str()));
    EXPECT_EQ(Top(), pTop);
    EXPECT_EQ(Active(), pView);
    EXPECT_EQ(ViewCount(), 1);
    if (GetParam().bMessage) {
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], "屏幕文件已损坏, 不能调入!");
    } else {
        EXPECT_TRUE(m_messages.empty());
    }
}
INSTANTIATE_TEST_SUITE_P(Files, BadScreenFileTest, ::testing::Values(
    BadScreenCase{"MagicOnly", [] { return ScreenBuilder().Header(800, 600).Take(); }, true},
    BadScreenCase{"ThirteenBytes", [] { return std::vector<BYTE>(SCREEN_MAGIC, SCREEN_MAGIC + 13); }, false},
    BadScreenCase{"WrongMagic", [] {
        auto v = ScreenBuilder().Header(800, 600).Leaf(114).Take();
        v[0] = 'X';
        return v;
    }, false},
    BadScreenCase{"EmptySize", [] { return ScreenBuilder().Header(0, 600).Leaf(114).Take(); }, true},
    BadScreenCase{"SizeBlockNotTwelve", [] { return ScreenBuilder().Header(800, 600, 16).Leaf(114).Take(); }, true},
    BadScreenCase{"LeafPastTheEnd", [] { return ScreenBuilder().Header(800, 600).Leaf(114, 0, "", 0, 31).Take(); }, true},
    BadScreenCase{"LeafShorterThanItsParts", [] { return ScreenBuilder().Header(800, 600).Leaf(114, 0, "", 0, 20).Take(); }, true},
    BadScreenCase{"SpreadMissing", [] {
        return ScreenBuilder().Header(800, 600).Leaf(0x8065, 0, "", SCREEN_SPREAD, 30).Take();
    }, true},
    BadScreenCase{"ChildMissing", [] {
        return ScreenBuilder().Header(800, 600).Node(SCREEN_ROWS, {300, 295}).Leaf(114).Take();
    }, true},
    BadScreenCase{"NodeOfNoPanes", [] { return ScreenBuilder().Header(800, 600).Node(SCREEN_ROWS, {}).Take(); }, true},
    BadScreenCase{"NeitherLeafNorNode", [] { return ScreenBuilder().Header(800, 600).U32(8).U32(0x100).Take(); }, true},
    BadScreenCase{"DeepNesting", [] {
        ScreenBuilder b;
        b.Header(800, 600);
        for (int i = 0; i < 40; ++i) b.Node(i % 2 ? SCREEN_ROWS : SCREEN_COLUMNS, {100});
        return b.Leaf(114).Take();
    }, true}),
    [](const ::testing::TestParamInfo<BadScreenCase>& info) { return std::string(info.param.name); });

TEST_F(LayoutSplitterTest, PreparedLayoutLoadsOnlyWhenNotLoadedAlready) {
    ASSERT_EQ(g_ScreenList.GetSize(), 5);  // the shipped layouts
    m_pFrame->SendMessage(WM_COMMAND, 35330);  // 双窗口_竖
    ASSERT_FALSE(Top()->m_bLeaf);
    EXPECT_EQ(Top()->GetRowCount(), 2);
    EXPECT_TRUE(ViewOf(Top()->GetChild(0))->IsKindOf(RUNTIME_CLASS(CReportPageView)));
    EXPECT_EQ(g_ScreenFileName, g_AppDir + g_ScreenList[2]);

    // Changed by the user, it stays when chosen again; after another layout it loads again.
    Top()->DeleteRow(1);
    platform::ProcessPendingEvents(50);
    ASSERT_TRUE(Top()->m_bLeaf);
    m_pFrame->SendMessage(WM_COMMAND, 35330);
    EXPECT_TRUE(Top()->m_bLeaf);
    m_pFrame->SendMessage(WM_COMMAND, 35332);  // 四窗口
    EXPECT_EQ(Top()->GetColumnCount(), 2);
    EXPECT_EQ(ViewCount(), 4);
    m_pFrame->SendMessage(WM_COMMAND, 35330);
    EXPECT_EQ(Top()->GetRowCount(), 2);
    EXPECT_EQ(ViewCount(), 2);
}

TEST_F(LayoutSplitterTest, ScreensAreRefusedWhileAPaneIsMaximised) {
    g_PaneMaximized = 1;
    m_pFrame->SendMessage(WM_COMMAND, 33161);
    m_pFrame->SendMessage(WM_COMMAND, 35329);
    g_PaneMaximized = 0;
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[0], "窗口最大化状态下不允许保存或调入屏幕!");
    EXPECT_TRUE(Top()->m_bLeaf);
    EXPECT_TRUE(g_ScreenFileName.IsEmpty());
}

TEST_F(LayoutSplitterTest, SaveDialogSavesWhereTheUserChose) {
    ASSERT_EQ(Open(114, 0x8400), 1);
    const std::string path = Path("chosen.scr");
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        auto* pFile = static_cast<CFileDialog*>(pDialog);
        EXPECT_STREQ(pFile->m_ofn.lpstrTitle, "启动屏幕为:单窗口.scr 保存为:");  // the shipped start screen
        std::strcpy(pFile->m_ofn.lpstrFile, path.c_str());
        pFile->EndDialog(IDOK);
    });
    m_pFrame->SendMessage(WM_COMMAND, 33161);
    EXPECT_EQ(ReadFile("chosen.scr").size(), 55u);
    EXPECT_TRUE(g_ScreenFileName.IsEmpty());
}

}  // namespace
