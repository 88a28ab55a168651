#pragma once
// Inside the platform only: the state of a device context and the pixel work behind CDC. Every
// figure becomes spans or a coverage mask in device pixels that a Paint is applied through, so
// the raster operations hold exactly for every primitive; text goes through QPainter (text
// ignores SetROP2 in GDI too).
#include <QImage>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi/DC.h"
#include "platform/gdi/detail/GdiImpl.h"

namespace platform::detail {

struct DCState {
    HPEN hPen { nullptr };
    std::shared_ptr<const PenData> pen;
    HBRUSH hBrush { nullptr };
    std::shared_ptr<const BrushData> brush;
    HFONT hFont { nullptr };
    std::shared_ptr<const FontData> font;
    HBITMAP hBitmap { nullptr };
    std::shared_ptr<BitmapData> bitmap;  // memory DCs

    COLORREF textColor { RGB(0, 0, 0) };
    COLORREF bkColor { RGB(255, 255, 255) };
    int bkMode { OPAQUE };
    int rop2 { R2_COPYPEN };
    UINT textAlign { TA_LEFT | TA_TOP };
    int polyFillMode { ALTERNATE };
    int stretchMode { BLACKONWHITE };

    int mapMode { MM_TEXT };
    POINT windowOrg { 0, 0 };
    POINT viewportOrg { 0, 0 };
    SIZE windowExt { 1, 1 };
    SIZE viewportExt { 1, 1 };

    POINT brushOrg { 0, 0 };  // device units
    POINT current { 0, 0 };   // logical units
    std::optional<QRegion> clip;  // the program's clip region, device units
};

// What the pixels of a figure become, through a binary raster operation.
struct Paint {
    enum class Kind { None, Solid, Hatch, Pattern };
    Kind kind { Kind::None };
    QRgb color { 0 };
    QRgb bk { 0 };           // hatch background
    bool opaqueBk { false };
    int hatch { 0 };
    QPoint origin;           // brush origin
    const QImage* pattern { nullptr };
    int rop2 { R2_COPYPEN };

    bool IsNone() const { return kind == Kind::None; }
    static Paint Solid(QRgb c, int rop2) {
        Paint p;
        p.kind = Kind::Solid;
        p.color = c;
        p.rop2 = rop2;
        return p;
    }
};

// The colour a paint gives pixel (x, y); *skip when the pixel stays as it is (a hatch's
// background in TRANSPARENT mode).
QRgb PaintColorAt(const Paint& p, int x, int y, bool* skip);

// A binary raster operation on 24-bit colours (the pixel's alpha stays opaque).
inline QRgb ApplyRop2(int rop2, QRgb pen, QRgb dst) {
    uint32_t p = pen, d = dst, r;
    switch (rop2) {
    case R2_BLACK: r = 0; break;
    case R2_NOTMERGEPEN: r = ~(p | d); break;
    case R2_MASKNOTPEN: r = ~p & d; break;
    case R2_NOTCOPYPEN: r = ~p; break;
    case R2_MASKPENNOT: r = p & ~d; break;
    case R2_NOT: r = ~d; break;
    case R2_XORPEN: r = p ^ d; break;
    case R2_NOTMASKPEN: r = ~(p & d); break;
    case R2_MASKPEN: r = p & d; break;
    case R2_NOTXORPEN: r = ~(p ^ d); break;
    case R2_NOP: r = d; break;
    case R2_MERGENOTPEN: r = ~p | d; break;
    case R2_MERGEPEN: r = p | d; break;
    case R2_MERGEPENNOT: r = p | ~d; break;
    case R2_WHITE: r = 0xFFFFFFu; break;
    default: r = p; break;  // R2_COPYPEN
    }
    return 0xFF000000u | (r & 0x00FFFFFFu);
}

// A ternary raster operation (the code's high word) on pattern, source and destination.
inline QRgb ApplyRop3(DWORD rop, QRgb pat, QRgb src, QRgb dst) {
    uint32_t code = (rop >> 16) & 0xFF, r = 0;
    for (uint32_t i = 0; i < 8; ++i) {
        if (!((code >> i) & 1)) continue;
        r |= ((i & 4) ? pat : ~pat) & ((i & 2) ? src : ~src) & ((i & 1) ? dst : ~dst);
    }
    return 0xFF000000u | (r & 0x00FFFFFFu);
}

// Device coordinates stay far inside int, so that sizes and pixel loops cannot overflow.
constexpr long long kDeviceLimit = 1 << 27;
inline int ClampDevice(long long v) { return (int)std::clamp(v, -kDeviceLimit, kDeviceLimit); }

struct PrinterDevice;  // platform/afx/Print.cpp

class DCImpl {
public:
    enum class Kind { Memory, Surface, Scratch };
    explicit DCImpl(Kind kind);

    Kind kind;
    HDC self { nullptr };
    HWND hWnd { nullptr };
    bool forPaint { false };
    DCState s;
    std::vector<DCState> saved;
    CDC* permanent { nullptr };
    std::unique_ptr<CDC> temporary;
    QRect dirty;  // device pixels drawn since creation (client DCs show them on release)
    int lineStyle { 0 };  // where the pen style stands along the current figure
    // Every stock pattern's length divides this, so a figure's style position can wrap at it.
    static constexpr int kLineStyleCycle = 24;
    std::shared_ptr<PrinterDevice> printer;  // a printer (or print preview) DC's page and printer

