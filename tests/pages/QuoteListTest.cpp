// The quote list page over the simulated station's instruments: paging, read-ahead, sorting by
// the client and by the station, the station's replies and typed codes, and lists built from
// list definitions; the single ranking page's paging and replies; user block files and the
// block editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/FrameServices.h"
#include "framework/QuoteColumns.h"
#include "link/VmTcp.h"
#include "market/AppPaths.h"
#include "market/ChartData.h"
#include "market/ColorFile.h"
#include "market/CompositeFields.h"
#include "market/DynamicMenus.h"
#include "market/FrameConfig.h"
#include "market/IniFile.h"
#include "market/QuotePush.h"
#include "market/Startup.h"
#include "market/SysControl.h"
#include "market/TradeState.h"
#include "pages/BlockFiles.h"
#include "pages/BlockSetDlg.h"
#include "pages/ReportPageView.h"
#include "pages/ReportTable.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Messages.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/wm/Wnd.h"
#include "resources/Resources.h"
#include "shell/MainFrame.h"
#include "tests/market/InitDataFixture.h"
#include "tests/shell/ShippedTables.h"
#include "tools/station/InitialData.h"
#include "tools/station/QuoteLists.h"

namespace {

// Used both as the client's clock and as the time of the simulated station's data, so the two
// agree on the day.
constexpr time_t kWednesday = 1774404000;  // 2026-03-25 10:00 China time

// Records the requests the page sends.
class CRecordingHost : public IFrameServices {
public:
    std::vector<std::vector<BYTE>> sent;
    // The bytes are copied, so a request can still be examined after the page has reused or
    // released its buffer.
    void SendRequest(void* p, int n, CBasePageView*) override { sent.emplace_back((BYTE*)p, (BYTE*)p + n); }
    void SetPrintPreviewMode(BYTE) override {}
    void RecalcSplitTree() override {}
    int GetPaneId(CVmSplitWnd*) override { return 0; }
    void PostToTradeBar(UINT, WPARAM, LPARAM) override {}
    ITradeBarHooks* TradeBar() override { return pTradeBar; }
    ITradeBarHooks* pTradeBar { nullptr };

    // The type is the little-endian word at bytes 0 and 1, so 00 03 reads as 0x300. The item count
    // sits the same way at bytes 10 and 11, and the items follow from byte 12.
    WORD Type(size_t i) const { return (WORD)(sent[i][0] | sent[i][1] << 8); }
    WORD Count(size_t i) const { return (WORD)(sent[i][10] | sent[i][11] << 8); }
};

// The trade bar as a click on a price reaches it: the contracts it was asked to open the order
// panel for, and what it was told instead.
class CClickTradeBar : public ITradeBarHooks {
public:
    // Gives a null handle until a test creates m_wnd, so a test that expects an order panel
    // creates the window first.
    HWND TradeBarWindow() const override { return m_wnd.GetSafeHwnd(); }
    BYTE ExchangeState(BYTE) const override { return 0; }
    void OnExchangeStatus(BYTE, BYTE, BYTE) override {}
    void OpenOrderPanel(const CodeItem& code, int, const char*, double, int, BYTE, BYTE, int, int) override { opened.push_back(code); }
    void RequestForQuote(const CodeItem&, const char*) override {}
    void RestoreFocus() override {}
    void ReportRefusal(const char* pszText) override { refusals.push_back(pszText); }
    CWnd m_wnd;
    std::vector<CodeItem> opened;
    std::vector<std::string> refusals;
};

class QuoteListTest : public InitDataTest {
protected:
    void SetUp() override {
        InitDataTest::SetUp();
        // The clock is set before the station's replies are processed, and both replies must be
        // accepted before the quote tables load. A selected code id of -1 means that no typed code
        // is waiting; leftovers of an earlier test would otherwise change what Enter does.
        g_CurTimeT = kWednesday;
        ASSERT_EQ(Process(data.FuturesReply(nullptr, 0)), 1);
        ASSERT_EQ(Process(data.StockReply(nullptr, 0)), 1);
        ASSERT_EQ(LoadShippedQuoteTables(dir.path()), 1);
        g_pMainFrame = &pages;
        g_SelectedCodeId = -1;
    }
    void TearDown() override {
        // The page is destroyed first, while the main frame pointer and the column tables it works
        // with are still in place. The globals are cleared after it, and the base fixture comes
        // last.
        page.reset();
        g_pMainFrame = nullptr;
        g_QuoteColumns.DeleteAll();
        g_SysControl.Clear();
        InitDataTest::TearDown();
    }

    // A page showing the first n futures contracts with `visible` rows.
    CReportPageView& Page(int n, int visible, bool keys = true) {
        page = std::make_unique<CReportPageView>();
        page->m_Page.pageId = 114;
        page->m_Page.subId = LIST_MENU_ITEM << 8;
        page->m_pCodeList = std::make_unique<CodeItem[]>((size_t)n);
        // Row i holds contract i, so a test can read the index of an entry as its original
        // position. The tests on moving, deleting and replacing rows depend on this.
        for (int i = 0; i < n; ++i) page->m_pCodeList[(size_t)i] = CodeItem { g_FuturesTable[i].key, (int16_t)i, CODE_EXACT };
        page->m_nCodeCount = n;
        // The station key is what lets a long list be sorted by the station. Without it a list of
        // 40 is sorted by the client, as the sort tests check.
        if (keys) page->AppendStationKey('0');
        page->m_nVisibleRows = visible;
        // The same table is reached through m_pTable and handed over with AddDrawObject; the tests
        // never delete it themselves.
        auto* table = new CReportTable(CRect(0, 0, 900, 600));
        table->m_nColumnSet = m_nColumnSet;
        table->CreateForView(nullptr, visible);
        page->m_pTable = table;
        page->AddDrawObject(table);
        page->RequestData();
        // As the page does: the table as high as its visible rows (measured with its rows filled).
        const int rowHeight = std::max(1, table->m_Rows.GetAt(0)->m_nWidth);
        // Grows the table pixel by pixel until it reports the wanted rows per page. With 20 rows
        // of 15 pixels it tries 300 to 359 and gives up after that, which the check below then
        // reports. The minimum height of 1 keeps the range from being empty.
        for (int h = rowHeight * visible; h < rowHeight * (visible + 4) && table->m_nRowsPerPage != visible; ++h) {
            const CRect rect(0, 0, 900, h);
            table->MoveTo(&rect, nullptr);
        }
        EXPECT_EQ(table->m_nRowsPerPage, visible);
        // Requests sent while the page was being built are dropped, so sent[0] is the first one
        // the test itself causes.
        pages.sent.clear();
        return *page;
    }

    // The table's header column that shows a field id.
    int ColumnOf(int fieldId) {
        // Looks the field up in the set the table really shows, so tests do not depend on column
        // positions. It gives -1 for a field that is not shown, and OnSortCommand takes -1 as "no
        // header hit", so a test that could miss its column checks the result first.
        for (int c = 0; c < page->m_pTable->m_nColumns; ++c)
            if (page->m_pTable->GetColumnId(c) == fieldId) return c;
        return -1;
    }

    // A station reply handed to the page as the frame does.
    void Reply(const std::vector<BYTE>& bytes) {
        // Describes a finished transfer: done equals total. The notification merely points at the
        // caller's bytes, so they have to live until OnLinkNotify returns.
        VMNotifyData n {};
        n.size = sizeof n;
        n.kind = VMN_DATA;
        n.event = VMN_DATA_COMPLETE;
        n.total = (int)bytes.size();
        n.done = n.total;
        n.data = bytes.data();
        page->m_pTable->OnLinkNotify(reinterpret_cast<VMNotify*>(&n), page.get());
    }

    // The header set the next page's table shows; a set of one's own is added behind the shipped ones.
    void UseColumns(const char* ids) {
        // Call this before Page, which copies m_nColumnSet into the new table. A name and a
        // definition are added together because a set is addressed by one index in both arrays;
        // the new set's index is the last one.
        g_HeaderNames.Add("test");
        g_HeaderDefs.Add(ids);
        m_nColumnSet = (int16_t)(g_HeaderDefs.GetSize() - 1);
    }

