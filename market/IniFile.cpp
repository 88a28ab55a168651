/*
 * Reads and writes INI files through the Win32 profile calls, behind a check that the file is
 * there. The section readers share SectionLines, which fetches a whole section, and split each
 * line at its first equals sign; the single-key functions call the profile API directly. The
 * integer-list pair works on g_ClientCfgPath instead of a file argument.
 */
#include "market/IniFile.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "market/AppPaths.h"
#include "platform/core/File.h"
#include "platform/core/Gbk.h"
#include "platform/core/Ini.h"

namespace {

bool FileExistsNonEmpty(const char* file) { return GetFileSizeByName(file) > 0; }

// The section as "key=value" lines, in file order.
std::vector<CString> SectionLines(const char* section, const char* file) {
    std::vector<char> buf(65536);
    for (;;) {
        DWORD n = GetPrivateProfileSection(section, buf.data(), (DWORD)buf.size(), file);
        // A return of size minus 2 marks a truncated section, so the buffer grows fourfold and the
        // read repeats, from 65536 to 262144 and on up to 16 MB, where the loop ends regardless.
        if (n < buf.size() - 2 || buf.size() >= (1u << 24)) break;
        buf.resize(buf.size() * 4);
    }
    std::vector<CString> lines;
    // The section comes as zero-terminated lines closed by an empty one.
    for (const char* p = buf.data(); *p; p += std::strlen(p) + 1) lines.emplace_back(p);
    return lines;
}

CString LineKey(const CString& line) {
    int eq = line.Find('=');
    return eq < 0 ? line : line.Left(eq);
}

CString LineValue(const CString& line) {
    // Only the first sign splits, so a=b=c has the value b=c.
    int eq = line.Find('=');
    CString value = eq < 0 ? CString() : line.Mid(eq + 1);
    return CString(platform::GbkCut(value.view(), 255));
}

}  // namespace

int ReadIniSectionKeys(const char* section, CStringArray& out, const char* file) {
    if (!FileExistsNonEmpty(file)) return 0;
    for (const CString& line : SectionLines(section, file)) out.Add(LineKey(line));
    return 1;
}

int ReadIniSectionValues(const char* section, CStringArray& out, const char* file) {
    if (!FileExistsNonEmpty(file)) return 0;
    for (const CString& line : SectionLines(section, file)) out.Add(LineValue(line));
    return 1;
}

int ReadIniSectionPairs(const char* section, CStringArray& keys, CStringArray& values, const char* file) {
    if (!FileExistsNonEmpty(file)) return 0;
    // Equal indexes match only if both arrays had the same length on entry, as each line is
    // appended to both.
    for (const CString& line : SectionLines(section, file)) {
        keys.Add(LineKey(line));
        values.Add(LineValue(line));
    }
    return 1;
}

int ReadIniString(const char* section, const char* key, CString& out, const char* file) {
    if (!PathFileExists(file)) return 0;
    char buf[127];
    DWORD n = GetPrivateProfileString(section, key, "", buf, sizeof buf, file);
    if (n == 0) return 0;
    out = CString(platform::GbkCut(buf, 126));
    return 1;
}

int ReadIniInt(const char* section, const char* key, int* out, const char* file, int def) {
    if (!PathFileExists(file)) return 0;
    *out = (int)GetPrivateProfileInt(section, key, def, file);
    return 1;
}

int WriteIniString(const char* section, const char* key, const char* value, const char* file) {
    // Needed because the profile call would itself create a missing file.
    if (!PathFileExists(file)) return 0;
    return WritePrivateProfileString(section, key, value, file) ? 1 : 0;
}

int ReadIniIntList(const char* section, const char* key, CArray<int, int>& out) {
    if (!PathFileExists(g_ClientCfgPath)) return 0;
    std::vector<char> buf(8192);
    DWORD n = GetPrivateProfileString(section, key, "", buf.data(), (DWORD)buf.size(), g_ClientCfgPath);
    if (n == 0) return 0;
    CString list(buf.data());
    int pos = 0;
    // Tokenize skips empty pieces, so the last semicolon in 3;7; adds no third number; pos turns
    // negative at the end.
    for (CString item = list.Tokenize(";", pos); pos >= 0; item = list.Tokenize(";", pos)) {
        out.Add(std::atoi(item));
    }
    return 1;
}

int WriteIniIntList(const char* section, const char* key, const CArray<int, int>& values) {
    if (!PathFileExists(g_ClientCfgPath)) return 0;
    CString text;
    for (int v : values) text.AppendFormat("%d;", v);
    WritePrivateProfileString(section, key, text, g_ClientCfgPath);
    return 1;
}
