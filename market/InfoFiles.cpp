/*
 * Keeps a stock's information files in step with the station's replies. ParseInfoReply checks a
 * raw reply's sizes and hands out pointers into its buffer; ApplyCompanyReply takes that result
 * and either replaces the company file whole or patches single items and their texts, then writes
 * both files back. Item positions and the text belong together: a text that changes length moves
 * the positions behind it. InfoFilePath gives an empty path for an unfit key, on which
 * ReadInfoFile and WriteInfoFile return false.
 */
#include "market/InfoFiles.h"

#include <algorithm>
#include <cstring>

#include "market/FrameGlobals.h"
#include "market/FrameSettings.h"
#include "market/Utilities.h"
#include "platform/core/File.h"

namespace {

// Only the high four bits decide, so 0x11 and 0x1F share a folder. Callers have to rule out null
// before joining strings.
const char* InfoMarketFolder(const InstrumentKey& key) {
    if ((key.market & 0xF0) == 0x10) return "shase\\";
    if ((key.market & 0xF0) == 0x20) return "sznse\\";
    return nullptr;
}

CString ParentFolder(const CString& path) {
    int slash = path.ReverseFind('\\');
    int other = path.ReverseFind('/');
    return slash < 0 && other < 0 ? CString() : path.Left(std::max(slash, other) + 1);
}

template <class T>
T InfoReadAt(const BYTE* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

// Clears out first and fills it only after the last check, so a failed parse leaves no half reply.
// The items and rest pointers aim into pReply, which must outlive the result.
bool ParseInfoReply(const BYTE* pReply, int nLength, InfoReply& out) {
    out = InfoReply {};
    if (!pReply || nLength < INFO_REPLY_ITEMS) return false;
    InfoReply r;
    r.type = InfoReadAt<WORD>(pReply);
    r.requester = InfoReadAt<DWORD>(pReply + 4);
    r.marker = InfoReadAt<WORD>(pReply + 8);
    std::memcpy(&r.key, pReply + 10, sizeof r.key);
    r.count = InfoReadAt<int32_t>(pReply + 17);
    r.textLength = InfoReadAt<int32_t>(pReply + 21);
    std::memcpy(r.header.bytes, pReply + 25, sizeof r.header.bytes);
    r.header.word = InfoReadAt<int16_t>(pReply + 69);
    r.header.byte = pReply[71];
    // Multiplied in 64 bits so that a huge count cannot wrap past the test. A 242-byte reply has
    // 170 bytes after the head: two 80-byte items fit and leave restLength 10, three are refused.
    if (r.count < 0 || (long long)r.count * (long long)sizeof(InfoItem) > nLength - INFO_REPLY_ITEMS) return false;
    r.items = pReply + INFO_REPLY_ITEMS;
    r.rest = r.items + (size_t)r.count * sizeof(InfoItem);
    r.restLength = nLength - INFO_REPLY_ITEMS - r.count * (int)sizeof(InfoItem);
    out = r;
    return true;
}

// Every byte of the code must pass, so a shorter code padded with zeros fails, as do separators
// and dots that would change the path.
bool IsInfoFileCode(const InstrumentKey& key) {
    if (!InfoMarketFolder(key)) return false;
    for (char c : key.code) {
        bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!plain) return false;
    }
    return true;
}

CString InfoFilePath(const InstrumentKey& key, const char* pszFolder, const char* pszExtension) {
    if (!IsInfoFileCode(key)) return CString();
    return g_ZqzxDir + InfoMarketFolder(key) + pszFolder + CString(key.code, 6) + pszExtension;
}

void BuildInfoRequest(BYTE* pOut, WORD wType, WORD wMarker, const InstrumentKey& key, int32_t nDate, int32_t nTime) {
    std::memset(pOut, 0, INFO_REQUEST_LENGTH);
    const WORD one = 1;
    // Hours and minutes only: 145930 becomes 1459, which fits 16 bits where the full value would
    // not.
    const int16_t time = (int16_t)(nTime / 100);
    std::memcpy(pOut, &wType, 2);
    std::memcpy(pOut + 8, &wMarker, 2);
    std::memcpy(pOut + 10, &one, 2);
    std::memcpy(pOut + 12, &key, sizeof key);
    std::memcpy(pOut + 19, &nDate, 4);
    std::memcpy(pOut + 23, &time, 2);
}

void LatestItemStamp(const InfoItem* pItems, int nCount, int32_t& nDate, int32_t& nTime) {
    nDate = nTime = 0;
    for (int i = 0; pItems && i < nCount; ++i) {
        const int32_t date = pItems[i].date, time = pItems[i].time;
        if (date > nDate) {
            nDate = date;
            nTime = time;
        } else if (date == nDate && time > nTime) {
            nTime = time;
        }
    }
}

// True only says that the file was read: a short file still gives true with no items, and a zero
// header when it has fewer than 49 bytes.
bool ReadInfoFile(const CString& path, InfoFileHeader& header, std::vector<InfoItem>& items, int nMinLength) {
    header = InfoFileHeader {};
    items.clear();
    std::string bytes;
    if (path.IsEmpty() || !ReadFileBytes(path, bytes)) return false;
    if (bytes.size() >= sizeof header) std::memcpy(&header, bytes.data(), sizeof header);
    if ((int)bytes.size() < nMinLength || bytes.size() < sizeof header) return true;
    // The division drops a partial item at the end: 249 bytes less the header's 49 leave 200,
    // hence two items.
    items.resize((bytes.size() - sizeof header) / sizeof(InfoItem));
    if (!items.empty()) std::memcpy(items.data(), bytes.data() + sizeof header, items.size() * sizeof(InfoItem));
    return true;
}

bool WriteInfoFile(const CString& path, const InfoFileHeader& header, const std::vector<InfoItem>& items) {
    if (path.IsEmpty()) return false;
    CreateDirectoryTree(ParentFolder(path));
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    if (!items.empty()) bytes.append(reinterpret_cast<const char*>(items.data()), items.size() * sizeof(InfoItem));
    return ReplaceFileContents(path, bytes.data(), bytes.size()) != FALSE;
}

InfoFileHeader StampedHeader(const InfoFileHeader& fromReply) {
    InfoFileHeader header = fromReply;
    header.serverId = (uint16_t)g_ServerId;
    return header;
}

bool ReadCompanyFile(const InstrumentKey& key, CompanyFile& out) {
    out = CompanyFile {};
    if (!ReadInfoFile(InfoFilePath(key, "Base\\", ".F10"), out.header, out.items, 50)) return false;
    // A missing text is no failure: items that had text then point outside the empty one, and
    // ApplyCompanyReply appends their new texts instead of replacing.
    if (!out.items.empty() && !ReadFileBytes(InfoFilePath(key, "Base\\", ".TXT"), out.text)) out.text.clear();
    return true;
}

bool WriteCompanyFile(const InstrumentKey& key, const CompanyFile& file) {
    CString textPath = InfoFilePath(key, "Base\\", ".TXT");
    // This comes first because WriteInfoFile also makes the folder in which the text file is
    // placed.
    if (!WriteInfoFile(InfoFilePath(key, "Base\\", ".F10"), file.header, file.items)) return false;
    return ReplaceFileContents(textPath, file.text.data(), file.text.size()) != FALSE;
}

// Refusals, a bad slot and a missing local file leave file and the disk untouched; after a failed
// write, file already holds the new state.
CompanyReplyResult ApplyCompanyReply(const InfoReply& reply, const InstrumentKey& key, CompanyFile& file) {
    if (reply.marker != COMPANY_MARKER || !IsInfoFileCode(key) || std::memcmp(&reply.key, &key, sizeof key) != 0)
        return COMPANY_REFUSED;
    std::vector<InfoItem> received((size_t)reply.count);
    if (reply.count > 0) std::memcpy(received.data(), reply.items, received.size() * sizeof(InfoItem));

    if (reply.type & 1) {
        if (reply.textLength < 0 || reply.textLength > reply.restLength) return COMPANY_REFUSED;
        file = CompanyFile {};
        file.header = StampedHeader(reply.header);
        file.items = std::move(received);
        file.text.assign(reinterpret_cast<const char*>(reply.rest), (size_t)reply.textLength);
        return WriteCompanyFile(key, file) ? COMPANY_WRITTEN : COMPANY_WRITE_FAILED;
    }

    // An update: slot numbers, then the texts of the items one after the other.
    const long long slotBytes = 2LL * reply.count;
    if (slotBytes > reply.restLength) return COMPANY_REFUSED;
    long long textBytes = 0;
    for (const InfoItem& item : received) {
        int32_t length = InfoReadAt<int32_t>(reinterpret_cast<const BYTE*>(&item) + offsetof(InfoItem, textLength));
        if (length < 0) return COMPANY_REFUSED;
        textBytes += length;
    }
    // Keeps the walk over the texts below inside the reply. The sum is 64-bit because each length
    // is so far only known not to be negative.
    if (slotBytes + textBytes > reply.restLength) return COMPANY_REFUSED;
    std::vector<int16_t> slots((size_t)reply.count);
    if (reply.count > 0) std::memcpy(slots.data(), reply.rest, (size_t)slotBytes);
    // All slots are checked before any change, since the loop below sizes the item list by them;
    // slot 50 can grow it to 51 items.
    for (int16_t slot : slots)
        if (slot < 0 || slot > COMPANY_MAX_SLOT) return COMPANY_BAD_SLOT;

    CompanyFile local;
    if (!ReadCompanyFile(key, local) || local.items.empty()) return COMPANY_NO_LOCAL;
    const char* pText = reinterpret_cast<const char*>(reply.rest) + slotBytes;
    for (size_t i = 0; i < received.size(); ++i) {
        InfoItem item;
        std::memcpy(&item, &received[i], sizeof item);
        const size_t slot = (size_t)slots[i];
        const std::string newText(pText, (size_t)item.textLength);
        pText += item.textLength;
        InfoItem held {};
        if (slot < local.items.size()) std::memcpy(&held, &local.items[slot], sizeof held);
        const bool inside = slot < local.items.size() && held.textPos >= 0 && held.textLength >= 0
                            && (long long)held.textPos + held.textLength <= (long long)local.text.size();
        if (!inside) {
            // A new slot, or one whose old text lies outside the text: its text goes at the end.
            if (slot >= local.items.size()) local.items.resize(slot + 1, InfoItem {});
            // The position is the text's length before appending, so these two steps cannot change
            // places.
            item.textPos = (int32_t)local.text.size();
            local.text += newText;
        } else {
            // With an old text of 20 bytes at 100 and a new one of 35, delta is 15: an item at 120
            // moves to 135, one at 40 stays.
            const int32_t delta = item.textLength - held.textLength;
            local.text.replace((size_t)held.textPos, (size_t)held.textLength, newText);
            for (size_t j = 0; j < local.items.size() && delta != 0; ++j) {
                int32_t pos;
                std::memcpy(&pos, reinterpret_cast<const BYTE*>(&local.items[j]) + offsetof(InfoItem, textPos), 4);
                if (j != slot && pos > held.textPos) {
                    pos += delta;
                    std::memcpy(reinterpret_cast<BYTE*>(&local.items[j]) + offsetof(InfoItem, textPos), &pos, 4);
                }
            }
            // The reply's own textPos is dropped in favour of the place in the local text.
            item.textPos = held.textPos;
        }
        std::memcpy(&local.items[slot], &item, sizeof item);
    }
    local.header = StampedHeader(reply.header);
    file = std::move(local);
    return WriteCompanyFile(key, file) ? COMPANY_WRITTEN : COMPANY_WRITE_FAILED;
}
