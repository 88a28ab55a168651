/*
 * Implements pens, brushes, fonts, bitmaps and regions over Qt types, reached by handles that are
 * table numbers and not pointers. A create function builds a shared data record, Insert puts it in
 * a slot of the process-wide table, and the lookups turn the handle back into the record. The
 * CGdiObject classes hold one handle and go through the same free functions. Slots change under
 * the table's lock, and a deletion or a change of attached wrapper also moves on a counter that
 * empties each thread's cache of recent pens and brushes. Fonts become a QFont when first needed,
 * and their record keeps the result.
 */
#include "platform/gdi/Gdi.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/gdi/DC.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Gbk.h"
#include "platform/core/Resources.h"
#include "platform/gdi/detail/GdiImpl.h"
#include "platform/gdi/detail/ImageDraw.h"

namespace platform::detail {
namespace {

// One slot per object; the generation in the handle's high half makes a deleted handle stale
// for good, even after its slot is reused.
struct GdiSlot {
    uint32_t generation { 1 };
    bool used { false };
    bool stock { false };
    GdiKind kind { GdiKind::Pen };
    std::shared_ptr<GdiData> data;
    CGdiObject* permanent { nullptr };      // the wrapper the program attached
    std::unique_ptr<CGdiObject> temporary;  // made by FromHandle when none is attached
};

// The lock covers the slots and the free list. A pointer from Find points into entries, so it
// holds good while the lock is held: a later Insert may grow the vector and move the slots. The
// temporary wrappers keep their addresses through such a move, since a slot owns them by pointer.
struct GdiTable {
    std::mutex lock;
    std::vector<GdiSlot> entries;
    std::vector<uint32_t> freeSlots;

