#pragma once
// Per-user protection of short secrets (saved passwords): a protected value can be turned back
// into its bytes only by the same user on the same machine. The key lives in the user's
// configuration folder with mode 0600 and is made on first use.
#include <string>
#include <string_view>

#include "platform/Types.h"

namespace platform {

// The protected form of `plain` (binary); false when no key can be had.
LIRANO_EXPORT bool ProtectData(std::string_view plain, std::string& out);
// The bytes a protected value holds; false for a value that was not protected by this user
// (damaged, foreign or in another form).
LIRANO_EXPORT bool UnprotectData(std::string_view sealed, std::string& out);

// The same for values kept in INI files: the protected form in hexadecimal digits. Empty when
// no key can be had.
LIRANO_EXPORT std::string ProtectDataToText(std::string_view plain);
LIRANO_EXPORT bool UnprotectDataFromText(std::string_view text, std::string& out);

}  // namespace platform
