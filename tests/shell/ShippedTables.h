#pragma once
// The shipped program folder's colours, quote-column catalogue and header sets, loaded as the
// client loads them; the colour file is copied into the test's program folder.
#include <filesystem>

#include "framework/QuoteColumns.h"
#include "market/AppPaths.h"
#include "market/ColorFile.h"
#include "market/FrameConfig.h"
#include "market/SysControl.h"
#include "platform/core/EventLoop.h"

// 1 when the catalogue loaded.
inline int LoadShippedQuoteTables(const std::filesystem::path& programFolder) {
    const std::filesystem::path dist =
        std::filesystem::path(LIRANO_TEST_FIXTURES).parent_path().parent_path().parent_path() / "dist";
    std::filesystem::copy_file(dist / "InitColor.cfg", programFolder / "InitColor.cfg");
    g_TblColCfgPath = (dist / "TblCol.cfg").c_str();
    g_ClientCfgPath = (dist / "vmClient.cfg").c_str();
    platform::EnsureApplication();
    InitColorsAndFonts();
    const int loaded = LoadQuoteColumns();
    LoadBlockAndHeaderTables();
    return loaded;
}
