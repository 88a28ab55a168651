// The formula compiler: grammar, code generation and its error messages.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formula/FormulaIndex.h"
#include "formula/FormulaParser.h"
#include "tests/formula/ExampleFormula.h"

namespace {

// Holds a compiled formula with its result and messages. The formula sits behind a pointer, so
// returning a Compiled by value does not move it.
struct Compiled {
    std::unique_ptr<HandFormula> h;
    int result;
    std::string messages;

    CompiledFormula& F() const { return h->F(); }
    const FormulaStatement& Statement(int i) const { return F().GetStatements()[i]; }
    // Statements refer to their root node by address, which GetNode resolves within the same
    // formula.
    const FormulaNode& Root(int i) const { return *F().GetNode(Statement(i).root); }
    const FormulaNode& Node(uint32_t address) const { return *F().GetNode(address); }
    const FormulaArg& Arg(int i) const { return F().GetArgs()[i]; }
};

// Each call compiles into a fresh formula, so no table carries over from one source to the next.
// The result is 0 on success and 1 on failure.
Compiled Compile(const std::string& source, int type = FORMULA_TYPE_DEFAULT) {
    Compiled c { std::make_unique<HandFormula>(), 0, "" };
    CFormulaReportTarget target;
    c.result = CompileFormulaText(&c.F(), source.c_str(), &target, type);
    c.messages = target.m_strMessages.str();
    return c;
}

}  // namespace

// Comparing whole blocks also pins the order of the nodes, the string offsets and the table
// addresses, which checks of single fields would miss.
TEST(FormulaCompilerTest, ExampleCompilesToItsBlockByteForByte) {
    Compiled c = Compile("X:=C; X2:X*2,COLORRED,LINETHICK2;");
    ASSERT_EQ(c.result, 0) << c.messages;
    EXPECT_EQ(c.F().m_nNodeCount, 4);
    EXPECT_EQ(Written(c.F()), ExampleBlock());
    // Empty argument and style tables are given back.
    Compiled plain = Compile("X:C;");
    EXPECT_EQ(plain.F().m_pArgs, 0u);
    EXPECT_EQ(plain.F().m_pStyles, 0u);
}

// The messages are compared as a whole, so a missing, extra or reordered one fails the case.
struct BrokenCase {
    const char* name;
    std::string source;
    int type;
    std::string messages;
};
class BrokenSourceTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenSourceTest, FailsWithTheMessages) {
    Compiled c = Compile(GetParam().source, GetParam().type);
    EXPECT_EQ(c.result, 1);
    EXPECT_EQ(c.messages, GetParam().messages);
}

// Lines count from 1. A source of comments and bare semicolons fails without any message. An
// unclosed parenthesis gives two: the syntax error and the missing ')'. Of three broken lines only
// the first two are reported. 3000000000 lies above the 32-bit signed limit of 2147483647, and
// "ma" is unknown because function names are case-sensitive.
INSTANTIATE_TEST_SUITE_P(Sources, BrokenSourceTest, ::testing::Values(
    BrokenCase { "NoFinalSemicolon", "X:C", 30, "错误,行号 1 : syntax error\r\n" },
    BrokenCase { "NothingButComments", "// a\n;; ;\n", 30, "" },
    BrokenCase { "Unassigned", "A:=C;\nB:=O;\nC2:X;", 30, "错误,行号 3 : 使用未赋值变量\r\n" },
    BrokenCase { "UnassignedArgument", "Y:MA(X,5);", 30, "错误,行号 1 : 使用未赋值变量\r\n" },
    BrokenCase { "LegOutsideSpreadFormula", "X:A.CLOSE+B.CLOSE;", 2, "错误,行号 1 : 非套利指标使用品种前缀!\r\n" },
    BrokenCase { "RealHqRange", "X:REAL_HQ(30);", 30, "错误,行号 1 : REAL_HQ参数超出范围\r\n" },
    BrokenCase { "FinanceRange", "X:FINANCE(42);", 30, "错误,行号 1 : FINANCE参数超出范围\r\n" },
    BrokenCase { "LineThickRange", "X:C,LINE_THICK(0);", 30, "错误,行号 1 : LINE_THICK参数范围为 1..9\r\n" },
    BrokenCase { "LeadingComma", "X:MA(,1);", 30, "错误,行号 1 : 函数参数错误\r\n" },
    BrokenCase { "UnclosedParenthesis", "X:(C+O;", 30, "错误,行号 1 : syntax error\r\n错误,行号 1 : 缺少')'\r\n" },
    BrokenCase { "UnclosedCall", "X:MA(C,5;", 30, "错误,行号 1 : syntax error\r\n错误,行号 1 : 缺少')'\r\n" },
    BrokenCase { "OnlyTwoErrorsShown", "X:C C;\nY:O O;\nZ:H H;", 30,
                 "错误,行号 1 : syntax error\r\n错误,行号 2 : syntax error\r\n" },
    BrokenCase { "IntegerTooBig", "X:3000000000;", 30, "错误,行号 1 : number too big\r\n" },
    BrokenCase { "UnknownFunction", "X:ma(C,5);\nY:C;", 30, "错误,行号 1 : 使用未知函数\r\n" },
    BrokenCase { "StrayPoint", "X:C.;", 30, "错误,行号 1 : syntax error\r\n" }),
    [](const ::testing::TestParamInfo<BrokenCase>& i) { return std::string(i.param.name); });