    CStationInitialData data { 7, kWednesday };
    CRecordingHost pages;
    std::unique_ptr<CReportPageView> page;
    int16_t m_nColumnSet { 0 };
};

// A trade double-click acts on the contract its first click came down on, in a list that stood
// still since a moment before it: a list sorted again between the two clicks, or just before
// the first, opens no order panel and says why on the trade bar.
TEST_F(QuoteListTest, ATradeDoubleClickOnAListThatMovedOpensNothing) {
    CClickTradeBar bar;
    ASSERT_TRUE(bar.m_wnd.CreateEx(0, nullptr, "bar", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    pages.pTradeBar = &bar;
    // A fake clock makes the gaps exact: 150 between the two clicks of a pair and 1000 where the
    // list is to count as having stood still.
    platform::SetFakeClock(kWednesday, 100000);
    UseColumns("10 16");
    CReportPageView& p = Page(30, 20);
    CReportTable& t = *p.m_pTable;
    const int buy = ColumnOf(FIELD_BUY_PRICE);
    ASSERT_GT(buy, 0);
    // Plays one double-click: the press is noted at the middle of the cell, the list may then be
    // sorted, time moves on by 150, and the second click arrives on the same row. With the sort in
    // between, that row may hold another contract by then.
    const auto doubleClick = [&](int row, bool bListMovesBetween) {
        CRect cell;
        ASSERT_TRUE(t.GetCellRect(buy, row, &cell));
        t.NotePress(cell.CenterPoint().x, cell.CenterPoint().y);
        if (bListMovesBetween) p.OnSortCommand(35307, 0);  // sorted by name
        platform::AdvanceFakeClock(150);
        t.OnTradeDblClk(t.CellIndex(buy, row), &p);
    };
    // Compares contracts by the first 7 bytes of the key, the market byte and six code characters.
    // It reads the table when called, so it must be asked while the list still stands as it did at
    // the click.
    const auto keyAt = [&](int row) { return std::string((const char*)&t.m_Codes[(size_t)row].key, 7); };
    const auto opened = [&](size_t i) { return std::string((const char*)&bar.opened[i].key, 7); };
    doubleClick(3, false);
    ASSERT_EQ(bar.opened.size(), 1u);
    EXPECT_EQ(opened(0), keyAt(3));
    platform::AdvanceFakeClock(1000);
    doubleClick(3, true);
    EXPECT_EQ(bar.opened.size(), 1u);
    // The sort happened 150 before this press, which is still too close. After the further 150 of
    // this pair and the 1000 below, the last press comes 1300 after the sort and opens the panel
    // again.
    doubleClick(3, false);  // the list moved a moment before the first click
    EXPECT_EQ(bar.opened.size(), 1u);
    // Two refused pairs, two texts: the pair with the sort in between and the pair right after it.
    // The pairs that opened a panel must leave no text here.
    EXPECT_EQ(bar.refusals, (std::vector<std::string> { kListMovedText, kListMovedText }));
    platform::AdvanceFakeClock(1000);
    doubleClick(3, false);
    ASSERT_EQ(bar.opened.size(), 2u);
    EXPECT_EQ(opened(1), keyAt(3));
    bar.m_wnd.DestroyWindow();
}

// A configuration without any column set: the list shows the name column alone.
TEST_F(QuoteListTest, WithoutColumnSetsTheListShowsTheNameAlone) {
    std::vector<CString> saved;
    // The definitions are global, so they are copied out and put back in the same order; other
    // code refers to a set by its index.
    for (int i = 0; i < g_HeaderDefs.GetSize(); ++i) saved.push_back(g_HeaderDefs[i]);
    g_HeaderDefs.RemoveAll();
    CReportTable table(CRect(0, 0, 900, 600));
    // Set 2 no longer exists once the definitions are removed. The table must fall back to one
    // column instead of reading past the end of the array.
    table.m_nColumnSet = 2;
    std::vector<CTableColumn> columns;
    EXPECT_EQ(table.BuildColumns(columns, nullptr, 0), 1);
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns[0].m_nFieldId, FIELD_NAME);
    for (const CString& set : saved) g_HeaderDefs.Add(set);
}

TEST_F(QuoteListTest, PageKeysWrapAroundTheList) {
    CReportPageView& p = Page(45, 20);
    struct Step {
        UINT key;
        int top;
    };
    // With 45 entries and 20 rows the pages start at 0, 20 and 40. Page Up from 0 wraps to 40,
    // Page Down from 40 wraps to 0, and the remaining steps walk 20, 40, 20 and 0. The top is
    // therefore a multiple of 20 and not 25, which would fill the last page.
    const Step steps[] = { { VK_PRIOR, 40 }, { VK_NEXT, 0 }, { VK_NEXT, 20 }, { VK_NEXT, 40 }, { VK_PRIOR, 20 }, { VK_PRIOR, 0 } };
    for (const Step& s : steps) {
        EXPECT_EQ(p.HandleKey(s.key, 1, 0), 1);
        EXPECT_EQ(p.m_nListPos, s.top) << s.key;
    }
    // The last page shows the five rows left.
    p.HandleKey(VK_PRIOR, 1, 0);
    // From the top, Page Up has gone to 40 again. Entries 40 to 44 are left, so five rows are
    // used, and the request also asks for five items instead of a full window.
    EXPECT_EQ(p.m_pTable->m_nUsedRows, 5);
    EXPECT_EQ(pages.Type(pages.sent.size() - 1), 0x300);
    EXPECT_EQ(pages.Count(pages.sent.size() - 1), 5);
}

TEST_F(QuoteListTest, ArrowScrollingReadsAheadOnce) {
    CReportPageView& p = Page(100, 20);
    // The selection starts on the last visible row, so each Down has to scroll the window by one.
    // After three of them the top is 3.
    p.m_pTable->m_nSelRow = 19;
    for (int i = 0; i < 3; ++i) p.HandleKey(VK_DOWN, 1, 0);
    EXPECT_EQ(p.m_nListPos, 3);
    ASSERT_EQ(pages.sent.size(), 1u);
    // One request serves all three steps: 36 items from index 1 reach index 36, while the last
    // window ends at 22. The second and third Down find their rows already asked for and send
    // nothing.
    EXPECT_EQ(pages.Count(0), 36);
    // The first item of the request is row 1: market byte and futures index.
    int32_t index;
    std::memcpy(&index, &pages.sent[0][13], 4);
    EXPECT_EQ(pages.sent[0][12], g_FuturesTable[1].key.market);
    EXPECT_EQ(index, 1);
}

TEST_F(QuoteListTest, DownOnTheEndOfAShortListAppendsAnEmptyRow) {
    CReportPageView& p = Page(5, 20);
    p.m_pTable->m_nSelRow = 4;
    // The table answers -5 for Down on the last used row, and HandleKey on the page turns that
    // into an empty sixth row. Once that row exists the table answers 1, so pressing Down again
    // does not add more empty rows.
    EXPECT_EQ(p.m_pTable->OnKeyDown(VK_DOWN, 1, 0, &p), -5);
    p.HandleKey(VK_DOWN, 1, 0);
    EXPECT_EQ(p.m_pTable->m_nUsedRows, 6);
    EXPECT_EQ(p.m_pTable->OnKeyDown(VK_DOWN, 1, 0, &p), 1);
}

TEST_F(QuoteListTest, StationColumnSortsShortListsHereAndLongOnesOnTheStation) {
    struct Case {
        int items;
        bool keys;
        WORD type;
        int count;
    };
    // 25 entries is the longest list with a key that the client still sorts; it asks for all 25
    // quotes with 0x3A0. One more and the station sorts. The list of 40 has no key to name it to
    // the station, so it is sorted here in spite of its length.
    const Case cases[] = { { 25, true, 0x3A0, 25 }, { 26, true, 0x7000, 2 }, { 40, false, 0x3A0, 40 } };
    for (const Case& c : cases) {
        pages.sent.clear();
        CReportPageView& p = Page(c.items, 20, c.keys);
        const int column = ColumnOf(7);
        ASSERT_GE(column, 0);
        p.OnSortCommand(35306, column);
        ASSERT_EQ(pages.sent.size(), 1u) << c.items;
        // Only the high byte is compared for all cases, because the low byte carries details. For
        // the station's sort it is the column, so column 7 gives 0x7007, checked in full below.
        EXPECT_EQ(pages.Type(0) & 0xFF00, c.type & 0xFF00) << c.items;
        EXPECT_EQ(pages.Count(0), c.count) << c.items;
        if (c.type == 0x7000) {
            EXPECT_EQ(pages.Type(0), 0x7000 | 7);
            // A request is 12 bytes of header and 7 for each item: 12 + 2 * 7 = 26.
            EXPECT_EQ(pages.sent[0].size(), 19u + 7);
        }
        // The page id's low byte repeats the sort flags, but without SORT_APPLIED, which is a
        // state of the list and not part of the chosen sort.
        EXPECT_EQ(p.m_Page.subId & 0xFF, p.m_nSortFlags & ~SORT_APPLIED);
    }
}

TEST_F(QuoteListTest, SameSortTwiceSendsNothingAndColumn30ClearsIt) {
    UseColumns("7 42 30 8");
    CReportPageView& p = Page(30, 20);
    const int column = ColumnOf(7);
    p.OnSortCommand(35306, column);
    const size_t sent = pages.sent.size();
    p.OnSortCommand(35306, column);
    EXPECT_EQ(pages.sent.size(), sent);
    // The other direction is a different sort and goes out again. The type carries direction and
    // column: 0x7000 with 0x100 for command 35307 and 7 for the column gives 0x7107.
    p.OnSortCommand(35307, column);
    EXPECT_EQ(pages.Type(pages.sent.size() - 1), 0x7107);
    const int noSort = ColumnOf(30);
    ASSERT_GE(noSort, 0);
    p.OnSortCommand(35306, noSort);
    EXPECT_EQ(p.m_nSortFlags, 0);
    EXPECT_EQ(p.m_nSortColumn, 0);
    // The mask picks the lowest and the third byte, where the sort is kept in the page id. The
    // byte between them holds the kind of list and must outlive the clearing, so it is not part of
    // the check.
    EXPECT_EQ(p.m_Page.subId & 0x00FF00FF, 0u);
    EXPECT_EQ(pages.sent.size(), sent + 1);  // clearing the sort sends nothing
}

// "排序" without a header hit applies the present sort again: the list goes back to the top
// and, as after any applied sort, only the window's quotes are asked (nothing at all for a
// short list the client sorts whole).
TEST_F(QuoteListTest, SortingAgainWithoutAHeaderHitAsksOnlyTheWindow) {
    struct Case {
        const char* what;
        int items;
        int field;
        std::vector<WORD> sent;  // the types sent by the sort again
    };
    const Case cases[] = {
        {"by the station", 40, 7, {0x300}},
        {"a short list by the client", 25, 7, {}},
        {"a client column", 40, 31, {0x300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseColumns("7 31 8");
        CReportPageView& p = Page(c.items, 20);
        p.OnSortCommand(35306, ColumnOf(c.field));
        ASSERT_NE(p.m_nSortFlags & SORT_APPLIED, 0);
        const BYTE flags = p.m_nSortFlags;
        // A scrolled position is set by hand, so that the return to the top can be seen. The
        // requests of the first sort are dropped as well, which leaves only what the sort with -1
        // sends.
        p.m_nListPos = 5;
        pages.sent.clear();
        p.OnSortCommand(35306, -1);
        std::vector<WORD> types;
        for (size_t i = 0; i < pages.sent.size(); ++i) types.push_back(pages.Type(i));
        EXPECT_EQ(types, c.sent);
        // Equal flags show that applying the sort again does not turn its direction.
        EXPECT_EQ(p.m_nSortFlags, flags);
        EXPECT_EQ(p.m_nListPos, 0);
        if (!types.empty()) {
            EXPECT_EQ(pages.Count(0), 20);
        }
    }
}

// Cancelling the sort builds the list again from its definition and asks for its window once.
TEST_F(QuoteListTest, CancellingTheSortAsksForTheDefinitionsWindowOnce) {
    CReportPageView& p = Page(40, 20);
    // The item lives on the test's stack while the page lives until TearDown. That is why
    // m_pMenuItem is set back to null at the end of the test, before the item goes.
    DynamicMenuItem item {};
    item.type = 'B';
    item.param = "30 rb";
    p.m_pMenuItem = &item;
    p.OnSortCommand(35306, ColumnOf(7));
    ASSERT_NE(p.m_nSortFlags, 0);
    pages.sent.clear();
    p.CancelSort();
    EXPECT_EQ(p.m_nSortFlags, 0);
    EXPECT_EQ(p.m_Page.subId & 0x00FF00FF, 0u);
    ASSERT_GT(p.m_nCodeCount, 0);
    // Page filled the list with the first 40 contracts of the table. Finding "rb" at the front
    // shows that the list was rebuilt from "30 rb" and not just put back in its earlier order.
    EXPECT_EQ(std::memcmp(p.m_pCodeList[0].key.code, "rb", 2), 0);
    ASSERT_EQ(pages.sent.size(), 1u);
    EXPECT_EQ(pages.Type(0), 0x300);
    // The window asks for at most the 20 visible rows, and for fewer when the definition yields a
    // shorter list.
    EXPECT_EQ(pages.Count(0), std::min(20, p.m_nCodeCount));
    p.m_pMenuItem = nullptr;
}

TEST_F(QuoteListTest, NameColumnSortsTheWholeListHere) {
    CReportPageView& p = Page(30, 20);
    p.OnSortCommand(35307, 0);  // the name column
    EXPECT_EQ(p.m_nSortFlags & SORT_BY_CLIENT, SORT_BY_CLIENT);
    for (int i = 1; i < p.m_nCodeCount; ++i) {
        // The list holds only keys, so the names are looked up in the instrument tables. They are
        // compared as 8 raw bytes, which is byte order and not the order of any language.
        // Neighbours may be equal, hence LE.
        const InstrumentRecord* a = LookupInstrument(&p.m_pCodeList[(size_t)i - 1].key, nullptr);
        const InstrumentRecord* b = LookupInstrument(&p.m_pCodeList[(size_t)i].key, nullptr);
        ASSERT_LE(std::memcmp(a->name, b->name, 8), 0) << i;
    }
    // Command 35306 sorts the other way. Comparing the first name with the last is enough to see
    // the turn, as the neighbours were checked one by one above.
    p.OnSortCommand(35306, 0);
    const InstrumentRecord* first = LookupInstrument(&p.m_pCodeList[0].key, nullptr);
    const InstrumentRecord* last = LookupInstrument(&p.m_pCodeList[(size_t)p.m_nCodeCount - 1].key, nullptr);
    EXPECT_GE(std::memcmp(first->name, last->name, 8), 0);
}

TEST_F(QuoteListTest, StationSortFollowsTheLiveFigures) {
    CReportPageView& p = Page(40, 20);
    p.OnSortCommand(35307, ColumnOf(7));  // ascending
    ASSERT_EQ(pages.sent.size(), 1u);
    // The live figure falls with the contract's index: ascending puts the last contract first.
    const LiveColumnValue live = [](const StationQuoteKey& key, int column, int64_t* pValue) {
        *pValue = column == 7 ? -key.index : 0;
        return true;
    };
    const std::vector<BYTE> reply = QuoteListReply(data, pages.sent[0].data(), (int)pages.sent[0].size(), live);
    const int count = reply[10] | reply[11] << 8;
    ASSERT_GT(count, 1);
    // Starts above any index, so the first item always passes; after that the indexes must fall
    // strictly, which also rules out an item sent twice.
    int previous = INT32_MAX;
    for (int i = 0; i < count; ++i) {
        int16_t index;
        // Each item takes 7 bytes after the 12 of the header: the market byte, then for a future
        // its index. Item 2 begins at 12 + 14 = 26, with its index at 27.
        std::memcpy(&index, &reply[12 + 7 * (size_t)i + 1], 2);
        EXPECT_LT(index, previous);
        previous = index;
    }
}

TEST_F(QuoteListTest, StationSortedReplyReplacesTheList) {
    CReportPageView& p = Page(40, 20);
    p.OnSortCommand(35306, ColumnOf(7));
    ASSERT_EQ(pages.sent.size(), 1u);
    const std::vector<BYTE> reply = QuoteListReply(data, pages.sent[0].data(), (int)pages.sent[0].size());
    ASSERT_GT(reply.size(), 12u);
    // The reply takes the place of the whole list: the count and the order come from the station
    // and not from what the page held before. Each entry must carry the index sent at its
    // position.
    Reply(reply);
    const int count = (reply[10] | reply[11] << 8);
    EXPECT_EQ(p.m_nCodeCount, count);
    for (int i = 0; i < count; ++i) {
        int16_t index;
        std::memcpy(&index, &reply[12 + 7 * (size_t)i + 1], 2);
        EXPECT_EQ(p.m_pCodeList[(size_t)i].index, index);
    }

    // A stock the client does not know leaves an empty row; a count past the bytes is cut.
    std::vector<BYTE> odd(reply.begin(), reply.begin() + 12);
    // The header announces five items, but only two follow, 14 bytes. The page must go by the
    // bytes it has and end up with 2 entries.
    odd[10] = 5;
    odd[11] = 0;
    const BYTE unknown[7] = { 0x11, '9', '9', '9', '9', '9', '9' };
    odd.insert(odd.end(), unknown, unknown + 7);
    odd.insert(odd.end(), reply.begin() + 12, reply.begin() + 19);
    Reply(odd);
    ASSERT_EQ(p.m_nCodeCount, 2);
    // The unknown stock keeps its place as an entry with market 0, so the future after it stays in
    // row 1 and the station's order is not shifted.
    EXPECT_EQ(p.m_pCodeList[0].key.market, 0);
    EXPECT_EQ(p.m_pCodeList[1].key.market, reply[12]);
}

TEST_F(QuoteListTest, TypedCodeOnTheEmptyLastRowIsAppendedWhenConfirmed) {
    CReportPageView& p = Page(3, 20);
    p.m_nEditState = LIST_UNCHANGED;
    p.m_pTable->m_nSelRow = 3;  // the empty row after the list
    // Stands for a code typed by the user: the current instrument and the selected id name the
    // same contract, and Enter takes them over. The id is back at -1 afterwards, so a second Enter
    // does not use the code again.
    g_pCurInstrument = &g_FuturesTable[10];
    g_SelectedCodeId = 10;
    EXPECT_EQ(p.HandleKey(VK_RETURN, 1, 0), 1);
    ASSERT_EQ(pages.sent.size(), 1u);
    EXPECT_EQ(pages.Type(0), 0x311);
    // Bytes 8 and 9 carry the position the answer is meant for. The value -2 marks an append, as
    // the row has no entry yet.
    int16_t position;
    std::memcpy(&position, &pages.sent[0][8], 2);
    EXPECT_EQ(position, -2);
    EXPECT_EQ(g_SelectedCodeId, -1);

    // Another reply type with those bits is no confirmation.
    std::vector<BYTE> other = pages.sent[0];
    other[0] = 0x1F;
    other[1] = 0x03;
    Reply(other);
    // Nothing was added when the request went out either: the list still has 3 entries and grows
    // when the proper confirmation arrives.
    EXPECT_EQ(p.m_nCodeCount, 3);

    Reply(QuoteListReply(data, pages.sent[0].data(), (int)pages.sent[0].size()));
    ASSERT_EQ(p.m_nCodeCount, 4);
    EXPECT_EQ(p.m_pCodeList[3].index, 10);
    EXPECT_EQ(p.m_nEditState, LIST_CHANGED);
}

TEST_F(QuoteListTest, ReplacementIsIgnoredWhenItsRowChanged) {
    CReportPageView& p = Page(5, 20);
    p.m_pTable->m_nSelRow = 2;
    g_pCurInstrument = &g_FuturesTable[12];
    g_SelectedCodeId = 12;
    p.HandleKey(VK_RETURN, 1, 0);
    ASSERT_EQ(pages.Type(0), 0x310);
    const std::vector<BYTE> confirmation = QuoteListReply(data, pages.sent[0].data(), (int)pages.sent[0].size());
    // Swapping rows 2 and 3 puts contract 3 where the request expected contract 2. The
    // confirmation must then leave the row alone, or the user would lose an entry that was never
    // selected.
    std::swap(p.m_pCodeList[2], p.m_pCodeList[3]);
    Reply(confirmation);
    EXPECT_EQ(p.m_pCodeList[2].index, 3);
    std::swap(p.m_pCodeList[2], p.m_pCodeList[3]);
    // The same bytes are accepted once the row holds its old contract again, so the refusal
    // depends on the row's content and not on the reply having been seen before.
    Reply(confirmation);
    EXPECT_EQ(p.m_pCodeList[2].index, 12);
}

TEST_F(QuoteListTest, DeleteOnlyOnListsThatCanBeSaved) {
    CReportPageView& p = Page(5, 20);
    p.m_pTable->m_nSelRow = 1;
    p.m_nEditState = LIST_FIXED;
    // A fixed list answers 0, the key is not handled, and nothing is removed. The same key on a
    // list that can be saved answers 1, closes the gap so that contract 2 moves up to row 1, and
    // marks the list as changed.
    EXPECT_EQ(p.HandleKey(VK_DELETE, 1, 0), 0);
    EXPECT_EQ(p.m_nCodeCount, 5);
    p.m_nEditState = LIST_UNCHANGED;
    EXPECT_EQ(p.HandleKey(VK_DELETE, 1, 0), 1);
    EXPECT_EQ(p.m_nCodeCount, 4);
    EXPECT_EQ(p.m_pCodeList[1].index, 2);
    EXPECT_EQ(p.m_nEditState, LIST_CHANGED);
}

TEST_F(QuoteListTest, DraggedRowMovesAndMarksTheList) {
    CReportPageView& p = Page(10, 20);
    p.m_nEditState = LIST_UNCHANGED;
    p.MoveListRow(3, 7);
    // Entry 3 goes to position 7 and entries 4 to 7 each move up by one; the rest stay. A moved
    // list is marked LIST_MOVED and not LIST_CHANGED, so the two states can be told apart later.
    const int expected[10] = { 0, 1, 2, 4, 5, 6, 7, 3, 8, 9 };
    for (int i = 0; i < 10; ++i) EXPECT_EQ(p.m_pCodeList[(size_t)i].index, expected[i]);
    EXPECT_EQ(p.m_nEditState, LIST_MOVED);
}

TEST_F(QuoteListTest, RestoringTheDefaultSetRebuildsTheColumnsByContent) {
    CReportPageView& p = Page(10, 20);
    // Table and page are both put on set 2, since the restore has to bring both back: the set the
    // table shows and the view option in the page id. The ten rows must survive the rebuilding of
    // the columns.
    p.m_pTable->m_nColumnSet = 2;
    p.m_pTable->RebuildColumns(nullptr, 20);
    p.m_Page.viewOption = 2;
    p.OnRestoreDefaultSet();
    EXPECT_EQ(p.m_Page.viewOption, 0);  // futures choose set 0 at once
    EXPECT_EQ(p.m_pTable->m_nColumnSet, 0);
    EXPECT_EQ(p.m_pTable->GetColumnId(0), FIELD_NAME);
    EXPECT_EQ(p.m_pTable->m_nUsedRows, 10);
}

TEST_F(QuoteListTest, SelectedRowBecomesASpreadContract) {
    CReportPageView& p = Page(10, 20);
    p.m_pTable->m_nSelRow = 4;
    p.OnChooseSpreadContract(34999);
    // The contract is copied out of the slot as raw bytes. Row 4 holds contract 4 here because the
    // list is unsorted and stands at its top.
    CodeItem b;
    std::memcpy(&b, &g_SpreadAnalysisSetup[SPREAD_CONTRACT_B], sizeof b);
    EXPECT_EQ(b.index, 4);
    EXPECT_EQ(std::memcmp(&b.key, &g_FuturesTable[4].key, 7), 0);
}

TEST_F(QuoteListTest, DefinitionsListContractsAndKeys) {
    // Built without Page, so there is no table: only the making of the list and its station keys
    // is tested.
    page = std::make_unique<CReportPageView>();
    CReportPageView& p = *page;
    // Every listed SHFE contract whose code starts with "rb".
    p.AppendDefinition('B', "30 rb", true);
    ASSERT_GT(p.m_nCodeCount, 0);
    for (int i = 0; i < p.m_nCodeCount; ++i) {
        EXPECT_EQ(p.m_pCodeList[(size_t)i].key.market, '0');
        EXPECT_EQ(std::memcmp(p.m_pCodeList[(size_t)i].key.code, "rb", 2), 0);
    }
    ASSERT_EQ(p.m_StationKeys.size(), 1u);
    // The station key is the market byte and the code start, filled up with zeros to 7 bytes. One
    // key covers the whole definition, however many contracts it lists.
    EXPECT_EQ(std::memcmp(&p.m_StationKeys[0], "0rb\0\0\0\0", 7), 0);
    // '?' matches any character.
    const int rb = p.m_nCodeCount;
    p.AppendDefinition('B', "30 r?", false);
    // The new entries are counted behind the old ones. "r?" matches "rb" too, so at least as many
    // must be added as "rb" alone gave, although those contracts are already in the list.
    EXPECT_GE(p.m_nCodeCount - rb, rb);
    // Whole markets: the stocks of a category, Shenzhen before Shanghai below 0x10.
    p.ResetList();
    p.m_Page.subId = LIST_MARKET << 8;
    p.m_Page.code.key.market = 0;
    p.BuildList();
    ASSERT_GT(p.m_nCodeCount, 0);
    EXPECT_EQ(p.m_pCodeList[0].key.market & 0xF0, 0x20);
    EXPECT_EQ(p.m_pCodeList[(size_t)p.m_nCodeCount - 1].key.market & 0xF0, 0x10);
    // ResetList has dropped the key of the earlier definition as well, so the market list is left
    // with its own single key.
    EXPECT_EQ(p.m_StationKeys.size(), 1u);
    EXPECT_EQ(p.DefaultColumnSet(), 1);
}

// The page's own files in the test folder, message boxes answered and kept, a menu item for the list.
class QuoteListCommandTest : public QuoteListTest {
protected:
    void SetUp() override {
        QuoteListTest::SetUp();
        // The folder is taken from g_ClientCfgPath before that path is pointed at the copy further
        // down. From then on the tests read and write the copies in the test folder and leave the
        // shipped files alone.
        const std::filesystem::path dist = std::filesystem::path((const char*)g_ClientCfgPath).parent_path();
        std::filesystem::copy_file(dist / "vmClient.cfg", dir.path() / "vmClient.cfg");
        std::filesystem::copy_file(dist / "BlkAttr.cfg", dir.path() / "BlkAttr.cfg");
        RegisterResources();
        g_ClientCfgPath = (dir.path() / "vmClient.cfg").c_str();
        g_BlkAttrCfgPath = (dir.path() / "BlkAttr.cfg").c_str();
        // The hook keeps the texts in this fixture and answers OK. It refers to the fixture, so
        // TearDown has to remove it before the fixture goes.
        platform::SetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            messages.push_back(text.str());
            return IDOK;
        });
        // Both tables are global; emptied here, they let the tests expect exact sizes.
        g_BlockTitles.RemoveAll();
        g_CompositeBlockKeys.RemoveAll();
        // The menu key 1234 is the name under which the tests look for a list's settings in the
        // file and the number they expect among the composite keys.
        item.key = 1234;
        item.type = 'B';
    }
    void TearDown() override {
        platform::SetModalDialogHook(nullptr);
        platform::SetMessageBoxHook(nullptr);
        g_BigOrderLevel = 0;
        QuoteListTest::TearDown();
    }
    CString Ini(const char* section, const char* key) {
        CString v;
        // Reads the file again on each call, so a check through it proves that a value was written
        // and not just changed in memory. The tests expect an empty text for a removed key.
        ReadIniString(section, key, v, g_BlkAttrCfgPath);
        return v;
    }
    // A page of n futures contracts with the stock of market 0x11 or 0x12 first when asked.
    CReportPageView& ListPage(int n, bool withStock) {
        CReportPageView& p = Page(n, 20);
        // Puts the first stock of these two markets in row 0 and leaves the futures in the rows
        // after it, so a test has both kinds in one list. Without such a stock the list would stay
        // futures only.
        if (withStock) {
            for (int i = 0; i < g_StockCount; ++i) {
                const BYTE m = g_StockTable[i].key.market;
                if (m != 0x11 && m != 0x12) continue;
                p.m_pCodeList[0] = CodeItem { g_StockTable[i].key, (int16_t)i, CODE_EXACT };
                break;
            }
        }
        p.m_pMenuItem = &item;
        return p;
    }
    DynamicMenuItem item {};
    std::vector<std::string> messages;
};

TEST_F(QuoteListCommandTest, ListColumnSetIsStoredPerMenuKey) {
    CReportPageView& p = ListPage(10, false);
    EXPECT_TRUE(p.SetListColumnSet(1));
    EXPECT_EQ(p.m_Page.viewOption, 1);
    EXPECT_EQ(Ini("BlkTitle", "1234"), "1");
    ASSERT_EQ(g_BlockTitles.GetSize(), 1);
    EXPECT_EQ(g_BlockTitles[0].header, 1);
    // -1 removes the key and keeps the table entry with -1.
    EXPECT_TRUE(p.SetListColumnSet(-1));
    EXPECT_EQ(Ini("BlkTitle", "1234"), "");
    ASSERT_EQ(g_BlockTitles.GetSize(), 1);
    EXPECT_EQ(g_BlockTitles[0].header, -1);
    // Refused: a set that is not there, a list without its menu item, extra columns shown.
    EXPECT_FALSE(p.SetListColumnSet(g_HeaderNames.GetSize()));
    p.SetColumnOptions(REPORT_COMPOSITE);
    EXPECT_FALSE(p.SetListColumnSet(0));
    EXPECT_EQ(messages, std::vector<std::string> { "用户不能改变大单抬头!" });
    p.SetColumnOptions(0);
    p.m_pMenuItem = nullptr;
    EXPECT_FALSE(p.SetListColumnSet(0));
    // The refused calls leave the page at the -1 of the last accepted one.
    EXPECT_EQ(p.m_Page.viewOption, -1);
}

TEST_F(QuoteListCommandTest, SaveAsMakesANewSetTheListsOwn) {
    CReportPageView& p = ListPage(10, false);
    const int sets = g_HeaderNames.GetSize();
    // Plays the user inside the modal dialog. The first OK is refused with a message and leaves
    // the dialog open, so the second name can be typed into the same window; a dialog that closed
    // would never get it.
    platform::SetModalDialogHook([](CWnd* w) {
        w->SetDlgItemText(1188, g_HeaderNames[0]);  // a name in use keeps the dialog open
        w->SendMessage(WM_COMMAND, IDOK);
        w->SetDlgItemText(1188, "我的抬头");
        w->SendMessage(WM_COMMAND, IDOK);
    });
    p.SaveColumnSetAs();
    ASSERT_EQ(messages, std::vector<std::string> { "输入的抬头名与已有抬头名相同，请重新输入！" });
    ASSERT_EQ(g_HeaderNames.GetSize(), sets + 1);
    EXPECT_EQ(g_HeaderNames[sets], "我的抬头");
    EXPECT_EQ(g_HeaderDefs[sets], g_HeaderDefs[0]);  // the table showed set 0
    // The new set is added at the end, so its index equals the old number of sets. Table, page and
    // file must all name this index, or the list would come back with other columns.
    EXPECT_EQ(p.m_pTable->m_nColumnSet, sets);
    EXPECT_EQ(p.m_Page.viewOption, sets);
    EXPECT_EQ(Ini("BlkTitle", "1234"), CString(std::to_string(sets).c_str()));
    CString written;
    ReadIniString("抬头", "我的抬头", written, g_ClientCfgPath);
    EXPECT_EQ(written, g_HeaderDefs[0]);
    // The shown set is the user's now: saving it is allowed, and asks before overwriting.
    messages.clear();
    p.SaveColumnSet();
    EXPECT_EQ(messages, std::vector<std::string> { "您将覆盖抬头：我的抬头" });
}

TEST_F(QuoteListCommandTest, BigOrderColumnsNeedAnExchangeStock) {
    // The columns need a stock and a level below 6: a list of futures alone is refused, level 6 is
    // refused with a stock, levels 5 and 0 are accepted.
    struct Case {
        bool stock;
        BYTE level;
        bool shown;
    } cases[] = { { false, 0, false }, { true, 6, false }, { true, 5, true }, { true, 0, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stock << " " << (int)c.level);
        CReportPageView& p = ListPage(10, c.stock);
        g_BigOrderLevel = c.level;
        const int columns = p.m_pTable->m_nColumns;
        p.OnToggleBigOrder();
        EXPECT_EQ((p.ColumnOptions() & REPORT_BIG_ORDER) != 0, c.shown);
        if (!c.shown) {
            // A refusal has to be complete: no subscription goes out and the table keeps its
            // columns.
            EXPECT_TRUE(pages.sent.empty());
            EXPECT_EQ(p.m_pTable->m_nColumns, columns);
            continue;
        }
        // The subscription, then the window's quotes with the big-order bit.
        ASSERT_GE(pages.sent.size(), 1u);
        // One item follows the header, 12 + 7 = 19 bytes. The item has the market byte at 12 and,
        // unlike a quote request, the level at 13.
        ASSERT_EQ(pages.sent[0].size(), 19u);
        EXPECT_EQ(pages.Type(0), 0x20);
        EXPECT_EQ(pages.Count(0), 1);
        EXPECT_EQ(pages.sent[0][13], c.level);
        EXPECT_GT(p.m_pTable->m_nColumns, columns);
        // The extra columns begin at column 4, behind the first four of the list's own set, and
        // are not added at the end.
        EXPECT_EQ(p.m_pTable->GetColumnId(4), g_BigOrderColumns[0]);
        pages.sent.clear();
        p.RequestData();
        ASSERT_EQ(pages.sent.size(), 1u);
        // The usual quote request 0x300 with the bit 0x08 set, which shows that the bit goes with
        // later requests too and not just with the toggle.
        EXPECT_EQ(pages.Type(0), 0x308);
        // The level changes: subscribed again; off: unsubscribed and the columns go.
        pages.sent.clear();
        p.OnBigOrderLevelChanged(0, 0);
        ASSERT_EQ(pages.sent.size(), 1u);
        p.OnToggleBigOrder();
        // sent[0] is the renewed subscription, sent[1] the cancellation. After that a change of
        // level must send nothing, since there is no subscription left to renew.
        EXPECT_EQ(pages.Type(1), 0x21);
        EXPECT_EQ(p.m_pTable->m_nColumns, columns);
        pages.sent.clear();
        p.OnBigOrderLevelChanged(0, 0);
        EXPECT_TRUE(pages.sent.empty());
    }
}

TEST_F(QuoteListCommandTest, CompositeColumnsFollowTheListsMenuKey) {
    CReportPageView& p = ListPage(10, false);
    p.OnToggleComposite();
    EXPECT_TRUE(p.ColumnOptions() & REPORT_COMPOSITE);
    // The key kept here is what makes the columns belong to the list: turning them off must take
    // it out again, not leave a second entry or a stale one.
    ASSERT_EQ(g_CompositeBlockKeys.GetSize(), 1);
    EXPECT_EQ(g_CompositeBlockKeys[0], 1234u);
    EXPECT_EQ(g_CompositeBlocksChanged, 1);
    // Column sets cannot change while they show.
    p.SaveColumnSet();
    EXPECT_EQ(messages, std::vector<std::string> { "用户不能改变大单抬头!" });
    p.OnToggleComposite();
    EXPECT_FALSE(p.ColumnOptions() & REPORT_COMPOSITE);
    EXPECT_EQ(g_CompositeBlockKeys.GetSize(), 0);
    // The flag is global and this fixture does not clear it, so the test puts it back to 0 for the
    // ones that follow.
    g_CompositeBlocksChanged = 0;
}

TEST_F(QuoteListCommandTest, OptionAndCombinationListsBecomeTheMarketsMenuList) {
    struct Case {
        DWORD key;
        UINT command;
        const char* param;
        const char* section;
        const char* entry;
        const char* value;
    } cases[] = {
        { 88, 33169, "31 m", "_DceOpt", "Opt", "L 31 m" },
        { 94, 35407, "35 IF", "_CffexComb", "Comb", "M 35 IF" },
        { 88, 35407, "30 cu", "_ShComb", "Comb", "" },   // the other menu's command
        { 120, 33169, "30 cu", "_ShOpt", "Opt", "" },    // not an option list
        { 88, 33169, "36 x", "_ShOpt", "Opt", "" },      // no exchange of that byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        CReportPageView& p = ListPage(2, false);
        item.key = c.key;
        item.param = c.param;
        p.OnChooseMenuList(c.command);
        EXPECT_EQ(Ini(c.section, c.entry), c.value);
    }
}

TEST_F(QuoteListCommandTest, FunctionKeysMakeTheSelectedStockCurrent) {
    CReportPageView& p = ListPage(10, true);
    g_CurInstrumentKind = 0;
    p.m_pTable->m_nSelRow = 1;  // a futures contract: nothing
    // Both presses answer 0, the one that does nothing and the one that works. The page sets the
    // current instrument and lets the key go on, so the result alone does not tell whether it
    // acted; the kind does.
    EXPECT_EQ(p.HandleKey(VK_F1, 1, 0), 0);
    EXPECT_EQ(g_CurInstrumentKind, 0);
    p.m_pTable->m_nSelRow = 0;
    EXPECT_EQ(p.HandleKey(VK_F2, 1, 0), 0);
    EXPECT_EQ(g_CurInstrumentKind, 4);
    EXPECT_EQ(std::memcmp(&g_pCurInstrument->key, &p.m_pCodeList[0].key, 7), 0);
}

// A block file's path as the file system spells it.
std::filesystem::path BlockFile(DWORD id) {
    std::string path = (const char*)BlockFilePath(id);
    // The path may use backslashes, which are no separators for the file system on every platform;
    // with slashes the std::filesystem calls find the file.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// A tradable contract (one of a variety row) of the loaded tables.
int TradableContract() {
    // The tests need a contract that is both listed and part of a variety row. When the tables
    // have none the result is -1, which callers must rule out before using it as an index.
    for (int i = 0; i < g_FuturesCount; ++i)
        if ((g_FuturesContracts[i].type & CONTRACT_IN_VARIETY_ROW) && IsListedContract(i)) return i;
    return -1;
}

TEST_F(QuoteListCommandTest, BlockFilesRoundTripAndIgnoreAPartialRecord) {
    std::filesystem::create_directories(dir.path() / "blk");
    const int c = TradableContract();
    ASSERT_GE(c, 0);
    // One stock and one contract in three forms: exact, with month selector 3 and as main
    // contract. The key is the same in the last three, so only the selector keeps them apart in
    // the file.
    const CodeItem items[] = {
        { g_StockTable[3].key, 3, CODE_EXACT },
        { g_FuturesTable[c].key, (int16_t)c, CODE_EXACT },
        { g_FuturesTable[c].key, (int16_t)c, 3 },
        { g_FuturesTable[c].key, (int16_t)c, CODE_MAIN },
    };
    const CString path = BlockFilePath(5001);
    ASSERT_TRUE(WriteBlockFile(items, 4, path));
    // A record takes 10 bytes, so four give 40. Cut to 25, the file holds two whole records and 5
    // bytes over, and the reader must return the two.
    EXPECT_EQ(std::filesystem::file_size(BlockFile(5001)), 40u);
    const std::vector<CodeItem> back = ReadBlockFile(path, true);
    ASSERT_EQ(back.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(std::memcmp(&back[i].key, &items[i].key, 7), 0) << i;
        EXPECT_EQ(back[i].selector, items[i].selector) << i;
    }
    EXPECT_EQ(back[0].index, 3);  // the stock's server id turned back into its index
    std::filesystem::resize_file(BlockFile(5001), 25);
    EXPECT_EQ(ReadBlockFile(path, true).size(), 2u);
    // A file that does not exist reads as an empty block and not as an error.
    EXPECT_TRUE(ReadBlockFile(BlockFilePath(5999), false).empty());
}

TEST_F(QuoteListCommandTest, AppendingWritesEachEntryOnce) {
    std::filesystem::create_directories(dir.path() / "blk");
    const int c = TradableContract();
    ASSERT_GE(c, 0);
    const CodeItem contract { g_FuturesTable[c].key, (int16_t)c, CODE_EXACT };
    // Measures the file and not the list in memory: 10 bytes for each record, so 10 after the
    // first entry and still 10 after the refused repeat.
    const auto size = [] { return std::filesystem::file_size(BlockFile(MAIN_USER_BLOCK)); };
    EXPECT_EQ(AppendToBlock(34937, contract, MAIN_USER_BLOCK), 1);  // "C3加入"
    EXPECT_EQ(AppendToBlock(34937, contract, MAIN_USER_BLOCK), 0);
    EXPECT_EQ(size(), 10u);
    // The same contract may stand in a block once for each selector: 3, 4 and exact count as three
    // entries. That makes 30 bytes, in the order in which they were added.
    EXPECT_EQ(AppendToBlock(34938, contract, MAIN_USER_BLOCK), 1);  // "C4加入"
    EXPECT_EQ(AppendToBlock(34934, contract, MAIN_USER_BLOCK), 1);
    EXPECT_EQ(AppendToBlock(34934, contract, MAIN_USER_BLOCK), 0);
    EXPECT_EQ(size(), 30u);
    const std::vector<CodeItem> back = ReadBlockFile(BlockFilePath(MAIN_USER_BLOCK), true);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].selector, 3);
    EXPECT_EQ(back[1].selector, 4);
    EXPECT_EQ(back[2].selector, CODE_EXACT);
}

TEST_F(QuoteListCommandTest, BlockNamesAndIdsAreChecked) {
    // Block names become keys in an ini file, where '=', ';' and brackets have a meaning of their
    // own. Names of the file's own sections are refused too, whatever their case: "userblock"
    // fails although the section is written "UserBlock".
    const struct {
        const char* name;
        bool ok;
    } names[] = { { "我的板块", true }, { "A1", true }, { "", false }, { "  ", false }, { "a=b", false },
                  { "x;y", false }, { "[x", false }, { "y]", false }, { "System", false }, { "userblock", false },
                  { "BlkTitle", false }, { "_ShOpt", false }, { "_CffexComb", false } };
    for (const auto& n : names) EXPECT_EQ(IsValidBlockName(n.name), n.ok) << n.name;
    // Blanks around the number are dropped, but otherwise it must be all digits, since it becomes
    // part of a file name. "50a" is refused as a whole and not read as 50, and a number of nine
    // digits is too large.
    const struct {
        const char* text;
        bool ok;
        DWORD id;
    } ids[] = { { "5001", true, 5001 }, { " 5002 ", true, 5002 }, { "", false, 0 }, { "50a", false, 0 },
                { "../5001", false, 0 }, { "5001/../x", false, 0 }, { "-1", false, 0 }, { "999999999", false, 0 } };
    for (const auto& t : ids) {
        DWORD id = 0;
        EXPECT_EQ(ParseBlockId(t.text, &id), t.ok) << t.text;
        // The id is compared for accepted texts only; what a refused one leaves in it is not laid
        // down.
        if (t.ok) {
            EXPECT_EQ(id, t.id);
        }
    }
}

TEST_F(QuoteListCommandTest, ASavedBlockReopensWithItsChanges) {
    std::filesystem::create_directories(dir.path() / "blk");
    CReportPageView& p = ListPage(10, false);
    // Type 'Z' makes the list a user block, and the key is then the block's id, 5001, which also
    // names its file.
    item.type = 'Z';
    item.key = 5001;
    p.m_nEditState = LIST_UNCHANGED;
    p.m_pTable->m_nSelRow = 2;
    ASSERT_EQ(p.HandleKey(VK_DELETE, 1, 0), 1);
    ASSERT_EQ(p.m_nEditState, LIST_CHANGED);
    p.SaveBlock();
    EXPECT_EQ(p.m_nEditState, LIST_UNCHANGED);
    // A second page reads the file by its id, so the check does not lean on anything the first
    // page still has in memory.
    CReportPageView again;
    again.AppendDefinition('Z', "5001", false);
    ASSERT_EQ(again.m_nCodeCount, 9);
    // Entry 2 was deleted, so the nine left are 0, 1, 3 to 9: from position 2 on, the index is one
    // above the position.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(again.m_pCodeList[(size_t)i].index, i < 2 ? i : i + 1);
}

TEST_F(QuoteListCommandTest, SavingASingleInstrumentAsABlockAsksItsName) {
    std::filesystem::create_directories(dir.path() / "blk");
    CReportPageView& p = ListPage(3, false);
    // A single-instrument list has no block of its own yet, so saving has to ask for a name and
    // then give out an id.
    p.m_Page.subId = LIST_SINGLE << 8;
    p.m_nEditState = LIST_CHANGED;
    // The cases share one page and this counter. The id must be used up by the last case alone:
    // the block gets 5007 and the counter ends at 5008, so neither the cancelled nor the two
    // refused attempts took a number.
    g_NextUserBlockId = 5007;
    struct Case {
        const char* typed;  // null: cancelled
        bool saved;
        const char* message;
    } cases[] = { { nullptr, false, nullptr }, { "A=B", false, kBadBlockNameText }, { "UserBlock", false, kBadBlockNameText },
                  { "新板块", true, nullptr } };
    for (const Case& c : cases) {
        messages.clear();
        platform::SetModalDialogHook([&](CWnd* w) {
            if (!c.typed) {
                w->SendMessage(WM_COMMAND, IDCANCEL);
                return;
            }
            w->SetDlgItemText(1123, c.typed);
            w->SendMessage(WM_COMMAND, IDOK);
        });
        p.SaveBlock();
        SCOPED_TRACE(c.typed ? c.typed : "cancel");
        // A cancelled or refused save must leave the list marked as changed, or the user could
        // close it later without being asked.
        EXPECT_EQ(p.m_nEditState, c.saved ? LIST_UNCHANGED : LIST_CHANGED);
        EXPECT_EQ(messages.size(), c.message ? 1u : 0u);
    }
    EXPECT_EQ(p.m_nBlockId, 5007);
    EXPECT_EQ(g_NextUserBlockId, 5008);
    EXPECT_EQ(p.m_strTitle, "新板块");
    EXPECT_EQ(Ini("UserBlock", "新板块"), "5007");
    EXPECT_EQ(ReadBlockFile(BlockFilePath(5007), true).size(), 3u);
}

TEST_F(QuoteListCommandTest, WholeProductsAreSavedAsOneEntry) {
    std::filesystem::create_directories(dir.path() / "blk");
    const int c = TradableContract();
    ASSERT_GE(c, 0);
    // The block's whole product, read back expanded, then written folded.
    const CodeItem product { g_FuturesTable[c].key, (int16_t)c, CODE_PRODUCT };
    ASSERT_TRUE(WriteBlockFile(&product, 1, BlockFilePath(5002)));
    const std::vector<CodeItem> expanded = ReadBlockFile(BlockFilePath(5002), false);
    // Read with false, one stored record opens into the product entry followed by its contracts.
    // Read with true it would stay a single entry, as the block editor's test uses it.
    ASSERT_GT(expanded.size(), 1u);
    EXPECT_EQ(expanded[0].selector, CODE_PRODUCT);
    for (size_t i = 1; i < expanded.size(); ++i) {
        EXPECT_EQ(expanded[i].selector, CODE_EXACT);
        // Four bytes tell the variety: the market byte and the first three code characters.
        EXPECT_EQ(std::memcmp(&expanded[i].key, &product.key, 4), 0);
    }
    ASSERT_TRUE(WriteBlockFileFolded(expanded.data(), (int)expanded.size(), BlockFilePath(5002)));
    // The contracts are covered by the product entry before them, so folding writes that one
    // record again, 10 bytes. Without folding, the saved block would grow by all its contracts
    // each time it is opened and saved.
    EXPECT_EQ(std::filesystem::file_size(BlockFile(5002)), 10u);
}

// ---- The single ranking page ------------------------------------------------------------------

class RankingTest : public QuoteListTest {
protected:
    void TearDown() override {
        // The page goes before the base fixture clears the main frame pointer and the tables.
        ranking.reset();
        QuoteListTest::TearDown();
    }
    CSpecialReportPageView& Ranking(uint32_t subId, int total, int visible) {
        // Made without a table, so requests, totals and received codes can be tested alone. The
        // total is set by hand here; Tab later replaces it with the market's real count.
        ranking = std::make_unique<CSpecialReportPageView>();
        ranking->m_Page.pageId = 272;
        ranking->m_Page.subId = subId;
        ranking->m_Page.code.key.market = 0x11;
        ranking->m_nTotal = total;
        ranking->m_nVisibleRows = visible;
        return *ranking;
    }
    // The window of the last request: first row and row count; -1 when nothing was sent.
    std::pair<int, int> Asked() const {
        if (pages.sent.empty()) return { -1, -1 };
        const std::vector<BYTE>& r = pages.sent.back();
        int16_t first, rows;
        // The ranking request uses its 7 item bytes differently from a quote request: market at
        // 12, first row at 13, row count at 15.
        std::memcpy(&first, &r[13], 2);
        std::memcpy(&rows, &r[15], 2);
        return { first, rows };
    }
    // A reply of n rows (stock keys; the last unknown when asked) to the page's last request.
    void Answer(int n, bool unknownLast = false, int seqOffset = 0) {
        // A reply is 14 bytes of header and 130 for each row, so 10 rows take 1314. The sequence
        // number at byte 8 must match the page's last request; seqOffset -1 turns the reply into
        // one for the request before.
        std::vector<BYTE> bytes(14 + 130 * (size_t)n, 0);
        const WORD type = 0x801;
        const uint16_t seq = (uint16_t)(ranking->m_nReqSeq + seqOffset);
        const int16_t count = (int16_t)n;
        std::memcpy(&bytes[0], &type, 2);
        std::memcpy(&bytes[8], &seq, 2);
        std::memcpy(&bytes[12], &count, 2);
        for (int i = 0; i < n; ++i) {
            // Keys repeat when more rows are asked for than there are stocks. The unknown one
            // keeps its market and loses only its code.
            InstrumentKey key = g_StockTable[i % g_StockCount].key;
            if (unknownLast && i == n - 1) std::memcpy(key.code, "999999", 6);
            std::memcpy(&bytes[14 + 130 * (size_t)i], &key, sizeof key);
        }
        VMNotifyData notify {};
        notify.size = sizeof notify;
        notify.kind = VMN_DATA;
        notify.event = VMN_DATA_COMPLETE;
        notify.total = (int)bytes.size();
        notify.done = notify.total;
        notify.data = bytes.data();
        ranking->OnRankingNotify(0, (LPARAM)&notify);
    }
    std::unique_ptr<CSpecialReportPageView> ranking;
};

TEST_F(RankingTest, PagesWalkTheCategoryAndTabTurnsTheMarket) {
    CSpecialReportPageView& p = Ranking(320, 45, 20);
    p.RequestData();
    ASSERT_EQ(pages.sent.size(), 1u);
    EXPECT_EQ(pages.Type(0), 0x801);
    EXPECT_EQ(pages.Count(0), 1);
    EXPECT_EQ(pages.sent[0].size(), 19u);
    EXPECT_EQ(pages.sent[0][12], 0x11);
    EXPECT_EQ(Asked(), std::make_pair(0, 20));
    // With 45 rows the windows are 0 to 19, 20 to 39 and 40 to 44, then back to 0. From 40, Up
    // moves by one row and not by a page: it asks from 39, which leaves six rows to the end.
    const std::pair<UINT, std::pair<int, int>> steps[] = {
        { VK_NEXT, { 20, 20 } }, { VK_NEXT, { 40, 5 } }, { VK_NEXT, { 0, 20 } }, { VK_PRIOR, { 40, 5 } }, { VK_UP, { 39, 6 } },
    };
    for (const auto& [key, window] : steps) {
        EXPECT_EQ(p.HandleKey(key, 1, 0), 1);
        EXPECT_EQ(Asked(), window) << key;
    }
    // Tab walks the stock markets and starts each at its first row.
    const std::pair<BYTE, BYTE> markets[] = { { 0x24, 0x11 }, { 0x11, 0x12 }, { 0x22, 0x14 } };
    for (const auto& [from, to] : markets) {
        p.m_Page.code.key.market = from;
        // A scrolled position is set first, to show that Tab does not carry it over into the next
        // market.
        p.m_nListPos = 7;
        p.HandleKey(VK_TAB, 1, 0);
        EXPECT_EQ(p.m_Page.code.key.market, to);
        EXPECT_EQ(p.m_nListPos, 0);
        EXPECT_EQ(p.m_nTotal, GetMarketCategoryCount(to));
    }
    // The kinds the station does not rank ask nothing.
    pages.sent.clear();
    Ranking(324, 45, 20).RequestData();
    EXPECT_TRUE(pages.sent.empty());
}

TEST_F(RankingTest, ShortRepliesShrinkTheTotalButNeverBelowTheRowsShown) {
    CSpecialReportPageView& p = Ranking(320, 45, 20);
    p.RequestData();
    Answer(20);
    EXPECT_EQ(p.m_nReceived, 20);
    EXPECT_EQ(p.m_nTotal, 45);
    p.HandleKey(VK_NEXT, 1, 0);
    Answer(10, true);
    // 20 rows were asked and 10 came, so the total falls by the 10 missing: 45 - 10 = 35. The
    // unknown stock counts as a received row all the same.
    EXPECT_EQ(p.m_nTotal, 35);
    ASSERT_EQ(p.m_nReceived, 10);
    EXPECT_GE(p.m_pCodes[0].index, 0);
    EXPECT_EQ(p.m_pCodes[9].index, -1);  // unknown to the client: an empty entry
    p.HandleKey(VK_NEXT, 1, 0);
    // The next page would start at 40, beyond the 35 now known, so the page wraps to the top. The
    // ten rows shown are still those from 20 on until an answer brings others.
    EXPECT_EQ(Asked(), std::make_pair(0, 20));
    // Nothing at the top: the last page of what is known is asked, but the 30 rows shown stay.
    Answer(0);
    EXPECT_EQ(p.m_nTotal, 30);
    // The rows shown end at 20 + 10 = 30, which is the lowest the total may go. The page therefore
    // asks for the rows from 20 to 30, the last page of that total.
    EXPECT_EQ(Asked(), std::make_pair(20, 10));
    const size_t sent = pages.sent.size();
    Answer(0);
    EXPECT_EQ(p.m_nTotal, 30);
    EXPECT_EQ(pages.sent.size(), sent);  // the same window is not asked again and again
    EXPECT_EQ(p.m_nReceived, 10);        // the rows shown stay
    Answer(3, false, -1);                // a reply to an earlier request
    EXPECT_EQ(p.m_nReceived, 10);
}

// A category the station has nothing of: the rows of the category before go and the table
// says that it is empty.
TEST_F(RankingTest, NothingToRankEmptiesTheTableAndSaysSo) {
    CSpecialReportPageView& p = Ranking(320, 45, 20);
    auto* table = new CReportTable(CRect(0, 0, 900, 600));
    table->CreateForView(nullptr, 20);
    p.m_pTable = table;
    p.AddDrawObject(table);
    p.RequestData();
    Answer(20);
    ASSERT_EQ(table->m_nUsedRows, 20);
    EXPECT_TRUE(table->m_strEmptyText.IsEmpty());
    p.HandleKey(VK_TAB, 1, 0);
    // The total has come from the client's own count for the new market, so the page expects rows.
    // The station's empty answer must override that count.
    ASSERT_GT(p.m_nTotal, 0);
    Answer(0);
    EXPECT_EQ(p.m_nTotal, 0);
    EXPECT_EQ(p.m_nReceived, 0);
    // In the test before, an empty answer left the rows standing because they belonged to the same
    // category. Here Tab has changed the market, and keeping them would show stocks of the wrong
    // one.
    EXPECT_EQ(table->m_nUsedRows, 0);
    EXPECT_EQ(table->GetCodeCount(), 0);
    EXPECT_EQ(table->m_strEmptyText, "列表为空");
}

// ---- Block files: one variety width, unknown varieties kept --------------------------------

TEST_F(QuoteListCommandTest, RelativeEntriesOfOneVarietyShareFourKeyBytes) {
    std::filesystem::create_directories(dir.path() / "blk");
    const int c = TradableContract();
    ASSERT_GE(c, 0);
    const CodeItem contract { g_FuturesTable[c].key, (int16_t)c, CODE_EXACT };
    CodeItem other = contract;  // same market and first two code characters, another variety
    // Picks a third character that surely differs from the contract's own, so the two varieties
    // agree in the market and two characters and part only at the fourth key byte.
    other.key.code[2] = other.key.code[2] == 'Z' ? 'Y' : 'Z';
    other.selector = 3;
    ASSERT_TRUE(WriteBlockFile(&other, 1, BlockFilePath(5003)));
    // Both entries have selector 3. If just three key bytes were compared, the new one would count
    // as present and the result would be 0; the two records, 20 bytes, show that it was added.
    EXPECT_EQ(AppendToBlock(34937, contract, 5003), 1);  // "C3加入" of its own variety
    EXPECT_EQ(std::filesystem::file_size(BlockFile(5003)), 20u);
    // Folding takes the same width: another variety's whole product covers nothing here.
    other.selector = CODE_PRODUCT;
    const CodeItem both[] = { other, contract };
    ASSERT_TRUE(WriteBlockFileFolded(both, 2, BlockFilePath(5004)));
    EXPECT_EQ(std::filesystem::file_size(BlockFile(5004)), 20u);
}

TEST_F(QuoteListCommandTest, EntriesOfUnknownVarietiesAreKeptAndTheRestLoad) {
    std::filesystem::create_directories(dir.path() / "blk");
    const int c = TradableContract();
    ASSERT_GE(c, 0);
    CodeItem gone { g_FuturesTable[c].key, -1, CODE_PRODUCT };
    // Replaces three characters and leaves the rest of a real code in place, so the entry looks
    // like a contract but its variety is not in the tables. The index -1 says that there is no
    // contract behind it.
    std::memcpy(gone.key.code, "qq0", 3);
    CodeItem goneMonth = gone;  // another unknown variety
    goneMonth.key.code[1] = 'p';
    goneMonth.selector = 2;
    const CodeItem items[] = { gone, { g_FuturesTable[c].key, (int16_t)c, CODE_EXACT }, goneMonth };
    ASSERT_TRUE(WriteBlockFile(items, 3, BlockFilePath(5005)));
    // Both ways of reading must give three entries. With false the unknown product has no
    // contracts to open into, yet its own entry may not vanish, or saving the block once would
    // delete it for good.
    for (bool keep : { false, true }) {
        const std::vector<CodeItem> back = ReadBlockFile(BlockFilePath(5005), keep);
        ASSERT_EQ(back.size(), 3u) << keep;
        EXPECT_EQ(back[0].index, -1);
        EXPECT_EQ(back[0].selector, CODE_PRODUCT);
        EXPECT_EQ(back[1].index, c);
        EXPECT_EQ(back[2].selector, 2);
        // Saved again, nothing is lost.
        ASSERT_TRUE(WriteBlockFileFolded(back.data(), (int)back.size(), BlockFilePath(5006)));
        EXPECT_EQ(std::filesystem::file_size(BlockFile(5006)), 30u);
    }
}

// ---- The block editor ---------------------------------------------------------------------------

class BlockEditorTest : public QuoteListCommandTest {
protected:
    void SetUp() override {
        QuoteListCommandTest::SetUp();
        std::filesystem::create_directories(dir.path() / "blk");
        platform::SetMessageBoxHook([this](const CString& text, const CString&, UINT type) {
            messages.push_back(text.str());
            // The low four bits of the type tell which buttons a box has, apart from its icon.
            // Questions get the answer the test has chosen at that moment; plain messages get OK.
            return (type & 0x0F) == MB_YESNO || (type & 0x0F) == MB_YESNOCANCEL ? answer : IDOK;
        });
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "frame", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
        contract = TradableContract();
        ASSERT_GE(contract, 0);
    }
    void TearDown() override {
        // A test may have closed the panel already, so it is destroyed only if it still has a
        // window, and before the owner it hangs on.
        if (panel.GetSafeHwnd()) panel.DestroyWindow();
        owner.DestroyWindow();
        QuoteListCommandTest::TearDown();
    }
    // A click as the button itself reports it: the id in the low word, notification code 0 in the
    // high word, the button's window in lParam.
    void Click(UINT id) { panel.SendMessage(WM_COMMAND, id, (LPARAM)panel.GetDlgItem(id)->GetSafeHwnd()); }
    CString Text(UINT id) {
        CString text;
        panel.GetDlgItemText(id, text);
        return text;
    }
    bool Enabled(UINT id) { return panel.GetDlgItem(id)->IsWindowEnabled(); }
    CodeItem Contract() const { return { g_FuturesTable[contract].key, (int16_t)contract, CODE_EXACT }; }

