// The login dialog driven through the modal-dialog hook: the station list of the profile INI,
// what the dialog hands back, and the speed test against simulated stations on loopback.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/VmTcp.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/wm/SimInput.h"
#include "resources/Resources.h"
#include "shell/LoginDialog.h"
#include "tests/platform/TempDir.h"
#include "tools/station/StationServer.h"

namespace {

// Both WriteList and Get go through this name, so the tests read back the same section they wrote.
const char kSection[] = "行情主站";
// Compared whole with the text caught by the message box hook, so the line breaks and the closing
// line without one count too.
const char kSpeedTestFailed[] =
    "“找最快主站”失败! 请检查您的防火墙设置:\r\n本系统测速还需使用比主站端口大1的UDP端口\r\n\r\n"
    "如果您的防火墙刚设置过,请重新“找最快主站”";

// WriteList turns one entry into the keys Name<n>, Address<n> and Port<n>, where n is its place in
// the vector.
struct StationEntry {
    std::string name;
    std::string address;
    UINT port;
};

}  // namespace

// Runs the dialog without a user. A test writes the profile, assigns a handler to login, settings
// or proxy and calls Run; the modal hook then hands the open dialog to the matching handler, which
// fills in controls and clicks buttons. The handlers run inside Run, so what they store in the
// test's locals is checked after it returns. A handler has to end its dialog with OK or Cancel.
class LoginDialogTest : public ::testing::Test {
protected:
    // The profile path is set before any test writes its list. The dialog reads the stations when
    // it is opened, so WriteList has to come before Run, not before this.
    void SetUp() override {
        platform::EnsureApplication();
        RegisterResources();
        ini = dir / "vmClient.ini";
        SetProfileIniPath(ini.c_str());
        ASSERT_EQ(VMDllInit(ini.c_str()), 1);
        // A global that outlives each test; without the reset a test would start with the choice
        // its predecessor left.
        g_CurStationIndex = 0;
        // Answers every box with OK at once and keeps its text, so a test can require that no
        // message came, or exactly which one.
        platform::SetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            messages.push_back(text);
            return IDOK;
        });
        // The dialogs are told apart by a control that each contains: 1006 for login, 1072 for the
        // communication settings, 1174 for the proxy. A dialog with no handler assigned is
        // cancelled, so it cannot keep the test waiting. The hook is entered again when a login
        // handler clicks a button that opens another dialog.
        platform::SetModalDialogHook([this](CWnd* w) {
            if (w->GetDlgItem(1006) && login) login(w);
            else if (w->GetDlgItem(1072) && settings) settings(w);
            else if (w->GetDlgItem(1174) && proxy) proxy(w);
            else w->SendMessage(WM_COMMAND, IDCANCEL);
        });
    }
    // Both hooks capture this and must go before the fixture does. The real clock is restored here
    // rather than in the test that fakes it, so it also comes back when an assertion ends that
    // test early. Events still queued are handled while the members exist.
    void TearDown() override {
        platform::SetModalDialogHook(nullptr);
        platform::SetMessageBoxHook(nullptr);
        platform::UseRealClock();
        platform::ProcessPendingEvents();
    }

    // A simulated station answering the speed test after delayMs (never when silent).
    CStationServer& AddStation(int delayMs, bool silent = false, DWORD limit = 0, DWORD load = 0) {
        StationConfig cfg;
        cfg.nUdpDelayMs = delayMs;
        cfg.bUdpEcho = !silent;
        cfg.nStationLimit = limit;
        cfg.nStationLoad = load;
        // Held by pointer, so the returned reference stays valid when a later AddStation makes the
        // vector grow.
        stations.push_back(std::make_unique<CStationServer>(cfg));
        // With port 0 the station gets a free port, known only after the start; WriteList asks
        // Port() for it, so stations have to be added first. EXPECT is used because ASSERT cannot
        // return from a function with a result.
        EXPECT_TRUE(stations.back()->Start(0));
        return *stations.back();
    }
    // The profile's station list: the simulated stations, current station and "TestSpeed"
    // (nullptr: no key, as on a first start).
    void WriteList(int current, const char* testSpeed) {
        std::vector<StationEntry> list;
        const char* names[] = {"电信主站", "联通主站", "移动主站"};
        // Entry i is station i, so a selection index in the dialog and the argument of Probes mean
        // the same station. The names repeat after the third.
        for (size_t i = 0; i < stations.size(); ++i) list.push_back({names[i % 3], "127.0.0.1", stations[i]->Port()});
        WriteList(list, current, testSpeed);
    }
    // Written whole: the INI functions rewrite the file at every key.
    void WriteList(const std::vector<StationEntry>& list, int current, const char* testSpeed) {
        std::string text = "[System]\r\nUID=old\r\n[" + std::string(kSection) + "]\r\n";
        text += "可选站数=" + std::to_string(list.size()) + "\r\n";
        text += "当前站=" + std::to_string(current) + "\r\n";
        if (testSpeed) text += "TestSpeed=" + std::string(testSpeed) + "\r\n";
        for (size_t n = 0; n < list.size(); ++n) {
            text += "Name" + std::to_string(n) + "=" + list[n].name + "\r\n";
            text += "Address" + std::to_string(n) + "=" + list[n].address + "\r\n";
            text += "Port" + std::to_string(n) + "=" + std::to_string(list[n].port) + "\r\n";
        }
        TempDir::Write(ini, text);
    }
    std::string Get(const char* key) const {
        char buf[256];
        // The default "-" tells a missing key from one with an empty value.
        GetPrivateProfileString(kSection, key, "-", buf, sizeof buf, ini.c_str());
        return buf;
    }

    // The dialog as OnConnect runs it; the speed test on a free port.
    INT_PTR Run(CLoginDialog& dlg) {
        dlg.m_nSpeedTestPort = 0;
        return dlg.DoModal();
    }

    static CListBox* List(CWnd* w) { return static_cast<CListBox*>(w->GetDlgItem(1006)); }
    static int Selection(CWnd* w) { return List(w)->GetCurSel(); }
    static std::vector<std::string> Lines(CWnd* w) {
        std::vector<std::string> lines;
        for (int i = 0; i < List(w)->GetCount(); ++i) {
            CString s;
            List(w)->GetText(i, s);
            lines.emplace_back(s.c_str());
        }
        return lines;
    }
    // Sent, not posted: the button's handler has finished when this returns, including any dialog
    // it opened. That is why a test can read the list right after clicking the settings button.
    static void Click(CWnd* w, int id) { w->GetDlgItem(id)->SendMessage(BM_CLICK); }
    static bool Pump(const std::function<bool()>& done, int timeoutMs = 10000) { return platform::PumpUntil(done, timeoutMs); }
    // The condition never holds, so events are handled for the whole time; used to give late
    // echoes the chance to change something they must not.
    static void PumpFor(int ms) { platform::PumpUntil([] { return false; }, ms); }
    // The worker has ended and its end has been handled (the progress window is gone).
    static bool TestOver() {
        // Also true before a test has begun, so callers combine it with a result they expect or
        // call it when a test is known to run.
        return g_SpeedTestState == SPEEDTEST_IDLE && !::FindWindow(nullptr, "正在找最快主站, 请稍候...") &&
               !::FindWindow(nullptr, "初始化数据文件,请稍候...");
    }
    int Probes(size_t station) const { return stations[station]->Count(StationLogEntry::kProbe); }

    TempDir dir;
    std::string ini;
    std::vector<std::unique_ptr<CStationServer>> stations;
    std::vector<CString> messages;
    // The handlers capture locals of the test body by reference, so they may run only while that
    // body is still in Run.
    std::function<void(CWnd*)> login;
    std::function<void(CWnd*)> settings;
    std::function<void(CWnd*)> proxy;
};

