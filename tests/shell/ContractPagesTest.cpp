// The chart pages of every contract of a futures market in the running client, over the
// simulated station's instruments. The station gives a type byte only to the contracts its
// variety rows list: an option and a combination still show as the futures they are (the
// futures rows of the side panel and tick list, the futures requests, open interest in the
// chart), without the continuous charts of a variety's contracts; their K-line page is a chart
// on which a typed code opens its own chart.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/KLineChart.h"
#include "analysis/TechAnalisysPageView.h"
#include "framework/DrawQuotePanel.h"
#include "framework/DrawTickList.h"
#include "market/InitData.h"
#include "market/InstrumentLookup.h"
#include "platform/core/EventLoop.h"
#include "platform/wm/SimInput.h"
#include "tests/shell/RunningFrame.h"
#include "tools/station/InitialData.h"

namespace {

constexpr time_t kListingDay = 1774404000;  // 2026-03-25 10:00 China time

enum Contract { kOption, kCombination, kListed };

struct PageCase {
    const char* name;
    uint16_t pageId;
    uint32_t subId;
    BYTE flags;  // of the descriptor
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class ContractPagesTest : public RunningFrameTest {
protected:
    void SetUp() override {
        RunningFrameTest::SetUp();
        CStationInitialData data(7, kListingDay);
        const std::vector<BYTE> stocks = data.StockReply(nullptr, 0);
        ASSERT_EQ(ProcessInitData(*m_pFrame, stocks.data(), (int)stocks.size()), 1);
        const std::vector<BYTE> futures = data.FuturesReply(nullptr, 0);
        ASSERT_EQ(ProcessInitData(*m_pFrame, futures.data(), (int)futures.size()), 1);
        platform::ProcessPendingEvents();
        for (const StationContract& c : data.Contracts()) {
            InstrumentKey key {};
            key.market = c.market;
            std::memcpy(key.code, c.keyCode.data(), 6);
            if (c.kind == 0x42 && c.instrumentId.rfind("cu", 0) == 0 && !m_Keys[kOption].market) m_Keys[kOption] = key;
            if (c.kind == 0x44 && !m_Keys[kCombination].market) m_Keys[kCombination] = key;
            if (c.kind == 0x01 && c.instrumentId.rfind("rb", 0) == 0 && !m_Keys[kListed].market) m_Keys[kListed] = key;
        }
        for (const InstrumentKey& key : m_Keys) ASSERT_NE(key.market, 0);
    }
    int OpenPage(const PageCase& c, Contract which) {
        PageDescriptor& pd = m_pFrame->m_PendingPage;
        InitPageDescriptor(&pd);
        pd.pageId = c.pageId;
        pd.subId = c.subId;
        pd.flags |= c.flags;
        pd.code.key = m_Keys[which];
        return m_pFrame->SwitchPage();
    }
    bool Shows(Contract which) { return std::memcmp(&Active()->m_Page.code.key, &m_Keys[which], sizeof(InstrumentKey)) == 0; }
    template <class T>
    T* Find() {
        CBasePageView* pView = Active();
        for (POSITION pos = pView->m_DrawList.GetHeadPosition(); pos;)
            if (auto* p = dynamic_cast<T*>(pView->m_DrawList.GetNext(pos))) return p;
        return nullptr;
    }
    // The labels of the side panel's rows, blank-joined.
    std::string PanelLabels() {
        std::string labels;
        if (CDrawQuotePanel* pPanel = Find<CDrawQuotePanel>())
            for (int r = 0; r < pPanel->m_Rows.GetSize(); ++r) labels += std::string(pPanel->m_Rows.GetAt(r)->m_szTitle) + " ";
        return labels;
    }
    // Letters and digits typed on the page: the first opens the wizard, the rest go to its line.
    void Type(const char* text) {
        m_pFrame->SendMessage(WM_CHAR, (WPARAM)(unsigned char)text[0], (LPARAM)(DWORD)0xFFFF0000u);
        platform::ProcessPendingEvents();
        for (const char* p = text + 1; *p; ++p) {
            const char ch[2] = { *p, 0 };
            platform::SimulateKeyPress(::GetFocus(), *p >= 'a' && *p <= 'z' ? (UINT)(*p - 'a' + 'A') : (UINT)*p, 0, ch);
        }
        Settle();
    }
    static void Settle() {
        for (int i = 0; i < 3; ++i) platform::ProcessPendingEvents();
    }

    InstrumentKey m_Keys[3] {};
};

class ContractChartPagesTest : public ContractPagesTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(ContractChartPagesTest, OptionsAndCombinationsShowAsFutures) {
    const PageCase& c = GetParam();
    for (Contract which : { kOption, kCombination, kListed }) {
        SCOPED_TRACE(which);
        ASSERT_EQ(OpenPage(c, which), 1);
        CBasePageView* pView = Active();
        ASSERT_EQ(pView->m_Page.pageId, c.pageId) << "the blank page instead";
        ASSERT_FALSE(pView->m_bPageFailed);
        EXPECT_TRUE(Shows(which));

        // The futures rows: no stock book levels, no stock figures.
        const std::string labels = PanelLabels();
        EXPECT_NE(labels.find("持仓"), std::string::npos) << labels;
        EXPECT_NE(labels.find("卖①"), std::string::npos) << labels;
        for (const char* stock : { "⑤", "净资", "换手", "市盈", "量比" })
            EXPECT_EQ(labels.find(stock), std::string::npos) << stock << " in " << labels;
        CDrawTickList* pTicks = Find<CDrawTickList>();
        ASSERT_NE(pTicks, nullptr);
        EXPECT_EQ(pTicks->m_nMarketClass, 2);

        // The futures requests, open interest in the chart; the continuous charts are only a
        // variety row's.
        if (auto* pChartPage = DYNAMIC_DOWNCAST(CTechAnalisysPageView, pView)) {
            ASSERT_NE(pChartPage->m_pChart, nullptr);
            EXPECT_EQ(pChartPage->m_pChart->m_nChartFlags & CONTRACT_IN_VARIETY_ROW, CONTRACT_IN_VARIETY_ROW);
            EXPECT_EQ(pChartPage->m_nRequestWords[CTechAnalisysPageView::REQUEST_WORD_PLAIN] & 0xFF00, 0x8900)
                << std::hex << pChartPage->m_nRequestWords[CTechAnalisysPageView::REQUEST_WORD_PLAIN];
        }
        EXPECT_EQ(pView->IsTradableCode(), which == kListed ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, ContractChartPagesTest, ::testing::Values(
    PageCase{"tick", 0x8060, 0x30, 0},
    PageCase{"kline", 0x8063, 12, 0},
    PageCase{"intraday", 96, 0x30, 0},
    PageCase{"composite", 96, 0x30, PAGE_COMPOSITE}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

// F5 from an option's tick chart opens its K-line page; on a combination's K-line page a typed
// code opens that code's chart.
TEST_F(ContractPagesTest, KLinePagesOfAnOptionAndACombinationTakeTypedCodes) {
    ASSERT_EQ(OpenPage(PageCase{"tick", 0x8060, 0x30, 0}, kOption), 1);
    m_pFrame->SendMessage(WM_KEYDOWN, VK_F5, 0);
    Settle();
    ASSERT_EQ(Active()->m_Page.pageId, 0x8063);
    EXPECT_TRUE(Shows(kOption));
    EXPECT_FALSE(Active()->m_bPageFailed);

    ASSERT_EQ(OpenPage(PageCase{"kline", 0x8063, 12, 0}, kCombination), 1);
    ASSERT_EQ(Active()->m_Page.pageId, 0x8063);
    Type("rb05");
    platform::SimulateKeyPress(m_pFrame->m_CodeLookup.GetInputWnd(), VK_RETURN);
    Settle();
    CBasePageView* pView = Active();
    EXPECT_EQ(pView->m_Page.pageId, 0x8063);
    EXPECT_FALSE(pView->m_bPageFailed);
    char id[31] {};
    GetInstrumentCodeText(FindInstrument(&pView->m_Page.code, false), id);
    EXPECT_EQ(std::string(id), "rb2605");
}

}  // namespace
