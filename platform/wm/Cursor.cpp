// Cursors and icons: handle tables, the standard shapes, the program's drawn resources, icon
// files through Qt, the cursor shown over windows, and drawing icons into device contexts.
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>

#include "platform/wm/Cursor.h"
#include "platform/core/EventLoop.h"
#include "platform/core/File.h"
#include "platform/gdi/detail/DCImpl.h"
#include "platform/gdi/detail/ImageDraw.h"
#include "platform/wm/detail/WndData.h"

using namespace platform::detail;

namespace {

// Standard cursors and icons have fixed handles (base + their IDC_/IDI_ number), so window
// classes can name them before anything is loaded.
const uintptr_t kStandardCursorBase = 0x50000;
// With ids from 32512 up, standard cursor handles run from 0x57F00 to 0x57F8B and icon handles
// from 0x5FF00 to 0x5FF05, both below the first allocated handle, 0x60010, so the ranges cannot
// collide.
const uintptr_t kStandardIconBase = 0x58000;

struct CursorEntry {
    QCursor cursor;
    bool shared { false };
};

// The image is kept in ARGB32, whatever format it came in. IconOf hands out pointers to these
// entries; they stay valid while others are added, until DestroyIcon erases the entry.
struct IconEntry {
    QImage image;
    QPoint hotspot;
    bool shared { false };
};

// One set of tables for the whole program. Cursors and icons draw their handles from the same
// counter, so a created cursor and a created icon never have the same value.
struct Tables {
    std::unordered_map<uintptr_t, CursorEntry> cursors;
    std::unordered_map<uintptr_t, IconEntry> icons;
    std::map<const ImageResource*, HCURSOR> cursorOfResource;
    std::map<const ImageResource*, HICON> iconOfResource;
    uintptr_t next { 0x60010 };
    HCURSOR current { nullptr };
    int showCount { 0 };
    int waitCount { 0 };
    std::optional<QRect> clip;
    HWND mouseWindow { nullptr };
    std::map<HWND, std::pair<HICON, HICON>> windowIcons;  // small, big
    std::optional<QPoint> cursorPos;  // where SetCursorPos put it on a screen that cannot move it
};

// Allocated once and never freed, so the cursors and images are not destroyed during static
// destruction, when Qt may already be gone.
Tables& T() {
    static auto* t = new Tables;
    return *t;
}

// A plain range test, so it also accepts the gaps between the known ids; ShapeOf turns those into
// the arrow.
bool IsStandardCursor(uintptr_t h) { return h >= kStandardCursorBase + 32512 && h <= kStandardCursorBase + 32651; }

Qt::CursorShape ShapeOf(UINT id) {
    switch (id) {
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32516: return Qt::UpArrowCursor;
    case 32640:
    case 32646: return Qt::SizeAllCursor;
    case 32642: return Qt::SizeFDiagCursor;
    case 32643: return Qt::SizeBDiagCursor;
    case 32644: return Qt::SizeHorCursor;
    case 32645: return Qt::SizeVerCursor;
    case 32648: return Qt::ForbiddenCursor;
    case 32649: return Qt::PointingHandCursor;
    case 32650: return Qt::BusyCursor;
    case 32651: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
    }
}

// The exact list LoadCursor accepts. It has to be kept in step with ShapeOf: an id missing here
// cannot be loaded, and one missing there shows as an arrow.
bool KnownStandardCursor(UINT id) {
    switch (id) {
    case 32512: case 32513: case 32514: case 32515: case 32516: case 32640: case 32641: case 32642:
    case 32643: case 32644: case 32645: case 32646: case 32648: case 32649: case 32650: case 32651:
        return true;
    default: return false;
    }
}

QImage ImageOfResource(const ImageResource* r) {
    return ImageFromRows(r->rows, r->cx, r->cy, r->palette, r->paletteCount);
}

// The handle is a number, not a pointer. The counter only grows, so a destroyed cursor's handle is
// not given to a later one and a stale handle finds nothing.
HCURSOR NewCursor(const QCursor& c, bool shared) {
    Tables& t = T();
    auto h = t.next;
    t.next += 4;
    t.cursors[h] = CursorEntry {c, shared};
    return reinterpret_cast<HCURSOR>(h);
}

HICON NewIcon(const QImage& image, QPoint hotspot, bool shared) {
    Tables& t = T();
    auto h = t.next;
    t.next += 4;
    t.icons[h] = IconEntry {image.convertToFormat(QImage::Format_ARGB32), hotspot, shared};
    return reinterpret_cast<HICON>(h);
}

QImage StandardIconImage(UINT id) {
    platform::EnsureApplication();
    QStyle::StandardPixmap sp = QStyle::SP_DesktopIcon;
    switch (id) {
    case 32513: sp = QStyle::SP_MessageBoxCritical; break;
    case 32514: sp = QStyle::SP_MessageBoxQuestion; break;
    case 32515: sp = QStyle::SP_MessageBoxWarning; break;
    case 32516: sp = QStyle::SP_MessageBoxInformation; break;
    default: sp = QStyle::SP_ComputerIcon; break;
    }
    QImage img = QApplication::style()->standardIcon(sp).pixmap(32, 32).toImage();
    // QIcon may return a pixmap of another size than the one asked for, and the standard icons are
    // to be 32 x 32.
    if (img.size() != QSize(32, 32)) img = img.scaled(32, 32);
    return img.convertToFormat(QImage::Format_ARGB32);
}

// Standard icons are drawn on first use: LoadIcon only computes their handle, and the entry is
// made here when something needs the picture. Null for a handle that is neither in the table nor a
// standard one.
const IconEntry* IconOf(HICON h) {
    Tables& t = T();
    auto key = reinterpret_cast<uintptr_t>(h);
    auto it = t.icons.find(key);
    if (it != t.icons.end()) return &it->second;
    if (key > kStandardIconBase + 32511 && key <= kStandardIconBase + 32517) {
        t.icons[key] = IconEntry {StandardIconImage((UINT)(key - kStandardIconBase)), QPoint(), true};
        return &t.icons[key];
    }
    return nullptr;
}

// Returns a null image when Qt cannot read the file. With cx or cy not positive, the first
// readable image is taken at its own size.
QImage LoadImageFile(const char* path, int cx, int cy) {
    QString file = QString::fromStdString(platform::NativePath(path));
    QImageReader reader(file);
    if (!reader.canRead()) return QImage();
    // An icon file holds several sizes: take the nearest one, then make it exactly that size.
    QImage best;
    int bestScore = INT32_MAX;
    // imageCount can be 0 for a format that holds a single image, and such a file still gets one
    // read.
    for (int i = 0; i < std::max(1, reader.imageCount()); ++i) {
        if (i > 0 && !reader.jumpToImage(i)) break;
        QImage img = reader.read();
        if (img.isNull()) continue;
        if (cx <= 0 || cy <= 0) {
            if (best.isNull()) best = img;
            continue;
        }
        // The distance in width plus height. For 32 x 32, a 24 x 24 image scores 16 and beats a 48
        // x 48 one with 32; at equal scores the deeper colour wins.
        int score = std::abs(img.width() - cx) + std::abs(img.height() - cy);
        if (score < bestScore || (score == bestScore && img.depth() > best.depth())) {
            bestScore = score;
            best = img;
        }
    }
    if (best.isNull()) return best;
    if (cx > 0 && cy > 0 && best.size() != QSize(cx, cy))
        best = best.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return best.convertToFormat(QImage::Format_ARGB32);
}

bool RealScreen() {
    return QGuiApplication::platformName() != QLatin1String("offscreen") &&
           QGuiApplication::platformName() != QLatin1String("minimal");
}

// Sets the cursor on a single widget. Without a capture window or a window under the mouse nothing
// is shown now, but SetCursor has already recorded the handle. A null handle hides the cursor.
void ApplyCursor(HCURSOR h) {
    HWND target = CaptureWindow();
    if (!target) target = T().mouseWindow;
    QWidget* w = WidgetFromHandle(target);
    if (!w) return;
    if (h) w->setCursor(CursorOf(h));
    else w->setCursor(Qt::BlankCursor);
}

// Rebuilds the icon from both slots, so setting one keeps the other; Qt then picks the picture
// that fits the size it needs. It goes on the top-level widget, even when hWnd is a child.
void ApplyWindowIcon(HWND hWnd) {
    WndData* d = Data(hWnd);
    if (!d || !d->widget) return;
    auto [small, big] = T().windowIcons[hWnd];
    QIcon icon;
    for (HICON h : {big, small}) {
        if (const IconEntry* e = h ? IconOf(h) : nullptr) icon.addPixmap(QPixmap::fromImage(e->image));
    }
    d->widget->window()->setWindowIcon(icon);
}

}  // namespace

