#pragma once
// The table generator of the formula compiler: an LALR(1) parser generator and a lexer
// generator (deterministic automaton), both producing the compressed tables that the
// table-driven engine of formula/ runs. Used at build time by lirano-tablegen and at test time
// for small grammars.
#include <string>
#include <vector>

namespace tablegen {

// ---------------------------------------------------------------------------------------------
// Grammars
//
//   # comment line
//   %token NAME number ["alias"]       the error token (256) and the end (0) are predefined
//   %left / %right / %nonassoc sym...  precedence levels, loosest first
//   %start nonterminal                 default: the first left-hand side
//   %destructor nonterminal Action     runs Action on a value of that symbol popped by recovery
//   %%
//   lhs : sym sym ... [%prec sym] [{ Action }]
//       | ...
//       ;
// Rules are numbered from 1 in the order written; a rule's action number is its own number,
// destructor actions follow the last rule.

struct Grammar {
    struct Token {
        std::string name;
        std::string alias;
        int number;
    };
    struct Rule {
        int lhs;                 // nonterminal index
        std::vector<int> rhs;    // symbols: tokens 0.., nonterminals as FirstNonterminal() + index
        int precSymbol { -1 };   // %prec token, -1 none
        std::string action;      // empty: none
    };
    std::vector<Token> tokens;                 // 0 "$end", 1 "error"
    std::vector<std::string> nonterminals;
    std::vector<Rule> rules;                   // rule 0 is $accept -> start $end
    std::vector<int> tokenPrec;                // per token: 0 none, else the level (1 loosest)
    std::vector<char> tokenAssoc;              // 'l', 'r', 'n'
    std::vector<std::pair<int, std::string>> destructors;  // nonterminal, action

    int FirstNonterminal() const { return (int)tokens.size(); }
    bool IsToken(int symbol) const { return symbol < FirstNonterminal(); }
};

bool ParseGrammar(const std::string& text, Grammar& grammar, std::string& error);

// Tables in the engine's layout (see formula/ParserBase.h).
struct ParserTables {
    struct Rule { int lhs, length, action; };
    struct State { int base, needsLookahead, defaultType, defaultValue; };
    struct Action { int check, type, value; };
    struct GotoRow { int base, fallback; };
    struct Goto { int check, next; };
    std::vector<Rule> rules;
    std::vector<State> states;
    std::vector<Action> actions;
    std::vector<GotoRow> gotoRows;
    std::vector<Goto> gotos;
    std::vector<int> destructors;              // per state, -1 none
    std::vector<std::string> actionNames;      // by action number (empty: none)
    int shiftReduceConflicts { 0 };
    int reduceReduceConflicts { 0 };
};
enum { ACTION_SHIFT = 0, ACTION_REDUCE = 1, ACTION_ERROR = 2, ACTION_ACCEPT = 3, ACTION_CONTINUE = 4 };

// LALR(1) with yacc's conflict rules: precedence and associativity first, then shift over
// reduce and the earlier rule over a later one. `report` (when given) lists the conflicts.
bool BuildParser(const Grammar& grammar, ParserTables& tables, std::string& error, std::string* report = nullptr);

// ---------------------------------------------------------------------------------------------
// Lexers
//
//   # comment line
//   NAME = regex                       a definition, used as {NAME}
//   %%
//   regex   Kind [arg ...]             one rule per line, earlier rules win equal lengths
//
// Regexes: "literal", [class] with ranges and ^, . (any byte but newline), {NAME}, ( ), |,
// * + ?, {n} {n,m}; escapes \n \t \r \\ \xHH and \ before any other character.

struct LexSpec {
    struct Rule {
        std::string pattern;
        std::string kind;
        std::vector<std::string> args;
    };
    std::vector<Rule> rules;                   // rule i has action number i + 1
    std::vector<std::pair<std::string, std::string>> definitions;
};

bool ParseLexSpec(const std::string& text, LexSpec& spec, std::string& error);

// Tables in the engine's layout (see formula/LexerBase.h): state 0 is the dead state, state 1
// the start, state 2 the start at the beginning of a line.
struct LexerTables {
    struct Transition { int next, check; };
    struct State { int def, base, accept; };
    std::vector<Transition> transitions;
    std::vector<State> states;
};

bool BuildLexer(const LexSpec& spec, LexerTables& tables, std::string& error);

// ---------------------------------------------------------------------------------------------
// C++ output: the header declares the token, action and lexer-kind constants and the tables;
// the source defines them. `includes` go into the source (headers of the rules' arguments).

std::string EmitHeader(const Grammar& grammar, const ParserTables& parser, const LexSpec& lex);
std::string EmitSource(const Grammar& grammar, const ParserTables& parser, const LexSpec& lex,
                       const LexerTables& lexer, const std::string& headerName,
                       const std::vector<std::string>& includes);

}  // namespace tablegen
