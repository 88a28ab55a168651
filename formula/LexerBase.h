#pragma once
// A scanner driven by a deterministic automaton in compressed tables; each match goes to a
// numbered action of the derived lexer.
#include <cstdio>
#include <memory>

#include "platform/core/Types.h"

// The automaton. From state s on byte ch: i = base(s) + ch names the entry when it is inside the
// table and its check is s; otherwise the default d applies: d < 0 goes to state -d, d = 0 has no
// transition, d > 0 repeats the step as in state d. A state accepts nothing (0), one action
// (> 0) or the list of actions at the negated index of the accept lists (ended by 0).
struct LexTransition {
    int16_t next;
    int16_t check;
};
struct LexState {
    int16_t def;
    int16_t base;
    int16_t accept;
};
struct LexTables {
    const LexTransition* pTransitions;
    int nTransitions;
    const LexState* pStates;
    int nStates;
    const int16_t* pAcceptLists;  // null: none
    const BYTE* pTrailing;        // one byte per action; trailing context is not supported
};

class CParserBase;

class CLexerBase {
public:
    explicit CLexerBase(const LexTables& tables) : m_Tables(tables) {}
    virtual ~CLexerBase();
    CLexerBase(const CLexerBase&) = delete;
    CLexerBase& operator=(const CLexerBase&) = delete;

    // The next token, 0 at the end of the input.
    virtual int Scan();
    // The next source character 0..255, -1 at the end.
    virtual int GetChar();
    // The next character for the automaton: pushed-back ones first; counts lines.
    virtual int Input();
    virtual void Output(int ch);
    virtual void Unput(int ch);
    virtual int Wrap() { return 1; }
    virtual void OnTextOverflow();
    virtual void OnUnputOverflow();
    virtual void Error(const char* text);
    // Runs action n on the current text; the result is a token when m_bReturn is still set.
    virtual int Action(int n) = 0;

    // Buffers and the parser; false when memory cannot be had.
    bool Create(CParserBase* pParser);
    void Reset();
    void Destroy();

    int m_nStartCondition { 0 };
    BYTE m_bAtLineStart { 1 };
    BYTE m_bTokenAtLineStart { 1 };
    char* m_pText { nullptr };       // the current match, NUL-terminated
    int m_nTextLength { 0 };
    int m_nTextSize { 100 };
    int m_nTextLimit { 0 };          // 0: none
    int m_nUnputCount { 0 };
    int m_nUnputSize { 1000 };
    int m_nUnputLimit { 0 };
    BYTE m_bMore { 0 };
    BYTE m_bReject { 0 };
    BYTE m_bReturn { 0 };
    // A buffer could not grow: the scan ends and stays at its end.
    BYTE m_bOverflow { 0 };
    int m_nLine { 1 };
    CParserBase* m_pParser { nullptr };
    FILE* m_pIn { stdin };
    FILE* m_pOut { stdout };
    FILE* m_pErr { stderr };

protected:
    const LexTables& m_Tables;

private:
    int Step(int state, int ch) const;
    int AcceptOf(int state) const;
    bool HasTransitions(int state) const;
    bool GrowText();

    std::unique_ptr<char[]> m_Text;
    std::unique_ptr<int[]> m_States;
    std::unique_ptr<int[]> m_Unput;
};
