// CToolBar: buttons laid out along the bar, drawn flat or raised with their pictures, pressed
// and hot states, clicks sent to the owner, and the idle update through CToolCmdUI.
#include "platform/afx/ToolBar.h"

#include <QWidget>

#include <vector>

#include "platform/gdi/DC.h"
#include "platform/core/Resources.h"
#include "platform/gdi/detail/ImageDraw.h"
#include "platform/wm/detail/WndImpl.h"

// Holds a list of buttons and a strip of pictures, and does its own layout, painting and mouse
// handling. Layout turns the list into client rectangles for one direction; painting, hit-testing
// and GetItemRect each run it first, so they agree on where a button is. A click is a press that
// captures the mouse, moves that track whether it is still over the button, and a release that
// updates the check state and sends WM_COMMAND to the owner. At idle time CToolCmdUI writes the
// handlers' answers back through SetButtonStyle, which repaints only on a change.
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
END_MESSAGE_MAP()

namespace {

// Runs while a button is hot; OnTimer uses it to notice that the mouse has gone.
const UINT_PTR kHotTimer = 0xE7E1;
// Width of a separator whose iImage does not give one.
const int kSeparatorWidth = 8;

// The buttons changed size or number: the bar repaints and the frame lays out again.
void Relayout(CToolBar* bar) {
    // Before the window exists there is nothing to repaint, and the first layout will read the
    // buttons anyway.
    if (!bar->m_hWnd) return;
    bar->Invalidate();
    if (CFrameWnd* frame = bar->GetParentFrame()) frame->DelayRecalcLayout();
}

// Buttons run down a bar docked at a side; a floating bar has them in one row.
bool ButtonsAcross(DWORD dwStyle) { return !((dwStyle & CBRS_ORIENT_VERT) && !(dwStyle & CBRS_FLOATING)); }

}  // namespace

// The update handlers' view of one button.
class CToolCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override {
        m_bEnableChanged = TRUE;
        auto* bar = static_cast<CToolBar*>(m_pOther);
        UINT style = bar->GetButtonStyle((int)m_nIndex) & ~TBBS_DISABLED;
        // Disabling also drops TBBS_PRESSED, so a button cannot stay drawn as held down once it is
        // disabled.
        if (!bOn) style = (style | TBBS_DISABLED) & ~TBBS_PRESSED;
        bar->SetButtonStyle((int)m_nIndex, style);
    }
    // 1 is checked, 2 is indeterminate, and other values clear both. TBBS_CHECKBOX is always
    // added, so once a handler has called this, OnLButtonUp also toggles the button on a click.
    void SetCheck(int nCheck) override {
        auto* bar = static_cast<CToolBar*>(m_pOther);
        UINT style = bar->GetButtonStyle((int)m_nIndex) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
        if (nCheck == 1) style |= TBBS_CHECKED;
        else if (nCheck == 2) style |= TBBS_INDETERMINATE;
        bar->SetButtonStyle((int)m_nIndex, style | TBBS_CHECKBOX);
    }
    void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
    // A command's update handler often sets a menu text as well; ignoring it keeps that text off
    // the button.
    void SetText(LPCTSTR) override {}
};

struct CToolBar::Impl {
    std::vector<Button> buttons;
    // The pictures side by side, each m_sizeImage.cx wide; a button's iImage counts them from the
    // left. Null until a bitmap is loaded, and then buttons are drawn without pictures.
    QImage strip;
    std::vector<CRect> rects;  // client rectangles, from the last layout
    bool horz { true };
};

CToolBar::CToolBar() : m_pImpl(std::make_unique<Impl>()) {
    // Tool bars keep a little air around their buttons.
    m_cxLeftBorder = m_cxRightBorder = 2;
    m_cyTopBorder = m_cyBottomBorder = 2;
}

