// Click-to-trade: what the trade bar's order panel is opened with for a click on a bid or ask
// price, with the quick order bar's choices, and when nothing happens.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "framework/QuickOrder.h"
#include "market/FrameSettings.h"
#include "platform/core/EventLoop.h"
#include "tests/market/SampleTables.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/TradeGlobals.h"

namespace {

constexpr int kBuy = 0, kSell = 1;

struct PrefillCase {
    const char* name;
    int side;  // as the quote table passes it: the cell index above the low byte
    BYTE grab;
    // A price of 0 stands for a side without one. NoAskBuysAtTheBid passes ask 0 and expects the
    // bid, 3500; NoBidSellsAtTheAsk passes bid 0 and expects the ask, 3502.
    int32_t bid, ask, high, low;
    int expectedSide;
    double expectedPrice;
};

// The bar as the click reaches it: what its order panel was asked to open with.
class CPrefillBar : public CTradeBar {
public:
    // Stands in for the real panel and keeps the arguments for the checks. The record starts from
    // a blank prefill, so nothing of an earlier click survives in it, and snprintf cuts an id that
    // is longer than the buffer. The last two ints are dropped, so no test here can check them.
    void OpenOrderPanel(const CodeItem& code, int nSide, const char* pszInstrumentId, double dPrice, int nLots, BYTE nOffset,
                        BYTE nHedge, int, int) override {
        m_LastOrderPrefill = OrderPanelPrefill {};
        m_LastOrderPrefill.code = code;
        m_LastOrderPrefill.nSide = nSide;
        std::snprintf(m_LastOrderPrefill.szInstrumentId, sizeof m_LastOrderPrefill.szInstrumentId, "%s", pszInstrumentId);
        m_LastOrderPrefill.dPrice = dPrice;
        m_LastOrderPrefill.nLots = nLots;
        m_LastOrderPrefill.nOffset = nOffset;
        m_LastOrderPrefill.nHedge = nHedge;
    }
    void RequestForQuote(const CodeItem&, const char*) override { ++m_nQuoteRequests; }
    OrderPanelPrefill m_LastOrderPrefill;
    int m_nQuoteRequests { 0 };
};

class QuickOrderTest : public ::testing::TestWithParam<PrefillCase> {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        InstallSampleFutures();
        // Mode 2 is the one under which these tests expect a panel; the last test switches to 3
        // and expects none. Offset 2 and speculation 1 must come out again as nOffset 2 and nHedge
        // 1, which is why they differ from each other and from 0.
        g_FlashOrderMode = 2;
        g_QuickOrderGrab = 0;
        g_QuickOrderOffset = 2;
        g_QuickOrderSpeculation = 1;
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "frame", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
        // The bar needs a real window, because a click handed to a bar without one is expected to
        // do nothing.
        ASSERT_TRUE(m_bar.Create(nullptr, "trade", WS_CHILD, CRect(0, 0, 50, 20), &m_parent, 950));
    }
    void TearDown() override {
        m_bar.DestroyWindow();
        m_parent.DestroyWindow();
        g_QuickOrderGrab = 0;
        g_QuickOrderOffset = 0;
        FreeInstrumentTables();
    }
    // Overwrites just these four words of the quote record. High and low fall back to 0 when left
    // out, which is enough for clicks that do not grab.
    static void SetBook(int index, int32_t bid, int32_t ask, int32_t high = 0, int32_t low = 0) {
        int32_t* w = g_FuturesQuotes[index].word;
        w[QUOTE_BID_PRICE] = bid;
        w[QUOTE_ASK_PRICE] = ask;
        w[QUOTE_HIGH] = high;
        w[QUOTE_LOW] = low;
    }

    CWnd m_parent;
    CPrefillBar m_bar;
};

