// The formula interpreter: operators and their no-value rules, constants, series, variables
// and the chart data it reads.
#include <gtest/gtest.h>

#include "formula/FormulaVocabulary.h"
#include "market/InstrumentTables.h"
#include "tests/analysis/FormulaRun.h"

namespace {

std::vector<double> Constant(size_t n, double v) { return std::vector<double>(n, v); }

struct ValueCase {
    const char* name;
    const char* source;
    double value;  // at every bar
};
class ConstantValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ConstantValueTest, GivesTheValueAtEveryBar) {
    FormulaRun run;
    ASSERT_TRUE(run.Compile(GetParam().source));
    run.Run(FixedBars(10));
    EXPECT_TRUE(SameSeries(run.Line(0), Constant(10, GetParam().value)));
}

INSTANTIATE_TEST_SUITE_P(Operators, ConstantValueTest, ::testing::Values(
    ValueCase { "DivisionByZero", "X:C/0;", 0 },
    ValueCase { "NoValuePassesOn", "X:DRAWNULL+1;", kNoValue },
    ValueCase { "NoValueOnTheRight", "X:1+DRAWNULL;", kNoValue },
    ValueCase { "NotOfNoValue", "X:NOT(DRAWNULL);", kNoValue },
    ValueCase { "OnlyOneIsTrue", "X:2 AND 1;", 0 },
    ValueCase { "OrOfOne", "X:2 OR 1;", 1 },
    ValueCase { "NotOfTwo", "X:NOT(2);", 0 },
    ValueCase { "NotOfZero", "X:NOT(0);", 1 },
    ValueCase { "Negation", "X:-(3-5);", 2 },
    ValueCase { "Comparisons", "X:(1<2)+(2>1)*2+(1>=1)*4+(1<=0)*8+(3=3)*16;", 23 },
    ValueCase { "IfTakesOnlyOne", "X:IF(2,5,7);", 7 },
    ValueCase { "IfnTakesTheOther", "X:IFN(1,5,7);", 7 },
    ValueCase { "Period", "X:PERIOD;", 0 },
    ValueCase { "AveragePriceIsZero", "X:REAL_AVERPRICE;", 0 }),
    [](const ::testing::TestParamInfo<ValueCase>& i) { return std::string(i.param.name); });

}  // namespace

TEST(FormulaInterpreterTest, ParametersComeFromTheObject) {
    FormulaRun run;
    run.Param("N", 5);
    ASSERT_TRUE(run.Compile("X:N*2;"));
    run.m_Obj.m_fCurParams[0] = 7;
    run.Run(FixedBars(3));
    EXPECT_TRUE(SameSeries(run.Line(0), Constant(3, 14)));
}

TEST(FormulaInterpreterTest, DateAndTimeFromTheBarsLocalTime) {
    FormulaRun run;
    ASSERT_TRUE(run.Compile("D1:DATE;T1:TIME;Y1:YEAR;M1:MONTH;D2:DAY;H1:HOUR;M2:MINUTE;W1:WEEKDAY;"));
    std::vector<KLineBar> bars = FixedBars(3);
    bars[0].time = (int32_t)CTime(2024, 3, 3, 14, 5, 9).GetTime();  // a Sunday
    bars[1].time = (int32_t)CTime(1999, 12, 31, 9, 0, 0).GetTime();
    bars[2].time = -5;  // before 1970: read as time 0
    run.Run(bars);
    EXPECT_EQ(run.Line(0)[0], 1240303);
    EXPECT_EQ(run.Line(0)[1], 991231);
    EXPECT_EQ(run.Line(1)[0], 140509);
    EXPECT_EQ(run.Line(2)[0], 2024);
    EXPECT_EQ(run.Line(3)[0], 3);
    EXPECT_EQ(run.Line(4)[0], 3);
    EXPECT_EQ(run.Line(5)[0], 14);
    EXPECT_EQ(run.Line(6)[0], 5);
    EXPECT_EQ(run.Line(7)[0], 1);
    EXPECT_EQ(run.Line(7)[1], 6);  // a Friday
    EXPECT_EQ(run.Line(2)[2], 1970);
}

