#pragma once
// The calling thread's last-error value. WinSock keeps its codes in the same slot, so
// GetLastError after a failed socket call gives the WSAE... code, as on Windows.
#include "platform/core/Types.h"

LIRANO_EXPORT DWORD GetLastError();
LIRANO_EXPORT void SetLastError(DWORD error);
