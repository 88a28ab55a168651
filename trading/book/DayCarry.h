#pragma once
// What goes on from a trading day into the next, and the ledger that lets each record go on once
// however often the day is opened: "<day>Carried" in the trade folder, beside the day's lists.
// Its place in the book's commit protocol: trading/book/README.md.
#include <cstdint>
#include <set>
#include <vector>

#include "market/Instrument.h"
#include "trading/book/OrderBookRecords.h"

#pragma pack(push, 1)
// A record carried into the day, as the day's ledger names it: where it left (the day, its list
// and index there), its identity (RecordIdentity), where it stands in the day, and whether the
// day's list file holds it yet. An entry is planned on disk before its record is put into the
// day, and landed once the day's list is on disk with it: a planned record the day's list does
// not hold at the next start goes in again, a landed one never does, whatever became of it since.
struct CarryEntry {
    int32_t fromDay { 0 };
    uint8_t list { 0 };  // OrderBookList
    int32_t fromIndex { 0 };
    uint32_t identity { 0 };
    int32_t toIndex { 0 };
    uint8_t state { 0 };  // CarryState
};
// The ledger's head: its mark, the entries that follow and the check of their bytes.
struct CarryLedgerHead {
    char magic[4] {};
    uint32_t count { 0 };
    uint32_t check { 0 };
};
#pragma pack(pop)
static_assert(sizeof(CarryEntry) == 18);
static_assert(sizeof(CarryLedgerHead) == 12);
enum CarryState : uint8_t { CARRY_PLANNED = 1, CARRY_LANDED = 2 };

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
// disk and stay in once the day's lists and the ledger's landing are on disk too; at once or,
// when one of them cannot be written (a full disk), at a later save.
struct PendingCarry {
    int32_t nDay { 0 };
    DayCarry carry;
    std::vector<CarriedStop> stops;
    std::set<HeldOrderMark> heldForTrader;  // held orders left to the trader where they leave
};