    GdiSlot* Find(HGDIOBJ h) {
        // The low half is the slot index plus one and the high half the generation, which needs a
        // 64-bit pointer. The first object gets 0x0000000100000001; once it is deleted, its slot
        // hands out 0x0000000200000001 and the old value fails the generation test. The added one
        // keeps a null handle from naming slot 0.
        auto v = (uint64_t)(uintptr_t)h;
        uint32_t index = (uint32_t)(v & 0xFFFFFFFFu);
        uint32_t generation = (uint32_t)(v >> 32);
        if (index == 0 || index > entries.size()) return nullptr;
        GdiSlot& s = entries[index - 1];
        return (s.used && s.generation == generation) ? &s : nullptr;
    }
};

GdiTable& GdiObjects() {
    static GdiTable* table = new GdiTable;  // outlives static wrappers destroyed at exit
    return *table;
}

// Reuses the slot freed last before growing the table. The generation is taken as it stands,
// because DeleteObject has already raised it, and the wrapper pointers are left alone because
// deletion leaves both empty. It takes the lock itself, so no caller may hold it.
HGDIOBJ Insert(GdiKind kind, std::shared_ptr<GdiData> data, bool stock) {
    auto& t = GdiObjects();
    std::lock_guard<std::mutex> guard(t.lock);
    uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        t.entries.emplace_back();
        index = (uint32_t)t.entries.size() - 1;
    }
    GdiSlot& s = t.entries[index];
    s.used = true;
    s.stock = stock;
    s.kind = kind;
    s.data = std::move(data);
    return (HGDIOBJ)(uintptr_t)(((uint64_t)s.generation << 32) | (index + 1));
}

std::unique_ptr<CGdiObject> NewWrapper(GdiKind kind) {
    switch (kind) {
    case GdiKind::Pen: return std::make_unique<CPen>();
    case GdiKind::Brush: return std::make_unique<CBrush>();
    case GdiKind::Font: return std::make_unique<CFont>();
    case GdiKind::Bitmap: return std::make_unique<CBitmap>();
    case GdiKind::Region: return std::make_unique<CRgn>();
    }
    return nullptr;
}

// --- stock objects and system colours --------------------------------------------------------

LOGFONT MakeLogFont(LONG height, LONG weight, BYTE charSet, BYTE pitchAndFamily, const char* face) {
    LOGFONT lf {};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = charSet;
    lf.lfPitchAndFamily = pitchAndFamily;
    CopyGbk(lf.lfFaceName, sizeof lf.lfFaceName, face);
    return lf;
}

// LOGPEN keeps the width in the x of a POINT; y has no meaning and stays 0. The caller gets a
// record without a handle until it is passed to Insert.
std::shared_ptr<GdiData> MakePen(int style, int width, COLORREF color) {
    auto p = std::make_shared<PenData>();
    p->lp = LOGPEN{(UINT)style, POINT{width, 0}, color};
    return p;
}

std::shared_ptr<GdiData> MakeBrush(UINT style, COLORREF color, uintptr_t hatch) {
    auto b = std::make_shared<BrushData>();
    b->lb = LOGBRUSH{style, color, hatch};
    return b;
}

std::shared_ptr<GdiData> MakeFont(const LOGFONT& lf) {
    auto f = std::make_shared<FontData>();
    f->lf = lf;
    return f;
}

// Windows' classic palette, so that self-drawn 3-D frames look as they were designed.
constexpr std::array<COLORREF, 31> kSysColors = {
    RGB(192, 192, 192),  // SCROLLBAR
    RGB(0, 128, 128),    // BACKGROUND
    RGB(0, 0, 128),      // ACTIVECAPTION
    RGB(128, 128, 128),  // INACTIVECAPTION
    RGB(192, 192, 192),  // MENU
    RGB(255, 255, 255),  // WINDOW
    RGB(0, 0, 0),        // WINDOWFRAME
    RGB(0, 0, 0),        // MENUTEXT
    RGB(0, 0, 0),        // WINDOWTEXT
    RGB(255, 255, 255),  // CAPTIONTEXT
    RGB(192, 192, 192),  // ACTIVEBORDER
    RGB(192, 192, 192),  // INACTIVEBORDER
    RGB(128, 128, 128),  // APPWORKSPACE
    RGB(0, 0, 128),      // HIGHLIGHT
    RGB(255, 255, 255),  // HIGHLIGHTTEXT
    RGB(192, 192, 192),  // BTNFACE
    RGB(128, 128, 128),  // BTNSHADOW
    RGB(128, 128, 128),  // GRAYTEXT
    RGB(0, 0, 0),        // BTNTEXT
    RGB(192, 192, 192),  // INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // BTNHIGHLIGHT
    RGB(0, 0, 0),        // 3DDKSHADOW
    RGB(223, 223, 223),  // 3DLIGHT
    RGB(0, 0, 0),        // INFOTEXT
    RGB(255, 255, 225),  // INFOBK
    RGB(192, 192, 192),  // (unused)
    RGB(0, 0, 255),      // HOTLIGHT
    RGB(16, 132, 208),   // GRADIENTACTIVECAPTION
    RGB(181, 181, 181),  // GRADIENTINACTIVECAPTION
    RGB(0, 0, 128),      // MENUHILIGHT
    RGB(192, 192, 192),  // MENUBAR
};

// Indexed directly by the stock object number and the system colour number. Of the 18 stock
// numbers 16 get an object; the other two stay null, and GetStockObject returns that null as
// failure.
struct StockObjects {
    std::array<HGDIOBJ, 18> objects {};
    std::array<HBRUSH, kSysColors.size()> sysBrushes {};
    HBITMAP bitmap { nullptr };
};

// Built on the first call, once even if several threads arrive together, and kept for the life of
// the process. Insert takes the table's lock while this runs, so a caller must not hold that lock.
const StockObjects& Stock() {
    static const StockObjects* stock = [] {
        auto* s = new StockObjects;
        auto add = [](std::shared_ptr<GdiData> d, GdiKind k) { return Insert(k, std::move(d), true); };
        s->objects[WHITE_BRUSH] = add(MakeBrush(BS_SOLID, RGB(255, 255, 255), 0), GdiKind::Brush);
        s->objects[LTGRAY_BRUSH] = add(MakeBrush(BS_SOLID, RGB(192, 192, 192), 0), GdiKind::Brush);
        s->objects[GRAY_BRUSH] = add(MakeBrush(BS_SOLID, RGB(128, 128, 128), 0), GdiKind::Brush);
        s->objects[DKGRAY_BRUSH] = add(MakeBrush(BS_SOLID, RGB(64, 64, 64), 0), GdiKind::Brush);
        s->objects[BLACK_BRUSH] = add(MakeBrush(BS_SOLID, RGB(0, 0, 0), 0), GdiKind::Brush);
        s->objects[NULL_BRUSH] = add(MakeBrush(BS_NULL, 0, 0), GdiKind::Brush);
        s->objects[WHITE_PEN] = add(MakePen(PS_SOLID, 0, RGB(255, 255, 255)), GdiKind::Pen);
        s->objects[BLACK_PEN] = add(MakePen(PS_SOLID, 0, RGB(0, 0, 0)), GdiKind::Pen);
        s->objects[NULL_PEN] = add(MakePen(PS_NULL, 0, 0), GdiKind::Pen);
        s->objects[OEM_FIXED_FONT] =
            add(MakeFont(MakeLogFont(12, FW_NORMAL, OEM_CHARSET, FIXED_PITCH | FF_MODERN, "Terminal")), GdiKind::Font);
        s->objects[ANSI_FIXED_FONT] =
            add(MakeFont(MakeLogFont(12, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Courier")), GdiKind::Font);
        s->objects[ANSI_VAR_FONT] = add(
            MakeFont(MakeLogFont(12, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif")), GdiKind::Font);
        // The Chinese system font: normal weight, so default-DC text is not bold.
        s->objects[SYSTEM_FONT] =
            add(MakeFont(MakeLogFont(16, FW_NORMAL, GB2312_CHARSET, VARIABLE_PITCH | FF_SWISS, "System")), GdiKind::Font);
        s->objects[DEVICE_DEFAULT_FONT] =
            add(MakeFont(MakeLogFont(16, FW_NORMAL, GB2312_CHARSET, VARIABLE_PITCH | FF_SWISS, "System")), GdiKind::Font);
        s->objects[SYSTEM_FIXED_FONT] =
            add(MakeFont(MakeLogFont(16, FW_NORMAL, GB2312_CHARSET, FIXED_PITCH | FF_MODERN, "Fixedsys")), GdiKind::Font);
        s->objects[DEFAULT_GUI_FONT] =
            add(MakeFont(MakeLogFont(-12, FW_NORMAL, GB2312_CHARSET, DEFAULT_PITCH | FF_DONTCARE, "宋体")), GdiKind::Font);
        for (size_t i = 0; i < kSysColors.size(); ++i)
            s->sysBrushes[i] = (HBRUSH)add(MakeBrush(BS_SOLID, kSysColors[i], 0), GdiKind::Brush);
        // The pixels are held as RGB32 like any other bitmap here, but bitsPixel makes GetObject
        // report it as monochrome. Two marks are set: the one in the record, and the one in the
        // slot that makes DeleteObject leave it alone.
        auto bmp = std::make_shared<BitmapData>();
        bmp->image = QImage(1, 1, QImage::Format_RGB32);
        bmp->image.fill(0xFFFFFFFFu);
        bmp->bitsPixel = 1;
        bmp->stock = true;
        s->bitmap = (HBITMAP)add(bmp, GdiKind::Bitmap);
        return s;
    }();
    return *stock;
}

// --- font faces ------------------------------------------------------------------------------

const char* const kCjkFamily = "WenQuanYi Micro Hei";

// Ignores case for ASCII letters and compares bytes from 0x80 up exactly, so "ARIAL" equals
// "arial" while the bytes of a Chinese name must match as they are.
bool SameFace(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (x < 0x80 && y < 0x80) {
            if (std::tolower(x) != std::tolower(y)) return false;
        } else if (x != y) {
            return false;
        }
    }
    return true;
}

bool FaceIn(std::string_view face, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (SameFace(face, n)) return true;
    return false;
}

// The first installed family of the candidates, then the CJK face for the characters it lacks.
QStringList Installed(std::initializer_list<const char*> candidates) {
    // The list of families is read once, at the first call, so a font installed later is not seen
    // until the program restarts. The font database needs the application object, which
    // RealizeFont makes sure of before coming here.
    static const std::set<QString> families = [] {
        std::set<QString> s;
        for (const QString& f : QFontDatabase::families()) s.insert(f);
        return s;
    }();
    QStringList out;
    for (const char* c : candidates) {
        if (families.count(QString::fromLatin1(c))) {
            out << QString::fromLatin1(c);
            break;
        }
    }
    out << QString::fromLatin1(kCjkFamily);
    return out;
}

enum class FaceClass { Cjk, Sans, SansNarrow, Serif, Mono };

// The name decides first, and the family hint counts just for names in none of the lists, the
// empty name included. The length is bounded by strnlen because a face name may fill its field
// without a terminator.
FaceClass ClassifyFace(const LOGFONT& lf) {
    std::string_view face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    // The system's own files spell two faces wrongly ("楷体_GB321", "GB321"); they are CJK faces.
    if (FaceIn(face, {"宋体", "新宋体", "黑体", "楷体_GB2312", "仿宋_GB2312", "楷体", "仿宋", "隶书", "幼圆",
                      "微软雅黑", "楷体_GB321", "GB321", "SimSun", "NSimSun", "SimHei", "KaiTi",
                      "KaiTi_GB2312", "FangSong", "FangSong_GB2312", "Microsoft YaHei", "System",
                      "Fixedsys", "Terminal"}))
        return FaceClass::Cjk;
    if (FaceIn(face, {"Arial", "Helvetica", "MS Sans Serif", "Microsoft Sans Serif", "Tahoma", "Verdana",
                      "Segoe UI", "MS Shell Dlg", "MS Shell Dlg 2", "Small Fonts"}))
        return FaceClass::Sans;
    if (FaceIn(face, {"Arial Narrow"})) return FaceClass::SansNarrow;
    if (FaceIn(face, {"Times New Roman", "Times", "MS Serif", "Georgia", "Roman"})) return FaceClass::Serif;
    if (FaceIn(face, {"Courier New", "Courier", "Lucida Console", "Consolas", "Lucida Sans Typewriter"}))
        return FaceClass::Mono;
    // Unknown faces: the family hint, else the Chinese screen font.
    switch (lf.lfPitchAndFamily & 0xF0) {
    case FF_ROMAN: return FaceClass::Serif;
    case FF_SWISS: return FaceClass::Sans;
    case FF_MODERN: return FaceClass::Mono;
    default: return FaceClass::Cjk;
    }
}

QStringList FamiliesFor(const LOGFONT& lf) {
    switch (ClassifyFace(lf)) {
    case FaceClass::Sans: return Installed({"Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans"});
    case FaceClass::SansNarrow:
        return Installed({"Liberation Sans Narrow", "Nimbus Sans Narrow", "Liberation Sans", "Nimbus Sans",
                          "DejaVu Sans Condensed"});
    case FaceClass::Serif: return Installed({"Liberation Serif", "Tinos", "Nimbus Roman", "DejaVu Serif"});
    case FaceClass::Mono: return Installed({"Liberation Mono", "Cousine", "Nimbus Mono PS", "DejaVu Sans Mono"});
    case FaceClass::Cjk: break;
    }
    return QStringList{QString::fromLatin1(kCjkFamily)};
}

// Character height per cell height of a family: a positive lfHeight asks for the cell.
double EmPerCell(const QString& family) {
    static std::mutex lock;
    static std::map<QString, double> cache;
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(family);
    if (it != cache.end()) return it->second;
    QFont f(family);
    f.setPixelSize(200);
    QFontMetricsF m(f);
    double cell = m.ascent() + m.descent();
    double ratio = cell > 0 ? 200.0 / cell : 1.0;
    cache.emplace(family, ratio);
    return ratio;
}

constexpr int kDefaultCellHeight = 16;  // lfHeight 0

// Turns a LOGFONT into a QFont at the given scale. Escapement, orientation, character set, quality
// and the precision fields are not read here; they stay in the record for GetObject to return.
QFont RealizeFont(const LOGFONT& lf, double scale) {
    EnsureApplication();  // fonts need the GUI application object
    QStringList families = FamiliesFor(lf);
    double px;
    // A negative height is the character height itself: -12 at scale 1.5 gives 18 pixels. A
    // positive one is the cell height and goes through EmPerCell, using the first family since
    // that one draws the text it has glyphs for. Zero stands for a cell of kDefaultCellHeight.
    if (lf.lfHeight < 0) {
        px = -(double)lf.lfHeight * scale;
    } else {
        double cell = (lf.lfHeight > 0 ? lf.lfHeight : kDefaultCellHeight) * scale;
        px = cell * EmPerCell(families.front());
    }
    QFont f;
    f.setFamilies(families);
    // Qt accepts no pixel size below 1, so a tiny height or scale is raised to it.
    f.setPixelSize(std::max(1, (int)std::lround(px)));
    f.setWeight(QFont::Weight(std::clamp(lf.lfWeight == FW_DONTCARE ? (LONG)FW_NORMAL : lf.lfWeight, 1, 1000)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    // Whole-pixel advances without kerning: what GetTextExtent measures is what TextOut draws.
    f.setKerning(false);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    f.setHintingPreference(QFont::PreferFullHinting);
    // The natural width depends on size, weight and hinting, so this has to follow the settings
    // above. With lfWidth 6 and a natural average of 8 at scale 1 the stretch is 75 percent. An
    // lfWidth of 0 keeps the natural proportions.
    if (lf.lfWidth > 0) {
        int natural = QFontMetrics(f).averageCharWidth();
        if (natural > 0) f.setStretch(std::clamp((int)std::lround(lf.lfWidth * scale * 100.0 / natural), 1, 4000));
    }
    return f;
}

}  // namespace

// Gives each record its own number, counting from 1. Relaxed order is enough, as the number has to
// be unique and orders no other memory.
FontData::FontData() : serial([] {
    static std::atomic<uint64_t> next { 1 };
    return next.fetch_add(1, std::memory_order_relaxed);
}()) {}

// Keeps the font for scale 1 for good and one more for the last other scale, so switching between
// two other scales builds the font anew each time. Nothing refreshes these when lf changes: lf
// must be final before the first call. The result is copied out while the lock is still held.
QFont FontData::Realize(double scale) const {
    std::lock_guard<std::mutex> guard(m_lock);
    if (scale == 1.0) {
        if (!m_font1) m_font1 = RealizeFont(lf, 1.0);
        return *m_font1;
    }
    if (!m_lastFont || m_lastScale != scale) {
        m_lastFont = RealizeFont(lf, scale);
        m_lastScale = scale;
    }
    return *m_lastFont;
}

// Caches in the same pattern as Realize: scale 1 for good, and the last other scale beside it.
FontCellMetrics FontData::CellMetrics(double scale) const {
    // Every text call asks: the metrics at scale 1, once known, are read without the lock.
    if (scale == 1.0 && m_bCell1Known.load(std::memory_order_acquire)) return *m_cell1;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (scale == 1.0 && m_cell1) return *m_cell1;
        if (scale != 1.0 && m_lastCell && m_lastCellScale == scale) return *m_lastCell;
    }
    // The lock is released before this call because Realize takes the same non-recursive mutex.
    // Two threads may therefore measure the same font at once, which costs time but gives equal
    // results.
    const QFont font = Realize(scale);
    const QFontMetrics m(font);
    FontCellMetrics c;
    c.ascent = m.ascent();
    // The height is ascent plus descent without the leading: 14 and 4 give 18, with the gap
    // between lines reported separately.
    c.height = m.ascent() + m.descent();
    c.leading = m.leading();
    c.averageCharWidth = m.averageCharWidth();
    c.maxWidth = m.maxWidth();
    c.underlinePos = m.underlinePos();
    c.lineWidth = m.lineWidth();
    c.pixelSize = font.pixelSize();
    c.fixedPitch = QFontInfo(font).fixedPitch();
    std::lock_guard<std::mutex> guard(m_lock);
    if (scale == 1.0) {
        // Written once and then left alone, since readers take it without the lock after seeing
        // the flag. The release store pairs with the acquire load at the top, so a thread that
        // sees true also sees the filled metrics.
        if (!m_cell1) m_cell1 = c;
        m_bCell1Known.store(true, std::memory_order_release);
    } else {
        m_lastCell = c;
        m_lastCellScale = scale;
    }
    return c;
}

HGDIOBJ InsertGdi(GdiKind kind, std::shared_ptr<GdiData> data) { return Insert(kind, std::move(data), false); }

// A chart selects the same few pens and brushes hundreds of times a paint, each selection a
// handful of lookups: each thread keeps its last pens and brushes found, with their wrappers.
// Only a deletion or a change of wrapper makes an entry stale, and each moves the count on.
namespace {
// Moved on inside the table's lock by DeleteObject, SetPermanent and ClearPermanent. New code that
// alters a live slot's data or wrapper has to do the same, or other threads go on using what they
// have cached.
std::atomic<uint64_t> g_nGdiChanges { 0 };

void NoteGdiChange() { g_nGdiChanges.fetch_add(1, std::memory_order_release); }

// One instance per thread, so its entries need no lock; the shared counter alone tells it when
// they are out of date. An entry shares ownership of its data, so a deleted pen's record can live
// on until this thread looks up again.
class CRecentGdi {
public:
    struct Entry {
        HGDIOBJ h { nullptr };
        GdiKind kind { GdiKind::Pen };
        std::shared_ptr<GdiData> data;
        CGdiObject* wrapper { nullptr };  // null until asked for
    };

    Entry* Find(HGDIOBJ h) {
        const uint64_t changes = g_nGdiChanges.load(std::memory_order_acquire);
        if (changes != m_nChanges) {
            // One change anywhere drops all the entries, since the counter does not say which
            // handle it concerned. The count read before the clearing is the one remembered, so a
            // change that comes in between is noticed on the next call.
            m_Entries = {};
            m_nChanges = changes;
            return nullptr;
        }
        Entry& e = m_Entries[SlotOf(h)];
        return e.h == h ? &e : nullptr;
    }
    // Called under the table's lock, so the slot is the handle's as of m_nChanges.
    Entry* Keep(HGDIOBJ h, const GdiSlot& slot) {
        if (slot.kind != GdiKind::Pen && slot.kind != GdiKind::Brush) return nullptr;
        if (g_nGdiChanges.load(std::memory_order_relaxed) != m_nChanges) return nullptr;
        Entry& e = m_Entries[SlotOf(h)];
        e = Entry { h, slot.kind, slot.data, nullptr };
        return &e;
    }

private:
    // A handle's low half is its table index: objects made one after another take neighbouring
    // entries, so a handle's entry is found at once, not by a search.
    static constexpr size_t kEntries = 16;
    // Handles whose low halves run from 1 to 16 fall on 16 different entries; 17 lands on the
    // entry of 1 and replaces it. Find compares the whole handle, generation included, so sharing
    // an entry costs a lookup and does not mix up objects.
    static size_t SlotOf(HGDIOBJ h) { return (size_t)((uintptr_t)h & (kEntries - 1)); }

    std::array<Entry, kEntries> m_Entries {};
    uint64_t m_nChanges { 0 };
};

[[gnu::tls_model("initial-exec")]] thread_local CRecentGdi t_RecentGdi;  // the library is never loaded late
}  // namespace

// Gives null for a live handle of another kind as well as for a dead one, which lets the typed
// lookups cast the result.
std::shared_ptr<GdiData> LookupGdi(HGDIOBJ h, GdiKind kind) {
    GdiKind found = kind;
    auto data = LookupGdiAnyKind(h, &found);
    return data && found == kind ? data : nullptr;
}

// Asks the thread's cache first and the table under its lock second. The returned pointer shares
// ownership, so the caller may go on using the data even if the object is deleted meanwhile. The
// kind is written on success and left alone on failure.
std::shared_ptr<GdiData> LookupGdiAnyKind(HGDIOBJ h, GdiKind* pKind) {
    if (!h) return nullptr;
    if (auto* e = t_RecentGdi.Find(h)) {
        *pKind = e->kind;
        return e->data;
    }
    auto& t = GdiObjects();
    std::lock_guard<std::mutex> guard(t.lock);
    GdiSlot* s = t.Find(h);
    if (!s) return nullptr;
    t_RecentGdi.Keep(h, *s);
    *pKind = s->kind;
    return s->data;
}

std::optional<GdiKind> GdiKindOf(HGDIOBJ h) {
    if (!h) return std::nullopt;
    if (auto* e = t_RecentGdi.Find(h)) return e->kind;
    auto& t = GdiObjects();
    std::lock_guard<std::mutex> guard(t.lock);
    GdiSlot* s = t.Find(h);
    if (!s) return std::nullopt;
    t_RecentGdi.Keep(h, *s);
    return s->kind;
}

HBITMAP StockBitmap() { return Stock().bitmap; }

// Falls back to 1024 by 768 while there is no GUI application object or no screen.
QSize ScreenSize() {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QScreen* screen = app->primaryScreen()) return screen->size();
    }
    return QSize(1024, 768);
}

// A null, dead or wrong-kind handle falls back to the default GUI font. That second lookup finds
// its record because a stock object stays in the table whatever is passed to DeleteObject.
QFont ToQFont(HFONT hFont) {
    auto f = LookupFont(hFont);
    if (!f) f = LookupFont(Stock().objects[DEFAULT_GUI_FONT]);
    return f->Realize(1.0);
}

QColor ToQColor(COLORREF color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }

COLORREF ToColorRef(const QColor& color) { return RGB(color.red(), color.green(), color.blue()); }

// Plain ASCII reads the same in GBK and Latin-1, so such text, the empty string included, skips
// the two conversions. One byte from 0x80 up sends the whole string through UTF-8.
QString GbkToQString(std::string_view gbk) {
    bool ascii = true;
    for (unsigned char c : gbk) ascii &= c < 0x80;
    if (ascii) return QString::fromLatin1(gbk.data(), (qsizetype)gbk.size());
    std::string utf8 = GbkToUtf8(gbk);
    return QString::fromUtf8(utf8.data(), (qsizetype)utf8.size());
}

// Wrappers: the one the program attached, else one the slot owns.
CGdiObject* WrapperFor(HGDIOBJ h) {
    if (!h) return nullptr;
    // Must come before the lock below: filling the stock table calls Insert, which takes that same
    // lock.
    Stock();
    auto* recent = t_RecentGdi.Find(h);
    if (recent && recent->wrapper) return recent->wrapper;
    auto& t = GdiObjects();
    std::lock_guard<std::mutex> guard(t.lock);
    GdiSlot* s = t.Find(h);
    if (!s) return nullptr;
    // The temporary wrapper is made on first request and stays with the slot until the object is
    // deleted, so repeated calls return the same pointer. Its handle is set directly because
    // Attach would call SetPermanent and wait for the lock held here.
    if (!s->permanent && !s->temporary) {
        s->temporary = NewWrapper(s->kind);
        s->temporary->m_hObject = h;
    }
    CGdiObject* wrapper = s->permanent ? s->permanent : s->temporary.get();
    // Fonts, bitmaps and regions get no cache entry, so recent may still be null here and their
    // wrappers are found through the table each time.
    if (!recent) recent = t_RecentGdi.Keep(h, *s);
    if (recent) recent->wrapper = wrapper;
    return wrapper;
}

// The kind test is what makes the static_cast in the FromHandle functions valid. A null handle may
// match an empty cache entry, but that entry has no wrapper, so it goes on to GdiKindOf, which has
// no kind for it, and the result is null.
CGdiObject* WrapperOfKind(HGDIOBJ h, GdiKind kind) {
    if (auto* e = t_RecentGdi.Find(h); e && e->wrapper) return e->kind == kind ? e->wrapper : nullptr;
    return GdiKindOf(h) == kind ? WrapperFor(h) : nullptr;
}

// Returns false for a dead handle only. A stock object reports success without recording the
// wrapper, so it keeps the one owned by the table. For others the last wrapper attached wins,
// while a temporary made earlier stays in the slot and pointers to it remain valid.
bool SetPermanent(HGDIOBJ h, CGdiObject* wrapper) {
    auto& t = GdiObjects();
    std::lock_guard<std::mutex> guard(t.lock);
    GdiSlot* s = t.Find(h);
    if (!s) return false;
    if (!s->stock && s->permanent != wrapper) {
        s->permanent = wrapper;
        NoteGdiChange();
    }
    return true;
}

// Clears the slot just when it still names this wrapper, so a temporary wrapper, or one since
// replaced by another, does not disturb the current one.
void ClearPermanent(HGDIOBJ h, CGdiObject* wrapper) {
    auto& t = GdiObjects();
    std::lock_guard<std::mutex> guard(t.lock);
    GdiSlot* s = t.Find(h);
    if (s && s->permanent == wrapper) {
        s->permanent = nullptr;
        NoteGdiChange();
    }
}

}  // namespace platform::detail

using namespace platform::detail;

// --- free functions ------------------------------------------------------------------------------

HGDIOBJ GetStockObject(int nIndex) {
    const auto& s = Stock();
    if (nIndex < 0 || nIndex >= (int)s.objects.size()) return nullptr;
    return s.objects[(size_t)nIndex];
}

// Frees the slot and makes every copy of the handle stale. A second call with the same handle
// finds no slot and returns FALSE, even after the slot has gone to a new object. For a stock
// object it reports success and changes nothing.
BOOL DeleteObject(HGDIOBJ hObject) {
    if (!hObject) return FALSE;
    // Both are declared outside the locked block so that their destructors run after the lock is
    // released. A wrapper's destructor calls back into this code, which could not take the lock a
    // second time.
    std::unique_ptr<CGdiObject> wrapper;
    std::shared_ptr<GdiData> data;
    {
        auto& t = GdiObjects();
        std::lock_guard<std::mutex> guard(t.lock);
        GdiSlot* s = t.Find(hObject);
        if (!s) return FALSE;
        if (s->stock) return TRUE;
        // A bitmap cannot go while a memory DC draws on it; pens, brushes and fonts can (the DC
        // keeps what it needs of them).
        if (s->kind == GdiKind::Bitmap && static_cast<const BitmapData&>(*s->data).selectedIn) return FALSE;
        wrapper = std::move(s->temporary);
        data = std::move(s->data);
        if (s->permanent) s->permanent = nullptr;
        s->used = false;
        // Raised before the slot joins the free list, so the next Insert there gives out a
        // different handle.
        ++s->generation;
        NoteGdiChange();
        t.freeSlots.push_back((uint32_t)(s - t.entries.data()));
    }
    // With its handle cleared, the temporary wrapper's destructor finds nothing to delete.
    if (wrapper) wrapper->m_hObject = nullptr;
    return TRUE;
}

// Copies the public structure of the object and returns the number of bytes. A region has no such
// structure and gives 0, as a dead handle does.
int GetObject(HGDIOBJ hObject, int cbBuffer, LPVOID lpObject) {
    auto kind = GdiKindOf(hObject);
    if (!kind) return 0;
    auto copy = [&](const void* src, int size) {
        // Without a buffer the call reports the size needed. A buffer that is too small gets the
        // leading bytes, and the count returned says how many.
        if (!lpObject || cbBuffer <= 0) return size;
        int n = std::min(cbBuffer, size);
        std::memcpy(lpObject, src, (size_t)n);
        return n;
    };
    switch (*kind) {
    case GdiKind::Pen: {
        auto p = LookupPen(hObject);
        return p ? copy(&p->lp, sizeof(LOGPEN)) : 0;
    }
    case GdiKind::Brush: {
        auto b = LookupBrush(hObject);
        return b ? copy(&b->lb, sizeof(LOGBRUSH)) : 0;
    }
    case GdiKind::Font: {
        auto f = LookupFont(hObject);
        return f ? copy(&f->lf, sizeof(LOGFONT)) : 0;
    }
    case GdiKind::Bitmap: {
        auto b = LookupBitmap(hObject);
        if (!b) return 0;
        BITMAP bm {};
        bm.bmWidth = b->image.width();
        bm.bmHeight = b->image.height();
        bm.bmPlanes = 1;
        bm.bmBitsPixel = (WORD)b->bitsPixel;
        // Describes rows as a device-dependent bitmap pads them, not as the image stores them: a
        // monochrome width of 17 gives 4 bytes, and a 32-bit width of 10 gives 40. The pointer to
        // the bits stays null.
        bm.bmWidthBytes = b->bitsPixel == 1 ? ((bm.bmWidth + 15) / 16) * 2 : bm.bmWidth * 4;
        return copy(&bm, sizeof(BITMAP));
    }
    case GdiKind::Region: return 0;
    }
    return 0;
}

DWORD GetObjectType(HGDIOBJ hObject) {
    auto kind = GdiKindOf(hObject);
    if (!kind) return 0;
    switch (*kind) {
    case GdiKind::Pen: return OBJ_PEN;
    case GdiKind::Brush: return OBJ_BRUSH;
    case GdiKind::Font: return OBJ_FONT;
    case GdiKind::Bitmap: return OBJ_BITMAP;
    case GdiKind::Region: return OBJ_REGION;
    }
    return 0;
}

// The mask is used for checking alone; the pen keeps the full style with its other bits. A
// negative width becomes 0.
HPEN CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    int style = nPenStyle & PS_STYLE_MASK;
    if (style > PS_ALTERNATE) return nullptr;
    return (HPEN)InsertGdi(GdiKind::Pen, MakePen(nPenStyle, std::max(0, nWidth), crColor));
}

HPEN CreatePenIndirect(const LOGPEN* lpLogPen) {
    return lpLogPen ? CreatePen((int)lpLogPen->lopnStyle, lpLogPen->lopnWidth.x, lpLogPen->lopnColor) : nullptr;
}

// Accepts solid colours only. A dash list must come with PS_USERSTYLE and with no other style, may
// have up to 16 runs of at most 0xFFFF each, and must not add up to zero, since a pattern without
// length could not advance along a line.
HPEN ExtCreatePen(DWORD dwPenStyle, DWORD dwWidth, const LOGBRUSH* lplb, DWORD dwStyleCount, const DWORD* lpStyle) {
    if (!lplb || lplb->lbStyle != BS_SOLID) return nullptr;
    const int style = (int)(dwPenStyle & PS_STYLE_MASK);
    const bool user = style == PS_USERSTYLE;
    if (style > PS_ALTERNATE || (user != (dwStyleCount > 0)) || dwStyleCount > 16 || (user && !lpStyle)) return nullptr;
    if (!(dwPenStyle & PS_GEOMETRIC) && dwWidth != 1) return nullptr;  // cosmetic pens are one pixel wide
    std::vector<int> runs;
    long long total = 0;
    for (DWORD i = 0; i < dwStyleCount; ++i) {
        if (lpStyle[i] > 0xFFFF) return nullptr;
        runs.push_back((int)lpStyle[i]);
        total += lpStyle[i];
    }
    if (user && total == 0) return nullptr;
    // An odd count swaps on and off at every repeat: twice over, it repeats as it is.
    if (runs.size() % 2) runs.insert(runs.end(), runs.begin(), runs.end());
    auto pen = std::static_pointer_cast<PenData>(MakePen((int)dwPenStyle, (int)dwWidth, lplb->lbColor));
    pen->userStyle = std::move(runs);
    return (HPEN)InsertGdi(GdiKind::Pen, pen);
}

// The top byte of the colour is dropped, so brushes made here hold plain RGB whatever flags the
// caller passes.
HBRUSH CreateSolidBrush(COLORREF crColor) {
    return (HBRUSH)InsertGdi(GdiKind::Brush, MakeBrush(BS_SOLID, crColor & 0x00FFFFFFu, 0));
}

HBRUSH CreateHatchBrush(int nIndex, COLORREF crColor) {
    if (nIndex < HS_HORIZONTAL || nIndex > HS_DIAGCROSS) return nullptr;
    return (HBRUSH)InsertGdi(GdiKind::Brush, MakeBrush(BS_HATCHED, crColor & 0x00FFFFFFu, (uintptr_t)nIndex));
}

// Handles solid, null and hatched brushes and returns null for the rest. A pattern brush is made
// by CBrush::CreatePatternBrush, which has the bitmap to copy from.
HBRUSH CreateBrushIndirect(const LOGBRUSH* lpLogBrush) {
    if (!lpLogBrush) return nullptr;
    switch (lpLogBrush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lpLogBrush->lbColor);
    case BS_NULL: return (HBRUSH)InsertGdi(GdiKind::Brush, MakeBrush(BS_NULL, 0, 0));
    case BS_HATCHED: return CreateHatchBrush((int)lpLogBrush->lbHatch, lpLogBrush->lbColor);
    default: return nullptr;
    }
}

HFONT CreateFontIndirect(const LOGFONT* lpLogFont) {
    if (!lpLogFont) return nullptr;
    LOGFONT lf = *lpLogFont;
    // Works on a copy, so the caller's structure stays as it was, and ends the name even if it
    // fills the whole field. No font is looked for yet: an unknown face still gives a handle, and
    // a substitute is chosen when the font is realized.
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return (HFONT)InsertGdi(GdiKind::Font, MakeFont(lf));
}

// Takes 1, 24 or 32 bits per pixel and holds them all as RGB32, remembering just whether the
// bitmap is monochrome; a 24-bit one is later reported as 32-bit. Without source bits a monochrome
// bitmap starts white and the others black.
HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
    if (nWidth <= 0 || nHeight <= 0 || nPlanes != 1) return nullptr;
    if (nBitCount != 1 && nBitCount != 24 && nBitCount != 32) return nullptr;
    auto b = std::make_shared<BitmapData>();
    b->image = QImage(nWidth, nHeight, QImage::Format_RGB32);
    if (b->image.isNull()) return nullptr;
    b->bitsPixel = nBitCount == 1 ? 1 : 32;
    b->image.fill(nBitCount == 1 ? 0xFFFFFFFFu : 0xFF000000u);
    if (lpBits) {
        // The buffer must hold the row stride times the height. The stride is computed from the
        // width alone: 17 monochrome pixels take 4 bytes, and 3 pixels of 24 bits take 9 bytes
        // padded to 10.
        auto* src = static_cast<const uint8_t*>(lpBits);
        // Rows of device-dependent bitmaps are padded to a WORD.
        size_t stride = nBitCount == 1 ? (size_t)((nWidth + 15) / 16) * 2
                        : nBitCount == 24 ? (size_t)((nWidth * 3 + 1) / 2) * 2
                                          : (size_t)nWidth * 4;
        for (int y = 0; y < nHeight; ++y) {
            auto* row = reinterpret_cast<QRgb*>(b->image.scanLine(y));
            const uint8_t* s = src + stride * (size_t)y;
            for (int x = 0; x < nWidth; ++x) {
                if (nBitCount == 1) {
                    // The highest bit is the leftmost pixel: x = 10 reads byte 1, shifted right by
                    // 5. A set bit is white.
                    bool white = (s[x / 8] >> (7 - x % 8)) & 1;
                    row[x] = white ? 0xFFFFFFFFu : 0xFF000000u;
                } else if (nBitCount == 24) {
                    // The source stores blue, green, red, so the indexes run backwards. The 32-bit
                    // case below has the same order and ignores the fourth byte, as qRgb sets full
                    // opacity.
                    row[x] = qRgb(s[x * 3 + 2], s[x * 3 + 1], s[x * 3]);
                } else {
                    row[x] = qRgb(s[x * 4 + 2], s[x * 4 + 1], s[x * 4]);
                }
            }
        }
    }
    return (HBITMAP)InsertGdi(GdiKind::Bitmap, b);
}

