/*
 * Draws for a device context by writing 32-bit pixels straight into a QImage and keeps the table
 * that maps HDC handles to their contexts. A pen or brush is first turned into a Paint (colour
 * source plus raster operation); fills and thin lines then put it on the target directly, while
 * curves and wide outlines are rasterised by QPainter into an 8-bit mask whose runs are painted
 * the same way. Drawing is cut to m_clipRects, a cache of the visible region met with the selected
 * clip, so Clip() has to run before the rectangles are read. Changed areas gather in `dirty` as
 * one bounding box.
 */
#include "platform/gdi/detail/DCImpl.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace platform::detail {
namespace {

// The lock guards both the map and the counter. Contexts are held by unique_ptr, so their
// addresses stay put when the map grows; the pointers that LookupDC hands out and caches depend on
// that.
struct DCTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::unique_ptr<DCImpl>> dcs;
    uintptr_t next { 0x10000 };  // handles are never reused
};

// The table is allocated once and not destroyed, so a static object that lets go of a DC while the
// program exits still finds it.
DCTable& Dcs() {
    static DCTable* table = new DCTable;
    return *table;
}

// Rounds to the nearest integer, halves away from zero: 5 / 2 gives 3 and -5 / 2 gives -3. `den`
// must not be zero, and beyond 2^53 the doubles are no longer exact.
long long RoundDiv(long long num, long long den) { return std::llround((double)num / (double)den); }

// Cosmetic pen styles, in pixels on and off.
struct StylePattern {
    const int* runs;
    int count;
    int total;
};

StylePattern PatternOf(const PenData* pen) {
    if (!pen) return {nullptr, 0, 0};
    const int style = (int)(pen->lp.lopnStyle & PS_STYLE_MASK);
    if (style == PS_USERSTYLE) {
        int total = 0;
        for (int run : pen->userStyle) total += run;
        return {pen->userStyle.data(), (int)pen->userStyle.size(), total};
    }
    // Static because the returned pattern keeps a pointer to them. The totals in the switch are
    // the sums of these runs (18 + 6 = 24) and must be changed along with them.
    static const int dash[] = {18, 6};
    static const int dot[] = {3, 3};
    static const int dashDot[] = {9, 6, 3, 6};
    static const int dashDotDot[] = {9, 3, 3, 3, 3, 3};
    static const int alternate[] = {1, 1};
    switch (style) {
    case PS_DASH: return {dash, 2, 24};
    case PS_DOT: return {dot, 2, 6};
    case PS_DASHDOT: return {dashDot, 4, 24};
    case PS_DASHDOTDOT: return {dashDotDot, 6, 24};
    case PS_ALTERNATE: return {alternate, 2, 2};
    default: return {nullptr, 0, 0};
    }
}

// A user style whose length does not divide the stock cycle wraps at a multiple of both.
constexpr int kStyleCycle = DCImpl::kLineStyleCycle;
// The position along a style has to wrap at a whole number of patterns, or the dashes would jump
// at the wrap. With a cycle of 24, say, a total of 7 leaves a remainder, so the wrap moves to 24 *
// 7 = 168. The test for a positive total also keeps an unbroken line from dividing by zero.
int StyleCycle(const StylePattern& p) { return p.total > 0 && kStyleCycle % p.total ? kStyleCycle * p.total : kStyleCycle; }

// Runs with an even index are on. For {18, 6}, position 44 becomes 20, which is past the 18, and 2
// falls in the second run: off. `total` must be positive. The index starts again at 0 each period,
// so with an odd number of runs the last and the first are both on and join up.
bool StyleOn(const StylePattern& p, int pos) {
    int at = pos % p.total;
    for (int i = 0; i < p.count; ++i) {
        if (at < p.runs[i]) return (i % 2) == 0;
        at -= p.runs[i];
    }
    return true;
}

// Hatch lines in an 8x8 cell.
bool HatchBit(int style, int x, int y) {
    // x and y must already be reduced to 0..7. As y grows downwards, x == y falls from left to
    // right.
    switch (style) {
    case HS_HORIZONTAL: return y == 7;
    case HS_VERTICAL: return x == 7;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 7 || y == 7;
    case HS_DIAGCROSS: return x == y || x + y == 7;
    default: return false;
    }
}

// Pixels of a one-pixel line from a to b, b excluded, with the step index along the line (for
// styles). Only the steps whose major coordinate lies inside `window` are visited, so a line
// with wild end points costs no more than one across the window.
template <class Plot>
void Bresenham(QPoint a, QPoint b, const QRect& window, Plot&& plot) {
    // Widened before subtracting, as the distance between two int coordinates can exceed an int.
    long long dx = std::llabs((long long)b.x() - a.x()), dy = std::llabs((long long)b.y() - a.y());
    int sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? 1 : -1;
    bool xMajor = dx >= dy;
    long long major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    // A line whose ends coincide draws nothing, because b is excluded.
    if (major == 0 || window.isEmpty()) return;
    int from = xMajor ? a.x() : a.y(), step = xMajor ? sx : sy;
    int lo = xMajor ? window.left() : window.top(), hi = xMajor ? window.right() : window.bottom();
    // The step numbers at which the major coordinate enters and leaves the window. Going left from
    // 100 through a window of 0 to 49, t0 is 100 - 49 = 51 and t1 is 100 - 0 = 100; the clamps
    // below then hold them between 0 and major - 1, which leaves b out.
    long long t0 = step > 0 ? (long long)lo - from : (long long)from - hi;
    long long t1 = step > 0 ? (long long)hi - from : (long long)from - lo;
    t0 = std::max(t0, 0LL);
    t1 = std::min(t1, major - 1);
    // Only the major axis has been cut to the window. The minor coordinate can still fall outside,
    // so a plot function must test it unless the whole line is known to fit.
    if (t0 > t1) return;
    // The minor coordinate after t0 steps, and the error term there, in closed form; a line
    // that starts inside the window (most do) needs no division.
    long long k = t0 == 0 ? 0 : (2 * minor * t0 + major - 1) / (2 * major);
    // This must equal what the loop would hold after t0 steps, or a clipped line would shift
    // against an unclipped one. From (0,0) to (5,2) with t0 = 2, k = (8 + 4) / 10 = 1 and err = 12
    // - 5 - 10 = -3, just as when stepping from the start.
    long long err = 2 * minor * (t0 + 1) - major - 2 * major * k;
    long long m = from + step * t0, n = (xMajor ? a.y() : a.x()) + (xMajor ? sy : sx) * k;
    int minorStep = xMajor ? sy : sx;
    // One loop per direction: the plot is inlined into each without a test a pixel.
    auto run = [&](auto plotStep) {
        for (long long t = t0; t <= t1; ++t) {
            plotStep((int)m, (int)n, t);
            // Strictly greater: on an exact tie the line stays on its current row or column for
            // one more step.
            if (err > 0) {
                n += minorStep;
                err -= 2 * major;
            }
            err += 2 * minor;
            m += step;
        }
    };
    if (xMajor)
        run([&](int major, int minor, long long t) { plot(major, minor, t); });
    else
        run([&](int major, int minor, long long t) { plot(minor, major, t); });
}

