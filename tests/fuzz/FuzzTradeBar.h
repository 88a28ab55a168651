#pragma once
// What the trade fuzz targets share: the process set up as the tests set it (China time, no
// display, boxes and dialogs answered), a trade bar on a frame of its own in a fresh folder with
// futures contracts in the tables, an empty book between inputs and an order sent by the bar.
// The objects live until the process ends: torn down at exit they would meet globals already gone.
#include <functional>
#include <string>
#include <vector>

#include "tools/broker/BrokerInstruments.h"
#include "trading/bar/TradeBar.h"

// The environment, the application, the resources, the hooks and a fake clock.
void SetUpFuzzProcess();
// The trade folders in a fresh folder named after the target and the process.
std::string MakeFuzzTradeFolder(const char* pszName);
// The futures among the instruments in the tables, each under the market character marketOf
// gives it (0 leaves it out); the first one's id.
std::string InstallFuzzContracts(const std::vector<BrokerInstrument>& instruments,
                                 const std::function<char(const BrokerInstrument&)>& marketOf);
// The bar, created on its frame (which takes and frees what the bar posts to it).
CTradeBar* MakeFuzzTradeBar();
bool PumpFuzz(const std::function<bool()>& done, int ms = 8000);
// What the bar's CTP side was told from the library's thread so far (error answers shown, login
// failures and drops posted), and a wait until more were told, woken by a mark, a login failure
// or a drop: a target waits here rather than in the window's queue, which would take the core
// back at every post of the callbacks.
int FuzzCtpReports();
bool WaitForFuzzCtpReport(int nAfter, int ms);
// Error answers whose number has this bit are a target's own marks, each sent last with its
// input and numbered upwards; the highest mark the bar was told of (0 none).
constexpr int32_t kFuzzCtpMark = 0x40000000;
int32_t FuzzCtpMarkSeen();
// No orders, fills or positions (nor packets held for an order) for the next input.
void ClearFuzzBook(CTradeBar& bar);
// The bar's clock driven by the target instead of by time: StopFuzzBarClock once the bar runs,
// then TickFuzzBar after every input (the 200 ms steps, then those and the once-a-second ones,
// the fake clock 200 ms on for each), so that what the clock does with an input's book comes
// with the input.
void StopFuzzBarClock(CTradeBar& bar);
void TickFuzzBar(CTradeBar& bar);
// An order of the account sent by the bar.
void SendFuzzOrder(CTradeBar& bar, AccountRecord& account, const std::string& instrumentId, int lots, BYTE flags, double price);
