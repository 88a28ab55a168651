// The text side of CDC: TextOut, ExtTextOut, DrawText and measuring, in GBK.
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gdi/DC.h"
#include "platform/core/Gbk.h"
#include "platform/gdi/detail/DCImpl.h"

using namespace platform::detail;

namespace {

DCImpl* TextDc(const CDC* dc) { return LookupDC(dc->m_hDC); }

// The selected font as the device shows it: scaled by the mapping.
struct DeviceFont {
    const FontData* data;
    double scale;
    FontCellMetrics m;
    int ascent;
    int height;  // of a text cell

    explicit DeviceFont(const DCImpl* d)
        : data(d->s.font.get()),
          scale(d->s.mapMode == MM_TEXT ? 1.0 : std::fabs(d->ScaleY())),
          m(data->CellMetrics(scale)),
          ascent(m.ascent),
          height(m.height) {}
    QFont Font() const { return data->Realize(scale); }
};

// Pixels a text sets, a row's run [x0, x1) at dy, from its cell's top left.
struct InkSpan {
    int dy;
    int x0;
    int x1;
};

// A text as one font shows it: its width, and once drawn, the pixels its glyphs set. Shaping
// and rasterising a text cost as much as drawing it, and pages draw the same labels and cells
// at every paint: a thread keeps a few thousand, keyed by the font's serial, the scale and the
// text's bytes (GBK as the program gave them, or UTF-16).
struct TextEntry {
    QString text;
    int advance { 0 };
    enum class Ink : uint8_t { Unknown, Spans, Painter };
    Ink ink { Ink::Unknown };
    bool reachesEdge { false };  // ink at the edge of what was rasterised: it may go on beyond
    bool drawnOnce { false };    // a text is rasterised when it comes again, not on its first draw
    std::vector<InkSpan> spans;
    QRect inkBox;  // what the spans cover, from the cell's top left
};

struct TextKey {
    uint64_t serial;
    double scale;
    bool utf16;
    std::string bytes;
    bool operator==(const TextKey& o) const {
        return serial == o.serial && scale == o.scale && utf16 == o.utf16 && bytes == o.bytes;
    }
};
struct TextKeyHash {
    size_t operator()(const TextKey& k) const {
        return std::hash<std::string_view>()(k.bytes) ^ (size_t)(k.serial * 0x9E3779B97F4A7C15ull) ^ (k.utf16 ? 1u : 0u);
    }
};

// Two generations: a full one becomes the old one, whose texts move back when used, so what a
// page draws at every paint stays while the rest ages out.
class CTextCache {
public:
    static constexpr size_t kGeneration = 4096;