// The pixels Bresenham visits from a to b (b excluded) set to one colour, for a line wholly
// inside the image: a pointer steps along the major axis and across it on the error's carry.
void SolidLineInside(uchar* bits, qsizetype stride, QPoint a, QPoint b, QRgb colour) {
    // Plain int is enough because both ends lie inside the image. That is a precondition: there is
    // no bounds check below.
    const int dx = std::abs(b.x() - a.x()), dy = std::abs(b.y() - a.y());
    const qsizetype pitch = stride / (qsizetype)sizeof(QRgb);
    const qsizetype sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? pitch : -pitch;
    const bool xMajor = dx >= dy;
    const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const qsizetype majorStep = xMajor ? sx : sy, minorStep = xMajor ? sy : sx;
    QRgb* px = reinterpret_cast<QRgb*>(bits + stride * a.y()) + a.x();
    if (minor == 0) {
        // Rows and columns (a candle's wick, a grid line): one step at a time, nothing to decide.
        for (int t = 0; t < major; ++t, px += majorStep) *px = colour;
        return;
    }
    // Same start value and same tie rule as Bresenham at t0 = 0. They must stay the same, since
    // CosmeticPolyline picks between the two routes segment by segment and the pixels must not
    // depend on the choice.
    int err = 2 * minor - major;
    for (int t = 0; t < major; ++t) {
        *px = colour;
        if (err > 0) {
            px += minorStep;
            err -= 2 * major;
        }
        err += 2 * minor;
        px += majorStep;
    }
}

// Takes out of `mask` (at device point `origin`) every pixel that `cover` (at `coverOrigin`) sets.
void ClearCovered(QImage& mask, QPoint origin, const QImage& cover, QPoint coverOrigin) {
    // Both images hold one byte a pixel and each has its own device origin. Mask row 0 at origin
    // 10 is device row 10; against a cover at origin 12 that is row -2, outside it, so the row is
    // left as it is.
    for (int y = 0; y < mask.height(); ++y) {
        int cy = y + origin.y() - coverOrigin.y();
        if (cy < 0 || cy >= cover.height()) continue;
        uchar* row = mask.scanLine(y);
        const uchar* coverRow = cover.constScanLine(cy);
        for (int x = 0; x < mask.width(); ++x) {
            int cx = x + origin.x() - coverOrigin.x();
            if (cx >= 0 && cx < cover.width() && coverRow[cx]) row[x] = 0;
        }
    }
}

// Steps a line takes (its style runs on by as many).
int LineSteps(QPoint a, QPoint b) { return std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())); }

}  // namespace

// `skip` is set when the pixel must stay untouched and is not cleared otherwise, so the caller has
// to start it at false for each pixel. The returned 0 then means nothing.
QRgb PaintColorAt(const Paint& p, int x, int y, bool* skip) {
    switch (p.kind) {
    case Paint::Kind::Solid: return p.color;
    case Paint::Kind::Hatch:
        // The mask also works left of and above the origin: -1 & 7 is 7, so the hatch runs on
        // without a seam.
        if (HatchBit(p.hatch, (x - p.origin.x()) & 7, (y - p.origin.y()) & 7)) return p.color;
        if (p.opaqueBk) return p.bk;
        *skip = true;
        return 0;
    case Paint::Kind::Pattern: {
        int w = p.pattern->width(), h = p.pattern->height();
        // % keeps the sign of its left operand, hence the second round: for a width of 8, -1 % 8
        // is -1, and (-1 + 8) % 8 is 7. An empty pattern would divide by zero; BrushPaint does not
        // pass one on.
        int px = ((x - p.origin.x()) % w + w) % w, py = ((y - p.origin.y()) % h + h) % h;
        return p.pattern->pixel(px, py);
    }
    case Paint::Kind::None: break;
    }
    *skip = true;
    return 0;
}

// The context is ready to draw with stock objects before anything is selected. A memory DC starts
// on the stock bitmap; any other kind gets a scratch target with an empty visible region, so its
// drawing is clipped away until a surface is set.
DCImpl::DCImpl(Kind k) : kind(k) {
    s.hPen = (HPEN)GetStockObject(BLACK_PEN);
    s.pen = LookupPen(s.hPen);
    s.hBrush = (HBRUSH)GetStockObject(WHITE_BRUSH);
    s.brush = LookupBrush(s.hBrush);
    s.hFont = (HFONT)GetStockObject(SYSTEM_FONT);
    s.font = LookupFont(s.hFont);
    if (kind == Kind::Memory) {
        s.hBitmap = StockBitmap();
        s.bitmap = LookupBitmap(s.hBitmap);
        m_target = &s.bitmap->image;
        m_visible = QRegion(m_target->rect());
    } else {
        UseScratch(QRegion());
    }
}

