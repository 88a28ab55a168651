/*
 * Keeps, walks, lays out and checks compiled formulas. A record being built has its tables and
 * nodes in separate allocations of a process-wide heap, named by 32-bit handles, while a stored
 * block has them in one run of bytes, named by offsets. The walks resolve addresses through the
 * record's getters, so they work on both forms. WriteBlock turns a record being built into a
 * stored block. For a block written at another address the order is FitsBlock, Rebase, CheckBlock:
 * Rebase relies on the counts, and the walks rely on the addresses and on variables naming earlier
 * statements. The heap takes no lock, so its callers must not run at the same time.
 */
#include "formula/CompiledFormula.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "formula/FormulaVocabulary.h"
#include "market/ErrorLog.h"

// ---------------------------------------------------------------------------------------------
// The formula heap

namespace {

// The blocks and sizes vectors run in parallel. A null block marks a free slot, and its number
// then waits in freeSlots.
struct FormulaHeap {
    std::vector<std::unique_ptr<BYTE[]>> blocks;  // slot n is handle FORMULA_HANDLE_BIT | (n + 1)
    std::vector<size_t> sizes;
    std::vector<uint32_t> freeSlots;
};

FormulaHeap& Heap() {
    static FormulaHeap heap;
    return heap;
}

// Offsets and 0 lack the handle bit and give -1. 0x80000003 gives slot 2; a bare 0x80000000 wraps
// to 0xFFFFFFFF, which fails the size test. A freed slot gives -1 until it is used again.
int SlotOf(uint32_t handle) {
    if (!(handle & FORMULA_HANDLE_BIT)) return -1;
    uint32_t n = (handle & ~FORMULA_HANDLE_BIT) - 1;
    return n < Heap().blocks.size() && Heap().blocks[n] ? (int)n : -1;
}

}  // namespace

uint32_t AllocFormulaMemory(size_t size) {
    FormulaHeap& heap = Heap();
    // At least one byte is allocated even for size 0, because a null block would mark the slot as
    // free. The trailing parentheses zero the bytes.
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[size ? size : 1]());
    if (!block) return 0;
    uint32_t slot;
    // The slot freed last is taken first, so a handle kept after its release can come to name a
    // different allocation.
    if (!heap.freeSlots.empty()) {
        slot = heap.freeSlots.back();
        heap.freeSlots.pop_back();
    } else {
        // Keeps slot + 1 within the 31 bits below the handle bit.
        if (heap.blocks.size() >= 0x7FFFFFFE) return 0;
        slot = (uint32_t)heap.blocks.size();
        heap.blocks.emplace_back();
        heap.sizes.push_back(0);
    }
    heap.blocks[slot] = std::move(block);
    heap.sizes[slot] = size;
    return FORMULA_HANDLE_BIT | (slot + 1);
}

// A handle not in use is ignored, so a second free in a row does not put the slot on the free list
// twice.
void FreeFormulaMemory(uint32_t handle) {
    int slot = SlotOf(handle);
    if (slot < 0) return;
    Heap().blocks[slot].reset();
    Heap().sizes[slot] = 0;
    Heap().freeSlots.push_back((uint32_t)slot);
}

void* FormulaMemory(uint32_t handle) {
    int slot = SlotOf(handle);
    return slot < 0 ? nullptr : Heap().blocks[slot].get();
}

// The bytes move to a new block even when the size shrinks, so pointers obtained from
// FormulaMemory before a successful call are dead afterwards. On failure the old block and its
// size stay as they were.
bool ResizeFormulaMemory(uint32_t handle, size_t size) {
    int slot = SlotOf(handle);
    if (slot < 0) return false;
    FormulaHeap& heap = Heap();
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[size ? size : 1]());
    if (!block) return false;
    // Going from 20 to 30 bytes copies 20 and leaves the last 10 zero; going from 30 to 20 copies
    // 20 and drops the rest.
    std::memcpy(block.get(), heap.blocks[slot].get(), std::min(size, heap.sizes[slot]));
    heap.blocks[slot] = std::move(block);
    heap.sizes[slot] = size;
    return true;
}

