// Lexer tables: the rules' regexes become one nondeterministic automaton, the subset
// construction and a partition refinement give the smallest deterministic one, and its rows are
// packed with default transitions and template rows into the engine's layout.
#include <algorithm>
#include <bitset>
#include <cctype>
#include <map>
#include <memory>
#include <set>

#include "tools/tablegen/Pack.h"
#include "tools/tablegen/TableGen.h"

namespace tablegen {

namespace {

using ByteSet = std::bitset<256>;

// ---------------------------------------------------------------------------------------------
// Regexes

struct Regex {
    // SET uses only the byte set. CAT and ALT take a list of parts, and a CAT without parts
    // matches the empty text. The other kinds work on parts[0] alone.
    enum Kind { SET, CAT, ALT, STAR, PLUS, OPT, REPEAT } kind;
    ByteSet set;
    std::vector<std::shared_ptr<Regex>> parts;
    int min { 0 }, max { 0 };  // REPEAT; max -1 unbounded
};
using RegexPtr = std::shared_ptr<Regex>;

RegexPtr Make(Regex::Kind kind) {
    auto r = std::make_shared<Regex>();
    r->kind = kind;
    return r;
}

// Recursive descent with one method per precedence level: alternation binds loosest, then
// concatenation, then the postfix operators, then atoms. All share the cursor i, and a null result
// means failure with the message in error. The text, spec and error are held by reference and must
// outlive the parser.
class RegexParser {
public:
    RegexParser(const std::string& text, const LexSpec& spec, std::string& error, int depth = 0)
        : s(text), spec(spec), error(error), depth(depth) {}

    RegexPtr Parse() {
        RegexPtr r = Alternation();
        // Concatenation stops at ')' without consuming it, so a stray one, as in "a)", is left
        // over and reported here.
        if (r && i < s.size()) return Fail("unexpected '" + std::string(1, s[i]) + "'");
        return r;
    }

private:
    RegexPtr Fail(const std::string& what) {
        // The first message is kept, so an error found deep inside a definition is not replaced by
        // a later one. The caller has to clear error before parsing.
        if (error.empty()) error = "regex \"" + s + "\": " + what;
        return nullptr;
    }
    bool More() const { return i < s.size(); }

    RegexPtr Alternation() {
        RegexPtr first = Concatenation();
        if (!first) return nullptr;
        if (!More() || s[i] != '|') return first;
        RegexPtr alt = Make(Regex::ALT);
        alt->parts.push_back(first);
        while (More() && s[i] == '|') {
            ++i;
            RegexPtr next = Concatenation();
            if (!next) return nullptr;
            alt->parts.push_back(next);
        }
        return alt;
    }

    RegexPtr Concatenation() {
        // Nothing before '|' or ')' gives an empty CAT, so "a|" matches either "a" or the empty
        // text.
        RegexPtr cat = Make(Regex::CAT);
        while (More() && s[i] != '|' && s[i] != ')') {
            RegexPtr p = Postfix();
            if (!p) return nullptr;
            cat->parts.push_back(p);
        }
        return cat;
    }

    RegexPtr Postfix() {
        RegexPtr atom = Atom();
        // Operators stack from left to right, each wrapping what came before: "a+?" becomes an OPT
        // around a PLUS. A '{' counts as a repeat only when a digit follows; otherwise the loop
        // ends and Atom reads it as a definition, so "a{2}" repeats but "a{NAME}" concatenates.
        while (atom && More()) {
            char c = s[i];
            if (c == '*' || c == '+' || c == '?') {
                ++i;
                RegexPtr r = Make(c == '*' ? Regex::STAR : c == '+' ? Regex::PLUS : Regex::OPT);
                r->parts.push_back(atom);
                atom = r;
            } else if (c == '{' && i + 1 < s.size() && std::isdigit((unsigned char)s[i + 1])) {
                ++i;
                RegexPtr r = Make(Regex::REPEAT);
                // "{2}" sets both limits to 2, "{2,5}" sets 2 and 5, and "{2,}" leaves max at -1
                // for no upper limit.
                r->min = r->max = Number();
                if (More() && s[i] == ',') {
                    ++i;
                    r->max = More() && std::isdigit((unsigned char)s[i]) ? Number() : -1;
                }
                if (!More() || s[i] != '}') return Fail("'}' expected");
                ++i;
                r->parts.push_back(atom);
                atom = r;
            } else {
                break;
            }
        }
        return atom;
    }

