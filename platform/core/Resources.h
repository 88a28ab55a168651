#pragma once
// Resource tables by id. resources/ holds the program's own tables and registers them at
// start-up; the platform looks them up by id as the Windows resource functions do. Tables are
// kept by pointer, so they must be static; a later table wins for an id.
#include <cstddef>

#include "platform/core/Types.h"

struct StringResource {
    UINT id;
    const char* text;  // GBK
};

// A menu as a flat list: an MF_POPUP item opens a submenu that runs to its MF_END item.
// Write the items with the helpers below:
//
//     const MenuTemplateItem kMainMenu[] = {
//         MenuPopup("系统(&S)"),
//             MenuItem(33161, "保存当前屏幕"),
//             MenuSeparator(),
//             MenuItem(57665, "退出(&X)\tAlt+F4"),
//         MenuEnd(),
//     };
struct MenuTemplateItem {
    UINT flags;        // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED, MF_END ...
    UINT id;
    const char* text;  // GBK; '&' marks the mnemonic, "\t" starts the accelerator's text
};
constexpr UINT kMenuTemplatePopup = 0x0010;  // MF_POPUP
constexpr UINT kMenuTemplateSeparator = 0x0800;  // MF_SEPARATOR
constexpr UINT kMenuTemplateEnd = 0x0080;  // MF_END
constexpr MenuTemplateItem MenuPopup(const char* text, UINT flags = 0) { return {kMenuTemplatePopup | flags, 0, text}; }
constexpr MenuTemplateItem MenuItem(UINT id, const char* text, UINT flags = 0) { return {flags, id, text}; }
constexpr MenuTemplateItem MenuSeparator() { return {kMenuTemplateSeparator, 0, nullptr}; }
constexpr MenuTemplateItem MenuEnd() { return {kMenuTemplateEnd, 0, nullptr}; }

struct MenuResource {
    UINT id;
    const MenuTemplateItem* items;
    size_t count;
};

// One accelerator: virtual key (FVIRTKEY) or character, the modifiers, the command.
struct ACCEL {
    BYTE fVirt;  // FVIRTKEY, FSHIFT, FCONTROL, FALT, FNOINVERT
    WORD key;
    WORD cmd;
};
typedef ACCEL* LPACCEL;
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

struct AcceleratorResource {
    UINT id;
    const ACCEL* entries;
    size_t count;
};

// Icons, cursors and tool bar images are drawn as rows of characters, each character a
// colour of the palette (a character the palette does not name is transparent). Without a
// palette the standard one is used: k black, w white, s silver, d grey, r red, R dark red,
// g green, G dark green, b blue, B navy, y yellow, Y olive, c cyan, C teal, m magenta,
// M purple, o orange; ' ' and '.' transparent.
struct ImagePaletteEntry {
    char key;
    COLORREF color;
};

struct ImageResource {
    UINT id;                   // by number ...
    const char* name;          // ... or by name when set ("COMMHQ")
    int cx, cy;
    const char* const* rows;   // cy rows of cx characters
    const ImagePaletteEntry* palette;
    size_t paletteCount;
    int xHotspot, yHotspot;    // cursors: the point that clicks
};

// A tool bar: its buttons' command ids (0: a separator) and an image strip with one image
// of cxImage x cyImage per button that is not a separator, in order.
struct ToolBarResource {
    UINT id;
    int cxImage, cyImage;
    const UINT* buttons;
    size_t count;
    const char* const* strip;  // cyImage rows of cxImage x (number of images) characters
    const ImagePaletteEntry* palette;
    size_t paletteCount;
};

namespace platform {

LIRANO_EXPORT void RegisterStringTable(const StringResource* table, size_t count);
LIRANO_EXPORT const char* FindStringResource(UINT id);

LIRANO_EXPORT void RegisterMenuTable(const MenuResource* table, size_t count);
LIRANO_EXPORT const MenuResource* FindMenuResource(UINT id);

LIRANO_EXPORT void RegisterAcceleratorTable(const AcceleratorResource* table, size_t count);
LIRANO_EXPORT const AcceleratorResource* FindAcceleratorResource(UINT id);

// Names are looked up as MAKEINTRESOURCE ids or as texts (case-insensitive).
LIRANO_EXPORT void RegisterIconTable(const ImageResource* table, size_t count);
LIRANO_EXPORT const ImageResource* FindIconResource(LPCTSTR lpszName);
LIRANO_EXPORT void RegisterCursorTable(const ImageResource* table, size_t count);
LIRANO_EXPORT const ImageResource* FindCursorResource(LPCTSTR lpszName);
// Bitmaps (CBitmap::LoadBitmap) are opaque: a character without a colour is white.
LIRANO_EXPORT void RegisterBitmapTable(const ImageResource* table, size_t count);
LIRANO_EXPORT const ImageResource* FindBitmapResource(LPCTSTR lpszName);

LIRANO_EXPORT void RegisterToolBarTable(const ToolBarResource* table, size_t count);
LIRANO_EXPORT const ToolBarResource* FindToolBarResource(UINT id);

}  // namespace platform
