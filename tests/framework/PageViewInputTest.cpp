// The page view's input: keys the objects leave to the frame, chart
// ranges, header drags, double clicks, the context menus and their commands, drawing tools,
// periods, the side panel, linkage and the trade bar's focus notice.
#include "tests/framework/PageViewFixture.h"
#include "tests/framework/TableFixture.h"

#include <cstring>
#include <vector>

#include "analysis/DrawToolDialogs.h"
#include "analysis/KLineChart.h"
#include "analysis/TechAnalisysPageView.h"
#include "framework/DrawTable.h"
#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "market/InstrumentLookup.h"
#include "pages/MinutePages.h"
#include "pages/ReportPageView.h"
#include "pages/ReportTable.h"
#include "platform/afx/App.h"
#include "platform/afx/Document.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/wm/Menu.h"
#include "platform/wm/SimInput.h"
#include "resources/Resources.h"
#include "tests/platform/TempDir.h"
#include "trading/book/TradeGlobals.h"

namespace {

struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The main window as the pages see it: it writes down the keys and requests the pages send.
// With bReplace set, a key makes it destroy the view that sent it, as a page switch does.
class CRecordingFrame : public CFrameWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_KEYDOWN || message == WM_CHAR || message == WM_SWITCH_RELATED_PAGE) {
            seen.push_back({message, wParam, lParam});
            if (m_hReplace && message == WM_KEYDOWN) {
                ::DestroyWindow(m_hReplace);
                m_hReplace = nullptr;
            }
            return 0;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<Seen> seen;
    HWND m_hReplace { nullptr };
};

// Page hooks that write down what the view asks of them.
template <class Base>
class CProbePage : public Base {
public:
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override {
        keys.push_back({nChar, nRepCnt, nFlags});
        if (bForward) Base::OnKeyDown(nChar, nRepCnt, nFlags);
    }
    int SelectTradeContract(BYTE nSelector) override {
        selector = nSelector;
        return 1;
    }
    int IsTradableCode() override { return 1; }
    void SetPeriod(int nPeriod) override { period = nPeriod; }
    struct Key {
        UINT nChar, nRepCnt, nFlags;
    };
    std::vector<Key> keys;
    bool bForward { true };
    int selector { -1 };
    int period { -1 };
};

// The K-line chart of a page: it writes down the ranges it is given.
class CRangeChart : public CDrawKLineChart {
public:
    CRangeChart() : CDrawKLineChart(CRect(0, 0, 0, 0)) {}
    void SelectRange(int x1, int y1, int x2, int y2, CBasePageView*, BOOL bZoom) override {
        ranges.push_back({x1, y1, x2, y2, bZoom});
    }
    void OnCommand(UINT nID, CBasePageView*) override { commands.push_back(nID); }
    struct Range {
        int x1, y1, x2, y2;
        BOOL bZoom;
    };
    std::vector<Range> ranges;
    std::vector<UINT> commands;
};

// A font-scaled table whose top 20 units are the header of columns 100 units wide; below the
// header each cell is a hit.
class CHeaderTable : public CBox {
public:
    CHeaderTable() : CBox(kBlue) { m_bFontScaled = 1; }
    int HitTest(int x, int y, CBasePageView*, UINT nFlags) override {
        if (!m_rcPosition.PtInRect(CPoint(x, y))) return 0;
        if (y < 20) return TABLE_HIT_HEADER | (x / 100);
        if (nFlags == (HIT_SELECTED | HIT_DBLCLK) && x >= 300) return TABLE_HIT_TRADE | 7;
        return 1 + x / 100;
    }
    void MoveColumn(int nFrom, int nTo, CBasePageView*) override { moves.push_back({nFrom, nTo}); }
    void OnDblClk(int nHit, CBasePageView*) override { dblClicks.push_back(nHit); }
    void OnTradeDblClk(int nHit, CBasePageView*) override { tradeClicks.push_back(nHit); }
    std::vector<std::pair<int, int>> moves;
    std::vector<int> dblClicks;
    std::vector<int> tradeClicks;
};