    // The entry of a text, made (measured) when missing. Valid until the next call.
    TextEntry& Find(const DeviceFont& f, std::string_view bytes, bool utf16, const QString* text) {
        // A cell's text is measured, then drawn: the last text found answers again at once.
        if (m_pLast && m_Probe.serial == f.data->serial && m_Probe.scale == f.scale && m_Probe.utf16 == utf16 &&
            std::string_view(m_Probe.bytes) == bytes)
            return *m_pLast;
        m_Probe.serial = f.data->serial;
        m_Probe.scale = f.scale;
        m_Probe.utf16 = utf16;
        m_Probe.bytes.assign(bytes.data(), bytes.size());
        auto it = m_Current.find(m_Probe);
        if (it != m_Current.end()) return *(m_pLast = &it->second);
        TextEntry entry;
        auto old = m_Old.find(m_Probe);
        if (old != m_Old.end()) {
            entry = std::move(old->second);
            m_Old.erase(old);
        } else {
            entry.text = text ? *text : GbkToQString(bytes);
            entry.advance = QFontMetrics(f.Font()).horizontalAdvance(entry.text);
        }
        if (m_Current.size() >= kGeneration) {
            m_Old = std::move(m_Current);
            m_Current = {};
        }
        return *(m_pLast = &m_Current.emplace(m_Probe, std::move(entry)).first->second);
    }

private:
    std::unordered_map<TextKey, TextEntry, TextKeyHash> m_Current, m_Old;
    TextKey m_Probe;                 // the key of the last text found
    TextEntry* m_pLast { nullptr };  // its entry, a node of a table that stays until the next call

};

CTextCache& TextCache() {
    [[gnu::tls_model("initial-exec")]] thread_local CTextCache cache;  // the library is never loaded late
    return cache;
}

TextEntry& GbkText(const DeviceFont& f, std::string_view gbk) { return TextCache().Find(f, gbk, false, nullptr); }

TextEntry& ScreenText(const DeviceFont& f, const QString& text) {
    const std::string_view utf16((const char*)text.utf16(), (size_t)text.size() * 2);
    return TextCache().Find(f, utf16, true, &text);
}

// The width of a text in a font.
int Advance(const DeviceFont& f, const QString& text) { return text.isEmpty() ? 0 : ScreenText(f, text).advance; }

size_t ByteCount(LPCTSTR text, int count) { return count < 0 ? std::strlen(text) : (size_t)count; }

// An underlined stretch of a run (DrawText's prefix character), device pixels from the run's left.
struct Underline {
    int x;
    int width;
};

// Formats whose pixels take a solid colour as 0xAARRGGBB.
bool TakesSpans(const QImage& image) {
    const QImage::Format f = image.format();
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

// The glyphs of a text drawn once, white on black, over its cell and a text height around it
// (what a single clip rectangle lets a run draw), and read back as runs of set pixels. Text is
// not antialiased, so every pixel is the pen's colour or untouched; a font that still blends
// keeps being drawn by the painter.
void Rasterise(const DeviceFont& f, TextEntry& e) {
    e.ink = TextEntry::Ink::Painter;
    const int h = f.height;
    const long long width = (long long)e.advance + 2LL * h, height = 3LL * h;
    if (h <= 0 || width <= 0 || width * height > (1 << 22)) return;
    QImage mask((int)width, (int)height, QImage::Format_RGB32);
    mask.fill(0xFF000000u);
    {
        QPainter painter(&mask);
        painter.setFont(f.Font());
        painter.setPen(QColor(255, 255, 255));
        painter.drawText(QPoint(h, h + f.ascent), e.text);
    }
    std::vector<InkSpan> spans;
    bool edge = false;
    for (int y = 0; y < mask.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < mask.width();) {
            const QRgb p = row[x];
            if (p == 0xFF000000u) {
                ++x;
                continue;
            }
            if (p != 0xFFFFFFFFu) return;  // blended: the painter draws it
            int end = x + 1;
            while (end < mask.width() && row[end] == 0xFFFFFFFFu) ++end;
            if (x == 0 || end == mask.width() || y == 0 || y == mask.height() - 1) edge = true;
            spans.push_back(InkSpan { y - h, x - h, end - h });
            x = end;
        }
    }
    QRect ink;
    for (const InkSpan& s : spans) ink |= QRect(QPoint(s.x0, s.dy), QPoint(s.x1 - 1, s.dy));
    e.spans = std::move(spans);
    e.inkBox = ink;
    e.reachesEdge = edge;
    e.ink = TextEntry::Ink::Spans;
}

// The entry's pixels in the text colour, inside the rectangles [first, last) and, as a single
// clip rectangle limits a run, inside `limit`.
void PaintSpans(QImage* target, const TextEntry& e, QPoint at, const QRect* first, const QRect* last, const QRect* limit,
                QRgb colour) {
    const int width = target->width(), height = target->height();
    uchar* bits = target->bits();
    const qsizetype stride = target->bytesPerLine();
    for (const QRect* it = first; it != last; ++it) {
        const QRect& r = *it;
        QRect box = limit ? r.intersected(*limit) : r;
        box = box.intersected(QRect(0, 0, width, height));
        if (box.isEmpty()) continue;
        // A text wholly inside, as a cell's nearly always is, needs no clipping span by span.
        if (box.contains(e.inkBox.translated(at))) {
            for (const InkSpan& s : e.spans)
                std::fill_n(reinterpret_cast<QRgb*>(bits + stride * (at.y() + s.dy)) + at.x() + s.x0, s.x1 - s.x0, colour);
            continue;
        }
        for (const InkSpan& s : e.spans) {
            const int y = at.y() + s.dy;
            if (y < box.top() || y > box.bottom()) continue;
            const int x0 = std::max(at.x() + s.x0, box.left()), x1 = std::min(at.x() + s.x1, box.right() + 1);
            if (x0 >= x1) continue;
            std::fill_n(reinterpret_cast<QRgb*>(bits + stride * y) + x0, x1 - x0, colour);
        }
    }
}

// One run of text with its cell's top left at `at` (device): the cell is filled with the
// background colour first when `opaque`; the glyphs take the text colour.
void DrawRun(DCImpl* d, const DeviceFont& f, TextEntry* e, QPoint at, int width, const QRect* clip, bool opaque,
             const std::vector<Underline>* underlines = nullptr) {
    QRect cell(at, QSize(width, f.height));
    if (opaque) d->FillRect(clip ? cell.intersected(*clip) : cell, d->BkPaint(R2_COPYPEN));
    if (!e || e->text.isEmpty() || !d->Target()) return;
    QImage* target = d->Target();
    // A DC clipped to one rectangle (a paint's, nearly always) meets the run's clip as two
    // rectangles, with no region made for a cell.
    const std::vector<QRect>& clipRects = d->ClipRects();
    QRegion region;
    QRect bounds;
    if (clipRects.size() == 1) {
        bounds = clip ? clipRects.front().intersected(*clip) : clipRects.front();
        if (bounds.isEmpty()) return;
    } else {
        region = d->Clip();
        if (clip) region &= *clip;
        if (region.isEmpty()) return;
        if (region.rectCount() == 1) bounds = region.boundingRect();
    }
    const bool single = !bounds.isEmpty() && target->depth() == 32;
    const QRect near = cell.adjusted(-f.height, -f.height, f.height, f.height);
    if (single && bounds.intersected(near).isEmpty()) return;
    // Many texts are drawn once (a window's first paint): they take no longer than they did.
    if (e->ink == TextEntry::Ink::Unknown && std::exchange(e->drawnOnce, true)) Rasterise(f, *e);
    const bool plain = (!underlines || underlines->empty()) && width == e->advance;
    if (plain && e->ink == TextEntry::Ink::Spans && TakesSpans(*target) && (single || !e->reachesEdge)) {
        const QRect limit = single ? bounds.intersected(near) : near;
        const QRect* first = bounds.isEmpty() ? region.begin() : &bounds;
        const QRect* last = bounds.isEmpty() ? region.end() : &bounds + 1;
        PaintSpans(target, *e, at, first, last, &limit, ToQRgb(d->s.textColor));
        d->NoteDirty(cell.adjusted(-f.height / 2, 0, f.height / 2, 0));
        return;
    }
    // QPainter's clipping costs more than the text: a single clip rectangle becomes the bounds of
    // an image over just those pixels of the target instead.
    QImage view;
    QPainter painter;
    if (single) {
        QRect only = bounds.intersected(near);
        view = QImage(target->bits() + only.top() * target->bytesPerLine() + only.left() * 4, only.width(),
                      only.height(), target->bytesPerLine(), target->format());
        painter.begin(&view);
        painter.translate(-only.topLeft());
    } else {
        painter.begin(target);
        painter.setClipRegion(bounds.isEmpty() ? region : QRegion(bounds));
    }
    painter.setFont(f.Font());
    painter.setPen(ToQColor(d->s.textColor));
    int baseline = at.y() + f.ascent;
    painter.drawText(QPoint(at.x(), baseline), e->text);
    if (underlines) {
        int y = baseline + std::max(1, f.m.underlinePos);
        int thick = std::max(1, f.m.lineWidth);
        for (const Underline& u : *underlines)
            painter.fillRect(QRect(at.x() + u.x, y, u.width, thick), ToQColor(d->s.textColor));
    }
    painter.end();
    // Italic and overhanging glyphs may pass the cell a little.
    d->NoteDirty(cell.adjusted(-f.height / 2, 0, f.height / 2, 0));
}

// --- DrawText layout ---------------------------------------------------------------------------------

struct Unit {
    QString text;  // one character (one or two UTF-16 units)
    int advance { 0 };
    bool underline { false };
    bool space { false };
    bool tab { false };
    bool wide { false };  // CJK: a line may break before and after it
};

struct Line {
    std::vector<Unit> units;
    int width { 0 };
};

class TextLayout {
public:
    TextLayout(const DeviceFont& f, UINT format, int tabChars) : m_font(f), m_format(format) {
        m_tabWidth = std::max(1, (tabChars > 0 ? tabChars : 8) * f.m.averageCharWidth);
    }