TEST(FormulaInterpreterTest, BarCountWordsSayWhatTheyAreFor) {
    FormulaRun run;
    ASSERT_TRUE(run.Compile("A:TOTALBARSCOUNT;B:CURRBARSCOUNT;LB:ISLASTBAR;"));
    run.Run(FixedBars(5));
    EXPECT_TRUE(SameSeries(run.Line(0), Constant(5, 5)));
    EXPECT_TRUE(SameSeries(run.Line(1), { 5, 4, 3, 2, 1 }));
    EXPECT_TRUE(SameSeries(run.Line(2), { 0, 0, 0, 0, 1 }));
}

TEST(FormulaInterpreterTest, SeriesScaledByTheirDivisors) {
    FormulaRun run;
    ASSERT_TRUE(run.Compile("O1:O;H1:H;L1:L;C1:C;V1:VOL;I1:OPENINT;A1:AMOUNT;"));
    run.m_Obj.m_Chart.nVolumeDivisor = 10;
    std::vector<KLineBar> bars = FixedBars(4);
    run.Run(bars);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(run.Line(0)[i], bars[i].open / 100.0);
        EXPECT_FLOAT_EQ(run.Line(1)[i], bars[i].high / 100.0);
        EXPECT_FLOAT_EQ(run.Line(2)[i], bars[i].low / 100.0);
        EXPECT_FLOAT_EQ(run.Line(3)[i], bars[i].close / 100.0);
        EXPECT_FLOAT_EQ(run.Line(4)[i], bars[i].volume / 10.0);
        EXPECT_FLOAT_EQ(run.Line(5)[i], bars[i].openInterest * 10000.0);
    }
    // Open interest reads only on charts that have it (flags byte 2).
    EXPECT_EQ(run.m_Obj.m_nLineCount, 6);
}

// Closes of 3 with a divisor of 10 are 0.3 exactly; 3 times the reciprocal 0.1 is not.
struct DividedCase { const char* name; const char* source; double value; };
class PricesAreDividedTest : public ::testing::TestWithParam<DividedCase> {};

TEST_P(PricesAreDividedTest, NotMultipliedByTheReciprocal) {
    FormulaRun run;
    run.m_Obj.m_Chart.nPriceDivisor = 10;
    run.m_Obj.m_Chart.nVolumeDivisor = 10;
    ASSERT_TRUE(run.Compile(GetParam().source));
    std::vector<KLineBar> bars = FixedBars(6);
    for (KLineBar& b : bars) b.open = b.high = b.low = b.close = b.volume = 3;
    run.Run(bars);
    EXPECT_EQ(run.Line(run.m_Obj.m_nLineCount - 1), std::vector<double>(6, GetParam().value));
}

INSTANTIATE_TEST_SUITE_P(Series, PricesAreDividedTest, ::testing::Values(
    DividedCase { "CloseEqualsItsPrice", "X:C=0.3;", 1 },
    DividedCase { "CloseTimesTenLessThree", "X:C*10-3;", 0 },
    DividedCase { "VolumeTimesTenLessThree", "X:VOL*10-3;", 0 },
    DividedCase { "WindowReadsTheFieldDivided", "X:SUM(C,1)*10-3;", 0 },
    DividedCase { "HighestOfTheFieldDivided", "X:HHV(H,1)=0.3;", 1 },
    DividedCase { "AverageOfTheFieldDivided", "X:MA(L,1)=0.3;", 1 }),
    [](const ::testing::TestParamInfo<DividedCase>& i) { return std::string(i.param.name); });

TEST(FormulaInterpreterTest, OpenInterestLineOnlyOnChartsWithIt) {
    FormulaRun run;
    run.m_Obj.m_nChartFlags = 2;
    ASSERT_TRUE(run.Compile("I1:OPENINT;"));
    std::vector<KLineBar> bars = FixedBars(2);
    run.Run(bars);
    ASSERT_EQ(run.m_Obj.m_nLineCount, 1);
    EXPECT_EQ(run.Line(0)[1], bars[1].openInterest);
}

