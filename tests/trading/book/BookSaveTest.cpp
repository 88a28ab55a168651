// The order book's save against the sessions: a session merges while a list's file is written,
// saves of a list land in the order they copied it, a day change writes the old day under its
// own name before the new day's files are read, and every merge marks the lists it changes, so
// that the save, which writes marked lists only, takes it to the day's files.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "market/AppPaths.h"
#include "tests/platform/TempDir.h"
#include "tests/trading/HangWatch.h"
#include "tests/trading/book/BookFilesProbe.h"
#include "tests/trading/book/CtpBookFixture.h"
#include "trading/book/TradeGlobals.h"

namespace {

constexpr int32_t kSaveDay = 20260310;

// A book on its trading day in a trade folder of its own.
class BookSaveTest : public CtpBookTest {
protected:
    void SetUp() override {
        CtpBookTest::SetUp();
        book.m_nTradingDay = kSaveDay;
        book.LoadOrderBook();
    }
    void TearDown() override {
        book.SetFileWriteHook(nullptr);
        book.FlushOrderBook();
        CtpBookTest::TearDown();
    }
    std::string DayFile(const char* suffix, int32_t day = kSaveDay) const { return m_folder.DayFile(day, suffix); }
    // The orders as their file holds them.
    std::string OrderBytes() {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        return ListBytes(book.m_arOrders);
    }
    void Return(char status, int32_t seq, int32_t traded = 0) {
        CThostFtdcOrderField o = CtpOrder(status, seq);
        o.VolumeTraded = traded;
        o.VolumeTotal = 2 - traded;
        book.SfitRtnOrder(0, "10001", &o, -1);
    }

    CTradeFolder m_folder;
};

// A gate the file writes wait at until the test opens it.
class CWriteGate {
public:
    void Wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_bArrived = true;
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return m_bOpen; });
    }
    bool WaitArrived() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(30), [this] { return m_bArrived; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bOpen = true;
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bArrived { false }, m_bOpen { false };
};

