// Placeholders for the formula language until it is built: an empty formula index.
#include <cstring>

#include "formula/FormulaIndex.h"

FormulaIndexRecord* g_FormulaIndex = nullptr;
int16_t g_FormulaCount = 0;
BYTE* g_FormulaConImage = nullptr;
CString g_FormulaPassword;

void LoadFormulaIndex() {}

int FindFormulaByName(const char* name, FormulaIndexRecord** ppRecord) {
    if (ppRecord) *ppRecord = nullptr;
    for (int i = 0; i < g_FormulaCount; ++i) {
        if (std::strncmp(g_FormulaIndex[i].name, name, 9) != 0) continue;
        if (ppRecord) *ppRecord = &g_FormulaIndex[i];
        return i;
    }
    return -1;
}
