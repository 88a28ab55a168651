/*
 * Keeps one error value per thread, zero until it is set.
 */
#include "platform/core/LastError.h"

namespace {
thread_local DWORD t_lastError = 0;
}

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD error) { t_lastError = error; }
