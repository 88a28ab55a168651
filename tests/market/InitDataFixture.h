/*
 * Stands in for the frame while initial data are processed, and builds the binary replies that
 * feed it. Sample builders collect stocks or contracts, Build turns them into bytes, and the
 * fixture's Process runs those bytes into its host, which notes each request instead of acting on
 * it. What the processing leaves is then read from the host's counters and rows, from the global
 * tables and from the files in a temporary folder. The tables and the variety list are global, so
 * the fixture empties them after each test. In both replies the records follow the order of the
 * Add calls, and the counts written beside them rely on that order.
 */
#pragma once
// The frame's side of the initial data as a recorder, and builders of synthetic replies.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "market/AppPaths.h"
#include "market/DataPackages.h"
#include "market/InitData.h"
#include "market/InstrumentLookup.h"
#include "market/Utilities.h"
#include "tests/market/InstrumentFixture.h"
#include "tests/market/ReplyBuilder.h"
#include "tests/platform/TempDir.h"

// Records what the processing asks of the frame; the lookup list is a plain list of rows.
class CTestInitHost : public CInitDataHost {
public:
    std::vector<UINT> commands;
    std::vector<bool> carePaneRefreshes;  // true: stocks
    std::vector<int> careRequests;
    int menuRowAdds { 0 };
    std::vector<LookupRow> rows;
    int rewrites { 0 };
    int firstRowSelections { 0 };
    int scrollResets { 0 };
    std::string fatal;
    // When set, AppendLookupRows reports failure and leaves the rows as they were, so a test can
    // follow the path of a list that cannot grow.
    bool failGrow { false };

    void PostFrameCommand(UINT code) override { commands.push_back(code); }
    void RefreshCarePanes(bool stocks) override { carePaneRefreshes.push_back(stocks); }
    void RequestCareQuotes(BYTE mode) override { careRequests.push_back(mode); }
    void AddMenuRowsToLookupList() override { ++menuRowAdds; }
    // The range is half open: a row whose key equals high stays. The result is the number of rows
    // removed, 0 when none lie in the range.
    int DeleteLookupRows(UINT low, UINT high) override {
        size_t before = rows.size();
        rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const LookupRow& r) { return r.key >= low && r.key < high; }),
                   rows.end());
        return (int)(before - rows.size());
    }
    bool AppendLookupRows(LookupRows&& add) override {
        if (failGrow) return false;
        rows.insert(rows.end(), std::make_move_iterator(add.begin()), std::make_move_iterator(add.end()));
        return true;
    }
    // Replaces the first row with the same key. A key that is not in the list changes nothing and
    // is not counted, so rewrites counts only rows really replaced.
    void RewriteLookupRow(const LookupRow& row) override {
        for (LookupRow& r : rows) {
            if (r.key == row.key) {
                r = row;
                ++rewrites;
                return;
            }
        }
    }
    void SelectFirstLookupRow() override { ++firstRowSelections; }
    void ResetLookupScrollBars() override { ++scrollResets; }
    // Only keeps the message and returns, so the caller's code after it still runs. A later
    // message replaces an earlier one.
    void FatalStop(const char* message) override { fatal = message; }

    // The pointer goes into the rows vector: appending or deleting rows can make it invalid, so
    // look the row up again afterwards.
    const LookupRow* Row(UINT key) const {
        for (const LookupRow& r : rows) {
            if (r.key == key) return &r;
        }
        return nullptr;
    }
    int CountRows(UINT low, UINT high) const {
        return (int)std::count_if(rows.begin(), rows.end(), [&](const LookupRow& r) { return r.key >= low && r.key < high; });
    }
};

// Program folder and log in a temporary folder.
class InitDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_AppDir = (dir.path().string() + "/").c_str();
        g_LogPath = (dir / "log.txt").c_str();
    }
    void TearDown() override {
        FinishFileWrites();  // before the folder goes
        FreeInstrumentTables();
        g_FutVarietyList.RemoveAll();
    }
    // Each call works on the same host, so the counters and rows of several replies add up within
    // a test.
    int Process(const std::vector<BYTE>& reply) { return ProcessInitData(host, reply.data(), (int)reply.size()); }
    std::string Log() const { return TempDir::Read(dir / "log.txt"); }
    std::string File(const char* name) const {
        // File writes may still be pending after the processing returns; without this wait the
        // file could be read too early.
        FinishFileWrites();
        return TempDir::Read(dir / name);
    }

    TempDir dir;
    CTestInitHost host;
};

