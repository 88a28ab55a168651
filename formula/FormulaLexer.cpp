/*
 * Turns formula source into tokens for the parser. Start must come first, as it sets the text, the
 * parameters and the symbol table. The table-driven base class reads bytes through GetChar, gives
 * them back through Unput and calls Action with the number of the matched rule. Action puts the
 * token's value into the parser's lookahead cell and returns the token code, or clears m_bReturn
 * so that scanning goes on. Names and string literals have handlers of their own; names that are
 * neither parameters nor calls are shared through a hash table.
 */
#include "formula/FormulaLexer.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "formula/FormulaParser.h"
#include "formula/FormulaTables.h"
#include "platform/core/String.h"

// ---------------------------------------------------------------------------------------------
// Symbols

int CFormulaSymbolTable::Hash(const char* name) {
    int32_t h = 0;
    // Shifts in unsigned arithmetic to avoid signed overflow: "AB" gives 65, then 130 ^ 66 = 192.
    // Bytes above 127 count as negative, so the remainder can be negative and its sign is dropped
    // below.
    for (const char* p = name; *p; ++p) h = (int32_t)((uint32_t)h * 2) ^ (int32_t)(signed char)*p;
    int bucket = h % BUCKETS;
    return bucket < 0 ? -bucket : bucket;
}

FormulaSymbol* CFormulaSymbolTable::Lookup(const char* name) {
    std::unique_ptr<FormulaSymbol>& head = m_Buckets[Hash(name)];
    for (FormulaSymbol* s = head.get(); s; s = s->next.get())
        if (std::strcmp(s->name.get(), name) == 0) return s;
    // An unknown name is added, so equal spellings yield the same symbol. Its address stays valid
    // as the chain grows, because only the owning pointers move.
    auto entry = std::make_unique<FormulaSymbol>();
    size_t length = std::strlen(name) + 1;
    entry->name.reset(new char[length]);
    std::memcpy(entry->name.get(), name, length);
    // The old chain has to be taken over before head is replaced, or it would be lost.
    entry->next = std::move(head);
    head = std::move(entry);
    return head.get();
}

// ---------------------------------------------------------------------------------------------
// The lexer

namespace {

constexpr int kMaxStringContent = 300;

template <class T>
void PutValue(BYTE* cell, const T& value) {
    // Clears the whole cell, so that a short value leaves no bytes of an earlier token behind it.
    std::memset(cell, 0, FORMULA_VALUE_SIZE);
    std::memcpy(cell, &value, sizeof value);
}

}  // namespace

CFormulaLexer::CFormulaLexer() : CLexerBase(g_FormulaLexTables) {
    m_pIn = m_pOut = m_pErr = nullptr;
}

CFormulaParser* CFormulaLexer::Parser() const { return static_cast<CFormulaParser*>(m_pParser); }

bool CFormulaLexer::Start(CFormulaSymbolTable* pSymbols, const FormulaParam* pParams, const char* pszSource,
                          CFormulaParser* pParser) {
    m_pSymbols = pSymbols;
    m_pParams = pParams;
    // The text is not copied and must outlive the scan. Null is read as an empty source.
    m_pSource = m_pPos = pszSource ? pszSource : "";
    return Create(pParser);
}

int CFormulaLexer::GetChar() {
    if (!*m_pPos) return -1;
    // Returned unsigned, so that a 0xFF byte is not mistaken for the end mark -1. The end is not
    // stepped over, so further calls give -1 again.
    return (unsigned char)*m_pPos++;
}

void CFormulaLexer::Unput(int) {
    // The byte passed in is not needed, since the source still holds it; stepping back is enough.
    // A returned line feed also takes back its line count.
    if (m_pPos <= m_pSource) return;
    --m_pPos;
    if (*m_pPos == '\n') --m_nLine;
}

// The engine's own failures (a buffer that cannot grow) fail the compilation.
void CFormulaLexer::Error(const char* text) { Count(text); }

void CFormulaLexer::Report(const char* message, bool warning) {
    if (CFormulaParser* p = Parser()) p->Report(message, m_nLine, warning);
}

void CFormulaLexer::Count(const char* message) {
    if (CFormulaParser* p = Parser()) p->Error(message);
}

