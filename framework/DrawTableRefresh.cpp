// Cell values of the text table from the live quote tables: each column (or, transposed, each
// row record) names a field of the quote-column catalogue, whose value type says what to compute
// and whose format how to write it.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/DrawTable.h"
#include "framework/QuoteColumns.h"
#include "framework/ValueText.h"
#include "market/CompositeFields.h"
#include "market/InstrumentLookup.h"
#include "platform/core/Gbk.h"

namespace {

// An integer result must not take this value, or callers would read the double instead; the
// average price in GetFieldValue is kept above it for that reason.
constexpr int32_t kDoubleResult = INT32_MIN;  // GetFieldValue: the value is in the double

// Word 0 of a quote holds the refresh counter in its low half and flag bits in its high half. A
// counter of 0 is treated as no data yet, so it never counts as unchanged.
WORD RefreshCounter(const int32_t* q) { return (WORD)((uint32_t)q[0] & 0xFFFF); }
WORD RefreshFlagHalf(const int32_t* q) { return (WORD)((uint32_t)q[0] >> 16); }

// Bytes of a quote record beyond its words: the stock quote's big-order blocks and the halves
// of index words.
uint16_t U16At(const int32_t* q, int offset) {
    uint16_t v;
    // Copying the bytes avoids a misaligned or wrongly typed read; the float offsets used below,
    // such as 126 and 130, are not multiples of 4.
    std::memcpy(&v, (const BYTE*)q + offset, sizeof v);
    return v;
}
float F32At(const int32_t* q, int offset) {
    float v;
    std::memcpy(&v, (const BYTE*)q + offset, sizeof v);
    return v;
}

bool IsSignChar(char c) { return c == '+' || c == '-' || c == ' '; }

// A zero denominator gives 0 rather than infinity, which lets callers pass volumes and report
// figures unchecked.
double Ratio(double numerator, double denominator) { return denominator != 0 ? numerator / denominator : 0.0; }

// The value types FinanceValue and FinanceText answer: a report or big-order figure.
bool IsFinanceType(int16_t type) { return (type >= 187 && type <= 196) || (type >= 200 && type <= 209); }

}  // namespace

// Appends one row record per entry, taking flags, colour and attribute from the field catalogue.
// Existing records are kept, so several lists can be added in turn.
void CDrawTable::AddFieldRecords(std::vector<CTableColumn>& records, const FieldRowEntry* pEntries, int nCount,
                                 const LOGPEN& pen, int nHeaderColor) {
    for (int i = 0; i < nCount; ++i) {
        const FieldRowEntry& e = pEntries[i];
        // A field the catalogue does not hold gets a plain row that Refresh leaves empty.
        const bool known = e.fieldId >= 0 && e.fieldId < g_QuoteColumnCount;
        const QuoteColumnInfo* info = known ? &g_QuoteColumnInfo[e.fieldId] : nullptr;
        // A label may fill its array without a terminating zero, hence the bounded length.
        const std::string label(e.label, strnlen(e.label, sizeof e.label));
        CTableColumn record = CTableColumn::CTableColumnFromField(
            e.fieldId, nHeaderColor, 0, label.c_str(), (WORD)((info ? QuoteColumnKindFlags(info->kind) : 0) | 0x0A80),
            DT_RIGHT, info ? info->cellColor : -1);
        record.m_nAttribute = info ? info->attribute : 0;
        // The low 7 bits are the position in m_Codes that Refresh matches against its loop
        // counter, which limits such a row to codes 0 to 127.
        record.m_nCodeIndex = (int16_t)(e.codeIndex & 0x7F);
        if (e.codeIndex & FIELD_ROW_LINE) record.m_GridPen = pen;
        records.push_back(record);
    }
}

// ---- one row ----

