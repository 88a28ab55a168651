// The quote push 0x0500 merged into the quote arrays: what an item changes, the flags and trade
// statistics it derives, and pushes that do not hold what they declare.
#include <algorithm>
#include <iterator>
#include <map>

#include "market/QuotePush.h"
#include "shell/MainFrame.h"
#include "tests/market/InitDataFixture.h"
#include "tests/market/SampleTables.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/TradeGlobals.h"

namespace {

// Stocks of the sample tables by their index in their market's part.
constexpr int16_t kPufa = 10;          // 0x11 600000, Shanghai
constexpr int16_t kPingAnBank = 4;     // 0x21 000001, the fifth Shenzhen record
// Indexes in an item count from the market's first record: 19 - 4 puts the start of the Shenzhen
// part at row 15. The Shanghai part starts at row 0, so its indexes are rows as they stand.
constexpr int kPingAnBankRow = 19;     // its row in the whole stock table
// Futures indexes need no such shift: they address g_FuturesQuotes, g_FuturesTable and
// g_FuturesContracts directly.
constexpr int16_t kRb2410 = 1, kIf2406 = 2, kSc2406 = 3;

// An item by quote words (word 0 for the futures reference price into the record) and the
// big-order blocks of a stock full snapshot.
struct PushItem {
    // Decides only which of the two header counts the item adds to; nothing in the item's own
    // bytes tells a stock from a future.
    bool stock;
    BYTE flags;
    BYTE market;
    int16_t index;
    std::map<int, int32_t> words;
    // Appended after the values as raw bytes. The block bits in flags must be set to match, as
    // Push does not check them.
    std::vector<BYTE> blocks;
};

// Mask bit of a quote word. Words 2 to 4 go to bits 27 to 29 and words 5 to 30 to bits 1 to 26, so
// the last price, word 8, is bit 4 and the volume, word 9, is bit 5. Words 0 to 31 fill the 32
// bits without a clash.
int BitOf(int word) {
    if (word == 0) return 0;
    if (word == 1) return 31;
    if (word <= 4) return word + 25;
    if (word == 31) return 30;
    return word - 4;
}

// Writes a 6-byte header of type, stock count and futures count, then for each item an 8-byte
// head, its values and its blocks. Items keep the order given, and since their heads do not name
// their kind, stocks have to be listed before futures.
std::vector<BYTE> Push(const std::vector<PushItem>& items) {
    ReplyBuilder b;
    int stocks = 0, futures = 0;
    for (const PushItem& item : items) (item.stock ? stocks : futures)++;
    b.u16(QUOTE_PUSH).i16(stocks).i16(futures);
    for (const PushItem& item : items) {
        // Values travel in the order of their bits, not of their words, so they are sorted again
        // here. Words { 1: 95, 8: 1063 } become bits 31 and 4: the mask is 0x80000010 and 1063 is
        // written before 95.
        std::map<int, int32_t> byBit;
        for (auto [word, value] : item.words) byBit[BitOf(word)] = value;
        uint32_t mask = 0;
        for (auto [bit, value] : byBit) mask |= 1u << bit;
        b.u8(item.flags).u8(item.market).i16(item.index).u32(mask);
        for (auto [bit, value] : byBit) b.i32(value);
        b.bytes(item.blocks);
    }
    return b.Take();
}

PushItem Stock(BYTE flags, int16_t index, std::map<int, int32_t> words, BYTE market = 0x11) {
    return PushItem { true, flags, market, index, std::move(words), {} };
}
PushItem Futures(BYTE flags, int16_t index, std::map<int, int32_t> words, BYTE market = '0') {
    return PushItem { false, flags, market, index, std::move(words), {} };
}

// One big-order block of 10 bytes: a 2-byte count and two 4-byte floats, the amount before the
// volume.
std::vector<BYTE> Block(WORD count, float amount, float volume) {
    return ReplyBuilder().u16(count).raw(&amount, 4).raw(&volume, 4).Take();
}

// Installs the sample tables afresh and resets the globals that steer a merge, so that a level,
// switch, cycle or break set by one test does not reach the next.
class QuotePushTest : public InitDataTest {
protected:
    void SetUp() override {
        InitDataTest::SetUp();
        InstallSampleStocks();
        InstallSampleFutures();
        g_QuotePushCycle = 1;
        g_BigOrderLevel = 1;
        g_QuoteStatusSwitch = 0;
        g_QuoteBreakIntervals[0] = g_QuoteBreakIntervals[1] = QuoteBreakGroup {};
    }
    // Gives 1 when the whole push was merged, 0 when an item named no quote and ended it, and -1
    // when it was dropped as malformed. The cycle stays as it is, so consecutive calls belong to
    // one cycle.
    int Merge(const std::vector<BYTE>& push) { return MergeQuotePush(push.data(), (int)push.size(), &m_tradeBar); }
    // Merged as the frame does it: the cycle advances after a whole push.
    void MergeCycle(const std::vector<BYTE>& push) {
        // A failure here returns from this helper only: the cycle is not advanced and the calling
        // test goes on.
        ASSERT_EQ(Merge(push), 1);
        AdvanceQuotePushCycle();
    }
    // Raw bytes of both quote arrays and of the futures table, which is included because a futures
    // reference price is stored there as well. Comparing two snapshots shows a stray write to any
    // row.
    std::vector<BYTE> Snapshot() const {
        std::vector<BYTE> v((const BYTE*)g_StockQuotes, (const BYTE*)(g_StockQuotes + g_StockCount));
        v.insert(v.end(), (const BYTE*)g_FuturesQuotes, (const BYTE*)(g_FuturesQuotes + g_FuturesCount));
        v.insert(v.end(), (const BYTE*)g_FuturesTable, (const BYTE*)(g_FuturesTable + g_FuturesCount));
        return v;
    }
    StockQuote& Pufa() { return g_StockQuotes[kPufa]; }
    FuturesQuote& Rb() { return g_FuturesQuotes[kRb2410]; }

