// The spread order panel in its window: the spreads of both directions, the trigger spread on the
// market, the ratio edits, decimals and tick of two legs, the openable copies, and the bar's
// opening of it from the spread analysis set-up.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/ChartData.h"
#include "market/FrameSettings.h"
#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "market/TradeState.h"
#include "market/Utilities.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/MessageBox.h"
#include "resources/Resources.h"
#include "tests/market/InstrumentFixture.h"
#include "tests/platform/TempDir.h"
#include "tests/trading/SinkHost.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/TradeGlobals.h"
#include "trading/ctp/CtpSession.h"
#include "trading/panels/SpreadOrderPanel.h"

namespace {

// Rows of the fixture's contracts in g_FuturesTable, g_FuturesContracts and g_FuturesQuotes. SetUp
// adds the contracts in this same order, so a contract put in between means renumbering here.
enum { kSpreadRebarA = 0, kSpreadRebarB = 1, kSpreadMeal = 2, kSpreadSilver = 3 };

class CSpreadFrame : public CWnd {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The lParam of these two notices is a buffer that the receiver has to free, so the frame
        // does so and passes the message no further.
        if (message == WM_FRAME_NOTICE && (wParam == FRAME_NOTICE_TEXT || wParam == FRAME_NOTICE_ERROR_BOX)) {
            FreeTradeNotice(reinterpret_cast<BYTE*>(lParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Prices are whole numbers scaled by the contract's decimals: 3500 is 3500 for rebar, 550012 is
// 5500.12 for silver. The last price is set equal to the bid, and the high stays 0 unless given.
void SetSpreadQuote(int index, int32_t bid, int32_t ask, int32_t high = 0) {
    FuturesQuote& q = g_FuturesQuotes[index];
    q.word[QUOTE_STAMP] = 1;
    q.word[QUOTE_LAST_PRICE] = bid;
    q.word[QUOTE_BID_PRICE] = bid;
    q.word[QUOTE_ASK_PRICE] = ask;
    q.word[QUOTE_HIGH] = high;
}

class SpreadOrderPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        RegisterResources();
        FuturesTableBuilder b;
        b.AddFutures('0', "rb0410", "螺纹2410", "rb2410", 1);
        b.AddFutures('0', "rb0501", "螺纹2501", "rb2501", 2);
        b.AddFutures('1', "m00409", "豆粕2409", "m2409", 1);
        b.Add('0', "ag0406", "白银2406", "ag2406", KIND_FUTURES, (int16_t)b.AddProduct(1), 2);
        b.Install();
        // Both rebar contracts share one variety; soymeal has its own, silver none.
        g_FutVarietyList.RemoveAll();
        FutVarityRecord rebar {}, meal {};
        rebar.priceTick = 1;
        rebar.multiplier = 10;
        meal.priceTick = 1;
        meal.multiplier = 10;
        g_FutVarietyList.Add(rebar);
        g_FutVarietyList.Add(meal);
        // futVarityIndex is the position in g_FutVarietyList, so these numbers depend on the order
        // of the two Add calls above.
        g_FuturesContracts[kSpreadRebarA].futVarityIndex = 0;
        g_FuturesContracts[kSpreadRebarB].futVarityIndex = 0;
        g_FuturesContracts[kSpreadMeal].futVarityIndex = 1;
        // The ini, log and folder paths point into the test's own temporary directory, away from
        // real settings and logs. g_TradeIniPath has to be set before the broker entry is written
        // to it.
        g_TradeIniPath = (m_dir / "LrTrade.ini").c_str();
        g_Trade2Dir = (m_dir.path().string() + "/LrTrade2/").c_str();
        g_TradeDir = (m_dir.path().string() + "/LrTrade/").c_str();
        g_TradeErrLogPath = (m_dir / "TradeErrlog.txt").c_str();
        g_LogPath = (m_dir / "log.txt").c_str();
        WritePrivateProfileString("TradeBroke", "模拟期货CTP", "80 9999", g_TradeIniPath);
        std::memset(g_TradeBaseOptions, 0, sizeof g_TradeBaseOptions);
        g_SpreadPriceLink = 1;
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "frame", WS_POPUP, 0, 0, 900, 600, nullptr, nullptr));
        m_host = std::make_unique<SinkHost>(m_frame.GetSafeHwnd());
        // A modal dialog would wait for a user, so the hook cancels it at once.
        platform::SetModalDialogHook([](CWnd* pDialog) { pDialog->SendMessage(WM_COMMAND, IDCANCEL, 0); });
        ASSERT_TRUE(m_bar.Create(&m_frame, TRADE_BAR_ID, WS_CHILD, TRADE_BAR_ID, 1));
        // Message boxes are answered with OK and their text is kept for the tests to compare.
        platform::SetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            m_boxes.push_back((const char*)text);
            return IDOK;
        });
        const int i = m_bar.AddAccount();
        AccountRecord& a = m_bar.m_arAccounts[i];
        std::strcpy(a.accountId, "10086");
        a.accountKey = 7;
        a.brokerFlags = BROKER_FLAG_CTP;
        a.funds.available = 100000;
        a.pCtpSession.reset(new CCtpSession());
        a.pMarginRatios = std::make_unique<CArray<MarginRatioEntry>>();
        // Margin ratios exist for the two rebar contracts only. With the multiplier of 10, one lot
        // at 3500 ties up 10 x 0.1 x 3500 = 3500.
        for (int leg : {kSpreadRebarA, kSpreadRebarB}) {
            MarginRatioEntry entry {};
            entry.code.key = g_FuturesTable[leg].key;
            entry.ratio = 0.1;
            a.pMarginRatios->Add(entry);
        }
        SetSpreadQuote(kSpreadRebarA, 3500, 3502, 3500);
        SetSpreadQuote(kSpreadRebarB, 3400, 3401, 3400);
    }
    // The message box hook captures this fixture, so the hooks go first. The windows then come
    // down from the inside out: panel, bar, host, frame. The spread set-up is a global and is
    // cleared so that no contract carries over to the next test.
    void TearDown() override {
        platform::SetMessageBoxHook({});
        platform::SetModalDialogHook(nullptr);
        m_bar.ClosePanel();
        if (m_bar.GetSafeHwnd()) m_bar.DestroyWindow();
        m_host.reset();
        m_frame.DestroyWindow();
        g_FutVarietyList.RemoveAll();
        std::memset(g_SpreadAnalysisSetup, 0, sizeof g_SpreadAnalysisSetup);
    }
    static CodeItem Item(int index) { return CodeItem {g_FuturesTable[index].key, (int16_t)index, 0}; }
    // Writes the legs as raw CodeItem bytes at their offsets in g_SpreadAnalysisSetup, then lets
    // the bar open the panel from there. The reference must not be used after ClosePanel, so a
    // test that opens twice takes a new one each time.
    CSpreadOrderPanel& Open(int a = kSpreadRebarA, int b = kSpreadRebarB) {
        const CodeItem legA = Item(a), legB = Item(b);
        std::memcpy(g_SpreadAnalysisSetup + SPREAD_CONTRACT_A, &legA, sizeof(CodeItem));
        std::memcpy(g_SpreadAnalysisSetup + SPREAD_CONTRACT_B, &legB, sizeof(CodeItem));
        m_bar.OpenSpreadOrderPanel();
        EXPECT_NE(m_bar.m_pOrderPanel, nullptr);
        return *static_cast<CSpreadOrderPanel*>(m_bar.m_pOrderPanel);
    }
    std::string Text(UINT id) {
        CString s;
        m_bar.m_pOrderPanel->GetDlgItemText(id, s);
        return (const char*)s;
    }

    TempDir m_dir;
    CSpreadFrame m_frame;
    std::unique_ptr<SinkHost> m_host;
    CTradeBar m_bar;
    std::vector<std::string> m_boxes;
};

