/*
 * Keeps a chart's dated items in step with their file and with station replies. LoadInfoMarks
 * starts from the file, and ApplyInfoMarksReply replaces or extends the list and rewrites the
 * file. Both finish by recomputing the newest stamp from the items then held.
 */
#include "analysis/InfoMarks.h"

#include <cstring>

namespace {
CString MarksPath(const InstrumentKey& key) { return InfoFilePath(key, "info1\\", ".HID"); }
}  // namespace

void LoadInfoMarks(const InstrumentKey& key, InfoMarks& marks) {
    marks = InfoMarks {};
    InfoFileHeader header;
    ReadInfoFile(MarksPath(key), header, marks.items, 129);
    LatestItemStamp(marks.items.data(), (int)marks.items.size(), marks.newestDate, marks.newestTime);
}

bool ApplyInfoMarksReply(const BYTE* pReply, int nLength, const InstrumentKey& key, InfoMarks& marks) {
    InfoReply reply;
    if (!ParseInfoReply(pReply, nLength, reply)) return false;
    if (reply.marker != INFO_MARKS_MARKER || std::memcmp(&reply.key, &key, sizeof key) != 0) return false;
    std::vector<InfoItem> received((size_t)reply.count);
    if (reply.count > 0) std::memcpy(received.data(), reply.items, received.size() * sizeof(InfoItem));
    if (reply.type & 1) {
        marks.items = std::move(received);
    } else {
        // Additions need held marks to join onto; with none held, or none received, nothing
        // changes.
        if (marks.items.empty() || received.empty()) return false;
        const int32_t date = received.front().date, time = received.front().time;
        // Drops held items from the first received stamp on: with 10:00, 11:00 and 12:00 held and
        // a reply starting at 11:00, only 10:00 stays.
        while (!marks.items.empty()) {
            const InfoItem& last = marks.items.back();
            if (last.date < date || (last.date == date && last.time < time)) break;
            marks.items.pop_back();
        }
        marks.items.insert(marks.items.end(), received.begin(), received.end());
    }
    LatestItemStamp(marks.items.data(), (int)marks.items.size(), marks.newestDate, marks.newestTime);
    // An empty complete list clears the marks but leaves the file as it was.
    if (!marks.items.empty()) WriteInfoFile(MarksPath(key), StampedHeader(reply.header), marks.items);
    return true;
}

int FindInfoMark(const InfoMarks& marks, int32_t nDate) {
    for (size_t i = 0; i < marks.items.size(); ++i)
        if (marks.items[i].date == nDate) return (int)i;
    return -1;
}

void FormatInfoMark(const InfoItem& item, CString& title, CString& text) {
    const int32_t date = item.date;
    title.Format("%04d-%02d-%02d ", date / 10000, date / 100 % 100, date % 100);
    text = CString(item.title, (int)strnlen(item.title, sizeof item.title));
}
