#pragma once
// One bar of a chart and of the bar files: prices are integers scaled by the instrument's price
// divisor.
#include <cstddef>

#include "platform/core/Types.h"

#pragma pack(push, 1)
struct KLineBar {
    int32_t time;    // time_t of the bar
    int32_t open;
    int32_t high;
    int32_t low;
    int32_t close;
    int32_t volume;
    int32_t openInterest;  // open interest for futures, else the amount
};
#pragma pack(pop)
static_assert(sizeof(KLineBar) == 28);
static_assert(offsetof(KLineBar, close) == 16);
static_assert(offsetof(KLineBar, openInterest) == 24);
