/*
 * Implements device contexts on top of Qt images. A handle resolves to a DCImpl, which holds the
 * selected objects, colours, mapping, clip and saved states; drawing turns logical coordinates
 * into device pixels and paints through it. CDC is a thin object round the handle, and many of the
 * free functions fetch the CDC of a handle and forward to it. Window DCs get their image from
 * hooks the window side registers, and become scratch DCs when there is none. Changes drawn on a
 * client surface are reported when its DC is released, so such a DC has to be released; paint DCs
 * report nothing.
 */
#include "platform/gdi/DC.h"

#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

#include "platform/gdi/detail/DCImpl.h"
#include "platform/gdi/detail/Surface.h"

using namespace platform::detail;

namespace {

// The handle is looked up on each call and no DCImpl pointer is kept in the CDC, so the methods
// below test the result for null before they use it.
DCImpl* Dc(const CDC* dc) { return LookupDC(dc->m_hDC); }

// The window side's hooks; until it registers them there are no windows to draw on.
SurfaceHooks& Hooks() {
    // A function-local static is built on first use, so registering the hooks does not depend on
    // the order in which static objects of different source files are initialised.
    static SurfaceHooks hooks;
    return hooks;
}

// A null window and a missing hook both give a null HWND, which CreateSurfaceDC turns into a
// scratch DC.
HWND DcHwndOf(CWnd* pWnd) { return pWnd && Hooks().handleOf ? Hooks().handleOf(pWnd) : nullptr; }

// Device points at pixel centres, as Qt's aliased rasteriser samples them.
QPointF Centre(QPoint p) { return QPointF(p.x() + 0.5, p.y() + 0.5); }

// The box GDI traces an ellipse or rounded rectangle through: the outer pixels of [l, r) x [t, b).
QRectF OutlineBox(const QRect& r, int penWidth, bool insideFrame) {
    // The box runs through pixel centres, hence one less than the pixel count: for r at 0,0 with
    // 10 x 10 pixels it goes from 0.5 to 9.5, the centres of pixels 0 and 9.
    QRectF box(r.left() + 0.5, r.top() + 0.5, r.width() - 1, r.height() - 1);
    if (insideFrame && penWidth > 1) {
        // Moves the line inwards by half the extra width so that the stroke stays in the
        // rectangle. A pen of 3 gives 1: the left edge moves from 0.5 to 1.5, and the stroke
        // covers 0 to 3, which is pixels 0 to 2.
        double in = (penWidth - 1) / 2.0;
        box.adjust(in, in, -in, -in);
    }
    return box;
}

// Fills a figure with the brush and outlines it with the pen, each pixel once (so that XOR
// drawing of a filled figure is undone by drawing it again).
void FillAndStroke(DCImpl* d, const QPainterPath& path, Qt::FillRule rule) {
    QImage outline;
    QPoint origin;
    // The outline mask is made before anything is painted, because the fill needs it to leave out
    // the pixels the pen will cover. With a null pen the mask stays a null image and the fill
    // covers the whole figure.
    if (!d->PenIsNull()) {
        QPen pen = d->OutlinePen();
        outline = d->PathMask(path, false, &pen, &origin, Qt::OddEvenFill);
    }
    d->FillPath(path, rule, outline.isNull() ? nullptr : &outline, origin);
    d->StrokePath(path);
}

// A system colour, painted over what is there.
Paint SysPaint(int sysColor) { return Paint::Solid(ToQRgb(GetSysColor(sysColor)), R2_COPYPEN); }

// The one-pixel frame just inside a rectangle.
QRegion FrameRing(const QRect& r) { return QRegion(r).subtracted(QRegion(r.adjusted(1, 1, -1, -1))); }

// The radial angle of a point seen from the centre of a box, counter-clockwise on screen.
double AngleOf(const QRectF& box, QPoint p) {
    // Device y grows downwards, so the y difference is negated to make angles grow
    // counter-clockwise. A point straight above the centre gives 90. The result lies between -180
    // and 180 degrees.
    QPointF c = box.center(), q = Centre(p);
    return std::atan2(-(q.y() - c.y()), q.x() - c.x()) * 180.0 / M_PI;
}

// Decides both how the curve is closed (not at all, through the centre, or by a straight line
// between its ends) and whether the figure is filled: an Arc is only stroked.
enum class ArcKind { Arc, Pie, Chord };

// Shared by Arc, Pie and Chord. start and end need not lie on the ellipse: only their direction
// from the centre counts. A box less than two pixels wide or high draws nothing and still counts
// as success.
BOOL DrawArcFigure(DCImpl* d, const RECT& rect, POINT start, POINT end, ArcKind kind) {
    QRect r = d->ToDevice(rect);
    if (r.width() < 2 || r.height() < 2) return TRUE;
    bool insideFrame = d->PenStyle() == PS_INSIDEFRAME;
    QRectF box = OutlineBox(r, d->PenDeviceWidth(), insideFrame);
    double a0 = AngleOf(box, d->ToDevice(start)), a1 = AngleOf(box, d->ToDevice(end));
    // The curve runs counter-clockwise from start to end, so the sweep has to be positive. From 90
    // to 0 degrees the difference is -90, which becomes 270.
    double sweep = a1 - a0;
    while (sweep <= 0) sweep += 360;  // equal radials: the whole ellipse
    QPainterPath path;
    if (kind == ArcKind::Pie) {
        // Starting at the centre makes arcTo draw the first radius as its connecting line; closing
        // the subpath draws the second one.
        path.moveTo(box.center());
        path.arcTo(box, a0, sweep);
        path.closeSubpath();
    } else {
        // arcTo joins the current position to the start of the curve with a line. Moving to that
        // start first keeps a stray line from the path's origin out of the figure.
        path.arcMoveTo(box, a0);
        path.arcTo(box, a0, sweep);
        if (kind == ArcKind::Chord) path.closeSubpath();
    }
    if (kind == ArcKind::Arc)
        d->StrokePath(path);
    else
        FillAndStroke(d, path, Qt::OddEvenFill);
    return TRUE;
}

// Both extents of a mapping mode with fixed units (0.1 mm, 0.01 inch ...) at 96 dpi, y up.
bool FixedExtents(int mode, SIZE* window, SIZE* viewport) {
    // The window extent is the number of logical units in an inch and the viewport extent the
    // pixels in an inch: in MM_LOMETRIC 254 units of 0.1 mm map to kDpi pixels. The negative
    // viewport height turns the y axis upwards. For other modes the outputs stay untouched, which
    // SetMapMode relies on to keep the extents of the scalable modes.
    int unitsPerInch = 0;
    switch (mode) {
    case MM_LOMETRIC: unitsPerInch = 254; break;
    case MM_HIMETRIC: unitsPerInch = 2540; break;
    case MM_LOENGLISH: unitsPerInch = 100; break;
    case MM_HIENGLISH: unitsPerInch = 1000; break;
    case MM_TWIPS: unitsPerInch = 1440; break;
    default: return false;
    }
    *window = SIZE{unitsPerInch, unitsPerInch};
    *viewport = SIZE{kDpi, -kDpi};
    return true;
}

// MM_ISOTROPIC keeps one logical unit the same size both ways: the larger scale shrinks.
void MakeIsotropic(DCState& s) {
    // Window extents must not be zero here; SetExtent refuses zeros for that reason. Only the
    // viewport extent is changed, and its sign is kept so that a flipped axis stays flipped.
    // Window 100 x 100 with viewport 200 x 50 has scales 2 and 0.5, so the viewport width becomes
    // 100 * 0.5 = 50.
    double sx = std::fabs((double)s.viewportExt.cx / s.windowExt.cx);
    double sy = std::fabs((double)s.viewportExt.cy / s.windowExt.cy);
    if (sx > sy) {
        LONG cx = (LONG)std::lround(std::fabs((double)s.windowExt.cx) * sy);
        s.viewportExt.cx = s.viewportExt.cx < 0 ? -cx : cx;
    } else if (sy > sx) {
        LONG cy = (LONG)std::lround(std::fabs((double)s.windowExt.cy) * sx);
        s.viewportExt.cy = s.viewportExt.cy < 0 ? -cy : cy;
    }
}

// SetWindowExt and SetViewportExt: extents only move in the two scalable modes.
CSize SetExtent(DCImpl* d, SIZE DCState::*extent, int cx, int cy) {
    // The member pointer picks which extent to set, so both setters share the checks. The old
    // extent is returned even when the change is refused, so a caller cannot tell a refusal from
    // the result.
    if (!d) return CSize();
    DCState& s = d->s;
    CSize old(s.*extent);
    if ((s.mapMode != MM_ISOTROPIC && s.mapMode != MM_ANISOTROPIC) || cx == 0 || cy == 0) return old;
    s.*extent = SIZE{cx, cy};
    // Runs for a window extent too, since either one changes the scales. The viewport extent read
    // back afterwards can therefore be smaller than the one that was passed in.
    if (s.mapMode == MM_ISOTROPIC) MakeIsotropic(s);
    return old;
}

bool NeedsSource(DWORD rop) {
    // The third byte of a raster operation is a truth table indexed by pattern (4), source (2) and
    // destination (1). Shifting by 2 lays the entries with the source bit set over those without
    // it; if they agree, the source has no influence. SRCCOPY has 0xCC: 0x33 against 0x00, so it
    // needs one. PATCOPY has 0xF0: 0x30 against 0x30, so it does not.
    DWORD code = (rop >> 16) & 0xFF;
    return ((code >> 2) & 0x33) != (code & 0x33);
}

bool NeedsPattern(DWORD rop) {
    // The same test for the pattern bit, which splits the table into its high and low half.
    // PATCOPY's 0xF0 gives 0xF against 0x0 and needs a brush; SRCCOPY's 0xCC gives 0xC twice and
    // does not.
    DWORD code = (rop >> 16) & 0xFF;
    return ((code >> 4) & 0x0F) != (code & 0x0F);
}

// Pixels of a block operation: each destination pixel from its source pixel through the code.
struct BlockSource {
    // Holds just the pixels of valid, so its pixel 0,0 is valid's top left corner and RunBlock
    // subtracts that corner when it reads.
    const QImage* image { nullptr };  // a copy, so that source and destination may overlap
    // In the same device coordinates as from, which may reach beyond it. Destination pixels whose
    // source falls outside are left as they are.
    QRect valid;                      // source pixels that exist
    QRect from;                       // source rectangle (device)
    bool mirrorX { false }, mirrorY { false };
    bool mono { false };
    QRgb monoWhite { 0 }, monoBlack { 0 };  // what a 1 bpp source's white and black become
};

// A block from a corner and an extent: a negative extent runs from the corner's pixel backwards
// (StretchBlt(x + w - 1, y, -w, h, ...) mirrors onto the same pixels).
QRect BlockRect(QPoint corner, QPoint far) {
    // Each reversed axis is swapped with 1 added to both ends, because the corner pixel itself
    // belongs to the block. Corner 9 with width -10 has its far end at -1 and becomes 0 to 10,
    // that is pixels 0 to 9. The pair is built before tie assigns, so no temporary is needed.
    int l = corner.x(), r = far.x(), t = corner.y(), b = far.y();
    if (r < l) std::tie(l, r) = std::pair(r + 1, l + 1);
    if (b < t) std::tie(t, b) = std::pair(b + 1, t + 1);
    return QRect(l, t, r - l, b - t);
}

// The general per-pixel path behind PatBlt and StretchBlt. src is null when the operation has no
// source; the source value is then 0. An empty destination returns early, which also keeps the
// scaling below from dividing by zero.
void RunBlock(DCImpl* d, const QRect& to, DWORD rop, const BlockSource* src) {
    QImage* target = d->Target();
    if (!target || target->depth() != 32 || to.isEmpty()) return;
    // The brush is fetched only when the operation depends on it, so a DC whose brush paints
    // nothing can still copy a source. If the operation does need it, such a brush means nothing
    // is drawn.
    Paint pattern = NeedsPattern(rop) ? d->BrushPaint(d->s.brush.get(), R2_COPYPEN) : Paint();
    if (NeedsPattern(rop) && pattern.IsNone()) return;
    // A 1 bpp bitmap is still drawn through a 32-bit image, so the pattern has to be forced to
    // black or white below to keep the bitmap two-coloured.
    bool destMono = d->s.bitmap && d->s.bitmap->bitsPixel == 1;
    for (const QRect& area : d->ClipRectsIn(to)) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(target->scanLine(y));
            int sy = 0;
            const QRgb* srow = nullptr;
            if (src) {
                int i = y - to.top();
                // Picks the source row under the centre of the destination row. Two rows stretched
                // to four give 0, 0, 1, 1; four shrunk to two give 1 and 3; equal sizes give i
                // itself. The products are 64-bit so that large blocks do not overflow.
                int j = (int)(((long long)i * 2 + 1) * src->from.height() / (2LL * to.height()));
                // Mirroring counts the same step from the far edge of the source.
                sy = src->from.top() + (src->mirrorY ? src->from.height() - 1 - j : j);
                if (sy < src->valid.top() || sy > src->valid.bottom()) continue;
                srow = reinterpret_cast<const QRgb*>(src->image->constScanLine(sy - src->valid.top()));
            }
            for (int x = area.left(); x <= area.right(); ++x) {
                QRgb s = 0, p = 0;
                if (src) {
                    int i = x - to.left();
                    // The same centre sampling across the row; from.width() and not valid.width()
                    // is used, so clipping the source does not change the scale.
                    int j = (int)(((long long)i * 2 + 1) * src->from.width() / (2LL * to.width()));
                    int sx = src->from.left() + (src->mirrorX ? src->from.width() - 1 - j : j);
                    if (sx < src->valid.left() || sx > src->valid.right()) continue;
                    s = srow[sx - src->valid.left()];
                    // The alpha byte is masked off before the test, so only the colour decides
                    // which of the two replacement colours is used.
                    if (src->mono) s = (s & 0xFFFFFF) == 0xFFFFFF ? src->monoWhite : src->monoBlack;
                }
                if (!pattern.IsNone()) {
                    bool skip = false;
                    p = PaintColorAt(pattern, x, y, &skip);
                    // The brush has no colour at this pixel, so the destination shows through.
                    if (skip) continue;
                    if (destMono) p = (p & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFFFFu : 0xFF000000u;
                }
                // The plain copy skips the truth table and forces the alpha byte to opaque. Other
                // operations also read the pixel that is already there.
                row[x] = rop == SRCCOPY ? (0xFF000000u | s) : ApplyRop3(rop, p, s, row[x]);
            }
        }
    }
    // Reports the unclipped destination, once for the whole block and not per pixel.
    d->NoteDirty(to);
}

}  // namespace

