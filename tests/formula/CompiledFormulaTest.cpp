// The compiled formula record: its stored block, rebasing, checking and the walks.
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <vector>

#include "tests/formula/ExampleFormula.h"
#include "tests/market/ProgramFolder.h"
#include "tests/market/ReplyBuilder.h"

namespace {

// Fields in the block are packed, and some four-byte ones lie at odd offsets such as 355, so the
// value is copied out rather than read through a pointer.
uint32_t ReadU32Of(const std::vector<BYTE>& v, size_t at) {
    uint32_t x;
    std::memcpy(&x, v.data() + at, 4);
    return x;
}

}  // namespace

// The 406 bytes are 329 of head, 3 of string pool ("X2" and its zero), 12 up to the statement
// table at 344, two statements of 11 bytes and four nodes of 10 from 366 on. The offsets used by
// the tests below follow from this layout, so a change to it must be carried into them.
TEST(CompiledFormulaTest, ExampleBlockIsLaidOutByteForByte) {
    HandFormula h;
    BuildExample(h);
    EXPECT_EQ(h.F().GetBlockSize(), 406);
    EXPECT_EQ(Written(h.F()), ExampleBlock());
}

// Addresses in a stored block are offsets from its start, and Rebase adds its argument to each.
// Shifting by 0 must change no byte, and a shift there and back must restore them all. The way
// back is the harder half, as it begins with addresses that are already shifted.
TEST(CompiledFormulaTest, RebaseShiftsEveryAddressAndBackAgain) {
    std::vector<BYTE> block = ExampleBlock();
    auto* f = (CompiledFormula*)block.data();
    f->Rebase(0);
    EXPECT_EQ(block, ExampleBlock());

    f->Rebase(0x10000000u);
    EXPECT_EQ(f->m_pStatements, 0x10000000u + 344);
    EXPECT_EQ(ReadU32Of(block, 344), 0x10000000u + 366);  // statement 0's root
    EXPECT_EQ(ReadU32Of(block, 378), 0x10000000u + 386);  // the product's left operand
    // The payload of the leaf at 366 lies 2 bytes in, just where the product at 376 keeps its left
    // operand. Rebase has to go by the node kind, or this 4 would be shifted like an address.
    EXPECT_EQ(ReadU32Of(block, 366 + 2), 4u);             // a leaf keeps its payload
    // The negative shift relies on unsigned wrap-around: 0x10000000 + 344 + 0xF0000000 is 344
    // again in 32 bits.
    f->Rebase(0u - 0x10000000u);
    EXPECT_EQ(block, ExampleBlock());
}

// NOT has one operand, and zero marks the second as absent. If Rebase shifted it too, the 0 would
// become 12345 and look like the address of a node.
TEST(CompiledFormulaTest, NotKeepsItsSecondOperandZero) {
    // X:NOT(C>O);
    HandFormula h;
    uint32_t greater = h.Op(FN_GT, h.Leaf(FN_SERIES, SERIES_CLOSE), h.Leaf(FN_SERIES, SERIES_OPEN));
    h.Statement(h.Op(FN_NOT, greater), FORMULA_OUTPUT, h.String("X"));
    std::vector<BYTE> block = Written(h.F());
    auto* f = (CompiledFormula*)block.data();
    // Read before the shift, while the root is still an offset into the block, so it can serve as
    // an index into the bytes afterwards.
    const int notNode = f->GetStatements()[0].root;
    EXPECT_EQ(ReadU32Of(block, notNode + 6), 0u);
    f->Rebase(12345);
    EXPECT_EQ(ReadU32Of(block, notNode + 6), 0u);
    f->Rebase(0u - 12345);
    EXPECT_TRUE(f->CheckBlock((int)block.size()));
}

// The block starts at 10, so that it isn't at the start of its buffer. Moved up by 1000 it ends at
// 1416, within the 2000 bytes of the area. The record is then used only through the pointer MoveBy
// returns.
TEST(CompiledFormulaTest, MovedCopyStaysValid) {
    std::vector<BYTE> area(2000);
    std::vector<BYTE> block = ExampleBlock();
    std::memcpy(area.data() + 10, block.data(), block.size());
    auto* f = (CompiledFormula*)(area.data() + 10);
    CompiledFormula* moved = f->MoveBy(1000);
    EXPECT_TRUE(moved->CheckBlock(406));
    EXPECT_EQ(moved->GetNode(moved->GetStatements()[1].root)->kind, FN_MUL);
    EXPECT_STREQ(moved->GetString(0), "X2");
}

