#pragma once
// Menus: menu bars and popup menus as Windows keeps them (items with command ids, states,
// GBK texts, popups shared by several menus), shown through Qt. A window's menu bar sits in
// extra non-client space above its client area and is rebuilt from the menu when it changes
// (DrawMenuBar at once). Before a popup shows, its window gets WM_INITMENUPOPUP, so update
// handlers set the items' states first. A chosen item posts WM_COMMAND to the window.
#include <functional>

#include "platform/core/Messages.h"
#include "platform/core/Object.h"
#include "platform/wm/OwnerDraw.h"
#include "platform/core/Resources.h"
#include "platform/core/String.h"

class CWnd;

// Item flags (AppendMenu, InsertMenu, ModifyMenu, GetMenuState ...).
#define MF_INSERT 0x00000000u
#define MF_CHANGE 0x00000080u
#define MF_APPEND 0x00000100u
#define MF_DELETE 0x00000200u
#define MF_REMOVE 0x00001000u
#define MF_BYCOMMAND 0x00000000u
#define MF_BYPOSITION 0x00000400u
#define MF_SEPARATOR 0x00000800u
#define MF_ENABLED 0x00000000u
#define MF_GRAYED 0x00000001u
#define MF_DISABLED 0x00000002u
#define MF_UNCHECKED 0x00000000u
#define MF_CHECKED 0x00000008u
#define MF_USECHECKBITMAPS 0x00000200u
#define MF_STRING 0x00000000u
#define MF_BITMAP 0x00000004u
#define MF_OWNERDRAW 0x00000100u
#define MF_POPUP 0x00000010u
#define MF_MENUBARBREAK 0x00000020u
#define MF_MENUBREAK 0x00000040u
#define MF_UNHILITE 0x00000000u
#define MF_HILITE 0x00000080u
#define MF_DEFAULT 0x00001000u
#define MF_SYSMENU 0x00002000u
#define MF_HELP 0x00004000u
#define MF_RIGHTJUSTIFY 0x00004000u
#define MF_MOUSESELECT 0x00008000u
#define MF_END 0x00000080u
#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200u
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RIGHTJUSTIFY MF_RIGHTJUSTIFY
#define MFS_GRAYED 0x00000003u
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_DEFAULT MF_DEFAULT

// TrackPopupMenu flags.
#define TPM_LEFTBUTTON 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_LEFTALIGN 0x0000u
#define TPM_CENTERALIGN 0x0004u
#define TPM_RIGHTALIGN 0x0008u
#define TPM_TOPALIGN 0x0000u
#define TPM_VCENTERALIGN 0x0010u
#define TPM_BOTTOMALIGN 0x0020u
#define TPM_HORIZONTAL 0x0000u
#define TPM_VERTICAL 0x0040u
#define TPM_NONOTIFY 0x0080u
#define TPM_RETURNCMD 0x0100u
#define TPM_RECURSE 0x0001u
#define TPM_NOANIMATION 0x4000u

// GetMenuItemInfo / SetMenuItemInfo.
#define MIIM_STATE 0x0001u
#define MIIM_ID 0x0002u
#define MIIM_SUBMENU 0x0004u
#define MIIM_CHECKMARKS 0x0008u
#define MIIM_TYPE 0x0010u
#define MIIM_DATA 0x0020u
#define MIIM_STRING 0x0040u
#define MIIM_BITMAP 0x0080u
#define MIIM_FTYPE 0x0100u
#define GMDI_USEDISABLED 0x0001u
#define GMDI_GOINTOPOPUPS 0x0002u

struct MENUITEMINFO {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPTSTR dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
};
typedef MENUITEMINFO* LPMENUITEMINFO;
typedef const MENUITEMINFO* LPCMENUITEMINFO;

// A menu handle's C++ object. Destroying a CMenu destroys the menu it holds (Detach first to
// keep it).
class LIRANO_EXPORT CMenu : public CObject {
    DECLARE_DYNCREATE(CMenu)
public:
    CMenu() = default;
    ~CMenu() override;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu { nullptr };
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const;

