// The trade options: the option bytes as read, the growth steps and the [System] trading keys
// of the trade INI with their limits.
#include <gtest/gtest.h>

#include <string>

#include "market/TradeState.h"
#include "platform/core/Ini.h"
#include "tests/platform/TempDir.h"
#include "trading/book/TradeGlobals.h"
#include "trading/book/TradeOptions.h"

namespace {

// Covers how trade options are cleaned up and limited after being read. Option bytes are
// normalised in place, growth steps are raised from a global option, and the INI's system keys are
// read into globals that are then compared with expected numbers. Since results land in globals,
// each test sets the starting values it depends on before calling the code. The last tests cover
// the keypad's default variety, parsed directly and through the INI.
TEST(TradeOptionBytesTest, EveryByteButTheFontSizeIsAFlag) {
    BYTE options[27] = {};
    options[3] = 7;
    options[15] = 2;
    options[21] = 2;
    options[26] = 255;
    // The second argument limits the work to the first ten bytes: index 3 becomes 1, while index
    // 15 keeps its 2 until the full-length call.
    NormaliseTradeOptions(options, 10);  // a file of 10 bytes
    EXPECT_EQ(options[3], 1);
    EXPECT_EQ(options[15], 2);  // beyond the bytes read
    NormaliseTradeOptions(options, sizeof options);
    EXPECT_EQ(options[15], 1);
    // Index 21 is the font size, a number rather than a flag, so its 2 survives the full pass.
    EXPECT_EQ(options[21], 2);
    EXPECT_EQ(options[26], 1);
}

// With the option on, both steps here grow fourfold, 3000 to 12000 and 2000 to 8000. Turning it
// off again leaves them raised.
TEST(TradeOptionBytesTest, GrowthStepsRiseWithOption18AndNeverFall) {
    g_TradeArrayGrowBy[0] = 3000;
    g_TradeArrayGrowBy[1] = 2000;
    g_TradeBaseOptions[18] = 0;
    RaiseTradeGrowSteps();
    EXPECT_EQ(g_TradeArrayGrowBy[0], 3000);
    g_TradeBaseOptions[18] = 1;
    RaiseTradeGrowSteps();
    EXPECT_EQ(g_TradeArrayGrowBy[0], 12000);
    EXPECT_EQ(g_TradeArrayGrowBy[1], 8000);
    g_TradeBaseOptions[18] = 0;  // switched off in the settings
    RaiseTradeGrowSteps();
    EXPECT_EQ(g_TradeArrayGrowBy[0], 12000);
    EXPECT_EQ(g_TradeArrayGrowBy[1], 8000);
}

struct SystemKeyCase {
    const char* key;
    const char* value;
    int expected;  // of the global the key feeds
};
// Every case starts from known values, so a refused setting shows up as the starting value left in
// place. The 9 seconds, for example, lie within the limits but are no case's input.
class SystemKeyTest : public ::testing::TestWithParam<SystemKeyCase> {
protected:
    void SetUp() override {
        g_TradeListRatio = 0.5;
        g_OneKeyAutoCancelSecs = 9;
        g_PriceMoreDots = g_GuajiaMoreDots = 0;
        g_OrderFocusField = 0;
        g_PriceEditDigits = 2;
        g_UnlistedRecheckSecs = 30;
    }
    // The last cases leave 0 or 120 here, so the value goes back to the 30 that SetUp gave.
    void TearDown() override { g_UnlistedRecheckSecs = 30; }
    TempDir m_dir;
};

int Global(const char* key) {
    const std::string k = key;
    // Turns the ratio into whole percent. The added half rounds to the nearest, so a ratio held
    // slightly below 0.35 gives 35 instead of 34.
    if (k == "Cof2ListsTrade") return (int)(g_TradeListRatio * 100 + 0.5);
    if (k == "OnekeyWtAutoDelSecs") return g_OneKeyAutoCancelSecs;
    if (k == "PriceMoreDots") return g_PriceMoreDots;
    if (k == "GuajiaMoreDots") return g_GuajiaMoreDots;
    if (k == "WtFocus") return g_OrderFocusField;
    if (k == "PriceMaskDigtals") return g_PriceEditDigits;
    if (k == "DeclareRisk") return g_DeclareRisk;
    if (k == "UnlistedRecheckSecs") return g_UnlistedRecheckSecs;
    // No case expects this number, so a key missing from the list above fails its test.
    return -9999;
}

TEST_P(SystemKeyTest, KeepsItsLimits) {
    const std::string ini = m_dir / "LrTrade.ini";
    WritePrivateProfileString("System", GetParam().key, GetParam().value, ini.c_str());
    ReadTradeSystemKeys(ini.c_str());
    EXPECT_EQ(Global(GetParam().key), GetParam().expected);
}
// Out-of-range values are dropped, not clamped: 101 seconds leaves 9, not 100. The focus field is
// narrowed to a byte before its check, so 259 becomes 259 - 256 = 3 and passes, while 8 is
// refused.
INSTANTIATE_TEST_SUITE_P(Keys, SystemKeyTest, ::testing::Values(
    SystemKeyCase{"Cof2ListsTrade", "0.1", 50},
    SystemKeyCase{"Cof2ListsTrade", "0.9", 50},
    SystemKeyCase{"Cof2ListsTrade", "0.35", 35},
    SystemKeyCase{"OnekeyWtAutoDelSecs", "-1", 9},
    SystemKeyCase{"OnekeyWtAutoDelSecs", "101", 9},
    SystemKeyCase{"OnekeyWtAutoDelSecs", "100", 100},
    SystemKeyCase{"OnekeyWtAutoDelSecs", "0", 0},
    SystemKeyCase{"PriceMoreDots", "101", 0},
    SystemKeyCase{"PriceMoreDots", "100", 100},
    SystemKeyCase{"GuajiaMoreDots", "-3", 0},
    SystemKeyCase{"GuajiaMoreDots", "7", 7},
    SystemKeyCase{"WtFocus", "8", 0},
    SystemKeyCase{"WtFocus", "7", 7},
    SystemKeyCase{"WtFocus", "259", 3},  // read as a byte
    SystemKeyCase{"PriceMaskDigtals", "3", 3},
    SystemKeyCase{"DeclareRisk", "1", 1},
    SystemKeyCase{"UnlistedRecheckSecs", "-1", 30},
    SystemKeyCase{"UnlistedRecheckSecs", "601", 30},
    SystemKeyCase{"UnlistedRecheckSecs", "0", 0},
    SystemKeyCase{"UnlistedRecheckSecs", "120", 120}));

// The first field is a hexadecimal byte, and the two blanks before the last field count as one
// separator. Comparisons give explicit lengths, so they do not need a terminating zero in the
// fixed fields.
TEST(KeypadDefaultVarietyTest, IsReadIntoBoundedFields) {
    KeypadDefaultVariety v {};
    ASSERT_TRUE(ParseKeypadDefaultVariety("30 cu  cu", v));
    EXPECT_EQ(v.key[0], 0x30);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.key + 1), 2), "cu");
    EXPECT_EQ(v.key[3], 0);
    EXPECT_EQ(std::string(v.letters, 2), "cu");
    // Longer fields give their first three and two characters.
    ASSERT_TRUE(ParseKeypadDefaultVariety("3f abcdef xyz", v));
    EXPECT_EQ(v.key[0], 0x3F);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.key + 1), 3), "abc");
    EXPECT_EQ(std::string(v.letters, 2), "xy");
    const KeypadDefaultVariety before = v;
    // 2f and 40 lie just outside the accepted 30 to 3f; the others are not hexadecimal, lack the
    // last field or are empty. A refused text must leave the earlier result whole, hence the
    // comparison with the copy.
    for (const char* bad : {"zz cu cu", "40 cu cu", "2f cu cu", "30 cu", ""}) {
        EXPECT_FALSE(ParseKeypadDefaultVariety(bad, v)) << bad;
        EXPECT_EQ(std::memcmp(&v, &before, sizeof v), 0) << bad;
    }
}

TEST(KeypadDefaultVarietyTest, AnOverlongValueInTheIniStaysInItsFields) {
    TempDir dir;
    const std::string ini = dir / "LrTrade.ini";
    const std::string value = "31 " + std::string(300, 'k') + " " + std::string(300, 'p');
    WritePrivateProfileString("System", "VaritySmlKbdDefault", value.c_str(), ini.c_str());
    // Cleared first, so a zero first byte afterwards shows that the overlong value was not taken.
    g_KeypadDefaultVariety = {};
    ReadTradeSystemKeys(ini.c_str());
    // Only the first 99 characters are read: the product letters are cut off, so it is not used.
    EXPECT_EQ(g_KeypadDefaultVariety.key[0], 0);
    // At 3 + 40 + 3 = 46 characters this value is read whole; its 40-letter field is still
    // shortened, and the product letters arrive.
    WritePrivateProfileString("System", "VaritySmlKbdDefault", ("31 " + std::string(40, 'k') + " pp").c_str(), ini.c_str());
    ReadTradeSystemKeys(ini.c_str());
    EXPECT_EQ(g_KeypadDefaultVariety.key[0], 0x31);
    EXPECT_EQ(std::string(g_KeypadDefaultVariety.letters, 2), "pp");
}

}  // namespace
