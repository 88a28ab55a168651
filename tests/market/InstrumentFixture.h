/*
 * Builds stock and futures tables in memory, so that lookups can be tested against records whose
 * positions are known. On the stock side records are appended in order, then the category blocks
 * and id tables are worked out from them and the set is moved to the caller. On the futures side a
 * record and its contract are added at the same position, and installing joins the two product
 * lists before the set is passed on. The free helpers at the end work on the global tables
 * directly.
 */
#pragma once
// Small instrument tables built in code, shaped as the initial data build them.
#include <cstring>
#include <vector>

#include "market/InstrumentLookup.h"

// The key starts zeroed and takes at most 6 bytes, so a longer text is cut and a shorter one ends
// in zeros, not blanks. A full code has no terminator, so readers must stop at 6 bytes.
inline InstrumentKey MakeKey(BYTE market, const char* code) {
    InstrumentKey key {};
    key.market = market;
    memcpy(key.code, code, strnlen(code, 6));
    return key;
}

inline CodeItem MakeItem(BYTE market, const char* code, int16_t index = -1, BYTE selector = CODE_EXACT) {
    return CodeItem { MakeKey(market, code), index, selector };
}

// A blank-padded field (or zero-filled when asked, like a name that ends early).
inline void SetField(char* field, size_t width, const char* text, char fill = ' ') {
    // Filling first leaves the tail padded after the copy. Text as wide as the field leaves no
    // terminator.
    memset(field, fill, width);
    memcpy(field, text, strnlen(text, width));
}

class StockTableBuilder {
public:
    // Records must come market by market, category by category, ascending keys.
    StockTableBuilder& Add(BYTE market, const char* code, const char* name, const char* pinyin, int16_t id,
                           int32_t refPrice = 0, char nameFill = ' ') {
        InstrumentRecord r {};
        r.key = MakeKey(market, code);
        SetField(r.name, sizeof r.name, name, nameFill);
        r.volumeUnit = 100;
        r.refPrice = refPrice;
        r.id = id;
        SetField(r.pinyin, sizeof r.pinyin, pinyin);
        m_set.records.push_back(r);
        return *this;
    }
    // Fills the category blocks from the records and the id tables from their ids.
    StockTableSet Build(int shIds, int szIds) {
        BuildBlock(0x10, m_set.shCategories);
        BuildBlock(0x20, m_set.szCategories);
        m_set.shIdIndex.assign((size_t)shIds, -1);
        m_set.szIdIndex.assign((size_t)szIds, -1);
        for (size_t n = 0; n < m_set.records.size(); ++n) {
            const InstrumentRecord& r = m_set.records[n];
            // The 0x10 bit picks the Shanghai table, anything else goes to Shenzhen. An id outside
            // its table gets no entry, and for a repeated id the last record wins.
            auto& ids = (r.key.market & 0x10) ? m_set.shIdIndex : m_set.szIdIndex;
            if (r.id >= 0 && r.id < (int)ids.size()) ids[(size_t)r.id] = (int16_t)n;
        }
        return std::move(m_set);
    }

    // Session of every category: 9:30-11:30, 13:00-15:00.
    static void SetSessions(MarketCategoryInfo& block, int c, int divisor) {
        // A category takes ten words. Times are minutes of the day: 9 * 60 + 30 = 570 and 15 * 60
        // = 900. Two sessions of 120 minutes give the 240.
        block.slot[10 * c + MCI_DIVISOR] = (WORD)divisor;
        block.slot[10 * c + MCI_MINUTES] = 240;
        block.slot[10 * c + MCI_AM_OPEN] = 570;
        block.slot[10 * c + MCI_AM_CLOSE] = 690;
        block.slot[10 * c + MCI_PM_OPEN] = 780;
        block.slot[10 * c + MCI_PM_CLOSE] = 900;
    }

private:
    void BuildBlock(BYTE market, MarketCategoryInfo& block) {
        int n = 0;
        while (n < (int)m_set.records.size() && (m_set.records[(size_t)n].key.market & 0xF0) < market) ++n;
        for (int c = 0; c < 6; ++c) {
            // An empty category still gets a start, the place where its records would be: with ten
            // records in 0x10, four in 0x11 and one in 0x12, category 0x13 gets first 15 and count
            // 0. A record out of order ends the run early.
            int first = n;
            while (n < (int)m_set.records.size() && m_set.records[(size_t)n].key.market == market + c) ++n;
            block.slot[10 * c + MCI_FIRST] = (WORD)first;
            block.slot[10 * c + MCI_COUNT] = (WORD)(n - first);
            SetSessions(block, c, c == 2 || c == 3 ? 1000 : 100);
        }
    }

