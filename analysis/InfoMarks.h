#pragma once
// The information marks of a stock's day chart: dated items kept in "info1\<code>.HID" under the
// information folder and kept current by the station.
#include <vector>

#include "market/InfoFiles.h"

struct InfoMarks {
    std::vector<InfoItem> items;  // oldest first
    int32_t newestDate { 0 };     // of the next update request
    int32_t newestTime { 0 };
};

// The marks of the key's file (none when it holds 128 bytes or less).
void LoadInfoMarks(const InstrumentKey& key, InfoMarks& marks);
// A reply (0x0B20..0x0B2F) for the chart of `key`: a complete list replaces the marks, additions
// replace the held marks from the first received item's date and time on. Then the file is
// rewritten. True when the marks changed; a reply for another instrument, a malformed one or one
// of another marker changes nothing.
bool ApplyInfoMarksReply(const BYTE* pReply, int nLength, const InstrumentKey& key, InfoMarks& marks);
// The mark of a day (yyyymmdd), -1 none.
int FindInfoMark(const InfoMarks& marks, int32_t nDate);
// The tip of a mark: the date with dashes and a blank, and the title.
void FormatInfoMark(const InfoItem& item, CString& title, CString& text);
