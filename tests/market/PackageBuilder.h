#pragma once
// Data packages as the after-hours download stores them, item by item, and the bar records
// they carry.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "market/BarFiles.h"
#include "market/DataPackages.h"
#include "tests/market/InstrumentFixture.h"
#include "tests/market/ReplyBuilder.h"

// A futures bar whose prices all derive from its close.
inline KLineBar Bar(int32_t time, int32_t close = 100, int32_t volume = 10, int32_t openInterest = 500) {
    return KLineBar {time, close - 1, close + 2, close - 3, close, volume, openInterest};
}
inline StockFileBar StockBar(int32_t date, int32_t close, int32_t amount, int32_t volume) {
    return StockFileBar {date, close - 1, close + 2, close - 3, close, amount, volume, {date % 7, 2, 3}};
}

class PackageBuilder {
public:
    explicit PackageBuilder(WORD kindWord) { m_b.u16(0xDFFF).u16(kindWord).zeros(4).i16(0); }

    template <class BarT>
    PackageBuilder& Bars(const InstrumentKey& key, const std::vector<BarT>& bars) {
        m_b.raw(&key, sizeof key).i16((int)bars.size()).raw(bars.data(), bars.size() * sizeof(BarT));
        return Counted();
    }
    // Blocks of {id, record count}; each record is 20 bytes of its index.
    PackageBuilder& TraceBlocks(const InstrumentKey& key, const std::vector<std::pair<int32_t, int>>& blocks) {
        m_b.raw(&key, sizeof key).i16((int)blocks.size());
        for (const auto& [id, records] : blocks) {
            m_b.i32(id).zeros(4).i16(records);
            for (int r = 0; r < records; ++r) m_b.zeros(19).u8(r);
        }
        return Counted();
    }
    PackageBuilder& Text(const InstrumentKey& key, const std::string& content) {
        m_b.raw(&key, sizeof key).zeros(6).i32((int32_t)content.size()).raw(content.data(), content.size());
        return Counted();
    }
    std::vector<BYTE> Take() {
        std::vector<BYTE> v = m_b.Take();
        PatchAt<int16_t>(v, 8, (int16_t)m_count);
        return v;
    }

private:
    PackageBuilder& Counted() {
        ++m_count;
        return *this;
    }
    ReplyBuilder m_b;
    int m_count { 0 };
};
