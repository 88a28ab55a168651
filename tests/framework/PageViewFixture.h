#pragma once
// A page view in a window of its own, boxes that write down what the view asks of them, and a
// two-pane test page.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/BasePageView.h"
#include "framework/DrawTitle.h"
#include "framework/FrameServices.h"
#include "market/RequestHeader.h"
#include "market/SysControl.h"
#include "platform/core/EventLoop.h"
#include "tests/platform/GdiTestSupport.h"

constexpr COLORREF kPageBack = RGB(10, 20, 30);   // colour 1
constexpr COLORREF kDarkBack = RGB(40, 0, 40);    // colour 87
constexpr COLORREF kTitle = RGB(250, 250, 0);     // colour 33

// A solid box that counts the calls it gets.
class CBox : public CDrawObj {
public:
    explicit CBox(COLORREF colour, WORD nReplyType = 0) : CDrawObj(CRect(0, 0, 0, 0)), m_colour(colour), m_nReplyType(nReplyType) {}

    void Draw(CDC* pDC, const RECT* pClip) override {
        UNUSED_ALWAYS(pClip);
        pDC->FillSolidRect(m_rcPosition, m_colour);
        ++m_nDrawn;
    }
    void Refresh(CBasePageView* pView) override {
        UNUSED_ALWAYS(pView);
        ++m_nRefreshed;
    }
    // Every notification counts as offered, but only one that the view matches to this box's reply
    // type counts as taken. Comparing the two counters shows whether a reply reached the wrong
    // box.
    void OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) override {
        ++m_nOffered;
        if (pView->MatchReply(pNotify, m_nReplyType)) ++m_nTaken;
    }
    int IsShown() override { return m_bShown; }

    COLORREF m_colour;
    WORD m_nReplyType;
    int m_bShown { 1 };
    int m_nDrawn { 0 };
    int m_nRefreshed { 0 };
    int m_nOffered { 0 };
    int m_nTaken { 0 };
};

// Two panes side by side: a filling left pane with a box and a title over it, and a right
// pane of 150 units (at least 80) behind a movable separator.
class CTwoPanePage : public CBasePageView {
public:
    void OnInitialUpdate() override {
        CBasePageView::OnInitialUpdate();
        m_pLeft = new CBox(kBlue);
        m_pTitle = new CDrawTitle(CRect(0, 0, 0, 0), "行情", nullptr, DT_LEFT | DT_SINGLELINE);
        m_pRight = new CBox(kGreen);
        AddDrawObject(m_pLeft);
        AddDrawObject(m_pTitle);
        AddDrawObject(m_pRight);
        const PaneRecord columns[] = {{PANE_FILL, 0, 100, 0}, {PANE_MOVABLE, 150, 80, 0}};
        const PaneRecord rows[] = {{PANE_FILL, 0, 0, 0}};
        const PaneSpan spans[] = {{0, 1, 0, 0, 1, 1}, {0, 1, 1, 0, 1, 1}};
        SetPaneLayout(2, 1, columns, rows, spans);
    }
    int Layout() override {
        ++m_nLayouts;
        // Layout may be called before OnInitialUpdate has made the objects. The call is counted,
        // but there is nothing to place yet.
        if (!m_pLeft) return 1;
        CRect r;
        GetPaneRect(0, 0, r);
        m_pLeft->MoveTo(r, this);
        // The title covers the top 24 units of the left pane and overlaps the box, which keeps the
        // whole pane.
        m_pTitle->MoveTo(CRect(r.left, r.top, r.right, r.top + 24), this);
        GetPaneRect(1, 0, r);
        m_pRight->MoveTo(r, this);
        // Refusal comes after the objects have moved, so a test sees the return value 0 together
        // with the new positions.
        return m_bRefuse ? 0 : 1;
    }

    CBox* m_pLeft { nullptr };
    CDrawTitle* m_pTitle { nullptr };
    CBox* m_pRight { nullptr };
    int m_nLayouts { 0 };
    BOOL m_bRefuse { FALSE };
};

// The frame as a page sees it, writing down what it is asked.
class FakeHost : public IFrameServices {
public:
    // The host is reachable only while it lives. The destructor sets the pointer to null and
    // restores no earlier host, so two must not overlap.
    FakeHost() { g_pMainFrame = this; }
    ~FakeHost() override { g_pMainFrame = nullptr; }
    void SendRequest(void* pRequest, int nLength, CBasePageView* pView) override {
        RequestHeader h;
        // The header is copied because the request belongs to the caller. The buffer must hold at
        // least a whole RequestHeader, as nLength is recorded but not checked.
        std::memcpy(&h, pRequest, sizeof(h));
        sent.push_back({h, nLength, pView});
    }
    void SetPrintPreviewMode(BYTE bOn) override { preview = bOn; }
    void RecalcSplitTree() override { ++recalcs; }
    // The pointer is only tested for null, so any non-null value yields pane 21.
    int GetPaneId(CVmSplitWnd* pSplitWnd) override { return pSplitWnd ? 21 : 0; }
    void PostToTradeBar(UINT message, WPARAM wParam, LPARAM lParam) override { tradeBar.push_back({message, wParam, lParam}); }

    struct Sent {
        RequestHeader header;
        int length;
        CBasePageView* view;
    };
    std::vector<Sent> sent;
    struct Posted {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Posted> tradeBar;
    // A BYTE can never give -1, so this value means the mode was not set.
    int preview { -1 };
    int recalcs { 0 };
};

class PageViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        g_SysControl.AddColor(1, kPageBack);
        g_SysControl.AddColor(87, kDarkBack);
        g_SysControl.AddColor(33, kTitle);
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "pages", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                      CRect(0, 0, 800, 600), nullptr, 0));
    }
    void TearDown() override {
        // A test may already have destroyed a view, so handles are kept instead of pointers and
        // checked first. Colours are cleared last, after the pending events that could still use
        // them.
        for (HWND h : m_views)
            if (::IsWindow(h)) ::DestroyWindow(h);
        m_parent.DestroyWindow();
        platform::ProcessPendingEvents();
        g_SysControl.Clear();
    }

    // A view of the given client size, initialised and active.
    template <class V = CBasePageView>
    V* MakeView(int width, int height, uint16_t pageId = 114) {
        V* view = new V;
        // The page id is set before Create and OnInitialUpdate so that both already see it.
        view->m_Page.pageId = pageId;
        EXPECT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &m_parent,
                                 AFX_IDW_PANE_FIRST, nullptr));
        m_views.push_back(view->m_hWnd);
        view->OnInitialUpdate();
        view->m_bActive = TRUE;
        return view;
    }

    CWnd m_parent;
    std::vector<HWND> m_views;
};