TEST(CompiledFormulaTest, NoArgumentsNoStylesLeaveOnlyHeadPoolStatementsAndNodes) {
    HandFormula h;
    h.Statement(h.Leaf(FN_SERIES, SERIES_CLOSE), FORMULA_OUTPUT, h.String("C1"));
    EXPECT_EQ(h.F().m_nArgCount, 0);
    EXPECT_EQ(h.F().m_nStyleCount, 0);
    // Head 329, pool 3 for "C1" and its zero, one statement of 11 and one node of 10: 353 bytes,
    // with nothing set aside for the empty tables.
    EXPECT_EQ(h.F().GetBlockSize(), 329 + 3 + 11 + 10);
}

// The count is the place of the first name that is empty or begins with a space, up to the 6
// slots. With slot 2 blanked it is 2, although slots 3 to 5 still have names.
TEST(CompiledFormulaTest, ParamCountStopsAtEmptyOrBlankName) {
    HandFormula h;
    EXPECT_EQ(h.F().GetParamCount(), 0);
    for (int i = 0; i < 6; ++i) std::strcpy(h.F().m_Params[i].name, "N");
    EXPECT_EQ(h.F().GetParamCount(), 6);
    h.F().m_Params[2].name[0] = ' ';
    EXPECT_EQ(h.F().GetParamCount(), 2);
    h.F().m_Params[0].name[0] = 0;
    EXPECT_EQ(h.F().GetParamCount(), 0);
}

// Numbers, parameters and operators on them are constant. The kind FN_CONST does not settle it:
// period and DRAWNULL pass, the date doesn't. A call is refused even when its arguments are plain
// numbers, and a variable is as constant as the statement it names.
TEST(CompiledFormulaTest, ConstancyOfExpressions) {
    HandFormula h;
    uint32_t paramTimes = h.Op(FN_MUL, h.Leaf(FN_PARAM, 0), h.Num(3));
    uint32_t period = h.Leaf(FN_CONST, CONST_PERIOD);
    uint32_t date = h.Leaf(FN_CONST, CONST_DATE);
    uint32_t drawNull = h.Leaf(FN_CONST, CONST_DRAWNULL);
    uint32_t call = h.CallWith(FUNC_MAX, HandFormula::Number(1), HandFormula::Number(2));
    uint32_t series = h.Leaf(FN_SERIES, SERIES_CLOSE);
    int constStatement = h.Statement(h.Num(7), FORMULA_HIDDEN);
    uint32_t viaVariable = h.Op(FN_ADD, h.Leaf(FN_VARIABLE, constStatement), h.Num(1));
    EXPECT_TRUE(h.F().IsConstantExpr(paramTimes));
    EXPECT_TRUE(h.F().IsConstantExpr(period));
    EXPECT_TRUE(h.F().IsConstantExpr(drawNull));
    EXPECT_TRUE(h.F().IsConstantExpr(viaVariable));
    EXPECT_FALSE(h.F().IsConstantExpr(date));
    EXPECT_FALSE(h.F().IsConstantExpr(call));
    EXPECT_FALSE(h.F().IsConstantExpr(series));
    // There is no statement 9, so the answer must be false without reading past the statement
    // table.
    EXPECT_FALSE(h.F().IsConstantExpr(h.Leaf(FN_VARIABLE, 9)));
}

// Both searches must go through operators, call arguments and the statements behind variables. The
// open interest is reached from the MA call through its first argument and statement x; the SAR
// call is reached from z through variable y and the right side of its subtraction.
TEST(CompiledFormulaTest, SeriesUseAndSarSearchFollowVariablesAndArguments) {
    HandFormula h;
    int x = h.Statement(h.Op(FN_ADD, h.Leaf(FN_SERIES, SERIES_OPENINT, 2), h.Num(1)), FORMULA_HIDDEN);
    uint32_t ma = h.CallWith(FUNC_MA, HandFormula::Item(FN_VARIABLE, x), HandFormula::Number(5));
    uint32_t sar = h.CallWith(FUNC_SAR, HandFormula::Number(2), HandFormula::Number(4), HandFormula::Number(20));
    int y = h.Statement(h.Op(FN_SUB, h.Num(1), sar), FORMULA_HIDDEN);
    uint32_t z = h.Op(FN_ADD, ma, h.Leaf(FN_VARIABLE, y));
    EXPECT_TRUE(h.F().UsesSeries(ma, SERIES_OPENINT));  // through the argument's statement, any leg
    EXPECT_FALSE(h.F().UsesSeries(ma, SERIES_CLOSE));
    // The result is compared as a pointer: the search returns the node in the table, not a copy.
    EXPECT_EQ(h.F().FindSarCall(z), h.F().GetNode(sar));
    EXPECT_EQ(h.F().FindSarCall(ma), nullptr);
}