namespace {

// Accepts corners in any order and leaves out the right and bottom edges. A QRect built from two
// points includes both, hence the minus one: (10, 0, 0, 5) covers x 0 to 9 and y 0 to 4. Equal
// coordinates give an empty rectangle.
QRect NormalRect(int x1, int y1, int x2, int y2) {
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
}

}  // namespace

HRGN CreateRectRgn(int x1, int y1, int x2, int y2) {
    auto r = std::make_shared<RegionData>();
    r->region = QRegion(NormalRect(x1, y1, x2, y2));
    return (HRGN)InsertGdi(GdiKind::Region, r);
}

HRGN CreateRectRgnIndirect(const RECT* lpRect) {
    return lpRect ? CreateRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom) : nullptr;
}

// The destination must already be a region and is overwritten. It may also be one of the sources,
// because the result is complete before it is assigned. On a missing region or an unknown mode it
// returns RGN_ERROR and leaves the destination as it was. RGN_COPY does not look at the second
// source.
int CombineRgn(HRGN hDest, HRGN hSrc1, HRGN hSrc2, int nCombineMode) {
    auto d = LookupRegion(hDest);
    auto a = LookupRegion(hSrc1);
    if (!d || !a) return RGN_ERROR;
    if (nCombineMode == RGN_COPY) {
        d->region = a->region;
        return RegionType(d->region);
    }
    auto b = LookupRegion(hSrc2);
    if (!b) return RGN_ERROR;
    std::optional<QRegion> combined = CombineRegions(a->region, b->region, nCombineMode);
    if (!combined) return RGN_ERROR;
    d->region = std::move(*combined);
    return RegionType(d->region);
}

