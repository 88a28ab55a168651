#include "platform/core/Module.h"

namespace {

// The program's module handle: a value of its own, never dereferenced.
const HINSTANCE kInstance = reinterpret_cast<HINSTANCE>(uintptr_t(0x400000));

const LPCTSTR* g_appName = nullptr;

}  // namespace

namespace platform::detail {

void SetAppNameSource(const LPCTSTR* name) { g_appName = name; }

}  // namespace platform::detail

HINSTANCE AfxGetInstanceHandle() { return kInstance; }
HINSTANCE AfxGetResourceHandle() { return kInstance; }
LPCTSTR AfxGetAppName() { return g_appName && *g_appName ? *g_appName : ""; }
