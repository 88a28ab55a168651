/*
 * Reads sections of several configuration files into global tables. A section's keys and values
 * land in two arrays where one index means one entry, and the number arrays and packed records are
 * built from them in the same order. Each table is emptied before it is filled, so loading again
 * replaces the entries instead of adding to them. LoadFormulaTables alone reports success or
 * failure; the other loaders just leave a table empty when nothing was found.
 */
#include "market/FrameConfig.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "market/AppPaths.h"
#include "market/IniFile.h"
#include "platform/core/File.h"
#include "platform/core/Gbk.h"
#include "platform/dialogs/MessageBox.h"

CStringArray g_ScreenList;
CByteArray g_BlockTypeIds;
CStringArray g_BlockTypeNames;
CStringArray g_HeaderNames;
CStringArray g_HeaderDefs;
CStringArray g_TitleQuoteNames;
CStringArray g_TitleQuoteDefs;
CArray<BlockTitleEntry> g_BlockTitles;
CArray<TeamAccountRatio> g_TeamAccountRatios;

CStringArray g_FormulaTypeNames;
CByteArray g_FormulaTypeLetters;
CByteArray g_FormulaTypeNumbers;
CStringArray g_FormulaFirstTypeKeys;
CByteArray g_FormulaFirstTypeValues;
CArray<SpecialFormulaRecord> g_SpecialFormulas;
CStringArray g_FunTypes;
CArray<FunNameEntry> g_FunNames;

