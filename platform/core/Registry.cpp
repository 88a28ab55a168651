/*
 * Keeps registry keys and values in one text file and serves the Win32-style calls from it. A call
 * turns its handle into a hive and path with Resolve, then reads the file afresh through LoadKeys
 * when it needs keys or values; changes are made in that copy and written back whole by SaveKeys.
 * Only the handle table stays in memory, so a handle names a path, not a loaded key. Keys form a
 * flat list with full paths, matched without regard to case.
 */
#include "platform/core/Registry.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/core/Gbk.h"
#include "platform/core/detail/FileUtil.h"

namespace platform::detail {
namespace {

struct RegValue {
    std::string name;  // GBK, "" for the default value
    DWORD type;
    std::string data;
};

struct RegKey {
    int hive;
    std::string path;  // GBK components joined by '\', "" for the hive itself
    std::vector<RegValue> values;
};

struct OpenKey {
    int hive;
    std::string path;
    REGSAM access;
};

// Guards the handle table and each load, change and save of the file. The exported functions take
// it and the helpers do not, since one thread cannot lock it twice.
std::mutex g_registryMutex;
std::unordered_map<uintptr_t, OpenKey> g_handles;
uintptr_t g_nextHandle = 0x1000;

constexpr const char* kRegistryMagic = "lirano-registry 1";

// 1 and 2 are also the hive numbers written in the file, so they must stay as they are; 0 means
// the key is not a predefined one.
int HiveOf(HKEY key) {
    if (key == HKEY_CURRENT_USER) return 1;
    if (key == HKEY_LOCAL_MACHINE) return 2;
    return 0;
}

// Copies the entry out. A predefined hive needs no table entry and comes back with full access and
// an empty path; an unknown or closed handle gives false.
bool Resolve(HKEY key, OpenKey& out) {
    if (int hive = HiveOf(key)) {
        out = OpenKey { hive, std::string(), KEY_ALL_ACCESS };
        return true;
    }
    auto it = g_handles.find((uintptr_t)key);
    if (it == g_handles.end()) return false;
    out = it->second;
    return true;
}

// The components of a sub-key ('\'-separated, GBK-aware; empty components dropped).
std::vector<std::string> SplitKeyPath(std::string_view s) {
    std::vector<std::string> parts;
    std::string cur;
    for (size_t i = 0; i < s.size();) {
        // The second byte of a GBK character can equal '\', so characters are taken whole and only
        // a single-byte one separates.
        size_t n = GbkCharLength(s, i);
        if (n == 1 && s[i] == '\\') {
            if (!cur.empty()) parts.push_back(std::move(cur));
            cur.clear();
        } else {
            cur.append(s.substr(i, n));
        }
        i += n;
    }
    if (!cur.empty()) parts.push_back(std::move(cur));
    return parts;
}

std::string Join(const std::vector<std::string>& parts, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i) out += '\\';
        out += parts[i];
    }
    return out;
}

std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    // Without the "-", an empty last field would vanish when LoadKeys splits the line, and the
    // field count would no longer match.
    return out.empty() ? "-" : out;
}

// Upper-case digits and odd lengths are refused. On false, out may hold the bytes decoded so far.
bool Unhex(std::string_view hex, std::string& out) {
    out.clear();
    if (hex == "-") return true;
    if (hex.size() % 2) return false;
    auto nibble = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += (char)(hi * 16 + lo);
    }
    return true;
}

std::string FilePath() { return UserConfigDir(false) + "/registry"; }

