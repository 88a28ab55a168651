// The framework review program's classes and resources.
#include "tools/fwdemo/Demo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/wm/Cursor.h"
#include "platform/gdi/DC.h"
#include "platform/dialogs/DialogTemplate.h"
#include "platform/afx/FrameIds.h"
#include "platform/wm/Menu.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/afx/Print.h"
#include "platform/core/Clock.h"
#include "platform/core/Resources.h"


namespace fwdemo {

namespace {

// ---- resources ---------------------------------------------------------------------------------

const MenuTemplateItem kFrameMenu[] = {
    MenuPopup("文件(&F)"),
        MenuItem(ID_FILE_PRINT, "打印(&P)...\tCtrl+P"),
        MenuItem(ID_FILE_PRINT_PREVIEW, "打印预览(&V)"),
        MenuSeparator(),
        MenuItem(ID_APP_EXIT, "退出(&X)"),
    MenuEnd(),
    MenuPopup("查看(&V)"),
        MenuItem(ID_VIEW_TOOLBAR, "工具栏(&T)"),
        MenuItem(AFX_IDW_DIALOGBAR, "查询栏(&Q)"),
        MenuItem(ID_VIEW_STATUS_BAR, "状态栏(&S)"),
        MenuSeparator(),
        MenuItem(kCmdGrid, "网格线(&G)\tCtrl+G"),
        MenuPopup("K线宽度(&W)"),
            MenuItem(kCmdZoom1, "窄(&1)"),
            MenuItem(kCmdZoom1 + 1, "中(&2)"),
            MenuItem(kCmdZoom3, "宽(&3)"),
        MenuEnd(),
        MenuSeparator(),
        MenuItem(kCmdNextSymbol, "下一个品种(&N)\tF5"),
    MenuEnd(),
    MenuPopup("帮助(&H)"),
        MenuItem(kCmdAbout, "关于(&A)..."),
    MenuEnd(),
};

// The outer popup is only a holder: OnContextMenu shows submenu 0, so its caption is not seen and
// it must stay the first entry. The commands are those of the menu bar, so the same handlers and
// check marks serve both.
const MenuTemplateItem kContextMenu[] = {
    MenuPopup("chart"),
        MenuItem(kCmdGrid, "网格线(&G)"),
        MenuSeparator(),
        MenuItem(kCmdZoom1, "窄(&1)"),
        MenuItem(kCmdZoom1 + 1, "中(&2)"),
        MenuItem(kCmdZoom3, "宽(&3)"),
        MenuSeparator(),
        MenuItem(ID_FILE_PRINT_PREVIEW, "打印预览(&V)"),
    MenuEnd(),
};

// The frame's menu, accelerators, title string and tool bar share kIdFrame, because a document
// template takes one resource id and the frame loads its resources by it.
const MenuResource kMenus[] = {
    {kIdFrame, kFrameMenu, std::size(kFrameMenu)},
    {kIdContextMenu, kContextMenu, std::size(kContextMenu)},
};

// The key names after the tab in the menu texts are only display; these entries make the keys
// work. Change both together.
const ACCEL kAccels[] = {
    {FVIRTKEY | FCONTROL, 'P', ID_FILE_PRINT},
    {FVIRTKEY | FCONTROL, 'G', (WORD)kCmdGrid},
    {FVIRTKEY, VK_F5, (WORD)kCmdNextSymbol},
};

const AcceleratorResource kAccelTables[] = {
    {kIdFrame, kAccels, std::size(kAccels)},
};

// For a command, the part before the newline is the status bar prompt and the part after it the
// tool tip. For a pane, SetIndicators takes the width from the text, so those strings are as long
// as what will be shown there.
const StringResource kStrings[] = {
    {kIdFrame, "框架演示\n行情"},
    {kPaneIndex, "上证指数 0000.00 +0.00%  "},
    {kPaneClock, "00:00:00"},
    {ID_FILE_PRINT, "打印当前图表\n打印"},
    {ID_FILE_PRINT_PREVIEW, "预览打印的页面\n打印预览"},
    {kCmdGrid, "显示或隐藏网格线\n网格线"},
    {kCmdZoom1, "窄K线\n窄"},
    {kCmdZoom1 + 1, "中等宽度的K线\n中"},
    {kCmdZoom3, "宽K线\n宽"},
    {kCmdNextSymbol, "选择下一个品种\n下一个"},
    {kCmdAbout, "程序信息\n关于"},
};

// The tool bar's buttons and their 16 x 15 images.
const UINT kToolButtons[] = {
    kCmdNextSymbol, 0, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, 0, kCmdGrid, kCmdZoom1, kCmdZoom1 + 1, kCmdZoom3, 0, kCmdAbout,
};

// Each row holds all the images side by side, 16 columns a button, in the order of kToolButtons.
// The zeros there are separators and take no image, so eight buttons need 128 columns. Adding a
// button means widening all 15 rows.
const char* const kToolStrip[] = {
    "                                                                                                                                ",
    "   kkkkkkkkkk       kkkkkkkk     kkkkkkkkk       BBBBBBBBBBBBBB   r    G    r      r      G          r               bbbbbb     ",
    "   kwwwwwk  k       kwwwwwwk     kwwwwwwwk       BwwwBwwwwBwwwB   r    G    r      r      G          r              bbbbbbbb    ",
    "   kwwwwwk  k       kwddddwk     kwwwwwwwk       BwwwBwwwwBwwwB   r    G    r      r      G          r             bbbwwwwbbb   ",
    "   kwwwwwkkkk       kwwwwwwk     kwdddddwk       BwwwBwwwwBwwwB  rrr   G    r    rrrr     G        rrrr           bbbwwbbwwbbb  ",
    "   kwwwwwwwwk       kwwwwwwk     kwwwwwwwk       BBBBBBBBBBBBBB  rrr  GGG   r    r rr   GGGG       r rr           bbbbbbbwwbbb  ",
    "   kwwwwwwwwk    kkkkkkkkkkkkkk  kwddddkkkk      BwwwBwwwwBwwwB  rrr  GGG  rrr   r rr   GGGG       r rr          bbbbbbbwwbbbbb ",
    "   kwwwwwwwwk    kssssssssssssk  kwwwwkcccck     BwwwBwwwwBwwwB  rrr  GGG  rrr   r rr   GGGG       r rr          bbbbbbwwbbbbbb ",
    "   kwwwwwwwwk    ksssssssssGGsk  kwwwwkcccck     BwwwBwwwwBwwwB  rrr  GGG  rrr   r rr   GGGG       r rr          bbbbbbwwbbbbbb ",
    "   kwwwwwwwwk    kssssssssssssk  kwwwwkcccck     BBBBBBBBBBBBBB  rrr  GGG   r    r rr   GGGG       r rr           bbbbbbbbbbbb  ",
    "   kwwwwwwwwk    ksskkkkkkkkssk  kwwwwkcccck     BwwwBwwwwBwwwB  rrr   G    r    rrrr     G        rrrr           bbbbbwwbbbbb  ",
    "   kwwwwwwwwk    kkkkwwwwwwkkkk  kwwwwwkkkkkk    BwwwBwwwwBwwwB   r    G    r      r      G          r             bbbbbbbbbb   ",
    "   kwwwwwwwwk       kwddddwk     kwwwwwwwk  kk   BwwwBwwwwBwwwB   r    G    r      r      G          r              bbbbbbbb    ",
    "   kkkkkkkkkk       kwwwwwwk     kkkkkkkkk   kk  BBBBBBBBBBBBBB   r    G    r      r      G          r               bbbbbb     ",
    "                    kkkkkkkk                  k                                                                                 ",
};

const ToolBarResource kToolBars[] = {
    {kIdFrame, 16, 15, kToolButtons, std::size(kToolButtons), kToolStrip, nullptr, 0},
};

// The query bar: a code, a period and a button; its commands go to the frame.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// The label stands just before the edit box because its mnemonic moves the focus to the next
// control that accepts it. The combo box height includes the dropped list, not just the closed
// field.
const DialogItemTemplate kQueryBarItems[] = {
    {kIdcLabel, "STATIC", "代码(&C):", kChild | SS_LEFT, 0, 6, 6, 30, 8},
    {kIdcCode, "EDIT", "", kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 38, 4, 60, 12},
    {IDC_STATIC, "STATIC", "周期:", kChild | SS_LEFT, 0, 106, 6, 22, 8},
    {kIdcPeriod, "COMBOBOX", "", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 130, 4, 50, 80},
    {kIdcQuery, "BUTTON", "查询(&Q)", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 188, 3, 44, 14},
};
// Positions and sizes are in dialog units, which scale with the font named here; another font or
// size resizes the whole bar.
const DialogTemplate kDialogs[] = {
    {kIdDialogBar, nullptr, WS_CHILD | DS_CONTROL | DS_SETFONT, 0, 0, 0, 240, 20, 9, "宋体", kQueryBarItems,
     std::size(kQueryBarItems)},
};

// ---- data --------------------------------------------------------------------------------------

std::vector<Candle> MakeCandles(unsigned seed, double start, int count) {
    // A random walk that depends only on its arguments, so the same seed, start and count give the
    // same candles. Each candle draws three numbers, for the move, the high and the low; another
    // draw in between would change everything after it.
    std::vector<Candle> out;
    double price = start;
    unsigned state = seed;
    auto next = [&state]() {
        // Unsigned arithmetic wraps at 32 bits, as this generator needs. The low eight bits are
        // dropped because they repeat quickly, and the next sixteen are scaled to 0..1. Seed 18
        // gives state 2683417571, then 61875, then about 0.944.
        state = state * 1103515245u + 12345u;
        return (double)((state >> 8) & 0xFFFF) / 65535.0;
    };
    for (int i = 0; i < count; ++i) {
        Candle c;
        c.open = price;
        // Subtracting 0.48 rather than 0.5 tilts the walk slightly upward: the random part runs
        // from -1.92% to +2.08% of the start price. The sine adds a swing of up to 0.4% that
        // repeats about every 57 candles. With start 10.2 and a first draw of 0.944, the first
        // close is about 10.39.
        double move = (next() - 0.48) * start * 0.04 + std::sin(i / 9.0) * start * 0.004;
        // The floor of 30% of the start keeps closes above zero, which matters to the quote list,
        // as it divides by one.
        c.close = std::max(start * 0.3, price + move);
        // The wicks are measured from the outer ends of the body, so the high is never below, and
        // the low never above, either the open or the close.
        c.high = std::max(c.open, c.close) + next() * start * 0.012;
        c.low = std::min(c.open, c.close) - next() * start * 0.012;
        out.push_back(c);
        // The next candle opens where this one closed, so there are no gaps.
        price = c.close;
    }
    return out;
}

constexpr COLORREF kBack = RGB(0, 0, 0);
constexpr COLORREF kUp = RGB(255, 60, 60);
constexpr COLORREF kDown = RGB(0, 230, 230);
constexpr COLORREF kFlat = RGB(230, 230, 230);
constexpr COLORREF kFrameLine = RGB(176, 0, 0);
constexpr COLORREF kLabel = RGB(192, 192, 192);
constexpr COLORREF kYellow = RGB(255, 255, 0);

// Zero gets its own colour here. The candles do not use this function: they count an unchanged
// close as a rise.
COLORREF ChangeColor(double change) { return change > 0 ? kUp : change < 0 ? kDown : kFlat; }

// The font is created on first use and then shared by both views. Callers select it and must
// select the old one back, but must not delete it. The negative height asks for a character height
// of 14, without the leading.
CFont& ScreenFont() {
    static CFont font;
    if (!font.m_hObject) font.CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    return font;
}

}  // namespace

// The flag makes later calls return at once, so no table is registered twice. This has to run
// before the frame is created, since the frame looks up its menu, strings and tool bar by id.
void RegisterDemoResources() {
    static bool done = false;
    if (done) return;
    done = true;
    platform::RegisterMenuTable(kMenus, std::size(kMenus));
    platform::RegisterAcceleratorTable(kAccelTables, std::size(kAccelTables));
    platform::RegisterStringTable(kStrings, std::size(kStrings));
    platform::RegisterToolBarTable(kToolBars, std::size(kToolBars));
    platform::RegisterDialogTemplates(kDialogs, std::size(kDialogs));
}

// ---- document ----------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CDemoDoc, CDocument)

BEGIN_MESSAGE_MAP(CDemoDoc, CDocument)
    ON_COMMAND(kCmdGrid, &CDemoDoc::OnGrid)
    ON_UPDATE_COMMAND_UI(kCmdGrid, &CDemoDoc::OnUpdateGrid)
    ON_COMMAND_RANGE(kCmdZoom1, kCmdZoom3, &CDemoDoc::OnZoom)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdZoom1, kCmdZoom3, &CDemoDoc::OnUpdateZoom)
    ON_COMMAND(kCmdNextSymbol, &CDemoDoc::OnNextSymbol)
