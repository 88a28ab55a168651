// The indicator formulas the program ships: every source compiles, and the store the build
// compiled from them is what the program loads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formula/FormulaIndex.h"
#include "formula/FormulaParser.h"
#include "market/AppPaths.h"
#include "market/Utilities.h"
#include "platform/core/Ini.h"
#include "tests/formula/HandFormula.h"

namespace {

const std::string kSources = std::string(LIRANO_SOURCE_DIR) + "dist/former/";
const std::string kCatalogue = std::string(LIRANO_SOURCE_DIR) + "formula/StandardFormulas.ini";

std::vector<std::string> ShippedNames() {
    // The section arrives as key=value strings, each closed by a zero byte, with an empty string
    // after the last. The values are taken in file order, which the store test relies on, and an
    // entry needs its equals sign to be split.
    std::vector<char> section(65536);
    DWORD length = GetPrivateProfileSection("Formulas", section.data(), (DWORD)section.size(), kCatalogue.c_str());
    std::vector<std::string> names;
    for (const char* e = section.data(); e < section.data() + length && *e; e += std::strlen(e) + 1)
        names.push_back(std::strchr(e, '=') + 1);
    return names;
}

int ShippedType(const std::string& name) {
    return (int)GetPrivateProfileInt(name.c_str(), "Type", FORMULA_TYPE_DEFAULT, kCatalogue.c_str());
}

// The parameter names of a shipped formula, as the lexer needs them.
void SetParamNames(const std::string& name, CompiledFormula& f) {
    // Keys count from 1 and the array from 0, so Param1 fills m_Params[0]. The name is the text
    // before the first space; a missing key leaves an empty name.
    for (int k = 0; k < 6; ++k) {
        std::string key = "Param" + std::to_string(k + 1);
        CString value = GetPrivateProfileCString(name.c_str(), key.c_str(), "", kCatalogue.c_str());
        CopyGbk(f.m_Params[k].name, sizeof f.m_Params[k].name, value.SpanExcluding(" "));
    }
}

std::string Source(const std::string& name) {
    std::string text;
    // EXPECT, because ASSERT cannot be used in a function that returns a value. The caller goes on
    // with the text it gets, and the file's name is in the message.
    EXPECT_TRUE(ReadFileBytes((kSources + name + ".sr").c_str(), text)) << name;
    return text;
}

}  // namespace

TEST(ShippedFormulasTest, EverySourceCompilesWithoutAMessage) {
    std::vector<std::string> names = ShippedNames();
    // Without this floor an empty or unread catalogue would let the loop pass with nothing
    // checked.
    ASSERT_GE(names.size(), 20u);
    for (const std::string& name : names) {
        HandFormula h;
        SetParamNames(name, h.F());
        CFormulaReportTarget messages;
        EXPECT_EQ(CompileFormulaText(&h.F(), Source(name).c_str(), &messages, ShippedType(name)), 0) << name;
        EXPECT_EQ(messages.m_strMessages.str(), "") << name;
    }
}

TEST(ShippedFormulasTest, TheBuiltStoreHoldsTheirCompiledCode) {
    const std::string store = LIRANO_FORMULA_STORE;
    // The paths are globals and have to be set before LoadFormulaIndex, which takes no arguments.
    g_FormulaIdxPath = (store + "former.idx").c_str();
    g_FormulaConPath = (store + "former.con").c_str();
    LoadFormulaIndex();
    std::vector<std::string> names = ShippedNames();
    // An ASSERT, since the loop uses the store's index i to pick from names as well. The store has
    // to keep the catalogue's order.
    ASSERT_EQ(g_FormulaCount, (int)names.size());
    for (int i = 0; i < g_FormulaCount; ++i) {
        const std::string& name = names[i];
        FormulaIndexRecord* record = nullptr;
        EXPECT_EQ(FindFormulaByName(name.c_str(), &record), i);
        EXPECT_EQ(record->type, ShippedType(name)) << name;
        CompiledFormula* stored = GetFormulaCode(record);
        ASSERT_NE(stored, nullptr) << name;
        // Compiled again here, with the stored head: the same block.
        HandFormula h;
        // This takes the place of SetParamNames: the parameter names have to be in the record
        // before the lexer runs.
        std::memcpy(&h.F(), stored, FORMULA_PARAM_BLOCK + FORMULA_DISPLAY_BLOCK);
        ASSERT_EQ(CompileFormulaText(&h.F(), Source(name).c_str(), nullptr, record->type), 0) << name;
        // The block's size is asked for after compiling, when the tables are complete. Comparing
        // as strings with explicit lengths checks the size too and does not stop at zero bytes.
        std::string block(h.F().GetBlockSize(), 0);
        h.F().WriteBlock((BYTE*)block.data());
        EXPECT_EQ(std::string((const char*)stored, record->size), block) << name;
    }
    CompiledFormula* macd = GetFormulaCode(&g_FormulaIndex[FindFormulaByName("MACD")]);
    EXPECT_EQ(macd->GetParamCount(), 3);
    // Parameters count from 0, so this is the second of the three.
    EXPECT_STREQ(macd->m_Params[1].name, "LONG");
    EXPECT_EQ(macd->m_Params[1].current, 26);
    FreeFormulaStore();
}