// One expression with the depth in bars and the flags that GetRequiredBars should report for it.
struct BarsCase {
    const char* name;
    std::function<uint32_t(HandFormula&)> build;  // statements 0 (X) and 1 (Y) exist already
    int expected;
    BYTE flags;
    // Depth given to variable 0 (X); cases that don't set it get 3. Variable 1 (Y) has depth 7
    // throughout.
    int xDepth = 3;
};
// Serves the parameterised cases and the single test after them, which reads the log through
// ProgramFolder.
class RequiredBarsTest : public ProgramFolder, public ::testing::WithParamInterface<BarsCase> {};

TEST_P(RequiredBarsTest, DepthOfExpression) {
    const BarsCase& c = GetParam();
    HandFormula h;
    // These two statements come first so that they take indexes 0 and 1, which the cases use for
    // their variables.
    h.Statement(h.Leaf(FN_SERIES, SERIES_CLOSE), FORMULA_HIDDEN);
    h.Statement(h.Leaf(FN_SERIES, SERIES_OPEN), FORMULA_HIDDEN);
    FormulaVarInfo vars[2] {};
    vars[0] = { VAR_DEPTH_KNOWN, USES_SERIES, -1, 0, c.xDepth };
    vars[1] = { VAR_DEPTH_KNOWN, USES_SERIES, -1, 0, 7 };
    // Only the first parameter is set; PeriodFromParameter uses it as a window of 12.
    const float params[6] { 12, 0, 0, 0, 0, 0 };
    uint32_t expr = c.build(h);
    BYTE flags = 0;
    EXPECT_EQ(h.F().GetRequiredBars(expr, vars, params, &flags), c.expected);
    EXPECT_EQ(flags, c.flags);
}

// A window over a source needs the depth of the source plus the window less one. MA(CLOSE,10)
// therefore needs 1 + 10 - 1 = 10 bars, a plain series having depth 1.
INSTANTIATE_TEST_SUITE_P(Calls, RequiredBarsTest, ::testing::Values(
    BarsCase { "MAOfClose", [](HandFormula& h) {
        return h.CallWith(FUNC_MA, HandFormula::Item(FN_SERIES, SERIES_CLOSE), HandFormula::Number(10)); }, 10, USES_WINDOW },
    BarsCase { "MAOfVariable", [](HandFormula& h) {
        // X has depth 10 here, so a window of 5 needs 10 + 5 - 1 = 14.
        return h.CallWith(FUNC_MA, HandFormula::Item(FN_VARIABLE, 0), HandFormula::Number(5)); }, 14, USES_WINDOW, 10 },
    BarsCase { "RefOfClose", [](HandFormula& h) {
        // Looking back 3 bars needs those 3 and the current one, hence 4 rather than the 3 a
        // window would give.
        return h.CallWith(FUNC_REF, HandFormula::Item(FN_SERIES, SERIES_CLOSE), HandFormula::Number(3)); }, 4, USES_WINDOW },
    BarsCase { "SumOverAll", [](HandFormula& h) {
        // Length 0 means a sum over all bars, which can start at the first one.
        return h.CallWith(FUNC_SUM, HandFormula::Item(FN_SERIES, SERIES_CLOSE), HandFormula::Number(0)); }, 1, USES_WINDOW },
    BarsCase { "PeriodFromParameter", [](HandFormula& h) {
        return h.CallWith(FUNC_HHV, HandFormula::Item(FN_SERIES, SERIES_HIGH), HandFormula::Item(FN_PARAM, 0)); }, 12, USES_WINDOW },
    BarsCase { "SmaTakesTwo", [](HandFormula& h) {
        // The answer stays at 2 although the length is 9: the length doesn't deepen SMA as it does
        // MA.
        return h.CallWith(FUNC_SMA, HandFormula::Item(FN_SERIES, SERIES_CLOSE), HandFormula::Number(9),
                          HandFormula::Number(1)); }, 2, USES_WINDOW },
    BarsCase { "CrossOfVariables", [](HandFormula& h) {
        // A cross compares with the bar before, so it needs one more than the deeper side: the
        // larger of 3 and 7, plus 1. It reports no flag.
        return h.CallWith(FUNC_CROSS, HandFormula::Item(FN_VARIABLE, 0), HandFormula::Item(FN_VARIABLE, 1)); }, 8, 0 },
    BarsCase { "LaterFunctionTakesDeepestArgument", [](HandFormula& h) {
        // The arguments have depths 7, 1 and 3, and the largest counts wherever it stands.
        return h.CallWith(FUNC_IF, HandFormula::Item(FN_VARIABLE, 1), HandFormula::Item(FN_SERIES, SERIES_CLOSE),
                          HandFormula::Item(FN_VARIABLE, 0)); }, 7, USES_SERIES },
    BarsCase { "OperatorTakesLarger", [](HandFormula& h) {
        return h.Op(FN_ADD, h.Leaf(FN_VARIABLE, 0), h.Leaf(FN_VARIABLE, 1)); }, 7, USES_SERIES },
    BarsCase { "SeriesLeaf", [](HandFormula& h) { return h.Leaf(FN_SERIES, SERIES_VOL); }, 1, USES_SERIES }),
    [](const ::testing::TestParamInfo<BarsCase>& i) { return std::string(i.param.name); });

