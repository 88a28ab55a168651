// The bar's fast orders: the one-click order's prices, lots and close-first rule, the quick
// close, the quick order panel's split into close today, close and open, and the order
// confirmation box with its texts.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "platform/dialogs/MessageBox.h"
#include "tests/market/InstrumentFixture.h"
#include "tests/trading/bar/TradeBarFixture.h"
#include "trading/bar/TradeBarDialogs.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeGlobals.h"
#include "trading/book/TradeOptions.h"
#include "trading/ctp/CtpSession.h"

namespace {

// The account is found by this key: positions carry it, and account words are built from it. The
// key plus one stands for an account that is not in the table.
constexpr int16_t kOneClickKey = 31;
// These are row numbers in the futures table and follow the order of the AddFutures calls in
// SetUp. Changing that order without changing these makes a test quote one contract and order
// another.
constexpr int kOneClickRebar = 0, kOneClickMeal = 1;  // SHFE rb2410, DCE m2409

// A bar that writes down what it sends.
class COneClickBar : public CTradeBar {
public:
    std::vector<OrderRecord> sent;
    // Nothing leaves the process. The status is set before the copy is taken, so the record in
    // sent carries it too, and later changes to the book's order do not reach that copy.
    void SendOrder(OrderRecord& order, AccountRecord&) override {
        order.status = ORDER_SENT;
        sent.push_back(order);
    }
    void QueryAccount(AccountRecord&, unsigned) override {}
    int hotKeyOrders { 0 };
    // The count goes up before the real handler runs, so it shows that a key was turned into an
    // order request even when the handler then places nothing.
    void OneClickOrder(int nCode) override {
        ++hotKeyOrders;
        CTradeBar::OneClickOrder(nCode);
    }
};

// The confirmation box answers as told and remembers what it showed.
class COneClickDialogs : public ITradeBarDialogs {
public:
    bool RunLoginDialog(CTradeBar&, TradeLoginChoice&) override { return false; }
    CWnd* CreateLoginWait(CTradeBar&, const char*, BYTE, int, const char*, const char*) override { return nullptr; }
    // The texts are recorded before whileOpen runs, so a second box opened from inside it would
    // show up as a further entry. The answer is read last, after whatever whileOpen did.
    int RunTradeConfirm(const char* caption, const char* text, const char* button) override {
        captions.push_back(caption);
        texts.push_back(text);
        buttons.push_back(button);
        if (whileOpen) whileOpen();
        return answer;
    }
    // 1 accepts and 0 declines. ConfirmOrder hands the number back unchanged, so other values can
    // be used to trace it.
    int answer { 1 };
    std::function<void()> whileOpen;  // what happens while the box is open
    std::vector<std::string> captions, texts, buttons;
};

// Writes straight into the shared quote table. Words not set here keep their earlier value, so a
// second call within a test replaces the prices alone. A price of 0 stands for a missing ask, bid
// or limit.
void SetOneClickQuote(int index, int32_t ask, int32_t bid, int32_t last, int32_t upper, int32_t lower) {
    FuturesQuote& q = g_FuturesQuotes[index];
    q.word[QUOTE_STAMP] = 1;
    q.word[QUOTE_ASK_PRICE] = ask;
    q.word[QUOTE_BID_PRICE] = bid;
    q.word[QUOTE_LAST_PRICE] = last;
    q.word[QUOTE_UPPER_LIMIT] = upper;
    q.word[QUOTE_LOWER_LIMIT] = lower;
}

class OneClickTest : public TradeBarWindowFixture<COneClickBar> {
protected:
    // The contract tables and cleared options are in place before the bar is created. The account
    // comes after that, because it lives in the bar's own array.
    void SetUp() override {
        TradeBarWindowFixture::SetUp();
        FuturesTableBuilder b;
        b.AddFutures('0', "rb0410", "螺纹2410", "rb2410", 1);
        b.AddFutures('1', "m00409", "豆粕2409", "m2409", 1);
        b.Install();
        // With all options zero, one-click orders and quick closes go out without a box, and
        // neither close-first nor default stops apply. A test switches on the bytes it needs.
        std::memset(g_TradeBaseOptions, 0, sizeof g_TradeBaseOptions);
        WriteBrokers();
        ASSERT_TRUE(CreateBar());
        Pump();
        // With the timer stopped, no periodic work of the bar can change orders or positions in
        // the middle of a test.
        m_bar.KillTimer(TRADE_BAR_TIMER);
        m_pOldDialogs = g_pTradeBarDialogs;
        // The old pointer is kept for TearDown, since m_dialogs dies with the fixture while the
        // global lives on.
        g_pTradeBarDialogs = &m_dialogs;
        // Message boxes are answered with OK at once and their texts collected, so a refusal can
        // be checked without blocking the run.
        platform::SetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            m_boxes.push_back(text.c_str());
            return IDOK;
        });
        g_FrameNoticeText[0] = 0;
        AccountRecord& a = m_bar.m_arAccounts[m_bar.AddAccount()];
        a.accountKey = kOneClickKey;
        a.brokerFlags = BROKER_FLAG_CTP;
        a.pCtpSession.reset(new CCtpSession);
        std::snprintf(a.accountId, sizeof a.accountId, "%s", "10001");
        std::snprintf(a.shortName, sizeof a.shortName, "%s", "模拟");
        // One slot per exchange: the first serves rb2410 and the second m2409. Zeroing a slot
        // later makes orders for that exchange fail for want of a trading code.
        a.exchangeCodes[0] = '0';
        a.exchangeCodes[1] = '1';
        SetOneClickQuote(kOneClickRebar, 3500, 3499, 3505, 3800, 3200);
        SetOneClickQuote(kOneClickMeal, 3000, 2999, 3001, 3200, 2800);
        // Control 1402 holds the lots of a one-click order. Tests that do not write to it order 2.
        m_bar.SetDlgItemText(1402, "2");
    }
    // The hook captures this fixture and the dialogs pointer leads into it, so both are undone
    // first. The other globals are reset because they outlive the test and would leak into the
    // next one.
    void TearDown() override {
        platform::SetMessageBoxHook({});
        g_pTradeBarDialogs = m_pOldDialogs;
        g_PriceMoreDots = g_GuajiaMoreDots = 0;
        g_OneKeyMode = 0;
        std::memset(g_TradeBaseOptions, 0, sizeof g_TradeBaseOptions);
        g_FutVarietyList.RemoveAll();
        {
            // Orders and positions are emptied under the same locks that guard them in the bar,
            // before the accounts they refer to are removed.
            CSingleLock lock(&m_bar.m_mtxOrderBook, TRUE);
            m_bar.m_arOrders.RemoveAll();
        }
        {
            CSingleLock lock(&m_bar.m_mtxPositions, TRUE);
            m_bar.m_arPositions.RemoveAll();
        }
        while (m_bar.m_arAccounts.GetSize()) m_bar.RemoveAccount(0);
        // The base goes last, because the steps above still use m_bar.
        TradeBarWindowFixture::TearDown();
    }
    CodeItem Contract(int index) const { return CodeItem { g_FuturesTable[index].key, (int16_t)index, CODE_EXACT }; }
    // The totals include today's lots: 3 long with 2 of today means one older lot. Each call adds
    // a further record and does not replace an earlier one for the same contract.
    void Hold(int index, int32_t longLots, int32_t longToday, int32_t shortLots, int32_t shortToday) {
        CSingleLock lock(&m_bar.m_mtxPositions, TRUE);
        m_bar.m_arPositions.Add(PositionRecord {});
        PositionRecord& p = m_bar.m_arPositions[m_bar.m_arPositions.GetSize() - 1];
        p.code = Contract(index);
        p.accountKey = kOneClickKey;
        p.market = (char)p.code.key.market;
        p.longLots = longLots;
        p.longTodayLots = longToday;
        p.shortLots = shortLots;
        p.shortTodayLots = shortToday;
    }
    // The contract's own variety with stop points.
    void GiveVariety(int index, int16_t stopLoss, int16_t trailing, int16_t takeProfit) {
        // Tick size 1 makes ticks and price points the same number, so a stop of 20 ticks is
        // expected as an offset of 20.
        FutVarityRecord v {};
        v.priceTick = 1;
        v.multiplier = 10;
        v.defaultLots = 1;
        v.stopLossTicks = stopLoss;
        v.trailingTicks = trailing;
        v.takeProfitTicks = takeProfit;
        g_FutVarietyList.Add(v);
        // The link is the index of the record just added, so it has to be taken right after Add.
        g_FuturesContracts[index].futVarityIndex = (int16_t)(g_FutVarietyList.GetSize() - 1);
    }
    // The quick order panel's order of 2 rb2410 at 3500 for the account.
    QuickPanelOrder RebarPanelOrder(BYTE nSide) const {
        QuickPanelOrder p;
        p.nAccount = 0;
        p.nAccountWord = MakeAccountWord(0, (WORD)kOneClickKey);
        p.code = Contract(kOneClickRebar);
        std::snprintf(p.szInstrumentId, sizeof p.szInstrumentId, "%s", "rb2410");
        p.nSide = nSide;
        p.nLots = 2;
        p.dPrice = 3500;
        return p;
    }
    // In these tests kind 1 asks for a plain close and kind 2 for a close of today's lots. bSell 1
    // closes longs, and speculation 0 marks a hedge row. Despite the name, index can select the
    // other contract.
    void CloseRebar(BYTE bSell, int32_t lots, int32_t kind, BYTE speculation = 1, int index = kOneClickRebar) {
        const DWORD word = MakeAccountWord(0, (WORD)kOneClickKey);
        m_bar.QuickClose(Contract(index), bSell, g_FuturesContracts[index].instrumentId, 0, lots, kind, speculation, &word);
    }

    COneClickDialogs m_dialogs;
    ITradeBarDialogs* m_pOldDialogs { nullptr };
    std::vector<std::string> m_boxes;
};

