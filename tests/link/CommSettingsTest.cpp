// The station list dialogs as VMSetCommOptions shows them, driven through the modal-dialog
// hook: what they show and what they leave in the profile INI.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "link/VmTcp.h"
#include "platform/controls/ComboBox.h"
#include "platform/gdi/DC.h"
#include "platform/dialogs/Dialog.h"
#include "platform/core/EventLoop.h"
#include "platform/gdi/Gdi.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/MessageBox.h"
#include "tests/platform/TempDir.h"

namespace {

// Drives the station list dialog and its entry dialog without a user and checks the outcome in a
// temporary profile INI. A test writes stations into the INI, sets a script for the list dialog
// and queues inputs for the entry dialogs, then calls Run, which blocks until the list dialog
// closes. The modal hook tells the two dialogs apart and feeds them, and the message box hook
// records what would have been shown. Adding, editing and deleting reach the INI at once; OK or
// Cancel in the list decides only about the current station.
const char kSection[] = "行情主站";

struct Station {
    const char* name;
    const char* address;
    const char* port;  // null: no "Port%d" key
};

// One message box as the hook received it; tests compare the text and count the entries to prove
// that no other box came up.
struct Shown {
    CString text;
    CString caption;
};

// The entry dialog: what it was opened with, and what the test types into it.
struct EntryInput {
    const char* name;
    const char* address;
    const char* port;
};

}  // namespace

// Holds the INI, the queued inputs and the records of what was shown. The hooks work on these
// members while a dialog is open, so a test has to fill script and inputs before it calls Run.
class CommSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        ini = dir / "vmClient.ini";
        ASSERT_EQ(VMDllInit(ini.c_str()), 1);
        // Answers OK at once, so a message box cannot stop the test.
        platform::SetMessageBoxHook([this](const CString& text, const CString& caption, UINT) {
            shown.push_back(Shown {text, caption});
            return IDOK;
        });
        // The settings dialog runs the test's script; an entry dialog opened from it types the
        // next input and presses OK, or cancels when there is none.
        platform::SetModalDialogHook([this](CWnd* w) {
            // Of the two dialogs only the station list has control 1072, the combo box, so its
            // presence decides which one has opened.
            if (w->GetDlgItem(1072)) {
                ++settingsShown;
                settings = w;
                if (script) script(w);
                return;
            }
            // The fields are read before anything is typed, so opened shows what the dialog itself
            // filled in.
            CString name, address, port;
            w->GetDlgItemText(1036, name);
            w->GetDlgItemText(1068, address);
            w->GetDlgItemText(1069, port);
            opened.push_back({name, address, port});
            // With no input left the dialog has to be cancelled here, since nobody else would
            // close it and its modal loop would keep waiting.
            if (inputs.empty()) {
                Click(w, IDCANCEL);
                return;
            }
            EntryInput in = inputs.front();
            // The input is taken off the queue before OK is pressed, so whatever is left
            // afterwards belongs to a retry or to the next entry dialog.
            inputs.erase(inputs.begin());
            w->SetDlgItemText(1036, in.name);
            w->SetDlgItemText(1068, in.address);
            w->SetDlgItemText(1069, in.port);
            Click(w, IDOK);
            if (w->IsWindowVisible() && !inputs.empty()) {  // refused: the next input is the fix
                EntryInput fix = inputs.front();
                inputs.erase(inputs.begin());
                w->SetDlgItemText(1036, fix.name);
                w->SetDlgItemText(1068, fix.address);
                w->SetDlgItemText(1069, fix.port);
                Click(w, IDOK);
            }
        });
    }
    // Both hooks hold a pointer to this fixture and would outlive it if they were not removed.
    void TearDown() override {
        platform::SetModalDialogHook(nullptr);
        platform::SetMessageBoxHook(nullptr);
    }

    // Writes the count, the current index and the numbered keys of each station, counting from 0:
    // the second station gets Name1, Address1 and Port1. A current index of -1 stands for no
    // selection.
    void WriteStations(const std::vector<Station>& stations, int current) {
        Write("可选站数", std::to_string(stations.size()).c_str());
        Write("当前站", std::to_string(current).c_str());
        for (size_t n = 0; n < stations.size(); ++n) {
            Write(Key("Name", (int)n).c_str(), stations[n].name);
            Write(Key("Address", (int)n).c_str(), stations[n].address);
            Write(Key("Port", (int)n).c_str(), stations[n].port);
        }
    }
    // A null value removes the key, as the profile API defines it. Stations without a port and the
    // reset of the station count rely on this.
    void Write(const char* key, const char* value) { WritePrivateProfileString(kSection, key, value, ini.c_str()); }
    static std::string Key(const char* base, int n) { return base + std::to_string(n); }
    // A key's value, or "-" when the key is missing.
    std::string Get(const std::string& key) const {
        char buf[256];
        GetPrivateProfileString(kSection, key.c_str(), "-", buf, sizeof buf, ini.c_str());
        return buf;
    }
    std::string Get(const char* base, int n) const { return Get(Key(base, n)); }

    // The click is sent, not posted, so its handler has finished when this returns. A click on Add
    // therefore comes back only after the entry dialog has been filled in and closed, and the list
    // can be read right away.
    static void Click(CWnd* w, int id) { w->GetDlgItem(id)->SendMessage(BM_CLICK); }
    // Works for the station list only, because the cast relies on control 1072 being its combo
    // box.
    static CComboBox* List(CWnd* w) { return static_cast<CComboBox*>(w->GetDlgItem(1072)); }
    static std::vector<std::string> Lines(CWnd* w) {
        std::vector<std::string> lines;
        for (int i = 0; i < List(w)->GetCount(); ++i) {
            CString s;
            List(w)->GetLBText(i, s);
            lines.emplace_back(s.c_str());
        }
        return lines;
    }
    // Setting the selection from code sends the dialog no change notification, unlike a choice
    // made by a user.
    static void Select(CWnd* w, int i) { List(w)->SetCurSel(i); }

    // Runs the dialog to its end. The result is 1 when it was closed with OK and 0 when it was
    // cancelled.
    int Run() { return VMSetCommOptions(kSection, nullptr); }

    TempDir dir;
    std::string ini;
    // Runs inside the open station list and has to end with a click that closes it.
    std::function<void(CWnd*)> script;
    // Used up from the front: one for an entry dialog that accepts it, two when the first is
    // refused.
    std::vector<EntryInput> inputs;
    // Name, address and port, in this order, for every entry dialog the hook has met.
    std::vector<std::vector<CString>> opened;
    std::vector<Shown> shown;
    CWnd* settings { nullptr };
    int settingsShown { 0 };
};