END_MESSAGE_MAP()

CDemoDoc::CDemoDoc() = default;

// A single-document program reuses its document object for each new document, so the list and the
// selection are reset here rather than in the constructor.
BOOL CDemoDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return FALSE;
    static const struct { const char* code; const char* name; double start; } kList[] = {
        {"600000", "浦发银行", 10.2}, {"600036", "招商银行", 33.5}, {"600519", "贵州茅台", 1720.0},
        {"000001", "平安银行", 12.1}, {"000858", "五粮液", 168.0}, {"601318", "中国平安", 47.3},
        {"600028", "中国石化", 4.6},  {"000333", "美的集团", 58.9}, {"002415", "海康威视", 32.4},
        {"601888", "中国中免", 96.0}, {"600276", "恒瑞医药", 44.7}, {"000651", "格力电器", 36.8},
    };
    m_quotes.clear();
    unsigned seed = 7;
    // The seed grows by 11 before each use, giving 18, 29, 40 and so on, so each stock gets its
    // own series. The views count on 160 candles being there: the list reads the last two and the
    // chart the first.
    for (const auto& q : kList) m_quotes.push_back({q.code, q.name, MakeCandles(seed += 11, q.start, 160)});
    m_nSelected = 0;
    SetTitle(m_quotes[0].name);
    return TRUE;
}

