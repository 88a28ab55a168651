#pragma once
// What goes on from a trading day into the next, and the ledger that lets each record go on once
// however often the day is opened: "<day>Carried" in the trade folder, beside the day's lists.
#include <cstdint>
#include <vector>

#include "market/Instrument.h"
#include "trading/book/OrderBookRecords.h"

#pragma pack(push, 1)
// A record carried into the day, as the day's ledger names it: where it left (the day, its list
// and index there, a check of its account, contract and creation time) and where it stands in
// the day. The ledger is on disk before the records are in the day.
struct CarryEntry {
    int32_t fromDay { 0 };
    uint8_t list { 0 };  // OrderBookList
    int32_t fromIndex { 0 };
    uint32_t check { 0 };
    int32_t toIndex { 0 };
};
#pragma pack(pop)
static_assert(sizeof(CarryEntry) == 17);

// A record on its way into the next day, with the day it leaves and its index there.
template <class T>
struct CarriedRecord {
    int32_t fromDay;
    int fromIndex;
    T record;
};

// What goes on: parked orders, orders held for the opening, and the conditional and arbitrage
// orders that still watch or that sent a held order (it tells them of its progress in the new
// day).
struct DayCarry {
    std::vector<CarriedRecord<ConditionalOrderRecord>> conditional;
    std::vector<CarriedRecord<ArbitrageOrderRecord>> arbitrage;
    std::vector<CarriedRecord<OrderRecord>> parked;
    std::vector<CarriedRecord<OrderRecord>> held;
    bool Empty() const { return conditional.empty() && arbitrage.empty() && parked.empty() && held.empty(); }
};

// A side of a position kept from the day the book left, watched by a position stop that goes on:
// the position finds its stop again where the stop lands.
struct CarriedStop {
    int16_t accountKey;
    InstrumentKey key;
    BYTE hedge;
    BYTE side;  // 0 long, 1 short
    int32_t fromDay;
    int fromIndex;  // the stop's index in the day it leaves
};

// A carry on its way into the book's day: its records go in once the day's ledger names them on
// disk, at once or, when the ledger cannot be written (a full disk), at a later save.
struct PendingCarry {
    int32_t nDay { 0 };
    DayCarry carry;
    std::vector<CarriedStop> stops;
};
