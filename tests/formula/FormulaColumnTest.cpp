// Formula columns of quote tables: a stored formula's first statement over the row's live
// quote, with the column's parameters and decimals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "formula/FormulaIndex.h"
#include "formula/FormulaParser.h"
#include "framework/DrawTable.h"
#include "framework/ValueText.h"
#include "market/CompositeFields.h"

namespace {

// One formula in the store, compiled from source, and a table row holding a link record whose
// first column (id 0x1001) runs it.
class FormulaColumnTest : public ::testing::Test {
protected:
    // Swaps the global formula index for a single record that points at the working formula; the
    // old index is kept for TearDown.
    void SetUp() override {
        m_pFormula = NewWorkingFormula(&m_hFormula);
        m_savedIndex = g_FormulaIndex;
        m_savedCount = g_FormulaCount;
        std::strcpy(m_record.name, "COLF");
        m_record.override = m_hFormula;
        g_FormulaIndex = &m_record;
        g_FormulaCount = 1;

        // Prices are whole numbers scaled by m_nDivisor, so 3550 stands for 35.50.
        m_quote[5] = 3480;   // open
        m_quote[8] = 3550;   // last
        m_quote[11] = 3549;  // bid
        m_quote[17] = 3552;  // ask
        m_quote[9] = 1200;   // volume
        m_instrument.refPrice = 3500;
        m_table.m_pQuote = m_quote;
        m_table.m_nDivisor = 100;
        m_table.m_nDecimals = 2;
        m_table.m_pCurInstrument = &m_instrument;
        m_table.m_pLink = &m_link;
        CompositeFieldDef& def = m_link.fields[0];
        std::strcpy(def.formulaName, "COLF");
        def.fieldId = 0x1001;
        // 255 leaves the number of decimals to the table, here 2.
        def.decimals = 255;
        const float two = 2;
        // The column's own N is 2 while Cell gives the formula a default of 5, so a result tells
        // which one was used.
        std::memcpy(def.params[0], &two, sizeof two);
    }
    // The index must be put back before the formula goes, or the globals would keep pointing into
    // this fixture.
    void TearDown() override {
        g_FormulaIndex = m_savedIndex;
        g_FormulaCount = m_savedCount;
        DeleteWorkingFormula(m_hFormula);
    }
    // Compiles the source into the same working formula each time, so the old tables are freed and
    // the header reset first. A compile error is reported with its messages, but the column is
    // still evaluated.
    std::string Cell(const char* source, int fieldId = 0x1001) {
        m_pFormula->FreeTables();
        m_pFormula->Init();
        std::strcpy(m_pFormula->m_Params[0].name, "N");
        m_pFormula->m_Params[0].current = m_pFormula->m_Params[0].defaultValue = 5;
        m_pFormula->m_Params[0].maximum = 100;
        CFormulaReportTarget messages;
        EXPECT_EQ(CompileFormulaText(m_pFormula, source, &messages, FORMULA_TYPE_COMPOSITE), 0)
            << messages.m_strMessages.c_str();
        char text[VALUE_TEXT_SIZE] = {};
        m_table.EvalFormulaColumn(fieldId | 0x1000, text);
        return text;
    }

    uint32_t m_hFormula { 0 };
    CompiledFormula* m_pFormula { nullptr };
    FormulaIndexRecord m_record {};
    FormulaIndexRecord* m_savedIndex { nullptr };
    int16_t m_savedCount { 0 };
    int32_t m_quote[32] {};
    InstrumentRecord m_instrument {};
    CompositeFieldLink m_link {};
    CDrawTable m_table;
};

// 35.50 - 35.00; the value is also left in the definition's lastValue.
TEST_F(FormulaColumnTest, TheChangeOfTheLastPrice) {
    EXPECT_EQ(Cell("REAL_NEW-REAL_PRECLOSE;"), "0.50");
    EXPECT_DOUBLE_EQ(m_link.fields[0].lastValue, 0.5);
}

// With a last price of 0, REAL_NEW yields the reference price 35.00, so the change is 0 and not
// -35.00.
TEST_F(FormulaColumnTest, NoTradeYetFallsBackToTheReferencePrice) {
    m_quote[8] = 0;
    EXPECT_EQ(Cell("REAL_NEW-REAL_PRECLOSE;"), g_EmptyValueText);  // the value 0
    EXPECT_DOUBLE_EQ(m_link.fields[0].lastValue, 0);
}

struct ColumnCase {
    const char* source;
    const char* text;
};
class FormulaColumnCases : public FormulaColumnTest, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(FormulaColumnCases, CellText) {
    EXPECT_EQ(Cell(GetParam().source), GetParam().text) << GetParam().source;
}

// Worked values: the bid is 35.49 and the ask 35.52; 35.50 * 2 = 71.00; 1200 / 1000 = 1.20; the
// root of 1200 is 34.64. A division by zero counts as 0, so 10/0+1 is 1.
INSTANTIATE_TEST_SUITE_P(
    Sources, FormulaColumnCases,
    ::testing::Values(ColumnCase { "MAX(REAL_BUY,REAL_SELL);", "35.52" },
                      ColumnCase { "MIN(REAL_BUY,REAL_SELL);", "35.49" },
                      ColumnCase { "REAL_NEW*N;", "71.00" },      // the column's own parameter, not 5
                      ColumnCase { "REAL_VOL/1000;", "1.20" },
                      ColumnCase { "SQRT(REAL_VOL);", "34.64" },
                      ColumnCase { "POW(2,3);", "8.00" },
                      ColumnCase { "10/0+1;", "1.00" },
                      ColumnCase { "IF(REAL_NEW,REAL_BUY,REAL_SELL);", " －" },  // three arguments: 0
                      ColumnCase { "DRAWNULL;", " －" }));

// The link defines only 0x1001, so 0x1002 finds nothing. Zero decimals round 35.50 to 36, which
// shows that the definition's own setting goes before the table's.
TEST_F(FormulaColumnTest, AColumnNoDefinitionCarriesShowsNoValue) {
    EXPECT_EQ(Cell("REAL_NEW;", 0x1002), g_EmptyValueText);
    m_link.fields[0].decimals = 0;
    EXPECT_EQ(Cell("REAL_NEW;"), "36");
    m_table.m_pLink = nullptr;
    EXPECT_EQ(Cell("REAL_NEW;"), g_EmptyValueText);
}

// The column's name is looked up in the one-record index, where only COLF exists.
TEST_F(FormulaColumnTest, AFormulaMissingFromTheStoreShowsNoValue) {
    std::strcpy(m_link.fields[0].formulaName, "NONE");
    EXPECT_EQ(Cell("REAL_NEW;"), g_EmptyValueText);
}

}  // namespace
