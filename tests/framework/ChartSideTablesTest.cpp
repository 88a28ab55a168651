// Chart side tables: the nature of futures trades, the tick list from replies and live quotes,
// the data window's layouts and values, the MIKE table and the filled title.
#include "tests/framework/TableFixture.h"

#include <cstring>

#include "framework/DrawDataWindow.h"
#include "framework/DrawMikeTable.h"
#include "framework/DrawTickList.h"
#include "framework/DrawTitle.h"
#include "market/RequestHeader.h"
#include "tests/framework/LinkReply.h"
#include "tests/market/ReplyBuilder.h"

namespace {

// One trade and the two texts it must give. The trade's volume and its change are compared as
// signed numbers, so a change equal to minus the volume is a case of its own.
struct NatureCase {
    char direction;
    int volume;
    int change;
    const char* shortText;
    const char* longText;
};
class TickNatureTest : public ::testing::TestWithParam<NatureCase> {};

// Both lengths are asked of the same buffer, short first, so the long text also has to replace
// what the short one left there.
TEST_P(TickNatureTest, FromDirectionVolumeAndChange) {
    const NatureCase& c = GetParam();
    char text[32];
    GetTickNatureText(c.direction, c.volume, c.change, text, FALSE);
    EXPECT_STREQ(text, c.shortText);
    GetTickNatureText(c.direction, c.volume, c.change, text, TRUE);
    EXPECT_STREQ(text, c.longText);
}
// A change equal to the volume gives 双开 and one equal to minus the volume 双平. A change of zero is
// 换手, and a smaller change is named by its sign together with the direction. A change above the
// volume (4 against 3) or a blank direction gives dashes. The last case has volume 0 and change 0,
// which fits both the equal and the zero rule: equality wins, so the expected text is 双开 and not
// 换手.
INSTANTIATE_TEST_SUITE_P(Trades, TickNatureTest, ::testing::Values(
    NatureCase{'+', 10, 10, "双开", "双边开仓"}, NatureCase{'-', 10, -10, "双平", "双边平仓"},
    NatureCase{'+', 10, 0, "换手", "换手"}, NatureCase{'-', 10, 4, "空开", "空头开仓"},
    NatureCase{'+', 10, 4, "多开", "多头开仓"}, NatureCase{'+', 10, -4, "空平", "空头平仓"},
    NatureCase{'-', 10, -4, "多平", "多头平仓"}, NatureCase{'+', 3, 4, "----", "--------"},
    NatureCase{' ', 10, 4, "----", "--------"}, NatureCase{'+', 0, 0, "双开", "双边开仓"}));

// ---- tick list ----

constexpr int32_t kDay = 1774368000;  // 2026-03-25 00:00 China time

// One futures contract, one stock and a page view, shared by the tick list tests and by the data
// window tests further down, whose helper Window reads the same tables.
class TickListTest : public TableTest {
protected:
    // The base set-up runs first and the tables are installed on top of it. The quote words matter
    // to the tests: word 0 starts at cycle 1, word 1 is a valid quote time, and word 26 is the
    // 3500 that prices and changes are signed against.
    void SetUp() override {
        TableTest::SetUp();
        FuturesTableBuilder f;
        f.AddFutures('0', "rb0605", "螺纹2605", "rb2605", 1);
        f.Install();
        g_FuturesContracts[0].type = 2;
        int32_t* q = g_FuturesQuotes[0].word;
        q[0] = 1;
        q[1] = (int32_t)kNow;
        q[26] = 3500;
        StockTableBuilder s;
        s.Add(0x11, "600000", "浦发银行", "PFYH", 0, 1000);
        InstallStockTables(s.Build(1, 0));
        // Deliver sends 77 by default, so its replies answer this view's request unless a test
        // passes another number.
        view.m_nReqSeq = 77;
    }

    // A futures or stock list built for its class and given the code.
    std::unique_ptr<CDrawTickList> List(bool futures, int height = 200) {
        // The class is set before Build, which is not given it as an argument, and the code is set
        // last, on a list that already has its columns. The key comes from the installed tables,
        // so they must be filled before this is called.
        auto list = std::make_unique<CDrawTickList>(CRect(0, 0, 300, height));
        list->m_nMarketClass = futures ? 2 : 0;
        list->Build(nullptr);
        CodeItem code = futures ? CodeItem { g_FuturesTable[0].key, 0, CODE_EXACT } : CodeItem { g_StockTable[0].key, 0, CODE_EXACT };
        list->SetCodes(&code, 1, nullptr);
        return list;
    }

