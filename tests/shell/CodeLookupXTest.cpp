// Codes typed fast on a page or a panel of the running client under a real X server on a busy
// machine, as a trader types them: the first key opens the keyboard wizard, and every key reaches
// its line in the order typed, so that Return opens the instrument typed.
#include <sched.h>
#include <signal.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The client's headers before the toolkit's, whose keywords (slots) they use as names.
#include "market/InitData.h"
#include "market/InstrumentLookup.h"
#include "tests/shell/RunningFrame.h"
#include "tools/station/InitialData.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/wm/detail/WndImpl.h"
#include "tests/platform/XSession.h"

namespace {

// 2026-03-25 10:00 China time.
constexpr time_t kTradingMorning = 1774404000;

// The releases of F12 that XSession waits for, wherever the toolkit delivers them.
class F12Marks : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F12 &&
            !static_cast<QKeyEvent*>(e)->isAutoRepeat())
            m_keys.push_back(Seen {nullptr, WM_KEYUP, VK_F12, 0});
        return false;
    }
    std::vector<Seen> m_keys;
};

// A busy loop on every core the test may run on, as long as it lives: the machine of a trader
// whose other programs keep it busy. At the lowest priority, so that the tests beside this one
// keep their pace.
class BusyCores {
public:
    BusyCores() {
        cpu_set_t set;
        const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 2;
        for (int i = 0; i < cores; ++i)
            m_threads.emplace_back([this] {
                setpriority(PRIO_PROCESS, (id_t)gettid(), 19);
                volatile unsigned n = 0;
                while (!m_bStop.load(std::memory_order_relaxed)) n = n + 1;
            });
    }
    ~BusyCores() {
        m_bStop = true;
        for (std::thread& t : m_threads) t.join();
    }

private:
    std::atomic<bool> m_bStop { false };
    std::vector<std::thread> m_threads;
};

struct TypedCode {
    std::string text;  // as the trader types it
    InstrumentKey key;
};