namespace platform::detail {

QImage IconImage(HICON hIcon) {
    const IconEntry* e = IconOf(hIcon);
    return e ? e->image : QImage();
}

QCursor CursorOf(HCURSOR hCursor) {
    auto key = reinterpret_cast<uintptr_t>(hCursor);
    if (IsStandardCursor(key)) return QCursor(ShapeOf((UINT)(key - kStandardCursorBase)));
    auto it = T().cursors.find(key);
    return it == T().cursors.end() ? QCursor(Qt::ArrowCursor) : it->second.cursor;
}

HICON IconFromImage(const QImage& image, bool shared) { return NewIcon(image, QPoint(), shared); }

HWND MouseWindow() { return IsWindow(T().mouseWindow) ? T().mouseWindow : nullptr; }
void NoteMouseWindow(HWND hWnd) { T().mouseWindow = hWnd; }

// Chooses the cursor from the hit-test code. Borders and corners get a sizing arrow, and other
// non-client parts the plain arrow.
void DefaultCursor(WndData* d, int hitTest, UINT message) {
    LPCTSTR shape = IDC_ARROW;
    switch (hitTest) {
    case HTCLIENT:
        // A class without a cursor leaves the present one alone, so the window can manage it by
        // itself.
        if (d->cls.cursor) SetCursor(d->cls.cursor);
        return;
    case HTERROR:
        if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) MessageBeep(0);
        return;
    case HTLEFT:
    case HTRIGHT: shape = IDC_SIZEWE; break;
    case HTTOP:
    case HTBOTTOM: shape = IDC_SIZENS; break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: shape = IDC_SIZENWSE; break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: shape = IDC_SIZENESW; break;
    default: break;
    }
    SetCursor(LoadCursor(nullptr, shape));
}