// The missing ')' is reported, yet the expression is kept as if it had been closed, so C+O is
// still the root.
TEST(FormulaCompilerTest, UnclosedParenthesisKeepsTheStatement) {
    Compiled c = Compile("X:(C+O;");
    EXPECT_EQ(c.F().m_nStatementCount, 1);
    EXPECT_EQ(c.Root(0).kind, FN_ADD);
}

// An error does not undo earlier statements, and parsing resumes behind the next semicolon, so D
// is compiled as well.
TEST(FormulaCompilerTest, StatementsAroundAnErrorStay) {
    Compiled c = Compile("A:C;\nB:O O;\nD:H;");
    EXPECT_EQ(c.result, 1);
    ASSERT_EQ(c.F().m_nStatementCount, 3);  // B was taken before its error showed
    EXPECT_STREQ(c.F().GetString(c.Statement(2).nameOffset), "D");
}

// A call's arguments are flat items, not trees. C+O is therefore moved into a hidden statement of
// its own ahead of the call, and the argument becomes variable 0, the number of that statement. A
// statement without a name has nameOffset -1.
TEST(FormulaCompilerTest, CompoundArgumentBecomesAHiddenStatement) {
    Compiled c = Compile("MA(C+O,5);");
    ASSERT_EQ(c.result, 0) << c.messages;
    ASSERT_EQ(c.F().m_nStatementCount, 2);
    EXPECT_EQ(c.Statement(0).kind, FORMULA_HIDDEN);
    EXPECT_EQ(c.Root(0).kind, FN_ADD);
    EXPECT_EQ(c.Statement(1).kind, FORMULA_OUTPUT);
    EXPECT_EQ(c.Statement(1).nameOffset, -1);
    const FormulaNode& call = c.Root(1);
    EXPECT_EQ(call.call.func, FUNC_MA);
    EXPECT_EQ(c.Arg(call.call.first).kind, FN_VARIABLE);
    EXPECT_EQ(c.Arg(call.call.first).leaf.id, 0);
    EXPECT_EQ(c.Arg(call.call.last).kind, FN_NUMBER);
    EXPECT_EQ(c.Arg(call.call.last).number, 5);
    EXPECT_EQ(call.call.bars, -1);
}

// Variables, colours, numbers, series and strings fit into one item and need no hidden statement;
// only C>O is moved out, which makes Y statement 3. RGB keeps red in the low byte: RGB(1,2,3) is 1
// + 512 + 196608 = 197121, and RGB(0,0,255) is 0xFF0000.
TEST(FormulaCompilerTest, ArgumentsThatStandAloneStayItems) {
    Compiled c = Compile("N1:=5;X:IF(N1,COLORRED,RGB(1,2,3)),RGB(0,0,255);Y:DRAWTEXT(C>O,L,'up'),COLORSTICK,BPK,LINETHICK3;");
    ASSERT_EQ(c.result, 0) << c.messages;
    const FormulaNode& ifCall = c.Root(1);
    EXPECT_EQ(c.Arg(ifCall.call.first).kind, FN_VARIABLE);
    EXPECT_EQ(c.Arg(ifCall.call.first + 1).number, 255);
    EXPECT_EQ(c.Arg(ifCall.call.first + 2).number, 1 + 2 * 256 + 3 * 65536);
    EXPECT_EQ(c.F().GetStyles()[c.Statement(1).firstStyle].value, 0xFF0000);
    const FormulaNode& draw = c.Root(3);  // statement 2 is the hoisted C>O
    EXPECT_EQ(c.Arg(draw.call.first).kind, FN_VARIABLE);
    EXPECT_EQ(c.Arg(draw.call.first + 1).kind, FN_SERIES);
    const FormulaArg& text = c.Arg(draw.call.last);
    EXPECT_EQ(text.kind, FN_STRING);
    EXPECT_STREQ(c.F().GetString(text.leaf.id), "up");
    const FormulaStatement& y = c.Statement(3);
    // lastStyle is inclusive, so a difference of 2 means three styles, stored in the order they
    // were written.
    ASSERT_EQ(y.lastStyle - y.firstStyle, 2);
    EXPECT_EQ(c.F().GetStyles()[y.firstStyle].kind, FORMULA_STYLE_DRAW);
    EXPECT_EQ(c.F().GetStyles()[y.firstStyle + 1].value, SIGNAL_BPK);
    EXPECT_EQ(c.F().GetStyles()[y.lastStyle].value, 3);
}