bool CDrawTable::LoadRowContext(int i) {
    // Optional pointers are cleared first, so that a stock row does not inherit the contract or
    // underlying of the row before.
    m_pProduct = nullptr;
    m_pUnderlying = nullptr;
    m_pUnderlyingQuote = nullptr;
    m_pContract = nullptr;
    m_pFinance = nullptr;
    m_pLink = nullptr;
    m_pCurCode = &m_Codes[(size_t)i];
    m_pCurInstrument = FindInstrument(m_pCurCode, false);
    if (!m_pCurInstrument) return false;
    const int index = m_pCurCode->index;
    const BYTE market = m_pCurCode->key.market;
    // Markets below '0' are stocks and indexes, the rest contracts. m_pContract stays null for the
    // former, and later code tells the two apart by it.
    if (market < '0') {
        if (!g_StockQuotes) return false;
        m_nDivisor = GetStockPriceDivisor(market);
        m_nDecimals = (int16_t)GetStockPriceDecimals(&m_pCurCode->key);
        m_pQuote = g_StockQuotes[index].word;
        m_nContractKind = 0;
        const int m = (market & 0xF0) == 0x10 ? 0 : 1;
        const int id = m_pCurInstrument->id;
        // The id is checked against the table's count; without a match m_pFinance stays null and
        // finance fields show the empty text.
        if (g_StockIdInfo[m] && id >= 0 && id < g_StockIdCounts[m]) m_pFinance = &g_StockIdInfo[m][id];
    } else {
        if (!g_FuturesQuotes || !g_FuturesContracts) return false;
        m_pContract = &g_FuturesContracts[index];
        m_nDecimals = m_pContract->decimals;
        m_nDivisor = GetPriceDivisor(m_nDecimals);
        m_pQuote = g_FuturesQuotes[index].word;
        m_nContractKind = m_pContract->kind;
        if (market <= '5') m_pProduct = GetContractProduct(m_pContract);
        const int underlying = m_pContract->varietyIndex;
        // Only an option with a valid variety index gets an underlying. IntrinsicValue and
        // RowUnchanged take the null pointers as the sign that there is none.
        if ((m_nContractKind & KIND_OPTION) && underlying >= 0 && underlying < g_FuturesCount) {
            m_pUnderlying = &g_FuturesTable[underlying];
            m_pUnderlyingQuote = g_FuturesQuotes[underlying].word;
        }
    }
    if (m_nLinkOptions & TABLE_LINK_COMPOSITE) {
        m_pLink = FindCompositeFieldLink(m_pCurCode);
        if (m_pLink) ResolveLinkedCodes();
    }
    // The row's reference price: the previous settlement of a contract, the previous close of a
    // stock, the last price while there is none. Sorting measures each row against its own.
    m_nRefPrice = m_pContract ? m_pQuote[26] : (int32_t)m_pCurInstrument->refPrice;  // a copy: the record is packed
    if (m_nRefPrice == 0) m_nRefPrice = m_pQuote[8];
    return true;
}

// Computes a field as a plain number for ordering rows, through the same context and value methods
// as the display. Fields that do not apply, and codes that cannot be loaded, sort as 0.
double CDrawTable::SortValue(const CodeItem& item, int nFieldId) {
    if (nFieldId < 0 || nFieldId >= g_QuoteColumnCount || nFieldId >= g_QuoteColumnInfo.GetSize()) return 0;
    const QuoteColumnInfo& info = g_QuoteColumnInfo[nFieldId];
    const BYTE market = item.key.market;
    // Applicability: stocks only for fields of every instrument or marked for them.
    if (market < '0') {
        // Bit 0x80 opens a restricted field to stocks: restriction 0x81 is computed for them, 1 is
        // not.
        if (info.restriction != 0 && !(info.restriction & 0x80)) return 0;
    }
    // The row context is built for an extra code at the end, then dropped again.
    m_Codes.push_back(item);
    const int i = (int)m_Codes.size() - 1;
    double value = 0;
    if (LoadRowContext(i)) {
        const BYTE allow = info.restriction & 0x7F;
        // For contracts the low 7 bits decide: 0 admits all, 1 markets up to '?', 2 contracts with
        // the variety-row flag. Kind bit 0x80 shuts a contract out whatever the field.
        const bool applies = market < '0' || (!(m_nContractKind & 0x80)
                                              && (allow == 0 || (allow == 1 && market <= '?')
                                                  || (allow == 2 && m_pContract && (m_pContract->type & CONTRACT_IN_VARIETY_ROW))));
        if (applies) {
            m_pColumnInfo = &info;
            const int16_t type = info.valueType;
            int16_t decimals = 0;
            int32_t intrinsic = 0;
            if (IsFinanceType(type)) {
                FinanceValue(type, &value, &decimals);
            } else if (type == 128) {
                value = ExpiryDate();
            } else if (type == 129) {
                if (IntrinsicValue(&intrinsic, &decimals) && m_nDivisor) value = (double)intrinsic / m_nDivisor;
            } else {
                const int32_t v = GetFieldValue(&value);
                if (v != kDoubleResult) value = v;
                // Prices are brought to real units, so instruments with different decimals compare
                // correctly: raw 12345 with divisor 100 sorts as 123.45.
                if ((info.format & 0x10) && m_nDivisor) value /= m_nDivisor;
            }
        }
    }
    // After this m_pCurCode points at a removed element, so a row must be loaded again before the
    // context is used, as Refresh does for each code.
    m_Codes.pop_back();
    return value;
}

