// Cursors and icons: standard and drawn resources, the cursor a window shows (its class's, or
// what its WM_SETCURSOR handler sets), the wait cursor, icon files and drawing icons.
#include <QGuiApplication>
#include <QImage>
#include <QWidget>

#include "platform/afx/App.h"
#include "platform/wm/Cursor.h"
#include "platform/gdi/DC.h"
#include "platform/core/Resources.h"
#include "platform/wm/SimInput.h"
#include "platform/wm/detail/WndImpl.h"
#include "tests/platform/TempDir.h"
#include "tests/platform/WndTestUtil.h"

namespace {

const char* const kArrowRows[] = {
    "k.......",
    "kk......",
    "kwk.....",
    "kwwk....",
    "kwwwk...",
    "kwwwwk..",
    "kkkkkkk.",
    "........",
};
// Only columns and rows 1 and 2 are set, so an icon made from these rows shows both its colour and
// its transparent border.
const char* const kDotRows[] = {
    "....",
    ".rr.",
    ".rr.",
    "....",
};
const ImagePaletteEntry kGreen[] = {{'x', RGB(0, 200, 0)}};
const char* const kGreenRows[] = {"xx", "xx"};
const ImageResource kCursors[] = {
    {9001, nullptr, 8, 8, kArrowRows, nullptr, 0, 1, 2},
    {0, "PENCIL", 8, 8, kArrowRows, nullptr, 0, 0, 7},
};
// The first icon brings no palette, so its r comes out as the built-in red; the second brings
// kGreen, whose one entry gives x its colour.
const ImageResource kIcons[] = {
    {9002, nullptr, 4, 4, kDotRows, nullptr, 0, 0, 0},
    {9003, nullptr, 2, 2, kGreenRows, kGreen, 1, 0, 0},
};

class CursorTest : public WndTest {
protected:
    void SetUp() override {
        WndTest::SetUp();
        platform::RegisterCursorTable(kCursors, 2);
        platform::RegisterIconTable(kIcons, 2);
    }
};

TEST_F(CursorTest, LoadingGivesTheSameHandleForTheSameCursor) {
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow, LoadCursor(nullptr, IDC_ARROW));
    EXPECT_NE(arrow, LoadCursor(nullptr, IDC_SIZEWE));
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(31000)), nullptr);
    HCURSOR own = LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(9001));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own, LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(9001)));
    EXPECT_NE(LoadCursor(AfxGetInstanceHandle(), "pencil"), nullptr);  // names without case
    // A standard cursor asked for through the program's own instance is not in kCursors, yet it
    // gives the very handle the null instance gives.
    EXPECT_EQ(LoadCursor(AfxGetInstanceHandle(), IDC_SIZENS), LoadCursor(nullptr, IDC_SIZENS));
    EXPECT_TRUE(DestroyCursor(own));  // shared: it stays
    EXPECT_EQ(own, LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(9001)));
}

TEST_F(CursorTest, WindowShowsItsClassCursorUnderTheMouse) {
    CWnd w;
    LPCTSTR cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_CROSS));
    MakeTop(w, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, cls);
    platform::SimulateMouse(w.m_hWnd, WM_MOUSEMOVE, POINT {20, 20});
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_CROSS));
    EXPECT_EQ(platform::detail::WidgetFromHandle(w.m_hWnd)->cursor().shape(), Qt::CrossCursor);
    w.DestroyWindow();
}

class HandWnd : public CWnd {
public:
    // Answers only for its own client area. TRUE ends the matter; elsewhere, or for a child window
    // passed as pWnd, the base class chooses.
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override {
        if (nHitTest == HTCLIENT && pWnd == this) {
            SetCursor(LoadCursor(nullptr, IDC_HAND));
            return TRUE;
        }
        return CWnd::OnSetCursor(pWnd, nHitTest, message);
    }
};

TEST_F(CursorTest, SetCursorHandlerWinsOverTheClassCursor) {
    HandWnd w;
    LPCTSTR cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_CROSS));
    MakeTop(w, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, cls);
    platform::SimulateMouse(w.m_hWnd, WM_MOUSEMOVE, POINT {20, 20});
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));
    EXPECT_EQ(platform::detail::WidgetFromHandle(w.m_hWnd)->cursor().shape(), Qt::PointingHandCursor);
    w.DestroyWindow();
}

TEST_F(CursorTest, ParentMayChooseTheCursorOfItsChildren) {
    class Parent : public CWnd {
    public:
        // The request for a child's mouse move reaches the parent first, with the child as pWnd.
        // Returning TRUE stops it there, so the child never gets to set its class's I-beam.
        BOOL OnSetCursor(CWnd* pWnd, UINT, UINT) override {
            asked = pWnd;
            SetCursor(LoadCursor(nullptr, IDC_NO));
            return TRUE;
        }
        CWnd* asked { nullptr };
    } parent;
    MakeTop(parent, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    CWnd child;
    LPCTSTR cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_IBEAM));
    MakeChild(child, parent, 5, CRect(10, 10, 100, 100), WS_VISIBLE, cls);
    platform::SimulateMouse(child.m_hWnd, WM_MOUSEMOVE, POINT {5, 5});
    EXPECT_EQ(parent.asked, &child);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_NO));
    parent.DestroyWindow();
}