// --- the surface hooks -----------------------------------------------------------------------------

namespace platform::detail {

// Replaces the whole set at once. A hook may be left empty: each use in this file tests the one it
// is about to call.
void SetSurfaceHooks(const SurfaceHooks& hooks) { Hooks() = hooks; }

// With forPaint the DC is limited to the region of the paint in progress; otherwise it gets the
// window's whole client surface. The caller receives a handle either way, so a null or unknown
// window has to be noticed by other means.
HDC CreateSurfaceDC(HWND hWnd, bool forPaint) {
    const SurfaceHooks& hooks = Hooks();
    auto dc = std::make_unique<DCImpl>(DCImpl::Kind::Surface);
    dc->hWnd = hWnd;
    dc->forPaint = forPaint;
    QImage* image = nullptr;
    if (forPaint) {
        QRegion region;
        if (hWnd && hooks.paintTarget && hooks.paintTarget(hWnd, &image, &region) && image)
            dc->UseSurface(image, region);
        else
            dc->kind = DCImpl::Kind::Scratch;  // outside a paint nothing is painted
    } else {
        image = hWnd && hooks.clientSurface ? hooks.clientSurface(hWnd) : nullptr;
        if (image) {
            dc->UseWholeSurface(image);
        } else {
            dc->kind = DCImpl::Kind::Scratch;
            // Without a client surface the DC still works as a handle that carries state, but its
            // region is a single scratch pixel.
            dc->UseScratch(QRegion(0, 0, 1, 1));
        }
    }
    // The DC table takes ownership; the DCImpl lives until RemoveDC is called for this handle.
    return InsertDC(std::move(dc));
}

void ReleaseSurfaceDC(HDC hdc) {
    DCImpl* d = LookupDC(hdc);
    if (!d) return;
    // The window and the dirty rectangle are copied out first, because RemoveDC ends the life of
    // the DCImpl they are read from. The hook is called last, when this DC is no longer in the
    // table.
    HWND hWnd = d->hWnd;
    QRect changed = d->dirty;
    // Only a client-surface DC that drew something reports a change. Paint DCs and scratch DCs
    // stay silent.
    bool show = d->kind == DCImpl::Kind::Surface && !d->forPaint && !changed.isEmpty() && hWnd;
    RemoveDC(hdc);
    if (show && Hooks().changed) Hooks().changed(hWnd, changed);
}

// Moves the window's open DCs to the new image, so that drawing through a DC held across a resize
// does not go to the old one.
void SurfaceReallocated(HWND hWnd, QImage* surface) {
    for (DCImpl* dc : SurfaceDCsOf(hWnd)) dc->Retarget(surface);
}

void SurfaceDestroyed(HWND hWnd) {
    // Open DCs outlive the surface: their handles stay usable, but they now draw into an empty
    // scratch region. Clearing hWnd and changing the kind keeps a later release from reporting a
    // change for this window.
    for (DCImpl* dc : SurfaceDCsOf(hWnd)) {
        dc->kind = DCImpl::Kind::Scratch;
        dc->hWnd = nullptr;
        dc->UseScratch(QRegion());
    }
}

CDC* DCFromHandle(HDC hdc) { return CDC::FromHandle(hdc); }

}  // namespace platform::detail

// --- free functions --------------------------------------------------------------------------------

HDC GetDC(HWND hWnd) { return CreateSurfaceDC(hWnd, false); }

// The same DC as GetDC gives: it draws on the client surface, with the client area's coordinates.
HDC GetWindowDC(HWND hWnd) { return CreateSurfaceDC(hWnd, false); }

// The window argument is not needed, since the DC remembers its own window. Returns 0 for an
// unknown handle.
int ReleaseDC(HWND, HDC hDC) {
    if (!LookupDC(hDC)) return 0;
    ReleaseSurfaceDC(hDC);
    return 1;
}

// The reference DC is ignored: a memory DC starts out the same whatever it is meant to be
// compatible with.
HDC CreateCompatibleDC(HDC) { return InsertDC(std::make_unique<DCImpl>(DCImpl::Kind::Memory)); }

BOOL DeleteDC(HDC hDC) {
    DCImpl* d = LookupDC(hDC);
    if (!d) return FALSE;
    // Window DCs take the releasing path so that what was drawn through them is still reported
    // when a caller deletes the DC and does not release it.
    if (d->kind == DCImpl::Kind::Memory)
        RemoveDC(hDC);
    else
        ReleaseSurfaceDC(hDC);
    return TRUE;
}

HGDIOBJ SelectObject(HDC hDC, HGDIOBJ hObject) {
    // The handle functions from here on borrow the handle's CDC and call the method of the same
    // name, so both interfaces act on one state. An unknown handle yields the function's failure
    // value.
    CDC* dc = CDC::FromHandle(hDC);
    return dc ? dc->SelectObject(hObject) : nullptr;
}