// The image is borrowed and must outlive its use as the target. The visible part is stored, not
// just applied, so that Retarget can cut it afresh to an image of another size.
void DCImpl::UseSurface(QImage* image, const QRegion& visible) {
    m_surfacePart = visible;
    Retarget(image);
}

// With no stored part, Retarget takes the whole of whatever image it is given.
void DCImpl::UseWholeSurface(QImage* image) {
    m_surfacePart.reset();
    Retarget(image);
}

// Changes the caller's image in place when it is not 32 bits deep. The conversion comes first so
// that the target and the visible region describe the final image.
void DCImpl::Retarget(QImage* image) {
    // Raster operations work on 32-bit pixels.
    if (image->depth() != 32) *image = image->convertToFormat(QImage::Format_RGB32);
    m_target = image;
    // Starts from the stored part each time and not from the last m_visible, so an area lost to a
    // small image comes back with a larger one.
    m_visible = m_surfacePart ? m_surfacePart->intersected(image->rect()) : QRegion(image->rect());
    ClipChanged();
}

// Keeps m_target pointing at a real image while there is no surface. At most the single pixel at
// (0, 0) can be visible.
void DCImpl::UseScratch(const QRegion& visible) {
    m_scratch = QImage(1, 1, QImage::Format_RGB32);
    m_scratch.fill(0xFFFFFFFFu);
    m_target = &m_scratch;
    m_visible = visible.intersected(m_scratch.rect());
    ClipChanged();
}

// A bitmap can be selected into one DC at a time; the stock bitmap is exempt and carries no mark.
// The refusal comes before any change, so the old selection survives it. The old bitmap must be
// released before s.bitmap is overwritten, or its mark would stay and block other DCs.
bool DCImpl::SelectBitmap(HBITMAP h, std::shared_ptr<BitmapData> bitmap) {
    if (!bitmap->stock && bitmap->selectedIn && bitmap->selectedIn != self) return false;
    ReleaseBitmap();
    s.hBitmap = h;
    s.bitmap = std::move(bitmap);
    ApplySelectedBitmap();
    return true;
}

void DCImpl::ReleaseBitmap() {
    // Clears the mark only if it names this DC.
    if (s.bitmap && !s.bitmap->stock && s.bitmap->selectedIn == self) s.bitmap->selectedIn = nullptr;
}

void DCImpl::ApplySelectedBitmap() {
    // For a DC that is not in the table yet `self` is no real handle; InsertDC sets the mark again
    // once there is one.
    if (!s.bitmap->stock) s.bitmap->selectedIn = self;
    m_target = &s.bitmap->image;
    m_visible = QRegion(m_target->rect());
    ClipChanged();
}

// --- mapping -------------------------------------------------------------------------------------

double DCImpl::ScaleX() const { return (double)s.viewportExt.cx / (double)s.windowExt.cx; }
// Like ScaleX, needs a window extent other than zero. Opposite signs of the two extents give a
// negative scale, a mirrored axis.
double DCImpl::ScaleY() const { return (double)s.viewportExt.cy / (double)s.windowExt.cy; }

// Multiplies before dividing so that rounding happens once. With a window extent of 3 and a
// viewport extent of 2, x = 2 gives 4 / 3, rounded to 1; rounding 2 / 3 first would give 2.
QPoint DCImpl::ScaledToDevice(int x, int y) const {
    return QPoint(ClampDevice(RoundDiv(((long long)x - s.windowOrg.x) * s.viewportExt.cx, s.windowExt.cx) + s.viewportOrg.x),
                  ClampDevice(RoundDiv(((long long)y - s.windowOrg.y) * s.viewportExt.cy, s.windowExt.cy) + s.viewportOrg.y));
}

// The reverse mapping, worked out in 64 bits and clamped to int at the end. In MM_TEXT only the
// origins count and the extents are not looked at.
QPoint DCImpl::ToLogical(int x, int y) const {
    auto fit = [](long long v) { return (int)std::clamp(v, (long long)INT32_MIN, (long long)INT32_MAX); };
    if (s.mapMode == MM_TEXT)
        return QPoint(fit((long long)x - s.viewportOrg.x + s.windowOrg.x), fit((long long)y - s.viewportOrg.y + s.windowOrg.y));
    return QPoint(fit(RoundDiv(((long long)x - s.viewportOrg.x) * s.windowExt.cx, s.viewportExt.cx) + s.windowOrg.x),
                  fit(RoundDiv(((long long)y - s.viewportOrg.y) * s.windowExt.cy, s.viewportExt.cy) + s.windowOrg.y));
}

RECT DCImpl::ToLogical(const QRect& r) const {
    // left() + width() and not right(), because QRect's right edge is the last pixel inside and
    // RECT's is one past it: left 10 and width 5 have right() at 14, while the RECT needs 15.
    QPoint a = ToLogical(r.left(), r.top()), b = ToLogical(r.left() + r.width(), r.top() + r.height());
    return RECT{a.x(), a.y(), b.x(), b.y()};
}

// Takes the size of the scale without its sign, so a mirrored axis does not make a width negative.
// A small width can round to 0.
int DCImpl::DeviceWidthOf(int logical) const {
    return s.mapMode == MM_TEXT ? logical : (int)std::lround(logical * std::fabs(ScaleX()));
}
int DCImpl::DeviceHeightOf(int logical) const {
    return s.mapMode == MM_TEXT ? logical : (int)std::lround(logical * std::fabs(ScaleY()));
}
int DCImpl::LogicalWidthOf(int device) const {
    return s.mapMode == MM_TEXT ? device : (int)std::lround(device / std::fabs(ScaleX()));
}
int DCImpl::LogicalHeightOf(int device) const {
    return s.mapMode == MM_TEXT ? device : (int)std::lround(device / std::fabs(ScaleY()));
}