TEST_F(CommSettingsTest, ShowsEntriesAsNameColonAddressWithTheCurrentSelected) {
    WriteStations({{"电信主站", "10.0.0.1", "7709"}, {"联通主站", "quotes.example", "7711"}}, 1);
    std::vector<std::string> lines;
    // The start value -2 differs from -1, the combo box's answer for no selection, so a script
    // that never ran cannot pass for an empty selection.
    int sel = -2;
    CString caption;
    script = [&](CWnd* w) {
        lines = Lines(w);
        sel = List(w)->GetCurSel();
        w->GetWindowText(caption);
        Click(w, IDCANCEL);
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(lines, (std::vector<std::string> {"电信主站:10.0.0.1", "联通主站:quotes.example"}));
    EXPECT_EQ(sel, 1);
    EXPECT_EQ(caption, "通讯设置");
    EXPECT_EQ(Get("当前站"), "1");
}

// The typed address has a blank on both sides and is stored without them. The new line becomes the
// selected one in the list, but since the dialog is cancelled the current station stays 0.
TEST_F(CommSettingsTest, AddWritesTheEntryAtOnceAndCancelKeepsIt) {
    WriteStations({{"电信主站", "10.0.0.1", "7709"}}, 0);
    std::vector<std::string> lines;
    int sel = -2;
    inputs = {{"移动主站", " 127.0.0.1 ", "7712"}};
    script = [&](CWnd* w) {
        Click(w, 1071);
        lines = Lines(w);
        sel = List(w)->GetCurSel();
        Click(w, IDCANCEL);
    };
    EXPECT_EQ(Run(), 0);
    // A new entry starts empty with the port text "8001".
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (std::vector<CString> {"", "", "8001"}));
    EXPECT_EQ(lines, (std::vector<std::string> {"电信主站:10.0.0.1", "移动主站:127.0.0.1"}));
    EXPECT_EQ(sel, 1);
    EXPECT_EQ(Get("可选站数"), "2");
    EXPECT_EQ(Get("Name", 1), "移动主站");
    EXPECT_EQ(Get("Address", 1), "127.0.0.1");
    EXPECT_EQ(Get("Port", 1), "7712");
    EXPECT_EQ(Get("当前站"), "0");  // cancel leaves only the current station as it was
}