// When memory runs out the result is null and *pHandle becomes 0. The allocation comes zeroed, so
// the reference and axis values, which Init leaves alone, start at 0.
CompiledFormula* NewWorkingFormula(uint32_t* pHandle) {
    uint32_t handle = AllocFormulaMemory(sizeof(CompiledFormula));
    if (pHandle) *pHandle = handle;
    auto* formula = (CompiledFormula*)FormulaMemory(handle);
    if (formula) formula->Init();
    return formula;
}

void DeleteWorkingFormula(uint32_t handle) {
    auto* formula = (CompiledFormula*)FormulaMemory(handle);
    if (!formula) return;
    // The tables go first, since their handles are held in the record that the next line releases.
    formula->FreeTables();
    FreeFormulaMemory(handle);
}

// ---------------------------------------------------------------------------------------------
// Working records

void CompiledFormula::Init() {
    for (FormulaParam& p : m_Params) {
        p.name[0] = 0;
        p.note[0] = 0;
        p.minimum = p.maximum = p.defaultValue = 0;
        p.current = FLT_MAX;
    }
    m_nVisibleLines = m_nRefGrid = m_nRefCount = m_nAxisCount = m_nOverlay = m_bFlip = 0;
    m_cDecimals = ' ';
    m_nArgCount = m_nPoolSize = m_nStyleCount = m_nStatementCount = m_nNodeCount = 0;
    // The addresses are only cleared, nothing is freed. On a record that still owns tables
    // FreeTables has to come first, or their handles are lost.
    m_pArgs = m_pPool = m_pStyles = m_pStatements = 0;
}

void CompiledFormula::FreeTables() {
    if (m_pStatements) {
        // The trees are freed before the statement table because their roots are stored in it. No
        // counter is passed, as the node count is set to 0 below.
        FormulaStatement* statements = GetStatements();
        for (int i = 0; statements && i < m_nStatementCount; ++i) FreeFormulaNode(statements[i].root, nullptr);
        FreeFormulaMemory(m_pStatements);
        m_pStatements = 0;
    }
    // By value: the object is packed, so a pointer to one of its words would be misaligned.
    for (uint32_t table : { m_pArgs, m_pStyles, m_pPool })
        if (table) FreeFormulaMemory(table);
    m_pArgs = m_pStyles = m_pPool = 0;
    m_nArgCount = m_nPoolSize = m_nStyleCount = m_nStatementCount = m_nNodeCount = 0;
}

// Works on handles only; an offset of a stored block resolves to null here and nothing happens. A
// variable leaf is freed without following it, because the tree it refers to belongs to its own
// statement. Freeing a product of two leaves lowers the counter by 3.
void FreeFormulaNode(uint32_t node, int16_t* pCounter) {
    FormulaNode* n = (FormulaNode*)FormulaMemory(node);
    if (!n) return;
    if (IsFormulaOperator(n->kind)) {
        if (n->op.left) FreeFormulaNode(n->op.left, pCounter);
        if (n->op.right) FreeFormulaNode(n->op.right, pCounter);
    }
    FreeFormulaMemory(node);
    if (pCounter) --*pCounter;
}

int CompiledFormula::GetParamCount() const {
    // Counting stops at the first empty or blank name, so a parameter behind a gap is not counted:
    // "N", "", "M" gives 1.
    int n = 0;
    while (n < 6 && m_Params[n].name[0] != 0 && m_Params[n].name[0] != ' ') ++n;
    return n;
}

// ---------------------------------------------------------------------------------------------
// Walks

const char* CompiledFormula::GetString(int offset) const {
    const char* pool = GetPool();
    // The returned pointer leads into the pool itself, so it lasts only as long as that allocation
    // or block. In a checked block the last pool byte is 0, which ends a string started at any
    // valid offset.
    if (!pool || offset < 0 || offset >= m_nPoolSize) return nullptr;
    return pool + offset;
}