// --- clipping ------------------------------------------------------------------------------------

const QRegion& DCImpl::RebuildClip() {
    m_clip = s.clip ? m_visible.intersected(*s.clip) : m_visible;
    // The rectangles of a QRegion do not overlap. The drawing loops rely on that: a pixel met in
    // two rectangles would be combined twice, which for an XOR operation undoes it.
    m_clipRects.assign(m_clip.begin(), m_clip.end());
    m_clipBounds = m_clip.boundingRect();
    m_clipValid = true;
    return m_clip;
}

std::vector<QRect> DCImpl::ClipRectsIn(const QRect& r) {
    Clip();
    std::vector<QRect> out;
    for (const QRect& c : m_clipRects) {
        QRect x = c.intersected(r);
        if (!x.isEmpty()) out.push_back(x);
    }
    return out;
}

int DCImpl::ClipType() { return RegionType(Clip()); }

// --- paints --------------------------------------------------------------------------------------

int DCImpl::PenStyle() const { return s.pen ? (int)(s.pen->lp.lopnStyle & PS_STYLE_MASK) : PS_NULL; }

// Covers a missing pen too, so after a false result s.pen may be dereferenced, as PenPaint does.
bool DCImpl::PenIsNull() const { return PenStyle() == PS_NULL; }

int DCImpl::PenDeviceWidth() const {
    // Width 0 is one pixel whatever the mapping; other widths are logical units.
    if (!s.pen || s.pen->lp.lopnWidth.x <= 0) return 1;
    // A thin pen does not vanish when scaled down: width 3 at a scale of 0.1 rounds to 0 and is
    // raised to 1.
    return std::max(1, DeviceWidthOf(s.pen->lp.lopnWidth.x));
}

// Tests the logical width, not the device width: a pen of width 1 keeps its dashes even where the
// mapping makes it several pixels wide.
bool DCImpl::PenIsStyled() const { return s.pen && s.pen->lp.lopnWidth.x <= 1 && PatternOf(s.pen.get()).count; }

Paint DCImpl::PenPaint() const {
    if (PenIsNull()) return Paint();
    return Paint::Solid(ToQRgb(s.pen->lp.lopnColor), s.rop2);
}

Paint DCImpl::BkPaint(int rop2) const { return Paint::Solid(ToQRgb(s.bkColor), rop2); }

// The Paint borrows the pattern image from the brush, so it must not be used after the brush is
// gone. A missing brush, a null or unknown style, and a pattern brush without a usable image all
// leave the kind unset, which paints nothing.
Paint DCImpl::BrushPaint(const BrushData* brush, int rop2) const {
    Paint p;
    if (!brush) return p;
    p.rop2 = rop2;
    p.origin = QPoint(s.brushOrg.x, s.brushOrg.y);
    switch (brush->lb.lbStyle) {
    case BS_SOLID:
        p.kind = Paint::Kind::Solid;
        p.color = ToQRgb(brush->lb.lbColor);
        break;
    case BS_HATCHED:
        p.kind = Paint::Kind::Hatch;
        p.color = ToQRgb(brush->lb.lbColor);
        p.hatch = (int)brush->lb.lbHatch;
        p.bk = ToQRgb(s.bkColor);
        // Only in OPAQUE mode do the gaps between hatch lines get the background colour; otherwise
        // they keep their pixels.
        p.opaqueBk = s.bkMode == OPAQUE;
        break;
    case BS_PATTERN:
        if (brush->pattern && !brush->pattern->isNull()) {
            p.kind = Paint::Kind::Pattern;
            p.pattern = brush->pattern.get();
        }
        break;
    default: break;
    }
    return p;
}

// --- pixel work ----------------------------------------------------------------------------------

// QRect::contains is a call into Qt: per pixel it costs more than the pixel.
static inline bool Inside(const QRect& r, int x, int y) {
    // Both edges belong to the rectangle, as QRect counts them.
    return x >= r.left() && x <= r.right() && y >= r.top() && y <= r.bottom();
}

// Cuts the box to the bounds of the clip, not to its separate rectangles, so the result may take
// in more than was painted but does not miss any of it.
void DCImpl::NoteDirty(const QRect& r) {
    const QRect& c = ClipBounds();
    // Every line and fill notes its box: plain rectangles take no calls into Qt.
    if (r.isValid() && c.isValid() && dirty.isValid()) {
        const int left = std::max(r.left(), c.left()), top = std::max(r.top(), c.top());
        const int right = std::min(r.right(), c.right()), bottom = std::min(r.bottom(), c.bottom());
        if (left > right || top > bottom) return;
        dirty.setCoords(std::min(dirty.left(), left), std::min(dirty.top(), top), std::max(dirty.right(), right),
                        std::max(dirty.bottom(), bottom));
        return;
    }
    // Reached while `dirty` is still empty or a box is; uniting with an empty rectangle leaves the
    // other as it is.
    dirty |= r.intersected(c);
}

// Does no clipping: callers pass boxes already inside the clip. The edges are merged by hand only
// once `dirty` is valid, as the edges of an empty box mean nothing.
void DCImpl::AddDirty(const QRect& r) {
    if (!dirty.isValid()) {
        dirty |= r;
        return;
    }
    dirty.setCoords(std::min(dirty.left(), r.left()), std::min(dirty.top(), r.top()), std::max(dirty.right(), r.right()),
                    std::max(dirty.bottom(), r.bottom()));
}

