// Account-group files and import lists.
#include "trading/gateway/AccountGroupFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "market/AppPaths.h"
#include "platform/core/File.h"
#include "trading/book/Account.h"
#include "trading/book/TradeLoginIni.h"
#include "trading/book/Crc.h"
#include "trading/gateway/Des.h"

namespace {

// Whitespace-separated values of a line, as the lists' scanf formats read them.
std::vector<std::string> Tokens(const char* p) {
    std::vector<std::string> out;
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') ++p;
        // A run of blanks or tabs counts as one separator and gives no empty value. Trailing
        // whitespace, such as the "\r" of a CRLF line, leaves p at start, so nothing is added for
        // it.
        if (p > start) out.emplace_back(start, p);
    }
    return out;
}

// The text into a fixed field with its terminator; false when it does not fit.
template <size_t N>
bool PutField(char (&field)[N], const std::string& text) {
    // Equality is refused too, because the terminator needs the last byte: an 18-byte field takes
    // at most 17 characters.
    if (text.size() >= N) return false;
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size());
    return true;
}

// Reads a leading decimal number and leaves out untouched on failure. Text after the digits is
// ignored, so "12ab" gives 12. errno is cleared first because strtol sets it on overflow but does
// not reset it on success; the range test matters where long is wider than int.
bool ToInt(const std::string& text, int& out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno || v < INT32_MIN || v > INT32_MAX) return false;
    out = (int)v;
    return true;
}

// Reads like ToInt but in base 16, and out is written even when the result is false, so callers
// must test the result before using the value.
bool ToHex(const std::string& text, uint64_t& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoull(text.c_str(), &end, 16);
    return end != text.c_str() && !errno;
}

}  // namespace

CString GroupFilePath(int nGroup) {
    CString path;
    // The folder text is joined as it stands, so it must end with its own separator. Group 3 gives
    // "Team03.txt".
    path.Format("%sTeam%02d.txt", (const char*)g_Trade2Dir, nGroup);
    return path;
}

void AppendGroupLine(std::string& body, const GroupLine& l) {
    DWORD weightBits = 0;
    // The weight travels as the hexadecimal bits of the float, so it reads back exactly, without
    // decimal rounding: 1.0 is written as 3f800000.
    std::memcpy(&weightBits, &l.weight, sizeof weightBits);
    char line[160];
    const int n = std::snprintf(line, sizeof line, "%d\t%s\t%s\t%s\t%llx\t%d\t%d\t%x\r\n", l.brokerIndex, l.accountId, l.password,
                                l.shortName, (unsigned long long)l.exchangeCodes, l.serverIndex, l.accountKey, (unsigned)weightBits);
    // snprintf returns the length the full text would have had, so the count is capped at the 159
    // characters the buffer can hold.
    if (n > 0) body.append(line, std::min<size_t>((size_t)n, sizeof line - 1));
}

void AppendGroupLine(std::string& body, const AccountData& a) {
    GroupLine l;
    l.brokerIndex = a.brokerIndex;
    // One byte less than the field is copied; the last one keeps the zero from GroupLine's
    // initializer, so the text is terminated even when the source fills its field.
    std::memcpy(l.accountId, a.accountId, sizeof l.accountId - 1);
    std::memcpy(l.password, a.password, sizeof l.password - 1);
    std::memcpy(l.shortName, a.shortName, sizeof l.shortName - 1);
    // Little-endian: the first code byte is the lowest eight bits.
    for (int i = 7; i >= 0; --i) l.exchangeCodes = (l.exchangeCodes << 8) | a.exchangeCodes[i];
    l.serverIndex = a.serverIndex;
    l.accountKey = a.accountKey;
    l.weight = a.weight;
    AppendGroupLine(body, l);
}

bool ParseGroupLine(const char* pszLine, GroupLine& out) {
    const std::vector<std::string> t = Tokens(pszLine);
    // Values after the eighth are ignored.
    if (t.size() < 8) return false;
    // The line is built in a local copy, so out keeps its old contents unless all eight values are
    // good.
    GroupLine l;
    uint64_t weightBits = 0;
    if (!ToInt(t[0], l.brokerIndex) || !PutField(l.accountId, t[1]) || !PutField(l.password, t[2]) ||
        !PutField(l.shortName, t[3]) || !ToHex(t[4], l.exchangeCodes) || !ToInt(t[5], l.serverIndex) ||
        !ToInt(t[6], l.accountKey) || !ToHex(t[7], weightBits))
        return false;
    // Only the low 32 bits are the float; copying them back undoes the step in AppendGroupLine.
    const DWORD bits = (DWORD)weightBits;
    std::memcpy(&l.weight, &bits, sizeof l.weight);
    out = l;
    return true;
}

std::vector<GroupLine> ParseGroupBody(const std::string& body) {
    std::vector<GroupLine> lines;
    size_t pos = 0;
    while (pos < body.size()) {
        size_t end = body.find('\n', pos);
        // A last line without a newline still counts; pos then moves past the end and the loop
        // stops.
        if (end == std::string::npos) end = body.size();
        const std::string text = body.substr(pos, end - pos);
        pos = end + 1;
        GroupLine l;
        // A blank line gives no values and so also ends the body.
        if (!ParseGroupLine(text.c_str(), l)) break;
        lines.push_back(l);
    }
    return lines;
}