struct PortCase {
    const char* text;
    const char* stored;
};
// Joins the dialog fixture with a port text as parameter, so each text starts from a new INI
// without stations.
class StoredPortTest : public CommSettingsTest, public ::testing::WithParamInterface<PortCase> {};

// The leading digits count, so "7709x" gives 7709. Texts that yield no number and the number 0 end
// as 8000, without any message. 65535 is the highest port there is and is kept as it is.
TEST_P(StoredPortTest, PortTextIsStoredAsItsNumberOr8000) {
    inputs = {{"", "127.0.0.1", GetParam().text}};
    script = [&](CWnd* w) {
        Click(w, 1071);
        Click(w, IDOK);
    };
    EXPECT_EQ(Run(), 1);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(Get("Port", 0), GetParam().stored);
    EXPECT_EQ(Get("Name", 0), "");  // the name may be empty
    EXPECT_EQ(Get("当前站"), "0");
}

INSTANTIATE_TEST_SUITE_P(Texts, StoredPortTest, ::testing::Values(
    PortCase {"0", "8000"},
    PortCase {"abc", "8000"},
    PortCase {"", "8000"},
    PortCase {"8001", "8001"},
    PortCase {"7709x", "7709"},
    PortCase {"65535", "65535"}));

TEST_F(CommSettingsTest, EntryDialogRefusesNoAddressAndABadPort) {
    struct Case {
        EntryInput bad;
        const char* message;
    };
    for (const Case& c : {Case {{"a", "", "8001"}, "请输入主站的Internet地址!"},
                          Case {{"a", "   ", "8001"}, "请输入主站的Internet地址!"},
                          Case {{"a", "127.0.0.1", "-1"}, "请输入主站的监听端口号!"},
                          Case {{"a", "127.0.0.1", "70000"}, "请输入主站的监听端口号!"}}) {
        shown.clear();
        // Removing the count empties the list again, so in each round the added station is number
        // 0 and overwrites the keys of the round before.
        Write("可选站数", nullptr);
        // The first input is refused with a message and the second is typed into the same dialog,
        // so one click on Add uses both.
        inputs = {c.bad, {"b", "127.0.0.2", "7000"}};
        script = [&](CWnd* w) {
            Click(w, 1071);
            Click(w, IDOK);
        };
        EXPECT_EQ(Run(), 1);
        ASSERT_EQ(shown.size(), 1u) << c.message;
        EXPECT_EQ(shown[0].text, c.message);
        EXPECT_EQ(shown[0].caption, "增加主站");
        EXPECT_EQ(Get("Address", 0), "127.0.0.2");  // the fix typed into the dialog that stayed
        EXPECT_EQ(Get("Port", 0), "7000");
        EXPECT_EQ(Get("可选站数"), "1");
    }
}

// The entry keeps its place and the count stays 3. Port "abc" has no digits and is stored as 8000.
// OK then makes the selected line current, which moves the current station from 0 to 1.
TEST_F(CommSettingsTest, EditFillsTheEntryAndRewritesIt) {
    WriteStations({{"电信主站", "10.0.0.1", "7709"}, {"联通主站", "10.0.0.2", nullptr}, {"移动主站", "10.0.0.3", "7712"}}, 0);
    std::vector<std::string> lines;
    int sel = -2;
    inputs = {{"联通二号", "10.0.0.22", "abc"}};
    script = [&](CWnd* w) {
        Select(w, 1);
        Click(w, 1074);
        lines = Lines(w);
        sel = List(w)->GetCurSel();
        Click(w, IDOK);
    };
    EXPECT_EQ(Run(), 1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (std::vector<CString> {"联通主站", "10.0.0.2", "8000"}));  // no port key: the connect's 8000
    EXPECT_EQ(lines, (std::vector<std::string> {"电信主站:10.0.0.1", "联通二号:10.0.0.22", "移动主站:10.0.0.3"}));
    EXPECT_EQ(sel, 1);
    EXPECT_EQ(Get("Name", 1), "联通二号");
    EXPECT_EQ(Get("Address", 1), "10.0.0.22");
    EXPECT_EQ(Get("Port", 1), "8000");
    EXPECT_EQ(Get("可选站数"), "3");
    EXPECT_EQ(Get("当前站"), "1");
}

