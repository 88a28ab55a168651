/*
 * Builds a formula record piece by piece, without source text. A tree node gets a block of its own
 * and is known by its handle, so operands are made before the node that joins them. Arguments,
 * statements and styles are appended to growing tables and known by index, strings go into a pool
 * and are known by offset. The object owns the record until Release hands over the handle.
 */
#pragma once
// A working formula record put together by hand, the way the compiler builds one: tables and
// nodes on the formula heap, addresses as handles.
#include <cstring>

#include "formula/CompiledFormula.h"
#include "formula/FormulaVocabulary.h"

class HandFormula {
public:
    HandFormula() { m_pFormula = NewWorkingFormula(&m_hFormula); }
    ~HandFormula() { DeleteWorkingFormula(m_hFormula); }
    HandFormula(const HandFormula&) = delete;
    HandFormula& operator=(const HandFormula&) = delete;

    CompiledFormula& F() { return *m_pFormula; }
    uint32_t Handle() const { return m_hFormula; }
    // Gives the record away (to the store); the destructor then leaves it alone.
    uint32_t Release() {
        uint32_t h = m_hFormula;
        // The zero handle marks the record as given away. m_pFormula is left as it was, so F()
        // still refers to the record the caller now owns.
        m_hFormula = 0;
        return h;
    }

    // Takes handles returned by earlier calls, so a tree is built from the leaves up. A right
    // operand of 0 stands for none.
    uint32_t Op(int16_t kind, uint32_t left, uint32_t right = 0) {
        FormulaNode n {};
        n.kind = kind;
        n.op.left = left;
        n.op.right = right;
        return Node(n);
    }
    // Number and Item serve two uses: passed to Node they become tree nodes, passed to Arg they
    // become entries in the argument table.
    uint32_t Num(double v) { return Node(Number(v)); }
    uint32_t Leaf(int16_t kind, int32_t id, int32_t leg = 0) { return Node(Item(kind, id, leg)); }
    // first and last are indexes into the argument table, both included; a call without arguments
    // has -1 for both.
    uint32_t Call(int16_t func, int first, int last) {
        FormulaNode n {};
        n.kind = FN_CALL;
        n.call = { func, (int16_t)first, (int16_t)last, -1 };
        return Node(n);
    }
    // A call with its argument items appended.
    template <class... Items>
    uint32_t CallWith(int16_t func, Items... items) {
        // The count before appending is the index of the first new item. With 2 entries in the
        // table and 3 items passed, first is 2 and last is 4. The fold over the comma appends them
        // from left to right, so they lie side by side in call order.
        int first = m_pFormula->m_nArgCount;
        (Arg(items), ...);
        int last = m_pFormula->m_nArgCount - 1;
        return sizeof...(items) ? Call(func, first, last) : Call(func, -1, -1);
    }

    static FormulaArg Number(double v) {
        FormulaArg a {};
        a.kind = FN_NUMBER;
        a.number = v;
        return a;
    }
    static FormulaArg Item(int16_t kind, int32_t id, int32_t leg = 0) {
        FormulaArg a {};
        a.kind = kind;
        a.leaf = { id, leg };
        return a;
    }

    int Arg(const FormulaArg& item) {
        CompiledFormula& f = *m_pFormula;
        // Room is made before GetArgs is asked for the address, since Grow may set or change the
        // table handle. Statement and Style keep the same order.
        Grow(f.m_pArgs, f.m_nArgCount, sizeof(FormulaArg));
        std::memcpy(f.GetArgs() + f.m_nArgCount, &item, sizeof item);
        return f.m_nArgCount++;
    }
    int Statement(uint32_t root, BYTE kind, int nameOffset = -1, int firstStyle = -1, int lastStyle = -1) {
        CompiledFormula& f = *m_pFormula;
        Grow(f.m_pStatements, f.m_nStatementCount, sizeof(FormulaStatement));
        FormulaStatement s { root, kind, (int16_t)nameOffset, (int16_t)firstStyle, (int16_t)lastStyle };
        std::memcpy(f.GetStatements() + f.m_nStatementCount, &s, sizeof s);
        return f.m_nStatementCount++;
    }
    int Style(int16_t kind, int32_t value) {
        CompiledFormula& f = *m_pFormula;
        Grow(f.m_pStyles, f.m_nStyleCount, sizeof(FormulaStyle));
        FormulaStyle s { kind, value };
        std::memcpy(f.GetStyles() + f.m_nStyleCount, &s, sizeof s);
        return f.m_nStyleCount++;
    }
    int String(const char* text) {
        CompiledFormula& f = *m_pFormula;
        // The length counts the closing zero, so strings lie back to back: "MA" in an empty pool
        // gets offset 0 and the next string offset 3. The pool is resized to the exact size
        // needed, not in steps.
        int length = (int)std::strlen(text) + 1;
        if (!f.m_pPool) f.m_pPool = AllocFormulaMemory(length);
        else ResizeFormulaMemory(f.m_pPool, f.m_nPoolSize + length);
        std::memcpy((char*)f.GetPool() + f.m_nPoolSize, text, length);
        int offset = f.m_nPoolSize;
        f.m_nPoolSize = (int16_t)(f.m_nPoolSize + length);
        return offset;
    }

private:
    uint32_t Node(const FormulaNode& n) {
        uint32_t h = AllocFormulaMemory(sizeof n);
        std::memcpy(FormulaMemory(h), &n, sizeof n);
        ++m_pFormula->m_nNodeCount;
        return h;
    }
    // Tables grow by 20 entries, as the compiler's do.
    static void Grow(uint32_t& table, int count, size_t itemSize) {
        // Must run before the append, with the count as it stands: counts 1 to 19 fit the first
        // block, and at 20 the table is resized to hold 40.
        if (!table) table = AllocFormulaMemory(20 * itemSize);
        else if (count % 20 == 0) ResizeFormulaMemory(table, (count + 20) * itemSize);
    }

    uint32_t m_hFormula { 0 };
    CompiledFormula* m_pFormula { nullptr };
};
