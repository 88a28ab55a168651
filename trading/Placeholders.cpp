// Placeholders for the trading subsystem until it is built: the trade bar without a window and
// the start-up hooks, each doing what the frame may rely on and nothing more.
#include "trading/TradeBar.h"
#include "trading/TradeGlobals.h"

CTradeBar::CTradeBar() = default;
CTradeBar::~CTradeBar() = default;

int CTradeBar::OnFrameClose() { return 0; }
bool CTradeBar::CloseGatewayLinks() { return false; }
void CTradeBar::RestoreFocus() {}
void CTradeBar::OnQuoteTick() {}
void CTradeBar::OnExchangeStatus(BYTE, BYTE, BYTE) {}

void InitCrcTable() {}
void InitMachineKey() {}
