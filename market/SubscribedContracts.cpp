/*
 * Maintains a set of contracts in a shared array guarded by one mutex. Adding compares whole items
 * byte by byte and brings in the underlying of an option; rebuilding empties the set and refills
 * it through the same add path. Readers work on a copy, so the lock is not held while they use the
 * items.
 */
#include "market/SubscribedContracts.h"

#include <cstring>

#include "market/CompositeFields.h"
#include "market/InstrumentLookup.h"
#include "market/PriceAlerts.h"

CArray<CodeItem> g_SubscribedContracts;
std::mutex g_SubscribedContractsLock;

namespace {

bool IsFuturesExchangeKey(const InstrumentKey& key) { return key.market >= '0' && key.market <= '5'; }

// The underlying of an option contract at a futures-table index, when it is not an option
// itself; false otherwise.
bool OptionUnderlying(int index, CodeItem* out) {
    CInstrumentTablesReadLock lock;
    if (!g_FuturesContracts || !g_FuturesTable || index < 0 || index >= g_FuturesCount) return false;
    // The reference points into the shared table, so the read lock must stay held until the
    // underlying's key has been copied out.
    const FuturesContractRecord& contract = g_FuturesContracts[index];
    const int underlying = contract.varietyIndex;
    if (!(contract.kind & KIND_OPTION) || underlying < 0 || underlying >= g_FuturesCount) return false;
    if (g_FuturesContracts[underlying].kind & KIND_OPTION) return false;
    *out = {};
    out->key = g_FuturesTable[underlying].key;
    out->index = (int16_t)underlying;
    out->selector = CODE_EXACT;
    return true;
}

// The continuous contract is replaced first, so that the index lookup runs on the concrete
// contract.
void ResolveInPlace(CodeItem* item) {
    ResolveContinuousContract(item);
    FindInstrument(item, false);
}

}  // namespace

int AddSubscribedContract(const CodeItem* item) {
    if (!item || item->key.market == 0) return 0;
    {
        // The lock ends with this block because std::mutex is not recursive and the call for the
        // underlying below takes it again.
        std::lock_guard<std::mutex> lock(g_SubscribedContractsLock);
        for (int i = 0; i < g_SubscribedContracts.GetSize(); ++i) {
            if (std::memcmp(&g_SubscribedContracts[i], item, sizeof *item) == 0) return 0;
        }
        g_SubscribedContracts.Add(*item);
    }
    CodeItem underlying;
    // Only for these markets is the index read as a futures-table index. The recursion stops after
    // one level, since OptionUnderlying refuses an underlying that is itself an option.
    if (IsFuturesExchangeKey(item->key) && OptionUnderlying(item->index, &underlying)) AddSubscribedContract(&underlying);
    return 1;
}

void RebuildSubscribedContracts() {
    // 1.
    {
        std::lock_guard<std::mutex> lock(g_SubscribedContractsLock);
        // The lock is dropped again before the refill, so a concurrent copy can see a partly
        // filled set.
        g_SubscribedContracts.SetSize(0);
    }
    // 2. Contract A is the row the fields show on; only the related contracts need quotes.
    for (int i = 0; i < g_CompositeFieldLinks.GetSize(); ++i) {
        CompositeFieldLink& link = g_CompositeFieldLinks[i];
        ResolveLinkContract(&link.contractA);
        FindInstrument(&link.contractA, false);
        RaiseNextCompositeFieldId(link);
        for (CodeItem& related : link.related) {
            // The first empty entry ends the list; entries behind it are not looked at.
            if (related.key.market == 0) break;
            ResolveInPlace(&related);
            AddSubscribedContract(&related);
        }
    }
    // 3.
    if (!g_PriceAlertsOn) return;
    for (int i = 0; i < g_PriceAlerts.GetSize(); ++i) {
        // Works on a copy, so the alert keeps its own selector. With one common selector, two
        // alerts on the same contract compare equal and are added once.
        CodeItem item = g_PriceAlerts[i].code;
        item.selector = CODE_EXACT;
        AddSubscribedContract(&item);
    }
}

std::vector<CodeItem> CopySubscribedContracts() {
    std::lock_guard<std::mutex> lock(g_SubscribedContractsLock);
    return std::vector<CodeItem>(g_SubscribedContracts.GetData(), g_SubscribedContracts.GetData() + g_SubscribedContracts.GetSize());
}

void ResolveCodeItems(CodeItem* items, int count) {
    for (int i = 0; items && i < count; ++i) ResolveInPlace(&items[i]);
}