TEST_P(QuickOrderTest, OpensTheOrderPanelAtTheCounterPrice) {
    const PrefillCase& c = GetParam();
    g_QuickOrderGrab = c.grab;
    SetBook(0, c.bid, c.ask, c.high, c.low);
    // The item carries the client's code rb0405, while the panel must be given the id rb2405. Both
    // are checked, since the code item has to arrive unchanged beside the translated id.
    CodeItem rb = MakeItem('0', "rb0405", 0);
    QuickOrderToTradeBar(&m_bar, c.side, &rb, 0);
    const OrderPanelPrefill& p = m_bar.m_LastOrderPrefill;
    EXPECT_STREQ(p.szInstrumentId, "rb2405");
    EXPECT_EQ(std::string(p.code.key.code, 6), "rb0405");
    EXPECT_EQ(p.nSide, c.expectedSide);
    EXPECT_EQ(p.dPrice, c.expectedPrice);
    EXPECT_EQ(p.nLots, 0);
    EXPECT_EQ(p.nOffset, 2);
    EXPECT_EQ(p.nHedge, 1);
}

// The side lies in the low byte: (7 << 8) | kBuy is 1792 and must reach the panel as 0, (6 << 8) |
// kSell is 1537 and must arrive as 1. With grab 1 a buy takes the high, 3550, instead of the ask,
// 3502.
INSTANTIATE_TEST_SUITE_P(Clicks, QuickOrderTest, ::testing::Values(
    PrefillCase{"AskCellBuysAtTheAsk", (7 << 8) | kBuy, 0, 3500, 3502, 3550, 3450, kBuy, 3502},
    PrefillCase{"BidCellSellsAtTheBid", (6 << 8) | kSell, 0, 3500, 3502, 3550, 3450, kSell, 3500},
    PrefillCase{"NoAskBuysAtTheBid", kBuy, 0, 3500, 0, 3550, 3450, kBuy, 3500},
    PrefillCase{"NoBidSellsAtTheAsk", kSell, 0, 0, 3502, 3550, 3450, kSell, 3502},
    PrefillCase{"GrabBuysAtTheHigh", kBuy, 1, 3500, 3502, 3550, 3450, kBuy, 3550},
    PrefillCase{"GrabSellsAtTheLow", kSell, 1, 3500, 3502, 3550, 3450, kSell, 3450}),
    [](const auto& info) { return std::string(info.param.name); });

// Ask 0 leaves the buy without a counter price, and unlike the future in NoAskBuysAtTheBid the
// option does not fall back to its bid. The prefill must still be blank after the first click; the
// sell then fills it, and the count staying at 1 shows that no second quote was requested.
TEST_F(QuickOrderTest, AnOptionWithoutACounterPriceAsksForAQuote) {
    SetBook(6, 120, 0);
    CodeItem option = MakeItem('1', "m05C30", 6);
    QuickOrderToTradeBar(&m_bar, kBuy, &option, 0);
    EXPECT_EQ(m_bar.m_nQuoteRequests, 1);
    EXPECT_EQ(m_bar.m_LastOrderPrefill.szInstrumentId[0], 0);
    QuickOrderToTradeBar(&m_bar, kSell, &option, 0);  // the bid is there: an order
    EXPECT_EQ(m_bar.m_nQuoteRequests, 1);
    EXPECT_STREQ(m_bar.m_LastOrderPrefill.szInstrumentId, "m2405-C-3000");
}

// Each click fails for one reason only, so the book holds both prices and the mode goes back to 2
// before the bars are varied. Checking once at the end is enough: a panel opened by any of the
// clicks would have left its id in the prefill.
TEST_F(QuickOrderTest, StocksDisabledModeAndNoTradeBarDoNothing) {
    SetBook(0, 3500, 3502);
    CodeItem stock = MakeItem(0x11, "600000", 10);
    InstallSampleStocks();
    QuickOrderToTradeBar(&m_bar, kBuy, &stock, 0);
    CodeItem rb = MakeItem('0', "rb0405", 0);
    g_FlashOrderMode = 3;
    QuickOrderToTradeBar(&m_bar, kBuy, &rb, 0);
    g_FlashOrderMode = 2;
    CPrefillBar windowless;
    QuickOrderToTradeBar(&windowless, kBuy, &rb, 0);
    QuickOrderToTradeBar(nullptr, kBuy, &rb, 0);
    EXPECT_EQ(m_bar.m_LastOrderPrefill.szInstrumentId[0], 0);
    EXPECT_EQ(windowless.m_LastOrderPrefill.szInstrumentId[0], 0);
}

}  // namespace