int CFormulaLexer::Action(int n) {
    const FormulaLexRule& rule = g_FormulaLexRules[n];
    BYTE* value = m_pParser ? Parser()->Lookahead() : nullptr;
    auto put = [&](auto v) {
        if (value) PutValue(value, v);
    };
    switch (rule.kind) {
    case LEX_Real: {
        errno = 0;
        double v = std::strtod(m_pText, nullptr);
        // ERANGE can also mean a number too close to zero; only an infinite result is reported.
        if (errno == ERANGE && std::isinf(v)) Report("number too big", false);
        put(v);
        return TOK_REAL;
    }
    case LEX_Integer: {
        errno = 0;
        // Read in 64 bits so that 3000000000 is seen as too big.
        long long v = std::strtoll(m_pText, nullptr, 10);
        // An integer that does not fit its 32 bits fails the compilation instead of wrapping.
        if (errno == ERANGE || v > INT_MAX) {
            Count("number too big");
            v = INT_MAX;
        }
        put((int32_t)v);
        return TOK_INT;
    }
    case LEX_Keyword:
        put((int32_t)rule.args[1]);
        return rule.args[0];
    case LEX_ColorHex: {
        int32_t rgb = (int32_t)std::strtol(m_pText + 5, nullptr, 16);  // rrggbb
        // Swaps red and blue into the order of a Windows colour value: FF8000 becomes 0x0080FF.
        put((int32_t)(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16)));
        return TOK_COLOR;
    }
    case LEX_LineThick:
        put((int32_t)(m_pText[m_nTextLength - 1] - '0'));
        return TOK_THICK;
    case LEX_Leg:
        // Leg A gives 1, B gives 2.
        put((int32_t)(m_pText[0] - 64));
        return TOK_LEG;
    case LEX_Identifier:
        return Identifier();
    case LEX_String:
        return StringLiteral();
    case LEX_Skip:
        m_bReturn = 0;
        return 0;
    case LEX_Illegal: {
        CString text;
        text.Format("非法字符 '0x%02x',跳过", (unsigned char)m_pText[0]);
        Report(text, true);
        m_bReturn = 0;
        return 0;
    }
    default:
        m_bReturn = 0;
        return 0;
    }
}

int CFormulaLexer::Identifier() {
    BYTE* value = m_pParser ? Parser()->Lookahead() : nullptr;
    // Parameters are tried first and so hide a variable of the same name. The list ends at the
    // first empty name or after six.
    for (int i = 0; m_pParams && i < 6 && m_pParams[i].name[0]; ++i) {
        if (std::strncmp(m_pParams[i].name, m_pText, sizeof m_pParams[i].name) != 0) continue;
        if (value) PutValue(value, (int32_t)i);
        return TOK_PARAM;
    }
    // Looks at the byte directly behind the name, so a space before the parenthesis makes it a
    // variable.
    if (*m_pPos == '(') {
        Report("使用未知函数", false);
        return TOK_UNDEF;
    }
    FormulaSymbol* symbol = m_pSymbols ? m_pSymbols->Lookup(m_pText) : nullptr;
    if (value) PutValue(value, symbol);
    return TOK_VAR;
}

int CFormulaLexer::StringLiteral() {
    const char quote = m_pText[0];
    // The matched text begins with the opening quote; the content is read from the source here,
    // beyond the engine's own match.
    const char* first = m_pPos;
    int count = 0;
    for (;;) {
        if (count == kMaxStringContent) {
            // 300 bytes taken: only the closing quote may follow.
            if (*m_pPos != quote) {
                Report("字符串错", false);
                m_bReturn = 0;
                return 0;
            }
            ++m_pPos;
            break;
        }
        int c = GetChar();
        if (c < 0) {
            Report("字符串错", false);
            m_bReturn = 0;
            return 0;
        }
        if (c == quote && count > 0) break;  // the byte after the opening quote always belongs
        ++count;
    }
    // Both offsets are inclusive and count from the start of the source: for 'abc' with its quote
    // at 10 they are 11 and 13.
    const ptrdiff_t from = first - m_pSource, to = from + count - 1;
    if (to > 32767) {
        // The offsets are 16 bits wide.
        Count("字符串错");
        m_bReturn = 0;
        return 0;
    }
    BYTE* value = m_pParser ? Parser()->Lookahead() : nullptr;
    if (value) {
        std::memset(value, 0, FORMULA_VALUE_SIZE);
        int16_t offsets[2] { (int16_t)from, (int16_t)to };
        std::memcpy(value, offsets, sizeof offsets);
    }
    return TOK_STRING;
}