HGDIOBJ GetCurrentObject(HDC hDC, UINT uObjectType) {
    DCImpl* d = LookupDC(hDC);
    if (!d) return nullptr;
    switch (uObjectType) {
    case OBJ_PEN: return d->s.hPen;
    case OBJ_BRUSH: return d->s.hBrush;
    case OBJ_FONT: return d->s.hFont;
    case OBJ_BITMAP: return d->s.hBitmap;
    default: return nullptr;
    }
}

COLORREF SetTextColor(HDC hDC, COLORREF crColor) {
    CDC* dc = CDC::FromHandle(hDC);
    return dc ? dc->SetTextColor(crColor) : CLR_INVALID;
}

COLORREF SetBkColor(HDC hDC, COLORREF crColor) {
    CDC* dc = CDC::FromHandle(hDC);
    return dc ? dc->SetBkColor(crColor) : CLR_INVALID;
}

int SetBkMode(HDC hDC, int nBkMode) {
    CDC* dc = CDC::FromHandle(hDC);
    return dc ? dc->SetBkMode(nBkMode) : 0;
}

int FillRect(HDC hDC, const RECT* lpRect, HBRUSH hBrush) {
    CDC* dc = CDC::FromHandle(hDC);
    // Brush values 1 to 31 are taken as colour indices 0 to 30 plus one, not as handles.
    // COLOR_WINDOW is 5, so (HBRUSH)6 becomes GetSysColorBrush(5).
    if (!dc || !lpRect) return 0;
    // Window classes pass a system colour as (HBRUSH)(COLOR_xxx + 1).
    if ((uintptr_t)hBrush > 0 && (uintptr_t)hBrush <= 31) hBrush = GetSysColorBrush((int)(uintptr_t)hBrush - 1);
    CBrush* brush = CBrush::FromHandle(hBrush);
    if (!brush) return 0;
    dc->FillRect(lpRect, brush);
    return 1;
}

int GetDeviceCaps(HDC hDC, int nIndex) {
    CDC* dc = CDC::FromHandle(hDC);
    return dc ? dc->GetDeviceCaps(nIndex) : 0;
}

int DrawText(HDC hDC, LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
    CDC* dc = CDC::FromHandle(hDC);
    return dc ? dc->DrawText(lpszString, nCount, lpRect, nFormat) : 0;
}

BOOL TextOut(HDC hDC, int x, int y, LPCTSTR lpszString, int nCount) {
    CDC* dc = CDC::FromHandle(hDC);
    return dc ? dc->TextOut(x, y, lpszString, nCount) : FALSE;
}

BOOL GetTextExtentPoint32(HDC hDC, LPCTSTR lpszString, int nCount, LPSIZE lpSize) {
    CDC* dc = CDC::FromHandle(hDC);
    if (!dc || !lpSize) return FALSE;
    *lpSize = dc->GetTextExtent(lpszString, nCount);
    return TRUE;
}

BOOL GetTextMetrics(HDC hDC, LPTEXTMETRIC lpMetrics) {
    CDC* dc = CDC::FromHandle(hDC);
    return dc ? dc->GetTextMetrics(lpMetrics) : FALSE;
}

BOOL BitBlt(HDC hDest, int x, int y, int nWidth, int nHeight, HDC hSrc, int xSrc, int ySrc, DWORD dwRop) {
    CDC* dc = CDC::FromHandle(hDest);
    // A null source handle is passed on as a null CDC. That is enough for operations such as
    // PATCOPY; those that read a source fail in StretchBlt.
    return dc ? dc->BitBlt(x, y, nWidth, nHeight, hSrc ? CDC::FromHandle(hSrc) : nullptr, xSrc, ySrc, dwRop)
              : FALSE;
}

int SaveDC(HDC hDC) {
    CDC* dc = CDC::FromHandle(hDC);
    return dc ? dc->SaveDC() : 0;
}

BOOL RestoreDC(HDC hDC, int nSavedDC) {
    CDC* dc = CDC::FromHandle(hDC);
    return dc ? dc->RestoreDC(nSavedDC) : FALSE;
}

// --- CDC: handles ------------------------------------------------------------------------------------

CDC::~CDC() {
    // Deletes the DC if one is still attached. The window DC classes detach theirs in their own
    // destructors, which run first, so this finds nothing to do for them.
    if (m_hDC) DeleteDC();
}

CDC* CDC::FromHandle(HDC hDC) {
    DCImpl* d = LookupDC(hDC);
    if (!d) return nullptr;
    // An object attached by the program wins over the cached temporary, so a caller gets its own
    // CDC back for its handle.
    if (d->permanent) return d->permanent;
    if (!d->temporary) {
        // The temporary is owned by the DCImpl and reused by later calls, so the pointer must not
        // be kept beyond the life of the DC. Its handles are set directly because Attach would
        // register it as the permanent object.
        d->temporary = std::make_unique<CDC>();
        d->temporary->m_hDC = hDC;
        d->temporary->m_hAttribDC = hDC;
    }
    return d->temporary.get();
}

BOOL CDC::Attach(HDC hDC) {
    // An object that already holds a DC is refused, because overwriting its handle would leave the
    // old DC without an owner. Detach or DeleteDC has to come first.
    if (!hDC || m_hDC) return FALSE;
    DCImpl* d = LookupDC(hDC);
    if (!d) return FALSE;
    d->permanent = this;
    m_hDC = m_hAttribDC = hDC;
    return TRUE;
}

HDC CDC::Detach() {
    HDC h = m_hDC;
    // Only the registered object may clear the link; detaching a temporary must leave a permanent
    // object's registration alone.
    if (DCImpl* d = LookupDC(h); d && d->permanent == this) d->permanent = nullptr;
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) {
    // The previous DC has to go first, since Attach refuses an object that still has a handle.
    if (m_hDC) DeleteDC();
    return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr));
}

BOOL CDC::DeleteDC() {
    if (!m_hDC) return FALSE;
    // Detach first: deleting the handle destroys this object when it is a temporary one.
    HDC h = Detach();
    return ::DeleteDC(h);
}

int CDC::GetDeviceCaps(int nIndex) const {
    if (!Dc(this)) return 0;
    if (Dc(this)->printer) {
        int v = PrinterDeviceCaps(*Dc(this)->printer, nIndex);
        // INT32_MIN is how the printer side says it has no answer for this index; the screen's
        // value is used then.
        if (v != INT32_MIN) return v;
    }
    QSize screen = ScreenSize();
    switch (nIndex) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Pixels to millimetres at the logical resolution, not the monitor's real size: 1920 pixels at
    // 96 dpi give 508.
    case HORZSIZE: return (int)std::lround(screen.width() * 25.4 / kDpi);
    case VERTSIZE: return (int)std::lround(screen.height() * 25.4 / kDpi);
    case HORZRES: return screen.width();
    case VERTRES: return screen.height();
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case CURVECAPS: return 0x01FF;
    case LINECAPS: return 0x00FE;
    case POLYGONALCAPS: return 0x00FF;
    case TEXTCAPS: return 0x7E1F;
    case CLIPCAPS: return 1;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX:
    case LOGPIXELSY: return kDpi;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    default: return 0;
    }
}

// --- CDC: objects ------------------------------------------------------------------------------------

HGDIOBJ CDC::SelectObject(HGDIOBJ hObject) {
    // The state keeps two things for each object: the handle, which is returned when the next one
    // is selected, and a shared pointer to its data, which drawing uses. The shared pointer keeps
    // the data alive while it is selected.
    DCImpl* d = Dc(this);
    if (!d || !hObject) return nullptr;
    GdiKind kind = GdiKind::Pen;
    std::shared_ptr<GdiData> data = LookupGdiAnyKind(hObject, &kind);
    if (!data) return nullptr;
    DCState& s = d->s;
    switch (kind) {
    case GdiKind::Pen: {
        HGDIOBJ old = s.hPen;
        s.hPen = (HPEN)hObject;
        s.pen = std::static_pointer_cast<const PenData>(std::move(data));
        return old;
    }
    case GdiKind::Brush: {
        HGDIOBJ old = s.hBrush;
        s.hBrush = (HBRUSH)hObject;
        s.brush = std::static_pointer_cast<const BrushData>(std::move(data));
        return old;
    }
    case GdiKind::Font: {
        HGDIOBJ old = s.hFont;
        s.hFont = (HFONT)hObject;
        s.font = std::static_pointer_cast<const FontData>(std::move(data));
        return old;
    }
    case GdiKind::Bitmap: {
        // Bitmaps can only go into memory DCs; the other kinds draw on a surface that is not
        // theirs to exchange.
        if (d->kind != DCImpl::Kind::Memory) return nullptr;
        // The old handle is read before SelectBitmap changes the selection. If the bitmap is
        // refused, null is returned so that the caller does not mistake it for a successful
        // change.
        HGDIOBJ old = s.hBitmap;
        if (!d->SelectBitmap((HBITMAP)hObject, std::static_pointer_cast<BitmapData>(std::move(data)))) return nullptr;
        return old;
    }
    case GdiKind::Region: {
        auto region = std::static_pointer_cast<RegionData>(std::move(data));
        // The region is copied, so the caller may change or delete its object afterwards. The
        // return value is the type of the resulting clip and not a handle, so it must not be
        // selected back.
        s.clip = region->region;
        d->ClipChanged();
        return (HGDIOBJ)(intptr_t)d->ClipType();
    }
    }
    return nullptr;
}

CPen* CDC::SelectObject(CPen* pPen) {
    return pPen ? CPen::FromHandle((HPEN)SelectObject(pPen->m_hObject)) : nullptr;
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
    return pBrush ? CBrush::FromHandle((HBRUSH)SelectObject(pBrush->m_hObject)) : nullptr;
}