// MA is given its source but no length. The depth falls back to 1 and a line goes to the log. Null
// variables and parameters will do, since the expression refers to neither.
TEST_F(RequiredBarsTest, WindowWithoutLengthIsLoggedAndGivesOne) {
    HandFormula h;
    uint32_t ma = h.CallWith(FUNC_MA, HandFormula::Item(FN_SERIES, SERIES_CLOSE));
    BYTE flags = 0;
    EXPECT_EQ(h.F().GetRequiredBars(ma, nullptr, nullptr, &flags), 1);
    EXPECT_NE(Read("log.txt").find("310/140"), std::string::npos);
    EXPECT_EQ(h.F().GetNode(ma)->call.bars, 1);  // the cache holds the answer
}

// ---------------------------------------------------------------------------------------------
// Checking blocks read from a file

struct DamageCase {
    const char* name;
    // Changes bytes in place and must keep the size, as the test goes on to check 406 bytes.
    std::function<void(std::vector<BYTE>&)> damage;
};
class DamagedBlockTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedBlockTest, IsRefused) {
    std::vector<BYTE> block = ExampleBlock();
    // The untouched block has to pass first; otherwise a refusal below would not show that the
    // damage caused it.
    ASSERT_TRUE(((CompiledFormula*)block.data())->CheckBlock(406));
    GetParam().damage(block);
    auto* f = (CompiledFormula*)block.data();
    // Either check may refuse the block. FitsBlock comes first, and && keeps CheckBlock from
    // walking a block whose tables don't fit.
    EXPECT_FALSE(f->FitsBlock(406) && f->CheckBlock(406));
}

// Offsets below 329 are in the head; statement 1 starts at 355 and the product at 376. Five nodes
// would end at 416, past 406. Root 381 falls inside the product, and a right operand of 376 makes
// the product its own child. The 1 at 388 lets a node within statement 1 name statement 1, which a
// recursive walk would follow without end. Name offset 3 is just past the 3-byte pool, whose
// closing zero is at 331.
INSTANTIATE_TEST_SUITE_P(Blocks, DamagedBlockTest, ::testing::Values(
    DamageCase { "NodeCountPastEnd", [](std::vector<BYTE>& b) { PatchAt<int16_t>(b, 327, 5); } },
    DamageCase { "NegativeCount", [](std::vector<BYTE>& b) { PatchAt<int16_t>(b, 315, -1); } },
    DamageCase { "StatementTableElsewhere", [](std::vector<BYTE>& b) { PatchAt<uint32_t>(b, 323, 345); } },
    DamageCase { "RootOutsideBlock", [](std::vector<BYTE>& b) { PatchAt<uint32_t>(b, 344, 5000); } },
    DamageCase { "RootInsideANode", [](std::vector<BYTE>& b) { PatchAt<uint32_t>(b, 355, 381); } },
    DamageCase { "OperandOutside", [](std::vector<BYTE>& b) { PatchAt<uint32_t>(b, 378, 0x7FFFFFF0u); } },
    DamageCase { "OperandPointsBack", [](std::vector<BYTE>& b) { PatchAt<uint32_t>(b, 382, 376); } },
    DamageCase { "UnknownNodeKind", [](std::vector<BYTE>& b) { PatchAt<int16_t>(b, 386, 1001); } },
    DamageCase { "UnknownOperator", [](std::vector<BYTE>& b) { PatchAt<int16_t>(b, 376, 44); } },
    DamageCase { "VariableToItself", [](std::vector<BYTE>& b) { PatchAt<int32_t>(b, 388, 1); } },
    DamageCase { "NameOutsidePool", [](std::vector<BYTE>& b) { PatchAt<int16_t>(b, 360, 3); } },
    DamageCase { "StyleOutsideTable", [](std::vector<BYTE>& b) { PatchAt<int16_t>(b, 364, 2); } },
    DamageCase { "PoolNotTerminated", [](std::vector<BYTE>& b) { b[331] = 'Z'; } }),
    [](const ::testing::TestParamInfo<DamageCase>& i) { return std::string(i.param.name); });

