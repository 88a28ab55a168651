// The formula lexer: tokens, their values and line numbers, lexical reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formula/FormulaParser.h"
#include "formula/FormulaTables.h"
#include "formula/FormulaVocabulary.h"
#include "tests/formula/HandFormula.h"

namespace {

// A scanned token reduced to a pair that compares with ==. A double holds an i32 exactly, so one
// field serves both the real and the integer tokens.
struct Tok {
    int token;
    double value;  // the number, or the i32 value; string tokens: first * 1000 + last
    bool operator==(const Tok& o) const { return token == o.token && value == o.value; }
};

// Lets gtest print the tokens of a failed comparison; it has to sit in the namespace of Tok for
// argument-dependent lookup to find it.
std::ostream& operator<<(std::ostream& out, const Tok& t) { return out << "{" << t.token << ", " << t.value << "}"; }

class Messages : public CFormulaReportTarget {};

struct Scan {
    std::vector<Tok> tokens;
    // Runs parallel to tokens: lines[i] is the lexer's line just after tokens[i] was scanned.
    std::vector<int> lines;
    std::string messages;
};

// Compiles the source to set up the parser, then pulls the tokens from the parser's own lexer
// until Scan returns 0. Fragments that are no whole formula are used as well, so Compile must
// accept them.
Scan ScanSource(const std::string& source, const char* param = nullptr) {
    HandFormula h;
    // The name has to be in the record before Compile, or N would scan as a plain name and not as
    // a parameter.
    if (param) std::strcpy(h.F().m_Params[0].name, param);
    Messages target;
    CFormulaParser parser;
    Scan out;
    EXPECT_TRUE(parser.Compile(&h.F(), source.c_str(), &target, 30));
    for (int token; (token = parser.m_Lexer.Scan()) != 0;) {
        // Stays 0 for TOK_VAR, whose cell is not read here.
        double value = 0;
        // The cell belongs to the token just scanned. It is a plain byte pointer whose content
        // depends on the token, so each branch copies out the bytes it needs with memcpy.
        const BYTE* cell = parser.Lookahead();
        if (token == TOK_REAL) {
            std::memcpy(&value, cell, 8);
        } else if (token == TOK_STRING) {
            int16_t offsets[2];
            // Two 16-bit offsets into the source, the first and the last byte between the quotes:
            // 'abc' gives 1 and 3, packed as 1003.
            std::memcpy(offsets, cell, 4);
            value = offsets[0] * 1000 + offsets[1];
        } else if (token != TOK_VAR) {
            int32_t v;
            std::memcpy(&v, cell, 4);
            value = v;
        }
        out.tokens.push_back({ token, value });
        out.lines.push_back(parser.m_Lexer.m_nLine);
    }
    out.messages = target.m_strMessages.str();
    return out;
}

// The name becomes part of the gtest name, so it must be unique and hold only letters, digits and
// underscores.
struct TokenCase {
    const char* name;
    std::string source;
    std::vector<Tok> expected;
};
class TokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenTest, GivesTheTokens) {
    EXPECT_EQ(ScanSource(GetParam().source).tokens, GetParam().expected);
}

