#pragma once
// The contracts whose quotes the station must push although no page shows them: the linked
// contracts of composite fields, the contracts of price alerts and what the trading windows
// add. The care-quote request sends them with the care panes.
#include <mutex>

#include "app/Instrument.h"
#include "platform/core/Collections.h"

// In insertion order, no two entries equal in all 10 bytes. Writers take the lock; the readers
// on the GUI thread read without it, since every writer runs there too.
extern CArray<CodeItem> g_SubscribedContracts;
extern std::mutex g_SubscribedContractsLock;

// Empties the set and fills it again from the composite-field links and the price alerts.
void RebuildSubscribedContracts();