// Follows variables into the statements they name. The left operand of a two-operand node and
// variable arguments are searched by recursion; the last operand is taken by the loop, which keeps
// long right-hand chains off the stack. It ends because variables lead to earlier statements.
bool CompiledFormula::UsesSeries(uint32_t expr, int series) const {
    for (;;) {
        const FormulaNode* n = GetNode(expr);
        if (!n) return false;
        if (IsFormulaOperator(n->kind)) {
            if (!IsUnaryFormulaOperator(n->kind) && UsesSeries(n->op.left, series)) return true;
            expr = IsUnaryFormulaOperator(n->kind) ? n->op.left : n->op.right;
            continue;
        }
        switch (n->kind) {
        case FN_VARIABLE:
            if (n->leaf.id < 0 || n->leaf.id >= m_nStatementCount) return false;
            expr = GetStatements()[n->leaf.id].root;
            continue;
        case FN_SERIES:
            return n->leaf.id == series;
        case FN_CALL: {
            const FormulaArg* args = GetArgs();
            if (n->call.first < 0 || !args) return false;
            // The table's count bounds the loop as well as the call's own last index, so a range
            // reaching past the table is cut.
            for (int k = n->call.first; k <= n->call.last && k < m_nArgCount; ++k) {
                const FormulaArg& a = args[k];
                if (a.kind == FN_VARIABLE && a.leaf.id >= 0 && a.leaf.id < m_nStatementCount
                    && UsesSeries(GetStatements()[a.leaf.id].root, series))
                    return true;
                if (a.kind == FN_SERIES && a.leaf.id == series) return true;
            }
            return false;
        }
        default:
            return false;
        }
    }
}

// An operator is constant when its operands are. A variable is as constant as its statement, while
// a call or a series never is. Leaf kinds without a case of their own count as constant.
bool CompiledFormula::IsConstantExpr(uint32_t expr) const {
    const FormulaNode* n = GetNode(expr);
    if (!n) return true;  // a missing operand counts as the number 0
    if (IsFormulaOperator(n->kind)) {
        if (IsUnaryFormulaOperator(n->kind)) return IsConstantExpr(n->op.left);
        return IsConstantExpr(n->op.left) && IsConstantExpr(n->op.right);
    }
    switch (n->kind) {
    case FN_VARIABLE:
        if (n->leaf.id < 0 || n->leaf.id >= m_nStatementCount) return false;
        return IsConstantExpr(GetStatements()[n->leaf.id].root);
    case FN_CALL:
    case FN_SERIES:
        return false;
    case FN_CONST:
        // Ids 0 and 100 give true; 1, 99 and negative ids give false.
        return n->leaf.id == 0 || n->leaf.id >= 100;
    default:
        return true;
    }
}

// Returns the first match, left operand before right, following variables into their statements.
// Arguments of other calls are not searched. The result points at the node inside the formula, so
// writing through it changes the formula although the method is const.
FormulaNode* CompiledFormula::FindSarCall(uint32_t expr) const {
    FormulaNode* n = GetNode(expr);
    if (!n) return nullptr;
    if (IsFormulaOperator(n->kind)) {
        if (FormulaNode* sar = FindSarCall(n->op.left)) return sar;
        return IsUnaryFormulaOperator(n->kind) ? nullptr : FindSarCall(n->op.right);
    }
    if (n->kind == FN_VARIABLE) {
        if (n->leaf.id < 0 || n->leaf.id >= m_nStatementCount) return nullptr;
        return FindSarCall(GetStatements()[n->leaf.id].root);
    }
    if (n->kind == FN_CALL && n->call.func == FUNC_SAR) return n;
    return nullptr;
}

// A period from a double, cut toward zero and kept inside int.
static int TruncatedCount(double v) {
    // NaN is the one value unequal to itself and becomes 0. The limits are tested before the cast
    // because converting a double outside int's range is undefined: 12.9 gives 12, -3.7 gives -3,
    // 1e12 gives 2147483647.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return (int)v;
}

