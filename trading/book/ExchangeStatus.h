#pragma once
// The exchange slots as the trade bar shows them and the small mappings onto them: market
// characters, CTP exchange ids, and the day numbers the sessions report.
#include <ctime>

#include "market/TradeState.h"
#include "platform/core/Types.h"

// The name the message line shows for a slot ("上期所 "...), with its trailing blank.
const char* ExchangeSlotName(BYTE slot);
// The market character of a slot ('0'..'5').
BYTE ExchangeSlotMarket(BYTE slot);
// The text a state appends to the slot's name; "" for the states shown by the name alone.
const char* ExchangeStateText(BYTE state);

// SHFE ('0') and INE ('3') close today's lots by an offset of their own (close today), the
// others by plain close.
inline bool ClosesTodaySeparately(BYTE market) { return market == '0' || market == '3'; }

// The slot of a market character without an instrument: market '5' gives the bond slot 3; 255
// for a character without a slot.
BYTE ExchangeSlotOfMarket(BYTE market);
// The slot of a CTP exchange id ("SHFE", "CZCE", "CFFEX"...) and instrument id; an id of no
// known exchange leaves slot unchanged.
void ExchangeSlotFromCtp(const char* pszExchangeId, const char* pszInstrumentId, BYTE& slot);
// The local midnight that starts a yyyymmdd day; false (time unchanged) when the number names no
// day.
bool DayToTime(int32_t nDay, time_t& time);
