#pragma once
// The rows of the code lookup list: an instrument's row is its key alone, its texts and colours
// read from the instrument tables where they lie whenever the list draws or matches it; quick
// codes, menu entries and hot keys are rows with texts of their own.
#include <string_view>

#include "platform/core/LargeBlock.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"

// Row keys of the code lookup list.
enum : UINT {
    LOOKUP_STOCK_ROWS = 0x10000,     // + stock table index
    LOOKUP_FUTURES_ROWS = 0x20000,   // + futures table index
    LOOKUP_INSTRUMENT_ROWS_END = 0x10000000,  // quick codes and menu rows from here on
};

// A row of the code lookup list with its texts, as CGridCtrl::SetRow takes it in code-list mode.
struct LookupRow {
    UINT key { 0 };
    CString texts[3];   // code (or kind label), pinyin initials (or empty), name (or instrument id)
    BYTE textColour { 0 };
    BYTE backColour { 0 };
    BYTE extra { 0 };   // 2: the row matches on its instrument id
};
using LookupRows = platform::LargeVector<LookupRow>;

// Instrument rows by their keys, in the list's order: tens of thousands at a start.
using InstrumentRowKeys = platform::LargeVector<UINT>;

// An instrument's row as the tables give it now. The texts are the records' fields, trimmed and
// not terminated; they stay valid until the tables change.
struct LookupRowView {
    std::string_view texts[3];
    BYTE textColour { 0 };
    BYTE extra { 0 };
};

// False for a key that names no record of the tables now (quick codes and menu rows among them).
// GUI thread, as the tables' writer.
bool InstrumentLookupRow(UINT key, LookupRowView* pView);
// The same as a row with texts of its own (a key that names no record: the key alone).
LookupRow InstrumentLookupRowTexts(UINT key);
