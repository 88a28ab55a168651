#pragma once
// The compiled form of one indicator formula: display settings, up to six parameters,
// statements, expression nodes, function arguments, line styles and a string pool.
//
// Address fields are 32 bits wide, as in the stored block. In memory they hold either an
// offset from the head (every stored block: the tables and nodes follow the head in one run of
// bytes, so a block copied elsewhere stays valid) or, for a record the compiler is building, the
// handle of a separate allocation on the formula heap (FORMULA_HANDLE_BIT set). 0 is null.
#include <cfloat>
#include <cstddef>

#include "platform/core/Types.h"

#pragma pack(push, 1)

struct FormulaParam {
    char name[9];        // matched exactly by the lexer; empty or a leading blank ends the list
    char note[17];
    float minimum;
    float maximum;
    float defaultValue;
    float current;       // FLT_MAX: not in use
};

struct FormulaStatement {
    uint32_t root;       // expression node
    BYTE kind;           // FORMULA_OUTPUT or FORMULA_HIDDEN
    int16_t nameOffset;  // in the string pool, -1 unnamed
    int16_t firstStyle;  // -1 none
    int16_t lastStyle;
};

struct FormulaOperands {
    uint32_t left;
    uint32_t right;      // 0 for the one-operand nodes
};
struct FormulaLeaf {
    int32_t id;          // statement, parameter, series, constant or field; pool offset of strings
    int32_t leg;         // 0 own instrument, 1..5 legs A..E
};
struct FormulaCall {
    int16_t func;
    int16_t first;       // argument items, -1 without arguments
    int16_t last;
    int16_t bars;        // required-bars cache, -1 until computed
};

// An expression node; an argument item has the same layout with a leaf kind.
struct FormulaNode {
    int16_t kind;
    union {
        FormulaOperands op;
        double number;
        FormulaLeaf leaf;
        FormulaCall call;
        BYTE payload[8];
    };
};
using FormulaArg = FormulaNode;

struct FormulaStyle {
    int16_t kind;        // FORMULA_STYLE_...
    int32_t value;
};

// Per statement, kept by the formula indicator object.
struct FormulaVarInfo {
    BYTE flags;          // VAR_CONSTANT, VAR_DEPTH_KNOWN; higher bits belong to the indicator
    BYTE seriesUse;      // USES_... bits gathered for the statement
    int16_t line;        // -1 no line
    double constant;
    int32_t depth;       // bars of history the statement needs
};

#pragma pack(pop)

static_assert(sizeof(FormulaParam) == 42);
static_assert(offsetof(FormulaParam, note) == 9);
static_assert(offsetof(FormulaParam, current) == 38);
static_assert(sizeof(FormulaStatement) == 11);
static_assert(offsetof(FormulaStatement, kind) == 4);
static_assert(offsetof(FormulaStatement, firstStyle) == 7);
static_assert(sizeof(FormulaNode) == 10);
static_assert(sizeof(FormulaStyle) == 6);
static_assert(sizeof(FormulaVarInfo) == 16);
static_assert(offsetof(FormulaVarInfo, constant) == 4);

// Node and item kinds.
enum : int16_t {
    FN_MUL = 42, FN_ADD = 43, FN_SUB = 45, FN_DIV = 47,
    FN_AND = 260, FN_OR = 261,
    FN_EQ = 262, FN_GT = 263, FN_LT = 264, FN_GE = 265, FN_LE = 266,
    FN_NEG = 267, FN_NOT = 268,
    FN_NUMBER = 1000,
    FN_VARIABLE = 1002,
    FN_CALL = 1003,
    FN_PARAM = 1004,
    FN_STRING = 1005,    // argument items only
    FN_SERIES = 1006,
    FN_CONST = 1008,
    FN_INDEX = 1009,
    FN_QUOTE = 1013,
    FN_FINANCE = 1014,
    FN_COMPOSITE = 1017,
};
// Statement kinds.
enum : BYTE { FORMULA_HIDDEN = 2, FORMULA_OUTPUT = 10 };
// Style item kinds.
enum : int16_t {
    FORMULA_STYLE_DRAW = 1010,
    FORMULA_STYLE_SIGNAL = 1011,
    FORMULA_STYLE_THICK = 1012,
    FORMULA_STYLE_COLOR = 1016,
};
// FormulaVarInfo flags and the flags byte of GetRequiredBars.
enum : BYTE { VAR_CONSTANT = 0x01, VAR_DEPTH_KNOWN = 0x02 };
enum : BYTE { USES_SERIES = 0x01, USES_WINDOW = 0x02 };

enum : uint32_t { FORMULA_HANDLE_BIT = 0x80000000u };
enum { FORMULA_HEAD_SIZE = 329, FORMULA_PARAM_BLOCK = 253, FORMULA_DISPLAY_BLOCK = 50 };

inline bool IsFormulaOperator(int kind) { return kind < 1000; }
inline bool IsUnaryFormulaOperator(int kind) { return kind == FN_NEG || kind == FN_NOT; }
inline bool IsKnownFormulaOperator(int kind) {
    switch (kind) {
    case FN_MUL: case FN_ADD: case FN_SUB: case FN_DIV:
    case FN_AND: case FN_OR: case FN_EQ: case FN_GT: case FN_LT: case FN_GE: case FN_LE:
    case FN_NEG: case FN_NOT:
        return true;
    default:
        return false;
    }
}

// The formula heap (below) resolves the handles of records being built.
void* FormulaMemory(uint32_t handle);

#pragma pack(push, 1)

