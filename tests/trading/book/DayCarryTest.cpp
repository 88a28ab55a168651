// What goes on beyond its trading day: parked orders, orders held for the opening, and the
// conditional and arbitrage orders still watching are carried into the next day the book opens,
// once, whether the client ran through the day change or was started into the new day.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/trading/book/TradeFolderFixture.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeBook.h"
#include "trading/book/TradeGlobals.h"

namespace {

constexpr int32_t kEarlier = 20240604, kDay = 20240605, kNext = 20240606;

OrderRecord CarryOrder(int32_t createTime, char status) {
    OrderRecord o;
    o.code.key.market = '0';
    std::memcpy(o.code.key.code, "cu2409", 6);
    o.market = '0';
    std::strcpy(o.instrumentId, "cu2409");
    o.accountKey = 3;
    o.lots = 2;
    o.price = 71000;
    o.status = status;
    o.createTime = createTime;
    return o;
}

ConditionalOrderRecord Conditional(int32_t createTime, BYTE stage) {
    ConditionalOrderRecord c;
    c.order = CarryOrder(0, 0);
    c.stage = stage;
    c.triggerPrice = 70500;
    c.createTime = createTime;
    return c;
}

class DayCarryTest : public TradeFolderTest {
protected:
    // A book on the day holding what goes on and what does not: a queued order, an order held
    // for the opening that the second conditional order sent, a finished conditional order, one
    // watching its trigger, a parked order, a finished and a watching arbitrage order, and a
    // position whose long stop is the watching conditional order.
    void FillDay(CTradeBook& book, int32_t day, int32_t stamp) {
        book.m_nTradingDay = day;
        book.LoadOrderBook();
        CSingleLock positions(&book.m_mtxPositions, TRUE);
        CSingleLock orders(&book.m_mtxOrderBook, TRUE);
        *book.AppendOrder() = CarryOrder(stamp, ORDER_QUEUED);
        OrderRecord& held = *book.AppendOrder();
        held = CarryOrder(stamp + 1, ORDER_WAIT_OPEN);
        held.originFlags = ORIGIN_CONDITIONAL;
        held.originIndex = 1;
        held.originStage = COND_SENT;
        *book.AppendConditional() = Conditional(stamp, COND_CLOSE_FILLED | (int)STAGE_FINISHED);
        *book.AppendConditional() = Conditional(stamp + 1, COND_SENT);
        *book.AppendConditional() = Conditional(stamp + 2, COND_WATCHING);
        *book.AppendParked() = CarryOrder(stamp + 3, 0);
        book.AppendArbitrage()->stage = COND_CLOSE_FILLED | (int)STAGE_FINISHED;
        ArbitrageOrderRecord& watching = *book.AppendArbitrage();
        watching.stage = COND_WATCHING;
        watching.createTime = stamp + 4;
        PositionRecord& p = *book.AppendPosition();
        p.accountKey = 3;
        p.longLots = 2;
        p.longStop = 3;  // the watching conditional order, 1-based
    }
    // The new day as the earlier one leaves it: the held order with its conditional order, the
    // watching conditional order, the parked order and the watching arbitrage order, each once.
    void ExpectCarried(CTradeBook& book, int32_t stamp) {
        CSingleLock orders(&book.m_mtxOrderBook, TRUE);
        ASSERT_EQ(book.m_arOrders.GetSize(), 1);
        EXPECT_EQ(book.m_arOrders[0].status, ORDER_WAIT_OPEN);
        EXPECT_EQ(book.m_arOrders[0].createTime, stamp + 1);
        ASSERT_EQ(book.m_arConditional.GetSize(), 2);
        EXPECT_EQ(book.m_arConditional[0].createTime, stamp + 1);
        EXPECT_EQ(book.m_arConditional[1].createTime, stamp + 2);
        // The held order still tells its conditional order where it stands.
        EXPECT_EQ(book.ConditionalAt(book.m_arOrders[0].originIndex), &book.m_arConditional[0]);
        ASSERT_EQ(book.m_arParked.GetSize(), 1);
        EXPECT_EQ(book.m_arParked[0].createTime, stamp + 3);
        ASSERT_EQ(book.m_arArbitrage.GetSize(), 1);
        EXPECT_EQ(book.m_arArbitrage[0].createTime, stamp + 4);
    }
    size_t Records(int32_t day, const char* suffix, size_t size) const { return folder.DayRecords(day, suffix, size); }
};

// The client runs through the day change: what goes on is in the new day's book and, at once,
// in its files, so that a crash right after loses none of it.
TEST_F(DayCarryTest, ABookRunningThroughTheDayChangeCarriesWhatGoesOn) {
    CTradeBook book;
    FillDay(book, kDay, 1000);
    ASSERT_TRUE(book.OpenTradingDay(kNext));
    ExpectCarried(book, 1000);
    EXPECT_EQ(Records(kDay, "Wt", sizeof(OrderRecord)), 2u);  // the old day written under its name
    EXPECT_EQ(Records(kNext, "Wt", sizeof(OrderRecord)), 1u);
    EXPECT_EQ(Records(kNext, "Cf", sizeof(ConditionalOrderRecord)), 2u);
    EXPECT_EQ(Records(kNext, "Ymd", sizeof(OrderRecord)), 1u);
    EXPECT_EQ(Records(kNext, "Taoli", sizeof(ArbitrageOrderRecord)), 1u);
    // The position kept from the old day follows its stop to where it now stands.
    ASSERT_EQ(book.m_arPositions.GetSize(), 1);
    EXPECT_EQ(book.PositionStop(book.m_arPositions[0], 0), &book.m_arConditional[1]);
}

// The client is closed during the day change and started into the new day: the latest earlier
// day's files give what goes on, as the running book did; an older day's give nothing.
TEST_F(DayCarryTest, AStartIntoTheNewDayCarriesFromTheLatestEarlierDaysFiles) {
    {
        CTradeBook older;
        FillDay(older, kEarlier, 500);
        older.SaveOrderBook();
    }
    {
        CTradeBook closed;
        FillDay(closed, kDay, 1000);
        closed.SaveOrderBook();
    }
    CTradeBook started;
    ASSERT_TRUE(started.OpenTradingDay(kNext));
    ExpectCarried(started, 1000);
    EXPECT_EQ(Records(kNext, "Cf", sizeof(ConditionalOrderRecord)), 2u);
    // Started again on the same day, the book reads its own files and carries nothing more.
    CTradeBook again;
    ASSERT_TRUE(again.OpenTradingDay(kNext));
    ExpectCarried(again, 1000);
}

// Both paths meet: the running book carried into the new day, and then the client is started
// into that day again, after the carried records moved on, or after a crash between the day's
// files and the mark that its carrying is done. Each record is there once.
enum class Between { Saved, HeldOrderSentAndStopFired, MarkLost };
class DayCarryOnceTest : public DayCarryTest, public ::testing::WithParamInterface<Between> {};

TEST_P(DayCarryOnceTest, TheRecordsAreCarriedOnce) {
    {
        CTradeBook running;
        FillDay(running, kDay, 1000);
        ASSERT_TRUE(running.OpenTradingDay(kNext));
        if (GetParam() == Between::HeldOrderSentAndStopFired) {
            CSingleLock lock(&running.m_mtxOrderBook, TRUE);
            ASSERT_EQ(running.m_arOrders.GetSize(), 1);
            ASSERT_EQ(running.m_arConditional.GetSize(), 2);
            OrderRecord& sent = running.m_arOrders[0];
            sent.status = ORDER_QUEUED;
            sent.createTime = 2000;
            sent.orderRef = 41;
            running.m_arConditional[1].stage = COND_SENT;
        }
        running.SaveOrderBook();
    }
    if (GetParam() == Between::MarkLost) {
        for (const auto& f : std::filesystem::directory_iterator(dir.path() / "LrTrade")) {
            const std::string name = f.path().filename().string();
            if (name.rfind(std::to_string(kNext), 0) == 0 && name != std::to_string(kNext) + "Wt" &&
                name != std::to_string(kNext) + "Cf" && name != std::to_string(kNext) + "Ymd" && name != std::to_string(kNext) + "Taoli")
                std::filesystem::remove(f.path());
        }
    }
    CTradeBook started;
    ASSERT_TRUE(started.OpenTradingDay(kNext));
    CSingleLock lock(&started.m_mtxOrderBook, TRUE);
    EXPECT_EQ(started.m_arOrders.GetSize(), 1);
    EXPECT_EQ(started.m_arConditional.GetSize(), 2);
    EXPECT_EQ(started.m_arParked.GetSize(), 1);
    EXPECT_EQ(started.m_arArbitrage.GetSize(), 1);
    if (GetParam() == Between::HeldOrderSentAndStopFired) {
        EXPECT_EQ(started.m_arOrders[0].status, ORDER_QUEUED);
        EXPECT_EQ(started.m_arConditional[1].stage, COND_SENT);
    }
}
std::string BetweenName(const ::testing::TestParamInfo<Between>& info) {
    static const char* const names[] = { "Saved", "HeldOrderSentAndStopFired", "MarkLost" };
    return names[(int)info.param];
}
INSTANTIATE_TEST_SUITE_P(Paths, DayCarryOnceTest, ::testing::Values(Between::Saved, Between::HeldOrderSentAndStopFired, Between::MarkLost),
                         BetweenName);

// A day with nothing to go on carries nothing, and a book that never had a day carries from the
// latest files only once it opens a day after them.
TEST_F(DayCarryTest, NothingToGoOnLeavesTheNewDayEmpty) {
    {
        CTradeBook book;
        book.OpenTradingDay(kDay);
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        *book.AppendOrder() = CarryOrder(1000, ORDER_FILLED);
        *book.AppendConditional() = Conditional(1000, COND_CLOSE_FILLED | (int)STAGE_FINISHED);
        lock.Unlock();
        book.SaveOrderBook();
    }
    CTradeBook started;
    ASSERT_TRUE(started.OpenTradingDay(kNext));
    EXPECT_TRUE(started.m_arOrders.IsEmpty());
    EXPECT_TRUE(started.m_arConditional.IsEmpty());
    EXPECT_EQ(Records(kNext, "Wt", sizeof(OrderRecord)), 0u);
    EXPECT_FALSE(started.OpenTradingDay(kDay));  // never back to an earlier day
}

}  // namespace