BOOL PtInRegion(HRGN hRgn, int x, int y) {
    auto r = LookupRegion(hRgn);
    return r && r->region.contains(QPoint(x, y));
}

int GetRgnBox(HRGN hRgn, LPRECT lpRect) {
    auto r = LookupRegion(hRgn);
    if (!r || !lpRect) return RGN_ERROR;
    // Qt's right and bottom are the last pixels inside, so one is added to get the exclusive edges
    // of a RECT: x 0 to 9 comes back as left 0, right 10. An empty region gives all zeros.
    QRect b = r->region.boundingRect();
    *lpRect = b.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return RegionType(r->region);
}

COLORREF GetSysColor(int nIndex) {
    if (nIndex < 0 || nIndex >= (int)kSysColors.size()) return 0;
    return kSysColors[(size_t)nIndex];
}

// Hands out the shared stock brush for the colour. Callers may pass it to DeleteObject without
// losing it, since stock objects are kept.
HBRUSH GetSysColorBrush(int nIndex) {
    if (nIndex < 0 || nIndex >= (int)kSysColors.size()) return nullptr;
    return Stock().sysBrushes[(size_t)nIndex];
}

// --- CGdiObject and its kinds -------------------------------------------------------------------

CGdiObject::~CGdiObject() { DeleteObject(); }