class PageViewInputTest : public PageViewTest {
protected:
    void SetUp() override {
        PageViewTest::SetUp();
        RegisterResources();  // the context menus
        m_doc.m_bAutoDelete = FALSE;
        m_pFrame = new CRecordingFrame;  // a frame deletes itself with its window
        ASSERT_TRUE(m_pFrame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700)));
        m_hFrame = m_pFrame->m_hWnd;
        m_app.m_pMainWnd = m_pFrame;
        platform::SetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            m_messages.push_back(text.str());
            return IDOK;
        });
    }
    void TearDown() override {
        platform::SetPopupMenuHook(nullptr);
        platform::SetMessageBoxHook(nullptr);
        m_app.m_pMainWnd = nullptr;
        PageViewTest::TearDown();
        if (::IsWindow(m_hFrame)) ::DestroyWindow(m_hFrame);
        platform::ProcessPendingEvents();
        g_DrawingsHidden = 0;
        g_TradeBarFocused = 0;
        g_TradeLoggedIn = 0;
        g_AnalysisPeriod = 12;
    }
    // A view of the class in the frame, its active view.
    template <class V>
    V* FrameView(int width, int height, uint16_t pageId, InstrumentKey key = {}) {
        V* view = new V;
        view->m_Page.pageId = pageId;
        view->m_Page.code.key = key;
        CCreateContext context;
        context.m_pCurrentDoc = &m_doc;
        EXPECT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), m_pFrame,
                                 AFX_IDW_PANE_FIRST, &context));
        m_views.push_back(view->m_hWnd);
        view->OnInitialUpdate();
        m_pFrame->SetActiveView(view, FALSE);
        view->m_bActive = TRUE;
        return view;
    }
    // A quote-list view whose selected object is a header table filling it.
    CBasePageView* HeaderTableView(CHeaderTable** ppTable);
    static void Drag(HWND h, CPoint from, CPoint to, UINT button = WM_LBUTTONDOWN) {
        const UINT up = button == WM_LBUTTONDOWN ? WM_LBUTTONUP : WM_RBUTTONUP;
        const UINT held = button == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON;
        platform::SimulateMouse(h, button, from);
        platform::SimulateMouse(h, WM_MOUSEMOVE, to, held);
        platform::SimulateMouse(h, up, to);
        platform::ProcessPendingEvents();
    }
    // A chart page with one chart pane over its client area and a chart that records ranges.
    template <class V>
    V* ChartPage(CRangeChart** ppChart) {
        auto* view = FrameView<V>(400, 300, 0x8063, MakeKeyOf('0', "rb0405"));
        auto* pane = new CChartPane(view, nullptr, 0, CRect(0, 0, 400, 300), CRect(0, 0, 0, 0), nullptr, 0, nullptr);
        view->AddDrawObject(pane);
        auto* chart = new CRangeChart;
        chart->m_nKind = DRAWKIND_KLINE;
        view->AddDrawObject(chart);
        view->m_pChart = chart;
        *ppChart = chart;
        return view;
    }
    static InstrumentKey MakeKeyOf(BYTE market, const char* code) {
        InstrumentKey key {};
        key.market = market;
        std::memcpy(key.code, code, 6);
        return key;
    }

    CWinApp m_app { "PageInputTest" };
    CDocument m_doc;
    CRecordingFrame* m_pFrame { nullptr };
    HWND m_hFrame { nullptr };
    std::vector<std::string> m_messages;
};

CBasePageView* PageViewInputTest::HeaderTableView(CHeaderTable** ppTable) {
    auto* view = FrameView<CBasePageView>(500, 300, 114);
    auto* table = new CHeaderTable;
    view->AddDrawObject(table);
    table->MoveTo(CRect(0, 0, 500, 300), view);
    view->SelectDrawObj(table, FALSE);
    *ppTable = table;
    return view;
}

