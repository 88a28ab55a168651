#pragma once
// Inside the platform only: a window's whole text.
#include "platform/wm/Wnd.h"

namespace platform::detail {

CString WindowTextOf(HWND h);

}  // namespace platform::detail
