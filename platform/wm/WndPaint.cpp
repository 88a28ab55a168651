// Painting of self-drawn windows: each keeps a surface image of its client area. Invalidation
// collects a region; the widget's paint runs WM_ERASEBKGND and WM_PAINT for it (the handlers
// draw into the surface through the paint DC) and then shows the surface. Pixels persist
// between paints, as on Windows.
//
// A window alone in its part of its top level's backing store keeps its surface there (see
// MoveIntoStore): its paints and DCs then draw what it shows, and showing copies nothing.
#include <QBackingStore>
#include <QCoreApplication>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/core/EventLoop.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/detail/GdiImpl.h"
#include "platform/gdi/detail/Surface.h"
#include "platform/wm/detail/WndData.h"

namespace platform::detail {
namespace {

QWidget* g_showing = nullptr;  // the widget whose paint event runs WM_PAINT now

// Class backgrounds given as COLOR_xxx + 1 and the borders use the system palette.
COLORREF SysColorOfIndex(int index) { return ::GetSysColor(index); }

// The colour a window's client area is cleared to: its class background, else white.
QColor BackgroundOf(const WndData* d) {
    QColor bg;
    return ClassBackground(d, &bg) ? bg : QColor(Qt::white);
}

// A surface of the size (at least one pixel) cleared to the window's background.
QImage BlankSurface(const WndData* d, QSize size) {
    QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    img.fill(BackgroundOf(d));
    return img;
}

// ---- The surface in the backing store ------------------------------------------------------
//
// A window shown, opaque and unmasked, inside its ancestors, with no visible child and no
// visible widget above it or above an ancestor over it, is the only one whose pixels Qt keeps
// in its part of the top level's backing store. Its surface is then a view of the store's image
// there. Qt writes the store only while it syncs it (and in a fast move, which we switch off),
// and reallocates it only there, so before a sync, and whenever a widget shows, hides, moves,
// resizes or restacks, a window no longer alone or no longer where its view lies takes its
// pixels back into an image of its own (MoveOutOfStore). A view whose store's image went away
// is never read: the window is then painted again.

std::vector<HWND> g_inStore;  // windows whose surface lies in a backing store

// Fast moves copy a moved widget's pixels inside the store at once, outside a sync.
const bool kStoreAllowed = [] {
    if (!qEnvironmentVariableIsSet("QT_NO_FAST_MOVE")) qputenv("QT_NO_FAST_MOVE", "1");
    return qEnvironmentVariableIntValue("QT_NO_FAST_MOVE") != 0;
}();

// The image of the widget's top-level backing store, when it holds opaque 32-bit pixels, one
// a device pixel. X keeps an opaque window's pixels premultiplied with their alpha at full,
// the bytes of our own; a window with an alpha channel has its store cleared before each paint.
const QImage* StoreImageOf(const QWidget* w) {
    QBackingStore* store = w->backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<const QImage*>(device);
    if (image->devicePixelRatio() != 1.0) return nullptr;
    if (image->format() == QImage::Format_RGB32) return image;
    const QWindow* window = w->window()->windowHandle();
    if (image->format() == QImage::Format_ARGB32_Premultiplied && window && !window->format().hasAlpha()) return image;
    return nullptr;
}

// Where the client area lies in the store's image when the window is alone there now.
const QImage* PlaceInStore(const WndData* d, QPoint* at) {
    QWidget* w = d->widget;
    if (!kStoreAllowed || !w || !w->isVisible() || w->graphicsEffect() || !w->mask().isEmpty()) return nullptr;
    QWidget* top = w->window();
    const QImage* image = StoreImageOf(w);
    // A store of another size than its window is reallocated at the next sync.
    if (!image || image->size() != top->size() || w->backingStore()->size() != top->size()) return nullptr;
    for (QObject* o : w->children()) {
        auto* child = qobject_cast<QWidget*>(o);
        if (child && !child->isWindow() && child->isVisible()) return nullptr;
    }
    const QRect rect(w->mapTo(top, QPoint()), w->size());
    for (QWidget* x = w; !x->isWindow(); x = x->parentWidget()) {
        QWidget* parent = x->parentWidget();
        const QPoint origin = parent->mapTo(top, QPoint());
        if (!QRect(origin, parent->size()).contains(rect)) return nullptr;
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(x) + 1; i < siblings.size(); ++i) {
            auto* above = qobject_cast<QWidget*>(siblings[i]);
            if (above && !above->isWindow() && above->isVisible() && above->geometry().translated(origin).intersects(rect))
                return nullptr;
        }
    }
    const QRect client = ClientAreaOf(d).translated(rect.topLeft());
    if (client.isEmpty() || !image->rect().contains(client)) return nullptr;
    *at = client.topLeft();
    return image;
}

// The view still lies in the store's current image: only then may it be read.
bool ViewReadable(const WndData* d) {
    const QImage* image = d->widget ? StoreImageOf(d->widget) : nullptr;
    return image && image->constBits() == d->storeBits && image->size() == d->storeSize;
}

bool StaysInStore(const WndData* d) {
    QPoint at;
    return d->widget && d->surface.size() == ClientRectOf(d).size() && ViewReadable(d) && PlaceInStore(d, &at)
           && at == d->storeAt;
}

void MoveOutOfStore(WndData* d) {
    g_inStore.erase(std::remove(g_inStore.begin(), g_inStore.end(), d->hwnd), g_inStore.end());
    QImage own;
    if (ViewReadable(d)) own = d->surface.copy();
    d->surfaceInStore = false;
    d->storeBits = nullptr;
    const bool lost = own.isNull();
    if (lost) own = BlankSurface(d, d->surface.size());
    d->surface = own;
    SurfaceReallocated(d->hwnd, &d->surface);
    if (lost) InvalidateClient(d, QRegion(ClientRectOf(d)), true);
}

void CheckStores() {
    const std::vector<HWND> inStore = g_inStore;
    for (HWND h : inStore) {
        WndData* d = Data(h);
        if (!d) {
            g_inStore.erase(std::remove(g_inStore.begin(), g_inStore.end(), h), g_inStore.end());
        } else if (!StaysInStore(d)) {
            MoveOutOfStore(d);
        }
    }
}

// Sees, before Qt acts on them, the events after which a window may no longer be alone in its
// part of the store or the store may be reallocated.
class StoreWatch : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (g_inStore.empty()) return false;
        switch (e->type()) {
        case QEvent::ParentAboutToChange:
            // Still in place: the window going to another top level leaves its store first.
            if (auto* w = qobject_cast<QWidget*>(o)) {
                const std::vector<HWND> inStore = g_inStore;
                for (HWND h : inStore) {
                    WndData* d = Data(h);
                    if (d && d->widget && (d->widget == w || w->isAncestorOf(d->widget))) MoveOutOfStore(d);
                }
            }
            CheckStores();
            break;
        case QEvent::UpdateRequest:
        case QEvent::Expose:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ZOrderChange:
        case QEvent::ParentChange:
        case QEvent::ScreenChangeInternal:
        case QEvent::PlatformSurface:
            CheckStores();
            break;
        default:
            break;
        }
        return false;
    }
};