TEST_F(LoginDialogTest, ShowsTheListAndHandsBackUserPasswordAndStation) {
    WriteList({{"电信主站", "10.0.0.1", 7709}, {"联通主站", "10.0.0.2", 7710}}, 0, "1");
    CLoginDialog dlg("张三", "旧密码");
    CString caption, user, password;
    std::vector<std::string> lines;
    // -2 means the handler never ran; -1 would be a real answer, no selection.
    int focus = 0, selected = -2;
    login = [&](CWnd* w) {
        w->GetWindowText(caption);
        w->GetDlgItemText(1007, user);
        w->GetDlgItemText(1008, password);
        focus = ::GetDlgCtrlID(::GetFocus());
        lines = Lines(w);
        selected = Selection(w);
        w->SetDlgItemText(1007, "李四");
        w->SetDlgItemText(1008, "新密码");
        List(w)->SetCurSel(1);
        Click(w, IDOK);
    };
    EXPECT_EQ(Run(dlg), IDOK);
    EXPECT_EQ(caption, "Lirano信息 新一代财经资讯系统 V4.62");
    EXPECT_EQ(user, "张三");
    EXPECT_EQ(password, "旧密码");
    EXPECT_EQ(focus, 1008);
    EXPECT_EQ(lines, (std::vector<std::string> {" 1\t电信主站", " 2\t联通主站"}));
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(dlg.m_strUser, "李四");
    EXPECT_EQ(dlg.m_strPassword, "新密码");
    EXPECT_FALSE(dlg.m_bSettingsChanged);
    EXPECT_EQ(g_CurStationIndex, 1);
    EXPECT_EQ(dlg.GetStationIndex(), 1);
    EXPECT_EQ(dlg.GetStationAddress(), "10.0.0.2");
    EXPECT_EQ(dlg.GetStationPort(), 7710u);
    // The profile counts from 0 while the list shows numbers from 1: line " 2" is stored as 1.
    EXPECT_EQ(Get("当前站"), "1");
    EXPECT_EQ(g_SpeedTestState, SPEEDTEST_IDLE);  // "TestSpeed" = 1: no test of its own
}