    CWnd owner;
    // Takes the owner's address and is therefore declared after it. The panel has no window until
    // a test calls Create, which lets a test prepare the block files first.
    CBlockSetDlg panel { 1, &owner };
    int answer { IDYES };
    int contract { -1 };
};

TEST_F(BlockEditorTest, NewBlockGetsEntriesSelectorsAndIsSaved) {
    ASSERT_TRUE(panel.Create(210, &owner));
    CString caption;
    panel.GetWindowText(caption);
    EXPECT_EQ(caption, "板块设定");
    ASSERT_EQ(panel.m_Blocks.GetCount(), 1);  // the shipped "自选合约"
    EXPECT_EQ(panel.m_strBlockId, "5000");
    EXPECT_FALSE(Enabled(1128));

    g_NextUserBlockId = 5009;
    // Typing a name is what enables the button for adding a block. The new block takes the id
    // 5009, and the counter moves on to 5010.
    panel.SetDlgItemText(1123, "趋势");
    EXPECT_TRUE(Enabled(1029));
    Click(1029);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "要新添加板块\"趋势\"吗?");
    EXPECT_EQ(panel.m_Blocks.GetCount(), 2);
    EXPECT_EQ(panel.m_strBlockId, "5009");
    EXPECT_EQ(g_NextUserBlockId, 5010);
    // The new block is saved when the answer is Yes; then its name is taken.
    messages.clear();
    panel.SetDlgItemText(1123, "趋势");
    Click(1029);
    // The order matters: the open block's changes are asked about first, and the name is checked
    // after that. The refused name must leave the number of blocks at 2.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "板块已经改变。\n保存设定吗？");
    EXPECT_EQ(messages[1], "本名字已存在，\n请换一个板块名。");
    EXPECT_EQ(panel.m_Blocks.GetCount(), 2);