// Paints x0 up to but not including x1. It reads m_clipRects as they stand, so callers must have
// brought the clip up to date.
void DCImpl::Span(int y, int x0, int x1, const Paint& p) {
    if (m_target->depth() != 32) return;
    auto* row = reinterpret_cast<QRgb*>(m_target->scanLine(y));
    for (const QRect& c : m_clipRects) {
        if (y < c.top() || y > c.bottom()) continue;
        // c.right() is the last pixel inside, hence the + 1. For a clip rectangle from 10 to 14, a
        // span of 12 to 20 becomes 12 to 15, three pixels.
        int a = std::max(x0, c.left()), b = std::min(x1, c.right() + 1);
        if (a >= b) continue;
        if (p.kind == Paint::Kind::Solid) {
            if (p.rop2 == R2_COPYPEN) {
                std::fill(row + a, row + b, 0xFF000000u | p.color);
            } else {
                for (int x = a; x < b; ++x) row[x] = ApplyRop2(p.rop2, p.color, row[x]);
            }
        } else {
            for (int x = a; x < b; ++x) {
                bool skip = false;
                QRgb c2 = PaintColorAt(p, x, y, &skip);
                if (!skip) row[x] = ApplyRop2(p.rop2, c2, row[x]);
            }
        }
        // Notes the whole piece, even if a hatch skipped some of its pixels.
        AddDirty(QRect(a, y, b - a, 1));
    }
}

void DCImpl::FillRect(const QRect& r, const Paint& p) {
    if (p.IsNone() || r.isEmpty()) return;
    // Solid copies, the bulk of backgrounds, cells and bars: rows of one colour per clip
    // rectangle, the rectangles met without calls into Qt.
    if (p.kind == Paint::Kind::Solid && p.rop2 == R2_COPYPEN && m_target->depth() == 32) {
        Clip();
        // Fetched only when there is something to write, because QImage::bits() makes a deep copy
        // of an image that shares its data.
        uchar* bits = nullptr;
        const qsizetype stride = m_target->bytesPerLine(), pitch = stride / (qsizetype)sizeof(QRgb);
        const QRgb colour = 0xFF000000u | p.color;
        for (const QRect& c : m_clipRects) {
            const int left = std::max(r.left(), c.left()), right = std::min(r.right(), c.right());
            const int top = std::max(r.top(), c.top()), bottom = std::min(r.bottom(), c.bottom());
            if (left > right || top > bottom) continue;
            if (!bits) bits = m_target->bits();
            const int width = right - left + 1, rows = bottom - top + 1;
            auto* first = reinterpret_cast<QRgb*>(bits + stride * top) + left;
            // The first row filled, the others copied from it; the narrow bars of a chart are
            // written in place, a column or two a row, cheaper than a copy's call.
            QRgb* row = first;
            if (width == 1) {
                for (int k = 0; k < rows; ++k, row += pitch) row[0] = colour;
            } else if (width == 2) {
                for (int k = 0; k < rows; ++k, row += pitch) row[0] = row[1] = colour;
            } else if (width <= 16) {
                for (int k = 0; k < rows; ++k, row += pitch) std::fill(row, row + width, colour);
            } else {
                std::fill(first, first + width, colour);
                // `row` still points at the first row, and the step is taken before each copy, so
                // k = 1 writes the second row.
                for (int k = 1; k < rows; ++k) std::memcpy(row += pitch, first, sizeof(QRgb) * (size_t)width);
            }
            AddDirty(QRect(QPoint(left, top), QPoint(right, bottom)));
        }
        return;
    }
    QRect area = r.intersected(ClipBounds());
    if (area.isEmpty()) return;
    // Goes row by row over the bounds of the clip; Span cuts each row to the separate rectangles.
    // The + 1 turns the inclusive edge into the open end it expects.
    for (int y = area.top(); y <= area.bottom(); ++y) Span(y, area.left(), area.right() + 1, p);
}

void DCImpl::FillRegion(const QRegion& region, const Paint& p) {
    if (p.IsNone()) return;
    for (const QRect& r : region) FillRect(r, p);
}

// Any non-zero mask byte counts as fully covered, so nothing is blended. Each row is split into
// runs: 0, FF, FF, 0, FF gives the spans 1 to 3 and 4 to 5, ends excluded.
void DCImpl::FillMask(const QImage& mask, QPoint origin, const Paint& p) {
    if (p.IsNone() || mask.isNull()) return;
    Clip();
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* m = mask.constScanLine(y);
        int x = 0, w = mask.width();
        while (x < w) {
            while (x < w && !m[x]) ++x;
            int start = x;
            while (x < w && m[x]) ++x;
            if (x > start) Span(y + origin.y(), start + origin.x(), x + origin.x(), p);
        }
    }
}

// The result tells whether the point lies inside the clip, not whether a pixel changed: a null
// paint inside it still returns true.
bool DCImpl::PlotPixel(int x, int y, const Paint& p) {
    Clip();
    if (!Inside(m_clipBounds, x, y)) return false;
    // Dotted grids are drawn a pixel at a time: a solid copy goes straight to its pixel.
    if (p.kind == Paint::Kind::Solid && p.rop2 == R2_COPYPEN && m_target->depth() == 32) {
        for (const QRect& c : m_clipRects) {
            if (!Inside(c, x, y)) continue;
            reinterpret_cast<QRgb*>(m_target->bits() + m_target->bytesPerLine() * y)[x] = 0xFF000000u | p.color;
            // Leaves the box alone when the pixel is already in it. With an empty box right is
            // less than left, so the test succeeds and the first pixel starts it.
            if (x < dirty.left() || x > dirty.right() || y < dirty.top() || y > dirty.bottom()) dirty |= QRect(x, y, 1, 1);
            return true;
        }
        return false;
    }
    const bool inside = std::any_of(m_clipRects.begin(), m_clipRects.end(), [&](const QRect& c) { return c.contains(x, y); });
    if (inside && !p.IsNone()) Span(y, x, x + 1, p);
    return inside;
}

