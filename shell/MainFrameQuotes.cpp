// The frame's side of the quotes: the pushes the station sends, the care panes of the status
// bar and the request that asks the station for them and for the subscribed contracts.
#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/BasePageView.h"
#include "market/AppMessages.h"
#include "market/InstrumentLookup.h"
#include "market/QuotePush.h"
#include "market/SubscribedContracts.h"
#include "platform/afx/Document.h"
#include "shell/CarePanes.h"
#include "shell/MainFrame.h"

namespace {

// Takes in quote pushes and asks the station for the instruments it should push. A merged push is
// spread to the care panes, the page views, the price alerts and the trade bar. Requests consist
// of a packed head followed by 7-byte entries, with the chosen care panes before the subscribed
// contracts. The head is filled in last, when the number of entries is known.
constexpr WORD kCareQuoteRequest = 0x340;
constexpr int kMaxSubscribed = 252;  // with the three panes, the count fits its byte

#pragma pack(push, 1)
struct CareQuoteRequestHead {
    WORD type;
    WORD paneId;       // stamped by the send
    DWORD requester;   // stamped by the send
    BYTE paneBits;     // bit i: care pane i is included
    BYTE slots;        // subscribed contracts + 3
    WORD count;
};
#pragma pack(pop)
static_assert(sizeof(CareQuoteRequestHead) == 12);
static_assert(offsetof(CareQuoteRequestHead, paneBits) == 8);

constexpr int kEntrySize = 7;

// Stocks by their key; futures by market byte and table index.
void WriteEntry(BYTE* p, const CodeItem& item) {
    if (IsStockKey(&item.key)) {
        std::memcpy(p, &item.key, kEntrySize);
        return;
    }
    // A futures entry has the market in byte 0, the table index in bytes 1 to 4 and zeros in bytes
    // 5 and 6. Index 300 is stored as 2C 01 00 00.
    std::memset(p, 0, kEntrySize);
    p[0] = item.key.market;
    const int32_t index = item.index;
    std::memcpy(p + 1, &index, 4);
}

}  // namespace

// Any merge result other than 1 ends here. The merge comes first because what follows shows or
// checks the merged quotes, and the push cycle advances only after the views have handled the
// message.
void CMainFrame::OnQuotesPush(const VMNotifyData* pRecord) {
    if (MergeQuotePush(pRecord->data, pRecord->total, &m_TradeBar) != 1) return;
    RepaintCarePanes();
    SendToAllViews(WM_QUOTES_UPDATED, 0, 0);
    CheckPriceAlerts();
    if (m_TradeBar.GetSafeHwnd()) m_TradeBar.OnQuoteTick();
    AdvanceQuotePushCycle();
}

void CMainFrame::RepaintCarePanes() {
    if (!m_wndStatusBar.GetSafeHwnd()) return;
    for (UINT id = CARE_PANE_FIRST_ID; id < CARE_PANE_FIRST_ID + CARE_PANE_COUNT; ++id)
        m_wndStatusBar.SetPaneContent(id, 0, TRUE);
}

void CMainFrame::SendToAllViews(UINT message, WPARAM wParam, LPARAM lParam) {
    CDocument* pDoc = m_pPageDoc ? m_pPageDoc : GetActiveDocument();
    if (!pDoc) return;
    for (POSITION pos = pDoc->GetFirstViewPosition(); pos;) {
        CView* pView = pDoc->GetNextView(pos);
        if (!pView || !pView->IsKindOf(RUNTIME_CLASS(CBasePageView))) break;
        pView->SendMessage(message, wParam, lParam);
    }
}

void CMainFrame::RefreshCarePanes(bool stocks) { ::RefreshCarePanes(stocks); }

// Mode 0 asks for panes and contracts, mode 1 also rebuilds the contract list first, and mode 2
// leaves the panes out.
void CMainFrame::RequestCareQuotes(BYTE mode) {
    if (mode == 1) RebuildSubscribedContracts();
    const std::vector<CodeItem> subscribed = CopySubscribedContracts();
    int n = (int)subscribed.size();
    if (n > kMaxSubscribed) n = kMaxSubscribed;
    // Sized for all three panes, while the length sent follows the entries really written. Ten
    // contracts reserve 12 + 7 * 13 = 103 bytes; with one pane skipped, 96 are sent.
    std::vector<BYTE> request(sizeof(CareQuoteRequestHead) + kEntrySize * (size_t)(n + CARE_PANE_COUNT));
    CareQuoteRequestHead head {};
    int entries = 0;
    BYTE* pEntries = request.data() + sizeof head;

    if (mode != 2) {
        for (int i = 0; i < CARE_PANE_COUNT; ++i) {
            CarePaneRecord& pane = g_CarePanes[i];
            if (!IsStockKey(&pane.item.key)) {
                // Futures are written by table index, so the contract has to be resolved and
                // looked up before WriteEntry runs.
                ResolveContinuousContract(&pane.item);
                FindInstrument(&pane.item, false);
            }
            // The station pushes the default instruments anyway.
            if (std::memcmp(pane.item.key.code, g_CarePaneDefaults[i].key.code, sizeof pane.item.key.code) == 0) continue;
            // Bits and entries must be added together, since the entries carry no pane number.
            // Panes 0 and 2 give the bits 5 and two entries, pane 0 first.
            head.paneBits |= (BYTE)(1 << i);
            WriteEntry(pEntries + kEntrySize * entries++, pane.item);
        }
        if (mode == 1) {
            ::RefreshCarePanes(true);
            ::RefreshCarePanes(false);
        }
        RepaintCarePanes();
    }
    for (int i = 0; i < n; ++i) WriteEntry(pEntries + kEntrySize * entries++, subscribed[(size_t)i]);
    if (entries == 0) return;

    head.type = kCareQuoteRequest;
    // Slots counts the contracts plus all three panes, even when fewer entries are sent. At the
    // limit of 252 this is 255, the most a byte holds.
    head.slots = (BYTE)(n + CARE_PANE_COUNT);
    head.count = (WORD)entries;
    std::memcpy(request.data(), &head, sizeof head);
    SendRequest(request.data(), (int)(sizeof head + kEntrySize * (size_t)entries), nullptr);
}

// Sends the marked panes alone, without skipping the default instruments. The subscribed contracts
// add to the slots but get no entries: with bits 4 and ten contracts, slots is 13, count is 1 and
// the request is 19 bytes long.
void CMainFrame::RequestChangedCarePanes(BYTE paneBits) {
    BYTE request[sizeof(CareQuoteRequestHead) + kEntrySize * CARE_PANE_COUNT] {};
    CareQuoteRequestHead head {};
    int entries = 0;
    for (int i = 0; i < CARE_PANE_COUNT; ++i) {
        if (paneBits & (1 << i)) WriteEntry(request + sizeof head + kEntrySize * entries++, g_CarePanes[i].item);
    }
    if (entries == 0) return;
    const int n = std::min(g_SubscribedContracts.GetSize(), kMaxSubscribed);
    head.type = kCareQuoteRequest;
    head.paneBits = paneBits;
    head.slots = (BYTE)(n + CARE_PANE_COUNT);
    head.count = (WORD)entries;
    std::memcpy(request, &head, sizeof head);
    SendRequest(request, (int)(sizeof head + kEntrySize * (size_t)entries), nullptr);
}
