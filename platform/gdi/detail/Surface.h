#pragma once
// Inside the platform only: how a device context reaches a window's pixels. Every self-drawn
// window keeps a surface image of its client area; WM_PAINT handlers and client DCs draw into
// it, and the widget shows it. So pixels persist between paints as on Windows (XOR tracking
// lines, partial repaints).
#include <QImage>
#include <QRegion>

#include "platform/core/Types.h"

class CDC;

namespace platform::detail {

// Inside WM_PAINT (between BeginPaint and EndPaint of the window): the surface and the region
// being painted (device coordinates of the client area). False outside a paint.
bool GetPaintTarget(HWND hWnd, QImage** surface, QRegion* region);

// Outside WM_PAINT: the surface of the client area; null for a window without one.
QImage* GetClientSurface(HWND hWnd);

// A DC drew into the surface outside WM_PAINT: show the changed rectangle on screen.
void SurfaceChanged(HWND hWnd, const QRect& changed);

// Device contexts on a window's surface (the painting side provides these; the window side
// uses them for WM_ERASEBKGND, WM_CTLCOLOR and GetDC). forPaint clips to the paint region.
HDC CreateSurfaceDC(HWND hWnd, bool forPaint);
void ReleaseSurfaceDC(HDC hdc);
CDC* DCFromHandle(HDC hdc);

}  // namespace platform::detail