    std::vector<Unit> Units(const QString& paragraph) const {
        std::vector<Unit> units;
        bool prefix = !(m_format & DT_NOPREFIX);
        bool nextUnderlined = false;
        for (qsizetype i = 0; i < paragraph.size();) {
            qsizetype n = (paragraph[i].isHighSurrogate() && i + 1 < paragraph.size()) ? 2 : 1;
            QString ch = paragraph.mid(i, n);
            i += n;
            if (prefix && ch == QLatin1String("&")) {
                if (i < paragraph.size() && paragraph[i] == QLatin1Char('&')) {
                    ++i;  // "&&" shows one ampersand
                } else {
                    nextUnderlined = !(m_format & DT_HIDEPREFIX);
                    continue;
                }
            }
            Unit u;
            u.tab = ch == QLatin1String("\t");
            if (u.tab && !(m_format & DT_EXPANDTABS)) {
                u.tab = false;
                ch = QStringLiteral(" ");
            }
            u.text = ch;
            u.space = u.tab || ch == QLatin1String(" ");
            u.wide = ch.size() == 2 || ch[0].unicode() >= 0x2E80;
            u.underline = std::exchange(nextUnderlined, false);
            u.advance = u.tab ? 0 : Advance(m_font, ch);
            units.push_back(std::move(u));
        }
        return units;
    }

