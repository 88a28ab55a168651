/*
 * Message maps send each test command to handlers that append a line to one shared log, so a test
 * can check which object received a command and in what order. The menu, accelerator and string
 * tables are keyed by kIdFrame, the id OpenFrame gives its document template. SetUp has to run
 * before OpenFrame, because it creates the application and registers those tables. TearDown then
 * destroys the window and clears the quit state, as the next test runs in the same process.
 */
#include "tests/platform/FrameTestUtil.h"

#include "platform/core/Resources.h"

namespace fwtest {

IMPLEMENT_DYNCREATE(RouteDoc, CDocument)
IMPLEMENT_DYNCREATE(RouteView, CView)
IMPLEMENT_DYNCREATE(RouteFrame, CFrameWnd)
IMPLEMENT_DYNCREATE(SplitFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(RouteDoc, CDocument)
    ON_COMMAND(kCmdDoc, &RouteDoc::OnDocCmd)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(RouteView, CView)
    ON_COMMAND(kCmdBoth, &RouteView::OnBoth)
    ON_COMMAND(kCmdAccel, &RouteView::OnAccel)
    ON_COMMAND(kCmdDisabled, &RouteView::OnDisabled)
    ON_COMMAND(kCmdContext, &RouteView::OnContext)
    ON_COMMAND_RANGE(kCmdRangeFirst, kCmdRangeLast, &RouteView::OnRange)
    ON_UPDATE_COMMAND_UI(kCmdChecked, &RouteView::OnUpdateChecked)
    ON_UPDATE_COMMAND_UI(kCmdDisabled, &RouteView::OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdRangeFirst, kCmdRangeLast, &RouteView::OnUpdateRange)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(RouteFrame, CFrameWnd)
    ON_COMMAND(kCmdBoth, &RouteFrame::OnBoth)
    ON_COMMAND(kCmdFrame, &RouteFrame::OnFrameCmd)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(TestApp, CWinApp)
    ON_COMMAND(kCmdApp, &TestApp::OnAppCmd)
END_MESSAGE_MAP()

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// The id is written in lower-case hex without padding, so Note("view", 0x8101) adds "view:0x8101".
// Expected strings in tests must have exactly this form.
void Note(const char* who, UINT id) {
    char buf[64];
    snprintf(buf, sizeof buf, "%s:0x%x", who, id);
    Log().push_back(buf);
}

// Whole entries are compared: "view-range:0x8112" does not count towards "view:0x8112".
int CountOf(const std::string& entry) { return (int)std::count(Log().begin(), Log().end(), entry); }

// Both panes get the same creation context, which makes their views share one document. A static
// splitter needs every pane created before it is shown, so any failure returns FALSE and the
// frame's creation fails with it.
BOOL SplitFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    if (!m_wndSplitter.CreateStatic(this, 1, 2)) return FALSE;
    if (!m_wndSplitter.CreateView(0, 0, pContext->m_pNewViewClass, CSize(150, 100), pContext)) return FALSE;
    if (!m_wndSplitter.CreateView(0, 1, pContext->m_pNewViewClass, CSize(150, 100), pContext)) return FALSE;
    return TRUE;
}

namespace {

const MenuTemplateItem kFrameMenu[] = {
    MenuPopup("文件(&F)"),
        MenuItem(kCmdBoth, "两者(&B)\tCtrl+B"),
        MenuItem(kCmdNone, "无处理"),
        MenuItem(kCmdDisabled, "禁用的"),
        MenuSeparator(),
        MenuItem(kCmdChecked, "选中项"),
        MenuPopup("子菜单(&S)"),
            MenuItem(kCmdDoc, "文档"),
            MenuItem(kCmdFrame, "框架"),
        MenuEnd(),
    MenuEnd(),
    MenuPopup("范围(&R)"),
        MenuItem(kCmdRangeFirst, "一"),
        MenuItem(kCmdRangeFirst + 1, "二"),
        MenuItem(kCmdRangeFirst + 2, "三"),
    MenuEnd(),
    MenuItem(kCmdApp, "程序(&A)"),
};

const MenuTemplateItem kContextMenu[] = {
    MenuPopup("context"),
        MenuItem(kCmdContext, "右键命令"),
        MenuItem(kCmdBoth, "两者"),
    MenuEnd(),
};

const MenuResource kMenus[] = {
    {kIdFrame, kFrameMenu, sizeof kFrameMenu / sizeof kFrameMenu[0]},
    {kIdFrame + 1, kContextMenu, sizeof kContextMenu / sizeof kContextMenu[0]},
};

// F5 appears twice and is told apart by its modifiers: alone it gives kCmdAccel, with Shift it
// gives kCmdFrame.
const ACCEL kAccels[] = {
    {FVIRTKEY | FCONTROL, 'B', (WORD)kCmdBoth},
    {FVIRTKEY, VK_F5, (WORD)kCmdAccel},
    {FVIRTKEY, VK_F6, (WORD)kCmdDisabled},
    {FVIRTKEY | FSHIFT, VK_F5, (WORD)kCmdFrame},
};

const AcceleratorResource kAccelTables[] = {
    {kIdFrame, kAccels, sizeof kAccels / sizeof kAccels[0]},
};

const StringResource kStrings[] = {
    {kIdFrame, "框架测试\n文档"},
    {kCmdBoth, "Both commands\nBoth"},
};

}  // namespace

void RegisterTestResources() {
    // SetUp calls this for each test, but the tables are registered once per process.
    static bool done = false;
    if (done) return;
    done = true;
    platform::RegisterMenuTable(kMenus, sizeof kMenus / sizeof kMenus[0]);
    platform::RegisterAcceleratorTable(kAccelTables, sizeof kAccelTables / sizeof kAccelTables[0]);
    platform::RegisterStringTable(kStrings, sizeof kStrings / sizeof kStrings[0]);
}

void FrameTest::SetUp() {
    platform::EnsureApplication();
    RegisterTestResources();
    Log().clear();
}

void FrameTest::TearDown() {
    // A null handle, or a frame the test has already closed, fails IsWindow and is skipped.
    if (IsWindow(m_hFrame)) ::DestroyWindow(m_hFrame);
    Pump();
    platform::ClearQuit();
}

CFrameWnd* FrameTest::OpenFrame(const CRuntimeClass* frameClass, const CRuntimeClass* viewClass) {
    m_app.m_nCmdShow = SW_SHOWNORMAL;
    // The application keeps the template and frees it. A default CCommandLineInfo asks for a new
    // file, so ProcessShellCommand below opens an empty document through this template.
    m_app.AddDocTemplate(new CSingleDocTemplate(kIdFrame, RUNTIME_CLASS(RouteDoc), frameClass, viewClass));
    CCommandLineInfo cmd;
    if (!m_app.ProcessShellCommand(cmd)) return nullptr;
    auto* frame = static_cast<CFrameWnd*>(m_app.m_pMainWnd);
    if (frame) {
        m_hFrame = frame->m_hWnd;
        frame->MoveWindow(50, 50, 640, 480);
    }
    Pump();
    return frame;
}

}  // namespace fwtest