    messages.clear();
    EXPECT_TRUE(panel.AddInstrument(Contract()));
    EXPECT_FALSE(panel.AddInstrument(Contract()));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(" 已在用户自选股列表中"), std::string::npos);
    // Lines and messages name a contract by the exchange's code, as the user types it.
    char id[31];
    GetExchangeInstrumentId(&g_FuturesTable[contract], (int16_t)contract, id);
    // If the exchange's code and the client's were the same for this contract, the checks below
    // could not tell which of them is shown.
    ASSERT_NE(std::memcmp(id, g_FuturesTable[contract].key.code, 6), 0);
    CString line;
    panel.m_Entries.GetText(0, line);
    EXPECT_EQ(line.Left(line.Find('\t')).Trim().str(), id);
    // A match at position 0 means that the message begins with the id.
    EXPECT_EQ(messages[0].rfind(id, 0), 0u);
    EXPECT_TRUE(Enabled(1128));
    EXPECT_TRUE(Enabled(1022));  // a contract of a variety row takes a selector

    // Typed one character at a time: 2 then 5 is the whole product; 2 then 6 and a pasted 255
    // are refused.
    const struct {
        const char* typed;
        const char* shown;
        int selector;
    } cases[] = { { "2", "2", 2 }, { "25", "255", CODE_PRODUCT }, { "26", "", 0 }, { "255", "", 0 }, { "240", "240", CODE_MAIN } };
    for (const auto& c : cases) {
        panel.SetDlgItemText(1022, c.typed);
        EXPECT_EQ(Text(1022), c.shown) << c.typed;
        // Selector 0 marks an input that is refused and leaves the field empty. What the line's
        // selector is then is not checked.
        if (c.selector) {
            EXPECT_EQ(panel.LineSelector(0), c.selector) << c.typed;
        }
    }
    panel.SetDlgItemText(1022, "25");
    Click(1128);
    EXPECT_FALSE(Enabled(1128));
    EXPECT_EQ(Ini("UserBlock", "趋势"), "5009");
    // Read with true, so that the product stays the one record that was saved; with false it would
    // open into its contracts and the size would not be 1.
    const std::vector<CodeItem> saved = ReadBlockFile(BlockFilePath(5009), true);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].selector, CODE_PRODUCT);
}

