#pragma once
// The trade lists' columns and cell texts: the column table of each list kind and the row
// builders that turn one record into the 50-byte cell texts the grid takes. A cell of a
// colour-coded column starts with its colour code ('1' to '7').
#include "market/Instrument.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"
#include "trading/book/Account.h"
#include "trading/book/OrderBookRecords.h"

enum { TRADE_CELL_SIZE = 50, TRADE_LIST_MAX_COLUMNS = 22 };
using TradeCell = char[TRADE_CELL_SIZE];

// List kinds (the bar's list tabs).
enum : int {
    LIST_FUNDS = 0,
    LIST_POSITIONS = 1,
    LIST_ORDERS = 2,
    LIST_FILLS = 3,
    LIST_BOTH = 4,  // shown as the position list
    LIST_CONDITIONAL = 5,
    LIST_PARKED = 6,
    LIST_ARBITRAGE = 7,
};

// Colour codes of coded cells.
enum : char {
    CELL_RED = '1',     // buy, profit, errors and cancels
    CELL_BLUE = '2',    // sell, loss, all filled
    CELL_NORMAL = '3',  // zero
    CELL_BLACK = '4',   // on the way
    CELL_WAIT_OPEN = '5',
    CELL_PART_FILLED = '6',
    CELL_PART_CANCELLED = '7',
};

enum : BYTE { COLUMN_LEFT, COLUMN_CENTRE, COLUMN_RIGHT };
struct TradeListColumn {
    const char* title;
    int16_t width;
    BYTE align;  // COLUMN_
    BYTE type;   // GRID_COL_TEXT, GRID_COL_CHECK or GRID_COL_CODED
};
// The columns of a list kind (4 as 1) and their count; null and 0 for a kind without columns.
// bTodayAvailable: the position list's fourth column reads "今可用" instead of "今仓".
const TradeListColumn* TradeListColumns(int nKind, bool bTodayAvailable, int* pCount);
// The saved-layout slot of a list kind, or -1.
int TradeListLayoutSlot(int nKind);

// The broker flags that make the position list show the lots the own gateway allows to close.
enum : BYTE { BROKER_FLAGS_GATEWAY_CLOSABLE = 0x22 };

// The account columns of a row.
struct TradeRowAccount {
    const char* id;
    const char* shortName;
    const char* broker;
};

// Code 1 above 0, 2 below, 3 at 0.
char SignCode(double value);
// "买" or "　卖".
const char* SideText(bool bSell);
// "　平", "平今" or "开" by the order flags.
const char* OffsetText(BYTE flags);
// "  保" or "投".
const char* HedgeText(BYTE flags);
// A position's hedge byte: "投  ", "  保", "套利" or "做市"; the long form "投机", "套保", "套利", "做市".
const char* HedgeFlagShortText(BYTE hedge);
const char* HedgeFlagText(BYTE hedge);
// "FOK", "FAK", "GIS" or empty by the attribute byte.
const char* AttributeText(BYTE attributes);
// The order state's colour code and text; the cancel-at-open mark of an unfinished order shows
// "待开盘撤" in red.
char OrderStateCode(char status);
// The stage texts of the conditional and arbitrage lists.
CString ConditionalListStageText(const ConditionalOrderRecord& record);
CString ArbitrageListStageText(const ArbitrageOrderRecord& record);

// Cell writers: a text cut on a GBK boundary to fit, and a colour code in front.
void SetCell(TradeCell& cell, const char* text);
void SetCodedCell(TradeCell& cell, char code, const char* text);
// A price with the decimals ("0" for 0 or a price out of range).
void SetPriceCell(TradeCell& cell, double price, int decimals);
// "%H:%M:%S" of a time stamp above 0, else empty.
void SetTimeCell(TradeCell& cell, int32_t t);

// The row builders: cells holds the kind's column count.
void BuildFundsRow(const AccountRecord& account, const char* broker, TradeCell* cells);
// An order that finished keeps no cancel-at-open mark: the builder clears it in the record.
void BuildOrderRow(OrderRecord& order, int decimals, const TradeRowAccount& account, TradeCell* cells);
void BuildFillRow(const FillRecord& fill, int decimals, const TradeRowAccount& account, TradeCell* cells);
void BuildConditionalRow(const ConditionalOrderRecord& record, int index, int decimals, const TradeRowAccount& account,
                         TradeCell* cells);
void BuildParkedRow(const OrderRecord& order, int decimals, const TradeRowAccount& account, TradeCell* cells);
void BuildArbitrageRow(const ArbitrageOrderRecord& record, int index, const TradeRowAccount& account, TradeCell* cells);

// What a position row needs besides its record.
struct PositionRowContext {
    int decimals { 0 };
    double lastPrice { 0 };                          // in price units
    bool bGatewayClosable { false };                 // the first account's broker flags are 0x22
    const FuturesProductRecord* product { nullptr }; // futures-kind contracts with a product record
    // In-the-money values: the underlying's average and last prices, already in the option's
    // price units (scaled), and the decimals they are shown with; bUnderlying false: none.
    bool bUnderlying { false };
    int32_t underlyingAvg { 0 };
    int32_t underlyingLast { 0 };
    int underlyingDecimals { 0 };
    int32_t optionDivisor { 1 };
    const ConditionalOrderRecord* stop { nullptr };  // the usable linked stop of the row's side
};
// side 0 the buy row, 1 the sell row.
void BuildPositionRow(const PositionRecord& position, int side, const PositionRowContext& context,
                      const TradeRowAccount& account, TradeCell* cells);
// Whether a conditional record is the usable stop of a position's side.
bool IsPositionStopFor(const ConditionalOrderRecord& record, const PositionRecord& position, int side);

// What names the record a row shows, whatever its place in its table: kept instead of the row or
// the record's index across anything that lets the tables change (a box, a menu, the time
// between the two clicks of a double-click), and looked up again.
struct TradeRowName {
    int32_t kind { -1 };        // the list kind; -1 names nothing
    int32_t number { -1 };      // a conditional or arbitrage record's index: the number its row shows
    int16_t accountKey { 0 };
    BYTE side { 0 };            // 1: a position's sell row, an order's sell side
    BYTE hedge { 0 };           // a position's hedge flags
    InstrumentKey key {};
    char instrumentId[31] {};
    int32_t createTime { 0 };
    int32_t orderRef { 0 };
    int32_t sessionId { 0 };
    int32_t lots { 0 };
    double price { 0 };         // an order no front has numbered: what the user typed
    BYTE flags { 0 };
};
bool operator==(const TradeRowName& a, const TradeRowName& b);
TradeRowName PositionRowName(const PositionRecord& position, int side);
// Orders and parked orders (nKind LIST_ORDERS or LIST_PARKED).
TradeRowName OrderRowName(int nKind, const OrderRecord& order);
TradeRowName ConditionalRowName(const ConditionalOrderRecord& record, int index);
TradeRowName ArbitrageRowName(const ArbitrageOrderRecord& record, int index);
