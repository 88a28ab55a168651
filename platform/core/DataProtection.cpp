/*
 * Seals small blocks of data under a key kept in the user's configuration directory, behind the
 * Windows data protection calls, using libsodium. Both directions check their arguments, get the
 * key through LoadKey, which creates the file when it is missing, and return a malloc'd block that
 * the caller releases with LocalFree. The setting-text functions wrap this for strings, adding a
 * prefix and base64. Data can be opened again only with the same key file and the same entropy.
 */
#include "platform/core/DataProtection.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/core/LastError.h"
#include "platform/core/detail/FileUtil.h"

namespace platform::detail {
namespace {

constexpr BYTE kMagic[4] = { 'L', 'D', 'P', '1' };
constexpr size_t kKeySize = crypto_secretbox_KEYBYTES;
// Length of what precedes the secretbox: 4 bytes of magic and a 24-byte nonce, 28 in all.
constexpr size_t kHead = sizeof kMagic + crypto_secretbox_NONCEBYTES;
constexpr const char kTextPrefix[] = "DP1:";
// Leaves out the terminating zero, so strncmp compares just the 4 visible characters.
constexpr size_t kTextPrefixLength = sizeof kTextPrefix - 1;

// A key that wipes itself.
struct Key {
    unsigned char bytes[kKeySize];
    // sodium_memzero is used because a plain memset on an object about to die may be optimised
    // away.
    ~Key() { sodium_memzero(bytes, sizeof bytes); }
};

bool SodiumReady() {
    // sodium_init returns 1 when it has run before, so anything from 0 up is success. The static
    // makes the first result stick for the process.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::string KeyPath() { return UserConfigDir(false) + "/protect.key"; }

// 1 read, 0 no such file, -1 unusable (unreadable, not a regular file of the right size).
int ReadKeyFile(const std::string& path, Key& key) {
    // With O_NOFOLLOW a symbolic link at this path fails to open and yields -1, not 0, so LoadKey
    // does not try to create a key there.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT ? 0 : -1;
    struct stat st;
    int result = -1;
    // The checks use the open descriptor, so they concern the very file that is read. The file
    // must also belong to the effective user.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == (off_t)kKeySize &&
        st.st_uid == geteuid()) {
        // A key readable by others protects nothing: take the access back.
        if ((st.st_mode & 077) != 0) fchmod(fd, 0600);
        if (ReadFull(fd, (char*)key.bytes, kKeySize) == kKeySize) result = 1;
    }
    close(fd);
    return result;
}

// Writes a fresh key beside the final name and links it into place, so that two processes
// making the key at once agree on one (the loser reads the winner's).
bool CreateKeyFile(const std::string& path) {
    Key key;
    randombytes_buf(key.bytes, kKeySize);
    static std::atomic<unsigned> counter { 0 };
    char suffix[48];
    // Process id and counter keep the temporary names of concurrent processes and threads apart;
    // O_EXCL refuses a name that still exists.
    std::snprintf(suffix, sizeof suffix, ".%d.%u.tmp", (int)getpid(), counter.fetch_add(1));
    std::string tmp = path + suffix;
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The data is synced before the link, so the final name does not appear while the key is only
    // partly written.
    bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, (const char*)key.bytes, kKeySize) && fsync(fd) == 0;
    if (close(fd) != 0) ok = false;
    // link, unlike rename, does not replace an existing file. EEXIST means another maker came
    // first; that counts as success, and LoadKey reads the file that is there.
    if (ok && link(tmp.c_str(), path.c_str()) != 0 && errno != EEXIST) ok = false;
    unlink(tmp.c_str());
    return ok;
}

// The user's key, made on first use; with entropy, a key derived from both.
bool LoadKey(const DATA_BLOB* pEntropy, Key& key) {
    if (!SodiumReady()) return false;
    UserConfigDir(true);
    std::string path = KeyPath();
    int r = ReadKeyFile(path, key);
    // Only a missing file leads to a new key. An unusable one ends in failure, because replacing
    // it would make everything sealed under it unreadable.
    if (r == 0) {
        if (!CreateKeyFile(path)) return false;
        r = ReadKeyFile(path, key);
    }
    if (r != 1) return false;
    if (pEntropy && pEntropy->cbData > 0) {
        Key derived;
        // A hash of the entropy, keyed with the file's key, becomes the working key. Empty entropy
        // counts as none.
        crypto_generichash(derived.bytes, kKeySize, pEntropy->pbData, pEntropy->cbData, key.bytes, kKeySize);
        std::memcpy(key.bytes, derived.bytes, kKeySize);
    }
    return true;
}

bool GiveOut(const std::vector<BYTE>& bytes, DATA_BLOB* pOut) {
    // At least one byte is requested, since malloc(0) may return null and would look like a lack
    // of memory. malloc matches the free in LocalFree.
    auto* p = (BYTE*)std::malloc(bytes.empty() ? 1 : bytes.size());
    if (!p) return false;
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    pOut->pbData = p;
    pOut->cbData = (DWORD)bytes.size();
    return true;
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

}  // namespace
}  // namespace platform::detail

using namespace platform::detail;

