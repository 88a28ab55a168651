/*
 * Turns a row key of the lookup list into the texts and colour of a stock or futures record. The
 * key's range picks the table and the distance from the range's start is the table index.
 * InstrumentLookupRow hands out views into the record itself, while InstrumentLookupRowTexts
 * copies them into strings for a caller that keeps the row.
 */
#include "market/LookupRows.h"

#include "market/InstrumentTables.h"
#include "market/Utilities.h"

namespace {

// A fixed-width field of a record, trimmed.
std::string_view Field(const char* field, int width) { return { field, (size_t)TrimmedFieldLength(field, width) }; }

BYTE MarketColour(BYTE market) {
    if (market < 0x40) return 1;
    if (market >= 'P' && market <= 'S') return 2;
    return 3;
}

// The bits are tested in this order, so a kind with several of them set gets the first label that
// matches.
const char* KindLabel(BYTE kind) {
    if (kind & KIND_FUTURES) return "期货";
    if (kind & KIND_OPTION) return "期权";
    if (kind & KIND_COMBINATION) return "组合";
    if (kind & KIND_EFP) return "EFP";
    return "";
}

}  // namespace

bool InstrumentLookupRow(UINT key, LookupRowView* pView) {
    *pView = LookupRowView {};
    if (key >= LOOKUP_STOCK_ROWS && key < LOOKUP_FUTURES_ROWS) {
        // Key 0x10005 is stock 5. A key can outlive the table it was made for, hence the check
        // against the present count.
        const int n = (int)(key - LOOKUP_STOCK_ROWS);
        if (!g_StockTable || n >= g_StockCount) return false;
        const InstrumentRecord& rec = g_StockTable[n];
        pView->texts[0] = Field(rec.key.code, sizeof rec.key.code);
        pView->texts[1] = Field(rec.pinyin, sizeof rec.pinyin);
        pView->texts[2] = Field(rec.name, sizeof rec.name);
        return true;
    }
    if (key < LOOKUP_FUTURES_ROWS || key >= LOOKUP_INSTRUMENT_ROWS_END) return false;
    const int n = (int)(key - LOOKUP_FUTURES_ROWS);
    if (!g_FuturesTable || !g_FuturesContracts || n >= g_FuturesCount) return false;
    const InstrumentRecord& rec = g_FuturesTable[n];
    const FuturesContractRecord& c = g_FuturesContracts[n];
    const bool otherMarket = rec.key.market > '5';
    if (!otherMarket && !(c.kind & KIND_FUTURES) && (c.kind & KIND_GROUP2)) {
        // Options and the rest of the second group: the kind, and the instrument id to match on.
        pView->texts[0] = KindLabel(c.kind);
        pView->texts[2] = Field(c.instrumentId, sizeof c.instrumentId);
        pView->textColour = 1;
        pView->extra = 2;
        return true;
    }
    // A contract of market '3' shows its instrument id in colour 1; one of market 'Q' shows its
    // key code in colour 2.
    pView->texts[0] = otherMarket ? Field(rec.key.code, sizeof rec.key.code) : Field(c.instrumentId, sizeof c.instrumentId);
    pView->texts[1] = Field(rec.pinyin, sizeof rec.pinyin);
    pView->texts[2] = Field(rec.name, sizeof rec.name);
    pView->textColour = MarketColour(rec.key.market);
    return true;
}

LookupRow InstrumentLookupRowTexts(UINT key) {
    LookupRow row;
    row.key = key;
    LookupRowView view;
    if (!InstrumentLookupRow(key, &view)) return row;
    for (int col = 0; col < 3; ++col) row.texts[col] = CString(view.texts[col]);
    row.textColour = view.textColour;
    row.extra = view.extra;
    return row;
}