CFont* CDC::SelectObject(CFont* pFont) {
    return pFont ? CFont::FromHandle((HFONT)SelectObject(pFont->m_hObject)) : nullptr;
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
    return pBitmap ? CBitmap::FromHandle((HBITMAP)SelectObject(pBitmap->m_hObject)) : nullptr;
}

int CDC::SelectObject(CRgn* pRgn) { return SelectClipRgn(pRgn); }

CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
    if (!pObject) return nullptr;
    // For a region the handle version returns a region type disguised as a handle. Wrapping that
    // in an object would be wrong, so null is returned though the clip was changed.
    if (GdiKindOf(pObject->m_hObject) == GdiKind::Region) {
        SelectObject(pObject->m_hObject);
        return nullptr;
    }
    return CGdiObject::FromHandle(SelectObject(pObject->m_hObject));
}

CGdiObject* CDC::SelectStockObject(int nIndex) {
    HGDIOBJ h = ::GetStockObject(nIndex);
    return h ? CGdiObject::FromHandle(SelectObject(h)) : nullptr;
}

CPen* CDC::GetCurrentPen() const {
    DCImpl* d = Dc(this);
    return d ? CPen::FromHandle(d->s.hPen) : nullptr;
}

CBrush* CDC::GetCurrentBrush() const {
    DCImpl* d = Dc(this);
    return d ? CBrush::FromHandle(d->s.hBrush) : nullptr;
}

CFont* CDC::GetCurrentFont() const {
    DCImpl* d = Dc(this);
    return d ? CFont::FromHandle(d->s.hFont) : nullptr;
}

CBitmap* CDC::GetCurrentBitmap() const {
    DCImpl* d = Dc(this);
    return d ? CBitmap::FromHandle(d->s.hBitmap) : nullptr;
}

// --- CDC: colours and modes --------------------------------------------------------------------------

COLORREF CDC::SetTextColor(COLORREF crColor) {
    DCImpl* d = Dc(this);
    if (!d) return CLR_INVALID;
    // Only the three colour bytes are stored, so a value with a high byte set reads back without
    // it.
    return std::exchange(d->s.textColor, crColor & 0x00FFFFFFu);
}

COLORREF CDC::GetTextColor() const {
    DCImpl* d = Dc(this);
    return d ? d->s.textColor : CLR_INVALID;
}

COLORREF CDC::SetBkColor(COLORREF crColor) {
    DCImpl* d = Dc(this);
    if (!d) return CLR_INVALID;
    return std::exchange(d->s.bkColor, crColor & 0x00FFFFFFu);
}

COLORREF CDC::GetBkColor() const {
    DCImpl* d = Dc(this);
    return d ? d->s.bkColor : CLR_INVALID;
}

int CDC::SetBkMode(int nBkMode) {
    DCImpl* d = Dc(this);
    // The mode setters that check their argument return 0 for a missing DC as well as for an
    // invalid mode, and leave the state as it was.
    if (!d || (nBkMode != TRANSPARENT && nBkMode != OPAQUE)) return 0;
    return std::exchange(d->s.bkMode, nBkMode);
}

int CDC::GetBkMode() const {
    DCImpl* d = Dc(this);
    return d ? d->s.bkMode : 0;
}

int CDC::SetROP2(int nDrawMode) {
    DCImpl* d = Dc(this);
    if (!d || nDrawMode < R2_BLACK || nDrawMode > R2_WHITE) return 0;
    return std::exchange(d->s.rop2, nDrawMode);
}

int CDC::GetROP2() const {
    DCImpl* d = Dc(this);
    return d ? d->s.rop2 : 0;
}

UINT CDC::SetTextAlign(UINT nFlags) {
    DCImpl* d = Dc(this);
    return d ? std::exchange(d->s.textAlign, nFlags) : 0;
}

UINT CDC::GetTextAlign() const {
    DCImpl* d = Dc(this);
    return d ? d->s.textAlign : 0;
}

int CDC::SetPolyFillMode(int nPolyFillMode) {
    DCImpl* d = Dc(this);
    if (!d || (nPolyFillMode != ALTERNATE && nPolyFillMode != WINDING)) return 0;
    return std::exchange(d->s.polyFillMode, nPolyFillMode);
}

int CDC::GetPolyFillMode() const {
    DCImpl* d = Dc(this);
    return d ? d->s.polyFillMode : 0;
}

int CDC::SetStretchBltMode(int nStretchMode) {
    DCImpl* d = Dc(this);
    if (!d || nStretchMode < BLACKONWHITE || nStretchMode > HALFTONE) return 0;
    return std::exchange(d->s.stretchMode, nStretchMode);
}

int CDC::GetStretchBltMode() const {
    DCImpl* d = Dc(this);
    return d ? d->s.stretchMode : 0;
}

CPoint CDC::SetBrushOrg(int x, int y) {
    DCImpl* d = Dc(this);
    if (!d) return CPoint();
    return CPoint(std::exchange(d->s.brushOrg, POINT{x, y}));
}

CPoint CDC::GetBrushOrg() const {
    DCImpl* d = Dc(this);
    return d ? CPoint(d->s.brushOrg) : CPoint();
}

// --- CDC: mapping ----------------------------------------------------------------------------------

int CDC::SetMapMode(int nMapMode) {
    DCImpl* d = Dc(this);
    if (!d || nMapMode < MM_TEXT || nMapMode > MM_ANISOTROPIC) return 0;
    DCState& s = d->s;
    int old = s.mapMode;
    s.mapMode = nMapMode;
    // MM_TEXT goes back to one pixel per unit and the fixed modes load their own extents. The
    // scalable modes start from the extents in force, so MM_ANISOTROPIC chosen after MM_LOENGLISH
    // keeps 100 units per inch. MM_ISOTROPIC then evens out the scales. The origins are not
    // touched by a change of mode.
    if (nMapMode == MM_TEXT) {
        s.windowExt = SIZE{1, 1};
        s.viewportExt = SIZE{1, 1};
    } else if (!FixedExtents(nMapMode, &s.windowExt, &s.viewportExt) && nMapMode == MM_ISOTROPIC) {
        MakeIsotropic(s);
    }
    return old;
}

int CDC::GetMapMode() const {
    DCImpl* d = Dc(this);
    return d ? d->s.mapMode : 0;
}

CPoint CDC::SetWindowOrg(int x, int y) {
    DCImpl* d = Dc(this);
    return d ? CPoint(std::exchange(d->s.windowOrg, POINT{x, y})) : CPoint();
}

CPoint CDC::GetWindowOrg() const {
    DCImpl* d = Dc(this);
    return d ? CPoint(d->s.windowOrg) : CPoint();
}

CPoint CDC::OffsetWindowOrg(int nWidth, int nHeight) {
    DCImpl* d = Dc(this);
    if (!d) return CPoint();
    POINT old = d->s.windowOrg;
    d->s.windowOrg = POINT{old.x + nWidth, old.y + nHeight};
    return CPoint(old);
}

CPoint CDC::SetViewportOrg(int x, int y) {
    DCImpl* d = Dc(this);
    return d ? CPoint(std::exchange(d->s.viewportOrg, POINT{x, y})) : CPoint();
}

CPoint CDC::GetViewportOrg() const {
    DCImpl* d = Dc(this);
    return d ? CPoint(d->s.viewportOrg) : CPoint();
}

CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight) {
    DCImpl* d = Dc(this);
    if (!d) return CPoint();
    POINT old = d->s.viewportOrg;
    d->s.viewportOrg = POINT{old.x + nWidth, old.y + nHeight};
    return CPoint(old);
}

CSize CDC::SetWindowExt(int cx, int cy) { return SetExtent(Dc(this), &DCState::windowExt, cx, cy); }

CSize CDC::GetWindowExt() const {
    DCImpl* d = Dc(this);
    return d ? CSize(d->s.windowExt) : CSize();
}

CSize CDC::SetViewportExt(int cx, int cy) { return SetExtent(Dc(this), &DCState::viewportExt, cx, cy); }

CSize CDC::GetViewportExt() const {
    DCImpl* d = Dc(this);
    return d ? CSize(d->s.viewportExt) : CSize();
}

void CDC::DPtoLP(LPPOINT lpPoints, int nCount) const {
    DCImpl* d = Dc(this);
    if (!d || !lpPoints) return;
    for (int i = 0; i < nCount; ++i) {
        QPoint p = d->ToLogical(lpPoints[i].x, lpPoints[i].y);
        lpPoints[i] = POINT{p.x(), p.y()};
    }
}

