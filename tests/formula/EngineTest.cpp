// The table-driven lexer and parser engine, on small generated tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/formula/GeneratedTables.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Parser

const char* const kSums = R"G(
%token NUM 300
%token BAD 301
%token PLUS 43 "+"
%token LP 40 "("
%token RP 41 ")"
%token SEMI 59 ";"
%left "+"
%destructor expr Free
%%
list : list item ";" | | list error ";" ;
item : expr { Item } ;
expr : expr "+" expr { Add } | NUM { Num } | "(" expr ")" { Paren } | BAD { Bad } ;
)G";

// Must match the %token codes in kSums; the one-character tokens use their character codes, so '+'
// is 43 in both places.
enum { NUM = 300, BAD = 301, PLUS = '+', LP = '(', RP = ')', SEMI = ';' };

// Sums of numbers, one item per statement; values are 8-byte integers.
class SumParser : public CParserBase {
public:
    // The 8 passed to the base is the size of one semantic value; GetToken, Get and Set all copy
    // exactly that many bytes.
    explicit SumParser(const GeneratedParser& g) : CParserBase(g.tables, 8), m_g(g) { m_pErr = nullptr; }

    // Token code and value, in reading order; the value matters only for NUM.
    std::vector<std::pair<int, int64_t>> input;
    std::vector<int64_t> items;
    std::vector<std::string> errors;
    int syntaxErrors { 0 };
    // Runs of the %destructor for expr, which arrive through Action under the name Free.
    int freed { 0 };

    // The token's value must be in Lookahead() before its code is returned, because the parser
    // takes both together. 0 is the end of input and is returned again on each further call.
    int GetToken() override {
        if (m_pos >= input.size()) return 0;
        std::memcpy(Lookahead(), &input[m_pos].second, 8);
        return input[m_pos++].first;
    }
    void SyntaxError() override { ++syntaxErrors; }
    void Error(const char* text) override { errors.push_back(text); }
    // Rule actions and the destructor share this entry, told apart by the name behind n. RuleValue
    // counts the right-hand symbols from 1, so in "( expr )" the sum is number 2. Num has no
    // branch: the tests still expect the number as the value of expr, so they rely on Result()
    // starting out as the value of symbol 1.
    void Action(int n) override {
        const std::string& name = m_g.gen.actionNames[n];
        if (name == "Item") items.push_back(Get(RuleValue(1)));
        else if (name == "Add") Set(Get(RuleValue(1)) + Get(RuleValue(3)));
        else if (name == "Paren") Set(Get(RuleValue(2)));
        else if (name == "Bad") RaiseError();
        else if (name == "Free") ++freed;
    }

private:
    // The value stack is raw bytes, so values are copied in and out instead of being read through
    // a cast pointer, which would need alignment.
    static int64_t Get(const BYTE* p) {
        int64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
    void Set(int64_t v) { std::memcpy(Result(), &v, 8); }

    // Only a reference, so the generated tables must outlive the parser.
    const GeneratedParser& m_g;
    size_t m_pos { 0 };
};

class ParserEngineTest : public ::testing::Test {
protected:
    // Declared before p, because members are built in this order and p takes its tables from g.
    GeneratedParser g { kSums };
    SumParser p { g };
    void SetUp() override { ASSERT_TRUE(p.Create(nullptr)); }
    // Replaces the whole queue but leaves the read position alone, so it belongs before Parse.
    void Input(std::initializer_list<std::pair<int, int64_t>> tokens) { p.input = tokens; }
};

std::pair<int, int64_t> N(int64_t v) { return { NUM, v }; }
std::pair<int, int64_t> T(int token) { return { token, 0 }; }

}  // namespace

// The %left line settles what to do on a second "+" after "expr + expr"; without it the table
// would hold a shift/reduce conflict, as the last test of this file shows.
TEST_F(ParserEngineTest, GeneratedTablesHaveNoUnresolvedConflicts) {
    EXPECT_EQ(g.gen.shiftReduceConflicts, 0);
    EXPECT_EQ(g.gen.reduceReduceConflicts, 0);
}

// The empty alternative of list lets the end of input follow at once.
TEST_F(ParserEngineTest, EmptyInputIsAccepted) {
    EXPECT_EQ(p.Parse(), 0);
    EXPECT_TRUE(p.items.empty());
}

