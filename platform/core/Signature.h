#pragma once
// Detached Ed25519 signatures: whether a file is what its publisher signed.
#include <cstddef>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/Types.h"

namespace platform {

// True when the signature (64 bytes) verifies the bytes against the public key (32 bytes).
LIRANO_EXPORT bool VerifyDetachedSignature(const void* data, size_t length, const BYTE* signature, size_t signatureLength,
                                           const BYTE* publicKey, size_t keyLength);
// A key pair made from a 32-byte seed (public key 32 bytes, secret key 64), and a detached
// signature (64 bytes) made with the secret key: for the publisher's side and its simulators.
LIRANO_EXPORT bool KeyPairFromSeed(const BYTE* seed, BYTE* publicKey, BYTE* secretKey);
LIRANO_EXPORT bool SignDetached(const void* data, size_t length, const BYTE* secretKey, BYTE* signature);
// The base64 text of bytes (the original alphabet).
LIRANO_EXPORT CString EncodeBase64(const void* data, size_t length);
// The bytes of a base64 text (the original alphabet); false when it is not base64.
LIRANO_EXPORT bool DecodeBase64(const char* text, std::vector<BYTE>& out);

}  // namespace platform
