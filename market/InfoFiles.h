#pragma once
// The information files of a stock under the information folder: the information marks
// ("info1\<code>.HID") and the company file ("Base\<code>.F10" and ".TXT"), and the station's
// replies that keep them current.
#include <cstddef>
#include <string>
#include <vector>

#include "market/InfoItem.h"
#include "market/Instrument.h"
#include "platform/core/String.h"

#pragma pack(push, 1)
// The head of a .HID or .F10 file: the station that delivered the data, then the reply's bytes.
struct InfoFileHeader {
    uint16_t serverId;
    BYTE bytes[44];
    int16_t word;
    BYTE byte;
};
#pragma pack(pop)
static_assert(sizeof(InfoFileHeader) == 49);

enum {
    INFO_REQUEST_LENGTH = 26,
    INFO_REPLY_ITEMS = 72,          // the first item of a reply
    INFO_MARKS_MARKER = 29426,      // +8 of an information-mark request and reply
    COMPANY_MARKER = 29169,         // +8 of a company-file request and reply
    INFO_MARKS_REQUEST = 0x0B20,
    COMPANY_REQUEST = 0x0B10,
    COMPANY_MAX_SLOT = 50,
};

// A reply's head, checked: the items it announces lie within its bytes.
struct InfoReply {
    WORD type { 0 };
    DWORD requester { 0 };
    WORD marker { 0 };
    InstrumentKey key {};
    int32_t count { 0 };
    int32_t textLength { 0 };   // company replies: the text after a complete list
    InfoFileHeader header {};   // serverId left 0: the receiver stamps its own
    const BYTE* items { nullptr };
    const BYTE* rest { nullptr };  // the bytes after the items
    int restLength { 0 };
};
bool ParseInfoReply(const BYTE* pReply, int nLength, InfoReply& out);

// A Shanghai or Shenzhen stock whose code is six plain characters (letters or digits): only such
// a code names a file.
bool IsInfoFileCode(const InstrumentKey& key);
// <information folder> "shase\" or "sznse\" <folder> <code> <extension>; empty when the key
// names no file.
CString InfoFilePath(const InstrumentKey& key, const char* pszFolder, const char* pszExtension);

// The 26-byte request of the marks or the company file, newer than date and time (hhmmss).
void BuildInfoRequest(BYTE* pOut, WORD wType, WORD wMarker, const InstrumentKey& key, int32_t nDate, int32_t nTime);

// The newest item's date and, at that date, the largest time; 0 and 0 without items.
void LatestItemStamp(const InfoItem* pItems, int nCount, int32_t& nDate, int32_t& nTime);

// A header and its items; false when the file cannot be read. Files shorter than nMinLength give
// no items.
bool ReadInfoFile(const CString& path, InfoFileHeader& header, std::vector<InfoItem>& items, int nMinLength);
// Writes the header and the items (folders made when missing).
bool WriteInfoFile(const CString& path, const InfoFileHeader& header, const std::vector<InfoItem>& items);
// The header of a file written from a reply: this program's station id and the reply's bytes.
InfoFileHeader StampedHeader(const InfoFileHeader& fromReply);

// ---- the company file ----
struct CompanyFile {
    InfoFileHeader header {};
    std::vector<InfoItem> items;
    std::string text;
};
bool ReadCompanyFile(const InstrumentKey& key, CompanyFile& out);  // false without a .F10
bool WriteCompanyFile(const InstrumentKey& key, const CompanyFile& file);

enum CompanyReplyResult {
    COMPANY_REFUSED,    // malformed, or no file may be written
    COMPANY_NO_LOCAL,   // an update without a local file (or one without items)
    COMPANY_BAD_SLOT,   // an update naming a slot outside 0..50
    COMPANY_WRITTEN,
    COMPANY_WRITE_FAILED,
};
// A reply for the company file of `key` (the key of the request it answers); the files are
// rewritten and `file` holds the result.
CompanyReplyResult ApplyCompanyReply(const InfoReply& reply, const InstrumentKey& key, CompanyFile& file);