// Callers add in 64 bits and cut here. A lower limit is not needed: the smallest window is the
// smallest int, and only positive amounts are added to it.
static int ClampDepth(int64_t v) { return v > 0x7FFFFFFF ? 0x7FFFFFFF : (int)v; }

// An operator needs as many bars as its deeper operand: a plain series (1) plus a call needing 20
// gives 20. A missing node counts as 1. pFlags must not be null, since it is written without a
// test.
int CompiledFormula::GetRequiredBars(uint32_t expr, const FormulaVarInfo* vars, const float* params,
                                     BYTE* pFlags) const {
    FormulaNode* n = GetNode(expr);
    if (!n) return 1;
    if (IsFormulaOperator(n->kind)) {
        int left = GetRequiredBars(n->op.left, vars, params, pFlags);
        if (IsUnaryFormulaOperator(n->kind)) return left;
        return std::max(left, GetRequiredBars(n->op.right, vars, params, pFlags));
    }
    switch (n->kind) {
    case FN_VARIABLE: {
        int i = n->leaf.id;
        if (i < 0 || i >= m_nStatementCount) return 1;
        // With the depth already in vars the statement is not walked again. The walk would also
        // have gathered the use flags, so they are added from vars below.
        int depth = vars && (vars[i].flags & VAR_DEPTH_KNOWN)
                        ? vars[i].depth
                        : GetRequiredBars(GetStatements()[i].root, vars, params, pFlags);
        if (vars) *pFlags |= vars[i].seriesUse;
        return depth;
    }
    case FN_CALL: {
        int bars = GetCallBars(n, vars, params, pFlags);
        // The node's cache has 16 bits and stops at 32767, while the caller gets the full value:
        // 50000 is returned as 50000 and cached as 32767. This writes into the formula from a
        // const method.
        n->call.bars = (int16_t)std::min(bars, 32767);
        return bars;
    }
    case FN_SERIES:
        *pFlags |= USES_SERIES;
        return 1;
    default:
        return 1;
    }
}

// An item that is not a variable naming an existing statement counts as one bar. Only the depth is
// handed back; use flags met on the way are dropped.
int CompiledFormula::GetArgDepth(const FormulaArg& arg, const FormulaVarInfo* vars, const float* params) const {
    int i = arg.leaf.id;
    if (arg.kind != FN_VARIABLE || i < 0 || i >= m_nStatementCount) return 1;
    if (vars && (vars[i].flags & VAR_DEPTH_KNOWN)) return vars[i].depth;
    BYTE ignored = 0;
    return GetRequiredBars(GetStatements()[i].root, vars, params, &ignored);
}

