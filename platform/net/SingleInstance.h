#pragma once
// One running instance per user and name: the first process claims the name; a later one asks
// the first to show itself and learns that it must end.
#include <functional>

#include "platform/core/Types.h"

namespace platform {

// Claims `name` for this process. When another process of this user holds it, asks that one to
// activate (its `onActivate` runs on its GUI thread) and returns false. Otherwise keeps the
// claim until the process ends and returns true; `onActivate` runs for every later request. A
// name this process holds already is claimed again, the new `onActivate` in the old one's place.
LIRANO_EXPORT bool ClaimSingleInstance(const char* name, std::function<void()> onActivate);

}  // namespace platform
