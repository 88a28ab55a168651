// The day's send record: what a send changed is on disk before the day's files are written
// again, and a book started after a crash (a second book in the same trade folder, reading the
// day) finds each record as it left, in its place however the lists moved meanwhile, and never
// older than a later file holds it. The marks the files have no room for come back with it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/trading/HangWatch.h"
#include "tests/trading/RingWatch.h"
#include "tests/trading/book/CtpBookFixture.h"
#include "tests/trading/book/TradeFileBits.h"
#include "tests/trading/book/TradeFolderFixture.h"
#include "platform/core/File.h"
#include "platform/core/RuntimeFile.h"
#include "trading/book/BookThreads.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeBook.h"

namespace {

constexpr int32_t kSendDay = 20260310;

OrderRecord BookOrder(const char* code, int16_t key, int32_t lots, char status) {
    OrderRecord o;
    o.code.key.market = '0';
    std::memcpy(o.code.key.code, code, 6);
    o.market = '0';
    std::snprintf(o.instrumentId, sizeof o.instrumentId, "%.6s", code);
    o.accountKey = key;
    o.lots = lots;
    o.price = 3500;
    o.status = status;
    return o;
}

ConditionalOrderRecord MakeTrigger(const char* code, int32_t createTime) {
    ConditionalOrderRecord c;
    c.order = BookOrder(code, 3, 1, 0);
    c.order.stopFlags = STOP_TRIGGER;
    c.triggerPrice = 3490;
    c.createTime = createTime;
    return c;
}

// The order a trigger sends, as the monitor appends it.
OrderRecord TriggerOrder(const ConditionalOrderRecord& c, int nIndex) {
    OrderRecord o = c.order;
    o.originFlags = ORIGIN_CONDITIONAL;
    o.originIndex = (int16_t)nIndex;
    o.originStage = COND_SENT;
    o.followUp = -1;
    return o;
}

// An order as it leaves through a CTP session.
void Stamp(OrderRecord& o, int32_t ref) {
    o.status = ORDER_SENT;
    o.orderRef = ref;
    o.frontId = 1;
    o.sessionId = 7;
    o.orderTime = o.createTime = 1773108000;
}

class SendRecordTest : public TradeFolderTest {
protected:
    SendRecordTest() {
        book.m_nTradingDay = kSendDay;
        book.LoadOrderBook();
    }
    // What the lists hold now goes into the day's files, as the periodic save writes them.
    void Save() {
        book.SaveChangedBookLists();
        ASSERT_TRUE(book.FlushOrderBook());
    }
    void Record(std::initializer_list<CTradeBook::BookRecordRef> refs) {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        book.RecordSend(std::span(refs.begin(), refs.size()), true);
    }
    // The book a start after a crash makes of the day.
    void Restart() {
        book.FlushOrderBook();  // the syncs queued: nothing more
        restarted = std::make_unique<CTradeBook>();
        restarted->m_nTradingDay = kSendDay;
        restarted->LoadOrderBook();
    }

