#pragma once
// Profile INI functions with Windows semantics: ASCII case-insensitive sections and keys (GBK
// bytes otherwise compared exactly), ';' comments, file order kept, a missing file reads as
// empty, writes create the file and keep every other line as it was.
#include "platform/core/String.h"
#include "platform/core/Types.h"

LIRANO_EXPORT DWORD GetPrivateProfileString(const char* section, const char* key, const char* def,
                                            char* out, DWORD size, const char* file);
// The whole value, not cut to a buffer size.
LIRANO_EXPORT CString GetPrivateProfileCString(const char* section, const char* key, const char* def,
                                               const char* file);
LIRANO_EXPORT UINT GetPrivateProfileInt(const char* section, const char* key, int def, const char* file);
// "key=value\0key=value\0\0" of one section; the number of bytes copied, as Windows returns it.
LIRANO_EXPORT DWORD GetPrivateProfileSection(const char* section, char* out, DWORD size, const char* file);
// "section\0section\0\0".
LIRANO_EXPORT DWORD GetPrivateProfileSectionNames(char* out, DWORD size, const char* file);
// A null key deletes the section, a null value deletes the key.
LIRANO_EXPORT BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                                             const char* file);
LIRANO_EXPORT BOOL WritePrivateProfileSection(const char* section, const char* keyValues, const char* file);

// Binds the application-profile calls below (AfxGetApp()->GetProfileString and friends use it).
LIRANO_EXPORT void SetProfileIniPath(const char* path);
LIRANO_EXPORT const char* GetProfileIniPath();  // "" until bound

// The application profile: the INI bound above. Without one, reads give the default and
// writes fail. The value is not cut to a buffer size.
LIRANO_EXPORT CString ProfileGetString(const char* section, const char* key, const char* def);
LIRANO_EXPORT UINT ProfileGetInt(const char* section, const char* key, int def);
LIRANO_EXPORT BOOL ProfileWriteString(const char* section, const char* key, const char* value);
LIRANO_EXPORT BOOL ProfileWriteInt(const char* section, const char* key, int value);