// Decides whether lines may be written with no test a pixel: solid pen, plain copy, 32-bit target
// and exactly one clip rectangle. On false *colour is not set. An empty clip has no rectangles and
// so takes the general route.
bool DCImpl::StraightLineColour(QRgb* colour) {
    if (PenIsNull() || PenIsStyled() || s.rop2 != R2_COPYPEN || m_target->depth() != 32) return false;
    Clip();
    if (m_clipRects.size() != 1) return false;
    *colour = 0xFF000000u | ToQRgb(s.pen->lp.lopnColor);
    return true;
}

void DCImpl::CosmeticLine(QPoint a, QPoint b, int& stylePos) {
    const QPoint points[2] = { a, b };
    CosmeticPolyline(points, 2, stylePos);
}

// Each segment leaves out its end, where the next one begins, so a joint is painted once, which
// matters for XOR pens. The last point of the run is not painted. `stylePos` carries the place in
// the dash pattern from one segment, and one call, to the next.
void DCImpl::CosmeticPolyline(const QPoint* points, int count, int& stylePos) {
    QRgb colour = 0;
    if (count < 2) return;
    if (!StraightLineColour(&colour)) {
        for (int i = 1; i < count; ++i) AnyCosmeticLine(points[i - 1], points[i], stylePos);
        return;
    }
    // A solid line wholly inside the one clip rectangle, the common case, is written straight
    // with no test a pixel; the box of the run's lines is noted once.
    const QRect& c = m_clipRects.front();
    uchar* bits = m_target->bits();
    const qsizetype stride = m_target->bytesPerLine();
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    long long steps = 0;
    for (int i = 1; i < count; ++i) {
        const QPoint a = points[i - 1], b = points[i];
        const int x0 = std::min(a.x(), b.x()), x1 = std::max(a.x(), b.x());
        const int y0 = std::min(a.y(), b.y()), y1 = std::max(a.y(), b.y());
        if (x0 < c.left() || x1 > c.right() || y0 < c.top() || y1 > c.bottom()) {
            // Moves stylePos on by itself, so `steps` must count only the segments drawn here.
            AnyCosmeticLine(a, b, stylePos);
            continue;
        }
        SolidLineInside(bits, stride, a, b, colour);
        steps += std::max(x1 - x0, y1 - y0);
        left = std::min(left, x0);
        top = std::min(top, y0);
        right = std::max(right, x1);
        bottom = std::max(bottom, y1);
    }
    stylePos = (int)((stylePos + steps) % kStyleCycle);
    // If no segment took the direct route the limits still hold their start values, left above
    // right, and there is no box to add.
    if (left <= right) AddDirty(QRect(QPoint(left, top), QPoint(right, bottom)));
}

void DCImpl::AnyCosmeticLine(QPoint a, QPoint b, int& stylePos) {
    Paint on = PenPaint();
    if (on.IsNone() || m_target->depth() != 32) return;
    StylePattern pattern = PenIsStyled() ? PatternOf(s.pen.get()) : StylePattern{nullptr, 0, 0};
    // The gaps of a styled line are painted only in OPAQUE mode, and with the same raster
    // operation as the dashes.
    Paint off = (pattern.count && s.bkMode == OPAQUE) ? BkPaint(s.rop2) : Paint();
    Clip();
    int firstStyle = stylePos;
    // Moved on before the clip test, so a segment outside the clip still uses up its share of the
    // pattern and the next one continues as if it had been drawn. A dotted line (3 on, 3 off) at
    // position 4 with 10 steps leaves 14, which is 2 into the pattern: on.
    stylePos = (int)(((long long)stylePos + LineSteps(a, b)) % StyleCycle(pattern));
    QRect bounds = QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                         QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())))
                       .intersected(m_clipBounds);
    if (bounds.isEmpty()) return;
    // Lines are the bulk of every chart: write the pixels straight.
    uchar* bits = m_target->bits();
    qsizetype stride = m_target->bytesPerLine();
    // A styled line with transparent gaps wholly inside the one clip rectangle needs no test per
    // pixel (a solid one there went straight in CosmeticPolyline).
    const QRect box(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())), QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
    if (pattern.count && on.rop2 == R2_COPYPEN && off.IsNone() && m_clipRects.size() == 1 && m_clipRects.front().contains(box)) {
        const QRgb colour = 0xFF000000u | on.color;
        if (a.x() == b.x() || a.y() == b.y()) {
            // A grid's dotted rows and columns: a run of the pattern at a time, not a pixel.
            const int major = LineSteps(a, b);
            // The distance in pixels, not bytes, from one step to the next: one for a row, a whole
            // scan line for a column, negative when going left or up.
            const qsizetype step = a.y() == b.y() ? (a.x() < b.x() ? 1 : -1) : (a.y() < b.y() ? 1 : -1) * (stride / (qsizetype)sizeof(QRgb));
            QRgb* px = reinterpret_cast<QRgb*>(bits + stride * a.y()) + a.x();
            int run = 0, at = firstStyle % pattern.total;
            // Finds the run the line starts in. At position 20 of {18, 6} this ends with run 1 and
            // at = 2, so 4 pixels of the gap are left.
            for (; at >= pattern.runs[run]; ++run) at -= pattern.runs[run];
            for (int t = 0, left = pattern.runs[run] - at; t < major; left = pattern.runs[run]) {
                // Only from the very start of the first run can whole periods be taken. For 20
                // steps of {3, 3}, three periods cover 18 and the code below writes the last two
                // pixels.
                if (pattern.count == 2 && run == 0 && left == pattern.runs[0]) {
                    // Whole periods of a dash and a gap, the end not looked at a run.
                    const qsizetype period = pattern.total * step;
                    if (left == 1) {
                        // A dot and a gap (the charts' grids): one pixel a period.
                        for (; t + pattern.total <= major; t += pattern.total, px += period) *px = colour;
                    } else {
                        for (; t + pattern.total <= major; t += pattern.total, px += period)
                            for (int k = 0; k < left; ++k) px[k * step] = colour;
                    }
                    if (t >= major) break;
                }
                const int n = std::min(left, major - t);
                if (run % 2 == 0)
                    for (int k = 0; k < n; ++k) px[k * step] = colour;
                px += n * step;
                t += n;
                if (++run == pattern.count) run = 0;
            }
        } else {
            // Dotted and dashed lines in TRANSPARENT mode: the gaps stay as they are. The steps
            // come one after another, so the place in the pattern moves on with them.
            int run = -1, left = 0;
            Bresenham(a, b, bounds, [&](int x, int y, long long t) {
                // The place in the pattern is looked up once, at the first pixel; after that it is
                // counted down, which works because Bresenham calls in step order.
                if (run < 0) {
                    int at = (int)(((long long)firstStyle + t) % pattern.total);
                    for (run = 0; at >= pattern.runs[run]; ++run) at -= pattern.runs[run];
                    left = pattern.runs[run] - at;
                }
                if (run % 2 == 0) reinterpret_cast<QRgb*>(bits + stride * y)[x] = colour;
                if (--left == 0) {
                    run = (run + 1) % pattern.count;
                    left = pattern.runs[run];
                    while (left == 0) {  // a run of no pixels
                        run = (run + 1) % pattern.count;
                        left = pattern.runs[run];
                    }
                }
            });
        }
        // The box includes the end point, which is not painted.
        NoteDirty(bounds);
        return;
    }
    Bresenham(a, b, bounds, [&](int x, int y, long long t) {
        // t is reduced before the addition so that the sum stays small on very long lines.
        const Paint& p = !pattern.count || StyleOn(pattern, firstStyle + (int)(t % pattern.total)) ? on : off;
        if (p.IsNone()) return;
        for (const QRect& c : m_clipRects) {
            if (!Inside(c, x, y)) continue;
            auto* px = reinterpret_cast<QRgb*>(bits + stride * y) + x;
            *px = p.rop2 == R2_COPYPEN ? (0xFF000000u | p.color) : ApplyRop2(p.rop2, p.color, *px);
            // Clip rectangles do not overlap, so the first one that holds the pixel is the only
            // one.
            return;
        }
    });
    NoteDirty(bounds);
}

