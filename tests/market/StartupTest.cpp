/*
 * Runs the start-up readers against a temporary program folder and compares the globals they fill.
 * The fixture points the application's profile and the path globals at that folder before each
 * test; the test then writes the INI or cfg file it needs, calls the reader and looks at the
 * result. The globals outlive a test, so a reader has to overwrite whatever an earlier one left in
 * them.
 */
#include <gtest/gtest.h>

#include "market/AppPaths.h"
#include "market/Startup.h"
#include "platform/afx/App.h"
#include "tests/platform/TempDir.h"

namespace {

struct DataDirCase { const char* value; const char* expected; };
class DataDirTest : public ::testing::TestWithParam<DataDirCase> {};

TEST_P(DataDirTest, ExpandsOnlyDotBackslash) {
    const auto& c = GetParam();
    EXPECT_EQ(ExpandDataDir(c.value, "/opt/app\\"), c.expected);  // program folder as start-up forms it
}
INSTANTIATE_TEST_SUITE_P(Folders, DataDirTest, ::testing::Values(
    DataDirCase{".\\data\\", "/opt/app\\data\\"},
    DataDirCase{"./data/",   "./data/"},
    DataDirCase{"data\\",    "data\\"},
    DataDirCase{"",          ""}));

class StartupFolder : public ::testing::Test {
protected:
    void SetUp() override {
        m_appDir = CString((m_dir.path().string() + "/").c_str());
        m_app.SetProfileName(CString(m_dir.path().string().c_str()) + "/vmClient.INI");
        InitPathGlobals(m_appDir);
    }
    void Profile(const std::string& text) { TempDir::Write(m_dir / "vmClient.INI", text); }
    TempDir m_dir;
    CString m_appDir;
    CWinApp m_app;
};

TEST_F(StartupFolder, QhDataDirFollowsTheExpandedDataDir) {
    std::filesystem::create_directories(m_dir.path() / "data");
    Profile("[System]\r\nDataDir=.\\data\\\r\n");
    InitDataDirs();
    EXPECT_EQ(g_DataDir, m_appDir + "data\\");
    EXPECT_EQ(g_QhDataDir, g_DataDir);
    EXPECT_EQ(g_ExportDir, g_DataDir);
    // The data folder created above exists on disk and the flags read 3; the tests that create no
    // folder expect 0.
    EXPECT_EQ(g_DataDirFlags, 3);
}

TEST_F(StartupFolder, QhDataDirIsExpandedOnItsOwn) {
    Profile("[System]\r\nDataDir=stock\\\r\nQhDataDir=.\\qh\\\r\n");
    InitDataDirs();
    EXPECT_EQ(g_DataDir, "stock\\");
    EXPECT_EQ(g_QhDataDir, m_appDir + "qh\\");
    EXPECT_EQ(g_DataDirFlags, 0);
}

TEST_F(StartupFolder, NoDataDirAtAll) {
    Profile("[System]\r\nTypeUser=1\r\n");
    InitDataDirs();
    EXPECT_EQ(g_DataDir, "");
    EXPECT_EQ(g_QhDataDir, "");
    EXPECT_EQ(g_DataDirFlags, 0);
}

TEST_F(StartupFolder, DisplaySettingsFromVmClientCfg) {
    TempDir::Write(m_dir / "vmClient.cfg", "[Setup]\r\n小数划线=1\r\n窗口联动=1\r\n图表间隔=3\r\nF10HardNewLine=2\r\n");
    ReadDisplaySettings();
    EXPECT_EQ(g_PriceDecimalUnderline, 1);
    EXPECT_EQ(g_WindowLink, 1);
    EXPECT_EQ(g_IndexBar, 0);
    EXPECT_FLOAT_EQ(g_ChartSpacing, 3.0f);
    EXPECT_EQ(g_F10HardNewLine, 2);

    // The second read finds none of the keys and must put zeros back, so settings from the first
    // file do not survive it.
    TempDir::Write(m_dir / "vmClient.cfg", "[Setup]\r\n");
    ReadDisplaySettings();
    EXPECT_EQ(g_PriceDecimalUnderline, 0);
    EXPECT_FLOAT_EQ(g_ChartSpacing, 0.0f);
}

TEST_F(StartupFolder, PathGlobalsHangOffTheProgramFolder) {
    EXPECT_EQ(g_ClientCfgPath, m_appDir + "vmClient.cfg");
    EXPECT_EQ(g_FormulaDir, m_appDir + "former\\");
    EXPECT_EQ(g_EnterDatPath, m_appDir + "Enter.dat");
    EXPECT_EQ(g_AdTailPath, m_appDir + "ad\\tail00.htm");
}

}  // namespace