    CTradeBook book;
    std::unique_ptr<CTradeBook> restarted;
};

TEST_F(SendRecordTest, AHeldOrderThatWentOutIsFoundSentAfterACrash) {
    {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        *book.AppendOrder() = BookOrder("rb2605", 3, 1, ORDER_QUEUED);
        *book.AppendOrder() = BookOrder("rb2605", 3, 2, ORDER_WAIT_OPEN);
    }
    Save();
    {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        Stamp(book.m_arOrders[1], 41);
    }
    Record({ { BOOK_ORDERS, 1 } });
    // The files still say "held"; the crash comes before the next save.
    Restart();
    ASSERT_EQ(restarted->m_arOrders.GetSize(), 2);
    const OrderRecord& o = restarted->m_arOrders[1];
    EXPECT_EQ(o.status, ORDER_SENT);
    EXPECT_EQ(o.orderRef, 41);
    EXPECT_EQ(o.frontId, 1);
    EXPECT_EQ(o.sessionId, 7);
    EXPECT_EQ(restarted->m_arOrders[0].status, ORDER_QUEUED);
    // Written under the day's name at the next save, without the record played again over it.
    EXPECT_EQ(restarted->m_bOrdersDirty, 1);
}

// The entries name records by their index of the moment; the lists move meanwhile in ways only
// some entries tell (a removal does; an order of another terminal, a trigger the trader made, a
// return's order do not). Each record is found in its place, or after what the files hold, and
// the indexes a sent order keeps follow it there.
TEST_F(SendRecordTest, ATriggerThatFiredIsFoundInItsPlaceHoweverTheListsMoved) {
    {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        *book.AppendConditional() = MakeTrigger("rb2605", 100);  // 0, in the files
        *book.AppendOrder() = BookOrder("rb2605", 3, 5, ORDER_ERROR);  // 0, in the files, fails later
        *book.AppendOrder() = BookOrder("ag2606", 3, 1, ORDER_WAIT_OPEN);  // 1, in the files
    }
    Save();
    {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        *book.AppendConditional() = MakeTrigger("cu2606", 101);  // 1, never on disk
        *book.AppendOrder() = BookOrder("au2606", 3, 1, ORDER_QUEUED);  // 2, another terminal's
        const OrderRecord failed = book.m_arOrders[0];
        book.RemoveFailedOrder(0, failed, nullptr);  // the held order is 0 now, the other 1
        *book.AppendConditional() = MakeTrigger("al2606", 102);  // 2, made and fired at once
        book.m_arConditional[2].stage = COND_SENT;
        OrderRecord& sent = *book.AppendOrder();  // 2
        sent = TriggerOrder(book.m_arConditional[2], 2);
        Stamp(sent, 42);
    }
    Record({ { BOOK_ORDERS, 2 }, { BOOK_CONDITIONAL, 2 } });
    {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        Stamp(book.m_arOrders[0], 43);
    }
    Record({ { BOOK_ORDERS, 0 } });

    Restart();
    const CTradeBook& r = *restarted;
    ASSERT_EQ(r.m_arConditional.GetSize(), 2);
    EXPECT_EQ(r.m_arConditional[0].createTime, 100);
    EXPECT_EQ(r.m_arConditional[0].stage, 0);
    EXPECT_EQ(r.m_arConditional[1].createTime, 102);
    EXPECT_EQ(r.m_arConditional[1].stage, COND_SENT);
    ASSERT_EQ(r.m_arOrders.GetSize(), 2);
    EXPECT_STREQ(r.m_arOrders[0].instrumentId, "ag2606");
    EXPECT_EQ(r.m_arOrders[0].status, ORDER_SENT);
    EXPECT_EQ(r.m_arOrders[0].orderRef, 43);
    EXPECT_STREQ(r.m_arOrders[1].instrumentId, "al2606");
    EXPECT_EQ(r.m_arOrders[1].orderRef, 42);
    EXPECT_EQ(r.m_arOrders[1].originIndex, 1);  // its trigger's place now
}

// A spread fires its two legs one after the other, each on record with the spread's stage; one
// the trader made just before it, never on disk, does not take its place.
TEST_F(SendRecordTest, TheLegsOfASpreadAreFoundWithItsStage) {
    constexpr BYTE kLegsSent = 2;
    const auto spread = [](int32_t createTime) {
        ArbitrageOrderRecord a;
        a.accountKey = 3;
        a.createTime = createTime;
        std::memcpy(a.leg[0].code.key.code, "rb2605", 6);
        std::memcpy(a.leg[1].code.key.code, "rb2610", 6);
        return a;
    };
    {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        *book.AppendArbitrage() = spread(200);
        *book.AppendArbitrage() = spread(201);
        book.m_arArbitrage[1].stage = kLegsSent;
    }
    for (int leg = 0; leg < 2; ++leg) {
        {
            CSingleLock lock(&book.m_mtxOrderBook, TRUE);
            OrderRecord& o = *book.AppendOrder();
            o = BookOrder(leg ? "rb2610" : "rb2605", 3, 1, 0);
            o.originFlags = ORIGIN_ARBITRAGE;
            o.originIndex = 1;
            o.arbitrageLeg = (BYTE)leg;
            Stamp(o, 50 + leg);
        }
        Record({ { BOOK_ORDERS, leg }, { BOOK_ARBITRAGE, 1 } });
    }
    Restart();
    ASSERT_EQ(restarted->m_arArbitrage.GetSize(), 1);
    EXPECT_EQ(restarted->m_arArbitrage[0].createTime, 201);
    EXPECT_EQ(restarted->m_arArbitrage[0].stage, kLegsSent);
    ASSERT_EQ(restarted->m_arOrders.GetSize(), 2);
    for (int leg = 0; leg < 2; ++leg) {
        EXPECT_EQ(restarted->m_arOrders[leg].orderRef, 50 + leg);
        EXPECT_EQ(restarted->m_arOrders[leg].originIndex, 0);
    }
}

// A file written after an entry holds the record as it went on (a return, the front's order
// number): the entry is not played over it, and a removal it holds is not made twice.
TEST_F(SendRecordTest, AFileWrittenAfterASendIsNotTakenBackByIt) {
    {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        *book.AppendOrder() = BookOrder("rb2605", 3, 5, ORDER_ERROR);
        *book.AppendOrder() = BookOrder("rb2605", 3, 1, ORDER_WAIT_OPEN);
        *book.AppendOrder() = BookOrder("rb2605", 3, 2, ORDER_QUEUED);
    }
    Save();
    {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        const OrderRecord failed = book.m_arOrders[0];
        book.RemoveFailedOrder(0, failed, nullptr);
        Stamp(book.m_arOrders[0], 41);
    }
    Record({ { BOOK_ORDERS, 0 } });
    Save();
    {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        book.m_arOrders[0].status = ORDER_QUEUED;
        book.m_arOrders[0].orderNo = 9;
        book.m_bOrdersDirty = 1;
    }
    Save();
    Restart();
    ASSERT_EQ(restarted->m_arOrders.GetSize(), 2);
    EXPECT_EQ(restarted->m_arOrders[0].status, ORDER_QUEUED);
    EXPECT_EQ(restarted->m_arOrders[0].orderNo, 9);
    EXPECT_EQ(restarted->m_arOrders[1].lots, 2);
    EXPECT_EQ(restarted->m_bOrdersDirty, 0);
}

// A crash in the middle of a write leaves part of an entry: the whole ones before it are played,
// and the part is cut off before the next entry, which a later start finds.
TEST_F(SendRecordTest, ATornEntryIsCutOffAndWhatFollowsIsRead) {
    {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        *book.AppendOrder() = BookOrder("rb2605", 3, 1, ORDER_WAIT_OPEN);
        *book.AppendOrder() = BookOrder("rb2605", 3, 2, ORDER_WAIT_OPEN);
    }
    Save();
    {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        Stamp(book.m_arOrders[0], 41);
    }
    Record({ { BOOK_ORDERS, 0 } });
    book.WaitSendRecordFlushed();
    const std::string path = folder.DayFile(kSendDay, "Sent");
    const std::string whole = TempDir::Read(path);
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << whole.substr(0, whole.size() / 4);  // the first half of one copy of the same entry again
    }
    Restart();
    // The first book holds the staging (where the machine has a runtime folder): the second writes
    // straight into the day's file.
    EXPECT_EQ(book.SendRecordStaged(), !CRuntimeFile::Folder().empty());
    EXPECT_FALSE(restarted->SendRecordStaged());
    EXPECT_EQ(restarted->m_arOrders[0].orderRef, 41);
    EXPECT_EQ(std::filesystem::file_size(path), whole.size());
    {
        CSingleLock lock(&restarted->m_mtxOrderBook, TRUE);
        Stamp(restarted->m_arOrders[1], 42);
        const CTradeBook::BookRecordRef ref[] = { { BOOK_ORDERS, 1 } };
        restarted->RecordSend(ref, true);
    }
    restarted->FlushOrderBook();
    CTradeBook again;
    again.m_nTradingDay = kSendDay;
    again.LoadOrderBook();
    EXPECT_EQ(again.m_arOrders[0].orderRef, 41);
    EXPECT_EQ(again.m_arOrders[1].orderRef, 42);
}