    // Width of a run of units starting at x = 0, tabs to their stops.
    int Measure(const std::vector<Unit>& units) const {
        int x = 0;
        QString segment;
        for (const Unit& u : units) {
            if (u.tab) {
                x += Advance(m_font, segment);
                segment.clear();
                x = (x / m_tabWidth + 1) * m_tabWidth;
            } else {
                segment += u.text;
            }
        }
        return x + Advance(m_font, segment);
    }

    // Greedy word wrap: lines break after spaces and around CJK characters; a word wider than
    // the line stands alone (cut only with DT_EDITCONTROL).
    std::vector<Line> Wrap(const std::vector<Unit>& units, int limit) const {
        std::vector<Line> lines;
        Line cur;
        bool hasContent = false;
        auto finishLine = [&] {
            while (!cur.units.empty() && cur.units.back().space) cur.units.pop_back();
            lines.push_back(std::move(cur));
            cur = Line();
            hasContent = false;
        };
        size_t i = 0;
        while (i < units.size()) {
            size_t j = i + 1;
            if (units[i].space) {
                while (j < units.size() && units[j].space) ++j;
                cur.units.insert(cur.units.end(), units.begin() + (long)i, units.begin() + (long)j);
                i = j;
                continue;
            }
            if (!units[i].wide)
                while (j < units.size() && !units[j].space && !units[j].wide) ++j;
            std::vector<Unit> atom(units.begin() + (long)i, units.begin() + (long)j);
            i = j;
            int x = Measure(cur.units);
            int w = 0;
            for (const Unit& u : atom) w += u.advance;
            if (hasContent && x + w > limit) {
                finishLine();
                x = 0;
            }
            if (!hasContent && x + w > limit && (m_format & DT_EDITCONTROL) && atom.size() > 1) {
                for (const Unit& u : atom) {
                    if (hasContent && Measure(cur.units) + u.advance > limit) finishLine();
                    cur.units.push_back(u);
                    hasContent = true;
                }
                continue;
            }
            cur.units.insert(cur.units.end(), atom.begin(), atom.end());
            hasContent = true;
        }
        finishLine();
        return lines;
    }

