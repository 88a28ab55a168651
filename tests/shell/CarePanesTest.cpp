// The care panes of the status bar: their configuration in vmClient.cfg, their set-up from the
// instrument tables, the text they build from the quotes and how it is drawn.
#include <algorithm>
#include <cstring>
#include <map>

#include "framework/ValueText.h"
#include "market/AppPaths.h"
#include "market/IniFile.h"
#include "market/SysControl.h"
#include "shell/CarePanes.h"
#include "tests/market/InitDataFixture.h"
#include "tests/market/SampleTables.h"
#include "tests/shell/StatusBarFixture.h"

namespace {

// Exercises the status bar's watched instruments from configuration to pixels, keeping the state
// in the global g_CarePanes. Loading fills a pane's label, instrument and selector;
// RefreshCarePanes then finds the instrument in the installed tables and gives the pane its index,
// field ids, formats and divisors. FormatCarePaneText reads the quote at that index and writes a
// marked, semicolon-separated text into the status bar, which DrawCarePaneText takes apart again
// to colour it. A refresh therefore has to come after the tables are installed and before any text
// is formatted.
std::string Key(const CodeItem& item) { return std::string((const char*)&item.key, 7); }
// Builds the expected side of a key comparison. The length 7 is passed explicitly, so the raw key
// bytes are compared without relying on a terminator.
std::string Key(BYTE market, const char* code) {
    InstrumentKey key = MakeKey(market, code);
    return std::string((const char*)&key, 7);
}

class CarePanesTest : public InitDataTest {
protected:
    void SetUp() override {
        InitDataTest::SetUp();
        g_ClientCfgPath = (dir / "vmClient.cfg").c_str();
        // The panes are globals and outlive a test, so fields or indexes left by an earlier one
        // would otherwise show up here.
        for (CarePaneRecord& pane : g_CarePanes) ClearCarePane(pane);
    }
    void Config(const std::string& text) { TempDir::Write(dir / "vmClient.cfg", text); }
    // Leaves the pane with index -1 and no fields, the state before a refresh; tests that need a
    // text must call RefreshCarePanes afterwards.
    void SetPane(int i, BYTE market, const char* code, BYTE selector = CODE_EXACT) {
        ClearCarePane(g_CarePanes[i]);
        g_CarePanes[i].item = MakeItem(market, code, -1, selector);
        std::strcpy(g_CarePanes[i].label, "L");
    }
};

// One configuration and what the three panes must hold after loading it; the arrays run parallel,
// one entry per pane.
struct LoadCase {
    const char* name;
    const char* config;
    const char* labels[3];
    const char* codes[3];  // market byte in hex and code, or "" for an empty pane
    BYTE selectors[3];
};
class LoadCareTest : public CarePanesTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadCareTest, DefaultsAndTheUsersPanes) {
    const auto& c = GetParam();
    Config(c.config);
    LoadCareInstruments();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(g_CarePanes[i].label, c.labels[i]);
        CString code;
        // An empty pane has market 0; its code then stays "" and matches the "" in the table.
        if (g_CarePanes[i].item.key.market)
            code.Format("%x %.6s", g_CarePanes[i].item.key.market, g_CarePanes[i].item.key.code);
        EXPECT_EQ(code, c.codes[i]);
        EXPECT_EQ(g_CarePanes[i].item.selector, c.selectors[i]);
        // Loading does not choose fields; that waits for RefreshCarePanes.
        EXPECT_EQ(g_CarePanes[i].fieldCount, 0);
    }
}
// Markets are written in hex, so 30 is the character '0'. A missing selector loads as 0. User
// entries replace defaults by position, and an unreadable one ("Y=bad") leaves default B with its
// selector 240. Their count must equal that of the defaults kept: two against three are ignored,
// as is one against none, while three still match when a fourth default was dropped. Overlong
// parts are cut, 60003612 to 600036 and the five-character label to four.
INSTANTIATE_TEST_SUITE_P(Configs, LoadCareTest, ::testing::Values(
    LoadCase{"Defaults",
             "[InitCarePz]\r\n上证指数=10 000001 0\r\n螺纹主力=30 rb0000 240\r\nIF主力=35 IF0000\r\n",
             {"上证指数", "螺纹主力", "IF主力"}, {"10 000001", "30 rb0000", "35 IF0000"}, {0, 240, 0}},
    LoadCase{"UsersPanesReplaceThem",
             "[InitCarePz]\r\nA=10 000001 0\r\nB=30 rb0000 240\r\nC=35 IF0000 240\r\n"
             "[CarePz]\r\nX=11 600000 0\r\nY=bad\r\nZ=31 m00000 1\r\n",
             {"X", "B", "Z"}, {"11 600000", "30 rb0000", "31 m00000"}, {0, 240, 1}},
    LoadCase{"UsersPanesOfAnotherCountAreIgnored",
             "[InitCarePz]\r\nA=10 000001 0\r\nB=30 rb0000 240\r\nC=35 IF0000 240\r\n[CarePz]\r\nX=11 600000 0\r\nY=11 600036 0\r\n",
             {"A", "B", "C"}, {"10 000001", "30 rb0000", "35 IF0000"}, {0, 240, 240}},
    LoadCase{"ShortDefaultLeavesItsPaneEmpty",
             "[InitCarePz]\r\nA=10\r\n一二三四五=11 60003612 0\r\n",
             {"A", "一二三四", ""}, {"", "11 600036", ""}, {0, 0, 0}},
    LoadCase{"AtMostThree",
             "[InitCarePz]\r\nA=10 000001 0\r\nB=10 000002 0\r\nC=10 000003 0\r\nD=10 000004 0\r\n"
             "[CarePz]\r\nW=11 600000 0\r\nX=11 600036 0\r\nY=11 600519 0\r\n",
             {"W", "X", "Y"}, {"11 600000", "11 600036", "11 600519"}, {0, 0, 0}},
    LoadCase{"NoDefaults", "[CarePz]\r\nX=11 600000 0\r\n", {"", "", ""}, {"", "", ""}, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarePanesTest, SavedOnlyWhenAPaneLeftItsDefault) {
    const std::string config = "[InitCarePz]\r\nA=10 000001 0\r\nB=30 rb0000 240\r\nC=35 IF0000 240\r\n";
    Config(config);
    LoadCareInstruments();
    SaveCareInstruments();
    // With the panes still equal to their defaults the file stays byte for byte the same, without
    // a [CarePz] section.
    EXPECT_EQ(File("vmClient.cfg"), config);

    g_CarePanes[1].item = MakeItem('0', "rb0410", 1, 240);
    SaveCareInstruments();
    CStringArray keys, values;
    ReadIniSectionPairs("CarePz", keys, values, g_ClientCfgPath);
    // One changed pane writes out the whole set, because loading ignores a section whose count
    // differs from the defaults.
    ASSERT_EQ(keys.GetSize(), 3);
    EXPECT_EQ(keys[1], "B");
    // The selector is padded to three places, hence the two blanks before 0.
    EXPECT_EQ(values[0], "10 000001  0");
    EXPECT_EQ(values[1], "30 rb0410 240");

    // The next start takes them back.
    LoadCareInstruments();
    EXPECT_EQ(Key(g_CarePanes[1].item), Key('0', "rb0410"));
    // The default is still the one from [InitCarePz], so a later save can again tell that the pane
    // differs.
    EXPECT_EQ(Key(g_CarePaneDefaults[1]), Key('0', "rb0000"));
}

TEST_F(CarePanesTest, RefreshSetsUpEachKindOfPane) {
    InstallSampleStocks();
    InstallSampleFutures();
    SetPane(0, 0x10, "000001");
    SetPane(1, 0x11, "600000");
    SetPane(2, '0', "rb0410");
    // The flag picks the pass: true sets up stock and index panes, false futures panes. A mixed
    // set needs both.
    EXPECT_EQ(RefreshCarePanes(true), 1);
    EXPECT_EQ(RefreshCarePanes(false), 1);

    const CarePaneRecord& index = g_CarePanes[0];
    EXPECT_EQ(index.nIndex, 0);
    // The index differs from the stock below in its fourth field, 9 instead of 8.
    EXPECT_EQ(std::vector<BYTE>(index.fieldIds, index.fieldIds + 4), (std::vector<BYTE> { 7, 42, 43, 9 }));
    const CarePaneRecord& stock = g_CarePanes[1];
    EXPECT_EQ(stock.nIndex, 10);
    EXPECT_EQ(std::vector<BYTE>(stock.fieldIds, stock.fieldIds + 4), (std::vector<BYTE> { 7, 42, 43, 8 }));
    EXPECT_EQ(std::vector<BYTE>(stock.formats, stock.formats + 4), (std::vector<BYTE> { 0x12, 0x11, 0x11, 0x48 }));
    // Divisors turn stored integers into shown values: a price of 1040 becomes 10.40, while the
    // volume is shown undivided.
    EXPECT_EQ(std::vector<int16_t>(stock.divisors, stock.divisors + 4), (std::vector<int16_t> { 100, 100, 100, 1 }));
    EXPECT_EQ(std::vector<int16_t>(stock.decimals, stock.decimals + 4), (std::vector<int16_t> { 2, 2, 2, 0 }));
    const CarePaneRecord& futures = g_CarePanes[2];
    EXPECT_EQ(futures.nIndex, 1);
    EXPECT_EQ(futures.fieldCount, 4);
    EXPECT_EQ(std::vector<BYTE>(futures.formats, futures.formats + 4), (std::vector<BYTE> { 0x14, 0x11, 0x11, 0x48 }));
    // Futures prices here are whole numbers, but the ratio is still kept in hundredths of a
    // percent: 63 is shown as 0.63%.
    EXPECT_EQ(std::vector<int16_t>(futures.divisors, futures.divisors + 4), (std::vector<int16_t> { 1, 1, 100, 1 }));

    // A contract quoted by bid and ask shows them; one without volume shows three fields.
    SetPane(0, '5', "IF0406");
    SetPane(1, '0', "rb0405");
    // Entry 0 is rb0405. The flag must be set before the refresh, which derives the field count
    // from it.
    g_FuturesContracts[0].type |= CONTRACT_NO_VOLUME;
    EXPECT_EQ(RefreshCarePanes(false), 1);
    EXPECT_EQ(std::vector<BYTE>(g_CarePanes[0].fieldIds, g_CarePanes[0].fieldIds + 4), (std::vector<BYTE> { 7, 42, 10, 16 }));
    // Bid and ask take the places of ratio and volume, so the four values share the price divisor
    // 10.
    EXPECT_EQ(std::vector<int16_t>(g_CarePanes[0].divisors, g_CarePanes[0].divisors + 4), (std::vector<int16_t> { 10, 10, 10, 10 }));
    EXPECT_EQ(g_CarePanes[1].fieldCount, 3);
}

TEST_F(CarePanesTest, MissingInstrumentStopsThePass) {
    InstallSampleStocks();
    InstallSampleFutures();
    SetPane(0, '0', "rb0405");
    SetPane(1, '0', "xx0000");
    SetPane(2, '0', "rb0410");
    // Pane 1 names a contract absent from the tables. Pane 0 was set up before the pass stopped
    // there and keeps its index.
    EXPECT_EQ(RefreshCarePanes(false), 0);
    EXPECT_EQ(g_CarePanes[0].nIndex, 0);
    EXPECT_EQ(g_CarePanes[2].nIndex, -1);  // not reached
    EXPECT_EQ(g_CarePanes[2].fieldCount, 0);

    // An empty pane is a stock pane: it ends the stock pass, and the futures pass passes it by.
    SetPane(0, 0x11, "600000");
    ClearCarePane(g_CarePanes[1]);
    SetPane(2, '0', "rb0410");
    EXPECT_EQ(RefreshCarePanes(true), 0);
    // The failed stock pass does not hold back the futures pass, which reaches pane 2.
    EXPECT_EQ(RefreshCarePanes(false), 1);
    EXPECT_EQ(g_CarePanes[2].nIndex, 1);
}

// A status bar with the frame's panes.
class CarePaneTextTest : public CarePanesTest, public StatusBarFrame {
protected:
    void SetUp() override {
        CarePanesTest::SetUp();
        ASSERT_TRUE(StatusBarFrame::Create());
        InstallSampleStocks();
        InstallSampleFutures();
    }
    void TearDown() override {
        // The status bar goes before the base fixture's own clean-up, the reverse of SetUp.
        StatusBarFrame::Destroy();
        CarePanesTest::TearDown();
    }
    CString Text(int i) { return m_bar.GetPaneText(i); }
    // 螺纹 rb0410, 浦发 600000 and the index 000001 in the three panes.
    void SetThreePanes() {
        SetPane(0, '0', "rb0410");
        std::strcpy(g_CarePanes[0].label, "螺纹");
        SetPane(1, 0x11, "600000");
        std::strcpy(g_CarePanes[1].label, "浦发");
        SetPane(2, 0x10, "000001");
        // A failed ASSERT leaves just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop as well.
        ASSERT_EQ(RefreshCarePanes(true), 1);
        ASSERT_EQ(RefreshCarePanes(false), 1);
    }
};

TEST_F(CarePaneTextTest, PaneShowsPriceChangeRatioAndVolume) {
    ASSERT_NO_FATAL_FAILURE(SetThreePanes());

    FuturesQuote& rb = g_FuturesQuotes[1];
    rb.lastPrice = 3512;
    rb.refPrice = 3490;
    rb.volume = 80;
    rb.updateCounter = 4;
    StockQuote& pufa = g_StockQuotes[10];  // reference: its record's 10.50
    pufa.lastPrice = 1040;
    pufa.volume = 1200;
    EXPECT_EQ(FormatCarePaneText(&m_bar, 59146, 0, TRUE), 1);
    EXPECT_EQ(FormatCarePaneText(&m_bar, 59147, 0, TRUE), 1);
    // The first byte marks the pane, \x04 for the first. The character before the price tells rise
    // or fall and is not the price's sign. 3512 - 3490 = 22, and 22 / 3490 is 0.630 %.
    EXPECT_EQ(Text(0), "\x04螺纹;+3512;22;0.63%;80");
    // 1040 against 1050 is -10, shown as -0.10; -10 / 1050 is -0.952 %.
    EXPECT_EQ(Text(1), "\x05浦发;-10.40;-0.10;-0.95%;1200");

    // Half a hundredth of a percent is rounded away from zero; no trade yet is no change.
    g_StockTable[10].refPrice = 8000;
    pufa.lastPrice = 7990;
    EXPECT_EQ(FormatCarePaneText(&m_bar, 59147, 0, TRUE), 1);
    // -10 on 8000 is exactly -0.125 %, which becomes -0.13.
    EXPECT_EQ(Text(1), "\x05浦发;-79.90;-0.10;-0.13%;1200");
    pufa.lastPrice = 0;
    FormatCarePaneText(&m_bar, 59147, 0, TRUE);
    const CString empty = g_EmptyValueText;
    // Without a last price the three values derived from it are blanked, yet the percent sign and
    // the volume remain.
    EXPECT_EQ(Text(1), "\x05浦发;" + empty + ";" + empty + ";" + empty + "%;1200");

    // The text is built again only when the quote changed.
    rb.lastPrice = 3511;
    FormatCarePaneText(&m_bar, 59146, 0, TRUE);
    // updateCounter is still 4, so the new price 3511 does not show until the counter moves to 5.
    EXPECT_EQ(Text(0), "\x04螺纹;+3512;22;0.63%;80");
    rb.updateCounter = 5;
    FormatCarePaneText(&m_bar, 59146, 0, TRUE);
    EXPECT_EQ(Text(0), "\x04螺纹;+3511;21;0.60%;80");
}

// A change that rounds to nothing is one of 0, shown as such ("0.00%"), not as a missing value.
TEST_F(CarePaneTextTest, AChangeThatRoundsToNothingShowsAsZero) {
    ASSERT_NO_FATAL_FAILURE(SetThreePanes());

    FuturesQuote& rb = g_FuturesQuotes[1];
    rb.lastPrice = rb.refPrice = 3490;
    rb.volume = 80;
    rb.updateCounter = 4;
    EXPECT_EQ(FormatCarePaneText(&m_bar, 59146, 0, TRUE), 1);
    // An unchanged price gets a blank in the sign's place, so the text keeps its layout.
    EXPECT_EQ(Text(0), "\x04螺纹; 3490;0;0.00%;80");

    // A hundredth on 300: a change of 0.0033 %.
    g_StockTable[10].refPrice = 30000;
    StockQuote& pufa = g_StockQuotes[10];
    pufa.lastPrice = 30001;
    pufa.volume = 1200;
    EXPECT_EQ(FormatCarePaneText(&m_bar, 59147, 0, TRUE), 1);
    // The plus sign follows the change of 0.01, even though the ratio rounds to zero.
    EXPECT_EQ(Text(1), "\x05浦发;+300.01;0.01;0.00%;1200");
}

// A last price and reference at the 32-bit limits: the change is taken wide and held there.
TEST_F(CarePaneTextTest, ChangesAtThe32BitLimitsStayInRange) {
    SetPane(0, '0', "rb0410");
    std::strcpy(g_CarePanes[0].label, "螺纹");
    ASSERT_EQ(RefreshCarePanes(false), 1);
    FuturesQuote& rb = g_FuturesQuotes[1];
    rb.lastPrice = INT32_MIN + 1;
    rb.refPrice = 3490;
    rb.volume = 80;
    rb.updateCounter = 4;
    EXPECT_EQ(FormatCarePaneText(&m_bar, 59146, 0, TRUE), 1);
    // The change would be -2147487137 and is held at -2147483647. The ratio is held at the same
    // bound, which its divisor of 100 turns into -21474836.47.
    EXPECT_EQ(Text(0), "\x04螺纹;-2147483647;-2147483647;-21474836.47%;80");
    rb.lastPrice = INT32_MAX;
    rb.refPrice = -5;
    rb.updateCounter = 5;
    EXPECT_EQ(FormatCarePaneText(&m_bar, 59146, 0, TRUE), 1);
    // INT32_MAX + 5 is held at INT32_MAX. The negative reference makes the ratio negative although
    // the price rose.
    EXPECT_EQ(Text(0), "\x04螺纹;+2147483647;2147483647;-21474836.47%;80");
}

TEST_F(CarePaneTextTest, NothingForPanesWithoutTheirInstrument) {
    SetPane(0, '0', "rb0410");
    ASSERT_EQ(RefreshCarePanes(false), 1);
    EXPECT_EQ(FormatCarePaneText(&m_bar, 59149, 0, TRUE), 0);  // not a care pane
    EXPECT_EQ(FormatCarePaneText(&m_bar, 59147, 0, TRUE), 0);  // no fields
    g_CarePanes[0].fieldIds[3] = 40;
    EXPECT_EQ(FormatCarePaneText(&m_bar, 59146, 0, TRUE), 0);  // unknown field
    // Puts the valid field back, so that the next 0 can come from the new tables alone.
    g_CarePanes[0].fieldIds[3] = 8;

    // New tables put another contract at the pane's index: nothing until the next refresh.
    FuturesTableBuilder b;
    b.AddFutures('0', "hc0410", "热卷2410", "hc2410", 1);
    // This contract lands at index 1, where the pane expects rb0410. Checking the index range
    // alone would show another contract's quote under the pane's label.
    b.AddFutures('0', "hc0501", "热卷2501", "hc2501", 2);
    b.Install();
    EXPECT_EQ(FormatCarePaneText(&m_bar, 59146, 0, TRUE), 0);
    // None of the refused calls touched the pane's initial text.
    EXPECT_EQ(Text(0), "关注1");
}

TEST_F(CarePaneTextTest, DrawsLabelAndValuesInTheirColours) {
    g_SysControl.Clear();
    // Distinct colours let the pixel counts tell which part of the text was drawn in which colour.
    const COLORREF label = RGB(255, 255, 0), rise = RGB(255, 0, 0), fall = RGB(0, 255, 0), plain = RGB(0, 0, 255);
    g_SysControl.AddColor(0x20, label);
    g_SysControl.AddColor(0x10, rise);
    g_SysControl.AddColor(0x12, fall);
    g_SysControl.AddColor(0x11, RGB(255, 255, 255));
    g_SysControl.AddColor(0x08, plain);
    SetPane(0, '0', "rb0410");
    ASSERT_EQ(RefreshCarePanes(false), 1);

    // The pixels of each colour, and the right end of what was drawn (-1: nothing).
    struct Drawn {
        std::map<COLORREF, int> counts;
        int right { -1 };
    };
    auto draw = [&](const char* text) {
        const int cx = 400;
        auto pixels = DrawnPixels(&m_bar, cx, 20, [&](CDC& dc) { DrawCarePaneText(&m_bar, &dc, CRect(0, 0, cx, 20), text); });
        Drawn drawn;
        for (size_t i = 0; i < pixels.size(); ++i) {
            drawn.counts[pixels[i]]++;
            // Black is the background, so any other pixel was drawn; i % cx is its column, as the
            // pixels are stored row by row.
            if (pixels[i] != RGB(0, 0, 0)) drawn.right = std::max(drawn.right, (int)(i % cx));
        }
        return drawn;
    };
    Drawn up = draw("\x04RB;+3512;22;0.63%;80");
    EXPECT_GT(up.counts[label], 0);
    EXPECT_GT(up.counts[rise], 0);   // price, change and ratio
    EXPECT_GT(up.counts[plain], 0);  // the volume
    EXPECT_EQ(up.counts[fall], 0);
    Drawn down = draw("\x04RB;-3480;-10;-0.29%;80");
    EXPECT_GT(down.counts[fall], 0);
    // The sign character alone switches price, change and ratio from the rise to the fall colour.
    EXPECT_EQ(down.counts[rise], 0);
    // The sign character is not drawn: the text ends where the same text with a blank sign ends.
    Drawn flat = draw("\x04RB; 3480;-10;-0.29%;80");
    EXPECT_EQ(flat.right, down.right);
    EXPECT_EQ(draw("\x07RB;+3512").right, -1);  // a marker of no pane
}

}  // namespace
