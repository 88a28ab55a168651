// The order book's periodic save at a busy day's size, 20,000 orders and 20,000 fills (and at
// 50,000 of each, one changed order's save), into a trade folder on disk: the time the saving thread (the GUI thread) spends in the save with
// nothing changed and with one order changed, and the longest a session thread waited for a
// list's lock from the start of such a save until the writer thread had the files on disk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/BenchStation.h"
#include "bench/BenchTradeBook.h"
#include "platform/core/Sync.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeBook.h"
#include "trading/book/TradeGlobals.h"

namespace {

constexpr int kBusyDay = 20000;

// A book of the day as a busy day leaves it, n orders and n fills, written once as the close
// writes it.
class CBusyBook : public CBenchBook {
public:
    explicit CBusyBook(int n = kBusyDay) : CBenchBook("booksave"), m_nOrders(n) {
        AddBusyOrders(book, n);
        {
            CSingleLock lock(&book.m_mtxFills, TRUE);
            for (int i = 0; i < n; ++i) {
                FillRecord& f = *book.AppendFill();
                f.market = '0';
                std::snprintf(f.instrumentId, sizeof f.instrumentId, "rb26%02d", i % 12 + 1);
                f.price = 3500 + i % 100;
                f.lots = 1 + i % 5;
                f.tradeNo = 500000 + i;
                f.orderNo = 100000 + i;
            }
        }
        book.m_nTradingDay = kBenchDay;
        book.m_nBookDay = kBenchDay;
        book.SaveOrderBook();
    }
    // A return of the session's: one order changes its status.
    void ChangeOneOrder(int n) {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        book.m_arOrders[n % m_nOrders].status = n % 2 ? ORDER_CANCELLED : ORDER_FILLED;
        book.m_bOrdersDirty = 1;
    }

private:
    int m_nOrders;
};

// A session thread that takes the lists' locks one after the other as its merges do, a round
// every 20 µs (a session merging returns as fast as a busy front sends them), and keeps the
// waits for a lock another thread held while the measuring window is open.
class CSessionProbe {
public:
    explicit CSessionProbe(CTradeBook& book) : m_book(book), m_thread([this] { Run(); }) {}
    ~CSessionProbe() {
        m_bStop = true;
        m_thread.join();
    }
    void Open() {
        m_nLongestNs = 0;
        m_bOpen = true;
    }
    // The longest wait of the window, in ms.
    double Close() {
        m_bOpen = false;
        return (double)m_nLongestNs.load() / 1e6;
    }
    // Every wait of every window, in ms.
    std::vector<double> Waits() {
        std::lock_guard<std::mutex> lock(m_mtxWaits);
        return m_waits;
    }

private:
    void Run() {
        CMutex* locks[] = { &m_book.m_mtxPositions, &m_book.m_mtxFills, &m_book.m_mtxOrderBook, &m_book.m_mtxExercise };
        while (!m_bStop) {
            for (CMutex* pLock : locks) {
                const bool bOpen = m_bOpen;
                if (pLock->Lock(0)) {
                    pLock->Unlock();
                    continue;
                }
                const auto start = std::chrono::steady_clock::now();
                pLock->Lock();
                const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
                pLock->Unlock();
                if (!bOpen || !m_bOpen) continue;
                if (ns > m_nLongestNs) m_nLongestNs = ns;
                std::lock_guard<std::mutex> lock(m_mtxWaits);
                m_waits.push_back((double)ns / 1e6);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    }

    CTradeBook& m_book;
    std::atomic<bool> m_bStop { false }, m_bOpen { false };
    std::atomic<long long> m_nLongestNs { 0 };
    std::mutex m_mtxWaits;
    std::vector<double> m_waits;
    std::thread m_thread;
};

// Nothing changed since the last save: the caller only looks at the lists' marks.
void BM_BookSaveUnchanged(benchmark::State& state) {
    CBusyBook busy;
    std::vector<double> caller;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        busy.book.SaveChangedBookLists();
        caller.push_back(MsSince(start));
    }
    state.counters["caller_ms"] = Percentile(caller, 0.5);
    state.counters["caller_max_ms"] = *std::max_element(caller.begin(), caller.end());
    state.counters["target_ms"] = 1;  // at most
}

BENCHMARK(BM_BookSaveUnchanged)->Iterations(200)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One order changed: the caller copies the orders under their lock and hands them to the
// writer, which encodes, writes and flushes them; a session thread takes the lists' locks all
// the while.
void BM_BookSaveOneOrder(benchmark::State& state) {
    CBusyBook busy((int)state.range(0));
    CSessionProbe session(busy.book);
    std::vector<double> caller, written;
    double longestWait = 0;
    int n = 0;
    for (auto _ : state) {
        busy.ChangeOneOrder(n++);
        session.Open();
        const Clock::time_point start = Clock::now();
        busy.book.SaveChangedBookLists();
        caller.push_back(MsSince(start));
        busy.book.FlushOrderBook();
        written.push_back(MsSince(start));
        longestWait = std::max(longestWait, session.Close());
    }
    state.counters["caller_ms"] = Percentile(caller, 0.5);
    state.counters["caller_max_ms"] = *std::max_element(caller.begin(), caller.end());
    state.counters["caller_target_ms"] = 5;  // at most
    const std::vector<double> waits = session.Waits();
    state.counters["wait_ms"] = longestWait;  // the longest of the run
    state.counters["wait_target_ms"] = 5;     // at most
    state.counters["wait_median_ms"] = Percentile(waits, 0.5);
    state.counters["waits"] = (double)waits.size();
    state.counters["on_disk_ms"] = Percentile(written, 0.5);
}

BENCHMARK(BM_BookSaveOneOrder)->ArgName("orders")->Arg(20000)->Arg(50000)->Iterations(20)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
