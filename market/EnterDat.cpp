#include "market/EnterDat.h"

#include <cstring>
#include <string>
#include <vector>

#include "market/AppPaths.h"
#include "market/Utilities.h"
#include "platform/core/DataProtection.h"
#include "platform/core/File.h"

namespace {

// The protected form: a first line naming it, then one protected text per password.
const char kHeader[] = "LiranoEnter 2";

struct EnterFields {
    CString station;
    CString formula;
};

// The older form: the password bytes complemented, ended by a 0 byte.
CString DecodeComplemented(const std::string& bytes, size_t offset) {
    CString out;
    for (size_t i = offset; i < bytes.size() && i < offset + kMaxSavedPasswordBytes; ++i) {
        if (bytes[i] == 0) break;
        out += (char)~bytes[i];
    }
    return out;
}

// Both fields at once, so that writing one never loses the other; a temporary file and a
// rename keep the old file when the write fails.
bool WriteFields(const EnterFields& fields) {
    std::string text = std::string(kHeader) + "\r\n" + platform::ProtectSettingText(fields.station).str() +
                       "\r\n" + platform::ProtectSettingText(fields.formula).str() + "\r\n";
    return ReplaceFileContents(g_EnterDatPath, text.data(), text.size()) != FALSE;
}

EnterFields ReadFields() {
    EnterFields fields;
    std::string bytes;
    if (!ReadFileBytes(g_EnterDatPath, bytes) || bytes.empty()) return fields;
    if (bytes.compare(0, sizeof kHeader - 1, kHeader) == 0) {
        // Line by line: an empty station field must not move the formula field up.
        std::vector<CString> lines;
        for (size_t pos = 0; pos < bytes.size();) {
            size_t end = bytes.find("\r\n", pos);
            if (end == std::string::npos) end = bytes.size();
            lines.emplace_back(bytes.substr(pos, end - pos));
            pos = end + 2;
        }
        const CString station = lines.size() > 1 ? lines[1] : CString();
        const CString formula = lines.size() > 2 ? lines[2] : CString();
        // A field protected for another user reads as empty: the user types it again.
        if (!platform::UnprotectSettingText(station, fields.station)) fields.station.Empty();
        if (!platform::UnprotectSettingText(formula, fields.formula)) fields.formula.Empty();
        return fields;
    }
    fields.station = DecodeComplemented(bytes, 0);
    if (bytes.size() > 22) fields.formula = DecodeComplemented(bytes, 20);
    WriteFields(fields);  // no password stays in the older, readable form
    return fields;
}

}  // namespace

void LoadSavedPassword(CString& out) { out = ReadFields().station; }

BOOL SaveSavedPassword(const char* password) {
    if (!password || std::strlen(password) > (size_t)kMaxSavedPasswordBytes) return FALSE;
    EnterFields fields = ReadFields();
    fields.station = password;
    return WriteFields(fields) ? TRUE : FALSE;
}

void LoadFormulaPassword(CString& out) { out = ReadFields().formula; }

BOOL SaveFormulaPassword(const char* password) {
    if (!password || std::strlen(password) > (size_t)kMaxSavedPasswordBytes) return FALSE;
    EnterFields fields = ReadFields();
    fields.formula = password;
    return WriteFields(fields) ? TRUE : FALSE;
}
