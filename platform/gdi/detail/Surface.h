#pragma once
// Inside the platform only: how a device context reaches a window's pixels. Every self-drawn
// window keeps a surface image of its client area; WM_PAINT handlers and client DCs draw into
// it, and the widget shows it. So pixels persist between paints as on Windows (XOR tracking
// lines, partial repaints).
//
// Windows are a layer above device contexts: the window side registers the hooks below when
// the library loads, and tells the DCs on a surface when it is reallocated or goes away, so a
// DC never draws through a pointer to an old surface.
#include <QImage>
#include <QRegion>

#include "platform/core/Messages.h"
#include "platform/core/Types.h"

class CDC;
class CWnd;

namespace platform::detail {

struct SurfaceHooks {
    // Inside WM_PAINT (between BeginPaint and EndPaint of the window): the surface and the
    // region being painted (device coordinates of the client area). False outside a paint.
    bool (*paintTarget)(HWND hWnd, QImage** surface, QRegion* region) { nullptr };
    // Outside WM_PAINT: the surface of the client area; null for a window without one.
    QImage* (*clientSurface)(HWND hWnd) { nullptr };
    // A DC drew into the surface outside WM_PAINT: show the changed rectangle on screen.
    void (*changed)(HWND hWnd, const QRect& changed) { nullptr };
    // The window of a CWnd (null for none), for the DC classes that take a CWnd*.
    HWND (*handleOf)(const CWnd* wnd) { nullptr };
    // BeginPaint and EndPaint of the window, for CPaintDC.
    HDC (*beginPaint)(HWND hWnd, PAINTSTRUCT* ps) { nullptr };
    BOOL (*endPaint)(HWND hWnd, const PAINTSTRUCT* ps) { nullptr };
};
void SetSurfaceHooks(const SurfaceHooks& hooks);

// The window side's news for the DCs on a window's surface: the image was reallocated (a new
// size), or the window is gone (its DCs draw nothing from then on).
void SurfaceReallocated(HWND hWnd, QImage* surface);
void SurfaceDestroyed(HWND hWnd);

// Device contexts on a window's surface (used for WM_ERASEBKGND, WM_CTLCOLOR and GetDC).
// forPaint clips to the paint region.
HDC CreateSurfaceDC(HWND hWnd, bool forPaint);
void ReleaseSurfaceDC(HDC hdc);
CDC* DCFromHandle(HDC hdc);

}  // namespace platform::detail