// Keys no object takes reach the frame with the page's marker; characters and F10 too.
TEST_F(PageViewInputTest, KeysTheObjectsLeaveGoToTheFrameWithTheMarker) {
    auto* view = FrameView<CBasePageView>(200, 200, 114);
    auto* box = new CBox(kBlue);
    view->AddDrawObject(box);
    view->SendMessage(WM_KEYDOWN, VK_F5, 1);
    view->SendMessage(WM_CHAR, 'a', 1);
    view->SendMessage(WM_SYSKEYDOWN, VK_F10, 1);
    ASSERT_EQ(m_pFrame->seen.size(), 3u);
    EXPECT_EQ(m_pFrame->seen[0].message, (UINT)WM_KEYDOWN);
    EXPECT_EQ(m_pFrame->seen[0].wParam, (WPARAM)VK_F5);
    EXPECT_EQ((DWORD)m_pFrame->seen[0].lParam, 0xFFFF0000u);
    EXPECT_EQ(m_pFrame->seen[1].message, (UINT)WM_CHAR);
    EXPECT_EQ(m_pFrame->seen[1].wParam, (WPARAM)'a');
    EXPECT_EQ((DWORD)m_pFrame->seen[1].lParam, 0xFFFF0000u);
    EXPECT_EQ(m_pFrame->seen[2].wParam, (WPARAM)VK_F10);

    // The key commands: Esc to the frame, the others to the focus window.
    m_pFrame->seen.clear();
    view->SetFocus();
    view->SendMessage(WM_COMMAND, 32902);
    view->SendMessage(WM_COMMAND, 32904);
    ASSERT_EQ(m_pFrame->seen.size(), 2u);
    EXPECT_EQ(m_pFrame->seen[0].wParam, (WPARAM)VK_ESCAPE);
    EXPECT_EQ(m_pFrame->seen[1].wParam, (WPARAM)VK_NEXT);  // the view's own key went on to the frame
}