// Colour digits are read as red, green, blue but stored with red in the low byte, so COLORFF0000
// gives 0x0000FF. Keywords match whole and in upper case: Close and MA5 are names. An unknown name
// directly before a parenthesis becomes TOK_UNDEF instead of TOK_VAR. In ''x' the second quote
// does not close the string, which runs over bytes 1 to 2.
INSTANTIATE_TEST_SUITE_P(Edges, TokenTest, ::testing::Values(
    TokenCase { "Exponent", "1e5", { { TOK_REAL, 100000 } } },
    TokenCase { "PointExponent", "1.E5", { { TOK_REAL, 100000 } } },
    TokenCase { "LeadingPoint", ".5e-3", { { TOK_REAL, 0.0005 } } },
    TokenCase { "Integer", "12", { { TOK_INT, 12 } } },
    TokenCase { "Real", "1.5", { { TOK_REAL, 1.5 } } },
    TokenCase { "HexGreen", "COLOR00FF00", { { TOK_COLOR, 0x00FF00 } } },
    TokenCase { "HexRed", "COLORFF0000", { { TOK_COLOR, 0x0000FF } } },
    TokenCase { "HexLowerCaseIsAName", "COLOR00ff00", { { TOK_VAR, 0 } } },
    TokenCase { "HexFiveDigitsIsAName", "COLOR12345", { { TOK_VAR, 0 } } },
    TokenCase { "NamedColour", "COLORLIGREEN", { { TOK_COLOR, 0x8400FF } } },
    TokenCase { "Thick0IsAName", "LINETHICK0", { { TOK_VAR, 0 } } },
    TokenCase { "Thick10IsAName", "LINETHICK10", { { TOK_VAR, 0 } } },
    TokenCase { "Thick3", "LINETHICK3", { { TOK_THICK, 3 } } },
    TokenCase { "NotALeg", "F.CLOSE", { { TOK_VAR, 0 }, { TOK_DOT, 0 }, { TOK_SERIES, SERIES_CLOSE } } },
    TokenCase { "LegE", "E.CLOSE", { { TOK_LEG, 5 }, { TOK_SERIES, SERIES_CLOSE } } },
    TokenCase { "LegC", "C.CLOSE", { { TOK_LEG, 3 }, { TOK_SERIES, SERIES_CLOSE } } },
    TokenCase { "CloseAndC", "CLOSE C", { { TOK_SERIES, SERIES_CLOSE }, { TOK_SERIES, SERIES_CLOSE } } },
    TokenCase { "KeywordsOnlyWhole", "MA5 Close", { { TOK_VAR, 0 }, { TOK_VAR, 0 } } },
    TokenCase { "UnknownFunction", "ma(C,5)", { { TOK_UNDEF, 0 }, { TOK_LPAREN, 0 }, { TOK_SERIES, SERIES_CLOSE },
                                                { TOK_COMMA, 0 }, { TOK_INT, 5 }, { TOK_RPAREN, 0 } } },
    TokenCase { "FunctionThenBlank", "MA (C", { { TOK_FUNC, FUNC_MA }, { TOK_LPAREN, 0 }, { TOK_SERIES, SERIES_CLOSE } } },
    TokenCase { "SellIsItsOwnSeries", "TICK_SELL TICK_BUY", { { TOK_SERIES, SERIES_TICK_SELL }, { TOK_SERIES, SERIES_TICK_BUY } } },
    TokenCase { "Operators", ":= : >= <= > < = && || AND OR NOT",
                { { TOK_ASSIGN, 0 }, { TOK_COLON, 0 }, { TOK_GE, 0 }, { TOK_LE, 0 }, { TOK_GT, 0 }, { TOK_LT, 0 },
                  { TOK_EQ, 0 }, { TOK_AND, 0 }, { TOK_OR, 0 }, { TOK_AND, 0 }, { TOK_OR, 0 }, { TOK_NOT, 0 } } },
    TokenCase { "Punctuation", ", . $ # ;", { { TOK_COMMA, 0 }, { TOK_DOT, 0 }, { TOK_DOLLAR, 0 }, { TOK_HASH, 0 },
                                               { TOK_SEMICOLON, 0 } } },
    TokenCase { "Constants", "DATE DRAWNULL INDEX_MONE", { { TOK_CONST, CONST_DATE }, { TOK_CONST, CONST_DRAWNULL },
                                                          { TOK_INDEXC, 0 } } },
    TokenCase { "Styles", "COLORSTICK BPK REAL_BUY", { { TOK_DRAWSTYLE, DRAW_COLORSTICK }, { TOK_SIGNAL, SIGNAL_BPK },
                                                      { TOK_REALFIELD, QUOTE_FIELD_BUY } } },
    TokenCase { "Words", "IFF RGB COLOR DYNAINFO", { { TOK_FUNC, FUNC_IF }, { TOK_RGB, 0 }, { TOK_RGB, 0 },
                                                     { TOK_REAL_HQ, 0 } } },
    TokenCase { "String", "'abc'", { { TOK_STRING, 1 * 1000 + 3 } } },
    TokenCase { "TwoQuotesAreNotEmpty", "''x'", { { TOK_STRING, 1 * 1000 + 2 } } },
    TokenCase { "ChineseName", "均线:C;", { { TOK_VAR, 0 }, { TOK_COLON, 0 }, { TOK_SERIES, SERIES_CLOSE },
                                          { TOK_SEMICOLON, 0 } } },
    TokenCase { "Comment", "// note\nC", { { TOK_SERIES, SERIES_CLOSE } } }),
    [](const ::testing::TestParamInfo<TokenCase>& i) { return std::string(i.param.name); });

}  // namespace

// A parameter wins over the unknown-function rule even when a parenthesis follows, and it matches
// only as a whole word, so NX stays a name.
TEST(FormulaLexerTest, ParameterNameBeforeParenthesisIsTheParameter) {
    Scan s = ScanSource("N N( NX", "N");
    EXPECT_EQ(s.tokens, (std::vector<Tok> { { TOK_PARAM, 0 }, { TOK_PARAM, 0 }, { TOK_LPAREN, 0 }, { TOK_VAR, 0 } }));
    EXPECT_EQ(s.messages, "");
}

