#pragma once
// An LALR(1) parser driven by compressed action and goto tables, with a stack of fixed-size
// values, recovery through the error token and per-state value destructors.
#include <cstdio>
#include <memory>

#include "platform/core/Types.h"

class CLexerBase;

struct ParseRule {
    int16_t lhs;     // nonterminal
    int16_t length;
    int16_t action;  // -1 none
};
struct ParseState {
    int16_t base;
    BYTE needsLookahead;
    BYTE defaultType;
    int16_t defaultValue;
};
struct ParseAction {
    int16_t check;   // the state whose entry this is
    BYTE type;
    BYTE zero;
    int16_t value;
};
struct ParseGotoRow {
    int16_t base;
    int16_t fallback;  // -1 none
};
struct ParseGoto {
    int16_t check;
    int16_t next;
};
struct ParseTables {
    const ParseRule* pRules;
    int nRules;
    const ParseState* pStates;
    int nStates;
    const ParseAction* pActions;
    int nActions;
    const ParseGotoRow* pGotoRows;
    const ParseGoto* pGotos;
    int nGotos;
    const int16_t* pDestructors;  // per state, -1 none
};

enum : BYTE { PARSE_SHIFT = 0, PARSE_REDUCE = 1, PARSE_ERROR = 2, PARSE_ACCEPT = 3, PARSE_CONTINUE = 4 };
enum { PARSE_TOKEN_END = 0, PARSE_TOKEN_ERROR = 256 };

class CParserBase {
public:
    CParserBase(const ParseTables& tables, int valueSize) : m_Tables(tables), m_nValueSize(valueSize) {}
    virtual ~CParserBase();
    CParserBase(const CParserBase&) = delete;
    CParserBase& operator=(const CParserBase&) = delete;

    // Action n: a rule's (values through RuleValue and Result) or a state's destructor (the
    // popped value in the result cell).
    virtual void Action(int n) = 0;
    virtual void CopyStackToResult(int index);
    virtual void CopyResultToStack(int index);
    virtual void CopyLookaheadToResult();
    virtual void CopyResultToLookahead();
    virtual void CopyLookaheadToStack(int index);
    virtual std::unique_ptr<BYTE[]> AllocValues(int n);
    virtual void CopyValues(BYTE* to, const BYTE* from, int n);
    virtual int Work();
    virtual void ClearLookahead();
    virtual int GetToken();
    virtual void Discard(int token);
    virtual void SyntaxError();
    virtual void StackOverflow();
    virtual void Error(const char* text);

    bool Create(CLexerBase* pLexer);
    // 0 the input was accepted, 1 the parse was aborted.
    int Parse();
    void Destroy();

    // For actions: value k (1-based) of the rule being reduced, the result ($$), the cell the
    // lexer writes token values into.
    BYTE* RuleValue(int k) const { return m_Values.get() + (size_t)(m_nTop - m_nRuleLength + k) * m_nValueSize; }
    BYTE* Result() const { return m_Result.get(); }
    BYTE* Lookahead() const { return m_LookaheadValue.get(); }
    // Raises a syntax error from an action; recovery then pops past `pop` more error states.
    void RaiseError(int pop = 0) {
        m_bErrorRaised = 1;
        m_nErrorPop = pop;
    }
    // Reports errors again at once.
    void LeaveRecovery() { m_nErrorCounter = 0; }

    int m_nCapacity { 100 };
    int m_nCapacityLimit { 0 };   // 0: none
    int m_nTop { -1 };
    BYTE m_bHaveLookahead { 0 };
    int m_nToken { -1 };
    int m_nErrorCounter { 0 };    // tokens still to shift before errors are reported again
    int m_nErrorCount { 0 };
    BYTE m_bErrorRaised { 0 };
    int m_nErrorPop { 0 };
    BYTE m_bDestroyOnAbort { 1 };
    CLexerBase* m_pLexer { nullptr };
    FILE* m_pErr { stderr };

protected:
    const ParseTables& m_Tables;
    const int m_nValueSize;

private:
    enum Next { CONTINUE, ACCEPTED, ABORTED };
    void Lookup(int state, int token, int* pType, int* pValue) const;
    bool Push(int state);
    void PopWithDestructor();
    Next Recover(int pop);
    int Abort();

    std::unique_ptr<int16_t[]> m_States;
    std::unique_ptr<BYTE[]> m_Values;
    std::unique_ptr<BYTE[]> m_Result;
    std::unique_ptr<BYTE[]> m_LookaheadValue;
    int m_nRuleLength { 0 };
};
