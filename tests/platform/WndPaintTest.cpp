// Painting: invalid regions, WM_ERASEBKGND + WM_PAINT into the surface, what the widget shows.
#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <thread>

#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/wm/detail/WndImpl.h"
#include "tests/platform/WndTestUtil.h"
#include "tests/platform/XSession.h"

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

// ---- A window's pixels in its top level's backing store --------------------------------------

// What the top level's backing store holds at a client point of the window: what was presented.
QColor Presented(CWnd& w, int x, int y) {
    QWidget* widget = platform::detail::WidgetFromHandle(w.m_hWnd);
    QWidget* top = widget->window();
    auto* image = static_cast<const QImage*>(widget->backingStore()->paintDevice());
    CPoint p(x, y);
    w.ClientToScreen(&p);
    return image->pixelColor(top->mapFromGlobal(QPoint(p.x, p.y)));
}

// The surface lies in the backing store's image (the present copies nothing).
bool SurfaceInStore(CWnd& w) {
    QWidget* widget = platform::detail::WidgetFromHandle(w.m_hWnd);
    auto* image = static_cast<const QImage*>(widget->backingStore()->paintDevice());
    const uchar* bits = platform::detail::GetClientSurface(w.m_hWnd)->constBits();
    return bits >= image->constBits() && bits < image->constBits() + image->sizeInBytes();
}

// A client DC's drawing outside WM_PAINT: a rectangle filled, or inverted.
void DrawOutsidePaint(CWnd& w, CRect r, QColor fill) {
    CClientDC dc(&w);
    if (fill.isValid()) dc.FillSolidRect(&r, RGB(fill.red(), fill.green(), fill.blue()));
    else dc.PatBlt(r.left, r.top, r.Width(), r.Height(), DSTINVERT);
}