// One damaged entry in the middle of the record: the reading steps over it to the next whole
// one, nothing after it is lost (each entry has its copy), the file is kept whole, and the damage
// is said once, not again at the next start.
TEST_F(SendRecordTest, ADamagedEntryIsSteppedOverSaidOnceAndNothingAfterItIsLost) {
    {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        for (int i = 0; i < 3; ++i) *book.AppendOrder() = BookOrder("rb2605", 3, 1 + i, ORDER_WAIT_OPEN);
    }
    Save();
    for (int i = 0; i < 3; ++i) {
        {
            CSingleLock lock(&book.m_mtxOrderBook, TRUE);
            Stamp(book.m_arOrders[i], 41 + i);
        }
        Record({ { BOOK_ORDERS, i } });
    }
    book.WaitSendRecordFlushed();
    const std::string path = folder.DayFile(kSendDay, "Sent");
    std::string bytes = TempDir::Read(path);
    const size_t nLength = bytes.size();
    // A byte of the first copy of the middle entry.
    bytes[nLength / 2 - nLength / 12] ^= 0x40;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    Restart();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(restarted->m_arOrders[i].status, ORDER_SENT) << i;
        EXPECT_EQ(restarted->m_arOrders[i].orderRef, 41 + i) << i;
    }
    EXPECT_GE(std::filesystem::file_size(path), nLength);
    const std::string log = TempDir::Read(folder.dir / "TradeErrlog.txt");
    EXPECT_NE(log.find("损坏"), std::string::npos) << log;
    restarted.reset();
    std::filesystem::remove(folder.dir / "TradeErrlog.txt");
    CTradeBook again;
    again.m_nTradingDay = kSendDay;
    again.LoadOrderBook();
    EXPECT_EQ(again.m_arOrders[2].orderRef, 43);
    EXPECT_EQ(TempDir::Read(folder.dir / "TradeErrlog.txt"), "");
}

