/*
 * Holds the alert list and tests one alert against a last price; a break fires once, then its
 * state bit blocks it until the price leaves the level.
 */
#include "market/PriceAlerts.h"

#include <cstring>

#include "market/InstrumentLookup.h"

CArray<PriceAlertItem> g_PriceAlerts;
BYTE g_PriceAlertsOn = 0;
BYTE g_PriceAlertsChanged = 0;
CDWordArray g_FmFldBlkValues;
BYTE g_FmFldBlkChanged = 0;

int TestPriceAlert(PriceAlertItem& alert, int32_t lastPrice) {
    int fired = 0;
    // With upPrice 1000, the prices 1000, 1010, 995, 1000 fire on the first and last: 995 clears
    // the bit.
    if (alert.upPrice != 0) {
        if (lastPrice < alert.upPrice) {
            alert.state &= ~ALERT_UP_FIRED;
        } else if (!(alert.state & ALERT_UP_FIRED)) {
            alert.state |= ALERT_UP_FIRED;
            fired |= ALERT_UP_FIRED;
        }
    }
    if (alert.downPrice != 0) {
        if (alert.downPrice < lastPrice) {
            alert.state &= ~ALERT_DOWN_FIRED;
        } else if (!(alert.state & ALERT_DOWN_FIRED)) {
            alert.state |= ALERT_DOWN_FIRED;
            fired |= ALERT_DOWN_FIRED;
        }
    }
    return fired;
}

const char* AlertKindText(int kind) {
    // Both at once only happens when the lower break is not below the upper one.
    if (kind == (ALERT_UP_FIRED | ALERT_DOWN_FIRED)) return "价位上下破";
    // Any other kind, 0 included, gets the upper-break text.
    return kind == ALERT_DOWN_FIRED ? "价位下破" : "价位上破";
}
