/*
 * Turns a text description into live engine tables in one pass. A constructor parses the text, has
 * the generator build its tables, casts them row by row into the engine's own narrow row types,
 * and last points a plain table struct at the resulting vectors. That struct owns nothing, so the
 * engine may use it while the object lives and its vectors stay unchanged. A copied object would
 * still point into the vectors of the one it was copied from.
 */
#pragma once
// Engine tables made by the table generator from a small grammar or lexer description, for
// tests of the engine itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/LexerBase.h"
#include "formula/ParserBase.h"
#include "tools/tablegen/TableGen.h"

struct GeneratedParser {
    tablegen::Grammar grammar;
    tablegen::ParserTables gen;
    std::vector<ParseRule> rules;
    std::vector<ParseState> states;
    std::vector<ParseAction> actions;
    std::vector<ParseGotoRow> gotoRows;
    std::vector<ParseGoto> gotos;
    std::vector<int16_t> destructors;
    ParseTables tables {};

    explicit GeneratedParser(const std::string& text) {
        std::string error;
        // EXPECT, because ASSERT cannot be used in a constructor. After a failure the test is
        // marked failed, but the copying below still runs on whatever gen holds.
        EXPECT_TRUE(tablegen::ParseGrammar(text, grammar, error)) << error;
        EXPECT_TRUE(tablegen::BuildParser(grammar, gen, error)) << error;
        for (auto& r : gen.rules) rules.push_back({ (int16_t)r.lhs, (int16_t)r.length, (int16_t)r.action });
        for (auto& s : gen.states)
            states.push_back({ (int16_t)s.base, (BYTE)s.needsLookahead, (BYTE)s.defaultType, (int16_t)s.defaultValue });
        for (auto& a : gen.actions) actions.push_back({ (int16_t)a.check, (BYTE)a.type, 0, (int16_t)a.value });
        for (auto& g : gen.gotoRows) gotoRows.push_back({ (int16_t)g.base, (int16_t)g.fallback });
        for (auto& g : gen.gotos) gotos.push_back({ (int16_t)g.check, (int16_t)g.next });
        for (int d : gen.destructors) destructors.push_back((int16_t)d);
        // Filled in last: a push_back after this point could move a vector's storage and leave the
        // pointer here dangling.
        tables = { rules.data(), (int)rules.size(), states.data(), (int)states.size(), actions.data(),
                   (int)actions.size(), gotoRows.data(), gotos.data(), (int)gotos.size(), destructors.data() };
    }
    // The action number of a named rule action.
    int Action(const std::string& name) const {
        // A name's position in actionNames is its action number; an unknown name gives -1.
        for (size_t i = 0; i < gen.actionNames.size(); ++i)
            if (gen.actionNames[i] == name) return (int)i;
        return -1;
    }
};

struct GeneratedLexer {
    tablegen::LexSpec spec;
    tablegen::LexerTables gen;
    std::vector<LexTransition> transitions;
    std::vector<LexState> states;
    LexTables tables {};

    explicit GeneratedLexer(const std::string& text) {
        std::string error;
        EXPECT_TRUE(tablegen::ParseLexSpec(text, spec, error)) << error;
        EXPECT_TRUE(tablegen::BuildLexer(spec, gen, error)) << error;
        for (auto& t : gen.transitions) transitions.push_back({ (int16_t)t.next, (int16_t)t.check });
        for (auto& s : gen.states) states.push_back({ (int16_t)s.def, (int16_t)s.base, (int16_t)s.accept });
        // Just transitions and states are supplied; the last two table pointers stay null.
        tables = { transitions.data(), (int)transitions.size(), states.data(), (int)states.size(), nullptr, nullptr };
    }
};