    CTradeBar m_tradeBar;
};

TEST_F(QuotePushTest, PushUpdatesExactlyTheQuotesItNames) {
    auto before = Snapshot();
    ASSERT_EQ(Merge(Push({ Stock(PUSH_FULL | PUSH_ROSE | PUSH_BUY_SIDE, kPufa, { { 1, 95 }, { 2, 700 }, { 8, 1063 }, { 9, 1200 } }),
                           Stock(0, kPingAnBank, { { 8, 1151 } }, 0x21),
                           Futures(PUSH_FULL, kRb2410, { { 0, 3490 }, { 8, 3512 }, { 9, 80 }, { 23, 150000 }, { 26, 3490 } }) })),
              1);

    EXPECT_EQ(Pufa().lastPrice, 1063);
    EXPECT_EQ(Pufa().volume, 1200);
    EXPECT_EQ(Pufa().outerVolume, 700);
    EXPECT_EQ(Pufa().time, 95);
    EXPECT_EQ(Pufa().updateCounter, 1);
    // The item sent the rise and the side, but no trade flag; QUOTE_TRADED is derived, the volume
    // having gone from 0 to 1200.
    EXPECT_EQ(Pufa().flags, QUOTE_ROSE | QUOTE_TRADED | QUOTE_BUY_SIDE);
    EXPECT_EQ(g_StockQuotes[kPingAnBankRow].lastPrice, 1151);  // the Shenzhen part counts from its first record
    EXPECT_EQ(Rb().lastPrice, 3512);
    EXPECT_EQ(Rb().openInterest, 150000);
    EXPECT_EQ(Rb().refPrice, 3490);
    EXPECT_EQ((int32_t)g_FuturesTable[kRb2410].refPrice, 3490);  // a packed field, read by value

    // Nothing else moved: put the three back and compare every byte.
    Pufa() = StockQuote {};
    // Resetting to empty values works because the rows were zero before the push; a row that
    // started with data would make the comparison below fail.
    g_StockQuotes[kPingAnBankRow] = StockQuote {};
    Rb() = FuturesQuote {};
    g_FuturesTable[kRb2410].refPrice = 0;
    EXPECT_EQ(Snapshot(), before);
}

// One way to spoil a sound push: cut its tail off, or declare a count its items do not match.
struct CutCase {
    const char* name;
    int keep;          // bytes kept of the push below; -1 all
    int stockCount;    // replaces the declared count when not -1
};
class TruncatedPushTest : public QuotePushTest, public ::testing::WithParamInterface<CutCase> {};

// The spoiled push is refused as a whole. Even where the first item is complete, as in
// LastValueMissing, it must not be merged, so the lengths have to be checked before anything is
// stored.
TEST_P(TruncatedPushTest, ChangesNothing) {
    const auto& c = GetParam();
    PushItem full = Stock(PUSH_FULL | PUSH_SELL_BLOCK, kPufa, { { 8, 1063 }, { 9, 1200 } });
    full.blocks = Block(3, 150.0f, 400.0f);
    // The full push is 56 bytes: header 6, first stock 8 + 8 + 10 with its block, second stock 8 +
    // 4, futures 8 + 4.
    auto push = Push({ full, Stock(0, 11, { { 8, 4400 } }), Futures(0, kRb2410, { { 8, 3512 } }) });
    if (c.keep >= 0) push.resize((size_t)c.keep);
    // Offset 2 holds the stock count, right after the 2-byte push type.
    if (c.stockCount != -1) PatchAt<int16_t>(push, 2, (int16_t)c.stockCount);
    auto before = Snapshot();
    EXPECT_EQ(Merge(push), -1);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_NE(Log().find("QuotePush 0500 dropped"), std::string::npos);
}
// The sums follow the push's layout. LastValueMissing keeps 52 of the 56 bytes, losing just the
// futures price. MoreItemsDeclared claims 4 stocks where 2 were written, so reading on as stocks
// runs out of data.
INSTANTIATE_TEST_SUITE_P(Cuts, TruncatedPushTest, ::testing::Values(
    CutCase{"HeaderOnly", 4, -1},
    CutCase{"InsideTheFirstItemHead", 10, -1},
    CutCase{"InsideTheFirstItemValues", 6 + 8 + 4, -1},
    CutCase{"InsideTheBigOrderBlock", 6 + 8 + 8 + 5, -1},
    CutCase{"LastValueMissing", 6 + 8 + 8 + 10 + 8 + 4 + 8, -1},
    CutCase{"MoreItemsDeclared", -1, 4},
    CutCase{"NegativeCount", -1, -2}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike a truncated push, one with a bad index is well formed, so it is merged up to the bad
// item: the first price stays, and the item after the bad one is not applied.
TEST_F(QuotePushTest, ItemNamingNoQuoteEndsThePush) {
    ASSERT_EQ(Merge(Push({ Stock(0, kPufa, { { 8, 1063 } }),
                           Stock(0, 11, { { 8, 4400 } }, 0x21),  // Shenzhen has 6 records
                           Stock(0, 12, { { 8, 145000 } }) })),
              0);
    EXPECT_EQ(Pufa().lastPrice, 1063);
    EXPECT_EQ(g_StockQuotes[12].lastPrice, 0);
    EXPECT_NE(Log().find("names no quote (market 21, index 11)"), std::string::npos);

    // An index just past the end, a negative one, and markets of the wrong kind: a stock market on
    // a futures item and a futures market on a stock item.
    for (const PushItem& bad : { Futures(0, (int16_t)g_FuturesCount, { { 8, 1 } }), Futures(0, -1, { { 8, 1 } }),
                                 Futures(0, kRb2410, { { 8, 1 } }, 0x21), Stock(0, kPufa, { { 8, 1 } }, '0') }) {
        auto before = Snapshot();
        EXPECT_EQ(Merge(Push({ bad })), 0);
        EXPECT_EQ(Snapshot(), before);
    }
}

// A time alone does not count as a value, not even in a full snapshot, which would otherwise zero
// the quote.
TEST_F(QuotePushTest, ItemWithoutValuesChangesNothing) {
    auto before = Snapshot();
    ASSERT_EQ(Merge(Push({ Stock(0, kPufa, {}), Stock(PUSH_FULL, kPufa, { { 1, 95 } }), Futures(PUSH_FULL, kRb2410, { { 1, 95 } }) })), 1);
    EXPECT_EQ(Snapshot(), before);  // not even the counter or the time
}

// Both items are in one push, so the cycle cannot advance between them. The second one's price and
// volume win, while its fall and sell side are dropped and the first one's rise remains.
TEST_F(QuotePushTest, SecondItemOfOneCycleWithTheSameTimeStoresValuesButNoFlags) {
    ASSERT_EQ(Merge(Push({ Stock(PUSH_FULL | PUSH_ROSE, kPufa, { { 1, 95 }, { 8, 1063 }, { 9, 1200 } }),
                           Stock(PUSH_FULL | PUSH_FELL | PUSH_SELL_SIDE, kPufa, { { 1, 95 }, { 8, 1040 }, { 9, 1300 } }) })),
              1);
    EXPECT_EQ(Pufa().lastPrice, 1040);
    EXPECT_EQ(Pufa().volume, 1300);
    EXPECT_EQ(Pufa().flags, QUOTE_ROSE | QUOTE_TRADED);
}

TEST_F(QuotePushTest, FullSnapshotZeroesWhatItDoesNotSend) {
    // The fields are set to non-zero values first, so that clearing them can be seen.
    Pufa().high = 1100;
    Pufa().outerVolume = 50;
    Pufa().lastVolume = 7;
    Rb().high = 3600;
    Rb().lastVolume = 5;
    Rb().openInterestChange = 12;
    Rb().outerVolume = 40;
    g_FuturesTable[kRb2410].refPrice = 3480;
    ASSERT_EQ(Merge(Push({ Stock(PUSH_FULL, kPufa, { { 8, 1063 } }), Futures(PUSH_FULL, kRb2410, { { 8, 3512 } }) })), 1);
    EXPECT_EQ(Pufa().high, 0);
    EXPECT_EQ(Pufa().outerVolume, 0);
    EXPECT_EQ(Pufa().lastVolume, 0);
    EXPECT_EQ(Rb().high, 0);
    EXPECT_EQ(Rb().outerVolume, 0);
    EXPECT_EQ((int32_t)g_FuturesTable[kRb2410].refPrice, 0);  // no bit 0 in a full snapshot

    // Futures lose the last volume and the interest change whenever an item leaves them out.
    Rb().lastVolume = 5;
    Rb().openInterestChange = 12;
    Rb().high = 3600;
    // An incremental item this time: the high, also left out, keeps its 3600.
    ASSERT_EQ(Merge(Push({ Futures(0, kRb2410, { { 8, 3513 } }) })), 1);
    EXPECT_EQ(Rb().lastVolume, 0);
    EXPECT_EQ(Rb().openInterestChange, 0);
    EXPECT_EQ(Rb().high, 3600);
}

// Built by hand because Push would write a value for each bit it sets. The mask has four bits but
// a single value follows; counting bits 27 to 29 would ask for 12 more bytes and drop the push.
TEST_F(QuotePushTest, IncrementalStockTradeVolumeBitsCarryNoValue) {
    // Bits 27 to 29 of an incremental stock item are ignored and carry no value: the next
    // value read is the last price.
    auto push = ReplyBuilder().u16(QUOTE_PUSH).i16(1).i16(0).u8(0).u8(0x11).i16(kPufa).u32((1u << 4) | (7u << 27)).i32(1063).Take();
    ASSERT_EQ(Merge(push), 1);
    EXPECT_EQ(Pufa().lastPrice, 1063);
    EXPECT_EQ(Pufa().outerVolume, 0);
}

// An incremental stock trade after a book of bid 1000 and ask 1002 and a volume of 1000.
struct SideCase {
    const char* name;
    int32_t price;
    int32_t bid, ask;  // the old book
    // Expected side flags; 0 when the trade is split and belongs to neither side.
    WORD side;
    // Expected shares of the 31 traded, starting from zero since the snapshot before the trade
    // sends neither volume.
    int32_t outer, inner;
};
class StockTradeSideTest : public QuotePushTest, public ::testing::WithParamInterface<SideCase> {};

// The trade is the rise in volume, 1031 - 1000 = 31, and its side comes from the book stored
// before it. The two items need separate cycles: neither sends a time, so within one cycle the
// second would set no flags.
TEST_P(StockTradeSideTest, FollowsWhereThePriceMetTheOldBook) {
    const auto& c = GetParam();
    MergeCycle(Push({ Stock(PUSH_FULL, kPufa, { { 8, 1001 }, { 9, 1000 }, { 11, c.bid }, { 17, c.ask } }) }));
    MergeCycle(Push({ Stock(0, kPufa, { { 8, c.price }, { 9, 1031 } }) }));
    EXPECT_EQ(Pufa().flags & (QUOTE_SELL_SIDE | QUOTE_BUY_SIDE), c.side);
    EXPECT_TRUE(Pufa().flags & QUOTE_TRADED);
    EXPECT_EQ(Pufa().lastVolume, 31);
    EXPECT_EQ(Pufa().outerVolume, c.outer);
    EXPECT_EQ(Pufa().innerVolume, c.inner);
}
// An uneven split gives the odd lot to the outer volume: 31 becomes 16 and 15. The ask counts only
// when it is above the bid, so a price of 1002 on a book of 1002 and 1002 is split, and so is any
// price when the ask is 0.
INSTANTIATE_TEST_SUITE_P(Book, StockTradeSideTest, ::testing::Values(
    SideCase{"AtTheAskBought", 1002, 1000, 1002, QUOTE_BUY_SIDE, 31, 0},
    SideCase{"AboveTheAskBought", 1005, 1000, 1002, QUOTE_BUY_SIDE, 31, 0},
    SideCase{"AtTheBidSold", 1000, 1000, 1002, QUOTE_SELL_SIDE, 0, 31},
    SideCase{"InsideTheSpreadSplit", 1001, 1000, 1002, 0, 16, 15},
    SideCase{"BidEqualToAskSplit", 1002, 1002, 1002, 0, 16, 15},
    SideCase{"NoAskAboveTheBidSplit", 1003, 1000, 0, 0, 16, 15}),
    [](const auto& info) { return std::string(info.param.name); });

// The second item trades 10 at the ask and sets all three flags. The third sends a lower price
// without a volume: the trade flag goes, but rise and buy side still describe the last trade
// although 999 is below 1002. The counter rises for it all the same.
TEST_F(QuotePushTest, IncrementalStockItemWithoutTradeKeepsDirectionAndSide) {
    MergeCycle(Push({ Stock(PUSH_FULL, kPufa, { { 8, 1001 }, { 9, 1000 }, { 11, 1000 }, { 17, 1002 } }) }));
    MergeCycle(Push({ Stock(0, kPufa, { { 8, 1002 }, { 9, 1010 } }) }));
    ASSERT_EQ(Pufa().flags, QUOTE_TRADED | QUOTE_ROSE | QUOTE_BUY_SIDE);
    MergeCycle(Push({ Stock(0, kPufa, { { 8, 999 } }) }));
    EXPECT_EQ(Pufa().lastPrice, 999);
    EXPECT_EQ(Pufa().flags, QUOTE_ROSE | QUOTE_BUY_SIDE);
    EXPECT_EQ(Pufa().updateCounter, 3);
}

struct BigOrderCase {
    const char* name;
    // Written to g_BigOrderLevel, which picks the threshold and the way the value is taken.
    BYTE level;
    int32_t lots;
    int32_t price;
    WORD count;
    float amount;
};
class BigOrderTest : public QuotePushTest, public ::testing::WithParamInterface<BigOrderCase> {};

// The trade is at the ask of 100000, so it can only reach the buy side's block. At that price the
// value equals the number of lots: 150 lots give 150.0.
TEST_P(BigOrderTest, CountsTradesAboveTheLevel) {
    const auto& c = GetParam();
    g_BigOrderLevel = c.level;
    MergeCycle(Push({ Stock(PUSH_FULL, kPufa, { { 8, 99000 }, { 9, 1000 }, { 10, 5000 }, { 11, 99000 }, { 17, 100000 } }) }));
    MergeCycle(Push({ Stock(0, kPufa, { { 8, c.price }, { 9, 1000 + c.lots }, { 10, 5200 } }) }));
    EXPECT_EQ(Pufa().buyBigOrders.count, c.count);
    EXPECT_FLOAT_EQ(Pufa().buyBigOrders.amount, c.amount);
    EXPECT_FLOAT_EQ(Pufa().buyBigOrders.volume, c.count ? (float)c.lots : 0.0f);
    EXPECT_EQ(Pufa().sellBigOrders.count, 0);
}
// At level 0, 120 lots count but 100 do not. Level 5 asks for 500 lots and adds the amount's
// difference instead of a computed value: 5200 - 5000 = 200.0. Level 6 counts nothing, whatever
// the size.
INSTANTIATE_TEST_SUITE_P(Levels, BigOrderTest, ::testing::Values(
    BigOrderCase{"Level1Value150Counts", 1, 150, 100000, 1, 150.0f},
    BigOrderCase{"Level0Value120Counts", 0, 120, 100000, 1, 120.0f},
    BigOrderCase{"Level3Value300DoesNot", 3, 300, 100000, 0, 0.0f},
    BigOrderCase{"Level2Value150DoesNot", 2, 150, 100000, 0, 0.0f},
    BigOrderCase{"HundredLotsNeverCount", 0, 100, 100000, 0, 0.0f},
    BigOrderCase{"Level5Below500LotsDoesNot", 5, 150, 100000, 0, 0.0f},
    BigOrderCase{"Level5CountsTheAmount", 5, 500, 100000, 1, 200.0f},
    BigOrderCase{"Level6CountsNothing", 6, 900, 100000, 0, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// Volumes and amounts at the 32-bit limits: the trade and the outer and inner volumes are taken
// wide and held at the limits.
TEST_F(QuotePushTest, StockTradesAtThe32BitLimitsStayInRange) {
    struct Case {
        const char* what;
        int32_t oldVolume, newVolume, outer;
        int32_t traded, outerAfter;
    };
    // In the first case the rise is 4294967290, held at INT32_MAX. In the last the fall is
    // -4294967294 and is held at INT32_MIN + 1, not at INT32_MIN; adding that to an outer volume
    // of 700 gives INT32_MIN + 701.
    const Case cases[] = {
        {"a rise past the top", INT32_MIN + 5, INT32_MAX, 700, INT32_MAX, INT32_MAX},
        {"the outer volume passes the top", 1000, 1100, INT32_MAX - 50, 100, INT32_MAX},
        {"a fall past the bottom", INT32_MAX, INT32_MIN + 1, 700, INT32_MIN + 1, INT32_MIN + 701},
    };
    g_BigOrderLevel = 5;  // the value of a big order is the amount's difference
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A full snapshot replaces what the previous case left. Word 2 sets the outer volume to
        // start from.
        MergeCycle(Push({ Stock(PUSH_FULL, kPufa, { { 2, c.outer }, { 8, 1001 }, { 9, c.oldVolume }, { 10, INT32_MIN },
                                                    { 11, 1000 }, { 17, 1002 } }) }));
        // A price at the ask puts the whole trade into the outer volume, so no split blurs the
        // limits. The amount's difference, 4294967295, does not fit 32 bits either.
        MergeCycle(Push({ Stock(0, kPufa, { { 8, 1002 }, { 9, c.newVolume }, { 10, INT32_MAX } }) }));
        EXPECT_EQ(Pufa().lastVolume, c.traded);
        EXPECT_EQ(Pufa().outerVolume, c.outerAfter);
    }
}

// The sell block comes before the buy block; the different counts, 2 and 5, would show them
// swapped.
TEST_F(QuotePushTest, FullStockSnapshotCopiesTheBigOrderBlocks) {
    PushItem item = Stock(PUSH_FULL | PUSH_SELL_BLOCK | PUSH_BUY_BLOCK, kPufa, { { 8, 1063 }, { 9, 1200 } });
    item.blocks = Block(2, 120.5f, 300.0f);
    auto buy = Block(5, 700.0f, 1600.0f);
    item.blocks.insert(item.blocks.end(), buy.begin(), buy.end());
    ASSERT_EQ(Merge(Push({ item })), 1);
    EXPECT_EQ(Pufa().sellBigOrders.count, 2);
    EXPECT_FLOAT_EQ(Pufa().sellBigOrders.amount, 120.5f);
    EXPECT_EQ(Pufa().buyBigOrders.count, 5);
    EXPECT_FLOAT_EQ(Pufa().buyBigOrders.volume, 1600.0f);
}

// The direction is worked out against the stored price, while the side is taken from the flags of
// each item. So the third item replaces the buy side without a trade, and the fourth, which sends
// no side, leaves none.
TEST_F(QuotePushTest, FuturesDirectionFollowsThePriceAndSideTheItem) {
    MergeCycle(Push({ Futures(PUSH_FULL, kRb2410, { { 8, 3510 }, { 9, 80 } }) }));
    MergeCycle(Push({ Futures(PUSH_BUY_SIDE, kRb2410, { { 8, 3512 }, { 9, 84 }, { 4, 4 } }) }));
    EXPECT_EQ(Rb().flags, QUOTE_TRADED | QUOTE_ROSE | QUOTE_BUY_SIDE);
    EXPECT_EQ(Rb().lastVolume, 4);
    MergeCycle(Push({ Futures(PUSH_SELL_SIDE, kRb2410, { { 8, 3512 } }) }));
    EXPECT_EQ(Rb().flags, QUOTE_ROSE | QUOTE_SELL_SIDE);  // no trade, the direction stays
    MergeCycle(Push({ Futures(0, kRb2410, { { 8, 3509 }, { 9, 90 } }) }));
    EXPECT_EQ(Rb().flags, QUOTE_TRADED | QUOTE_FELL);
}

// For such a contract a changed price is the trade. The first price has no earlier one to rise
// from, so no direction is set. The last item repeats 3511: even with a volume of 5 it is no
// trade, and only the rise stays.
TEST_F(QuotePushTest, ContractWithoutVolumeTradesOnItsPrice) {
    g_FuturesContracts[kRb2410].type |= CONTRACT_NO_VOLUME;
    MergeCycle(Push({ Futures(PUSH_FULL | PUSH_SELL_SIDE, kRb2410, { { 8, 3510 } }) }));
    EXPECT_EQ(Rb().flags, QUOTE_TRADED);  // side flags are not applied
    MergeCycle(Push({ Futures(PUSH_BUY_SIDE, kRb2410, { { 8, 3511 } }) }));
    EXPECT_EQ(Rb().flags, QUOTE_TRADED | QUOTE_ROSE);
    MergeCycle(Push({ Futures(PUSH_BUY_SIDE, kRb2410, { { 8, 3511 }, { 9, 5 } }) }));
    EXPECT_EQ(Rb().flags, QUOTE_ROSE);
}

// Zero is skipped: after 0xFFFF the count goes on at 1, the value the fixture also starts from.
TEST_F(QuotePushTest, PushCycleWrapsToOne) {
    g_QuotePushCycle = 0xFFFE;
    AdvanceQuotePushCycle();
    EXPECT_EQ(g_QuotePushCycle, 0xFFFF);
    AdvanceQuotePushCycle();
    EXPECT_EQ(g_QuotePushCycle, 1);
}

// A traded futures contract reports its exchange open to the trade bar.
struct ExchangeCase {
    const char* name;
    BYTE statusSwitch;
    int16_t index;
    // Negative for a quote older than the clock, positive for one ahead of it.
    int32_t timeOffset;  // of the quote time from the frame's clock
    bool inBreak;
    // Volume before the trade; with 0 the following rise is the first volume and must not open the
    // exchange.
    int32_t oldVolume;
    BYTE slot;
    // 8 once the exchange was reported open, 0 when the state was left alone.
    BYTE expected;       // state of the slot afterwards
};
class ExchangeOpenTest : public QuotePushTest, public ::testing::WithParamInterface<ExchangeCase> {};

// The first push only sets the old volume; the second raises it by 3 at time t, which is the trade
// that may open the exchange. Each condition is broken by one case while the others hold.
TEST_P(ExchangeOpenTest, OnlyFromALiveFeedOutsideTheBreaks) {
    const auto& c = GetParam();
    // The states outlive a test when the cases share a process.
    std::fill(std::begin(g_ExchangeState), std::end(g_ExchangeState), 0);
    std::fill(std::begin(g_ExchangeStateTime), std::end(g_ExchangeStateTime), 0);
    g_QuoteStatusSwitch = c.statusSwitch;
    g_CurTimeT = 1710036000;
    const int32_t t = (int32_t)g_CurTimeT + c.timeOffset;
    if (c.inBreak) g_QuoteBreakIntervals[0] = QuoteBreakGroup { 1, { { t - 10, t + 1 } } };
    // Set in every case, so the rb and sc contracts also show that they do not look at this group;
    // t itself lies inside the break.
    g_QuoteBreakIntervals[1] = QuoteBreakGroup { 1, { { t, t + 1 } } };  // '5' has breaks of its own
    const BYTE market = c.index == kIf2406 ? '5' : c.index == kSc2406 ? '3' : '0';
    MergeCycle(Push({ Futures(PUSH_FULL, c.index, { { 8, 3510 }, { 9, c.oldVolume } }, market) }));
    MergeCycle(Push({ Futures(0, c.index, { { 1, t }, { 8, 3511 }, { 9, c.oldVolume + 3 } }, market) }));
    EXPECT_EQ(g_ExchangeState[c.slot], c.expected);
}
// A quote 30 seconds old or 100 ahead still opens its exchange, one 120 old does not. The IF2406
// case has inBreak false and is stopped by the second group alone.
INSTANTIATE_TEST_SUITE_P(Feed, ExchangeOpenTest, ::testing::Values(
    ExchangeCase{"ShfeOpen", 1, kRb2410, -30, false, 80, 0, 8},
    ExchangeCase{"IneOpen", 1, kSc2406, 100, false, 80, 4, 8},
    ExchangeCase{"SwitchOff", 0, kRb2410, -30, false, 80, 0, 0},
    ExchangeCase{"StaleQuote", 1, kRb2410, -120, false, 80, 0, 0},
    ExchangeCase{"InABreak", 1, kRb2410, 0, true, 80, 0, 0},
    ExchangeCase{"FirstVolume", 1, kRb2410, 0, false, 0, 0, 0},
    ExchangeCase{"FinancialBreakOfItsOwn", 1, kIf2406, 0, false, 80, 6, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Market '5' is the one whose slot depends on the code: index options, index futures and T2409 go
// to 7, 6 and 3. 255 means the market has no slot.
TEST(ExchangeStatusSlotTest, MapsMarketsAndFinancialKinds) {
    EXPECT_EQ(ExchangeStatusSlot('0', "rb2410"), 0);
    EXPECT_EQ(ExchangeStatusSlot('2', "SR409"), 2);
    EXPECT_EQ(ExchangeStatusSlot('3', "sc2406"), 4);
    EXPECT_EQ(ExchangeStatusSlot('4', "si2409"), 5);
    EXPECT_EQ(ExchangeStatusSlot('5', "IO2406-C-3500"), 7);
    EXPECT_EQ(ExchangeStatusSlot('5', "IF2406"), 6);
    EXPECT_EQ(ExchangeStatusSlot('5', "T2409"), 3);
    EXPECT_EQ(ExchangeStatusSlot('P', "HSI2403"), 255);
}

// This count gives the length of an item's values, so it has to agree with what the merge reads; a
// wrong one would shift every item after it.
TEST(QuotePushValueCountTest, CountsTheValuesEachKindCarries) {
    struct Case {
        bool stock;
        BYTE flags;
        DWORD mask;
        int values;
    };
    // With all 32 bits set, a stock loses two and has 30 values in a full snapshot; without the
    // three trade volumes, 27 remain.
    const Case cases[] = {
        { false, 0, 0, 0 },
        { false, 0, 0xFFFFFFFFu, 32 },
        { false, 0, 0x80000001u, 2 },
        { false, 0, 0x12345678u, 13 },
        { false, 0, 0xF0F0F0F0u, 16 },
        // Stocks carry no reference price nor open interest change, and their trade volumes
        // only in a full snapshot.
        { true, 0, 0xFFFFFFFFu, 27 },
        { true, PUSH_FULL, 0xFFFFFFFFu, 30 },
        { true, 0, PUSH_BIT_REF_PRICE | PUSH_BIT_OI_CHANGE | PUSH_BIT_LAST_VOLUME, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuotePushValueCount(c.stock, c.flags, c.mask), c.values) << std::hex << c.mask << " stock " << c.stock;
}

}  // namespace
