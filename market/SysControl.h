#pragma once
// The colour and font registry: pages, tables, charts and bars take their colours and fonts by
// id from its one instance g_SysControl.
#include "platform/core/Collections.h"
#include "platform/gdi/Gdi.h"

class CDC;

struct SysColorEntry {
    DWORD id;
    COLORREF colour;
};
static_assert(sizeof(SysColorEntry) == 8);

struct SysFontEntry {
    DWORD id;
    CFont* pFont;  // owned; null when the font could not be created
};

class CSysControl : public CObject {
    DECLARE_DYNCREATE(CSysControl)
public:
    CSysControl() = default;
    ~CSysControl() override;

    // The colour of the first entry with the id, else of the first entry 0x54, else -1.
    COLORREF GetColor(int id) const;
    CFont* GetFont(int id) const;
    // Rebuilds the shared underline font from `font` (height 2 less in magnitude).
    CFont* GetUnderlineFont(HFONT font);

    int16_t GetColorIndex(int id) const;    // -1 when none
    COLORREF GetColorByIndex(int index) const;
    int SetFont(int id, CFont* pFont);      // takes ownership; 1 replaced, 2 appended
    // mode 0: LOGFONT of height -height (flags 1 bold, 2 italic, 4 underline); mode 1: a
    // 12-point font of the face; other modes: a CFont without a font. Null on failure.
    static CFont* CreateFont(const char* face, int height, int flags, int mode);

    // Present id: value -1 answers the stored value, another replaces it and answers -1.
    // Absent id: another value is appended only with `add`; the answer is -1.
    COLORREF SetColor(int id, COLORREF value, BYTE add);

    void Clear();
    void AddColor(DWORD id, COLORREF colour);
    void RemoveScreenFonts();  // font ids above 0x10000
    int GetColorCount() const { return m_Colors.GetSize(); }
    int GetFontCount() const { return m_Fonts.GetSize(); }

private:
    CFont m_UnderlineFont;
    CArray<SysColorEntry> m_Colors;
    CArray<SysFontEntry> m_Fonts;
};

extern CSysControl g_SysControl;

COLORREF GetColor(int id);
CFont* GetFont(int id);
CFont* GetUnderlineFont(HFONT font);

// Clears both tables, reads the colours of "InitColor.cfg" in the program folder and
// registers the built-in fonts.
void InitColorsAndFonts();

// A number whose fraction is drawn in `secondFont` right after the integer part, without the
// point. Plain DrawText when there is no '.', no second font or no DT_SINGLELINE.
int DrawNumberText(CDC* pDC, const char* text, int length, LPRECT rect, UINT format, HFONT secondFont);
// A filled triangle with the current pen and brush, apex up or down.
void DrawTriangle(CDC* pDC, int x, int y, int size, bool up);
