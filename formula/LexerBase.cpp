/*
 * Scans text with a table-driven automaton: Scan reads characters through Input, takes a state
 * from Step for each, then backs up to the longest accepted prefix and runs its Action. Characters
 * read too far go back through Unput onto a stack that Input empties before reading on. The text
 * and state arrays run in parallel, one state for each character, and must grow together. Create
 * has to succeed before Scan can do anything, and after an overflow Scan returns 0 until Reset.
 */
#include "formula/LexerBase.h"

#include <climits>
#include <cstring>
#include <new>

namespace {

// Twice the old size (100 from nothing), the limit when doubling overflows, cut to the limit;
// 0 when the buffer may not grow.
int GrownSize(int size, int limit) {
    int grown = size == 0 ? 100 : size > INT_MAX / 2 ? (limit ? limit : INT_MAX) : size * 2;
    if (limit && grown > limit) grown = limit;
    // With a limit of 1000, size 800 gives 1600 cut to 1000, and size 1000 gives 0 because nothing
    // was gained.
    return grown > size ? grown : 0;
}

}  // namespace

CLexerBase::~CLexerBase() { Destroy(); }

bool CLexerBase::Create(CParserBase* pParser) {
    m_pParser = pParser;
    if (m_nTextSize < 0 || m_nTextSize == INT_MAX || m_nUnputSize < 0) return false;
    // One slot beyond the size leaves room for the closing 0 when the text is full.
    m_Text.reset(new (std::nothrow) char[(size_t)m_nTextSize + 1]);
    m_States.reset(new (std::nothrow) int[(size_t)m_nTextSize + 1]);
    m_Unput.reset(new (std::nothrow) int[(size_t)m_nUnputSize + 1]);
    if (!m_Text || !m_States || !m_Unput) {
        Destroy();
        return false;
    }
    m_pText = m_Text.get();
    m_pText[0] = 0;
    Reset();
    return true;
}

void CLexerBase::Reset() {
    m_nTextLength = 0;
    m_nLine = 1;
    m_nUnputCount = 0;
    m_bMore = m_bReject = 0;
    m_bAtLineStart = m_bTokenAtLineStart = 1;
    m_nStartCondition = 0;
    m_bOverflow = 0;
}

void CLexerBase::Destroy() {
    m_Text.reset();
    m_States.reset();
    m_Unput.reset();
    m_pText = nullptr;
}

int CLexerBase::GetChar() {
    if (!m_pIn) return -1;
    int c = std::fgetc(m_pIn);
    return c == EOF ? -1 : c;
}

int CLexerBase::Input() {
    int c = m_nUnputCount > 0 ? m_Unput[--m_nUnputCount] : GetChar();
    // Unput takes the line back, so a newline that is read twice counts once.
    if (c == '\n') ++m_nLine;
    return c;
}

void CLexerBase::Output(int ch) {
    if (m_pOut) std::fputc(ch, m_pOut);
}

void CLexerBase::Unput(int ch) {
    if (m_nUnputCount >= m_nUnputSize) {
        int size = GrownSize(m_nUnputSize, m_nUnputLimit);
        std::unique_ptr<int[]> grown(size ? new (std::nothrow) int[(size_t)size + 1] : nullptr);
        if (!grown) {
            OnUnputOverflow();
            m_bOverflow = 1;
            return;
        }
        std::memcpy(grown.get(), m_Unput.get(), sizeof(int) * m_nUnputCount);
        m_Unput = std::move(grown);
        m_nUnputSize = size;
    }
    m_Unput[m_nUnputCount++] = ch;
    if (ch == '\n') --m_nLine;
}

void CLexerBase::OnTextOverflow() {
    char text[64];
    std::snprintf(text, sizeof text, "lexer text buffer overflow (%d)", m_nTextSize);
    Error(text);
}

void CLexerBase::OnUnputOverflow() {
    char text[64];
    std::snprintf(text, sizeof text, "lexer unput buffer overflow (%d)", m_nUnputSize);
    Error(text);
}

void CLexerBase::Error(const char* text) {
    if (!m_pErr) return;
    std::fputs(text, m_pErr);
    std::fputc('\n', m_pErr);
}

bool CLexerBase::GrowText() {
    int size = GrownSize(m_nTextSize, m_nTextLimit);
    std::unique_ptr<char[]> text(size ? new (std::nothrow) char[(size_t)size + 1] : nullptr);
    std::unique_ptr<int[]> states(size ? new (std::nothrow) int[(size_t)size + 1] : nullptr);
    // Neither array is replaced until both exist, so a failure leaves the old pair whole.
    if (!text || !states) return false;
    std::memcpy(text.get(), m_Text.get(), m_nTextLength);
    std::memcpy(states.get(), m_States.get(), sizeof(int) * m_nTextLength);
    m_Text = std::move(text);
    m_States = std::move(states);
    m_pText = m_Text.get();
    m_nTextSize = size;
    return true;
}

