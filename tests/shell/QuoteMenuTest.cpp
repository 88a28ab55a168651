// The quote menu and the user-block menu: the page each entry opens, and a chosen entry opening
// its quote list in the running frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "market/DynamicMenus.h"
#include "market/FrameConfig.h"
#include "market/InitData.h"
#include "pages/ReportPageView.h"
#include "pages/ReportTable.h"
#include "platform/core/EventLoop.h"
#include "tests/shell/RunningFrame.h"
#include "tools/station/InitialData.h"

namespace {

DWORD MenuKeyOf(const PageDescriptor& pd) {
    DWORD key;
    std::memcpy(&key, (const BYTE*)&pd.code + 1, sizeof key);
    return key;
}

TEST(QuoteMenuPageTest, EachTypeOpensItsPage) {
    struct Case {
        char type;
        const char* text;
        int16_t savedSet;  // "BlkTitle" entry of the key, -2 none
        uint16_t pageId;
        uint32_t subId;
        BYTE market;
        int16_t set;
    } cases[] = {
        { 'Z', "5001", -2, 114, 0x8400, 0, -1 },
        { 'Z', "5001", 3, 114, 0x8400, 0, 3 },
        { 'B', "30 rb", -2, 114, 0x8400, 0, -1 },
        { 'd', "", -2, 114, 0x8400, 0, -1 },
        { 'm', "17", -2, 114, 0x8100, 17, -1 },
        { 'r', "33", -2, 114, 0x2B8121, 33, -1 },
        { 's', "17", -2, 114, 0x358121, 17, 9 },
        { 'w', "17", -2, 114, 0x2F8121, 17, 12 },
        { 'w', "17", 2, 114, 0x2F8121, 17, 2 },
        { 'x', "33", -2, 272, 330, 33, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.text << " " << c.savedSet);
        g_BlockTitles.RemoveAll();
        g_BlockTitles.Add(BlockTitleEntry { 77, 5 });
        if (c.savedSet != -2) g_BlockTitles.Add(BlockTitleEntry { 4321, c.savedSet });
        const DynamicMenuItem item { 34210, 4321, c.type, c.text, nullptr };
        PageDescriptor pd {};
        ASSERT_TRUE(QuoteMenuPage(item, &pd));
        EXPECT_EQ(pd.pageId, c.pageId);
        EXPECT_EQ(pd.subId, c.subId);
        EXPECT_EQ(pd.code.key.market, c.market);
        EXPECT_EQ(MenuKeyOf(pd), 4321u);
        EXPECT_EQ(pd.viewOption, c.set);
    }
    for (char type : { 'g', 'n', 'y', 'a' }) {
        const DynamicMenuItem item { 34210, 4321, type, "1", nullptr };
        PageDescriptor pd {};
        EXPECT_FALSE(QuoteMenuPage(item, &pd)) << type;
    }
    g_BlockTitles.RemoveAll();
}

// The running frame over the simulated station's instruments, on the blank page.
class QuoteMenuFrameTest : public RunningFrameTest {
protected:
    void SetUp() override {
        RunningFrameTest::SetUp();
        Profile("System", "启动屏幕", nullptr);
        CStationInitialData data(7, 1774404000);
        const std::vector<BYTE> stocks = data.StockReply(nullptr, 0), futures = data.FuturesReply(nullptr, 0);
        ASSERT_EQ(ProcessInitData(*m_pFrame, stocks.data(), (int)stocks.size()), 1);
        ASSERT_EQ(ProcessInitData(*m_pFrame, futures.data(), (int)futures.size()), 1);
        platform::ProcessPendingEvents();
    }
};

TEST_F(QuoteMenuFrameTest, AMenuEntryOpensItsQuoteList) {
    // The shipped quote menu's Shanghai futures exchange (key 101).
    const DynamicMenuItem* item = nullptr;
    for (int i = 0; i < g_DynamicMenuItems.GetSize(); ++i)
        if (g_DynamicMenuItems[i]->key == 101) item = g_DynamicMenuItems[i];
    ASSERT_NE(item, nullptr);
    m_pFrame->SendMessage(WM_COMMAND, item->commandId);
    auto* page = DYNAMIC_DOWNCAST(CReportPageView, Active());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_Page.subId & 0xFF00, 0x8400u);
    EXPECT_EQ(MenuKeyOf(page->m_Page), 101u);
    EXPECT_EQ(page->m_pMenuItem, item);
    EXPECT_GT(page->m_nCodeCount, 0);
    // Ids past the entries open nothing.
    const PageDescriptor before = page->m_Page;
    m_pFrame->SendMessage(WM_COMMAND, g_NextQuoteMenuId);
    EXPECT_EQ(std::memcmp(&Active()->m_Page, &before, sizeof before), 0);
}

// The shipped 沪深排行 menu: each ranking of the whole A-share market shows the column it is sorted
// by, with the sort arrow on it, and the 涨跌幅 list names the whole market once.
TEST_F(QuoteMenuFrameTest, EachStockRankingShowsItsRankedColumnWithTheArrow) {
    struct Case {
        char type;
        int column;
    } cases[] = { { 'r', 43 }, { 's', 53 }, { 't', 8 }, { 'u', 49 }, { 'v', 9 }, { 'w', 47 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::vector<const DynamicMenuItem*> whole;
        for (int i = 0; i < g_DynamicMenuItems.GetSize(); ++i) {
            const DynamicMenuItem* item = g_DynamicMenuItems[i];
            if (item->type == c.type && item->param == "1") whole.push_back(item);
        }
        ASSERT_EQ(whole.size(), 1u);
        m_pFrame->SendMessage(WM_COMMAND, whole[0]->commandId);
        auto* page = DYNAMIC_DOWNCAST(CReportPageView, Active());
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->m_pTable, nullptr);
        EXPECT_TRUE(page->m_pTable->HasColumn(c.column));
        EXPECT_EQ(page->m_pTable->m_nSortField, c.column);
        EXPECT_FALSE(page->m_pTable->HasColumn(32));  // no open interest of futures
    }
}