// Needs the context of row i. A stamp of 0 means the row was never filled and forces a refresh.
bool CDrawTable::RowUnchanged(int i) const {
    const WORD stamp = m_QuoteStamps[(size_t)i];
    if (stamp == 0 || stamp != RefreshCounter(m_pQuote)) return false;
    // An option also depends on its underlying: if that counter differs and the option's time in
    // word 1 is not later, the row is refreshed. Option time 100 against 105 refreshes, 110
    // against 105 does not.
    if (m_pUnderlyingQuote && stamp != RefreshCounter(m_pUnderlyingQuote) && m_pQuote[1] <= m_pUnderlyingQuote[1]) return false;
    if (!m_pLink) return true;
    // A composite row follows every linked quote: one that moved refreshes it.
    for (int j = 0; j < 3 && m_pLinkedInstruments[j]; ++j)
        if (!m_bLinkedUnchanged[j]) return false;
    return true;
}

// Fills up to three linked slots, stopping at the first code without a market. An instrument is
// set only after its quote was found, so a non-null instrument guarantees a quote pointer, and the
// first null ends the list for readers.
void CDrawTable::ResolveLinkedCodes() {
    for (int j = 0; j < 3; ++j) {
        m_bLinkedUnchanged[j] = 0;
        m_pLinkedInstruments[j] = nullptr;
        m_pLinkedQuotes[j] = nullptr;
    }
    if (!m_pLink) return;
    for (int j = 0; j < 3; ++j) {
        CodeItem* pCode = &m_pLink->related[j];
        if (pCode->key.market == 0) break;
        InstrumentRecord* record = FindInstrument(pCode, false);
        if (!record) {
            // One linked code that cannot be found invalidates the whole link: clearing slot 0
            // makes the last line drop m_pLink.
            m_pLinkedInstruments[0] = nullptr;
            break;
        }
        const int index = pCode->index;
        if (IsStockKey(&pCode->key)) {
            if (!g_StockQuotes) break;
            m_nLinkedDivisors[j] = GetStockPriceDivisor(pCode->key.market);
            m_pLinkedQuotes[j] = g_StockQuotes[index].word;
            m_nLinkedKinds[j] = 0;
        } else {
            if (!g_FuturesQuotes || !g_FuturesContracts) break;
            m_nLinkedDivisors[j] = GetPriceDivisor(g_FuturesContracts[index].decimals);
            m_pLinkedQuotes[j] = g_FuturesQuotes[index].word;
            m_nLinkedKinds[j] = g_FuturesContracts[index].kind;
        }
        m_pLinkedInstruments[j] = record;
        // The stamps live in the shared link record, so a saved record carries them.
        const WORD counter = RefreshCounter(m_pLinkedQuotes[j]);
        // Storing the new counter makes the next resolve report this quote as unchanged, so
        // RowUnchanged has to read the flags before the link is resolved again.
        if (m_pLink->stamps[j] != 0 && (WORD)m_pLink->stamps[j] == counter) m_bLinkedUnchanged[j] = 1;
        else m_pLink->stamps[j] = (int16_t)counter;
    }
    if (!m_pLinkedInstruments[0]) m_pLink = nullptr;
}