    int Number() {
        int n = 0;
        while (More() && std::isdigit((unsigned char)s[i])) n = n * 10 + (s[i++] - '0');
        return n;
    }

    // One byte, escapes resolved.
    int Byte() {
        // The unsigned cast keeps bytes above 127 in the range 128 to 255, where they can index a
        // ByteSet. A backslash at the end of the pattern returns -1.
        if (s[i] != '\\') return (unsigned char)s[i++];
        ++i;
        if (!More()) return -1;
        char c = s[i++];
        switch (c) {
        case 'n': return '\n';
        case 't': return '\t';
        case 'r': return '\r';
        // Takes at most two hex digits, so "\x41g" is byte 65 followed by the letter g.
        case 'x': {
            int v = 0;
            for (int k = 0; k < 2 && More() && std::isxdigit((unsigned char)s[i]); ++k)
                v = v * 16 + (std::isdigit((unsigned char)s[i]) ? s[i] - '0' : (std::toupper(s[i]) - 'A' + 10)), ++i;
            return v;
        }
        default: return (unsigned char)c;
        }
    }

    RegexPtr Single(int byte) {
        RegexPtr r = Make(Regex::SET);
        r->set.set(byte);
        return r;
    }

    // Reads s[i] without a check: Concatenation calls this through Postfix only while text
    // remains.
    RegexPtr Atom() {
        char c = s[i];
        if (c == '(') {
            ++i;
            RegexPtr inner = Alternation();
            if (!inner) return nullptr;
            if (!More() || s[i] != ')') return Fail("')' expected");
            ++i;
            return inner;
        }
        // Operators lose their meaning between quotes, but escapes still work, which is how a
        // quote can stand inside. Each byte becomes its own one-byte set.
        if (c == '"') {
            ++i;
            RegexPtr cat = Make(Regex::CAT);
            while (More() && s[i] != '"') cat->parts.push_back(Single(Byte()));
            if (!More()) return Fail("unterminated string");
            ++i;
            return cat;
        }
        if (c == '[') {
            ++i;
            bool negate = More() && s[i] == '^';
            if (negate) ++i;
            RegexPtr r = Make(Regex::SET);
            while (More() && s[i] != ']') {
                int lo = Byte();
                int hi = lo;
                // A '-' directly before ']' is an ordinary byte, so "[a-]" holds 'a' and '-'. The
                // check below refuses reversed ranges such as "z-a".
                if (i + 1 < s.size() && s[i] == '-' && s[i + 1] != ']') {
                    ++i;
                    hi = Byte();
                }
                if (lo < 0 || hi < lo) return Fail("bad class");
                for (int b = lo; b <= hi; ++b) r->set.set(b);
            }
            if (!More()) return Fail("unterminated class");
            ++i;
            if (negate) r->set.flip();
            // Done after the flip, since negating a class would otherwise bring byte 0 in. Subsets
            // gives byte 0 no transition either.
            r->set.reset(0);
            return r;
        }
        if (c == '.') {
            ++i;
            RegexPtr r = Make(Regex::SET);
            r->set.set();
            r->set.reset(0);
            r->set.reset('\n');
            return r;
        }
        if (c == '{') {
            size_t end = s.find('}', i);
            if (end == std::string::npos) return Fail("'}' expected");
            std::string name = s.substr(i + 1, end - i - 1);
            i = end + 1;
            // A definition is parsed afresh at each use and comes back as a single subtree, so a
            // postfix operator after it applies to the whole definition. Of two definitions with
            // one name the first is taken.
            for (auto& [n, text] : spec.definitions) {
                if (n != name) continue;
                // Without this limit a definition that refers to itself would recurse without end.
                if (depth > 20) return Fail("definitions nest too deep");
                return RegexParser(text, spec, error, depth + 1).Parse();
            }
            return Fail("unknown definition {" + name + "}");
        }
        // Concatenation stops before ')' and '|', so what arrives here is an operator with nothing
        // to apply to, as in "a|*b".
        if (c == ')' || c == '|' || c == '*' || c == '+' || c == '?') return Fail("misplaced '" + std::string(1, c) + "'");
        int b = Byte();
        if (b < 0) return Fail("bad escape");
        return Single(b);
    }