// Clicks, the next-symbol command and the query all change the selection through here, which keeps
// title and views in step. An index outside the list is ignored, which covers clicks below the
// last row. A view passed as pSender is left out of the update; the callers here pass null, so
// both views refresh.
void CDemoDoc::Select(int index, CView* pSender) {
    if (index < 0 || index >= (int)m_quotes.size()) return;
    m_nSelected = index;
    SetTitle(Selected().name);
    UpdateAllViews(pSender);
}

void CDemoDoc::OnGrid() {
    m_bGrid = !m_bGrid;
    UpdateAllViews(nullptr);
}

// The remainder wraps from the last stock to the first: with twelve, 11 goes to 0. The list must
// not be empty, as its size is the divisor.
void CDemoDoc::OnNextSymbol() { Select((m_nSelected + 1) % (int)m_quotes.size(), nullptr); }

void CDemoDoc::OnUpdateGrid(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bGrid); }

void CDemoDoc::OnZoom(UINT nID) {
    // The zoom commands must have consecutive ids, since the level is the distance from the first
    // one plus 1, giving 1 to 3.
    m_nZoom = (int)(nID - kCmdZoom1) + 1;
    UpdateAllViews(nullptr);
}

// Called once for each zoom command, with the same sum as OnZoom, so only the item of the current
// level gets the mark.
void CDemoDoc::OnUpdateZoom(CCmdUI* pCmdUI) { pCmdUI->SetRadio((int)(pCmdUI->m_nID - kCmdZoom1) + 1 == m_nZoom); }

