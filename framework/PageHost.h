#pragma once
// The main frame as the page views see it: the frame implements this and sets g_pPageHost
// when it is created (and clears it when destroyed). Without a host a view still works on its
// own: its requests go nowhere and nothing outside it follows its state.
#include "platform/core/Types.h"

class CBasePageView;
class CVmSplitWnd;

class CPageHost {
public:
    virtual ~CPageHost() = default;
    // Stamps the view's pane id and requester id into the request header and sends it.
    virtual void SendRequest(void* pRequest, int nLength, CBasePageView* pView) = 0;
    // Print preview started (1) or ended (0).
    virtual void SetPrintPreviewMode(BYTE bOn) = 0;
    // Repaints the split bars and borders of the whole layout, so the active-pane border moves.
    virtual void RecalcSplitTree() = 0;
    // The pane id of the splitter leaf that holds a view; 0 when there is none.
    virtual int GetPaneId(CVmSplitWnd* pSplitWnd) = 0;
    // A message posted to the trade bar's window (nothing while it has none).
    virtual void PostToTradeBar(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

extern CPageHost* g_pPageHost;
