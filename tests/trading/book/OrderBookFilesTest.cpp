// The order book's per-day files: which files a save writes or deletes, what a load takes in,
// the batch counter, the day guard, and records whose indexes point anywhere.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "platform/core/Clock.h"
#include "platform/core/Ini.h"
#include "tests/platform/TempDir.h"
#include "tests/trading/book/BookFilesProbe.h"
#include "tests/trading/book/TradeFolderFixture.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeBook.h"
#include "trading/book/TradeGlobals.h"

namespace {

// Tests how the order book is saved to and loaded from a folder of files named after the trading
// day and a list suffix. A test usually sets the trading day and loads through OpenDay, changes
// lists, calls SaveOrderBook and compares the raw files with the records' encoded bytes. Two days
// steer the outcome: m_nTradingDay, the current one, and m_nBookDay, the one the lists belong to.
// When they differ, the lists are not written. Loading also moves the global batch counter, so the
// fixture saves and restores the global counters around each test.
constexpr int kFilesDay = 20240605;

// Builds a queued order with just enough fields to be recognised; the rest keeps the record's
// defaults, among them a followUp of -1.
OrderRecord Order(int32_t orderNo, int32_t batchNo = 0) {
    OrderRecord o;
    o.code.key.market = '0';
    // The six characters fill the code part of the key with no room for an ending zero, so they
    // are copied by count.
    std::memcpy(o.code.key.code, "cu2409", 6);
    o.market = '0';
    std::strcpy(o.instrumentId, "cu2409");
    o.orderNo = orderNo;
    o.batchNo = batchNo;
    o.status = ORDER_QUEUED;
    return o;
}

class OrderBookFilesTest : public TradeFolderTest {
protected:
    void SetUp() override {
        TradeFolderTest::SetUp();
        // Set after the base SetUp and after the member initialisers below have stored the old
        // value. The batch tests count on starting from 1.
        g_BatchCounter = 1;
    }
    void TearDown() override {
        TradeFolderTest::TearDown();
        // The counters belong to the process and would otherwise carry a test's numbers into the
        // next suite.
        g_BatchCounter = m_savedBatchCounter;
        g_NextLocalNo = m_savedNextLocalNo;
    }