// The writer's marks and the book's entries go to the same file from two threads: a write the
// disk cut short is never taken back, so no mark the writer appended meanwhile is cut off.
TEST_F(SendRecordTest, AnEntryTheDiskCutShortTakesNothingBackThatCameAfterIt) {
    {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        *book.AppendOrder() = BookOrder("rb2605", 3, 1, ORDER_WAIT_OPEN);
    }
    Record({ { BOOK_ORDERS, 0 } });
    Save();  // the orders file with its mark
    const std::string path = folder.DayFile(kSendDay, "Sent");
    const std::string before = TempDir::Read(path);
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << before.substr(0, 7);  // the start of an entry a full disk cut
    }
    Save();
    {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        Stamp(book.m_arOrders[0], 44);
        book.m_bOrdersDirty = 1;
    }
    Record({ { BOOK_ORDERS, 0 } });
    Save();
    const std::string after = TempDir::Read(path);
    EXPECT_EQ(after.compare(0, before.size(), before), 0);
    Restart();
    EXPECT_EQ(restarted->m_arOrders[0].orderRef, 44);
    EXPECT_EQ(restarted->m_bOrdersDirty, 0);  // the last file is placed by its mark: nothing played
}

// The sending thread stages entries while the writer saves the orders list (waiting for the
// record's thread before each of its marks) and another thread waits for the record's flushes:
// every entry reaches the day's file, in order, the staging's ring going round many times, and
// nothing hangs.
TEST_F(SendRecordTest, EntriesStagedWhileTheListsAreSavedAllReachTheDaysFileInOrder) {
    CHangWatch watch("the send record's staging against the writer and a waiter");
    constexpr int kOrders = 50, kSends = 3000;
    {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        for (int i = 0; i < kOrders; ++i) *book.AppendOrder() = BookOrder("rb2605", 3, 1 + i, ORDER_WAIT_OPEN);
    }
    std::atomic<bool> bDone { false };
    std::thread waiter([&] {
        while (!bDone) book.WaitSendRecordFlushed();
    });
    for (int n = 0; n < kSends; ++n) {
        {
            CSingleLock lock(&book.m_mtxOrderBook, TRUE);
            Stamp(book.m_arOrders[n % kOrders], 1000 + n);
            book.m_bOrdersDirty = 1;
        }
        Record({ { BOOK_ORDERS, n % kOrders } });
        if (n % 100 == 0) book.SaveChangedBookList(BOOK_ORDERS);
    }
    bDone = true;
    waiter.join();
    book.FlushOrderBook();
    ASSERT_TRUE(book.WaitSendRecordFlushed());
    EXPECT_EQ(book.SendRecordStaged(), !CRuntimeFile::Folder().empty());
    CSendRecord::Contents contents;
    ASSERT_TRUE(CSendRecord::Read(folder.DayFile(kSendDay, "Sent").c_str(), contents));
    uint32_t nSeq = 0;
    for (const CSendRecord::Entry& e : contents.entries) {
        if (e.kind != CSendRecord::ENTRY_RECORDS) continue;
        ASSERT_EQ(e.seq, nSeq + 1);
        nSeq = e.seq;
    }
    EXPECT_EQ(nSeq, (uint32_t)kSends);
    Restart();
    for (int i = 0; i < kOrders; ++i) EXPECT_EQ(restarted->m_arOrders[i].orderRef, 1000 + kSends - kOrders + i) << i;
}