// Each line: "K hive path" opens a key, "V type name data" adds a value to it (hex fields, "-"
// for empty), so names and data need no escaping. Lines that do not parse are skipped.
std::vector<RegKey> LoadKeys() {
    std::vector<RegKey> keys;
    std::string data;
    if (!ReadWholeFile(FilePath(), data)) return keys;
    size_t pos = 0;
    bool first = true;
    while (pos < data.size()) {
        size_t nl = data.find('\n', pos);
        if (nl == std::string::npos) nl = data.size();
        std::string line = data.substr(pos, nl - pos);
        pos = nl + 1;
        if (first) {
            first = false;
            // A file with a different first line reads as holding no keys, so changing
            // kRegistryMagic would hide existing settings.
            if (line != kRegistryMagic) return keys;
            continue;
        }
        std::vector<std::string_view> f;
        for (size_t b = 0; b < line.size();) {
            size_t e = line.find(' ', b);
            if (e == std::string::npos) e = line.size();
            f.push_back(std::string_view(line).substr(b, e - b));
            b = e + 1;
        }
        if (f.empty() || f[0].size() != 1) continue;
        unsigned num = f.size() > 1 ? (unsigned)strtoul(std::string(f[1]).c_str(), nullptr, 10) : 0;
        std::string x, y;
        if (f[0] == "K" && f.size() == 3 && (num == 1 || num == 2) && Unhex(f[2], x)) {
            keys.push_back(RegKey { (int)num, x, {} });
        } else if (f[0] == "V" && f.size() == 4 && !keys.empty() && Unhex(f[2], x) && Unhex(f[3], y)) {
            keys.back().values.push_back(RegValue { x, (DWORD)num, y });
        }
    }
    return keys;
}

bool SaveKeys(const std::vector<RegKey>& keys) {
    std::string out = std::string(kRegistryMagic) + "\n";
    for (const RegKey& k : keys) {
        // LoadKeys gives a V line to the last K line it accepted, so a key's values must directly
        // follow it. Key "App" in hive 1 is written as "K 1 417070".
        out += "K " + std::to_string(k.hive) + " " + Hex(k.path) + "\n";
        for (const RegValue& v : k.values) out += "V " + std::to_string(v.type) + " " + Hex(v.name) + " " + Hex(v.data) + "\n";
    }
    UserConfigDir(true);
    return WriteFileAtomically(FilePath(), out, 0600);
}

// Both sides are folded, so "Software" finds "SOFTWARE". The pointer goes into the vector and may
// no longer be valid once a key is added.
RegKey* FindRegKey(std::vector<RegKey>& keys, int hive, const std::string& path) {
    std::string folded = GbkFoldCase(path);
    for (RegKey& k : keys) {
        if (k.hive == hive && GbkFoldCase(k.path) == folded) return &k;
    }
    return nullptr;
}

RegValue* FindValue(RegKey& key, const char* name) {
    // A null name means the default value, stored under the empty name.
    std::string folded = GbkFoldCase(name ? name : "");
    for (RegValue& v : key.values) {
        if (GbkFoldCase(v.name) == folded) return &v;
    }
    return nullptr;
}

// The numbers only count up, so a closed handle is not given to another key. Call with
// g_registryMutex held.
HKEY NewHandle(int hive, std::string path, REGSAM access) {
    uintptr_t h = g_nextHandle++;
    g_handles[h] = OpenKey { hive, std::move(path), access };
    return (HKEY)h;
}

std::vector<std::string> FullPath(const OpenKey& parent, const char* subKey) {
    std::vector<std::string> parts = SplitKeyPath(parent.path);
    for (std::string& p : SplitKeyPath(subKey ? subKey : "")) parts.push_back(std::move(p));
    return parts;
}

}  // namespace
}  // namespace platform::detail

using namespace platform::detail;

std::string platform::RegistryFilePath() { return FilePath(); }

LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, char* keyClass, DWORD options, REGSAM access,
                    void* securityAttributes, HKEY* result, DWORD* disposition) {
    UNUSED_ALWAYS(reserved);
    UNUSED_ALWAYS(keyClass);
    UNUSED_ALWAYS(options);
    UNUSED_ALWAYS(securityAttributes);
    if (!result) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_registryMutex);
    OpenKey parent;
    if (!Resolve(key, parent)) return ERROR_INVALID_HANDLE;
    std::vector<std::string> parts = FullPath(parent, subKey);
    std::vector<RegKey> keys = LoadKeys();
    bool created = false;
    // Adds each missing ancestor too: "A\B\C" looks for A, then A\B, then A\B\C. The file is saved
    // once, after the loop.
    for (size_t n = 1; n <= parts.size(); ++n) {
        std::string path = Join(parts, n);
        if (!FindRegKey(keys, parent.hive, path)) {
            keys.push_back(RegKey { parent.hive, path, {} });
            created = true;
        }
    }
    // Saved before a handle is made, so a failed write leaves result untouched and adds no entry
    // to the table.
    if (created && !SaveKeys(keys)) return ERROR_ACCESS_DENIED;
    *result = NewHandle(parent.hive, Join(parts, parts.size()), access);
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result) {
    UNUSED_ALWAYS(options);
    if (!result) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_registryMutex);
    OpenKey parent;
    if (!Resolve(key, parent)) return ERROR_INVALID_HANDLE;
    std::vector<std::string> parts = FullPath(parent, subKey);
    std::string path = Join(parts, parts.size());
    // An empty path is the hive itself, which can be opened without a line in the file.
    if (!path.empty()) {
        std::vector<RegKey> keys = LoadKeys();
        RegKey* found = FindRegKey(keys, parent.hive, path);
        if (!found) return ERROR_FILE_NOT_FOUND;
        path = found->path;
    }
    *result = NewHandle(parent.hive, path, access);
    return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size) {
    UNUSED_ALWAYS(reserved);
    if (data && !size) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_registryMutex);
    OpenKey open;
    if (!Resolve(key, open)) return ERROR_INVALID_HANDLE;
    if (!(open.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    std::vector<RegKey> keys = LoadKeys();
    RegKey* k = FindRegKey(keys, open.hive, open.path);
    RegValue* v = k ? FindValue(*k, name) : nullptr;
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (type) *type = v->type;
    DWORD needed = (DWORD)v->data.size();
    if (!size) return ERROR_SUCCESS;
    // A caller can pass null data first to learn the size, then ask again with a buffer. With 4
    // bytes stored and *size 2, *size becomes 4, nothing is copied and ERROR_MORE_DATA comes back.
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    // Exactly the stored bytes are copied; no terminating zero is added.
    if (data) std::memcpy(data, v->data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
    UNUSED_ALWAYS(reserved);
    if (!data && size) return ERROR_INVALID_PARAMETER;
    if (type == REG_DWORD && size != 4) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_registryMutex);
    OpenKey open;
    if (!Resolve(key, open)) return ERROR_INVALID_HANDLE;
    if (!(open.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    std::vector<RegKey> keys = LoadKeys();
    RegKey* k = FindRegKey(keys, open.hive, open.path);
    if (!k) {
        // Reached, for example, when the first value is set on a hive itself, which has no line
        // until then; for hive 1 it is saved as "K 1 -".
        keys.push_back(RegKey { open.hive, open.path, {} });
        k = &keys.back();
    }
    std::string bytes(data ? (const char*)data : "", size);
    if (RegValue* v = FindValue(*k, name)) {
        v->type = type;
        v->data = std::move(bytes);
    } else {
        k->values.push_back(RegValue { name ? name : "", type, std::move(bytes) });
    }
    return SaveKeys(keys) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RegDeleteValue(HKEY key, const char* name) {
    std::lock_guard lock(g_registryMutex);
    OpenKey open;
    if (!Resolve(key, open)) return ERROR_INVALID_HANDLE;
    if (!(open.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    std::vector<RegKey> keys = LoadKeys();
    RegKey* k = FindRegKey(keys, open.hive, open.path);
    RegValue* v = k ? FindValue(*k, name) : nullptr;
    if (!v) return ERROR_FILE_NOT_FOUND;
    // FindValue returns a pointer, so its distance from the start of the vector gives the index to
    // erase. The key stays, even with no values left.
    k->values.erase(k->values.begin() + (v - k->values.data()));
    return SaveKeys(keys) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RegCloseKey(HKEY key) {
    // Predefined hives have no table entry, so closing them succeeds and changes nothing, while
    // closing an opened handle twice gives ERROR_INVALID_HANDLE.
    if (HiveOf(key)) return ERROR_SUCCESS;
    std::lock_guard lock(g_registryMutex);
    return g_handles.erase((uintptr_t)key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