    void Ellipsize(Line& line, int limit) const {
        if (line.width <= limit) return;
        Unit dots;
        dots.text = QStringLiteral("...");
        dots.advance = Advance(m_font, dots.text);
        while (!line.units.empty()) {
            line.units.pop_back();
            if (Measure(line.units) + dots.advance <= limit) break;
        }
        line.units.push_back(dots);
        line.width = Measure(line.units);
    }

    // Draws a line with its cell's top left at `at`.
    void Draw(DCImpl* d, const Line& line, QPoint at, const QRect* clip, bool opaque) const {
        if (opaque) DrawRun(d, m_font, nullptr, at, line.width, clip, true);
        int x = 0;
        QString segment;
        std::vector<Underline> underlines;
        auto flush = [&] {
            int w = Advance(m_font, segment);
            if (!segment.isEmpty()) DrawRun(d, m_font, &ScreenText(m_font, segment), at + QPoint(x, 0), w, clip, false, &underlines);
            x += w;
            segment.clear();
            underlines.clear();
        };
        for (const Unit& u : line.units) {
            if (u.tab) {
                flush();
                x = (x / m_tabWidth + 1) * m_tabWidth;
                continue;
            }
            if (u.underline) underlines.push_back(Underline{Advance(m_font, segment), u.advance});
            segment += u.text;
        }
        flush();
    }

private:
    const DeviceFont& m_font;
    UINT m_format;
    int m_tabWidth;
};

// A text that is one plain line as DrawText would lay it out: no line break, no tab, and no
// prefix character unless prefixes are off. These are ASCII bytes, which no GBK trail byte is.
bool PlainLine(std::string_view bytes, UINT format) {
    for (char c : bytes)
        if (c == '\r' || c == '\n' || c == '\t' || (c == '&' && !(format & DT_NOPREFIX))) return false;
    return true;
}

// Where DrawText puts a line: vertical placement applies to single lines only.
int LineTop(const QRect& box, UINT format, int lineHeight) {
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) return box.top() + (box.height() - lineHeight) / 2;
    if ((format & DT_SINGLELINE) && (format & DT_BOTTOM)) return box.top() + box.height() - lineHeight;
    return box.top();
}

// DT_CALCRECT: the rectangle grows from its top left to the text's size (device pixels); the
// logical height is the answer.
int MeasuredRect(DCImpl* d, LPRECT rect, int width, int height) {
    const int w = d->LogicalWidthOf(width), h = d->LogicalHeightOf(height);
    rect->right = rect->left + (d->ScaleX() < 0 ? -w : w);
    rect->bottom = rect->top + (d->ScaleY() < 0 ? -h : h);
    return h;
}

int LineLeft(const QRect& box, UINT format, int width) {
    if (format & DT_CENTER) return box.left() + (box.width() - width) / 2;
    if (format & DT_RIGHT) return box.left() + box.width() - width;
    return box.left();
}

std::vector<QString> Paragraphs(const QString& text, bool singleLine) {
    if (singleLine) {
        QString one = text;
        one.remove(QLatin1Char('\r'));
        one.remove(QLatin1Char('\n'));
        return {one};
    }
    std::vector<QString> out;
    QString cur;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

}  // namespace

// --- CDC text calls ----------------------------------------------------------------------------------

BOOL CDC::TextOut(int x, int y, LPCTSTR lpszString, int nCount) {
    if (!lpszString) return FALSE;
    return ExtTextOut(x, y, 0, nullptr, lpszString, (UINT)ByteCount(lpszString, nCount), nullptr);
}

BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount,
                     LPINT lpDxWidths) {
    DCImpl* d = TextDc(this);
    if (!d) return FALSE;
    QRect box = lpRect ? d->ToDevice(*lpRect) : QRect();
    if ((nOptions & ETO_OPAQUE) && lpRect) d->FillRect(box, d->BkPaint(R2_COPYPEN));
    if (!lpszString || nCount == 0) return TRUE;
    DeviceFont f(d);
    std::string_view bytes(lpszString, nCount);

    // Characters at the caller's advances (lpDx holds one width per byte).
    std::vector<std::pair<QString, int>> pieces;
    int width = 0;
    if (lpDxWidths) {
        int logicalX = 0;
        for (size_t i = 0; i < bytes.size();) {
            size_t n = platform::GbkCharLength(bytes, i);
            pieces.emplace_back(GbkToQString(bytes.substr(i, n)), d->DeviceWidthOf(logicalX));
            for (size_t k = i; k < i + n; ++k) logicalX += lpDxWidths[k];
            i += n;
        }
        width = d->DeviceWidthOf(logicalX);
    } else {
        width = GbkText(f, bytes).advance;
    }

    UINT align = d->s.textAlign;
    POINT ref = (align & TA_UPDATECP) ? d->s.current : POINT{x, y};
    QPoint p = d->ToDevice(ref);
    UINT horizontal = align & TA_CENTER, vertical = align & TA_BASELINE;
    int left = p.x(), top = p.y();
    if (horizontal == TA_CENTER)
        left -= width / 2;
    else if (horizontal == TA_RIGHT)
        left -= width;
    if (vertical == TA_BASELINE)
        top -= f.ascent;
    else if (vertical == TA_BOTTOM)
        top -= f.height;

    const QRect* clip = ((nOptions & ETO_CLIPPED) && lpRect) ? &box : nullptr;
    bool opaque = d->s.bkMode == OPAQUE;
    if (pieces.empty()) {
        DrawRun(d, f, &GbkText(f, bytes), QPoint(left, top), width, clip, opaque);
    } else {
        if (opaque) DrawRun(d, f, nullptr, QPoint(left, top), width, clip, true);
        for (const auto& [piece, offset] : pieces) {
            TextEntry& e = ScreenText(f, piece);
            DrawRun(d, f, &e, QPoint(left + offset, top), e.advance, clip, false);
        }
    }
    if (align & TA_UPDATECP) {
        int advance = d->LogicalWidthOf(width);
        if (horizontal == TA_LEFT)
            d->s.current.x += advance;
        else if (horizontal == TA_RIGHT)
            d->s.current.x -= advance;
    }
    return TRUE;
}