bool WriteGroupFile(const char* pszPath, const std::string& body, int nCount, const BYTE key[8]) {
    GroupFileHeader h {};
    // The check value is taken over the plain text before enciphering, so ReadGroupFile can tell
    // after deciphering whether the key and the bytes were right.
    h.check = CrcUpdate(body.data(), (int)body.size());
    h.count = (DWORD)nCount;
    h.length = (DWORD)body.size();
    // The 8 spare bytes leave room for the zero padding DesEncipherEcb adds. A body of 101 bytes
    // enciphers to 104, and the file is then cut to 204 bytes.
    std::string file(sizeof h + body.size() + 8, '\0');
    h.enciphered = (DWORD)DesEncipherEcb(body.data(), (int)body.size(), key, (BYTE*)file.data() + sizeof h);
    // The header is copied in last because its enciphered length is known only after
    // DesEncipherEcb has run.
    std::memcpy(file.data(), &h, sizeof h);
    file.resize(sizeof h + h.enciphered);
    // The body holds the passwords: the file is its user's alone.
    return ReplacePrivateFileContents(pszPath, file.data(), file.size()) != FALSE;
}

bool ReadGroupFile(const char* pszPath, const BYTE key[8], std::string& body) {
    body.clear();
    const LONGLONG size = GetFileSizeByName(pszPath);
    // The file must hold more than the header and one cipher block, so over 108 bytes, and at most
    // 16 MiB, which also keeps the later casts to int in range.
    if (size - (LONGLONG)sizeof(GroupFileHeader) <= 8 || size > (1 << 24)) return false;
    FILE* f = FileOpen(pszPath, "rb");
    if (!f) return false;
    std::string file((size_t)size, '\0');
    const size_t got = std::fread(file.data(), 1, file.size(), f);
    std::fclose(f);
    if (got != file.size()) return false;
    GroupFileHeader h;
    std::memcpy(&h, file.data(), sizeof h);
    const LONGLONG room = size - (LONGLONG)sizeof h;
    // The lengths come from the file, so they are checked before they size a buffer or a read.
    // Bytes after the enciphered part are tolerated and ignored.
    if (h.enciphered <= 8 || (LONGLONG)h.enciphered > room || h.enciphered % 8 != 0) return false;
    if (h.length <= 1 || h.length > h.enciphered) return false;
    std::string plain(h.enciphered, '\0');
    const int n = DesDecipherEcb(file.data() + sizeof h, (int)h.enciphered, key, (BYTE*)plain.data());
    if (n < (int)h.length) return false;
    // Cuts off the zero padding, for example from 104 deciphered bytes back to the 101 of the
    // body.
    plain.resize(h.length);
    // A file enciphered under another key normally ends here, as its deciphered bytes do not match
    // the check value. Only after this test does body receive anything.
    if (CrcUpdate(plain.data(), (int)plain.size()) != h.check) return false;
    body = std::move(plain);
    return true;
}

GroupImportList ParseImportList(const std::string& text, int nServerCount) {
    GroupImportList list;
    size_t pos = 0;
    int number = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // Blank lines and comments are counted too, so the numbers in skipped match the lines of
        // the text.
        ++number;
        // Without this a blank line of a CRLF text would not be empty.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        const std::vector<std::string> t = Tokens(line.c_str());
        if (line[0] == '#') {
            int group = 0;
            // The number must stand apart from the sign: "# 5" gives group 5, "#5" gives none. A
            // later "#" line with a number replaces an earlier one.
            if (t.size() >= 2 && ToInt(t[1], group)) list.nGroup = group;
            continue;
        }
        // A line of whitespace alone is passed over without being reported as skipped.
        if (t.empty()) continue;
        GroupImportLine l;
        // Lines of up to 198 characters, as the list is specified.
        if (line.size() > 198 || t.size() < 3 || !PutField(l.accountId, t[0]) || !PutField(l.password, t[1]) ||
            !ToInt(t[2], l.serverIndex) || l.serverIndex < 0 || l.serverIndex >= nServerCount) {
            list.skipped.push_back(number);
            continue;
        }
        if (t.size() >= 4) {
            char* e = nullptr;
            const float w = std::strtof(t[3].c_str(), &e);
            // A fourth value that is no number does not reject the line; bWeight stays false and
            // tells the caller that no weight was given.
            if (e != t[3].c_str()) {
                l.weight = w;
                l.bWeight = true;
            }
        }
        list.lines.push_back(l);
    }
    return list;
}

std::vector<GroupLine> SelectGroupMembers(const std::vector<GroupLine>& lines, const char* pszTypedId,
                                          const char* pszTypedPassword, int nTypedServer) {
    std::vector<GroupLine> used;
    // 2.
    if (lines.empty() || std::strncmp(lines[0].accountId, pszTypedId, sizeof lines[0].accountId) != 0 ||
        std::strncmp(lines[0].password, pszTypedPassword, sizeof lines[0].password) != 0)
        return used;
    // 3.
    int nSubstitute = 0xFFF;
    // Each line is taken by copy because its server index may be rewritten below, while the
    // caller's list stays as it was.
    for (GroupLine line : lines) {
        if (line.brokerIndex < 0 || line.brokerIndex >= g_BrokerTable.GetSize()) continue;
        if (line.serverIndex < 0 || line.serverIndex >= g_TradeServers.GetSize()) continue;
        // a.
        if (line.serverIndex == nSubstitute) line.serverIndex = nTypedServer;
        // b.
        if (line.serverIndex < 0 || line.serverIndex >= g_TradeServers.GetSize()) continue;
        // The lookup relies on the range test just before it, which is repeated because the
        // substitution may have put in nTypedServer.
        if (g_TradeServers[line.serverIndex].brokerIndex != line.brokerIndex) continue;
        // c. The typed account keeps the server the user chose; the file's server of it follows.
        if (used.empty()) {
            // If the file has the typed account on server 2 and the user chose 5, nSubstitute
            // becomes 2: this line goes to 5, later lines on 2 follow to 5, and a line on 3 stays
            // there.
            if (nTypedServer != line.serverIndex) nSubstitute = line.serverIndex;
            line.serverIndex = nTypedServer;
        }
        used.push_back(line);
    }
    return used;
}
