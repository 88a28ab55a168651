// The text side of CDC: TextOut, ExtTextOut, DrawText and measuring, in GBK.
#include <QFontMetrics>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/gdi/DC.h"
#include "platform/core/Gbk.h"
#include "platform/gdi/detail/DCImpl.h"

using namespace platform::detail;

namespace {

DCImpl* TextDc(const CDC* dc) { return LookupDC(dc->m_hDC); }

// The selected font as the device shows it: scaled by the mapping.
struct DeviceFont {
    QFont font;
    QFontMetrics metrics;
    int ascent;
    int height;  // of a text cell

    explicit DeviceFont(const DCImpl* d)
        : font(d->s.font->Realize(d->s.mapMode == MM_TEXT ? 1.0 : std::fabs(d->ScaleY()))),
          metrics(font),
          ascent(metrics.ascent()),
          height(metrics.ascent() + metrics.descent()) {}
};

// The width of a text in a font. Measuring shapes the text, which costs about as much as
// drawing it, and pages measure the same labels and cells at every paint: the widths are kept,
// a few thousand a thread.
struct MeasuredText {
    QFont font;
    QString text;
    bool operator==(const MeasuredText& o) const { return text == o.text && font == o.font; }
};
struct MeasuredTextHash {
    size_t operator()(const MeasuredText& m) const { return qHash(m.text) ^ (qHash(m.font) * 31u); }
};

int Advance(const DeviceFont& f, const QString& text) {
    thread_local std::unordered_map<MeasuredText, int, MeasuredTextHash> widths;
    MeasuredText key { f.font, text };
    auto it = widths.find(key);
    if (it != widths.end()) return it->second;
    if (widths.size() >= 4096) widths.clear();
    const int width = f.metrics.horizontalAdvance(text);
    widths.emplace(std::move(key), width);
    return width;
}

size_t ByteCount(LPCTSTR text, int count) { return count < 0 ? std::strlen(text) : (size_t)count; }

// An underlined stretch of a run (DrawText's prefix character), device pixels from the run's left.
struct Underline {
    int x;
    int width;
};

// One run of text with its cell's top left at `at` (device): the cell is filled with the
// background colour first when `opaque`; the glyphs take the text colour.
void DrawRun(DCImpl* d, const DeviceFont& f, const QString& text, QPoint at, int width, const QRect* clip, bool opaque,
             const std::vector<Underline>* underlines = nullptr) {
    QRect cell(at, QSize(width, f.height));
    if (opaque) d->FillRect(clip ? cell.intersected(*clip) : cell, d->BkPaint(R2_COPYPEN));
    if (text.isEmpty() || !d->Target()) return;
    QRegion region = d->Clip();
    if (clip) region &= *clip;
    if (region.isEmpty()) return;
    // QPainter's clipping costs more than the text: a single clip rectangle becomes the bounds of
    // an image over just those pixels of the target instead.
    QImage* target = d->Target();
    QImage view;
    QPainter painter;
    if (region.rectCount() == 1 && target->depth() == 32) {
        QRect only = region.boundingRect().intersected(
            cell.adjusted(-f.height, -f.height, f.height, f.height));
        if (only.isEmpty()) return;
        view = QImage(target->bits() + only.top() * target->bytesPerLine() + only.left() * 4, only.width(),
                      only.height(), target->bytesPerLine(), target->format());
        painter.begin(&view);
        painter.translate(-only.topLeft());
    } else {
        painter.begin(target);
        painter.setClipRegion(region);
    }
    painter.setFont(f.font);
    painter.setPen(ToQColor(d->s.textColor));
    int baseline = at.y() + f.ascent;
    painter.drawText(QPoint(at.x(), baseline), text);
    if (underlines) {
        int y = baseline + std::max(1, f.metrics.underlinePos());
        int thick = std::max(1, f.metrics.lineWidth());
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
        m_tabWidth = std::max(1, (tabChars > 0 ? tabChars : 8) * f.metrics.averageCharWidth());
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
        if (opaque) DrawRun(d, m_font, QString(), at, line.width, clip, true);
        int x = 0;
        QString segment;
        std::vector<Underline> underlines;
        auto flush = [&] {
            int w = Advance(m_font, segment);
            if (!segment.isEmpty()) DrawRun(d, m_font, segment, at + QPoint(x, 0), w, clip, false, &underlines);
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
    QString text = GbkToQString(bytes);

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
        width = Advance(f, text);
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
        DrawRun(d, f, text, QPoint(left, top), width, clip, opaque);
    } else {
        if (opaque) DrawRun(d, f, QString(), QPoint(left, top), width, clip, true);
        for (const auto& [piece, offset] : pieces)
            DrawRun(d, f, piece, QPoint(left + offset, top), Advance(f, piece), clip, false);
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
    int lineHeight = f.height + ((nFormat & DT_EXTERNALLEADING) ? std::max(0, f.metrics.leading()) : 0);

    bool wrap = (nFormat & DT_WORDBREAK) && !single;
    bool ellipsis = nFormat & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS);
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

    if (nFormat & DT_CALCRECT) {
        int w = d->LogicalWidthOf(widest), h = d->LogicalHeightOf(total);
        lpRect->right = lpRect->left + (d->ScaleX() < 0 ? -w : w);
        lpRect->bottom = lpRect->top + (d->ScaleY() < 0 ? -h : h);
        return h;
    }

    // Vertical placement applies to single lines only.
    int top = box.top();
    if (single && (nFormat & DT_VCENTER))
        top = box.top() + (box.height() - lineHeight) / 2;
    else if (single && (nFormat & DT_BOTTOM))
        top = box.top() + box.height() - lineHeight;
    const QRect* clip = (nFormat & DT_NOCLIP) ? nullptr : &box;
    bool opaque = d->s.bkMode == OPAQUE;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        int x = box.left();
        if (nFormat & DT_CENTER)
            x = box.left() + (box.width() - line.width) / 2;
        else if (nFormat & DT_RIGHT)
            x = box.left() + box.width() - line.width;
        layout.Draw(d, line, QPoint(x, top + (int)i * lineHeight), clip, opaque);
    }
    if (single && (nFormat & (DT_VCENTER | DT_BOTTOM))) return d->LogicalHeightOf(top + lineHeight - box.top());
    return d->LogicalHeightOf(total);
}

CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const {
    DCImpl* d = TextDc(this);
    if (!d) return CSize();
    DeviceFont f(d);
    int width = Advance(f, DCText(lpszString, nCount));
    return CSize(d->LogicalWidthOf(width), d->LogicalHeightOf(f.height));
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC lpMetrics) const {
    DCImpl* d = TextDc(this);
    if (!d || !lpMetrics) return FALSE;
    DeviceFont f(d);
    const LOGFONT& lf = d->s.font->lf;
    const QFontMetrics& m = f.metrics;
    TEXTMETRIC tm {};
    tm.tmHeight = d->LogicalHeightOf(f.height);
    tm.tmAscent = d->LogicalHeightOf(f.ascent);
    tm.tmDescent = tm.tmHeight - tm.tmAscent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - d->LogicalHeightOf(f.font.pixelSize()));
    tm.tmExternalLeading = d->LogicalHeightOf(std::max(0, m.leading()));
    tm.tmAveCharWidth = d->LogicalWidthOf(m.averageCharWidth());
    tm.tmMaxCharWidth = d->LogicalWidthOf(m.maxWidth());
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
    bool fixed = QFontInfo(f.font).fixedPitch();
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
