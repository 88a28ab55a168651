#pragma once
// The news the simulated station serves: financial titles of the categories the shipped
// "Newsfl.cfg" lists (plain, preformatted and HTML texts, some highlighted), enciphered as the
// news protocol has it. The archive is a grid in time, a title every 37 minutes, so a serial
// always stands for the same title and text whenever the station runs; live flashes are pushed
// after the client's catch-up request. Serials are the title's minute since 1970 times 4 (plus
// 1 or 2 for the flashes of the first or second half of a minute).
//
// Requests: 0x6A10 catch-up (answered 0x0A01 with the titles of the last two days above the
// client's newest serial), 0x6A02 supplement of one category over a period (0x0A02), 0x0A04 and
// 0x6A08 texts (answered with their own type, the text in enciphered chunks of 200 bytes).
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Types.h"

class CStationServer;

struct StationNewsTitle {
    uint32_t serial;
    uint32_t time;
    int16_t type;
    BYTE flags;
    std::string title;  // GBK, at most 82 bytes
    std::string text;   // GBK, CRLF lines (HTML for flag 0x10)
};

// The category of a type code by the shipped "Newsfl.cfg" (1-based), 0 for none.
int StationNewsCategory(int16_t type);

// A product's main contract at a moment: false when it does not trade then; else its last
// price and previous close or settlement and its price decimals.
using FlashFigures = std::function<bool(BYTE market, const std::string& letters, time_t t, int32_t* pLast,
                                        int32_t* pRef, int* pDecimals)>;

class CStationNews {
public:
    // Without figures there are no flashes.
    CStationNews(DWORD nSeed, int32_t nTitleKey, int32_t nTextKey, FlashFigures figures = {});

    // The title of a serial (the archive's or a flash), false when it stands for none.
    bool Title(uint32_t serial, StationNewsTitle& out) const;
    // The archive's titles from `from` to `to` (seconds since 1970), oldest first.
    std::vector<StationNewsTitle> Archive(time_t from, time_t to) const;
    // The flash of the moment `now` (its serial follows from the time); false when no product
    // it tells of trades then.
    bool Flash(time_t now, StationNewsTitle& out) const;

    // A title reply of the type with the request's header echoed and the titles as wire items.
    std::vector<BYTE> TitleReply(WORD wType, const BYTE* pRequest, int nLength, const std::vector<StationNewsTitle>& titles) const;
    // The 101 bytes of a title on the wire: text enciphered and blank-padded.
    std::vector<BYTE> WireItem(const StationNewsTitle& title) const;
    // The reply to a text request; empty when the title is unknown.
    std::vector<BYTE> TextReply(const BYTE* pRequest, int nLength) const;

    static constexpr int kArchiveStepMinutes = 37;

private:
    DWORD m_nSeed;
    int32_t m_nTitleKey;
    int32_t m_nTextKey;
    FlashFigures m_Figures;
};

// Answers the news requests of every session; with StationConfig::nNewsPushSeconds above 0, a
// flash is pushed to a session that asked for the catch-up every so many seconds.
void RegisterNewsHandlers(CStationServer& server);
