#pragma once
// The price alerts as the shell keeps them: the records of "PredictAlert.dat" and the switch.
#include <cstddef>

#include "app/Instrument.h"
#include "platform/core/Collections.h"

#pragma pack(push, 1)
struct PriceAlertItem {
    InstrumentKey key;
    int16_t quoteIndex;  // cached index of the instrument's quote
    int32_t upPrice;     // break above, scaled by the price divisor
    int32_t downPrice;   // break below
    BYTE flags;
    int32_t state;       // signalled bits; cleared before the file is written
};
#pragma pack(pop)
static_assert(sizeof(PriceAlertItem) == 22);
static_assert(offsetof(PriceAlertItem, state) == 18);

extern CArray<PriceAlertItem> g_PriceAlertItems;
extern BYTE g_PriceAlertOn;
extern BYTE g_PriceAlertsChanged;

// The value list of "FmFldBlk.dat".
extern CDWordArray g_FmFldBlkValues;
extern BYTE g_FmFldBlkChanged;