// A key that makes the frame replace the page leaves the old page alone afterwards.
TEST_F(PageViewInputTest, KeyThatReplacesThePageDoesNotTouchItAgain) {
    auto* view = FrameView<CBasePageView>(200, 200, 114);
    m_pFrame->m_hReplace = view->m_hWnd;
    const HWND h = view->m_hWnd;
    ::SendMessage(h, WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_FALSE(::IsWindow(h));
    ASSERT_EQ(m_pFrame->seen.size(), 1u);
    EXPECT_EQ(m_pFrame->seen[0].wParam, (WPARAM)VK_RETURN);
}

// A left drag over a chart pane selects a range only beyond 5 pixels; a right drag opens the
// range statistics (no zoom).
TEST_F(PageViewInputTest, ChartRangeNeedsMoreThanFivePixels) {
    CRangeChart* chart = nullptr;
    auto* view = ChartPage<CQhTechAnalisysPageView>(&chart);
    Drag(view->m_hWnd, CPoint(100, 100), CPoint(103, 102));
    EXPECT_TRUE(chart->ranges.empty());
    EXPECT_EQ(::GetCapture(), nullptr);
    Drag(view->m_hWnd, CPoint(100, 100), CPoint(104, 102));
    ASSERT_EQ(chart->ranges.size(), 1u);
    EXPECT_EQ(chart->ranges[0].x1, 100);
    EXPECT_EQ(chart->ranges[0].x2, 104);
    EXPECT_EQ(chart->ranges[0].y2, 102);
    EXPECT_TRUE(chart->ranges[0].bZoom);

    platform::SetPopupMenuHook([](HMENU, UINT, POINT, HWND) -> UINT { return 0; });
    Drag(view->m_hWnd, CPoint(200, 100), CPoint(150, 120), WM_RBUTTONDOWN);
    ASSERT_EQ(chart->ranges.size(), 2u);
    EXPECT_FALSE(chart->ranges[1].bZoom);
    EXPECT_EQ(view->m_nDragMode, DRAG_NONE);
}

// A drawing tool: the right click only cancels it, without a menu; choosing one while the
// drawings are hidden is refused.
TEST_F(PageViewInputTest, DrawingToolsAndTheirRefusals) {
    auto* view = FrameView<CQhTechAnalisysPageView>(300, 200, 0x8063);
    int menus = 0;
    platform::SetPopupMenuHook([&](HMENU, UINT, POINT, HWND) -> UINT {
        ++menus;
        return 0;
    });
    view->SendMessage(WM_COMMAND, 32925);
    EXPECT_EQ(view->m_nDrawTool, 32925);
    platform::SimulateMouse(view->m_hWnd, WM_RBUTTONUP, POINT {50, 50});
    EXPECT_EQ(view->m_nDrawTool, 0);
    EXPECT_EQ(menus, 0);

    view->SendMessage(WM_COMMAND, 32942);  // hide the drawings
    EXPECT_EQ(g_DrawingsHidden, 1);
    view->SendMessage(WM_COMMAND, 32925);
    EXPECT_EQ(view->m_nDrawTool, 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "请先取消隐藏,再选择画线工具!");

    view->SendMessage(WM_COMMAND, 32942);
    view->SendMessage(WM_COMMAND, 32930);
    view->m_bToolBusy = TRUE;  // a figure being placed keeps its tool
    view->SendMessage(WM_COMMAND, 32931);
    EXPECT_EQ(view->m_nDrawTool, 32930);
    view->SendMessage(WM_COMMAND, 32920);
    EXPECT_EQ(view->m_nDrawTool, 0);
    EXPECT_FALSE(view->m_bToolBusy);
    platform::SimulateMouse(view->m_hWnd, WM_RBUTTONUP, POINT {50, 50});
    EXPECT_EQ(menus, 1);  // without a tool the right click shows the menu
}

// The context menu follows the page's menu kind; its command reaches the page through the
// frame's routing.
TEST_F(PageViewInputTest, ContextMenuOfTheMenuKindAndItsCommand) {
    TempDir dir;
    const std::string blkAttr = dir / "BlkAttr.cfg";
    TempDir::Write(blkAttr, "[UserBlock]\r\n自选合约=5000\r\n期货组合=5001\r\n长线=5002\r\n");
    g_BlkAttrCfgPath = blkAttr.c_str();
    auto* view = FrameView<CProbePage<CBasePageView>>(300, 200, 114);
    view->m_nMenuKind = 4;
    CString third, blockItem;
    UINT blockId = 0;
    platform::SetPopupMenuHook([&](HMENU hMenu, UINT, POINT, HWND hOwner) -> UINT {
        CMenu* pMenu = CMenu::FromHandle(hMenu);
        pMenu->GetMenuString(3, third, MF_BYPOSITION);
        if (CMenu* pBlocks = pMenu->GetSubMenu(3)) {
            blockId = pBlocks->GetMenuItemID(1);
            pBlocks->GetMenuString(1, blockItem, MF_BYPOSITION);
        }
        EXPECT_EQ(hOwner, m_hFrame);
        return 32963;  // "C3连续"
    });
    platform::SimulateMouse(view->m_hWnd, WM_RBUTTONUP, POINT {50, 50});
    platform::ProcessPendingEvents();
    EXPECT_EQ(third, "加入自选板");
    EXPECT_EQ(blockId, 33801u);
    EXPECT_EQ(blockItem, "长线");
    EXPECT_EQ(view->selector, 3);
    ASSERT_EQ(m_pFrame->seen.size(), 1u);  // the chosen continuous chart opens with Enter
    EXPECT_EQ(m_pFrame->seen[0].wParam, (WPARAM)VK_RETURN);

    // The K-line menu of a chart page (kind 0).
    auto* chart = FrameView<CQhTechAnalisysPageView>(300, 200, 0x8063);
    CString first;
    platform::SetPopupMenuHook([&](HMENU hMenu, UINT, POINT, HWND) -> UINT {
        CMenu::FromHandle(hMenu)->GetMenuString(0, first, MF_BYPOSITION);
        return 0;
    });
    platform::SimulateMouse(chart->m_hWnd, WM_RBUTTONUP, POINT {50, 50});
    EXPECT_EQ(first, "指标");
}

// A header drag of a font-scaled table: dropped on its own column it opens the header menu,
// on another column it moves the column; column 0 never moves nor takes one.
TEST_F(PageViewInputTest, HeaderDragMovesColumnsOrOpensTheHeaderMenu) {
    CHeaderTable* table = nullptr;
    auto* view = HeaderTableView(&table);
    int menus = 0;
    platform::SetPopupMenuHook([&](HMENU hMenu, UINT, POINT, HWND) -> UINT {
        CString text;
        CMenu::FromHandle(hMenu)->GetMenuString(0, text, MF_BYPOSITION);
        EXPECT_EQ(text, "排序↓");
        ++menus;
        return 0;
    });
    Drag(view->m_hWnd, CPoint(350, 10), CPoint(355, 12));
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(view->m_ptHeaderMenu, CPoint(355, 12));
    EXPECT_TRUE(table->moves.empty());
    Drag(view->m_hWnd, CPoint(350, 10), CPoint(150, 10));
    ASSERT_EQ(table->moves.size(), 1u);
    EXPECT_EQ(table->moves[0], std::make_pair(3, 1));
    Drag(view->m_hWnd, CPoint(350, 10), CPoint(50, 10));
    Drag(view->m_hWnd, CPoint(50, 10), CPoint(250, 10));
    EXPECT_EQ(table->moves.size(), 1u);
    EXPECT_EQ(view->m_nDragMode, DRAG_NONE);
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(PageViewInputTest, DoubleClickGoesToTheSelectedObject) {
    CHeaderTable* table = nullptr;
    auto* view = HeaderTableView(&table);
    platform::SimulateMouse(view->m_hWnd, WM_LBUTTONDBLCLK, POINT {150, 100});
    platform::SimulateMouse(view->m_hWnd, WM_LBUTTONDBLCLK, POINT {350, 100});
    platform::SimulateMouse(view->m_hWnd, WM_LBUTTONDBLCLK, POINT {150, 10});  // the header: nothing
    EXPECT_EQ(table->dblClicks, std::vector<int> {2});
    EXPECT_EQ(table->tradeClicks, std::vector<int> {7});
}

// Tick (32977) on a stock index does nothing; on a futures chart it asks the frame for the
// related page; K-line periods set the chart's own period or ask for the chart page.
TEST_F(PageViewInputTest, PeriodCommandsByPage) {
    auto* index = FrameView<CProbePage<CDaPanPageView>>(300, 200, 17, MakeKeyOf(0x10, "000001"));
    index->SendMessage(WM_COMMAND, 32977);
    EXPECT_EQ(g_AnalysisPeriod, 0);
    EXPECT_TRUE(m_pFrame->seen.empty());
    index->SendMessage(WM_COMMAND, 32989);  // the day chart of the index
    ASSERT_EQ(m_pFrame->seen.size(), 1u);
    EXPECT_EQ(m_pFrame->seen[0].message, (UINT)WM_SWITCH_RELATED_PAGE);
    EXPECT_EQ(m_pFrame->seen[0].lParam, 32989);

    m_pFrame->seen.clear();
    auto* chart = FrameView<CProbePage<CQhTechAnalisysPageView>>(300, 200, 0x8063, MakeKeyOf('0', "rb0405"));
    chart->SendMessage(WM_COMMAND, 32977);
    ASSERT_EQ(m_pFrame->seen.size(), 1u);
    EXPECT_EQ(m_pFrame->seen[0].lParam, 32977);
    m_pFrame->seen.clear();
    chart->m_Page.subId = 0x0C;
    g_FlexPeriods[0] = 10;
    chart->SendMessage(WM_COMMAND, 32981);  // the custom minutes go into the descriptor
    EXPECT_EQ(chart->period, 4);
    EXPECT_EQ(chart->m_Page.subId, 0x000A000Cu);
    EXPECT_TRUE(m_pFrame->seen.empty());

    // Pages that are no charts ignore the periods but for the program's period.
    auto* list = FrameView<CProbePage<CReportPageView>>(300, 200, 114);
    list->SendMessage(WM_COMMAND, 32990);
    EXPECT_EQ(g_AnalysisPeriod, 13);
    EXPECT_EQ(list->period, -1);
    EXPECT_TRUE(m_pFrame->seen.empty());
}

TEST_F(PageViewInputTest, IndicatorAndAdjustmentCommandsReachTheChart) {
    CRangeChart* chart = nullptr;
    auto* view = ChartPage<CQhTechAnalisysPageView>(&chart);
    view->SendMessage(WM_COMMAND, 33023);
    view->SendMessage(WM_COMMAND, 35010);
    EXPECT_EQ(chart->commands, (std::vector<UINT> {33023, 35010}));
    view->SendMessage(WM_COMMAND, 33195);
    EXPECT_EQ(chart->m_nAdjustMode, 2);
}

TEST_F(PageViewInputTest, FocusAfterTheTradeBarNotifiesIt) {
    FakeHost host;
    auto* view = FrameView<CBasePageView>(200, 200, 114);
    g_TradeBarFocused = 1;
    g_TradeLoggedIn = 1;
    view->SendMessage(WM_SETFOCUS);
    EXPECT_EQ(g_TradeBarFocused, 0);
    ASSERT_EQ(host.tradeBar.size(), 1u);
    EXPECT_EQ(host.tradeBar[0].message, (UINT)WM_TRADE_EVENT);
    EXPECT_EQ(host.tradeBar[0].wParam, (WPARAM)0xFF0C);
    view->SendMessage(WM_SETFOCUS);  // once only
    EXPECT_EQ(host.tradeBar.size(), 1u);
}

TEST_F(PageViewInputTest, SidePanelAndLinkageToggles) {
    auto* view = MakeView<CTwoPanePage>(600, 300);
    view->m_Grid.m_Columns[1].minimum = 0;  // a side column can be hidden whole
    view->SendMessage(WM_COMMAND, 35003);
    EXPECT_EQ(view->m_Grid.m_Columns[1].size, 0);
    EXPECT_EQ(view->m_nSideWidth, 150);
    EXPECT_EQ(view->m_Page.viewOption, SIDE_PANEL_HIDDEN);
    view->SendMessage(WM_COMMAND, 35003);
    EXPECT_EQ(view->m_Grid.m_Columns[1].size, 150);
    EXPECT_EQ(view->m_Page.viewOption, SIDE_PANEL_SHOWN);

    g_WindowLink = 0;
    view->SendMessage(WM_COMMAND, 35361);
    EXPECT_EQ(view->m_Page.flags & PAGE_NOT_LINKED, 0);
    g_WindowLink = 1;
    view->SendMessage(WM_COMMAND, 35361);
    EXPECT_EQ(view->m_Page.flags & PAGE_NOT_LINKED, PAGE_NOT_LINKED);
    g_WindowLink = 0;
}

}  // namespace

namespace {

// A quote list with a font-scaled table of two columns and five rows of 20 units.
class QuoteListInputTest : public PageViewInputTest {
protected:
    CReportPageView* ListWithTable(CDrawTable** ppTable) {
        auto* view = MakeView<CReportPageView>(300, 200, 114);
        // The test's own small table stands in for the page's report table.
        if (view->m_pTable) {
            view->RemoveDrawObject(view->m_pTable);
            delete view->m_pTable;
            view->m_pTable = nullptr;
        }
        auto* table = new CDrawTable(CRect(0, 0, 300, 200));
        table->m_bFontScaled = 1;
        table->Create(TABLE_SELECTABLE, 1, 1, nullptr, kNoPen, {Column("", TCF_SHOWN), Column("", TCF_SHOWN)},
                      {Row(20)}, nullptr);
        for (int i = 0; i < 2; ++i) table->m_Columns.GetAt(i)->m_nMinimum = 100;
        view->AddDrawObject(table);
        table->MoveTo(CRect(0, 0, 300, 200), view);
        table->m_nUsedRows = 5;
        view->SelectDrawObj(table, FALSE);
        view->m_pCodeList = std::make_unique<CodeItem[]>(5);
        for (int i = 0; i < 5; ++i) view->m_pCodeList[i].index = (int16_t)i;
        view->m_nCodeCount = 5;
        view->m_nEditState = LIST_UNCHANGED;  // a user's list
        *ppTable = table;
        return view;
    }
    static std::vector<int> Order(const CReportPageView* view) {
        std::vector<int> order;
        for (int i = 0; i < view->m_nCodeCount; ++i) order.push_back(view->m_pCodeList[i].index);
        return order;
    }
};

// A row dragged by its first column moves to where it is dropped; other columns do not drag.
TEST_F(QuoteListInputTest, RowDragByTheFirstColumnMovesTheListRow) {
    CDrawTable* table = nullptr;
    auto* view = ListWithTable(&table);
    Drag(view->m_hWnd, CPoint(50, 30), CPoint(50, 70));
    EXPECT_EQ(Order(view), (std::vector<int> {0, 2, 3, 1, 4}));
    EXPECT_EQ(view->m_nEditState, LIST_MOVED);
    EXPECT_EQ(view->m_nDragMode, DRAG_NONE);
    EXPECT_EQ(::GetCapture(), nullptr);
    Drag(view->m_hWnd, CPoint(50, 70), CPoint(50, 10));  // upwards
    EXPECT_EQ(Order(view), (std::vector<int> {1, 0, 2, 3, 4}));
    Drag(view->m_hWnd, CPoint(150, 10), CPoint(150, 90));  // the second column: no row drag
    EXPECT_EQ(Order(view), (std::vector<int> {1, 0, 2, 3, 4}));
    view->m_nListPos = 2;  // rows count from the first listed instrument
    Drag(view->m_hWnd, CPoint(50, 10), CPoint(50, 50));
    EXPECT_EQ(Order(view), (std::vector<int> {1, 0, 3, 4, 2}));
}

struct FontSizeCase {
    int height;
    bool larger;
    int expected;
};
class FontSizeTest : public QuoteListInputTest, public ::testing::WithParamInterface<FontSizeCase> {};

// The page font of a report page steps by one pixel between 9 and 41 pixels high.
TEST_P(FontSizeTest, PageFontStepsWithinItsLimits) {
    FakeHost host;
    CDrawTable* table = nullptr;
    auto* view = ListWithTable(&table);
    view->m_pSplitWnd = reinterpret_cast<CVmSplitWnd*>(view);  // only handed to the host: pane 21
    CFont* own = new CFont;
    LOGFONT lf {};
    lf.lfHeight = GetParam().height;
    std::strcpy(lf.lfFaceName, "宋体");
    own->CreateFontIndirect(&lf);
    g_SysControl.SetFont(0x10000 + 21, own);
    view->SendMessage(WM_COMMAND, GetParam().larger ? 33165 : 33166);
    CFont* now = GetFont(0x10000 + 21);
    EXPECT_EQ(now, own);  // the same font object, made anew
    ASSERT_TRUE(now->GetLogFont(&lf));
    EXPECT_EQ(lf.lfHeight, GetParam().expected);
    if (GetParam().expected != GetParam().height) {
        EXPECT_EQ(table->m_hFont, (HFONT)now->GetSafeHandle());
        EXPECT_EQ(view->m_nVisibleRows, view->GetVisibleLineCount(0, 0, 300, 200));  // by the new font
    }
}
INSTANTIATE_TEST_SUITE_P(Heights, FontSizeTest, ::testing::Values(
    FontSizeCase{-40, true, -41}, FontSizeCase{-41, true, -41}, FontSizeCase{-10, false, -9},
    FontSizeCase{-9, false, -9}, FontSizeCase{12, true, -13}, FontSizeCase{-20, false, -19}));

TEST_F(PageViewInputTest, FontSizeCommandsLeaveOtherPagesAlone) {
    FakeHost host;
    auto* chart = MakeView<CBasePageView>(200, 200, 0x8063);
    chart->m_pSplitWnd = reinterpret_cast<CVmSplitWnd*>(chart);
    chart->SendMessage(WM_COMMAND, 33165);
    EXPECT_EQ(GetFont(0x10000 + 21), nullptr);
}

}  // namespace
