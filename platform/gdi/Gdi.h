/*
 * Gives callers the Win32 GDI vocabulary in two layers over one set of handles: free functions
 * that take and return raw handles, and MFC-style wrappers that hold one handle in m_hObject. A
 * wrapper built without arguments starts empty, receives its handle from a Create call or Attach,
 * and converts implicitly to that handle, so it can be passed where a free function wants one. The
 * structures describe objects going in and coming out; static asserts pin the byte size of
 * LOGFONT, LOGPEN and TEXTMETRIC. The constants keep the numeric values of the Windows headers, so
 * numbers stored by Windows programs keep their meaning.
 */
#pragma once
// GDI objects: pens, brushes, fonts, bitmaps and regions with Win32 semantics. Handles come from
// a table, so a deleted object's handle stays detectable (GetObject fails, FromHandle is null)
// and is never reused for another object.
//
// Text is drawn without antialiasing, as lines and shapes are: every pixel a DC paints is either
// the colour asked for or untouched, as on a classic GDI screen.
#include "platform/core/Object.h"
#include "platform/core/Rect.h"
#include "platform/core/Types.h"

class CDC;
class CBitmap;

constexpr int LF_FACESIZE = 32;

// A font's description, as Windows stores it (files keep these 60 bytes).
struct LOGFONT {
    LONG lfHeight;          // < 0: character height in pixels; > 0: cell height; 0: default
    LONG lfWidth;           // average character width; 0: natural
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;          // FW_*
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // Counted in bytes: 32 bytes hold at most 15 two-byte GBK characters and a terminating zero.
    CHAR lfFaceName[LF_FACESIZE];  // GBK
};
// Five 4-byte LONGs (20), eight BYTEs (28) and the 32-byte name make 60. The sum holds only while
// LONG is 32 bits wide, so a wider LONG stops the build here instead of misreading stored fonts.
static_assert(sizeof(LOGFONT) == 60);
static_assert(offsetof(LOGFONT, lfItalic) == 20);
static_assert(offsetof(LOGFONT, lfFaceName) == 28);
typedef LOGFONT LOGFONTA;
typedef LOGFONT* LPLOGFONT;
typedef LOGFONT* PLOGFONT;

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;  // only x is used
    COLORREF lopnColor;
};
// 4 bytes of style, 8 of POINT and 4 of colour, with no padding.
static_assert(sizeof(LOGPEN) == 16);
typedef LOGPEN* LPLOGPEN;

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    // Pointer-wide, so the structure takes 16 bytes in a 64-bit build and 12 in a 32-bit one; its
    // raw bytes cannot be exchanged between the two.
    uintptr_t lbHatch;  // HS_* for hatched brushes
};
typedef LOGBRUSH* LPLOGBRUSH;

struct TEXTMETRIC {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
// Eleven LONGs (44) and nine BYTEs make 53, which alignment to 4 rounds up to 56. The last three
// bytes are padding, so two equal metrics may still differ under memcmp.
static_assert(sizeof(TEXTMETRIC) == 56);
typedef TEXTMETRIC TEXTMETRICA;
typedef TEXTMETRIC* LPTEXTMETRIC;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};
typedef BITMAP* LPBITMAP;

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;
constexpr int PS_USERSTYLE = 7;
constexpr int PS_ALTERNATE = 8;
// A pen style word packs several fields: the line style in the low four bits, then end cap, join
// and type. PS_GEOMETRIC | PS_JOIN_MITER | PS_ENDCAP_FLAT | PS_DASH is 0x12201, and this mask
// brings back 1, PS_DASH. Compare a style after masking, since the other bits may be set.
constexpr int PS_STYLE_MASK = 0x0000000F;
// Zero, so round is what a style word means when it names no cap. It cannot be tested with a plain
// AND: mask with PS_ENDCAP_MASK and compare. The round join works the same way.
constexpr int PS_ENDCAP_ROUND = 0x00000000;
constexpr int PS_ENDCAP_SQUARE = 0x00000100;
constexpr int PS_ENDCAP_FLAT = 0x00000200;
constexpr int PS_ENDCAP_MASK = 0x00000F00;
constexpr int PS_JOIN_ROUND = 0x00000000;
constexpr int PS_JOIN_BEVEL = 0x00001000;
constexpr int PS_JOIN_MITER = 0x00002000;
constexpr int PS_JOIN_MASK = 0x0000F000;
constexpr int PS_COSMETIC = 0x00000000;
constexpr int PS_GEOMETRIC = 0x00010000;