// The call has two arguments, at 0 and 1, and last is inclusive, so 2 is the first value outside
// the table.
TEST(CompiledFormulaTest, CallArgumentsMustLieInTheTable) {
    HandFormula h;
    h.Statement(h.CallWith(FUNC_MA, HandFormula::Item(FN_SERIES, SERIES_CLOSE), HandFormula::Number(5)),
                FORMULA_OUTPUT);
    std::vector<BYTE> block = Written(h.F());
    auto* f = (CompiledFormula*)block.data();
    ASSERT_TRUE(f->CheckBlock((int)block.size()));
    FormulaNode* call = f->GetNode(f->GetStatements()[0].root);
    call->call.last = 2;
    EXPECT_FALSE(f->CheckBlock((int)block.size()));
    // Put back to the valid value, so that the second refusal can come only from the kind of the
    // argument.
    call->call.last = 1;
    f->GetArgs()[1].kind = FN_CALL;  // an item never holds a call
    EXPECT_FALSE(f->CheckBlock((int)block.size()));
}

// Counts and addresses must both be cleared, so that nothing in the record still leads to the
// freed tables.
TEST(CompiledFormulaTest, FreeTablesEmptiesTheWorkingRecord) {
    HandFormula h;
    BuildExample(h);
    h.F().FreeTables();
    EXPECT_EQ(h.F().m_nStatementCount, 0);
    EXPECT_EQ(h.F().m_nNodeCount, 0);
    EXPECT_EQ(h.F().m_pStatements, 0u);
    EXPECT_EQ(h.F().m_pPool, 0u);
    EXPECT_EQ(h.F().m_pStyles, 0u);
}

// The tree has four nodes: the sum, the negation, the number under it and the series leaf. Freeing
// it must take each off the count, and its handle must no longer lead to memory.
TEST(CompiledFormulaTest, FreeingATreeCountsItsNodes) {
    HandFormula h;
    uint32_t tree = h.Op(FN_ADD, h.Op(FN_NEG, h.Num(1)), h.Leaf(FN_SERIES, SERIES_CLOSE));
    int16_t count = h.F().m_nNodeCount;
    FreeFormulaNode(tree, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(FormulaMemory(tree), nullptr);
    // Only the local copy was counted down, so the record would still claim four nodes that are
    // gone.
    h.F().m_nNodeCount = 0;
}

// A window length at the bottom of int (a damaged pair of formula files) gives a depth no
// calculation can start from: the block is refused; an ordinary or negative length is not.
TEST(CompiledFormulaTest, DepthAtTheBottomOfIntIsRefused) {
    // -3e9 lies below the smallest int, -2147483648, while 5 and -5 are ordinary lengths. The
    // comparison with -3e9 is exact, as both sides are the same literal, so only the last length
    // is expected to be refused.
    for (double length : { 5.0, -5.0, -3e9 }) {
        HandFormula h;
        h.Statement(h.CallWith(FUNC_MA, HandFormula::Item(FN_SERIES, SERIES_CLOSE), HandFormula::Number(length)),
                    FORMULA_OUTPUT);
        std::vector<BYTE> block = Written(h.F());
        EXPECT_EQ(((CompiledFormula*)block.data())->CheckBlock((int)block.size()), length > -3e9) << length;
    }
}
