#include "app/SubscribedContracts.h"

CArray<CodeItem> g_SubscribedContracts;
std::mutex g_SubscribedContractsLock;

// Placeholder until the composite-field links are built: the set keeps what was added to it.
void RebuildSubscribedContracts() {}
