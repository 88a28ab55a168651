#pragma once
// The account-group files "Team%02d.txt" of the second trade folder: a 100-byte header and a body
// of one text line per account, enciphered under the machine key so that only the machine (and
// user) that wrote it can read it back. Also the plain import list a group file is made from.
#include <string>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/Types.h"

struct AccountData;

#pragma pack(push, 1)
struct GroupFileHeader {
    DWORD check;       // the program's CRC over the plain body
    DWORD count;       // accounts in the body
    DWORD enciphered;  // E: bytes of the enciphered body at offset 100
    DWORD length;      // L: bytes of the plain body
    BYTE zero[84];
};
#pragma pack(pop)
static_assert(sizeof(GroupFileHeader) == 100);

// One account line of a group body.
struct GroupLine {
    int brokerIndex { 0 };
    char accountId[18] {};
    char password[17] {};
    char shortName[9] {};
    uint64_t exchangeCodes { 0 };  // the eight exchange-code bytes, the first one lowest
    int serverIndex { 0 };
    int accountKey { 0 };
    float weight { 0 };
};

// "Team%02d.txt" of the group in the second trade folder.
CString GroupFilePath(int nGroup);
// Appends the account's line: "%d\t%s\t%s\t%s\t%I64x\t%d\t%d\t%x\r\n".
void AppendGroupLine(std::string& body, const AccountData& account);
void AppendGroupLine(std::string& body, const GroupLine& line);
// A body line's eight values; false for fewer, or for a text too long for its field.
bool ParseGroupLine(const char* pszLine, GroupLine& out);
// The lines of a body up to the first that does not give eight values.
std::vector<GroupLine> ParseGroupBody(const std::string& body);

// Writes the group file (readable by its user only); false when it could not be written.
bool WriteGroupFile(const char* pszPath, const std::string& body, int nCount, const BYTE key[8]);
// The plain body of a group file; false when the file is missing or too short, its lengths do
// not fit (E a multiple of 8, L within the deciphered bytes) or its check value is wrong.
bool ReadGroupFile(const char* pszPath, const BYTE key[8], std::string& body);

// One account line of an import list: account id, password, server index and an optional weight.
struct GroupImportLine {
    char accountId[18] {};
    char password[17] {};
    int serverIndex { 0 };
    float weight { 0 };
    bool bWeight { false };
};
struct GroupImportList {
    int nGroup { 0 };                  // 0: no "#" line gave one
    std::vector<GroupImportLine> lines;
    std::vector<int> skipped;          // line numbers (from 1) of account lines left out
};
// Reads an import list's text; lines with fewer than three values, a server index outside
// 0..nServerCount-1, or a field too long for its place are left out.
GroupImportList ParseImportList(const std::string& text, int nServerCount);

// The lines of a group login that are used, in order, with the servers they go to: lines with a
// broker or server outside the tables, or a server of another broker, are left out; a line on
// the server the file gave the typed account goes to the server the user chose (nTypedServer).
// Empty when the first line does not name the typed account with its password.
std::vector<GroupLine> SelectGroupMembers(const std::vector<GroupLine>& lines, const char* pszTypedId,
                                          const char* pszTypedPassword, int nTypedServer);
