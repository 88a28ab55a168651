// Keys from a real X server: a held key arrives as release+press pairs at one timestamp, which
// the toolkit marks as repeats only when the press is already queued. The messages must still
// read as Windows gives them: one fresh key-down per press, repeats marked, one key-up.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/dialogs/MessageBox.h"
#include "tests/platform/XSession.h"

namespace {

std::string KeyName(WPARAM vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, char(vk));
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return "kp" + std::to_string(vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SHIFT: return "shift";
    case VK_NUMLOCK: return "numlock";
    case VK_RETURN: return "enter";
    case VK_END: return "end";
    default: return "?";
    }
}

// The key messages as a line of tokens: "Av" a fresh A down, "A=" a repeat, "A^" the key-up.
std::string Trace(const std::vector<Seen>& log, std::string* chars, std::string* faults, size_t* downs) {
    std::string trace;
    LPARAM lastDown = 0;
    for (const Seen& s : log) {
        DWORD lp = (DWORD)s.lParam;
        bool previous = lp & (1u << 30), released = lp & (1u << 31);
        const std::string key = KeyName(s.wParam);
        if (s.message == WM_KEYDOWN) {
            trace += std::string(trace.empty() ? "" : " ") + key + (previous ? "=" : "v");
            if (LOWORD(lp) != 1 || released) *faults += "bad key-down lParam " + std::to_string(lp) + "; ";
            lastDown = s.lParam;
            ++*downs;
        } else if (s.message == WM_KEYUP) {
            trace += std::string(trace.empty() ? "" : " ") + key + "^";
            if (LOWORD(lp) != 1 || !previous || !released) *faults += "bad key-up lParam " + std::to_string(lp) + "; ";
        } else if (s.message == WM_CHAR) {
            *chars += char(s.wParam);
            if (s.lParam != lastDown) *faults += "a character without its key-down's lParam; ";
        }
    }
    return trace;
}

// Runs of one repeat token shrink to "A=+": how many repeats a hold gives is the server's affair.
std::string Squeeze(const std::string& trace) {
    std::string out, last;
    size_t start = 0;
    while (start < trace.size()) {
        size_t end = trace.find(' ', start);
        if (end == std::string::npos) end = trace.size();
        std::string token = trace.substr(start, end - start);
        start = end + 1;
        if (token.size() >= 2 && token.back() == '=') {
            if (last == token) continue;
            last = token;
            token += "+";
        } else {
            last.clear();
        }
        out += (out.empty() ? "" : " ") + token;
    }
    return out;
}

// Keys still down by the platform's state, by name.
std::string KeysLeftDown() {
    std::string down;
    for (int vk = 1; vk < 256; ++vk) {
        if (GetKeyState(vk) < 0) down += (down.empty() ? "" : " ") + KeyName((WPARAM)vk);
    }
    return down;
}

struct XKeyCase {
    const char* name;
    std::vector<std::vector<std::string>> steps;  // xdotool arguments, run one after another
    const char* trace;
    const char* chars;
    const char* layout { nullptr };  // typed on this keyboard layout (the US one when null)
};

// A window of our own run modal, answered as a dialog is: Enter for OK, Escape for cancel.
class AnswerWnd : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
            EndModalLoop(wParam == VK_RETURN ? IDOK : IDCANCEL);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A window whose fresh press of one key asks in a box or a modal window of ours, as an order
// screen asks for confirmation; it may ask once more a while after the first answer, as a login
// brings its next box.
class AskingWnd : public RecordingWnd {
public:
    enum Ask { kNothing, kBox, kOwnModal };

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (m_ask != kNothing && message == WM_KEYDOWN && wParam == m_askKey && !(lParam & (1 << 30))) {
            AskNow();
            return 0;
        }
        return RecordingWnd::WindowProc(message, wParam, lParam);
    }

    void Reset(Ask ask, UINT askKey, int nAskAgainMs = -1) {
        m_ask = ask;
        m_askKey = askKey;
        m_nAskAgainMs = nAskAgainMs;
        m_answers.clear();
        m_keysDownAtAsk.clear();
        m_bBoxTimedOut = false;
        Clear();
    }

    Ask m_ask { kNothing };
    UINT m_askKey { VK_RETURN };
    int m_nAskAgainMs { -1 };   // asks once more this long after the first answer; -1 not
    std::vector<int> m_answers;  // one per box, in order
    std::vector<std::string> m_keysDownAtAsk;
    bool m_bBoxTimedOut { false };

