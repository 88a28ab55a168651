/*
 * Saves the station and formula passwords into one Enter.dat, reads them back and inspects the raw
 * bytes between. The fixture puts both the file and the config folder into a temporary folder, so
 * a test starts without saved passwords, and readability is shown to depend on that config folder
 * as well as on the file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "market/AppPaths.h"
#include "market/EnterDat.h"
#include "tests/platform/TempDir.h"

namespace {

class EnterDatTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
        g_EnterDatPath = CString((m_dir / "Enter.dat").c_str());
    }
    std::string File() { return TempDir::Read(m_dir / "Enter.dat"); }
    TempDir m_dir;
};

// Flips all bits of each byte, the form in which the older file holds its text.
std::string Complemented(const std::string& s) {
    std::string out;
    for (char c : s) out += (char)~c;
    return out;
}

TEST_F(EnterDatTest, SavedPasswordsAreNeverInTheClear) {
    EXPECT_TRUE(SaveSavedPassword("secret88"));
    EXPECT_TRUE(SaveFormulaPassword("formula7"));
    std::string bytes = File();
    EXPECT_EQ(bytes.find("secret88"), std::string::npos);
    EXPECT_EQ(bytes.find(Complemented("secret88")), std::string::npos);
    CString station, formula;
    LoadSavedPassword(station);
    LoadFormulaPassword(formula);
    EXPECT_EQ(station, "secret88");
    EXPECT_EQ(formula, "formula7");  // saving one keeps the other
}

TEST_F(EnterDatTest, FormulaPasswordStaysWithoutAStationPassword) {
    EXPECT_TRUE(SaveFormulaPassword("formula7"));
    CString station, formula;
    LoadSavedPassword(station);
    LoadFormulaPassword(formula);
    EXPECT_EQ(station, "");
    EXPECT_EQ(formula, "formula7");
}

TEST_F(EnterDatTest, TwentyBytesAreNotSaved) {
    EXPECT_TRUE(SaveSavedPassword(std::string(19, 'a').c_str()));
    // One byte too many: the save reports failure and the 19-byte password saved before it stays
    // readable.
    EXPECT_FALSE(SaveSavedPassword(std::string(20, 'b').c_str()));
    CString out;
    LoadSavedPassword(out);
    EXPECT_EQ(out, std::string(19, 'a').c_str());
}

TEST_F(EnterDatTest, OlderFormIsReadAndRewrittenProtected) {
    // The older layout: station password and its zero padded to 20 bytes, then the formula
    // password from offset 20.
    std::string old = Complemented("abc123") + std::string(1, '\0');
    old.resize(20, '\0');
    old += Complemented("fx9") + std::string(1, '\0');
    TempDir::Write(m_dir / "Enter.dat", old);
    CString station, formula;
    LoadSavedPassword(station);
    EXPECT_EQ(station, "abc123");
    LoadFormulaPassword(formula);
    EXPECT_EQ(formula, "fx9");
    // No save was called, so loading alone has replaced the complemented bytes.
    EXPECT_EQ(File().find(Complemented("abc123")), std::string::npos);
}

TEST_F(EnterDatTest, MissingOrForeignFileReadsEmpty) {
    CString out("x");
    LoadSavedPassword(out);
    EXPECT_EQ(out, "");
    SaveSavedPassword("mine");
    // Enter.dat stays as it was; only the config folder changes, and that is enough to make the
    // password read empty.
    setenv("XDG_CONFIG_HOME", (m_dir / "other-user").c_str(), 1);
    LoadSavedPassword(out);
    EXPECT_EQ(out, "");
}

}  // namespace
