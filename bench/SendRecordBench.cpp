// The time a trigger adds before its order's request leaves: the day's send record taking the
// order and its conditional order as they go out, with 20,000 orders in the book, in a trade
// folder on disk. The record's sync to the disk runs on the book's writer thread meanwhile, and
// the periodic save writes the lists now and then, as on a busy day.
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
        const CTradeBook::BookRecordRef refs[] = { { BOOK_ORDERS, book.m_arOrders.GetSize() - 1 }, { BOOK_CONDITIONAL, c } };
        const Clock::time_point start = Clock::now();
        book.RecordSend(refs);
        return MsSince(start);
    }
};

void BM_TriggerSendRecord(benchmark::State& state) {
    CTriggerBook triggers;
    std::vector<double> added, synced;
    int n = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        added.push_back(triggers.Fire(n));
        // Every tenth firing waits for the record's sync, as the disk has it; every fiftieth
        // the lists go to their files, as the periodic save writes them.
        if (n % 10 == 0) {
            triggers.book.FlushOrderBook();
            synced.push_back(MsSince(start));
        }
        if (n % 50 == 49) triggers.book.SaveChangedBookLists();
        ++n;
    }
    state.counters["added_ms"] = Percentile(added, 0.5);
    state.counters["added_p99_ms"] = Percentile(added, 0.99);
    state.counters["added_max_ms"] = *std::max_element(added.begin(), added.end());
    state.counters["target_ms"] = 2;  // at most, the median
    state.counters["synced_ms"] = Percentile(synced, 0.5);
}

BENCHMARK(BM_TriggerSendRecord)->Iterations(500)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
