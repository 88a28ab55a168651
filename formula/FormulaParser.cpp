/*
 * Compiles formula source into a CompiledFormula in one pass: CompileFormulaText runs Compile,
 * Parse and Finish in that order and stops at the first that fails. During Parse, Action is called
 * with rule numbers and builds nodes bottom-up, passing small byte-copied values from rule to rule
 * and moving finished trees into the statement table. Statements, arguments, styles and strings
 * are known by index or offset rather than by pointer, since their tables grow while parsing. A
 * failed helper returns -1 or 0 after raising an error, and Finish turns the error count into the
 * result.
 */
#include "formula/FormulaParser.h"

#include <cstring>

#include "formula/FormulaIndex.h"
#include "formula/FormulaTables.h"
#include "formula/FormulaVocabulary.h"
#include "platform/core/Collections.h"

namespace {

constexpr int kTableStep = 20;
constexpr int kMaxStatementsBeforeGrowth = 320;  // so at most 340
constexpr int kMaxArgsBeforeGrowth = 1280;       // 1300
constexpr int kMaxStylesBeforeGrowth = 400;      // 420

FormulaArg Item(int16_t kind, int32_t id, int32_t leg = 0) {
    FormulaArg a {};
    a.kind = kind;
    a.leaf.id = id;
    a.leaf.leg = leg;
    return a;
}

FormulaArg NumberItem(double v) {
    FormulaArg a {};
    a.kind = FN_NUMBER;
    a.number = v;
    return a;
}

// Red takes the lowest byte: (255, 128, 0) gives 255 + 256 * 128 = 33023. Each part is cut to 8
// bits, so 256 counts as 0 and cannot spill into the next colour.
int32_t RgbValue(int32_t r, int32_t g, int32_t b) { return (r & 255) + 256 * (g & 255) + 65536 * (b & 255); }

}  // namespace

CFormulaParser::CFormulaParser() : CParserBase(g_FormulaParseTables, FORMULA_VALUE_SIZE) { m_pErr = nullptr; }

CFormulaParser::~CFormulaParser() {
    // Both calls come while the object is still a CFormulaParser: virtual calls made from the
    // base's destructor would no longer reach this class's Action.
    m_Lexer.Destroy();
    Destroy();
}

bool CFormulaParser::Compile(CompiledFormula* pFormula, const char* pszSource, CFormulaReportTarget* pTarget,
                             int nType) {
    m_nErrors = 0;
    if (!Create(&m_Lexer)) return false;
    m_nType = nType;
    m_pTarget = pTarget;
    m_pFormula = pFormula;
    pFormula->m_pStatements = AllocFormulaMemory(kTableStep * sizeof(FormulaStatement));
    pFormula->m_pArgs = AllocFormulaMemory(kTableStep * sizeof(FormulaArg));
    pFormula->m_pStyles = AllocFormulaMemory(kTableStep * sizeof(FormulaStyle));
    if (!pFormula->m_pStatements || !pFormula->m_pArgs || !pFormula->m_pStyles) return false;
    FormulaStatement* statements = pFormula->GetStatements();
    // The three -1 stand for no first style, no last style and no name. AddStatement fills in the
    // root alone, so a hidden statement keeps them to the end.
    for (int i = 0; i < kTableStep; ++i) statements[i] = { 0, 0, -1, -1, -1 };
    m_nStatementCapacity = m_nArgCapacity = m_nStyleCapacity = kTableStep;
    return m_Lexer.Start(&m_Symbols, pFormula->m_Params, pszSource, this);
}

int CFormulaParser::Finish() {
    CompiledFormula& f = *m_pFormula;
    if (f.m_nStatementCount == 0) return 1;
    // A table with nothing in it is released, so that a handle of 0 goes with a count of 0.
    if (f.m_nArgCount == 0 && f.m_pArgs) {
        FreeFormulaMemory(f.m_pArgs);
        f.m_pArgs = 0;
        m_nArgCapacity = 0;
    }
    if (f.m_nStyleCount == 0 && f.m_pStyles) {
        FreeFormulaMemory(f.m_pStyles);
        f.m_pStyles = 0;
        m_nStyleCapacity = 0;
    }
    return m_nErrors > 0 ? 1 : 0;
}

