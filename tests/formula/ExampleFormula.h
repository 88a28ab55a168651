/*
 * Builds one two-statement formula through the hand builder and spells out the bytes it must be
 * stored as, so tests can hold compiled or written formulas against a fixed block.
 */
#pragma once
// The example formula X:=C; X2:X*2,COLORRED,LINETHICK2; by hand and as its stored block.
#include <cfloat>
#include <vector>

#include "tests/formula/HandFormula.h"
#include "tests/market/ReplyBuilder.h"

inline void BuildExample(HandFormula& h) {
    uint32_t c = h.Leaf(FN_SERIES, SERIES_CLOSE);
    h.Statement(c, FORMULA_HIDDEN);
    // Variable 0 is statement 0, the hidden X.
    uint32_t product = h.Op(FN_MUL, h.Leaf(FN_VARIABLE, 0), h.Num(2.0));
    int red = h.Style(FORMULA_STYLE_COLOR, 255);
    int thick = h.Style(FORMULA_STYLE_THICK, 2);
    h.Statement(product, FORMULA_OUTPUT, h.String("X2"), red, thick);
}

inline std::vector<BYTE> Written(const CompiledFormula& f) {
    std::vector<BYTE> block(f.GetBlockSize());
    f.WriteBlock(block.data());
    return block;
}

// The example's block, field by field as stored (addresses count from the block).
inline std::vector<BYTE> ExampleBlock() {
    ReplyBuilder b;
    for (int i = 0; i < 6; ++i) b.zeros(9 + 17 + 12).raw(&(const float&)FLT_MAX, 4);
    b.u8(0).u8(0).u8(0).zeros(28).u8(0).zeros(16).u8(0).u8(0).u8(' ');
    // Tables follow without gaps: 3 string bytes lead from 329 to 332, two 6-byte styles to 344,
    // two 11-byte statements to 366, then 10-byte nodes. The empty argument table shares address
    // 329.
    b.i16(0).u32(329).i16(3).u32(329).i16(2).u32(332).i16(2).u32(344).i16(4);
    b.raw("X2", 3);
    b.i16(1016).i32(255).i16(1012).i32(2);
    b.u32(366).u8(2).i16(-1).i16(-1).i16(-1);
    b.u32(376).u8(10).i16(0).i16(0).i16(1);
    b.i16(1006).i32(4).i32(0);
    b.i16(42).u32(386).u32(396);
    b.i16(1002).i32(0).i32(0);
    double two = 2.0;
    b.i16(1000).raw(&two, 8);
    return b.Take();
}