    // Pixels drawn on: the selected bitmap, the window's surface or a scratch image.
    QImage* Target() { return m_target; }
    const QImage* Target() const { return m_target; }
    void UseSurface(QImage* image, const QRegion& visible);
    void UseWholeSurface(QImage* image);  // all of it, whatever size it takes later
    void UseScratch(const QRegion& visible);
    // The window reallocated the surface drawn on: the same part of the new image.
    void Retarget(QImage* image);
    // Memory DCs: the bitmap drawn on; returns false when it lives in another DC.
    bool SelectBitmap(HBITMAP h, std::shared_ptr<BitmapData> bitmap);
    void ReleaseBitmap();
    void ApplySelectedBitmap();  // after RestoreDC

    // Mapping. A point of MM_TEXT, nearly every one a chart draws, is moved inline.
    double ScaleX() const;
    double ScaleY() const;
    QPoint ToDevice(int x, int y) const {
        if (s.mapMode != MM_TEXT) return ScaledToDevice(x, y);
        return QPoint(ClampDevice((long long)x - s.windowOrg.x + s.viewportOrg.x),
                      ClampDevice((long long)y - s.windowOrg.y + s.viewportOrg.y));
    }
    QPoint ScaledToDevice(int x, int y) const;
    QPoint ToDevice(POINT p) const { return ToDevice(p.x, p.y); }
    QPoint ToLogical(int x, int y) const;
    QRect ToDevice(const RECT& r) const {  // normalised: [left, right) x [top, bottom)
        const QPoint a = ToDevice(r.left, r.top), b = ToDevice(r.right, r.bottom);
        const int l = std::min(a.x(), b.x()), t = std::min(a.y(), b.y());
        return QRect(l, t, std::max(a.x(), b.x()) - l, std::max(a.y(), b.y()) - t);
    }
    RECT ToLogical(const QRect& r) const;
    int DeviceWidthOf(int logical) const;
    int DeviceHeightOf(int logical) const;
    int LogicalWidthOf(int device) const;
    int LogicalHeightOf(int device) const;

    // Clipping: what may be touched, device units.
    const QRegion& Clip() { return m_clipValid ? m_clip : RebuildClip(); }
    const QRect& ClipBounds() { Clip(); return m_clipBounds; }
    void ClipChanged() { m_clipValid = false; }
    QRegion Visible() const { return m_visible; }
    int ClipType();
    std::vector<QRect> ClipRectsIn(const QRect& r);
    // The clip region's rectangles, without a copy of the region.
    const std::vector<QRect>& ClipRects() { Clip(); return m_clipRects; }

    // Paints of the selected objects.
    Paint PenPaint() const;
    Paint BkPaint(int rop2) const;
    Paint BrushPaint(const BrushData* brush, int rop2) const;
    Paint BrushPaint() const { return BrushPaint(s.brush.get(), s.rop2); }
    bool PenIsNull() const;
    int PenDeviceWidth() const;  // 1 for cosmetic pens
    int PenStyle() const;
    bool PenIsStyled() const;    // dashes or dots

    // Pixel work (device units, clipped).
    void FillRect(const QRect& r, const Paint& p);
    void FillRegion(const QRegion& region, const Paint& p);
    void FillMask(const QImage& mask, QPoint origin, const Paint& p);
    bool PlotPixel(int x, int y, const Paint& p);  // false outside the clip region
    // One-pixel lines with the pen's style from a to b, b not painted. The style runs on along
    // a figure; a new figure restarts it.
    void CosmeticLine(QPoint a, QPoint b, int& stylePos);
    // The same lines through count points, the pen and clip looked at once for the whole run.
    void CosmeticPolyline(const QPoint* points, int count, int& stylePos);
    // The pixels CosmeticLine would paint, as a mask over `bounds`.
    void CosmeticLineMask(QImage& mask, QPoint origin, QPoint a, QPoint b);
    // Figures rendered by Qt without antialiasing, device points at pixel centres.
    QImage PathMask(const QPainterPath& path, bool fill, const QPen* pen, QPoint* origin, Qt::FillRule rule);
    QPen OutlinePen() const;  // the selected pen as Qt strokes it (solid)
    void StrokePath(const QPainterPath& path);
    void FillPath(const QPainterPath& path, Qt::FillRule rule, const QImage* exclude, QPoint excludeOrigin);
    void NoteDirty(const QRect& r);

private:
    // The colour of a solid copy pen when one-pixel lines inside the one clip rectangle may be
    // written straight; false for every other pen, mode or clip.
    bool StraightLineColour(QRgb* colour);
    // dirty grows by r, which lies inside the clip.
    void AddDirty(const QRect& r);
    // The clip region, its rectangles and bounds made again after a change.
    const QRegion& RebuildClip();
    // One line for any pen, mode and clip.
    void AnyCosmeticLine(QPoint a, QPoint b, int& stylePos);
    void Span(int y, int x0, int x1, const Paint& p);
    QImage* m_target { nullptr };
    QImage m_scratch;
    QRegion m_visible;
    std::optional<QRegion> m_surfacePart;  // of a surface: what may be drawn; none: all of it
    QRegion m_clip;
    std::vector<QRect> m_clipRects;
    QRect m_clipBounds;
    bool m_clipValid { false };
};

// The table of device contexts.
HDC InsertDC(std::unique_ptr<DCImpl> dc);
DCImpl* LookupDC(HDC h);
void RemoveDC(HDC h);
// Every DC drawing on a window's surface (GUI thread).
std::vector<DCImpl*> SurfaceDCsOf(HWND hWnd);

// A printer DC's answer to GetDeviceCaps; INT32_MIN for what the screen answers.
int PrinterDeviceCaps(const PrinterDevice& printer, int nIndex);

// GBK text with the length GDI calls take (-1: up to the terminator).
QString DCText(LPCTSTR text, int count);

}  // namespace platform::detail
