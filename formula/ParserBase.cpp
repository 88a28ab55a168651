/*
 * Parse resets the counters, pushes state 0 and hands over to Work, which fetches a token only
 * when the state on top needs one, asks Lookup what to do, and then shifts, reduces, accepts or
 * recovers. States and values lie in two parallel arrays indexed by m_nTop; the result and
 * lookahead cells carry single values between the stack, the lexer and the actions. Create must
 * succeed first, or Parse returns 1. A failure inside Work ends in Abort, which unwinds the stack
 * through the destructors if m_bDestroyOnAbort is set.
 */
#include "formula/ParserBase.h"

#include <climits>
#include <cstring>
#include <new>

#include "formula/LexerBase.h"

CParserBase::~CParserBase() { Destroy(); }

bool CParserBase::Create(CLexerBase* pLexer) {
    m_pLexer = pLexer;
    if (m_nCapacity < 1) m_nCapacity = 1;
    m_States.reset(new (std::nothrow) int16_t[m_nCapacity]);
    m_Values = AllocValues(m_nCapacity);
    m_Result = AllocValues(1);
    m_LookaheadValue = AllocValues(1);
    // Parse tests only m_States, so a partial allocation is given up as a whole to make that one
    // test enough.
    if (!m_States || !m_Values || !m_Result || !m_LookaheadValue) {
        Destroy();
        return false;
    }
    return true;
}

void CParserBase::Destroy() {
    m_States.reset();
    m_Values.reset();
    m_Result.reset();
    m_LookaheadValue.reset();
}

std::unique_ptr<BYTE[]> CParserBase::AllocValues(int n) {
    // The closing parentheses zero the cells; when memory runs out the pointer is null, which
    // Create and Push test for.
    return std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[(size_t)n * m_nValueSize]());
}

void CParserBase::CopyValues(BYTE* to, const BYTE* from, int n) { std::memmove(to, from, (size_t)n * m_nValueSize); }

void CParserBase::CopyStackToResult(int index) {
    CopyValues(m_Result.get(), m_Values.get() + (size_t)index * m_nValueSize, 1);
}
void CParserBase::CopyResultToStack(int index) {
    CopyValues(m_Values.get() + (size_t)index * m_nValueSize, m_Result.get(), 1);
}
void CParserBase::CopyLookaheadToResult() { CopyValues(m_Result.get(), m_LookaheadValue.get(), 1); }
void CParserBase::CopyResultToLookahead() { CopyValues(m_LookaheadValue.get(), m_Result.get(), 1); }
void CParserBase::CopyLookaheadToStack(int index) {
    CopyValues(m_Values.get() + (size_t)index * m_nValueSize, m_LookaheadValue.get(), 1);
}

// Without a lexer the input counts as empty, since 0 is the end token.
int CParserBase::GetToken() { return m_pLexer ? m_pLexer->Scan() : 0; }

void CParserBase::ClearLookahead() { m_bHaveLookahead = 0; }

void CParserBase::Discard(int) {}

void CParserBase::SyntaxError() { Error("syntax error"); }

void CParserBase::StackOverflow() {
    char text[64];
    std::snprintf(text, sizeof text, "parser stack overflow (%d)", m_nCapacity);
    Error(text);
}

void CParserBase::Error(const char* text) {
    if (!m_pErr) return;
    std::fputs(text, m_pErr);
    std::fputc('\n', m_pErr);
}

int CParserBase::Parse() {
    m_nTop = -1;
    m_bHaveLookahead = 0;
    m_nErrorCounter = 0;
    m_nErrorCount = 0;
    m_nToken = -1;
    if (!m_States || !Push(0)) return 1;
    return Work();
}

bool CParserBase::Push(int state) {
    if (m_nTop + 1 >= m_nCapacity) {
        // The capacity doubles up to the limit: 100 becomes 200, or 150 under a limit of 150. At
        // 150 it cannot rise, both pointers stay null, and the overflow is reported with the old
        // stack intact.
        int size = m_nCapacity > INT_MAX / 2 ? (m_nCapacityLimit ? m_nCapacityLimit : INT_MAX) : m_nCapacity * 2;
        if (m_nCapacityLimit && size > m_nCapacityLimit) size = m_nCapacityLimit;
        std::unique_ptr<int16_t[]> states(size > m_nCapacity ? new (std::nothrow) int16_t[size] : nullptr);
        std::unique_ptr<BYTE[]> values(size > m_nCapacity ? AllocValues(size) : nullptr);
        if (!states || !values) {
            StackOverflow();
            return false;
        }
        // The members change only after both allocations have succeeded, so the two arrays keep
        // the same capacity.
        std::memcpy(states.get(), m_States.get(), sizeof(int16_t) * (m_nTop + 1));
        CopyValues(values.get(), m_Values.get(), m_nTop + 1);
        m_States = std::move(states);
        m_Values = std::move(values);
        m_nCapacity = size;
    }
    m_States[++m_nTop] = (int16_t)state;
    return true;
}