// The window's surface moves into the store's image at `at`, with its pixels. Called while
// the window paints into the store, so Qt is not writing there.
void MoveIntoStore(WndData* d, const QImage* image, QPoint at) {
    static QPointer<StoreWatch> watch;  // goes with the application it watches
    if (!watch) {
        watch = new StoreWatch;
        watch->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watch);
    }
    const QSize size = ClientRectOf(d).size();
    uchar* bits = const_cast<uchar*>(image->constBits()) + at.y() * image->bytesPerLine() + at.x() * 4;
    QImage view(bits, size.width(), size.height(), image->bytesPerLine(), QImage::Format_RGB32);
    {
        QPainter p(&view);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        if (d->surface.size() != size) p.fillRect(view.rect(), BackgroundOf(d));
        if (!d->surface.isNull()) p.drawImage(0, 0, d->surface);
    }
    d->surface = view;
    d->surfaceInStore = true;
    d->storeBits = image->constBits();
    d->storeSize = image->size();
    d->storeAt = at;
    g_inStore.push_back(d->hwnd);
    SurfaceReallocated(d->hwnd, &d->surface);
}

void EnsureSurface(WndData* d) {
    QSize size = ClientRectOf(d).size();
    if (d->surfaceInStore) {
        if (StaysInStore(d)) return;
        MoveOutOfStore(d);
    }
    if (d->surface.size() == size && !d->surface.isNull()) return;
    QImage img = BlankSurface(d, size);
    if (!d->surface.isNull()) {
        QPainter p(&img);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, d->surface);
    }
    d->surface = img;
    SurfaceReallocated(d->hwnd, &d->surface);  // DCs held across a resize draw on the new image
}

void FillRegion(QImage& img, const QRegion& region, const QColor& color) {
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : region) p.fillRect(r, color);
}