int CDC::DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
    DCImpl* d = TextDc(this);
    if (!d || !lpszString || !lpRect) return 0;
    // With DT_TABSTOP the second byte is the tab size, not flags.
    int tabChars = 8;
    if (nFormat & DT_TABSTOP) {
        tabChars = (int)((nFormat >> 8) & 0xFF);
        nFormat &= ~0xFF00u;
    }
    DeviceFont f(d);
    TextLayout layout(f, nFormat, tabChars);
    QRect box = d->ToDevice(*lpRect);
    bool single = nFormat & DT_SINGLELINE;
    int lineHeight = f.height + ((nFormat & DT_EXTERNALLEADING) ? std::max(0, f.m.leading) : 0);

    bool wrap = (nFormat & DT_WORDBREAK) && !single;
    bool ellipsis = nFormat & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS);
    const std::string_view bytes(lpszString, ByteCount(lpszString, nCount));
    const QRect* clip = (nFormat & DT_NOCLIP) ? nullptr : &box;
    bool opaque = d->s.bkMode == OPAQUE;
    // Most calls draw one plain line (table cells): the text whole, by its bytes.
    if (!wrap && PlainLine(bytes, nFormat)) {
        TextEntry* e = &GbkText(f, bytes);
        const int width = e->advance;
        if (!ellipsis || width <= box.width()) {
            if (nFormat & DT_CALCRECT) return MeasuredRect(d, lpRect, width, lineHeight);
            const int top = LineTop(box, nFormat, lineHeight);
            const QPoint at(LineLeft(box, nFormat, width), top);
            if (opaque) DrawRun(d, f, nullptr, at, width, clip, true);
            DrawRun(d, f, e, at, width, clip, false);
            if (single && (nFormat & (DT_VCENTER | DT_BOTTOM))) return d->LogicalHeightOf(top + lineHeight - box.top());
            return d->LogicalHeightOf(lineHeight);
        }
    }
    std::vector<Line> lines;
    int widest = 0;
    for (const QString& paragraph : Paragraphs(DCText(lpszString, nCount), single)) {
        // Most calls draw one plain line (table cells): measure it whole.
        if (!wrap && !paragraph.contains(QLatin1Char('\t')) &&
            ((nFormat & DT_NOPREFIX) || !paragraph.contains(QLatin1Char('&')))) {
            Unit whole;
            whole.text = paragraph;
            whole.advance = Advance(f, paragraph);
            if (!ellipsis || whole.advance <= box.width()) {
                int width = whole.advance;
                widest = std::max(widest, width);
                lines.push_back(Line{{std::move(whole)}, width});
                continue;
            }
        }
        std::vector<Unit> units = layout.Units(paragraph);
        std::vector<Line> broken;
        if (wrap)
            broken = layout.Wrap(units, box.width());
        else
            broken.push_back(Line{std::move(units), 0});
        for (Line& line : broken) {
            line.width = layout.Measure(line.units);
            if (ellipsis) layout.Ellipsize(line, box.width());
            widest = std::max(widest, line.width);
            lines.push_back(std::move(line));
        }
    }
    int total = lineHeight * (int)lines.size();

    if (nFormat & DT_CALCRECT) return MeasuredRect(d, lpRect, widest, total);

    const int top = LineTop(box, nFormat, lineHeight);
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        layout.Draw(d, line, QPoint(LineLeft(box, nFormat, line.width), top + (int)i * lineHeight), clip, opaque);
    }
    if (single && (nFormat & (DT_VCENTER | DT_BOTTOM))) return d->LogicalHeightOf(top + lineHeight - box.top());
    return d->LogicalHeightOf(total);
}

CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const {
    DCImpl* d = TextDc(this);
    if (!d) return CSize();
    DeviceFont f(d);
    int width = lpszString ? GbkText(f, std::string_view(lpszString, ByteCount(lpszString, nCount))).advance : 0;
    return CSize(d->LogicalWidthOf(width), d->LogicalHeightOf(f.height));
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC lpMetrics) const {
    DCImpl* d = TextDc(this);
    if (!d || !lpMetrics) return FALSE;
    DeviceFont f(d);
    const LOGFONT& lf = d->s.font->lf;
    const FontCellMetrics& m = f.m;
    TEXTMETRIC tm {};
    tm.tmHeight = d->LogicalHeightOf(f.height);
    tm.tmAscent = d->LogicalHeightOf(f.ascent);
    tm.tmDescent = tm.tmHeight - tm.tmAscent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - d->LogicalHeightOf(m.pixelSize));
    tm.tmExternalLeading = d->LogicalHeightOf(std::max(0, m.leading));
    tm.tmAveCharWidth = d->LogicalWidthOf(m.averageCharWidth);
    tm.tmMaxCharWidth = d->LogicalWidthOf(m.maxWidth);
    tm.tmWeight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
    tm.tmDigitizedAspectX = kDpi;
    tm.tmDigitizedAspectY = kDpi;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    // TMPF_FIXED_PITCH (bit 0) set means variable pitch; outline (vector, TrueType) fonts.
    bool fixed = m.fixedPitch;
    tm.tmPitchAndFamily = (BYTE)((lf.lfPitchAndFamily & 0xF0) | 0x06 | (fixed ? 0 : 1));
    tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? GB2312_CHARSET : lf.lfCharSet;
    *lpMetrics = tm;
    return TRUE;
}

