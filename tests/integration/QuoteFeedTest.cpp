// The client's quotes through the station simulator: the care-quote request after the futures
// data, the pushes that follow it, the care panes of the status bar and the page views.
#include <map>

#include "framework/DrawQuotePanel.h"
#include "framework/ValueText.h"
#include "market/InstrumentLookup.h"
#include "market/QuotePush.h"
#include "shell/CarePanes.h"
#include "tests/integration/LinkClientFixture.h"
#include "tools/station/InitialData.h"
#include "tools/station/QuoteFeed.h"

namespace {

// A draw object that counts the quote refreshes of its page view.
class CRefreshCounter : public CDrawObj {
public:
    CRefreshCounter() : CDrawObj(CRect(0, 0, 0, 0)) {}
    void Draw(CDC*, const RECT*) override {}
    void Refresh(CBasePageView*) override { ++s_count; }
    static int s_count;
};
int CRefreshCounter::s_count = 0;

class QuoteFeedTest : public LinkClientTest {
protected:
    // Logged in, tables built and the care-quote request at the station.
    void StartWatching() {
        ASSERT_NE(StartClient(), nullptr);
        ASSERT_TRUE(Pump([&] { return !m_pFrame->m_bFuturesInitPending && CareRequest() != nullptr; }));
    }
    const std::vector<BYTE>* CareRequest() {
        m_frames = m_station[0]->Frames();
        for (const auto& f : m_frames) {
            if (TypeOf(f) == 0x340) return &f;
        }
        return nullptr;
    }
    CString PaneText(int i) { return m_pFrame->m_wndStatusBar.GetPaneText(i); }
    StationQuoteKey KeyOfPane(int i) {
        const CodeItem& item = g_CarePanes[i].item;
        if (!IsStockKey(&item.key)) return { false, item.index };
        const auto& stocks = m_station[0]->InitialData().Stocks();
        for (size_t n = 0; n < stocks.size(); ++n) {
            if (stocks[n].market == item.key.market && std::memcmp(stocks[n].code.data(), item.key.code, 6) == 0)
                return { true, (int)n };
        }
        return { true, -1 };
    }
    // The pane's price as the station last traded it, in the pane's decimals.
    CString StationPrice(int i) {
        const StationQuote& q = m_station[0]->QuoteFeed().Quote(KeyOfPane(i));
        CString text;
        text.Format("%.*f", g_CarePanes[i].nDecimals, (double)q.last / g_CarePanes[i].nDivisor);
        return text;
    }

    int32_t StationLast(int i) { return m_station[0]->QuoteFeed().Quote(KeyOfPane(i)).last; }
    int32_t ClientLast(int i) { return g_FuturesQuotes[g_CarePanes[i].item.index].lastPrice; }

    std::vector<std::vector<BYTE>> m_frames;
};

TEST_F(QuoteFeedTest, CareRequestNamesThePanesThatLeftTheirDefaults) {
    StartWatching();
    const std::vector<BYTE>& r = *CareRequest();
    ASSERT_EQ(r.size(), 12u + 2 * 7);
    EXPECT_EQ(r[8], 0x06);  // the index pane is pushed by default
    EXPECT_EQ(r[9], 3);     // no subscribed contracts
    EXPECT_EQ(r[10] | r[11] << 8, 2);
    const char* ids[] = { "rb", "IF" };
    for (int e = 0; e < 2; ++e) {
        SCOPED_TRACE(e);
        const BYTE* entry = r.data() + 12 + 7 * e;
        int32_t index;
        std::memcpy(&index, entry + 1, 4);
        EXPECT_EQ(entry[0], g_CarePanes[e + 1].item.key.market);
        EXPECT_EQ(index, g_CarePanes[e + 1].item.index);
        EXPECT_EQ(entry[5] | entry[6], 0);
        char id[31] = {};
        GetExchangeInstrumentId(nullptr, (int16_t)index, id);
        EXPECT_EQ(std::string(id, 2), ids[e]);
        // The main contract: the month most of the interest sits in.
        EXPECT_EQ(g_CarePanes[e + 1].item.selector, CODE_MAIN);
    }
}

TEST_F(QuoteFeedTest, CarePanesShowTheWatchedPricesAndFollowThem) {
    StartWatching();
    // The panes are set up with the futures data, their prices come with the answer to the request.
    ASSERT_TRUE(Pump([&] {
        return (BYTE)PaneText(0)[0] == 4 && ClientLast(1) != 0 && ClientLast(2) != 0 && PaneText(2).Find(StationPrice(2)) != -1;
    }));
    const char* labels[] = { "上证指数", "螺纹主力", "IF主力" };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CString text = PaneText(i);
        EXPECT_EQ(text.Mid(1, (int)std::strlen(labels[i])), labels[i]);
        EXPECT_NE(text.Find(StationPrice(i)), -1) << text.c_str() << " " << StationPrice(i).c_str();
    }