// ---- prices by action code ----------------------------------------------------------------

struct OneClickPriceCase {
    const char* name;
    // The characters '1' to '6' price from the quote, while the plain numbers 1 and 2 take the
    // price from a button's text. '1' and 1 are different codes.
    int code;
    const char* button;  // the price button's text (codes 1 and 2)
    BYTE overPrice;      // check box 1399
    // moreDots is the over-price, applied by codes '1' and '3' when the box is checked. guajiaDots
    // is the queue distance of codes '2' and '4', which ignore moreDots.
    int moreDots, guajiaDots;
    int32_t upper, lower;
    int32_t ask;
    // When false, the flags and price of the row are not looked at.
    bool sent;
    BYTE flags;
    double price;
    // Null means that no box may appear, which also covers orders that are dropped silently.
    const char* box;
};
class OneClickPriceTest : public OneClickTest, public ::testing::WithParamInterface<OneClickPriceCase> {};

TEST_P(OneClickPriceTest, PricesTheOrderByItsCode) {
    const OneClickPriceCase& c = GetParam();
    SetOneClickQuote(kOneClickRebar, c.ask, 3499, 3505, c.upper, c.lower);
    g_PriceMoreDots = c.moreDots;
    g_GuajiaMoreDots = c.guajiaDots;
    m_bar.CheckDlgButton(1399, c.overPrice ? BST_CHECKED : BST_UNCHECKED);
    if (c.button) m_bar.SetDlgItemText(c.code == 1 ? 1395 : 1396, c.button);
    m_bar.PlaceOneClick(Contract(kOneClickRebar), (BYTE)c.code);
    // Checked before the early return, so refused and silently dropped orders are both held to
    // their exact list of boxes.
    EXPECT_EQ(m_boxes, c.box ? std::vector<std::string> { c.box } : std::vector<std::string> {});
    ASSERT_EQ(m_bar.sent.size(), c.sent ? 1u : 0u);
    if (!c.sent) return;
    const OrderRecord& o = m_bar.sent[0];
    EXPECT_EQ(o.flags, c.flags);
    EXPECT_DOUBLE_EQ(o.price, c.price);
    EXPECT_EQ(o.lots, 2);
    // Bit 0 marks an order placed by one click. A quick close leaves handlingFlags at 0.
    EXPECT_EQ(o.handlingFlags & 1, 1);
    EXPECT_STREQ(o.instrumentId, "rb2410");
    EXPECT_EQ(o.accountKey, kOneClickKey);
    EXPECT_EQ(o.followUp, -1);
    // The order must be in the bar's book as well as sent.
    EXPECT_EQ(m_bar.m_arOrders.GetSize(), 1);
}