TEST(FormulaInterpreterTest, TickChartReadsTheTickRecord) {
    FormulaRun run;
    run.m_Obj.m_Chart.nKind = CHART_KIND_TICK;
    ASSERT_TRUE(run.Compile("P:C;Q:H;B:TICK_BUY;S:TICK_SELL;T:TICK_TOTAL;"));
    std::vector<KLineBar> bars = FixedBars(3);
    run.Run(bars);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(run.Line(0)[i], bars[i].close / 100.0);
        EXPECT_FLOAT_EQ(run.Line(1)[i], bars[i].close / 100.0);  // C = H on a tick chart
        EXPECT_FLOAT_EQ(run.Line(2)[i], bars[i].open / 100.0);
        EXPECT_FLOAT_EQ(run.Line(3)[i], bars[i].openInterest / 100.0);
        EXPECT_FLOAT_EQ(run.Line(4)[i], bars[i].high);
    }
}

TEST(FormulaInterpreterTest, HiddenStatementWithHistoryGetsALineThatLaterOnesRead) {
    FormulaRun run;
    ASSERT_TRUE(run.Compile("X:=MA(CLOSE,5);Y:MA(X,3);"));
    ASSERT_EQ(run.m_Obj.m_nLineCount, 2);
    EXPECT_EQ(run.m_Obj.m_LineInfo[0].type, LINE_HIDDEN);
    EXPECT_EQ(run.m_Obj.m_VarInfo[0].depth, 5);
    EXPECT_EQ(run.m_Obj.m_VarInfo[1].depth, 7);
    EXPECT_EQ(run.m_Obj.GetBarsNeeded(), 7);
    std::vector<KLineBar> bars = FixedBars(12);
    run.Run(bars);
    std::vector<double> c = Closes(bars), x(12, kNoValue), y(12, kNoValue);
    for (int i = 4; i < 12; ++i) x[i] = (c[i] + c[i - 1] + c[i - 2] + c[i - 3] + c[i - 4]) / 5;
    for (int i = 6; i < 12; ++i) y[i] = ((float)x[i] + (float)x[i - 1] + (float)x[i - 2]) / 3;  // read from the line
    EXPECT_TRUE(SameSeries(run.Line(0), x));
    EXPECT_TRUE(SameSeries(run.Line(1), y));
}

TEST(FormulaInterpreterTest, ConstantStatementIsEvaluatedOnceAtBinding) {
    FormulaRun run;
    run.Param("N", 4);
    ASSERT_TRUE(run.Compile("K:=N*2+1;X:C*K;"));
    EXPECT_TRUE(run.m_Obj.m_VarInfo[0].flags & VAR_CONSTANT);
    EXPECT_EQ(run.m_Obj.m_VarInfo[0].constant, 9);
    std::vector<KLineBar> bars = FixedBars(3);
    run.Run(bars);
    EXPECT_FLOAT_EQ(run.Line(0)[2], bars[2].close / 100.0 * 9);
}

TEST(FormulaInterpreterTest, SignalLineStoresOnlyExactOnes) {
    FormulaRun run;
    ASSERT_TRUE(run.Compile("S:IF(C>O,1,2),BUY;"));
    ASSERT_EQ(run.m_Obj.m_LineInfo[0].type, LINE_SIGNAL);
    std::vector<KLineBar> bars = FixedBars(20);
    run.Run(bars);
    std::vector<double> expected;
    for (auto& b : bars) expected.push_back(b.close > b.open ? 1 : 0);
    EXPECT_EQ(run.Signals(0), expected);
}