// Brush styles and hatches.
constexpr UINT BS_SOLID = 0;
// A brush of this style gives DCImpl no paint at all, so an area filled with it keeps its pixels.
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

// Font weights.
constexpr int FW_DONTCARE = 0;
constexpr int FW_THIN = 100;
constexpr int FW_EXTRALIGHT = 200;
// Same value as the name above it. A switch that lists both names of such a pair does not compile;
// this goes for the other aliases among these constants too.
constexpr int FW_ULTRALIGHT = 200;
constexpr int FW_LIGHT = 300;
constexpr int FW_NORMAL = 400;
constexpr int FW_REGULAR = 400;
constexpr int FW_MEDIUM = 500;
constexpr int FW_SEMIBOLD = 600;
constexpr int FW_DEMIBOLD = 600;
constexpr int FW_BOLD = 700;
constexpr int FW_EXTRABOLD = 800;
constexpr int FW_ULTRABOLD = 800;
constexpr int FW_HEAVY = 900;
constexpr int FW_BLACK = 900;

// Character sets.
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE MAC_CHARSET = 77;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE HANGUL_CHARSET = 129;
constexpr BYTE JOHAB_CHARSET = 130;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE CHINESEBIG5_CHARSET = 136;
constexpr BYTE GREEK_CHARSET = 161;
constexpr BYTE TURKISH_CHARSET = 162;
constexpr BYTE VIETNAMESE_CHARSET = 163;
constexpr BYTE HEBREW_CHARSET = 177;
constexpr BYTE ARABIC_CHARSET = 178;
constexpr BYTE BALTIC_CHARSET = 186;
constexpr BYTE RUSSIAN_CHARSET = 204;
constexpr BYTE THAI_CHARSET = 222;
constexpr BYTE EASTEUROPE_CHARSET = 238;
constexpr BYTE OEM_CHARSET = 255;

// Output and clipping precision, quality, pitch and family.
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_STRING_PRECIS = 1;
constexpr BYTE OUT_CHARACTER_PRECIS = 2;
constexpr BYTE OUT_STROKE_PRECIS = 3;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE OUT_DEVICE_PRECIS = 5;
constexpr BYTE OUT_RASTER_PRECIS = 6;
constexpr BYTE OUT_TT_ONLY_PRECIS = 7;
constexpr BYTE OUT_OUTLINE_PRECIS = 8;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_CHARACTER_PRECIS = 1;
constexpr BYTE CLIP_STROKE_PRECIS = 2;
// From here on the clipping values are single bits to be combined with OR, unlike the plain
// numbers 0 to 2 before them.
constexpr BYTE CLIP_LH_ANGLES = 0x10;
constexpr BYTE CLIP_TT_ALWAYS = 0x20;
constexpr BYTE CLIP_EMBEDDED = 0x80;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DRAFT_QUALITY = 1;
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE CLEARTYPE_QUALITY = 5;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
// The family sits in the high four bits and the pitch in the low ones, so the two are combined
// with OR: VARIABLE_PITCH | FF_SWISS is 0x22.
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FF_SCRIPT = 0x40;
constexpr BYTE FF_DECORATIVE = 0x50;

// Stock objects (GetStockObject).
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;

// Object types (GetObjectType).
constexpr DWORD OBJ_PEN = 1;
constexpr DWORD OBJ_BRUSH = 2;
constexpr DWORD OBJ_DC = 3;
constexpr DWORD OBJ_FONT = 6;
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_REGION = 8;
// A memory DC has a type of its own, so a test for "is this a DC" must accept both 3 and 10.
constexpr DWORD OBJ_MEMDC = 10;

// Region results and combination modes.
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// System colours (GetSysColor): a fixed classic palette.
constexpr int COLOR_SCROLLBAR = 0;
// Index 25 has no name here, between COLOR_INFOBK and COLOR_HOTLIGHT.
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_DESKTOP = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_3DFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_3DSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_BTNHILIGHT = 20;
constexpr int COLOR_3DHIGHLIGHT = 20;
constexpr int COLOR_3DHILIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;
constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
constexpr int COLOR_MENUHILIGHT = 29;
constexpr int COLOR_MENUBAR = 30;

// A COLORREF is 0x00BBGGRR, so a non-zero top byte keeps these three apart from real colours:
// white is 0x00FFFFFF. CLR_INVALID and CLR_NONE are the same number and cannot be told apart, and
// CLR_DEFAULT turns into black if its top byte is dropped.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

