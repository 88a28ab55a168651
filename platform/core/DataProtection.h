#pragma once
// Per-user data protection in the shape of CryptProtectData/CryptUnprotectData: a byte string is
// sealed (authenticated encryption) with a key that only the current user can read, a key file
// of mode 0600 under $XDG_CONFIG_HOME/lirano (default ~/.config/lirano), made on first use.
// Data sealed for another user, with other entropy, or changed afterwards does not unprotect.
#include <string>

#include "platform/core/String.h"
#include "platform/core/LastError.h"
#include "platform/core/Types.h"

struct DATA_BLOB {
    DWORD cbData;
    BYTE* pbData;
};
typedef DATA_BLOB* PDATA_BLOB;

#define CRYPTPROTECT_UI_FORBIDDEN 0x1

// pDataOut->pbData is allocated by the call and freed with LocalFree. The description, the
// prompt and the flags are accepted and play no part; optional entropy must be given again to
// unprotect. FALSE with GetLastError() set when sealing or opening fails.
LIRANO_EXPORT BOOL CryptProtectData(const DATA_BLOB* pDataIn, const char* szDataDescr,
                                    const DATA_BLOB* pOptionalEntropy, void* pvReserved, void* pPromptStruct,
                                    DWORD dwFlags, DATA_BLOB* pDataOut);
// *ppszDataDescr (when asked for) is set to null: no description is kept.
LIRANO_EXPORT BOOL CryptUnprotectData(const DATA_BLOB* pDataIn, char** ppszDataDescr,
                                      const DATA_BLOB* pOptionalEntropy, void* pvReserved, void* pPromptStruct,
                                      DWORD dwFlags, DATA_BLOB* pDataOut);
// Frees what the calls above allocated; returns null.
LIRANO_EXPORT void* LocalFree(void* hMem);

namespace platform {

// A secret kept in a text setting (an INI value): "DP1:" followed by the Base64 (RFC 4648,
// standard alphabet) of the protected bytes. Empty text stays empty.
LIRANO_EXPORT CString ProtectSettingText(const char* clear);
// False when the text is not in that form or does not unprotect for this user.
LIRANO_EXPORT bool UnprotectSettingText(const char* stored, CString& clear);
// The text carries the prefix of the protected form (whether or not it unprotects here).
LIRANO_EXPORT bool IsProtectedSettingText(const char* stored);

// The key file of the current user (native path), for tests and diagnostics.
LIRANO_EXPORT std::string DataProtectionKeyPath();

}  // namespace platform