constexpr char kOneClickBadQuote[] = "忽略一键下单: 当前行情不适合一键下单!";
// Quote prices are held within the limits: ask 3500 plus 2 gives 3502, but 3501 under an upper
// limit of 3501, and bid 3499 minus 5 gives 3494, raised to a lower limit of 3498. Queue ticks
// count from the other side: bid 3499 plus 3 is 3502, ask 3500 minus 3 is 3497. A button price
// outside the limits is refused instead of moved, as 3900 is above 3800.
INSTANTIATE_TEST_SUITE_P(Codes, OneClickPriceTest, ::testing::Values(
    OneClickPriceCase{"AskPlusOverPrice", '1', nullptr, 1, 2, 0, 3800, 3200, 3500, true, 0, 3502, nullptr},
    OneClickPriceCase{"AskHeldAtTheUpperLimit", '1', nullptr, 1, 2, 0, 3501, 3200, 3500, true, 0, 3501, nullptr},
    OneClickPriceCase{"AskWithoutTheOverPriceBox", '1', nullptr, 0, 2, 0, 3800, 3200, 3500, true, 0, 3500, nullptr},
    OneClickPriceCase{"BidPlusQueueTicks", '2', nullptr, 1, 2, 3, 3800, 3200, 3500, true, 0, 3502, nullptr},
    OneClickPriceCase{"SellAtBidMinusOverPrice", '3', nullptr, 1, 2, 0, 3800, 3200, 3500, true, ORDER_SELL, 3497, nullptr},
    OneClickPriceCase{"SellHeldAtTheLowerLimit", '3', nullptr, 1, 5, 0, 3800, 3498, 3500, true, ORDER_SELL, 3498, nullptr},
    OneClickPriceCase{"SellAtAskMinusQueueTicks", '4', nullptr, 1, 0, 3, 3800, 3200, 3500, true, ORDER_SELL, 3497, nullptr},
    OneClickPriceCase{"LastForABuy", '5', nullptr, 1, 2, 3, 3800, 3200, 3500, true, 0, 3505, nullptr},
    OneClickPriceCase{"LastForASell", '6', nullptr, 1, 2, 3, 3800, 3200, 3500, true, ORDER_SELL, 3505, nullptr},
    OneClickPriceCase{"NoAsk", '1', nullptr, 0, 0, 0, 3800, 3200, 0, false, 0, 0, kOneClickBadQuote},
    OneClickPriceCase{"BuyButton", 1, "3490 买", 1, 2, 0, 3800, 3200, 3500, true, 0, 3490, nullptr},
    OneClickPriceCase{"SellButtonAboveTheLimit", 2, "3900 卖", 0, 0, 0, 3800, 3200, 3500, false, 0, 0, kOneClickBadQuote},
    OneClickPriceCase{"BuyButtonBelowTheLimit", 1, "3100 买", 0, 0, 0, 3800, 3200, 3500, false, 0, 0, kOneClickBadQuote},
    OneClickPriceCase{"ButtonWithoutABlank", 1, "3490", 0, 0, 0, 3800, 3200, 3500, false, 0, 0, nullptr},
    OneClickPriceCase{"UnknownCode", '7', nullptr, 0, 0, 0, 3800, 3200, 3500, false, 0, 0, nullptr},
    // A quote without limit prices bounds nothing: the order keeps its price rather than 0.
    OneClickPriceCase{"AskWithoutLimits", '1', nullptr, 1, 2, 0, 0, 0, 3500, true, 0, 3502, nullptr},
    OneClickPriceCase{"ButtonWithoutLimits", 1, "3490 买", 0, 0, 0, 0, 0, 3500, true, 0, 3490, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Both ends of the range count as valid, so 1000 passes and 1001 does not. Text that is not a
// number is refused in the same way as 0.
TEST_F(OneClickTest, LotsOutsideOneToAThousandAreRefused) {
    for (const char* lots : { "0", "1001", "x" }) {
        SCOPED_TRACE(lots);
        m_boxes.clear();
        m_bar.SetDlgItemText(1402, lots);
        m_bar.PlaceOneClick(Contract(kOneClickRebar), '1');
        EXPECT_EQ(m_boxes, std::vector<std::string> { "一键下单下单手数错误!" });
    }
    m_bar.SetDlgItemText(1402, "1000");
    m_bar.PlaceOneClick(Contract(kOneClickRebar), '1');
    // A single entry also proves that none of the three refused attempts sent anything.
    ASSERT_EQ(m_bar.sent.size(), 1u);
    EXPECT_EQ(m_bar.sent[0].lots, 1000);
}

// A refusal's box is the frame's: after it the keyboard is the bar's again (the bar marks itself
// active, its gripper red), so that the next hot key reaches the bar rather than the page that
// took the focus as the box went.
TEST_F(OneClickTest, ARefusalsBoxGivesTheKeyboardBackToTheBar) {
    const std::function<void()> refusals[] = {
        [&] {
            m_bar.SetDlgItemText(1402, "0");
            m_bar.PlaceOneClick(Contract(kOneClickRebar), '1');
        },
        [&] {
            // A sell close is priced from the bid, so a bid of 0 brings the refusal although the
            // ask is there.
            SetOneClickQuote(kOneClickRebar, 3500, 0, 3505, 3800, 3200);
            CloseRebar(1, 3, 1);
        },
    };
    for (const auto& refuse : refusals) {
        // The focus is moved away and the flag cleared before each refusal, so a 1 afterwards can
        // come from that refusal alone.
        m_frame.SetFocus();
        g_TradeBarFocused = 0;
        m_boxes.clear();
        refuse();
        EXPECT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(g_TradeBarFocused, 1);
    }
    EXPECT_TRUE(m_bar.sent.empty());
    g_TradeBarFocused = 0;
}

TEST_F(OneClickTest, ACurrentAccountOutOfRangeBecomesTheFirstAndIsKept) {
    // There is one account, so 5 is past the end. The corrected index is written back to the
    // global as well as used for this order.
    g_CurrentAccount = 5;
    m_bar.PlaceOneClick(Contract(kOneClickRebar), '1');
    ASSERT_EQ(m_bar.sent.size(), 1u);
    EXPECT_EQ(m_bar.sent[0].accountKey, kOneClickKey);
    EXPECT_EQ(g_CurrentAccount, 0);
}

TEST_F(OneClickTest, AnAccountWithoutTheExchangesCodeSendsNothing) {
    // The slot cleared is the one for rb2410's exchange. This refusal goes to the frame's notice
    // text and not to a message box.
    m_bar.m_arAccounts[0].exchangeCodes[0] = 0;
    m_bar.PlaceOneClick(Contract(kOneClickRebar), '1');
    EXPECT_STREQ(g_FrameNoticeText, "该帐户无交易编码! 如帐户分组中某帐户新开通交易编码,需重新建立分组!");
    EXPECT_TRUE(m_bar.sent.empty());
}

// ---- close first, default stops -------------------------------------------------------------

struct OneClickCloseCase {
    const char* name;
    int index;
    int code;
    const char* lots;
    int32_t longLots, longToday, shortLots, shortToday;
    BYTE flags;
    int32_t sentLots;
    BYTE stopFlags;
};
// Runs with close-first and default stops switched on. Each row describes the holding before the
// order and the one order expected from it.
class OneClickCloseTest : public OneClickTest, public ::testing::WithParamInterface<OneClickCloseCase> {};

TEST_P(OneClickCloseTest, ClosesTheOtherSideFirst) {
    const OneClickCloseCase& c = GetParam();
    // SetUp leaves all three bytes at zero. The expected results hold for the three being on
    // together, and the test does not show what one of them does alone.
    g_TradeBaseOptions[4] = g_TradeBaseOptions[5] = g_TradeBaseOptions[19] = 1;
    GiveVariety(c.index, 20, 8, 30);
    Hold(c.index, c.longLots, c.longToday, c.shortLots, c.shortToday);
    m_bar.SetDlgItemText(1402, c.lots);
    m_bar.PlaceOneClick(Contract(c.index), (BYTE)c.code);
    // One call sends one order. When the closable lots are fewer than the lots asked for, the rest
    // is neither opened nor closed by a second order.
    ASSERT_EQ(m_bar.sent.size(), 1u);
    const OrderRecord& o = m_bar.sent[0];
    EXPECT_EQ(o.flags, c.flags);
    EXPECT_EQ(o.lots, c.sentLots);
    EXPECT_EQ(o.stopFlags, c.stopFlags);
    // The signs follow the side: a buy stops out 20 below its fill and takes profit 30 above, and
    // a sell has both turned round. The trailing distance has no sign.
    if (c.stopFlags) {
        EXPECT_EQ(o.stopLossOffset, c.code == '3' ? 20 : -20);
        EXPECT_EQ(o.takeProfitOffset, c.code == '3' ? -30 : 30);
        EXPECT_EQ(o.trailDistance, 8);
    }
}

// With 3 longs, 2 of them today's, a sell of 5 in rb2410 closes today's 2, because Shanghai keeps
// today's lots apart. The same holding in m2409 closes all 3 with a plain close. Against 4 shorts
// a buy of 2 closes just 2. Closing orders carry no stops; stops are set when the order opens.
INSTANTIATE_TEST_SUITE_P(Positions, OneClickCloseTest, ::testing::Values(
    OneClickCloseCase{"ShfeSellClosesTodaysLotsFirst", kOneClickRebar, '3', "5", 3, 2, 0, 0, ORDER_SELL | ORDER_CLOSE_TODAY, 2, 0},
    OneClickCloseCase{"ShfeSellClosesOlderLots", kOneClickRebar, '3', "5", 3, 0, 0, 0, ORDER_SELL | ORDER_CLOSE, 3, 0},
    OneClickCloseCase{"DceNeverClosesToday", kOneClickMeal, '3', "5", 3, 2, 0, 0, ORDER_SELL | ORDER_CLOSE, 3, 0},
    OneClickCloseCase{"BuyClosesTheShortSide", kOneClickRebar, '1', "2", 0, 0, 4, 0, ORDER_CLOSE, 2, 0},
    OneClickCloseCase{"BuyOpensWithTheDefaultStops", kOneClickRebar, '1', "2", 0, 0, 0, 0, 0, 2, 0x17},
    OneClickCloseCase{"SellOpensWithTheDefaultStops", kOneClickMeal, '3', "2", 0, 0, 0, 0, ORDER_SELL, 2, 0x17}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OneClickTest, AConfirmedOneClickAsksWithItsCaptionAndADeclinedOneSendsNothing) {
    // Byte 0 turns on the confirmation of one-click orders.
    g_TradeBaseOptions[0] = 1;
    m_dialogs.answer = 0;
    m_bar.PlaceOneClick(Contract(kOneClickRebar), '1');
    EXPECT_TRUE(m_bar.sent.empty());
    // A declined order must not stay behind in the book, where it would count as a pending one.
    EXPECT_EQ(m_bar.m_arOrders.GetSize(), 0);
    m_dialogs.answer = 1;
    m_bar.PlaceOneClick(Contract(kOneClickRebar), '1');
    EXPECT_EQ(m_bar.sent.size(), 1u);
    // Two boxes, one for the declined attempt and one for the accepted attempt.
    ASSERT_EQ(m_dialogs.captions.size(), 2u);
    EXPECT_EQ(m_dialogs.captions[0], "Lirano一键下单确认");
    EXPECT_EQ(m_dialogs.texts[0], "客户: 10001 模拟\r\n合约: rb2410\r\n操作: 买、开仓、投机\r\n价格: 3500\r\n手数: 2");
}

// ---- quick close ----------------------------------------------------------------------------

struct QuickCloseCase {
    const char* name;
    int index;
    BYTE sell;
    int32_t kind;
    BYTE speculation;
    // The over-price counts for a quick close in one-key mode alone, even with box 1399 checked.
    BYTE oneKeyMode;
    BYTE flags;
    double price;
};
class QuickCloseTest : public OneClickTest, public ::testing::WithParamInterface<QuickCloseCase> {};

// A sell is priced from the bid and a buy from the ask. The over-price box is checked and set to 2
// in all rows, so the rows differ by the mode.
TEST_P(QuickCloseTest, ClosesAtTheCounterPrice) {
    const QuickCloseCase& c = GetParam();
    g_OneKeyMode = c.oneKeyMode;
    g_PriceMoreDots = 2;
    m_bar.CheckDlgButton(1399, BST_CHECKED);
    // Both sides hold 10 lots with 5 of today, so 3 lots can be closed whichever side and kind a
    // row picks.
    Hold(c.index, 10, 5, 10, 5);
    CloseRebar(c.sell, 3, c.kind, c.speculation, c.index);
    ASSERT_EQ(m_bar.sent.size(), 1u);
    EXPECT_EQ(m_bar.sent[0].flags, c.flags);
    EXPECT_DOUBLE_EQ(m_bar.sent[0].price, c.price);
    EXPECT_EQ(m_bar.sent[0].lots, 3);
    EXPECT_EQ(m_bar.sent[0].handlingFlags, 0);
}

// Outside one-key mode a buy in rb2410 goes at the ask, 3500, and a sell at the bid, 3499. In that
// mode the 2 ticks are added or taken off, giving 3502 and 3497.
INSTANTIATE_TEST_SUITE_P(Rows, QuickCloseTest, ::testing::Values(
    QuickCloseCase{"DceCloses", kOneClickMeal, 1, 1, 1, 0, ORDER_SELL | ORDER_CLOSE, 2999},
    QuickCloseCase{"ShfeClosesTodayWhenAsked", kOneClickRebar, 1, 2, 1, 0, ORDER_SELL | ORDER_CLOSE_TODAY, 3499},
    QuickCloseCase{"HedgeRow", kOneClickRebar, 0, 1, 0, 0, ORDER_CLOSE | ORDER_HEDGE, 3500},
    QuickCloseCase{"OverPriceInOneKeyModeBuy", kOneClickRebar, 0, 1, 1, 1, ORDER_CLOSE, 3502},
    QuickCloseCase{"OverPriceInOneKeyModeSell", kOneClickRebar, 1, 1, 1, 1, ORDER_SELL | ORDER_CLOSE, 3497}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OneClickTest, ADeclinedQuickCloseSendsNothing) {
    // Byte 1 turns on the confirmation of quick closes, apart from byte 0 for one-click orders.
    g_TradeBaseOptions[1] = 1;
    m_dialogs.answer = 0;
    CloseRebar(1, 3, 1);
    EXPECT_TRUE(m_bar.sent.empty());
    EXPECT_EQ(m_bar.m_arOrders.GetSize(), 0);
    ASSERT_EQ(m_dialogs.captions.size(), 1u);
    EXPECT_EQ(m_dialogs.captions[0], "Lirano一键下单确认");
}

// The box shows the lots of when it opened; what is sent when it closes is at most what is
// closable then, and nothing, said, when nothing is left (fills came in while it was open).
TEST_F(OneClickTest, AConfirmedQuickCloseSendsAtMostTheLotsClosableAfterTheBox) {
    const struct {
        const char* name;
        int index;
        int32_t kind;
        int32_t heldAfter;  // the lots held (all of them today's) when the box closes
        int32_t sent;       // 0: nothing
    } cases[] = {
        { "FewerHeldNow", kOneClickMeal, 1, 4, 4 },
        { "AsManyHeld", kOneClickMeal, 1, 9, 9 },
        { "NoneLeft", kOneClickMeal, 1, 0, 0 },
        { "FewerOfTodaysHeldNow", kOneClickRebar, 2, 4, 4 },
    };
    g_TradeBaseOptions[1] = 1;  // the close is confirmed
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_bar.sent.clear();
        {
            CSingleLock lock(&m_bar.m_mtxOrderBook, TRUE);
            m_bar.m_arOrders.RemoveAll();  // the close before: it holds its lots
        }
        {
            CSingleLock lock(&m_bar.m_mtxPositions, TRUE);
            m_bar.m_arPositions.RemoveAll();
        }
        // 9 lots are held and 9 are asked for in each case, so a smaller number sent can come only
        // from the change made while the box is open.
        Hold(c.index, 9, 9, 0, 0);
        m_dialogs.whileOpen = [&] {
            CSingleLock lock(&m_bar.m_mtxPositions, TRUE);
            // Total and today's lots are lowered together, so the record never shows more lots of
            // today than it holds.
            m_bar.m_arPositions[0].longLots = m_bar.m_arPositions[0].longTodayLots = c.heldAfter;
        };
        // Emptied for each case. Otherwise the notice of an earlier case could pass for this
        // one's.
        g_FrameNoticeText[0] = 0;
        CloseRebar(1, 9, c.kind, 1, c.index);
        if (c.sent) {
            ASSERT_EQ(m_bar.sent.size(), 1u);
            EXPECT_EQ(m_bar.sent[0].lots, c.sent);
            EXPECT_STREQ(g_FrameNoticeText, "");
        } else {
            EXPECT_TRUE(m_bar.sent.empty());
            EXPECT_STREQ(g_FrameNoticeText, "忽略快速平仓: 没有可平的手数!");
        }
    }
    // The callback refers to the loop's variables, which are gone after the loop, so it must not
    // stay installed.
    m_dialogs.whileOpen = nullptr;
}

TEST_F(OneClickTest, AQuickCloseWithoutAQuoteSaysSo) {
    // The ask stays valid. The missing bid alone is enough to refuse a sell.
    SetOneClickQuote(kOneClickRebar, 3500, 0, 3505, 3800, 3200);
    CloseRebar(1, 3, 1);
    EXPECT_EQ(m_boxes, std::vector<std::string> { "忽略快速平仓: 当前行情不适合快速平仓!" });
    EXPECT_TRUE(m_bar.sent.empty());
}

// ---- the quick order panel's order ----------------------------------------------------------

struct QuickSplitCase {
    const char* name;
    BYTE side;
    int32_t lots;
    int32_t closable[4];  // long, short, long today, short today
    std::vector<std::pair<BYTE, int32_t>> parts;  // offset flags, lots
    // In these rows 1 means that the order just opened, 2 that a plain close was among its parts,
    // and 3 that it closed today's lots alone. A refused or declined order gives 0.
    int result;
    // The call updates the panel's own counts. Closing today's lots lowers both the total and
    // today's figure.
    int32_t closableAfter[4];
};
class QuickSplitTest : public OneClickTest, public ::testing::WithParamInterface<QuickSplitCase> {};

TEST_P(QuickSplitTest, ClosesTodayThenClosesThenOpens) {
    const QuickSplitCase& c = GetParam();
    QuickPanelOrder p;
    p.nAccount = 0;
    p.nAccountWord = MakeAccountWord(0, (WORD)kOneClickKey);
    p.code = Contract(kOneClickRebar);
    std::snprintf(p.szInstrumentId, sizeof p.szInstrumentId, "%s", "rb2410");
    p.nSide = c.side;
    p.nLots = c.lots;
    // 3500.5 has an exact binary form, so the sent price can be compared with plain equality.
    p.dPrice = 3500.5;
    p.nDecimals = 1;
    std::memcpy(p.nClosable, c.closable, sizeof p.nClosable);
    EXPECT_EQ(m_bar.SendQuickPanelOrder(p), c.result);
    ASSERT_EQ(m_bar.sent.size(), c.parts.size());
    for (size_t i = 0; i < c.parts.size(); ++i) {
        // All parts keep the side of the panel's order and differ in their offset flags and lots.
        EXPECT_EQ(m_bar.sent[i].flags, (BYTE)((c.side ? ORDER_SELL : 0) | c.parts[i].first));
        EXPECT_EQ(m_bar.sent[i].lots, c.parts[i].second);
        EXPECT_EQ(m_bar.sent[i].decimals, 1);
        EXPECT_EQ(m_bar.sent[i].price, 3500.5);
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.nClosable[i], c.closableAfter[i]) << i;
    // One box covers the whole order, however many parts it is split into. It appears although the
    // confirmation options are off.
    ASSERT_EQ(m_dialogs.texts.size(), 1u);
    EXPECT_EQ(m_dialogs.captions[0], "确认");
}

// Selling 5 against 3 longs with 2 of today closes today's 2, then the older 1, and opens the
// remaining 2. Selling 2 stops after today's lots and leaves a closable total of 1. A buy looks at
// shorts alone, so the 6 longs in the last row stay untouched and all 4 lots open.
INSTANTIATE_TEST_SUITE_P(Parts, QuickSplitTest, ::testing::Values(
    QuickSplitCase{"SellAllThree", 1, 5, {3, 0, 2, 0}, {{ORDER_CLOSE_TODAY, 2}, {ORDER_CLOSE, 1}, {0, 2}}, 2, {0, 0, 0, 0}},
    QuickSplitCase{"SellTodayOnly", 1, 2, {3, 0, 2, 0}, {{ORDER_CLOSE_TODAY, 2}}, 3, {1, 0, 0, 0}},
    QuickSplitCase{"BuyCloses", 0, 3, {0, 5, 0, 0}, {{ORDER_CLOSE, 3}}, 2, {0, 2, 0, 0}},
    QuickSplitCase{"BuyOpens", 0, 4, {6, 0, 6, 0}, {{0, 4}}, 1, {6, 0, 6, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OneClickTest, TheQuickPanelsConfirmationAndRefusals) {
    QuickPanelOrder p = RebarPanelOrder(1);
    m_dialogs.answer = 0;
    EXPECT_EQ(m_bar.SendQuickPanelOrder(p), 0);
    ASSERT_EQ(m_dialogs.texts.size(), 1u);
    EXPECT_EQ(m_dialogs.texts[0], "合约: rb2410   操作: 卖\r\n价格: 3500.00  手数:2");
    p.nAccountWord = MakeAccountWord(0, (WORD)(kOneClickKey + 1));  // an account not in the table
    EXPECT_EQ(m_bar.SendQuickPanelOrder(p), 0);
    // The account word is made valid again, so the missing trading code is the sole reason for the
    // next refusal.
    p.nAccountWord = MakeAccountWord(0, (WORD)kOneClickKey);
    m_bar.m_arAccounts[0].exchangeCodes[0] = 0;
    EXPECT_EQ(m_bar.SendQuickPanelOrder(p), 0);
    // Still the one box from the declined order: both refusals come before the question is asked.
    EXPECT_EQ(m_dialogs.texts.size(), 1u);
    EXPECT_TRUE(m_bar.sent.empty());
}

// Nothing of the program takes input while a box is open, so a path that asks again while its
// own box is open runs on input taken before the box came (a quick second click or key queued
// behind the first): the same intent. It is not asked and sends nothing; one box, one order.
TEST_F(OneClickTest, APathAskedAgainWhileItsBoxIsOpenSendsNothingMore) {
    // The quick close needs lots to close. They are held in m2409, so the rb2410 orders of the
    // other two paths do not touch them.
    Hold(kOneClickMeal, 9, 0, 0, 0);
    const std::pair<const char*, std::function<void()>> paths[] = {
        { "OneClick", [&] { m_bar.PlaceOneClick(Contract(kOneClickRebar), '1'); } },
        { "QuickClose", [&] { CloseRebar(1, 3, 1, 1, kOneClickMeal); } },
        { "QuickPanel", [&] {
             QuickPanelOrder p = RebarPanelOrder(0);
             m_bar.SendQuickPanelOrder(p);
         } },
    };
    g_TradeBaseOptions[0] = g_TradeBaseOptions[1] = 1;  // one-click orders and orders are confirmed
    for (const auto& [name, ask] : paths) {
        SCOPED_TRACE(name);
        m_bar.sent.clear();
        m_dialogs.captions.clear();
        int asked = 0;
        m_dialogs.whileOpen = [&] {
            // Asks again just once. Without the counter, a path that did open a second box would
            // go on calling itself.
            if (asked++ == 0) ask();
        };
        ask();
        // One box shows that the inner call was turned away before asking. One order shows that
        // the outer call still went through afterwards.
        EXPECT_EQ(m_dialogs.captions.size(), 1u);
        EXPECT_EQ(m_bar.sent.size(), 1u);
    }
    m_dialogs.whileOpen = nullptr;
}

// ---- confirmation box and texts -------------------------------------------------------------

struct ConfirmTextCase {
    const char* name;
    BYTE flags;
    BYTE decimals;
    double price;
    BYTE stopFlags;
    double stopLoss, takeProfit, trail;  // prices, or offsets with STOP_FROM_FILL
    int32_t orderNo;
    BYTE reverse;
    const char* text;
};
class ConfirmTextTest : public OneClickTest, public ::testing::WithParamInterface<ConfirmTextCase> {};

// Calls the formatter directly, so no box opens and no order is placed.
TEST_P(ConfirmTextTest, ReadsAsTheBoxShowsIt) {
    const ConfirmTextCase& c = GetParam();
    OrderRecord o;
    std::snprintf(o.instrumentId, sizeof o.instrumentId, "%s", "rb2410");
    o.flags = c.flags;
    o.decimals = c.decimals;
    o.price = c.price;
    o.lots = 2;
    o.stopFlags = c.stopFlags;
    o.orderNo = c.orderNo;
    // The same two columns of a row go into the offset fields or the price fields, depending on
    // this flag.
    if (c.stopFlags & STOP_FROM_FILL) {
        o.stopLossOffset = c.stopLoss;
        o.takeProfitOffset = c.takeProfit;
    } else {
        o.stopLossPrice = c.stopLoss;
        o.takeProfitPrice = c.takeProfit;
    }
    o.trailDistance = c.trail;
    CString text;
    m_bar.FormatOrderConfirmText(text, o, &m_bar.m_arAccounts[0], c.reverse);
    EXPECT_EQ(std::string(text.c_str()), c.text);
}

// Without decimals the price is cut and not rounded, so 3502.7 reads 3502, and a price of 0 reads
// as a bare 0 even with two decimals. The reverse note needs a closing order, and the order number
// appears when it is not 0. Offset stops are worded against the bid for a buy and the ask for a
// sell. The row with flags 0x17 has a trail of 8 but shows no trailing line.
INSTANTIATE_TEST_SUITE_P(Kinds, ConfirmTextTest, ::testing::Values(
    ConfirmTextCase{"OpenBuy", 0, 0, 3502.7, 0, 0, 0, 0, 0, 0,
                    "客户: 10001 模拟\r\n合约: rb2410\r\n操作: 买、开仓、投机\r\n价格: 3502\r\n手数: 2"},
    ConfirmTextCase{"DecimalsAndNumber", ORDER_SELL | ORDER_HEDGE, 2, 3500.5, 0, 0, 0, 0, 17, 0,
                    "客户: 10001 模拟\r\n合约: rb2410\r\n操作: 卖、开仓、保值\r\n价格: 3500.50\r\n手数: 2 委托号:17"},
    ConfirmTextCase{"MarketOrderWithDecimals", 0, 2, 0, 0, 0, 0, 0, 0, 0,
                    "客户: 10001 模拟\r\n合约: rb2410\r\n操作: 买、开仓、投机\r\n价格: 0\r\n手数: 2"},
    ConfirmTextCase{"CloseTodayWithReverse", ORDER_SELL | ORDER_CLOSE_TODAY, 0, 3500, 0, 0, 0, 0, 0, 1,
                    "客户: 10001 模拟\r\n合约: rb2410\r\n操作: 卖、平今仓、投机\r\n价格: 3500\r\n手数: 2      并且相同手数反手开仓"},
    ConfirmTextCase{"OpenIgnoresReverse", 0, 0, 3500, 0, 0, 0, 0, 0, 1,
                    "客户: 10001 模拟\r\n合约: rb2410\r\n操作: 买、开仓、投机\r\n价格: 3500\r\n手数: 2"},
    ConfirmTextCase{"OffsetStopsOfABuy", 0, 0, 3500, 0x17, -20, 30, 8, 0, 0,
                    "客户: 10001 模拟\r\n合约: rb2410\r\n操作: 买、开仓、投机\r\n价格: 3500\r\n手数: 2"
                    "\r\n当买价<=成交价-20时, 止损\r\n当买价>=成交价+30时, 止盈"},
    ConfirmTextCase{"OffsetStopsOfASell", ORDER_SELL, 0, 3500, 0x16, 20, -30, 0, 0, 0,
                    "客户: 10001 模拟\r\n合约: rb2410\r\n操作: 卖、开仓、投机\r\n价格: 3500\r\n手数: 2"
                    "\r\n当卖价>=成交价+20时, 止损\r\n当卖价<=成交价-30时, 止盈"},
    ConfirmTextCase{"TrailingStop", 0, 0, 3500, STOP_TRAILING, 0, 0, 8, 0, 0,
                    "客户: 10001 模拟\r\n合约: rb2410\r\n操作: 买、开仓、投机\r\n价格: 3500\r\n手数: 2\r\n追踪止损: 8"},
    ConfirmTextCase{"PriceStops", 0, 0, 3500, STOP_LOSS | STOP_TAKE_PROFIT, 3400, 3600, 0, 0, 0,
                    "客户: 10001 模拟\r\n合约: rb2410\r\n操作: 买、开仓、投机\r\n价格: 3500\r\n手数: 2\r\n止损价: 3400    止盈价: 3600"},
    ConfirmTextCase{"TakeProfitPriceAlone", 0, 0, 3500, STOP_TAKE_PROFIT, 0, 3600, 0, 0, 0,
                    "客户: 10001 模拟\r\n合约: rb2410\r\n操作: 买、开仓、投机\r\n价格: 3500\r\n手数: 2\r\n止盈价: 3600"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OneClickTest, TheMultiAccountFormListsTheAccountsWithLots) {
    // Each reference is used up before the next AddAccount, since adding may move the array's
    // elements.
    AccountRecord& second = m_bar.m_arAccounts[m_bar.AddAccount()];
    std::snprintf(second.accountId, sizeof second.accountId, "%s", "10002");
    AccountRecord& third = m_bar.m_arAccounts[m_bar.AddAccount()];
    std::snprintf(third.accountId, sizeof third.accountId, "%s", "10003");
    m_bar.m_arAccounts[0].panelLots = 2;
    m_bar.m_arAccounts[1].panelLots = 0;  // no lots: left out
    m_bar.m_arAccounts[2].panelLots = 3;
    OrderRecord o;
    std::snprintf(o.instrumentId, sizeof o.instrumentId, "%s", "rb2410");
    o.flags = ORDER_SELL | ORDER_CLOSE;
    o.price = 3500;
    o.orderNo = 9;
    CString text;
    // A null account selects the multi-account form, which takes the lots from each account's
    // panelLots and not from the order. The order number follows the last account listed.
    m_bar.FormatOrderConfirmText(text, o, nullptr, 1);
    EXPECT_EQ(std::string(text.c_str()), "合约: rb2410   操作: 卖、平仓、投机\r\n价格: 3500      并且相同手数反手开仓"
                                         "\r\n帐户: 10001  手数: 2\r\n帐户: 10003  手数: 3 委托号:9");
    // A skipped account is left out even though it still has 3 lots, and the order number moves up
    // to the line now last.
    m_bar.m_arAccounts[2].panelSkip = 1;
    m_bar.FormatOrderConfirmText(text, o, nullptr, 0);
    EXPECT_EQ(std::string(text.c_str()), "合约: rb2410   操作: 卖、平仓、投机\r\n价格: 3500\r\n帐户: 10001  手数: 2 委托号:9");
}

TEST_F(OneClickTest, TheBoxsCaptionAndButtonFollowTheKind) {
    const struct {
        BYTE kind;
        const char* caption;
        const char* button;
    } kinds[] = {
        { 1, "Lirano一键下单确认", "确认" },     { 2, "Lirano多帐户批量下单确认", "确认" },
        { 4, "Lirano未申报单撤单确认", "撤单" }, { 5, "委托发送确认(预埋单)", "发送" },
        { 0, "Lirano下单确认", "确认" },         { 3, "Lirano下单确认", "确认" },
    };
    OrderRecord o;
    for (const auto& k : kinds) {
        // Most kinds have a number that is neither 0 nor 1, so a result turned into plain yes or
        // no would be noticed.
        m_dialogs.answer = k.kind;  // the box's result comes back as it is
        EXPECT_EQ(m_bar.ConfirmOrder(o, &m_bar.m_arAccounts[0], k.kind, 0), k.kind);
        EXPECT_EQ(m_dialogs.captions.back(), k.caption);
        EXPECT_EQ(m_dialogs.buttons.back(), k.button);
    }
}

// ---- the one-key switch ---------------------------------------------------------------------

TEST_F(OneClickTest, TheOneKeySwitchShowsTheStripForItsMode) {
    // IsWindowVisible also needs the parent windows to be visible, so a hidden page would make its
    // controls count as hidden.
    const auto shown = [this](int id) { return m_bar.GetDlgItem(id)->IsWindowVisible() != FALSE; };
    m_bar.SelectTab(2);
    for (BYTE hotKeys : { 0, 1 }) {
        SCOPED_TRACE(hotKeys);
        g_TradeBaseOptions[14] = hotKeys;
        // The handler reads the check box and does not flip it, so the test sets the box first, as
        // a real click would have done.
        m_bar.CheckDlgButton(1398, BST_CHECKED);
        m_bar.OnOneKeyToggle();
        EXPECT_EQ(g_OneKeyMode, 1);
        EXPECT_TRUE(shown(1402));
        EXPECT_TRUE(shown(1399));
        // The price buttons belong to the mouse form of the mode and stay hidden when byte 14
        // gives the orders to hot keys.
        EXPECT_EQ(shown(1395), !hotKeys);
        EXPECT_EQ(shown(1404), hotKeys != 0);
        // Filled in by hand so that the switch-off has something to clear. The market of 0 below
        // shows that it did.
        m_bar.m_OneKeyCode = Contract(kOneClickRebar);
        m_bar.CheckDlgButton(1398, BST_UNCHECKED);
        m_bar.OnOneKeyToggle();
        EXPECT_EQ(g_OneKeyMode, 0);
        EXPECT_EQ(m_bar.m_OneKeyCode.key.market, 0);
        EXPECT_FALSE(shown(1402));
        EXPECT_FALSE(shown(1395));
        EXPECT_TRUE(shown(1404));
    }
}

TEST_F(OneClickTest, AHotKeyInOneKeyModeIsSwallowed) {
    // Byte 14 enables the hot keys and g_OneKeyMode is the switch itself. The test has both on.
    g_TradeBaseOptions[14] = 1;
    g_OneKeyMode = 1;
    MSG msg {};
    msg.hwnd = m_bar.GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = '1';
    // No page is active: the key is taken and nothing is sent.
    EXPECT_TRUE(m_bar.PreTranslateMessage(&msg));
    EXPECT_TRUE(m_bar.sent.empty());
    msg.wParam = '5';  // not one of "123479"
    // False leaves the message to normal handling, so other keys still work while the mode is on.
    EXPECT_FALSE(m_bar.PreTranslateMessage(&msg));
}

// A held hot key places one order: its auto-repeats are taken and place nothing.
TEST_F(OneClickTest, AHeldHotKeyPlacesOneOrderPerPress) {
    g_TradeBaseOptions[14] = 1;
    g_OneKeyMode = 1;
    // The key set is written here, so the test does not depend on what an earlier one left in the
    // global.
    g_OnekeyHot = "123479";
    // KF_REPEAT belongs to the high word of lParam, hence the shift. It is set when the key was
    // already down before the message.
    const LPARAM kRepeat = (LPARAM)KF_REPEAT << 16;
    const struct {
        UINT message;
        LPARAM lParam;
    } keys[] = { { WM_KEYDOWN, 0 }, { WM_KEYDOWN, kRepeat }, { WM_KEYDOWN, kRepeat }, { WM_KEYUP, kRepeat },
                 { WM_KEYDOWN, 0 }, { WM_KEYDOWN, kRepeat } };
    for (const auto& k : keys) {
        MSG msg {};
        msg.hwnd = m_bar.GetSafeHwnd();
        msg.message = k.message;
        msg.wParam = '1';
        msg.lParam = k.lParam;
        // Repeats and the key-up are taken as well, so they do not reach another window.
        EXPECT_TRUE(m_bar.PreTranslateMessage(&msg));
    }
    // Six messages, two real presses, two order requests.
    EXPECT_EQ(m_bar.hotKeyOrders, 2);
}

}  // namespace
