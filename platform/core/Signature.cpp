/*
 * Wraps libsodium's Ed25519 signing and base64 functions for the rest of the program. The
 * functions share no state here; the three signature functions call sodium_init themselves, so
 * callers need no set-up step.
 */
#include "platform/core/Signature.h"

#include <sodium.h>

#include <cstring>
#include <string>

namespace platform {

bool VerifyDetachedSignature(const void* data, size_t length, const BYTE* signature, size_t signatureLength,
                             const BYTE* publicKey, size_t keyLength) {
    // sodium_init returns 1 when it has already run, so only a negative result is a failure.
    if (sodium_init() < 0) return false;
    if (!signature || signatureLength != crypto_sign_BYTES || !publicKey || keyLength != crypto_sign_PUBLICKEYBYTES)
        return false;
    // Null data is accepted only for an empty message.
    if (!data && length > 0) return false;
    return crypto_sign_verify_detached(signature, static_cast<const unsigned char*>(data), length, publicKey) == 0;
}

bool KeyPairFromSeed(const BYTE* seed, BYTE* publicKey, BYTE* secretKey) {
    return sodium_init() >= 0 && crypto_sign_seed_keypair(publicKey, secretKey, seed) == 0;
}

bool SignDetached(const void* data, size_t length, const BYTE* secretKey, BYTE* signature) {
    if (sodium_init() < 0) return false;
    return crypto_sign_detached(signature, nullptr, static_cast<const unsigned char*>(data), length, secretKey) == 0;
}

CString EncodeBase64(const void* data, size_t length) {
    // The length macro counts the closing NUL: 4 bytes need 8 characters and so 9 bytes. c_str()
    // then leaves the NUL out of the result.
    std::string text(sodium_base64_ENCODED_LEN(length, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), static_cast<const unsigned char*>(data), length, sodium_base64_VARIANT_ORIGINAL);
    return CString(text.c_str());
}

bool DecodeBase64(const char* text, std::vector<BYTE>& out) {
    out.clear();
    if (!text) return false;
    const size_t n = std::strlen(text);
    // Room for the largest result: 4 characters reserve 6 bytes, of which at most 3 are used.
    out.resize(n / 4 * 3 + 3);
    size_t written = 0;
    const char* end = nullptr;
    // Blanks and line breaks are skipped. Because an end pointer is passed, decoding can stop
    // early and still return 0, so anything left at end must be rejected separately.
    if (sodium_base642bin(out.data(), out.size(), text, n, " \r\n\t", &written, &end, sodium_base64_VARIANT_ORIGINAL) != 0
        || (end && *end)) {
        out.clear();
        return false;
    }
    out.resize(written);
    return true;
}

}  // namespace platform