    // The feed moves on: the panes follow the station's prices.
    const CString before = PaneText(1);
    for (int step = 0; step < 40 && PaneText(1) == before; ++step) {
        m_station[0]->QuoteFeed().Step();
        ASSERT_TRUE(Pump([&] { return ClientLast(1) == StationLast(1) && ClientLast(2) == StationLast(2); }));
    }
    ASSERT_NE(PaneText(1), before);
    EXPECT_NE(PaneText(1).Find(StationPrice(1)), -1);
}

TEST_F(QuoteFeedTest, PageViewsHearOfEveryPushOnce) {
    StartWatching();
    CBasePageView* pView = AddPageView();
    ASSERT_NE(pView, nullptr);
    pView->AddDrawObject(new CRefreshCounter);
    const WORD cycle = g_QuotePushCycle;
    const int count = CRefreshCounter::s_count;
    for (int step = 0; step < 5; ++step) m_station[0]->QuoteFeed().Step();
    PumpFor(300);
    const int pushes = (WORD)(g_QuotePushCycle - cycle);
    EXPECT_GT(pushes, 0);
    EXPECT_EQ(CRefreshCounter::s_count - count, pushes);
}


// What a side panel's cell looks like when drawn.
struct LookingPanel : CDrawQuotePanel {
    using CDrawQuotePanel::CellLook;
    using CDrawQuotePanel::LookOfCell;
};

// The stock minute page of 600000 as the station feeds it: the side panel's 最新, 涨跌 and 涨%
// take one colour, from the last price against the stock's reference, at every step of the feed.
TEST_F(QuoteFeedTest, StockSidePanelColoursEveryChangeRowAlike) {
    StartWatching();
    PageDescriptor& pd = m_pFrame->m_PendingPage;
    InitPageDescriptor(&pd);
    pd.pageId = 96;
    pd.code.key.market = 0x11;
    std::memcpy(pd.code.key.code, "600000", 6);
    ASSERT_EQ(m_pFrame->SwitchPage(), 1);
    auto* pView = DYNAMIC_DOWNCAST(CBasePageView, m_pFrame->GetActiveView());
    ASSERT_NE(pView, nullptr);
    CDrawQuotePanel* pPanel = nullptr;
    for (POSITION pos = pView->m_DrawList.GetHeadPosition(); pos && !pPanel;)
        pPanel = DYNAMIC_DOWNCAST(CDrawQuotePanel, pView->m_DrawList.GetNext(pos));
    ASSERT_NE(pPanel, nullptr);
    CDrawQuotePanel& panel = *pPanel;
    auto colours = [&panel]() {
        std::map<int, std::pair<int, std::string>> byField;
        for (int r = 0; r < panel.m_Rows.GetSize(); ++r) {
            const CTableColumn* row = panel.m_Rows.GetAt(r);
            if (row->m_nFieldId != 7 && row->m_nFieldId != 42 && row->m_nFieldId != 43) continue;
            CString text;
            panel.GetCellText(0, r, text);
            const auto look = LookingPanel::LookOfCell(text.c_str(), *row);
            const int colour = row->m_nCellColor != -1 ? row->m_nCellColor : SignColorId(look.chSign);
            byField.emplace(row->m_nFieldId, std::make_pair(colour, std::string(text.c_str())));
        }
        return byField;
    };
    int checked = 0;
    for (int step = 0; step < 30; ++step) {
        m_station[0]->QuoteFeed().Step();
        PumpFor(100);
        pView->SendMessage(WM_QUOTES_UPDATED, 0, 0);
        const auto byField = colours();
        ASSERT_EQ(byField.size(), 3u);
        const int last = byField.at(7).first;
        if (byField.at(7).second.find_first_of("123456789") == std::string::npos) continue;
        ++checked;
        for (const int field : { 42, 43 })
            EXPECT_EQ(byField.at(field).first, last) << step << " " << field << " " << byField.at(field).second << " against "
                                                     << byField.at(7).second;
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