void CDC::DPtoLP(LPRECT lpRect) const {
    // The rectangle is converted as two points, left-top and right-bottom. Nothing is sorted
    // afterwards: where the mapping turns the y axis, top can end up greater than bottom.
    if (lpRect) DPtoLP(reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CDC::DPtoLP(LPSIZE lpSize) const {
    DCImpl* d = Dc(this);
    if (!d || !lpSize) return;
    // A size has no position, so it goes through the width and height conversions and not through
    // the point mapping.
    lpSize->cx = d->LogicalWidthOf(lpSize->cx);
    lpSize->cy = d->LogicalHeightOf(lpSize->cy);
}

void CDC::LPtoDP(LPPOINT lpPoints, int nCount) const {
    DCImpl* d = Dc(this);
    if (!d || !lpPoints) return;
    for (int i = 0; i < nCount; ++i) {
        QPoint p = d->ToDevice(lpPoints[i].x, lpPoints[i].y);
        lpPoints[i] = POINT{p.x(), p.y()};
    }
}

void CDC::LPtoDP(LPRECT lpRect) const {
    if (lpRect) LPtoDP(reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CDC::LPtoDP(LPSIZE lpSize) const {
    DCImpl* d = Dc(this);
    if (!d || !lpSize) return;
    lpSize->cx = d->DeviceWidthOf(lpSize->cx);
    lpSize->cy = d->DeviceHeightOf(lpSize->cy);
}

// --- CDC: clipping ---------------------------------------------------------------------------------

int CDC::GetClipBox(LPRECT lpRect) const {
    DCImpl* d = Dc(this);
    if (!d || !lpRect) return RGN_ERROR;
    // The clip is kept in device pixels, so its bounds are mapped back to logical units. An empty
    // clip is answered with zeros, because mapping an empty box could give a shifted one.
    int type = d->ClipType();
    *lpRect = type == NULLREGION ? RECT{0, 0, 0, 0} : d->ToLogical(d->ClipBounds());
    return type;
}

int CDC::SelectClipRgn(CRgn* pRgn) { return SelectClipRgn(pRgn, RGN_COPY); }

int CDC::SelectClipRgn(CRgn* pRgn, int nMode) {
    DCImpl* d = Dc(this);
    if (!d) return RGN_ERROR;
    DCState& s = d->s;
    std::shared_ptr<RegionData> region = pRgn ? LookupRegion(pRgn->m_hObject) : nullptr;
    // Copying a null region removes the clip altogether, while a region object whose handle is
    // unknown is an error that leaves the clip alone. The region is taken as device pixels and not
    // mapped, unlike the rectangles of IntersectClipRect.
    if (nMode == RGN_COPY) {
        if (pRgn && !region) return RGN_ERROR;
        if (region)
            s.clip = region->region;
        else
            s.clip.reset();
    } else {
        if (!region) return RGN_ERROR;
        // No clip means the whole target, so that is what gets combined. RGN_DIFF, for example,
        // needs something to subtract from.
        QRegion current = s.clip ? *s.clip : QRegion(d->Target()->rect());
        std::optional<QRegion> combined = CombineRegions(current, region->region, nMode);
        if (!combined) return RGN_ERROR;
        s.clip = std::move(*combined);
    }
    // Each change of the clip in this file is followed by ClipChanged, and the type is asked for
    // only after that, so that it describes the new clip.
    d->ClipChanged();
    return d->ClipType();
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) {
    DCImpl* d = Dc(this);
    if (!d) return RGN_ERROR;
    QRect r = d->ToDevice(RECT{x1, y1, x2, y2});
    // Without a clip the rectangle itself becomes the clip; no intersection with the target is
    // needed here.
    d->s.clip = d->s.clip ? d->s.clip->intersected(r) : QRegion(r);
    d->ClipChanged();
    return d->ClipType();
}

int CDC::IntersectClipRect(LPCRECT lpRect) {
    return lpRect ? IntersectClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom) : RGN_ERROR;
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2) {
    DCImpl* d = Dc(this);
    if (!d) return RGN_ERROR;
    QRect r = d->ToDevice(RECT{x1, y1, x2, y2});
    // Excluding needs an explicit area to cut from, so a DC without a clip starts with its whole
    // target.
    QRegion current = d->s.clip ? *d->s.clip : QRegion(d->Target()->rect());
    d->s.clip = current.subtracted(r);
    d->ClipChanged();
    return d->ClipType();
}

int CDC::ExcludeClipRect(LPCRECT lpRect) {
    return lpRect ? ExcludeClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom) : RGN_ERROR;
}

int CDC::OffsetClipRgn(int x, int y) {
    DCImpl* d = Dc(this);
    if (!d) return RGN_ERROR;
    if (d->s.clip) {
        // The distance is the difference between two mapped points, so the origins cancel out and
        // only scale and direction remain. Without a clip there is nothing to move.
        QPoint delta = d->ToDevice(x, y) - d->ToDevice(0, 0);
        d->s.clip->translate(delta);
        d->ClipChanged();
    }
    return d->ClipType();
}

BOOL CDC::PtVisible(int x, int y) const {
    DCImpl* d = Dc(this);
    return d && d->Clip().contains(d->ToDevice(x, y));
}

BOOL CDC::RectVisible(LPCRECT lpRect) const {
    DCImpl* d = Dc(this);
    return d && lpRect && d->Clip().intersects(d->ToDevice(*lpRect));
}

// --- CDC: saved states -----------------------------------------------------------------------------

int CDC::SaveDC() {
    DCImpl* d = Dc(this);
    if (!d) return 0;
    // Pushes a full copy of the state, selected objects included. The returned level counts from
    // 1, so 0 is free to mean failure.
    d->saved.push_back(d->s);
    return (int)d->saved.size();
}

BOOL CDC::RestoreDC(int nSavedDC) {
    DCImpl* d = Dc(this);
    if (!d || nSavedDC == 0) return FALSE;
    // A positive number is a level returned by SaveDC, a negative one counts back from the newest.
    // With three saved states, -1 gives index 2 and 1 gives index 0.
    long index = nSavedDC < 0 ? (long)d->saved.size() + nSavedDC : (long)nSavedDC - 1;
    if (index < 0 || index >= (long)d->saved.size()) return FALSE;
    // Copied out before the list is cut, because resize destroys this entry. The restored level
    // and those saved after it are gone afterwards, so a level can be restored once.
    DCState restored = d->saved[(size_t)index];
    d->saved.resize((size_t)index);
    // A non-stock bitmap may be selected in only one DC at a time, so a memory DC must check who
    // holds the saved one before taking it back.
    bool bitmapMoves = d->kind == DCImpl::Kind::Memory && restored.bitmap != d->s.bitmap;
    if (bitmapMoves && restored.bitmap->selectedIn && restored.bitmap->selectedIn != d->self && !restored.bitmap->stock)
        return FALSE;  // the saved bitmap went into another DC meanwhile
    // The current bitmap must be released while the state still names it, that is before the
    // assignment replaces the state. Then ApplySelectedBitmap takes up the restored one.
    if (bitmapMoves) d->ReleaseBitmap();
    d->s = std::move(restored);
    if (d->kind == DCImpl::Kind::Memory) d->ApplySelectedBitmap();
    d->ClipChanged();
    return TRUE;
}

// --- CDC: lines and figures -------------------------------------------------------------------------

CPoint CDC::MoveTo(int x, int y) {
    DCImpl* d = Dc(this);
    if (!d) return CPoint();
    // lineStyle is the position within a styled pen's pattern. Moving starts the pattern afresh,
    // while consecutive LineTo calls carry it on, so dashes run evenly round corners.
    d->lineStyle = 0;
    return CPoint(std::exchange(d->s.current, POINT{x, y}));
}

CPoint CDC::GetCurrentPosition() const {
    DCImpl* d = Dc(this);
    return d ? CPoint(d->s.current) : CPoint();
}

namespace {

// A polyline from points (logical); the last point is not painted by a one-pixel pen.
void DrawPolyline(DCImpl* d, const POINT* points, int count, bool continueStyle) {
    // continueStyle is true for lines that go on from the current position and false for a
    // separate figure, which starts its pattern anew. A null pen draws nothing.
    if (count < 2 || d->PenIsNull()) return;
    if (!continueStyle) d->lineStyle = 0;
    if (d->PenDeviceWidth() <= 1) {
        if (count == 2) {
            d->CosmeticLine(d->ToDevice(points[0]), d->ToDevice(points[1]), d->lineStyle);
            return;
        }
        // Device points a block at a time, each block's last point the next one's first.
        constexpr int kBlock = 32;
        QPoint device[kBlock];
        device[0] = d->ToDevice(points[0]);
        // With 40 points the first block takes points 0 to 31. Point 31 is then copied to the
        // front, and the second block holds it and points 32 to 39. The shared point keeps the
        // segment between the blocks.
        for (int i = 1; i < count;) {
            int n = 1;
            for (; n < kBlock && i < count; ++n, ++i) device[n] = d->ToDevice(points[i]);
            d->CosmeticPolyline(device, n, d->lineStyle);
            device[0] = device[n - 1];
        }
        return;
    }
    // Wide pens stroke the whole polyline as one path, so that corners are joined and overlapping
    // segments are painted once.
    QPainterPath path(Centre(d->ToDevice(points[0])));
    for (int i = 1; i < count; ++i) path.lineTo(Centre(d->ToDevice(points[i])));
    d->StrokePath(path);
}

}  // namespace

BOOL CDC::LineTo(int x, int y) {
    DCImpl* d = Dc(this);
    if (!d) return FALSE;
    // The current position moves to the end point even when a null pen leaves nothing drawn, so
    // that later lines start in the right place.
    POINT points[2] = {d->s.current, POINT{x, y}};
    DrawPolyline(d, points, 2, true);
    d->s.current = POINT{x, y};
    return TRUE;
}

BOOL CDC::Polyline(const POINT* lpPoints, int nCount) {
    DCImpl* d = Dc(this);
    if (!d || !lpPoints || nCount < 2) return FALSE;
    // Neither reads nor moves the current position, unlike PolylineTo.
    DrawPolyline(d, lpPoints, nCount, false);
    return TRUE;
}

BOOL CDC::PolylineTo(const POINT* lpPoints, int nCount) {
    DCImpl* d = Dc(this);
    if (!d || !lpPoints || nCount < 1) return FALSE;
    // The current position is put in front of the given points, so a single point is enough to
    // draw a line.
    std::vector<POINT> points;
    points.reserve((size_t)nCount + 1);
    points.push_back(d->s.current);
    points.insert(points.end(), lpPoints, lpPoints + nCount);
    DrawPolyline(d, points.data(), (int)points.size(), true);
    d->s.current = lpPoints[nCount - 1];
    return TRUE;
}

BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    DCImpl* d = Dc(this);
    return d && DrawArcFigure(d, RECT{x1, y1, x2, y2}, POINT{x3, y3}, POINT{x4, y4}, ArcKind::Arc);
}

BOOL CDC::Arc(LPCRECT lpRect, POINT ptStart, POINT ptEnd) {
    return lpRect && Arc(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, ptStart.x, ptStart.y, ptEnd.x,
                         ptEnd.y);
}

BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    DCImpl* d = Dc(this);
    return d && DrawArcFigure(d, RECT{x1, y1, x2, y2}, POINT{x3, y3}, POINT{x4, y4}, ArcKind::Pie);
}

