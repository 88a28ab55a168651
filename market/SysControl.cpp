/*
 * Keeps colours and fonts in two arrays that are searched linearly by id, the first match winning.
 * InitColorsAndFonts empties and refills the global instance, and the free functions of the same
 * names forward to it. The font table owns its CFont objects, so a pointer obtained from GetFont
 * is valid until that entry is replaced, removed or cleared. The two drawing helpers at the end
 * work on the device context they are given and do not use the registry.
 */
#include "market/SysControl.h"

#include <cstring>

#include "market/ColorFile.h"
#include "platform/gdi/DC.h"

IMPLEMENT_DYNCREATE(CSysControl, CObject)

CSysControl g_SysControl;

namespace {

constexpr DWORD kFallbackColorId = 0x54;
constexpr DWORD kFirstScreenFontId = 0x10000;

struct BuiltInFont {
    int id;
    const char* face;
    int height;
    int flags;
    int mode;
};

// Ascending ids: 1 to 9, then 16 to 26. The misspelt faces are kept as the program stores
// them; the platform maps them to the intended ones.
const BuiltInFont kBuiltInFonts[] = {
    {1, "楷体_GB2312", 28, 1, 0}, {2, "楷体_GB2312", 24, 1, 0}, {3, "宋体", 15, 0, 0},
    {4, "宋体", 15, 0, 0},        {5, "楷体_GB2312", 22, 1, 0}, {6, "宋体", 0, 0, 1},
    {7, "宋体", 20, 1, 0},        {8, "楷体_GB321", 20, 0, 0},  {9, "宋体", 15, 0, 0},
    {16, "宋体", 15, 0, 0},       {17, "宋体", 15, 0, 0},       {18, "宋体", 15, 0, 0},
    {19, "宋体", 15, 0, 0},       {20, "宋体", 13, 0, 0},       {21, "宋体", 12, 0, 0},
    {22, "GB321", 12, 0, 0},      {23, "宋体", 13, 0, 0},       {24, "宋体", 14, 0, 0},
    {25, "宋体", 14, 0, 0},       {26, "楷体_GB321", 14, 0, 0},
};

}  // namespace

CSysControl::~CSysControl() { Clear(); }

void CSysControl::Clear() {
    m_Colors.RemoveAll();
    // The array holds bare pointers, so the fonts must be deleted before the entries go. The
    // shared underline font is not part of the table and survives.
    for (int i = 0; i < m_Fonts.GetSize(); ++i) delete m_Fonts[i].pFont;
    m_Fonts.RemoveAll();
}

// Appends without looking for the id; a second entry with the same id stays hidden behind the
// first in lookups by id.
void CSysControl::AddColor(DWORD id, COLORREF colour) { m_Colors.Add(SysColorEntry {id, colour}); }

COLORREF CSysControl::SetColor(int id, COLORREF value, BYTE add) {
    int16_t i = GetColorIndex(id);
    if (i >= 0) {
        // CLR_INVALID as the value means "query". Unlike GetColor, a query for an absent id does
        // not fall back to another colour.
        if (value == CLR_INVALID) return m_Colors[i].colour;
        m_Colors[i].colour = value;
        return CLR_INVALID;
    }
    if (value != CLR_INVALID && add) AddColor((DWORD)id, value);
    return CLR_INVALID;
}

COLORREF CSysControl::GetColor(int id) const {
    int16_t i = GetColorIndex(id);
    if (i < 0) i = GetColorIndex(kFallbackColorId);
    return i < 0 ? CLR_INVALID : m_Colors[i].colour;
}

// The position is returned as int16_t, so the table has to stay below 32768 entries for it to fit.
int16_t CSysControl::GetColorIndex(int id) const {
    for (int i = 0; i < m_Colors.GetSize(); ++i) {
        if (m_Colors[i].id == (DWORD)id) return (int16_t)i;
    }
    return -1;
}

COLORREF CSysControl::GetColorByIndex(int index) const {
    return index < 0 || index >= m_Colors.GetSize() ? CLR_INVALID : m_Colors[index].colour;
}

CFont* CSysControl::GetFont(int id) const {
    for (int i = 0; i < m_Fonts.GetSize(); ++i) {
        if (m_Fonts[i].id == (DWORD)id) return m_Fonts[i].pFont;
    }
    return nullptr;
}

int CSysControl::SetFont(int id, CFont* pFont) {
    for (int i = 0; i < m_Fonts.GetSize(); ++i) {
        if (m_Fonts[i].id == (DWORD)id) {
            // The old font is deleted before the new pointer is stored, so pFont must not be the
            // object already registered under this id.
            delete m_Fonts[i].pFont;
            m_Fonts[i].pFont = pFont;
            return 1;
        }
    }
    m_Fonts.Add(SysFontEntry {(DWORD)id, pFont});
    return 2;
}

void CSysControl::RemoveScreenFonts() {
    // Runs backwards because RemoveAt moves later entries down; going forwards would skip the
    // entry after each removed one. An id of exactly 0x10000 is kept.
    for (int i = m_Fonts.GetSize() - 1; i >= 0; --i) {
        if (m_Fonts[i].id > kFirstScreenFontId) {
            delete m_Fonts[i].pFont;
            m_Fonts.RemoveAt(i);
        }
    }
}

