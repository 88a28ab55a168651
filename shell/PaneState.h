#pragma once
// What a leaf pane of the layout keeps besides its view: the history of list pages that Esc
// walks back through, and the instrument list carried from a quote list into the chart pages
// opened from it.
#include <memory>

#include "market/PageDescriptor.h"

class CBasePageView;

constexpr int MaxCntPvInfo = 10;

struct PaneState {
    PageDescriptor m_History[MaxCntPvInfo] {};  // oldest first
    int32_t m_nCntPvInfo { 0 };
    std::unique_ptr<CodeItem[]> m_pCarried;     // taken over from a quote list
    int32_t m_nCarried { 0 };
    int32_t m_nCarriedPos { 0 };                // the current instrument in the carried list
    BYTE m_nListState { 0xFF };                 // the quote list's list state; 0xFF none
    int32_t m_nSavedListPos { 0 };              // first listed instrument of the last pushed list
    int16_t m_nSavedRow { 0 };                  // its table's selected row
    std::unique_ptr<DWORD[]> m_pAux;            // the quote list's second array, carried with it
    int32_t m_nAux { 0 };

    void FreeCarriedList();
};

// Keeps the view's descriptor in its pane's history when it is a list page (114, 144, 272).
void SetPvInfo(CBasePageView* pView);
// The newest history entry, moved into the frame's pending descriptor; null when empty.
PageDescriptor* PopPvInfo(PaneState* pState);