// The pointer belongs to the table or to whoever attached the wrapper, so callers must not delete
// it. One made by the table goes away with its object.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) { return WrapperFor(hObject); }

// Fails for a null or dead handle and for a wrapper that already holds something. From here on the
// wrapper's destructor deletes the object, unless Detach is called before.
BOOL CGdiObject::Attach(HGDIOBJ hObject) {
    if (!hObject || m_hObject) return FALSE;
    if (!SetPermanent(hObject, this)) return FALSE;
    m_hObject = hObject;
    return TRUE;
}

// Gives the handle back without deleting the object; the caller then owns it. An empty wrapper
// returns null.
HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    if (h) ClearPermanent(h, this);
    m_hObject = nullptr;
    return h;
}

// The wrapper is empty afterwards even if the object could not be deleted, as with a bitmap still
// selected in a memory DC. No member may be touched after the global call, since a temporary
// wrapper is destroyed inside it.
BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    // Detach first: deleting the handle may destroy this very object when it is a temporary one.
    HGDIOBJ h = Detach();
    return ::DeleteObject(h);
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const { return ::GetObject(m_hObject, nCount, lpObject); }

UINT CGdiObject::GetObjectType() const { return ::GetObjectType(m_hObject); }

// A bad number fails before the current object is touched. The destructor later passes this handle
// to DeleteObject like any other, which leaves stock objects in place.
BOOL CGdiObject::CreateStockObject(int nIndex) {
    HGDIOBJ h = ::GetStockObject(nIndex);
    if (!h) return FALSE;
    if (m_hObject) DeleteObject();
    m_hObject = h;  // stock objects are never attached: the table owns their wrappers
    return TRUE;
}