CToolBar::~CToolBar() = default;

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    // CreateEx overwrites the four borders, so the current ones are handed through. The CRect here
    // is just four widths, not a rectangle.
    return CreateEx(pParentWnd, 0, dwStyle, CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID) {
    if (!pParentWnd) return FALSE;
    m_cxLeftBorder = rcBorders.left;
    m_cxRightBorder = rcBorders.right;
    m_cyTopBorder = rcBorders.top;
    m_cyBottomBorder = rcBorders.bottom;
    // The style is split: CBRS_ bits steer docking, tips and direction, dwCtrlStyle holds the
    // TBSTYLE_ look, and only visibility and enabling reach the window.
    m_dwStyle = dwStyle & CBRS_ALL;
    m_dwCtrlStyle = dwCtrlStyle;
    DWORD wndStyle = (dwStyle & (WS_VISIBLE | WS_DISABLED)) | WS_CHILD | WS_CLIPSIBLINGS;
    if (!CWnd::Create(AFX_WNDCONTROLBAR, nullptr, wndStyle, CRect(0, 0, 0, 0), pParentWnd, nID, nullptr)) return FALSE;
    SetOwner(pParentWnd);
    return TRUE;
}

void CToolBar::SetToolBarStyle(DWORD dwStyle) {
    m_dwCtrlStyle = dwStyle;
    Invalidate();
}

BOOL CToolBar::LoadToolBar(UINT nIDResource) {
    const ToolBarResource* r = platform::FindToolBarResource(nIDResource);
    if (!r) return FALSE;
    // Sizes come first because SetButtons is the step that asks the frame for a new layout. The
    // button is seven pixels larger than its picture each way, so 16 by 15 gives 23 by 22.
    SetSizes(CSize(r->cxImage + 7, r->cyImage + 7), CSize(r->cxImage, r->cyImage));
    if (!SetButtons(r->buttons, (int)r->count)) return FALSE;
    // If this fails the result is FALSE, but the new sizes and buttons stay in place.
    return LoadBitmap(nIDResource);
}

BOOL CToolBar::LoadBitmap(UINT nIDResource) {
    const ToolBarResource* r = platform::FindToolBarResource(nIDResource);
    if (!r || !r->strip) return FALSE;
    int images = 0;
    // Separators have no picture in the strip: five ids with one separator and 16 pixel pictures
    // make a strip 64 wide.
    for (size_t i = 0; i < r->count; ++i) images += r->buttons[i] != ID_SEPARATOR;
    m_pImpl->strip = platform::detail::ImageFromRows(r->strip, r->cxImage * images, r->cyImage, r->palette, r->paletteCount);
    Invalidate();
    return TRUE;
}

// Copies the pixels, so the bar keeps no tie to the bitmap afterwards. It changes neither the
// buttons nor the sizes, and m_sizeImage must match the pictures for them to be cut out correctly.
BOOL CToolBar::SetBitmap(HBITMAP hbmImageWell) {
    CBitmap* bmp = CBitmap::FromHandle(hbmImageWell);
    BITMAP info {};
    if (!bmp || !bmp->GetBitmap(&info)) return FALSE;
    // Through a memory DC: the bitmap's pixels become the strip (light grey is transparent, as
    // tool bar bitmaps are drawn on the button face).
    CDC mem;
    if (!mem.CreateCompatibleDC(nullptr)) return FALSE;
    CBitmap* old = mem.SelectObject(bmp);
    QImage strip(info.bmWidth, info.bmHeight, QImage::Format_ARGB32);
    for (int y = 0; y < info.bmHeight; ++y) {
        for (int x = 0; x < info.bmWidth; ++x) {
            COLORREF c = mem.GetPixel(x, y);
            // A zero pixel is fully transparent; other colours get full alpha.
            strip.setPixel(x, y, c == RGB(192, 192, 192) ? 0u : (0xFF000000u | qRgb(GetRValue(c), GetGValue(c), GetBValue(c))));
        }
    }
    // The bitmap has to leave the memory DC before that DC goes away, or the caller could not use
    // it elsewhere.
    mem.SelectObject(old);
    m_pImpl->strip = strip;
    Invalidate();
    return TRUE;
}