// The disk may take its time: a session's return merges meanwhile, it does not wait for the write.
TEST_F(BookSaveTest, ASessionMergesWhileTheOrdersFileIsWritten) {
    CHangWatch watch("the save against a merge");
    Return('3', 1);
    CWriteGate gate;
    book.SetFileWriteHook([&](const char*) { gate.Wait(); });
    std::thread saver([&] { book.SaveChangedBookLists(); });
    ASSERT_TRUE(gate.WaitArrived());

    const CThostFtdcOrderField filled = CtpOrder('0', 2);
    std::atomic<bool> bMerged { false };
    std::thread session([&] {
        book.SfitRtnOrder(0, "10001", &filled, -1);
        bMerged = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!bMerged && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool bMergedWhileWritten = bMerged;
    gate.Open();
    session.join();
    saver.join();
    EXPECT_TRUE(bMergedWhileWritten) << "the return waited for the orders file";
    EXPECT_TRUE(book.FlushOrderBook());
    book.SaveChangedBookLists();
    EXPECT_TRUE(book.FlushOrderBook());
    EXPECT_EQ(TempDir::Read(DayFile("Wt")), OrderBytes());
}

// The old day's orders cannot be written at the day change (a full disk): they have left the
// book for the new day's, and once the disk has room a save writes them to the old day's file.
TEST_F(BookSaveTest, AnOldDaysListNotWrittenAtTheDayChangeIsWrittenOnceTheDiskHasRoom) {
    Return('3', 1);
    const std::string bytes = OrderBytes();
    std::atomic<bool> bFull { true };
    book.SetFileWriteHook([&](const char* pszPath) {
        std::string path = pszPath;
        std::replace(path.begin(), path.end(), '\\', '/');
        if (bFull && path == DayFile("Wt")) std::filesystem::create_directory(path);
    });
    ASSERT_TRUE(book.OpenTradingDay(kSaveDay + 1));
    EXPECT_TRUE(std::filesystem::is_directory(DayFile("Wt")));
    EXPECT_FALSE(book.SaveChangedBookLists());
    EXPECT_FALSE(book.FlushOrderBook());  // its write again failed too, and nothing is on its way

    bFull = false;
    std::filesystem::remove(DayFile("Wt"));
    book.SaveChangedBookLists();
    EXPECT_TRUE(book.FlushOrderBook());
    EXPECT_EQ(TempDir::Read(DayFile("Wt")), bytes);
    book.SaveChangedBookLists();
    EXPECT_TRUE(book.FlushOrderBook());
    EXPECT_TRUE(book.SaveChangedBookLists());  // nothing waits any more
}

// Saves made while an earlier one of the list is still being written land after it: the file
// ends with the last one, and one that a later save overtook in the queue is not written at all.
TEST_F(BookSaveTest, SavesOfAListLandInTheOrderTheyCopiedIt) {
    CHangWatch watch("the saves of one list");
    Return('3', 1);
    CWriteGate gate;
    std::vector<std::string> written;
    book.SetFileWriteHook([&](const char* path) {
        gate.Wait();
        written.emplace_back(path);
    });
    book.SaveChangedBookLists();
    ASSERT_TRUE(gate.WaitArrived());
    Return('1', 2, 1);  // part filled
    book.SaveChangedBookLists();
    Return('0', 3, 2);  // filled
    book.SaveChangedBookLists();
    const std::string last = OrderBytes();
    gate.Open();
    EXPECT_TRUE(book.FlushOrderBook());
    EXPECT_EQ(TempDir::Read(DayFile("Wt")), last);
    EXPECT_EQ(written.size(), 2u);
}

// A save with nothing changed hands the writer nothing; one at the close writes every list.
TEST_F(BookSaveTest, OnlyMarkedListsAreWrittenByThePeriodicSave) {
    Return('3', 1);
    book.SaveOrderBook();
    int nWrites = 0;
    book.SetFileWriteHook([&](const char*) { ++nWrites; });
    EXPECT_TRUE(book.SaveChangedBookLists());
    EXPECT_TRUE(book.FlushOrderBook());
    EXPECT_EQ(nWrites, 0);
    Return('0', 2, 2);
    book.SaveChangedBookLists();
    EXPECT_TRUE(book.FlushOrderBook());
    EXPECT_EQ(nWrites, 1);
    book.SaveOrderBook();
    EXPECT_EQ(nWrites, 1 + BOOK_LIST_COUNT);
}

// The day change waits for the saves the writer holds, writes the old day's last state under the
// old day's name and only then reads the new day; nothing of the old day reaches the new day's
// files later.
TEST_F(BookSaveTest, ADayChangeWritesTheOldDayUnderItsNameBeforeReadingTheNewDay) {
    CHangWatch watch("the day change against the writer");
    SetRatio("rb2505", 0.1);
    Return('3', 1);
    const CThostFtdcTradeField trade = CtpTrade(2, 3650, 2);
    book.SfitRtnTrade(0, "10001", &trade, -1);
    CWriteGate gate;
    book.SetFileWriteHook([&](const char*) { gate.Wait(); });
    book.SaveChangedBookLists();
    ASSERT_TRUE(gate.WaitArrived());
    Return('0', 3, 2);  // its last return, saved by the day change alone
    const std::string lastOfTheDay = OrderBytes();
    std::thread day([&] { book.OpenTradingDay(kSaveDay + 1); });
    gate.Open();
    day.join();

    EXPECT_EQ(TempDir::Read(DayFile("Wt")), lastOfTheDay);
    EXPECT_EQ(TempDir::Read(DayFile("Cj")).size(), sizeof(FillRecord));
    EXPECT_EQ(book.m_nTradingDay, kSaveDay + 1);
    EXPECT_TRUE(book.m_arOrders.IsEmpty());
    book.SaveChangedBookLists();
    book.SaveOrderBook();
    EXPECT_FALSE(std::filesystem::exists(DayFile("Wt", kSaveDay + 1)));
    EXPECT_FALSE(std::filesystem::exists(DayFile("Cj", kSaveDay + 1)));
    EXPECT_EQ(TempDir::Read(DayFile("Wt")), lastOfTheDay);
}

// A book that goes right after a save leaves what it handed over written.
TEST_F(BookSaveTest, ABookEndsOnlyOnceItsFilesAreWritten) {
    {
        CTradeBook other;
        other.m_nTradingDay = kSaveDay + 5;
        CSingleLock lock(&other.m_mtxFills, TRUE);
        other.AppendFill()->tradeNo = 77;
        lock.Unlock();
        other.SaveChangedBookLists();
    }
    EXPECT_EQ(TempDir::Read(DayFile("Cj", kSaveDay + 5)).size(), sizeof(FillRecord));
}

// A few seconds of everything at once: two sessions merge returns, trades and positions as fast
// as they come while the GUI thread saves at every turn and a login moves the book to the next
// day twice. Nothing hangs, the lock checks stay quiet, and at the end every file of the day
// holds its list.
TEST_F(BookSaveTest, StressSessionsMergeWhileTheBookIsSavedAndTheDayMoves) {
    CHangWatch watch("the save stress run", 180);
    CTradeBook stressed;  // no recording hooks: two sessions call them at once
    AccountRecord& a = AddCtpAccount(stressed);
    a.pMarginRatios = std::make_unique<CArray<MarginRatioEntry>>();
    MarginRatioEntry ratio {};
    ratio.code = Code("rb2505");
    ratio.ratio = 0.1;
    a.pMarginRatios->Add(ratio);
    CBookFilesProbe files(stressed, kSaveDay);

    std::atomic<bool> bStop { false };
    std::atomic<int> nMerged { 0 };
    const auto session = [&](int32_t nFirstRef) {
        CThostFtdcInvestorPositionField row {};
        SetText(row.InstrumentID, "rb2505");
        SetText(row.ExchangeID, "SHFE");
        row.PosiDirection = '2';
        row.HedgeFlag = '1';
        for (int32_t ref = nFirstRef; !bStop; ++ref) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", ref);
            CThostFtdcOrderField o = CtpOrder('3', 1);
            SetText(o.OrderRef, text);
            SetText(o.OrderLocalID, text);
            o.FrontID = nFirstRef;
            stressed.SfitRtnOrder(0, "10001", &o, -1);
            CThostFtdcTradeField t = CtpTrade(2, 3650, 2, text);
            SetText(t.OrderRef, text);
            SetText(t.OrderLocalID, text);
            stressed.SfitRtnTrade(0, "10001", &t, -1);
            o.OrderStatus = '0';
            o.SequenceNo = 3;
            o.VolumeTraded = 2;
            o.VolumeTotal = 0;
            stressed.SfitRtnOrder(0, "10001", &o, -1);
            row.Position = ref % 7 + 1;
            stressed.MergeCtpPosition(0, "10001", &row, (int16_t)(ref % 2));
            ++nMerged;
        }
    };
    std::thread first(session, 1000), second(session, 5000000);
    std::thread login([&] {
        for (int32_t nDay = kSaveDay + 1; nDay <= kSaveDay + 2; ++nDay) {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            stressed.OpenTradingDay(nDay);
        }
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (int n = 0; std::chrono::steady_clock::now() < end; ++n) {
        stressed.SaveChangedBookLists();
        if (n % 50 == 0) stressed.FlushOrderBook();
    }
    login.join();
    bStop = true;
    first.join();
    second.join();
    EXPECT_GT(nMerged, 0);
    EXPECT_EQ(stressed.m_nTradingDay, kSaveDay + 2);
    EXPECT_TRUE(files.ChangesReachTheFiles());
}

// Each merge of a session, from a book written at the close: the periodic save takes its change
// to the day's files.
class BookMarksTest;
struct MergeCase {
    const char* name;
    std::function<void(BookMarksTest&)> setup;
    std::function<void(BookMarksTest&)> change;
};

class BookMarksTest : public CtpBookTest, public ::testing::WithParamInterface<MergeCase> {
public:
    using CtpBookTest::AddPosition;
    using CtpBookTest::Code;
    using CtpBookTest::CtpOrder;
    using CtpBookTest::CtpTrade;
    using CtpBookTest::MakeOrder;
    using CtpBookTest::SetRatio;
    CRecordingBook& Book() { return book; }
    AccountRecord& TheAccount() { return Account(); }
    void Order(CThostFtdcOrderField o, int nRow = -1) { book.SfitRtnOrder(0, "10001", &o, nRow); }
    // A sell that closes, of the order above.
    static CThostFtdcOrderField CloseOrder(char status, int32_t seq) {
        CThostFtdcOrderField o = CtpOrder(status, seq);
        o.Direction = '1';
        o.CombOffsetFlag[0] = '1';
        return o;
    }
};

TEST_P(BookMarksTest, TheSaveTakesTheChangeToTheDaysFiles) {
    if (GetParam().setup) GetParam().setup(*this);
    CBookFilesProbe files(book);
    GetParam().change(*this);
    EXPECT_TRUE(files.ChangesReachTheFiles());
}

INSTANTIATE_TEST_SUITE_P(Merges, BookMarksTest, ::testing::Values(
    MergeCase{"AReturnThatMovesOnlyTheNumbers",
              [](BookMarksTest& t) { t.Order(BookMarksTest::CtpOrder('3', 1)); },
              [](BookMarksTest& t) {
                  CThostFtdcOrderField o = BookMarksTest::CtpOrder('3', 2);
                  SetText(o.OrderSysID, "      123457");
                  t.Order(o);
              }},
    MergeCase{"AQueryRowOfAKnownOrder",
              [](BookMarksTest& t) { t.Order(BookMarksTest::CtpOrder('1', 1)); },
              [](BookMarksTest& t) {
                  CThostFtdcOrderField o = BookMarksTest::CtpOrder('1', 1);
                  o.VolumeTraded = 1;
                  o.VolumeTotal = 1;
                  t.Order(o, 0);
              }},
    MergeCase{"ATradeOfAKnownOrder",
              [](BookMarksTest& t) { t.Order(BookMarksTest::CtpOrder('3', 1)); },
              [](BookMarksTest& t) {
                  const CThostFtdcTradeField trade = BookMarksTest::CtpTrade(2, 3651, 2);
                  t.Book().SfitRtnTrade(0, "10001", &trade, -1);
              }},
    MergeCase{"ACloseQueuedFreezesItsPosition",
              [](BookMarksTest& t) {
                  t.SetRatio("rb2505", 0.1);
                  t.AddPosition("rb2505").longLots = 4;
              },
              [](BookMarksTest& t) { t.Order(BookMarksTest::CloseOrder('3', 1)); }},
    MergeCase{"APositionsAnswer", nullptr,
              [](BookMarksTest& t) {
                  CThostFtdcInvestorPositionField row {};
                  SetText(row.InstrumentID, "rb2505");
                  SetText(row.ExchangeID, "SHFE");
                  row.PosiDirection = '2';
                  row.HedgeFlag = '1';
                  row.Position = 3;
                  row.TodayPosition = 3;
                  t.Book().MergeCtpPosition(0, "10001", &row, 0);
              }},
    MergeCase{"APositionsAnswerWithoutRows",
              [](BookMarksTest& t) { t.AddPosition("rb2505").longLots = 2; },
              [](BookMarksTest& t) { t.Book().MergeCtpPosition(0, "10001", nullptr, 0); }},
    MergeCase{"AGatewayAccountsClosableLotsTakeInItsFillsAndCloses",
              [](BookMarksTest& t) {
                  AccountRecord& a = t.TheAccount();
                  a.brokerFlags = 0;
                  a.pCtpSession.reset();
                  t.AddPosition("rb2505").longLots = 10;
                  CSingleLock fills(&t.Book().m_mtxFills, TRUE);
                  FillRecord& f = *t.Book().AppendFill();
                  f.code = BookMarksTest::Code("rb2505");
                  f.accountKey = 5;
                  SetText(f.instrumentId, "rb2505");
                  f.lots = 3;
                  f.price = 3600;
                  f.tradeNo = 70;
                  fills.Unlock();
                  CSingleLock orders(&t.Book().m_mtxOrderBook, TRUE);
                  OrderRecord& close = *t.Book().AppendOrder();
                  close = t.MakeOrder("rb2505", ORDER_SELL | ORDER_CLOSE, 3650, 5);
                  close.lotsRemaining = 0;  // as an answer left it: the close holds its lots again
              },
              [](BookMarksTest& t) { t.Book().ClosableLots(t.TheAccount(), BookMarksTest::Code("rb2505"), true, false); }}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A fresh program folder whose first session placed no orders: the trade folder was never made,
// and a day change writes the old day's empty lists. Nothing is to be written, and nothing failed.
TEST(FreshFolderDayChangeTest, EmptyListsOfADayWithoutAFolderWriteNothingAndFailNothing) {
    CTradeFolder folder;
    std::filesystem::remove_all(folder.dir / "LrTrade");
    CTradeBook book;
    book.m_nTradingDay = kSaveDay;
    book.LoadOrderBook();
    book.SaveChangedBookLists();
    EXPECT_TRUE(book.FlushOrderBook());
    ASSERT_TRUE(book.OpenTradingDay(kSaveDay + 1));
    EXPECT_TRUE(book.FlushOrderBook());
    EXPECT_EQ(TempDir::Read(folder.dir / "TradeErrlog.txt"), "");
}

}  // namespace
