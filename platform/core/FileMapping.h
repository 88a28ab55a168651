#pragma once
// Named file mappings of a fixed size, and views of them. A mapping lives in a file of mode 0600
// in the user's folder that belongs to this running program alone: it is made under a name of
// its own and unlinked as soon as it is open, so neither another user nor a second instance
// can reach it, and nothing is left behind. Within the process a name stands for one mapping:
// creating it again gives a new handle to the same memory and ERROR_ALREADY_EXISTS.
#include <cstddef>

#include "platform/core/LastError.h"
#include "platform/core/Types.h"

#ifndef INVALID_HANDLE_VALUE
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#endif
#define PAGE_READONLY 0x02
#define PAGE_READWRITE 0x04
#define FILE_MAP_WRITE 0x0002
#define FILE_MAP_READ 0x0004
#define FILE_MAP_ALL_ACCESS 0x000F001F

// hFile must be INVALID_HANDLE_VALUE (memory backed by the system); the size is not 0. Null
// on failure, with the last error set.
LIRANO_EXPORT HANDLE CreateFileMapping(HANDLE hFile, void* lpAttributes, DWORD flProtect, DWORD dwMaximumSizeHigh,
                                       DWORD dwMaximumSizeLow, LPCTSTR lpName);
// A view from the offset (a multiple of the page size) to the end when the byte count is 0.
LIRANO_EXPORT LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                                   DWORD dwFileOffsetLow, size_t dwNumberOfBytesToMap);
LIRANO_EXPORT BOOL UnmapViewOfFile(LPCVOID lpBaseAddress);
// Closes a mapping handle; the memory goes with the last handle and the last view.
LIRANO_EXPORT BOOL CloseHandle(HANDLE hObject);
