#pragma once
// A small program for the framework tests: a document, views and frames with message maps
// that log what reaches them, their resources, and a fixture that runs an application object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/afx/App.h"
#include "platform/afx/DocTemplate.h"
#include "platform/core/EventLoop.h"
#include "platform/wm/Menu.h"
#include "platform/afx/ScrollView.h"
#include "platform/afx/SplitterWnd.h"

namespace fwtest {

// Commands of the test program.
enum : UINT {
    kIdFrame = 900,     // the frame's menu, accelerators, title
    kCmdBoth = 0x8101,  // handled by the view and the frame
    kCmdDoc = 0x8102,
    kCmdFrame = 0x8103,
    kCmdApp = 0x8104,
    kCmdNone = 0x8105,  // no handler anywhere
    kCmdChecked = 0x8106,
    kCmdRangeFirst = 0x8110,
    kCmdRangeLast = 0x8114,
    kCmdAccel = 0x8120,
    kCmdDisabled = 0x8121,  // has a handler, and an update handler that disables it
    kCmdContext = 0x8130,
};

// What reached which handler, in order ("view:0x8101", ...).
std::vector<std::string>& Log();
void Note(const char* who, UINT id);
int CountOf(const std::string& entry);

void RegisterTestResources();

class RouteDoc : public CDocument {
    DECLARE_DYNCREATE(RouteDoc)
public:
    afx_msg void OnDocCmd() { Note("doc", kCmdDoc); }
    DECLARE_MESSAGE_MAP()
};

class RouteView : public CView {
    DECLARE_DYNCREATE(RouteView)
public:
    void OnDraw(CDC*) override {}
    void OnInitialUpdate() override {
        ++m_nInitialUpdates;
        CView::OnInitialUpdate();
    }
    afx_msg void OnBoth() { Note("view", kCmdBoth); }
    afx_msg void OnAccel() { Note("view", kCmdAccel); }
    afx_msg void OnDisabled() { Note("view", kCmdDisabled); }
    afx_msg void OnRange(UINT id) { Note("view-range", id); }
    afx_msg void OnContext() { Note("view", kCmdContext); }
    afx_msg void OnUpdateChecked(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bChecked); }
    afx_msg void OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    afx_msg void OnUpdateRange(CCmdUI* pCmdUI) { pCmdUI->SetRadio(pCmdUI->m_nID == kCmdRangeFirst + 2); }
    int m_nInitialUpdates { 0 };
    BOOL m_bChecked { TRUE };
    DECLARE_MESSAGE_MAP()
};

class RouteFrame : public CFrameWnd {
    DECLARE_DYNCREATE(RouteFrame)
public:
    afx_msg void OnBoth() { Note("frame", kCmdBoth); }
    afx_msg void OnFrameCmd() { Note("frame", kCmdFrame); }
    DECLARE_MESSAGE_MAP()
};

// A frame whose client is a static splitter of one row and two views.
class SplitFrame : public CFrameWnd {
    DECLARE_DYNCREATE(SplitFrame)
public:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    CSplitterWnd m_wndSplitter;
};

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp("FwTest") {}
    afx_msg void OnAppCmd() { Note("app", kCmdApp); }
    DECLARE_MESSAGE_MAP()
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The document template's chain: a frame of frameClass with a document and its views,
    // shown as the main window.
    CFrameWnd* OpenFrame(const CRuntimeClass* frameClass = RUNTIME_CLASS(RouteFrame),
                         const CRuntimeClass* viewClass = RUNTIME_CLASS(RouteView));
    static void Pump(int ms = 0) { platform::ProcessPendingEvents(ms); }
    static bool PumpUntil(const std::function<bool()>& done, int ms = 3000) { return platform::PumpUntil(done, ms); }

    TestApp m_app;
    HWND m_hFrame { nullptr };
};

}  // namespace fwtest