// The shipped 沪深分类股 menu: each stock category lists the securities its name says, by the
// exchanges' code ranges (funds 5xxxxx and 15/16xxxx; bonds and bond repos 01, 11, 12, 13, 20).
TEST_F(QuoteMenuFrameTest, ShippedStockCategoriesListWhatTheirNamesSay) {
    struct Case {
        const char* name;
        std::vector<std::string> prefixes;
        bool seen;
    } cases[] = {
        { "沪深Ａ股", { "60", "68", "00", "30" }, false }, { "沪深Ｂ股", { "900", "200" }, false },
        { "沪深债券", { "01", "11", "12", "13", "20" }, false }, { "沪深基金", { "5", "15", "16" }, false },
        { "沪深指数", { "0A", "39" }, false }, { "上证Ａ股", { "60", "68" }, false },
        { "深证Ａ股", { "00", "30" }, false },
    };
    for (int i = 0; i < g_DynamicMenuItems.GetSize(); ++i) {
        const DynamicMenuItem* item = g_DynamicMenuItems[i];
        if (item->type != 'm') continue;
        const CString text = GetMenuItemText(item);
        for (Case& c : cases) {
            if (text != c.name) continue;
            SCOPED_TRACE(c.name);
            c.seen = true;
            m_pFrame->SendMessage(WM_COMMAND, item->commandId);
            auto* page = DYNAMIC_DOWNCAST(CReportPageView, Active());
            ASSERT_NE(page, nullptr);
            ASSERT_GT(page->m_nCodeCount, 0);
            for (int r = 0; r < page->m_nCodeCount; ++r) {
                const std::string code(page->m_pCodeList[(size_t)r].key.code, 6);
                const bool fits = std::any_of(c.prefixes.begin(), c.prefixes.end(),
                                              [&](const std::string& p) { return code.compare(0, p.size(), p) == 0; });
                EXPECT_TRUE(fits) << code;
            }
        }
    }
    for (const Case& c : cases) EXPECT_TRUE(c.seen) << c.name;
}

// The shipped 期权合约 menu: every option product lists its options; a chain without any says
// that its list is empty instead of showing a header over nothing.
TEST_F(QuoteMenuFrameTest, EveryShippedOptionMenuListsOptionsAndAnEmptyChainSaysSo) {
    int chains = 0;
    for (int i = 0; i < g_DynamicMenuItems.GetSize(); ++i) {
        const DynamicMenuItem* item = g_DynamicMenuItems[i];
        if (item->type != 'L') continue;
        SCOPED_TRACE(item->param.c_str());
        ++chains;
        m_pFrame->SendMessage(WM_COMMAND, item->commandId);
        auto* page = DYNAMIC_DOWNCAST(CReportPageView, Active());
        ASSERT_NE(page, nullptr);
        int options = 0;
        for (int r = 0; r < page->m_nCodeCount; ++r) {
            const int index = page->m_pCodeList[(size_t)r].index;
            if (index >= 0 && index < g_FuturesCount && (g_FuturesContracts[index].kind & KIND_OPTION)) ++options;
        }
        EXPECT_GE(options, 2);
        EXPECT_TRUE(page->m_pTable->m_strEmptyText.IsEmpty());
    }
    EXPECT_GE(chains, 10);

    // A chain of a product without options (an entry of the menu for the page to find).
    static DynamicMenuItem none { 0, 4321, 'L', "33 zz", nullptr };
    g_DynamicMenuItems.Add(&none);
    struct Forget {
        ~Forget() { g_DynamicMenuItems.RemoveAt(g_DynamicMenuItems.GetSize() - 1); }
    } forget;
    ASSERT_TRUE(QuoteMenuPage(none, &m_pFrame->m_PendingPage));
    ASSERT_EQ(m_pFrame->SwitchPage(), 1);
    auto* page = DYNAMIC_DOWNCAST(CReportPageView, Active());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->m_pMenuItem, &none);
    ASSERT_EQ(page->m_nCodeCount, 0);
    CReportTable* table = page->m_pTable;
    ASSERT_NE(table, nullptr);
    // The first row's band shows the line in the plain-value colour.
    CRect row;
    table->GetCellRect(0, table->m_nFirstRow, &row);
    const CRect area = table->m_rcPosition;
    ASSERT_FALSE(area.IsRectEmpty());
    ASSERT_GT(row.Height(), 0);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, area.right, area.bottom));
    dc.SelectObject(&bitmap);
    auto textPixels = [&] {
        dc.FillSolidRect(CRect(0, 0, area.right, area.bottom), RGB(1, 2, 3));
        table->Draw(&dc, nullptr);
        int n = 0;
        for (int y = row.top; y < row.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) n += dc.GetPixel(x, y) == GetColor(8) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(table->m_strEmptyText, "列表为空");
    EXPECT_GT(textPixels(), 20);
    table->m_strEmptyText.Empty();
    EXPECT_EQ(textPixels(), 0);
}

}  // namespace