BOOL CDC::Pie(LPCRECT lpRect, POINT ptStart, POINT ptEnd) {
    return lpRect && Pie(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, ptStart.x, ptStart.y, ptEnd.x,
                         ptEnd.y);
}

BOOL CDC::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    DCImpl* d = Dc(this);
    return d && DrawArcFigure(d, RECT{x1, y1, x2, y2}, POINT{x3, y3}, POINT{x4, y4}, ArcKind::Chord);
}

BOOL CDC::Chord(LPCRECT lpRect, POINT ptStart, POINT ptEnd) {
    return lpRect && Chord(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, ptStart.x, ptStart.y,
                           ptEnd.x, ptEnd.y);
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) {
    DCImpl* d = Dc(this);
    if (!d) return FALSE;
    QRect r = d->ToDevice(RECT{x1, y1, x2, y2});
    if (r.isEmpty()) return TRUE;
    Paint brush = d->BrushPaint();
    if (d->PenIsNull()) {
        // Without a pen GDI fills one pixel less to the right and bottom.
        d->FillRect(r.adjusted(0, 0, -1, -1), brush);
        return TRUE;
    }
    int w = d->PenDeviceWidth();
    if (w <= 1) {
        // At two pixels or less in either direction there is no interior, so the rectangle
        // consists of outline alone.
        if (r.width() <= 2 || r.height() <= 2) {
            d->FillRect(r, d->PenPaint());
            return TRUE;
        }
        // The fill stops one pixel short of each edge. The outline is then painted on untouched
        // pixels, which matters for drawing modes such as XOR.
        d->FillRect(r.adjusted(1, 1, -1, -1), brush);
        int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();  // inclusive edges
        d->lineStyle = 0;
        if (!d->PenIsStyled()) {
            // A solid outline is four strips, each pixel once as the four lines paint it.
            const Paint pen = d->PenPaint();
            // Each strip owns the corner at which its line starts. For 0 to 9 in both directions
            // the top covers x 0 to 8, the right side y 0 to 8, the bottom x 1 to 9 and the left
            // side y 1 to 9, so no corner is painted twice.
            d->FillRect(QRect(QPoint(l, t), QPoint(rr - 1, t)), pen);
            d->FillRect(QRect(QPoint(rr, t), QPoint(rr, b - 1)), pen);
            d->FillRect(QRect(QPoint(l + 1, b), QPoint(rr, b)), pen);
            d->FillRect(QRect(QPoint(l, t + 1), QPoint(l, b)), pen);
            // Moves the pattern position on by the number of outline pixels, 36 in a 10 x 10
            // rectangle, within the pattern's cycle, since no line call has done so.
            d->lineStyle = (int)(2LL * (rr - l + b - t) % DCImpl::kLineStyleCycle);
            return TRUE;
        }
        // A styled pen has to go round as four connected lines, so that its pattern carries on
        // from one side to the next.
        d->CosmeticLine(QPoint(l, t), QPoint(rr, t), d->lineStyle);
        d->CosmeticLine(QPoint(rr, t), QPoint(rr, b), d->lineStyle);
        d->CosmeticLine(QPoint(rr, b), QPoint(l, b), d->lineStyle);
        d->CosmeticLine(QPoint(l, b), QPoint(l, t), d->lineStyle);
        return TRUE;
    }
    // Wide pens: a frame of the pen's width, inside the rectangle for PS_INSIDEFRAME, else
    // centred on its outline.
    QRect outer = d->PenStyle() == PS_INSIDEFRAME
                      ? r
                      : QRect(QPoint(r.left() - w / 2, r.top() - w / 2),
                              QPoint(r.right() + (w - 1) / 2, r.bottom() + (w - 1) / 2));
    // With a pen of 3 on pixels 0 to 9, outer spans -1 to 10 and inner 2 to 7, which leaves a ring
    // three pixels wide centred on the edge pixel. When the pen is too wide for an interior, inner
    // is empty and the frame covers all of outer.
    QRect inner = outer.adjusted(w, w, -w, -w);
    if (!inner.isEmpty()) d->FillRect(inner, brush);
    d->FillRegion(QRegion(outer).subtracted(inner.isEmpty() ? QRegion() : QRegion(inner)), d->PenPaint());
    return TRUE;
}

BOOL CDC::Rectangle(LPCRECT lpRect) {
    return lpRect && Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
    DCImpl* d = Dc(this);
    if (!d) return FALSE;
    QRect r = d->ToDevice(RECT{x1, y1, x2, y2});
    if (r.width() < 2 || r.height() < 2) return TRUE;
    QRectF box = OutlineBox(r, d->PenDeviceWidth(), d->PenStyle() == PS_INSIDEFRAME);
    QPainterPath path;
    // x3 and y3 are the full width and height of the corner ellipse, so they are halved to radii.
    // The absolute value is taken because a mapping with a turned axis gives negative extents.
    path.addRoundedRect(box, std::abs(d->DeviceWidthOf(x3)) / 2.0, std::abs(d->DeviceHeightOf(y3)) / 2.0);
    FillAndStroke(d, path, Qt::OddEvenFill);
    return TRUE;
}

BOOL CDC::RoundRect(LPCRECT lpRect, POINT point) {
    return lpRect && RoundRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, point.x, point.y);
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) {
    DCImpl* d = Dc(this);
    if (!d) return FALSE;
    QRect r = d->ToDevice(RECT{x1, y1, x2, y2});
    if (r.width() < 2 || r.height() < 2) return TRUE;
    QPainterPath path;
    path.addEllipse(OutlineBox(r, d->PenDeviceWidth(), d->PenStyle() == PS_INSIDEFRAME));
    FillAndStroke(d, path, Qt::OddEvenFill);
    return TRUE;
}

BOOL CDC::Ellipse(LPCRECT lpRect) {
    return lpRect && Ellipse(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

BOOL CDC::Polygon(const POINT* lpPoints, int nCount) {
    DCImpl* d = Dc(this);
    if (!d || !lpPoints || nCount < 2) return FALSE;
    std::vector<QPoint> device;
    device.reserve((size_t)nCount);
    for (int i = 0; i < nCount; ++i) device.push_back(d->ToDevice(lpPoints[i]));
    QPainterPath path(Centre(device[0]));
    for (size_t i = 1; i < device.size(); ++i) path.lineTo(Centre(device[i]));
    path.closeSubpath();
    Qt::FillRule rule = d->s.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    // Without a pen, or with a wide one, the outline is no chain of one-pixel lines, so the path
    // version handles it.
    if (d->PenIsNull() || d->PenDeviceWidth() > 1) {
        FillAndStroke(d, path, rule);
        return TRUE;
    }
    // One-pixel outline: the same pixels as the lines between the points, kept out of the fill.
    QRect bounds = path.boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2).intersected(d->ClipBounds());
    QImage outline;
    if (!bounds.isEmpty()) {
        outline = QImage(bounds.size(), QImage::Format_Alpha8);
        outline.fill(0);
        // The modulo closes the figure by joining the last point to the first. The loop that
        // paints the outline uses the same pairs in the same order, so mask and outline cover the
        // same pixels.
        for (size_t i = 0; i < device.size(); ++i)
            d->CosmeticLineMask(outline, bounds.topLeft(), device[i], device[(i + 1) % device.size()]);
    }
    d->FillPath(path, rule, outline.isNull() ? nullptr : &outline, bounds.topLeft());
    d->lineStyle = 0;
    for (size_t i = 0; i < device.size(); ++i) d->CosmeticLine(device[i], device[(i + 1) % device.size()], d->lineStyle);
    return TRUE;
}

// --- CDC: rectangles --------------------------------------------------------------------------------

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush) {
    DCImpl* d = Dc(this);
    if (!d || !lpRect || !pBrush) return;
    auto brush = LookupBrush(pBrush->m_hObject);
    // The fill uses R2_COPYPEN whatever drawing mode is selected, and it covers the rectangle
    // without the right and bottom edge loss of a penless Rectangle.
    if (brush) d->FillRect(d->ToDevice(*lpRect), d->BrushPaint(brush.get(), R2_COPYPEN));
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
    DCImpl* d = Dc(this);
    if (!d || !lpRect) return;
    // The background colour stays changed after the call, so text and hatched brushes drawn later
    // see it. Callers that need the old one must save it.
    d->s.bkColor = clr & 0x00FFFFFFu;
    d->FillRect(d->ToDevice(*lpRect), Paint::Solid(ToQRgb(clr), R2_COPYPEN));
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}

void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush) {
    DCImpl* d = Dc(this);
    if (!d || !lpRect || !pBrush) return;
    auto brush = LookupBrush(pBrush->m_hObject);
    if (!brush) return;
    QRect r = d->ToDevice(*lpRect);
    if (r.isEmpty()) return;
    // The frame is one device pixel wide whatever the mapping mode, and is painted as a region, so
    // corner pixels are painted once.
    QRegion ring = FrameRing(r);
    d->FillRegion(ring, d->BrushPaint(brush.get(), R2_COPYPEN));
}