namespace {

// Keys and values of one section, replacing what the arrays held.
void ReadSection(const char* section, const char* file, CStringArray& keys, CStringArray& values) {
    keys.RemoveAll();
    values.RemoveAll();
    ReadIniSectionPairs(section, keys, values, file);
}

// A scanned word cut to its field (a terminated char array of `size` bytes).
void CopyField(char* out, size_t size, const char* word) {
    // The cut leaves one byte for the terminator that the memset supplies: a 9-byte field takes at
    // most 8 bytes of text.
    std::string cut = platform::GbkCut(word, size - 1);
    std::memset(out, 0, size);
    std::memcpy(out, cut.data(), cut.size());
}

// The next word of `text` at `pos` (blanks and tabs separate words); empty at the end.
CString NextWord(const CString& text, int& pos) {
    while (pos < text.GetLength() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    int start = pos;
    while (pos < text.GetLength() && text[pos] != ' ' && text[pos] != '\t') ++pos;
    return text.Mid(start, pos - start);
}

// One "FunName" line: type, inserted text, id, then the description (the rest of the line).
bool ParseFunName(const CString& key, const CString& value, FunNameEntry& entry) {
    // The position moves on through the three words, so their order matters. "2 MA(X,N) MA simple
    // average" gives type 2, name "MA(X,N)", id "MA" and the description "simple average", inner
    // blanks included.
    int pos = 0;
    CString type = NextWord(value, pos);
    entry.name = NextWord(value, pos);
    entry.id = NextWord(value, pos);
    entry.description = value.Mid(pos);
    entry.description.Trim(" \t");
    entry.key = (WORD)std::atoi(key);
    entry.type = (BYTE)std::atoi(type);
    // The type is tested as text because atoi answers 0 for a missing word as well as for a real
    // "0".
    return !type.IsEmpty() && !entry.name.IsEmpty() && !entry.id.IsEmpty() && !entry.description.IsEmpty();
}

}  // namespace

void LoadScreenList() {
    g_ScreenList.RemoveAll();
    ReadIniSectionValues("Scr", g_ScreenList, g_BlkAttrCfgPath);
}

void LoadBlockAndHeaderTables() {
    CStringArray keys, values;
    ReadSection("板块类型", g_ClientCfgPath, keys, g_BlockTypeNames);
    g_BlockTypeIds.RemoveAll();
    // Added in key order, so id i stays beside name i of g_BlockTypeNames; a key has to fit a
    // byte.
    for (int i = 0; i < keys.GetSize(); ++i) g_BlockTypeIds.Add((BYTE)std::atoi(keys[i]));

    ReadSection("抬头", g_ClientCfgPath, g_HeaderNames, g_HeaderDefs);
    ReadSection("标题行情", g_TblColCfgPath, g_TitleQuoteNames, g_TitleQuoteDefs);

    ReadSection("BlkTitle", g_BlkAttrCfgPath, keys, values);
    g_BlockTitles.RemoveAll();
    for (int i = 0; i < keys.GetSize() && i < values.GetSize(); ++i) {
        BlockTitleEntry entry { std::atoi(keys[i]), (int16_t)std::atoi(values[i]) };
        g_BlockTitles.Add(entry);
    }
}

void LoadTeamAccountRatios() {
    g_TeamAccountRatios.RemoveAll();
    CString path = g_AppDir + "AccountInMultiTeam.txt";
    // The table was emptied above, so without the file there are no ratios.
    if (!PathFileExists(path)) return;
    CStringArray values;
    ReadIniSectionValues("Accounts", values, path);
    for (int i = 0; i < values.GetSize(); ++i) {
        int team = 0, broker = 0;
        float ratio = 0;
        char account[256] = {};
        // "3 1 80012345 0.5" gives team 3, broker 1, that account and ratio 0.5. A line that ends
        // early keeps the zeros set above for its other fields and is still added.
        std::sscanf(values[i], "%d%d%255s%f", &team, &broker, account, &ratio);
        TeamAccountRatio entry {};
        // 18 is the size of accountId: 17 bytes of text and the terminator.
        CopyField(entry.accountId, 18, account);
        entry.teamKey = (WORD)team;
        entry.brokerIndex = (BYTE)broker;
        entry.ratio = ratio;
        g_TeamAccountRatios.Add(entry);
    }
}

bool LoadFormulaTables() {
    CString former = g_AppDir + "former.cfg";
    // Tested before anything is emptied, so a missing file leaves the formula tables as they were.
    if (!PathFileExists(former)) {
        AfxMessageBox("找不到former.cfg文件！");
        return false;
    }
    CStringArray values;
    ReadSection("总类", former, g_FormulaTypeNames, values);
    g_FormulaTypeLetters.RemoveAll();
    g_FormulaTypeNumbers.RemoveAll();
    for (int i = 0; i < values.GetSize(); ++i) {
        const CString& v = values[i];
        // An empty value still adds a 0, which keeps both arrays in step with g_FormulaTypeNames.
        // The character between letter and number is passed over: "T,12" gives 'T' and 12.
        g_FormulaTypeLetters.Add(v.IsEmpty() ? 0 : (BYTE)v[0]);
        g_FormulaTypeNumbers.Add(v.GetLength() > 2 ? (BYTE)std::atoi(v.c_str() + 2) : 0);
    }

    g_FormulaFirstTypeKeys.RemoveAll();
    g_FormulaFirstTypeValues.RemoveAll();
    if (g_FormulaTypeNames.GetSize() > 0) {
        // The name of the first type is itself the name of the section that lists its sub-types.
        ReadSection(g_FormulaTypeNames[0], former, g_FormulaFirstTypeKeys, values);
        for (int i = 0; i < values.GetSize(); ++i) g_FormulaFirstTypeValues.Add((BYTE)std::atoi(values[i]));
    }

    CStringArray keys;
    ReadSection("SpecialFormer", former, keys, values);
    g_SpecialFormulas.RemoveAll();
    for (int i = 0; i < keys.GetSize() && i < values.GetSize(); ++i) {
        int number = 0;
        char name[256] = {}, text[256] = {};
        std::sscanf(values[i], "%d%255s%255s", &number, name, text);
        SpecialFormulaRecord entry {};
        entry.id = std::atoi(keys[i]);
        entry.type = (BYTE)number;
        // Scanned words may be far longer than the record's fields; names are cut to 8 bytes and
        // texts to 20.
        CopyField(entry.name, sizeof entry.name, name);
        CopyField(entry.text, sizeof entry.text, text);
        g_SpecialFormulas.Add(entry);
    }

    CString funFile = g_AppDir + "FormFun.cfg";
    g_FunTypes.RemoveAll();
    ReadIniSectionKeys("FunType", g_FunTypes, funFile);
    ReadSection("FunName", funFile, keys, values);
    g_FunNames.RemoveAll();
    for (int i = 0; i < keys.GetSize() && i < values.GetSize(); ++i) {
        FunNameEntry entry;
        bool complete = ParseFunName(keys[i], values[i], entry);
        // An id that is too long shows its own message first and then ends the load through the
        // general one below.
        if (complete && entry.id.GetLength() > 16) {
            AfxMessageBox("Former IdStr too long!");
            complete = false;
        }
        if (!complete) {
            AfxMessageBox(funFile + " Error!");
            // Stops at the first bad line; the functions before it and the tables loaded earlier
            // stay filled.
            return false;
        }
        g_FunNames.Add(entry);
    }
    return true;
}
