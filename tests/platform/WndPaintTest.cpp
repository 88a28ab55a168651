// Painting: invalid regions, WM_ERASEBKGND + WM_PAINT into the surface, what the widget shows.
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <thread>

#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/wm/detail/WndImpl.h"
#include "tests/platform/WndTestUtil.h"

namespace {

// Paints its paint region in a colour of its own choosing, straight into the surface.
class PaintWnd : public CWnd {
public:
    void OnPaint() override {
        PAINTSTRUCT ps;
        BeginPaint(&ps);
        paints.push_back(CRect(ps.rcPaint));
        erasePending.push_back(ps.fErase);
        QImage* surface = nullptr;
        QRegion region;
        if (fill.isValid() && platform::detail::GetPaintTarget(m_hWnd, &surface, &region)) {
            QPainter p(surface);
            for (const QRect& r : region) p.fillRect(r, fill);
        }
        EndPaint(&ps);
    }
    BOOL OnEraseBkgnd(CDC* pDC) override {
        ++erases;
        return keepBackground ? TRUE : CWnd::OnEraseBkgnd(pDC);
    }
    QColor Shown(int x, int y) {
        // What the screen shows at a client point.
        QWidget* w = platform::detail::WidgetFromHandle(m_hWnd);
        CPoint p(x, y);
        ClientToScreen(&p);
        QPoint local = w->mapFromGlobal(QPoint(p.x, p.y));
        return w->grab().toImage().pixelColor(local);
    }
    QColor Surface(int x, int y) { return platform::detail::GetClientSurface(m_hWnd)->pixelColor(x, y); }

    std::vector<CRect> paints;
    std::vector<BOOL> erasePending;
    int erases { 0 };
    bool keepBackground { false };
    QColor fill;
};

class PaintTest : public WndTest {
protected:
    // A visible window whose first paint is over.
    void Show(PaintWnd& w, DWORD style = WS_OVERLAPPEDWINDOW, const char* cls = nullptr) {
        MakeTop(w, style, 0, cls);
        w.ShowWindow(SW_SHOW);
        ASSERT_TRUE(PumpUntil([&] { return !w.paints.empty(); }));
        Pump(20);
        w.paints.clear();
        w.erasePending.clear();
        w.erases = 0;
    }
};

TEST_F(PaintTest, InvalidationLeadsToExactlyOnePaintOfTheInvalidRect) {
    PaintWnd w;
    Show(w);
    CRect a(10, 10, 20, 20), b(30, 5, 40, 15);
    w.InvalidateRect(&a, FALSE);
    w.InvalidateRect(&b, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return !w.paints.empty(); }));
    Pump(30);
    Pump(30);
    ASSERT_EQ(w.paints.size(), 1u);
    EXPECT_EQ(w.paints[0], CRect(10, 5, 40, 20));
    EXPECT_EQ(w.erases, 0);  // nothing asked for erasing
    CRect update;
    EXPECT_FALSE(w.GetUpdateRect(&update));
}

TEST_F(PaintTest, HiddenWindowPaintsWhenShown) {
    PaintWnd w;
    MakeTop(w);
    w.Invalidate();
    Pump(30);
    EXPECT_TRUE(w.paints.empty());
    w.ShowWindow(SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return !w.paints.empty(); }));
    CRect client;
    w.GetClientRect(&client);
    EXPECT_EQ(w.paints[0], client);
}

TEST_F(PaintTest, UpdateWindowPaintsAtOnce) {
    PaintWnd w;
    Show(w, WS_OVERLAPPEDWINDOW, AFX_WNDFRAMEORVIEW);
    w.Invalidate();
    w.UpdateWindow();
    ASSERT_EQ(w.paints.size(), 1u);
    EXPECT_EQ(w.erases, 1);
    EXPECT_FALSE(w.erasePending[0]);  // erased by the default with the class brush

    PaintWnd noBrush;  // a class without a brush leaves the erasing to WM_PAINT
    Show(noBrush);
    noBrush.Invalidate();
    noBrush.UpdateWindow();
    ASSERT_EQ(noBrush.erasePending.size(), 1u);
    EXPECT_TRUE(noBrush.erasePending[0]);
    Pump(30);
    EXPECT_EQ(w.paints.size(), 1u);
}

TEST_F(PaintTest, RedrawWindowPaintsOnlyItsUpdateRegion) {
    PaintWnd w;
    Show(w);
    CRgn rgn;
    ASSERT_TRUE(rgn.CreateRectRgn(10, 10, 20, 20));
    ASSERT_TRUE(::RedrawWindow(w.m_hWnd, nullptr, (HRGN)rgn.GetSafeHandle(), RDW_INVALIDATE | RDW_UPDATENOW));
    ASSERT_EQ(w.paints.size(), 1u);
    EXPECT_EQ(w.paints[0], CRect(10, 10, 20, 20));
    CRgn other;  // through the class's call, which takes the region object
    ASSERT_TRUE(other.CreateRectRgn(40, 5, 50, 25));
    ASSERT_TRUE(w.RedrawWindow(nullptr, &other, RDW_INVALIDATE | RDW_UPDATENOW));
    ASSERT_EQ(w.paints.size(), 2u);
    EXPECT_EQ(w.paints[1], CRect(40, 5, 50, 25));
}