// Numbers the pictures in order, skipping separators: a button, a separator and a button get
// images 0, 0 and 1. With a null array the buttons keep the default id and are numbered all the
// same, ready for SetButtonInfo.
BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
    auto& buttons = m_pImpl->buttons;
    buttons.clear();
    int image = 0;
    for (int i = 0; i < nIDCount; ++i) {
        Button b;
        if (lpIDArray) {
            b.nID = lpIDArray[i];
            if (b.nID == ID_SEPARATOR) {
                b.nStyle = TBBS_SEPARATOR;
                // For a separator iImage is a width, and zero selects kSeparatorWidth in Layout.
                b.iImage = 0;
            } else {
                b.iImage = image++;
            }
        } else {
            b.iImage = image++;
        }
        buttons.push_back(b);
    }
    Relayout(this);
    return TRUE;
}

// Repaints but does not ask the frame for a new layout; on a bar already shown the caller has to
// do that.
void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
    m_sizeButton = sizeButton;
    m_sizeImage = sizeImage;
    if (m_hWnd) Invalidate();
}

// Reaches the height through the borders, with the odd pixel at the bottom: 29 around a button of
// 22 gives 3 above and 4 below. A height smaller than the button gives zero borders, and the bar
// stays as high as its buttons.
void CToolBar::SetHeight(int cyHeight) {
    int inside = m_sizeButton.cy;
    m_cyTopBorder = std::max(0, (cyHeight - inside) / 2);
    m_cyBottomBorder = std::max(0, cyHeight - inside - m_cyTopBorder);
    if (m_hWnd) Invalidate();
}

int CToolBar::GetCount() const { return (int)m_pImpl->buttons.size(); }

int CToolBar::CommandToIndex(UINT nIDFind) const {
    const auto& buttons = m_pImpl->buttons;
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i].nID == nIDFind) return (int)i;
    }
    return -1;
}

UINT CToolBar::GetItemID(int nIndex) const {
    const auto& buttons = m_pImpl->buttons;
    return nIndex >= 0 && (size_t)nIndex < buttons.size() ? buttons[(size_t)nIndex].nID : 0;
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
    // Uses the direction of the last placed layout, while hit-testing and painting derive it from
    // the bar's style.
    Layout(m_pImpl->horz, true);
    const auto& rects = m_pImpl->rects;
    *lpRect = nIndex >= 0 && (size_t)nIndex < rects.size() ? rects[(size_t)nIndex] : CRect();
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
    const auto& buttons = m_pImpl->buttons;
    return nIndex >= 0 && (size_t)nIndex < buttons.size() ? buttons[(size_t)nIndex].nStyle : 0;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
    auto& buttons = m_pImpl->buttons;
    if (nIndex < 0 || (size_t)nIndex >= buttons.size()) return;
    Button& b = buttons[(size_t)nIndex];
    if (b.nStyle == nStyle) return;
    // Only these two bits move the other buttons; the rest change the look of this one, so
    // repainting it is enough. An unchanged style has already returned above, which keeps idle
    // updates cheap.
    bool sizeChanged = ((b.nStyle ^ nStyle) & (TBBS_SEPARATOR | TBBS_HIDDEN)) != 0;
    b.nStyle = nStyle;
    if (sizeChanged) Relayout(this);
    else if (m_hWnd) InvalidateButton(nIndex);
}

// A bad index leaves the outputs as they were.
void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const {
    const auto& buttons = m_pImpl->buttons;
    if (nIndex < 0 || (size_t)nIndex >= buttons.size()) return;
    const Button& b = buttons[(size_t)nIndex];
    nID = b.nID;
    nStyle = b.nStyle;
    iImage = b.iImage;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage) {
    auto& buttons = m_pImpl->buttons;
    if (nIndex < 0 || (size_t)nIndex >= buttons.size()) return;
    Button& b = buttons[(size_t)nIndex];
    b.nID = nID;
    b.nStyle = nStyle;
    b.iImage = iImage;
    // Lays out again whatever changed, since iImage is a width when the button is a separator.
    Relayout(this);
}

