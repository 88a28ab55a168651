#pragma once
// Inside the platform only: what GDI handles stand for, and the conversions that controls and
// device contexts share (a Win32 font as a QFont, a COLORREF as a QColor).
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QRegion>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace platform::detail {

// The font that a control or a DC shows for a handle; the default GUI font for a null or
// deleted handle.
LIRANO_EXPORT QFont ToQFont(HFONT hFont);
LIRANO_EXPORT QColor ToQColor(COLORREF color);
LIRANO_EXPORT COLORREF ToColorRef(const QColor& color);
inline QColor SysQColor(int index) { return ToQColor(GetSysColor(index)); }
inline QRgb ToQRgb(COLORREF c) {
    return 0xFF000000u | ((QRgb)GetRValue(c) << 16) | ((QRgb)GetGValue(c) << 8) | GetBValue(c);
}
inline COLORREF QRgbToColorRef(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }

// GBK bytes to the screen's text and back.
LIRANO_EXPORT QString GbkToQString(std::string_view gbk);

enum class GdiKind : uint8_t { Pen = 1, Brush, Font, Bitmap, Region };

struct GdiData {
    virtual ~GdiData() = default;
};

struct PenData : GdiData {
    LOGPEN lp {};
    std::vector<int> userStyle;  // PS_USERSTYLE: pixels on, off, on, ... (an even count)
};

struct BitmapData : GdiData {
    QImage image;        // Format_RGB32; a 1 bpp bitmap holds only black and white
    int bitsPixel { 32 };
    HDC selectedIn { nullptr };  // a bitmap lives in one memory DC at a time
    bool stock { false };
};

struct BrushData : GdiData {
    LOGBRUSH lb {};
    std::shared_ptr<const QImage> pattern;  // BS_PATTERN
};

// What the text calls read of a realised font, in device pixels.
struct FontCellMetrics {
    int ascent { 0 };
    int height { 0 };  // of a text cell: ascent and descent
    int leading { 0 };
    int averageCharWidth { 0 };
    int maxWidth { 0 };
    int underlinePos { 0 };
    int lineWidth { 0 };
    int pixelSize { 0 };
    bool fixedPitch { false };
};

// A font's description and its realisation for the screen (cached per scale). The description
// never changes once the handle exists.
struct FontData : GdiData {
    LOGFONT lf {};
    // Never reused, unlike the object's address: what caches of text key on.
    const uint64_t serial;

    FontData();
    // The font at `scale` device pixels per logical unit (1 in MM_TEXT).
    QFont Realize(double scale = 1.0) const;
    // Its metrics, measured once per scale (asking Qt looks the font engine up every time).
    FontCellMetrics CellMetrics(double scale = 1.0) const;

private:
    mutable std::mutex m_lock;
    mutable std::optional<QFont> m_font1;
    mutable double m_lastScale { 0 };
    mutable std::optional<QFont> m_lastFont;
    mutable std::optional<FontCellMetrics> m_cell1;
    mutable std::atomic<bool> m_bCell1Known { false };  // set once m_cell1 holds for good
    mutable double m_lastCellScale { 0 };
    mutable std::optional<FontCellMetrics> m_lastCell;
};

struct RegionData : GdiData {
    QRegion region;
};

// What GDI calls a region: NULLREGION, SIMPLEREGION or COMPLEXREGION.
inline int RegionType(const QRegion& r) {
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// a combined with b by RGN_AND, RGN_OR, RGN_XOR or RGN_DIFF; nothing for another mode.
inline std::optional<QRegion> CombineRegions(const QRegion& a, const QRegion& b, int mode) {
    switch (mode) {
    case RGN_AND: return a.intersected(b);
    case RGN_OR: return a.united(b);
    case RGN_XOR: return a.xored(b);
    case RGN_DIFF: return a.subtracted(b);
    default: return std::nullopt;
    }
}

// The table of GDI objects. Lookups of a deleted handle, or of a handle of another kind, fail.
HGDIOBJ InsertGdi(GdiKind kind, std::shared_ptr<GdiData> data);
std::shared_ptr<GdiData> LookupGdi(HGDIOBJ h, GdiKind kind);
std::optional<GdiKind> GdiKindOf(HGDIOBJ h);
// A handle's data and its kind in one look (a selection needs both).
std::shared_ptr<GdiData> LookupGdiAnyKind(HGDIOBJ h, GdiKind* pKind);

template <class T>
std::shared_ptr<T> LookupAs(HGDIOBJ h, GdiKind kind) {
    return std::static_pointer_cast<T>(LookupGdi(h, kind));
}
inline std::shared_ptr<PenData> LookupPen(HGDIOBJ h) { return LookupAs<PenData>(h, GdiKind::Pen); }
inline std::shared_ptr<BrushData> LookupBrush(HGDIOBJ h) { return LookupAs<BrushData>(h, GdiKind::Brush); }
inline std::shared_ptr<FontData> LookupFont(HGDIOBJ h) { return LookupAs<FontData>(h, GdiKind::Font); }
inline std::shared_ptr<BitmapData> LookupBitmap(HGDIOBJ h) { return LookupAs<BitmapData>(h, GdiKind::Bitmap); }
inline std::shared_ptr<RegionData> LookupRegion(HGDIOBJ h) { return LookupAs<RegionData>(h, GdiKind::Region); }

// The 1x1 monochrome bitmap every new memory DC starts with.
HBITMAP StockBitmap();

// Screen size that DCs report (HORZRES/VERTRES); 96 dots per inch everywhere.
constexpr int kDpi = 96;
QSize ScreenSize();

}  // namespace platform::detail