TEST_F(LoginDialogTest, TheProxyButtonOpensTheProxySettings) {
    WriteList({{"电信主站", "10.0.0.1", 7709}}, 0, "1");
    CLoginDialog dlg("张三", "pw");
    bool opened = false;
    proxy = [&](CWnd* w) {
        opened = true;
        w->SetDlgItemText(1134, "10.1.1.1");
        Click(w, IDOK);
    };
    login = [&](CWnd* w) {
        // The proxy dialog opens and closes within this click, nested in the login handler. Its OK
        // writes the address to the profile at once, so cancelling the login afterwards does not
        // take it back.
        Click(w, 1002);
        Click(w, IDCANCEL);
    };
    EXPECT_EQ(Run(dlg), IDCANCEL);
    EXPECT_TRUE(opened);
    char address[64];
    GetPrivateProfileString("ProxySet", "Address", "", address, sizeof address, ini.c_str());
    EXPECT_STREQ(address, "10.1.1.1");
}

TEST_F(LoginDialogTest, OkWithTheSameStationLeavesTheProfileAlone) {
    WriteList({{"电信主站", "10.0.0.1", 7709}, {"联通主站", "10.0.0.2", 7710}}, 1, "1");
    // The whole file is compared, so any key written on OK would show, not only the current
    // station.
    std::string before = TempDir::Read(ini);
    CLoginDialog dlg("张三", "pw");
    login = [&](CWnd* w) { Click(w, IDOK); };
    EXPECT_EQ(Run(dlg), IDOK);
    // SetUp left 0 here, so the 1 can only come from the profile.
    EXPECT_EQ(g_CurStationIndex, 1);
    EXPECT_EQ(TempDir::Read(ini), before);
}

TEST_F(LoginDialogTest, AnEmptyListHandsBackNoStation) {
    WriteList(std::vector<StationEntry> {}, -1, "1");
    CLoginDialog dlg("张三", "pw");
    login = [&](CWnd* w) { Click(w, IDOK); };
    EXPECT_EQ(Run(dlg), IDOK);
    EXPECT_EQ(dlg.GetStationIndex(), -1);
    EXPECT_EQ(g_CurStationIndex, -1);
    EXPECT_EQ(dlg.GetStationAddress(), "");
    EXPECT_EQ(dlg.GetStationPort(), 0u);
}

TEST_F(LoginDialogTest, CancelReturnsCancelAndChangesNothing) {
    WriteList({{"电信主站", "10.0.0.1", 7709}, {"联通主站", "10.0.0.2", 7710}}, 0, "1");
    std::string before = TempDir::Read(ini);
    // Neither the profile's 0 nor the 1 selected below, so a 5 at the end shows that neither
    // opening nor cancelling the dialog touched it.
    g_CurStationIndex = 5;
    CLoginDialog dlg("张三", "pw");
    login = [&](CWnd* w) {
        w->SetDlgItemText(1007, "李四");
        List(w)->SetCurSel(1);
        Click(w, IDCANCEL);
    };
    EXPECT_EQ(Run(dlg), IDCANCEL);
    EXPECT_EQ(dlg.m_strUser, "张三");
    EXPECT_EQ(g_CurStationIndex, 5);
    EXPECT_EQ(TempDir::Read(ini), before);
}