void ClipToCursorRect(QPoint* global) {
    auto& clip = T().clip;
    if (!clip) return;
    // std::clamp needs an upper bound that is not below the lower one. An empty rectangle from 10
    // to 10 is stored with left 10 and right 9, so the maximum pins x to 10.
    QPoint p(std::clamp(global->x(), clip->left(), std::max(clip->left(), clip->right())),
             std::clamp(global->y(), clip->top(), std::max(clip->top(), clip->bottom())));
    if (p != *global) {
        if (RealScreen()) QCursor::setPos(p);
        *global = p;
    }
}

// Anything but WM_GETICON is taken as WM_SETICON: the handle goes into the slot first, because
// ApplyWindowIcon reads the table, and the previous one is returned to the caller without being
// destroyed.
LRESULT IconMessage(WndData* d, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& icons = T().windowIcons[d->hwnd];
    HICON& slot = wParam ? icons.second : icons.first;  // ICON_BIG is 1
    if (message == WM_GETICON) return reinterpret_cast<LRESULT>(slot);
    HICON old = slot;
    slot = reinterpret_cast<HICON>(lParam);
    ApplyWindowIcon(d->hwnd);
    return reinterpret_cast<LRESULT>(old);
}

}  // namespace platform::detail

// ---- Cursors -------------------------------------------------------------------------------

HCURSOR LoadCursor(HINSTANCE hInstance, LPCTSTR lpCursorName) {
    if (!lpCursorName) return nullptr;
    if (hInstance) {
        if (const ImageResource* r = platform::FindCursorResource(lpCursorName)) {
            Tables& t = T();
            if (auto it = t.cursorOfResource.find(r); it != t.cursorOfResource.end()) return it->second;
            platform::EnsureApplication();
            QCursor c(QPixmap::fromImage(ImageOfResource(r)), r->xHotspot, r->yHotspot);
            HCURSOR h = NewCursor(c, true);
            t.cursorOfResource[r] = h;
            return h;
        }
    }
    if (!IS_INTRESOURCE(lpCursorName)) return nullptr;
    UINT id = (UINT)(ULONG_PTR)lpCursorName;
    if (!KnownStandardCursor(id)) return nullptr;
    // Just arithmetic: no table entry is made, and CursorOf reads the id back out of the handle.
    return reinterpret_cast<HCURSOR>(kStandardCursorBase + id);
}

HCURSOR SetCursor(HCURSOR hCursor) {
    HCURSOR old = T().current;
    T().current = hCursor;
    if (T().waitCount > 0) return old;  // the hourglass stays until the operation ends
    ApplyCursor(hCursor);
    return old;
}

HCURSOR GetCursor() { return T().current; }

BOOL DestroyCursor(HCURSOR hCursor) {
    Tables& t = T();
    auto it = t.cursors.find(reinterpret_cast<uintptr_t>(hCursor));
    if (it == t.cursors.end()) return IsStandardCursor(reinterpret_cast<uintptr_t>(hCursor));
    if (!it->second.shared) t.cursors.erase(it);
    return TRUE;
}