    // The fields not named here stay zero. The direction passes through BYTE first so that a
    // character above 0x7F would not be sign-extended into the upper half of flags.
    static TickRecord Tick(char direction, int32_t price, int32_t volume, int32_t time, int32_t change = 0) {
        TickRecord t {};
        t.flags = (int16_t)(BYTE)direction;
        t.price = price;
        t.volume = volume;
        t.time = time;
        t.change = change;
        return t;
    }

    // A reply of the given type carrying ticks at the right place; `cut` bytes short.
    void Deliver(CDrawTickList& list, WORD type, const std::vector<TickRecord>& ticks, int cut = 0, WORD seq = 77,
                 int bars = 0) {
        // The header is 12 bytes: type, two zero fields, sequence and bar count. Then come 28
        // bytes for each bar and, for types other than 0x401 and 0x403, ten more bytes before the
        // ticks. With type 0x0913 and three bars the ticks start at 12 + 84 + 10 = 106. A negative
        // bar count is written into the header as it is but adds no bar bytes.
        ReplyBuilder b;
        b.u16(type).u16(0).u32(0).u16(seq).i16(bars);
        for (int i = 0; i < bars; ++i) b.zeros(28);
        if (type != 0x401 && type != 0x403) b.zeros(10);
        for (const TickRecord& t : ticks) b.raw(&t, sizeof t);
        std::vector<BYTE> bytes = b.Take();
        // The cut comes off the end, so a cut of 1 leaves the last tick one byte short while the
        // header still looks complete.
        bytes.resize(bytes.size() - (size_t)cut);
        // The reply takes over the bytes and is a local, so what the list is handed lives only
        // until this call returns; the tests read the list's own cells afterwards.
        LinkReply reply(std::move(bytes));
        list.OnLinkNotify(reply.Notify(), &view);
    }

