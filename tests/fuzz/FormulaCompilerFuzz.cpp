// libFuzzer target: formula source text through the compiler, and what compiles through the
// stored block's write, check and a calculation over a few bars.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/TechObjFormer.h"
#include "formula/FormulaParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const std::string source((const char*)data, size);  // the compiler reads up to the NUL
    uint32_t handle = 0;
    CompiledFormula* formula = NewWorkingFormula(&handle);
    if (!formula) return 0;
    CFormulaReportTarget quiet;
    quiet.m_bQuiet = TRUE;
    if (CompileFormulaText(formula, source.c_str(), &quiet, 0) == 0) {
        std::vector<BYTE> block(formula->GetBlockSize());
        formula->WriteBlock(block.data());
        auto* stored = (CompiledFormula*)block.data();
        if (stored->CheckBlock((int)block.size())) {
            std::vector<KLineBar> bars(40);
            for (int i = 0; i < 40; ++i) {
                const int32_t p = 1000 + (i * 37) % 200;
                bars[i] = KLineBar { 1700000000 + i * 86400, p, p + 20, p - 20, p + 5, 100 + i, 5000 };
            }
            CTechObjFormer obj;
            obj.m_Chart.nPriceDivisor = 100;
            if (obj.BindFormula(stored, 0)) {
                obj.SetLength(40);
                obj.Calculate(bars.data(), 0, 40);
                obj.Calculate(bars.data(), 39, 40);
            }
        }
    }
    DeleteWorkingFormula(handle);
    return 0;
}
