#pragma once
// Cursors and icons: the system's standard ones (IDC_, IDI_), the program's own drawn ones
// from the resource tables, icon files loaded through Qt, and the cursor shown over windows.
// SetCursor shows a cursor over the window the mouse is in (the capture window while it
// holds the mouse); a window that does not answer WM_SETCURSOR gets its class cursor.
#include "platform/core/Messages.h"

class CDC;

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDC_HELP MAKEINTRESOURCE(32651)

#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDI_WINLOGO MAKEINTRESOURCE(32517)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

// LoadImage.
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x00000000u
#define LR_MONOCHROME 0x00000001u
#define LR_LOADFROMFILE 0x00000010u
#define LR_LOADTRANSPARENT 0x00000020u
#define LR_DEFAULTSIZE 0x00000040u
#define LR_CREATEDIBSECTION 0x00002000u
#define LR_SHARED 0x00008000u

// DrawIconEx.
#define DI_MASK 0x0001u
#define DI_IMAGE 0x0002u
#define DI_NORMAL 0x0003u
#define DI_COMPAT 0x0004u
#define DI_DEFAULTSIZE 0x0008u

// hInstance null: the standard cursors; otherwise the program's cursor resources (by id or
// name), falling back to the standard ones. The same resource gives the same handle.
LIRANO_EXPORT HCURSOR LoadCursor(HINSTANCE hInstance, LPCTSTR lpCursorName);
LIRANO_EXPORT HCURSOR SetCursor(HCURSOR hCursor);  // the previous cursor
LIRANO_EXPORT HCURSOR GetCursor();
LIRANO_EXPORT BOOL DestroyCursor(HCURSOR hCursor);  // shared cursors stay
LIRANO_EXPORT int ShowCursor(BOOL bShow);           // the display count; hidden below 0
// The mouse is kept inside the screen rectangle (null: anywhere) where the window system
// allows moving it.
LIRANO_EXPORT BOOL ClipCursor(const RECT* lpRect);
LIRANO_EXPORT BOOL GetClipCursor(LPRECT lpRect);
LIRANO_EXPORT BOOL SetCursorPos(int X, int Y);

// Icons: hInstance null gives the standard icons; otherwise the program's icon resources.
LIRANO_EXPORT HICON LoadIcon(HINSTANCE hInstance, LPCTSTR lpIconName);
// IMAGE_ICON and IMAGE_CURSOR from resources or, with LR_LOADFROMFILE, from an .ico/.cur/.png
// file (the image nearest cx x cy; 0 takes the file's first size, LR_DEFAULTSIZE the system's).
LIRANO_EXPORT HANDLE LoadImage(HINSTANCE hInst, LPCTSTR name, UINT type, int cx, int cy, UINT fuLoad);
LIRANO_EXPORT HICON CopyIcon(HICON hIcon);
LIRANO_EXPORT BOOL DestroyIcon(HICON hIcon);  // shared icons stay
LIRANO_EXPORT BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon);
LIRANO_EXPORT BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth,
                              UINT istepIfAniCur, HBRUSH hbrFlickerFreeDraw, UINT diFlags);
LIRANO_EXPORT BOOL GetIconSize(HICON hIcon, SIZE* pSize);  // width and height in pixels

// The hourglass for the life of the object (nested ones count).
class LIRANO_EXPORT CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore();  // shows it again after something changed the cursor
};

namespace platform {

// nCode 1 begins, -1 ends, 0 restores the wait cursor (CWinApp::DoWaitCursor).
LIRANO_EXPORT void DoWaitCursor(int nCode);

}  // namespace platform
