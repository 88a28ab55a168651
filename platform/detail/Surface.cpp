// Placeholder until windows and device contexts exist: no window has a surface.
#include "platform/detail/Surface.h"

namespace platform::detail {

bool GetPaintTarget(HWND, QImage**, QRegion*) { return false; }
QImage* GetClientSurface(HWND) { return nullptr; }
void SurfaceChanged(HWND, const QRect&) {}
HDC CreateSurfaceDC(HWND, bool) { return nullptr; }
void ReleaseSurfaceDC(HDC) {}
CDC* DCFromHandle(HDC) { return nullptr; }

}  // namespace platform::detail