TEST(FormulaInterpreterTest, DrawingFunctionMarksItsBars) {
    FormulaRun run;
    ASSERT_TRUE(run.Compile("T:DRAWTEXT(C>O,H,'up');S:STICKLINE(C<O,O,C,2,0);"));
    ASSERT_EQ(run.m_Obj.m_LineInfo[0].type, LINE_DRAWING);
    std::vector<KLineBar> bars = FixedBars(20);
    run.Run(bars);
    for (int i = 0; i < 20; ++i) {
        const FormulaDrawRecord& t = run.m_Obj.GetDrawRecords(0)[i];
        EXPECT_EQ(t.mark, bars[i].close > bars[i].open ? 1 : 0);
        if (t.mark) {
            EXPECT_FLOAT_EQ(t.value1, bars[i].high / 100.0);
        }
        const FormulaDrawRecord& s = run.m_Obj.GetDrawRecords(1)[i];
        EXPECT_EQ(s.mark, bars[i].close < bars[i].open ? 0x11 : 0);
    }
}

TEST(FormulaInterpreterTest, RecalculationFromABarReusesTheCaches) {
    FormulaRun run;
    ASSERT_TRUE(run.Compile("E:EMA(C,5);"));
    std::vector<KLineBar> bars = FixedBars(30);
    run.Run(bars);
    const std::vector<double> whole = run.Line(0);
    // A new last bar: only that bar is computed again.
    bars[29].close += 500;
    run.m_Bars = bars;
    run.m_Obj.Calculate(run.m_Bars.data(), 29, 30);
    FormulaRun fresh;
    ASSERT_TRUE(fresh.Compile("E:EMA(C,5);"));
    fresh.Run(bars);
    EXPECT_TRUE(SameSeries(run.Line(0), fresh.Line(0)));
    EXPECT_NE(run.Line(0)[29], whole[29]);
}

TEST(FormulaInterpreterTest, LiveQuoteFields) {
    InstrumentRecord record {};
    record.key.market = '1';
    std::memcpy(record.key.code, "rb2410", 6);
    record.refPrice = 350000;
    FuturesQuote quote {};
    for (int w = 0; w < 32; ++w) quote.word[w] = 100000 + w;
    g_FuturesTable = &record;
    g_FuturesCount = 1;
    g_FuturesQuotes = &quote;
    FormulaRun run;
    run.m_Obj.m_Chart.code.key = record.key;
    ASSERT_TRUE(run.Compile("A:REAL_PRECLOSE;B:REAL_NEW;C1:REAL_VOL;D:REAL_AMOUNT;E:REAL_SELL;F:REAL_HQ(11);G:REAL_HQ(29);"));
    run.Run(FixedBars(2));
    EXPECT_FLOAT_EQ(run.Line(0)[1], 3500);
    EXPECT_FLOAT_EQ(run.Line(1)[1], 1000.08f);
    EXPECT_FLOAT_EQ(run.Line(2)[1], 100009);
    EXPECT_FLOAT_EQ(run.Line(3)[1], 100010.0 * 10000);
    EXPECT_FLOAT_EQ(run.Line(4)[1], 1000.17f);
    EXPECT_EQ(run.Line(5)[1], 0);  // the average price is not kept
    EXPECT_EQ(run.Line(6)[1], 0);
    g_FuturesTable = nullptr;
    g_FuturesCount = 0;
    g_FuturesQuotes = nullptr;
}

TEST(FormulaInterpreterTest, CapitalFromTheChartsStockRecord) {
    StockFinanceRecord capital {};
    capital.value8 = 12.5;
    FormulaRun run;
    run.m_Obj.m_Chart.pCapital = &capital;
    ASSERT_TRUE(run.Compile("A:CAPITAL;B:FINANCE(7);C1:FINANCE(3);"));
    run.Run(FixedBars(2));
    EXPECT_EQ(run.Line(0)[0], 125000);
    EXPECT_EQ(run.Line(1)[0], 125000);
    EXPECT_EQ(run.Line(2)[0], 0);
}

