/*
 * Gives plain coordinate structs and classes derived from them that add arithmetic but no data.
 * Points and sizes move and stretch rectangles, and the rectangle operators go through methods
 * such as OffsetRect, IntersectRect and UnionRect. The free functions at the end offer the same
 * operations on plain structs. No edge order is enforced, so a rectangle may stay inverted until
 * NormalizeRect is called.
 */
#pragma once
// RECT/POINT/SIZE and their MFC classes with Win32 semantics: a rectangle covers
// [left, right) x [top, bottom).
#include <algorithm>

#include "platform/core/Types.h"

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
// The field order matters: CRect::TopLeft and BottomRight view left/top and right/bottom as a
// CPoint, whose x comes before y.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;
typedef POINT* LPPOINT;
typedef SIZE* LPSIZE;

// A width or height the way 32-bit Windows computes it, wrapping: the default rectangle of
// frames (CW_USEDEFAULT, CW_USEDEFAULT, 0, 0) gives CW_USEDEFAULT, not an overflow.
inline int WrappedExtent(LONG from, LONG to) { return (int)(uint32_t(to) - uint32_t(from)); }

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int x, int y) : SIZE{x, y} {}
    CSize(SIZE s) : SIZE(s) {}
    bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const { return !(*this == s); }
    CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    void operator+=(SIZE s) { cx += s.cx; cy += s.cy; }
    void operator-=(SIZE s) { cx -= s.cx; cy -= s.cy; }
};

class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x, int y) : POINT{x, y} {}
    CPoint(POINT p) : POINT(p) {}
    explicit CPoint(SIZE s) : POINT{s.cx, s.cy} {}
    // As Win32's MAKEPOINTS: x in the low word, y in the high word, both signed.
    explicit CPoint(DWORD dw) : POINT{(SHORT)LOWORD(dw), (SHORT)HIWORD(dw)} {}
    void Offset(int dx, int dy) { x += dx; y += dy; }
    void Offset(POINT p) { x += p.x; y += p.y; }
    void Offset(SIZE s) { x += s.cx; y += s.cy; }
    bool operator==(POINT p) const { return x == p.x && y == p.y; }
    bool operator!=(POINT p) const { return !(*this == p); }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    // Point minus point is a distance, so it yields a CSize: (7, 9) - (2, 3) is 5 by 6.
    // Subtracting a size yields a point instead.
    CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
    void operator+=(SIZE s) { x += s.cx; y += s.cy; }
    void operator-=(SIZE s) { x -= s.cx; y -= s.cy; }
    void operator+=(POINT p) { x += p.x; y += p.y; }
    void operator-=(POINT p) { x -= p.x; y -= p.y; }
};

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    CRect(LPCRECT r) : RECT(*r) {}
    CRect(POINT p, SIZE s) : RECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
    CRect(POINT tl, POINT br) : RECT{tl.x, tl.y, br.x, br.y} {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // Returns a reference into the rectangle, so changing the point moves these two edges, leaves
    // the other two and thereby resizes it.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    // Integer division drops the half toward zero: edges 1 and 4 give 2, edges -4 and -1 give -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // Inverted edges count as empty too, not just a zero extent. IsRectNull is narrower: (5, 5, 5,
    // 5) is empty but not null.
    bool IsRectEmpty() const { return left >= right || top >= bottom; }
    bool IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
    bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(LPCRECT r) { *static_cast<RECT*>(this) = *r; }
    bool EqualRect(LPCRECT r) const {
        return left == r->left && top == r->top && right == r->right && bottom == r->bottom;
    }
    // Each side moves by the amount, so the extent changes by twice that: (10, 10, 20, 20)
    // inflated by 2 and 1 becomes (8, 9, 22, 21). Negative amounts shrink, which DeflateRect
    // relies on.
    void InflateRect(int x, int y) { left -= x; top -= y; right += x; bottom += y; }
    void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
    void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
    void DeflateRect(int x, int y) { InflateRect(-x, -y); }
    void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
    // Nothing stops the edges from crossing: taking 6 off both left and right of a width of 10
    // leaves -2, which IsRectEmpty reports as empty.
    void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }
    void OffsetRect(int x, int y) { left += x; right += x; top += y; bottom += y; }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    // Turns (20, 5, 10, 15) into (10, 5, 20, 15). PtInRect finds no point in an inverted
    // rectangle, so corners given in arbitrary order need this first.
    void NormalizeRect() {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
    // The far edge goes first, because Width still needs the old left: 10..30 moved to 50 becomes
    // 50..70.
    void MoveToX(int x) { right = x + Width(); left = x; }
    void MoveToY(int y) { bottom = y + Height(); top = y; }
    void MoveToXY(int x, int y) { MoveToX(x); MoveToY(y); }
    // Both return whether the result is not empty; an empty result is set to all zeros.
    BOOL IntersectRect(LPCRECT a, LPCRECT b) {
        // The inner edges win: 0..10 and 5..20 overlap in 5..10, while 0..10 and 10..20 give
        // 10..10, which is empty. The arguments are computed before SetRect stores them, so a or b
        // may be this rectangle.
        SetRect(std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                std::min(a->bottom, b->bottom));
        if (IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        return TRUE;
    }
    BOOL UnionRect(LPCRECT a, LPCRECT b) {
        // An empty rectangle is left out, otherwise its position would stretch the union: (0, 0,
        // 0, 0) with (50, 50, 60, 60) gives the latter, not (0, 0, 60, 60).
        CRect ra(a), rb(b);
        if (ra.IsRectEmpty()) { *this = rb; return !IsRectEmpty(); }
        if (rb.IsRectEmpty()) { *this = ra; return !IsRectEmpty(); }
        SetRect(std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom));
        return TRUE;
    }

    bool operator==(const RECT& r) const { return EqualRect(&r); }
    bool operator!=(const RECT& r) const { return !EqualRect(&r); }
    void operator+=(POINT p) { OffsetRect(p); }
    void operator-=(POINT p) { OffsetRect(-p.x, -p.y); }
    CRect operator+(POINT p) const { CRect r(*this); r.OffsetRect(p); return r; }
    CRect operator-(POINT p) const { CRect r(*this); r.OffsetRect(-p.x, -p.y); return r; }
    CRect operator&(const RECT& r) const { CRect x; x.IntersectRect(this, &r); return x; }
    CRect operator|(const RECT& r) const { CRect x; x.UnionRect(this, &r); return x; }
};

// The test runs on a CRect copy, so the struct passed in is not changed.
inline BOOL PtInRect(const RECT* r, POINT p) { return CRect(r).PtInRect(p); }
inline BOOL IsRectEmpty(const RECT* r) { return CRect(r).IsRectEmpty(); }
inline BOOL SetRect(RECT* r, int l, int t, int rr, int b) { *r = RECT{l, t, rr, b}; return TRUE; }
inline BOOL OffsetRect(RECT* r, int x, int y) { static_cast<CRect*>(r)->OffsetRect(x, y); return TRUE; }
inline BOOL InflateRect(RECT* r, int x, int y) { static_cast<CRect*>(r)->InflateRect(x, y); return TRUE; }
inline BOOL IntersectRect(RECT* d, const RECT* a, const RECT* b) { return static_cast<CRect*>(d)->IntersectRect(a, b); }
inline BOOL UnionRect(RECT* d, const RECT* a, const RECT* b) { return static_cast<CRect*>(d)->UnionRect(a, b); }
inline BOOL CopyRect(RECT* d, const RECT* s) { *d = *s; return TRUE; }
inline BOOL EqualRect(const RECT* a, const RECT* b) { return CRect(a).EqualRect(b); }
