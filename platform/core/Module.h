#pragma once
// The program's module: the instance handle that window and resource calls take, and the
// application's name that message boxes show as their caption.
#include "platform/core/Types.h"

LIRANO_EXPORT HINSTANCE AfxGetInstanceHandle();
LIRANO_EXPORT HINSTANCE AfxGetResourceHandle();
LIRANO_EXPORT LPCTSTR AfxGetAppName();  // "" until an application object has a name

namespace platform::detail {

// The application object says where its name is kept (a member the program may assign
// later); null when the object goes away.
LIRANO_EXPORT void SetAppNameSource(const LPCTSTR* name);

}  // namespace platform::detail