CString CToolBar::GetButtonText(int nIndex) const {
    const auto& buttons = m_pImpl->buttons;
    return nIndex >= 0 && (size_t)nIndex < buttons.size() ? buttons[(size_t)nIndex].text : CString();
}

BOOL CToolBar::SetButtonText(int nIndex, LPCTSTR lpszText) {
    auto& buttons = m_pImpl->buttons;
    if (nIndex < 0 || (size_t)nIndex >= buttons.size()) return FALSE;
    buttons[(size_t)nIndex].text = lpszText ? lpszText : "";
    // One label makes all the buttons higher, so a text is a change of layout and not just of this
    // button.
    Relayout(this);
    return TRUE;
}

// ---- Layout --------------------------------------------------------------------------------

CSize CToolBar::Layout(BOOL bHorz, bool place) const {
    // Learns the borders by letting CalcInsideRect shrink a large trial rectangle: what is missing
    // from 1000 is the margin, and its top left corner is where the buttons start. With margins of
    // 4, two buttons of 23 by 22 and a separator of 8, a row measures 54 + 4 by 22 + 4.
    CRect probe(0, 0, 1000, 1000);
    CalcInsideRect(probe, bHorz);
    CSize margins(1000 - probe.Width(), 1000 - probe.Height());
    auto& buttons = m_pImpl->buttons;
    std::vector<CRect> rects(buttons.size());
    int along = 0;
    bool anyText = false;
    for (const Button& b : buttons) anyText |= !b.text.IsEmpty() && !(b.nStyle & TBBS_SEPARATOR);
    // One labelled button adds 16 pixels to the height of all of them, so the row stays even.
    int cxButton = m_sizeButton.cx, cyButton = m_sizeButton.cy + (anyText ? 16 : 0);
    for (size_t i = 0; i < buttons.size(); ++i) {
        const Button& b = buttons[i];
        if (b.nStyle & TBBS_HIDDEN) {
            // An empty rectangle keeps rects and buttons matched by index, and takes no room along
            // the bar.
            rects[i] = CRect();
            continue;
        }
        // A separator's iImage, if positive, is its extent along the bar: a width in a row, a
        // height in a column. That makes room for a control placed over it.
        int extent = (b.nStyle & TBBS_SEPARATOR) ? (b.iImage > 0 ? b.iImage : kSeparatorWidth) : (bHorz ? cxButton : cyButton);
        if (bHorz) rects[i] = CRect(probe.left + along, probe.top, probe.left + along + extent, probe.top + cyButton);
        else rects[i] = CRect(probe.left, probe.top + along, probe.left + cxButton, probe.top + along + extent);
        along += extent;
    }
    // Without place the call only measures, so a frame can ask for the size in the other direction
    // without disturbing the rectangles in use.
    if (place) {
        m_pImpl->rects = rects;
        m_pImpl->horz = bHorz;
    }
    return bHorz ? CSize(along + margins.cx, cyButton + margins.cy) : CSize(cxButton + margins.cx, along + margins.cy);
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    CSize size = Layout(bHorz, false);
    // 32767 along the bar asks the frame for its full length; the other side keeps the measured
    // size.
    if (bStretch) {
        if (bHorz) size.cx = 32767;
        else size.cy = 32767;
    }
    return size;
}

// The requested length is ignored, as buttons never wrap into several rows.
CSize CToolBar::CalcDynamicLayout(int, DWORD dwMode) {
    if (dwMode & LM_HORZDOCK) return CalcFixedLayout(dwMode & LM_STRETCH, TRUE);
    if (dwMode & LM_VERTDOCK) return CalcFixedLayout(dwMode & LM_STRETCH, FALSE);
    return CalcFixedLayout(FALSE, TRUE);  // floating: one row
}

