// Cell values from the quote tables: the value types of the catalogue on stock, index, futures
// and option quotes, the amount formatters, and when a refresh touches a row.
#include "tests/framework/TableFixture.h"

#include <cstring>

#include "formula/FormulaIndex.h"
#include "formula/FormulaParser.h"
#include "market/CompositeFields.h"

namespace {

// Field ids of the test catalogue, in its line order.
enum Field {
    // Each value must equal the first number after '=' in the matching line of kCatalogue. A name
    // inserted in the middle shifts all that follow, so new fields are simplest added at the end
    // of both.
    F_LAST, F_CHANGE, F_CHANGE_PCT, F_OPEN_INTEREST, F_INTRINSIC, F_EPS, F_ROE, F_PE, F_SHARES, F_VOLUME,
    F_TIME, F_TICK_VOLUME, F_PRICE_ONLY, F_RISING, F_UNCHANGED, F_EXPIRY, F_CODE, F_OI_CHANGE, F_OPEN_VOL,
    F_NAME, F_BID_ASK, F_AVERAGE, F_BIG_SELL_PCT, F_BIG_COUNTS, F_STOCK_ONLY, F_SPREAD,
};
const std::vector<std::string> kCatalogue = {
    "最新=0 8 11 0 101 2 0",          "涨跌=1 254 10 0 1 2 0",       "涨幅%=2 253 20 0 0 2 0",
    "持仓=3 23 0 1 0 2 0",          "内在价值=4 129 0 2 0 2 0",    "每股收益=5 202 0 80 0 2 8",
    "净资收益%=6 206 0 80 0 2 8",   "市盈率=7 207 0 80 0 2 8",     "总股本=8 200 0 80 0 2 8",
    "总量=9 9 40 0 0 2 0",          "时间=10 1 0 0 0 2 8",         "现量=11 4 40 0 800 2 0",
    "最新价=12 8 10 0 0 2 0",       "上涨家数=13 244 0 80 0 2 0",  "平盘家数=14 243 0 80 0 2 0",
    "到期日=15 128 0 2 0 2 8",      "代码=16 199 0 0 0 0 16",      "增仓=17 252 0 1 0 2 0",
    "开仓=18 250 0 1 0 2 0",        "名称=19 255 0 0 0 0 33",      "委差=20 248 0 0 0 2 0",
    "均价=21 246 11 0 1 2 0",       "卖大单比%=22 187 0 80 0 2 0", "大单笔数=23 196 0 80 0 2 0",
    "股票字段=24 8 10 1 0 2 0",     "价差=25 8 11 0 0 2 0",
};

// Futures-table indexes.
enum { RB, M, CALL, DEEP, PUT, HSI, LOCKED, SPREAD };
// Stock-table indexes.
enum { INDEX, PUFA, NOFINANCE };

class TableValuesTest : public TableTest {
protected:
    // The catalogue comes first, then the instruments, then the details the builders do not take,
    // then the quotes. The expected texts of the value cases are all worked out from the numbers
    // set here.
    void SetUp() override {
        TableTest::SetUp();
        LoadCatalogue(kCatalogue);

        // The contracts are added in the order of the futures enum above, RB to SPREAD; the tests
        // use those names as indexes, so the two orders must stay together.
        FuturesTableBuilder f;
        f.AddFutures('0', "rb0605", "螺纹2605", "rb2605", 1);
        f.AddFutures('1', "m 0605", "豆粕2605", "m2605", 1);
        f.Add('1', "m05C30", "", "m2605-C-3000", KIND_OPTION, (int16_t)f.AddProduct(0), 1);
        f.Add('1', "m05X30", "", "m2605-C-3000X", KIND_OPTION, (int16_t)f.AddProduct(0), 4);
        f.Add('1', "m05P31", "", "m2605-P-3100", KIND_OPTION, (int16_t)f.AddProduct(0), 1);
        f.Add('P', "HSI605", "恒指2605", "HSI2605", KIND_FUTURES);
        f.Add('0', "cu0605", "沪铜2605", "cu2605", KIND_FUTURES | 0x80);
        f.Add('1', "SPm050", "", "SP m2605&m2609", KIND_COMBINATION | 0x08);
        f.Install();
        // Names the underlying contract of each option. The intrinsic value compares the strike
        // with its last price, 3050: the call gives 3050 - 3000 = 50, the put 3100 - 3050 = 50.
        for (int option : { CALL, DEEP, PUT }) g_FuturesContracts[option].varietyIndex = M;
        // The options quote one decimal more than their underlying, so the strike has to be
        // brought to the same scale before the two are compared.
        g_FuturesProducts[2].strike = 30000;   // 3000.0
        g_FuturesProducts[4].strike = 31000;
        g_FuturesProducts[4].optionFlags = PRODUCT_PUT;
        g_FuturesProducts[0].expiryDate = 20260515;
        // This date is shown as "-", unlike the one above.
        g_FuturesProducts[1].expiryDate = 20300115;

        // Added in the order of the stock enum above: INDEX, PUFA, NOFINANCE.
        StockTableBuilder s;
        s.Add(0x10, "000001", "上证指数", "SZZS", 0, 300000)
            .Add(0x11, "600000", "浦发银行", "PFYH", 1, 1000)
            .Add(0x21, "000002", "万科A", "WKA", 0, 800);
        StockTableSet set = s.Build(2, 1);
        // Two records cover the indexes 0 and 1. NOFINANCE has index 2 and so has none, which is
        // the case where the finance columns show a dash.
        set.shFinance.resize(2);
        StockFinanceRecord& pufa = set.shFinance[1];
        pufa.value0 = 123456789.0;  // total shares
        // Half-year figures are scaled to a year: 0.5 / 5.0 is 10% for two quarters, so the return
        // shows 20.00. The price earnings ratio uses 0.5 x 2 = 1.0 a year, and 10.50 / 1.0 is
        // 10.50.
        pufa.value16 = 0.5f;        // earnings of two quarters
        pufa.value20 = 5.0f;        // net assets per share
        pufa.reportQuarter = 2;
        InstallStockTables(std::move(set));

        // Word 8 is the last price and word 26 the reference: 3520 - 3500 gives "+20", and 20 /
        // 3500 gives "0.57" percent. Words 23 and 24 give the open interest change, 150000 -
        // 149000 = 1000, and words 12 and 18 the bid minus ask, 30 - 45 = -15.
        Futures(RB, { { 1, (int32_t)kNow }, { 4, 12 }, { 8, 3520 }, { 9, 5000 }, { 12, 30 }, { 18, 45 }, { 15, 3511 },
                      { 23, 150000 }, { 24, 149000 }, { 26, 3500 } },
                0x02 | 0x20);
        Futures(M, { { 8, 3050 }, { 26, 3000 } });
        Futures(HSI, { { 8, 20000 }, { 23, 100 }, { 26, 19900 } });
        Futures(LOCKED, { { 8, 80000 }, { 26, 79000 } });
        // A spread price may be negative, and its reference may be 0.
        Futures(SPREAD, { { 8, -12 }, { 26, 0 } });
        int32_t* pufaQuote = g_StockQuotes[PUFA].word;
        // The low half of word 0 is the push counter and the high half holds flags.
        pufaQuote[0] = 1 | (0x04 << 16);
        pufaQuote[8] = 1050;
        // Shares; the column shows lots of 100, so this reads 1234.
        pufaQuote[9] = 123400;
        // The average is 12900 x 100 yuan over 123400 shares, 10.4538, shown as 10.45.
        pufaQuote[10] = 12900;  // hundreds of yuan
        const float sellBig = 246.8f;
        // Copied bytewise because offset 130 is not a multiple of 4. The share is 246.8 / 123400,
        // shown as 0.20 percent.
        std::memcpy((BYTE*)pufaQuote + 130, &sellBig, sizeof sellBig);
        // The column puts buys before sells and then their sum: "7/4: 11".
        const uint16_t counts[2] = { 4, 7 };  // sells at 124, buys at 134
        std::memcpy((BYTE*)pufaQuote + 124, &counts[0], 2);
        std::memcpy((BYTE*)pufaQuote + 134, &counts[1], 2);
        int32_t* index = g_StockQuotes[INDEX].word;
        index[0] = 1;
        // The unchanged count is not stored but derived: 550 - 200 - 300 = 50.
        const uint16_t breadth[4] = { 200, 300, 550, 0 };  // falling, rising, total, total again
        std::memcpy((BYTE*)index + 44, breadth, sizeof breadth);
    }