TEST(FormulaLexerTest, UnknownFunctionIsReported) {
    EXPECT_EQ(ScanSource("\nma(C)").messages, "错误,行号 2 : 使用未知函数\r\n");
}

TEST(FormulaLexerTest, StringOfThreeHundredBytesIsTheLongest) {
    Scan ok = ScanSource("'" + std::string(300, 'x') + "'");
    EXPECT_EQ(ok.tokens, (std::vector<Tok> { { TOK_STRING, 1 * 1000 + 300 } }));
    EXPECT_EQ(ok.messages, "");
    Scan tooLong = ScanSource("'" + std::string(301, 'x') + "'");
    // Scanning goes on after the 300 bytes: the name x, then a string that never closes.
    EXPECT_EQ(tooLong.tokens, (std::vector<Tok> { { TOK_VAR, 0 } }));
    EXPECT_EQ(tooLong.messages, "错误,行号 1 : 字符串错\r\n错误,行号 1 : 字符串错\r\n");
}

// The unclosed string yields a report but no token, and the scan then ends.
TEST(FormulaLexerTest, UnclosedStringIsReported) {
    Scan s = ScanSource("C 'abc");
    EXPECT_EQ(s.tokens, (std::vector<Tok> { { TOK_SERIES, SERIES_CLOSE } }));
    EXPECT_EQ(s.messages, "错误,行号 1 : 字符串错\r\n");
}

// A single & is illegal while && is an operator, so the lexer must look one byte ahead before it
// rejects it. Each skipped byte is reported as two hex digits.
TEST(FormulaLexerTest, IllegalBytesAreSkippedWithAWarning) {
    Scan s = ScanSource("C & @\x01 &&");
    EXPECT_EQ(s.tokens, (std::vector<Tok> { { TOK_SERIES, SERIES_CLOSE }, { TOK_AND, 0 } }));
    EXPECT_EQ(s.messages,
              "警告,行号 1 : 非法字符 '0x26',跳过\r\n警告,行号 1 : 非法字符 '0x40',跳过\r\n"
              "警告,行号 1 : 非法字符 '0x01',跳过\r\n");
}

TEST(FormulaLexerTest, LinesCountEachNewlineOnce) {
    Scan s = ScanSource("A:=C;\nB:=O;\r\nX\n// c\n\nY");
    ASSERT_EQ(s.tokens.size(), 10u);
    EXPECT_EQ(s.lines[3], 1);  // ";" at the end of the first line
    EXPECT_EQ(s.lines[7], 2);
    EXPECT_EQ(s.lines[8], 3);  // X
    EXPECT_EQ(s.lines[9], 6);  // Y
}

// The overflow is reported, yet the token still arrives with infinity as its value, so the scan is
// not cut short.
TEST(FormulaLexerTest, NumberTooBigForAReal) {
    Scan s = ScanSource("1e999");
    ASSERT_EQ(s.tokens.size(), 1u);
    EXPECT_TRUE(std::isinf(s.tokens[0].value));
    EXPECT_EQ(s.messages, "错误,行号 1 : number too big\r\n");
}

TEST(FormulaSymbolTableTest, HashAndLookup) {
    EXPECT_EQ(CFormulaSymbolTable::Hash("A"), 65);
    // Each step doubles the hash and XORs the next byte: 65 * 2 = 130, and 130 ^ 66 = 192, which
    // is below 211 and stays as it is.
    EXPECT_EQ(CFormulaSymbolTable::Hash("AB"), (2 * 65 ^ 66) % 211);
    // Bytes count as signed: a GBK byte makes the hash negative before its remainder.
    int32_t h = 0;
    // The doubling is done unsigned because signed overflow is undefined; the signed char cast
    // fixes the sign whatever the platform's plain char is.
    for (const char* p = "均"; *p; ++p) h = (int32_t)((uint32_t)h * 2) ^ (signed char)*p;
    // The remainder takes the sign of h, so abs is needed to bring the bucket into 0 to 210.
    EXPECT_EQ(CFormulaSymbolTable::Hash("均"), std::abs(h % 211));
    CFormulaSymbolTable table;
    // The first Lookup of a name creates its entry and later ones return the same pointer; a new
    // entry starts with statement -1.
    FormulaSymbol* a = table.Lookup("X1");
    EXPECT_EQ(table.Lookup("X1"), a);
    EXPECT_NE(table.Lookup("X2"), a);
    EXPECT_EQ(a->statement, -1);
}