struct CompiledFormula {
    FormulaParam m_Params[6];
    BYTE m_nVisibleLines;     // 0 off; ' ' all; '0'..'9' that many output lines
    BYTE m_nRefGrid;          // 0 explicit reference lines; 1..7 evenly spaced
    BYTE m_nRefCount;
    float m_fRefValues[7];
    BYTE m_nAxisCount;
    float m_fAxisValues[4];
    BYTE m_nOverlay;          // 0 none, 1 candlesticks, 2 OHLC bars
    BYTE m_bFlip;
    char m_cDecimals;         // ' ' automatic, 'P' as the price, '0'..'9'
    int16_t m_nArgCount;
    uint32_t m_pArgs;
    int16_t m_nPoolSize;
    uint32_t m_pPool;
    int16_t m_nStyleCount;
    uint32_t m_pStyles;
    int16_t m_nStatementCount;
    uint32_t m_pStatements;
    int16_t m_nNodeCount;

    // Empties the record (the reference and axis values stay as they are).
    void Init();
    // Frees the tables and trees of a record the compiler built; the counts become 0.
    void FreeTables();
    int GetParamCount() const;

    bool UsesSeries(uint32_t expr, int series) const;
    bool IsConstantExpr(uint32_t expr) const;
    FormulaNode* FindSarCall(uint32_t expr) const;
    // Bars of history an expression needs; ORs USES_ bits into *pFlags.
    int GetRequiredBars(uint32_t expr, const FormulaVarInfo* vars, const float* params, BYTE* pFlags) const;
    int GetCallBars(FormulaNode* call, const FormulaVarInfo* vars, const float* params, BYTE* pFlags) const;

    // Stored blocks: the size from the counts, a copy to another place, and a shift of every
    // address field (loading a block written at another address).
    int GetBlockSize() const;
    void CopyTo(void* target) const;
    CompiledFormula* MoveBy(ptrdiff_t distance);
    void Rebase(uint32_t distance);
    // Lays the record out as one stored block at `block` (GetBlockSize bytes); addresses
    // become offsets from the block.
    void WriteBlock(BYTE* block) const;
    // Whether the counts of a block read from a file describe at most `size` bytes (Rebase
    // touches only those), and whether the rebased block can be walked safely: every address at
    // its table or node, every node and item kind known, operands pointing forward only and
    // variables to earlier statements only.
    bool FitsBlock(int size) const;
    bool CheckBlock(int size) const;
    // Every statement's depth with the stored parameters is one a calculation can start from.
    bool HasUsableDepths() const;

    // Resolving address fields.
    void* Resolve(uint32_t address) const {
        return !address ? nullptr : (address & FORMULA_HANDLE_BIT) ? FormulaMemory(address) : (BYTE*)this + address;
    }
    FormulaNode* GetNode(uint32_t address) const { return (FormulaNode*)Resolve(address); }
    FormulaStatement* GetStatements() const { return (FormulaStatement*)Resolve(m_pStatements); }
    FormulaArg* GetArgs() const { return (FormulaArg*)Resolve(m_pArgs); }
    FormulaStyle* GetStyles() const { return (FormulaStyle*)Resolve(m_pStyles); }
    const char* GetPool() const { return (const char*)Resolve(m_pPool); }
    // A string of the pool, null when the offset is outside it.
    const char* GetString(int offset) const;

private:
    int GetArgDepth(const FormulaArg& arg, const FormulaVarInfo* vars, const float* params) const;
};

#pragma pack(pop)

static_assert(sizeof(CompiledFormula) == FORMULA_HEAD_SIZE);
static_assert(offsetof(CompiledFormula, m_nVisibleLines) == 252);
static_assert(offsetof(CompiledFormula, m_fRefValues) == 255);
static_assert(offsetof(CompiledFormula, m_nAxisCount) == 283);
static_assert(offsetof(CompiledFormula, m_fAxisValues) == 284);
static_assert(offsetof(CompiledFormula, m_nOverlay) == 300);
static_assert(offsetof(CompiledFormula, m_cDecimals) == 302);
static_assert(offsetof(CompiledFormula, m_nArgCount) == 303);
static_assert(offsetof(CompiledFormula, m_pArgs) == 305);
static_assert(offsetof(CompiledFormula, m_nPoolSize) == 309);
static_assert(offsetof(CompiledFormula, m_pPool) == 311);
static_assert(offsetof(CompiledFormula, m_nStyleCount) == 315);
static_assert(offsetof(CompiledFormula, m_pStyles) == 317);
static_assert(offsetof(CompiledFormula, m_nStatementCount) == 321);
static_assert(offsetof(CompiledFormula, m_pStatements) == 323);
static_assert(offsetof(CompiledFormula, m_nNodeCount) == 327);

// The formula heap: allocations of records being built, named by 32-bit handles so that they fit
// the address fields. Freed handles are reused.
uint32_t AllocFormulaMemory(size_t size);   // zeroed; 0 when out of memory
void FreeFormulaMemory(uint32_t handle);
void* FormulaMemory(uint32_t handle);       // null for a handle not in use
// Grows an allocation keeping its bytes (the new part zeroed); the handle stays.
bool ResizeFormulaMemory(uint32_t handle, size_t size);

// A working record on the formula heap (Init done); *pHandle names it in a 32-bit field.
CompiledFormula* NewWorkingFormula(uint32_t* pHandle);
// FreeTables, then the record itself.
void DeleteWorkingFormula(uint32_t handle);

// Frees a working tree bottom-up; each freed node lowers *pCounter when given.
void FreeFormulaNode(uint32_t node, int16_t* pCounter);
// Appends copies of a tree's nodes in pre-order at nodes[*pCount], recording the address each
// had at the same position of `addresses`; stops at `capacity`.
void FlattenFormulaNodes(const CompiledFormula& formula, uint32_t root, FormulaNode* nodes, int* pCount,
                         uint32_t* addresses, int capacity);
int FindNodeIndex(const uint32_t* addresses, int count, uint32_t address);
