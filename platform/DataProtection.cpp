/*
 * Seals short byte strings with libsodium's secretbox under a key file of the user's, and opens
 * them again. A sealed value is the magic, a random nonce, the authentication tag and the
 * encrypted bytes, in that order. The text forms wrap the binary ones in hexadecimal, and both
 * directions fetch the key through UserKey on each call and wipe their copy after use.
 */
#include "platform/DataProtection.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "platform/detail/FileUtil.h"

namespace platform {

namespace {

constexpr char kMagic[4] = { 'L', 'P', 'D', '1' };

std::mutex g_keyLock;

// The user's key, made on first use. A second process racing to make it reads the winner's.
bool UserKey(unsigned char (&key)[crypto_secretbox_KEYBYTES]) {
    std::lock_guard<std::mutex> lock(g_keyLock);
    // sodium_init may be called repeatedly; only a negative answer is a failure.
    if (sodium_init() < 0) return false;
    std::string path = detail::UserConfigDir(true) + "/protect.key";
    std::string bytes;
    if (!detail::ReadWholeFile(path, bytes)) {
        unsigned char fresh[crypto_secretbox_KEYBYTES];
        crypto_secretbox_keygen(fresh);
        // O_EXCL lets one process create the file. The loser's open fails and it goes on to read
        // the file below.
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            bool ok = write(fd, fresh, sizeof fresh) == (ssize_t)sizeof fresh && fsync(fd) == 0;
            close(fd);
            // A half-written file would be refused for its size on later calls; without it the
            // next call can make a new key.
            if (!ok) unlink(path.c_str());
        }
        sodium_memzero(fresh, sizeof fresh);
        if (!detail::ReadWholeFile(path, bytes)) return false;
    }
    // A key file of another length is refused, not replaced.
    if (bytes.size() != sizeof key) return false;
    std::copy(bytes.begin(), bytes.end(), key);
    sodium_memzero(bytes.data(), bytes.size());
    return true;
}

}  // namespace

bool ProtectData(std::string_view plain, std::string& out) {
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!UserKey(key)) return false;
    out.assign(kMagic, sizeof kMagic);
    out.resize(sizeof kMagic + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    auto* nonce = (unsigned char*)out.data() + sizeof kMagic;
    // A nonce must not repeat under one key, so each value gets a fresh one; equal plain texts
    // therefore seal differently.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, (const unsigned char*)plain.data(), plain.size(),
                          nonce, key);
    sodium_memzero(key, sizeof key);
    return true;
}

bool UnprotectData(std::string_view sealed, std::string& out) {
    const size_t head = sizeof kMagic + crypto_secretbox_NONCEBYTES;
    // The length test also keeps the subtractions below from wrapping. The shortest value, for an
    // empty text, is 4 + 24 + 16 = 44 bytes.
    if (sealed.size() < head + crypto_secretbox_MACBYTES || sealed.substr(0, sizeof kMagic) != std::string_view(kMagic, sizeof kMagic))
        return false;
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!UserKey(key)) return false;
    const auto* nonce = (const unsigned char*)sealed.data() + sizeof kMagic;
    std::string plain(sealed.size() - head - crypto_secretbox_MACBYTES, '\0');
    bool ok = crypto_secretbox_open_easy((unsigned char*)plain.data(), nonce + crypto_secretbox_NONCEBYTES,
                                         sealed.size() - head, nonce, key) == 0;
    sodium_memzero(key, sizeof key);
    // On failure `out` keeps what it held.
    if (ok) out = std::move(plain);
    return ok;
}

std::string ProtectDataToText(std::string_view plain) {
    std::string sealed;
    if (!ProtectData(plain, sealed)) return std::string();
    // sodium_bin2hex also writes a closing zero, which pop_back removes: 54 sealed bytes need 109
    // characters and give 108.
    std::string text(sealed.size() * 2 + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), (const unsigned char*)sealed.data(), sealed.size());
    text.pop_back();
    return text;
}

bool UnprotectDataFromText(std::string_view text, std::string& out) {
    if (sodium_init() < 0 || text.size() % 2 != 0) return false;
    std::string sealed(text.size() / 2, '\0');
    size_t n = 0;
    if (sodium_hex2bin((unsigned char*)sealed.data(), sealed.size(), text.data(), text.size(), nullptr, &n, nullptr) != 0
        || n != sealed.size())
        return false;
    return UnprotectData(sealed, out);
}

}  // namespace platform
