/*
 * Keeps a pane's list pages as a stack: SetPvInfo pushes a view's descriptor and PopPvInfo moves
 * the newest one into the frame's pending descriptor. The saved list position and row exist once
 * per pane, not once per entry.
 */
#include "shell/PaneState.h"

#include <cstring>

#include "pages/ReportPageView.h"
#include "platform/dialogs/MessageBox.h"
#include "shell/MainFrame.h"
#include "shell/VmSplitWnd.h"

void PaneState::FreeCarriedList() {
    m_pCarried.reset();
    m_nCarried = 0;
    m_pAux.reset();
    m_nAux = 0;
}

void SetPvInfo(CBasePageView* pView) {
    const PageDescriptor& page = pView->m_Page;
    if (page.pageId != 114 && page.pageId != 144 && page.pageId != 272) return;
    PaneState* pState = pView->m_pSplitWnd ? pView->m_pSplitWnd->GetPaneState() : nullptr;
    if (!pState) return;
    int n = pState->m_nCntPvInfo;
    // A count of exactly 10 is a legal full history and goes on; only a larger one is refused.
    if (n > MaxCntPvInfo) {
        AfxMessageBox("Vm Error : in SetPvInfo(), m_nCntPvInfo bigger than MaxCntPvInfo!");
        return;
    }
    // A full history keeps its older entries: the newest is overwritten.
    PageDescriptor* pEntry;
    if (n == MaxCntPvInfo) {
        pEntry = &pState->m_History[MaxCntPvInfo - 1];
    } else {
        pEntry = &pState->m_History[n];
        InitPageDescriptor(pEntry);
        pState->m_nCntPvInfo = n + 1;
    }
    std::memcpy(pEntry, &page, sizeof page);

    // Page 144, and 272 with sub-id 330, leave the saved position and row of an earlier list
    // untouched.
    if (page.pageId == 114) {
        if (auto* pReport = DYNAMIC_DOWNCAST(CReportPageView, pView)) {
            pState->m_nSavedListPos = pReport->m_nListPos;
            pState->m_nSavedRow = (int16_t)pReport->GetSelectedRow();
        }
    } else if (page.pageId == 272 && page.subId != 330) {
        if (auto* pRanking = DYNAMIC_DOWNCAST(CSpecialReportPageView, pView)) {
            pState->m_nSavedListPos = pRanking->m_nListPos;
            pState->m_nSavedRow = (int16_t)pRanking->GetSelectedRow();
        }
    }
}

PageDescriptor* PopPvInfo(PaneState* pState) {
    CMainFrame* pFrame = GetMainFrame();
    if (!pState || !pFrame || pState->m_nCntPvInfo < 1) return nullptr;
    // The count drops first, so it is also the index of the newest entry: 3 becomes 2, and
    // m_History[2] is taken.
    const int n = --pState->m_nCntPvInfo;
    PageDescriptor& pending = pFrame->m_PendingPage;
    // Each pop reuses this one descriptor, so the returned pointer shows the page only until the
    // next pop.
    std::memcpy(&pending, &pState->m_History[n], sizeof pending);
    std::memset(&pState->m_History[n], 0, sizeof pState->m_History[n]);
    return &pending;
}