void CDC::InvertRect(LPCRECT lpRect) {
    DCImpl* d = Dc(this);
    // R2_NOT ignores the colour of the paint, so the 0 has no meaning. Calling it twice with the
    // same rectangle restores the pixels.
    if (d && lpRect) d->FillRect(d->ToDevice(*lpRect), Paint::Solid(0, R2_NOT));
}

void CDC::DrawFocusRect(LPCRECT lpRect) {
    DCImpl* d = Dc(this);
    if (!d || !lpRect) return;
    QRect r = d->ToDevice(*lpRect);
    if (r.isEmpty()) return;
    // Every other pixel of the frame, inverted.
    QRegion ring = FrameRing(r);
    // XOR with white inverts, and the pattern follows absolute device coordinates and not the
    // rectangle's corner. A second call with the same rectangle meets the same pixels and removes
    // the focus mark.
    Paint invert = Paint::Solid(0xFFFFFF, R2_XORPEN);
    for (const QRect& part : ring)
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x)
                if (((x + y) & 1) == 0) d->PlotPixel(x, y, invert);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    if (lpRect)
        Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clrTopLeft,
                   clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    // Top and left stop one pixel short, so the far corners belong to the bottom-right colour. The
    // other two sides have a width or height of -1: for x 0 and cx 10 the right side runs from 10
    // back to 9, which is pixel column 9. FillSolidRect also leaves the background colour set to
    // clrBottomRight.
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
    FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}