// Loads each code, skips those whose quotes stand still, writes the changed cells and then lays
// out and repaints once for the whole table.
void CDrawTable::Refresh(CBasePageView* pView) {
    if (m_bFrozen || m_Codes.empty() || m_nColumns <= 0 || m_Rows.GetSize() == 0) return;
    CMeasureDC measure(pView, m_hFont);
    CDC* pDC = measure.Get();
    const bool transposed = (m_wFlags & TABLE_TRANSPOSED) != 0;
    // In append mode a code does not own a fixed row: each new trade is written below the last
    // used row.
    const bool append = !transposed && (m_wFlags & DRAWOBJ_NO_PARTIAL);
    CTableColumnArray& records = transposed ? m_Rows : m_Columns;
    bool changed = false, grew = false;

    for (int i = 0; i < GetCodeCount(); ++i) {
        // The order matters, as RowUnchanged reads the quote that LoadRowContext has just set.
        if (!LoadRowContext(i) || RowUnchanged(i)) continue;
        const WORD counter = RefreshCounter(m_pQuote);
        // The stamp is taken before the trade test below, so an update without a trade is passed
        // over once and not looked at again.
        m_QuoteStamps[(size_t)i] = counter;
        int row = i;
        if (append) {
            if (!(RefreshFlagHalf(m_pQuote) & 0x01)) continue;  // appended only when it traded
            if (m_nUsedRows >= m_nRowsPerPage * m_nPages) AddRows(1);
            row = m_nUsedRows++;
        }
        for (int n = m_nFirstRefreshed; n < records.GetSize(); ++n) {
            const CTableColumn* record = records.GetAt(n);
            int column = n;
            if (transposed) {
                // In a transposed table the records of all codes share one list, so those of other
                // codes are skipped; the record's position is the row and the value goes to column
                // 0.
                if (record->m_nCodeIndex != i) continue;
                row = n;
                column = 0;
            }
            CString current;
            GetCellText(column, row, current);
            char text[VALUE_TEXT_SIZE];
            // The buffer starts with the cell's present text, cut to fit without splitting a
            // double-byte character. FieldText may return false and leave it, or write the same
            // text again; neither counts as a change.
            const std::string kept = platform::GbkCut((const char*)current, sizeof text - 1);
            std::memcpy(text, kept.c_str(), kept.size() + 1);
            if (!FieldText(*record, text) || current == text) continue;
            // The whole table is invalidated below: no cell's own rectangle is needed.
            if (StoreCellText(column, row, text, pDC, counter == 0, false)) grew = true;
            changed = true;
        }
    }
    if (!changed) return;
    const int capacity = m_nRowsPerPage * m_nPages;
    if (append && m_nUsedRows >= m_nRowsPerPage) {
        // Jumps to the block of pages holding the newest row: with capacity 20, 45 used rows
        // scroll to row 40, while exactly 40 stay at row 20, so a full block remains visible.
        ScrollTo(pView, 0, capacity * ((m_nUsedRows - 1) / capacity));
        return;
    }
    // Wider text can move columns, so the layout is redone before the area is invalidated.
    if (grew) RecalcLayout(m_rcOuter);
    InvalidateArea(m_rcOuter, pView);
}

// Hook that computes formula columns. While it is null, those columns show the empty text.
FormulaColumnEvaluator g_pfnEvalFormulaColumn = nullptr;

// ---- one field ----

bool CDrawTable::FieldText(const CTableColumn& record, char* pszText) {
    const int field = record.m_nFieldId;
    // The sign is tested first because a negative id such as -1 has all bits set and would pass
    // for a formula.
    if (field >= 0 && (field & FIELD_FORMULA)) {
        // A formula column needs every linked quote.
        if (!m_pLink) return false;
        for (int j = 0; j < 3 && m_pLinkedInstruments[j]; ++j)
            if (RefreshCounter(m_pLinkedQuotes[j]) == 0) return false;
        if (g_pfnEvalFormulaColumn) g_pfnEvalFormulaColumn(this, field, pszText);
        else std::strcpy(pszText, g_EmptyValueText);
        return true;
    }
    if (field < 0 || field >= g_QuoteColumnCount) return false;
    // ValueTypeText and GetFieldValue read the field through this member, so it has to be set
    // before either is called.
    m_pColumnInfo = &g_QuoteColumnInfo[field];
    const int16_t type = m_pColumnInfo->valueType;
    // Finance types are caught ahead of the permission test; for a contract FinanceValue refuses
    // and the cell gets the empty text.
    if (IsFinanceType(type)) {
        FinanceText(type, pszText);
    } else if (m_nContractKind & 0x80) {
        std::strcpy(pszText, type == 8 ? " 无权限" : g_EmptyValueText);  // no permission for the contract
    } else {
        ValueTypeText(type, pszText);
    }

    // Arrow marks and trade sides ride on the sign character only.
    if (!IsSignChar(pszText[0])) return true;
    const WORD flags = RefreshFlagHalf(m_pQuote);
    if (record.m_nAttribute & TCA_ARROW_FROM_QUOTE) {
        const BYTE mark = (flags & 0x02) ? SIGN_MARK_UP : (flags & 0x04) ? SIGN_MARK_DOWN : SIGN_MARK_NONE;
        // The mark is added to the sign's bits, and LookOfCell separates the two again when
        // drawing.
        pszText[0] = (char)((BYTE)pszText[0] | mark);
    }
    // The trade side replaces the whole byte, so the colour follows the side of the trade and not
    // the price comparison.
    if (record.m_nAttribute & TCA_SIGN_FROM_QUOTE) pszText[0] = (flags & 0x10) ? '-' : (flags & 0x20) ? '+' : ' ';
    return true;
}

