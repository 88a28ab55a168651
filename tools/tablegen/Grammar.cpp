// Reading grammar files.
#include <cctype>
#include <map>

#include "tools/tablegen/TableGen.h"

namespace tablegen {

namespace {

// Turns grammar text into a Grammar in two steps: the text is first cut into a flat list of
// lexemes, then a reader walks that list with one cursor, declarations up to %% and rules after
// it. Precedence names can still add tokens while rules are being read, so nonterminals get
// provisional negative numbers and the rules wait in a private list. A last step shifts the
// nonterminals behind the final token and fills in the start rule. One error string is shared by
// both steps, and a message from the first keeps the second from starting.
struct Lexeme {
    enum Kind { END, IDENT, NUMBER, STRING, DIRECTIVE, PUNCT } kind;
    std::string text;
    int line;
};

// On success the list ends with an END lexeme, even for empty text. On failure it is empty and
// error is set, so the caller has to look at error before reading the list.
std::vector<Lexeme> Tokenize(const std::string& s, std::string& error) {
    std::vector<Lexeme> out;
    int line = 1;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        // Newlines must be tested before the general whitespace branch, which would skip them
        // without counting the line.
        if (c == '\n') {
            ++line;
            ++i;
        } else if (std::isspace((unsigned char)c)) {
            ++i;
        } else if (c == '#') {
            while (i < s.size() && s[i] != '\n') ++i;
        } else if (std::isalpha((unsigned char)c) || c == '_') {
            size_t j = i;
            while (j < s.size() && (std::isalnum((unsigned char)s[j]) || s[j] == '_')) ++j;
            out.push_back({ Lexeme::IDENT, s.substr(i, j - i), line });
            i = j;
        } else if (std::isdigit((unsigned char)c)) {
            size_t j = i;
            while (j < s.size() && std::isdigit((unsigned char)s[j])) ++j;
            out.push_back({ Lexeme::NUMBER, s.substr(i, j - i), line });
            i = j;
        } else if (c == '"' || c == '\'') {
            size_t j = s.find(c, i + 1);
            // Without a later newline, find returns npos, the largest size_t, so the comparison is
            // false and the quote is accepted. A newline found before the closing quote means the
            // text runs over the line end.
            if (j == std::string::npos || s.find('\n', i) < j) {
                error = "line " + std::to_string(line) + ": unterminated quote";
                return {};
            }
            // The quotes are dropped, so '+' and "+" both give the text + and match the same
            // alias.
            out.push_back({ Lexeme::STRING, s.substr(i + 1, j - i - 1), line });
            i = j + 1;
        } else if (c == '%') {
            size_t j = i + 1;
            // A second percent sign is taken along so that the separator %% becomes one lexeme.
            // The text keeps its percent signs, and the reader compares against them.
            if (j < s.size() && s[j] == '%') ++j;
            while (j < s.size() && std::isalpha((unsigned char)s[j])) ++j;
            out.push_back({ Lexeme::DIRECTIVE, s.substr(i, j - i), line });
            i = j;
        } else if (c == ':' || c == '|' || c == ';' || c == '{' || c == '}') {
            out.push_back({ Lexeme::PUNCT, std::string(1, c), line });
            ++i;
        } else {
            error = "line " + std::to_string(line) + ": unexpected character '" + std::string(1, c) + "'";
            return {};
        }
    }
    // END carries the last line number, which gives messages about a premature end a position.
    out.push_back({ Lexeme::END, "", line });
    return out;
}

class GrammarReader {
public:
    GrammarReader(std::vector<Lexeme> lexemes, Grammar& g, std::string& error)
        : m_lex(std::move(lexemes)), m_g(g), m_error(error) {}

    bool Read() {
        m_g = Grammar {};
        // The order is fixed: $end must be token 0, since the table builder tests for symbol 0 to
        // accept. "error" takes index 1, so a %token line for that name is rejected as a
        // duplicate.
        m_g.tokens.push_back({ "$end", "", 0 });
        m_g.tokens.push_back({ "error", "", 256 });
        // Nonterminal 0 is reserved for the added start rule. The tokenizer rejects '$', so no
        // grammar text can name it.
        m_g.nonterminals.push_back("$accept");
        m_g.rules.push_back({ 0, {}, -1, "" });  // completed once the start symbol is known
        if (!Declarations() || !Rules()) return false;
        return Finish();
    }

private:
    const Lexeme& Peek() const { return m_lex[m_pos]; }
    const Lexeme& Next() { return m_lex[m_pos++]; }
    // Returns false so that callers can write "return Fail(...)". The line reported is that of the
    // next unread lexeme, which may lie after the one complained about.
    bool Fail(const std::string& what) {
        m_error = "line " + std::to_string(Peek().line) + ": " + what;
        return false;
    }
    // END counts as a directive here so that a precedence list at the end of the text stops its
    // loop.
    bool IsDirective() const { return Peek().kind == Lexeme::DIRECTIVE || Peek().kind == Lexeme::END; }