    const std::string& s;
    const LexSpec& spec;
    std::string& error;
    int depth;
    size_t i { 0 };
};

// ---------------------------------------------------------------------------------------------
// The nondeterministic automaton

struct NfaState {
    // A state has any number of epsilon edges but at most one edge that consumes a byte: every
    // byte in set leads to next, and next is -1 when there is none.
    std::vector<int> epsilon;
    ByteSet set;
    int next { -1 };
    int accept { 0 };  // action number, 0 none
};

// A piece of the automaton with one entry and one exit. Build returns it with no edge leaving the
// exit, so the caller can link it onward or mark it accepting without disturbing the piece.
struct Fragment { int start, end; };

class Nfa {
public:
    std::vector<NfaState> states;

    // Returns an index because a later call may move the vector's storage; Build keeps such
    // indices across its recursion, where references would dangle.
    int New() {
        states.emplace_back();
        return (int)states.size() - 1;
    }

    Fragment Build(const Regex& r) {
        switch (r.kind) {
        case Regex::SET: {
            int a = New(), b = New();
            states[a].set = r.set;
            states[a].next = b;
            return { a, b };
        }
        case Regex::CAT: {
            int a = New();
            int end = a;
            // The parts are chained by epsilon edges from exit to entry. Without parts the
            // fragment is a single state that is both start and end.
            for (auto& p : r.parts) {
                Fragment f = Build(*p);
                states[end].epsilon.push_back(f.start);
                end = f.end;
            }
            return { a, end };
        }
        case Regex::ALT: {
            int a = New(), b = New();
            for (auto& p : r.parts) {
                Fragment f = Build(*p);
                states[a].epsilon.push_back(f.start);
                states[f.end].epsilon.push_back(b);
            }
            return { a, b };
        }
        case Regex::STAR:
        case Regex::PLUS:
        case Regex::OPT: {
            int a = New(), b = New();
            Fragment f = Build(*r.parts[0]);
            states[a].epsilon.push_back(f.start);
            states[f.end].epsilon.push_back(b);
            // The edge from a to b allows zero passes, which PLUS must not have; the edge from the
            // part's exit to its entry allows further passes, which OPT must not have.
            if (r.kind != Regex::PLUS) states[a].epsilon.push_back(b);
            if (r.kind != Regex::OPT) states[f.end].epsilon.push_back(f.start);
            return { a, b };
        }
        // The automaton cannot count, so each repetition is built as its own copy of the part.
        // "x{2,4}" chains two required copies and two optional ones, with a way out to b after the
        // second, third and fourth.
        case Regex::REPEAT: {
            int a = New();
            int end = a;
            for (int k = 0; k < r.min; ++k) {
                Fragment f = Build(*r.parts[0]);
                states[end].epsilon.push_back(f.start);
                end = f.end;
            }
            if (r.max < 0) {
                // An open upper limit ends in a STAR over the same part, so "x{2,}" is two copies
                // followed by "x*".
                Regex star { Regex::STAR, {}, r.parts, 0, 0 };
                Fragment f = Build(star);
                states[end].epsilon.push_back(f.start);
                end = f.end;
            } else {
                int b = New();
                for (int k = r.min; k < r.max; ++k) {
                    states[end].epsilon.push_back(b);
                    Fragment f = Build(*r.parts[0]);
                    states[end].epsilon.push_back(f.start);
                    end = f.end;
                }
                states[end].epsilon.push_back(b);
                end = b;
            }
            return { a, end };
        }
        }
        return { New(), New() };
    }