TEST(FormulaInterpreterTest, SpreadChartLegs) {
    std::vector<KLineBar> a = FixedBars(10, 3500), b = FixedBars(10, 3000), d = FixedBars(6, 4000);
    // Leg D trades on other days: every second bar of the main series, shifted.
    for (int i = 0; i < 6; ++i) d[i].time = a[0].time + i * 2 * 86400;
    std::vector<KLineBar> spread = a;
    for (int i = 0; i < 10; ++i) spread[i].close = a[i].close - b[i].close;
    FormulaRun run;
    CTechObjFormer& obj = run.m_Obj;
    obj.m_Chart.nKind = CHART_KIND_SPREAD;
    obj.m_Chart.legs[1] = { a.data(), 10, 100, {}, nullptr };
    obj.m_Chart.legs[2] = { b.data(), 10, 100, {}, nullptr };
    obj.m_Chart.legs[4] = { d.data(), 6, 100, {}, nullptr };
    ASSERT_TRUE(run.Compile("X:A.CLOSE-B.CLOSE;S:C.CLOSE;DD:D.CLOSE;", FORMULA_TYPE_SPREAD));
    run.Run(spread);
    for (int i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(run.Line(0)[i], (a[i].close - b[i].close) / 100.0);
        EXPECT_FLOAT_EQ(run.Line(1)[i], spread[i].close / 100.0);
        EXPECT_FLOAT_EQ(run.Line(2)[i], d[i / 2].close / 100.0);  // the bar at or before the time
    }
}

// A line computed node by node over its range and the same line computed bar by bar: the same
// floats to the bit, for the shipped indicators and for mixes of what the range evaluation takes
// and what it leaves to the walk.
class RangeAndWalkTest : public ::testing::TestWithParam<const char*> {};