TEST_F(LoginDialogTest, EnterAndArrowsInTheEditsMoveBetweenControls) {
    WriteList({{"电信主站", "10.0.0.1", 7709}}, 0, "1");
    CLoginDialog dlg("张三", "pw");
    std::vector<int> focus;
    login = [&](CWnd* w) {
        HWND user = w->GetDlgItem(1007)->m_hWnd;
        HWND password = w->GetDlgItem(1008)->m_hWnd;
        ::SetFocus(user);
        platform::SimulateKeyPress(user, VK_RETURN);
        focus.push_back(::GetDlgCtrlID(::GetFocus()));
        platform::SimulateKeyPress(password, VK_UP);
        focus.push_back(::GetDlgCtrlID(::GetFocus()));
        platform::SimulateKeyPress(user, VK_DOWN);
        focus.push_back(::GetDlgCtrlID(::GetFocus()));
        platform::SimulateKeyPress(password, VK_RETURN);
        focus.push_back(::GetDlgCtrlID(::GetFocus()));
        focus.push_back(w->IsWindowVisible() ? 1 : 0);  // Enter in an edit does not log in
        Click(w, IDCANCEL);
    };
    EXPECT_EQ(Run(dlg), IDCANCEL);
    // From the user name (1007) Enter goes to the password (1008), Up goes back, Down goes forward
    // again, and Enter in the password goes on to the list (1006). The last 1 is no control but
    // the visible flag.
    EXPECT_EQ(focus, (std::vector<int> {1008, 1007, 1008, 1006, 1}));
}

// Looks for the progress window as the dialog opens: on a loaded machine the test's probes can
// all be sent before the modal hook runs.
class ProgressWatchingLoginDialog : public CLoginDialog {
public:
    using CLoginDialog::CLoginDialog;
    bool progressShown = false;

protected:
    BOOL OnInitDialog() override {
        // Has to come first: the base class starts the test, and with it the progress window, when
        // the profile has no "TestSpeed".
        BOOL result = CLoginDialog::OnInitDialog();
        progressShown = ::FindWindow(nullptr, "正在找最快主站, 请稍候...") != nullptr;
        return result;
    }
};

TEST_F(LoginDialogTest, FirstDialogFindsTheFasterStationByItself) {
    AddStation(150);  // listed first and current, but slow
    AddStation(0);
    // Station 0 is current, so a selection of 1 can only come from the measurement.
    WriteList(0, nullptr);
    ProgressWatchingLoginDialog dlg("张三", "pw");
    bool picked = false;
    int afterLateEchoes = -1;
    login = [&](CWnd* w) {
        picked = Pump([&] { return TestOver() && Selection(w) == 1; });
        // Well over the 150 ms delay, so the echoes of the last pass arrive while the dialog is
        // still open; they must not move the selection back.
        PumpFor(400);  // the slow station's last echoes
        afterLateEchoes = Selection(w);
        Click(w, IDOK);
    };
    EXPECT_EQ(Run(dlg), IDOK);
    EXPECT_TRUE(dlg.progressShown);
    EXPECT_TRUE(picked);
    EXPECT_EQ(afterLateEchoes, 1);
    EXPECT_EQ(Get("TestSpeed"), "1");  // later dialogs test only when asked
    EXPECT_EQ(g_CurStationIndex, 1);
    EXPECT_EQ(dlg.GetStationIndex(), 1);
    EXPECT_EQ(dlg.GetStationAddress(), "127.0.0.1");
    EXPECT_EQ(dlg.GetStationPort(), stations[1]->Port());
    EXPECT_EQ(Get("当前站"), "1");
    EXPECT_EQ(Probes(0), 10);  // ten passes, each station once
    EXPECT_EQ(Probes(1), 10);
    EXPECT_TRUE(messages.empty());
}