    // The vector serves as result and work list at once, so it is walked by index while it grows.
    // Sorting gives equal sets one form, which Subsets needs to use them as map keys. Duplicates
    // in the input would stay, but the callers pass none, since each byte edge has its own target
    // state.
    std::vector<int> Closure(std::vector<int> set) const {
        std::vector<char> in(states.size(), 0);
        for (int s : set) in[s] = 1;
        for (size_t k = 0; k < set.size(); ++k)
            for (int e : states[set[k]].epsilon)
                if (!in[e]) in[e] = 1, set.push_back(e);
        std::sort(set.begin(), set.end());
        return set;
    }
};

// ---------------------------------------------------------------------------------------------
// The deterministic automaton

struct Dfa {
    std::vector<std::vector<int>> rows;  // 256 targets each, -1 none
    std::vector<int> accept;
};

// Each deterministic state stands for a closed set of nondeterministic ones. Sets are numbered as
// they are found, with the start's at 0, and the loop ends when no row leads to a new set. Rows
// and accepts are appended in the same order, so an index means the same state in all three lists.
Dfa Subsets(const Nfa& nfa, int start) {
    Dfa dfa;
    std::map<std::vector<int>, int> ids;
    std::vector<std::vector<int>> sets { nfa.Closure({ start }) };
    ids[sets[0]] = 0;
    for (size_t d = 0; d < sets.size(); ++d) {
        std::vector<std::vector<int>> buckets(256);
        int accept = 0;
        for (int s : sets[d]) {
            const NfaState& st = nfa.states[s];
            // When several rules match the same text, the lowest action number wins, which
            // BuildLexer gives to the earlier rule. A keyword listed before a general identifier
            // rule is therefore preferred.
            if (st.accept && (!accept || st.accept < accept)) accept = st.accept;
            if (st.next < 0) continue;
            for (int b = 1; b < 256; ++b)
                if (st.set[b]) buckets[b].push_back(st.next);
        }
        std::vector<int> row(256, -1);
        for (int b = 1; b < 256; ++b) {
            if (buckets[b].empty()) continue;
            std::vector<int> target = nfa.Closure(buckets[b]);
            auto found = ids.find(target);
            if (found == ids.end()) {
                found = ids.emplace(target, (int)sets.size()).first;
                sets.push_back(target);
            }
            row[b] = found->second;
        }
        dfa.rows.push_back(row);
        dfa.accept.push_back(accept);
    }
    return dfa;
}

// Merges states that no input tells apart; state 0 stays the start.
Dfa Minimize(const Dfa& dfa) {
    // Starts with one class per accept value, then splits classes whose members lead to different
    // classes on some byte, until a pass splits nothing.
    const int n = (int)dfa.rows.size();
    std::vector<int> cls(n);
    {
        std::map<int, int> byAccept;
        for (int s = 0; s < n; ++s) cls[s] = byAccept.emplace(dfa.accept[s], (int)byAccept.size()).first->second;
    }
    for (int count = 0;;) {
        std::map<std::vector<int>, int> bySignature;
        std::vector<int> next(n);
        for (int s = 0; s < n; ++s) {
            // With its own class first in the signature, a state can leave a class but two classes
            // cannot merge. The number of classes thus only grows, and an unchanged count means
            // the partition is stable.
            std::vector<int> sig { cls[s] };
            for (int b = 0; b < 256; ++b) sig.push_back(dfa.rows[s][b] < 0 ? -1 : cls[dfa.rows[s][b]]);
            next[s] = bySignature.emplace(sig, (int)bySignature.size()).first->second;
        }
        cls = next;
        if ((int)bySignature.size() == count) break;
        count = (int)bySignature.size();
    }
    // Renumber with the start's class first.
    std::map<int, int> renumber { { cls[0], 0 } };
    // emplace leaves known classes alone, so the start's class keeps 0, the number BuildLexer
    // expects, and the others are numbered in order of appearance.
    for (int s = 0; s < n; ++s) renumber.emplace(cls[s], (int)renumber.size());
    Dfa out;
    out.rows.assign(renumber.size(), std::vector<int>(256, -1));
    out.accept.assign(renumber.size(), 0);
    // Members of a class have equal accepts and equal rows in terms of classes, so it does not
    // matter which one writes last.
    for (int s = 0; s < n; ++s) {
        int c = renumber[cls[s]];
        out.accept[c] = dfa.accept[s];
        for (int b = 0; b < 256; ++b) out.rows[c][b] = dfa.rows[s][b] < 0 ? -1 : renumber[cls[dfa.rows[s][b]]];
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Reading the lexer description

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// The pattern at the start of a rule line: up to the first blank outside quotes, classes and
// braces.
size_t PatternEnd(const std::string& line) {
    // In "[ \t]+ skip" the blank inside the class is passed over and the result is 6, the position
    // after '+'.
    bool quoted = false;
    int brackets = 0, braces = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // The escaped character is skipped in every mode, so an escaped blank stays in the pattern
        // and an escaped quote does not end a string.
        if (c == '\\') {
            ++i;
            continue;
        }
        if (quoted) {
            if (c == '"') quoted = false;
            continue;
        }
        // Inside a class quotes, braces and a further '[' are plain characters, so the count does
        // not go above one and the first unescaped ']' closes it.
        if (brackets) {
            if (c == ']') --brackets;
            continue;
        }
        if (c == '"') quoted = true;
        else if (c == '[') ++brackets;
        else if (c == '{') ++braces;
        else if (c == '}') --braces;
        else if ((c == ' ' || c == '\t') && braces == 0) return i;
    }
    return line.size();
}

}  // namespace

// Lines before "%%" are definitions, those after it rules of the form pattern, kind, arguments. On
// failure spec keeps what was read up to the bad line.
bool ParseLexSpec(const std::string& text, LexSpec& spec, std::string& error) {
    spec = LexSpec {};
    error.clear();
    bool rules = false;
    int lineNo = 0;
    size_t pos = 0;
    // The end position itself is allowed, so a text that ends in a newline gives one more empty
    // line, which is skipped; a last line without a newline moves pos past the end and stops the
    // loop.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        ++lineNo;
        // This applies to rules too, so a pattern that begins with '#' has to be quoted or
        // escaped.
        if (line.empty() || line[0] == '#') continue;
        if (line == "%%") {
            rules = true;
            continue;
        }
        if (!rules) {
            // Only the first '=' separates, so the regex may contain more of them but the name may
            // not.
            size_t eq = line.find('=');
            if (eq == std::string::npos) {
                error = "line " + std::to_string(lineNo) + ": definition NAME = regex expected";
                return false;
            }
            spec.definitions.push_back({ Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)) });
            continue;
        }
        size_t p = PatternEnd(line);
        LexSpec::Rule rule;
        rule.pattern = line.substr(0, p);
        std::vector<std::string> words;
        for (size_t i = p; i < line.size();) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
            if (j > i) words.push_back(line.substr(i, j - i));
            i = j;
        }
        if (words.empty()) {
            error = "line " + std::to_string(lineNo) + ": rule without an action kind";
            return false;
        }
        rule.kind = words[0];
        rule.args.assign(words.begin() + 1, words.end());
        spec.rules.push_back(rule);
    }
    return true;
}