// The MFC wrapper of a GDI handle. Deleting the wrapper deletes the object it holds.
class LIRANO_EXPORT CGdiObject : public CObject {
public:
    // Null means the wrapper is empty. The field is public and can be set directly, but whatever
    // it holds is deleted with the wrapper.
    HGDIOBJ m_hObject { nullptr };

    CGdiObject() = default;
    // Two wrappers with one handle would both delete the object, so copying is ruled out; pass a
    // pointer, a reference or the handle.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    ~CGdiObject() override;

    // Lends the handle and keeps ownership. A handle taken from a temporary wrapper is dead at the
    // end of the full expression, when the temporary deletes its object.
    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    // The wrapper attached to the handle, else a wrapper the handle's table entry owns until the
    // object is deleted; null for a null, deleted or unknown handle.
    static CGdiObject* FromHandle(HGDIOBJ hObject);
    BOOL Attach(HGDIOBJ hObject);
    // As in MFC, the caller takes over the object and must delete it; the emptied wrapper no
    // longer does.
    HGDIOBJ Detach();
    BOOL DeleteObject();

    int GetObject(int nCount, LPVOID lpObject) const;
    UINT GetObjectType() const;
    BOOL CreateStockObject(int nIndex);
    // Nothing is reset here: the result just tells whether a handle is held.
    BOOL UnrealizeObject() { return m_hObject != nullptr; }
};

class LIRANO_EXPORT CPen : public CGdiObject {
public:
    CPen() = default;
    // The result of CreatePen is dropped, so a failure shows only as a null GetSafeHandle(). A
    // literal 0 as the third argument fits both this constructor and the LOGBRUSH one and is
    // ambiguous; pass a value of type COLORREF for black.
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    CPen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount = 0, const DWORD* lpStyle = nullptr) {
        CreatePen(nPenStyle, nWidth, pLogBrush, nStyleCount, lpStyle);
    }
    operator HPEN() const { return (HPEN)m_hObject; }
    static CPen* FromHandle(HPEN hPen);

    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    BOOL CreatePen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount = 0, const DWORD* lpStyle = nullptr);
    BOOL CreatePenIndirect(LPLOGPEN lpLogPen);
    int GetLogPen(LOGPEN* pLogPen) const;
};

class LIRANO_EXPORT CBrush : public CGdiObject {
public:
    CBrush() = default;
    // Explicit because a COLORREF is a plain integer: otherwise a stray number could turn into a
    // brush wherever one is expected.
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    // Hatch index first, colour second. Both are integers, so swapped arguments compile without
    // complaint.
    CBrush(int nIndex, COLORREF crColor) { CreateHatchBrush(nIndex, crColor); }
    operator HBRUSH() const { return (HBRUSH)m_hObject; }
    static CBrush* FromHandle(HBRUSH hBrush);

    BOOL CreateSolidBrush(COLORREF crColor);
    BOOL CreateHatchBrush(int nIndex, COLORREF crColor);
    BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush);
    BOOL CreateSysColorBrush(int nIndex);
    BOOL CreatePatternBrush(CBitmap* pBitmap);
    int GetLogBrush(LOGBRUSH* pLogBrush) const;
};

class LIRANO_EXPORT CFont : public CGdiObject {
public:
    operator HFONT() const { return (HFONT)m_hObject; }
    static CFont* FromHandle(HFONT hFont);

    BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                    BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                    BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality,
                    BYTE nPitchAndFamily, LPCTSTR lpszFacename);
    // Size in tenths of a point; the height is converted through pDC's mapping (96 dpi).
    BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC = nullptr);
    // As in MFC, lfHeight holds tenths of a point here, not pixels: 120 means 12 points, which at
    // 96 dpi is 120 * 96 / 720 = 16 pixels.
    BOOL CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC = nullptr);
    int GetLogFont(LOGFONT* pLogFont) const;
};

class LIRANO_EXPORT CBitmap : public CGdiObject {
public:
    operator HBITMAP() const { return (HBITMAP)m_hObject; }
    static CBitmap* FromHandle(HBITMAP hBitmap);