TEST_F(LoginDialogTest, SilentOrFullStationsAreNeverPicked) {
    AddStation(0, true);               // never answers
    AddStation(0, false, 100, 100);    // answers fast, but full
    AddStation(60);
    WriteList(0, "1");
    CLoginDialog dlg("张三", "pw");
    bool picked = false;
    int finally = -1;
    login = [&](CWnd* w) {
        // "TestSpeed" is 1 in this profile, so the measurement starts only with this button.
        Click(w, 1003);
        picked = Pump([&] { return TestOver() && Selection(w) == 2; });
        PumpFor(200);
        finally = Selection(w);
        Click(w, IDOK);
    };
    EXPECT_EQ(Run(dlg), IDOK);
    EXPECT_TRUE(picked);
    EXPECT_EQ(finally, 2);
    EXPECT_EQ(g_CurStationIndex, 2);
    EXPECT_EQ(Probes(0), 10);
    EXPECT_TRUE(messages.empty());  // a station that never answers is no failure
}

TEST_F(LoginDialogTest, WithoutAnyEchoTheSelectionStays) {
    AddStation(0, true);
    AddStation(0, true);
    // The second station is current, so keeping the selection can be told from falling back to the
    // first line.
    WriteList(1, "1");
    CLoginDialog dlg("张三", "pw");
    bool over = false;
    int selected = -2;
    login = [&](CWnd* w) {
        Click(w, 1003);
        // Waits for all ten probes at both stations; an unchanged selection would prove nothing if
        // the test had not run to its end.
        over = Pump([&] { return Probes(0) == 10 && Probes(1) == 10 && TestOver(); });
        PumpFor(100);
        selected = Selection(w);
        Click(w, IDOK);
    };
    EXPECT_EQ(Run(dlg), IDOK);
    EXPECT_TRUE(over);
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Get("当前站"), "1");
}

TEST_F(LoginDialogTest, OkDuringTheTestStopsItAndTheNextOkCloses) {
    AddStation(0);
    AddStation(0);
    WriteList(0, "1");
    CLoginDialog dlg("张三", "pw");
    bool openAfterOk = false, openAfterCancel = false, over = false;
    login = [&](CWnd* w) {
        Click(w, 1003);
        // While the test runs, OK and Cancel only stop it and leave the dialog open. The clicks
        // follow without a Pump between them, so the end of the worker is not yet handled at
        // either.
        Click(w, IDOK);
        openAfterOk = w->IsWindowVisible() != FALSE;
        Click(w, IDCANCEL);
        openAfterCancel = w->IsWindowVisible() != FALSE;
        // Only once the end has been handled does OK close the dialog again.
        over = Pump(TestOver);
        Click(w, IDOK);
    };
    EXPECT_EQ(Run(dlg), IDOK);
    EXPECT_TRUE(openAfterOk);
    EXPECT_TRUE(openAfterCancel);
    EXPECT_TRUE(over);
    EXPECT_LT(Probes(0), 10);  // stopped before its passes were done
    EXPECT_TRUE(messages.empty());
}

TEST_F(LoginDialogTest, ASlowFirstPassEndsWithTheFirewallMessage) {
    // 401 stations 10 ms apart: the first pass takes longer than 4 seconds of the test's clock.
    platform::SetFakeClock(1718332200, 1000000);
    // 401 times 10 ms is 4010 ms, just past the limit; 400 stations would give exactly 4000.
    std::vector<StationEntry> list(401, StationEntry {"无人站", "127.0.0.1", 9});
    WriteList(list, 0, nullptr);
    CLoginDialog dlg("张三", "pw");
    bool reported = false, over = false;
    login = [&](CWnd* w) {
        reported = Pump([&] { return !messages.empty(); });
        // The message can come before the test is over, and a Cancel during the test would not
        // close the dialog.
        over = Pump(TestOver);
        Click(w, IDCANCEL);
    };
    EXPECT_EQ(Run(dlg), IDCANCEL);
    EXPECT_TRUE(reported);
    EXPECT_TRUE(over);
    // ASSERT, because the next line reads the first element.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], kSpeedTestFailed);
}