CFont* CSysControl::CreateFont(const char* face, int height, int flags, int mode) {
    if (!face || !*face) {
        face = "宋体";
        height = 15;
        flags = 0;
        mode = 0;
    }
    auto* pFont = new CFont;
    BOOL ok = TRUE;
    if (mode == 0) {
        LOGFONT lf {};
        // A negative lfHeight asks for the character height, not the cell height: height 28 is
        // passed as -28.
        lf.lfHeight = -height;
        lf.lfWeight = (flags & 0x01) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = (flags & 0x02) ? 1 : 0;
        lf.lfUnderline = (flags & 0x04) ? 1 : 0;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfOutPrecision = OUT_CHARACTER_PRECIS;
        CopyGbk(lf.lfFaceName, sizeof lf.lfFaceName, face);
        ok = pFont->CreateFontIndirect(&lf);
    } else if (mode == 1) {
        // The size is in tenths of a point, so 120 is 12 points; height and flags have no effect
        // in this mode.
        ok = pFont->CreatePointFont(120, face);
    }
    if (!ok) {
        delete pFont;
        return nullptr;
    }
    return pFont;
}

CFont* CSysControl::GetUnderlineFont(HFONT font) {
    LOGFONT lf {};
    // The font is read before the shared one is deleted, so the shared font's own handle may be
    // passed in. Each call rebuilds the same object, which changes the font behind pointers
    // returned earlier.
    if (::GetObject((HGDIOBJ)font, sizeof lf, &lf) == 0) return nullptr;
    m_UnderlineFont.DeleteObject();
    if (lf.lfHeight == 0 && ::GetObject(GetStockObject(SYSTEM_FONT), sizeof lf, &lf) == 0) return nullptr;
    // The System face is replaced by a named one. Its positive cell height is turned into a
    // character height: 16 becomes -16, and the step below makes it -14.
    if (!lf.lfFaceName[0] || CString(lf.lfFaceName).CompareNoCase("System") == 0) {
        CopyGbk(lf.lfFaceName, sizeof lf.lfFaceName, "宋体");
        lf.lfWidth = 0;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfHeight = -lf.lfHeight;
    }
    lf.lfHeight += lf.lfHeight < 0 ? 2 : -2;
    lf.lfUnderline = 1;
    if (!m_UnderlineFont.CreateFontIndirect(&lf)) return nullptr;
    return &m_UnderlineFont;
}

COLORREF GetColor(int id) { return g_SysControl.GetColor(id); }
CFont* GetFont(int id) { return g_SysControl.GetFont(id); }
CFont* GetUnderlineFont(HFONT font) { return g_SysControl.GetUnderlineFont(font); }

void InitColorsAndFonts() {
    // Clearing first matters for the colours: AddColor appends, so old entries left in front would
    // win every lookup.
    g_SysControl.Clear();
    for (const ColorCatalogueEntry& c : ReadColorCatalogue()) g_SysControl.AddColor(c.id, c.value);
    for (const BuiltInFont& f : kBuiltInFonts) {
        g_SysControl.SetFont(f.id, CSysControl::CreateFont(f.face, f.height, f.flags, f.mode));
    }
}

int DrawNumberText(CDC* pDC, const char* text, int length, LPRECT rect, UINT format, HFONT secondFont) {
    if (length < 0) length = (int)std::strlen(text);
    CString s(text, length);
    int dot = s.Find('.');
    if (dot < 0 || !secondFont || !(format & DT_SINGLELINE)) return pDC->DrawText(s, rect, format);

    CString whole = s.Left(dot);
    CString fraction = s.Mid(dot + 1);
    // Each part is measured in the font it will be drawn with, which is why the second font is
    // selected briefly and then put back.
    CSize wholeSize = pDC->GetTextExtent(whole);
    CFont* pSecond = CFont::FromHandle(secondFont);
    CFont* pOld = pDC->SelectObject(pSecond);
    CSize fractionSize = pDC->GetTextExtent(fraction);
    pDC->SelectObject(pOld);

    int top = rect->top;
    if (format & DT_BOTTOM) {
        top = rect->bottom - wholeSize.cy;
        // Alignment is worked out here for both parts together, so its flag is removed; otherwise
        // DrawText would align each part again within its own rectangle.
        format &= ~DT_BOTTOM;
    } else if (format & DT_VCENTER) {
        top = (rect->top + rect->bottom - wholeSize.cy) / 2;
        format &= ~DT_VCENTER;
    }
    if (top < rect->top) top = rect->top;
    int width = wholeSize.cx + fractionSize.cx;
    int left = rect->left;
    if (format & DT_RIGHT) {
        // With a right edge of 100 and parts 20 and 12 wide, the integer part starts at 68 and the
        // fraction at 88. Text wider than the rectangle is moved back to the left edge below.
        left = rect->right - width;
        format &= ~DT_RIGHT;
    } else if (format & DT_CENTER) {
        left = (rect->left + rect->right - width) / 2;
        format &= ~DT_CENTER;
    }
    if (left < rect->left) left = rect->left;

    CRect wholeRect(left, top, rect->right, rect->bottom);
    pDC->DrawText(whole, wholeRect, format);
    pOld = pDC->SelectObject(pSecond);
    CRect fractionRect(left + wholeSize.cx, top, rect->right, rect->bottom);
    pDC->DrawText(fraction, fractionRect, format);
    pDC->SelectObject(pOld);
    // This path returns the drawn width, whereas the plain path above returns what DrawText does,
    // the text height.
    return width;
}

void DrawTriangle(CDC* pDC, int x, int y, int size, bool up) {
    POINT pts[3];
    if (up) {
        // For size 6 the apex is at y - 6 and the base at y + 1, from x - 6 to x + 6; the other
        // branch mirrors this about y.
        pts[0] = {x, y - size};
        pts[1] = {x + size, y + size / 2 - 2};
        pts[2] = {x - size, y + size / 2 - 2};
    } else {
        pts[0] = {x, y + size};
        pts[1] = {x + size, y + 2 - size / 2};
        pts[2] = {x - size, y + 2 - size / 2};
    }
    pDC->Polygon(pts, 3);
}
