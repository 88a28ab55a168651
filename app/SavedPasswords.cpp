/*
 * Loads and saves two short passwords in one file, sealing each with the Windows data protection
 * calls. A load reads the whole file, splits it into fields and unseals the one asked for, falling
 * back to the complemented layout when the split fails. A save goes through the same reading path
 * for both fields, replaces one and writes the file anew in the current form.
 */
#include "app/SavedPasswords.h"

#include <cstring>
#include <string>

#include "platform/DataProtection.h"
#include "platform/File.h"

namespace {

constexpr char kMagic[4] = { 'L', 'R', 'P', 'W' };

bool Protect(std::string_view plain, std::string& sealed) {
    DATA_BLOB in { (DWORD)plain.size(), (BYTE*)plain.data() }, out {};
    // With UI forbidden the call fails instead of prompting. On success the output block belongs
    // to the caller and must go back through LocalFree.
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
    sealed.assign((const char*)out.pbData, out.cbData);
    LocalFree(out.pbData);
    return true;
}

bool Unprotect(const std::string& sealed, std::string& plain) {
    DATA_BLOB in { (DWORD)sealed.size(), (BYTE*)sealed.data() }, out {};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
    plain.assign((const char*)out.pbData, out.cbData);
    LocalFree(out.pbData);
    return true;
}

std::string ReadFileBytes(const char* path) {
    std::string bytes;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone)) return bytes;
    bytes.resize((size_t)file.GetLength());
    // Cuts the buffer to the bytes really read, in case the read came up short.
    bytes.resize(file.Read(bytes.data(), (UINT)bytes.size()));
    return bytes;
}

// The older form: the bytes at `offset` complemented, up to the first zero, at most 19.
CString OldField(const std::string& bytes, size_t offset) {
    CString out;
    for (size_t i = offset; i < bytes.size() && i < offset + ENTER_PASSWORD_MAX; ++i) {
        if (bytes[i] == 0) break;
        // A stored 0xCE gives 0x31, the character '1'.
        out += (char)~bytes[i];
    }
    return out;
}

// The two protected fields of the current form: magic, then per field a u16 length and the
// protected bytes. False when the bytes are not of this form.
bool SplitFields(const std::string& bytes, std::string (&fields)[2]) {
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return false;
    size_t pos = sizeof kMagic;
    for (std::string& field : fields) {
        if (pos + 2 > bytes.size()) return false;
        // The low byte comes first: 0x2C 0x01 is 300. The casts keep bytes above 0x7F from turning
        // negative.
        size_t n = (BYTE)bytes[pos] | (size_t)(BYTE)bytes[pos + 1] << 8;
        pos += 2;
        if (pos + n > bytes.size()) return false;
        field = bytes.substr(pos, n);
        pos += n;
    }
    return true;
}

CString ReadField(const std::string& bytes, int field) {
    std::string fields[2];
    if (SplitFields(bytes, fields)) {
        std::string plain;
        if (fields[field].empty() || !Unprotect(fields[field], plain)) return CString();
        return CString(plain.substr(0, ENTER_PASSWORD_MAX));
    }
    if (field == ENTER_STATION_PASSWORD) return OldField(bytes, 0);
    return bytes.size() > 22 ? OldField(bytes, 20) : CString();
}

}  // namespace

CString LoadSavedPassword(int field, const char* path) {
    if (field != ENTER_STATION_PASSWORD && field != ENTER_FORMULA_PASSWORD) return CString();
    return ReadField(ReadFileBytes(path), field);
}

bool SaveSavedPassword(int field, const CString& password, const char* path) {
    if (field != ENTER_STATION_PASSWORD && field != ENTER_FORMULA_PASSWORD) return false;
    if (password.GetLength() > ENTER_PASSWORD_MAX) return false;
    std::string bytes = ReadFileBytes(path);
    // Both fields are read before the file is opened for writing, because modeCreate empties it.
    CString plain[2] = { ReadField(bytes, 0), ReadField(bytes, 1) };
    plain[field] = password;

    std::string out(kMagic, sizeof kMagic);
    for (const CString& text : plain) {
        std::string sealed;
        // An empty password is stored as length 0 and never sealed. A failure here returns before
        // the file is touched, so the old content stays.
        if (!text.IsEmpty() && !Protect(text.view(), sealed)) return false;
        out += (char)(sealed.size() & 0xFF);
        out += (char)(sealed.size() >> 8);
        out += sealed;
    }
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return false;
    return file.Write(out.data(), (UINT)out.size());
}