// ---- the quote list ----------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CQuoteView, CView)

BEGIN_MESSAGE_MAP(CQuoteView, CView)
END_MESSAGE_MAP()

void CQuoteView::OnDraw(CDC* pDC) {
    CRect client;
    GetClientRect(&client);
    // The whole client area is painted here because OnUpdate invalidates without erasing.
    pDC->FillSolidRect(&client, kBack);
    CDemoDoc* doc = GetDocument();
    if (!doc) return;
    CFont* oldFont = pDC->SelectObject(&ScreenFont());
    pDC->SetBkMode(TRANSPARENT);
    // For a right-aligned column x is the right edge of the text, so the numbers line up at their
    // last digit.
    static const struct { const char* title; int x; bool right; } kCols[] = {
        {"代码", 6, false}, {"名称", 70, false}, {"最新", 210, true}, {"涨跌", 275, true}, {"涨幅%", 340, true},
    };
    pDC->SetTextColor(kLabel);
    for (const auto& c : kCols) {
        pDC->SetTextAlign(c.right ? TA_RIGHT : TA_LEFT);
        pDC->TextOut(c.x, 5, c.title, (int)strlen(c.title));
    }
    CPen pen(PS_SOLID, 1, kFrameLine);
    CPen* oldPen = pDC->SelectObject(&pen);
    pDC->MoveTo(0, kHeaderHeight - 1);
    pDC->LineTo(client.right, kHeaderHeight - 1);
    // The pen is a local object and must not be destroyed while the DC still holds it.
    pDC->SelectObject(oldPen);
    for (size_t i = 0; i < doc->m_quotes.size(); ++i) {
        const Quote& q = doc->m_quotes[i];
        // OnLButtonDown reverses this formula to find the row, so the two must change together.
        int y = kHeaderHeight + (int)i * kRowHeight;
        // The highlight is filled before the texts, or it would cover them.
        if ((int)i == doc->m_nSelected) pDC->FillSolidRect(0, y, client.Width(), kRowHeight, RGB(0, 0, 128));
        const Candle& last = q.candles.back();
        // The change is measured against the close before the last, so a quote needs at least two
        // candles. From 10.00 to 10.25 the row shows +0.25 and +2.50.
        double prev = q.candles[q.candles.size() - 2].close;
        double change = last.close - prev;
        char price[32], diff[32], pct[32];
        snprintf(price, sizeof price, "%.2f", last.close);
        snprintf(diff, sizeof diff, "%+.2f", change);
        snprintf(pct, sizeof pct, "%+.2f", change / prev * 100);
        pDC->SetTextAlign(TA_LEFT);
        pDC->SetTextColor(kYellow);
        pDC->TextOut(kCols[0].x, y + 3, q.code, (int)strlen(q.code));
        pDC->TextOut(kCols[1].x, y + 3, q.name, (int)strlen(q.name));
        pDC->SetTextAlign(TA_RIGHT);
        pDC->SetTextColor(ChangeColor(change));
        pDC->TextOut(kCols[2].x, y + 3, price, (int)strlen(price));
        pDC->TextOut(kCols[3].x, y + 3, diff, (int)strlen(diff));
        pDC->TextOut(kCols[4].x, y + 3, pct, (int)strlen(pct));
    }
    pDC->SetTextAlign(TA_LEFT);
    pDC->SelectObject(oldFont);
}