// ---------------------------------------------------------------------------------------------

struct StockSpec {
    // The high half picks the market block (0x10 or 0x20), the low half the category 0 to 5 within
    // it. A stock with another value is written as a record but counted in no block.
    BYTE market;
    const char* code;
    const char* name;
    const char* pinyin;
    int16_t id;
    int32_t refPrice { 1000 };
};

// Stocks must come market by market, category by category, ascending codes.
class StockReplyBuilder {
public:
    std::vector<StockSpec> stocks;
    // These set the length of the two arrays at the reply's end, whatever the number of stocks:
    // 100 + 100 gives 200 entries in each.
    int shIds { 100 };
    int szIds { 100 };
    int32_t stamp { 1700000000 };
    int32_t version1 { 0 };
    int32_t version2 { 0 };
    WORD replay { 0 };

    StockReplyBuilder& Add(BYTE market, const char* code, const char* name, const char* pinyin, int16_t id, int32_t ref = 1000) {
        stocks.push_back({ market, code, name, pinyin, id, ref });
        return *this;
    }
    // The header takes 14 bytes, the two blocks 124 each and the counts and versions 12, so the
    // stock records begin at byte 274. Each takes 31 bytes; a reply cut to 300 therefore ends
    // inside its first record.
    std::vector<BYTE> Build() const {
        ReplyBuilder b;
        b.u16(INIT_STOCK_REPLY).u16(replay).u32(0).u16(0).i32(stamp);
        Block(b, 0x20);
        Block(b, 0x10);
        b.i16(shIds).i16(szIds).i32(version1).i32(version2);
        for (const StockSpec& s : stocks) {
            b.u8(s.market).text(s.code, 6).text(s.name, 8).i16(100).i32(s.refPrice).i16(s.id).text(s.pinyin, 4).i32(5000);
        }
        // The number runs on through both markets: with the default counts, 0 to 99 belong to the
        // first and 100 to 199 to the second.
        for (int i = 0; i < shIds + szIds; ++i) b.i32(0x3F800000).i32(0x40000000).i32(i);  // 1.0f, 2.0f, id
        for (int i = 0; i < shIds + szIds; ++i) b.zeros(8).u32((uint32_t)i).zeros(20).u8(i % 4);
        return b.Take();
    }

private:
    void Block(ReplyBuilder& b, BYTE base) const {
        // Six categories of ten words fill 60; the last two words stay zero.
        WORD slot[62] = {};
        int first = 0;
        for (int c = 0; c < 6; ++c) {
            int n = (int)std::count_if(stocks.begin(), stocks.end(), [&](const StockSpec& s) { return s.market == base + c; });
            slot[10 * c + MCI_COUNT] = (WORD)n;
            // Counted from the start of this market's own stocks, and right only if they are added
            // in category order. For the sample's 0x10 block the counts are 1, 2, 0, 0, 0, 0 and
            // the firsts 0, 1, 3, 3, 3, 3.
            slot[10 * c + MCI_FIRST] = (WORD)first;
            slot[10 * c + MCI_DIVISOR] = 100;
            first += n;
        }
        for (WORD w : slot) b.u16(w);
    }
};

inline StockReplyBuilder SampleStockReply() {
    StockReplyBuilder s;
    // Code 000001 and ids 1 to 3 occur in both markets, so neither identifies a stock without its
    // market.
    s.Add(0x10, "000001", "上证指数", "SZZS", 1, 335000)
        .Add(0x11, "600000", "浦发银行", "PFYH", 2, 1120)
        .Add(0x11, "600519", "贵州茅台", "GZMT", 3, 145000)
        .Add(0x20, "399001", "深证成指", "SZCZ", 1, 1050000)
        .Add(0x21, "000001", "平安银行", "PAYH", 2, 1150)
        .Add(0x21, "000858", "五粮液", "WLY", 3, 13000);
    return s;
}