// An entry is the kernel's once staged, before the trade folder sees anything of it: a kill then
// loses none, however often the staging's ring went round, and the next start puts what the day's
// file lacks into it. A staging whose day's file was moved away, or replaced by a copy, is not
// that day's any more.
class StagedSendRecordTest : public TradeFolderTest {
protected:
    void SetUp() override {
        // Without a runtime folder in memory (no /dev/shm) every entry goes straight to the day's file.
        if (CRuntimeFile::Folder().empty()) GTEST_SKIP() << "no runtime folder to stage in";
        if (!StepBookThreads(true)) GTEST_SKIP() << "a build without the test hooks";
    }
    void TearDown() override { StepBookThreads(false); }

    // In a process of its own: a book on the folder sends its held order nSends times (each with a
    // new reference), its thread copying the entries on to the day's file only after every
    // nCopyEvery sends, and is killed. Whether the trade folder saw anything during the last send.
    // bHeld: the order's entries hold it for the opening, and no list of the day was saved.
    bool KilledAfterSends(int nSends, int nCopyEvery, bool bHeld = false) {
        int fds[2];
        if (pipe(fds) != 0) return true;
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            auto* b = new CTradeBook;  // never destroyed: the kill ends it
            b->m_nTradingDay = kSendDay;
            b->LoadOrderBook();
            {
                CSingleLock lock(&b->m_mtxOrderBook, TRUE);
                *b->AppendOrder() = BookOrder("rb2605", 3, 1, ORDER_WAIT_OPEN);
            }
            if (!bHeld) b->SaveOrderBook();
            std::atomic<bool> touched { false };
            for (int n = 0; n < nSends; ++n) {
                if (n == nSends - 1) platform::SetFileOpHook((dir.path() / "LrTrade").string() + "/", [&](platform::FileOp, const std::string&) {
                    touched = true;
                    return true;
                });
                CSingleLock lock(&b->m_mtxOrderBook, TRUE);
                if (!bHeld) Stamp(b->m_arOrders[0], 1000 + n);
                const CTradeBook::BookRecordRef ref[] = { { BOOK_ORDERS, 0 } };
                b->RecordSend(ref, true);
                lock.Unlock();
                if ((n + 1) % nCopyEvery == 0 && n != nSends - 1) b->WaitSendRecordFlushed();
            }
            const char seen = touched ? 1 : 0;
            ssize_t w = write(fds[1], &seen, 1);
            (void)w;
            raise(SIGKILL);
        }
        close(fds[1]);
        char seen = 1;
        if (read(fds[0], &seen, 1) != 1) seen = 1;
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        return seen != 0;
    }
    // The entries of the day's file alone (no book holds the staging once the last one went).
    size_t EntriesInDayFile() {
        CSendRecord::Contents contents;
        CSendRecord::Read(folder.DayFile(kSendDay, "Sent").c_str(), contents);
        return contents.entries.size();
    }
};