// Three cases: FUNC_CROSS adds one bar to its deeper argument, functions numbered from 2170 need
// only what their arguments need, and the others look back over a window. For those the second
// argument gives the length and the first the data.
int CompiledFormula::GetCallBars(FormulaNode* call, const FormulaVarInfo* vars, const float* params,
                                 BYTE* pFlags) const {
    const int f = call->call.func;
    const int first = call->call.first;
    // The last index is cut to the argument table. A call without arguments has first = -1, which
    // makes hasArgs false.
    const int last = std::min<int>(call->call.last, m_nArgCount - 1);
    const FormulaArg* args = GetArgs();
    const bool hasArgs = first >= 0 && first <= last && args;
    if (f == FUNC_CROSS) {
        int a = hasArgs ? GetArgDepth(args[first], vars, params) : 1;
        int b = hasArgs && first + 1 <= last ? GetArgDepth(args[first + 1], vars, params) : 1;
        // Arguments needing 5 and 3 bars give 6; two plain items give 2.
        return ClampDepth((int64_t)std::max(a, b) + 1);
    }
    if (f >= 2170) {
        int depth = 1;
        for (int k = first; hasArgs && k <= last; ++k) {
            if (args[k].kind == FN_VARIABLE) depth = std::max(depth, GetArgDepth(args[k], vars, params));
            else if (args[k].kind == FN_SERIES) *pFlags |= USES_SERIES;
        }
        return depth;
    }
    *pFlags |= USES_WINDOW;
    // 64 bits wide, so that neither the increment for FUNC_REF nor the sum at the end can overflow
    // before ClampDepth cuts it.
    int64_t n = 0;
    if (hasArgs && first + 1 <= last) {
        // These two have a fixed length, whatever their second argument holds.
        if (f == FUNC_SMA) n = 2;
        else if (f == FUNC_EXPMA) n = 1;
        else {
            const FormulaArg& p = args[first + 1];
            // The length is known from a number, from a variable marked constant in vars, or from
            // a parameter when params is given. Otherwise n stays 0.
            if (p.kind == FN_NUMBER) n = TruncatedCount(p.number);
            else if (p.kind == FN_VARIABLE && vars && p.leaf.id >= 0 && p.leaf.id < m_nStatementCount
                     && (vars[p.leaf.id].flags & VAR_CONSTANT))
                n = TruncatedCount(vars[p.leaf.id].constant);
            else if (p.kind == FN_PARAM && params && p.leaf.id >= 0 && p.leaf.id < 6)
                n = TruncatedCount(params[p.leaf.id]);
            // Reaching back 3 bars needs 4, because the current bar counts too. It also turns a
            // length of 0 into 1, so such a call does not end in the error below.
            if (f == FUNC_REF) ++n;
        }
    }
    // In this range of functions a length of 0 counts as one bar; for the others it is logged and
    // answered with 1.
    if (n == 0 && f >= FUNC_SUM && f <= FUNC_LLVBARS) n = 1;
    if (n == 0) {
        LogError(100, 310, 140, nullptr);
        return 1;
    }
    // The oldest bar of the window needs the history of its data as well, and the bar shared by
    // both is counted once: a window of 5 over a variable needing 10 gives 5 + 10 - 1 = 14.
    int r = hasArgs && args[first].kind == FN_VARIABLE ? GetArgDepth(args[first], vars, params) : 1;
    return ClampDepth(r > 1 ? n + r - 1 : n);
}

// ---------------------------------------------------------------------------------------------
// Stored blocks

namespace {

// Where each table of a block lies, from the counts of its head.
struct BlockLayout {
    int args, pool, styles, statements, nodes, end;
    explicit BlockLayout(const CompiledFormula& f) {
        // Each table starts where the one before it ends. With 2 arguments, 8 pool bytes, 1 style,
        // 1 statement and 3 nodes the offsets are 329, 349, 357, 363 and 374, and the end is 404.
        // The factors are the packed record sizes.
        args = FORMULA_HEAD_SIZE;
        pool = args + 10 * f.m_nArgCount;
        styles = pool + f.m_nPoolSize;
        statements = styles + 6 * f.m_nStyleCount;
        nodes = statements + 11 * f.m_nStatementCount;
        end = nodes + 10 * f.m_nNodeCount;
    }
};

}  // namespace

// Uses only the counts, so for a record being built it tells how large the block from WriteBlock
// will be.
int CompiledFormula::GetBlockSize() const { return BlockLayout(*this).end; }

// Copies one run of bytes, so it suits stored blocks only; the tables of a record being built lie
// elsewhere. memmove is needed because source and target may overlap when MoveBy shifts a block by
// less than its size.
void CompiledFormula::CopyTo(void* target) const { std::memmove(target, this, GetBlockSize()); }

CompiledFormula* CompiledFormula::MoveBy(ptrdiff_t distance) {
    auto* target = (CompiledFormula*)((BYTE*)this + distance);
    CopyTo(target);
    return target;
}

// Finds the tables from the counts, not from the address fields, which may still refer to the old
// place. The additions wrap at 32 bits, so a shift downward works too: 1329 plus 0xFFFFFC18
// (-1000) gives 329.
void CompiledFormula::Rebase(uint32_t distance) {
    m_pArgs += distance;
    m_pPool += distance;
    m_pStyles += distance;
    m_pStatements += distance;
    BlockLayout layout(*this);
    auto* statements = (FormulaStatement*)((BYTE*)this + layout.statements);
    for (int i = 0; i < m_nStatementCount; ++i) statements[i].root += distance;
    auto* nodes = (FormulaNode*)((BYTE*)this + layout.nodes);
    for (int i = 0; i < m_nNodeCount; ++i) {
        // Only operators hold addresses; in other nodes the same bytes are a number, an id or call
        // data that must not be shifted.
        if (!IsFormulaOperator(nodes[i].kind)) continue;
        nodes[i].op.left += distance;
        if (!IsUnaryFormulaOperator(nodes[i].kind)) nodes[i].op.right += distance;
    }
}