// Times, dates, ids and names are written directly; the other types get a divisor and decimals
// from the format byte and their value from GetFieldValue.
void CDrawTable::ValueTypeText(int16_t nType, char* pszText) {
    const int32_t* q = m_pQuote;
    const bool futures = m_pContract != nullptr;
    switch (nType) {
    case 1: {
        int hour = 0, minute = 0;
        if (futures) {
            // A contract's word 1 is a time in seconds, and 0 or less means none. A stock stores a
            // minute index instead, which is turned into minutes of the day: 570 prints as 09:30.
            if (q[1] <= 0) {
                std::strcpy(pszText, g_EmptyValueText);
                return;
            }
            const CTime t((time_t)q[1]);
            hour = t.GetHour();
            minute = t.GetMinute();
        } else {
            const int m = MinuteIndexToTime(m_pCurCode->key.market, U16At(q, 4));
            hour = m / 60;
            minute = m % 60;
        }
        std::snprintf(pszText, VALUE_TEXT_SIZE, "%02d:%02d", hour, minute);
        return;
    }
    case 128: {
        const int32_t date = ExpiryDate();
        if (date) std::snprintf(pszText, VALUE_TEXT_SIZE, "%d", (int)date);
        else std::strcpy(pszText, "-");
        return;
    }
    case 129: {
        int32_t value = 0;
        int16_t underlyingDecimals = 0;
        if (IntrinsicValue(&value, &underlyingDecimals)) FormatSignedRatioText(value, 0, m_nDivisor, underlyingDecimals, pszText);
        else std::strcpy(pszText, "-");
        return;
    }
    case 199: {
        // The buffer is zeroed because the copied code need not bring its own terminator; the id
        // is then cut to 6 characters.
        char id[32] = {};
        if (futures) GetExchangeInstrumentId(m_pCurInstrument, m_pCurCode->index, id);
        else std::memcpy(id, m_pCurInstrument->key.code, sizeof m_pCurInstrument->key.code);
        id[6] = 0;
        std::strcpy(pszText, id);
        return;
    }
    case 255: {
        // Cutting to 30 bytes with GbkCut keeps a double-byte character from being split in half.
        const std::string name = platform::GbkCut(GetInstrumentDisplayName(m_pCurInstrument), 30);
        std::strcpy(pszText, name.c_str());
        return;
    }
    default:
        break;
    }

    const BYTE format = m_pColumnInfo->format;
    int32_t divisor = 1;
    int16_t decimals = 0;
    // The high half of the format selects the scale: 0x10 the instrument's price units, 0x20
    // hundredths, 0x40 the stock's volume unit. A missing unit leaves the divisor at 1, which
    // avoids dividing by 0.
    switch (format & 0xF0) {
    case 0x10:
        divisor = m_nDivisor;
        decimals = m_nDecimals;
        break;
    case 0x20:
        divisor = 100;
        decimals = 2;
        break;
    case 0x40:
        if (!futures && m_pCurInstrument->volumeUnit > 0) divisor = m_pCurInstrument->volumeUnit;
        break;
    default:
        break;
    }
    double value = 0;
    const int32_t result = GetFieldValue(&value);
    if (result == kDoubleResult) {
        FormatAmountText(value, decimals, pszText, 0);
        return;
    }
    if ((m_nContractKind & 0x08) && (format & 0x01)) {
        // Values that carry their own sign: the sign against 0 goes in front as the cell's sign.
        FormatSignedRatioText(result, 0, divisor, decimals, pszText + 1);
        pszText[0] = pszText[1];
        return;
    }
    // With format bit 0x01 the sign comes from comparing with the row's reference price, otherwise
    // with 0.
    FormatSignedRatioText(result, (format & 0x01) ? m_nRefPrice : 0, divisor, decimals, pszText);
}