    // The object attached to the handle, else one the menu owns until it is destroyed; null
    // for a null or destroyed handle.
    static CMenu* FromHandle(HMENU hMenu);
    static CMenu* FromHandlePermanent(HMENU hMenu);
    BOOL Attach(HMENU hMenu);
    HMENU Detach();

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL LoadMenu(UINT nIDResource);
    BOOL LoadMenu(LPCTSTR lpszResourceName);
    BOOL DestroyMenu();

    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL RemoveMenu(UINT nPosition, UINT nFlags);  // a popup is kept (not destroyed)
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);  // a popup is destroyed with its item
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);  // the previous state, or (UINT)-1
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags);
    BOOL SetDefaultItem(UINT uItem, BOOL fByPos = FALSE);
    UINT GetDefaultItem(UINT gmdiFlags, BOOL fByPos = FALSE);

    UINT GetMenuItemCount() const;          // (UINT)-1 for an invalid menu
    UINT GetMenuItemID(int nPos) const;     // 0 separator, (UINT)-1 popup or none
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    CMenu* GetSubMenu(int nPos) const;
    BOOL GetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE);
    BOOL SetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE);
    BOOL InsertMenuItem(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE);

    // Shows the popup at the screen point; TPM_RETURNCMD answers the chosen id (0: none),
    // otherwise the choice is posted to pWnd as WM_COMMAND.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);

    // Owner-drawn items (MF_OWNERDRAW); the item's text is shown here.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
};

// Win32 functions over the same handles.
LIRANO_EXPORT HMENU CreateMenu();
LIRANO_EXPORT HMENU CreatePopupMenu();
LIRANO_EXPORT BOOL DestroyMenu(HMENU hMenu);  // with its popups
LIRANO_EXPORT BOOL IsMenu(HMENU hMenu);
LIRANO_EXPORT HMENU LoadMenu(HINSTANCE hInstance, LPCTSTR lpMenuName);
LIRANO_EXPORT BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCTSTR lpNewItem);
LIRANO_EXPORT BOOL InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCTSTR lpNewItem);
LIRANO_EXPORT BOOL ModifyMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCTSTR lpNewItem);
LIRANO_EXPORT BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
LIRANO_EXPORT BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
LIRANO_EXPORT DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
LIRANO_EXPORT BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
LIRANO_EXPORT BOOL CheckMenuRadioItem(HMENU hMenu, UINT first, UINT last, UINT check, UINT flags);
LIRANO_EXPORT int GetMenuItemCount(HMENU hMenu);
LIRANO_EXPORT UINT GetMenuItemID(HMENU hMenu, int nPos);
LIRANO_EXPORT UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
LIRANO_EXPORT int GetMenuString(HMENU hMenu, UINT uIDItem, LPTSTR lpString, int cchMax, UINT flags);
LIRANO_EXPORT HMENU GetSubMenu(HMENU hMenu, int nPos);
LIRANO_EXPORT BOOL GetMenuItemInfo(HMENU hMenu, UINT item, BOOL fByPosition, LPMENUITEMINFO lpmii);
LIRANO_EXPORT BOOL SetMenuItemInfo(HMENU hMenu, UINT item, BOOL fByPosition, LPCMENUITEMINFO lpmii);
LIRANO_EXPORT BOOL InsertMenuItem(HMENU hMenu, UINT item, BOOL fByPosition, LPCMENUITEMINFO lpmii);
LIRANO_EXPORT BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos);
LIRANO_EXPORT UINT GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT gmdiFlags);
LIRANO_EXPORT HMENU GetMenu(HWND hWnd);
LIRANO_EXPORT BOOL SetMenu(HWND hWnd, HMENU hMenu);  // null removes the menu bar
LIRANO_EXPORT BOOL DrawMenuBar(HWND hWnd);
// With TPM_RETURNCMD: the id chosen (0 none); otherwise nonzero on success.
LIRANO_EXPORT BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd,
                                  const RECT* prcRect);
LIRANO_EXPORT BOOL EndMenu();

// Accelerator tables: keys that become commands before the focus window sees them.
LIRANO_EXPORT HACCEL LoadAccelerators(HINSTANCE hInstance, LPCTSTR lpTableName);
LIRANO_EXPORT HACCEL CreateAcceleratorTable(const ACCEL* paccel, int cAccel);
LIRANO_EXPORT BOOL DestroyAcceleratorTable(HACCEL hAccel);
LIRANO_EXPORT int CopyAcceleratorTable(HACCEL hAccelSrc, ACCEL* lpAccelDst, int cAccelEntries);
// A key message matching an entry of the table becomes WM_COMMAND (HIWORD 1) to hWnd; TRUE
// when it was taken. A command whose menu item is disabled after WM_INITMENUPOPUP is taken
// but not sent, as Windows does.
LIRANO_EXPORT int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, const MSG* lpMsg);

namespace platform {

// Tests: when set, popups tracked by TrackPopupMenu are not shown; the hook gets the menu
// (after WM_INITMENUPOPUP) and answers the id chosen, 0 for none.
using PopupMenuHook = std::function<UINT(HMENU hMenu, UINT flags, POINT pt, HWND hWndOwner)>;
LIRANO_EXPORT void SetPopupMenuHook(PopupMenuHook hook);  // an empty function removes it

}  // namespace platform
