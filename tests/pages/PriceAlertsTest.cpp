// Price alerts: the break rule over a run of prices, the check over the quote tables with the
// line and beep it produces, the alert file across a restart, and the settings panel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/ValueText.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "market/PriceAlerts.h"
#include "pages/AlertListDlg.h"
#include "pages/AlertSettingsDlg.h"
#include "platform/core/EventLoop.h"
#include "resources/Resources.h"
#include "shell/FrameDataFiles.h"
#include "tests/market/SampleTables.h"
#include "tests/pages/MessageLog.h"
#include "tests/platform/TempDir.h"

namespace {

// ---- The break rule ------------------------------------------------------------------------

struct BreakCase {
    // Becomes part of the test's name, so it may hold only letters and digits and must differ from
    // case to case.
    const char* name;
    // A price of 0 means that there is no break on that side.
    int32_t up, down;
    std::vector<int32_t> prices;
    std::vector<int> fired;  // per price: what fired
};

class AlertBreakTest : public ::testing::TestWithParam<BreakCase> {};

// One alert goes through the whole run, because TestPriceAlert remembers in it which side has
// fired. With an up price of 3500, the price 3500 fires, 3510 is silent, 3495 arms it again and
// 3501 fires once more. Reaching the price exactly already counts as a break.
TEST_P(AlertBreakTest, FiresOnceUntilThePriceComesBack) {
    const BreakCase& c = GetParam();
    PriceAlertItem alert {};
    alert.upPrice = c.up;
    alert.downPrice = c.down;
    std::vector<int> fired;
    for (int32_t price : c.prices) fired.push_back(TestPriceAlert(alert, price));
    EXPECT_EQ(fired, c.fired);
}

// The two values are separate bits, so a price that breaks both sides at once can be written as U
// | D.
constexpr int U = ALERT_UP_FIRED, D = ALERT_DOWN_FIRED;

// In the case with both breaks at 3500, the first price fires both. 3501 lies above the down break
// and arms that side again, while the up side stays fired, so the second 3500 gives D alone.
INSTANTIATE_TEST_SUITE_P(Prices, AlertBreakTest, ::testing::Values(
    BreakCase{"UpAtAndAgainAfterComingBack", 3500, 0, {3490, 3500, 3510, 3495, 3501}, {0, U, 0, 0, U}},
    BreakCase{"DownAtAndAgainAfterComingBack", 0, 3400, {3410, 3400, 3390, 3401, 3399}, {0, D, 0, 0, D}},
    BreakCase{"AlreadyAboveFiresAtOnce", 3500, 0, {3600, 3600}, {U, 0}},
    BreakCase{"BothPricesZeroNeverFire", 0, 0, {0, 1, 3500, -5}, {0, 0, 0, 0}},
    BreakCase{"EqualBreaksFireTogether", 3500, 3500, {3500, 3501, 3500}, {U | D, 0, D}},
    BreakCase{"BetweenTheBreaksNothing", 3600, 3400, {3500, 3599, 3401}, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AlertKindTextTest, BothDirectionsHaveTheirOwnText) {
    EXPECT_STREQ(AlertKindText(U), "价位上破");
    EXPECT_STREQ(AlertKindText(D), "价位下破");
    EXPECT_STREQ(AlertKindText(U | D), "价位上下破");
}

// ---- The check over the quotes -------------------------------------------------------------

// 2026-03-10 10:05 China time.
constexpr time_t kQuoteTime = 1773108300;

// Gives the check sample quote tables, an owner window that collects the posted messages, and the
// alert list it writes to. The alerts and their switch are globals, so every test starts with no
// alerts and the switch on.
class PriceAlertCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        RegisterResources();
        InstallSampleStocks();
        InstallSampleFutures();
        g_PriceAlerts.RemoveAll();
        g_PriceAlertsOn = 1;
        g_PriceAlertsChanged = 0;
        ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "frame", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
        ASSERT_TRUE(m_list.Create(314, &m_owner));
        // The list starts hidden, so finding it visible later proves that an alert brought it up.
        m_list.ShowWindow(SW_HIDE);
    }
    void TearDown() override {
        // The list goes before the window that owns it, and the instrument tables go last.
        m_list.DestroyWindow();
        m_owner.DestroyWindow();
        g_PriceAlerts.RemoveAll();
        FreeInstrumentTables();
    }
    // rb2405 (futures 0) traded at a price.
    static void PushFutures(int32_t price, int32_t volume = 6) {
        int32_t* w = g_FuturesQuotes[0].word;
        // A first word whose low 16 bits are 0 means a quote without data, which is not tested.
        // Counting up makes the quote valid and marks each push as new.
        w[QUOTE_STAMP] += 1;
        w[QUOTE_TIME] = (int32_t)kQuoteTime;
        w[QUOTE_LAST_PRICE] = price;
        w[QUOTE_LAST_VOLUME] = volume;
    }
    // The state starts at 0, so neither side has fired yet. An index of -1 stands for an
    // instrument that the tables do not hold.
    void AddAlert(BYTE market, const char* code, int16_t index, int32_t up, int32_t down) {
        PriceAlertItem alert {};
        alert.code = MakeItem(market, code, index);
        alert.upPrice = up;
        alert.downPrice = down;
        g_PriceAlerts.Add(alert);
    }
    // Counts the beep requests posted to the owner and removes them, so a second call sees only
    // what came in between. The filter leaves the other messages in the queue.
    int Beeps() {
        int n = 0;
        MSG msg;
        while (::PeekMessage(&msg, m_owner.GetSafeHwnd(), WM_PLAY_BEEP, WM_PLAY_BEEP, PM_REMOVE)) {
            EXPECT_EQ(msg.wParam, 330u);
            EXPECT_EQ(msg.lParam, 100);
            ++n;
        }
        return n;
    }
    // The five columns are name, direction, time, price and volume, as the user sees them.
    std::vector<std::string> Line(int row) {
        std::vector<std::string> texts;
        for (int c = 0; c < 5; ++c) texts.push_back(m_list.GetList().GetItemText(row, c).str());
        return texts;
    }

    CWnd m_owner;
    CAlertListDlg m_list { nullptr };
};

// Follows one alert over three pushes: 3490 stays below the break and leaves the list hidden, 3512
// adds the line and the beep, and 3520 adds neither because the up side has already fired.
TEST_F(PriceAlertCheckTest, ACrossingPushAddsOneLineAndOneBeep) {
    AddAlert('0', "rb0405", 0, 3500, 0);
    PushFutures(3490);
    CheckPriceAlerts(&m_list);
    EXPECT_EQ(m_list.GetList().GetItemCount(), 0);
    EXPECT_FALSE(m_list.IsWindowVisible());

    PushFutures(3512, 7);
    CheckPriceAlerts(&m_list);
    ASSERT_EQ(m_list.GetList().GetItemCount(), 1);
    EXPECT_EQ(Line(0), (std::vector<std::string>{"螺纹2405", "价位上破", "10:05", "3512", "7"}));
    // A futures line carries its plain table index, 0 for this contract.
    EXPECT_EQ(m_list.GetList().GetItemData(0), 0u);
    EXPECT_TRUE(m_list.IsWindowVisible());
    EXPECT_EQ(Beeps(), 1);

    // Still above: no second line until the price has come back.
    PushFutures(3520);
    CheckPriceAlerts(&m_list);
    EXPECT_EQ(m_list.GetList().GetItemCount(), 1);
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(PriceAlertCheckTest, StocksAreKeyedAboveTenThousandAndTimedByTheirMinuteIndex) {
    AddAlert(0x11, "600000", 10, 0, 1000);  // 浦发银行, price divisor 100 in the sample
    int32_t* w = g_StockQuotes[10].word;
    w[QUOTE_STAMP] = 1;
    w[QUOTE_TIME] = 30;  // half an hour after the 9:30 open
    w[QUOTE_LAST_PRICE] = 995;
    w[QUOTE_LAST_VOLUME] = 1200;
    CheckPriceAlerts(&m_list);
    ASSERT_EQ(m_list.GetList().GetItemCount(), 1);
    // Both values are converted for display: minute 30 counted from 9:30 gives 10:00, and 995 with
    // the divisor 100 gives 9.95.
    EXPECT_EQ(Line(0), (std::vector<std::string>{"浦发银行", "价位下破", "10:00", "9.95", "1200"}));
    // 10000 plus the stock's index 10, which keeps the line apart from that of futures index 10.
    EXPECT_EQ(m_list.GetList().GetItemData(0), 10010u);
}

// The second and third alerts have an up price of 1, so almost any price would fire them; their
// state stays 0 only because they are skipped before the test.
TEST_F(PriceAlertCheckTest, NothingIsTestedWhileOffWithoutDataOrForUnknownInstruments) {
    AddAlert('0', "rb0405", 0, 3500, 0);
    AddAlert('0', "xx0001", -1, 1, 0);  // not in the tables
    AddAlert('0', "rb0410", 1, 1, 0);   // quote without data (first 16 bits 0)
    PushFutures(3600);
    g_PriceAlertsOn = 0;
    CheckPriceAlerts(&m_list);
    EXPECT_EQ(m_list.GetList().GetItemCount(), 0);
    // With the switch off the alert is not even marked as fired, so the break still counts once
    // the switch is on, as the next check shows.
    EXPECT_EQ(g_PriceAlerts[0].state, 0);
    g_PriceAlertsOn = 1;
    CheckPriceAlerts(&m_list);
    EXPECT_EQ(m_list.GetList().GetItemCount(), 1);
    EXPECT_EQ(g_PriceAlerts[1].state, 0);
    EXPECT_EQ(g_PriceAlerts[2].state, 0);
}

// ---- The alert file ------------------------------------------------------------------------

class PriceAlertFileTest : public PriceAlertCheckTest {
protected:
    // Sends the alert file and the configuration to a temporary directory, so the test leaves a
    // real user's files alone. The old paths are kept, because both are globals that other tests
    // use.
    void SetUp() override {
        PriceAlertCheckTest::SetUp();
        m_savedDir = g_AppDir;
        m_savedCfg = g_ClientCfgPath;
        // The slash at the end is needed because file names are appended directly to this path.
        g_AppDir = (m_dir.path().string() + "/").c_str();
        g_ClientCfgPath = (m_dir / "vmClient.cfg").c_str();
        TempDir::Write(m_dir / "vmClient.cfg", "[Setup]\r\nPredictAlertOn=0\r\n");
    }
    void TearDown() override {
        g_AppDir = m_savedDir;
        g_ClientCfgPath = m_savedCfg;
        PriceAlertCheckTest::TearDown();
    }
    TempDir m_dir;
    CString m_savedDir, m_savedCfg;
};

TEST_F(PriceAlertFileTest, AlertsSurviveARestartAndFireAgainAfterIt) {
    AddAlert('0', "rb0405", 0, 3500, 3000);
    PushFutures(3600);
    CheckPriceAlerts(&m_list);
    ASSERT_EQ(g_PriceAlerts[0].state, U);
    ASSERT_TRUE(SavePriceAlerts());

    const std::string bytes = TempDir::Read(m_dir / "PredictAlert.dat");
    // One alert is one record of 22 bytes: the market at 0, six code characters from 1, the up
    // price at 10, the down price at 14 and the state at 18.
    ASSERT_EQ(bytes.size(), 22u);
    // The state starts at -1, so the 0 checked below must have come from the file.
    int32_t up = 0, down = 0, state = -1;
    std::memcpy(&up, bytes.data() + 10, 4);
    std::memcpy(&down, bytes.data() + 14, 4);
    std::memcpy(&state, bytes.data() + 18, 4);
    EXPECT_EQ(std::string(bytes.data() + 1, 6), "rb0405");
    EXPECT_EQ(up, 3500);
    EXPECT_EQ(down, 3000);
    EXPECT_EQ(state, 0);  // never stored

    // The next run: the alert is read back and, still crossed, fires at the first push.
    g_PriceAlerts.RemoveAll();
    LoadFieldAndAlertFiles();
    ASSERT_EQ(g_PriceAlerts.GetSize(), 1);
    CheckPriceAlerts(&m_list);
    // One line from before the restart and one from after it. The list was not cleared, and the
    // alert fired again because its state came back as 0.
    EXPECT_EQ(m_list.GetList().GetItemCount(), 2);
}

// Two records take 44 bytes and the cut one adds 13, 57 in all. That is two whole records with a
// rest of 13, which must be dropped without losing the two before it.
TEST_F(PriceAlertFileTest, ATruncatedFileKeepsItsWholeRecords) {
    AddAlert('0', "rb0405", 0, 3500, 0);
    AddAlert(0x11, "600000", 10, 1100, 0);
    ASSERT_TRUE(SavePriceAlerts());
    std::string bytes = TempDir::Read(m_dir / "PredictAlert.dat");
    ASSERT_EQ(bytes.size(), 44u);
    TempDir::Write(m_dir / "PredictAlert.dat", bytes + bytes.substr(0, 13));  // a write cut short
    g_PriceAlerts.RemoveAll();
    LoadFieldAndAlertFiles();
    ASSERT_EQ(g_PriceAlerts.GetSize(), 2);
    EXPECT_EQ(g_PriceAlerts[1].upPrice, 1100);
    EXPECT_EQ(g_PriceAlerts[1].code.key.market, 0x11);
}

// ---- The settings panel and the price dialog -----------------------------------------------

struct PriceTextCase { const char* text; int divisor; int32_t expected; };
class AlertPriceTextTest : public ::testing::TestWithParam<PriceTextCase> {};

TEST_P(AlertPriceTextTest, DecimalTextTimesTheDivisor) {
    EXPECT_EQ(ParseAlertPrice(GetParam().text, GetParam().divisor), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, AlertPriceTextTest, ::testing::Values(
    PriceTextCase{"12.5", 100, 1250},
    PriceTextCase{"4.35", 100, 435},   // a hair below 435 in binary
    PriceTextCase{"0.29", 100, 29},
    PriceTextCase{"3512", 1, 3512},
    PriceTextCase{"12.345", 100, 1234},  // digits beyond the decimals are cut
    PriceTextCase{"", 100, 0}));

class AlertSettingsTest : public PriceAlertCheckTest {
protected:
    void TearDown() override {
        // The hook refers to locals of the test body, so it has to go before another dialog runs.
        platform::SetModalDialogHook(nullptr);
        PriceAlertCheckTest::TearDown();
    }
    // Empties the owner's queue and returns its commands in the order they were posted. WM_COMMAND
    // ids get the bit 0x10000, so they can't be mistaken for a frame command with the same number.
    // Other messages, beeps among them, are removed as well.
    std::vector<UINT> FrameCommands() {
        std::vector<UINT> codes;
        MSG msg;
        while (::PeekMessage(&msg, m_owner.GetSafeHwnd(), 0, 0, PM_REMOVE)) {
            if (msg.message == WM_FRAME_COMMAND) codes.push_back((UINT)msg.wParam);
            if (msg.message == WM_COMMAND) codes.push_back(0x10000 | (UINT)msg.wParam);
        }
        return codes;
    }
};

TEST_F(AlertSettingsTest, PricesTypedForTheOpeningInstrumentReplaceTheAlertsOnConfirm) {
    AddAlert(0x11, "600000", 10, 1100, 0);
    CodeItem rb = MakeItem('0', "rb0405", 0);
    CAlertSettingsDlg panel(&rb, &m_owner);
    ASSERT_TRUE(panel.Create(1093, &m_owner));
    // One line is the stored alert; the other was added for the instrument the panel was opened
    // with, which has no alert yet.
    ASSERT_EQ(panel.m_List.GetItemCount(), 2);
    EXPECT_EQ(panel.m_List.GetItemText(0, 3), "11.00");
    // A contract shows its own code, as the quote lists do, not its key's "rb0405".
    EXPECT_EQ(panel.m_List.GetItemText(0, 0), "600000");
    EXPECT_EQ(panel.m_List.GetItemText(1, 0), "rb2405");
    EXPECT_EQ(panel.m_List.GetItemText(1, 3), g_EmptyValueText);

    CString caption;
    // Acts as the user in the price dialog that command 1364 opens: 1022 takes the up price, and
    // 1023 is left empty for no down price.
    platform::SetModalDialogHook([&](CWnd* dlg) {
        dlg->GetWindowText(caption);
        dlg->SetDlgItemText(1022, "3512");
        dlg->SetDlgItemText(1023, "");
        dlg->SendMessage(WM_COMMAND, IDOK, 0);
    });
    panel.SendMessage(WM_COMMAND, 1364, 0);  // "预警价格" on the selected (new) line
    EXPECT_EQ(panel.m_List.GetItemText(1, 3), "3512");
    EXPECT_EQ(caption, "修改预警价位 rb2405 螺纹2405");
    EXPECT_EQ(g_PriceAlerts.GetSize(), 1);  // nothing changes before "确认"

    panel.SendMessage(WM_COMMAND, IDOK, 0);
    ASSERT_EQ(g_PriceAlerts.GetSize(), 2);
    EXPECT_EQ(g_PriceAlerts[1].upPrice, 3512);
    EXPECT_EQ(g_PriceAlertsChanged, 1);
    // The frame is told of the new alerts first and of the closing panel second.
    EXPECT_EQ(FrameCommands(), (std::vector<UINT>{265, ALERT_SETTINGS_PANEL_ID | PANEL_OK}));
    panel.DestroyWindow();
}

// Three panels in turn: one confirmed untouched, one whose only alert is deleted, and one opened
// for a contract while alerts are off. Only the last may ask about the switch.
TEST_F(AlertSettingsTest, ConfirmWithoutChangesOnlyClosesAndWithTheSwitchOffAsks) {
    AddAlert('0', "rb0405", 0, 3500, 0);
    {
        CAlertSettingsDlg panel(nullptr, &m_owner);
        ASSERT_TRUE(panel.Create(1093, &m_owner));
        panel.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_EQ(g_PriceAlertsChanged, 0);
        EXPECT_EQ(FrameCommands(), (std::vector<UINT>{ALERT_SETTINGS_PANEL_ID | PANEL_OK}));
        panel.DestroyWindow();
    }
    g_PriceAlertsOn = 0;
    MessageLog messages;
    CAlertSettingsDlg panel(nullptr, &m_owner);
    ASSERT_TRUE(panel.Create(1093, &m_owner));
    panel.m_List.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    panel.SendMessage(WM_COMMAND, 1367, 0);  // "删除品种"
    EXPECT_EQ(panel.m_List.GetItemCount(), 0);
    panel.SendMessage(WM_COMMAND, IDOK, 0);
    // The deletion reaches the global array only with the confirmation, even when nothing is left
    // in the list.
    EXPECT_EQ(g_PriceAlerts.GetSize(), 0);
    EXPECT_TRUE(messages.texts.empty());  // no alerts left: nothing to switch on
    panel.DestroyWindow();
    // Throws away the commands of the panel just closed, so the last check sees only those of the
    // next one.
    FrameCommands();

    CodeItem rb = MakeItem('0', "rb0405", 0);
    CAlertSettingsDlg again(&rb, &m_owner);
    ASSERT_TRUE(again.Create(1093, &m_owner));
    // This time the list has a line, the one for rb2405, so confirming with the switch off brings
    // up the question.
    again.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(messages.texts, (std::vector<std::string>{"预警开关未打开, 打开吗?"}));
    // Command 35323 goes to the frame as an ordinary WM_COMMAND, ahead of the message that the
    // panel is done.
    EXPECT_EQ(FrameCommands(), (std::vector<UINT>{0x10000 | 35323, ALERT_SETTINGS_PANEL_ID | PANEL_OK}));
    again.DestroyWindow();
}

}  // namespace