void CQuoteView::OnLButtonDown(UINT nFlags, CPoint point) {
    CView::OnLButtonDown(nFlags, point);
    // The header test is needed because integer division rounds toward zero: a click just above
    // the first row would otherwise give 0 and select it.
    if (point.y >= kHeaderHeight && GetDocument())
        GetDocument()->Select((point.y - kHeaderHeight) / kRowHeight, nullptr);
}

// No erase is asked for, as OnDraw covers the background itself and erasing first would flicker.
void CQuoteView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(FALSE); }


// ---- the chart ---------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CChartView, CScrollView)

BEGIN_MESSAGE_MAP(CChartView, CScrollView)
    ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, &CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview)
END_MESSAGE_MAP()

int CChartView::CandleStep() const {
    CDemoDoc* doc = GetDocument();
    // Levels 1, 2 and 3 give 6, 9 and 12 pixels a candle; without a document it is 9. Scroll size
    // and drawing both use this value, so they agree.
    return 3 + 3 * (doc ? doc->m_nZoom : 2);
}

void CChartView::OnInitialUpdate() {
    ++m_nInitialUpdates;
    CScrollView::OnInitialUpdate();  // OnUpdate sets the sizes
}

void CChartView::OnUpdate(CView*, LPARAM, CObject*) {
    CDemoDoc* doc = GetDocument();
    int count = doc ? (int)doc->Selected().candles.size() : 0;
    // The extra 80 pixels leave room for the price labels right of the candles: 160 candles at
    // level 2 make 1520. The width depends on the zoom, so it is set again on each update. One
    // line step sideways moves by one candle.
    SetScrollSizes(MM_TEXT, CSize(count * CandleStep() + 80, kChartHeight), CSize(200, 200), CSize(CandleStep(), 20));
    Invalidate(FALSE);
}