TEST_F(CursorTest, WaitCursorCoversEverythingWhileItLives) {
    // Qt keeps override cursors on a stack for the whole application. Null means the stack is
    // empty, so nothing left over can hide what CWaitCursor does.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        CWaitCursor wait;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            CWaitCursor nested;
            SetCursor(LoadCursor(nullptr, IDC_HAND));  // stays the hourglass
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        // The inner object has gone but the outer one still holds the override, so the wait cursor
        // ends with the last of them.
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(CursorTest, ClipAndPosition) {
    RECT r {10, 20, 110, 220};
    ClipCursor(&r);
    RECT back {};
    GetClipCursor(&back);
    EXPECT_EQ(CRect(back), CRect(r));
    // The right and bottom edges of r lie outside it: x 500 comes back to 109, one short of 110,
    // and y 5 is raised to the top edge, 20.
    SetCursorPos(500, 5);  // kept inside
    POINT p {};
    GetCursorPos(&p);
    EXPECT_EQ(CPoint(p), CPoint(109, 20));
    ClipCursor(nullptr);
    SetCursorPos(300, 200);
    GetCursorPos(&p);
    EXPECT_EQ(CPoint(p), CPoint(300, 200));
}

// ---- Icons ---------------------------------------------------------------------------------

TEST_F(CursorTest, DrawnIconIsBlendedOntoTheDC) {
    HICON dot = LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(9002));
    ASSERT_NE(dot, nullptr);
    SIZE s {};
    ASSERT_TRUE(GetIconSize(dot, &s));
    EXPECT_EQ(CSize(s), CSize(4, 4));
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&mem, 10, 10);
    CBitmap* old = mem.SelectObject(&bmp);
    mem.FillSolidRect(0, 0, 10, 10, RGB(0, 0, 255));
    // Drawn at (3, 3), the icon covers pixels 3 to 6, and its red middle, 1 and 2 from its corner,
    // lands on 4 and 5. Pixel 7 is one past it.
    ASSERT_TRUE(mem.DrawIcon(3, 3, dot));
    EXPECT_EQ(mem.GetPixel(3, 3), RGB(0, 0, 255));  // transparent corner
    EXPECT_EQ(mem.GetPixel(4, 4), RGB(255, 0, 0));
    EXPECT_EQ(mem.GetPixel(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(mem.GetPixel(7, 7), RGB(0, 0, 255));
    HICON green = LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(9003));
    // At its own size the icon would end at pixel 1; (3, 3), still blue until now, turns green
    // only if it is stretched.
    ASSERT_TRUE(DrawIconEx(mem.m_hDC, 0, 0, green, 4, 4, 0, nullptr, DI_NORMAL));  // scaled to 4 x 4
    EXPECT_EQ(mem.GetPixel(3, 3), RGB(0, 200, 0));
    // The old bitmap goes back first because bmp, declared after mem, is destroyed before it and
    // must not still be selected then.
    mem.SelectObject(old);
    EXPECT_NE(LoadIcon(nullptr, IDI_INFORMATION), nullptr);
    EXPECT_EQ(LoadIcon(nullptr, MAKEINTRESOURCE(9002)), nullptr);  // not a standard icon
}

TEST_F(CursorTest, IconFileLoadsAtTheAskedSizeAndBecomesTheWindowsIcon) {
    TempDir dir;
    std::string path = dir / "app.ico";
    QImage big(32, 32, QImage::Format_ARGB32);
    big.fill(QColor(0, 128, 255));
    ASSERT_TRUE(big.save(QString::fromStdString(path), "ICO"));
    HICON icon = (HICON)LoadImage(nullptr, path.c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE);
    ASSERT_NE(icon, nullptr);
    SIZE s {};
    GetIconSize(icon, &s);
    EXPECT_EQ(CSize(s), CSize(16, 16));
    EXPECT_EQ(LoadImage(nullptr, (dir / "missing.ico").c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE), nullptr);
    CWnd w;
    MakeTop(w);
    // SetIcon returns the icon it replaces, and a new window has none. FALSE is the small icon and
    // TRUE the big one; setting one leaves the other empty.
    EXPECT_EQ(w.SetIcon(icon, FALSE), nullptr);
    EXPECT_EQ(w.GetIcon(FALSE), icon);
    EXPECT_EQ(w.GetIcon(TRUE), nullptr);
    EXPECT_FALSE(platform::detail::WidgetFromHandle(w.m_hWnd)->windowIcon().isNull());
    w.DestroyWindow();
    // An icon loaded from a file belongs to the caller, unlike the shared cursors above, so
    // destroying it works once and the second call finds a dead handle.
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
}

}  // namespace