BOOL CDC::DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags) {
    DCImpl* d = Dc(this);
    if (!d || !lpRect) return FALSE;
    // The edge is drawn in device pixels, from outside inwards. The lambda below shrinks r by each
    // side it has drawn, so the second ring, the middle and the adjusted rectangle work on what is
    // left.
    QRect r = d->ToDevice(*lpRect);
    // One ring of the edge: top and left first, so bottom and right own the far corners.
    auto ring = [&](const Paint& topLeft, const Paint& bottomRight) {
        if (r.isEmpty()) return;
        if (nFlags & BF_TOP) d->FillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
        if (nFlags & BF_LEFT) d->FillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
        if (nFlags & BF_BOTTOM) d->FillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
        if (nFlags & BF_RIGHT) d->FillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
        // Only sides that were drawn are moved in; a side left out keeps its place, so the middle
        // reaches up to it.
        r.adjust((nFlags & BF_LEFT) ? 1 : 0, (nFlags & BF_TOP) ? 1 : 0, (nFlags & BF_RIGHT) ? -1 : 0,
                 (nFlags & BF_BOTTOM) ? -1 : 0);
    };
    UINT outer = nEdge & BDR_OUTER, inner = nEdge & BDR_INNER;
    if (nFlags & BF_MONO) {
        // One ring is drawn even if both an outer and an inner edge are requested.
        if (outer || inner) ring(SysPaint(COLOR_WINDOWFRAME), SysPaint(COLOR_WINDOWFRAME));
    } else if (nFlags & BF_FLAT) {
        if (outer) ring(SysPaint(COLOR_3DSHADOW), SysPaint(COLOR_3DSHADOW));
        if (inner) ring(SysPaint(COLOR_3DFACE), SysPaint(COLOR_3DFACE));
    } else {
        // A raised edge is lit from the top left, a sunken one is dark there. BF_SOFT changes only
        // the top-left colours, exchanging those of the outer and inner ring. Outer comes first
        // because each call moves r inwards.
        if (outer == BDR_RAISEDOUTER)
            ring(SysPaint((nFlags & BF_SOFT) ? COLOR_3DHILIGHT : COLOR_3DLIGHT), SysPaint(COLOR_3DDKSHADOW));
        else if (outer == BDR_SUNKENOUTER)
            ring(SysPaint((nFlags & BF_SOFT) ? COLOR_3DDKSHADOW : COLOR_3DSHADOW), SysPaint(COLOR_3DHILIGHT));
        if (inner == BDR_RAISEDINNER)
            ring(SysPaint((nFlags & BF_SOFT) ? COLOR_3DLIGHT : COLOR_3DHILIGHT), SysPaint(COLOR_3DSHADOW));
        else if (inner == BDR_SUNKENINNER)
            ring(SysPaint((nFlags & BF_SOFT) ? COLOR_3DSHADOW : COLOR_3DDKSHADOW), SysPaint(COLOR_3DLIGHT));
    }
    if ((nFlags & BF_MIDDLE) && !r.isEmpty())
        d->FillRect(r, SysPaint((nFlags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE));
    // Returns the space inside the edge in logical units. With MM_TEXT a rectangle 0,0,10,10 with
    // EDGE_SUNKEN and BF_RECT comes back as 2,2,8,8.
    if (nFlags & BF_ADJUST) *lpRect = d->ToLogical(r);
    return TRUE;
}

BOOL CDC::DrawFrameControl(LPRECT lpRect, UINT nType, UINT nState) {
    DCImpl* d = Dc(this);
    // Only buttons are drawn. For other control types FALSE tells the caller that nothing was
    // painted.
    if (!d || !lpRect || nType != DFC_BUTTON) return FALSE;
    QRect r = d->ToDevice(*lpRect);
    if (nState & DFCS_BUTTONPUSH) {
        // DrawEdge may change the rectangle it is given, so it works on a copy; the caller's
        // rectangle is updated only with DFCS_ADJUSTRECT.
        RECT edge = d->ToLogical(r);
        DrawEdge(&edge, (nState & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED,
                 BF_RECT | BF_MIDDLE | BF_SOFT | ((nState & DFCS_ADJUSTRECT) ? BF_ADJUST : 0));
        if (nState & DFCS_ADJUSTRECT) *lpRect = edge;
        return TRUE;
    }
    // Check boxes and radio buttons: a square glyph centred in the rectangle.
    int side = std::min(r.width(), r.height());
    // Below four pixels the glyph would be unreadable, so nothing is drawn, which still counts as
    // success.
    if (side < 4) return TRUE;
    QRect box(r.left() + (r.width() - side) / 2, r.top() + (r.height() - side) / 2, side, side);
    bool inactive = nState & DFCS_INACTIVE;
    Paint face = SysPaint((inactive || (nState & DFCS_PUSHED)) ? COLOR_3DFACE : COLOR_WINDOW);
    Paint mark = SysPaint(inactive ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
    // Anything that is neither a push button nor a radio button falls through to the check box,
    // whose state flag is zero and cannot be tested for.
    if (nState & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE)) {
        QPainterPath circle;
        circle.addEllipse(OutlineBox(box, 1, false));
        QPoint o1, o2;
        // The disc is filled first and the ring painted over its rim. The second argument of
        // PathMask selects the filled shape; with false it is the stroke of the pen.
        QImage fill = d->PathMask(circle, true, nullptr, &o1, Qt::OddEvenFill);
        d->FillMask(fill, o1, face);
        QPen pen(QColor(0, 0, 0, 255), 0);
        QImage ring = d->PathMask(circle, false, &pen, &o2, Qt::OddEvenFill);
        d->FillMask(ring, o2, SysPaint(COLOR_3DSHADOW));
        if (nState & DFCS_CHECKED) {
            QPainterPath dot;
            // The dot takes up the middle third: a glyph of 13 pixels gives an inset of 4 and a
            // dot 5 pixels wide.
            int in = side / 3;
            dot.addEllipse(OutlineBox(box.adjusted(in, in, -in, -in), 1, false));
            QImage m = d->PathMask(dot, true, nullptr, &o1, Qt::OddEvenFill);
            d->FillMask(m, o1, mark);
            m = d->PathMask(dot, false, &pen, &o2, Qt::OddEvenFill);
            d->FillMask(m, o2, mark);
        }
        return TRUE;
    }
    RECT edge = d->ToLogical(box);
    // BF_ADJUST turns edge into the area inside the sunken border, which is then filled with the
    // face colour and holds the tick.
    DrawEdge(&edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    QRect inner = d->ToDevice(edge);
    d->FillRect(inner, face);
    if ((nState & (DFCS_CHECKED | DFCS_BUTTON3STATE)) && inner.width() >= 5) {
        // A tick three pixels thick: down from the left, then up to the right.
        int n = inner.width();
        // Integer fractions of the inner width place the tick. For a 13-pixel box inside a 2-pixel
        // border n is 9, which gives a at 2,4, b at 4,6 and c at 8,0, relative to the inner
        // corner.
        QPoint a(inner.left() + n * 2 / 9, inner.top() + n * 4 / 9);
        QPoint b(inner.left() + n * 4 / 9, inner.top() + n * 6 / 9);
        QPoint c(inner.left() + n * 7 / 9 + 1, inner.top() + n * 1 / 9 - 1);
        int thick = std::max(1, n / 3);
        QImage tick(inner.size(), QImage::Format_Alpha8);
        tick.fill(0);
        // Draws the tick several times, one pixel lower each time. They are collected in a mask,
        // so overlapping pixels are painted once. The thickness is a third of the width, 3 for an
        // inner width of 9.
        for (int k = 0; k < thick; ++k) {
            d->CosmeticLineMask(tick, inner.topLeft(), a + QPoint(0, k), b + QPoint(0, k));
            d->CosmeticLineMask(tick, inner.topLeft(), b + QPoint(0, k), c + QPoint(0, k));
        }
        d->FillMask(tick, inner.topLeft(), mark);
    }
    return TRUE;
}

BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush) {
    DCImpl* d = Dc(this);
    if (!d || !pRgn || !pBrush) return FALSE;
    auto region = LookupRegion(pRgn->m_hObject);
    auto brush = LookupBrush(pBrush->m_hObject);
    if (!region || !brush) return FALSE;
    Paint paint = d->BrushPaint(brush.get(), R2_COPYPEN);
    // The region's rectangles are taken as logical coordinates here. QRect's right and bottom are
    // the last pixels inside, while a RECT ends one beyond, hence the + 1: pixels 0 to 9 become 0
    // to 10.
    for (const QRect& part : region->region)
        d->FillRect(d->ToDevice(RECT{part.left(), part.top(), part.right() + 1, part.bottom() + 1}), paint);
    return TRUE;
}

// --- CDC: pixels -------------------------------------------------------------------------------------

COLORREF CDC::SetPixel(int x, int y, COLORREF crColor) {
    DCImpl* d = Dc(this);
    if (!d) return CLR_INVALID;
    QPoint p = d->ToDevice(x, y);
    // The point can lie outside what may be painted; CLR_INVALID tells the caller that no pixel
    // was set. SetPixelV turns this into its BOOL.
    if (!d->PlotPixel(p.x(), p.y(), Paint::Solid(ToQRgb(crColor), R2_COPYPEN))) return CLR_INVALID;
    return crColor & 0x00FFFFFFu;
}

BOOL CDC::SetPixelV(int x, int y, COLORREF crColor) { return SetPixel(x, y, crColor) != CLR_INVALID; }

COLORREF CDC::GetPixel(int x, int y) const {
    DCImpl* d = Dc(this);
    if (!d) return CLR_INVALID;
    QPoint p = d->ToDevice(x, y);
    // The clip test has to come before the read, so that a point outside yields CLR_INVALID and no
    // pixel access is attempted.
    if (!d->Clip().contains(p)) return CLR_INVALID;
    return QRgbToColorRef(d->Target()->pixel(p));
}

// --- CDC: blocks of pixels ---------------------------------------------------------------------------

BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) {
    DCImpl* d = Dc(this);
    if (!d) return FALSE;
    // Both corners are mapped, and not corner and size, so that negative sizes and turned axes
    // reach BlockRect as a reversed far corner.
    RunBlock(d, BlockRect(d->ToDevice(x, y), d->ToDevice(x + nWidth, y + nHeight)), dwRop, nullptr);
    return TRUE;
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop) {
    // Source and destination get the same logical size, but each is mapped by its own DC. If the
    // two mappings differ, this still stretches.
    return StretchBlt(x, y, nWidth, nHeight, pSrcDC, xSrc, ySrc, nWidth, nHeight, dwRop);
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop) {
    DCImpl* d = Dc(this);
    if (!d) return FALSE;
    // Operations such as PATCOPY ignore the source, so they are accepted with a null source DC and
    // without looking at the source arguments.
    if (!NeedsSource(dwRop)) return PatBlt(x, y, nWidth, nHeight, dwRop);
    DCImpl* s = pSrcDC ? Dc(pSrcDC) : nullptr;
    if (!s || !s->Target()) return FALSE;
    QPoint d0 = d->ToDevice(x, y), d1 = d->ToDevice(x + nWidth, y + nHeight);
    QPoint s0 = s->ToDevice(xSrc, ySrc), s1 = s->ToDevice(xSrc + nSrcWidth, ySrc + nSrcHeight);
    QRect to = BlockRect(d0, d1), from = BlockRect(s0, s1);
    if (to.isEmpty() || from.isEmpty()) return TRUE;
    BlockSource src;
    src.from = from;
    // Only this part of the source exists in the image. from keeps its full size, so the scale is
    // still worked out from what the caller asked for.
    src.valid = from.intersected(s->Target()->rect());
    if (src.valid.isEmpty()) return TRUE;
    // Mirrored only when exactly one of the two runs backwards; if both do, the reversals cancel
    // out.
    src.mirrorX = (d1.x() < d0.x()) != (s1.x() < s0.x());
    src.mirrorY = (d1.y() < d0.y()) != (s1.y() < s0.y());
    bool srcMono = s->s.bitmap && s->s.bitmap->bitsPixel == 1;
    bool destMono = d->s.bitmap && d->s.bitmap->bitsPixel == 1;
    QImage* target = d->Target();
    // Rows can be copied as they are only if nothing has to be scaled, mirrored, converted between
    // monochrome and colour or combined with the destination, and both images have four bytes per
    // pixel.
    if (dwRop == SRCCOPY && to.size() == from.size() && !src.mirrorX && !src.mirrorY && srcMono == destMono &&
        target->depth() == 32 && s->Target()->depth() == 32) {
        // The double-buffered paint's copy to the screen: whole rows.
        QImage own;
        const QImage* pixels = s->Target();
        // Added to a destination coordinate, shift gives the matching source coordinate.
        QPoint shift = from.topLeft() - to.topLeft();
        if (pixels == target) {  // overlapping parts of one image
            // memcpy must not be used on overlapping rows, and earlier rows could overwrite later
            // source rows, so the source is copied out first. The copy starts at 0,0, hence the
            // correction: with from at 5,0, to at 0,0 and valid starting at 5,0 the shift becomes
            // 0,0.
            own = pixels->copy(src.valid);
            pixels = &own;
            shift -= src.valid.topLeft();
        }
        // The readable area in the coordinates of whichever image pixels now points to.
        QRect available = src.valid.translated(pixels == &own ? -src.valid.topLeft() : QPoint());
        for (QRect area : d->ClipRectsIn(to)) {
            // Moves the clip rectangle into source coordinates, cuts it to the pixels that exist
            // and moves it back. Without any overlap the rectangle is empty and the row loop does
            // not run.
            area = area.translated(shift).intersected(available).translated(-shift);
            for (int y = area.top(); y <= area.bottom(); ++y)
                std::memcpy(reinterpret_cast<QRgb*>(target->scanLine(y)) + area.left(),
                            reinterpret_cast<const QRgb*>(pixels->constScanLine(y + shift.y())) + area.left() + shift.x(),
                            (size_t)area.width() * 4);
        }
        d->NoteDirty(to);
        return TRUE;
    }
    // Always a copy on this path, since both DCs may share one image and the conversion below
    // changes pixels in place.
    QImage copy = s->Target()->copy(src.valid);
    src.image = &copy;
    if (srcMono && !destMono) {
        // A monochrome source takes the destination's colours: white the background, black the text.
        src.mono = true;
        src.monoWhite = ToQRgb(d->s.bkColor);
        src.monoBlack = ToQRgb(d->s.textColor);
    } else if (!srcMono && destMono) {
        // Into a monochrome bitmap: the source's background colour becomes white, the rest black.
        QRgb bk = ToQRgb(s->s.bkColor) & 0xFFFFFF;
        // Done on the copy before RunBlock, so that the raster operation sees only black and
        // white. The colour compared is the source DC's background, unlike the opposite case
        // above, which uses the destination's colours.
        for (int row = 0; row < copy.height(); ++row) {
            auto* p = reinterpret_cast<QRgb*>(copy.scanLine(row));
            for (int col = 0; col < copy.width(); ++col) p[col] = (p[col] & 0xFFFFFF) == bk ? 0xFFFFFFFFu : 0xFF000000u;
        }
    }
    RunBlock(d, to, dwRop, &src);
    return TRUE;
}

// --- window DCs --------------------------------------------------------------------------------------

CPaintDC::CPaintDC(CWnd* pWnd) : CPaintDC(DcHwndOf(pWnd)) {}

CPaintDC::CPaintDC(HWND hWnd) : m_hWnd(hWnd) {
    // A WM_PAINT handler begins the paint (the invalid region is taken and erased), unless a
    // paint of the window is already running (a base class's OnPaint inside the handler).
    const SurfaceHooks& hooks = Hooks();
    QImage* surface = nullptr;
    QRegion region;
    // paintTarget returning false means no paint of this window is in progress, and only then is
    // one begun. If beginPaint gives no handle, the code goes on to an ordinary paint DC.
    if (hWnd && hooks.paintTarget && hooks.beginPaint && !hooks.paintTarget(hWnd, &surface, &region)) {
        if (HDC h = hooks.beginPaint(hWnd, &m_ps)) {
            Attach(h);
            // Remembered for the destructor, which must end only a paint that was begun here and
            // leave an outer one running.
            m_bBeganPaint = true;
            return;
        }
    }
    Attach(CreateSurfaceDC(hWnd, true));
    // No paint was begun, so the fields a handler commonly reads are filled in here. rcPaint is
    // the bounding box of the visible region, with 1 added because a RECT ends one beyond its last
    // pixel.
    m_ps.hdc = m_hDC;
    if (DCImpl* d = Dc(this)) {
        QRect box = d->Visible().boundingRect();
        m_ps.rcPaint = box.isEmpty() ? RECT{0, 0, 0, 0} : RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    }
}

CPaintDC::~CPaintDC() {
    // Detached first, so that the base destructor does not delete the DC again after endPaint or
    // ReleaseSurfaceDC has dealt with it.
    HDC h = Detach();
    if (m_bBeganPaint) {
        m_ps.hdc = h;
        if (Hooks().endPaint) Hooks().endPaint(m_hWnd, &m_ps);
    } else {
        ReleaseSurfaceDC(h);
    }
}

CClientDC::CClientDC(CWnd* pWnd) : CClientDC(DcHwndOf(pWnd)) {}

CClientDC::CClientDC(HWND hWnd) : m_hWnd(hWnd) { Attach(CreateSurfaceDC(hWnd, false)); }

// Releasing is what reports the drawn area to the window side, so the result appears when the
// object goes out of scope.
CClientDC::~CClientDC() { ReleaseSurfaceDC(Detach()); }

CWindowDC::CWindowDC(CWnd* pWnd) : CWindowDC(DcHwndOf(pWnd)) {}

// Gets the client surface, as CClientDC does.
CWindowDC::CWindowDC(HWND hWnd) : m_hWnd(hWnd) { Attach(CreateSurfaceDC(hWnd, false)); }

CWindowDC::~CWindowDC() { ReleaseSurfaceDC(Detach()); }
