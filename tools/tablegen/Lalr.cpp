// LALR(1) parser tables: LR(0) states, lookaheads propagated to a fixed point, yacc's conflict
// rules, then rows packed into the engine's compressed layout.
#include <algorithm>
#include <map>

#include "tools/tablegen/Pack.h"
#include "tools/tablegen/TableGen.h"

namespace tablegen {

namespace {

using Set = std::vector<char>;  // over token indexes

// Computes the parser tables in a fixed order of passes over shared members: FIRST sets, states,
// lookaheads, then the table rows. The lookahead pass needs both the FIRST sets and the finished
// state graph, and the rows need its final result. Tokens and nonterminals share one symbol
// numbering, with tokens below nt and nonterminals from nt on. The passes that iterate to a fixed
// point rely on set union reporting growth: they repeat until a whole round adds nothing.
// Conflicts are counted and optionally reported, but do not make the build fail.
bool Union(Set& into, const Set& from) {
    bool changed = false;
    for (size_t i = 0; i < into.size(); ++i)
        if (from[i] && !into[i]) into[i] = 1, changed = true;
    return changed;
}

// A rule with a position in it, where dot is the number of symbols already passed. The ordering
// lets a sorted list of items serve as a map key.
struct Item {
    int rule, dot;
    bool operator<(const Item& o) const { return rule != o.rule ? rule < o.rule : dot < o.dot; }
    bool operator==(const Item& o) const { return rule == o.rule && dot == o.dot; }
};

// items and lookahead run in parallel, index for index, so items must not be reordered or extended
// once the lookaheads are allocated.
struct State {
    std::vector<Item> kernel;
    std::vector<Item> items;         // kernel first, then the closure
    std::vector<Set> lookahead;      // per item
    std::map<int, int> transitions;  // symbol -> state
    int symbol { -1 };               // the symbol that leads here
};

class Builder {
public:
    Builder(const Grammar& g, ParserTables& t, std::string& error, std::string* report)
        : g(g), t(t), error(error), report(report), nt((int)g.tokens.size()),
          nn((int)g.nonterminals.size()) {}

    // Meant for one call per Builder, since the passes append to the states and tables. Only the
    // last pass can fail.
    bool Run() {
        FirstSets();
        States();
        Lookaheads();
        return Tables();
    }

private:
    int Len(int r) const { return (int)g.rules[r].rhs.size(); }
    // The symbol after the dot, or -1 at the end of the rule. As 0 is $end, callers test x > 0
    // when they want a symbol that leads to another state.
    int At(const Item& i) const { return i.dot < Len(i.rule) ? g.rules[i.rule].rhs[i.dot] : -1; }
    bool IsNonterminal(int s) const { return s >= nt; }

    void FirstSets() {
        nullable.assign(nn, false);
        first.assign(nn, Set(nt, 0));
        // Rules may refer to each other in any order or in a circle, so all are revisited until
        // neither a FIRST set nor a nullable flag changes.
        for (bool changed = true; changed;) {
            changed = false;
            for (const Grammar::Rule& r : g.rules) {
                // Stays true for an empty right side, which is how the first nullable nonterminals
                // are found. Others follow in later rounds or rules.
                bool allNullable = true;
                for (int s : r.rhs) {
                    if (!IsNonterminal(s)) {
                        if (!first[r.lhs][s]) first[r.lhs][s] = 1, changed = true;
                        allNullable = false;
                        break;
                    }
                    changed |= Union(first[r.lhs], first[s - nt]);
                    // The walk goes on only past a symbol that can be empty. With "a: ;" and "b: a
                    // 'x' ;", FIRST(b) receives 'x' because a is nullable.
                    if (!nullable[s - nt]) {
                        allNullable = false;
                        break;
                    }
                }
                if (allNullable && !nullable[r.lhs]) nullable[r.lhs] = true, changed = true;
            }
        }
    }

    // FIRST of rhs[from..] of a rule; *pNullable tells whether all of it can be empty.
    Set FirstOf(int rule, int from, bool* pNullable) const {
        Set out(nt, 0);
        const std::vector<int>& rhs = g.rules[rule].rhs;
        for (int k = from; k < (int)rhs.size(); ++k) {
            int s = rhs[k];
            if (!IsNonterminal(s)) {
                out[s] = 1;
                *pNullable = false;
                return out;
            }
            // A nullable symbol contributes its FIRST set and the scan continues. If from is
            // already the end of the rule, the result is an empty set with *pNullable true.
            Union(out, first[s - nt]);
            if (!nullable[s - nt]) {
                *pNullable = false;
                return out;
            }
        }
        *pNullable = true;
        return out;
    }