void DCImpl::CosmeticLineMask(QImage& mask, QPoint origin, QPoint a, QPoint b) {
    QRect window(origin, mask.size());
    // Marks the line without its end point. The test inside is needed because Bresenham limits
    // only the major axis to the window.
    Bresenham(a, b, window, [&](int x, int y, long long) {
        int mx = x - origin.x(), my = y - origin.y();
        if (mx >= 0 && my >= 0 && mx < mask.width() && my < mask.height()) mask.scanLine(my)[mx] = 0xFF;
    });
}

// Draws the path into a mask with one byte a pixel, just large enough for its visible part. A null
// image means nothing is visible, and *origin is then not set. `pen` is needed when `fill` is
// false; `rule` is read only when it is true.
QImage DCImpl::PathMask(const QPainterPath& path, bool fill, const QPen* pen, QPoint* origin, Qt::FillRule rule) {
    // The bounding box of a path does not include the pen, so it is widened first: a pen of width
    // 5 adds 7 pixels on each side.
    double grow = pen ? std::max(1.0, pen->widthF()) + 2 : 2;
    QRect r = path.boundingRect().adjusted(-grow, -grow, grow, grow).toAlignedRect().intersected(ClipBounds());
    if (r.isEmpty()) return QImage();
    QImage mask(r.size(), QImage::Format_Alpha8);
    mask.fill(0);
    QPainter painter(&mask);
    // Without antialiasing a pixel is either covered or not, which FillMask counts on: a faint
    // edge would be painted at full strength.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The path is in device coordinates, while the mask has its own origin.
    painter.translate(-r.topLeft());
    QPainterPath p = path;
    if (fill) {
        p.setFillRule(rule);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 255));
    } else {
        painter.setPen(*pen);
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawPath(p);
    painter.end();
    *origin = r.topLeft();
    return mask;
}

QPen DCImpl::OutlinePen() const {
    QPen pen(QColor(0, 0, 0, 255));
    int width = PenDeviceWidth();
    if (width <= 1) {
        pen.setWidth(0);  // cosmetic: one pixel whatever the transform
        return pen;
    }
    pen.setWidth(width);
    // s.pen needs no test here: PenDeviceWidth returns 1 when there is no pen, and that case has
    // already returned.
    UINT style = s.pen->lp.lopnStyle;
    pen.setCapStyle((style & PS_ENDCAP_MASK) == PS_ENDCAP_FLAT     ? Qt::FlatCap
                    : (style & PS_ENDCAP_MASK) == PS_ENDCAP_SQUARE ? Qt::SquareCap
                                                                   : Qt::RoundCap);
    pen.setJoinStyle((style & PS_JOIN_MASK) == PS_JOIN_MITER   ? Qt::MiterJoin
                     : (style & PS_JOIN_MASK) == PS_JOIN_BEVEL ? Qt::BevelJoin
                                                               : Qt::RoundJoin);
    return pen;
}

