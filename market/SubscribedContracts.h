#pragma once
// The contracts whose quotes the station must push although no page shows them: the linked
// contracts of composite fields, the contracts of price alerts and what the trading windows
// add. The care-quote request sends them with the care panes.
#include <mutex>
#include <vector>

#include "market/Instrument.h"
#include "platform/core/Collections.h"

// In insertion order, no two entries equal in all 10 bytes. Trading threads may add, so every
// reader and writer takes the lock.
extern CArray<CodeItem> g_SubscribedContracts;
extern std::mutex g_SubscribedContractsLock;

// 1 when the item was added; 0 for an empty item or one already in the set. An option also
// brings its underlying (unless that is an option too). The item's cached index must be current.
int AddSubscribedContract(const CodeItem* item);
// Empties the set and fills it again from the composite-field links and the price alerts.
void RebuildSubscribedContracts();
// The set as it stands, copied under the lock.
std::vector<CodeItem> CopySubscribedContracts();

// Each item made concrete (continuous contracts) and its cached index looked up again.
void ResolveCodeItems(CodeItem* items, int count);