// The window's own frame (borders of WS_BORDER, WS_EX_CLIENTEDGE ...) and the corner between
// its scroll bars.
void DrawNonClient(WndData* d, QPainter& p) {
    QMargins m = NonClientMargins(d);
    if (m.isNull()) return;
    QRect all = d->widget->rect();
    QRect client = ClientAreaOf(d);
    QRegion nc = QRegion(all).subtracted(client);
    for (const QRect& r : nc) p.fillRect(r, ToQColor(SysColorOfIndex(15)));
    QRect edge = all.marginsRemoved(d->extraNonClient);  // a menu bar sits outside the frame lines
    auto line = [&](const QRect& r, COLORREF topLeft, COLORREF bottomRight) {
        p.setPen(ToQColor(topLeft));
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        p.drawLine(r.left(), r.top(), r.left(), r.bottom());
        p.setPen(ToQColor(bottomRight));
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    };
    bool framed = DrawsOwnFrame(d);
    if (framed && (d->style & WS_BORDER) && !(d->style & (WS_THICKFRAME | WS_DLGFRAME))) {
        line(edge, SysColorOfIndex(6), SysColorOfIndex(6));
        edge.adjust(1, 1, -1, -1);
    } else if (framed && (d->style & (WS_THICKFRAME | WS_DLGFRAME))) {
        line(edge, SysColorOfIndex(22), SysColorOfIndex(21));
        edge.adjust(1, 1, -1, -1);
        line(edge, SysColorOfIndex(20), SysColorOfIndex(16));
        edge.adjust((d->style & WS_THICKFRAME) ? 3 : 2, (d->style & WS_THICKFRAME) ? 3 : 2,
                    (d->style & WS_THICKFRAME) ? -3 : -2, (d->style & WS_THICKFRAME) ? -3 : -2);
    }
    if (d->exStyle & WS_EX_CLIENTEDGE) {
        line(edge, SysColorOfIndex(16), SysColorOfIndex(20));
        edge.adjust(1, 1, -1, -1);
        line(edge, SysColorOfIndex(21), SysColorOfIndex(22));
        edge.adjust(1, 1, -1, -1);
    }
    if (d->exStyle & WS_EX_STATICEDGE) line(edge, SysColorOfIndex(16), SysColorOfIndex(20));
}

}  // namespace

bool ClassBackground(const WndData* d, QColor* color) {
    HBRUSH b = d->cls.background;
    if (!b) return false;
    auto v = reinterpret_cast<uintptr_t>(b);
    if (v >= 1 && v <= 31) {
        *color = ToQColor(SysColorOfIndex(int(v - 1)));
        return true;
    }
    LOGBRUSH lb {};
    if (::GetObject((HGDIOBJ)b, sizeof lb, &lb) != (int)sizeof lb || lb.lbStyle == BS_NULL) return false;
    *color = ToQColor(lb.lbColor);
    return true;
}

bool EraseBackground(WndData* d) {
    QColor bg;
    if (!d->selfDrawn || !ClassBackground(d, &bg)) return false;
    EnsureSurface(d);
    QRegion region = d->painting ? d->paintRegion : QRegion(ClientRectOf(d));
    FillRegion(d->surface, region, bg);
    if (!d->painting && d->widget) d->widget->update(region.translated(ClientOrigin(d)));
    return true;
}

void InvalidateClient(WndData* d, const QRegion& region, bool erase) {
    if (!d->widget) return;
    if (!d->selfDrawn) {
        d->widget->update(region.boundingRect());
        return;
    }
    QRegion r = region.intersected(ClientRectOf(d));
    if (r.isEmpty()) return;
    d->invalid += r;
    d->eraseNeeded |= erase;
    if (d->redraw) d->widget->update(r.translated(ClientOrigin(d)));
}

void ResizeSurface(WndData* d, QSize oldClient, QSize newClient) {
    if (!d->selfDrawn) return;
    if (!d->surface.isNull()) EnsureSurface(d);
    if (oldClient.width() < 0) return;  // the first size: showing invalidates it all
    bool hredraw = (d->cls.style & CS_HREDRAW) && oldClient.width() != newClient.width();
    bool vredraw = (d->cls.style & CS_VREDRAW) && oldClient.height() != newClient.height();
    QRegion grown;
    if (hredraw || vredraw) {
        grown = QRegion(0, 0, newClient.width(), newClient.height());
    } else {
        grown = QRegion(0, 0, newClient.width(), newClient.height())
                    .subtracted(QRegion(0, 0, oldClient.width(), oldClient.height()));
    }
    if (!grown.isEmpty()) InvalidateClient(d, grown, true);
}