// A styled outline takes two masks: the dashed pen's gets the pen colour and, in OPAQUE mode, what
// remains of the solid pen's gets the background colour. A null solid mask means nothing is
// visible, and the second one is not drawn.
void DCImpl::StrokePath(const QPainterPath& path) {
    if (PenIsNull()) return;
    // Dashes only for thin pens, as CreatePen makes wider ones solid.
    StylePattern pattern = PenIsStyled() ? PatternOf(s.pen.get()) : StylePattern{nullptr, 0, 0};
    QPen pen = OutlinePen();
    QPoint origin;
    QImage solid = PathMask(path, false, &pen, &origin, Qt::OddEvenFill);
    if (solid.isNull()) return;
    if (!pattern.count) {
        FillMask(solid, origin, PenPaint());
        return;
    }
    QPen dashed = pen;
    QList<qreal> dashes;
    // Qt measures dashes in pen widths and counts a cosmetic pen as one pixel wide, so for a
    // one-pixel pen the runs can be passed on unchanged.
    for (int i = 0; i < pattern.count; ++i) dashes << pattern.runs[i];
    dashed.setDashPattern(dashes);
    QPoint origin2;
    QImage on = PathMask(path, false, &dashed, &origin2, Qt::OddEvenFill);
    if (!on.isNull()) FillMask(on, origin2, PenPaint());
    if (s.bkMode == OPAQUE) {
        // The gaps: what the solid pen covers and the dashed one does not.
        if (!on.isNull()) ClearCovered(solid, origin, on, origin2);
        FillMask(solid, origin, BkPaint(s.rop2));
    }
}

// `exclude` is a mask of pixels to leave alone, at its own origin. With an outline's mask there,
// interior and outline do not paint the same pixel twice, which would show under an XOR operation.
void DCImpl::FillPath(const QPainterPath& path, Qt::FillRule rule, const QImage* exclude, QPoint excludeOrigin) {
    Paint brush = BrushPaint();
    if (brush.IsNone()) return;
    QPoint origin;
    QImage mask = PathMask(path, true, nullptr, &origin, rule);
    if (mask.isNull()) return;
    if (exclude && !exclude->isNull()) ClearCovered(mask, origin, *exclude, excludeOrigin);
    FillMask(mask, origin, brush);
}

// --- the table -----------------------------------------------------------------------------------

HDC InsertDC(std::unique_ptr<DCImpl> dc) {
    auto& t = Dcs();
    std::lock_guard<std::mutex> guard(t.lock);
    uintptr_t h = t.next++;
    dc->self = (HDC)h;
    // A bitmap selected before the DC had a handle could not be marked with it, so the mark is
    // made now. Without it another DC could select the same bitmap.
    if (dc->s.bitmap && !dc->s.bitmap->stock) dc->s.bitmap->selectedIn = dc->self;
    t.dcs.emplace(h, std::move(dc));
    return (HDC)h;
}

// Every GDI call looks its DC up, a chart's repaint some ten thousand times: each thread keeps
// the last one it found. Handles are never reused, so only a removal can make it stale, and
// every removal moves the count on.
namespace {
std::atomic<uint64_t> g_nDCRemovals { 0 };
// A cached pointer is good only while `removals` equals the global count. The zero handle of a
// fresh entry is not matched, since LookupDC turns a null handle away first.
struct LastDC {
    uintptr_t h { 0 };
    DCImpl* dc { nullptr };
    uint64_t removals { 0 };
};
__attribute__((tls_model("initial-exec"))) thread_local LastDC t_LastDC;  // the library is never loaded late
}  // namespace

// The pointer is borrowed: it is valid until RemoveDC is called for the handle, and no lock is
// held for the caller. A hit in the cache takes no lock at all.
DCImpl* LookupDC(HDC h) {
    if (!h) return nullptr;
    const uint64_t removals = g_nDCRemovals.load(std::memory_order_acquire);
    if (t_LastDC.h == (uintptr_t)h && t_LastDC.removals == removals) return t_LastDC.dc;
    auto& t = Dcs();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.dcs.find((uintptr_t)h);
    if (it == t.dcs.end()) return nullptr;
    // The count is read while the lock is held, and removals raise it under the same lock, so it
    // belongs to the pointer stored with it. A count read after unlocking could hide a removal and
    // make a dead pointer look fresh.
    t_LastDC = LastDC { (uintptr_t)h, it->second.get(), g_nDCRemovals.load(std::memory_order_relaxed) };
    return it->second.get();
}

// Walks the whole table under the lock and returns borrowed pointers in no particular order.
std::vector<DCImpl*> SurfaceDCsOf(HWND hWnd) {
    std::vector<DCImpl*> out;
    auto& t = Dcs();
    std::lock_guard<std::mutex> guard(t.lock);
    for (auto& [h, dc] : t.dcs) {
        if (dc->kind == DCImpl::Kind::Surface && dc->hWnd == hWnd) out.push_back(dc.get());
    }
    return out;
}

// Takes the DC out of the table under the lock and finishes with it outside, so its destructor
// does not run with the lock held. An unknown handle, or one already removed, does nothing.
void RemoveDC(HDC h) {
    std::unique_ptr<DCImpl> dc;
    {
        auto& t = Dcs();
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.dcs.find((uintptr_t)h);
        if (it == t.dcs.end()) return;
        dc = std::move(it->second);
        t.dcs.erase(it);
        // Raised before the DC is destroyed at the end of the function, so later lookups in each
        // thread drop their cached pointer.
        g_nDCRemovals.fetch_add(1, std::memory_order_release);
    }
    dc->ReleaseBitmap();
    // Wrapper objects may outlive the DC; clearing their handle keeps them from using a dead one.
    if (dc->temporary) dc->temporary->m_hDC = nullptr;
    if (dc->permanent) dc->permanent->m_hDC = nullptr;
}

QString DCText(LPCTSTR text, int count) {
    if (!text) return QString();
    // A negative count means the text ends at its zero byte. Otherwise `count` is in bytes, not
    // characters (a Chinese character in GBK takes two), and is used as given, so the buffer must
    // be at least that long.
    size_t n = count < 0 ? std::strlen(text) : (size_t)count;
    return GbkToQString(std::string_view(text, n));
}

}  // namespace platform::detail