TEST_P(RangeAndWalkTest, GiveTheSameLines) {
    std::vector<KLineBar> bars = FixedBars(300);
    FormulaRun range, walk;
    for (FormulaRun* run : { &range, &walk }) {
        run->Param("N", 12).Param("M", 3);
        ASSERT_TRUE(run->Compile(GetParam()));
    }
    range.m_Obj.m_nSeriesThreshold = 1;
    walk.m_Obj.m_nSeriesThreshold = 0x7FFFFFFF;
    range.Run(bars);
    walk.Run(bars);
    ASSERT_EQ(range.m_Obj.m_nLineCount, walk.m_Obj.m_nLineCount);
    for (int line = 0; line < range.m_Obj.m_nLineCount; ++line) {
        const bool signal = range.m_Obj.m_LineInfo[line].type == LINE_SIGNAL;
        const std::vector<double> a = signal ? range.Signals(line) : range.Line(line);
        const std::vector<double> b = signal ? walk.Signals(line) : walk.Line(line);
        EXPECT_EQ(a, b) << "line " << line;
    }
    // A recalculation of the last bars after the range continues from the same caches.
    bars.push_back(bars.back());
    bars.back().time += 86400;
    bars.back().close += 37;
    for (FormulaRun* run : { &range, &walk }) {
        run->m_Bars = bars;
        run->m_Obj.SetLength((int)bars.size());
        run->m_Obj.Calculate(run->m_Bars.data(), (int)bars.size() - 2, (int)bars.size());
    }
    for (int line = 0; line < range.m_Obj.m_nLineCount; ++line) {
        if (range.m_Obj.m_LineInfo[line].type == LINE_SIGNAL) continue;
        EXPECT_EQ(range.Line(line), walk.Line(line)) << "line " << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Formulas, RangeAndWalkTest, ::testing::Values(
    "MA1:MA(CLOSE,5);MA2:MA(CLOSE,N);MA3:MA(C,100);MA4:MA(C,0);",
    "DIFF:EMA(CLOSE,N)-EMA(CLOSE,26);DEA:EMA(DIFF,9);MACD:(DIFF-DEA)*2,COLORSTICK;",
    "RSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100;K:SMA(RSV,M,1);D:SMA(K,M,1);J:3*K-2*D;",
    "LC:=REF(CLOSE,1);RSI1:SMA(MAX(CLOSE-LC,0),6,1)/SMA(ABS(CLOSE-LC),6,1)*100;",
    "BOLL:MA(CLOSE,20);UB:BOLL+2*STD(CLOSE,20);LB:BOLL-2*STD(CLOSE,20);",
    "A:EXPMA(C,N);B:EXPMEMA(C,N);E:MEMA(C,5);S:SUM(C,N);T:SUM(C,0);",
    "A1:HHVBARS(H,N);B1:LLVBARS(L,0);V1:VAR(C,5);W1:VARP(C,5);X1:AVEDEV(C,5);Y1:DEVSQ(C,5);Z1:STDP(C,1);",
    "X:=IF(C>O,DRAWNULL,C);Y:X+EMA(C,5);Z:HHV(X,3);W:IF(C>O,H,L)*2;",
    "X:=MA(C,3);Y:SUM(X,2);Z:COUNT(C>O,5)+BARSLAST(C>O);S:CROSS(MA(C,5),MA(C,10));",
    "A:SIN(C)+COS(C)-SQRT(C)*LN(C)+POW(C,2)/EXP(C/100)+MIN(O,C)-ATAN(C);B:NOT(C>O) OR (C<=H AND C>=L);",
    "N1:=BARSCOUNT(C);X:MA(C,N1);Y:EMA(C,N1);Z:DMA(C,0.3);",
    "X:C/0;Y:DRAWNULL+1;Z:-(C-O);P:N*2+M;",
    // Repeated calls and expressions, computed once: recursive ones keep their own caches, a
    // line is read as its floats, a branch asks for part of the range first.
    "X:=SMA(C,5,1);Y:=SMA(C,5,1);Z:X-Y+SMA(C,5,1);W:EMA(C-O,N)+EMA(C-O,N);",
    "A:=C-O;L1:A+MA(C,5);B:=C-O;L2:B*2+MA(C,5);X:=L1*2;Y:=L1*2;Z:X+Y+MA(L1,3)+MA(L1,3);",
    "X:IF(C>O,MA(C,5),0);Y:MA(C,5)*2+IF(C>O,MA(C,5),0);Z:HHV(H,N)-LLV(L,N)+HHV(H,N);",
    "X:=REF(C,1);Y:=REF(C,1);A:MAX(C-X,0)+MAX(C-Y,0);B:ABS(C-X)-ABS(C-Y);D:STD(C,M)*STD(C,M);",
    // Two recursive averages of one operator run side by side: different depths and steps, a
    // left one that is missing at its last bars, one whose step is not a mean.
    "X:=IF(C>O,DRAWNULL,C);A:EMA(X,5)-EMA(C,5);B:SMA(C,2,5)-SMA(C,5,1);E1:EXPMA(C,N)*EXPMA(O,3);"
    "F1:MEMA(C,4)/MEMA(X,7)+SMA(MA(C,20),6,1)/EMA(C,3);G1:EXPMEMA(H,N)-SMA(L,M,2);",
    "X:=IF(BARSCOUNT(C)>290,DRAWNULL,C);A:EMA(X,5)-EMA(C,5);B:SMA(X,3,1)*SMA(C,3,1);",
    // A line that is a recursive average of the line before runs beside it: kinds and depths on
    // either side, missing values, periods of 0, a left one whose steps start after the right's.
    "A:EMA(C,N);B:EMA(A,5);E:SMA(B,M,2);",
    "X:=IF(C>O,DRAWNULL,C);A:SMA(X,3,1);B:SMA(A,5,1);D:MEMA(B,4);F:EXPMA(D,N);",
    "A:SMA(C,0,1);B:SMA(A,3,1);P:SMA(C,M,1);Q:SMA(P,0,1);R:EXPMEMA(C,7);S:EXPMA(R,2);",
    "A:SMA(MA(C,20),3,1);B:SMA(A,2,1);E:EMA(C,40);F:SMA(E,30,7);",
    // Highest and lowest over long ranges by blocks, and the values that keep the scan: missing
    // ones, negative zeros, NaN.
    "A:HHV(H,7)+LLV(L,5);B:HHV(C,1)-LLV(O,2);D:LLV(IF(C>O,DRAWNULL,L),6);E:HHV(IF(C>O,DRAWNULL,H),6);"
    "F:HHV(-(C-C),4)+LLV(-(C-C),4);G:HHV(LN(C-O),5)>0;I:LLV(LN(O-C),5)<1;"));

// Expressions of operators computed in one pass, the same computed one operator at a time and
// bar by bar: the same floats to the bit, over flat bars (a zero high-low range), zero prices,
// lines with missing values and NaN, a price divisor of 0, lengths off the pass's blocks, and a
// recalculation of the last bars.
struct FusedOperatorCase {
    const char* source;
    int32_t divisor;
    int bars;
};
class FusedOperatorTest : public ::testing::TestWithParam<FusedOperatorCase> {};

std::vector<KLineBar> FusedOperatorBars(int count) {
    std::vector<KLineBar> bars = FixedBars(count);
    for (int i = 40; i < 60 && i < count; ++i) {
        const int32_t flat = bars[39].close;
        bars[i].open = bars[i].high = bars[i].low = bars[i].close = flat;
    }
    for (int i = 200; i < 205 && i < count; ++i) bars[i].open = bars[i].high = bars[i].low = bars[i].close = 0;
    return bars;
}

// Bit for bit: NaN at the same bars with the same bits.
::testing::AssertionResult SameFusedBits(const CTechObjFormer& a, const CTechObjFormer& b, int line) {
    for (int bar = 0; bar < a.m_nLength; ++bar)
        if (std::memcmp(&a.m_Lines[line][bar], &b.m_Lines[line][bar], sizeof(float)) != 0)
            return ::testing::AssertionFailure() << "line " << line << " bar " << bar << ": " << a.m_Lines[line][bar]
                                                 << " against " << b.m_Lines[line][bar];
    return ::testing::AssertionSuccess();
}

TEST_P(FusedOperatorTest, GiveTheLinesOfOneOperatorAtATime) {
    const FusedOperatorCase& c = GetParam();
    std::vector<KLineBar> bars = FusedOperatorBars(c.bars);
    FormulaRun fused, apart, walk;
    for (FormulaRun* run : { &fused, &apart, &walk }) {
        run->Param("N", 9).Param("M", 3);
        ASSERT_TRUE(run->Compile(c.source));
        run->m_Obj.m_Chart.nPriceDivisor = c.divisor;
        run->m_Obj.m_nSeriesThreshold = 1;
    }
    apart.m_Obj.m_bFuseOperators = false;
    walk.m_Obj.m_nSeriesThreshold = 0x7FFFFFFF;
    for (int pass = 0; pass < 2; ++pass) {
        for (FormulaRun* run : { &fused, &apart, &walk }) {
            if (pass == 0) {
                run->Run(bars);
                continue;
            }
            // The last bar again with a new close, and one more bar.
            run->m_Bars.back().close += 53;
            run->m_Bars.push_back(run->m_Bars.back());
            run->m_Bars.back().time += 86400;
            run->m_Obj.SetLength((int)run->m_Bars.size());
            run->m_Obj.Calculate(run->m_Bars.data(), (int)run->m_Bars.size() - 2, (int)run->m_Bars.size());
        }
        for (int line = 0; line < fused.m_Obj.m_nLineCount; ++line) {
            if (fused.m_Obj.m_LineInfo[line].type == LINE_SIGNAL) continue;
            EXPECT_TRUE(SameFusedBits(fused.m_Obj, apart.m_Obj, line)) << c.source << " pass " << pass;
            EXPECT_TRUE(SameFusedBits(fused.m_Obj, walk.m_Obj, line)) << c.source << " pass " << pass;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Expressions, FusedOperatorTest, ::testing::Values(
    FusedOperatorCase { "RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100;K:SMA(RSV,M,1);D:SMA(K,M,1);J:3*K-2*D;", 100, 601 },
    FusedOperatorCase { "RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100;K:SMA(RSV,M,1);D:SMA(K,M,1);J:3*K-2*D;", 0, 257 },
    // Lines with missing values and NaN as operands.
    FusedOperatorCase { "A:MA(C,20);B:IF(C>O,DRAWNULL,C);X:(A-B)/(B-A)*2+A;Y:-(A*B)/C;Z:B/(H-L)-A;", 100, 301 },
    FusedOperatorCase { "Q:SQRT(O-C);R:LN(C-O);X:Q*2-Q/(H-L)+C;Y:(R-Q)*(H-L)/Q;Z:NOT(Q<1)+Q*R;E:Q>1 OR C>O;", 100, 300 },
    // Numbers, parameters, a division by zero, unary operators, comparisons.
    FusedOperatorCase { "P:N*2+M-C;Q:(N+M)*(C-O)/(O-O);R:2*3+C/0;S:-(-C+O*-1);T:(C>O)+(H>=L)*2-(C=O)+(L<=0)/(C<H);", 100, 513 },
    // A node met more than once, a window over a line, a volume.
    FusedOperatorCase { "X:HHV(H,N)-LLV(L,N)+HHV(H,N);Y:(HHV(H,N)-LLV(L,N))/(C-LLV(L,N));Z:(MA(X,5)-X)*V/(V+1);", 100, 300 },
    FusedOperatorCase { "X:HHV(H,N)-LLV(L,N)+HHV(H,N);Y:(HHV(H,N)-LLV(L,N))/(C-LLV(L,N));Z:(MA(X,5)-X)*V/(V+1);", 0, 31 },
    // Windows two bars at a time over NaN, negative zeros and missing values.
    FusedOperatorCase { "Q:SQRT(O-C);Z:-(C-C);B:IF(C>O,DRAWNULL,C);A:MA(Q,5)+STD(Q,4)-AVEDEV(Q,3)+HHV(Q,4)-LLV(Q,9);"
                        "Y:HHV(Z,3)+LLV(Z,3)+AVEDEV(Z,3)*STDP(Z,2)+MA(B,4)+VAR(B,3)+DEVSQ(B,2)+HHV(B,12);", 100, 301 }));

// A freshly compiled formula (nodes as handles) and the same formula as a stored block (nodes as
// offsets) give the same lines.
TEST(FormulaInterpreterTest, CompiledAndStoredFormulasGiveTheSameLines) {
    FormulaRun run;
    ASSERT_TRUE(run.Compile("DIFF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIFF,9);MACD:(DIFF-DEA)*2;K:SMA(DIFF,3,1);"));
    std::vector<KLineBar> bars = FixedBars(200);
    run.Run(bars);
    std::vector<BYTE> block(run.m_pFormula->GetBlockSize());
    run.m_pFormula->WriteBlock(block.data());
    CTechObjFormer stored;
    stored.m_Chart.nPriceDivisor = 100;
    ASSERT_TRUE(stored.BindFormula((CompiledFormula*)block.data(), FORMULA_TYPE_DEFAULT));
    stored.SetLength((int)bars.size());
    stored.Calculate(bars.data(), 0, (int)bars.size());
    ASSERT_EQ(stored.m_nLineCount, run.m_Obj.m_nLineCount);
    for (int line = 0; line < stored.m_nLineCount; ++line)
        for (int bar = 0; bar < (int)bars.size(); ++bar)
            EXPECT_EQ(stored.GetLineValues(line)[bar], run.m_Obj.GetLineValues(line)[bar]) << line << " " << bar;
}

// Hidden statements without lines, each reading the one before twice: evaluated once a bar
// each, in the walk and over the range alike.
TEST(FormulaInterpreterTest, ChainOfHiddenStatementsIsEvaluatedOnceABar) {
    std::string source = "X1:=C;";
    for (int i = 2; i <= 22; ++i) source += "X" + std::to_string(i) + ":=X" + std::to_string(i - 1) + "+X" + std::to_string(i - 1) + ";";
    source += "Y:X22;";
    for (int threshold : { 1, 0x7FFFFFFF }) {
        FormulaRun run;
        ASSERT_TRUE(run.Compile(source));
        run.m_Obj.m_nSeriesThreshold = threshold;
        std::vector<KLineBar> bars = FixedBars(40);
        run.Run(bars);
        for (int bar = 0; bar < 40; ++bar) EXPECT_FLOAT_EQ(run.Line(0)[bar], (float)(bars[bar].close / 100.0 * (1 << 21)));
    }
}