int CToolBar::HitTestButton(CPoint point) const {
    // The same direction rule as in DoPaint, so a click lands on the button that was drawn there.
    // Disabled buttons are found too, which gives them help texts; OnLButtonDown refuses them
    // itself.
    Layout(ButtonsAcross(m_dwStyle), true);
    const auto& rects = m_pImpl->rects;
    const auto& buttons = m_pImpl->buttons;
    for (size_t i = 0; i < rects.size(); ++i) {
        if (!(buttons[i].nStyle & (TBBS_SEPARATOR | TBBS_HIDDEN)) && rects[i].PtInRect(point)) return (int)i;
    }
    return -1;
}

void CToolBar::InvalidateButton(int nIndex) {
    const auto& rects = m_pImpl->rects;
    if (nIndex >= 0 && (size_t)nIndex < rects.size()) InvalidateRect(&rects[(size_t)nIndex], TRUE);
    else Invalidate();
}

LRESULT CToolBar::OnSetButtonState(WPARAM wParam, LPARAM) {
    InvalidateButton((int)wParam);
    return 0;
}

// ---- Drawing -------------------------------------------------------------------------------

void CToolBar::DoPaint(CDC* pDC) {
    bool horz = ButtonsAcross(m_dwStyle);
    Layout(horz, true);
    bool flat = (m_dwCtrlStyle & TBSTYLE_FLAT) != 0;
    COLORREF hilite = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    const auto& buttons = m_pImpl->buttons;
    const auto& rects = m_pImpl->rects;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const Button& b = buttons[i];
        CRect r = rects[i];
        if ((b.nStyle & TBBS_HIDDEN) || r.IsRectEmpty()) continue;
        if (b.nStyle & TBBS_SEPARATOR) {
            // A raised bar leaves the gap empty, as the button edges already set the groups apart.
            if (!flat) continue;
            // An etched line across the middle of the gap.
            if (horz) {
                int x = r.left + r.Width() / 2 - 1;
                pDC->FillSolidRect(x, r.top + 1, 1, r.Height() - 2, shadow);
                pDC->FillSolidRect(x + 1, r.top + 1, 1, r.Height() - 2, hilite);
            } else {
                int y = r.top + r.Height() / 2 - 1;
                pDC->FillSolidRect(r.left + 1, y, r.Width() - 2, 1, shadow);
                pDC->FillSolidRect(r.left + 1, y + 1, r.Width() - 2, 1, hilite);
            }
            continue;
        }
        bool disabled = (b.nStyle & TBBS_DISABLED) != 0;
        bool checked = (b.nStyle & (TBBS_CHECKED | TBBS_INDETERMINATE)) != 0;
        // Held by the mouse, which counts only while the pointer is over the button, or kept down
        // through its style.
        bool pressed = ((int)i == m_nPressed && m_bPressedInside) || (b.nStyle & TBBS_PRESSED);
        bool hot = (int)i == m_nHot && !disabled;
        // A checked button that is disabled is not drawn sunken, though it still gets the dithered
        // face.
        bool down = pressed || (checked && !disabled);
        if (checked && !pressed) {
            // A checked button's face is a light dither.
            for (int y = r.top + 2; y < r.bottom - 2; ++y)
                for (int x = r.left + 2 + ((y + r.left) & 1); x < r.right - 2; x += 2) pDC->SetPixelV(x, y, hilite);
        }
        if (down) pDC->Draw3dRect(&r, shadow, hilite);
        else if (hot || !flat) pDC->Draw3dRect(&r, hilite, shadow);
        // Picture and text shift one pixel down and right to look pushed in.
        int offset = down ? 1 : 0;
        if (b.iImage >= 0 && !m_pImpl->strip.isNull()) {
            QRect source(b.iImage * m_sizeImage.cx, 0, m_sizeImage.cx, m_sizeImage.cy);
            // QRect's right edge is inclusive, so with four pictures of 16 pixels image 3 ends at
            // 63 and is drawn, while image 4 would end at 79 and is skipped.
            if (source.right() < m_pImpl->strip.width()) {
                QImage image = m_pImpl->strip.copy(source);
                int x = r.left + (r.Width() - m_sizeImage.cx) / 2 + offset;
                // Centred in the plain button height and not in the rectangle, which leaves the
                // extra 16 pixels below for the label.
                int y = r.top + (m_sizeButton.cy - m_sizeImage.cy) / 2 + offset;
                platform::detail::DrawImage(pDC, x, y, image, 0, 0, disabled);
            }
        }
        if (!b.text.IsEmpty()) {
            CRect tr(r.left + 2 + offset, r.top + m_sizeButton.cy - 4 + offset, r.right - 2 + offset, r.bottom - 2 + offset);
            int oldMode = pDC->SetBkMode(TRANSPARENT);
            COLORREF oldColor = pDC->SetTextColor(GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
            CFont* oldFont = pDC->SelectObject(CFont::FromHandle((HFONT)GetStockObject(DEFAULT_GUI_FONT)));
            pDC->DrawText(b.text, &tr, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            pDC->SelectObject(oldFont);
            pDC->SetTextColor(oldColor);
            pDC->SetBkMode(oldMode);
        }
    }
}

// ---- Mouse ---------------------------------------------------------------------------------

void CToolBar::ShowHelpText(int nIndex) {
    // For -1 the id is 0 and both texts stay empty, which clears the tip and brings back the idle
    // message.
    UINT id = GetItemID(nIndex);
    CString full;
    if (nIndex >= 0 && id) full.LoadString(id);
    // The string holds the status text and the tip, split at the newline: "Open a file\nOpen"
    // shows the first part in the frame and "Open" as the tip. Without a newline there is no tip.
    int nl = full.Find('\n');
    CString status = nl >= 0 ? full.Left(nl) : full;
    CString tip = nl >= 0 ? full.Mid(nl + 1) : CString();
    if (m_dwStyle & CBRS_TOOLTIPS) {
        if (QWidget* w = platform::detail::WidgetFromHandle(m_hWnd)) w->setToolTip(platform::detail::ToQString(tip));
    }
    if (m_dwStyle & CBRS_FLYBY) {
        CWnd* owner = GetOwner();
        if (owner && owner->IsFrameWnd()) {
            auto* frame = static_cast<CFrameWnd*>(owner);
            if (nIndex >= 0 && !status.IsEmpty()) frame->SetMessageText(status);
            else frame->SetMessageText(AFX_IDS_IDLEMESSAGE);
        }
    }
}

void CToolBar::OnMouseMove(UINT nFlags, CPoint point) {
    // During a press only the pressed button matters: leaving it raises it again, coming back
    // pushes it in, and no other button becomes hot.
    if (m_nPressed >= 0) {
        CRect r;
        GetItemRect(m_nPressed, &r);
        bool inside = r.PtInRect(point);
        if (inside != m_bPressedInside) {
            m_bPressedInside = inside;
            InvalidateButton(m_nPressed);
        }
        return;
    }
    int hit = HitTestButton(point);
    if (hit != m_nHot) {
        int old = m_nHot;
        m_nHot = hit;
        InvalidateButton(old);
        InvalidateButton(hit);
        ShowHelpText(hit);
        // Once the mouse is outside the bar no more moves arrive, so a timer checks every 100 ms
        // while a button is hot.
        if (hit >= 0) SetTimer(kHotTimer, 100);
        else KillTimer(kHotTimer);
    }
    CControlBar::OnMouseMove(nFlags, point);
}

void CToolBar::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kHotTimer) {
        CControlBar::OnTimer(nIDEvent);
        return;
    }
    // The mouse left without a move over the bar: the hot button cools down.
    CPoint p;
    ::GetCursorPos(&p);
    ScreenToClient(&p);
    CRect client;
    GetClientRect(&client);
    // Left alone during a press, when the capture keeps the moves coming.
    if (m_nPressed < 0 && (!client.PtInRect(p) || HitTestButton(p) != m_nHot)) {
        int old = m_nHot;
        m_nHot = -1;
        KillTimer(kHotTimer);
        InvalidateButton(old);
        ShowHelpText(-1);
    }
}

