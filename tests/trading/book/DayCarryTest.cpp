// What goes on beyond its trading day: parked orders, orders held for the opening, and the
// conditional and arbitrage orders still watching are carried into the next day the book opens,
// once, whether the client ran through the day change or was started into the new day.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "platform/core/Clock.h"
#include "tests/trading/RingWatch.h"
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
    // A book runs through the change from the day into the next and is closed there.
    void CarryIntoTheNextDay() {
        CTradeBook running;
        FillDay(running, kDay, 1000);
        ASSERT_TRUE(running.OpenTradingDay(kNext));
        running.SaveOrderBook();
    }
    // Every file of the trade folder with its bytes and the time it was last written.
    std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> TradeFolder() const {
        std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> files;
        for (const auto& f : std::filesystem::directory_iterator(dir.path() / "LrTrade"))
            files[f.path().filename().string()] = { TempDir::Read(f.path().string()), f.last_write_time() };
        return files;
    }
    // The writes of the day's files fail while the disk is full: a folder stands where each would go.
    void FillDisk(CTradeBook& book, int32_t day) {
        book.SetFileWriteHook([this, day](const char* pszPath) {
            std::string path = pszPath;
            std::replace(path.begin(), path.end(), '\\', '/');
            if (m_bDiskFull && path.find("/" + std::to_string(day)) != std::string::npos) std::filesystem::create_directory(path);
        });
        m_bDiskFull = true;
    }
    // The disk has room again: the folders go.
    void FreeDisk() {
        m_bDiskFull = false;
        for (const auto& f : std::filesystem::directory_iterator(dir.path() / "LrTrade"))
            if (f.is_directory()) std::filesystem::remove(f.path());
    }
    std::string ErrorLog() const { return TempDir::Read(dir / "TradeErrlog.txt"); }

    std::atomic<bool> m_bDiskFull { false };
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
// into that day again, after the carried records moved on, after the day's files were lost but
// for the lists, or after the day's lists could not be written at the day change (a full disk)
// while the held order went out, and were written once the disk had room again. Each record is
// there once.
enum class Between { Saved, HeldOrderSentAndStopFired, MarkLost, DayFilesFailedThenBack };
class DayCarryOnceTest : public DayCarryTest, public ::testing::WithParamInterface<Between> {};