    int TokenByName(const std::string& name) const {
        for (size_t i = 0; i < m_g.tokens.size(); ++i)
            if (m_g.tokens[i].name == name) return (int)i;
        return -1;
    }
    int TokenByAlias(const std::string& alias) const {
        for (size_t i = 0; i < m_g.tokens.size(); ++i)
            if (!m_g.tokens[i].alias.empty() && m_g.tokens[i].alias == alias) return (int)i;
        return -1;
    }
    // Finds or adds, so a name used on a right-hand side gets its index before its own rule is
    // read. Whether it has a rule is checked in Finish.
    int Nonterminal(const std::string& name) {
        for (size_t i = 0; i < m_g.nonterminals.size(); ++i)
            if (m_g.nonterminals[i] == name) return (int)i;
        m_g.nonterminals.push_back(name);
        return (int)m_g.nonterminals.size() - 1;
    }
    // A symbol of a rule or a precedence list; -1 when unknown.
    int Symbol(const Lexeme& l, bool precedence) {
        // Quoted symbols are looked up by alias and never created, so an undeclared one gives -1.
        if (l.kind == Lexeme::STRING) return TokenByAlias(l.text);
        if (l.kind != Lexeme::IDENT) return -1;
        int t = TokenByName(l.text);
        if (t >= 0) return t;
        if (precedence) {
            // A name only for %prec: a token that never comes from the lexer.
            m_g.tokens.push_back({ l.text, "", -1 });
            return (int)m_g.tokens.size() - 1;
        }
        return -2;  // a nonterminal, resolved after the tokens are known
    }

    bool Declarations() {
        // Levels count up from 1 because 0 means "no precedence". Each later precedence line
        // therefore binds tighter than those before it.
        int level = 0;
        while (Peek().kind != Lexeme::END) {
            const Lexeme& d = Next();
            if (d.kind != Lexeme::DIRECTIVE) return Fail("directive expected, not '" + d.text + "'");
            if (d.text == "%%") return true;
            if (d.text == "%token") {
                if (Peek().kind != Lexeme::IDENT) return Fail("token name expected");
                std::string name = Next().text;
                if (Peek().kind != Lexeme::NUMBER) return Fail("token number expected");
                int number = std::stoi(Next().text);
                std::string alias;
                if (Peek().kind == Lexeme::STRING) alias = Next().text;
                if (TokenByName(name) >= 0) return Fail("token " + name + " declared twice");
                m_g.tokens.push_back({ name, alias, number });
            } else if (d.text == "%left" || d.text == "%right" || d.text == "%nonassoc") {
                ++level;
                while (!IsDirective()) {
                    // An unknown name is added here as a token without a number. A %token line for
                    // the same name must therefore come earlier, or it fails as declared twice.
                    int t = Symbol(Next(), true);
                    if (t < 0) return Fail("unknown token in a precedence list");
                    // Keyed by token index, so listing a token again replaces its earlier level
                    // and associativity.
                    m_prec[t] = { level, d.text == "%left" ? 'l' : d.text == "%right" ? 'r' : 'n' };
                }
            } else if (d.text == "%start") {
                if (Peek().kind != Lexeme::IDENT) return Fail("start symbol expected");
                m_start = Next().text;
            } else if (d.text == "%destructor") {
                if (Peek().kind != Lexeme::IDENT) return Fail("nonterminal expected");
                std::string nt = Next().text;
                if (Peek().kind != Lexeme::IDENT) return Fail("destructor action expected");
                // Kept by name because the nonterminals are not known until the rules have been
                // read.
                m_destructorNames.push_back({ nt, Next().text });
            } else {
                return Fail("unknown directive " + d.text);
            }
        }
        return Fail("%% expected");
    }

