#pragma once
// Keys and records of the instrument dictionary: stocks and futures contracts, their
// products, varieties and markets. Packed; the layouts are shared with the station's replies
// and the data files.
#include <cstddef>

#include "platform/core/Types.h"

#pragma pack(push, 1)

// Market/kind byte + 6-character code, compared as 7 raw unsigned bytes. A first byte below
// '0' is a stock market (high nibble 0x10 Shanghai, 0x20 Shenzhen, low nibble the category),
// '0' to '5' a futures exchange, above '5' other futures markets.
struct InstrumentKey {
    BYTE market;
    char code[6];
};
static_assert(sizeof(InstrumentKey) == 7);
static_assert(offsetof(InstrumentKey, code) == 1);

inline bool IsStockKey(const void* key) { return *(const BYTE*)key < '0'; }

// Selector of a CodeItem.
enum : BYTE {
    CODE_EXACT = 0,       // the contract named by the key
    CODE_MAIN = 0xF0,     // the main contract of the variety
    CODE_PRODUCT = 0xFF,  // the whole product, resolved like the nearest month
};

// One entry of every instrument list; the cached index is only a hint.
struct CodeItem {
    InstrumentKey key;
    int16_t index;   // table index, -1 or out of range = unknown
    BYTE selector;   // CODE_EXACT, 1..24 the Nth listed month, CODE_MAIN, CODE_PRODUCT
};
static_assert(sizeof(CodeItem) == 10);
static_assert(offsetof(CodeItem, index) == 7);
static_assert(offsetof(CodeItem, selector) == 9);

// One instrument of the stock or futures table.
struct InstrumentRecord {
    InstrumentKey key;
    char name[8];            // GBK, blank-padded
    int16_t volumeUnit;      // stocks: lots divisor from the station; futures 1
    int32_t refPrice;        // scaled by the instrument's price divisor
    int16_t id;              // stocks: server stock id in its market; futures: own index
    char pinyin[4];          // initials typed in the code lookup
    int32_t avgDailyVolume;  // stocks only; 0 = none
};
static_assert(sizeof(InstrumentRecord) == 31);
static_assert(offsetof(InstrumentRecord, name) == 7);
static_assert(offsetof(InstrumentRecord, volumeUnit) == 15);
static_assert(offsetof(InstrumentRecord, refPrice) == 17);
static_assert(offsetof(InstrumentRecord, id) == 21);
static_assert(offsetof(InstrumentRecord, pinyin) == 23);
static_assert(offsetof(InstrumentRecord, avgDailyVolume) == 27);

// Contract type byte.
enum : BYTE {
    CONTRACT_IN_VARIETY_ROW = 0x02,  // listed in its variety's slot row
    CONTRACT_BID_ASK = 0x04,         // quoted by bid and ask in the care panes
    CONTRACT_NO_VOLUME = 0x10,
};
// The contract type a page shows an instrument by, the switch between its futures and its
// stock forms: a futures market's contract keeps its own byte, but the station gives one only
// to the contracts a variety row lists, so options and combinations (byte 0) show as plain
// futures; stocks 0. The variety row's own meaning (continuous charts, main contract) stays
// with the contract's byte.
inline BYTE ShownContractType(BYTE market, BYTE type) {
    if (market < '0') return 0;
    return type ? type : (BYTE)CONTRACT_IN_VARIETY_ROW;
}
// Contract kind flags.
enum : BYTE {
    KIND_FUTURES = 0x01,
    KIND_OPTION = 0x02,
    KIND_COMBINATION = 0x04,
    KIND_EFP = 0x10,
    KIND_GROUP2 = 0x40,  // product record in the second table; shown by its instrument id
};

// Trading details of a futures contract, parallel to g_FuturesTable.
struct FuturesContractRecord {
    BYTE marketIndex;        // into g_FuturesMarkets
    char instrumentId[30];   // exchange instrument id, zero-filled
    BYTE type;               // CONTRACT_...
    BYTE kind;               // KIND_...
    BYTE decimals;           // price decimals 0..4
    int16_t productIndex;    // first product table, the second with KIND_GROUP2
    int16_t varietyIndex;    // variety row; options: the underlying contract; -1 none
    int16_t futVarityIndex;  // in g_FutVarietyList, -1 none
};
static_assert(sizeof(FuturesContractRecord) == 40);
static_assert(offsetof(FuturesContractRecord, instrumentId) == 1);
static_assert(offsetof(FuturesContractRecord, type) == 31);
static_assert(offsetof(FuturesContractRecord, kind) == 32);
static_assert(offsetof(FuturesContractRecord, decimals) == 33);
static_assert(offsetof(FuturesContractRecord, productIndex) == 34);
static_assert(offsetof(FuturesContractRecord, varietyIndex) == 36);
static_assert(offsetof(FuturesContractRecord, futVarityIndex) == 38);

enum : BYTE { PRODUCT_TAS = 0x08 };  // trade at settlement allowed
enum : BYTE { PRODUCT_PUT = 0x40 };  // optionFlags: a put option