    // Sets the counter back to 1 and replaces the flags, but leaves words not listed as they were.
    // A test that wants the table to notice a second call has to raise the counter itself
    // afterwards.
    static void Futures(int i, std::initializer_list<std::pair<int, int32_t>> words, WORD flags = 0) {
        int32_t* q = g_FuturesQuotes[i].word;
        q[0] = 1 | (flags << 16);
        for (const auto& [w, v] : words) q[w] = v;
    }

    static CodeItem FuturesCode(int i) { return CodeItem { g_FuturesTable[i].key, (int16_t)i, CODE_EXACT }; }
    static CodeItem StockCode(int i) { return CodeItem { g_StockTable[i].key, (int16_t)i, CODE_EXACT }; }

    // Builds a new table for each value, so the text comes from a first refresh and no earlier
    // state can affect it.
    std::string Value(const CodeItem& code, int field) {
        auto table = QuoteTable({ field }, { code });
        return Cell(*table, 0, 0);
    }
};

struct ValueCase {
    const char* what;
    // Selects which instrument table the index refers to.
    bool stock;
    int index;
    int field;
    const char* text;
};
class TableValueTypesTest : public TableValuesTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(TableValueTypesTest, CellText) {
    const ValueCase& c = GetParam();
    EXPECT_EQ(Value(c.stock ? StockCode(c.index) : FuturesCode(c.index), c.field), c.text) << c.what;
}
// A coloured text starts with a sign byte. On '+', 0x2B, the bit 0x80 adds the rise mark, giving
// 0xAB, and 0x40 the fall mark, giving 0x6B. The literals are split after that byte because a hex
// escape would otherwise take in the digits that follow. In "--12" the first '-' is the sign byte,
// for a price below its reference of 0, and the second belongs to the number.
INSTANTIATE_TEST_SUITE_P(Types, TableValueTypesTest, ::testing::Values(
    ValueCase{"price against the reference, rise mark", false, RB, F_LAST, "\xAB" "3520"},
    ValueCase{"change", false, RB, F_CHANGE, "+20"},
    ValueCase{"change percent", false, RB, F_CHANGE_PCT, "0.57"},
    ValueCase{"open interest", false, RB, F_OPEN_INTEREST, "+150000"},
    ValueCase{"open interest change", false, RB, F_OI_CHANGE, "+1000"},
    ValueCase{"opening volume", false, RB, F_OPEN_VOL, "+2000"},
    ValueCase{"bid minus ask", false, RB, F_BID_ASK, "-15"},
    ValueCase{"futures average", false, RB, F_AVERAGE, "+3511"},
    ValueCase{"time", false, RB, F_TIME, "10:00"},
    ValueCase{"trade side from the quote", false, RB, F_TICK_VOLUME, "+12"},
    ValueCase{"expiry", false, RB, F_EXPIRY, "20260515"},
    ValueCase{"expiry out of range", false, M, F_EXPIRY, "-"},
    ValueCase{"code cut to 6", false, CALL, F_CODE, "m2605-"},
    ValueCase{"name", false, RB, F_NAME, "螺纹2605"},
    ValueCase{"only below 0x40", false, HSI, F_OPEN_INTEREST, " －"},
    ValueCase{"call, one decimal more", false, CALL, F_INTRINSIC, "+50"},
    ValueCase{"put", false, PUT, F_INTRINSIC, "+50"},
    ValueCase{"four decimals more", false, DEEP, F_INTRINSIC, "-"},
    ValueCase{"no underlying", false, RB, F_INTRINSIC, "-"},
    ValueCase{"no permission, price", false, LOCKED, F_PRICE_ONLY, " 无权限"},
    ValueCase{"no permission, other", false, LOCKED, F_CHANGE, " －"},
    ValueCase{"own sign kept", false, SPREAD, F_SPREAD, "--12"},
    ValueCase{"stock price, fall mark", true, PUFA, F_LAST, "\x6B" "10.50"},
    ValueCase{"stock volume in lots", true, PUFA, F_VOLUME, "+1234"},
    ValueCase{"stock average", true, PUFA, F_AVERAGE, "+10.45"},
    ValueCase{"earnings of two quarters", true, PUFA, F_EPS, "0.500㈡"},
    ValueCase{"annualised return", true, PUFA, F_ROE, "20.00"},
    ValueCase{"price earnings", true, PUFA, F_PE, "10.50"},
    ValueCase{"shares", true, PUFA, F_SHARES, "123456789.00"},
    ValueCase{"big sells of the volume", true, PUFA, F_BIG_SELL_PCT, "0.20"},
    ValueCase{"big order counts", true, PUFA, F_BIG_COUNTS, "7/4: 11"},
    ValueCase{"no finance record", true, NOFINANCE, F_EPS, " －"},
    ValueCase{"futures have no finance", false, RB, F_EPS, " －"},
    ValueCase{"stocks need bit 0x80", true, PUFA, F_STOCK_ONLY, " －"},
    ValueCase{"index rising", true, INDEX, F_RISING, "+300"},
    ValueCase{"index unchanged", true, INDEX, F_UNCHANGED, "+50"}));

struct AmountCase {
    double value;
    int16_t decimals;
    BYTE alternative;
    const char* text;
};
class AmountTextTest : public ::testing::TestWithParam<AmountCase> {};

// Checks the text alone; no table or fixture is needed for this formatter.
TEST_P(AmountTextTest, Formats) {
    const AmountCase& c = GetParam();
    char text[VALUE_TEXT_SIZE];
    FormatAmountText(c.value, c.decimals, text, c.alternative);
    EXPECT_STREQ(text, c.text);
}
// Amounts from a hundred million on are divided by that and marked 'Y'. Asking for 2 decimals
// gives 1.23Y, asking for 0 gives three, 1.235Y, while 99999999 is still written out. Zero, and
// 1e-8 which counts as zero, shows a dash unless the alternative form asks for "0". Negative
// decimals and the oversized 4e25 give the dash too.
INSTANTIATE_TEST_SUITE_P(Values, AmountTextTest, ::testing::Values(
    AmountCase{123456789.0, 2, 0, "1.23Y"}, AmountCase{123456789.0, 0, 0, "1.235Y"}, AmountCase{0.0, 2, 0, " －"},
    AmountCase{0.0, 2, 1, "0"}, AmountCase{-5.25, 1, 0, "-5.2"}, AmountCase{1e-8, 2, 0, " －"},
    AmountCase{12.5, -1, 0, " －"}, AmountCase{4e25, 2, 0, " －"}, AmountCase{99999999.0, 0, 0, "99999999"}));

// The same 'Y' stands for ten thousand here: 250000 / 10000 is 25.00Y, whereas FormatAmountText
// uses it for a hundred million. In a transposed table 90000 stays whole and loses its decimals
// although 2 are asked for.
TEST(TableAmountTest, TransposedTablesShowLargeAmountsInTenThousands) {
    CDrawTable table(CRect(0, 0, 10, 10));
    char text[VALUE_TEXT_SIZE];
    table.FormatAmount(250000.0, 2, text);
    EXPECT_STREQ(text, "250000.00");
    table.m_wFlags |= TABLE_TRANSPOSED;
    table.FormatAmount(250000.0, 2, text);
    EXPECT_STREQ(text, "25.00Y");
    table.FormatAmount(90000.0, 2, text);
    EXPECT_STREQ(text, "90000");
    table.FormatAmount(0.0, 2, text);
    EXPECT_STREQ(text, " －");
}

// ---- refresh ----

TEST_F(TableValuesTest, AnUnchangedCounterLeavesTheRowAlone) {
    auto table = QuoteTable({ F_LAST }, { FuturesCode(RB) });
    EXPECT_EQ(table->m_ChangeStamps[0], 1u);  // the first value never flashes
    // Only the price word changes and the counter stays at 1, so the refresh passes the row by and
    // the old text remains.
    g_FuturesQuotes[RB].word[8] = 3530;      // same push cycle
    table->Refresh(nullptr);
    EXPECT_EQ(Cell(*table, 0, 0), "\xAB" "3520");
    // Raising the counter to 2 is what lets the new price through. The arrow comes from the flag
    // and the sign from the reference, 3530 against 3500, so the two may disagree.
    g_FuturesQuotes[RB].word[0] = 2 | (0x04 << 16);
    // Moves the time on by a second, so that the stamp checked below can only come from this
    // refresh.
    g_CurTimeT = kNow + 1;
    table->Refresh(nullptr);
    EXPECT_EQ(Cell(*table, 0, 0), "\x6B" "3530");  // marked '+' with the fall arrow
    EXPECT_EQ(table->m_ChangeStamps[0], (DWORD)(kNow + 1));
    // One changed cell marks the whole table for repainting.
    EXPECT_EQ(table->m_rcInvalid, table->m_rcOuter);
}

TEST_F(TableValuesTest, RowsThatWereNeverPushedDoNotFlash) {
    // Cleared before the table is built, so that even the first refresh sees a row with no push.
    g_FuturesQuotes[RB].word[0] = 0;
    auto table = QuoteTable({ F_CHANGE }, { FuturesCode(RB) });
    g_FuturesQuotes[RB].word[8] = 3525;
    table->Refresh(nullptr);  // counter still 0: refreshed, no stamp
    EXPECT_EQ(Cell(*table, 0, 0), "+25");
    EXPECT_EQ(table->m_ChangeStamps[0], 0u);
}

// Field 999 is not in the catalogue and zz9999 is not in the instrument table. Their cells stay
// empty, and the valid field and code beside them still work.
TEST_F(TableValuesTest, UnknownFieldsAndCodesLeaveCellsAlone) {
    std::vector<CTableColumn> columns { CatalogueColumn(F_CHANGE), Column("", TCF_SHOWN, 999) };
    CDrawTable table(CRect(0, 0, 400, 60));
    table.Create(TABLE_HEADER, 1, 1, nullptr, kNoPen, columns, { Row(20) }, nullptr);
    CodeItem codes[2] = { FuturesCode(RB), MakeItem('0', "zz9999") };
    table.SetCodes(codes, 2, nullptr);
    EXPECT_EQ(Cell(table, 0, 0), "+20");
    EXPECT_EQ(Cell(table, 1, 0), "");
    EXPECT_EQ(Cell(table, 0, 1), "");
}

TEST_F(TableValuesTest, TransposedRowsTakeTheirFieldAndCode) {
    std::vector<CTableColumn> rows;
    for (int field : { F_LAST, F_CHANGE, F_LAST }) rows.push_back(CatalogueColumn(field));
    // Chooses the second entry of the codes array for this row. The other rows keep their default
    // and show the first, so the same field F_LAST gives 3520 in row 0 and 10.50 in row 2.
    rows[2].m_nCodeIndex = 1;
    CDrawTable table(CRect(0, 0, 200, 100));
    table.Create(TABLE_TRANSPOSED, 1, 1, nullptr, kNoPen, { Column("", TCF_SHOWN) }, rows, nullptr);
    CodeItem codes[2] = { FuturesCode(RB), StockCode(PUFA) };
    table.SetCodes(codes, 2, nullptr);
    EXPECT_EQ(Cell(table, 0, 0), "\xAB" "3520");
    EXPECT_EQ(Cell(table, 0, 1), "+20");
    EXPECT_EQ(Cell(table, 0, 2), "\x6B" "10.50");
}

// One code feeds a growing list. The first fill makes one row; pushes 2 and 4 carry the trade flag
// and add a row each, while push 3 does not and its price 3523 is dropped. That makes three rows,
// the last reading 3524. With two rows to a page the table moves to row 2, the start of the second
// page.
TEST_F(TableValuesTest, AppendModeAddsARowForEachTrade) {
    CDrawTable table(CRect(0, 0, 200, 40));
    table.m_wFlags |= DRAWOBJ_NO_PARTIAL;
    table.Create(0, 1, 1, nullptr, kNoPen, { CatalogueColumn(F_LAST) }, { Row(20) }, nullptr);
    ASSERT_EQ(table.m_nRowsPerPage, 2);
    g_FuturesQuotes[RB].word[0] = 1 | (0x01 << 16);
    CodeItem code = FuturesCode(RB);
    table.SetCodes(&code, 1, nullptr);
    EXPECT_EQ(table.m_nUsedRows, 1);
    for (int push = 2; push <= 4; ++push) {
        const int traded = push == 3 ? 0 : 0x01;
        g_FuturesQuotes[RB].word[0] = push | (traded << 16);
        g_FuturesQuotes[RB].word[8] = 3520 + push;
        table.Refresh(nullptr);
    }
    EXPECT_EQ(table.m_nUsedRows, 3);
    EXPECT_EQ(table.CellCount(), 3);
    EXPECT_EQ(Cell(table, 0, 2), "\xEB" "3524");  // no arrow mark
    EXPECT_EQ(table.m_nFirstRow, 2);                // scrolled to the last page
}

class CompositeRowTest : public TableValuesTest {
protected:
    // Ties the rb row to two related contracts, m and HSI, and gives it one formula column under
    // the id 0x1000. The rest of the link is zeroed, so it names no formula until a test sets one.
    void SetUp() override {
        TableValuesTest::SetUp();
        CompositeFieldLink link {};
        link.contractA = FuturesCode(RB);
        link.related[0] = FuturesCode(M);
        link.related[1] = FuturesCode(HSI);
        link.fields[0].fieldId = 0x1000;
        g_CompositeFieldLinks.Add(link);
    }
    // The links are a global list that TableTest::TearDown does not clear, so they are removed
    // here.
    void TearDown() override {
        g_CompositeFieldLinks.RemoveAll();
        TableValuesTest::TearDown();
    }
};

// The row is read again when a related quote moves, even if its own counter stands still: the
// change of 3540 - 3500 = 40 shows up only after the push of m. stamps[0] follows related[0],
// going from 1 to 2 with it.
TEST_F(CompositeRowTest, ARowFollowsAnyOfItsLinkedQuotes) {
    CDrawTable table(CRect(0, 0, 400, 40));
    table.m_nLinkOptions = TABLE_LINK_COMPOSITE;
    table.Create(0, 1, 1, nullptr, kNoPen, { CatalogueColumn(F_CHANGE), Column("", TCF_SHOWN, 0x1000) }, { Row(20) }, nullptr);
    CodeItem code = FuturesCode(RB);
    table.SetCodes(&code, 1, nullptr);
    EXPECT_EQ(Cell(table, 0, 0), "+20");
    EXPECT_EQ(Cell(table, 1, 0), " －");  // formula columns wait for the formula evaluation
    EXPECT_EQ(g_CompositeFieldLinks[0].stamps[0], 1);

    g_FuturesQuotes[RB].word[8] = 3540;  // changed within the same cycle
    table.Refresh(nullptr);
    EXPECT_EQ(Cell(table, 0, 0), "+20");  // nothing moved
    g_FuturesQuotes[M].word[0] = 2;       // one linked contract moved, the other did not
    table.Refresh(nullptr);
    EXPECT_EQ(Cell(table, 0, 0), "+40");
    EXPECT_EQ(g_CompositeFieldLinks[0].stamps[0], 2);
}

TEST_F(CompositeRowTest, AFormulaColumnFollowsItsRow) {
    // The column's formula, in a store of one.
    uint32_t handle = 0;
    CompiledFormula* formula = NewWorkingFormula(&handle);
    CFormulaReportTarget messages;
    // 0 means the text compiled without an error.
    ASSERT_EQ(CompileFormulaText(formula, "REAL_NEW+REAL_BUYVOL;", &messages, FORMULA_TYPE_COMPOSITE), 0);
    FormulaIndexRecord record {};
    std::strcpy(record.name, "COLF");
    // Leads from the index record to the compiled formula; the link in turn finds the record by
    // its name, "COLF".
    record.override = handle;
    FormulaIndexRecord* savedIndex = g_FormulaIndex;
    const int16_t savedCount = g_FormulaCount;
    // The global now points at a local of this test. Only EXPECT checks may stand between here and
    // the restore below, since a failed ASSERT would return early and leave the pointer dangling.
    g_FormulaIndex = &record;
    g_FormulaCount = 1;
    std::strcpy(g_CompositeFieldLinks[0].fields[0].formulaName, "COLF");
    g_CompositeFieldLinks[0].fields[0].decimals = 255;

    CDrawTable table(CRect(0, 0, 400, 40));
    table.m_nLinkOptions = TABLE_LINK_COMPOSITE;
    table.Create(0, 1, 1, nullptr, kNoPen, { Column("", TCF_SHOWN, 0x1000) }, { Row(20) }, nullptr);
    CodeItem code = FuturesCode(RB);
    table.SetCodes(&code, 1, nullptr);
    // The last price plus the bid volume: 3520 + 30.
    EXPECT_EQ(Cell(table, 0, 0), "3550");
    Futures(RB, { { 8, 3560 }, { 12, 30 } });
    // Futures() has just set the counter back to 1, so without this the refresh would see no
    // change and keep 3550. The new value is 3560 + 30.
    g_FuturesQuotes[RB].word[0] = 2;
    table.Refresh(nullptr);
    EXPECT_EQ(Cell(table, 0, 0), "3590");
    EXPECT_DOUBLE_EQ(g_CompositeFieldLinks[0].fields[0].lastValue, 3590);

    // Restored before the formula is deleted, so the index does not lead to a handle that is gone.
    g_FormulaIndex = savedIndex;
    g_FormulaCount = savedCount;
    DeleteWorkingFormula(handle);
}

// With the HSI counter at 0 one related quote has not arrived, and the cell stays empty. This
// differs from the dash in ARowFollowsAnyOfItsLinkedQuotes, where every quote is there but no
// formula is set.
TEST_F(CompositeRowTest, FormulaColumnsWaitForEveryLinkedQuote) {
    g_FuturesQuotes[HSI].word[0] = 0;
    CDrawTable table(CRect(0, 0, 400, 40));
    table.m_nLinkOptions = TABLE_LINK_COMPOSITE;
    table.Create(0, 1, 1, nullptr, kNoPen, { Column("", TCF_SHOWN, 0x1000) }, { Row(20) }, nullptr);
    CodeItem code = FuturesCode(RB);
    table.SetCodes(&code, 1, nullptr);
    EXPECT_EQ(Cell(table, 0, 0), "");
}

}  // namespace