TEST_F(SpreadOrderPanelTest, ShowsBothSpreadsAndPricesTheChosenDirection) {
    CSpreadOrderPanel& panel = Open();
    EXPECT_EQ(Text(1051), "rb2410");
    EXPECT_EQ(Text(1052), "rb2501");
    EXPECT_EQ(Text(1067), "102");  // ask A - bid B
    EXPECT_EQ(Text(1066), "99");   // bid A - ask B
    EXPECT_DOUBLE_EQ(panel.m_dPrice, 102);
    // m_nSide is set directly, so RefreshQuote has to run before m_dPrice holds the other spread:
    // 3500 - 3401 = 99.
    panel.m_nSide = 1;
    panel.RefreshQuote();
    EXPECT_DOUBLE_EQ(panel.m_dPrice, 99);
}

TEST_F(SpreadOrderPanelTest, TheLinkedTriggerFollowsTheMarketAndTheUnlinkedStays) {
    for (BYTE link : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "link " << (int)link);
        g_SpreadPriceLink = link;
        // The round before left this quote at 3505 / 3507, so it goes back to its first values;
        // both rounds must open at 3502 - 3400 = 102.
        SetSpreadQuote(kSpreadRebarA, 3500, 3502, 3500);
        CSpreadOrderPanel& panel = Open();
        EXPECT_EQ(Text(1039), "102") << "the opening takes the spread either way";
        SetSpreadQuote(kSpreadRebarA, 3505, 3507, 3505);
        panel.RefreshQuote();
        // The ask of A is now 3507. Linked, the trigger becomes 3507 - 3400 = 107; unlinked, it
        // keeps the 102 taken at opening.
        EXPECT_EQ(Text(1039), link ? "107" : "102");
        m_bar.ClosePanel();
    }
}