void CFormulaParser::Error(const char* text) {
    // Errors past the second are silent but still counted, because Finish decides by the count.
    if (m_nErrors < 2) Report(text, m_Lexer.m_nLine, false);
    ++m_nErrors;
}

void CFormulaParser::Report(const char* message, int line, bool warning) {
    if (!m_pTarget || m_pTarget->m_bQuiet) return;
    // The caption is set before the first message only. The text gathers in the target and goes
    // out whole each time, and nothing here empties it between compilations.
    if (m_pTarget->m_strMessages.IsEmpty()) m_pTarget->SetResultCaption("编译结果");
    m_pTarget->m_strMessages.AppendFormat("%s,行号%2d : %s\r\n", warning ? "警告" : "错误", line, message);
    m_pTarget->ShowMessages(m_pTarget->m_strMessages);
}

// ---------------------------------------------------------------------------------------------
// Tables of the record

int CFormulaParser::AddStatement(uint32_t root) {
    CompiledFormula& f = *m_pFormula;
    if (f.m_nStatementCount >= m_nStatementCapacity) {
        // With 320 statements in use the limit test still passes and the table grows to 340; with
        // 340 in use it refuses before any memory is asked for. On -1 the tree still belongs to
        // the caller, who frees it with Refuse.
        if (f.m_nStatementCount > kMaxStatementsBeforeGrowth
            || !ResizeFormulaMemory(f.m_pStatements, (m_nStatementCapacity + kTableStep) * sizeof(FormulaStatement))) {
            RaiseError();
            return -1;
        }
        FormulaStatement* statements = f.GetStatements();
        for (int i = m_nStatementCapacity; i < m_nStatementCapacity + kTableStep; ++i)
            statements[i] = { 0, 0, -1, -1, -1 };
        m_nStatementCapacity += kTableStep;
    }
    f.GetStatements()[f.m_nStatementCount].root = root;
    return f.m_nStatementCount++;
}

void CFormulaParser::AddOutput(FormulaSymbol* pName, uint32_t root, int16_t firstStyle, int16_t lastStyle) {
    int i = AddStatement(root);
    if (i < 0) {
        Refuse(root);
        // -1 makes a later use of the name report an unassigned variable instead of pointing at a
        // statement that was not stored.
        if (pName) pName->statement = -1;
        return;
    }
    FormulaStatement& s = m_pFormula->GetStatements()[i];
    s.kind = FORMULA_OUTPUT;
    s.firstStyle = firstStyle;
    s.lastStyle = lastStyle;
    if (!pName) return;
    pName->statement = (int16_t)i;
    int offset = AddString(pName->name.get(), (int)std::strlen(pName->name.get()));
    // AddString allocates, so the statement is looked up again by index rather than through the
    // earlier reference. A failed string gives -1, which leaves the output nameless.
    m_pFormula->GetStatements()[i].nameOffset = (int16_t)offset;
}

int CFormulaParser::AddArg(const FormulaArg& item) {
    CompiledFormula& f = *m_pFormula;
    if (f.m_nArgCount >= m_nArgCapacity) {
        if (f.m_nArgCount > kMaxArgsBeforeGrowth) {
            RaiseError();
            return -1;
        }
        // A missing table is made here with 20 entries. Its capacity must be 0 at that point,
        // because both branches add the same step to it.
        bool ok = f.m_pArgs ? ResizeFormulaMemory(f.m_pArgs, (m_nArgCapacity + kTableStep) * sizeof(FormulaArg))
                            : (f.m_pArgs = AllocFormulaMemory(kTableStep * sizeof(FormulaArg))) != 0;
        if (!ok) {
            RaiseError();
            return -1;
        }
        m_nArgCapacity += kTableStep;
    }
    std::memcpy(f.GetArgs() + f.m_nArgCount, &item, sizeof item);
    return f.m_nArgCount++;
}

