/*
 * Paints the tabs of a group whose selected id lives in one variable shared by pointer. Drawing
 * also moves the selection: a button drawn with the focus writes its id there and invalidates the
 * previous one, which then repaints itself closed. The picture is built in a memory bitmap and
 * copied to the screen in one step, so no half-drawn tab is seen.
 */
#include "framework/SelfdrawButton.h"

#include "platform/gdi/DC.h"
#include "platform/wm/OwnerDraw.h"

IMPLEMENT_DYNAMIC(CSelfdrawButton, CButton)

BEGIN_MESSAGE_MAP(CSelfdrawButton, CButton)
END_MESSAGE_MAP()

namespace {

constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The list needs at least one point, because the first is read unchecked. LineTo leaves out the
// last pixel of the run.
void Line(CDC& dc, CPen& pen, std::initializer_list<POINT> points) {
    CPen* pOld = dc.SelectObject(&pen);
    auto p = points.begin();
    dc.MoveTo(*p);
    for (++p; p != points.end(); ++p) dc.LineTo(*p);
    dc.SelectObject(pOld);
}

}  // namespace

// The caption is copied once, so a later change of the window text needs another call. The
// selection variable and the font are kept as pointers and must outlive the button's drawing.
void CSelfdrawButton::SetGroup(UINT* pGroupSelection, CFont* pFont) {
    GetWindowText(m_strCaption);
    m_pGroupSelection = pGroupSelection;
    m_pFont = pFont;
}

void CSelfdrawButton::DrawItem(LPDRAWITEMSTRUCT dis) {
    // 1.
    const UINT id = (UINT)GetDlgCtrlID();
    bool selected = m_pGroupSelection && *m_pGroupSelection == id;
    if ((dis->itemState & ODS_FOCUS) && !selected && m_pGroupSelection) {
        if (CWnd* pParent = GetParent()) {
            // Has to come before the assignment below, while the shared variable still names the
            // previous tab.
            if (CWnd* pPrevious = pParent->GetDlgItem((int)*m_pGroupSelection)) pPrevious->Invalidate();
        }
        *m_pGroupSelection = id;
        selected = true;
    }
    // 2.
    if (m_bPressed && selected && dis->itemAction != ODA_DRAWENTIRE) return;
    // Remembers what is being drawn, so that the test above can skip mere focus or press changes
    // on a tab already open.
    m_bPressed = selected ? 1 : 0;

    CDC* pDC = CDC::FromHandle(dis->hDC);
    if (!pDC) return;
    const CRect item(dis->rcItem);
    const int w = item.Width(), h = item.Height();
    CDC memory;
    CBitmap bitmap;
    if (!memory.CreateCompatibleDC(pDC) || !bitmap.CreateCompatibleBitmap(pDC, w, h)) return;
    CBitmap* pOldBitmap = memory.SelectObject(&bitmap);
    const int left = 0, top = 0, right = w, bottom = h;

    // 3.
    CPen black(PS_SOLID, 1, kBlack), grey(PS_SOLID, 1, kGrey), white2(PS_INSIDEFRAME, 2, kWhite);
    CBrush face(kFace);
    CPen* pOldPen = memory.SelectObject(&black);
    CBrush* pOldBrush = memory.SelectObject(&face);
    memory.Rectangle(left, top, right, bottom);
    memory.SelectObject(pOldBrush);
    memory.SelectObject(pOldPen);
    CFont* pFont = m_pFont ? m_pFont : GetFont();
    CFont* pOldFont = pFont ? memory.SelectObject(pFont) : nullptr;
    memory.SetBkMode(TRANSPARENT);
    memory.SetTextColor(kBlack);
    CRect text(left, top, right, bottom);
    memory.DrawText(m_strCaption, &text, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    if (pOldFont) memory.SelectObject(pOldFont);
    // White along the left and top, grey along the right, gives a raised look. On a button 80 wide
    // the greys lie at x 77 and 78, just inside the black frame at 79.
    Line(memory, white2, {{left + 2, bottom - 2}, {left + 2, top + 2}, {right - 2, top + 2}});
    Line(memory, grey, {{right - 3, top + 3}, {right - 3, bottom}});
    Line(memory, grey, {{right - 2, bottom}, {right - 2, top + 1}});

    // 4. The selected tab is open towards the area below it.
    if (m_bPressed) {
        CPen light(PS_SOLID, 1, kFace);
        // Covers the bottom row of the black frame with the face colour, which removes the border
        // towards the area below.
        Line(memory, light, {{left + 3, bottom - 1}, {right - 3, bottom - 1}});
        for (POINT p : {POINT{left, bottom - 2}, POINT{right - 1, bottom - 2}, POINT{left, bottom - 1}, POINT{left + 1, bottom - 1},
                        POINT{left + 2, bottom - 1}, POINT{right - 1, bottom - 1}, POINT{right - 2, bottom - 1}})
            memory.SetPixel(p, kWhite);
    } else {
        Line(memory, black, {{left + 1, bottom - 3}, {right - 1, bottom - 3}});
        Line(memory, white2, {{left, bottom - 1}, {right, bottom - 1}});
    }

    // 5.
    pDC->BitBlt(item.left, item.top, w, h, &memory, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while selected into a DC, so the old one goes back before the
    // locals are destroyed.
    memory.SelectObject(pOldBitmap);
}
