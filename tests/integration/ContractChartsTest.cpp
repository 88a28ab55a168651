// The chart pages of an option and a combination through the client and the station simulator.
// The station lists neither in a variety row, so their type byte is 0: the tick page of an
// option opened by its code asks in the futures form, the station pushes the option from then
// on and the page's side panel and tick list fill with its own figures; the K-line pages of an
// option and a combination show the station's bars. At night an option's and a combination's
// minute page walks through the evening's session as its product's contract does.
#include <cstdlib>
#include <string>

#include "analysis/KLineChart.h"
#include "analysis/TechAnalisysPageView.h"
#include "framework/DrawQuotePanel.h"
#include "framework/DrawTickList.h"
#include "market/InstrumentLookup.h"
#include "market/Quote.h"
#include "pages/MinuteCharts.h"
#include "pages/MinutePages.h"
#include "tests/integration/LinkClientFixture.h"
#include "tools/station/InitialData.h"
#include "tools/station/QuoteFeed.h"

namespace {

class ContractChartsTest : public LinkClientTest {
protected:
    // The station's first contract of the kind whose id starts so; its client key.
    int StationContract(BYTE kind, const char* idStart, InstrumentKey* pKey) {
        const auto& contracts = m_station[0]->InitialData().Contracts();
        for (size_t i = 0; i < contracts.size(); ++i) {
            if (contracts[i].kind != kind || contracts[i].instrumentId.rfind(idStart, 0) != 0) continue;
            pKey->market = contracts[i].market;
            std::memcpy(pKey->code, contracts[i].keyCode.data(), 6);
            return (int)i;
        }
        return -1;
    }
    template <class T>
    T* Find(CBasePageView* pView) {
        for (POSITION pos = pView->m_DrawList.GetHeadPosition(); pos;)
            if (auto* p = dynamic_cast<T*>(pView->m_DrawList.GetNext(pos))) return p;
        return nullptr;
    }
    // The panel's value of the field as a number; 0 when the cell holds none.
    static double PanelValue(CDrawQuotePanel& panel, int nFieldId) {
        for (int r = 0; r < panel.m_Rows.GetSize(); ++r) {
            if (panel.m_Rows.GetAt(r)->m_nFieldId != nFieldId) continue;
            CString text;
            panel.GetCellText(0, r, text);
            const char* p = text.c_str();
            while (*p && !(*p >= '0' && *p <= '9')) ++p;
            return std::atof(p);
        }
        return 0;
    }
};

TEST_F(ContractChartsTest, AnOptionsTickPageFillsItsPanelAndTickListFromItsOwnQuote) {
    ASSERT_NE(StartClient(), nullptr);
    ASSERT_TRUE(WaitForLoginQuotes());
    InstrumentKey key {};
    const int option = StationContract(0x42, "cu", &key);
    ASSERT_GE(option, 0);
    // Nothing before has the option watched: no list shows it.
    ASSERT_EQ(g_FuturesQuotes[option].updateCounter, 0);

    PageDescriptor pd;
    InitPageDescriptor(&pd);
    pd.pageId = 0x8060;
    pd.subId = 0x30;
    pd.code.key = key;
    CBasePageView* pView = OpenPage(pd);
    ASSERT_NE(pView, nullptr);
    ASSERT_EQ(pView->m_Page.pageId, 0x8060);
    CDrawQuotePanel* pPanel = Find<CDrawQuotePanel>(pView);
    CDrawTickList* pTicks = Find<CDrawTickList>(pView);
    ASSERT_NE(pPanel, nullptr);
    ASSERT_NE(pTicks, nullptr);

    // The page's own request brings the quote; the feed's trades extend the tick list.
    const StationQuoteKey station { false, option };
    EXPECT_TRUE(Pump([&] { return g_FuturesQuotes[option].updateCounter != 0; })) << "no quote of the option";
    EXPECT_TRUE(Pump([&] {
        m_station[0]->QuoteFeed().Step();
        PumpFor(20);
        pView->SendMessage(WM_QUOTES_UPDATED, 0, 0);
        return pTicks->m_nUsedRows > 0 && PanelValue(*pPanel, 7) > 0;
    }, 20000)) << pTicks->m_nUsedRows;

    // Its own figures in the futures rows: the last price, and the book around it.
    const StationQuote& q = m_station[0]->QuoteFeed().Quote(station);
    const double divisor = GetPriceDivisor(g_FuturesContracts[option].decimals);
    EXPECT_DOUBLE_EQ(PanelValue(*pPanel, 7), g_FuturesQuotes[option].lastPrice / divisor);
    const double ask = PanelValue(*pPanel, 16), bid = PanelValue(*pPanel, 10);
    EXPECT_DOUBLE_EQ(ask, q.ask[0] / divisor);
    EXPECT_DOUBLE_EQ(bid, q.bid[0] / divisor);
    EXPECT_GT(ask, bid);
    EXPECT_GT(PanelValue(*pPanel, 32), 0);  // 持仓
}

// A contract typed on a minute page, which no list shows and which the page asks only for its
// day: the station pushes it from then on, so the side panel shows its own quote and the price
// axis stands around its price, on the one-day page and the several-day one alike.
TEST_F(ContractChartsTest, AMinutePageShowsItsOwnQuoteHoweverItWasOpened) {
    ASSERT_NE(StartClient(), nullptr);
    ASSERT_TRUE(WaitForLoginQuotes());
    InstrumentKey option {};
    ASSERT_GE(StationContract(0x42, "cu", &option), 0);
    // The farthest month of rebar: no list watches it.
    InstrumentKey month {};
    const auto& contracts = m_station[0]->InitialData().Contracts();
    for (const auto& c : contracts) {
        if (c.kind != 0x01 || c.instrumentId.rfind("rb", 0) != 0) continue;
        month.market = c.market;
        std::memcpy(month.code, c.keyCode.data(), 6);
    }
    // The option on the one-day page, the month on the several-day one.
    for (const auto& [key, oneDay] : { std::pair { option, true }, std::pair { month, false } }) {
        SCOPED_TRACE(std::string(key.code, 6));
        CodeItem code {};
        code.key = key;
        code.index = -1;
        ASSERT_NE(FindInstrument(&code, false), nullptr);
        ASSERT_EQ(g_FuturesQuotes[code.index].updateCounter, 0);  // nothing before has it watched
        CBasePageView* pView = OpenMinutePage(code, oneDay);
        ASSERT_NE(pView, nullptr);
        CDrawQuotePanel* pPanel = Find<CDrawQuotePanel>(pView);
        ASSERT_NE(pPanel, nullptr);
        EXPECT_TRUE(Pump([&] {
            pView->SendMessage(WM_QUOTES_UPDATED, 0, 0);
            return g_FuturesQuotes[code.index].updateCounter != 0 && PanelValue(*pPanel, 7) > 0;
        })) << "no quote of the contract";
        EXPECT_GT(GetInstrumentRefPrice(&code), 0);
    }
}

TEST_F(ContractChartsTest, KLinePagesOfAnOptionAndACombinationShowTheStationsBars) {
    ASSERT_NE(StartClient(), nullptr);
    ASSERT_TRUE(WaitForLoginQuotes());
    InstrumentKey keys[2] {};
    ASSERT_GE(StationContract(0x42, "cu", &keys[0]), 0);
    ASSERT_GE(StationContract(0x44, "", &keys[1]), 0);
    for (const InstrumentKey& key : keys) {
        SCOPED_TRACE(std::string(key.code, 6));
        PageDescriptor pd;
        InitPageDescriptor(&pd);
        pd.pageId = 0x8063;
        pd.subId = 12;
        pd.code.key = key;
        auto* pView = DYNAMIC_DOWNCAST(CTechAnalisysPageView, OpenPage(pd));
        ASSERT_NE(pView, nullptr) << "the blank page instead";
        ASSERT_NE(pView->m_pChart, nullptr);
        EXPECT_TRUE(Pump([&] { return pView->m_pChart->m_nBarCount > 20; })) << pView->m_pChart->m_nBarCount;
    }
}

// 22:30 on the stations' trading day: copper trades until 1:00, soybean meal until 23:00.
class NightContractChartsTest : public ContractChartsTest {
protected:
    void SetUp() override {
        ContractChartsTest::SetUp();
        m_tStart += 12 * 3600 + 30 * 60;
        platform::SetFakeClock(m_tStart, 1000000);
    }
    // The composite minute page of the key, once its minutes have come and its quote has brought
    // it to the clock (a thin contract's minutes end at its last trade).
    CStockMinChart* OpenMinutes(const InstrumentKey& key) {
        CodeItem code {};
        code.key = key;
        code.index = -1;
        auto* pView = DYNAMIC_DOWNCAST(CStockAnalisysPageView, OpenMinutePage(code));
        if (!pView || !pView->m_pMinChart) return nullptr;
        CStockMinChart* pChart = pView->m_pMinChart;
        Pump([&] { return (pChart->m_nLoadFlags & CStockMinChart::LOADED) && pChart->m_nCount == pChart->TimeToPoint(m_tStart) + 1; });
        return pChart;
    }
};

TEST_F(NightContractChartsTest, OptionsAndCombinationsWalkThroughTheEvening) {
    ASSERT_NE(StartClient(), nullptr);
    ASSERT_TRUE(WaitForLoginQuotes());
    const auto& contracts = m_station[0]->InitialData().Contracts();
    for (auto [kind, idStart] : { std::pair<BYTE, const char*> { 0x42, "cu" }, { 0x44, "SP m" } }) {
        SCOPED_TRACE(idStart);
        InstrumentKey key {}, product {};
        const int index = StationContract(kind, idStart, &key);
        ASSERT_GE(index, 0);
        const auto& underlying = contracts[(size_t)contracts[(size_t)index].underlying];
        product.market = underlying.market;
        std::memcpy(product.code, underlying.keyCode.data(), 6);

        CStockMinChart* pProduct = OpenMinutes(product);
        ASSERT_NE(pProduct, nullptr);
        const CMinuteDay evening = pProduct->m_Day;
        const int minutes = pProduct->m_nCount;
        EXPECT_EQ(evening.Start(), m_tStart - 90 * 60);  // 21:00
        EXPECT_GE(minutes, 90);

        CStockMinChart* pChart = OpenMinutes(key);
        ASSERT_NE(pChart, nullptr);
        EXPECT_TRUE(pChart->m_Day == evening);
        EXPECT_EQ(pChart->m_nCount, minutes);
        // The station's walk, not a level line that jumps to the last price at its end.
        int moves = 0;
        for (int i = 1; i < pChart->m_nCount; ++i) moves += pChart->m_Price[(size_t)i] != pChart->m_Price[(size_t)i - 1];
        EXPECT_GT(moves, 10);
    }
}

}  // namespace