void CToolBar::OnLButtonDown(UINT nFlags, CPoint point) {
    int hit = HitTestButton(point);
    if (hit < 0 || (GetButtonStyle(hit) & TBBS_DISABLED)) {
        CControlBar::OnLButtonDown(nFlags, point);
        return;
    }
    m_nPressed = hit;
    m_bPressedInside = true;
    // The capture brings the release here even if it happens outside the bar; without it the
    // button would stay pressed.
    SetCapture();
    InvalidateButton(hit);
}

void CToolBar::OnLButtonUp(UINT nFlags, CPoint point) {
    if (m_nPressed < 0) {
        CControlBar::OnLButtonUp(nFlags, point);
        return;
    }
    int index = m_nPressed;
    bool inside = m_bPressedInside;
    // Cleared before the capture is released, because that can call OnCaptureChanged, which would
    // otherwise see a press to cancel.
    m_nPressed = -1;
    m_bPressedInside = false;
    if (GetCapture() == this) ReleaseCapture();
    InvalidateButton(index);
    // The style is tested again since an idle update may have disabled the button while it was
    // held.
    if (!inside || (GetButtonStyle(index) & TBBS_DISABLED)) return;
    auto& buttons = m_pImpl->buttons;
    Button& b = buttons[(size_t)index];
    if (b.nStyle & TBBS_CHECKBOX) {
        // TBBS_CHECKGROUP is compared as a whole mask, because a plain check box shares part of
        // its bits.
        if ((b.nStyle & TBBS_CHECKGROUP) == TBBS_CHECKGROUP) {
            // One of a group: the group runs between separators.
            size_t first = (size_t)index, last = (size_t)index;
            while (first > 0 && !(buttons[first - 1].nStyle & TBBS_SEPARATOR)) --first;
            while (last + 1 < buttons.size() && !(buttons[last + 1].nStyle & TBBS_SEPARATOR)) ++last;
            // With separators at 2 and 6, a click on 4 covers 3 to 5. The whole group is cleared
            // and then the clicked button set, so clicking the checked one leaves it checked.
            for (size_t i = first; i <= last; ++i) {
                if ((buttons[i].nStyle & TBBS_CHECKGROUP) == TBBS_CHECKGROUP) SetButtonStyle((int)i, buttons[i].nStyle & ~TBBS_CHECKED);
            }
            SetButtonStyle(index, b.nStyle | TBBS_CHECKED);
        } else {
            SetButtonStyle(index, b.nStyle ^ TBBS_CHECKED);
        }
    }
    UINT id = b.nID;
    // Sent last, after the check state has changed: the handler sees the new state, and it may
    // replace the buttons, because nothing after the call reads them.
    if (CWnd* owner = GetOwner()) owner->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0 /*BN_CLICKED*/), reinterpret_cast<LPARAM>(m_hWnd));
}

