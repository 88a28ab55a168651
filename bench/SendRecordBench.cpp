// The time a trigger adds before its order's request leaves: the day's send record taking the
// order and its conditional order as they go out, with 20,000 orders in the book, in a trade
// folder on disk, while the orders list of 20,000 orders is being written by the book's writer
// every fifth firing; and the time until that entry is in the day's file and flushed to the disk,
// on the record's own thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/BenchStation.h"
#include "bench/BenchTradeBook.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeBook.h"

namespace {

constexpr int kOrders = 20000, kTriggers = 200;

class CTriggerBook : public CBenchBook {
public:
    CTriggerBook() : CBenchBook("sendrecord") {
        book.m_nTradingDay = kBenchDay;
        book.LoadOrderBook();
        AddBusyOrders(book, kOrders);
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        for (int i = 0; i < kTriggers; ++i) {
            ConditionalOrderRecord& c = *book.AppendConditional();
            c.order.market = '0';
            std::snprintf(c.order.instrumentId, sizeof c.order.instrumentId, "rb26%02d", i % 12 + 1);
            c.order.lots = 1;
            c.order.stopFlags = STOP_TRIGGER;
            c.triggerPrice = 3500;
            c.createTime = 1781570000 + i;
        }
        lock.Unlock();
        book.SaveOrderBook();
    }
    // A trigger fires as the monitor fires it: its stage moves and its order is appended and
    // stamped; the time the send record takes before the request would leave.
    double Fire(int n) {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        const int c = n % kTriggers;
        book.m_arConditional[c].stage = COND_SENT;
        OrderRecord& o = *book.AppendOrder();
        o = book.m_arConditional[c].order;
        o.originFlags = ORIGIN_CONDITIONAL;
        o.originIndex = (int16_t)c;
        o.originStage = COND_SENT;
        o.status = ORDER_SENT;
        o.orderRef = kOrders + n;
        o.frontId = 1;
        o.sessionId = 7;
        const ConditionalOrderRecord before = book.m_arConditional[c];
        const CTradeBook::BookRecordRef refs[] = { { BOOK_ORDERS, book.m_arOrders.GetSize() - 1 }, { BOOK_CONDITIONAL, c, &before } };
        book.m_bOrdersDirty = 1;
        const Clock::time_point start = Clock::now();
        book.RecordSend(refs, true);
        return MsSince(start);
    }
};

void BM_TriggerSendRecord(benchmark::State& state) {
    CTriggerBook triggers;
    std::vector<double> added, synced;
    int n = 0;
    triggers.book.TakeSendRecordFlushTimes();
    for (auto _ : state) {
        // Every fifth firing comes while the orders list goes to its file, 20,000 orders written
        // and flushed by the writer: the record's flush must not wait for it.
        if (n % 5 == 0) triggers.book.SaveChangedBookList(BOOK_ORDERS);
        added.push_back(triggers.Fire(n));
        if (n % 5 == 4) {
            triggers.book.FlushOrderBook();
            triggers.book.WaitSendRecordFlushed();
        }
        ++n;
    }
    triggers.book.WaitSendRecordFlushed();
    for (int64_t us : triggers.book.TakeSendRecordFlushTimes()) synced.push_back((double)us / 1000);
    state.counters["added_ms"] = Percentile(added, 0.5);
    state.counters["added_p99_ms"] = Percentile(added, 0.99);
    state.counters["p99_target_ms"] = 0.1;  // at most
    state.counters["added_max_ms"] = *std::max_element(added.begin(), added.end());
    state.counters["max_target_ms"] = 1;  // at most
    state.counters["staged"] = triggers.book.SendRecordStaged() ? 1 : 0;  // 0: no runtime folder, written on the sending thread
    state.counters["synced_ms"] = Percentile(synced, 0.5);
    state.counters["synced_target_ms"] = 2;  // at most, the median of the entry to its flush
    state.counters["synced_p99_ms"] = Percentile(synced, 0.99);
}

BENCHMARK(BM_TriggerSendRecord)->Iterations(500)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
