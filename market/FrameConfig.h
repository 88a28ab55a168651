#pragma once
// Configuration tables the main frame loads at start-up and keeps for the whole run: prepared
// screens, block types and titles, quote-table headers, title-quote sets, account-team ratios
// and the formula type and function tables.
#include <cstddef>

#include "platform/core/Collections.h"
#include "platform/core/String.h"

#pragma pack(push, 1)
// A list's column-header set, from "BlkTitle" of "BlkAttr.cfg".
struct BlockTitleEntry {
    int32_t key;     // the list's menu key
    int16_t header;  // index into g_HeaderNames
};

// The order-size ratio of one account in a team, from "AccountInMultiTeam.txt".
struct TeamAccountRatio {
    BYTE reserved[4];
    char accountId[18];
    WORD teamKey;
    BYTE brokerIndex;
    float ratio;
};

// An indicator the program computes itself, listed beside the stored formulas.
struct SpecialFormulaRecord {
    int32_t id;
    BYTE type;
    char name[9];
    char text[21];
};
#pragma pack(pop)
static_assert(sizeof(BlockTitleEntry) == 6);
static_assert(sizeof(TeamAccountRatio) == 29);
static_assert(offsetof(TeamAccountRatio, accountId) == 4);
static_assert(offsetof(TeamAccountRatio, teamKey) == 22);
static_assert(offsetof(TeamAccountRatio, ratio) == 25);
static_assert(sizeof(SpecialFormulaRecord) == 35);
static_assert(offsetof(SpecialFormulaRecord, name) == 5);
static_assert(offsetof(SpecialFormulaRecord, text) == 14);

// A function of the formula language as the editor lists it ("FormFun.cfg" [FunName]).
struct FunNameEntry {
    WORD key;            // function id
    BYTE type;           // category: the n-th key of [FunType] is category n + 1
    CString name;        // text the editor inserts, e.g. "MA(X,N)"
    CString id;          // the function's word, at most 16 characters
    CString description;
    DWORD reserved { 0 };
};

extern CStringArray g_ScreenList;         // "BlkAttr.cfg" [Scr] values
extern CByteArray g_BlockTypeIds;         // vmClient.cfg [板块类型] keys
extern CStringArray g_BlockTypeNames;     //   and values
extern CStringArray g_HeaderNames;        // vmClient.cfg [抬头] keys
extern CStringArray g_HeaderDefs;         //   and values: column ids
extern CStringArray g_TitleQuoteNames;    // "TblCol.cfg" [标题行情] keys
extern CStringArray g_TitleQuoteDefs;     //   and values: column ids
extern CArray<BlockTitleEntry> g_BlockTitles;
extern CArray<TeamAccountRatio> g_TeamAccountRatios;

extern CStringArray g_FormulaTypeNames;   // "former.cfg" [总类] keys
extern CByteArray g_FormulaTypeLetters;   //   first character of each value ('T': has sub-types)
extern CByteArray g_FormulaTypeNumbers;   //   the number from its third character: type code
extern CStringArray g_FormulaFirstTypeKeys;  // the section of the first type: sub-type names
extern CByteArray g_FormulaFirstTypeValues;  //   and their type codes
extern CArray<SpecialFormulaRecord> g_SpecialFormulas;
extern CStringArray g_FunTypes;           // "FormFun.cfg" [FunType] keys
extern CArray<FunNameEntry> g_FunNames;

// g_ScreenList from "BlkAttr.cfg".
void LoadScreenList();
// Block types, headers, title-quote sets and block titles.
void LoadBlockAndHeaderTables();
// g_TeamAccountRatios from "AccountInMultiTeam.txt" in the program folder, when it exists.
void LoadTeamAccountRatios();

// The formula tables of "former.cfg" and "FormFun.cfg". False after telling the user what is
// wrong: "former.cfg" missing, or a "FunName" line incomplete or with too long an id.
bool LoadFormulaTables();
