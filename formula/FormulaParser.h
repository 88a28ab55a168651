#pragma once
// The formula compiler: parses the source of one indicator formula and builds its working
// CompiledFormula (statements, nodes, arguments, styles, strings), reporting errors by line.
#include "formula/CompiledFormula.h"
#include "formula/FormulaLexer.h"
#include "formula/ParserBase.h"
#include "platform/core/Collections.h"
#include "platform/core/String.h"

enum { FORMULA_VALUE_SIZE = 10 };

// Where compile messages go: the formula editor (its result caption and message area).
class CFormulaReportTarget {
public:
    virtual ~CFormulaReportTarget() = default;
    virtual void SetResultCaption(const char*) {}
    virtual void ShowMessages(const CString&) {}

    BOOL m_bQuiet { FALSE };   // the batch import compiles without messages
    CString m_strMessages;     // every message of this compilation so far
};

class CFormulaParser : public CParserBase {
public:
    CFormulaParser();
    ~CFormulaParser() override;

    // Binds the record (its counts 0), the source, the report target and the formula type, and
    // makes the record's tables; false when the engine or the lexer cannot be made.
    bool Compile(CompiledFormula* pFormula, const char* pszSource, CFormulaReportTarget* pTarget, int nType);
    // After Parse: 0 when statements were compiled without a counted error, else 1.
    int Finish();

    // A counted error: the first two are shown.
    void Error(const char* text) override;
    // A message with its line, shown unless the target is quiet.
    void Report(const char* message, int line, bool warning);
    void Action(int n) override;

    CFormulaSymbolTable m_Symbols;
    CFormulaLexer m_Lexer;
    CompiledFormula* m_pFormula { nullptr };
    int m_nType { 0 };
    CFormulaReportTarget* m_pTarget { nullptr };
    int m_nErrors { 0 };
    int16_t m_nStatementCapacity { 0 };
    int16_t m_nArgCapacity { 0 };
    int16_t m_nStyleCapacity { 0 };

private:
    int AddStatement(uint32_t root);
    void AddOutput(FormulaSymbol* pName, uint32_t root, int16_t firstStyle, int16_t lastStyle);
    int AddArg(const FormulaArg& item);
    int AddStyle(const FormulaStyle& style);
    int AddString(const char* bytes, int length);
    uint32_t MakeNode(int16_t kind, const void* payload);
    uint32_t MakeOperator(int16_t kind, uint32_t left, uint32_t right);
    uint32_t MakeCallNode(int16_t func, CArray<FormulaArg>* pArgs);
    void Refuse(uint32_t tree);
};

// The compiler as the editor runs it on a record whose tables were freed: construct, compile,
// parse and finish. 0 when the source compiled; the record keeps what was built either way.
int CompileFormulaText(CompiledFormula* pFormula, const char* pszSource, CFormulaReportTarget* pTarget, int nType);