TEST_P(DayCarryOnceTest, TheRecordsAreCarriedOnce) {
    {
        CTradeBook running;
        FillDay(running, kDay, 1000);
        if (GetParam() == Between::DayFilesFailedThenBack) FillDisk(running, kNext);
        ASSERT_TRUE(running.OpenTradingDay(kNext));
        if (GetParam() == Between::HeldOrderSentAndStopFired || GetParam() == Between::DayFilesFailedThenBack) {
            CSingleLock lock(&running.m_mtxOrderBook, TRUE);
            ASSERT_EQ(running.m_arOrders.GetSize(), 1);
            ASSERT_EQ(running.m_arConditional.GetSize(), 2);
            OrderRecord& sent = running.m_arOrders[0];
            sent.status = ORDER_QUEUED;
            sent.createTime = 2000;
            sent.orderRef = 41;
            running.m_arConditional[1].stage = COND_SENT;
        }
        if (GetParam() == Between::DayFilesFailedThenBack) {
            ASSERT_NE(ErrorLog().find(std::to_string(kNext) + "Wt"), std::string::npos) << ErrorLog();
            FreeDisk();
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
    if (GetParam() == Between::HeldOrderSentAndStopFired || GetParam() == Between::DayFilesFailedThenBack) {
        EXPECT_EQ(started.m_arOrders[0].status, ORDER_QUEUED);
        EXPECT_EQ(started.m_arConditional[1].stage, COND_SENT);
    }
}
std::string BetweenName(const ::testing::TestParamInfo<Between>& info) {
    static const char* const names[] = { "Saved", "HeldOrderSentAndStopFired", "MarkLost", "DayFilesFailedThenBack" };
    return names[(int)info.param];
}
INSTANTIATE_TEST_SUITE_P(Paths, DayCarryOnceTest,
                         ::testing::Values(Between::Saved, Between::HeldOrderSentAndStopFired, Between::MarkLost, Between::DayFilesFailedThenBack),
                         BetweenName);

// The ledger of what went on cannot be written (a full disk): nothing is carried into the day, so
// nothing there can be sent or carried on before the day knows it came; the stop of the position
// kept from the old day waits too. Once the disk has room, the next save carries it all in, once.
TEST_F(DayCarryTest, ACarryWhoseLedgerCannotBeWrittenWaitsOutsideTheDayUntilItCan) {
    CTradeBook book;
    FillDay(book, kDay, 1000);
    std::filesystem::create_directory(folder.DayFile(kNext, "Carried"));  // where the ledger would go
    ASSERT_TRUE(book.OpenTradingDay(kNext));
    EXPECT_EQ(book.m_nTradingDay, kNext);
    EXPECT_TRUE(book.m_arOrders.IsEmpty());
    EXPECT_TRUE(book.m_arConditional.IsEmpty());
    EXPECT_TRUE(book.m_arParked.IsEmpty());
    EXPECT_TRUE(book.m_arArbitrage.IsEmpty());
    ASSERT_EQ(book.m_arPositions.GetSize(), 1);
    EXPECT_EQ(book.PositionStop(book.m_arPositions[0], 0), nullptr);
    EXPECT_NE(ErrorLog().find(std::to_string(kNext) + "Carried"), std::string::npos) << ErrorLog();
    EXPECT_FALSE(book.SaveChangedBookLists());  // still full

    FreeDisk();
    book.SaveChangedBookLists();
    ExpectCarried(book, 1000);
    EXPECT_EQ(book.PositionStop(book.m_arPositions[0], 0), &book.m_arConditional[1]);
    EXPECT_EQ(Records(kNext, "Wt", sizeof(OrderRecord)), 1u);
    CTradeBook started;
    ASSERT_TRUE(started.OpenTradingDay(kNext));
    ExpectCarried(started, 1000);
}

// A carried held order went out in the new day and was refused there, so it left the day's list
// before the day's lists and the ledger's landing reached the disk (it was full): a start after a
// crash then does not carry it in a second time, to be sent again, nor with the ledger damaged
// since. The day's send record tells it went in.
class DayCarryLeftTest : public DayCarryTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DayCarryLeftTest, AHeldOrderThatLeftTheDayBeforeItsLandingIsNotCarriedAgain) {
    {
        CTradeBook running;
        FillDay(running, kDay, 1000);
        FillDisk(running, kNext);
        ASSERT_TRUE(running.OpenTradingDay(kNext));
        CSingleLock lock(&running.m_mtxOrderBook, TRUE);
        ASSERT_EQ(running.m_arOrders.GetSize(), 1);
        const OrderRecord held = running.m_arOrders[0];
        OrderRecord& sent = running.m_arOrders[0];
        sent.status = ORDER_SENT;
        sent.createTime = 2000;
        sent.orderRef = 41;
        sent.frontId = 1;
        sent.sessionId = 7;
        const CTradeBook::BookRecordRef ref[] = { { BOOK_ORDERS, 0, &held } };
        running.RecordSend(ref, true);
        const OrderRecord refused = running.m_arOrders[0];
        running.RemoveFailedOrder(0, refused, "资金不足");
        running.FlushOrderBook();
        running.WaitSendRecordFlushed();
    }  // killed before the disk had room again
    FreeDisk();
    if (GetParam()) TempDir::Write(folder.DayFile(kNext, "Carried"), "LCL2 not a ledger");
    CTradeBook started;
    ASSERT_TRUE(started.OpenTradingDay(kNext));
    CSingleLock lock(&started.m_mtxOrderBook, TRUE);
    EXPECT_EQ(started.m_arOrders.GetSize(), 0);
    EXPECT_EQ(started.m_arConditional.GetSize(), 2);
}
INSTANTIATE_TEST_SUITE_P(Ledgers, DayCarryLeftTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Damaged" : "Planned"); });

// A record made in the day is never taken for a carried one: after a day change whose ledger could
// not be written, the trader places an order like the held one; when the disk has room, or at a
// start after a crash meanwhile, the held order still goes in. Two like orders made in the same
// second go on as two.
enum class Alike { TradersOrderThenRoom, TradersOrderThenStart, TwoInTheSameSecond };
class DayCarryAlikeTest : public DayCarryTest, public ::testing::WithParamInterface<Alike> {};

TEST_P(DayCarryAlikeTest, EachRecordGoesOnItselfOnce) {
    const Alike c = GetParam();
    CTradeBook running;
    FillDay(running, kDay, 1000);
    if (c == Alike::TwoInTheSameSecond) {
        CSingleLock lock(&running.m_mtxOrderBook, TRUE);
        *running.AppendOrder() = running.m_arOrders[1];  // the held order's twin
    } else {
        std::filesystem::create_directory(folder.DayFile(kNext, "Carried"));  // where the ledger would go
    }
    ASSERT_TRUE(running.OpenTradingDay(kNext));
    if (c != Alike::TwoInTheSameSecond) {
        CSingleLock lock(&running.m_mtxOrderBook, TRUE);
        ASSERT_EQ(running.m_arOrders.GetSize(), 0);
        OrderRecord& o = *running.AppendOrder();
        o = CarryOrder(3000, ORDER_WAIT_OPEN);
        o.originFlags = ORIGIN_CONDITIONAL;  // as the held order has it
        o.originStage = COND_SENT;
        const OrderRecord made {};
        const CTradeBook::BookRecordRef ref[] = { { BOOK_ORDERS, 0, &made } };
        running.RecordSend(ref, false);
        lock.Unlock();
        running.SaveChangedBookLists();
        running.FlushOrderBook();
        std::filesystem::remove(folder.DayFile(kNext, "Carried"));
    }
    const auto expect = [&](CTradeBook& book) {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        ASSERT_EQ(book.m_arOrders.GetSize(), 2);
        EXPECT_EQ(book.m_arOrders[0].status, ORDER_WAIT_OPEN);
        EXPECT_EQ(book.m_arOrders[1].status, ORDER_WAIT_OPEN);
        const std::set<int32_t> times { book.m_arOrders[0].createTime, book.m_arOrders[1].createTime };
        const std::set<int32_t> expected = c == Alike::TwoInTheSameSecond ? std::set<int32_t> { 1001 } : std::set<int32_t> { 1001, 3000 };
        EXPECT_EQ(times, expected);
        EXPECT_EQ(book.m_arConditional.GetSize(), 2);
    };
    if (c == Alike::TradersOrderThenRoom) {
        running.SaveChangedBookLists();
        expect(running);
    }
    if (c == Alike::TwoInTheSameSecond) {
        expect(running);
        running.SaveOrderBook();
    }
    CTradeBook started;
    ASSERT_TRUE(started.OpenTradingDay(kNext));
    expect(started);
}
std::string AlikeName(const ::testing::TestParamInfo<Alike>& info) {
    static const char* const names[] = { "TradersOrderThenRoom", "TradersOrderThenStart", "TwoInTheSameSecond" };
    return names[(int)info.param];
}
INSTANTIATE_TEST_SUITE_P(Cases, DayCarryAlikeTest,
                         ::testing::Values(Alike::TradersOrderThenRoom, Alike::TradersOrderThenStart, Alike::TwoInTheSameSecond), AlikeName);

// A record the earlier day got after its records went on (an earlier build opened that day again
// and the trader parked an order there) goes on at the next start into the later day, once, and
// what went on before does not go again. Under the 4-byte mark earlier builds wrote, whatever the
// day holds went on.
struct LaterRecordCase { bool bOldMark; int parked; };
class DayCarryLaterRecordTest : public DayCarryTest, public ::testing::WithParamInterface<LaterRecordCase> {};

TEST_P(DayCarryLaterRecordTest, ARecordTheEarlierDayGotLaterGoesOnOnce) {
    ASSERT_NO_FATAL_FAILURE(CarryIntoTheNextDay());
    if (GetParam().bOldMark) TempDir::Write(folder.DayFile(kNext, "Carried"), std::string((const char*)&kDay, sizeof kDay));
    OrderRecord later = CarryOrder(5000, 0);
    std::string bytes(sizeof later, '\0');
    EncodeRecord(later, (BYTE*)bytes.data());
    TempDir::Write(folder.DayFile(kDay, "Ymd"), TempDir::Read(folder.DayFile(kDay, "Ymd")) + bytes);
    for (int start = 0; start < 2; ++start) {
        CTradeBook started;
        ASSERT_TRUE(started.OpenTradingDay(kNext));
        CSingleLock lock(&started.m_mtxOrderBook, TRUE);
        ASSERT_EQ(started.m_arParked.GetSize(), GetParam().parked) << "start " << start;
        EXPECT_EQ(started.m_arParked[GetParam().parked - 1].createTime, GetParam().bOldMark ? 1003 : 5000);
        EXPECT_EQ(started.m_arOrders.GetSize(), 1);
        EXPECT_EQ(started.m_arConditional.GetSize(), 2);
        EXPECT_EQ(started.m_arArbitrage.GetSize(), 1);
    }
}
INSTANTIATE_TEST_SUITE_P(Ledgers, DayCarryLaterRecordTest,
                         ::testing::Values(LaterRecordCase { false, 2 }, LaterRecordCase { true, 1 }),
                         [](const ::testing::TestParamInfo<LaterRecordCase>& info) { return info.param.bOldMark ? "OldMark" : "Ledger"; });

// Started while the front answers a day before the newest one the trade folder holds a book of,
// the book opens that newest day as it stands: no earlier day's book, nothing carried or written
// again, whichever earlier day the front answers.
class DayNeverBackTest : public DayCarryTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(DayNeverBackTest, AStartOnAnEarlierDayOpensTheNewestBookAsItIs) {
    ASSERT_NO_FATAL_FAILURE(CarryIntoTheNextDay());
    const auto before = TradeFolder();
    CTradeBook started;
    ASSERT_TRUE(started.OpenTradingDay(GetParam()));
    EXPECT_EQ(started.m_nTradingDay, kNext);
    ExpectCarried(started, 1000);
    EXPECT_FALSE(started.OpenTradingDay(kDay));
    started.SaveChangedBookLists();
    EXPECT_TRUE(TradeFolder() == before) << "a file of the trade folder was written";
}
INSTANTIATE_TEST_SUITE_P(FrontDays, DayNeverBackTest, ::testing::Values(kEarlier, kDay));

// A file of the trade folder that no day's book left makes no day: one named by a day no front
// could be on yet (further ahead of the date than twice the exchanges' longest closing), by no
// day of the calendar, or one without a record (empty, shorter than a record, a send record
// without an entry). A start opens the real day, carrying from the real day before it; the file
// is left as it was, and nothing of its day is written.
struct StrayFileCase {
    const char* name;
    std::string bytes;
};
class StrayBookFileTest : public DayCarryTest, public ::testing::WithParamInterface<StrayFileCase> {};

TEST_P(StrayBookFileTest, MakesNoDayAndIsLeftAsItIs) {
    const StrayFileCase& c = GetParam();
    platform::SetFakeClock(CTime(2024, 6, 5, 10, 0, 0).GetTime(), 0);  // kDay's morning
    {
        CTradeBook book;
        FillDay(book, kDay, 1000);
        book.SaveOrderBook();
    }
    TempDir::Write(dir / (std::string("LrTrade/") + c.name), c.bytes);
    CTradeBook started;
    ASSERT_TRUE(started.OpenTradingDay(kNext));
    EXPECT_EQ(started.m_nTradingDay, kNext);
    ExpectCarried(started, 1000);
    started.SaveOrderBook();
    const std::string strayDay = std::string(c.name).substr(0, 8);
    for (const auto& [name, file] : TradeFolder()) {
        if (name.rfind(strayDay, 0) != 0) continue;
        EXPECT_EQ(name, c.name) << "a file of the stray day was written";
        EXPECT_EQ(file.first, c.bytes) << name;
    }
}
INSTANTIATE_TEST_SUITE_P(Files, StrayBookFileTest, ::testing::Values(
    StrayFileCase{"20991231Sent", ""},
    StrayFileCase{"20991231Wt", std::string(sizeof(OrderRecord), '\0')},
    StrayFileCase{"20240626Wt", std::string(sizeof(OrderRecord), '\0')},  // 21 days ahead
    StrayFileCase{"99999999Carried", ""},
    StrayFileCase{"20240631Wt", std::string(sizeof(OrderRecord), '\0')},  // June has 30 days
    StrayFileCase{"20240610Wt", ""},
    StrayFileCase{"20240610Cc", std::string(10, 'x')},
    StrayFileCase{"20240610Sent", "not an entry"}),
    [](const auto& info) { return std::string(info.param.name); });

// A book of a later day a front could be on (up to twenty days ahead of the date) is the book's
// day at a start, as the newest day always was.
TEST_F(DayCarryTest, ALaterDayWithinTheLongestClosingIsTheBooksDay) {
    platform::SetFakeClock(CTime(2024, 6, 5, 10, 0, 0).GetTime(), 0);
    TempDir::Write(dir / "LrTrade/20240625Wt", std::string(sizeof(OrderRecord), '\0'));
    CTradeBook started;
    ASSERT_TRUE(started.OpenTradingDay(kDay));
    EXPECT_EQ(started.m_nTradingDay, 20240625);
}

// A later day's files that no front of the client has reported (within the twenty days a front
// could be ahead, real records copied in): a start whose front is on the real day shows that day's
// book and names its files, and writes nothing into it or the real day; once the trader moves
// those files out, the next start opens the real day as it was.
TEST_F(DayCarryTest, ALaterDayNoFrontReportedIsShownAndNamedButNeverWritten) {
    platform::SetFakeClock(CTime(2024, 6, 5, 10, 0, 0).GetTime(), 0);  // kDay's morning
    {
        CTradeBook book;
        FillDay(book, kDay, 1000);
        book.SaveOrderBook();
    }
    std::vector<std::string> copied;
    for (const char* suffix : { "Wt", "Cf", "Ymd", "Taoli", "Cc" }) {
        if (!std::filesystem::exists(folder.DayFile(kDay, suffix))) continue;
        std::filesystem::copy_file(folder.DayFile(kDay, suffix), folder.DayFile(kNext, suffix));
        copied.push_back(folder.DayFile(kNext, suffix));
    }
    const auto before = TradeFolder();
    {
        CTradeBook started;
        RingWatch ring(started);
        ASSERT_TRUE(started.OpenTradingDay(kDay));
        EXPECT_EQ(started.m_nTradingDay, kNext);
        EXPECT_EQ(started.m_arOrders.GetSize(), 2);  // the later day's records, shown
        const std::string said = ring.Text() + ErrorLog();
        EXPECT_NE(said.find(std::to_string(kNext) + "Wt"), std::string::npos) << said;
        {
            CSingleLock lock(&started.m_mtxOrderBook, TRUE);
            started.m_arOrders[0].status = ORDER_CANCELLED;  // a return of the earlier day's front is kept out; a change anyway
            started.m_bOrdersDirty = 1;
            const CTradeBook::BookRecordRef ref[] = { { BOOK_ORDERS, 0 } };
            started.RecordSend(ref, false);
        }
        started.SaveChangedBookLists();
        started.SaveOrderBook();
    }
    EXPECT_TRUE(TradeFolder() == before) << "a file of the trade folder was written";
    {
        // A front logs in on that day: it is the book's own from then on, carried into once.
        const TempDir saved;
        std::filesystem::copy(dir.path() / "LrTrade", saved.path() / "LrTrade", std::filesystem::copy_options::recursive);
        CTradeBook started;
        ASSERT_TRUE(started.OpenTradingDay(kDay));
        EXPECT_FALSE(started.OpenTradingDay(kNext));
        started.SaveOrderBook();
        EXPECT_TRUE(std::filesystem::exists(folder.DayFile(kNext, "Carried")));
        EXPECT_EQ(started.m_arOrders.GetSize(), 2);
        EXPECT_EQ(started.m_arConditional.GetSize(), 3);
        std::filesystem::remove_all(dir.path() / "LrTrade");
        std::filesystem::copy(saved.path() / "LrTrade", dir.path() / "LrTrade", std::filesystem::copy_options::recursive);
    }
    for (const std::string& path : copied) std::filesystem::remove(path);
    CTradeBook again;
    ASSERT_TRUE(again.OpenTradingDay(kDay));
    EXPECT_EQ(again.m_nTradingDay, kDay);
    CSingleLock lock(&again.m_mtxOrderBook, TRUE);
    ASSERT_EQ(again.m_arOrders.GetSize(), 2);
    EXPECT_EQ(again.m_arOrders[0].status, ORDER_QUEUED);
    EXPECT_EQ(again.m_arConditional.GetSize(), 3);
}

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

// A ledger the start cannot trust, as a damaged disk or a hand leaves it: what it holds is checked
// before use, and the day gets each record that goes on once, its position stop in range.
struct LedgerCase {
    const char* name;
    std::string bytes;
};
class HostileLedgerTest : public DayCarryTest, public ::testing::WithParamInterface<LedgerCase> {};

std::string LegacyEntry(int32_t fromDay, uint8_t list, int32_t fromIndex, int32_t toIndex) {
    std::string b(17, '\0');
    std::memcpy(b.data(), &fromDay, 4);
    b[4] = (char)list;
    std::memcpy(b.data() + 5, &fromIndex, 4);
    std::memcpy(b.data() + 13, &toIndex, 4);
    return b;
}

TEST_P(HostileLedgerTest, IsCheckedBeforeUseAndEachRecordGoesOnOnce) {
    {
        CTradeBook closed;
        FillDay(closed, kDay, 1000);
        closed.SaveOrderBook();
    }
    {
        std::ofstream out(folder.DayFile(kNext, "Carried"), std::ios::binary);
        out << GetParam().bytes;
    }
    CTradeBook started;
    ASSERT_TRUE(started.OpenTradingDay(kNext));
    ExpectCarried(started, 1000);
    CSingleLock positions(&started.m_mtxPositions, TRUE);
    for (const PositionRecord& p : started.m_arPositions) {
        EXPECT_GE(p.longStop, 0);
        EXPECT_LE(p.longStop, started.m_arConditional.GetSize());
    }
}

INSTANTIATE_TEST_SUITE_P(Ledgers, HostileLedgerTest, ::testing::Values(
    LedgerCase{"ShorterThanAnEntry", std::string("\x01\x02\x03\x04\x05", 5)},
    LedgerCase{"AnIndexBeyondAnyList", LegacyEntry(kDay, BOOK_CONDITIONAL, 2, 40000)},
    LedgerCase{"APlaceTheDayDoesNotHold", LegacyEntry(kDay, BOOK_CONDITIONAL, 2, 5)},
    LedgerCase{"ANewLedgerWhoseCheckFails", std::string("LCL2\x01\0\0\0\x07\0\0\0", 12) + std::string(18, '\x11')}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
