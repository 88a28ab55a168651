#pragma once
// The formula store: the index "former.idx", the compiled formulas of "former.con" held as one
// image, and the source (".sr") and notes (".exp") files of each formula in the folder
// "former". Loaded once at start-up; every change is written at once by the operation that
// makes it.
#include <cstddef>
#include <functional>

#include "formula/CompiledFormula.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"

class CWnd;

#pragma pack(push, 1)
struct FormulaIndexRecord {
    BYTE type;
    BYTE flags;          // FORMULA_PROTECTED, FORMULA_NO_CODE, FORMULA_LOCKED
    char name[9];
    char description[21];
    int32_t offset;      // of the compiled block in "former.con"
    int32_t size;
    uint32_t base;       // the address the block's address fields count from
    uint32_t override;   // in memory only: handle of a recompiled built-in formula; written as 0
};
#pragma pack(pop)
static_assert(sizeof(FormulaIndexRecord) == 48);
static_assert(offsetof(FormulaIndexRecord, name) == 2);
static_assert(offsetof(FormulaIndexRecord, description) == 11);
static_assert(offsetof(FormulaIndexRecord, offset) == 32);
static_assert(offsetof(FormulaIndexRecord, base) == 40);
static_assert(offsetof(FormulaIndexRecord, override) == 44);

enum : BYTE { FORMULA_PROTECTED = 0x01, FORMULA_NO_CODE = 0x02, FORMULA_LOCKED = 0x04 };
// Formula types with a meaning of their own.
enum : BYTE { FORMULA_TYPE_SPREAD = 5, FORMULA_TYPE_SPREAD_K = 6, FORMULA_TYPE_COMPOSITE = 7,
              FORMULA_TYPE_TICK = 26, FORMULA_TYPE_DEFAULT = 30 };

extern FormulaIndexRecord* g_FormulaIndex;
extern int16_t g_FormulaCount;
extern int16_t g_FormulaCapacity;
extern BYTE* g_FormulaConImage;
extern int g_FormulaConSize;
extern int g_FormulaConCapacity;

// The formula-management password ("Enter.dat", second field); empty: none.
extern CString g_FormulaPassword;

// Fills the index and the image; once at start-up. A block that does not check out is
// logged and its formula gets FORMULA_NO_CODE in memory; the others load.
void LoadFormulaIndex();
// Frees index, image and recompiled built-in formulas (the frame's destructor).
void FreeFormulaStore();
// Index of the first formula whose name agrees in its first 9 bytes, -1 when none.
int FindFormulaByName(const char* name, FormulaIndexRecord** ppRecord = nullptr);
// The compiled formula of an entry: its override, else its block in the image; null for an
// entry without code.
CompiledFormula* GetFormulaCode(const FormulaIndexRecord* record);

// Writes the parameter block (the first 253 bytes) of an entry's block after a caller changed
// it in the image. FALSE (logged) when the file could not be written.
BOOL SaveFormulaParams(const FormulaIndexRecord* record, const CompiledFormula* block);

// Formula types: the top-level group of a type code; the position of a code in the top-level
// list (0 when absent); the display name of a type (null when none).
int GetFormulaCategoryGroup(int type);
int FindFormulaCategory(int type);
const char* GetFormulaCategoryName(int type);

// A formula name as a file name: no separators, "..", control characters or device names.
bool IsFormulaFileName(const char* name);
// "former\<name>.sr" and "former\<name>.exp"; empty when the name cannot be a file name.
CString GetFormulaSourcePath(const char* name);
CString GetFormulaNotesPath(const char* name);
// Reads a source or notes file, descrambled when asked, into `text` and the control (when
// given). FALSE, both untouched, when the file is missing.
BOOL LoadFormulaTextFile(const char* path, CWnd* pEdit, CString& text, bool descramble);
// Creates or replaces a text file; a protected source is scrambled.
BOOL WriteFormulaTextFile(const char* path, const CString& text, bool scramble = false);
// The notes of a formula in a system message window, titled "<name> 指标用法注释".
void ShowFormulaNotes(const char* name);

// Results of a save from the editor.
enum {
    FORMULA_SAVED = 0,
    FORMULA_UNCHANGED = 100,
    FORMULA_COMPILE_FAILED = 1,
    FORMULA_NAME_REFUSED = 2,  // another formula has the name, or it cannot be a file name
    FORMULA_FILE_FAILED = 50,
};
// Save states: the source was edited, was not, or a batch import stores it.
enum { FORMULA_SOURCE_EDITED = 0, FORMULA_SOURCE_UNCHANGED = 100, FORMULA_BATCH_IMPORT = 888 };

// What the editor holds when it saves.
struct FormulaEditValues {
    int nIndex { -1 };           // the edited entry, -1 for a new formula
    BYTE nType { FORMULA_TYPE_DEFAULT };
    BYTE nFlags { 0 };
    CString strName;
    CString strDescription;
    CString strSource;
    CString strNotes;
    CString strNotesLoaded;
    uint32_t hWorking { 0 };     // the working record on the formula heap; 0 once given away
};

// Stores an editor's formula. `compile` compiles the source into the working record and
// answers 0 on success. A built-in formula whose source was edited keeps the new code in
// memory only (the working record becomes its override and hWorking 0). Nothing is written
// when a file cannot be: the files and the store stay as they were and the user is told.
int SaveEditedFormula(FormulaEditValues& values, int state, const std::function<int()>& compile);

// The spread data source (0 A, 1 B, 2 C) of the indicator being created: the manager's choice,
// taken by the indicator the chart creates next.
extern BYTE g_ArbitrageDataSource;