// 1+2 gives 3, and (3+4)+10 gives 17, which needs Paren to hand its inner value on to the outer
// Add.
TEST_F(ParserEngineTest, ReducesWithValues) {
    Input({ N(1), T(PLUS), N(2), T(SEMI), T(LP), N(3), T(PLUS), N(4), T(RP), T(PLUS), N(10), T(SEMI) });
    EXPECT_EQ(p.Parse(), 0);
    EXPECT_EQ(p.items, (std::vector<int64_t> { 3, 17 }));
}

// Recovery shifts the error token, drops 2 and shifts ";". Only that one token has been shifted
// when "+" fails, so the second error is neither reported nor counted, though it is recovered from
// in the same way.
TEST_F(ParserEngineTest, TwoCloseErrorsGiveOneSyntaxError) {
    // The second error comes before three tokens were shifted after the first recovery. The
    // first item is taken by the default reduction before the error shows.
    Input({ N(1), N(2), T(SEMI), T(PLUS), T(SEMI), N(5), T(SEMI) });
    EXPECT_EQ(p.Parse(), 0);
    EXPECT_EQ(p.syntaxErrors, 1);
    EXPECT_EQ(p.m_nErrorCount, 1);
    EXPECT_EQ(p.items, (std::vector<int64_t> { 1, 5 }));
}

// Here ";", 3 and ";" are shifted after the first recovery. That makes three, so the error at "+"
// is reported again.
TEST_F(ParserEngineTest, ErrorsAreReportedAgainAfterThreeShiftedTokens) {
    Input({ N(1), N(2), T(SEMI), N(3), T(SEMI), T(PLUS), T(SEMI) });
    EXPECT_EQ(p.Parse(), 0);
    EXPECT_EQ(p.syntaxErrors, 2);
    EXPECT_EQ(p.items, (std::vector<int64_t> { 1, 3 }));
}

// RaiseError starts recovery from within an action: the error is counted, but SyntaxError is not
// called. The statement yields no item and parsing goes on after its ";".
TEST_F(ParserEngineTest, ActionErrorCountsWithoutSyntaxError) {
    Input({ T(BAD), T(SEMI), N(4), T(SEMI) });
    EXPECT_EQ(p.Parse(), 0);
    EXPECT_EQ(p.syntaxErrors, 0);
    EXPECT_EQ(p.m_nErrorCount, 1);
    EXPECT_EQ(p.items, (std::vector<int64_t> { 4 }));
}

// The 1 has already been reduced to an expr when 2 fails. Popping that expr runs Free once; "("
// and the dropped 2 are plain tokens, for which the grammar declares no destructor.
TEST_F(ParserEngineTest, RecoveryFreesThePoppedValues) {
    Input({ T(LP), N(1), N(2), T(SEMI), N(7), T(SEMI) });
    EXPECT_EQ(p.Parse(), 0);
    EXPECT_EQ(p.freed, 1);  // the value of "( 1" under the error
    EXPECT_EQ(p.items, (std::vector<int64_t> { 7 }));
}

// After the error at 2 the parser looks for the ";" of the error rule. The input ends first, so
// Parse gives up with 1, and without a second report.
TEST_F(ParserEngineTest, EndOfInputDuringRecoveryAborts) {
    Input({ N(1), N(2) });
    EXPECT_EQ(p.Parse(), 1);
    EXPECT_EQ(p.syntaxErrors, 1);
}

// Nothing can be reduced across an open parenthesis, so each of the 250 levels keeps "(", expr and
// "+" on the stack. The sum 251 shows that no value was lost when the stacks were moved to larger
// memory.
TEST_F(ParserEngineTest, DeepNestingGrowsBothStacksWithoutLoss) {
    std::vector<std::pair<int, int64_t>> tokens;
    for (int i = 0; i < 250; ++i) tokens.push_back(T(LP)), tokens.push_back(N(1)), tokens.push_back(T(PLUS));
    tokens.push_back(N(1));
    for (int i = 0; i < 250; ++i) tokens.push_back(T(RP));
    tokens.push_back(T(SEMI));
    p.input = tokens;
    EXPECT_EQ(p.Parse(), 0);
    EXPECT_EQ(p.m_nCapacity, 800);  // 100, 200, 400, 800 for some 750 states
    EXPECT_EQ(p.items, (std::vector<int64_t> { 251 }));
}