class CodeLookupXTest : public RunningFrameTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(m_x.Start());
        RunningFrameTest::SetUp();
        qApp->installEventFilter(&m_marks);
        CStationInitialData data(7, kTradingMorning);
        const std::vector<BYTE> stocks = data.StockReply(nullptr, 0), futures = data.FuturesReply(nullptr, 0);
        ASSERT_EQ(ProcessInitData(*m_pFrame, stocks.data(), (int)stocks.size()), 1);
        ASSERT_EQ(ProcessInitData(*m_pFrame, futures.data(), (int)futures.size()), 1);
        platform::ProcessPendingEvents();
    }
    void TearDown() override {
        qApp->removeEventFilter(&m_marks);
        RunningFrameTest::TearDown();
    }

    // Shanghai shares, futures contracts and options, by the codes a trader knows them by.
    static std::vector<TypedCode> Codes(size_t stocks, size_t futures, size_t options) {
        std::vector<TypedCode> codes;
        for (int i = 0; i < g_StockCount && stocks; ++i) {
            const InstrumentRecord& r = g_StockTable[i];
            if ((r.key.market & 0xF0) != 0x10 || (r.key.market & 0x0F) == 0 || r.key.code[0] != '6') continue;
            codes.push_back({std::string(r.key.code, 6), r.key});
            --stocks;
        }
        for (int i = 0; i < g_FuturesCount && (futures || options); ++i) {
            const BYTE kind = g_FuturesContracts[i].kind;
            size_t* left = (kind & KIND_OPTION) ? &options : (kind & KIND_FUTURES) ? &futures : nullptr;
            if (!left || !*left) continue;
            char text[31];
            GetInstrumentCodeText(&g_FuturesTable[i], text);
            codes.push_back({text, g_FuturesTable[i].key});
            --*left;
        }
        return codes;
    }

    void FocusFrame() {
        const HWND hFrame = m_pFrame->GetSafeHwnd();
        m_x.FocusWindow(platform::detail::WidgetFromHandle(hFrame)->winId(), &m_marks.m_keys);
        platform::PumpUntil([&] { return ::GetActiveWindow() == hFrame; }, 2000);
    }

    // Runs xdotool to its end while the toolkit goes on.
    static bool Xdo(const std::vector<std::string>& args) {
        std::vector<std::string> command {FindOnPath("xdotool")};
        command.insert(command.end(), args.begin(), args.end());
        const pid_t pid = Spawn(command);
        int status = 0;
        if (pid <= 0) return false;
        if (!platform::PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 30000)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // The code typed on a ranking at `delayMs` a key (with Down after its first `downAfter`
    // characters, when not 0: the list takes the keyboard, and the typing goes back to the line),
    // then Return once every key is read: what went wrong ("" when the page of the instrument
    // typed opened).
    std::string TypeAndOpen(const TypedCode& code, int delayMs, size_t downAfter = 0) {
        m_pFrame->m_CodeLookup.ShowWindow(SW_HIDE);  // a wrong code left it open
        if (Open(272, 0x40) != 1) return "no ranking";
        FocusFrame();
        CCodeLookupPopup& lookup = m_pFrame->m_CodeLookup;
        const std::string delay = std::to_string(delayMs);
        std::vector<std::string> keys {"type", "--delay", delay, code.text};
        if (downAfter) {
            keys = {"key", "--delay", delay};
            for (size_t i = 0; i < code.text.size(); ++i) {
                if (i == downAfter) keys.push_back("Down");
                keys.push_back(code.text[i] == '-' ? "minus" : std::string(1, code.text[i]));
            }
        }
        if (!Xdo(keys)) return "xdotool failed";
        const auto typed = [&] { return lookup.IsWindowVisible() && std::strlen(lookup.GetInput()) == code.text.size(); };
        if (!platform::PumpUntil(typed, 5000)) return std::string("the line read \"") + lookup.GetInput() + "\"";
        const std::string line = lookup.GetInput();
        if (!Xdo({"key", "Return"})) return "xdotool key failed";
        const auto opened = [&] {
            CBasePageView* pView = Active();
            return pView && std::memcmp(&pView->m_Page.code.key, &code.key, sizeof code.key) == 0;
        };
        if (platform::PumpUntil(opened, 5000)) return "";
        CBasePageView* pView = Active();
        return "the line read \"" + line + "\", the page shows " + (pView ? std::string(pView->m_Page.code.key.code, 6) : "nothing");
    }

    // The code typed at `delayMs` a key on the contract button of the panel the command opens,
    // which hands every key to the popup it holds: what went wrong ("" when the line reads it).
    std::string TypeOnPanel(UINT nCommand, UINT nPanelId, const TypedCode& code, int delayMs) {
        m_pFrame->SendMessage(WM_COMMAND, nCommand, 0);
        platform::ProcessPendingEvents();
        CWnd* pPanel = m_pFrame->m_pPanels[nPanelId - 0x800].get();
        if (!pPanel || !pPanel->GetDlgItem(1295)) return "no panel";
        m_x.FocusWindow(platform::detail::WidgetFromHandle(pPanel->GetSafeHwnd())->winId(), &m_marks.m_keys);
        pPanel->GetDlgItem(1295)->SetFocus();
        CCodeLookupPopup& lookup = m_pFrame->m_CodeLookup;
        lookup.SetInput("");
        std::string problem;
        if (!Xdo({"type", "--delay", std::to_string(delayMs), code.text})) problem = "xdotool failed";
        else if (!platform::PumpUntil([&] { return std::strlen(lookup.GetInput()) == code.text.size(); }, 5000) ||
                 strcasecmp(lookup.GetInput(), code.text.c_str()) != 0)
            problem = std::string("the line read \"") + lookup.GetInput() + "\"";
        pPanel->SendMessage(WM_COMMAND, IDCANCEL, 0);
        platform::ProcessPendingEvents();
        return problem;
    }

    // Codes 0 to count - 1 typed in turn at 1 to 5 ms a key, on a bare virtual screen and then
    // under a window manager, with every core busy.
    void TypeEach(size_t count, const std::function<void(size_t i, int delayMs)>& type) {
        for (bool managed : {false, true}) {
            SCOPED_TRACE(managed ? "with a window manager" : "without a window manager");
            if (managed) {
                ASSERT_NO_FATAL_FAILURE(m_x.StartWindowManager());
            }
            BusyCores busy;
            for (size_t i = 0; i < count; ++i) type(i, 1 + (int)(i % 5));
        }
    }

    XSession m_x;
    F12Marks m_marks;
};

}  // namespace

TEST_F(CodeLookupXTest, CodesTypedFastOnABusyMachineOpenTheirInstruments_OwnProcess) {
    const std::vector<TypedCode> codes = Codes(10, 8, 6);
    ASSERT_EQ(codes.size(), 24u);
    TypeEach(codes.size(), [&](size_t i, int delayMs) {
        const size_t downAfter = i % 3 == 2 ? 2 : 0;
        EXPECT_EQ(TypeAndOpen(codes[i], delayMs, downAfter), "")
            << codes[i].text << " at " << delayMs << " ms a key" << (downAfter ? ", Down after two" : "");
    });
}

TEST_F(CodeLookupXTest, CodesTypedFastOnAPanelsContractButtonReachTheLineInOrder_OwnProcess) {
    const std::vector<TypedCode> codes = Codes(2, 2, 2);
    const struct {
        UINT command, panelId;
    } panels[] = { { 32997, 2049 }, { 35005, 2050 }, { 35319, 2051 } };
    TypeEach(codes.size(), [&](size_t i, int delayMs) {
        EXPECT_EQ(TypeOnPanel(panels[i % 3].command, panels[i % 3].panelId, codes[i], delayMs), "")
            << codes[i].text << " at " << delayMs << " ms a key on panel " << panels[i % 3].panelId;
    });
}