namespace {

// A wrapper that already holds an object gives it up before taking a new one.
BOOL Take(CGdiObject* self, HGDIOBJ h) {
    // Callers create the new object before entering here, so a failed creation leaves the wrapper
    // with its old object.
    if (!h) return FALSE;
    if (self->m_hObject && !self->DeleteObject()) self->Detach();
    return self->Attach(h);
}

}  // namespace

CPen* CPen::FromHandle(HPEN hPen) {
    return static_cast<CPen*>(WrapperOfKind(hPen, GdiKind::Pen));
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    return Take(this, ::CreatePen(nPenStyle, nWidth, crColor));
}

// A negative width or count is raised to 0 before the conversion to unsigned, where it would turn
// into a huge number.
BOOL CPen::CreatePen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount, const DWORD* lpStyle) {
    return Take(this, ::ExtCreatePen((DWORD)nPenStyle, (DWORD)std::max(0, nWidth), pLogBrush, (DWORD)std::max(0, nStyleCount), lpStyle));
}

BOOL CPen::CreatePenIndirect(LPLOGPEN lpLogPen) { return Take(this, ::CreatePenIndirect(lpLogPen)); }

int CPen::GetLogPen(LOGPEN* pLogPen) const { return ::GetObject(m_hObject, sizeof(LOGPEN), pLogPen); }