void PaintNow(HWND h) {
    WndData* d = Data(h);
    if (!d || !d->selfDrawn || !d->widget || !d->widget->isVisible() || d->painting) return;
    if (d->invalid.isEmpty() || !d->redraw) return;
    EnsureSurface(d);
    CallProc(h, WM_PAINT, 0, 0);
    d = Data(h);
    if (d && !d->invalid.isEmpty() && !d->painting) {
        // The handler painted nothing: the region counts as painted, so that WM_PAINT does not
        // come back for ever.
        d->invalid = QRegion();
        d->eraseNeeded = false;
    }
}

void ShowSurface(HWND h, QWidget* w, QPaintEvent* e) {
    InQtCallback inCallback;
    WndData* d = Data(h);
    if (!d) return;
    // Painted into the backing store, not into a grab's pixmap: the surface may lie there.
    bool intoStore = false;
    {
        QPainter probe(w);
        const QImage* image = StoreImageOf(w);
        intoStore = image && probe.paintEngine() && probe.paintEngine()->paintDevice() == image;
    }
    if (intoStore && d->selfDrawn && !d->painting) {
        EnsureSurface(d);
        QPoint at;
        if (!d->surfaceInStore)
            if (const QImage* image = PlaceInStore(d, &at)) MoveIntoStore(d, image, at);
    }
    if (!d->invalid.isEmpty() && d->redraw && !d->painting) {
        QWidget* saved = g_showing;
        g_showing = w;
        PaintNow(h);
        g_showing = saved;
        d = Data(h);
        if (!d || d->widget != w) return;
    }
    QPainter p(w);
    p.setClipRegion(e->region());
    QRect client = ClientAreaOf(d);
    if (intoStore && d->surfaceInStore) {
        // The pixels are in place.
    } else if (!d->surface.isNull()) {
        p.drawImage(client.topLeft(), d->surface, QRect(QPoint(0, 0), client.size()));
    } else {
        p.fillRect(client, BackgroundOf(d));
    }
    DrawNonClient(d, p);
}

}  // namespace platform::detail

using namespace platform::detail;

// ---- The window side of the device contexts ------------------------------------------------

namespace platform::detail {

bool GetPaintTarget(HWND hWnd, QImage** surface, QRegion* region) {
    WndData* d = Data(hWnd);
    if (!d || !d->selfDrawn || !d->painting) return false;
    *surface = &d->surface;
    *region = d->paintRegion;
    return true;
}

QImage* GetClientSurface(HWND hWnd) {
    WndData* d = Data(hWnd);
    if (!d || !d->selfDrawn || !d->widget) return nullptr;
    EnsureSurface(d);
    return &d->surface;
}

void SurfaceChanged(HWND hWnd, const QRect& changed) {
    WndData* d = Data(hWnd);
    if (d && d->widget && d->widget != g_showing) d->widget->update(changed.translated(ClientOrigin(d)));
}

namespace {

const bool kSurfaceHooks = [] {
    SurfaceHooks hooks;
    hooks.paintTarget = GetPaintTarget;
    hooks.clientSurface = GetClientSurface;
    hooks.changed = SurfaceChanged;
    hooks.handleOf = [](const CWnd* wnd) { return wnd->m_hWnd; };
    hooks.beginPaint = ::BeginPaint;
    hooks.endPaint = ::EndPaint;
    SetSurfaceHooks(hooks);
    return true;
}();

}  // namespace

}  // namespace platform::detail

HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint) {
    WndData* d = Data(hWnd);
    if (!d || !lpPaint) return nullptr;
    *lpPaint = PAINTSTRUCT {};
    if (!d->selfDrawn) return nullptr;
    EnsureSurface(d);
    d->painting = true;
    d->paintRegion = d->invalid.intersected(ClientRectOf(d));
    d->invalid = QRegion();
    bool erase = d->eraseNeeded;
    d->eraseNeeded = false;
    HDC hdc = CreateSurfaceDC(hWnd, true);
    d->paintDC = hdc;
    QRect b = d->paintRegion.boundingRect();
    lpPaint->hdc = hdc;
    lpPaint->rcPaint = ToRect(b);
    if (erase) {
        LRESULT done = CallProc(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
        lpPaint->fErase = done ? FALSE : TRUE;
    }
    return hdc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
    if (lpPaint && lpPaint->hdc) ReleaseSurfaceDC(lpPaint->hdc);
    WndData* d = Data(hWnd);
    if (!d) return TRUE;
    QRegion painted = d->paintRegion;
    d->painting = false;
    d->paintDC = nullptr;
    d->paintRegion = QRegion();
    if (d->widget && d->widget != g_showing) d->widget->update(painted.translated(ClientOrigin(d)));
    return TRUE;
}

static QRegion RegionOf(WndData* d, const RECT* r) {
    if (!r) return QRegion(ClientRectOf(d));
    return QRegion(QRect(QPoint(r->left, r->top), QPoint(r->right - 1, r->bottom - 1)));
}

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
    if (!IsWindow(hWnd)) return FALSE;
    if (!platform::IsGuiThread()) {
        bool whole = lpRect == nullptr;
        RECT r = lpRect ? *lpRect : RECT {};
        RunOnGuiThread([hWnd, whole, r, bErase] { InvalidateRect(hWnd, whole ? nullptr : &r, bErase); });
        return TRUE;
    }
    WndData* d = Data(hWnd);
    if (!d) return FALSE;
    InvalidateClient(d, RegionOf(d, lpRect), bErase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect) {
    WndData* d = Data(hWnd);
    if (!d) return FALSE;
    d->invalid -= RegionOf(d, lpRect);
    if (d->invalid.isEmpty()) d->eraseNeeded = false;
    return TRUE;
}

BOOL UpdateWindow(HWND hWnd) {
    if (!Data(hWnd)) return FALSE;
    PaintNow(hWnd);
    return TRUE;
}

static void RedrawTree(HWND hWnd, const QRegion& region, UINT flags) {
    WndData* d = Data(hWnd);
    if (!d) return;
    if (flags & RDW_INVALIDATE) InvalidateClient(d, region, flags & RDW_ERASE);
    if (flags & RDW_VALIDATE) {
        d->invalid -= region;
        if (flags & RDW_NOERASE) d->eraseNeeded = false;
    }
    if ((flags & RDW_FRAME) && d->widget) d->widget->update();
    if (flags & RDW_ALLCHILDREN) {
        for (HWND c : Children(hWnd)) {
            WndData* cd = Data(c);
            if (!(d = Data(hWnd))) return;  // a child's paint may have ended the window
            if (!cd || !cd->widget || cd->widget->isHidden()) continue;
            QPoint at = cd->widget->pos() - ClientOrigin(d) + ClientOrigin(cd);
            RedrawTree(c, region.translated(-at), flags);
        }
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) PaintNow(hWnd);
}

BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags) {
    WndData* d = Data(hWnd);
    if (!d) return FALSE;
    QRegion region;
    if (hrgnUpdate) {
        auto rgn = LookupRegion(hrgnUpdate);
        if (!rgn) return FALSE;
        region = rgn->region;  // client coordinates, as the rectangle's
    } else {
        region = RegionOf(d, lprcUpdate);
    }
    RedrawTree(hWnd, region, flags);
    return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL) {
    WndData* d = Data(hWnd);
    if (!d) return FALSE;
    QRect b = d->invalid.boundingRect();
    if (lpRect) *lpRect = ToRect(b);
    return !b.isEmpty();
}

BOOL ScrollWindow(HWND hWnd, int XAmount, int YAmount, const RECT* lpRect, const RECT* lpClipRect) {
    WndData* d = Data(hWnd);
    if (!d || !d->selfDrawn) return FALSE;
    EnsureSurface(d);
    QRect client = ClientRectOf(d);
    QRect area = RegionOf(d, lpRect).boundingRect().intersected(client);
    QRect clip = lpClipRect ? RegionOf(d, lpClipRect).boundingRect().intersected(client) : client;
    QRect source = area.intersected(clip);
    QRect dest = source.translated(XAmount, YAmount).intersected(clip);
    if (!dest.isEmpty()) {
        QImage moved = d->surface.copy(dest.translated(-XAmount, -YAmount));
        QPainter p(&d->surface);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(dest.topLeft(), moved);
    }
    // What was invalid moves with the pixels; what the move uncovered must be painted.
    QRegion inArea = d->invalid.intersected(source);
    d->invalid = d->invalid.subtracted(source) + inArea.translated(XAmount, YAmount).intersected(clip);
    QRegion uncovered = QRegion(source).subtracted(QRegion(dest));
    if (d->widget) d->widget->update(source.translated(ClientOrigin(d)));
    if (!lpRect) {
        for (HWND c : Children(hWnd)) {
            RECT r;
            GetWindowRect(c, &r);
            POINT tl {r.left, r.top};
            ScreenToClient(hWnd, &tl);
            SetWindowPos(c, nullptr, tl.x + XAmount, tl.y + YAmount, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if ((d = Data(hWnd))) InvalidateClient(d, uncovered, true);
    return TRUE;
}
