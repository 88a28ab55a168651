// The CTP answers about an account: positions rebuilt row by row, funds in yuan and dollars,
// margin rates, trading codes, the investor's name and the exchanges' status.
#include "market/TradeState.h"
#include "platform/core/Gbk.h"
#include "tests/trading/book/CtpBookFixture.h"

namespace {

// Builds a zeroed row and fills in what the position tests vary. ExchangeID, margin, profit and
// the frozen lots stay empty or 0, so a test that needs one sets it on the returned copy.
CThostFtdcInvestorPositionField Row(const char* id, char direction, int32_t yd, int32_t position, int32_t today, double positionCost,
                                    double openCost) {
    CThostFtdcInvestorPositionField r {};
    SetText(r.InstrumentID, id);
    r.PosiDirection = direction;
    r.HedgeFlag = '1';
    r.YdPosition = yd;
    r.Position = position;
    r.TodayPosition = today;
    r.PositionCost = positionCost;
    r.OpenCost = openCost;
    return r;
}

using MergeCtpPositionTest = CtpBookTest;

// Traces the averages of two rows merged into one record, with 10 units to a lot: the old lots
// give 350000 / (10 * 10) = 3500, today's give 182500 / (5 * 10) = 3650, and both together 532500
// / 150 = 3550. The open average uses OpenCost instead of PositionCost, which is why the history
// row has different values for the two.
TEST_F(MergeCtpPositionTest, HistoryAndTodayRowsMakeOneRecord) {
    CThostFtdcInvestorPositionField history = Row("rb2505", '2', 10, 10, 0, 350000, 351000);
    // On a long row the closing orders are sells, so the lots they hold arrive in ShortFrozen and
    // are expected in longFrozen.
    history.ShortFrozen = 2;
    history.PositionProfit = 100;
    CThostFtdcInvestorPositionField today = Row("rb2505", '2', 0, 5, 5, 182500, 182500);
    today.UseMargin = 5000;
    today.PositionProfit = 50;
    // The last argument is the row's index within one answer: 0 drops the positions held so far
    // and later indexes add to them. Passing 0 for both rows would leave today's 5 lots alone.
    book.MergeCtpPosition(0, "10001", &history, 0);
    book.MergeCtpPosition(0, "10001", &today, 1);
    ASSERT_EQ(book.m_arPositions.GetSize(), 1);
    const PositionRecord& p = book.m_arPositions[0];
    EXPECT_EQ(p.longLots, 15);
    EXPECT_EQ(p.longTodayLots, 5);
    EXPECT_DOUBLE_EQ(p.longOldAvgPrice, 3500);
    EXPECT_DOUBLE_EQ(p.longTodayAvgPrice, 3650);
    EXPECT_DOUBLE_EQ(p.longAvgPrice, 3550);
    EXPECT_DOUBLE_EQ(p.longOpenAvgPrice, (351000 + 182500) / 150.0);
    EXPECT_EQ(p.longFrozen, 2);
    // The frozen lots came on the history row, which has no lots of today, so they count in the
    // total and not in today's share.
    EXPECT_EQ(p.longFrozenToday, 0);
    EXPECT_DOUBLE_EQ(p.longMargin, 5000);
    EXPECT_DOUBLE_EQ(p.markProfit, 150);
    EXPECT_EQ(p.market, '0');
    EXPECT_EQ(p.hedge, 0);
    EXPECT_EQ(p.updateTime, (int32_t)g_CurTimeT);
}

// The row says 2 lots of today, but it also carries 4 of yesterday, and the merge is expected to
// count its whole position as old: 180000 / (6 * 10) = 3000.
TEST_F(MergeCtpPositionTest, AYesterdayRowOfASingleRowExchangeSetsNoTodayLots) {
    const CThostFtdcInvestorPositionField row = Row("m2505", '3', 4, 6, 2, 180000, 180000);
    book.MergeCtpPosition(0, "10001", &row, 0);
    const PositionRecord& p = book.m_arPositions[0];
    EXPECT_EQ(p.shortLots, 6);
    EXPECT_EQ(p.shortTodayLots, 0);
    EXPECT_DOUBLE_EQ(p.shortOldAvgPrice, 3000);
}

// Today's average has 0 lots to divide by and must come out as 0 rather than as infinity or NaN,
// while the overall average still works: 90000 / (3 * 10) = 3000.
TEST_F(MergeCtpPositionTest, AnAverageOverNoLotsIsZero) {
    const CThostFtdcInvestorPositionField row = Row("m2505", '2', 0, 3, 0, 90000, 90000);  // today's row without today's lots
    book.MergeCtpPosition(0, "10001", &row, 0);
    const PositionRecord& p = book.m_arPositions[0];
    EXPECT_EQ(p.longLots, 3);
    EXPECT_DOUBLE_EQ(p.longTodayAvgPrice, 0);
    EXPECT_DOUBLE_EQ(p.longAvgPrice, 3000);
}

TEST_F(MergeCtpPositionTest, AQueryStartsAfreshAndSkipsNetAndEmptyRows) {
    const CThostFtdcInvestorPositionField a = Row("rb2505", '2', 0, 1, 1, 36500, 36500);
    const CThostFtdcInvestorPositionField b = Row("m2505", '3', 0, 2, 2, 60000, 60000);
    book.MergeCtpPosition(0, "10001", &a, 0);
    // Index 1 continues the answer, so a different contract gets a second record beside the first.
    book.MergeCtpPosition(0, "10001", &b, 1);
    EXPECT_EQ(book.m_arPositions.GetSize(), 2);
    const CThostFtdcInvestorPositionField net = Row("m2505", '1', 0, 2, 2, 60000, 60000);
    book.MergeCtpPosition(0, "10001", &net, 0);  // a new query: its first row clears, a net row adds nothing
    EXPECT_EQ(book.m_arPositions.GetSize(), 0);
    // Puts a position back first, so that the null row after it has something to clear.
    book.MergeCtpPosition(0, "10001", &a, 0);
    book.MergeCtpPosition(0, "10001", nullptr, 0);  // an empty answer
    EXPECT_EQ(book.m_arPositions.GetSize(), 0);
    const CThostFtdcInvestorPositionField zero = Row("rb2505", '2', 0, 0, 0, 0, 0);
    book.MergeCtpPosition(0, "10001", &zero, 0);
    EXPECT_EQ(book.m_arPositions.GetSize(), 0);
}

// Three contracts that must leave no position behind: one without a code is reported, a
// combination is skipped silently, and one with a code but no variety gets a message of its own.
// The size check at the end covers all three.
TEST_F(MergeCtpPositionTest, UnknownContractsAndVarieties) {
    RingWatch ring(book);
    const CThostFtdcInvestorPositionField unknown = Row("zz2505", '2', 0, 1, 1, 1, 1);
    book.MergeCtpPosition(0, "10001", &unknown, 0);
    EXPECT_EQ(ring.Text(), "Sfit查询持仓有误: 合约zz2505找不到对应的Lirano代码!");
    // Marks the ring again so that the next check sees only what the combination row adds, not the
    // message already there.
    ring.Mark();
    const CThostFtdcInvestorPositionField combination = Row("SP m2505&m2509", '2', 0, 1, 1, 1, 1);
    book.MergeCtpPosition(0, "10001", &combination, 0);
    EXPECT_FALSE(ring.Added());
    const CThostFtdcInvestorPositionField noVariety = Row("a2505", '2', 0, 1, 1, 1, 1);
    book.MergeCtpPosition(0, "10001", &noVariety, 0);
    EXPECT_EQ(ring.Text(), "合约a2505在交易品种代码表找不到相应记录, 可能需升级本软件!");
    EXPECT_EQ(book.m_arPositions.GetSize(), 0);
}

TEST_F(MergeCtpPositionTest, ALongOptionIsKeptWithItsDeclaredLots) {
    RingWatch ring(book);
    // The lots declared for exercise come on every long row.
    CThostFtdcInvestorPositionField older = Row("cu2506C80000", '2', 3, 3, 0, 3000, 3000);
    CThostFtdcInvestorPositionField today = Row("cu2506C80000", '2', 0, 2, 2, 2400, 2400);
    // Both rows carry the same declared 2 lots, so the merge must take the figure once. Adding it
    // up per row would give 4.
    older.StrikeFrozen = today.StrikeFrozen = 2;
    book.MergeCtpPosition(0, "10001", &older, 0);
    book.MergeCtpPosition(0, "10001", &today, 1);
    EXPECT_FALSE(ring.Added());
    ASSERT_EQ(book.m_arPositions.GetSize(), 1);
    const PositionRecord& p = book.m_arPositions[0];
    EXPECT_EQ(p.longLots, 5);
    EXPECT_EQ(p.longTodayLots, 2);
    EXPECT_EQ(p.exerciseFrozen, 2);
    EXPECT_DOUBLE_EQ(p.longTodayAvgPrice, 120);  // 2400 over 2 lots of 10
}

using MergeCtpFundsTest = CtpBookTest;

// Net deposit is 5000 - 1000 = 4000 and equity comes to 104060. The risk ratio counts current and
// delivery margin, 21000 / 104060, about 20.18 percent; the frozen 700 is kept in its own field
// and stays out of the ratio.
TEST_F(MergeCtpFundsTest, YuanFundsAndDynamicEquity) {
    CThostFtdcTradingAccountField f {};
    SetText(f.CurrencyID, "CNY");
    f.PreBalance = 100000;
    f.Deposit = 5000;
    f.Withdraw = 1000;
    f.CloseProfit = 300;
    f.PositionProfit = -200;
    f.Commission = 50;
    f.CashIn = 10;
    f.CurrMargin = 20000;
    f.DeliveryMargin = 1000;
    f.FrozenMargin = 700;
    f.Available = 80000;
    book.MergeCtpFunds(0, "10001", &f);
    const AccountRecord& a = Account();
    EXPECT_DOUBLE_EQ(a.funds.netDeposit, 4000);
    EXPECT_DOUBLE_EQ(a.funds.dynamicEquity, 100000 + 4000 + 300 - 200 - 50 + 10);
    EXPECT_DOUBLE_EQ(a.funds.available, 80000);
    EXPECT_DOUBLE_EQ(a.funds.frozenMargin, 700);
    EXPECT_FLOAT_EQ(a.funds.riskRatio, (float)(21000 / 104060.0 * 100));
    // Dollars have their own block.
    CThostFtdcTradingAccountField usd {};
    SetText(usd.CurrencyID, "USD");
    usd.Available = 999;
    usd.PreBalance = 1;
    // The reference taken above still shows the account, so the checks after this merge prove that
    // the dollar answer left the yuan figures alone.
    book.MergeCtpFunds(0, "10001", &usd);
    EXPECT_DOUBLE_EQ(a.usd.available, 999);
    EXPECT_DOUBLE_EQ(a.funds.available, 80000);
    EXPECT_DOUBLE_EQ(a.funds.preBalance, 100000);
}

// With equity at 0 there is nothing to divide by, so the ratio comes from fixed values chosen by
// margin and option 15. With the option at 0, a margin of 1.5 gives 0 and 2 gives 999; with it at
// 1, no margin gives 10 and a margin of 4 gives 0.
TEST_F(MergeCtpFundsTest, RiskRatioWithoutEquity) {
    const struct { double margin; BYTE option; float expected; } cases[] = {
        { 1.5, 0, 0 }, { 2, 0, 999 }, { 0, 1, 10 }, { 4, 1, 0 },
    };
    for (const auto& c : cases) {
        g_TradeBaseOptions[15] = c.option;
        CThostFtdcTradingAccountField f {};
        f.CurrMargin = c.margin;
        book.MergeCtpFunds(0, "10001", &f);
        EXPECT_FLOAT_EQ(Account().funds.riskRatio, c.expected) << c.margin << " " << (int)c.option;
    }
    // The options are global and outlive this test, so the value is put back for the tests that
    // follow.
    g_TradeBaseOptions[15] = 0;
}

using AccountAnswersTest = CtpBookTest;

TEST_F(AccountAnswersTest, ANewerMarginRateReplacesItsEntry) {
    CThostFtdcInstrumentMarginRateField r {};
    SetText(r.InstrumentID, "rb2505");
    r.LongMarginRatioByMoney = 0.1;
    book.MergeMarginRate(0, "10001", &r);
    r.LongMarginRatioByMoney = 0.12;
    book.MergeMarginRate(0, "10001", &r);
    SetText(r.InstrumentID, "a2505");  // no variety: dropped
    book.MergeMarginRate(0, "10001", &r);
    // The next line dereferences this pointer, so the test has to stop here if no list was made.
    ASSERT_TRUE(Account().pMarginRatios);
    ASSERT_EQ(Account().pMarginRatios->GetSize(), 1);
    MarginRatioEntry e {};
    ASSERT_TRUE(book.FindAccountRatio(Account(), Code("rb2505").key, e));
    EXPECT_DOUBLE_EQ(e.ratio, 0.12);
    EXPECT_DOUBLE_EQ(e.fundsRecorded, 0);
}

// The slot and the market byte do not follow the same order: CFFEX sits in slot 3 with '5', INE in
// slot 4 with '3'. A slot of -1 matches no index, so for an unlisted exchange or an empty client
// code all eight slots must stay 0.
TEST_F(AccountAnswersTest, TradingCodesMarkTheirExchanges) {
    const struct { const char* exchange; const char* client; int slot; BYTE market; } cases[] = {
        { "SHFE", "01", 0, '0' }, { "DCE", "02", 1, '1' }, { "CZCE", "03", 2, '2' }, { "CFFEX", "04", 3, '5' },
        { "INE", "05", 4, '3' },  { "GFEX", "06", 5, '4' }, { "CME", "07", -1, 0 }, { "SHFE", "", -1, 0 },
    };
    for (const auto& c : cases) {
        // The cases share one account, so a slot marked by the case before would fail this one.
        std::memset(Account().exchangeCodes, 0, sizeof Account().exchangeCodes);
        CThostFtdcTradingCodeField code {};
        SetText(code.ExchangeID, c.exchange);
        SetText(code.ClientID, c.client);
        book.SetTradingCode(0, "10001", &code, true);
        for (int slot = 0; slot < 8; ++slot) EXPECT_EQ(Account().exchangeCodes[slot], slot == c.slot ? c.market : 0) << c.exchange;
    }
}

TEST_F(AccountAnswersTest, InvestorNamesAreCutOnCharacterBoundaries) {
    CThostFtdcInvestorField investor {};
    SetText(investor.InvestorName, "a张三李四");  // 1 + 8 bytes: the last character does not fit
    book.SetInvestorName(0, "10001", &investor);
    // The kept text is 7 bytes, 1 for the letter and 2 for each of three GBK characters. A cut
    // that ignored the pairs could leave half a character at the end.
    EXPECT_STREQ(Account().shortName, "a张三李");
    // The second name is shorter than the first, so any bytes left over from the old one would
    // show in the comparison.
    SetText(investor.InvestorName, "王五");
    book.SetInvestorName(0, "10001", &investor);
    EXPECT_STREQ(Account().shortName, "王五");
}

class InstrumentStatusTest : public CtpBookTest {
protected:
    // Both arrays are global, so they are cleared before each test and again after it; the checks
    // for 0 below rely on that.
    void SetUp() override {
        CtpBookTest::SetUp();
        std::memset(g_ExchangeState, 0, sizeof g_ExchangeState);
        std::memset(g_ExchangeStateTime, 0, sizeof g_ExchangeStateTime);
    }
    void TearDown() override {
        std::memset(g_ExchangeState, 0, sizeof g_ExchangeState);
        std::memset(g_ExchangeStateTime, 0, sizeof g_ExchangeStateTime);
        CtpBookTest::TearDown();
    }
    static CThostFtdcInstrumentStatusField Status(const char* exchange, char status, const char* enterTime) {
        CThostFtdcInstrumentStatusField s {};
        SetText(s.ExchangeID, exchange);
        SetText(s.InstrumentID, "rb");
        s.InstrumentStatus = status;
        SetText(s.EnterTime, enterTime);
        return s;
    }
};

// A status entered 90 s ago leaves the slot at 0, one entered 30 s ago sets it to 8. The slots
// match those of the trading codes: SHFE is 0 and CZCE is 2.
TEST_F(InstrumentStatusTest, OnlyFreshStatusesCount) {
    // Now is 10:00:00.
    const auto s1 = Status("SHFE", '2', "09:58:30");  // 90 s ago: replayed
    book.OnCtpInstrumentStatus(&s1, 0, 0);
    EXPECT_EQ(g_ExchangeState[0], 0);
    const auto s2 = Status("SHFE", '2', "09:59:30");
    book.OnCtpInstrumentStatus(&s2, 0, 0);
    EXPECT_EQ(g_ExchangeState[0], 8);
    const auto s3 = Status("CZCE", '2', "");
    // For the CZCE status the age of the login decides: 100 s after it the status is ignored, and
    // with the login moved back to 200 s the same status counts.
    const int32_t loggedIn = (int32_t)platform::Now() - 100;
    book.OnCtpInstrumentStatus(&s3, loggedIn, 0);
    EXPECT_EQ(g_ExchangeState[2], 0);
    book.OnCtpInstrumentStatus(&s3, loggedIn - 100, 0);  // logged in for more than 180 s
    EXPECT_EQ(g_ExchangeState[2], 8);
}

}  // namespace