int CFormulaParser::AddStyle(const FormulaStyle& style) {
    CompiledFormula& f = *m_pFormula;
    if (f.m_nStyleCount >= m_nStyleCapacity) {
        if (f.m_nStyleCount > kMaxStylesBeforeGrowth
            || !ResizeFormulaMemory(f.m_pStyles, (m_nStyleCapacity + kTableStep) * sizeof(FormulaStyle))) {
            RaiseError();
            return -1;
        }
        m_nStyleCapacity += kTableStep;
    }
    std::memcpy(f.GetStyles() + f.m_nStyleCount, &style, sizeof style);
    return f.m_nStyleCount++;
}

int CFormulaParser::AddString(const char* bytes, int length) {
    CompiledFormula& f = *m_pFormula;
    // The 1 is for the closing 0. In an empty pool a text of 3 bytes gets offset 0 and sets the
    // size to 4, so the next text starts at 4.
    const int size = f.m_nPoolSize + length + 1;
    // The pool's size and offsets are 16 bits wide.
    if (size > 32767) {
        Error("字符串错");
        RaiseError();
        return -1;
    }
    bool ok = f.m_pPool ? ResizeFormulaMemory(f.m_pPool, size) : (f.m_pPool = AllocFormulaMemory(size)) != 0;
    if (!ok) {
        RaiseError();
        return -1;
    }
    char* pool = (char*)f.GetPool();
    std::memcpy(pool + f.m_nPoolSize, bytes, length);
    pool[f.m_nPoolSize + length] = 0;
    int offset = f.m_nPoolSize;
    f.m_nPoolSize = (int16_t)size;
    return offset;
}

uint32_t CFormulaParser::MakeNode(int16_t kind, const void* payload) {
    // The node count is 16 bits wide.
    if (m_pFormula->m_nNodeCount >= 32767) {
        Error("表达式错误");
        RaiseError();
        return 0;
    }
    uint32_t node = AllocFormulaMemory(sizeof(FormulaNode));
    auto* n = (FormulaNode*)FormulaMemory(node);
    if (!n) {
        RaiseError();
        return 0;
    }
    n->kind = kind;
    // The whole payload is copied whatever the kind, so the caller's object must be at least that
    // large.
    std::memcpy(n->payload, payload, sizeof n->payload);
    ++m_pFormula->m_nNodeCount;
    return node;
}

uint32_t CFormulaParser::MakeOperator(int16_t kind, uint32_t left, uint32_t right) {
    FormulaOperands op { left, right };
    uint32_t node = MakeNode(kind, &op);
    if (!node) {
        // Without a parent node nothing else would hold the operands, so both trees are freed
        // here. For a one-operand operator right is 0.
        Refuse(left);
        Refuse(right);
    }
    return node;
}

uint32_t CFormulaParser::MakeCallNode(int16_t func, CArray<FormulaArg>* pArgs) {
    const int count = pArgs ? pArgs->GetSize() : 0;
    if (func >= FUNC_ZIG && func <= 2199 && count >= 2) {
        // ZIG(0..3, P): the price by its number, 0 open to 3 close.
        FormulaArg& a = pArgs->ElementAt(0);
        if (a.kind == FN_NUMBER && a.number < 4) a = Item(FN_SERIES, (int32_t)(a.number + 1));
    }
    // Only first and last are stored, so the arguments of one call must lie side by side in the
    // table. They do, because this loop adds them with no other AddArg in between. Without
    // arguments both stay -1.
    FormulaCall call { func, -1, -1, -1 };
    for (int k = 0; k < count; ++k) {
        int at = AddArg(pArgs->GetAt(k));
        if (at < 0) return 0;
        if (k == 0) call.first = (int16_t)at;
        call.last = (int16_t)at;
    }
    return MakeNode(FN_CALL, &call);
}

// A tree that no statement takes is freed.
void CFormulaParser::Refuse(uint32_t tree) {
    int16_t count = m_pFormula->m_nNodeCount;  // counted on a copy: the formula is packed
    FreeFormulaNode(tree, &count);
    m_pFormula->m_nNodeCount = count;
}