    std::string DayFile(const char* suffix, int day = kFilesDay) const { return folder.DayFile(day, suffix); }
    bool Exists(const std::string& path) const { return std::filesystem::exists(path); }
    // A book that has loaded the trading day, as a login leaves it.
    void OpenDay(CTradeBook& book, int day = kFilesDay) {
        // The day has to be set before the load, which does nothing while it is 0.
        book.m_nTradingDay = day;
        book.LoadOrderBook();
    }

private:
    // Member initialisers run when the fixture is built, before SetUp, so these hold the values
    // from before the test.
    int32_t m_savedBatchCounter { g_BatchCounter };
    uint16_t m_savedNextLocalNo { g_NextLocalNo };
};

TEST_F(OrderBookFilesTest, AnOrdersFileOf450BytesLoadsTwoOrders) {
    // Two orders of 200 bytes and a tail of 50 make 450 bytes; the tail is no whole record and is
    // left out.
    TempDir::Write(DayFile("Wt"), Bytes(Order(101)) + Bytes(Order(102)) + std::string(50, 'z'));
    CTradeBook book;
    OpenDay(book);
    ASSERT_EQ(book.m_arOrders.GetSize(), 2);
    EXPECT_EQ(book.m_arOrders[0].orderNo, 101);
    EXPECT_EQ(book.m_arOrders[1].orderNo, 102);
}

TEST_F(OrderBookFilesTest, NothingIsLoadedWhileTheTradingDayIsUnknown) {
    // A file named for day 0 does exist, so the empty result comes from the unknown day and not
    // from a missing file.
    TempDir::Write(DayFile("Wt", 0), Bytes(Order(1)));
    CTradeBook book;
    book.LoadOrderBook();
    EXPECT_TRUE(book.m_arOrders.IsEmpty());
    EXPECT_EQ(book.m_nBookDay, 0);
}

TEST_F(OrderBookFilesTest, SavingDeletesTheFilesOfEmptyListsAndClearsTheDirtyFlags) {
    CTradeBook book;
    OpenDay(book);
    // Files of the day that an earlier save left while these lists had records.
    TempDir::Write(DayFile("Cj"), std::string(84, '\0'));
    TempDir::Write(DayFile("Taoli"), std::string(298, '\0'));
    {
        // The list is changed under its mutex, and the inner scope gives the lock back before the
        // save runs.
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        *book.AppendOrder() = Order(7);
        book.AppendConditional();
    }
    // Nothing was appended to the arbitrage list, so the flag is set by hand to mark it as changed
    // to empty.
    book.m_bArbitrageDirty = 1;
    book.SaveOrderBook();

    EXPECT_FALSE(Exists(DayFile("Cj")));
    EXPECT_FALSE(Exists(DayFile("Taoli")));
    EXPECT_EQ(TempDir::Read(DayFile("Wt")), Bytes(Order(7)));
    // A new conditional order encodes to 237 zero bytes, and it is still a record that must be
    // written.
    EXPECT_EQ(TempDir::Read(DayFile("Cf")), std::string(237, '\0'));
    EXPECT_EQ(book.m_bOrdersDirty, 0);
    EXPECT_EQ(book.m_bConditionalDirty, 0);
    EXPECT_EQ(book.m_bArbitrageDirty, 0);
    EXPECT_EQ(book.m_nBookDay, kFilesDay);
}

struct BatchCase {
    int32_t counterBefore;
    std::vector<int32_t> batches;
    int32_t counterAfter;
};
class BatchCounterTest : public OrderBookFilesTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(BatchCounterTest, LoadingMovesTheCounterPastEveryBatchOfTheDay) {
    const BatchCase& c = GetParam();
    std::string orders;
    for (size_t i = 0; i < c.batches.size(); ++i) orders += Bytes(Order((int32_t)i + 1, c.batches[i]));
    // Without batches no orders file is made, so that row covers a load that finds nothing.
    if (!orders.empty()) TempDir::Write(DayFile("Wt"), orders);
    // Set just before the load, since the row gives the value the load starts from.
    g_BatchCounter = c.counterBefore;
    CTradeBook book;
    OpenDay(book);
    EXPECT_EQ(g_BatchCounter, c.counterAfter);
}
// The counter ends one past the highest batch, so 41 gives 42, but a fresh counter also passes the
// number of orders, so three orders without a batch give 4. The last row pins the overflow: one
// past 0x7FFFFFFF wraps to the lowest negative number.
INSTANTIATE_TEST_SUITE_P(Batches, BatchCounterTest, ::testing::Values(
    BatchCase{1, {3, 41, 0, 17}, 42},
    BatchCase{1, {}, 1},
    BatchCase{1, {0, 0, 0}, 4},      // a fresh counter starts past the number of orders
    BatchCase{100, {41}, 100},       // a counter already in use only moves up
    BatchCase{1, {0x7FFFFFFF}, (int32_t)0x80000000}));

TEST_F(OrderBookFilesTest, ABookOfAnEarlierTradingDayIsNotSavedUnderTheNewDayButTaIndexIs) {
    // The clock is set before the order is made, so the order carries a time on 4 June.
    platform::SetFakeClock(CTime(2024, 6, 4, 10, 0, 0).GetTime(), 0);
    CTradeBook book;
    OpenDay(book, 20240604);
    {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        OrderRecord* o = book.AppendOrder();
        *o = Order(5);
        o->orderTime = o->createTime = (int32_t)platform::Now();
    }
    // The next morning a login tells the new day before its load has run.
    platform::SetFakeClock(CTime(2024, 6, 5, 9, 0, 0).GetTime(), 0);
    // The trading day moves on while m_nBookDay stays at 20240604, and this difference is what
    // stops the save.
    book.m_nTradingDay = kFilesDay;
    // 65535 is the top of the 16-bit number, so it also shows that the value is not stored as a
    // negative one.
    g_NextLocalNo = 65535;
    book.SaveOrderBook();

    EXPECT_FALSE(Exists(DayFile("Wt")));
    EXPECT_FALSE(Exists(DayFile("Wt", 20240604)));  // nor is it written again under its own day
    // The local number does not belong to a day, so it is written even though the lists are not.
    EXPECT_EQ(GetPrivateProfileInt("System", "TaIndex", -1, g_TradeIniPath), 65535u);
}

TEST_F(OrderBookFilesTest, ANightSessionClosedAfterMidnightIsSavedUnderItsTradingDay) {
    // The night session of 4 June belongs to the trading day of 5 June.
    platform::SetFakeClock(CTime(2024, 6, 4, 21, 5, 0).GetTime(), 0);
    CTradeBook book;
    // The trading day is already 5 June while the clock says 4 June.
    OpenDay(book, kFilesDay);
    {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        OrderRecord* o = book.AppendOrder();
        *o = Order(9);
        o->orderTime = o->createTime = (int32_t)platform::Now();
    }
    // The calendar date changes between order and save, but book day and trading day are still
    // equal. The guard compares those and not the clock or the order times.
    platform::SetFakeClock(CTime(2024, 6, 5, 0, 30, 0).GetTime(), 0);
    g_NextLocalNo = 1234;
    book.SaveOrderBook();

    ASSERT_TRUE(Exists(DayFile("Wt")));
    // Compared with the list and not with Order(9), because the order times were set afterwards.
    EXPECT_EQ(TempDir::Read(DayFile("Wt")), ListBytes(book.m_arOrders));
    EXPECT_EQ(GetPrivateProfileInt("System", "TaIndex", -1, g_TradeIniPath), 1234u);
}

TEST_F(OrderBookFilesTest, AFileThatCannotBeWrittenIsReportedAndStaysDirty) {
    TempDir::Write(dir / "blocker", "a file where the trade folder should be");
    // The trade folder now lies below a plain file, so no file in it can be created.
    g_TradeDir = CString((dir / "blocker").c_str()) + "\\";
    CTradeBook book;
    OpenDay(book);
    {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        *book.AppendOrder() = Order(3);
    }
    book.SaveOrderBook();

    std::string log = TempDir::Read(dir / "TradeErrlog.txt");
    EXPECT_NE(log.find("交易记录文件写入失败"), std::string::npos) << log;
    EXPECT_NE(log.find(std::to_string(kFilesDay) + "Wt"), std::string::npos) << log;
    // The flag stays set after a failed write, so the order still counts as unsaved for a later
    // save.
    EXPECT_EQ(book.m_bOrdersDirty, 1);
}

TEST_F(OrderBookFilesTest, AMissingTradeFolderIsMadeWhenTheBookIsSaved) {
    // Two levels are missing, so the save has to create the parent folder too.
    g_TradeDir = CString((dir / "fresh/LrTrade").c_str()) + "\\";
    CTradeBook book;
    OpenDay(book);
    {
        // Fills have a mutex of their own, apart from the one for orders.
        CSingleLock lock(&book.m_mtxFills, TRUE);
        book.AppendFill()->tradeNo = 12;
    }
    book.SaveOrderBook();
    EXPECT_EQ(TempDir::Read(dir / ("fresh/LrTrade/" + std::to_string(kFilesDay) + "Cj")).size(), 84u);
}

TEST_F(OrderBookFilesTest, PositionsAndExerciseOrdersAreReplacedOnlyByAFileWithRecords) {
    CTradeBook book;
    {
        CSingleLock lock(&book.m_mtxPositions, TRUE);
        book.AppendPosition()->longLots = 5;
        book.AppendPosition()->longLots = 6;
    }
    book.AppendExercise()->lots = 2;
    {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        *book.AppendOrder() = Order(1);
        book.AppendParked();
    }
    // An exercise record takes 90 bytes, so 89 hold none and must not wipe the list in memory.
    TempDir::Write(DayFile("Exec"), std::string(89, '\0'));  // not one whole record
    OpenDay(book);
    // Orders and parked orders have no file for the day and are emptied. Positions and exercise
    // orders stay until a file brings at least one record.
    EXPECT_TRUE(book.m_arOrders.IsEmpty());
    EXPECT_TRUE(book.m_arParked.IsEmpty());
    ASSERT_EQ(book.m_arPositions.GetSize(), 2);
    ASSERT_EQ(book.m_arExercise.GetSize(), 1);

    PositionRecord p;
    p.shortLots = 9;
    TempDir::Write(DayFile("Cc"), Bytes(p));
    OpenDay(book);
    ASSERT_EQ(book.m_arPositions.GetSize(), 1);
    EXPECT_EQ(book.m_arPositions[0].shortLots, 9);
    // longLots is 0 and not 5: the loaded list takes the place of the old one and is not merged
    // into it.
    EXPECT_EQ(book.m_arPositions[0].longLots, 0);
}

TEST_F(OrderBookFilesTest, ClearingEmptiesTheDayBoundListsAndMarksThemChanged) {
    CTradeBook book;
    book.m_nTradingDay = kFilesDay;
    // With empty lists the call returns false, yet it still ties the book to the trading day.
    EXPECT_FALSE(book.ClearOrderBookLists());
    EXPECT_EQ(book.m_nBookDay, kFilesDay);
    // The flags are lowered so that the 1s checked below do not come from the first call.
    book.m_bOrdersDirty = book.m_bConditionalDirty = book.m_bArbitrageDirty = 0;
    book.AppendArbitrage();
    book.AppendPosition();
    EXPECT_TRUE(book.ClearOrderBookLists());
    EXPECT_TRUE(book.m_arArbitrage.IsEmpty());
    // Positions are not bound to the day, so the clear leaves them in place.
    EXPECT_EQ(book.m_arPositions.GetSize(), 1);
    // The order list was already empty and is marked all the same, so the next save also removes a
    // file left on disk.
    EXPECT_EQ(book.m_bOrdersDirty, 1);
    EXPECT_EQ(book.m_bConditionalDirty, 1);
    EXPECT_EQ(book.m_bArbitrageDirty, 1);
}

TEST_F(OrderBookFilesTest, IndexesACraftedFileCarriesNameNoRecordOutsideTheirLists) {
    OrderRecord o = Order(1);
    // The 16-bit field keeps 70000 - 65536 = 4464, while the file holds two orders and one
    // conditional order.
    o.followUp = (int16_t)70000;  // what is left of 70000 in the field: far past the orders
    o.originIndex = -3;
    o.status = 'Z';
    o.cancelMark = CANCEL_AT_OPEN;
    std::string orders = Bytes(o);
    // Offset 15 is where the instrument id starts, and 31 bytes fill it completely, so no ending
    // zero is left.
    std::memset(orders.data() + 15, 'w', 31);  // an instrument id without its end
    OrderRecord second = Order(2);
    second.followUp = 0;  // a valid link to the first order
    orders += Bytes(second);
    TempDir::Write(DayFile("Wt"), orders);
    PositionRecord p;
    // 300 is past the one conditional order in the file and -1 is below the range, so one stop
    // fails at each end.
    p.longStop = 300;
    p.shortStop = -1;
    TempDir::Write(DayFile("Cc"), Bytes(p));
    ConditionalOrderRecord c;
    TempDir::Write(DayFile("Cf"), Bytes(c));

    CTradeBook book;
    OpenDay(book);
    // Held to the end of the test, because the pointers compared below point into the lists.
    CSingleLock lock(&book.m_mtxOrderBook, TRUE);
    ASSERT_EQ(book.m_arOrders.GetSize(), 2);
    const OrderRecord& first = book.m_arOrders[0];
    // The same index can be asked of several lists, and each lookup checks it against its own
    // list, giving null when it is outside.
    EXPECT_EQ(book.OrderAt(first.followUp), nullptr);
    EXPECT_EQ(book.ConditionalAt(first.followUp), nullptr);
    EXPECT_EQ(book.ConditionalAt(first.originIndex), nullptr);
    EXPECT_EQ(book.ArbitrageAt(first.originIndex), nullptr);
    // followUp counts from 0, so 0 is a real link to the first order and -1 is needed to mean
    // none.
    EXPECT_EQ(book.OrderAt(book.m_arOrders[1].followUp), &book.m_arOrders[0]);
    // Loading puts a zero into the last of the 31 bytes, which leaves 30 characters.
    EXPECT_EQ(std::strlen(first.instrumentId), 30u);
    // The status byte 'Z' is not one the book sets here; the mark for cancelling at the opening
    // still decides the text.
    EXPECT_STREQ(OrderStatusText(first), "待开盘撤");
    ASSERT_EQ(book.m_arPositions.GetSize(), 1);
    EXPECT_EQ(book.PositionStop(book.m_arPositions[0], 0), nullptr);
    EXPECT_EQ(book.PositionStop(book.m_arPositions[0], 1), nullptr);
    // Stop indexes count from 1, unlike followUp: 1 names element 0 of the conditional orders.
    book.m_arPositions[0].longStop = 1;
    EXPECT_EQ(book.PositionStop(book.m_arPositions[0], 0), &book.m_arConditional[0]);
}

// Every list filled, saved at close, and read back by a fresh book on the same trading day.
TEST_F(OrderBookFilesTest, AFreshBookOnTheSameTradingDayReadsEveryListBackByteForByte) {
    // Holds the encoded lists from before the save, indexed by the list constants, so that both
    // the files and the reloaded lists can be compared with them.
    std::string saved[BOOK_LIST_COUNT];
    {
        // The first book is gone before the second one loads, so the files are all that links the
        // two.
        CTradeBook book;
        OpenDay(book);
        {
            CSingleLock positions(&book.m_mtxPositions, TRUE);
            for (int i = 0; i < 3; ++i) {
                PositionRecord* p = book.AppendPosition();
                // Values differ from record to record, so two records in the wrong order would
                // show in the bytes.
                p->accountKey = (int16_t)i;
                p->longLots = 10 + i;
                p->longMargin = 1234.5 * i;
                p->shortStop = (int16_t)(i + 1);
            }
        }
        {
            CSingleLock fills(&book.m_mtxFills, TRUE);
            for (int i = 0; i < 4; ++i) {
                FillRecord* f = book.AppendFill();
                f->tradeNo = 900 + i;
                f->price = 3000.5 + i;
                f->orderLotsRemaining = -1;
            }
        }
        {
            CSingleLock orders(&book.m_mtxOrderBook, TRUE);
            for (int i = 0; i < 5; ++i) {
                OrderRecord* o = book.AppendOrder();
                *o = Order(100 + i, i % 2 ? 7 : 0);
                o->price = 71000 + i;
                // The orders form a chain 0, 1, 2, 3, 4, and the last one ends it with -1.
                o->followUp = (int16_t)(i < 4 ? i + 1 : -1);
            }
            for (int i = 0; i < 2; ++i) {
                ConditionalOrderRecord* c = book.AppendConditional();
                c->order = Order(200 + i);
                // The second conditional order carries the finished bit, so finished ones must be
                // saved and loaded as well.
                c->stage = (BYTE)(4 | (i ? STAGE_FINISHED : 0));
                c->triggerPrice = 70500;
                c->createTime = 1717580000 + i;
            }
            *book.AppendParked() = Order(0);
            ArbitrageOrderRecord* a = book.AppendArbitrage();
            a->copies = 3;
            a->leg[0].ratio = 1;
            a->leg[1].ratio = 2;
            a->leg[1].bid = 3500;
            a->createTime = 1717580000;
        }
        {
            CSingleLock exercise(&book.m_mtxExercise, TRUE);
            book.AppendExercise()->lots = 4;
            book.AppendExercise()->execRef = 77;
        }
        // Taken before the save, so a save that altered the lists could not go unnoticed.
        saved[BOOK_ORDERS] = ListBytes(book.m_arOrders);
        saved[BOOK_POSITIONS] = ListBytes(book.m_arPositions);
        saved[BOOK_FILLS] = ListBytes(book.m_arFills);
        saved[BOOK_CONDITIONAL] = ListBytes(book.m_arConditional);
        saved[BOOK_PARKED] = ListBytes(book.m_arParked);
        saved[BOOK_ARBITRAGE] = ListBytes(book.m_arArbitrage);
        saved[BOOK_EXERCISE] = ListBytes(book.m_arExercise);
        book.SaveOrderBook();
    }
    // The order has to match the list constants, as the loop uses one number for both the suffix
    // and the saved bytes.
    const char* suffixes[BOOK_LIST_COUNT] = { "Wt", "Cc", "Cj", "Cf", "Ymd", "Taoli", "Exec" };
    for (int i = 0; i < BOOK_LIST_COUNT; ++i) EXPECT_EQ(TempDir::Read(DayFile(suffixes[i])), saved[i]) << suffixes[i];

    CTradeBook fresh;
    OpenDay(fresh);
    EXPECT_EQ(ListBytes(fresh.m_arOrders), saved[BOOK_ORDERS]);
    EXPECT_EQ(ListBytes(fresh.m_arPositions), saved[BOOK_POSITIONS]);
    EXPECT_EQ(ListBytes(fresh.m_arFills), saved[BOOK_FILLS]);
    EXPECT_EQ(ListBytes(fresh.m_arConditional), saved[BOOK_CONDITIONAL]);
    EXPECT_EQ(ListBytes(fresh.m_arParked), saved[BOOK_PARKED]);
    EXPECT_EQ(ListBytes(fresh.m_arArbitrage), saved[BOOK_ARBITRAGE]);
    EXPECT_EQ(ListBytes(fresh.m_arExercise), saved[BOOK_EXERCISE]);
    // -1 must come back as -1; a sign lost on the way would turn the end of the chain into a link.
    EXPECT_EQ(fresh.m_arOrders[4].followUp, -1);
    EXPECT_EQ(fresh.m_arFills[3].orderLotsRemaining, -1);
}

}  // namespace