private:
    void AskNow() {
        m_keysDownAtAsk.push_back(KeysLeftDown());
        m_answers.push_back(m_ask == kBox ? AskInBox() : AskInOwnWindow());
        if (m_nAskAgainMs < 0) return;
        QTimer::singleShot(std::exchange(m_nAskAgainMs, -1), [this] { AskNow(); });
    }

    int AskInBox() {
        // Should the box never hear its answer, it goes after a while and the test says so.
        BoxWatchdog watchdog([this] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                m_bBoxTimedOut = true;
                box->close();
            }
        });
        return ::MessageBox(m_hWnd, "send?", "confirm", MB_OKCANCEL);
    }

    int AskInOwnWindow() {
        AnswerWnd ask;
        if (!ask.CreateEx(0, nullptr, "confirm", WS_POPUP | WS_CAPTION | WS_VISIBLE, CRect(100, 100, 300, 200), this, 0)) return -1;
        ask.SetFocus();
        BoxWatchdog watchdog([this, &ask] {
            m_bBoxTimedOut = true;
            ask.EndModalLoop(-1);
        });
        const int answer = ask.RunModalLoop();
        ask.DestroyWindow();
        return answer;
    }
};

// The toolkit on a virtual screen of its own, with a window of ours that has the keyboard.
std::string WindowTitle() { return "held-key-" + std::to_string(getpid()); }

void StartWithWindow(XSession& x, AskingWnd& w) {
    ASSERT_NO_FATAL_FAILURE(x.Start());
    const std::string title = WindowTitle();
    ASSERT_TRUE(w.CreateEx(0, nullptr, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 350, 250), nullptr, 0));
    w.SetFocus();
    x.Focus(title, &w.m_log);
    ASSERT_EQ(::GetFocus(), w.m_hWnd);
}

// The key messages of one key in a window's log.
std::vector<Seen> KeyMessages(const std::vector<Seen>& log, UINT vk) {
    std::vector<Seen> out;
    for (const Seen& s : log) {
        if ((s.message == WM_KEYDOWN || s.message == WM_KEYUP) && s.wParam == vk) out.push_back(s);
    }
    return out;
}

}  // namespace

TEST(HeldKeyUnderX, PressesRepeatsAndReleasesReadAsWindowsGivesThem_OwnProcess) {
    AskingWnd w;
    XSession x;
    ASSERT_NO_FATAL_FAILURE(StartWithWindow(x, w));
    // Another program's window takes the keyboard for the case that releases a key elsewhere.
    const std::string xlogo = FindOnPath("xlogo"), elsewhere = "xlogo";
    ASSERT_FALSE(xlogo.empty()) << "xlogo is needed: run scripts/setup";
    pid_t other = Spawn({xlogo, "-geometry", "100x100+500+400"});
    ASSERT_GT(other, 0);
    const std::string title = WindowTitle();
    // A second window of ours that a key can be sent to alone (xdotool types a key meant for
    // the window that has the keyboard through the server); the toolkit gives it to the first.
    CWnd side;
    const std::string sideTitle = title + "-side";
    ASSERT_TRUE(side.CreateEx(0, nullptr, sideTitle.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(400, 50, 500, 150), nullptr, 0));
    w.SetFocus();
    x.Focus(title, &w.m_log);

    const XKeyCase cases[] = {
        {"a held key", {{"keydown", "a", "sleep", "2", "keyup", "a"}}, "Av A=+ A^", nullptr},
        {"five taps", {{"key", "--delay", "150", "a", "a", "a", "a", "a"}}, "Av A^ Av A^ Av A^ Av A^ Av A^", "aaaaa"},
        {"a typed word", {{"type", "letter"}}, "Lv L^ Ev E^ Tv T^ Tv T^ Ev E^ Rv R^", "letter"},
        {"released while another program had the keyboard",
         {{"keydown", "a", "search", "--sync", "--name", elsewhere, "windowfocus", "--sync", "%1", "keyup", "a"},
          {"search", "--sync", "--name", title, "windowfocus", "--sync", "%1", "key", "a"}},
         "Av Av A^", "aa"},
        {"held to repeat and released while another program had the keyboard",
         {{"keydown", "a", "sleep", "1", "search", "--sync", "--name", elsewhere, "windowfocus", "--sync", "%1", "sleep", "0.3", "keyup", "a"},
          {"search", "--sync", "--name", title, "windowfocus", "--sync", "%1", "key", "a"}},
         "Av A=+ Av A^", nullptr},
        // A press sent to a window alone (XSendEvent, with no Num Lock in its state), whose
        // release never comes, leaves nothing behind: the next real press of its key reads as
        // what the key is now.
        {"a keypad press sent alone, then the key under another name",
         {{"key", "Num_Lock"}, {"search", "--name", sideTitle, "keydown", "--window", "%1", "KP_End"}, {"key", "KP_End"}, {"key", "Num_Lock"}},
         "numlockv numlock^ endv kp1v kp1^ numlockv numlock^", "1"},
        // A key whose name changes between its press and its release (a modifier pressed
        // meanwhile) comes up as the key it went down as, and its next press is fresh.
        {"a keypad key released as another with Shift",
         {{"key", "Num_Lock"}, {"keydown", "KP_End", "keydown", "Shift_L", "keyup", "KP_End", "keyup", "Shift_L", "key", "KP_End"}, {"key", "Num_Lock"}},
         "numlockv numlock^ kp1v shiftv kp1^ shift^ kp1v kp1^ numlockv numlock^", "11"},
        {"a digit released as its shifted symbol",
         {{"keydown", "7", "keydown", "Shift_L", "keyup", "7", "keyup", "Shift_L", "key", "7"}}, "7v shiftv 7^ shift^ 7v 7^", "77", "de"},
        {"a letter released as its AltGr symbol",
         {{"keydown", "q", "keydown", "ISO_Level3_Shift", "keyup", "q", "keyup", "ISO_Level3_Shift", "key", "q"}}, "Qv Q^ Qv Q^", "qq", "de"},
    };
    for (const XKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        w.Clear();
        if (c.layout) x.SetLayout(c.layout);
        for (const auto& step : c.steps) x.Run(step, elsewhere);
        if (c.layout) x.SetLayout("us");
        std::vector<Seen> keys;
        for (const Seen& s : w.m_log) {
            if (s.message >= WM_KEYFIRST && s.message <= WM_KEYLAST && s.wParam != VK_F12) keys.push_back(s);
        }
        std::string chars, faults;
        size_t downs = 0;
        const std::string trace = Trace(keys, &chars, &faults, &downs);
        EXPECT_EQ(Squeeze(trace), c.trace) << trace;
        EXPECT_EQ(chars, c.chars ? std::string(c.chars) : std::string(downs, 'a'));  // a held key types per key-down
        EXPECT_EQ(faults, "");
        EXPECT_EQ(KeysLeftDown(), "");
    }

    // A held Enter that opens a box does not answer it: the box waits for a key of its own.
    for (AskingWnd::Ask ask : {AskingWnd::kBox, AskingWnd::kOwnModal}) {
        SCOPED_TRACE(ask == AskingWnd::kBox ? "the toolkit's box" : "a modal window of ours");
        w.Reset(ask, VK_RETURN);
        x.Run({"keydown", "Return", "sleep", "1.5", "keyup", "Return", "sleep", "0.3", "key", "Escape"});
        EXPECT_EQ(w.m_answers, std::vector<int>({IDCANCEL})) << "the hold that opened the box answered it";
        EXPECT_FALSE(w.m_bBoxTimedOut) << "the box never had the keyboard";
    }
    w.Reset(AskingWnd::kNothing, 0);
    side.DestroyWindow();
    kill(other, SIGTERM);
    waitpid(other, nullptr, 0);
}