void CToolBar::OnLButtonDblClk(UINT nFlags, CPoint point) {
    if (HitTestButton(point) >= 0) OnLButtonDown(nFlags, point);  // a fast second click on a button
    else CControlBar::OnLButtonDblClk(nFlags, point);
}

void CToolBar::OnCaptureChanged(CWnd* pWnd) {
    // Another window took the mouse, so the press is dropped and no command is sent.
    if (pWnd != this && m_nPressed >= 0) {
        int index = m_nPressed;
        m_nPressed = -1;
        m_bPressedInside = false;
        InvalidateButton(index);
    }
    CControlBar::OnCaptureChanged(pWnd);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    CToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = (UINT)GetCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
        UINT style = GetButtonStyle((int)state.m_nIndex);
        // Separators stand for no command, so no handler is asked about them.
        if (style & TBBS_SEPARATOR) continue;
        state.m_nID = GetItemID((int)state.m_nIndex);
        if (CWnd::OnCmdMsg(state.m_nID, (int)CN_UPDATE_COMMAND_UI, &state, nullptr)) continue;  // the bar's own
        // Unlike status panes, buttons may be disabled when no handler is found, if the caller
        // asks for it.
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
    UpdateDialogControls(pTarget, bDisableIfNoHndler);  // controls placed over separators
}
