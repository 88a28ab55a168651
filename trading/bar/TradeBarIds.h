#pragma once
// The trade bar's own controls (its dialog template's ids), for every source of the bar.

namespace tradebar {

constexpr int IDC_MESSAGE_LINE = 1316;
constexpr int IDC_BUY_SPIN = 1370, IDC_SELL_SPIN = 1371;
constexpr int IDC_TABS = 1381;
constexpr int IDC_FIRST_COMMAND = 1390, IDC_REFRESH = 1391, IDC_SETTINGS = 1392;
constexpr int IDC_THIRD_COMMAND = 1393, IDC_FOURTH_COMMAND = 1394;
constexpr int IDC_ONE_KEY_BUY = 1395, IDC_ONE_KEY_SELL = 1396, IDC_PRICE_MODE = 1397;
constexpr int IDC_ONE_KEY = 1398, IDC_OVER_PRICE = 1399, IDC_ONE_KEY_NAME = 1400, IDC_ONE_KEY_LOTS = 1402;
constexpr int IDC_ACCOUNT_NAME = 1403, IDC_FILTER_ALL = 1404, IDC_FILTER_LAST = 1406;

}  // namespace tradebar