    std::vector<Item> Closure(const std::vector<Item>& kernel) const {
        std::vector<Item> items = kernel;
        std::vector<bool> added(nn, false);
        // The list grows while it is walked, so it is indexed rather than iterated. Items added
        // here are expanded in their turn, and the added flags make each nonterminal expand once,
        // which ends the loop for recursive rules.
        for (size_t i = 0; i < items.size(); ++i) {
            int s = At(items[i]);
            if (s < 0 || !IsNonterminal(s) || added[s - nt]) continue;
            added[s - nt] = true;
            for (int r = 0; r < (int)g.rules.size(); ++r)
                if (g.rules[r].lhs == s - nt) items.push_back({ r, 0 });
        }
        return items;
    }

    void States() {
        // Two paths that arrive at the same kernel share one state. Lookaheads play no part in the
        // comparison, which keeps the number of states at that of LR(0).
        std::map<std::vector<Item>, int> byKernel;
        states.push_back({});
        states[0].kernel = { { 0, 0 } };
        byKernel[states[0].kernel] = 0;
        // states doubles as the work list: new states are appended and reached later by this loop.
        // push_back can move the elements, so states[s] is indexed afresh instead of being held by
        // reference.
        for (size_t s = 0; s < states.size(); ++s) {
            states[s].items = Closure(states[s].kernel);
            std::map<int, std::vector<Item>> next;
            for (const Item& i : states[s].items) {
                int x = At(i);
                if (x > 0) next[x].push_back({ i.rule, i.dot + 1 });  // $end (0) accepts instead
            }
            for (auto& [x, kernel] : next) {
                // Sorting gives a kernel one spelling, otherwise the same set of items found in
                // another order would become a second state.
                std::sort(kernel.begin(), kernel.end());
                auto found = byKernel.find(kernel);
                int target;
                if (found != byKernel.end()) {
                    target = found->second;
                } else {
                    target = (int)states.size();
                    byKernel[kernel] = target;
                    states.push_back({});
                    states.back().kernel = kernel;
                    // One symbol per state is enough: each kernel item has its dot just behind the
                    // symbol that was crossed, so equal kernels were entered by the same symbol.
                    states.back().symbol = x;
                }
                states[s].transitions[x] = target;
            }
        }
        // Done after the loop, when each state has its full item list, so that the two vectors
        // match in length.
        for (State& st : states) st.lookahead.assign(st.items.size(), Set(nt, 0));
    }

    int IndexOf(const State& st, const Item& item) const {
        for (size_t k = 0; k < st.items.size(); ++k)
            if (st.items[k] == item) return (int)k;
        return -1;
    }

    // No set needs a starting value. In state 0, the item of rule 0 has $end behind the start
    // symbol, so the start symbol's rules receive token 0 from FIRST, and it spreads from there.
    void Lookaheads() {
        for (bool changed = true; changed;) {
            changed = false;
            for (State& st : states) {
                // Inside the state: an item A -> a . B b with lookahead L gives every B-item
                // FIRST(b L).
                for (bool inner = true; inner;) {
                    inner = false;
                    for (size_t k = 0; k < st.items.size(); ++k) {
                        int s = At(st.items[k]);
                        if (s < 0 || !IsNonterminal(s)) continue;
                        bool restNullable = false;
                        Set la = FirstOf(st.items[k].rule, st.items[k].dot + 1, &restNullable);
                        // The item's own lookahead shows through only if all that follows the
                        // nonterminal can be empty.
                        if (restNullable) Union(la, st.lookahead[k]);
                        for (size_t j = 0; j < st.items.size(); ++j)
                            if (st.items[j].dot == 0 && g.rules[st.items[j].rule].lhs == s - nt)
                                inner |= Union(st.lookahead[j], la);
                    }
                    changed |= inner;
                }
                // To the successors.
                for (size_t k = 0; k < st.items.size(); ++k) {
                    int x = At(st.items[k]);
                    if (x <= 0) continue;
                    State& to = states[st.transitions[x]];
                    // The advanced item is sure to be found, because States built the target's
                    // kernel from exactly these items. Moving the dot leaves the lookahead
                    // unchanged.
                    int j = IndexOf(to, { st.items[k].rule, st.items[k].dot + 1 });
                    changed |= Union(to.lookahead[j], st.lookahead[k]);
                }
            }
        }
    }

    // A token given with %prec wins, otherwise the last token on the right side counts: '+' for
    // "e: e '+' e". Returns -1 for a rule without tokens, which then has no precedence.
    int RulePrec(int r) const {
        const Grammar::Rule& rule = g.rules[r];
        if (rule.precSymbol >= 0) return rule.precSymbol;
        for (int k = (int)rule.rhs.size() - 1; k >= 0; --k)
            if (!IsNonterminal(rule.rhs[k])) return rule.rhs[k];
        return -1;
    }