// A default of PARSE_CONTINUE names another row to try with the same token. An entry must
// therefore belong to the current row, not to the starting state. The guard turns a chain that
// loops into an error after nStates + 1 steps.
void CParserBase::Lookup(int state, int token, int* pType, int* pValue) const {
    int row = state;
    for (int guard = 0; guard <= m_Tables.nStates; ++guard) {
        const ParseState& st = m_Tables.pStates[row];
        if (st.needsLookahead) {
            int i = st.base + token;
            if (i >= 0 && i < m_Tables.nActions && m_Tables.pActions[i].check == row) {
                *pType = m_Tables.pActions[i].type;
                *pValue = m_Tables.pActions[i].value;
                return;
            }
        }
        *pType = st.defaultType;
        *pValue = st.defaultValue;
        if (*pType != PARSE_CONTINUE) return;
        row = *pValue;
    }
    *pType = PARSE_ERROR;
}

void CParserBase::PopWithDestructor() {
    const int state = m_States[m_nTop];
    const int destructor = m_Tables.pDestructors ? m_Tables.pDestructors[state] : -1;
    // The value is saved before the pop, because the destructor action reads it from the result
    // cell.
    if (destructor >= 0) CopyStackToResult(m_nTop);
    --m_nTop;
    if (destructor >= 0) Action(destructor);
}

int CParserBase::Abort() {
    if (m_bDestroyOnAbort) {
        while (m_nTop >= 0) PopWithDestructor();
        ClearLookahead();
    }
    return 1;
}

CParserBase::Next CParserBase::Recover(int pop) {
    // A counter below 3 means that a token was shifted since the last recovery, or that none is
    // under way. States are popped until one can shift the error token. A positive pop passes over
    // that many such states first: with 1, the first is discarded and the second is used.
    if (m_nErrorCounter < 3 || pop > 0) {
        for (;;) {
            if (m_nTop < 0) return ABORTED;
            int type, value;
            Lookup(m_States[m_nTop], PARSE_TOKEN_ERROR, &type, &value);
            if (type == PARSE_SHIFT && pop <= 0) {
                if (!Push(value)) return ABORTED;
                m_nErrorCounter = 3;
                return CONTINUE;
            }
            if (type == PARSE_SHIFT) --pop;
            PopWithDestructor();
            if (m_nTop < 0) return ABORTED;
        }
    }
    // No token was shifted since the last recovery: drop the lookahead and try the next.
    if (!m_bHaveLookahead) return CONTINUE;
    // Nothing follows the end token, so dropping it would only fetch the end again.
    if (m_nToken == PARSE_TOKEN_END) return ABORTED;
    Discard(m_nToken);
    ClearLookahead();
    return CONTINUE;
}

int CParserBase::Work() {
    for (;;) {
        const int state = m_States[m_nTop];
        if (m_Tables.pStates[state].needsLookahead && !m_bHaveLookahead) {
            m_nToken = GetToken();
            if (m_nToken < 0) m_nToken = 0;
            m_bHaveLookahead = 1;
        }
        int type, value;
        Lookup(state, m_nToken, &type, &value);
        Next next = CONTINUE;
        switch (type) {
        case PARSE_SHIFT:
            // Recovery sets this to 3, so errors are reported again after three shifted tokens.
            if (m_nErrorCounter > 0) --m_nErrorCounter;
            if (!Push(value)) return Abort();
            CopyLookaheadToStack(m_nTop);
            m_bHaveLookahead = 0;
            break;
        case PARSE_REDUCE: {
            const ParseRule& rule = m_Tables.pRules[value];
            m_nRuleLength = rule.length;
            if (rule.action >= 0) {
                // The result starts as the rule's first value, which an action that sets nothing
                // passes on. With m_nTop 5 and length 3, that is slot 5 - 3 + 1 = 3.
                if (rule.length > 0) CopyStackToResult(m_nTop - rule.length + 1);
                m_bErrorRaised = 0;
                Action(rule.action);
                if (m_bErrorRaised) {
                    // The action took care of the rule's values.
                    ++m_nErrorCount;
                    m_nTop -= rule.length;
                    next = Recover(m_nErrorPop);
                    break;
                }
            }
            m_nTop -= rule.length;
            // The pop bares the state below the rule; its goto row, or the fallback rows in turn,
            // give the state to enter.
            int from = m_States[m_nTop], target = -1;
            for (int guard = 0; from >= 0 && guard <= m_Tables.nStates; ++guard) {
                int j = rule.lhs + m_Tables.pGotoRows[from].base;
                if (j >= 0 && j < m_Tables.nGotos && m_Tables.pGotos[j].check == from) {
                    target = m_Tables.pGotos[j].next;
                    break;
                }
                from = m_Tables.pGotoRows[from].fallback;
            }
            if (target < 0 || !Push(target)) {
                int destructor = target >= 0 && m_Tables.pDestructors ? m_Tables.pDestructors[target] : -1;
                if (destructor >= 0) Action(destructor);
                return Abort();
            }
            // A non-empty rule without an action needs no copy: the new state takes the slot where
            // its first value still lies.
            if (rule.action >= 0) CopyResultToStack(m_nTop);
            break;
        }
        case PARSE_ACCEPT:
            return 0;
        default:
            // While the counter is above 0, a further error is neither counted nor reported.
            if (m_nErrorCounter == 0) {
                ++m_nErrorCount;
                SyntaxError();
            }
            next = Recover(0);
            break;
        }
        if (next == ABORTED) return Abort();
    }
}