TEST_F(PaintTest, PixelsDrawnOutsideAPaintSurviveTheTopLevelsResizeAndComeOffAgain) {
    PaintWnd w;  // a class that keeps the old pixels on a resize
    w.fill = Qt::red;
    Show(w, WS_OVERLAPPEDWINDOW, AFX_WNDCONTROLBAR);
    Pump(20);
    EXPECT_TRUE(SurfaceInStore(w));
    CRect line(0, 50, 200, 51);
    DrawOutsidePaint(w, line, QColor());  // a tracking line drawn by inverting
    Pump(20);
    EXPECT_EQ(Presented(w, 20, 50), QColor(Qt::cyan));
    EXPECT_EQ(Presented(w, 20, 60), QColor(Qt::red));

    // The store is reallocated with the top level's size: no repaint of the old area.
    w.paints.clear();
    CRect r;
    w.GetWindowRect(&r);
    w.SetWindowPos(nullptr, 0, 0, r.Width() + 60, r.Height() + 40, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_TRUE(PumpUntil([&] { return !w.paints.empty(); }));
    Pump(20);
    EXPECT_EQ(w.Surface(20, 50), QColor(Qt::cyan));
    EXPECT_EQ(Presented(w, 20, 50), QColor(Qt::cyan));
    CRect client;
    w.GetClientRect(&client);
    EXPECT_EQ(Presented(w, client.right - 5, client.bottom - 5), QColor(Qt::red));  // the grown part painted

    DrawOutsidePaint(w, line, QColor());  // the line taken off again
    Pump(20);
    EXPECT_TRUE(SurfaceInStore(w));
    EXPECT_EQ(Presented(w, 20, 50), QColor(Qt::red));
    EXPECT_EQ(w.Shown(20, 50), QColor(Qt::red));
}

TEST_F(PaintTest, AWindowDrawsUnderAChildOrSiblingOverItAndGetsThosePixelsBack) {
    CWnd top;
    MakeTop(top, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    PaintWnd below, above;
    below.fill = Qt::red;
    above.fill = Qt::blue;
    MakeChild(below, top, 1, CRect(10, 10, 210, 160), WS_VISIBLE);
    MakeChild(above, top, 2, CRect(100, 60, 180, 120), 0);  // hidden for now
    ASSERT_TRUE(PumpUntil([&] { return !below.paints.empty(); }));
    Pump(20);
    EXPECT_TRUE(SurfaceInStore(below));

    above.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ASSERT_TRUE(PumpUntil([&] { return !above.paints.empty(); }));
    Pump(20);
    // The overlapped window draws outside a paint over all its client area: the window over it
    // keeps its pixels, and its own are kept for when it is uncovered.
    below.paints.clear();
    DrawOutsidePaint(below, CRect(0, 0, 200, 150), Qt::green);
    Pump(20);
    EXPECT_EQ(Presented(above, 10, 10), QColor(Qt::blue));
    EXPECT_EQ(Presented(below, 5, 5), QColor(Qt::green));

    above.ShowWindow(SW_HIDE);
    Pump(20);
    Pump(20);
    EXPECT_TRUE(below.paints.empty());
    EXPECT_EQ(Presented(below, 120, 80), QColor(Qt::green));  // where the other was

    // A child shown over it: the same.
    PaintWnd child;
    child.fill = Qt::yellow;
    MakeChild(child, below, 3, CRect(20, 20, 60, 60), WS_VISIBLE);
    ASSERT_TRUE(PumpUntil([&] { return !child.paints.empty(); }));
    Pump(20);
    DrawOutsidePaint(below, CRect(0, 0, 200, 150), Qt::magenta);
    Pump(20);
    EXPECT_EQ(Presented(child, 5, 5), QColor(Qt::yellow));
    EXPECT_EQ(Presented(below, 100, 100), QColor(Qt::magenta));
    below.fill = QColor();  // the area the child leaves is painted again, with nothing
    child.DestroyWindow();
    Pump(20);
    Pump(20);
    EXPECT_EQ(Presented(below, 30, 30), QColor(Qt::magenta));
}

TEST_F(PaintTest, AMovedOrHiddenAndShownWindowKeepsItsPixels) {
    CWnd top;
    MakeTop(top, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    PaintWnd w;
    w.fill = Qt::red;
    MakeChild(w, top, 1, CRect(10, 10, 110, 110), WS_VISIBLE);
    ASSERT_TRUE(PumpUntil([&] { return !w.paints.empty(); }));
    Pump(20);
    EXPECT_TRUE(SurfaceInStore(w));
    DrawOutsidePaint(w, CRect(40, 40, 50, 50), Qt::blue);
    Pump(20);

    w.SetWindowPos(nullptr, 60, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump(20);
    Pump(20);
    EXPECT_EQ(Presented(w, 45, 45), QColor(Qt::blue));
    EXPECT_EQ(Presented(w, 5, 5), QColor(Qt::red));
    EXPECT_TRUE(SurfaceInStore(w));

    w.fill = QColor();  // showing paints it all: what it drew stays
    w.ShowWindow(SW_HIDE);
    Pump(20);
    DrawOutsidePaint(w, CRect(0, 0, 10, 10), Qt::green);  // drawn while hidden
    w.ShowWindow(SW_SHOWNA);
    Pump(20);
    Pump(20);
    EXPECT_EQ(Presented(w, 45, 45), QColor(Qt::blue));
    EXPECT_EQ(Presented(w, 5, 5), QColor(Qt::green));
    EXPECT_EQ(w.Shown(45, 45), QColor(Qt::blue));
}

// On X the store holds an opaque window's pixels premultiplied, alpha at full: the same bytes.
TEST(PaintUnderX, AWindowDrawsInTheStoreAndKeepsWhatItDrewAcrossAResize_OwnProcess) {
    XSession x;
    ASSERT_NO_FATAL_FAILURE(x.Start());
    PaintWnd w;
    w.fill = Qt::red;
    ASSERT_TRUE(w.CreateEx(0, AFX_WNDCONTROLBAR, "paint", WS_OVERLAPPEDWINDOW, CRect(50, 50, 450, 350), nullptr, 0));
    w.ShowWindow(SW_SHOW);
    ASSERT_TRUE(platform::PumpUntil([&] { return !w.paints.empty(); }, 5000));
    platform::ProcessPendingEvents(50);
    EXPECT_TRUE(SurfaceInStore(w));
    CRect line(0, 50, 200, 51);
    DrawOutsidePaint(w, line, QColor());
    platform::ProcessPendingEvents(50);
    EXPECT_EQ(Presented(w, 20, 50), QColor(Qt::cyan));
    EXPECT_EQ(Presented(w, 20, 60), QColor(Qt::red));

    w.paints.clear();
    w.SetWindowPos(nullptr, 0, 0, 460, 340, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_TRUE(platform::PumpUntil([&] { return !w.paints.empty(); }, 5000));
    platform::ProcessPendingEvents(50);
    EXPECT_EQ(Presented(w, 20, 50), QColor(Qt::cyan));
    CRect client;
    w.GetClientRect(&client);
    EXPECT_EQ(Presented(w, client.right - 5, client.bottom - 5), QColor(Qt::red));
    DrawOutsidePaint(w, line, QColor());
    platform::ProcessPendingEvents(50);
    EXPECT_TRUE(SurfaceInStore(w));
    EXPECT_EQ(Presented(w, 20, 50), QColor(Qt::red));
    w.DestroyWindow();
}

}  // namespace