void CChartView::OnDraw(CDC* pDC) {
    CDemoDoc* doc = GetDocument();
    CSize total = GetTotalSize();
    // On screen the window may be larger than the chart, so at least 4000 by 4000 is filled. In
    // print only the chart's own size is filled, since OnPrint scales that to the page.
    CRect all(0, 0, pDC->IsPrinting() ? total.cx : std::max(total.cx, 4000),
              pDC->IsPrinting() ? total.cy : std::max(total.cy, 4000));
    pDC->FillSolidRect(&all, kBack);
    if (!doc) return;
    const Quote& q = doc->Selected();
    // The scale covers the highs and lows of all candles, not only those scrolled into view, so it
    // stays put while scrolling.
    double hi = q.candles[0].high, lo = q.candles[0].low;
    for (const Candle& c : q.candles) {
        hi = std::max(hi, c.high);
        lo = std::min(lo, c.low);
    }
    const int top = 30, bottom = kChartHeight - 24, left = 4;
    const int width = (int)q.candles.size() * CandleStep();
    // Puts lo at the bottom and hi at the top, because y grows downward; a price halfway between
    // lands midway. hi must be above lo, as their difference is the divisor.
    auto yOf = [&](double v) { return bottom - (int)std::lround((v - lo) / (hi - lo) * (bottom - top)); };

    CFont* oldFont = pDC->SelectObject(&ScreenFont());
    pDC->SetBkMode(TRANSPARENT);
    CPen frame(PS_SOLID, 1, kFrameLine);
    CPen grid(PS_DOT, 1, kFrameLine);
    // The first SelectObject returns the DC's own pen. Later ones return pens made here, so only
    // this result is kept for the end.
    CPen* oldPen = pDC->SelectObject(&frame);
    // With the null brush, Rectangle draws only an outline. The frame needs this, and so do the
    // rising candles further down.
    pDC->SelectObject(GetStockObject(NULL_BRUSH));
    pDC->Rectangle(left - 2, top - 6, left + width + 2, bottom + 6);
    pDC->SetTextColor(kLabel);
    // Five labels stand at the quarters of the range, but only the inner three get a grid line.
    // Moving the text up 7, half the font height, centres it on its price.
    for (int i = 0; i <= 4; ++i) {
        double v = lo + (hi - lo) * i / 4;
        int y = yOf(v);
        if (doc->m_bGrid && i > 0 && i < 4) {
            pDC->SelectObject(&grid);
            pDC->MoveTo(left, y);
            pDC->LineTo(left + width, y);
        }
        char text[32];
        snprintf(text, sizeof text, "%.2f", v);
        pDC->TextOut(left + width + 6, y - 7, text, (int)strlen(text));
    }
    CString title;
    title.Format("%s %s  日线  K线宽度 %d", q.code, q.name, doc->m_nZoom);
    pDC->SetTextColor(kYellow);
    pDC->TextOut(left, 6, title);

    const int step = CandleStep();
    // Two pixels stay free between bodies, so the widths are 4, 7 and 10 for the three zoom
    // levels.
    const int body = std::max(1, step - 2);
    for (size_t i = 0; i < q.candles.size(); ++i) {
        const Candle& c = q.candles[i];
        int x = left + (int)i * step;
        COLORREF color = c.close >= c.open ? kUp : kDown;
        CPen pen(PS_SOLID, 1, color);
        pDC->SelectObject(&pen);
        int mid = x + body / 2;
        pDC->MoveTo(mid, yOf(c.high));
        // LineTo leaves out its end point, so one more pixel is needed to reach the low.
        pDC->LineTo(mid, yOf(c.low) + 1);
        int y0 = yOf(std::max(c.open, c.close)), y1 = yOf(std::min(c.open, c.close));
        if (c.close >= c.open) {
            // A rising body is hollow: the fill first wipes out the wick running through it, then
            // the outline is drawn. The minimum height keeps a candle visible when open and close
            // fall on the same pixel.
            pDC->FillSolidRect(x, y0, body, std::max(1, y1 - y0), kBack);
            pDC->Rectangle(x, y0, x + body, std::max(y0 + 1, y1 + 1));
        } else {
            pDC->FillSolidRect(x, y0, body, std::max(1, y1 - y0 + 1), color);
        }
        // The candle's pen dies at the end of this pass, so another must be selected first.
        pDC->SelectObject(&frame);
    }
    // A five-day average.
    CPen avg(PS_SOLID, 1, RGB(255, 255, 255));
    pDC->SelectObject(&avg);
    // The line starts at index 4, the first candle with four before it. Closes of 10, 11, 12, 13
    // and 14 put its first point at 12. That point only moves the pen; the later ones draw.
    for (size_t i = 4; i < q.candles.size(); ++i) {
        double sum = 0;
        for (size_t k = i - 4; k <= i; ++k) sum += q.candles[k].close;
        int x = left + (int)i * step + body / 2, y = yOf(sum / 5);
        if (i == 4) pDC->MoveTo(x, y);
        else pDC->LineTo(x, y);
    }
    // frame, grid and avg are local pens, so the DC gets its own pen back before they are
    // destroyed.
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldFont);
}

void CChartView::OnContextMenu(CWnd*, CPoint pos) {
    CMenu menu;
    if (!menu.LoadMenu(kIdContextMenu)) return;
    // The main frame owns the popup, so a chosen command takes the same route through view and
    // document as one from the menu bar. The position is already in screen coordinates.
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pos.x, pos.y, AfxGetMainWnd());
}

void CChartView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    // The whole chart across the page's width.
    CSize total = GetTotalSize();
    // The isotropic mode keeps both axes at one scale, so the chart shrinks or grows to the
    // tighter side without distortion: 1520 units across a 3040-pixel page double in size if the
    // height allows it. The window extent must be set before the viewport extent for this to work
    // out.
    pDC->SetMapMode(MM_ISOTROPIC);
    pDC->SetWindowExt(total);
    pDC->SetViewportExt(pInfo->m_rectDraw.Width(), pInfo->m_rectDraw.Height());
    pDC->SetViewportOrg(pInfo->m_rectDraw.left, pInfo->m_rectDraw.top);
    OnDraw(pDC);
}

BOOL CChartView::OnPreparePrinting(CPrintInfo* pInfo) {
    // OnPrint puts everything on one page. The limit is set first because DoPreparePrinting
    // already uses the page range.
    pInfo->SetMaxPage(1);
    return DoPreparePrinting(pInfo);
}

// ---- status bar, frame and application -------------------------------------------------------

