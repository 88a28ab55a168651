#pragma once
// The stock information the simulated station serves: a company file (F10) of a few chapters
// and dated information marks for every stock, the same whenever it runs, and the ex-rights
// files of one stock for the demo's program folder.
//
// Requests (26 bytes): 0x0B10 with 29169 at +8 (company file) and 0x0B20 with 29426 (marks), key
// at +12, the client's newest item date at +19 and time / 100 at +23. A client without the
// newest company file gets the whole file (0x0B11), one that has it an update without items
// (0x0B10); marks come whole (0x0B21) to a client without any, else as the additions newer than
// its newest mark (0x0B20). A mark gives its date as its text position; 0x0B40/0x0B50 ask
// for one item's text by that position.
#include <ctime>
#include <string>
#include <vector>

#include "platform/core/Types.h"

class CStationServer;
struct StationStock;

struct StationInfoItem {
    int32_t date;  // yyyymmdd
    int32_t time;  // hhmmss
    std::string title;
    std::string text;
};

// The chapters of a stock's company file, and its marks of the last year up to `now`, oldest first.
std::vector<StationInfoItem> StationCompanyChapters(const StationStock& stock, time_t now);
std::vector<StationInfoItem> StationInfoMarks(const StationStock& stock, time_t now);

// The replies to a company-file or marks request; empty when the stock is unknown.
std::vector<BYTE> CompanyFileReply(const std::vector<StationStock>& stocks, const BYTE* pRequest, int nLength, time_t now);
std::vector<BYTE> InfoMarksReply(const std::vector<StationStock>& stocks, const BYTE* pRequest, int nLength, time_t now);
// The text of one item (0x0B40 a mark, 0x0B50 a company chapter, by the position the item gave;
// 30454 at +8): {request's 8 bytes, 30454, key, u32 length, text}.
std::vector<BYTE> ItemTextReply(const std::vector<StationStock>& stocks, const BYTE* pRequest, int nLength, time_t now);

// "FhkgSh.Idx" and "FhkgSh.dat" in `folder` with the ex-rights events of 600000 (and empty
// Shenzhen files); false when they could not be written.
bool WriteStationExRightsFiles(const std::string& folder);

void RegisterCompanyHandlers(CStationServer& server);