TEST_F(ParserEngineTest, StackLimitAbortsAndFreesTheStack) {
    // Equal to the starting capacity, so the first attempt to grow already fails. The input would
    // need about 180 states, three for each of 60 rounds.
    p.m_nCapacityLimit = 100;
    std::vector<std::pair<int, int64_t>> tokens;
    for (int i = 0; i < 60; ++i) tokens.push_back(N(1)), tokens.push_back(T(PLUS)), tokens.push_back(T(LP));
    p.input = tokens;
    EXPECT_EQ(p.Parse(), 1);
    EXPECT_EQ(p.errors, (std::vector<std::string> { "parser stack overflow (100)" }));
    EXPECT_GT(p.freed, 0);
    // -1 is the empty stack: an aborted parse must leave nothing behind, and each expr popped on
    // the way has gone through Free.
    EXPECT_EQ(p.m_nTop, -1);
}

namespace {

// ---------------------------------------------------------------------------------------------
// Lexer

const char* const kWords = R"(
D = [0-9]
%%
{D}+        Num
"ab"        Ab
[a-z]+      Word
"\n"        Newline
" "         Blank
)";

// Feeds a string to the scanner and records its matches; the two flags let a test switch on reject
// and more in Action.
class StringLexer : public CLexerBase {
public:
    StringLexer(const GeneratedLexer& g, std::string text) : CLexerBase(g.tables), m_g(g), m_text(std::move(text)) {
        m_pOut = m_pErr = nullptr;
    }

    struct Match {
        std::string kind, text;
        int line;
    };
    std::vector<Match> matches;
    std::string output;
    std::vector<std::string> errors;
    bool rejectAb { false };
    bool moreAfterNum { false };

    // The cast keeps bytes from 0x80 up positive; as a signed char, 0xFF would be taken for the -1
    // that marks the end.
    int GetChar() override { return m_pos < m_text.size() ? (unsigned char)m_text[m_pos++] : -1; }
    void Output(int ch) override { output += (char)ch; }
    void Error(const char* text) override { errors.push_back(text); }
    // Rule numbers start at 1, hence n - 1, which leaves 0 free as the end result of Scan.
    // Clearing m_bReturn makes Scan go on to the next match instead of returning the action's
    // value.
    int Action(int n) override {
        const std::string& kind = m_g.spec.rules[n - 1].kind;
        if (kind == "Ab" && rejectAb) {
            // The flag decides here, not the 0 returned: the scan goes on with another match.
            m_bReject = 1;
            return 0;
        }
        if (kind == "Num" && moreAfterNum) {
            m_bMore = 1;
            m_bReturn = 0;
            return 0;
        }
        if (kind == "Newline" || kind == "Blank") {
            m_bReturn = 0;
            return 0;
        }
        // The text is copied into a std::string, as the scanner reuses its buffer for later
        // matches.
        matches.push_back({ kind, m_pText, m_nLine });
        return n;
    }
    void ScanAll() {
        while (Scan() != 0) {}
    }

private:
    const GeneratedLexer& m_g;
    std::string m_text;
    size_t m_pos { 0 };
};

}  // namespace

TEST(LexerEngineTest, EmptyInputEndsAtOnceOnLineOne) {
    GeneratedLexer g(kWords);
    StringLexer lex(g, "");
    ASSERT_TRUE(lex.Create(nullptr));
    EXPECT_EQ(lex.Scan(), 0);
    EXPECT_EQ(lex.m_nLine, 1);
}

// "ab" fits both Ab and Word at the same length, so the earlier rule wins; "abc" is longer as a
// Word, so length decides before order. Blanks and the newline are matched but not recorded.
TEST(LexerEngineTest, LongestMatchThenEarlierRule) {
    GeneratedLexer g(kWords);
    StringLexer lex(g, "12 ab abc x\n7");
    ASSERT_TRUE(lex.Create(nullptr));
    lex.ScanAll();
    ASSERT_EQ(lex.matches.size(), 5u);
    std::vector<std::string> kinds, texts;
    for (auto& m : lex.matches) kinds.push_back(m.kind), texts.push_back(m.text);
    EXPECT_EQ(kinds, (std::vector<std::string> { "Num", "Ab", "Word", "Word", "Num" }));
    EXPECT_EQ(texts, (std::vector<std::string> { "12", "ab", "abc", "x", "7" }));
    EXPECT_EQ(lex.matches[3].line, 1);  // the newline after "x" was looked at and given back
    EXPECT_EQ(lex.matches[4].line, 2);
    EXPECT_EQ(lex.m_nLine, 2);
}

// No rule takes "%", so it goes to Output and scanning resumes behind it, giving "a" and "b" as
// two matches.
TEST(LexerEngineTest, UnmatchedCharacterIsCopiedOut) {
    GeneratedLexer g(kWords);
    StringLexer lex(g, "a%b");
    ASSERT_TRUE(lex.Create(nullptr));
    lex.ScanAll();
    EXPECT_EQ(lex.output, "%");
    EXPECT_EQ(lex.matches.size(), 2u);
}