// One intent at a box, one action: a held Enter that answers a box reaches neither the window
// below it nor a box that comes up while the key is still down, and a key sent to the box alone
// (an on-screen keyboard's, with XSendEvent) answers it once and leaves no key down.
TEST(HeldKeyUnderX, AKeyAnswersOneBoxOnce_OwnProcess) {
    AskingWnd w;
    XSession x;
    ASSERT_NO_FATAL_FAILURE(StartWithWindow(x, w));
    for (AskingWnd::Ask ask : {AskingWnd::kBox, AskingWnd::kOwnModal}) {
        SCOPED_TRACE(ask == AskingWnd::kBox ? "the toolkit's box" : "a modal window of ours");
        // The hot key held opens one box; Enter held answers it; the second box comes up while
        // Enter is still down and waits for Escape.
        w.Reset(ask, 'B', 1000);
        x.Run({"keydown", "b", "sleep", "1", "keyup", "b", "sleep", "0.3", "keydown", "Return", "sleep", "2", "keyup", "Return", "sleep", "0.3", "key", "Escape"});
        EXPECT_EQ(w.m_answers, std::vector<int>({IDOK, IDCANCEL}));
        EXPECT_FALSE(w.m_bBoxTimedOut) << "a box never had the keyboard";
        std::string chars, faults;
        size_t downs = 0;
        const std::string below = Trace(KeyMessages(w.m_log, VK_RETURN), &chars, &faults, &downs);
        EXPECT_EQ(downs, 0u) << "the hold reached the window below: " << below;

        // Enter sent with XSendEvent (as an on-screen keyboard sends it, here to the window
        // below; the toolkit gives it to the box that has the keyboard), its release never
        // coming: it answers the first box and leaves no key down, so that the real Enter that
        // follows answers the second box and the next one at the window is a fresh press.
        w.Reset(ask, 'B', 1000);
        x.Run({"key", "b", "sleep", "1", "search", "--name", WindowTitle(), "keydown", "--window", "%1", "Return", "sleep", "2", "key", "Return"});
        EXPECT_EQ(w.m_answers, std::vector<int>({IDOK, IDOK}));
        ASSERT_EQ(w.m_keysDownAtAsk.size(), 2u);
        EXPECT_EQ(w.m_keysDownAtAsk[1], "") << "the key sent to the box alone stayed down";
        EXPECT_FALSE(w.m_bBoxTimedOut) << "a box never had the keyboard";
        w.Clear();
        x.Run({"key", "Return"});
        EXPECT_EQ(Trace(KeyMessages(w.m_log, VK_RETURN), &chars, &faults, &downs), "enterv enter^");
    }
    w.Reset(AskingWnd::kNothing, 0);
}
