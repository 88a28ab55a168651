// Placeholder until device contexts exist: no DC on a window's surface. The window side of
// the surface (GetPaintTarget, GetClientSurface, SurfaceChanged) is in WndPaint.cpp.
#include "platform/detail/Surface.h"

namespace platform::detail {

HDC CreateSurfaceDC(HWND, bool) { return nullptr; }
void ReleaseSurfaceDC(HDC) {}
CDC* DCFromHandle(HDC) { return nullptr; }

}  // namespace platform::detail