// A 3 as first argument is replaced by the close series, the same as writing C. Each call has two
// arguments, so the first ones sit at 0, 2 and 4.
TEST(FormulaCompilerTest, ZigTakesAPriceByNumber) {
    Compiled c = Compile("ZIG(3,10);ZIG(C,10);ZIG(7,10);");
    ASSERT_EQ(c.result, 0) << c.messages;
    EXPECT_EQ(c.Arg(0).kind, FN_SERIES);
    EXPECT_EQ(c.Arg(0).leaf.id, SERIES_CLOSE);
    EXPECT_EQ(c.Arg(2).kind, FN_SERIES);
    EXPECT_EQ(c.Arg(2).leaf.id, SERIES_CLOSE);
    EXPECT_EQ(c.Arg(4).kind, FN_NUMBER);  // no price has the number 7
}

// -1 at both ends marks a call without arguments; 0 would be a valid index.
TEST(FormulaCompilerTest, EmptyArgumentList) {
    Compiled c = Compile("MA();");
    ASSERT_EQ(c.result, 0) << c.messages;
    EXPECT_EQ(c.Root(0).call.first, -1);
    EXPECT_EQ(c.Root(0).call.last, -1);
}

// The highest values accepted; one more, 30 for REAL_HQ and 42 for FINANCE, is refused among the
// broken sources above.
TEST(FormulaCompilerTest, FieldRangesAtTheirEnds) {
    Compiled c = Compile("X:REAL_HQ(29)+FINANCE(41)+CAPITAL,LINE_THICK(9);");
    ASSERT_EQ(c.result, 0) << c.messages;
    EXPECT_EQ(c.F().GetStyles()[0].value, 9);
}

// The prefixes A. and B. become legs 1 and 2 on the series leaf itself. COMPOSITE keeps its name
// as a string without the quotes.
TEST(FormulaCompilerTest, LegsOfASpreadFormula) {
    Compiled c = Compile("X:A.CLOSE-B.CLOSE;Y:COMPOSITE('F1');", FORMULA_TYPE_SPREAD);
    ASSERT_EQ(c.result, 0) << c.messages;
    const FormulaNode& minus = c.Root(0);
    EXPECT_EQ(c.Node(minus.op.left).leaf.leg, 1);
    EXPECT_EQ(c.Node(minus.op.right).leaf.leg, 2);
    EXPECT_EQ(c.Root(1).kind, FN_COMPOSITE);
    EXPECT_STREQ(c.F().GetString(c.Root(1).leaf.id), "F1");
}

struct PrecedenceCase {
    const char* source;
    int16_t root;
    int16_t left;   // 0: not checked
    int16_t right;
};
class PrecedenceTest : public ::testing::TestWithParam<PrecedenceCase> {};

// The root is the operator applied last, so the kinds of its two children show how the source was
// grouped.
TEST_P(PrecedenceTest, BindsAsTheLanguageSays) {
    Compiled c = Compile(GetParam().source);
    ASSERT_EQ(c.result, 0) << c.messages;
    const FormulaNode& root = c.Root(0);
    EXPECT_EQ(root.kind, GetParam().root);
    if (GetParam().left) {
        EXPECT_EQ(c.Node(root.op.left).kind, GetParam().left);
    }
    if (GetParam().right) {
        EXPECT_EQ(c.Node(root.op.right).kind, GetParam().right);
    }
}

// Read with parentheses: (-C)*2, (NOT C)>O, (1<2)<3, 1+(2*3), (1-2)-3, ((C>O) AND (C>2)) OR (O=1)
// and (C+1)>=(O-1). NOT thus binds tighter than a comparison, and comparisons group from the left.
INSTANTIATE_TEST_SUITE_P(Operators, PrecedenceTest, ::testing::Values(
    PrecedenceCase { "X:-C*2;", FN_MUL, FN_NEG, FN_NUMBER },
    PrecedenceCase { "X:NOT C>O;", FN_GT, FN_NOT, FN_SERIES },
    PrecedenceCase { "X:1<2<3;", FN_LT, FN_LT, FN_NUMBER },
    PrecedenceCase { "X:1+2*3;", FN_ADD, FN_NUMBER, FN_MUL },
    PrecedenceCase { "X:1-2-3;", FN_SUB, FN_SUB, FN_NUMBER },
    PrecedenceCase { "X:C>O AND C>2 OR O=1;", FN_OR, FN_AND, FN_EQ },
    PrecedenceCase { "X:C+1>=O-1;", FN_GE, FN_ADD, FN_SUB },
    PrecedenceCase { "X:(1+2)*3;", FN_MUL, FN_ADD, FN_NUMBER }));