TEST_F(StagedSendRecordTest, AKillLosesNoEntryAndTheNextStartPutsThemIntoTheDaysFile) {
    // Round the ring more than twice: 700 entries of some 400 bytes, the last 30 not copied on.
    EXPECT_FALSE(KilledAfterSends(700, 30)) << "a send waited for the trade folder";
    const std::string sent = folder.DayFile(kSendDay, "Sent");
    ASSERT_TRUE(std::filesystem::exists(sent));
    const auto nCopied = std::filesystem::file_size(sent);
    {
        CTradeBook restarted;
        restarted.m_nTradingDay = kSendDay;
        restarted.LoadOrderBook();
        ASSERT_EQ(restarted.m_arOrders.GetSize(), 1);
        EXPECT_EQ(restarted.m_arOrders[0].status, ORDER_SENT);
        EXPECT_EQ(restarted.m_arOrders[0].orderRef, 1000 + 699);
        EXPECT_GT(std::filesystem::file_size(sent), nCopied);
    }
    // The day's file has every entry now, the staging none: a start without it finds the same.
    EXPECT_EQ(EntriesInDayFile(), 700u);
    CTradeBook again;
    again.m_nTradingDay = kSendDay;
    again.LoadOrderBook();
    EXPECT_EQ(again.m_arOrders[0].orderRef, 1000 + 699);
}

// A start on the next day reads the killed run's day for what goes on: the held order it sent,
// staged only, is not carried into the new day to go out again, and its entry goes into its own
// day's file.
TEST_F(StagedSendRecordTest, TheNextDaysStartCarriesWhatAKilledRunHeldAndNothingItSent) {
    struct Case {
        const char* what;
        bool bHeld;
        int nCarried;
    };
    for (const Case c : { Case { "sent, its day's lists saved before", false, 0 }, Case { "held, nothing of its day saved", true, 1 } }) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir.path() / "LrTrade");
        std::filesystem::create_directories(dir.path() / "LrTrade");
        KilledAfterSends(1, 1, c.bHeld);
        ASSERT_FALSE(std::filesystem::exists(folder.DayFile(kSendDay, "Sent")));
        CTradeBook restarted;
        restarted.OpenTradingDay(kSendDay + 1);
        EXPECT_EQ(restarted.m_nTradingDay, kSendDay + 1);
        EXPECT_EQ(restarted.m_arOrders.GetSize(), c.nCarried);
        EXPECT_EQ(EntriesInDayFile(), 1u);
    }
}

// The staging knows its day's file by the file's first entry: a copy of the file put back is
// the file and takes what was staged for it; another file of the day does not.
TEST_F(StagedSendRecordTest, AStagingWhoseDayFileWentIsNotThatDaysAnyMore) {
    // A day's file another book made, with another first entry.
    std::string another;
    {
        CTradeFolder other;
        CTradeBook b;
        b.m_nTradingDay = kSendDay;
        b.LoadOrderBook();
        CSingleLock lock(&b.m_mtxOrderBook, TRUE);
        *b.AppendOrder() = BookOrder("ag2606", 3, 1, ORDER_WAIT_OPEN);
        Stamp(b.m_arOrders[0], 2000);
        const CTradeBook::BookRecordRef ref[] = { { BOOK_ORDERS, 0 } };
        b.RecordSend(ref, true);
        lock.Unlock();
        b.WaitSendRecordFlushed();
        another = TempDir::Read(other.DayFile(kSendDay, "Sent"));
        ASSERT_FALSE(another.empty());
    }
    struct Case {
        const char* what;
        enum { kGone, kCopyBack, kAnother } put;
        int32_t lastRef;  // of the order the book finds sent; 0 none
    };
    for (const Case c : { Case { "moved away", Case::kGone, 0 }, Case { "moved away and a copy put back", Case::kCopyBack, 1001 },
                          Case { "another file of the day in its place", Case::kAnother, 0 } }) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir.path() / "LrTrade");
        std::filesystem::create_directories(dir.path() / "LrTrade");
        KilledAfterSends(2, 1);  // the first entry in the day's file, the second staged
        const std::filesystem::path moved = dir.path() / "moved";
        std::filesystem::remove_all(moved);
        std::filesystem::rename(dir.path() / "LrTrade", moved);
        std::filesystem::create_directories(dir.path() / "LrTrade");
        if (c.put == Case::kCopyBack) std::filesystem::copy(moved, dir.path() / "LrTrade", std::filesystem::copy_options::recursive);
        if (c.put == Case::kAnother) TempDir::Write(folder.DayFile(kSendDay, "Sent"), another);
        CTradeBook restarted;
        restarted.m_nTradingDay = kSendDay;
        restarted.LoadOrderBook();
        int32_t ref = 0;
        for (const OrderRecord& o : restarted.m_arOrders) {
            if (std::strcmp(o.instrumentId, "rb2605") == 0) ref = o.orderRef;
        }
        EXPECT_EQ(ref, c.lastRef);
        EXPECT_EQ(std::filesystem::exists(folder.DayFile(kSendDay, "Sent")), c.put != Case::kGone);
    }
}