CBrush* CBrush::FromHandle(HBRUSH hBrush) {
    return static_cast<CBrush*>(WrapperOfKind(hBrush, GdiKind::Brush));
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor) { return Take(this, ::CreateSolidBrush(crColor)); }

BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor) { return Take(this, ::CreateHatchBrush(nIndex, crColor)); }

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lpLogBrush) { return Take(this, ::CreateBrushIndirect(lpLogBrush)); }

// Makes a brush of the wrapper's own instead of sharing the stock one, so it can be deleted like
// any other.
BOOL CBrush::CreateSysColorBrush(int nIndex) {
    if (nIndex < 0 || nIndex >= (int)kSysColors.size()) return FALSE;
    return CreateSolidBrush(kSysColors[(size_t)nIndex]);
}

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) {
    auto bmp = pBitmap ? LookupBitmap(pBitmap->m_hObject) : nullptr;
    if (!bmp) return FALSE;
    auto b = std::make_shared<BrushData>();
    b->lb = LOGBRUSH{BS_PATTERN, 0, 0};
    // A deep copy of the pixels, so drawing on the bitmap or deleting it later does not change the
    // brush.
    b->pattern = std::make_shared<const QImage>(bmp->image.copy());
    return Take(this, InsertGdi(GdiKind::Brush, b));
}

int CBrush::GetLogBrush(LOGBRUSH* pLogBrush) const { return ::GetObject(m_hObject, sizeof(LOGBRUSH), pLogBrush); }

CFont* CFont::FromHandle(HFONT hFont) {
    return static_cast<CFont*>(WrapperOfKind(hFont, GdiKind::Font));
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont) { return Take(this, ::CreateFontIndirect(lpLogFont)); }

// Without a face name the field stays empty, and the family bits of nPitchAndFamily then choose
// the substitute font.
BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename) {
    LOGFONT lf {};
    lf.lfHeight = nHeight;
    lf.lfWidth = nWidth;
    lf.lfEscapement = nEscapement;
    lf.lfOrientation = nOrientation;
    lf.lfWeight = nWeight;
    lf.lfItalic = bItalic;
    lf.lfUnderline = bUnderline;
    lf.lfStrikeOut = cStrikeOut;
    lf.lfCharSet = nCharSet;
    lf.lfOutPrecision = nOutPrecision;
    lf.lfClipPrecision = nClipPrecision;
    lf.lfQuality = nQuality;
    lf.lfPitchAndFamily = nPitchAndFamily;
    if (lpszFacename) CopyGbk(lf.lfFaceName, sizeof lf.lfFaceName, lpszFacename);
    return CreateFontIndirect(&lf);
}

