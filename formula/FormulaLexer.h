#pragma once
// The formula lexer: tokens of an indicator formula's source (GBK text) for the formula parser,
// with the formula's parameter names and its variables.
#include <memory>

#include "formula/CompiledFormula.h"
#include "formula/LexerBase.h"

// A variable name of the formula being compiled and the statement it names.
struct FormulaSymbol {
    std::unique_ptr<FormulaSymbol> next;
    std::unique_ptr<char[]> name;
    int16_t statement { -1 };  // -1 until assigned
};

// Names by hash into 211 chains.
class CFormulaSymbolTable {
public:
    enum { BUCKETS = 211 };
    // The entry of a name, created at the head of its chain when new.
    FormulaSymbol* Lookup(const char* name);
    static int Hash(const char* name);

private:
    std::unique_ptr<FormulaSymbol> m_Buckets[BUCKETS];
};

class CFormulaParser;

class CFormulaLexer : public CLexerBase {
public:
    CFormulaLexer();

    // Binds the symbols, the formula's parameters and the NUL-terminated source; false when the
    // buffers cannot be made.
    bool Start(CFormulaSymbolTable* pSymbols, const FormulaParam* pParams, const char* pszSource,
               CFormulaParser* pParser);

    int GetChar() override;
    void Unput(int ch) override;
    void Error(const char* text) override;
    int Action(int n) override;

    CFormulaSymbolTable* m_pSymbols { nullptr };
    const FormulaParam* m_pParams { nullptr };
    const char* m_pSource { nullptr };
    const char* m_pPos { nullptr };

private:
    int Identifier();
    int StringLiteral();
    void Report(const char* message, bool warning);
    void Count(const char* message);
    CFormulaParser* Parser() const;
};
