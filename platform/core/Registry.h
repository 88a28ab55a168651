#pragma once
// The registry calls the program makes, kept in one per-user file (mode 0600) under
// $XDG_CONFIG_HOME/lirano (default ~/.config/lirano). HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE
// are both per-user here. Key paths use '\' and, like value names, match ASCII
// case-insensitively.
#include <string>

#include "platform/core/LastError.h"
#include "platform/core/Types.h"

typedef struct HKEY__* HKEY;
typedef DWORD REGSAM;

#define HKEY_CURRENT_USER ((HKEY)(uintptr_t)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(uintptr_t)0x80000002u)

#define REG_NONE 0
#define REG_SZ 1
#define REG_BINARY 3
#define REG_DWORD 4

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

#define REG_OPTION_NON_VOLATILE 0
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2

// Creates the key and every missing key above it; disposition (may be null) tells which.
LIRANO_EXPORT LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, char* keyClass, DWORD options,
                                  REGSAM access, void* securityAttributes, HKEY* result, DWORD* disposition);
LIRANO_EXPORT LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result);
// data null: only the type and size; a size too small: ERROR_MORE_DATA with the size needed.
LIRANO_EXPORT LONG RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data,
                                   DWORD* size);
LIRANO_EXPORT LONG RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data,
                                 DWORD size);
LIRANO_EXPORT LONG RegDeleteValue(HKEY key, const char* name);
LIRANO_EXPORT LONG RegCloseKey(HKEY key);

namespace platform {

// The file that holds the registry (native path), for tests and diagnostics.
LIRANO_EXPORT std::string RegistryFilePath();

}  // namespace platform
