#pragma once
// Lookups of the instrument dictionary: by key through a list entry's cached index, by id,
// code, name and instrument id; price scales, display names and page ids. None allocates;
// each returns its not-found value when the table it needs is missing.
#include "market/InstrumentTables.h"

// Lookups by key and list entry.
InstrumentRecord* FindInstrument(CodeItem* item, bool adopt);
int SearchInstrumentKey(const InstrumentKey* key, InstrumentRecord** outRecord);
InstrumentRecord* LookupInstrument(const InstrumentKey* key, int* outIndex);
int GetInstrumentIndex(const void* p);  // a record or any 7-byte key
int IsInstrumentKeyStale(const CodeItem* item);
int32_t GetInstrumentRefPrice(CodeItem* item);
InstrumentRecord* InstrumentFromId(int id);  // 0x10000 + n stock n, 0x20000 + n futures n
InstrumentRecord* FindStockByShortId(int16_t id);
enum { FIND_BY_CODE = 1, FIND_BY_NAME = 2 };
int16_t FindStockIndex(const char* text, BYTE market, int kind);
InstrumentRecord* FindStockRecord(const char* text, BYTE market, int kind);

// Futures contracts.
FuturesVarietyRecord* FindFuturesVariety(const InstrumentKey* key);
// The product record of a contract (the second table for the second group); null when none.
const FuturesProductRecord* GetContractProduct(const FuturesContractRecord* contract);
int ResolveContinuousContract(CodeItem* item);
int GetExchangeInstrumentId(const InstrumentRecord* record, int16_t futuresIndex, char* out);
// The code a user knows an instrument by, into out (31 bytes): a futures contract of the
// exchanges its exchange instrument id, anything else its 6-character code.
void GetInstrumentCodeText(const InstrumentRecord* record, char* out);
InstrumentRecord* FindContractByInstrumentId(CodeItem* out, const char* id);
InstrumentRecord* FindContractByTasId(CodeItem* out, const char* id, BYTE* flag);
void InstrumentIdToKey(InstrumentKey* key, const char* id);  // key->market set by the caller
// The key whose product's trading hours an instrument keeps: an option its underlying's (or its
// own product's), a combination its first leg's product's, anything else its own.
void GetSessionKey(const InstrumentKey* key, InstrumentKey* out);

// Stock markets and their categories.
MarketCategoryInfo* GetMarketCategoryTable(BYTE market);
int GetMarketCategoryCount(BYTE market);
int GetMarketCategoryStart(BYTE market);
InstrumentRecord* GetMarketIndexRecord(BYTE market);
int16_t GetStockPriceDivisor(BYTE market);
int GetStockPriceDecimalsByType(BYTE market);
int GetStockPriceDecimals(const InstrumentKey* key);
int TimeToMinuteIndex(BYTE market, int minute);
int MinuteIndexToTime(BYTE market, int index);

// Price scale: prices are integers equal to the price times GetPriceDivisor(decimals).
int GetPriceDivisor(int digits);
int GetPriceFormatByKey(CodeItem* item, int16_t* decimals, BYTE* type);  // cached index trusted
int GetPriceFormatByCode(const InstrumentKey* key, int16_t* decimals, BYTE* type);
int GetPriceFormatAndIndex(const InstrumentKey* key, int16_t* decimals, BYTE* type, int* index);
int GetPriceFormatByIndex(int futuresIndex, int16_t* decimals);

// Names and pages. The name buffer is shared: copy the name before the next call.
extern char g_InstrumentNameBuf[32];
extern FuturesContractRecord* g_pCurContractRecord;  // of the last named futures; else null
char* GetInstrumentDisplayName(const InstrumentRecord* record);
const char* ExchangeShortName(BYTE market);
extern int g_AnalysisPeriod;  // "分析周期": 0 tick, 1 intraday trend, 2 and up K-line periods
int GetPageIdForInstrument(const InstrumentRecord* record);
int GetPageIdForStockCode(const char* code);
InstrumentRecord* GetIndexRecordForPage(int pageId);

// Fills g_ExchangeList from the sections "Stock" and "交易所" of Menu.Cfg.
int InitExchanges();
