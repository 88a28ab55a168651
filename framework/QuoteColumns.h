#pragma once
// The catalogue of quote-table columns ("TblCol.cfg" [报价表列]) and the big-order table's
// column list.
#include <cstddef>

#include "framework/TableColumn.h"
#include "platform/core/Collections.h"

#pragma pack(push, 1)
struct QuoteColumnInfo {
    int16_t valueType;   // what the cell computes
    BYTE format;         // 0x10 price, 0x20 percent, 0x40 stock volume; 0x01 signed against the reference
    BYTE restriction;    // which instruments the field applies to
    BYTE kind;           // decoration kind, see QuoteColumnKindFlags
    BYTE attribute;      // the column's attribute byte
    int32_t cellColor;   // colour id; -1 by sign
};
#pragma pack(pop)
static_assert(sizeof(QuoteColumnInfo) == 10);
static_assert(offsetof(QuoteColumnInfo, cellColor) == 6);

extern CArray<QuoteColumnInfo> g_QuoteColumnInfo;  // entry n for field id n
extern int g_QuoteColumnCount;
extern CTableColumnArray g_QuoteColumns;           // one ready column per field id
extern CWordArray g_BigOrderColumns;               // vmClient.cfg [Setup] "大单抬头"

// Column format bits of a value kind: 1 -> 0x4000, 2 -> 0x6000, 3 -> 0x8000, 4 -> 0x5000.
WORD QuoteColumnKindFlags(BYTE kind);

// Reads the catalogue and the big-order columns. 0 after "行情字段配置文件有误!" when a field id is
// out of sequence (the columns before it stay); the program must then end. 1 otherwise.
int LoadQuoteColumns();