    CBasePageView view;
};

// Eleven ticks are sent and two must be dropped: the first because it is from the day before, the
// second because its price is 0. That leaves nine rows, and row 0 is the tick made with i = 2:
// bought at 3502. Row 1 is i = 3, a sale, so the same change of 4 reads 空开 there instead of 多开.
TEST_F(TickListTest, FuturesRepliesFillTheListWithNatureAndChange) {
    auto list = List(true);
    ASSERT_EQ(list->m_nColumns, 7);
    EXPECT_EQ(list->m_nVolumeDivisor, 1);
    std::vector<TickRecord> ticks;
    for (int i = 0; i < TICKS_PER_REPLY; ++i) ticks.push_back(Tick(i % 2 ? '-' : '+', 3500 + i, 10, (int32_t)kNow - 60 + i, 4));
    // One second before midnight, the nearest time that still belongs to the previous day.
    ticks[0].time = kDay - 1;  // yesterday
    ticks[1].price = 0;
    Deliver(*list, 0x401, ticks);
    ASSERT_EQ(list->m_nUsedRows, 9);
    EXPECT_EQ(Cell(*list, 0, 0), "09:59");
    EXPECT_EQ(Cell(*list, 1, 0), "+3502");
    EXPECT_EQ(Cell(*list, 2, 0), "+10");
    EXPECT_EQ(Cell(*list, 3, 0), "+4");
    EXPECT_EQ(Cell(*list, 4, 0), "多开");
    EXPECT_EQ(Cell(*list, 5, 0), "7");   // opening (10 + 4) / 2
    EXPECT_EQ(Cell(*list, 6, 0), "3");   // closing (10 - 4) / 2
    EXPECT_EQ(Cell(*list, 4, 1), "空开");
    EXPECT_EQ(Cell(*list, 2, 1), "-10");
}

// A reply one byte short must add no rows at all, not the ten whole ticks it still holds. The
// checks run on one list, so each expected count includes what the earlier replies left: 0 until
// the first acceptable reply, then 11. The bar count of -1 and the type 0x0500 come after that and
// must leave the 11 as they are.
TEST_F(TickListTest, RepliesAreReadOnlyWithinTheirBytes) {
    auto list = List(true);
    std::vector<TickRecord> ticks(TICKS_PER_REPLY, Tick('+', 3510, 5, (int32_t)kNow - 10));
    Deliver(*list, 0x401, ticks, 1);
    EXPECT_EQ(list->m_nUsedRows, 0);
    Deliver(*list, 0x401, ticks, 0, 78);  // another request's reply
    EXPECT_EQ(list->m_nUsedRows, 0);
    Deliver(*list, 0x0913, ticks, 1, 77, 3);
    EXPECT_EQ(list->m_nUsedRows, 0);
    Deliver(*list, 0x0913, ticks, 0, 77, 3);  // after three bars and ten bytes
    EXPECT_EQ(list->m_nUsedRows, 11);
    Deliver(*list, 0x0913, ticks, 0, 77, -1);
    EXPECT_EQ(list->m_nUsedRows, 11);
    Deliver(*list, 0x0500, ticks);
    EXPECT_EQ(list->m_nUsedRows, 11);
}

TEST_F(TickListTest, AFuturesListWithoutAQuoteTimeIgnoresReplies) {
    // The ticks below are otherwise acceptable: right sequence, full length and a time of today.
    // The zero quote time is the only thing that can keep them out.
    g_FuturesQuotes[0].word[1] = 0;
    auto list = List(true);
    Deliver(*list, 0x401, std::vector<TickRecord>(TICKS_PER_REPLY, Tick('+', 3510, 5, (int32_t)kNow - 10)));
    EXPECT_EQ(list->m_nUsedRows, 0);
}

// Stock ticks carry running totals, so a row's volume is the growth since an earlier tick. 1000
// only sets the start, 1200 gives 200 shares and 1500 gives 300, both at odd positions and so
// sold. Eleven ticks less the first, the repeated 1200 and the falling 1400 make eight rows. Only
// the first two volumes are checked, so the test does not fix whether 1600 is counted from 1500 or
// from 1400.
TEST_F(TickListTest, StockTicksCountOnlyGrowingVolumes) {
    auto list = List(false);
    std::vector<TickRecord> ticks;
    const int32_t totals[TICKS_PER_REPLY] = { 1000, 1200, 1200, 1500, 1400, 1600, 1700, 1800, 1900, 2000, 2100 };
    for (int i = 0; i < TICKS_PER_REPLY; ++i) {
        TickRecord t = Tick(0, 1010, totals[i], 0);
        // This replaces the flags Tick made from a direction. The 5 beside the bought or sold bit
        // is what the time column shows as 09:35, five minutes after 09:30; the time field itself
        // is 0 here.
        t.flags = (int16_t)((i % 2 ? TICK_SOLD : TICK_BOUGHT) | 5);
        ticks.push_back(t);
    }
    Deliver(*list, 0x403, ticks);
    ASSERT_EQ(list->m_nUsedRows, 8);  // the first sets the running total; 1200 and 1400 add nothing
    EXPECT_EQ(Cell(*list, 0, 0), "09:35");
    EXPECT_EQ(Cell(*list, 2, 0), "-2");  // 200 shares in lots of 100, sold
    EXPECT_EQ(Cell(*list, 2, 1), "-3");
    EXPECT_EQ(Cell(*list, 1, 0), "+10.10");
}

// The running totals are the station's word: a jump wider than a tick's field keeps the widest
// volume the field holds instead of overflowing.
TEST_F(TickListTest, StockTicksWhoseTotalsJumpPastTheFieldKeepTheWidestVolume) {
    // From -1717986919 to 707406378 is a growth of 2425393297, more than the 2147483647 an int32_t
    // holds. The volume is held at that maximum, which in lots of 100 is 21474836. The nine ticks
    // after it have a total of 0 and never grow, so there is one row.
    auto list = List(false);
    std::vector<TickRecord> ticks(TICKS_PER_REPLY, Tick(0, 1010, 0, 0));
    for (TickRecord& t : ticks) t.flags = (int16_t)(TICK_BOUGHT | 5);
    ticks[0].volume = -1717986919;
    ticks[1].volume = 707406378;
    Deliver(*list, 0x403, ticks);
    ASSERT_EQ(list->m_nUsedRows, 1);
    EXPECT_EQ(Cell(*list, 2, 0), "+21474836");  // INT32_MAX shares in lots of 100
}

// Tick i has price 3500 + i and volume 1 + i, so the cells tell which tick they came from. The
// 41st pushes out the first: row 0 is i = 1 with 3501, and row 39 is i = 40 with 3540 and volume
// 41.
TEST_F(TickListTest, FortyOneTicksKeepTheLatestForty) {
    auto list = List(true, 100);
    for (int i = 0; i < 41; ++i) list->AddTick(Tick('+', 3500 + i, 1 + i, (int32_t)kNow), nullptr);
    ASSERT_EQ(list->m_nUsedRows, TICK_LIST_ROWS);
    EXPECT_EQ(Cell(*list, 1, 0), "+3501");
    EXPECT_EQ(Cell(*list, 1, 39), "+3540");
    EXPECT_EQ(Cell(*list, 2, 39), "+41");
}

TEST_F(TickListTest, LiveQuotesAddATickWhenTheyTraded) {
    auto list = List(true);
    int32_t* q = g_FuturesQuotes[0].word;
    // The low half is the cycle number, raised from the 1 of SetUp, and the high half holds the
    // flag bits. Later in the test the word is set to a plain 3, which is a new cycle with no
    // flags and therefore adds no tick.
    q[0] = 2 | ((0x01 | 0x10) << 16);
    q[4] = 6;
    q[8] = 3495;
    // A change of -6 on a volume of 6 is the case where the change equals minus the volume, hence
    // 双平 below.
    q[31] = -6;
    list->Refresh(nullptr);
    ASSERT_EQ(list->m_nUsedRows, 1);
    EXPECT_EQ(Cell(*list, 2, 0), "-6");
    EXPECT_EQ(Cell(*list, 4, 0), "双平");
    list->Refresh(nullptr);  // the same cycle
    EXPECT_EQ(list->m_nUsedRows, 1);
    q[0] = 3;                 // a cycle without a trade
    list->Refresh(nullptr);
    EXPECT_EQ(list->m_nUsedRows, 1);
}

// Column 4, the nature, and columns 5 and 6, opening and closing, are shown in turn. The first
// call passes neither a view nor HIT_SELECTED and must change nothing; the second passes both and
// swaps the columns. HitTest returns 0 either way, so the result does not tell whether a swap took
// place.
TEST_F(TickListTest, AClickTogglesNatureAndOpenClose) {
    auto list = List(true);
    EXPECT_TRUE(+list->m_Columns.GetAt(4)->m_wFlags & TCF_SHOWN);
    EXPECT_FALSE(+list->m_Columns.GetAt(5)->m_wFlags & TCF_SHOWN);
    EXPECT_EQ(list->HitTest(10, 10, nullptr, 0), 0);
    EXPECT_TRUE(+list->m_Columns.GetAt(4)->m_wFlags & TCF_SHOWN);
    EXPECT_EQ(list->HitTest(10, 10, &view, HIT_SELECTED), 0);
    EXPECT_FALSE(+list->m_Columns.GetAt(4)->m_wFlags & TCF_SHOWN);
    EXPECT_TRUE(+list->m_Columns.GetAt(5)->m_wFlags & TCF_SHOWN);
    EXPECT_TRUE(+list->m_Columns.GetAt(6)->m_wFlags & TCF_SHOWN);
}

// ---- data window ----

struct LayoutCase {
    int layout;
    BYTE cls;
    int rows;
};
// TableTest is already a googletest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class DataWindowRowsTest : public TableTest, public ::testing::WithParamInterface<LayoutCase> {};

// The window is built without a code, so the number of rows depends on the layout and the class
// alone. The class has to be set before Build for that reason. The expected title includes its
// full-width spaces and a trailing blank.
TEST_P(DataWindowRowsTest, RowsOfTheLayout) {
    const LayoutCase& c = GetParam();
    CDrawDataWindow window(CRect(0, 0, 90, 500));
    window.m_nMarketClass = c.cls;
    window.Build(nullptr, c.layout);
    EXPECT_EQ(window.m_Rows.GetSize(), c.rows);
    EXPECT_STREQ(window.m_Rows.GetAt(0)->m_szTitle, "时　　间 ");
}
// The class matters inside a layout: layout 2 has 20, 19 or 16 rows for classes 0, 2 and 4, while
// layout 3 has 8 for both 0 and 4. Layouts 1 and 6 agree in the number of rows for classes 0 and
// 2.
INSTANTIATE_TEST_SUITE_P(Layouts, DataWindowRowsTest, ::testing::Values(
    LayoutCase{1, 0, 10}, LayoutCase{1, 2, 13}, LayoutCase{2, 0, 20}, LayoutCase{2, 2, 19}, LayoutCase{2, 4, 16},
    LayoutCase{3, 4, 8}, LayoutCase{3, 0, 8}, LayoutCase{3, 2, 14}, LayoutCase{4, 0, 21}, LayoutCase{5, 0, 10},
    LayoutCase{6, 0, 10}, LayoutCase{6, 2, 13}, LayoutCase{0, 0, 8}));

// A data window of a layout for the futures contract (class 2) or the stock (class 0).
std::unique_ptr<CDrawDataWindow> Window(BYTE cls, int layout) {
    // Any class other than 0 gets the futures contract. The tables must already be installed,
    // which TickListTest's SetUp does, and the code is given only after Build has made the rows.
    auto window = std::make_unique<CDrawDataWindow>(CRect(0, 0, 120, 500));
    window->m_nMarketClass = cls;
    window->Build(nullptr, layout);
    CodeItem code = cls ? CodeItem { g_FuturesTable[0].key, 0, CODE_EXACT } : CodeItem { g_StockTable[0].key, 0, CODE_EXACT };
    window->SetCodeList(&code, 1, nullptr);
    return window;
}

// A point of a multi-day intraday chart: 3525.5, average 3510.25 against 3500, volume 88 and
// open interest 1030, the day before's 1000; prices with one decimal.
void DrawLevelPoint(CDrawDataWindow& window) {
    // The decimals and the earlier open interest are set on the window because the record does not
    // carry them. The record is packed to 36 bytes: the date, three doubles at offsets 4, 12 and
    // 20, then volume and open interest. The doubles are not aligned to 8, so a plain struct with
    // default padding would not match this layout.
    window.m_nLegDecimals[0] = 1;
    window.m_nLastOpenInterest = 1000;
    const double price = 3525.5, average = 3510.25, reference = 3500.0;
    ReplyBuilder b;
    b.i32(20260325).raw(&price, 8).raw(&average, 8).raw(&reference, 8).i32(88).i32(1030);
    window.DrawValues(b.Bytes().data(), nullptr, nullptr, TRUE);
}

// The cells keep a sign even where it says nothing about a price, as in +1234 for the volume. The
// sign is dropped only when the value is drawn, so the drawn tests below expect 1234. The change
// is 3520 - 3500 = 20.
TEST_F(TickListTest, DataWindowShowsTheBarUnderTheCursor) {
    auto pWindow = Window(2, 1);
    CDrawDataWindow& window = *pWindow;
    int32_t bar[10] = { 20260325, 3520, 3510, 0, 0, 0, 1234, 56000, 3500, -120 };
    window.FillValues(bar, nullptr, nullptr);
    EXPECT_EQ(Cell(window, 0, 1), "20260325");
    EXPECT_EQ(Cell(window, 0, 3), "+3520");
    EXPECT_EQ(Cell(window, 0, 5), "+20");
    EXPECT_EQ(Cell(window, 0, 7), "+3510");
    EXPECT_EQ(Cell(window, 0, 9), "+1234");
    EXPECT_EQ(Cell(window, 0, 11), "+56000");
    EXPECT_EQ(Cell(window, 0, 12), "-120");
    EXPECT_EQ(window.IsShown(), 0);
    MemoryCanvas canvas(120, 500, kWhite);
    window.Draw(&canvas.dc, nullptr);
    EXPECT_EQ(canvas.Ink(), CRect());  // hidden until the page shows it
    window.SetShown(1, nullptr);
    window.Draw(&canvas.dc, nullptr);
    EXPECT_NE(canvas.Ink(), CRect());
}

// Prices are in hundredths and signed against the 1000 near the end of the record; the open equals
// it and so gets a blank in place of a sign. Rows 11 and 13 show 99000 and 345678 in the opposite
// order to the record. The change is (1020 - 1000) / 1000 = 2.00 % and the amplitude (1050 - 980)
// / 1000 = 7.00 %. The last field, -1, stands for no turnover and leaves the cell empty.
TEST_F(TickListTest, DataWindowOfAStockDayBar) {
    auto pWindow = Window(0, 2);
    CDrawDataWindow& window = *pWindow;
    int32_t bar[10] = { 20260325, 1000, 1050, 980, 1020, 345678, 99000, 0, 1000, -1 };
    window.FillValues(bar, nullptr, nullptr);
    EXPECT_EQ(Cell(window, 0, 3), " 10.00");
    EXPECT_EQ(Cell(window, 0, 5), "+10.50");
    EXPECT_EQ(Cell(window, 0, 9), "+10.20");
    EXPECT_EQ(Cell(window, 0, 11), "+99000");
    EXPECT_EQ(Cell(window, 0, 13), "+345678");
    EXPECT_EQ(Cell(window, 0, 15), "");      // no turnover
    EXPECT_EQ(Cell(window, 0, 17), "2.00");  // change %
    EXPECT_EQ(Cell(window, 0, 19), "7.00");  // amplitude %
}

// 3525.5 - 3500 = 25.5, which is 0.73 % of 3500, and 1030 - 1000 = 30. The average 3510.25 lies
// exactly between two one-decimal values, and the expected text is the lower one, 3510.2.
TEST_F(TickListTest, DataWindowOfALevelChart) {
    auto pWindow = Window(2, 6);
    CDrawDataWindow& window = *pWindow;
    DrawLevelPoint(window);
    EXPECT_EQ(Cell(window, 0, 3), "+3525.5");
    EXPECT_EQ(Cell(window, 0, 4), "+25.5");
    EXPECT_EQ(Cell(window, 0, 5), "+0.73%");
    EXPECT_EQ(Cell(window, 0, 7), "+3510.2");
    EXPECT_EQ(Cell(window, 0, 9), "+88");
    EXPECT_EQ(Cell(window, 0, 11), "+1030");
    EXPECT_EQ(Cell(window, 0, 12), "+30");
}

// ---- the data window as drawn ----

// The pattern of the pixels that are not the background inside an area: their bounding box and,
// row by row over it, which are set.
struct InkPattern {
    CRect box;
    std::vector<bool> set;
};

InkPattern InkIn(MemoryCanvas& canvas, const CRect& area, COLORREF background) {
    // The box starts inside out, with left at the area's right edge and right at its left edge, so
    // the first inked pixel sets all four sides. If no pixel is found the box stays empty, which
    // the check after the loop relies on.
    InkPattern ink { CRect(area.right, area.bottom, area.left, area.top), {} };
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (canvas.At(x, y) != background) {
                ink.box.left = std::min<LONG>(ink.box.left, x);
                ink.box.top = std::min<LONG>(ink.box.top, y);
                // Right and bottom are one past the last inked pixel, as in any CRect: a single
                // pixel at (5, 7) gives the box (5, 7, 6, 8).
                ink.box.right = std::max<LONG>(ink.box.right, x + 1);
                ink.box.bottom = std::max<LONG>(ink.box.bottom, y + 1);
            }
    if (ink.box.IsRectEmpty()) return InkPattern {};
    // The second pass needs the finished box. It stores one entry per pixel of the box, row by
    // row, so two patterns can be compared only when their boxes have the same size.
    for (int y = ink.box.top; y < ink.box.bottom; ++y)
        for (int x = ink.box.left; x < ink.box.right; ++x) ink.set.push_back(canvas.At(x, y) != background);
    return ink;
}

// How a text looks in a font: the pattern its glyphs leave.
InkPattern TextPattern(const char* text, HFONT font) {
    // The transparent mode leaves the background untouched, so only glyph pixels count as ink. The
    // box is in this canvas's own coordinates; callers may compare its size but not its position.
    // The canvas is 300 by 60, and a text that did not fit would be cut.
    MemoryCanvas canvas(300, 60, kTableBack);
    CFont* pOld = canvas.dc.SelectObject(CFont::FromHandle(font));
    canvas.dc.SetBkMode(TRANSPARENT);
    canvas.dc.SetTextColor(kWhite);
    canvas.dc.TextOut(4, 4, text);
    canvas.dc.SelectObject(pOld);
    return InkIn(canvas, CRect(0, 0, 300, 60), kTableBack);
}

struct ShownValue {
    int row;
    const char* text;  // as it is drawn: the sign stripped unless the line keeps it
};
// A case names the window to build, the record to fill it with and the values to look for; rows
// that are not listed are not checked one by one.
struct DrawnWindowCase {
    const char* what;
    BYTE cls;
    int layout;
    std::vector<int32_t> record;  // of FillValues; layout 6 draws DrawLevelPoint's
    std::vector<ShownValue> values;
};
// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DrawnWindowCase. Failures then show the case's name instead of its raw bytes.
void PrintTo(const DrawnWindowCase& c, std::ostream* os) { *os << c.what; }
class DataWindowDrawnTest : public TickListTest, public ::testing::WithParamInterface<DrawnWindowCase> {};

// The values stand on their own lines, right-aligned inside the window's frame, each drawn whole.
TEST_P(DataWindowDrawnTest, EveryValueIsDrawnUnderItsLabel) {
    const DrawnWindowCase& c = GetParam();
    // Ink is whatever differs from kTableBack, so a text colour equal to it would make a value
    // count as not drawn. Colours and font are registered before the window is built and drawn.
    const std::pair<int, COLORREF> colours[] = {
        { 8, RGB(200, 200, 0) }, { 9, RGB(0, 200, 200) }, { 20, RGB(220, 220, 220) }, { 34, RGB(150, 0, 0) },
        { 49, RGB(255, 128, 0) }, { 50, RGB(128, 255, 0) }, { 51, RGB(0, 128, 255) }, { 66, RGB(255, 0, 255) },
        { 67, RGB(128, 128, 255) },
    };
    for (const auto& [id, colour] : colours) g_SysControl.AddColor((DWORD)id, colour);
    g_SysControl.SetFont(23, CSysControl::CreateFont("宋体", 13, 0, 0));
    auto pWindow = Window(c.cls, c.layout);
    CDrawDataWindow& window = *pWindow;
    // With divisors of 1 the quantities are expected as they stand in the record, such as 9000 and
    // 8000 for the spread legs.
    window.m_nLegDivisors[0] = window.m_nLegDivisors[1] = window.m_nLegDivisors[2] = 1;
    if (c.layout == 6) {
        DrawLevelPoint(window);
    } else {
        std::vector<int32_t> record = c.record;
        // The cases list only the fields they need, as few as seven; the rest are filled with
        // zeros so that FillValues is given 16 numbers for every layout.
        record.resize(16);
        window.FillValues(record.data(), nullptr, nullptr);
    }
    window.SetShown(1, nullptr);
    MemoryCanvas canvas(400, 600, kWhite);
    window.Draw(&canvas.dc, nullptr);
    const CRect frame = window.m_rcPosition;
    // The canvas is larger than the window, so stray drawing would widen the ink. Equality also
    // requires that the frame be painted right up to its edges.
    EXPECT_EQ(canvas.Ink(), frame) << c.what << ": something drawn outside the frame";

    for (const ShownValue& v : c.values) {
        SCOPED_TRACE(::testing::Message() << c.what << ", row " << v.row << " \"" << v.text << "\"");
        CRect cell;
        // A failed ASSERT ends the whole test, so the values after this one are then not checked;
        // the EXPECTs let the loop go on.
        ASSERT_TRUE(window.GetCellRect(0, v.row, cell));
        // The line inside the frame's left and right borders.
        const CRect line(frame.left + 1, cell.top, frame.right - 1, cell.bottom);
        const InkPattern drawn = InkIn(canvas, line, kTableBack);
        ASSERT_FALSE(drawn.box.IsRectEmpty()) << "nothing drawn on the value's line";
        EXPECT_GE(drawn.box.right, line.right - 4) << "right-aligned";
        // Only the text's own columns: a sign marker or arrow may stand left of it.
        const InkPattern expected = TextPattern(v.text, window.m_hFont);
        // The columns are counted back from the rightmost ink by the width of the expected text:
        // ink ending at 118 and a text 24 wide give 94 to 118. A label or marker further left is
        // thus kept out of the comparison.
        const CRect textColumns(drawn.box.right - expected.box.Width(), line.top, drawn.box.right, line.bottom);
        ASSERT_GE(textColumns.left, line.left) << "the text does not fit inside the frame";
        const InkPattern text = InkIn(canvas, textColumns, kTableBack);
        EXPECT_EQ(text.box.Size(), expected.box.Size());
        EXPECT_EQ(text.set, expected.set);
    }
}
// The futures day bar gives (3520 - 3490) / 3490 = 0.86 % and (3550 - 3480) / 3490 = 2.01 %. The
// index point has no reference in its record: 23.00 is 33.00 less the 10.00 the stock was
// installed with. Dates and times are filled with zeros to eight digits, 93015 becoming 00093015.
// The stock's missing turnover, an empty cell in the test above, is drawn as a full-width dash.
INSTANTIATE_TEST_SUITE_P(Layouts, DataWindowDrawnTest, ::testing::Values(
    DrawnWindowCase{"futures minute point", 2, 1, {20260325, 3520, 3510, 0, 0, 0, 1234, 56000, 3500, -120},
                    {{1, "20260325"}, {3, "3520"}, {5, "20"}, {7, "3510"}, {9, "1234"}, {11, "56000"}, {12, "-120"}}},
    DrawnWindowCase{"stock day bar", 0, 2, {20260325, 1000, 1050, 980, 1020, 345678, 99000, 0, 1000, -1},
                    {{1, "20260325"}, {3, "10.00"}, {5, "10.50"}, {7, "9.80"}, {9, "10.20"}, {11, "99000"},
                     {13, "345678"}, {15, "－"}, {17, "2.00"}, {19, "7.00"}}},
    DrawnWindowCase{"futures day bar", 2, 2, {20260325, 3500, 3550, 3480, 3520, 0, 88000, 150000, 3490, 1200},
                    {{3, "3500"}, {5, "3550"}, {7, "3480"}, {9, "3520"}, {11, "88000"}, {13, "150000"}, {14, "+1200"},
                     {16, "0.86"}, {18, "2.01"}}},
    DrawnWindowCase{"futures trade", 2, 3, {93015, 3521, 58, 12, 3, 'B', 150000, 88000},
                    {{1, "00093015"}, {3, "3521"}, {5, "+12"}, {7, "+3"}, {9, "150000"}, {11, "58"}, {13, "88000"}}},
    DrawnWindowCase{"spread legs", 2, 4, {20260325, 3500, 3300, 200, 3550, 3350, 210, 3480, 3280, 190, 3520, 3310, 205, 9000, 8000},
                    {{3, "3500"}, {4, "3300"}, {5, "200"}, {9, "210"}, {17, "205"}, {19, "9000"}, {20, "8000"}}},
    DrawnWindowCase{"multi-day minute point", 2, 6, {},
                    {{3, "3525.5"}, {4, "25.5"}, {5, "+0.73%"}, {7, "3510.2"}, {9, "88"}, {11, "1030"}, {12, "+30"}}},
    DrawnWindowCase{"index minute point", 0, 0, {1030935, 3300, 0, 0, 0, 0, 4567},
                    {{1, "01030935"}, {3, "33.00"}, {5, "23.00"}, {7, "4567"}}}));

// ---- MIKE and the filled title ----

TEST_F(TableTest, MikeLevelsAreSignedAgainstTheReference) {
    // Column 0 holds the labels and the six values fill columns 1 to 3 of row 0, then of row 1.
    // Each is signed against 1002 and divided by 100, so 1001 reads -10.01, 1002 itself gets a
    // blank and 1003 reads +10.03.
    CDrawMikeTable table(CRect(0, 0, 300, 80));
    table.Build(nullptr);
    ASSERT_EQ(table.m_nColumns, 4);
    EXPECT_EQ(Cell(table, 0, 0), "压力");
    EXPECT_EQ(Cell(table, 0, 1), "支撑");
    const int32_t values[6] = { 1000, 1001, 1002, 1003, 1004, 1005 };
    table.SetValues(values, 1002, TRUE, 100, 2, nullptr);
    const char* texts[6] = { "-10.00", "-10.01", " 10.02", "+10.03", "+10.04", "+10.05" };
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Cell(table, 1 + i % 3, i / 3), texts[i]);
    EXPECT_EQ(table.m_nSelRow, 1);
    MemoryCanvas canvas(300, 80, kWhite);
    table.Draw(&canvas.dc, nullptr);
    CRect flat;
    // This is the cell of 1002, the value equal to the reference, so its text must contain pixels
    // of the flat colour. Counting exact matches is enough, as the shape of the text is not at
    // issue here.
    ASSERT_TRUE(table.GetCellRect(3, 0, flat));
    int n = 0;
    for (int y = flat.top; y < flat.bottom; ++y)
        for (int x = flat.left; x < flat.right; ++x) n += canvas.At(x, y) == kFlat;
    EXPECT_GT(n, 0);
}

// Like the data window, the title starts hidden and draws nothing until SetShown. Afterwards the
// ink covers the whole rectangle: the corner has colour 36, and two pixels further in the table's
// background shows, which also counts as ink on the white canvas.
TEST_F(TableTest, FilledTitleIsDrawnOnlyWhenShown) {
    g_SysControl.AddColor(36, kBlue);
    CDrawTitleEx title(CRect(10, 10, 110, 40), "均线", Font(), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    MemoryCanvas canvas(120, 50);
    title.Draw(&canvas.dc, nullptr);
    EXPECT_EQ(canvas.Ink(), CRect());
    title.SetShown(1, nullptr);
    EXPECT_EQ(title.IsShown(), 1);
    title.Draw(&canvas.dc, nullptr);
    EXPECT_EQ(canvas.Ink(), CRect(10, 10, 110, 40));
    EXPECT_EQ(canvas.At(10, 10), kBlue);
    EXPECT_EQ(canvas.At(12, 12), kTableBack);
}

}  // namespace