// ---------------------------------------------------------------------------------------------

struct InitContract {
    BYTE market { 0 };
    std::string code;
    std::string id;
    std::string name;
    BYTE kind { 0 };
    BYTE type { 0 };
    BYTE decimals { 0 };
    int32_t refPrice { 0 };
    int32_t openInterest { 0 };
    std::string pinyin;
    // Index into the products of the contract's own group; each group counts from 0.
    int16_t product { -1 };
    BYTE marketIndex { 0 };
    std::string idMore;  // a full 24-byte id continues at byte 41
};

struct ProductSpec {
    int32_t tick { 1 };
    int32_t multiplier { 10 };
    int32_t divisor { 1 };
    BYTE monthRank { 0 };
};

// First-group contracts (futures, other markets) must be added before second-group ones.
class FuturesReplyBuilder {
public:
    std::vector<InitContract> contracts;
    std::vector<ProductSpec> products1, products2;
    std::vector<FuturesVarietyRecord> varieties;
    std::string markets { "012345" };
    int32_t stamp { 1700000100 };
    WORD replay { 0 };
    // Setting only one of the two gives a reply whose groups do not add up: with 6 first-group and
    // 9003 second-group contracts, groupA = 5 makes 9008 for 9009 records.
    int groupA { -1 };  // -1: the first-group contracts
    int groupB { -1 };
    bool productBlock { true };

    // Returns the contract's place in the list, which Build writes as its index and Update expects
    // for a changed row. Every contract gets a product entry of its own.
    int AddFutures(BYTE market, const char* code, const char* id, const char* name, BYTE monthRank, int32_t ref = 3000,
                   int32_t oi = 100, BYTE type = CONTRACT_IN_VARIETY_ROW) {
        products1.push_back({ 1, 10, 1, monthRank });
        InitContract c = Contract(market, code, id, name, KIND_FUTURES, type);
        c.refPrice = ref;
        c.openInterest = oi;
        c.pinyin = "LW";
        c.product = (int16_t)(products1.size() - 1);
        // A market missing from markets gets index 0, the same as the first one listed.
        c.marketIndex = (BYTE)(markets.find((char)market) == std::string::npos ? 0 : markets.find((char)market));
        contracts.push_back(c);
        return (int)contracts.size() - 1;
    }
    int AddSecondGroup(BYTE market, const char* code, const char* id, BYTE kind, int32_t ref = 50, const char* idMore = "") {
        products2.push_back({ 5, 10, 10, 0 });
        InitContract c = Contract(market, code, id, "", (BYTE)(KIND_GROUP2 | kind), 0);
        c.decimals = 1;
        c.refPrice = ref;
        c.openInterest = 7;
        c.product = (int16_t)(products2.size() - 1);
        c.marketIndex = (BYTE)(markets.find((char)market) == std::string::npos ? 0 : markets.find((char)market));
        c.idMore = idMore;
        contracts.push_back(c);
        return (int)contracts.size() - 1;
    }
    void AddVariety(BYTE market, const char* product) {
        FuturesVarietyRecord v {};
        v.key[0] = market;
        // Copies exactly three bytes, so product needs at least three characters. They are the
        // first three of the contracts' code, as "282" for "282609".
        memcpy(v.key + 1, product, 3);
        v.lastTradingDay = 15;
        v.monthMask = 0x7FF8;
        varieties.push_back(v);
    }
    static InitContract Contract(BYTE market, const char* code, const char* id, const char* name, BYTE kind, BYTE type) {
        InitContract c;
        c.market = market;
        c.code = code;
        c.id = id;
        c.name = name;
        c.kind = kind;
        c.type = type;
        return c;
    }
    int FirstGroup() const {
        return (int)std::count_if(contracts.begin(), contracts.end(), [](const InitContract& c) { return !(c.kind & KIND_GROUP2); });
    }