    bool Rules() {
        // A second %% ends the rules. What follows it is not interpreted, though it has already
        // had to pass the tokenizer.
        while (Peek().kind != Lexeme::END && !(Peek().kind == Lexeme::DIRECTIVE && Peek().text == "%%")) {
            if (Peek().kind != Lexeme::IDENT) return Fail("rule name expected");
            std::string lhsName = Next().text;
            if (TokenByName(lhsName) >= 0) return Fail(lhsName + " is a token");
            int lhs = Nonterminal(lhsName);
            // Without a %start line, the first rule's name becomes the start symbol.
            if (m_start.empty()) m_start = lhsName;
            if (Peek().text != ":") return Fail("':' expected");
            Next();
            // Each turn reads one alternative and stores it as a rule of its own with the same
            // left side. "e: e '+' e | NUM ;" gives two rules, and an alternative with no symbols
            // gives an empty right side.
            for (;;) {
                Grammar::Rule rule { lhs, {}, -1, "" };
                while (Peek().kind == Lexeme::IDENT || Peek().kind == Lexeme::STRING) {
                    const Lexeme& l = Next();
                    int s = Symbol(l, false);
                    if (s == -1) return Fail("unknown token '" + l.text + "'");
                    // Nonterminals are marked below -1000 until the tokens are all known.
                    rule.rhs.push_back(s == -2 ? -1000 - Nonterminal(l.text) : s);
                }
                if (Peek().kind == Lexeme::DIRECTIVE && Peek().text == "%prec") {
                    Next();
                    int t = Symbol(Next(), true);
                    if (t < 0) return Fail("unknown %prec token");
                    // Overrides the precedence the rule would otherwise take from its last token.
                    rule.precSymbol = t;
                }
                if (Peek().text == "{") {
                    Next();
                    if (Peek().kind != Lexeme::IDENT) return Fail("action name expected");
                    rule.action = Next().text;
                    if (Next().text != "}") return Fail("'}' expected");
                }
                m_rules.push_back(rule);
                const Lexeme& sep = Next();
                if (sep.text == ";") break;
                if (sep.text != "|") return Fail("'|' or ';' expected");
            }
        }
        return true;
    }

    bool Finish() {
        // Nonterminal symbols come after all tokens (pseudo tokens included).
        const int first = (int)m_g.tokens.size();
        std::vector<bool> defined(m_g.nonterminals.size(), false);
        for (const Grammar::Rule& r : m_rules) defined[r.lhs] = true;
        // Copies each rule, so the marks are rewritten in the copy. Tokens can no longer be added
        // at this point, otherwise the new symbol numbers would collide with them.
        for (Grammar::Rule r : m_rules) {
            for (int& s : r.rhs) {
                if (s > -1000) continue;
                // Undoes the mark: -1003 is nonterminal 3, which becomes symbol 23 in a grammar
                // with 20 tokens.
                int nt = -1000 - s;
                if (!defined[nt]) {
                    m_error = "nonterminal " + m_g.nonterminals[nt] + " has no rule";
                    return false;
                }
                s = first + nt;
            }
            // Rules keep their source order and are numbered from 1, as rule 0 is taken. The table
            // builder prefers lower numbers in reduce/reduce conflicts, so this order matters.
            m_g.rules.push_back(r);
        }
        int start = -1;
        for (size_t i = 1; i < m_g.nonterminals.size(); ++i)
            if (m_g.nonterminals[i] == m_start) start = (int)i;
        if (start < 0) {
            m_error = "no rules";
            return false;
        }
        // Rule 0 reads the start symbol followed by $end, which is token 0.
        m_g.rules[0].rhs = { first + start, 0 };
        m_g.tokenPrec.assign(first, 0);
        m_g.tokenAssoc.assign(first, 0);
        for (auto& [t, p] : m_prec) {
            m_g.tokenPrec[t] = p.first;
            m_g.tokenAssoc[t] = p.second;
        }
        for (auto& [name, action] : m_destructorNames) {
            int nt = -1;
            for (size_t i = 1; i < m_g.nonterminals.size(); ++i)
                if (m_g.nonterminals[i] == name) nt = (int)i;
            if (nt < 0) {
                m_error = "%destructor of unknown nonterminal " + name;
                return false;
            }
            m_g.destructors.push_back({ nt, action });
        }
        return true;
    }

    std::vector<Lexeme> m_lex;
    size_t m_pos { 0 };
    Grammar& m_g;
    std::string& m_error;
    std::string m_start;
    // Token index to level and associativity: 'l', 'r' or 'n'.
    std::map<int, std::pair<int, char>> m_prec;
    std::vector<Grammar::Rule> m_rules;
    std::vector<std::pair<std::string, std::string>> m_destructorNames;
};

}  // namespace

// On false, error holds the message. The grammar is left as it was if the tokenizer failed, but
// may be partly filled if the reader did.
bool ParseGrammar(const std::string& text, Grammar& grammar, std::string& error) {
    error.clear();
    std::vector<Lexeme> lexemes = Tokenize(text, error);
    if (!error.empty()) return false;
    return GrammarReader(std::move(lexemes), grammar, error).Read();
}

}  // namespace tablegen