// Paints with the MFC paint DC: what it draws lands on the surface and the region is done.
class PaintDCWnd : public CWnd {
public:
    void OnPaint() override {
        CPaintDC dc(this);
        CRect box;
        dc.GetClipBox(&box);
        boxes.push_back(box);
        dc.FillSolidRect(&box, RGB(0, 0, 255));
    }
    std::vector<CRect> boxes;
};

TEST_F(PaintTest, PaintDCBeginsAndEndsThePaint) {
    PaintDCWnd w;
    MakeTop(w, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_TRUE(PumpUntil([&] { return !w.boxes.empty(); }));
    Pump(20);
    w.boxes.clear();
    CRect part(10, 10, 30, 20);
    w.InvalidateRect(&part);
    w.UpdateWindow();
    ASSERT_EQ(w.boxes.size(), 1u);
    EXPECT_EQ(w.boxes[0], part);
    EXPECT_EQ(platform::detail::GetClientSurface(w.m_hWnd)->pixelColor(15, 15), QColor(Qt::blue));
    w.UpdateWindow();  // nothing left to paint
    EXPECT_EQ(w.boxes.size(), 1u);
}

QColor ButtonFace() {
    COLORREF c = GetSysColor(COLOR_BTNFACE);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

TEST_F(PaintTest, DefaultEraseFillsTheClassBackgroundAndTheWidgetShowsIt) {
    PaintWnd w;
    Show(w, WS_OVERLAPPEDWINDOW, AFX_WNDCONTROLBAR);  // button-face background
    CRect part(0, 0, 30, 30);
    w.fill = Qt::red;
    w.InvalidateRect(&part, TRUE);
    w.UpdateWindow();
    EXPECT_EQ(w.Surface(5, 5), QColor(Qt::red));
    EXPECT_EQ(w.Surface(100, 100), ButtonFace());
    Pump(20);
    EXPECT_EQ(w.Shown(5, 5), QColor(Qt::red));
    EXPECT_EQ(w.Shown(100, 100), ButtonFace());

    // Pixels outside a later paint stay as they were.
    CRect other(50, 50, 60, 60);
    w.fill = Qt::blue;
    w.InvalidateRect(&other, TRUE);
    w.UpdateWindow();
    EXPECT_EQ(w.Surface(5, 5), QColor(Qt::red));
    EXPECT_EQ(w.Surface(55, 55), QColor(Qt::blue));
}

TEST_F(PaintTest, EraseHandlerThatTakesItKeepsTheBackground) {
    PaintWnd w;
    Show(w, WS_OVERLAPPEDWINDOW, AFX_WNDFRAMEORVIEW);
    w.fill = Qt::green;
    w.Invalidate(FALSE);
    w.UpdateWindow();
    w.keepBackground = true;
    w.fill = QColor();
    w.Invalidate(TRUE);
    w.UpdateWindow();
    EXPECT_EQ(w.erases, 1);
    EXPECT_FALSE(w.erasePending.back());
    EXPECT_EQ(w.Surface(3, 3), QColor(Qt::green));  // neither erased nor painted over
}

TEST_F(PaintTest, ClientPixelsAreShownInsideTheBorder) {
    CWnd top;
    MakeTop(top, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    PaintWnd w;
    MakeChild(w, top, 1, CRect(10, 10, 110, 110), WS_VISIBLE | WS_BORDER, nullptr, WS_EX_CLIENTEDGE);
    w.fill = Qt::magenta;
    ASSERT_TRUE(PumpUntil([&] { return !w.paints.empty(); }));
    Pump(20);
    EXPECT_EQ(w.Shown(0, 0), QColor(Qt::magenta));
    EXPECT_EQ(w.Shown(93, 93), QColor(Qt::magenta));
}

TEST_F(PaintTest, ScrollWindowMovesPixelsAndInvalidatesWhatItUncovers) {
    PaintWnd w;
    Show(w);
    w.fill = Qt::yellow;
    CRect band(0, 0, 200, 10);
    w.InvalidateRect(&band, FALSE);
    w.UpdateWindow();
    w.paints.clear();
    w.fill = QColor();
    w.ScrollWindow(0, 20);
    EXPECT_EQ(w.Surface(5, 25), QColor(Qt::yellow));  // moved down by 20
    CRect update;
    ASSERT_TRUE(w.GetUpdateRect(&update));
    CRect client;
    w.GetClientRect(&client);
    EXPECT_EQ(update, CRect(0, 0, client.right, 20));
}

TEST_F(PaintTest, InvalidateFromAWorkerThreadPaintsOnTheGuiThread) {
    PaintWnd w;
    Show(w);
    HWND h = w.m_hWnd;
    std::thread worker([h] {
        RECT r {1, 2, 3, 4};
        InvalidateRect(h, &r, FALSE);
    });
    worker.join();
    ASSERT_TRUE(PumpUntil([&] { return !w.paints.empty(); }));
    EXPECT_EQ(w.paints[0], CRect(1, 2, 3, 4));
}

}  // namespace