TEST_F(LoginDialogTest, CommSettingsRefillTheListAndReportAChange) {
    WriteList({{"电信主站", "10.0.0.1", 7709}, {"联通主站", "10.0.0.2", 7710}, {"移动主站", "10.0.0.3", 7711}}, 0, "1");
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        // Written again for each pass, since the pass before removed a station from the file.
        WriteList({{"电信主站", "10.0.0.1", 7709}, {"联通主站", "10.0.0.2", 7710}, {"移动主站", "10.0.0.3", 7711}}, 0, "1");
        CLoginDialog dlg("张三", "pw");
        int currentInSettings = -2, selected = -2;
        std::vector<std::string> lines;
        settings = [&](CWnd* s) {
            auto* list = static_cast<CComboBox*>(s->GetDlgItem(1072));
            currentInSettings = list->GetCurSel();
            list->SetCurSel(0);
            Click(s, 1073);  // the first station goes, the others move down
            Click(s, ok ? IDOK : IDCANCEL);
        };
        login = [&](CWnd* w) {
            List(w)->SetCurSel(2);
            Click(w, 1001);
            lines = Lines(w);
            selected = Selection(w);
            Click(w, IDOK);
        };
        EXPECT_EQ(Run(dlg), IDOK);
        EXPECT_EQ(currentInSettings, 2);  // the login dialog's choice was written first
        EXPECT_EQ(lines, (std::vector<std::string> {" 1\t联通主站", " 2\t移动主站"}));
        EXPECT_EQ(dlg.m_bSettingsChanged, ok ? TRUE : FALSE);
        // OK chose the first line; a cancel kept the chosen station, now numbered 1.
        EXPECT_EQ(selected, ok ? 0 : 1);
        EXPECT_EQ(g_CurStationIndex, ok ? 0 : 1);
        // Two stations remain in both passes: the removal reaches the profile at once, even when
        // the settings are then cancelled and report no change.
        EXPECT_EQ(Get("可选站数"), "2");
    }
}

namespace {

// The part of a speed test result that a case varies; the test derives the total time from it.
struct Measured {
    int replies;
    double averageMs;
    DWORD limit;
    DWORD load;
};
// pick is the expected index into stations, -1 for none; what is printed when the case fails.
struct PickCase {
    const char* what;
    std::vector<Measured> stations;
    int pick;
};

class PickFastestTest : public ::testing::TestWithParam<PickCase> {};

// Calls the choice directly with made-up results, so the rules are checked without dialog, network
// or clock.
TEST_P(PickFastestTest, FastestOrLeastLoadedWithinFivePercent) {
    std::vector<ST_TestSpeedResult> results;
    for (const Measured& m : GetParam().stations) {
        ST_TestSpeedResult r {};
        r.replies = (int16_t)m.replies;
        r.averageMs = m.averageMs;
        // Kept consistent with the average: 10 replies of 104 ms give 1040.
        r.totalMs = (DWORD)(m.averageMs * m.replies);
        r.stationLimit = m.limit;
        r.stationLoad = m.load;
        results.push_back(r);
    }
    EXPECT_EQ(PickFastestStation(results.data(), (int)results.size()), GetParam().pick) << GetParam().what;
}

// 104 ms is 4 % above 100, so the load decides and 10 beats 50; 106 ms is 6 % above, so the faster
// station stays. A limit of 0 means no limit, as load 50 with limit 0 still wins. 0x80000000 is
// negative when signed and so below load 1, which makes that station full. A station without
// replies has an average of 0 but must not count as the fastest.
INSTANTIATE_TEST_SUITE_P(Results, PickFastestTest, ::testing::Values(
    PickCase {"within 5 %, less loaded", {{10, 100, 0, 50}, {10, 104, 0, 10}}, 1},
    PickCase {"beyond 5 %", {{10, 100, 0, 50}, {10, 106, 0, 10}}, 0},
    PickCase {"a tie keeps the earlier", {{10, 100, 0, 10}, {10, 100, 0, 10}}, 0},
    PickCase {"full: limit not above load", {{10, 5, 100, 100}, {10, 80, 0, 0}}, 1},
    PickCase {"full: limit below load", {{10, 5, 50, 100}, {10, 80, 200, 100}}, 1},
    PickCase {"limit compared signed", {{10, 5, 0x80000000u, 1}, {10, 80, 0, 0}}, 1},
    PickCase {"never answered", {{0, 0, 0, 0}, {3, 300, 0, 9}}, 1},
    PickCase {"none answered", {{0, 0, 0, 0}, {0, 0, 0, 0}}, -1},
    PickCase {"no stations", {}, -1}));

}  // namespace
