#pragma once
// The price alerts: per instrument an upper and a lower break price, kept in "PredictAlert.dat"
// and checked after every quote push; what fires becomes a line of the alert list window.
#include <cstddef>

#include "market/Instrument.h"
#include "platform/core/Collections.h"

// State bits of an alert: which break has fired and waits for the price to come back.
enum : int32_t {
    ALERT_UP_FIRED = 1,
    ALERT_DOWN_FIRED = 2,
};

#pragma pack(push, 1)
struct PriceAlertItem {
    CodeItem code;      // index: the stock or futures table index; selector 0
    int32_t upPrice;    // fires when the last price reaches it, scaled by the price divisor; 0 unused
    int32_t downPrice;  // fires when the last price falls to it; 0 unused
    int32_t state;      // ALERT_..._FIRED; 0 in the file
};
#pragma pack(pop)
static_assert(sizeof(PriceAlertItem) == 22);
static_assert(offsetof(PriceAlertItem, upPrice) == 10);
static_assert(offsetof(PriceAlertItem, downPrice) == 14);
static_assert(offsetof(PriceAlertItem, state) == 18);

extern CArray<PriceAlertItem> g_PriceAlerts;
extern BYTE g_PriceAlertsOn;       // the switch: [Setup] "PredictAlertOn" (app/FrameSettings)
extern BYTE g_PriceAlertsChanged;  // "PredictAlert.dat" is written at exit when set

// One alert against a last price: the breaks that fire now (ALERT_UP_FIRED, ALERT_DOWN_FIRED
// or both); a fired break is armed again once the price has gone back.
int TestPriceAlert(PriceAlertItem& alert, int32_t lastPrice);
// The alert line's kind text: up, down, or both at once.
const char* AlertKindText(int kind);

// The value list of "FmFldBlk.dat".
extern CDWordArray g_FmFldBlkValues;
extern BYTE g_FmFldBlkChanged;
