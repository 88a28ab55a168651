#pragma once
// The calling thread's last-error value. WinSock keeps its codes in the same slot, so
// GetLastError after a failed socket call gives the WSAE... code, as on Windows.
#include "platform/core/Types.h"

LIRANO_EXPORT DWORD GetLastError();
LIRANO_EXPORT void SetLastError(DWORD error);

// The system error codes the platform's calls leave there.
#define ERROR_SUCCESS 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_DATA 13
#define ERROR_INVALID_PARAMETER 87
#define ERROR_ALREADY_EXISTS 183
#define ERROR_MORE_DATA 234