// Computes report and big-order figures; the outputs start at 0 with 2 decimals. It returns false
// for contracts, for stocks without a finance record and for unknown types.
bool CDrawTable::FinanceValue(int16_t nType, double* pValue, int16_t* pDecimals) const {
    *pValue = 0;
    *pDecimals = 2;
    if (m_pContract || !m_pFinance) return false;
    const StockFinanceRecord& f = *m_pFinance;
    const int32_t* q = m_pQuote;
    // Scales the figure to a full year: 0.3 after 3 quarters becomes 0.4. Quarter 0 leaves it
    // unscaled and avoids a division by 0.
    const double annualF1 = f.reportQuarter ? f.value16 * 4.0 / f.reportQuarter : f.value16;
    const BYTE market = m_pCurCode->key.market;
    // The price stays in raw quote units, so cases 207 and 208 multiply their denominators by
    // m_nDivisor. Without a last price the reference price stands in.
    const double price = (q[8] ? q[8] : m_nRefPrice) * (market == 0x12 ? 7.8 : 1.0);
    const float sellVolume = F32At(q, 130), buyVolume = F32At(q, 140);
    double& value = *pValue;
    int16_t& decimals = *pDecimals;
    switch (nType) {
    case 187: value = Ratio(sellVolume * 100.0, q[9]); break;
    case 188: value = Ratio(buyVolume * 100.0, q[9]); break;
    case 189: value = buyVolume - sellVolume; decimals = 0; break;
    case 190: value = Ratio((double)buyVolume + sellVolume, f.value8); break;
    case 191: value = F32At(q, 126); decimals = 0; break;
    case 192: value = sellVolume; decimals = 0; break;
    case 193: value = F32At(q, 136); decimals = 0; break;
    case 194: value = buyVolume; decimals = 0; break;
    case 195: value = (double)buyVolume + sellVolume; decimals = 0; break;
    case 196: value = (double)U16At(q, 134) + U16At(q, 124); decimals = 0; break;  // the big trades
    case 200: value = f.value0; break;
    case 201: value = f.value8; break;
    case 202: value = f.value16; decimals = 3; break;
    case 203: value = f.value20; break;
    case 204: value = f.value24; break;
    case 205: value = f.value28; break;
    case 206: value = f.value16 != 0 ? Ratio(annualF1 * 100.0, f.value20) : 0; break;
    // Only a positive figure gives a ratio: raw price 1050, divisor 100 and annual 0.5 give 21.
    case 207: value = f.value16 > 0 ? Ratio(price, m_nDivisor * annualF1) : 0; break;
    case 208: value = Ratio(price, m_nDivisor * (double)f.value20); break;
    case 209: value = Ratio(q[9], f.value8); break;
    default: return false;
    }
    return true;
}

// Dates are compared as yyyymmdd numbers. One outside the two limits, or on them, gives 0, which
// is displayed as "-".
int32_t CDrawTable::ExpiryDate() const {
    return m_pProduct && m_pProduct->expiryDate > 20170228 && m_pProduct->expiryDate < 20280228 ? (int32_t)m_pProduct->expiryDate : 0;
}

// Takes the difference between underlying price and strike in the contract's units; a negative
// result is kept, not raised to 0. On false the outputs are not written.
bool CDrawTable::IntrinsicValue(int32_t* pValue, int16_t* pDecimals) const {
    if (!m_pProduct || !m_pUnderlying || !m_pUnderlyingQuote) return false;
    const int underlyingDecimals = g_FuturesContracts[m_pContract->varietyIndex].decimals;
    // The underlying may have up to 3 decimals fewer than the option. With 0 against 2, price 5000
    // becomes 500000; against strike 490000 a call gives 10000 and a put -10000.
    const int more = m_nDecimals - underlyingDecimals;
    if (more < 0 || more > 3) return false;
    // The last price is preferred, with word 26 standing in while it is 0. 64 bits leave room for
    // the scaling, and the range is checked before narrowing.
    int64_t price = m_pUnderlyingQuote[8] ? m_pUnderlyingQuote[8] : m_pUnderlyingQuote[26];
    for (int k = 0; k < more; ++k) price *= 10;
    const int64_t strike = m_pProduct->strike;
    const int64_t value = (m_pProduct->optionFlags & PRODUCT_PUT) ? strike - price : price - strike;
    if (value < INT32_MIN || value > INT32_MAX) return false;
    *pValue = (int32_t)value;
    *pDecimals = (int16_t)underlyingDecimals;
    return true;
}

