// lirano-tablegen: writes the formula compiler's tables from its grammar and lexer descriptions.
//
//   lirano-tablegen --grammar FILE.y --lexer FILE.l --header OUT.h --source OUT.cpp
//                   --header-name INCLUDE/NAME.h [--include HEADER]... [--report FILE]
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/tablegen/TableGen.h"

namespace {

// Binary mode keeps line endings as stored, so the comparison in WriteText sees the exact bytes.
// An empty file gives an empty string and true; a file that cannot be opened gives false and
// leaves out as it was.
bool ReadText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Leaves an unchanged file alone, so that what includes it is not rebuilt.
bool WriteText(const std::string& path, const std::string& text) {
    std::string old;
    // The old text has to be compared before the stream below is opened, because trunc empties the
    // file at once. A missing file fails ReadText and so goes on to be written.
    if (ReadText(path, old) && old == text) return true;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return (bool)out;
}

// Returns 1 so that main can report and end with a failing exit status in one statement.
int Fail(const std::string& what) {
    std::fprintf(stderr, "lirano-tablegen: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string grammarPath, lexerPath, headerPath, sourcePath, headerName, reportPath;
    std::vector<std::string> includes;
    // Options are taken in pairs, and the test on i + 1 keeps argv[i + 1] a real argument: with
    // argc 5 the loop visits i = 1 and 3. A repeated option replaces its earlier value, except
    // --include, which collects values in the order given.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string opt = argv[i], value = argv[i + 1];
        if (opt == "--grammar") grammarPath = value;
        else if (opt == "--lexer") lexerPath = value;
        else if (opt == "--header") headerPath = value;
        else if (opt == "--source") sourcePath = value;
        else if (opt == "--header-name") headerName = value;
        else if (opt == "--include") includes.push_back(value);
        else if (opt == "--report") reportPath = value;
        else return Fail("unknown option " + opt);
    }
    if (grammarPath.empty() || lexerPath.empty() || headerPath.empty() || sourcePath.empty() || headerName.empty())
        return Fail("--grammar, --lexer, --header, --source and --header-name are needed");

    std::string text, error, report;
    tablegen::Grammar grammar;
    tablegen::ParserTables parser;
    if (!ReadText(grammarPath, text)) return Fail("cannot read " + grammarPath);
    if (!tablegen::ParseGrammar(text, grammar, error)) return Fail(grammarPath + ": " + error);
    if (!tablegen::BuildParser(grammar, parser, error, &report)) return Fail(grammarPath + ": " + error);

    // The lexer is built before anything is written, so an error in either description leaves the
    // old output files untouched.
    tablegen::LexSpec lex;
    tablegen::LexerTables lexer;
    if (!ReadText(lexerPath, text)) return Fail("cannot read " + lexerPath);
    if (!tablegen::ParseLexSpec(text, lex, error)) return Fail(lexerPath + ": " + error);
    if (!tablegen::BuildLexer(lex, lexer, error)) return Fail(lexerPath + ": " + error);

    // Resolved conflicts are only counted here; they do not fail the run.
    if (!reportPath.empty()) {
        std::ostringstream r;
        r << parser.states.size() << " parser states, " << parser.actions.size() << " action entries, "
          << parser.gotos.size() << " goto entries; " << parser.shiftReduceConflicts << " shift/reduce and "
          << parser.reduceReduceConflicts << " reduce/reduce conflicts resolved\n"
          << lexer.states.size() << " lexer states, " << lexer.transitions.size() << " transition entries\n"
          << report;
        if (!WriteText(reportPath, r.str())) return Fail("cannot write " + reportPath);
    }
    // Header and source are emitted from the same grammar, parser and lex objects, so declarations
    // and definitions agree.
    if (!WriteText(headerPath, tablegen::EmitHeader(grammar, parser, lex))) return Fail("cannot write " + headerPath);
    if (!WriteText(sourcePath, tablegen::EmitSource(grammar, parser, lex, lexer, headerName, includes)))
        return Fail("cannot write " + sourcePath);
    return 0;
}