void CDemoStatusBar::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    ++m_nDrawItemCalls;
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    CRect rect(lpDrawItemStruct->rcItem);
    dc->FillSolidRect(&rect, kBack);
    const char* text = reinterpret_cast<const char*>(lpDrawItemStruct->itemData);
    // A pane without text is left as plain background.
    if (!text) return;
    // "name value change": the name in yellow, the rest by the sign of the change.
    CString all(text);
    int space = all.Find(' ');
    // The rest keeps its leading blank, which makes the gap after the name: "上证指数 3052.14 +0.52%"
    // splits into "上证指数" and " 3052.14 +0.52%". Without a blank the whole text is the name.
    CString name = space < 0 ? all : all.Left(space), rest = space < 0 ? CString() : all.Mid(space);
    CFont* old = dc->SelectObject(GetFont());
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(kYellow);
    dc->TextOut(rect.left + 3, rect.top + 1, name);
    // A minus sign anywhere after the name means a fall; a text without one, even with no change,
    // gets the rising colour.
    dc->SetTextColor(rest.Find('-') >= 0 ? kDown : kUp);
    dc->TextOut(rect.left + 3 + dc->GetTextExtent(name).cx, rect.top + 1, rest);
    dc->SelectObject(old);
}

IMPLEMENT_DYNCREATE(CDemoFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CDemoFrame, CFrameWnd)
    ON_BN_CLICKED(kIdcQuery, &CDemoFrame::OnQuery)
    ON_UPDATE_COMMAND_UI(kIdcQuery, &CDemoFrame::OnUpdateQuery)
    ON_COMMAND(kCmdAbout, &CDemoFrame::OnAbout)
    ON_COMMAND_EX(AFX_IDW_DIALOGBAR, &CFrameWnd::OnBarCheck)
    ON_UPDATE_COMMAND_UI(AFX_IDW_DIALOGBAR, &CFrameWnd::OnUpdateControlBarMenu)
END_MESSAGE_MAP()

int CDemoFrame::OnCreate(LPCREATESTRUCT lpcs) {
    // Returning -1 from here makes the creation of the window fail, so a bar that is required but
    // cannot be built stops the start.
    if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
        !m_wndToolBar.LoadToolBar(kIdFrame))
        return -1;
    static const UINT kIndicators[] = {ID_SEPARATOR, kPaneIndex, kPaneClock, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, (int)std::size(kIndicators)))
        return -1;
    UINT id, style;
    int cx;
    // The pane's settings are read first so that its id and width survive; only the owner-draw
    // style is added. That style is what brings DrawItem into play.
    m_wndStatusBar.GetPaneInfo(1, id, style, cx);
    m_wndStatusBar.SetPaneInfo(1, id, style | SBPS_OWNERDRAW, cx);
    m_wndStatusBar.SetPaneText(1, "上证指数 3052.14 +0.52%");
    m_wndStatusBar.GetPaneInfo(2, id, style, cx);
    m_wndStatusBar.SetPaneInfo(2, id, style, cx + 20);  // room for the icon
    m_wndStatusBar.SetPaneIcon(2, AfxGetApp()->LoadStandardIcon(IDI_INFORMATION));

    // Both the bar and the frame must allow docking before DockControlBar is called.
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    // The query bar lies under the docked tool bar: bars are laid out in the order of their
    // windows, and the dock bars came with EnableDocking.
    m_bDialogBar = m_wndDialogBar.Create(this, kIdDialogBar, WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS, AFX_IDW_DIALOGBAR);
    // A missing query bar does not stop the start; OnUpdateQuery checks the flag before it looks
    // for the edit box.
    if (m_bDialogBar) {
        if (CWnd* period = m_wndDialogBar.GetDlgItem(kIdcPeriod)) {
            for (const char* p : {"日线", "周线", "月线", "60分钟"})
                period->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p));
            period->SendMessage(CB_SETCURSEL, 0, 0);
        }
        if (CWnd* code = m_wndDialogBar.GetDlgItem(kIdcCode)) code->SetWindowText("600036");
    }
    // The direct call shows the time at once, instead of the 00:00:00 placeholder until the first
    // tick a second later. The status bar must exist by now.
    OnTimer(1);
    SetTimer(1, 1000, nullptr);
    return 0;
}

BOOL CDemoFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    if (!m_wndSplitter.CreateStatic(this, 1, 2)) return FALSE;
    // The context carries the new document, which is how both views come to share one selection.
    if (!m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CQuoteView), CSize(360, 200), pContext) ||
        !m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CChartView), CSize(400, 200), pContext))
        return FALSE;
    // Commands are routed to the active view and then to its document. Making the chart active
    // lets printing, grid and zoom work from the start, and gives OnQuery an active document.
    SetActiveView(static_cast<CView*>(m_wndSplitter.GetPane(0, 1)));
    return TRUE;
}