TEST_F(CommSettingsTest, EditAndDeleteWithoutSelectionDoNothing) {
    // The stored index -1 opens the list with no line selected, which is the state both buttons
    // have to cope with.
    WriteStations({{"电信主站", "10.0.0.1", "7709"}}, -1);
    script = [&](CWnd* w) {
        Click(w, 1074);
        Click(w, 1073);
        EXPECT_EQ(Lines(w).size(), 1u);
        Click(w, IDCANCEL);
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(Get("可选站数"), "1");
    EXPECT_EQ(Get("Name", 0), "电信主站");
}

// Deleting entry 1 of four moves entries 2 and 3 to 1 and 2 and removes the keys numbered 3. All
// of it is in the INI although the dialog is cancelled afterwards.
TEST_F(CommSettingsTest, DeletingAMiddleEntryMovesTheLaterOnesDown) {
    WriteStations({{"电信主站", "10.0.0.1", "7709"},
                   {"联通主站", "10.0.0.2", "7710"},
                   {"移动主站", "10.0.0.3", nullptr},
                   {"教育网", "10.0.0.4", "7713"}},
                  2);
    std::vector<std::string> lines;
    int sel = -2;
    script = [&](CWnd* w) {
        Select(w, 1);
        Click(w, 1073);
        lines = Lines(w);
        sel = List(w)->GetCurSel();
        Click(w, IDCANCEL);
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(lines, (std::vector<std::string> {"电信主站:10.0.0.1", "移动主站:10.0.0.3", "教育网:10.0.0.4"}));
    EXPECT_EQ(sel, 0);  // the first line is selected
    EXPECT_EQ(Get("可选站数"), "3");
    EXPECT_EQ(Get("Name", 0), "电信主站");
    EXPECT_EQ(Get("Name", 1), "移动主站");
    EXPECT_EQ(Get("Address", 1), "10.0.0.3");
    // Port1 held 7710 before the delete. The entry that moves there has no port, so the old key
    // must be removed, or the station would take over the port of the deleted one.
    EXPECT_EQ(Get("Port", 1), "-");  // still missing, not an empty port 0
    EXPECT_EQ(Get("Name", 2), "教育网");
    EXPECT_EQ(Get("Port", 2), "7713");
    EXPECT_EQ(Get("Name", 3), "-");
    EXPECT_EQ(Get("Address", 3), "-");
    EXPECT_EQ(Get("Port", 3), "-");
    // The current station moved down with its entry, so a cancel still names it.
    EXPECT_EQ(Get("当前站"), "1");
}

// The current index 1 would point past the single entry left, so it falls back to 0 even though
// the dialog is cancelled.
TEST_F(CommSettingsTest, DeletingTheCurrentEntryMakesTheFirstCurrent) {
    WriteStations({{"电信主站", "10.0.0.1", "7709"}, {"联通主站", "10.0.0.2", "7710"}}, 1);
    script = [&](CWnd* w) {
        Select(w, 1);
        Click(w, 1073);
        Click(w, IDCANCEL);
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Get("可选站数"), "1");
    EXPECT_EQ(Get("当前站"), "0");
}

TEST_F(CommSettingsTest, DeletingTheOnlyEntryLeavesAnEmptyListAndOkStoresMinusOne) {
    WriteStations({{"电信主站", "10.0.0.1", "7709"}}, 0);
    // Filled beforehand so that the check for an empty list fails if the script never assigned it.
    std::vector<std::string> lines {"x"};
    script = [&](CWnd* w) {
        Select(w, 0);
        Click(w, 1073);
        lines = Lines(w);
        Click(w, IDOK);
    };
    EXPECT_EQ(Run(), 1);
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(Get("可选站数"), "0");
    EXPECT_EQ(Get("Name", 0), "-");
    EXPECT_EQ(Get("当前站"), "-1");
}

// With stations to choose from, OK insists on a selection: one message, and the dialog stays. An
// empty list is different, since there OK closes and stores -1.
TEST_F(CommSettingsTest, OkWithEntriesButNoneSelectedStaysOpen) {
    WriteStations({{"电信主站", "10.0.0.1", "7709"}, {"联通主站", "10.0.0.2", "7710"}}, -1);
    bool openAfterOk = false;
    script = [&](CWnd* w) {
        Click(w, IDOK);
        // Read between the two clicks, because only at this point can a refused OK be told from an
        // accepted one.
        openAfterOk = w->IsWindowVisible() != FALSE;
        Select(w, 1);
        Click(w, IDOK);
    };
    EXPECT_EQ(Run(), 1);
    EXPECT_TRUE(openAfterOk);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "请选择一主站!");
    EXPECT_EQ(shown[0].caption, "通讯设置");
    EXPECT_EQ(Get("当前站"), "1");
}

// The section name has to match exactly; even one trailing blank keeps the dialog from opening.
// Null and empty names are no error either.
TEST_F(CommSettingsTest, OtherSectionsShowNoDialog) {
    for (const char* section : {"ProxySet", "行情主站 ", "", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(VMSetCommOptions(section, nullptr), 0);
        EXPECT_EQ(VMGetLastError(), VM_OK);
    }
    EXPECT_EQ(settingsShown, 0);
}

TEST_F(CommSettingsTest, DialogsAreGreyWithBlackText) {
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    auto grey = [&](CWnd* w, UINT message, HWND hCtl) {
        // Odd colours are set before each message, so a handler that returns the grey brush but
        // forgets to set the colours is noticed.
        dc.SetBkColor(RGB(1, 2, 3));
        dc.SetTextColor(RGB(4, 5, 6));
        // Asks as the system does before painting: the device context goes in, and the brush for
        // the background comes back.
        auto brush = reinterpret_cast<HBRUSH>(w->SendMessage(message, (WPARAM)dc.GetSafeHdc(), (LPARAM)hCtl));
        LOGBRUSH lb {};
        bool isGrey = brush && ::GetObject(brush, sizeof lb, &lb) && lb.lbColor == RGB(192, 192, 192);
        if (isGrey) {
            EXPECT_EQ(dc.GetBkColor(), RGB(192, 192, 192));
            EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
        }
        return isGrey;
    };
    inputs.clear();
    std::vector<bool> results;
    script = [&](CWnd* w) {
        results.push_back(grey(w, WM_CTLCOLORDLG, w->m_hWnd));
        results.push_back(grey(w, WM_CTLCOLORBTN, w->GetDlgItem(1071)->m_hWnd));
        // The entry dialog too, with its labels; its edits stay white.
        platform::SetModalDialogHook([&](CWnd* entry) {
            results.push_back(grey(entry, WM_CTLCOLORDLG, entry->m_hWnd));
            // The label is the window just before the name field in the dialog's order, so it is
            // reached from there without an id of its own.
            results.push_back(grey(entry, WM_CTLCOLORSTATIC, ::GetWindow(entry->GetDlgItem(1036)->m_hWnd, GW_HWNDPREV)));
            results.push_back(grey(entry, WM_CTLCOLOREDIT, entry->GetDlgItem(1036)->m_hWnd));
            CString caption;
            entry->GetWindowText(caption);
            EXPECT_EQ(caption, "行情主站信息");
            Click(entry, IDCANCEL);
        });
        Click(w, 1071);
        Click(w, IDCANCEL);
    };
    EXPECT_EQ(Run(), 0);
    // In order: the list dialog, its Add button, the entry dialog, its label and its edit field.
    // The last one is false because the edit must not get the grey brush.
    EXPECT_EQ(results, (std::vector<bool> {true, true, true, true, false}));
}