    StockTableSet m_set;
};

class FuturesTableBuilder {
public:
    // The returned index counts within the chosen table. Second-table products follow the first
    // table's once installed, so theirs is not a position in the joined list.
    int AddProduct(BYTE monthRank, BYTE flags = 0, bool secondTable = false) {
        FuturesProductRecord p {};
        p.monthRank = monthRank;
        p.flags = flags;
        p.tickNumerator = 1;
        p.tickDivisor = 1;
        p.multiplier = 10;
        auto& table = secondTable ? m_products2 : m_products1;
        table.push_back(p);
        return (int)table.size() - 1;
    }
    int Add(BYTE market, const char* code, const char* name, const char* instrumentId, BYTE kind,
            int16_t product = -1, BYTE decimals = 0, BYTE type = CONTRACT_IN_VARIETY_ROW, int32_t refPrice = 0) {
        InstrumentRecord r {};
        r.key = MakeKey(market, code);
        SetField(r.name, sizeof r.name, name);
        r.volumeUnit = 1;
        r.refPrice = refPrice;
        // Taken before the push, so the id equals the position that record and contract share.
        r.id = (int16_t)m_set.records.size();
        m_set.records.push_back(r);
        FuturesContractRecord c {};
        memcpy(c.instrumentId, instrumentId, strnlen(instrumentId, sizeof c.instrumentId));
        c.type = type;
        c.kind = kind;
        c.decimals = decimals;
        c.productIndex = product;
        c.varietyIndex = -1;
        c.futVarityIndex = -1;
        m_set.contracts.push_back(c);
        return r.id;
    }
    // A futures contract with its own first-table product of the given month rank.
    int AddFutures(BYTE market, const char* code, const char* name, const char* instrumentId, BYTE monthRank,
                   BYTE productFlags = 0) {
        return Add(market, code, name, instrumentId, KIND_FUTURES, (int16_t)AddProduct(monthRank, productFlags));
    }
    int Count() const { return (int)m_set.records.size(); }
    void Install() {
        // The size of the first list tells where the second begins in the joined one.
        m_set.nProducts1 = (int)m_products1.size();
        m_set.products.assign(m_products1.begin(), m_products1.end());
        m_set.products.insert(m_set.products.end(), m_products2.begin(), m_products2.end());
        InstallFuturesTables(std::move(m_set));
    }

private:
    FuturesTableSet m_set;
    std::vector<FuturesProductRecord> m_products1, m_products2;
};

inline FuturesVarietyRecord MakeVariety(BYTE market, const char* product, BYTE flags = 0, WORD monthMask = 0x7FF8,
                                        BYTE lastTradingDay = 28, int8_t monthOffset = 0) {
    FuturesVarietyRecord v {};
    v.key[0] = market;
    // Three bytes are read whatever the length: "rb" gives its terminator as the third, while a
    // one-letter product must come padded.
    memcpy(v.key + 1, product, 3);
    v.flags = flags;
    v.monthMask = monthMask;
    v.lastTradingDay = lastTradingDay;
    v.monthOffset = monthOffset;
    return v;
}

// The slot rule of the initial data: append, and once 24 are there overwrite slot 23.
inline void AddToVarietyRow(int variety, int futuresIndex) {
    VarietyContractSlotRow& row = g_VarietyContractSlots[variety];
    // The count stops at 24, so further contracts replace only the last entry.
    if (row.count < 24) row.index[row.count++] = (int16_t)futuresIndex;
    else row.index[23] = (int16_t)futuresIndex;
}

inline int VarietyIndexOf(BYTE market, const char* product) {
    InstrumentKey key = MakeKey(market, product);
    FuturesVarietyRecord* v = FindFuturesVariety(&key);
    return v ? (int)(v - g_FuturesVarieties) : -1;
}

inline void SetOpenInterest(int futuresIndex, uint32_t oi) {
    g_FuturesQuotes[futuresIndex].word[QUOTE_OPEN_INTEREST] = (int32_t)oi;
}
