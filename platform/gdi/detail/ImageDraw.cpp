// Pictures drawn as rows of palette characters, and blending them into device contexts.
#include "platform/gdi/detail/ImageDraw.h"

#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/detail/DCImpl.h"

namespace platform::detail {
namespace {

// The found flag is what tells black from no colour: ImageFromRows forces alpha to opaque, so the
// 0 returned for an unknown character would otherwise come out as solid black.
QRgb DefaultPaletteColor(char c, bool* found) {
    *found = true;
    switch (c) {
    case 'k': return qRgb(0, 0, 0);
    case 'w': return qRgb(255, 255, 255);
    case 's': return qRgb(192, 192, 192);
    case 'd': return qRgb(128, 128, 128);
    case 'r': return qRgb(255, 0, 0);
    case 'R': return qRgb(128, 0, 0);
    case 'g': return qRgb(0, 255, 0);
    case 'G': return qRgb(0, 128, 0);
    case 'b': return qRgb(0, 0, 255);
    case 'B': return qRgb(0, 0, 128);
    case 'y': return qRgb(255, 255, 0);
    case 'Y': return qRgb(128, 128, 0);
    case 'c': return qRgb(0, 255, 255);
    case 'C': return qRgb(0, 128, 128);
    case 'm': return qRgb(255, 0, 255);
    case 'M': return qRgb(128, 0, 128);
    case 'o': return qRgb(255, 128, 0);
    default: *found = false; return 0;
    }
}

}  // namespace

// Pixels start fully transparent and only characters with a colour overwrite them, so a short row
// or a null row, which ends the picture, leaves the rest transparent. A zero or negative size
// gives a null image, which DrawImage refuses.
QImage ImageFromRows(const char* const* rows, int width, int height, const ImagePaletteEntry* palette,
                     size_t paletteCount) {
    QImage img(std::max(width, 0), std::max(height, 0), QImage::Format_ARGB32);
    img.fill(0);
    if (!rows) return img;
    for (int y = 0; y < height; ++y) {
        const char* row = rows[y];
        if (!row) break;
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < width && row[x]; ++x) {
            char c = row[x];
            bool found = false;
            QRgb color = 0;
            // A given palette replaces the built-in letters entirely: 'k' stays transparent unless
            // the palette lists it. The first entry with a matching key wins.
            if (palette) {
                for (size_t i = 0; i < paletteCount; ++i) {
                    if (palette[i].key == c) {
                        COLORREF cr = palette[i].color;
                        color = qRgb(GetRValue(cr), GetGValue(cr), GetBValue(cr));
                        found = true;
                        break;
                    }
                }
            } else {
                color = DefaultPaletteColor(c, &found);
            }
            if (found) line[x] = color | 0xFF000000u;
        }
    }
    return img;
}

bool DrawImage(CDC* pDC, int x, int y, const QImage& source, int cx, int cy, bool disabled) {
    DCImpl* d = pDC ? LookupDC(pDC->m_hDC) : nullptr;
    if (!d || source.isNull()) return false;
    QImage* target = d->Target();
    if (!target) return true;  // a DC outside a paint draws nothing
    // The blend below reads pixels as QRgb with colours not premultiplied by alpha, which this
    // format guarantees.
    QImage img = source.convertToFormat(QImage::Format_ARGB32);
    // Both sizes must be positive to scale: 16 x 0 keeps the picture's own size. Scaling ignores
    // the aspect ratio.
    if (cx > 0 && cy > 0 && img.size() != QSize(cx, cy)) img = img.scaled(cx, cy);
    QPoint at = d->ToDevice(x, y);
    auto blend = [&](int dx, int dy, QRgb fixedColor, bool useFixed) {
        QRect area(at + QPoint(dx, dy), img.size());
        // Nothing below checks bounds: the row and column indexes rely on these rectangles lying
        // inside both area and the target.
        for (const QRect& r : d->ClipRectsIn(area)) {
            for (int py = r.top(); py <= r.bottom(); ++py) {
                auto* dst = reinterpret_cast<QRgb*>(target->scanLine(py));
                auto* src = reinterpret_cast<const QRgb*>(img.constScanLine(py - area.top()));
                for (int px = r.left(); px <= r.right(); ++px) {
                    QRgb s = src[px - area.left()];
                    int a = qAlpha(s);
                    if (a == 0) continue;
                    // Here alpha only decides whether a pixel counts, so faint ones mark at full
                    // strength. A grey of 128 leaves a mark, 192 does not.
                    if (useFixed) {
                        // Embossed: only the darker parts of the picture leave a mark.
                        if (qGray(s) >= 192) continue;
                        dst[px] = fixedColor | 0xFF000000u;
                        continue;
                    }
                    QRgb o = dst[px];
                    if (a == 255) {
                        dst[px] = s | 0xFF000000u;
                    } else {
                        // The weights add up to 255, so the result stays within 0 to 255: red 200
                        // at alpha 128 over 100 gives (25600 + 12700) / 255 = 150.
                        int r0 = (qRed(s) * a + qRed(o) * (255 - a)) / 255;
                        int g0 = (qGreen(s) * a + qGreen(o) * (255 - a)) / 255;
                        int b0 = (qBlue(s) * a + qBlue(o) * (255 - a)) / 255;
                        dst[px] = qRgb(r0, g0, b0);
                    }
                }
            }
        }
        d->NoteDirty(area);
    };
    if (disabled) {
        COLORREF lit = GetSysColor(COLOR_3DHILIGHT), shadow = GetSysColor(COLOR_3DSHADOW);
        // The highlight goes first, one pixel down and right; the shadow then covers the overlap,
        // leaving a lit edge. The reverse order would hide the shadow instead.
        blend(1, 1, qRgb(GetRValue(lit), GetGValue(lit), GetBValue(lit)), true);
        blend(0, 0, qRgb(GetRValue(shadow), GetGValue(shadow), GetBValue(shadow)), true);
    } else {
        blend(0, 0, 0, false);
    }
    return true;
}

}  // namespace platform::detail