    // Bitmaps from resources are not available yet: FALSE.
    BOOL LoadBitmap(UINT nIDResource);
    BOOL LoadBitmap(LPCTSTR lpszResourceName);
    // 1 or 32 bits per pixel; lpBits are rows of WORD-aligned bytes (1 bpp) or 0x00RRGGBB DWORDs.
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits);
    BOOL CreateBitmapIndirect(LPBITMAP lpBitmap);
    // Colour, black at first, whatever pDC is.
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    // The bitmap is an ordinary compatible one; its contents are not dropped behind the caller's
    // back.
    BOOL CreateDiscardableBitmap(CDC* pDC, int nWidth, int nHeight) {
        return CreateCompatibleBitmap(pDC, nWidth, nHeight);
    }
    int GetBitmap(BITMAP* pBitMap) const;
    CSize GetBitmapDimension() const;
};

class LIRANO_EXPORT CRgn : public CGdiObject {
public:
    operator HRGN() const { return (HRGN)m_hObject; }
    static CRgn* FromHandle(HRGN hRgn);

    // As in Win32, the right and bottom edges lie outside the region: (0, 0, 10, 5) covers 10 by 5
    // pixels, and (10, 0) is not in it.
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
    BOOL CreateRectRgnIndirect(LPCRECT lpRect);
    BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2);
    BOOL CreateEllipticRgnIndirect(LPCRECT lpRect);
    void SetRectRgn(int x1, int y1, int x2, int y2);
    void SetRectRgn(LPCRECT lpRect);
    // This region becomes src1 (mode) src2; returns NULLREGION/SIMPLEREGION/COMPLEXREGION.
    int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode);
    // Returns a region type as CombineRgn does, so compare with RGN_ERROR and not with TRUE.
    int CopyRgn(const CRgn* pRgnSrc);
    BOOL EqualRgn(const CRgn* pRgn) const;
    int OffsetRgn(int x, int y);
    int OffsetRgn(POINT point) { return OffsetRgn(point.x, point.y); }
    int GetRgnBox(LPRECT lpRect) const;
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT point) const { return PtInRegion(point.x, point.y); }
    BOOL RectInRegion(LPCRECT lpRect) const;
};

// Win32 free functions over the same handles.
LIRANO_EXPORT HGDIOBJ GetStockObject(int nIndex);
// Inside the wrapper classes the member of the same name hides this function, so code there has to
// write ::DeleteObject. The other free functions that share a name with a member need the same.
LIRANO_EXPORT BOOL DeleteObject(HGDIOBJ hObject);
LIRANO_EXPORT int GetObject(HGDIOBJ hObject, int cbBuffer, LPVOID lpObject);
LIRANO_EXPORT DWORD GetObjectType(HGDIOBJ hObject);
// The caller owns the returned handle and ends it with DeleteObject, or gives it to a wrapper with
// Attach. This goes for the other Create functions here too.
LIRANO_EXPORT HPEN CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
LIRANO_EXPORT HPEN CreatePenIndirect(const LOGPEN* lpLogPen);
// Pens of a solid brush only; PS_USERSTYLE takes 1 to 16 runs of pixels, on first, for
// cosmetic (one-pixel) pens.
LIRANO_EXPORT HPEN ExtCreatePen(DWORD dwPenStyle, DWORD dwWidth, const LOGBRUSH* lplb, DWORD dwStyleCount,
                                const DWORD* lpStyle);
LIRANO_EXPORT HBRUSH CreateSolidBrush(COLORREF crColor);
LIRANO_EXPORT HBRUSH CreateHatchBrush(int nIndex, COLORREF crColor);
LIRANO_EXPORT HBRUSH CreateBrushIndirect(const LOGBRUSH* lpLogBrush);
LIRANO_EXPORT HFONT CreateFontIndirect(const LOGFONT* lpLogFont);
LIRANO_EXPORT HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits);
LIRANO_EXPORT HRGN CreateRectRgn(int x1, int y1, int x2, int y2);
LIRANO_EXPORT HRGN CreateRectRgnIndirect(const RECT* lpRect);
// As in Win32, hDest must already be a region: its old contents are replaced, and no new handle is
// made.
LIRANO_EXPORT int CombineRgn(HRGN hDest, HRGN hSrc1, HRGN hSrc2, int nCombineMode);
LIRANO_EXPORT BOOL PtInRegion(HRGN hRgn, int x, int y);
LIRANO_EXPORT int GetRgnBox(HRGN hRgn, LPRECT lpRect);

LIRANO_EXPORT COLORREF GetSysColor(int nIndex);
// A stock brush per system colour: never deleted (DeleteObject on it does nothing).
LIRANO_EXPORT HBRUSH GetSysColorBrush(int nIndex);
