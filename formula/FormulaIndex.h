#pragma once
// The formula index as the shell uses it: the records of "former.idx", the compiled image of
// "former.con" and the management password.
#include <cstddef>

#include "platform/core/String.h"
#include "platform/core/Types.h"

#pragma pack(push, 1)
struct FormulaIndexRecord {
    BYTE type;
    BYTE flags;          // 0x01 password-protected, 0x02 no compiled code of its own, 0x04 not editable
    char name[9];
    char description[21];
    int32_t offset;      // of the compiled block in "former.con"
    int32_t size;
    uint32_t base;       // address the block had when written
    uint32_t override;   // in memory only; written and read as 0
};
#pragma pack(pop)
static_assert(sizeof(FormulaIndexRecord) == 48);
static_assert(offsetof(FormulaIndexRecord, name) == 2);
static_assert(offsetof(FormulaIndexRecord, description) == 11);
static_assert(offsetof(FormulaIndexRecord, override) == 44);

extern FormulaIndexRecord* g_FormulaIndex;
extern int16_t g_FormulaCount;
extern BYTE* g_FormulaConImage;

// The formula-management password ("Enter.dat", second field); empty: none.
extern CString g_FormulaPassword;

// Fills the index and the compiled image; once at start-up.
void LoadFormulaIndex();
// Index of the formula whose name agrees in its first 9 characters, -1 when none.
int FindFormulaByName(const char* name, FormulaIndexRecord** ppRecord = nullptr);
