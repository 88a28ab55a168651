#pragma once
// What pages, charts, tables and panels ask of the main frame. Declared here, below the frame,
// and implemented by it: the frame sets g_pMainFrame when its window is created and clears it
// when it goes. Without a frame a view still works on its own: its requests go nowhere, nothing
// outside it follows its state, and the calls with a body here do nothing.
#include "market/Instrument.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"

class CBasePageView;
class CCodeLookupPopup;
class ITradeBarHooks;
class CVmSplitWnd;

class IFrameServices {
public:
    virtual ~IFrameServices() = default;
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

    // Sends a request for a requester that is not a page view (a dialog's requester id).
    virtual const void* SendRequestFor(void*, int, DWORD) { return nullptr; }
    // Opens the company file of a stock over the view; non-zero when it handled the key.
    virtual int ShowCompanyInfo(const InstrumentKey&, CBasePageView*) { return 0; }
    // After the block editor changed the user blocks.
    virtual void RebuildUserBlockMenu() {}
    virtual CString GetNewsCategoryTitle(WORD) { return CString(); }
    virtual void RequestNewsText(DWORD, CBasePageView*) {}
    // The typed-code line of the keyboard wizard: set it, or how long the typed text is.
    virtual void SetTypedCode(const char*) {}
    virtual int TypedCodeLength() const { return 0; }
    // Every page view recalculates what it shows of a changed formula.
    virtual void BroadcastToViews(const char*) {}
    // The frame's code lookup popup, and its window.
    virtual CCodeLookupPopup* CodeLookup() { return nullptr; }
    virtual HWND FrameWindow() const { return nullptr; }
    // The trade bar as the pages and the quote data reach it.
    virtual ITradeBarHooks* TradeBar() { return nullptr; }
    // Whether the information viewer is up (chart marks leave the mouse to it then).
    virtual bool InfoViewShown() const { return false; }
    // The drawing tools' settings dialog (command 32943 of any page).
    virtual void ShowDrawToolSettings() {}
};

extern IFrameServices* g_pMainFrame;

// Cursors and icons the page views draw with; the frame loads them at start-up.
extern HCURSOR g_hCursorSizeAll, g_hCursor136, g_hCursor282, g_hCursor287;
extern HICON g_hIcon293;
extern HICON g_hChartIcons[8];    // 286, 287, 292, 293, 297, 298, 342, 343