    // Both layouts take 49 bytes and share bytes 0 to 7 and 32 to 40. The first has a 14-byte id,
    // the product at byte 22 and a name; the second gives all 24 bytes to the id, moves the
    // product to byte 47 and drops name and pinyin.
    static void Record(ReplyBuilder& b, const InitContract& c, int e) {
        b.u8(c.market).text(c.code.c_str(), 6).u8(c.marketIndex);
        // The group flag alone is not enough: a market above '5' keeps the first layout.
        bool second = (c.kind & KIND_GROUP2) && c.market <= '5';
        if (second) b.text(c.id.c_str(), 24, '\0');
        else b.text(c.id.c_str(), 14, '\0').i16(c.product).text(c.name.c_str(), 8);
        b.u8(c.type).i16(e).u8(c.kind).u8(c.decimals).i32(c.refPrice);
        if (!second) {
            b.i32(c.openInterest).text(c.pinyin.c_str(), 4);
        } else {
            // The rest of a long id takes the six bytes of the open interest and its padding, so
            // openInterest is then not written.
            if (c.idMore.empty()) b.i32(c.openInterest).zeros(2);
            else b.text(c.idMore.c_str(), 6, '\0');
            b.i16(c.product);
        }
    }
    std::vector<BYTE> Build() const {
        ReplyBuilder b;
        b.u16(INIT_FUTURES_REPLY).u16(replay).u32(0).u16(0).i32(stamp);
        // The contract count lies at byte 14 and the records begin at byte 22; Update pads its
        // header to the same 22 bytes.
        b.i16((int)contracts.size()).i16((int)markets.size()).i16((int)varieties.size()).zeros(2);
        for (size_t e = 0; e < contracts.size(); ++e) Record(b, contracts[e], (int)e);
        for (char m : markets) b.u8(m).zeros(8).i32(3600).zeros(5);
        for (const FuturesVarietyRecord& v : varieties) b.raw(&v, sizeof v);
        if (!productBlock) return b.Take();
        int a = groupA >= 0 ? groupA : FirstGroup();
        int bb = groupB >= 0 ? groupB : (int)contracts.size() - FirstGroup();
        b.i16((int)(products1.size() + products2.size())).i16((int)products1.size()).i16(a).i16(bb);
        // The second group's products follow the first's in one list, so its product 0 is entry
        // products1.size() there.
        for (const auto* list : { &products1, &products2 }) {
            for (const ProductSpec& p : *list) {
                b.i32(p.tick).zeros(4).i32(p.multiplier).zeros(2).i32(20261215).zeros(8).i32(p.divisor).u8(p.monthRank).zeros(15);
            }
        }
        return b.Take();
    }
    // A row update with the given contracts (their table indexes as given).
    std::vector<BYTE> Update(const std::vector<std::pair<int, InitContract>>& rows, int32_t updateStamp) const {
        ReplyBuilder b;
        b.u16(INIT_FUTURES_UPDATE).u16(0).u32(0).u16(0).i32(updateStamp).i16((int)rows.size()).zeros(6);
        for (const auto& [index, c] : rows) Record(b, c, index);
        return b.Take();
    }
};

// rb 2605 to 2607 on SHFE, m 2605 and 2609 on DCE with an option, IF 2606 on CFFEX.
inline FuturesReplyBuilder SampleFuturesReply() {
    FuturesReplyBuilder f;
    f.AddVariety('0', "rb0");
    f.AddVariety('1', "282");
    f.AddVariety('5', "IF0");
    // The months are added out of order and IF before m, so list order differs from month order.
    // Tests refer to m2609 by its index 4: a contract inserted before it shifts that.
    f.AddFutures('0', "rb0607", "rb2607", "螺纹2607", 3, 3120, 500);
    f.AddFutures('0', "rb0605", "rb2605", "螺纹2605", 1, 3100, 900);
    f.AddFutures('0', "rb0606", "rb2606", "螺纹2606", 2, 3110, 300);
    f.AddFutures('5', "IF0606", "IF2606", "IF2606", 1, 39000);
    f.AddFutures('1', "282609", "m2609", "豆粕2609", 2, 2950);
    f.AddFutures('1', "282605", "m2605", "豆粕2605", 1, 2900);
    f.AddSecondGroup('1', "mO0001", "m2609-C-3000", KIND_OPTION);
    f.AddSecondGroup('1', "mO0002", "m2605-P-2900", KIND_OPTION);
    f.AddSecondGroup('1', "mS0003", "SP m2605&m2609", KIND_COMBINATION);
    return f;
}