// Sealed form: "LDP1", a random nonce, then the secretbox of the data (its tag first).
BOOL CryptProtectData(const DATA_BLOB* pDataIn, const char*, const DATA_BLOB* pOptionalEntropy, void*, void*, DWORD,
                      DATA_BLOB* pDataOut) {
    if (!pDataIn || !pDataOut || (pDataIn->cbData > 0 && !pDataIn->pbData)) return Fail(ERROR_INVALID_PARAMETER);
    // Cleared before anything can fail, so an error from here on leaves the caller an empty blob.
    pDataOut->cbData = 0;
    pDataOut->pbData = nullptr;
    Key key;
    if (!LoadKey(pOptionalEntropy, key)) return Fail(ERROR_ACCESS_DENIED);
    // The result is 44 bytes longer than the input, 28 of head and 16 of tag: 10 bytes become 54.
    std::vector<BYTE> sealed(kHead + crypto_secretbox_MACBYTES + pDataIn->cbData);
    std::memcpy(sealed.data(), kMagic, sizeof kMagic);
    BYTE* nonce = sealed.data() + sizeof kMagic;
    // A fresh nonce for each call means the same data sealed twice gives different bytes.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(sealed.data() + kHead, pDataIn->pbData, pDataIn->cbData, nonce, key.bytes);
    if (!GiveOut(sealed, pDataOut)) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    return TRUE;
}

BOOL CryptUnprotectData(const DATA_BLOB* pDataIn, char** ppszDataDescr, const DATA_BLOB* pOptionalEntropy, void*, void*,
                        DWORD, DATA_BLOB* pDataOut) {
    if (ppszDataDescr) *ppszDataDescr = nullptr;
    if (!pDataIn || !pDataOut || (pDataIn->cbData > 0 && !pDataIn->pbData)) return Fail(ERROR_INVALID_PARAMETER);
    pDataOut->cbData = 0;
    pDataOut->pbData = nullptr;
    // The length test also protects the subtraction below, which would wrap around for anything
    // shorter than 44 bytes.
    if (pDataIn->cbData < kHead + crypto_secretbox_MACBYTES ||
        std::memcmp(pDataIn->pbData, kMagic, sizeof kMagic) != 0) {
        return Fail(ERROR_INVALID_DATA);
    }
    Key key;
    if (!LoadKey(pOptionalEntropy, key)) return Fail(ERROR_ACCESS_DENIED);
    std::vector<BYTE> clear(pDataIn->cbData - kHead - crypto_secretbox_MACBYTES);
    const BYTE* nonce = pDataIn->pbData + sizeof kMagic;
    // The tag is verified before anything is decrypted, so altered data, another key or different
    // entropy all end here as invalid data.
    if (crypto_secretbox_open_easy(clear.data(), pDataIn->pbData + kHead, pDataIn->cbData - kHead, nonce, key.bytes) !=
        0) {
        return Fail(ERROR_INVALID_DATA);
    }
    bool ok = GiveOut(clear, pDataOut);
    sodium_memzero(clear.data(), clear.size());
    return ok ? TRUE : Fail(ERROR_NOT_ENOUGH_MEMORY);
}

void* LocalFree(void* hMem) {
    std::free(hMem);
    return nullptr;
}

namespace platform {

// Null or empty text gives an empty string, and so does a failure to protect.
CString ProtectSettingText(const char* clear) {
    if (!clear || !*clear) return CString();
    DATA_BLOB in { (DWORD)std::strlen(clear), (BYTE*)clear };
    DATA_BLOB out {};
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return CString();
    std::string text(sodium_base64_ENCODED_LEN(out.cbData, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), out.pbData, out.cbData, sodium_base64_VARIANT_ORIGINAL);
    // The encoded length includes a terminating zero, which is dropped here. Ten characters seal
    // to 54 bytes, encode to 72 and come out as 76 with the prefix.
    text.resize(std::strlen(text.c_str()));
    LocalFree(out.pbData);
    return CString(kTextPrefix + text);
}

bool IsProtectedSettingText(const char* stored) {
    return stored && std::strncmp(stored, kTextPrefix, kTextPrefixLength) == 0;
}

bool UnprotectSettingText(const char* stored, CString& clear) {
    if (!IsProtectedSettingText(stored) || !SodiumReady()) return false;
    const char* b64 = stored + kTextPrefixLength;
    size_t len = std::strlen(b64);
    // An upper bound for the decoded size: 72 characters reserve 57 bytes, of which 54 are used.
    // The true length comes back in n.
    std::vector<BYTE> sealed(len / 4 * 3 + 3);
    size_t n = 0;
    // No characters are ignored, and with no end pointer given, trailing characters that are not
    // base64 make the call fail.
    if (sodium_base642bin(sealed.data(), sealed.size(), b64, len, nullptr, &n, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        return false;
    }
    DATA_BLOB in { (DWORD)n, sealed.data() };
    DATA_BLOB out {};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
    clear = CString((const char*)out.pbData, (int)out.cbData);
    // The decrypted block is wiped before it is freed; the copy in clear is the caller's to look
    // after. On failure clear is not touched.
    sodium_memzero(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return true;
}

std::string DataProtectionKeyPath() { return KeyPath(); }

}  // namespace platform