// For A + B * C the order is +, A, *, B, C, so each operand lands behind its node, as
// BlockChecker::Tree demands. The copies keep their old operand addresses, which WriteBlock
// translates once all trees are in. A missing operand adds nothing.
void FlattenFormulaNodes(const CompiledFormula& formula, uint32_t root, FormulaNode* nodes, int* pCount,
                         uint32_t* addresses, int capacity) {
    uint32_t address = root;
    while (*pCount < capacity) {
        const FormulaNode* n = formula.GetNode(address);
        if (!n) return;
        nodes[*pCount] = *n;
        addresses[*pCount] = address;
        ++*pCount;
        if (!IsFormulaOperator(n->kind)) return;
        if (IsUnaryFormulaOperator(n->kind)) {
            address = n->op.left;
            continue;
        }
        FlattenFormulaNodes(formula, n->op.left, nodes, pCount, addresses, capacity);
        address = n->op.right;
    }
}

int FindNodeIndex(const uint32_t* addresses, int count, uint32_t address) {
    for (int i = 0; i < count; ++i)
        if (addresses[i] == address) return i;
    return -1;
}

// The target must not overlap the record, and m_nNodeCount must match the trees, as it sets both
// the room for nodes and the limit for flattening. The record itself stays unchanged.
void CompiledFormula::WriteBlock(BYTE* block) const {
    BlockLayout layout(*this);
    std::memset(block, 0, layout.end);
    std::memcpy(block, this, FORMULA_HEAD_SIZE);
    auto* head = (CompiledFormula*)block;
    // The test on the count also keeps memcpy away from the null pointer of a table that does not
    // exist.
    if (m_nArgCount > 0) std::memcpy(block + layout.args, GetArgs(), 10 * m_nArgCount);
    if (m_nPoolSize > 0) std::memcpy(block + layout.pool, GetPool(), m_nPoolSize);
    if (m_nStyleCount > 0) std::memcpy(block + layout.styles, GetStyles(), 6 * m_nStyleCount);
    if (m_nStatementCount > 0) std::memcpy(block + layout.statements, GetStatements(), 11 * m_nStatementCount);
    head->m_pArgs = layout.args;
    head->m_pPool = layout.pool;
    head->m_pStyles = layout.styles;
    head->m_pStatements = layout.statements;

    auto* nodes = (FormulaNode*)(block + layout.nodes);
    auto* statements = (FormulaStatement*)(block + layout.statements);
    std::vector<uint32_t> addresses(std::max<int>(m_nNodeCount, 1));
    int count = 0;
    for (int i = 0; i < m_nStatementCount; ++i) {
        // Taken before flattening raises count: after two statements of 3 nodes each, the third
        // root is layout.nodes + 60.
        uint32_t first = layout.nodes + 10 * count;
        FlattenFormulaNodes(*this, statements[i].root, nodes, &count, addresses.data(), m_nNodeCount);
        statements[i].root = first;
    }
    // Operands still hold the addresses the nodes had in their trees.
    // Nodes are packed: operands are read and written by value, never bound by reference.
    auto translate = [&](uint32_t operand, int place) -> uint32_t {
        if (!operand) return 0;
        int at = FindNodeIndex(addresses.data(), count, operand);
        // An operand that was not copied is logged and pointed at node 0. BlockChecker::Tree turns
        // such an operand down, since it does not lie after its node.
        if (at < 0) {
            LogError(200, 330, place, nullptr);
            at = 0;
        }
        return layout.nodes + 10 * at;
    };
    for (int i = 0; i < count; ++i) {
        if (!IsFormulaOperator(nodes[i].kind)) continue;
        if (IsUnaryFormulaOperator(nodes[i].kind)) {
            nodes[i].op.left = translate(nodes[i].op.left, 100);
        } else {
            nodes[i].op.left = translate(nodes[i].op.left, 110);
            nodes[i].op.right = translate(nodes[i].op.right, 120);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Checking a block read from a file

namespace {

// Strings occur only as argument items and calls only as tree nodes. Since a call is no valid
// item, the recursion in BlockChecker::Leaf goes just one level deep.
bool IsKnownLeaf(int kind, bool item) {
    switch (kind) {
    case FN_NUMBER: case FN_VARIABLE: case FN_PARAM: case FN_SERIES: case FN_CONST: case FN_INDEX:
    case FN_QUOTE: case FN_FINANCE: case FN_COMPOSITE:
        return true;
    case FN_CALL:
        return !item;
    case FN_STRING:
        return item;
    default:
        return false;
    }
}

// Relies on counts and table addresses that CheckBlock has compared with the layout, and on args
// and nodes being set before Leaf or Tree runs.
struct BlockChecker {
    const CompiledFormula& f;
    BlockLayout layout;
    const FormulaArg* args;
    const FormulaNode* nodes;

    bool PoolOffset(int offset) const { return offset >= 0 && offset < f.m_nPoolSize; }
    // A variable of statement s may only name an earlier statement (or an index that names
    // none, which evaluation answers with 0).
    bool Variable(int id, int s) const { return id < 0 || id < s || id >= f.m_nStatementCount; }

    bool Leaf(const FormulaNode& n, int s, bool item) const {
        if (!IsKnownLeaf(n.kind, item)) return false;
        switch (n.kind) {
        case FN_VARIABLE:
            return Variable(n.leaf.id, s);
        case FN_STRING:
        case FN_COMPOSITE:
            return PoolOffset(n.leaf.id);
        case FN_CALL:
            // A call without arguments must have -1 in both fields; a mix such as -1 and 3 is
            // refused.
            if (n.call.first < 0 || n.call.last < 0) return n.call.first == -1 && n.call.last == -1;
            if (n.call.first > n.call.last || n.call.last >= f.m_nArgCount) return false;
            for (int k = n.call.first; k <= n.call.last; ++k)
                if (!Leaf(args[k], s, true)) return false;
            return true;
        default:
            return true;
        }
    }

    // Index of the node at an address of the node area, -1 when it is none.
    int NodeAt(uint32_t address) const {
        if (address < (uint32_t)layout.nodes || address >= (uint32_t)layout.end) return -1;
        // With the nodes at 374, address 394 is node 2, and 395 is none because it falls inside a
        // node.
        uint32_t rel = address - layout.nodes;
        return rel % 10 == 0 ? (int)(rel / 10) : -1;
    }

    // Statement s owns the nodes [begin, end); every operand lies after its node.
    bool Tree(int at, int begin, int end, int s) const {
        for (;;) {
            if (at < begin || at >= end) return false;
            const FormulaNode& n = nodes[at];
            if (!IsFormulaOperator(n.kind)) return Leaf(n, s, false);
            // IsFormulaOperator accepts every kind below 1000, so the exact code needs this second
            // test.
            if (!IsKnownFormulaOperator(n.kind)) return false;
            int left = NodeAt(n.op.left);
            // A missing left operand fails here, as address 0 lies outside the node area and gives
            // -1. The strictly rising index is also what makes the walk end.
            if (left <= at) return false;
            if (IsUnaryFormulaOperator(n.kind)) {
                at = left;
                continue;
            }
            if (!Tree(left, begin, end, s)) return false;
            // A two-operand node may lack its right operand; the walks treat address 0 as a
            // missing node.
            if (!n.op.right) return true;
            int right = NodeAt(n.op.right);
            if (right <= at) return false;
            at = right;
        }
    }
};

}  // namespace

bool CompiledFormula::FitsBlock(int size) const {
    // A negative count would pull the later tables backwards and could make the total look small
    // enough. The counts are read before size is compared, so the head must be readable in full.
    if (m_nArgCount < 0 || m_nPoolSize < 0 || m_nStyleCount < 0 || m_nStatementCount < 0 || m_nNodeCount < 0)
        return false;
    return size >= FORMULA_HEAD_SIZE && GetBlockSize() <= size;
}

bool CompiledFormula::CheckBlock(int size) const {
    if (!FitsBlock(size)) return false;
    BlockChecker c { *this, BlockLayout(*this), nullptr, nullptr };
    // The addresses must match even for empty tables, so that the getters used by the walks and
    // the layout used here lead to the same bytes.
    if (m_pArgs != (uint32_t)c.layout.args || m_pPool != (uint32_t)c.layout.pool
        || m_pStyles != (uint32_t)c.layout.styles || m_pStatements != (uint32_t)c.layout.statements)
        return false;
    const BYTE* base = (const BYTE*)this;
    c.args = (const FormulaArg*)(base + c.layout.args);
    c.nodes = (const FormulaNode*)(base + c.layout.nodes);
    if (m_nPoolSize > 0 && base[c.layout.pool + m_nPoolSize - 1] != 0) return false;

    const auto* statements = (const FormulaStatement*)(base + c.layout.statements);
    int previous = -1;
    for (int s = 0; s < m_nStatementCount; ++s) {
        const FormulaStatement& st = statements[s];
        int root = c.NodeAt(st.root);
        // Roots must rise strictly, which gives each statement a node range of its own. With roots
        // at nodes 0 and 3 and 5 nodes in all, the ranges are [0, 3) and [3, 5).
        if (root <= previous) return false;
        previous = root;
        if (st.nameOffset != -1 && !c.PoolOffset(st.nameOffset)) return false;
        if (st.firstStyle != -1 || st.lastStyle != -1) {
            if (st.firstStyle < 0 || st.firstStyle > st.lastStyle || st.lastStyle >= m_nStyleCount) return false;
        }
    }
    // A second pass, because a range ends at the next statement's root, which must have been
    // checked already.
    for (int s = 0; s < m_nStatementCount; ++s) {
        int begin = c.NodeAt(statements[s].root);
        int end = s + 1 < m_nStatementCount ? c.NodeAt(statements[s + 1].root) : m_nNodeCount;
        if (!c.Tree(begin, begin, end, s)) return false;
    }
    // The depth walk caches each call's bars in its node: the block is left as it was read.
    auto* nodes = (FormulaNode*)(base + c.layout.nodes);
    std::vector<int16_t> cached(m_nNodeCount);
    for (int k = 0; k < m_nNodeCount; ++k) cached[k] = nodes[k].call.bars;
    // Runs last: the depth walk follows addresses and variables without the checks made above.
    const bool usable = HasUsableDepths();
    for (int k = 0; k < m_nNodeCount; ++k)
        if (nodes[k].kind == FN_CALL) nodes[k].call.bars = cached[k];
    return usable;
}

// A window length at the bottom of int gives a depth whose first bar (depth - 1) is no int: only
// a damaged block holds one. Statement by statement, so a chain of variables is walked once.
bool CompiledFormula::HasUsableDepths() const {
    float params[6];
    for (int i = 0; i < 6; ++i) params[i] = m_Params[i].current;  // packed: read by value
    std::vector<FormulaVarInfo> vars(m_nStatementCount, FormulaVarInfo { 0, 0, -1, 0, 0 });
    for (int s = 0; s < m_nStatementCount; ++s) {
        BYTE uses = 0;
        // References go to earlier statements only, so their depths are already in vars when this
        // one is walked.
        const int depth = GetRequiredBars(GetStatements()[s].root, vars.data(), params, &uses);
        if (depth == INT32_MIN) return false;
        vars[s].depth = depth;
        vars[s].seriesUse = uses;
        vars[s].flags |= VAR_DEPTH_KNOWN;
    }
    return true;
}