// The size is in tenths of a point and travels in lfHeight, where CreatePointFontIndirect expects
// it: 90 means 9 points.
BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC) {
    LOGFONT lf {};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = nPointSize;
    if (lpszFaceName) CopyGbk(lf.lfFaceName, sizeof lf.lfFaceName, lpszFaceName);
    return CreatePointFontIndirect(&lf, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC) {
    if (!lpLogFont) return FALSE;
    LOGFONT lf = *lpLogFont;
    // lfHeight holds tenths of a point: device pixels at 96 dpi, then logical units of pDC.
    POINT pt {0, kDpi * lf.lfHeight / 720};
    // A point has 720 tenths to the inch, so 90 gives 96 * 90 / 720 = 12 pixels. The origin is
    // mapped as well, because DPtoLP also applies offsets: if 12 maps to 112 and 0 to 100, the
    // difference is still 12.
    POINT org {0, 0};
    if (pDC && pDC->m_hDC) {
        pDC->DPtoLP(&pt);
        pDC->DPtoLP(&org);
    }
    // Taken as a magnitude, since the y axis may run upwards, and made negative so that
    // RealizeFont reads it as character height and not as cell height.
    lf.lfHeight = -std::abs(pt.y - org.y);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* pLogFont) const { return ::GetObject(m_hObject, sizeof(LOGFONT), pLogFont); }

CBitmap* CBitmap::FromHandle(HBITMAP hBitmap) {
    return static_cast<CBitmap*>(WrapperOfKind(hBitmap, GdiKind::Bitmap));
}

BOOL CBitmap::LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCE(nIDResource)); }

// Fails for a missing resource or one without a size, leaving the wrapper as it was.
BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName) {
    const ImageResource* r = platform::FindBitmapResource(lpszResourceName);
    if (!r || r->cx <= 0 || r->cy <= 0) return FALSE;
    QImage picture = ImageFromRows(r->rows, r->cx, r->cy, r->palette, r->paletteCount);
    auto b = std::make_shared<BitmapData>();
    b->image = QImage(picture.size(), QImage::Format_RGB32);
    b->image.fill(0xFFFFFFFFu);  // a bitmap has no transparent pixels
    for (int y = 0; y < picture.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(b->image.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // Pixels with zero alpha keep the white fill beneath. Any other alpha is forced to
            // full without blending, so the colour is taken as stored.
            if (qAlpha(src[x])) dst[x] = src[x] | 0xFF000000u;
        }
    }
    return Take(this, InsertGdi(GdiKind::Bitmap, b));
}

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits) {
    return Take(this, ::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
}

// The structure's bmWidthBytes is not used: the rows at bmBits must have the padding that
// CreateBitmap works out from the width.
BOOL CBitmap::CreateBitmapIndirect(LPBITMAP lpBitmap) {
    if (!lpBitmap) return FALSE;
    return CreateBitmap(lpBitmap->bmWidth, lpBitmap->bmHeight, lpBitmap->bmPlanes, lpBitmap->bmBitsPixel,
                        lpBitmap->bmBits);
}

// The DC plays no part, as colour bitmaps here are all 32-bit. A size of zero or less becomes 1,
// so a caller with an empty window still gets a bitmap to draw on; it starts black.
BOOL CBitmap::CreateCompatibleBitmap(CDC*, int nWidth, int nHeight) {
    return Take(this, ::CreateBitmap(std::max(nWidth, 1), std::max(nHeight, 1), 1, 32, nullptr));
}

int CBitmap::GetBitmap(BITMAP* pBitMap) const { return ::GetObject(m_hObject, sizeof(BITMAP), pBitMap); }

// Gives the size in pixels, read from the image itself.
CSize CBitmap::GetBitmapDimension() const {
    auto b = LookupBitmap(m_hObject);
    return b ? CSize(b->image.width(), b->image.height()) : CSize();
}

CRgn* CRgn::FromHandle(HRGN hRgn) {
    return static_cast<CRgn*>(WrapperOfKind(hRgn, GdiKind::Region));
}

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) { return Take(this, ::CreateRectRgn(x1, y1, x2, y2)); }

BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect) { return Take(this, ::CreateRectRgnIndirect(lpRect)); }

BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2) {
    auto r = std::make_shared<RegionData>();
    r->region = QRegion(NormalRect(x1, y1, x2, y2), QRegion::Ellipse);
    return Take(this, InsertGdi(GdiKind::Region, r));
}

BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT lpRect) {
    return lpRect && CreateEllipticRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

// Changes the region behind the existing handle, so anyone else holding that handle sees the new
// shape. Without a region it does nothing; it does not create one.
void CRgn::SetRectRgn(int x1, int y1, int x2, int y2) {
    if (auto r = LookupRegion(m_hObject)) r->region = QRegion(NormalRect(x1, y1, x2, y2));
}

void CRgn::SetRectRgn(LPCRECT lpRect) {
    if (lpRect) SetRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

// This wrapper must already hold a region to receive the result. A null argument becomes a null
// handle and gives RGN_ERROR, except for the second source under RGN_COPY, which is how CopyRgn
// calls it.
int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode) {
    return ::CombineRgn((HRGN)m_hObject, pRgn1 ? (HRGN)pRgn1->m_hObject : nullptr,
                        pRgn2 ? (HRGN)pRgn2->m_hObject : nullptr, nCombineMode);
}

int CRgn::CopyRgn(const CRgn* pRgnSrc) { return CombineRgn(pRgnSrc, nullptr, RGN_COPY); }

// A missing region on either side counts as not equal, even when both are missing.
BOOL CRgn::EqualRgn(const CRgn* pRgn) const {
    auto a = LookupRegion(m_hObject);
    auto b = pRgn ? LookupRegion(pRgn->m_hObject) : nullptr;
    return a && b && a->region == b->region;
}

// Moves the region in place and returns its type, or RGN_ERROR if the wrapper is empty.
int CRgn::OffsetRgn(int x, int y) {
    auto r = LookupRegion(m_hObject);
    if (!r) return RGN_ERROR;
    r->region.translate(x, y);
    return RegionType(r->region);
}

int CRgn::GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox((HRGN)m_hObject, lpRect); }

BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion((HRGN)m_hObject, x, y); }

// True as soon as one pixel is shared. Touching edges do not count: a region over x 0 to 10 and a
// rectangle from 10 to 20 cover pixels 0 to 9 and 10 to 19.
BOOL CRgn::RectInRegion(LPCRECT lpRect) const {
    auto r = LookupRegion(m_hObject);
    return r && lpRect && r->region.intersects(NormalRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom));
}