// The empty text is written first, so a refused figure leaves a valid cell.
void CDrawTable::FinanceText(int16_t nType, char* pszText) {
    std::strcpy(pszText, g_EmptyValueText);
    double value = 0;
    int16_t decimals = 2;
    if (!FinanceValue(nType, &value, &decimals)) return;
    if (nType == 196) {
        const int buys = U16At(m_pQuote, 134), sells = U16At(m_pQuote, 124);
        // Shows both counts and their sum: 12 and 8 give "12/8: 20".
        std::snprintf(pszText, VALUE_TEXT_SIZE, "%d/%d:%3d", buys, sells, buys + sells);
        return;
    }
    if (nType == 200 || nType == 201) {  // share capital
        FormatAmount(value, 2, pszText);
        return;
    }
    FormatAmountText(value, decimals, pszText, 0);
    const StockFinanceRecord& f = *m_pFinance;
    // The mark tells which quarter the figure covers. Quarters outside 1 to 3 get none, which also
    // keeps the array index in range, and an empty value stays unmarked.
    if (nType == 202 && f.reportQuarter >= 1 && f.reportQuarter <= 3 && std::strcmp(pszText, g_EmptyValueText) != 0) {
        static const char* const kQuarters[] = { "㈠", "㈡", "㈢" };
        std::strcat(pszText, kQuarters[f.reportQuarter - 1]);
    }
}