// Per-contract trading details from the station; the unnamed bytes belong to other readers.
struct FuturesProductRecord {
    int32_t tickNumerator;  // price tick = tickNumerator / tickDivisor
    int32_t strike;         // options: in the option's price units
    int32_t multiplier;
    BYTE optionFlags;       // PRODUCT_PUT
    BYTE flags;             // PRODUCT_TAS
    int32_t expiryDate;     // yyyymmdd
    BYTE reserved18[8];
    int32_t tickDivisor;
    BYTE monthRank;         // 1 nearest listed month, 2 the next ...; 0 not ranked
    BYTE reserved31[15];
};
static_assert(sizeof(FuturesProductRecord) == 46);
static_assert(offsetof(FuturesProductRecord, strike) == 4);
static_assert(offsetof(FuturesProductRecord, multiplier) == 8);
static_assert(offsetof(FuturesProductRecord, optionFlags) == 12);
static_assert(offsetof(FuturesProductRecord, flags) == 13);
static_assert(offsetof(FuturesProductRecord, expiryDate) == 14);
static_assert(offsetof(FuturesProductRecord, tickDivisor) == 26);
static_assert(offsetof(FuturesProductRecord, monthRank) == 30);

enum : BYTE { VARIETY_SEARCH_STRETCH = 0x10 };  // unlisted contracts lie between the last two slots

// A futures variety (market byte + product code), sorted by its key bytes.
struct FuturesVarietyRecord {
    BYTE key[4];           // compared with the first 4 bytes of a contract key
    BYTE reserved4;
    BYTE lastTradingDay;   // day of the month
    int8_t monthOffset;
    WORD monthMask;        // bit 0x4000 >> m for month m = 0 (January) .. 11
    BYTE flags;            // VARIETY_SEARCH_STRETCH
};
static_assert(sizeof(FuturesVarietyRecord) == 10);
static_assert(offsetof(FuturesVarietyRecord, lastTradingDay) == 5);
static_assert(offsetof(FuturesVarietyRecord, monthOffset) == 6);
static_assert(offsetof(FuturesVarietyRecord, monthMask) == 7);
static_assert(offsetof(FuturesVarietyRecord, flags) == 9);

// The listed contracts of one variety in futures-table order; a 0 entry after the first slot
// ends the row. A full row keeps overwriting slot 23, so slots 22 and 23 then bound the
// stretch of the table that holds the contracts not listed.
struct VarietyContractSlotRow {
    int16_t index[24];
    BYTE count;
};
static_assert(sizeof(VarietyContractSlotRow) == 49);

// A futures market of the initial data; the other bytes are carried unread.
struct FuturesMarketRecord {
    BYTE market;
    BYTE reserved1[8];
    int32_t dayStart;  // handed to the bar files
    BYTE reserved13[5];
};
static_assert(sizeof(FuturesMarketRecord) == 18);
static_assert(offsetof(FuturesMarketRecord, dayStart) == 9);

// The 16-bit fields of a stock market, slot 10c + field for category c (0 to 5).
struct MarketCategoryInfo {
    WORD slot[62];
};
static_assert(sizeof(MarketCategoryInfo) == 124);
enum {
    MCI_COUNT = 3,     // records of the category
    MCI_FIRST = 4,     // first index in g_StockTable (absolute)
    MCI_DIVISOR = 5,   // price divisor
    MCI_MINUTES = 6,   // trading minutes per day
    MCI_AM_OPEN = 8,   // session bounds, minutes of the day
    MCI_AM_CLOSE = 9,
    MCI_PM_OPEN = 10,
    MCI_PM_CLOSE = 11,
};

// A trading variety of "FutVarityCli.dat"; the other bytes are the trade bar's order defaults.
struct FutVarityRecord {
    BYTE key[4];             // market byte + 3-character product code
    char letters[2];         // exchange product letters; the second 0 for one letter
    BYTE reserved6[9];
    double priceTick;
    int32_t multiplier;
    int32_t defaultLots;
    int16_t stopLossTicks;
    int16_t trailingTicks;
    int16_t takeProfitTicks;
    BYTE reserved37[2];
};
static_assert(sizeof(FutVarityRecord) == 39);
static_assert(offsetof(FutVarityRecord, letters) == 4);
static_assert(offsetof(FutVarityRecord, priceTick) == 15);
static_assert(offsetof(FutVarityRecord, multiplier) == 23);
static_assert(offsetof(FutVarityRecord, defaultLots) == 27);
static_assert(offsetof(FutVarityRecord, stopLossTicks) == 31);
static_assert(offsetof(FutVarityRecord, takeProfitTicks) == 35);

// Three floats of the previous close per stock id (Shanghai ids first), kept for the indicators.
struct StockIdFloatRecord {
    float value[3];
};
static_assert(sizeof(StockIdFloatRecord) == 12);

// Finance figures of a stock id; the quote cells give them their use.
struct StockFinanceRecord {
    double value0;
    double value8;
    float value16;        // covers reportQuarter quarters of the year
    float value20;
    float value24;
    float value28;
    BYTE reportQuarter;   // 1 to 3, 0 = annual
};
static_assert(sizeof(StockFinanceRecord) == 33);
static_assert(offsetof(StockFinanceRecord, value8) == 8);
static_assert(offsetof(StockFinanceRecord, value16) == 16);
static_assert(offsetof(StockFinanceRecord, reportQuarter) == 32);

// An item of the scope menu "按市场" of the code lookup.
struct ExchangeListItem {
    BYTE market;
    char name[16];  // terminated
};
static_assert(sizeof(ExchangeListItem) == 17);

#pragma pack(pop)
