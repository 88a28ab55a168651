// lirano-formulac: compiles the indicator formulas the program ships into the formula store
// ("former.idx", "former.con") with the program's own compiler and store.
//
//   lirano-formulac CATALOGUE SOURCE_FOLDER/ OUT_FOLDER/
//
// The catalogue names the formulas in store order ([Formulas]) and gives each one's type,
// description, parameters and display settings; SOURCE_FOLDER holds <name>.sr and <name>.exp.
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formula/FormulaIndex.h"
#include "formula/FormulaParser.h"
#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "market/Startup.h"
#include "market/Utilities.h"
#include "platform/core/File.h"
#include "platform/core/Ini.h"

namespace {

// Compile messages go to the build's output.
class BuildMessages : public CFormulaReportTarget {};

// Up to `most` numbers of a text into `out` (a packed member, so copied bytewise); how many
// were read.
int ReadFloats(const char* text, void* out, int most) {
    int n = 0;
    char* end = nullptr;
    for (const char* p = text; n < most; p = end) {
        float v = std::strtof(p, &end);
        if (end == p) break;
        std::memcpy((char*)out + sizeof v * (size_t)n++, &v, sizeof v);
    }
    return n;
}

// The display settings as the formula editor takes them from its fields.
void ReadDisplay(const char* name, const char* catalogue, CompiledFormula& f) {
    f.m_nOverlay = (BYTE)GetPrivateProfileInt(name, "Overlay", 0, catalogue);
    f.m_bFlip = (BYTE)GetPrivateProfileInt(name, "Flip", 0, catalogue);
    CString decimals = GetPrivateProfileCString(name, "Decimals", "", catalogue);
    f.m_cDecimals = decimals.IsEmpty() ? ' ' : decimals[0];
    CString visible = GetPrivateProfileCString(name, "Visible", "", catalogue);
    f.m_nVisibleLines = visible.IsEmpty() ? 0 : (BYTE)visible[0];
    CString lines = GetPrivateProfileCString(name, "RefLines", "", catalogue);
    f.m_nRefGrid = f.m_nRefCount = 0;
    if (lines.Left(1) == "#") {
        int count = std::atoi(lines.c_str() + 1);
        f.m_nRefGrid = (BYTE)(count < 0 || count > 7 ? 0 : count);
        const char* rest = std::strchr(lines.c_str(), ' ');
        if (f.m_nRefGrid && rest) ReadFloats(rest, f.m_fRefValues, 2);
    } else if (!lines.IsEmpty()) {
        f.m_nRefCount = (BYTE)ReadFloats(lines, f.m_fRefValues, 7);
    }
    CString axis = GetPrivateProfileCString(name, "Axis", "", catalogue);
    f.m_nAxisCount = axis.IsEmpty() ? 0 : (BYTE)ReadFloats(axis, f.m_fAxisValues, 4);
}

void ReadParams(const char* name, const char* catalogue, CompiledFormula& f) {
    for (int k = 0; k < 6; ++k) {
        char key[24];  // room for any int, so the compiler sees no cut
        std::snprintf(key, sizeof key, "Param%d", k + 1);
        CString value = GetPrivateProfileCString(name, key, "", catalogue);
        FormulaParam& p = f.m_Params[k];
        char word[64] = "", note[64] = "";
        if (value.IsEmpty()
            || std::sscanf(value, "%63s %f %f %f %63s", word, &p.minimum, &p.maximum, &p.defaultValue, note) < 4)
            break;
        CopyGbk(p.name, sizeof p.name, word);
        CopyGbk(p.note, sizeof p.note, note);
        p.current = p.defaultValue;
    }
}

int Fail(const char* what, const char* name) {
    std::fprintf(stderr, "lirano-formulac: %s %s\n", what, name);
    FreeFormulaStore();
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: lirano-formulac CATALOGUE SOURCE_FOLDER/ OUT_FOLDER/\n");
        return 2;
    }
    const char* catalogue = argv[1];
    const CString sources = argv[2];
    InitPathGlobals(argv[3]);
    for (const CString& path : { g_FormulaIdxPath, g_FormulaConPath, g_LogPath }) DeleteFile(path);
    LoadFormulaIndex();
    g_SysTechObjCount = 0;

    std::vector<char> section(65536);
    DWORD length = GetPrivateProfileSection("Formulas", section.data(), (DWORD)section.size(), catalogue);
    std::vector<CString> names;
    for (const char* entry = section.data(); entry < section.data() + length && *entry; entry += std::strlen(entry) + 1)
        if (const char* eq = std::strchr(entry, '=')) names.push_back(eq + 1);
    if (names.empty()) return Fail("no formulas in", catalogue);

    for (const CString& name : names) {
        std::string source, notes;
        if (!ReadFileBytes(sources + name + ".sr", source)) return Fail("no source for", name);
        ReadFileBytes(sources + name + ".exp", notes);
        FormulaEditValues v;
        v.nType = (BYTE)GetPrivateProfileInt(name, "Type", FORMULA_TYPE_DEFAULT, catalogue);
        v.nFlags = (BYTE)GetPrivateProfileInt(name, "Flags", 0, catalogue);
        v.strName = name;
        v.strDescription = GetPrivateProfileCString(name, "Description", "", catalogue);
        v.strSource = CString(source);
        v.strNotes = v.strNotesLoaded = CString(notes);  // the notes ship beside the sources
        CompiledFormula* f = NewWorkingFormula(&v.hWorking);
        if (!f) return Fail("out of memory at", name);
        ReadParams(name, catalogue, *f);
        ReadDisplay(name, catalogue, *f);
        BuildMessages messages;
        int result = SaveEditedFormula(v, FORMULA_BATCH_IMPORT, [&] {
            f->FreeTables();
            return CompileFormulaText(f, v.strSource, &messages, v.nType);
        });
        if (v.hWorking) DeleteWorkingFormula(v.hWorking);
        if (result != FORMULA_SAVED) {
            std::fprintf(stderr, "%s", messages.m_strMessages.c_str());
            return Fail("cannot compile or store", name);
        }
    }
    std::printf("lirano-formulac: %d formulas in %s\n", (int)names.size(), g_FormulaIdxPath.c_str());
    FreeFormulaStore();
    return 0;
}