TEST_F(BlockEditorTest, DeletingABlockKeepsItsFileAndClosingAsksToSave) {
    const CodeItem item = Contract();
    ASSERT_TRUE(WriteBlockFile(&item, 1, BlockFilePath(MAIN_USER_BLOCK)));
    ASSERT_TRUE(panel.Create(210, &owner));
    ASSERT_EQ(panel.m_Entries.GetCount(), 1);
    // The contract's index is in the lower part of the item data, beneath 0x20000, so a line can
    // be traced back to its instrument without reading its text.
    EXPECT_EQ(panel.m_Entries.GetItemData(0), 0x20000u + (DWORD)contract);

    // Emptied, then the answer No to deleting leaves everything.
    Click(1009);
    EXPECT_EQ(panel.m_Entries.GetCount(), 0);
    EXPECT_FALSE(Enabled(1009));
    // The hook reads this member at each question, so changing it here decides the next box. After
    // No the block is still listed; the same click with Yes removes it.
    answer = IDNO;
    Click(1031);
    EXPECT_EQ(panel.m_Blocks.GetCount(), 1);
    answer = IDYES;
    Click(1031);
    EXPECT_EQ(panel.m_Blocks.GetCount(), 0);
    // Deleting takes away the entry in the ini file, which is what lists a block. The file with
    // its records stays, and writing the entry again below brings the block back.
    EXPECT_EQ(Ini("UserBlock", "自选合约"), "");
    EXPECT_TRUE(std::filesystem::exists(BlockFile(MAIN_USER_BLOCK)));
    EXPECT_FALSE(Enabled(1031));
    messages.clear();
    panel.SendMessage(WM_COMMAND, 33199, 0);  // a pick without the popup does nothing
    EXPECT_TRUE(messages.empty());

    // A changed block is saved on closing when the answer is Yes.
    ASSERT_TRUE(WriteIniString("UserBlock", "自选合约", "5000", g_BlkAttrCfgPath));
    CBlockSetDlg again(1, &owner);
    ASSERT_TRUE(again.Create(210, &owner));
    again.m_Entries.SetCurSel(0);
    // A double-click on a line takes it out of the block. That is the one change made here, and it
    // is enough to bring up the question on closing.
    again.SendMessage(WM_COMMAND, MAKEWPARAM(1125, LBN_DBLCLK), (LPARAM)again.GetDlgItem(1125)->GetSafeHwnd());
    EXPECT_EQ(again.m_Entries.GetCount(), 0);
    EXPECT_TRUE(again.m_bChanged);
    messages.clear();
    again.SendMessage(WM_COMMAND, IDCANCEL, 0);
    ASSERT_EQ(messages.size(), 1u);
    // This text ends with a plain question mark, while the one shown before a new block is added
    // has a wide one. They are matched exactly, so the two cannot be exchanged.
    EXPECT_EQ(messages[0], "板块已经改变。\n保存设定吗?");
    // Saving an empty block writes a file without records, 0 bytes, and does not keep the old
    // content.
    EXPECT_EQ(std::filesystem::file_size(BlockFile(MAIN_USER_BLOCK)), 0u);
    if (again.GetSafeHwnd()) again.DestroyWindow();
}

}  // namespace