    // Writes text only. The counters are raised in Row, so they are right even without a report.
    void Conflict(int state, int token, const char* kind, const std::string& what) {
        if (!report) return;
        *report += "state " + std::to_string(state) + ", token " + g.tokens[token].name + ": " + kind + " conflict, "
                   + what + "\n";
    }

    struct Cell { int type, value; };

    // The action of every token in a state, conflicts resolved.
    std::vector<Cell> Row(int s) {
        const State& st = states[s];
        std::vector<Cell> row(nt, { ACTION_ERROR, -1 });  // -1: no action at all
        for (int a = 0; a < nt; ++a) {
            // Tokens that exist only for %prec have number -1 and cannot be a column of the table.
            if (g.tokens[a].number < 0) continue;
            auto shift = st.transitions.find(a);
            // Item { 0, 1 } is rule 0 with the start symbol already parsed, so $end accepts here,
            // ahead of any reduction.
            if (a == 0 && IndexOf(st, { 0, 1 }) >= 0) {
                row[a] = { ACTION_ACCEPT, 0 };
                continue;
            }
            int reduce = -1;
            for (size_t k = 0; k < st.items.size(); ++k) {
                const Item& i = st.items[k];
                if (i.dot != Len(i.rule) || i.rule == 0 || !st.lookahead[k][a]) continue;
                if (reduce < 0) reduce = i.rule;
                else {
                    ++t.reduceReduceConflicts;
                    Conflict(s, a, "reduce/reduce",
                             "rule " + std::to_string(std::min(reduce, i.rule)) + " over "
                                 + std::to_string(std::max(reduce, i.rule)));
                    // The rule that comes first in the grammar wins. Three candidate rules for one
                    // token count as two conflicts.
                    reduce = std::min(reduce, i.rule);
                }
            }
            if (shift != st.transitions.end() && reduce >= 0) {
                int p = RulePrec(reduce);
                // Suppose '+' is %left on level 1 and '*' on level 2. After "e + e", a '*'
                // compares 1 with 2 and is shifted, while another '+' is equal and
                // left-associative, so the rule is reduced. Cases settled by precedence are not
                // counted as conflicts.
                int rp = p >= 0 ? g.tokenPrec[p] : 0, ap = g.tokenPrec[a];
                if (rp == 0 || ap == 0) {
                    ++t.shiftReduceConflicts;
                    Conflict(s, a, "shift/reduce", "shift over rule " + std::to_string(reduce));
                    // With no precedence on either side the shift wins, and the conflict is
                    // counted.
                    row[a] = { ACTION_SHIFT, shift->second };
                } else if (rp > ap || (rp == ap && g.tokenAssoc[a] == 'l')) {
                    row[a] = { ACTION_REDUCE, reduce };
                } else if (rp < ap || g.tokenAssoc[a] == 'r') {
                    row[a] = { ACTION_SHIFT, shift->second };
                } else {
                    // The value is 0, not -1, so that Tables stores an explicit error entry. With
                    // -1 the token would fall to the state's default reduction, and "a < b < c"
                    // would be accepted for a %nonassoc operator.
                    row[a] = { ACTION_ERROR, 0 };  // non-associative
                }
            } else if (shift != st.transitions.end()) {
                row[a] = { ACTION_SHIFT, shift->second };
            } else if (reduce >= 0) {
                row[a] = { ACTION_REDUCE, reduce };
            }
        }
        return row;
    }

