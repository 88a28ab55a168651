/*
 * Rebuilds two parallel lists indexed by field id, the raw settings and the ready column
 * descriptors, from one section of the configuration, and then reads the ids of the big-order
 * columns. Those ids are checked against the column count, so the catalogue has to be read first.
 */
#include "framework/QuoteColumns.h"

#include <cstdio>
#include <cstdlib>

#include "market/AppPaths.h"
#include "market/IniFile.h"
#include "platform/dialogs/MessageBox.h"

CArray<QuoteColumnInfo> g_QuoteColumnInfo;
int g_QuoteColumnCount = 0;
CTableColumnArray g_QuoteColumns;
CWordArray g_BigOrderColumns;

WORD QuoteColumnKindFlags(BYTE kind) {
    switch (kind) {
    case 1: return 0x4000;
    case 2: return 0x6000;
    case 3: return 0x8000;
    case 4: return 0x5000;
    default: return 0;
    }
}

int LoadQuoteColumns() {
    CStringArray titles, values;
    ReadIniSectionPairs("报价表列", titles, values, g_TblColCfgPath);
    g_QuoteColumnCount = titles.GetSize();
    g_QuoteColumnInfo.SetSize(g_QuoteColumnCount);
    g_QuoteColumns.DeleteAll();
    g_BigOrderColumns.RemoveAll();

    for (int i = 0; i < g_QuoteColumnCount; ++i) {
        int id = -1, type = 0, format = 0;
        unsigned fmt = 0, restriction = 0, kindAttr = 0, colour = 0;
        if (i < values.GetSize()) {
            // A short line leaves the remaining fields at zero. An empty one leaves id at -1,
            // which fails the check below.
            std::sscanf(values[i], "%d%d%x%x%x%d%x", &id, &type, &fmt, &restriction, &kindAttr, &format, &colour);
        }
        if (id != i) {
            AfxMessageBox("行情字段配置文件有误!");
            return 0;
        }
        QuoteColumnInfo& info = g_QuoteColumnInfo[i];
        info.valueType = (int16_t)type;
        info.format = (BYTE)fmt;
        info.restriction = (BYTE)restriction;
        // One number carries two bytes: 0x0803 gives kind 3 and attribute 0x08, and the flags
        // below become 0x8000 | 0x1A80 = 0x9A80.
        info.kind = (BYTE)(kindAttr & 0xFF);
        info.attribute = (BYTE)(kindAttr >> 8);
        info.cellColor = colour == 0 ? -1 : (int32_t)colour;

        WORD flags = QuoteColumnKindFlags(info.kind) | ((info.attribute & TCA_SIGN_FROM_QUOTE) ? 0x1A80 : 0x0A80);
        auto* column = new CTableColumn(
            CTableColumn::CTableColumnFromField(i, 5, 0, titles[i], flags, (WORD)format, info.cellColor));
        column->m_nAttribute = info.attribute;
        g_QuoteColumns.Add(column);
    }

    CString list;
    ReadIniString("Setup", "大单抬头", list, g_ClientCfgPath);
    int pos = 0;
    for (CString token = list.Tokenize(" ,\t\r\n", pos); pos >= 0; token = list.Tokenize(" ,\t\r\n", pos)) {
        unsigned id = (unsigned)std::atoi(token);
        // Compared as unsigned, a negative id turns into a huge number and is skipped too.
        if (id < (unsigned)g_QuoteColumnCount) g_BigOrderColumns.Add((WORD)id);
    }
    return 1;
}
