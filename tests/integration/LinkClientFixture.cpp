/*
 * Runs the whole client against two station simulators in one process. SetUp fixes the clock,
 * starts the stations and writes their ports to the profile; StartClient then reads that profile,
 * so a test changes profile or station settings before calling it. Client and stations advance
 * only while events are pumped, which is why the waits here pump rather than sleep. The login
 * answers and recorded reply types are static, so SetUp sets them afresh for each test.
 */
#include "tests/integration/LinkClientFixture.h"

#include <chrono>

#include "market/QuotePush.h"
#include "pages/MinutePages.h"
#include "platform/afx/Document.h"

int LoginSeam::calls = 0;
CString LoginSeam::answerUser;
CString LoginSeam::answerPassword;
int LoginSeam::answer = IDCANCEL;
CString LoginSeam::askedUser;
CString LoginSeam::askedPassword;
std::vector<WORD> CReplyRecorder::s_types;

WORD TypeOf(const std::vector<BYTE>& payload) {
    // A payload too short for a type gives 0. The low byte comes first: 0x40, 0x03 gives 0x340.
    if (payload.size() < 2) return 0;
    return (WORD)(payload[0] | payload[1] << 8);
}

void LinkClientTest::SetUp() {
    ClientFolder::SetUp();
    // 2026-03-10 10:00 China time unless a test picks another: a trading day.
    m_tStart = CTime(m_nStartYear, m_nStartMonth, m_nStartDay, 10, 0, 0).GetTime();
    // Set before the stations and the client start, so that both begin on the same day.
    platform::SetFakeClock(m_tStart, 1000000);
    char name[] = "vmClient";
    char* argv[] = { name, nullptr };
    m_app.SetCommandLine(1, argv);
    AllowMultiRun();

    // The tests step the stations' quote feeds themselves.
    StationConfig config;
    config.nQuoteIntervalMs = 0;
    for (int i = 0; i < 2; ++i) {
        m_station[i] = std::make_unique<CStationServer>(config);
        // Port 0 lets the system choose a free port, so the number can be read only after the
        // start.
        ASSERT_TRUE(m_station[i]->Start(0));
    }
    CString port0, port1;
    port0.Format("%u", m_station[0]->Port());
    port1.Format("%u", m_station[1]->Port());
    Profile("行情主站", "可选站数", "2");
    Profile("行情主站", "当前站", "0");
    Profile("行情主站", "Address0", "127.0.0.1");
    Profile("行情主站", "Port0", port0);
    Profile("行情主站", "Address1", "127.0.0.1");
    Profile("行情主站", "Port1", port1);
    Profile("SvrRelate", "RelateCnt", "1");
    Profile("SvrRelate", "0", "0 1");
    // The shipped links name the demo's web port: a demo running meanwhile must not serve these
    // clients an update. Port 9 has no server.
    Profile("System", "UpdateLink", "http://127.0.0.1:9/update/KOVA.exe");
    Profile("System", "DeltaUpdLink", "http://127.0.0.1:9/update/KOVA_delta.exe");

    LoginSeam::calls = 0;
    LoginSeam::answer = IDOK;
    LoginSeam::answerUser = "trader";
    LoginSeam::answerPassword = "pass123";
    g_pfnRunLoginDialog = &LoginSeam::Run;
    CReplyRecorder::s_types.clear();
}

void LinkClientTest::TearDown() {
    if (m_pFrame && g_pMainFrame == m_pFrame) {
        // With 1 here the frame does not reconnect when its link closes, so the shutdown starts no
        // new login.
        m_pFrame->m_nReconnect = 1;
        VMCloseAll(nullptr);
    }
    if (CWnd* pMain = AfxGetMainWnd()) pMain->DestroyWindow();
    platform::ProcessPendingEvents();
    // The stations go after the client's window and its pending events.
    for (auto& s : m_station) s.reset();
    platform::UseRealClock();
    g_SysControl.Clear();  // the frame's colours and fonts
    ClientFolder::TearDown();
}

CMainFrame* LinkClientTest::StartClient(bool bLogIn, int station) {
    if (!m_app.InitInstance()) return nullptr;
    m_pFrame = GetMainFrame();
    if (bLogIn && m_pFrame) {
        // Waits for both ends, as the frame's flag and the station's log entry are set separately.
        const bool ok = Pump([&] { return m_pFrame->m_bLoggedIn && m_station[station]->Count(StationLogEntry::kLogin) > 0; });
        EXPECT_TRUE(ok) << "no login";
    }
    return m_pFrame;
}

void LinkClientTest::PumpFor(int ms) {
    // Measured in real time, because the fake clock moves only when a test moves it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) platform::ProcessPendingEvents(10);
}

bool LinkClientTest::WaitForLoginQuotes() {
    return Pump([&] { return !m_pFrame->m_bFuturesInitPending && g_QuotePushCycle >= 3; });
}

void LinkClientTest::TickAfter(int seconds) {
    // One jump and a single tick: TickAfter(70) moves the clock 70000 ms but runs the timer
    // handler once, before SendMessage returns.
    platform::AdvanceFakeClock((DWORD)seconds * 1000);
    m_pFrame->SendMessage(WM_TIMER, FRAME_TIMER_ID, 0);
}

std::vector<WORD> LinkClientTest::RequestTypes(const CStationServer& station) const {
    std::vector<WORD> types;
    for (const auto& f : station.Frames()) types.push_back(TypeOf(f));
    return types;
}

CBasePageView* LinkClientTest::OpenMinutePage(const CodeItem& code, bool bOneDay) {
    PageDescriptor pd;
    InitPageDescriptor(&pd);
    pd.pageId = 96;
    pd.subId = MINUTE_LAYOUT_PLAIN;
    if (bOneDay) pd.flags |= PAGE_COMPOSITE;
    pd.code = code;
    return OpenPage(pd);
}

CBasePageView* LinkClientTest::AddPageView() {
    CDocument* pDoc = m_pFrame->m_pPageDoc;
    if (!pDoc) return nullptr;
    auto* pView = new CBasePageView;
    if (!pView->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), m_pFrame, AFX_IDW_PANE_FIRST + 7, nullptr))
        return nullptr;
    pView->OnInitialUpdate();
    pView->AddDrawObject(new CReplyRecorder);
    // Ahead of the empty page, which is no page view.
    std::vector<CView*> others;
    // Copied first, because the loop below changes the list that the position walks.
    for (POSITION pos = pDoc->GetFirstViewPosition(); pos;) others.push_back(pDoc->GetNextView(pos));
    pDoc->AddView(pView);
    for (CView* p : others) {
        // Moves each older view behind the new one: A B N becomes B N A, then N A B.
        pDoc->RemoveView(p);
        pDoc->AddView(p);
    }
    return pView;
}
