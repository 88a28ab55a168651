#pragma once
// What is posted to the trade bar as WM_TRADE_EVENT: the event codes (wParam), and the heap
// blocks some of them carry, which the sender allocates with new[] and the bar frees on every
// path. Codes 0-7 are list refreshes: the list kind, with its sequence in lParam.
#include <memory>

#include "platform/core/String.h"
#include "platform/core/Types.h"

enum : WPARAM {
    TRADE_EVENT_GROUP_LOGIN_DONE = 64000,  // lParam 0
    TRADE_EVENT_GROUP_MEMBER = 64001,      // lParam a GroupMemberBlock (new) of the group login
    TRADE_EVENT_ORDER_PROGRESS = 64002,    // lParam an OrderProgressBlock (new) of a merge
    TRADE_EVENT_INSTRUMENT_STATUS = 64003,  // lParam an InstrumentStatusBlock (new) of a session
    TRADE_EVENT_DAY_OPENED = 64004,        // lParam 0: a session's login moved the book to a later day
    TRADE_EVENT_HELD_TO_GO = 64005,        // lParam 0: an order query put orders back to be held: send them
    TRADE_EVENT_SHOW_MESSAGE = 0xFE01,     // the message ring has a newest entry
    TRADE_EVENT_BANK_REQUEST = 0xFE03,     // lParam the bank dialog's button 1430-1433
    TRADE_EVENT_BANK_BALANCE = 0xFE04,     // lParam heap text, and the three below
    TRADE_EVENT_BANK_SERIALS = 0xFE05,
    TRADE_EVENT_BANK_TO_FUTURES = 0xFE06,
    TRADE_EVENT_FUTURES_TO_BANK = 0xFE07,
    TRADE_EVENT_SETTLEMENT = 0xFF01,       // lParam a settlement block
    TRADE_EVENT_LOGIN_CANCELLED = 0xFF02,  // lParam 0
    TRADE_EVENT_DISCONNECTED = 0xFF03,     // lParam the account key
    TRADE_EVENT_POSITIONS_DONE = 0xFF04,   // lParam the session's spi, and to 0xFF06
    TRADE_EVENT_MARGINS_CHANGED = 0xFF05,
    TRADE_EVENT_PASSWORD_CHANGED = 0xFF06,
    TRADE_EVENT_NOTICE = 0xFF07,           // lParam heap text
    TRADE_EVENT_LOGIN_FAILED = 0xFF08,     // lParam the account key
    TRADE_EVENT_LOGIN_COMPLETED = 0xFF09,  // lParam the session's spi
    TRADE_EVENT_GATEWAY_SETTLEMENT = 0xFF0A,  // lParam a settlement block
    TRADE_EVENT_RELAYOUT = 0xFF0B,         // docked or floated
    TRADE_EVENT_REPAINT_GRIP = 0xFF0C,     // a page view took the focus
    TRADE_EVENT_TRADING_NOTICE = 0xFFA0,   // lParam heap text
    TRADE_EVENT_FUND_PASSWORD_CHANGED = 0xFFA1,  // lParam the session's spi
    TRADE_EVENT_SELF_CLOSE_LIST = 0xFFA3,  // lParam the session's spi
    TRADE_EVENT_SELF_CLOSE_CANCEL = 0xFFA4,  // lParam the chosen row
};

// A heap text as an event carries it: a copy of the text, NUL-terminated.
char* MakeEventText(const char* pszText);

// A settlement statement block: the account's broker index at 0, its id (at most 12
// characters, NUL-terminated) from 1, the statement from 14.
enum { SETTLEMENT_ID_OFFSET = 1, SETTLEMENT_ID_SIZE = 13, SETTLEMENT_TEXT_OFFSET = 14 };
char* MakeSettlementBlock(BYTE nBrokerIndex, const char* pszAccountId, const char* pszText);
inline BYTE SettlementBroker(const char* pBlock) { return (BYTE)pBlock[0]; }
inline const char* SettlementAccountId(const char* pBlock) { return pBlock + SETTLEMENT_ID_OFFSET; }
inline const char* SettlementText(const char* pBlock) { return pBlock + SETTLEMENT_TEXT_OFFSET; }
// Whether a block names the account: its broker, and its id as far as the block holds it (a
// longer id is cut after 12 characters, so two ids alike that far are one here).
bool SettlementBlockNames(const char* pBlock, BYTE nBrokerIndex, const char* pszAccountId, size_t nIdSize);

// Owns a heap text or block taken from an event, so that every path frees it.
using EventBlock = std::unique_ptr<char[]>;

// The near-expiry summary of a login: a header, then one line per position side.
constexpr const char* NEAR_EXPIRY_HEADER =
    "合约                           方向       总仓      可用     到期日 剩余天数\r\n"
    "----------------------------------------------------------------------------\r\n";
// One line: the instrument id, "买" or "卖", total and available lots, the last trading day
// (yyyymmdd) and the days left.
void AppendNearExpiryLine(CString& summary, const char* pszInstrumentId, bool bLong, int nVolume, int nAvailable,
                          int32_t nLastDay, int nDays);

// A broker notice is HTML when it holds "<br" or "&nbsp"; such a notice goes to the information
// viewer, any other to the text window.
bool IsHtmlNotice(const char* pszText);
// The notice as the viewer may show it: formatting tags only, without attributes (a font keeps
// its colour, size and face), so that nothing in it runs or loads; a stray '<' becomes text.
CString SafeNoticeHtml(const char* pszText);