int CLexerBase::Step(int state, int ch) const {
    for (int guard = 0; state > 0 && state < m_Tables.nStates && guard < m_Tables.nStates; ++guard) {
        const LexState& st = m_Tables.pStates[state];
        // A slot counts only if its check names this state, because states share the transition
        // table. With base 40 and ch 65, slot 105 is tried; on a mismatch def -7 means go to state
        // 7, def 0 means no move, and def 7 repeats the search with state 7's base. The guard ends
        // a chain that would run in a circle.
        int i = st.base + ch;
        if (i >= 0 && i < m_Tables.nTransitions && m_Tables.pTransitions[i].check == state)
            return m_Tables.pTransitions[i].next;
        if (st.def < 0) return -st.def;
        if (st.def == 0) return 0;
        state = st.def;
    }
    return 0;
}

int CLexerBase::AcceptOf(int state) const {
    return state > 0 && state < m_Tables.nStates ? m_Tables.pStates[state].accept : 0;
}

bool CLexerBase::HasTransitions(int state) const {
    const LexState& st = m_Tables.pStates[state];
    return st.def != 0 || st.base != 0;
}

int CLexerBase::Scan() {
    for (;;) {
        if (m_bOverflow || !m_pText) return 0;
        if (!m_bMore) {
            m_nTextLength = 0;
            m_bTokenAtLineStart = m_bAtLineStart;
        }
        m_bMore = 0;
        // After m_bMore the new match is added to this much old text, and backing up stops short
        // of it.
        const int kept = m_nTextLength;
        // Condition 0 starts in state 1, or in state 2 at the start of a line.
        const int start = 1 + m_nStartCondition + (m_bAtLineStart ? 1 : 0);
        int state = start;
        int c;
        while ((c = Input()) != -1) {
            if (m_nTextLength >= m_nTextSize && !GrowText()) {
                OnTextOverflow();
                m_bOverflow = 1;
                return 0;
            }
            state = Step(state, c);
            m_pText[m_nTextLength] = (char)c;
            m_States[m_nTextLength++] = state;
            // A state with no way out ends the match at once, without reading a further character.
            // State 0 is tested first.
            if (state == 0 || !HasTransitions(state)) break;
        }

        // The end of the input: actions on the end, then ask whether more input follows.
        if (m_nTextLength == kept) {
            m_pText[m_nTextLength] = 0;
            if (int accept = AcceptOf(start)) {
                m_bReturn = 1;
                int token = Action(accept);
                if (m_bReturn) return token;
            }
            // A true result from Wrap means the input is over; otherwise the loop reads on.
            if (Wrap()) {
                m_nStartCondition = 0;
                m_bAtLineStart = m_bTokenAtLineStart = 1;
                return 0;
            }
            continue;
        }

        // The longest accepted prefix; with reject the next action, then shorter matches.
        int length = m_nTextLength;
        // Characters go back last first, so Input returns them in their order.
        bool matched = false;
        while (!matched) {
            while (length > kept + 1 && AcceptOf(m_States[length - 1]) == 0) Unput((unsigned char)m_pText[--length]);
            int accept = AcceptOf(m_States[length - 1]);
            if (accept == 0) {
                // Nothing matches the first character: it is copied out and scanning goes on.
                int first = (unsigned char)m_pText[length - 1];
                Output(first);
                m_bAtLineStart = first == '\n';
                break;
            }
            m_nTextLength = length;
            m_pText[length] = 0;
            m_bAtLineStart = m_pText[length - 1] == '\n';
            const int16_t* list = nullptr;
            int single = accept;
            // A negative accept points into the lists: -12 means the actions from entry 12 on, up
            // to the first value of 0 or less. A positive one is a single action.
            if (accept < 0 && m_Tables.pAcceptLists) list = m_Tables.pAcceptLists - accept;
            for (int k = 0;; ++k) {
                int action = list ? list[k] : (k == 0 ? single : 0);
                if (action <= 0) break;
                m_bReject = 0;
                // Set before each call: an action that clears m_bReturn lets scanning go on, and
                // its return value is ignored.
                m_bReturn = 1;
                int token = Action(action);
                if (m_bReject) continue;
                if (m_bReturn) return token;
                matched = true;
                break;
            }
            if (matched || length <= kept + 1) {
                matched = true;
                break;
            }
            // Every action rejected: a shorter match.
            Unput((unsigned char)m_pText[--length]);
        }
    }
}