TEST_F(SpreadOrderPanelTest, RatiosOutsideOneToAThousandBecomeOne) {
    // 0 and 1001 lie just outside the range, 1000 is its upper end, and an empty field also counts
    // as 1.
    const struct { const char* typed; int16_t ratio; } cases[] = {{"0", 1}, {"1001", 1}, {"7", 7}, {"1000", 1000}, {"", 1}};
    CSpreadOrderPanel& panel = Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        panel.SetDlgItemText(1061, c.typed);
        panel.SendMessage(WM_COMMAND, MAKEWPARAM(1061, EN_CHANGE), (LPARAM)panel.GetDlgItem(1061)->GetSafeHwnd());
        EXPECT_EQ(panel.m_Legs[0].ratio, c.ratio);
    }
}

TEST_F(SpreadOrderPanelTest, DecimalsAndTickFollowTheLegs) {
    // Silver has two decimals and no variety record: the spreads show two decimals, tick 0.01.
    SetSpreadQuote(kSpreadSilver, 550012, 550050);
    CSpreadOrderPanel& mixed = Open(kSpreadSilver, kSpreadRebarB);
    // The finer leg decides: silver has two decimals and rebar none, so the spread takes two.
    EXPECT_EQ(mixed.m_nDecimals, 2);
    EXPECT_EQ(mixed.pFutVarity, nullptr);
    EXPECT_DOUBLE_EQ(mixed.m_dTick, 0.01);
    EXPECT_EQ(Text(1067), "2100.50");  // 5500.50 - 3400
    m_bar.ClosePanel();
    // Rebar and soymeal are two varieties: no common record, tick 1 / divisor.
    SetSpreadQuote(kSpreadMeal, 3000, 3001);
    // The two records hold the same tick and multiplier, so this case shows that the panel goes by
    // which variety the legs belong to and not by equal values.
    CSpreadOrderPanel& apart = Open(kSpreadRebarA, kSpreadMeal);
    EXPECT_EQ(apart.pFutVarity, nullptr);
    EXPECT_DOUBLE_EQ(apart.m_dTick, 1);
    m_bar.ClosePanel();
    CSpreadOrderPanel& same = Open();
    ASSERT_NE(same.pFutVarity, nullptr);
    EXPECT_EQ(same.pFutVarity->multiplier, 10);
}

TEST_F(SpreadOrderPanelTest, FundsOfAHundredThousandOpenFourteenCopies) {
    CSpreadOrderPanel& panel = Open();
    panel.ShowAvailability(2);
    // Each leg is charged in full; the bought and the sold side do not offset each other.
    EXPECT_DOUBLE_EQ(panel.MarginPerCopy(), 6900);  // 10 x 0.1 x 3500 + 10 x 0.1 x 3400
    // 100000 / 6900 is 14.49, and a part of a copy does not count.
    EXPECT_EQ(panel.m_nOpenableCopies, 14);
    EXPECT_EQ(Text(1391), "可开份数:14");
    EXPECT_TRUE(panel.GetDlgItem(1391)->IsWindowVisible());
}

TEST_F(SpreadOrderPanelTest, WithoutTwoContractsTheUserIsToldToChooseThem) {
    std::memset(g_SpreadAnalysisSetup, 0, sizeof g_SpreadAnalysisSetup);
    const CodeItem only = Item(kSpreadRebarA);
    std::memcpy(g_SpreadAnalysisSetup + SPREAD_CONTRACT_A, &only, sizeof(CodeItem));
    m_bar.OpenSpreadOrderPanel();
    EXPECT_EQ(m_bar.m_pOrderPanel, nullptr);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], "请先指定套利合约(通过行情报价窗口弹出菜单选定)");
}

TEST_F(SpreadOrderPanelTest, OkMakesTheArbitrageOrderThroughTheBar) {
    m_bar.m_arAccounts[0].exchangeCodes[0] = '0';
    CSpreadOrderPanel& panel = Open();
    panel.SetDlgItemText(1037, "3");
    panel.SetDlgItemText(1039, "50");  // spread 102 is not at or below: nothing is sent
    panel.SendMessage(WM_COMMAND, MAKEWPARAM(1044, BN_CLICKED), (LPARAM)panel.GetDlgItem(1044)->GetSafeHwnd());
    // The closing may finish only in the event loop, so messages are pumped for up to 2000 ms
    // until the bar lets go of the panel. The panel reference must not be used from here on.
    platform::PumpUntil([this] { return m_bar.m_pOrderPanel == nullptr; }, 2000);
    EXPECT_EQ(m_bar.m_pOrderPanel, nullptr) << "the spread panel closes after OK";
    ASSERT_EQ(m_bar.m_arArbitrage.GetSize(), 1);
    const ArbitrageOrderRecord& r = m_bar.m_arArbitrage[0];
    EXPECT_EQ(r.copies, 3);
    EXPECT_DOUBLE_EQ(r.triggerSpread, 50);
    EXPECT_EQ(r.stage, 0);
    EXPECT_EQ(r.flags & STOP_TRIGGER, STOP_TRIGGER);
    EXPECT_EQ(r.leg[0].quoteSlot, 0u);
    EXPECT_EQ(std::string(r.leg[1].instrumentId), "rb2501");
}

}  // namespace