int CDC::GetTextFace(int nCount, LPTSTR lpszFacename) const {
    DCImpl* d = TextDc(this);
    if (!d || !lpszFacename || nCount <= 0) return 0;
    CopyGbk(lpszFacename, (size_t)nCount, d->s.font->lf.lfFaceName);
    return (int)std::strlen(lpszFacename) + 1;
}

BOOL CDC::DrawState(CPoint pt, CSize size, LPCTSTR lpszText, UINT nFlags, BOOL bPrefixText, int nTextLen,
                    CBrush* pBrush) {
    DCImpl* d = TextDc(this);
    if (!d || !lpszText) return FALSE;
    int count = nTextLen > 0 ? nTextLen : (int)std::strlen(lpszText);
    UINT format = DT_LEFT | DT_TOP | DT_SINGLELINE | (bPrefixText ? 0 : DT_NOPREFIX) |
                  ((size.cx && size.cy) ? 0 : DT_NOCLIP);
    RECT r{pt.x, pt.y, pt.x + size.cx, pt.y + size.cy};
    COLORREF oldText = d->s.textColor;
    int oldMode = d->s.bkMode;
    d->s.bkMode = TRANSPARENT;
    if (nFlags & DSS_DISABLED) {
        // Embossed: a light copy one pixel down and right, the shadow on top.
        RECT lit{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
        d->s.textColor = GetSysColor(COLOR_3DHILIGHT);
        DrawText(lpszText, count, &lit, format);
        d->s.textColor = GetSysColor(COLOR_3DSHADOW);
    } else if (nFlags & DSS_UNION) {
        d->s.textColor = GetSysColor(COLOR_GRAYTEXT);
    } else if ((nFlags & DSS_MONO) && pBrush) {
        LOGBRUSH lb {};
        if (pBrush->GetLogBrush(&lb)) d->s.textColor = lb.lbColor;
    }
    DrawText(lpszText, count, &r, format);
    d->s.textColor = oldText;
    d->s.bkMode = oldMode;
    return TRUE;
}

BOOL CDC::DrawState(CPoint pt, CSize size, CBitmap* pBitmap, UINT nFlags, CBrush*) {
    DCImpl* d = TextDc(this);
    auto bitmap = pBitmap ? LookupBitmap(pBitmap->m_hObject) : nullptr;
    if (!d || !bitmap) return FALSE;
    const QImage& image = bitmap->image;
    int w = size.cx > 0 ? size.cx : image.width(), h = size.cy > 0 ? size.cy : image.height();
    QPoint at = d->ToDevice(pt);
    if (nFlags & DSS_DISABLED) {
        // Embossed grey: the dark pixels of the picture, light offset first.
        Paint lit = Paint::Solid(ToQRgb(GetSysColor(COLOR_3DHILIGHT)), R2_COPYPEN);
        Paint shadow = Paint::Solid(ToQRgb(GetSysColor(COLOR_3DSHADOW)), R2_COPYPEN);
        for (int pass = 0; pass < 2; ++pass)
            for (int y = 0; y < std::min(h, image.height()); ++y)
                for (int x = 0; x < std::min(w, image.width()); ++x)
                    if (qGray(image.pixel(x, y)) < 192)
                        d->PlotPixel(at.x() + x + (pass ? 0 : 1), at.y() + y + (pass ? 0 : 1), pass ? shadow : lit);
        return TRUE;
    }
    CDC memory;
    if (!memory.CreateCompatibleDC(this)) return FALSE;
    CBitmap* old = memory.SelectObject(pBitmap);
    if (!old) return FALSE;
    BOOL ok = BitBlt(pt.x, pt.y, w, h, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
    return ok;
}