// All rules are joined under one start state, turned into a minimal deterministic automaton,
// renumbered for the engine and packed. The order of spec.rules matters, as it decides which rule
// wins a tie.
bool BuildLexer(const LexSpec& spec, LexerTables& tables, std::string& error) {
    tables = LexerTables {};
    error.clear();
    Nfa nfa;
    const int start = nfa.New();
    for (size_t r = 0; r < spec.rules.size(); ++r) {
        RegexPtr re = RegexParser(spec.rules[r].pattern, spec, error).Parse();
        if (!re) return false;
        Fragment f = nfa.Build(*re);
        nfa.states[start].epsilon.push_back(f.start);
        // Numbers start at 1 because 0 means no action. Each rule has its own end state, so no
        // rule overwrites another's number.
        nfa.states[f.end].accept = (int)r + 1;
    }
    Dfa dfa = Minimize(Subsets(nfa, start));
    // State 0 is the start, so an accept there means a rule such as "a*" could match without
    // consuming a byte.
    if (dfa.accept[0]) {
        error = "a rule matches the empty text";
        return false;
    }

    // Engine numbering: 0 dead, 1 the start, 2 the start at a line's beginning (the same
    // automaton: a template of state 1), 3.. the rest.
    const int n = (int)dfa.rows.size();
    // With three deterministic states, 0, 1 and 2 become 1, 3 and 4, and count is 5 with the dead
    // state and the second start.
    auto id = [](int d) { return d == 0 ? 1 : d + 2; };
    const int count = n + 2;
    std::vector<std::vector<int>> rows(count, std::vector<int>(256, 0));
    tables.states.assign(count, { 0, 0, 0 });
    for (int d = 0; d < n; ++d) {
        for (int b = 0; b < 256; ++b) rows[id(d)][b] = dfa.rows[d][b] < 0 ? 0 : id(dfa.rows[d][b]);
        tables.states[id(d)].accept = dfa.accept[d];
    }
    rows[2] = rows[1];

    // Each row takes the cheapest of: no default, a default target, or another row as template.
    std::vector<std::vector<int>> columns(count);
    std::vector<std::vector<std::pair<int, int>>> entries(count);  // byte, next
    // Earlier rows are grouped by their most frequent target, so the template search compares a
    // row only with ones likely to resemble it.
    std::map<int, std::vector<int>> byCommonTarget;
    for (int s = 1; s < count; ++s) {
        if (s == 2) {
            tables.states[2].def = 1;
            continue;
        }
        const std::vector<int>& row = rows[s];
        std::map<int, int> counts;
        for (int b = 0; b < 256; ++b)
            if (row[b]) ++counts[row[b]];
        int common = 0, commonCount = 0;
        for (auto& [target, c] : counts)
            if (c > commonCount) common = target, commonCount = c;
        int nonZero = 0;
        for (int b = 0; b < 256; ++b) nonZero += row[b] != 0;
        // Cost is the number of entries the row must store. If 250 bytes lead to state 5, 3 to
        // state 7 and 3 nowhere, no default costs 253 entries while defaulting to state 5 costs 6.
        // The sign of def tells the forms apart: negative for a default target, positive for a
        // template row, 0 for neither.
        int bestCost = nonZero, bestDef = 0;
        if (common && 256 - commonCount < bestCost) bestCost = 256 - commonCount, bestDef = -common;
        std::vector<int>& candidates = byCommonTarget[common];
        // Looks at the eight newest candidates at most, which bounds the work. A tie keeps the
        // earlier choice.
        for (auto it = candidates.rbegin(); it != candidates.rend() && it - candidates.rbegin() < 8; ++it) {
            int cost = 0;
            for (int b = 0; b < 256; ++b) cost += row[b] != rows[*it][b];
            if (cost < bestCost) bestCost = cost, bestDef = *it;
        }
        // Added only after the search, so a template has a lower number than the row using it, and
        // following templates from row to row comes to an end.
        candidates.push_back(s);
        tables.states[s].def = bestDef;
        for (int b = 0; b < 256; ++b) {
            // Only differences from the fallback are stored. An entry may lead to 0, which cancels
            // the fallback for a byte that has no transition.
            int fallback = bestDef < 0 ? -bestDef : bestDef > 0 ? rows[bestDef][b] : 0;
            if (row[b] != fallback) entries[s].push_back({ b, row[b] });
        }
        for (auto& e : entries[s]) columns[s].push_back(e.first);
    }
    // Only rows without a default need a base other than 0 (base 0 and default 0 mean "no
    // transitions"); packing treats them all alike.
    std::vector<int> owner;
    std::vector<int> bases = PackRows(columns, owner, true);
    // Rows interleave in one array, so each used slot records its next state and the state that
    // owns it; -1 marks a slot without an owner. A lookup at base plus byte counts only when the
    // owner matches.
    tables.transitions.assign(owner.size(), { 0, -1 });
    for (int s = 1; s < count; ++s) {
        if (entries[s].empty()) continue;
        tables.states[s].base = bases[s];
        for (auto& [b, next] : entries[s]) tables.transitions[bases[s] + b] = { next, s };
    }
    // 32767 is the largest signed 16-bit value. The check follows packing because the transition
    // count is not known earlier.
    if (count > 32767 || tables.transitions.size() > 32767) {
        error = "lexer tables too large for 16-bit entries";
        return false;
    }
    return true;
}

}  // namespace tablegen
