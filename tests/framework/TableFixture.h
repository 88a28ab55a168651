/*
 * Prepares the global state that quote tables read and offers short ways to build a table on top
 * of it and read its cells. The base fixture fills the colour registry, a font and the current
 * time; a test then writes and loads a column catalogue, installs its instruments, and only after
 * that asks for a table, because columns are copied out of the loaded catalogue and codes refer to
 * the installed instruments. Registry, catalogue, instruments and refresh settings are globals, so
 * TearDown empties them after each test.
 */
#pragma once
// Tables over small instrument tables: the registry's colours and a font, a quote-column
// catalogue written as the program reads it, the current time set, and helpers that make
// column and row records.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/BasePageView.h"
#include "framework/DrawTable.h"
#include "framework/QuoteColumns.h"
#include "framework/ValueText.h"
#include "market/ColorFile.h"
#include "market/SysControl.h"
#include "shell/MainFrame.h"
#include "tests/market/InstrumentFixture.h"
#include "tests/market/ProgramFolder.h"
#include "tests/platform/GdiTestSupport.h"

// The number behind each colour is the id it is registered under in TableTest::SetUp; the two
// lists must agree. No two colours are equal, so a pixel tells which id painted it.
constexpr COLORREF kTableBack = RGB(0, 0, 0);       // 1
constexpr COLORREF kHeaderText = RGB(200, 200, 200);// 5
constexpr COLORREF kRise = RGB(255, 60, 60);        // 16
constexpr COLORREF kFlat = RGB(230, 230, 230);      // 17
constexpr COLORREF kFall = RGB(0, 230, 0);          // 18
constexpr COLORREF kLabelText = RGB(255, 255, 0);   // 33
constexpr COLORREF kTableLine = RGB(128, 0, 0);     // 35
constexpr COLORREF kFlash = RGB(0, 0, 255);         // 40
constexpr COLORREF kFlashBack = RGB(0, 200, 200);   // 42
constexpr COLORREF kBand = RGB(48, 48, 48);         // 82
constexpr COLORREF kQuoteBack = RGB(10, 10, 60);    // 87
constexpr COLORREF kSelectBar = RGB(255, 0, 255);   // 129

constexpr time_t kNow = 1774404000;  // 2026-03-25 10:00 China time
// The last member is 35, the number kTableLine is registered under, and not an RGB value.
const LOGPEN kNoPen { PS_NULL, { 0, 0 }, 35 };      // no lines and no margins
const LOGPEN kFramePen { PS_SOLID, { 1, 1 }, 35 };

inline CTableColumn Column(const char* title, WORD flags, int fieldId = -1, WORD format = DT_RIGHT, int cellColour = -1) {
    return CTableColumn::CTableColumnFromField(fieldId, 5, 0, title, flags, format, cellColour);
}
inline CTableColumn Row(int height, WORD flags = 0) {
    return CTableColumn::CTableColumnFromTitle(height, "", flags, 0, -1, 33);
}

class TableTest : public ProgramFolder {
protected:
    // The program folder is set up first and torn down last, since LoadCatalogue writes its file
    // there.
    void SetUp() override {
        ProgramFolder::SetUp();
        platform::EnsureApplication();
        const std::pair<int, COLORREF> colours[] = {
            { 1, kTableBack }, { 5, kHeaderText }, { 16, kRise }, { 17, kFlat }, { 18, kFall }, { 33, kLabelText },
            { 35, kTableLine }, { 40, kFlash }, { 42, kFlashBack }, { 82, kBand }, { 87, kQuoteBack }, { 129, kSelectBar },
        };
        for (const auto& [id, colour] : colours) g_SysControl.AddColor((DWORD)id, colour);
        g_SysControl.SetFont(3, CSysControl::CreateFont("宋体", 15, 0, 0));
        g_CurTimeT = kNow;
    }
    // Also resets g_RefreshWay and g_OddEvenBackDiff, which SetUp leaves alone, so a test may
    // change them freely.
    void TearDown() override {
        FreeInstrumentTables();
        g_QuoteColumns.DeleteAll();
        g_QuoteColumnInfo.RemoveAll();
        g_QuoteColumnCount = 0;
        g_SysControl.Clear();
        g_RefreshWay = 0;
        g_OddEvenBackDiff = 0;
        ProgramFolder::TearDown();
    }

    static HFONT Font() { return (HFONT)*GetFont(3); }

    // "TblCol.cfg" with the given lines after the section header, read as the frame reads it.
    void LoadCatalogue(const std::vector<std::string>& lines) {
        std::string text = "[报价表列]\r\n";
        for (const std::string& line : lines) text += line + "\r\n";
        Write("TblCol.cfg", text);
        // A failed ASSERT here leaves only this helper, and the calling test carries on with
        // whatever was loaded.
        ASSERT_EQ(LoadQuoteColumns(), 1);
    }

    // The catalogue's column for a field id.
    static CTableColumn CatalogueColumn(int fieldId) { return *g_QuoteColumns.GetAt(fieldId); }

    // A table of one row per code with the given catalogue columns, refreshed once.
    std::unique_ptr<CDrawTable> QuoteTable(const std::vector<int>& fields, std::vector<CodeItem> codes,
                                           const CRect& rect = CRect(0, 0, 400, 200), WORD flags = TABLE_HEADER) {
        // Every field id must be in the loaded catalogue, because CatalogueColumn dereferences the
        // entry it finds.
        std::vector<CTableColumn> columns;
        for (int id : fields) columns.push_back(CatalogueColumn(id));
        auto table = std::make_unique<CDrawTable>(rect);
        table->m_bHighlight = 1;
        table->Create(flags, 1, 1, Font(), kNoPen, columns, { Row(20) }, nullptr);
        // Set before SetCodes, so the table already has one used row per code when the codes
        // arrive and the first refresh fills the cells.
        table->m_nUsedRows = (int)codes.size();
        table->SetCodes(codes.data(), (int)codes.size(), nullptr);
        return table;
    }

    // The column comes before the row, as in GetCellText.
    static std::string Cell(const CDrawTable& table, int column, int row) {
        CString text;
        table.GetCellText(column, row, text);
        return text.str();
    }
};