// Returns raw quote units, or kDoubleResult when the value is in *pValue. Contracts, indexes and
// stocks have different word layouts, so each has its own branch. Types that do not apply return
// 0.
int32_t CDrawTable::GetFieldValue(double* pValue) {
    *pValue = 0;
    const int32_t* q = m_pQuote;
    const int16_t type = m_pColumnInfo->valueType;
    const BYTE restriction = m_pColumnInfo->restriction;
    const BYTE market = m_pCurCode->key.market;
    auto ratio = [pValue](double value) {
        *pValue = value;
        return kDoubleResult;
    };
    // Taking the difference as double avoids integer overflow. Words 6 and 7 at 1100 and 1000 with
    // reference 1000 give 10 percent.
    auto amplitude = [&]() { return ratio(m_nRefPrice ? ((double)q[6] - q[7]) * 100.0 / m_nRefPrice : 0.0); };
    // 241 trading minutes a day; word 1 is the minute of the stock day.
    auto volumeRatio = [&]() {
        const int32_t average = m_pCurInstrument->avgDailyVolume;
        const int64_t minutes = (int64_t)q[1] + 1;
        // Compares the volume so far with an average day's share: 5000 after 50 minutes, with an
        // average of 24100, gives 1.0.
        return ratio(average && minutes > 0 ? q[9] * 241.0 / average / minutes : 0.0);
    };

    if (market >= '0') {
        // Restriction 1 admits markets below 0x40, 2 only options, and another non-zero value no
        // contract.
        if (restriction == 1 ? market >= 0x40 : restriction == 2 ? !(m_nContractKind & KIND_OPTION) : restriction != 0)
            return 0;
        // Types below 32 are simply word numbers; higher ones are computed.
        if (type >= 0 && type < 32) return q[type];
        // Levels of the order book: three for the markets 'P' to 'S', else one.
        const int levels = market >= 'P' && market <= 'S' ? 3 : 1;
        int64_t bid = 0, ask = 0;
        for (int k = 0; k < levels; ++k) {
            bid += q[12 + 2 * k];
            ask += q[18 + 2 * k];
        }
        // Quote words come from the station: differences are taken wide.
        const int64_t change = (int64_t)q[23] - q[24];
        switch (type) {
        case 32: return m_pCurInstrument->refPrice;
        case 197: return q[21];
        case 198: return q[19];
        case 242: return amplitude();
        case 246: return q[15];
        case 248: return (int32_t)(bid - ask);
        case 249: return ratio(Ratio((bid - ask) * 100.0, (double)(bid + ask)));
        // Cases 250 and 251 split the volume into two parts that differ by change: volume 100 and
        // change 20 give 40 and 60. A change larger than the volume cannot be split and gives 0.
        case 250: return (change > q[9] || -change > q[9]) ? 0 : (int32_t)((q[9] - change) / 2);
        case 251: return (change > q[9] || -change > q[9]) ? 0 : (int32_t)((q[9] + change) / 2);
        case 252: return (int32_t)change;
        case 253: return ratio(q[8] && m_nRefPrice ? (q[8] - (double)m_nRefPrice) * 100.0 / m_nRefPrice : 0.0);
        // Without a last price the change is 0, not minus the whole reference price.
        case 254: return q[8] ? (int32_t)((int64_t)q[8] - m_nRefPrice) : 0;
        default: return 0;
        }
    }

    if (restriction && !(restriction & 0x80)) return 0;
    const int32_t previousClose = m_pCurInstrument->refPrice;
    auto changePercent = [&]() {
        // Uses the previous close itself rather than m_nRefPrice, which falls back to the last
        // price; without a close the result is 0.
        return ratio(q[8] && previousClose ? (q[8] - (double)previousClose) * 100.0 / previousClose : 0.0);
    };
    // A low half of 0 in the market byte marks an index, whose words have other meanings, so it
    // must be handled before the stock levels below are summed.
    if ((market & 0x0F) == 0) {
        // An index: its words 14 and 15 are the bid and ask totals, words 11 and 12 the counts.
        if (type >= 0 && type < 11) return q[type];
        switch (type) {
        case 12: return q[14];
        case 18: return q[15];
        case 32: return previousClose;
        case 242: return amplitude();
        case 243: {
            // Half-word 50 is the total, with 48 used while it is 0. Total 100 with 40 and 35 in
            // the other two leaves 25.
            const int total = U16At(q, 50) ? U16At(q, 50) : U16At(q, 48);
            return total - U16At(q, 46) - U16At(q, 44);
        }
        case 244: return U16At(q, 46);
        case 245: return U16At(q, 44);
        case 247: return volumeRatio();
        case 249: return ratio(Ratio((q[14] - (double)q[15]) * 100.0, (double)q[14] + q[15]));
        case 253: return changePercent();
        case 254: return q[8] ? (int32_t)((int64_t)q[8] - m_nRefPrice) : 0;
        default: return 0;
        }
    }
    int64_t bid = 0, ask = 0;
    // A stock has five levels, and the last two lie apart from the first three. The sums are 64
    // bits wide so that five words cannot overflow.
    for (int w : { 12, 14, 16, 24, 26 }) bid += q[w];
    for (int w : { 18, 20, 22, 28, 30 }) ask += q[w];
    switch (type) {
    case 32: return previousClose;
    case 242: return amplitude();
    case 246: {  // the average price, rounded to a price
        const double average = std::round(Ratio((double)m_nDivisor * q[10] * 100.0, q[9]));
        // INT32_MIN itself is excluded because it equals kDoubleResult. A value out of range gives
        // 0, as converting it to an integer would be undefined.
        return average > INT32_MIN && average <= INT32_MAX ? (int32_t)average : 0;
    }
    case 247: return volumeRatio();
    case 248: return (int32_t)(bid - ask);
    case 249: return ratio(Ratio((bid - ask) * 100.0, (double)(bid + ask)));
    case 253: return changePercent();
    case 254: return q[8] ? (int32_t)((int64_t)q[8] - m_nRefPrice) : 0;
    default: return (type >= 0 && type <= 30) ? q[type] : 0;
    }
}

void CDrawTable::FormatAmount(double value, int16_t decimals, char* pszOut) const {
    const double magnitude = value < 0 ? -value : value;
    // Zero, negligible and huge amounts all show the empty text; the upper limit also bounds the
    // number of digits written.
    if (value == 0 || decimals < 0 || magnitude < 1e-7 || magnitude > 3.4028234663852884e25) {
        std::strcpy(pszOut, g_EmptyValueText);
        return;
    }
    if (decimals == 0) {
        std::snprintf(pszOut, VALUE_TEXT_SIZE, "%.0f", value);
    } else if (!(m_wFlags & TABLE_TRANSPOSED)) {
        std::snprintf(pszOut, VALUE_TEXT_SIZE, "%.*f", decimals > 20 ? 20 : decimals, value);
    } else if (value <= 100000) {
        // Transposed tables write values up to 100000, negative ones included, as whole numbers;
        // larger ones are scaled by 0.0001, so 250000 with 2 decimals becomes "25.00Y".
        std::snprintf(pszOut, VALUE_TEXT_SIZE, "%.0f", value);
    } else {
        std::snprintf(pszOut, VALUE_TEXT_SIZE, "%.*fY", decimals > 20 ? 20 : decimals, value * 0.0001);
    }
}