// ---------------------------------------------------------------------------------------------
// Actions

namespace {

// Value cells are bare bytes, so values are read and written by memcpy, which needs neither
// alignment nor a matching type. The type named must be the one the rule stored.
template <class T>
T ValueOf(const BYTE* cell) {
    T v;
    std::memcpy(&v, cell, sizeof v);
    return v;
}

template <class T>
void SetValue(BYTE* cell, const T& v) {
    // Cleared first, so that a short value leaves no bytes of an earlier one behind; T must fit in
    // 10 bytes.
    std::memset(cell, 0, FORMULA_VALUE_SIZE);
    std::memcpy(cell, &v, sizeof v);
}

}  // namespace

void CFormulaParser::Action(int n) {
    const int errorsBefore = m_nErrors;
    auto value = [&](int k) { return RuleValue(k); };
    auto i32 = [&](int k) { return ValueOf<int32_t>(value(k)); };
    auto root = [&](int k) { return ValueOf<uint32_t>(value(k)); };
    auto item = [&](int k) { return ValueOf<FormulaArg>(value(k)); };
    auto symbol = [&](int k) { return ValueOf<FormulaSymbol*>(value(k)); };
    auto args = [&](int k) { return ValueOf<CArray<FormulaArg>*>(value(k)); };
    BYTE* result = Result();
    auto setItem = [&](const FormulaArg& a) { SetValue(result, a); };
    auto setNode = [&](uint32_t node) { SetValue(result, node); };
    auto setStyle = [&](int16_t kind, int32_t v) { SetValue(result, FormulaStyle { kind, v }); };
    auto leaf = [&](const FormulaArg& a) { setNode(MakeNode(a.kind, a.payload)); };
    auto unassigned = [&](FormulaSymbol* s) {
        if (s && s->statement >= 0) return false;
        Error("使用未赋值变量");
        RaiseError();
        return true;
    };
    auto stringItem = [&](int k, int16_t kind) {
        int16_t offsets[2];
        std::memcpy(offsets, value(k), sizeof offsets);
        // The second offset is the last byte of the text, not the one after it: 4 and 6 give 3
        // bytes.
        int offset = AddString(m_Lexer.m_pSource + offsets[0], offsets[1] - offsets[0] + 1);
        if (offset >= 0) setItem(Item(kind, offset));
    };

    switch (n) {
    case RULE_ProgramError:
        LeaveRecovery();
        break;
    case RULE_Assign: {
        FormulaSymbol* s = symbol(1);
        // The expression was reduced before the name is updated, so an assignment that reads its
        // own name refers to the earlier statement. If statement 2 holds the name and the new one
        // is 5, the tree still points at 2.
        int i = AddStatement(root(3));
        if (i < 0) {
            Refuse(root(3));
            if (s) s->statement = -1;
            break;
        }
        m_pFormula->GetStatements()[i].kind = FORMULA_HIDDEN;
        if (s) s->statement = (int16_t)i;
        break;
    }
    case RULE_NamedOutput: {
        int16_t range[2];
        std::memcpy(range, value(4), sizeof range);
        AddOutput(symbol(1), root(3), range[0], range[1]);
        break;
    }
    case RULE_Output: {
        int16_t range[2];
        std::memcpy(range, value(2), sizeof range);
        AddOutput(nullptr, root(1), range[0], range[1]);
        break;
    }
    case RULE_ArgNumber:
    case RULE_ArgDatum:
        setItem(item(1));
        break;
    case RULE_ArgColor:
        setItem(NumberItem(i32(1)));
        break;
    case RULE_ArgRgb:
        setItem(NumberItem(RgbValue(i32(3), i32(5), i32(7))));
        break;
    case RULE_ArgVar:
        if (!unassigned(symbol(1))) setItem(Item(FN_VARIABLE, symbol(1)->statement));
        break;
    case RULE_ArgParam:
        setItem(Item(FN_PARAM, i32(1)));
        break;
    case RULE_ArgExpr: {
        // An argument that needs computing becomes a hidden statement of its own, and the call
        // refers to it by index. For a call with A-B and 5, A-B may become statement 7, and the
        // arguments are then variable 7 and number 5.
        int i = AddStatement(root(1));
        if (i < 0) {
            Refuse(root(1));
            Error("表达式错误");
            RaiseError();
            break;
        }
        m_pFormula->GetStatements()[i].kind = FORMULA_HIDDEN;
        setItem(Item(FN_VARIABLE, i));
        break;
    }
    case RULE_ArgString:
        stringItem(1, FN_STRING);
        break;
    case RULE_And: setNode(MakeOperator(FN_AND, root(1), root(3))); break;
    case RULE_Or: setNode(MakeOperator(FN_OR, root(1), root(3))); break;
    case RULE_Compare: setNode(MakeOperator((int16_t)i32(2), root(1), root(3))); break;
    case RULE_Add: setNode(MakeOperator(FN_ADD, root(1), root(3))); break;
    case RULE_Subtract: setNode(MakeOperator(FN_SUB, root(1), root(3))); break;
    case RULE_Multiply: setNode(MakeOperator(FN_MUL, root(1), root(3))); break;
    case RULE_Divide: setNode(MakeOperator(FN_DIV, root(1), root(3))); break;
    case RULE_Parenthesis:
        setNode(root(2));
        break;
    case RULE_ParenthesisUnclosed:
        // The inner tree is kept so that parsing can go on to later errors; the counted error
        // still makes Finish return 1.
        setNode(root(2));
        Error("缺少')'");
        LeaveRecovery();
        break;
    case RULE_Negate: setNode(MakeOperator(FN_NEG, root(2), 0)); break;
    case RULE_Not: setNode(MakeOperator(FN_NOT, root(2), 0)); break;
    case RULE_ExprNumber:
    case RULE_ExprDatum:
        leaf(item(1));
        break;
    case RULE_ExprVar:
        if (!unassigned(symbol(1))) leaf(Item(FN_VARIABLE, symbol(1)->statement));
        break;
    case RULE_ExprParam:
        leaf(Item(FN_PARAM, i32(1)));
        break;
    case RULE_Call:
    case RULE_CallUnclosed: {
        // The list is owned here from now on and deleted on leaving the case, whether or not the
        // node was made; the items themselves are copied into the argument table.
        std::unique_ptr<CArray<FormulaArg>> list(args(3));
        setNode(MakeCallNode((int16_t)i32(1), list.get()));
        if (n == RULE_CallUnclosed) {
            Error("缺少')'");
            LeaveRecovery();
        }
        break;
    }
    case RULE_Undefined:
        RaiseError();
        break;
    case RULE_RelEq: SetValue(result, (int32_t)FN_EQ); break;
    case RULE_RelGt: SetValue(result, (int32_t)FN_GT); break;
    case RULE_RelGe: SetValue(result, (int32_t)FN_GE); break;
    case RULE_RelLt: SetValue(result, (int32_t)FN_LT); break;
    case RULE_RelLe: SetValue(result, (int32_t)FN_LE); break;
    case RULE_Leg:
        if (m_nType == FORMULA_TYPE_SPREAD || m_nType == FORMULA_TYPE_SPREAD_K || m_nType == FORMULA_TYPE_COMPOSITE) {
            FormulaArg a = item(2);
            a.leaf.leg = i32(1);
            setItem(a);
        } else {
            Error("非套利指标使用品种前缀!");
            RaiseError();
        }
        break;
    case RULE_Series: setItem(Item(FN_SERIES, i32(1))); break;
    case RULE_Const: setItem(Item(FN_CONST, i32(1))); break;
    case RULE_IndexConst: setItem(Item(FN_INDEX, 0)); break;
    case RULE_Capital: setItem(Item(FN_FINANCE, FINANCE_CAPITAL)); break;
    case RULE_RealField: setItem(Item(FN_QUOTE, i32(1))); break;
    case RULE_RealHq:
        if (i32(3) >= 0 && i32(3) <= QUOTE_FIELD_LAST) {
            setItem(Item(FN_QUOTE, i32(3)));
        } else {
            Error("REAL_HQ参数超出范围");
            RaiseError();
        }
        break;
    case RULE_Finance:
        if (i32(3) >= 0 && i32(3) <= FINANCE_FIELD_LAST) {
            setItem(Item(FN_FINANCE, i32(3)));
        } else {
            Error("FINANCE参数超出范围");
            RaiseError();
        }
        break;
    case RULE_Composite:
        stringItem(3, FN_COMPOSITE);
        break;
    case RULE_ArgsAppend: {
        // An empty list is passed as a null pointer, so an item appended after nothing ends here.
        // Otherwise the one list object travels on with each appended item.
        CArray<FormulaArg>* list = args(1);
        if (!list) {
            Error("函数参数错误");
            RaiseError();
            break;
        }
        list->Add(item(3));
        SetValue(result, list);
        break;
    }
    case RULE_ArgsFirst: {
        auto* list = new CArray<FormulaArg>;  // owned by the parser's value until the call takes it
        list->Add(item(1));
        SetValue(result, list);
        break;
    }
    case RULE_ArgsEmpty:
        SetValue(result, (CArray<FormulaArg>*)nullptr);
        break;
    case RULE_StylesAppend: {
        int16_t range[2];
        // The range holds the first and last style index. Styles stored at 4, 5 and 6 take it from
        // -1, -1 to 4, 4, then 4, 5, then 4, 6; a style that could not be stored leaves it as it
        // was.
        std::memcpy(range, value(1), sizeof range);
        int j = AddStyle(ValueOf<FormulaStyle>(value(3)));
        if (j >= 0) {
            if (range[0] == -1) range[0] = (int16_t)j;
            range[1] = (int16_t)j;
        }
        SetValue(result, range);
        break;
    }
    case RULE_StylesEmpty: {
        int16_t range[2] { -1, -1 };
        SetValue(result, range);
        break;
    }
    case RULE_StyleDraw: setStyle(FORMULA_STYLE_DRAW, i32(1)); break;
    case RULE_StyleSignal: setStyle(FORMULA_STYLE_SIGNAL, i32(1)); break;
    case RULE_StyleColor: setStyle(FORMULA_STYLE_COLOR, i32(1)); break;
    case RULE_StyleThick: setStyle(FORMULA_STYLE_THICK, i32(1)); break;
    case RULE_StyleLineThick:
        if (i32(3) >= 1 && i32(3) <= 9) {
            setStyle(FORMULA_STYLE_THICK, i32(3));
        } else {
            Error("LINE_THICK参数范围为 1..9");
            RaiseError();
        }
        break;
    case RULE_StyleRgb: setStyle(FORMULA_STYLE_COLOR, RgbValue(i32(3), i32(5), i32(7))); break;
    case RULE_NumberInt: setItem(NumberItem(i32(1))); break;
    case RULE_NumberReal: setItem(NumberItem(ValueOf<double>(value(1)))); break;
    case RULE_FreeExpr:
        // Here the result cell is read, not written: it holds a tree to be dropped, whose nodes
        // must leave the formula's count as well.
        Refuse(ValueOf<uint32_t>(result));
        break;
    case RULE_FreeArgs:
        delete ValueOf<CArray<FormulaArg>*>(result);
        break;
    default:
        break;
    }
    // An error that drops part of the formula fails the compilation even without a message of
    // its own (an undefined function, reported by the lexer; a full table).
    if (m_bErrorRaised && m_nErrors == errorsBefore) ++m_nErrors;
}

int CompileFormulaText(CompiledFormula* pFormula, const char* pszSource, CFormulaReportTarget* pTarget, int nType) {
    // The parser lives for one compilation; its destructor releases the lexer on every way out.
    // After a failed Parse, Finish is skipped, so empty tables stay allocated.
    CFormulaParser parser;
    if (!parser.Compile(pFormula, pszSource, pTarget, nType)) return 1;
    if (parser.Parse() != 0) return 1;
    return parser.Finish();
}