// Only crossing zero touches Qt: 0 to -1 pushes a blank override cursor, -1 to -2 does nothing
// more, and the step from -1 back to 0 pops it.
int ShowCursor(BOOL bShow) {
    Tables& t = T();
    int before = t.showCount;
    t.showCount += bShow ? 1 : -1;
    platform::EnsureApplication();
    if (before >= 0 && t.showCount < 0) QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    if (before < 0 && t.showCount >= 0) QGuiApplication::restoreOverrideCursor();
    return t.showCount;
}

// RECT excludes its right and bottom edges while QRect's corners are inclusive, so 0 to 100 is
// stored as 0 to 99. The pointer itself is not moved until ClipToCursorRect next runs.
BOOL ClipCursor(const RECT* lpRect) {
    if (!lpRect) T().clip.reset();
    else T().clip = QRect(QPoint(lpRect->left, lpRect->top), QPoint(lpRect->right - 1, lpRect->bottom - 1));
    return TRUE;
}

BOOL GetClipCursor(LPRECT lpRect) {
    if (!lpRect) return FALSE;
    if (T().clip) {
        const QRect& c = *T().clip;
        *lpRect = RECT {c.left(), c.top(), c.right() + 1, c.bottom() + 1};
    } else {
        GetWindowRect(GetDesktopWindow(), lpRect);
    }
    return TRUE;
}

BOOL SetCursorPos(int X, int Y) {
    platform::EnsureApplication();
    QPoint p(X, Y);
    ClipToCursorRect(&p);
    QCursor::setPos(p);
    // A screen without a pointer of its own (the tests') remembers the position here.
    if (QCursor::pos() != p) T().cursorPos = p;
    else T().cursorPos.reset();
    return TRUE;
}

namespace platform::detail {
// The position SetCursorPos gave where the screen could not take it.
bool RememberedCursorPos(QPoint* p) {
    if (!T().cursorPos) return false;
    *p = *T().cursorPos;
    return true;
}
void ForgetCursorPos() { T().cursorPos.reset(); }
}  // namespace platform::detail

// ---- Icons ---------------------------------------------------------------------------------

HICON LoadIcon(HINSTANCE hInstance, LPCTSTR lpIconName) {
    if (!lpIconName) return nullptr;
    if (hInstance) {
        if (const ImageResource* r = platform::FindIconResource(lpIconName)) {
            Tables& t = T();
            if (auto it = t.iconOfResource.find(r); it != t.iconOfResource.end()) return it->second;
            // No application object is needed yet, since a QImage, unlike a QPixmap, can exist
            // without one.
            HICON h = NewIcon(ImageOfResource(r), QPoint(r->xHotspot, r->yHotspot), true);
            t.iconOfResource[r] = h;
            return h;
        }
    }
    if (!IS_INTRESOURCE(lpIconName)) return nullptr;
    UINT id = (UINT)(ULONG_PTR)lpIconName;
    if (id < 32512 || id > 32517) return nullptr;
    return reinterpret_cast<HICON>(kStandardIconBase + id);
}

HANDLE LoadImage(HINSTANCE hInst, LPCTSTR name, UINT type, int cx, int cy, UINT fuLoad) {
    if (!name) return nullptr;
    if (type != IMAGE_ICON && type != IMAGE_CURSOR) return nullptr;  // bitmaps: CBitmap::LoadBitmap
    if (fuLoad & LR_DEFAULTSIZE) {
        if (cx == 0) cx = GetSystemMetrics(type == IMAGE_ICON ? SM_CXICON : SM_CXCURSOR);
        if (cy == 0) cy = GetSystemMetrics(type == IMAGE_ICON ? SM_CYICON : SM_CYCURSOR);
    }
    if (fuLoad & LR_LOADFROMFILE) {
        platform::EnsureApplication();
        QImage img = LoadImageFile(name, cx, cy);
        if (img.isNull()) return nullptr;
        if (type == IMAGE_CURSOR) return NewCursor(QCursor(QPixmap::fromImage(img)), false);
        return NewIcon(img, QPoint(), false);
    }
    if (type == IMAGE_CURSOR) {
        HCURSOR h = LoadCursor(hInst, name);
        if (!h) h = LoadCursor(nullptr, name);
        return h;
    }
    HICON h = LoadIcon(hInst, name);
    if (!h) h = LoadIcon(nullptr, name);
    if (!h || cx <= 0 || cy <= 0) return h;
    // A resource icon asked for at another size is a new icon of that size.
    QImage img = IconImage(h);
    // A matching size returns the shared handle, which DestroyIcon leaves alone; a resized copy is
    // the caller's to destroy.
    if (img.size() == QSize(cx, cy)) return h;
    return NewIcon(img.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), QPoint(), false);
}