// Word would also match the whole "ab", but a reject moves on to a shorter text: "a" is taken
// first, and "b" is scanned afresh.
TEST(LexerEngineTest, RejectTriesAShorterMatch) {
    GeneratedLexer g(kWords);
    StringLexer lex(g, "ab");
    lex.rejectAb = true;
    ASSERT_TRUE(lex.Create(nullptr));
    lex.ScanAll();
    ASSERT_EQ(lex.matches.size(), 2u);
    EXPECT_EQ(lex.matches[0].text, "a");
    EXPECT_EQ(lex.matches[1].text, "b");
}

// The rule is chosen by the new characters "ab" alone, while the text handed to the action still
// begins with the kept "12".
TEST(LexerEngineTest, MoreKeepsTheTextForTheNextMatch) {
    GeneratedLexer g(kWords);
    StringLexer lex(g, "12ab");
    lex.moreAfterNum = true;
    ASSERT_TRUE(lex.Create(nullptr));
    lex.ScanAll();
    ASSERT_EQ(lex.matches.size(), 1u);
    EXPECT_EQ(lex.matches[0].kind, "Ab");
    EXPECT_EQ(lex.matches[0].text, "12ab");
}

// 250 characters do not fit into 200, so doubling stops at 400.
TEST(LexerEngineTest, TextBufferDoublesForALongMatch) {
    GeneratedLexer g(kWords);
    const std::string word(250, 'q');
    StringLexer lex(g, word);
    ASSERT_TRUE(lex.Create(nullptr));
    lex.ScanAll();
    ASSERT_EQ(lex.matches.size(), 1u);
    EXPECT_EQ(lex.matches[0].text, word);
    EXPECT_EQ(lex.m_nTextSize, 400);
}

// The word needs 150 characters and may have 100. Scan then answers 0 as at the end of input, and
// the second call does so too although " ab" was never reached.
TEST(LexerEngineTest, TextBufferAtItsLimitEndsTheScanWithAMessage) {
    GeneratedLexer g(kWords);
    StringLexer lex(g, std::string(150, 'q') + " ab");
    lex.m_nTextLimit = 100;
    ASSERT_TRUE(lex.Create(nullptr));
    EXPECT_EQ(lex.Scan(), 0);
    EXPECT_EQ(lex.errors, (std::vector<std::string> { "lexer text buffer overflow (100)" }));
    EXPECT_EQ(lex.Scan(), 0);  // and stays ended
}

// y is neither a token nor the left side of a rule. In the second half the pattern parses, but it
// can match nothing at all, which BuildLexer refuses since such a match would not advance the
// input.
TEST(TableGeneratorTest, ReportsWhatItCannotRead) {
    tablegen::Grammar grammar;
    std::string error;
    EXPECT_FALSE(tablegen::ParseGrammar("%token A 300\n%%\nx : A y ;", grammar, error));
    EXPECT_NE(error.find("no rule"), std::string::npos);
    tablegen::LexSpec spec;
    tablegen::LexerTables tables;
    ASSERT_TRUE(tablegen::ParseLexSpec("%%\n[a-z]*   Empty\n", spec, error));
    EXPECT_FALSE(tablegen::BuildLexer(spec, tables, error));
    EXPECT_NE(error.find("empty"), std::string::npos);
}

// "e + e" followed by "+" gives the one shift/reduce conflict. After A, both One and Two could be
// reduced on the same two lookaheads, so One takes them both and no state is left with Two as its
// default reduction.
TEST(TableGeneratorTest, ConflictsFollowYaccRules) {
    // Without precedence: shift wins; of two reductions the earlier rule.
    GeneratedParser g(R"(
%token A 300
%token P 43 "+"
%%
s : e ;
e : e "+" e { Add } | A { One } | A { Two } ;
)");
    EXPECT_EQ(g.gen.shiftReduceConflicts, 1);
    EXPECT_EQ(g.gen.reduceReduceConflicts, 2);  // on "+" and on the end
    int twoState = -1;
    for (size_t s = 0; s < g.states.size(); ++s)
        if (g.states[s].defaultType == PARSE_REDUCE && g.rules[g.states[s].defaultValue].action == g.Action("Two"))
            twoState = (int)s;
    EXPECT_EQ(twoState, -1);
}