// The mark that the front's order query did not list an order is said once and never lands in
// the orders file, whose format has no bit for it; a file an earlier build wrote with the bit is
// read and written again without it. After a restart the order is one an earlier run sent: the
// new session's query settles it, once, and it is unconfirmed no longer.
using NotListedMarkTest = CtpBookTest;

TEST_F(NotListedMarkTest, IsSaidOnceAcrossARestartAndStaysOutOfTheFiles) {
    const CTradeFolder folder;
    book.m_nTradingDay = kSendDay;
    book.LoadOrderBook();
    {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        OrderRecord& o = *book.AppendOrder();
        o = BookOrder("rb2505", 5, 1, ORDER_SENT);
        o.code = Code("rb2505");
        o.orderRef = 17;
        o.frontId = 1;
        o.sessionId = 7;
    }
    RingWatch ring(book);
    book.MarkUnreceivedOrders(0, "10001", 1, 8);
    EXPECT_NE(ring.Text().find("交易前置未查到此单"), std::string::npos) << ring.Text();
    book.SaveOrderBook();
    EXPECT_EQ(tradefile::UndefinedBits(folder.dir / "LrTrade", kSendDay), "");

    CRecordingBook restarted;
    AddCtpAccount(restarted);
    restarted.m_nTradingDay = kSendDay;
    restarted.LoadOrderBook();
    ASSERT_EQ(restarted.m_arOrders.GetSize(), 1);
    RingWatch again(restarted);
    restarted.MarkUnreceivedOrders(0, "10001", 1, 9);
    EXPECT_NE(again.Text().find("程序退出前未送达交易前置"), std::string::npos) << again.Text();
    EXPECT_EQ(restarted.m_arOrders.GetSize(), 0);
    RingWatch once(restarted);
    restarted.MarkUnreceivedOrders(0, "10001", 1, 9);
    EXPECT_FALSE(once.Added()) << once.Text();
    restarted.m_arAccounts.RemoveAll();
}

TEST_F(NotListedMarkTest, AnEarlierBuildsBitIsReadIntoTheMarkAndWrittenAway) {
    const CTradeFolder folder;
    OrderRecord o = BookOrder("rb2505", 5, 1, ORDER_UNCONFIRMED);
    o.code = Code("rb2505");
    o.orderRef = 17;
    o.frontId = 1;
    o.sessionId = 7;
    o.progressFlags = 0x20 | PROGRESS_TOLD;
    std::string bytes(sizeof o, '\0');
    EncodeRecord(o, (BYTE*)bytes.data());
    {
        std::ofstream out(folder.DayFile(kSendDay, "Wt"), std::ios::binary);
        out << bytes;
    }
    ASSERT_NE(tradefile::UndefinedBits(folder.dir / "LrTrade", kSendDay), "");
    book.m_nTradingDay = kSendDay;
    book.LoadOrderBook();
    EXPECT_EQ(book.m_arOrders[0].progressFlags, PROGRESS_TOLD);
    RingWatch ring(book);
    book.MarkUnreceivedOrders(0, "10001", 1, 8);
    EXPECT_EQ(ring.Text().find("交易前置未查到此单"), std::string::npos) << ring.Text();
    book.SaveChangedBookLists();
    ASSERT_TRUE(book.FlushOrderBook());
    EXPECT_EQ(tradefile::UndefinedBits(folder.dir / "LrTrade", kSendDay), "");
}

}  // namespace
