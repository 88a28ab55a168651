// The keyboard mode's quick order panel: the contract shorthand, the proposed lots, the price
// that follows the counter side until typed, and the keypad round trip from the function panel
// to a sent order and back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "tests/market/InstrumentFixture.h"
#include "tests/trading/bar/TradeBarFixture.h"
#include "trading/bar/TradeBarDialogs.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeOptions.h"
#include "trading/ctp/CtpSession.h"
#include "trading/panels/QuickOrderPanel.h"

namespace {

// Table order matters: the shorthand takes the first match.
enum { kQuickRb0505, kQuickRb0405, kQuickRb0410, kQuickM0409, kQuickM0505 };

// The rows go in by the order of the enum, so its values serve as table indexes. The later rebar
// contract stands before the earlier one on purpose: "05" fits both, and the first match has to
// win over the nearest date.
void InstallQuickTables() {
    FuturesTableBuilder b;
    b.AddFutures('0', "rb0505", "螺纹2505", "rb2505", 1);
    b.AddFutures('0', "rb0405", "螺纹2405", "rb2405", 2);
    b.AddFutures('0', "rb0410", "螺纹2410", "rb2410", 3);
    b.AddFutures('1', "m00409", "豆粕2409", "m2409", 1);
    b.AddFutures('1', "m00505", "豆粕2505", "m2505", 2);
    b.Install();
    g_FutVarietyList.RemoveAll();
    // A key is the market followed by three characters padded with '0'. "1m00" has a single
    // letter, so the padding becomes a terminator in letters, while "0rb0" gives both r and b. The
    // place in this list is the number used in the shorthand: 1 for rb, 2 for m.
    for (const char* key : { "0rb0", "1m00" }) {
        FutVarityRecord v {};
        std::memcpy(v.key, key, 4);
        v.letters[0] = key[1];
        v.letters[1] = key[2] == '0' ? 0 : key[2];
        v.priceTick = 1;
        v.multiplier = 10;
        v.defaultLots = 4;
        g_FutVarietyList.Add(v);
    }
    // Ties each contract to its variety by market, which is enough because there is one variety
    // for each market here. The default lots are reached through this index.
    for (int i = 0; i < g_FuturesCount; ++i) g_FuturesContracts[i].futVarityIndex = g_FuturesTable[i].key.market == '0' ? 0 : 1;
}

// A null key clears the default, which TearDown relies on, since the global outlives the test.
void SetQuickDefaultVariety(const char* key) {
    g_KeypadDefaultVariety = KeypadDefaultVariety {};
    if (key) std::memcpy(g_KeypadDefaultVariety.key, key, 4);
}

struct ShorthandCase {
    const char* name;
    const char* text;
    const char* defaultVariety;  // null: none set
    QuickShorthand result;
    int index;                   // when found
};
class QuickShorthandTest : public ::testing::TestWithParam<ShorthandCase> {
protected:
    void SetUp() override { InstallQuickTables(); }
    void TearDown() override {
        SetQuickDefaultVariety(nullptr);
        g_FutVarietyList.RemoveAll();
    }
};

TEST_P(QuickShorthandTest, NamesTheContract) {
    const ShorthandCase& c = GetParam();
    SetQuickDefaultVariety(c.defaultVariety);
    CodeItem code {};
    EXPECT_EQ(ResolveQuickShorthand(c.text, code), c.result);
    // When nothing was found there is no contract to compare, and the index in the row means
    // nothing.
    if (c.result != QUICK_SHORTHAND_FOUND) return;
    EXPECT_EQ(code.index, c.index);
    EXPECT_EQ(std::memcmp(&code.key, &g_FuturesTable[c.index].key, sizeof(InstrumentKey)), 0);
    EXPECT_EQ(code.selector, CODE_EXACT);
}

// The number of digits decides the reading. Two are a month and three a year digit and month, both
// of the default variety. From four on, the first two are the variety's number: "0209" is the
// second variety, month 09, and "01405" and "012405" both are the first variety, May 2024. Seven
// digits fit no form. Letters have to make up a whole instrument id, so "rb05" fails where
// "rb2410" is found. A blank is no error but refers to the page in front.
INSTANTIATE_TEST_SUITE_P(Forms, QuickShorthandTest, ::testing::Values(
    ShorthandCase{"MonthOfTheDefaultVariety", "05", "0rb0", QUICK_SHORTHAND_FOUND, kQuickRb0505},
    ShorthandCase{"YearAndMonthOfTheDefault", "405", "0rb0", QUICK_SHORTHAND_FOUND, kQuickRb0405},
    ShorthandCase{"NoDefaultVariety", "05", nullptr, QUICK_SHORTHAND_NONE, 0},
    ShorthandCase{"NumberAndMonth", "0105", nullptr, QUICK_SHORTHAND_FOUND, kQuickRb0505},
    ShorthandCase{"SecondVariety", "0209", nullptr, QUICK_SHORTHAND_FOUND, kQuickM0409},
    ShorthandCase{"NumberYearMonth", "01405", nullptr, QUICK_SHORTHAND_FOUND, kQuickRb0405},
    ShorthandCase{"NumberTwoDigitYearMonth", "012405", nullptr, QUICK_SHORTHAND_FOUND, kQuickRb0405},
    ShorthandCase{"NumberBeyondTheList", "0305", nullptr, QUICK_SHORTHAND_NONE, 0},
    ShorthandCase{"NumberZero", "0005", nullptr, QUICK_SHORTHAND_NONE, 0},
    ShorthandCase{"NoSuchMonth", "06", "0rb0", QUICK_SHORTHAND_NONE, 0},
    ShorthandCase{"OneDigit", "5", "0rb0", QUICK_SHORTHAND_NONE, 0},
    ShorthandCase{"SevenDigits", "0120405", "0rb0", QUICK_SHORTHAND_NONE, 0},
    ShorthandCase{"OtherThanDigits", "0a05", "0rb0", QUICK_SHORTHAND_NONE, 0},
    ShorthandCase{"ShortLetters", "rb05", "0rb0", QUICK_SHORTHAND_NONE, 0},
    ShorthandCase{"FullInstrumentId", "rb2410", nullptr, QUICK_SHORTHAND_FOUND, kQuickRb0410},
    ShorthandCase{"UnknownInstrumentId", "zz2410", nullptr, QUICK_SHORTHAND_NONE, 0},
    ShorthandCase{"Blank", "", "0rb0", QUICK_SHORTHAND_PAGE, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct ProposedLotsCase {
    const char* name;
    int side;
    int32_t closable[4];  // long, short, long today, short today
    int lots, defaultLots, expected;
};
class QuickProposedLotsTest : public ::testing::TestWithParam<ProposedLotsCase> {};

TEST_P(QuickProposedLotsTest, ProposesTheClosableLots) {
    const ProposedLotsCase& c = GetParam();
    // The reference keeps the array's size in its type, so the build breaks if CLOSE_COUNTS and
    // the rows ever differ.
    const int32_t(&closable)[CLOSE_COUNTS] = c.closable;
    EXPECT_EQ(ProposeQuickLots(c.side, closable, c.lots, c.defaultLots), c.expected);
}

// A sell closes long lots and a buy short ones. Today's come first: of 5 long lots with 2 from
// today, 2 are proposed, and without any from today all 5. If the side has nothing to close, the 7
// lots already entered stay, and if those are 0 the default of 4 is used.
INSTANTIATE_TEST_SUITE_P(Sides, QuickProposedLotsTest, ::testing::Values(
    ProposedLotsCase{"SellTodaysLongFirst", 1, {5, 0, 2, 0}, 7, 4, 2},
    ProposedLotsCase{"SellOlderLong", 1, {5, 0, 0, 0}, 7, 4, 5},
    ProposedLotsCase{"BuyTheShortSide", 0, {5, 3, 2, 0}, 7, 4, 3},
    ProposedLotsCase{"NothingToCloseKeepsTheLots", 1, {0, 3, 0, 3}, 7, 4, 7},
    ProposedLotsCase{"NoLotsTakeTheDefault", 0, {0, 0, 0, 0}, 0, 4, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuickCounterPriceTest, AskForABuyBidForASellLastWithoutOne) {
    PanelQuote q;
    q.last = 3505;
    q.bid = 3499;
    q.ask = 3500;
    EXPECT_EQ(QuickCounterPrice(0, q), 3500);
    EXPECT_EQ(QuickCounterPrice(1, q), 3499);
    // A price of 0 means that nobody is offering. The buy then takes the last price of 3505 and
    // not the bid of 3499.
    q.ask = 0;
    EXPECT_EQ(QuickCounterPrice(0, q), 3505);
}

// ---- the panel in the bar's keypad mode -------------------------------------------------------

constexpr int16_t kQuickAccountKey = 41;

class CQuickPanelBar : public CTradeBar {
public:
    std::vector<OrderRecord> sent;
    // Keeps a copy instead of passing the order to a session. The status is set before copying, so
    // that the bar's record and the copy both count as sent.
    void SendOrder(OrderRecord& order, AccountRecord&) override {
        order.status = ORDER_SENT;
        sent.push_back(order);
    }
    // The session in these cases is never connected, so there is nothing to ask it.
    void QueryAccount(AccountRecord&, unsigned) override {}
};

class CQuickPanelDialogs : public ITradeBarDialogs {
public:
    bool RunLoginDialog(CTradeBar&, TradeLoginChoice&) override { return false; }
    CWnd* CreateLoginWait(CTradeBar&, const char*, BYTE, int, const char*, const char*) override { return nullptr; }
    // Accepts each order and keeps the wording, so a case can check both what was asked and that
    // nothing was.
    int RunTradeConfirm(const char*, const char* text, const char*) override {
        texts.push_back(text);
        return 1;
    }
    std::vector<std::string> texts;
};

// Mind the order of the arguments: the ask comes before the bid. The last price is set to the bid,
// and the limits of 3200 and 3800 enclose the prices used in these cases.
void SetQuickQuote(int index, int32_t ask, int32_t bid) {
    FuturesQuote& q = g_FuturesQuotes[index];
    q.word[QUOTE_STAMP] = 1;
    q.word[QUOTE_ASK_PRICE] = ask;
    q.word[QUOTE_BID_PRICE] = bid;
    q.word[QUOTE_LAST_PRICE] = bid;
    q.word[QUOTE_UPPER_LIMIT] = 3800;
    q.word[QUOTE_LOWER_LIMIT] = 3200;
}

class QuickOrderPanelTest : public TradeBarWindowFixture<CQuickPanelBar> {
protected:
    // The tables and option 8 have to be in place before the bar is created, because it makes its
    // side and quick panels then. The account and the quotes follow once the bar exists.
    void SetUp() override {
        TradeBarWindowFixture::SetUp();
        InstallQuickTables();
        SetQuickDefaultVariety("0rb0");
        std::memset(g_TradeBaseOptions, 0, sizeof g_TradeBaseOptions);
        g_TradeBaseOptions[8] = 1;  // the keypad mode
        WriteBrokers();
        ASSERT_TRUE(CreateBar());
        Pump();
        // Without the timer the panel sees a new quote just when a case calls OnQuoteTick, so the
        // result does not depend on how long a case takes.
        m_bar.KillTimer(TRADE_BAR_TIMER);
        m_pOldDialogs = g_pTradeBarDialogs;
        g_pTradeBarDialogs = &m_dialogs;
        AccountRecord& a = m_bar.m_arAccounts[m_bar.AddAccount()];
        a.accountKey = kQuickAccountKey;
        a.brokerFlags = BROKER_FLAG_CTP;
        a.pCtpSession.reset(new CCtpSession);
        std::snprintf(a.accountId, sizeof a.accountId, "%s", "10001");
        a.exchangeCodes[0] = '0';
        for (int i = 0; i < 5; ++i) SetQuickQuote(i, 3500, 3499);
    }
    // The bar may still use the dialogs until it is gone, but m_dialogs belongs to this fixture,
    // so the old ones are put back first. Orders and accounts are removed while the bar's window
    // still exists, and the base class tears that down last.
    void TearDown() override {
        g_pTradeBarDialogs = m_pOldDialogs;
        std::memset(g_TradeBaseOptions, 0, sizeof g_TradeBaseOptions);
        SetQuickDefaultVariety(nullptr);
        g_FutVarietyList.RemoveAll();
        {
            CSingleLock lock(&m_bar.m_mtxOrderBook, TRUE);
            m_bar.m_arOrders.RemoveAll();
        }
        while (m_bar.m_arAccounts.GetSize()) m_bar.RemoveAccount(0);
        TradeBarWindowFixture::TearDown();
    }
    CQuickOrderPanel& Panel() { return *static_cast<CQuickOrderPanel*>(m_bar.m_pQuickPanel); }
    // A key as the panel's key filter sees it in one of its controls.
    BOOL Key(UINT nId, UINT key) {
        // The message goes straight to the panel's key filter. Both halves of the key are sent so
        // that it does not count as held, and the result is that of the press.
        MSG msg {};
        msg.hwnd = Panel().GetDlgItem((int)nId)->GetSafeHwnd();
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        const BOOL taken = Panel().PreTranslateMessage(&msg);
        msg.message = WM_KEYUP;
        Panel().PreTranslateMessage(&msg);
        return taken;
    }
    std::string Text(UINT nId) {
        CString text;
        Panel().GetDlgItemText((int)nId, text);
        return text.c_str();
    }

    CQuickPanelDialogs m_dialogs;
    ITradeBarDialogs* m_pOldDialogs { nullptr };
};

TEST_F(QuickOrderPanelTest, KeypadRoundTripSendsAnOrderOfTheDefaultVariety) {
    ASSERT_NE(m_bar.m_pSidePanel, nullptr);
    ASSERT_NE(m_bar.m_pQuickPanel, nullptr);
    EXPECT_FALSE(Panel().IsWindowVisible());
    // The key '1' opens the panel for a buy and '2' for a sell. The side panel makes room and
    // comes back on Escape.
    m_bar.OnTradeKey('1', 0);
    EXPECT_TRUE(Panel().IsWindowVisible());
    EXPECT_FALSE(m_bar.m_pSidePanel->IsWindowVisible());
    EXPECT_EQ(m_bar.m_nFocusMode, 3);
    EXPECT_EQ(Text(1420), "买入委托");

    Panel().SetDlgItemText(1036, "05");
    EXPECT_TRUE(Key(1036, VK_RETURN));
    EXPECT_EQ(Text(1036), "rb2505");
    EXPECT_EQ(Text(1037), "4");  // the variety's default lots
    EXPECT_EQ(Text(1038), "3500");
    EXPECT_EQ(Text(1401), "3500");
    EXPECT_EQ(Text(1402), "3499");
    Panel().SetDlgItemText(1037, "3");
    Panel().SetDlgItemText(1038, "3498");
    // Enter acts by field: on the contract it resolves the shorthand and fills in lots and price,
    // on the price it asks for confirmation and sends.
    EXPECT_TRUE(Key(1038, VK_RETURN));
    ASSERT_EQ(m_bar.sent.size(), 1u);
    const OrderRecord& o = m_bar.sent[0];
    EXPECT_STREQ(o.instrumentId, "rb2505");
    EXPECT_EQ(o.flags, 0);
    EXPECT_EQ(o.lots, 3);
    EXPECT_EQ(o.price, 3498);
    EXPECT_EQ(o.accountKey, kQuickAccountKey);
    ASSERT_EQ(m_dialogs.texts.size(), 1u);
    EXPECT_EQ(m_dialogs.texts[0], "合约: rb2505   操作: 买\r\n价格: 3498.00  手数:3");

    EXPECT_TRUE(Key(1036, VK_ESCAPE));
    EXPECT_FALSE(Panel().IsWindowVisible());
    EXPECT_TRUE(m_bar.m_pSidePanel->IsWindowVisible());
    EXPECT_EQ(m_bar.m_nFocusMode, 2);
}

// Enter held on the price sends one order, not one per auto-repeat.
TEST_F(QuickOrderPanelTest, AHeldEnterSendsOneOrder) {
    m_bar.OnTradeKey('1', 0);
    Panel().SetDlgItemText(1036, "05");
    Key(1036, VK_RETURN);
    Panel().SetDlgItemText(1037, "1");
    Panel().SetDlgItemText(1038, "3498");
    MSG msg {};
    msg.hwnd = Panel().GetDlgItem(1038)->GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_RETURN;
    // The first message is a fresh press and the other two carry the bit that Windows sets while a
    // key is held. Key cannot be used for this, as it releases the key each time. The repeats are
    // still taken by the panel, so they reach no other control.
    for (const LPARAM lParam : { (LPARAM)0, (LPARAM)KF_REPEAT << 16, (LPARAM)KF_REPEAT << 16 }) {
        msg.lParam = lParam;
        EXPECT_TRUE(Panel().PreTranslateMessage(&msg));
    }
    EXPECT_EQ(m_bar.sent.size(), 1u);
}

TEST_F(QuickOrderPanelTest, LotsOrPriceThatAreNotNumbersSendNothing) {
    m_bar.OnTradeKey('2', 0);
    Panel().SetDlgItemText(1036, "0105");
    Key(1036, VK_RETURN);
    for (const auto& [lots, price] : { std::pair { "0", "3500" }, std::pair { "x", "3500" }, std::pair { "2", "abc" } }) {
        SCOPED_TRACE(std::string(lots) + " " + price);
        Panel().SetDlgItemText(1037, lots);
        Panel().SetDlgItemText(1038, price);
        Key(1038, VK_RETURN);
        EXPECT_TRUE(m_bar.sent.empty());
        // The refusal comes before the question: the user is not asked to confirm an order that
        // cannot be sent.
        EXPECT_TRUE(m_dialogs.texts.empty());
    }
}

TEST_F(QuickOrderPanelTest, ThePriceFollowsTheCounterSideUntilTyped) {
    m_bar.OnTradeKey('2', 0);  // a sell follows the bid
    Panel().SetDlgItemText(1036, "0105");
    Key(1036, VK_RETURN);
    EXPECT_EQ(Text(1038), "3499");
    SetQuickQuote(kQuickRb0505, 3502, 3501);
    m_bar.OnQuoteTick();
    EXPECT_EQ(Text(1038), "3501");
    Panel().SetDlgItemText(1038, "3490");  // typed
    SetQuickQuote(kQuickRb0505, 3504, 3503);
    m_bar.OnQuoteTick();
    EXPECT_EQ(Text(1038), "3490");
    Panel().SetDlgItemText(1038, "");  // emptied: it follows again
    // An emptied field is filled by the next quote tick, here with the bid of 3503 that had passed
    // it by while 3490 stood there.
    m_bar.OnQuoteTick();
    EXPECT_EQ(Text(1038), "3503");
}

// The panel keeps its account from its opening to Enter while accounts come and go: its order
// goes out for that account wherever it stands now, and for no one once it has gone.
TEST_F(QuickOrderPanelTest, TheOrderFollowsThePanelsAccountNotItsPlace) {
    // With the account from SetUp the places are 10001, 10002 and 10003, with the keys 41, 42 and
    // 43.
    for (const auto& [id, key] : { std::pair { "10002", 42 }, std::pair { "10003", 43 } }) {
        AccountRecord& a = m_bar.m_arAccounts[m_bar.AddAccount()];
        a.accountKey = (int16_t)key;
        a.brokerFlags = BROKER_FLAG_CTP;
        a.pCtpSession.reset(new CCtpSession);
        std::snprintf(a.accountId, sizeof a.accountId, "%s", id);
        a.exchangeCodes[0] = '0';
    }
    // The account is removed after the contract is entered and before the price is, so the panel
    // has already chosen its account when the places shift.
    const auto enterOrderFor10002 = [this](int nRemoveAt) {
        m_bar.OnTradeKey('1', 0);
        Panel().SetDlgItemText(1036, "05");
        Key(1036, VK_RETURN);
        m_bar.RemoveAccount(nRemoveAt);  // a log-out while the panel is open
        Panel().SetDlgItemText(1037, "1");
        Panel().SetDlgItemText(1038, "3500");
        Key(1038, VK_RETURN);
    };
    // The panel takes the current account when it opens, so this has to be set before the key is
    // pressed.
    g_CurrentAccount = 1;  // 10002
    enterOrderFor10002(0);  // 10001 goes: 10002 moves up, 10003 takes its place
    ASSERT_EQ(m_bar.sent.size(), 1u);
    EXPECT_EQ(m_bar.sent[0].accountKey, 42);
    // The order carries the new place 0. Going by the old place 1 would have sent it for 10003.
    EXPECT_EQ(m_bar.sent[0].accountSlot, 0);
    // Closes the panel, so that the next key opens it anew with the other current account.
    Key(1036, VK_ESCAPE);
    m_bar.sent.clear();
    g_CurrentAccount = 0;  // 10002, first now
    enterOrderFor10002(0);  // 10002 itself goes
    EXPECT_TRUE(m_bar.sent.empty());
    EXPECT_NE(std::string(m_bar.m_arMessages[m_bar.m_nLastMessage].text.c_str()).find("10002"), std::string::npos);
}

TEST_F(QuickOrderPanelTest, ABlankEnterTakesNothingWithoutAFuturesPage) {
    m_bar.OnTradeKey('1', 0);
    Panel().SetDlgItemText(1036, "0209");
    Key(1036, VK_RETURN);
    EXPECT_EQ(Text(1036), "m2409");
    Panel().SetDlgItemText(1036, "");
    Key(1036, VK_RETURN);  // no page in front: the contract stays
    // The order's own contract is checked and not the field, which now holds the blank.
    EXPECT_EQ(Panel().m_Order.code.index, kQuickM0409);
    // No contract has the month 99. An unknown shorthand leaves the contract as it was, just like
    // the blank.
    Panel().SetDlgItemText(1036, "99");
    Key(1036, VK_RETURN);
    EXPECT_EQ(Panel().m_Order.code.index, kQuickM0409);
}

}  // namespace