    bool Tables() {
        const int nStates = (int)states.size();
        // Rules.
        for (int r = 0; r < (int)g.rules.size(); ++r)
            t.rules.push_back({ g.rules[r].lhs, Len(r), g.rules[r].action.empty() ? -1 : r });
        // Rules and destructors share one action numbering: rule r keeps its own number and
        // destructor d follows at rules.size() + d. With 10 rules, the first destructor is action
        // 10.
        t.actionNames.assign(g.rules.size() + g.destructors.size(), "");
        for (int r = 0; r < (int)g.rules.size(); ++r) t.actionNames[r] = g.rules[r].action;
        for (size_t d = 0; d < g.destructors.size(); ++d) t.actionNames[g.rules.size() + d] = g.destructors[d].second;

        // Actions: the commonest reduction becomes a state's default and takes the tokens
        // that have no action; the other actions are entries keyed by token number.
        std::vector<std::vector<std::pair<int, Cell>>> entries(nStates);
        t.states.assign(nStates, {});
        for (int s = 0; s < nStates; ++s) {
            std::vector<Cell> row = Row(s);
            std::map<int, int> reduceCount;
            for (const Cell& c : row)
                if (c.type == ACTION_REDUCE) ++reduceCount[c.value];
            int def = -1, best = 0;
            // The map runs in rising rule order and the comparison is strict, so a tie goes to the
            // lower rule number and the output is repeatable.
            for (auto& [rule, count] : reduceCount)
                if (count > best) def = rule, best = count;
            for (int a = 0; a < nt; ++a) {
                const Cell& c = row[a];
                if (c.value == -1) continue;                       // no action: the default
                if (c.type == ACTION_REDUCE && c.value == def) continue;
                // The column is the token's declared number, not its index in the grammar.
                entries[s].push_back({ g.tokens[a].number, c });
            }
            ParserTables::State& ps = t.states[s];
            ps.defaultType = def >= 0 ? ACTION_REDUCE : ACTION_ERROR;
            ps.defaultValue = def >= 0 ? def : 0;
            // False only when the default reduction covers all the state's actions, so that the
            // parser can reduce without first reading a token.
            ps.needsLookahead = !(entries[s].empty() && def >= 0);
        }
        std::vector<std::vector<int>> columns(nStates);
        for (int s = 0; s < nStates; ++s)
            for (auto& e : entries[s]) columns[s].push_back(e.first);
        std::vector<int> owner;
        std::vector<int> bases = PackRows(columns, owner, false);
        // Unfilled slots keep state -1. Rows share one array, so each entry records the state it
        // belongs to and a lookup can tell its own entry from another row's.
        t.actions.assign(owner.size(), { -1, ACTION_ERROR, 0 });
        for (int s = 0; s < nStates; ++s) {
            t.states[s].base = bases[s];
            // An entry sits at base plus token number: base 40 and token 258 give slot 298.
            for (auto& [column, cell] : entries[s]) t.actions[bases[s] + column] = { s, cell.type, cell.value };
        }

        // Gotos: keyed by nonterminal.
        std::vector<std::vector<int>> gotoColumns(nStates);
        for (int s = 0; s < nStates; ++s)
            for (auto& [x, to] : states[s].transitions)
                if (IsNonterminal(x)) gotoColumns[s].push_back(x - nt);
        std::vector<int> gotoOwner;
        std::vector<int> gotoBases = PackRows(gotoColumns, gotoOwner, false);
        t.gotos.assign(gotoOwner.size(), { -1, 0 });
        t.gotoRows.assign(nStates, { 0, -1 });
        for (int s = 0; s < nStates; ++s) {
            t.gotoRows[s].base = gotoBases[s];
            // The same layout as the actions, with the nonterminal's index as column. x - nt turns
            // the symbol number back into that index.
            for (auto& [x, to] : states[s].transitions)
                if (IsNonterminal(x)) t.gotos[gotoBases[s] + x - nt] = { s, to };
        }

        // Destructors: by the symbol each state was entered with.
        t.destructors.assign(nStates, -1);
        // A state stands for the symbol it was entered with, so a state number on the parse stack
        // is enough to find the destructor. States with no destructor keep -1.
        for (int s = 0; s < nStates; ++s)
            for (size_t d = 0; d < g.destructors.size(); ++d)
                if (states[s].symbol == nt + g.destructors[d].first) t.destructors[s] = (int)(g.rules.size() + d);

        // State numbers and table positions must fit a signed 16-bit value, whose maximum is
        // 32767. The tables are already filled when this fails, so the result must not be used
        // after false.
        if (nStates > 32767 || t.actions.size() > 32767 || t.gotos.size() > 32767) {
            error = "tables too large for 16-bit entries";
            return false;
        }
        return true;
    }

    const Grammar& g;
    ParserTables& t;
    std::string& error;
    std::string* report;
    // Numbers of tokens and nonterminals. nt is also the symbol number of the first nonterminal.
    const int nt, nn;
    std::vector<bool> nullable;
    // Indexed by nonterminal index, as is nullable, so a symbol needs nt subtracted first.
    std::vector<Set> first;
    std::vector<State> states;
};

}  // namespace

// Expects a grammar laid out as ParseGrammar leaves it, with $end as token 0 and the start rule as
// rule 0. Tables and error are reset, while report may be null and is otherwise appended to.
bool BuildParser(const Grammar& grammar, ParserTables& tables, std::string& error, std::string* report) {
    tables = ParserTables {};
    error.clear();
    return Builder(grammar, tables, error, report).Run();
}

}  // namespace tablegen