void CDemoFrame::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kTimerReview) {
        // A review aid (see Main.cpp): open what the command line asked for.
        KillTimer(kTimerReview);
        if (m_nReview == 1) {
            CWnd* chart = m_wndSplitter.GetPane(0, 1);
            CPoint at(420, 260);
            // WM_CONTEXTMENU carries screen coordinates, so the point is converted before it is
            // packed.
            chart->ClientToScreen(&at);
            chart->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(chart->m_hWnd), MAKELPARAM(at.x, at.y));
        } else if (m_nReview == 2) {
            SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
        } else if (m_nReview == 3) {
            // The View menu of the menu bar, as a click on it opens it.
            if (CMenu* menu = GetMenu()) {
                // Submenu 1 is the second popup of kFrameMenu; reordering the menu bar means
                // changing this index.
                CPoint at(90, 40);
                ClientToScreen(&at);
                menu->GetSubMenu(1)->TrackPopupMenu(TPM_LEFTALIGN, at.x, at.y, this);
            }
        }
        return;
    }
    // Timer 1 is the clock; other timers belong to the base class.
    if (nIDEvent != 1) {
        CFrameWnd::OnTimer(nIDEvent);
        return;
    }
    struct tm now {};
    platform::LocalTime(platform::Now(), &now);
    char text[16];
    strftime(text, sizeof text, "%H:%M:%S", &now);
    m_wndStatusBar.SetPaneText(2, text);
}

void CDemoFrame::OnQuery() {
    CString code;
    if (CWnd* edit = m_wndDialogBar.GetDlgItem(kIdcCode)) edit->GetWindowText(code);
    auto* doc = static_cast<CDemoDoc*>(GetActiveDocument());
    if (!doc) return;
    for (size_t i = 0; i < doc->m_quotes.size(); ++i) {
        // The typed code has to match completely, and the first hit ends the search. Without a
        // match the selection stays as it was and only the message changes.
        if (code == doc->m_quotes[i].code) {
            doc->Select((int)i, nullptr);
            SetMessageText("已找到");
            return;
        }
    }
    SetMessageText("没有这个代码");
}

void CDemoFrame::OnUpdateQuery(CCmdUI* pCmdUI) {
    CWnd* edit = m_bDialogBar ? m_wndDialogBar.GetDlgItem(kIdcCode) : nullptr;
    // The button is enabled only while there is text in the code box.
    pCmdUI->Enable(edit && edit->GetWindowTextLength() > 0);
}

void CDemoFrame::OnAbout() { AfxMessageBox("框架演示程序", MB_OK | MB_ICONINFORMATION); }

BEGIN_MESSAGE_MAP(CDemoApp, CWinApp)
    ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
END_MESSAGE_MAP()

BOOL CDemoApp::InitInstance() {
    RegisterDemoResources();
    // The application takes over the template and deletes it. The view class named here is not
    // created by default, since OnCreateClient builds both panes itself.
    AddDocTemplate(new CSingleDocTemplate(kIdFrame, RUNTIME_CLASS(CDemoDoc), RUNTIME_CLASS(CDemoFrame),
                                          RUNTIME_CLASS(CChartView)));
    m_nCmdShow = SW_SHOWNORMAL;
    // The command line is not parsed into this object, so it keeps its default of opening a new
    // document. That creates document, frame and views, and m_pMainWnd is valid only afterwards.
    CCommandLineInfo cmd;
    if (!ProcessShellCommand(cmd)) return FALSE;
    m_pMainWnd->MoveWindow(20, 20, 1180, 760);
    m_pMainWnd->UpdateWindow();
    // Review aids: --context-menu, --preview or --view-menu opens that after start-up.
    CString line(m_lpCmdLine ? m_lpCmdLine : "");
    // If several switches are given, the first in this order wins: context menu, preview, view
    // menu.
    int review = line.Find("--context-menu") >= 0 ? 1 : line.Find("--preview") >= 0 ? 2 : line.Find("--view-menu") >= 0 ? 3 : 0;
    if (review) {
        auto* frame = static_cast<CDemoFrame*>(m_pMainWnd);
        frame->m_nReview = review;
        // A timer is used because the message loop starts only after InitInstance returns, and the
        // menus should open over a window that is already up.
        frame->SetTimer(CDemoFrame::kTimerReview, 800, nullptr);
    }
    return TRUE;
}

}  // namespace fwdemo
