#include "pages/PriceAlerts.h"

CArray<PriceAlertItem> g_PriceAlertItems;
BYTE g_PriceAlertOn = 0;
BYTE g_PriceAlertsChanged = 0;
CDWordArray g_FmFldBlkValues;
BYTE g_FmFldBlkChanged = 0;
