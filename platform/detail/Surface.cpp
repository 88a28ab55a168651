// Placeholder until windows exist: no window has a surface. (The DC side of Surface.h lives with
// the device contexts, in DC.cpp.)
#include "platform/detail/Surface.h"

namespace platform::detail {

bool GetPaintTarget(HWND, QImage**, QRegion*) { return false; }
QImage* GetClientSurface(HWND) { return nullptr; }
void SurfaceChanged(HWND, const QRect&) {}

}  // namespace platform::detail