// The copy is private even when the source is shared, so DestroyIcon really removes it. The hot
// spot comes along.
HICON CopyIcon(HICON hIcon) {
    const IconEntry* e = IconOf(hIcon);
    return e ? NewIcon(e->image, e->hotspot, false) : nullptr;
}

BOOL DestroyIcon(HICON hIcon) {
    Tables& t = T();
    auto it = t.icons.find(reinterpret_cast<uintptr_t>(hIcon));
    if (it == t.icons.end()) return FALSE;
    // A shared icon reports success but stays, since iconOfResource would otherwise keep handing
    // out a dead handle.
    if (!it->second.shared) t.icons.erase(it);
    return TRUE;
}

BOOL GetIconSize(HICON hIcon, SIZE* pSize) {
    const IconEntry* e = IconOf(hIcon);
    if (!e || !pSize) return FALSE;
    *pSize = SIZE {e->image.width(), e->image.height()};
    return TRUE;
}

BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon) {
    CDC* dc = CDC::FromHandle(hDC);
    return dc ? dc->DrawIcon(X, Y, hIcon) : FALSE;
}

// A positive width or height wins, then the system size when DI_DEFAULTSIZE is set, then the
// image's own: 0 without the flag draws a 48-pixel image at 48. The other diFlags and the
// animation step have no effect.
BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT, HBRUSH hbrFlickerFreeDraw,
                UINT diFlags) {
    CDC* dc = CDC::FromHandle(hdc);
    const IconEntry* e = IconOf(hIcon);
    if (!dc || !e) return FALSE;
    if (cxWidth == 0 && (diFlags & DI_DEFAULTSIZE)) cxWidth = GetSystemMetrics(SM_CXICON);
    if (cyWidth == 0 && (diFlags & DI_DEFAULTSIZE)) cyWidth = GetSystemMetrics(SM_CYICON);
    int w = cxWidth > 0 ? cxWidth : e->image.width(), h = cyWidth > 0 ? cyWidth : e->image.height();
    // The background goes down first so that it shows through the transparent parts of the icon.
    if (hbrFlickerFreeDraw) {
        CRect r(xLeft, yTop, xLeft + w, yTop + h);
        dc->FillRect(&r, CBrush::FromHandle(hbrFlickerFreeDraw));
    }
    return DrawImage(dc, xLeft, yTop, e->image, w, h, false) ? TRUE : FALSE;
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon) {
    const IconEntry* e = IconOf(hIcon);
    return e && DrawImage(this, x, y, e->image) ? TRUE : FALSE;
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bBigIcon ? 1 : 0, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const {
    return reinterpret_cast<HICON>(::SendMessage(m_hWnd, WM_GETICON, bBigIcon ? 1 : 0, 0));
}

// ---- The wait cursor -----------------------------------------------------------------------

namespace platform {

// Calls nest: two begins need two ends, and only the first begin and the last end push and pop
// Qt's override cursor.
void DoWaitCursor(int nCode) {
    Tables& t = T();
    EnsureApplication();
    if (nCode > 0) {
        if (t.waitCount++ == 0) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (nCode < 0) {
        // An end without a begin is ignored, so the count cannot go below 0.
        if (t.waitCount > 0 && --t.waitCount == 0) {
            QGuiApplication::restoreOverrideCursor();
            // SetCursor only recorded its handle while the wait cursor was up, so the latest one
            // is shown now.
            ApplyCursor(t.current);
        }
    } else if (t.waitCount > 0) {
        QGuiApplication::changeOverrideCursor(Qt::WaitCursor);
    }
}

}  // namespace platform

CWaitCursor::CWaitCursor() { platform::DoWaitCursor(1); }
CWaitCursor::~CWaitCursor() { platform::DoWaitCursor(-1); }
void CWaitCursor::Restore() { platform::DoWaitCursor(0); }

// These share one count with CWaitCursor, so both kinds can be nested in each other.
void CCmdTarget::BeginWaitCursor() { platform::DoWaitCursor(1); }
void CCmdTarget::EndWaitCursor() { platform::DoWaitCursor(-1); }
void CCmdTarget::RestoreWaitCursor() { platform::DoWaitCursor(0); }
