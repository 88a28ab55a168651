// The pages as the running client shows them, in a 1600x1000 page of the real frame: a quote
// push of 10,000 (and 30,000) futures quotes merged, applied to a full quote list page (as many
// rows as its height holds) and the page repainted and presented; and a day chart of 10,000 (and
// 50,000) bars with MA, VOL and MACD as its contract's quote moves, repainted and presented. The
// figures are the time the GUI thread ran for each step; the larger counts show whether a repaint
// of the same rows and bars grows with what is not shown.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/ChartPane.h"
#include "analysis/KLineChart.h"
#include "analysis/TechAnalisysPageView.h"
#include "analysis/TechAnalysisObj.h"
#include "bench/BenchBars.h"
#include "bench/BenchFolder.h"
#include "bench/BenchStation.h"
#include "market/AppMessages.h"
#include "market/InitData.h"
#include "market/InstrumentTables.h"
#include "market/PageDescriptor.h"
#include "market/Quote.h"
#include "market/QuotePush.h"
#include "pages/ReportPageView.h"
#include "pages/ReportTable.h"
#include "platform/afx/Document.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/PropertySheet.h"
#include "shell/ClientApp.h"
#include "shell/MainFrame.h"
#include "tools/station/InitialData.h"

namespace {

constexpr int kPageWidth = 1600, kPageHeight = 1000;

// The initial data without a frame's lookup list: the tables are what the pages read.
class CPageBenchHost : public CInitDataHost {
public:
    void PostFrameCommand(UINT) override {}
    void RefreshCarePanes(bool) override {}
    void RequestCareQuotes(BYTE) override {}
    void AddMenuRowsToLookupList() override {}
    int DeleteLookupRows(UINT, UINT) override { return 0; }
    bool AppendLookupRows(LookupRows&&) override { return true; }
    void RewriteLookupRow(const LookupRow&) override {}
    bool AppendInstrumentRows(InstrumentRowKeys&&) override { return true; }
    void RefreshInstrumentRow(UINT) override {}
    void SelectFirstLookupRow() override {}
    void ResetLookupScrollBars() override {}
    void FatalStop(const char*) override {}
};

// The client started once in a copy of the shipped program folder, its page 1600x1000 and the
// station's tables of 50,000 instruments (32,000 futures contracts) installed.
class CRunningClient {
public:
    CRunningClient() {
        m_Dir = std::filesystem::temp_directory_path() / ("lirano-pagebench-" + std::to_string(::getpid()));
        m_OldDir = std::filesystem::current_path();
        EnterProgramFolder(m_Dir);
        // A quote list shows as many rows as the page's height holds (54 at 1000 pixels), not the
        // shipped cap of 33.
        WritePrivateProfileString("Setup", "最大行数", "99", (m_Dir / "vmClient.cfg").c_str());
        // Nobody sits at the login dialog: it and any other modal dialog are cancelled.
        platform::SetMessageBoxHook([](const CString&, const CString&, UINT) { return IDOK; });
        platform::SetModalDialogHook([](CWnd* pDialog) {
            if (auto* pSheet = dynamic_cast<CPropertySheet*>(pDialog)) pSheet->EndDialog(IDCANCEL);
            else static_cast<CDialog*>(pDialog)->EndDialog(IDCANCEL);
        });
        char name[] = "vmClient";
        char* argv[] = { name, nullptr };
        m_App.SetCommandLine(1, argv);
        if (!m_App.InitInstance()) return;
        m_pFrame = GetMainFrame();
        if (!m_pFrame || !PumpSleepingUntil([&] { return m_pFrame->m_pPageDoc != nullptr; }, 5000)) {
            m_pFrame = nullptr;
            return;
        }
        CStationInitialData data(7, std::time(nullptr), 50000);
        CPageBenchHost host;
        const std::vector<BYTE> stocks = data.StockReply(nullptr, 0), futures = data.FuturesReply(nullptr, 0);
        ProcessInitData(host, stocks.data(), (int)stocks.size());
        ProcessInitData(host, futures.data(), (int)futures.size());
        platform::ProcessPendingEvents();
    }
    ~CRunningClient() {
        if (CWnd* pMain = AfxGetMainWnd()) pMain->DestroyWindow();
        platform::ProcessPendingEvents();
        platform::SetMessageBoxHook(nullptr);
        platform::SetModalDialogHook(nullptr);
        std::filesystem::current_path(m_OldDir);
        std::error_code ec;
        std::filesystem::remove_all(m_Dir, ec);
    }

    CMainFrame* Frame() const { return m_pFrame; }

    // The page opened in the active pane, its client sized to 1600x1000.
    CBasePageView* Open(uint16_t pageId, uint32_t subId, InstrumentKey key = {}) {
        PageDescriptor& pd = m_pFrame->m_PendingPage;
        InitPageDescriptor(&pd);
        pd.pageId = pageId;
        pd.subId = subId;
        pd.code.key = key;
        if (m_pFrame->SwitchPage() != 1) return nullptr;
        platform::ProcessPendingEvents();
        CBasePageView* pView = DYNAMIC_DOWNCAST(CBasePageView, m_pFrame->GetActiveView());
        if (!pView) return nullptr;
        // The frame grows by what the page lacks of 1600x1000.
        for (int k = 0; k < 3; ++k) {
            CRect client, frame;
            pView->GetClientRect(client);
            if (client.Width() == kPageWidth && client.Height() == kPageHeight) break;
            m_pFrame->GetWindowRect(frame);
            m_pFrame->MoveWindow(frame.left, frame.top, frame.Width() + kPageWidth - client.Width(),
                                 frame.Height() + kPageHeight - client.Height(), TRUE);
            platform::ProcessPendingEvents();
        }
        return pView;
    }

private:
    std::filesystem::path m_Dir, m_OldDir;
    CClientApp m_App;
    CMainFrame* m_pFrame { nullptr };
};

CRunningClient& Client() {
    static CRunningClient client;
    return client;
}

// The running client, or null with the bench marked skipped when it did not start.
CRunningClient* StartedClient(benchmark::State& state) {
    CRunningClient& client = Client();
    if (client.Frame()) return &client;
    state.SkipWithError("client did not start");
    return nullptr;
}

// The seconds this thread ran: on a shared machine the wall clock also counts the other
// programs' turns, which a frame's budget does not.
double ThreadSeconds() {
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

double Since(double start) { return ThreadSeconds() - start; }

// The whole client area painted now, as a frame's repaint does, and presented: Qt paints the
// window's surface into the window and flushes it, as it does when the loop next turns. The
// answer is the present's share of the thread's time. Out of line, so that a profiler can count
// the repaints alone (callgrind's --toggle-collect).
[[gnu::noinline]] double RepaintNow(CWnd* pView) {
    pView->Invalidate(FALSE);
    pView->UpdateWindow();
    const double start = ThreadSeconds();
    platform::ProcessPendingEvents();
    return Since(start);
}

// A push of the first n futures quotes: price, volume, amount, best bid and ask, open interest
// and time, moved by `round` so that every push changes every quote.
std::vector<BYTE> FuturesPush(int n, int round) {
    constexpr DWORD kMask = (1u << (QUOTE_LAST_PRICE - 4)) | (1u << (QUOTE_VOLUME - 4)) | (1u << (QUOTE_AMOUNT - 4))
                            | (1u << (QUOTE_BID_PRICE - 4)) | (1u << (QUOTE_BID_VOLUME - 4))
                            | (1u << (QUOTE_ASK_PRICE - 4)) | (1u << (QUOTE_ASK_VOLUME - 4))
                            | (1u << (QUOTE_OPEN_INTEREST - 4)) | PUSH_BIT_TIME;
    std::vector<BYTE> out;
    auto put = [&out](const void* p, size_t size) { out.insert(out.end(), (const BYTE*)p, (const BYTE*)p + size); };
    const QuotePushHead head { QUOTE_PUSH, 0, (int16_t)n };
    put(&head, sizeof head);
    for (int i = 0; i < n; ++i) {
        const QuotePushItemHead item { 0, g_FuturesTable[i].key.market, (int16_t)i, kMask };
        put(&item, sizeof item);
        const int32_t price = std::max(100, g_FuturesTable[i].refPrice) + (round % 7) * 3 - 9 + i % 5;
        // In ascending bit order: last, volume, amount, bid, bid volume, ask, ask volume, open
        // interest, time.
        const int32_t values[9] = { price, 1000 + round * 3 + i % 11, 5000 + round, price - 1, 10 + i % 9,
                                    price + 1, 12 + i % 7, 80000 + round, 93000 + round };
        put(values, sizeof values);
    }
    return out;
}

// Apply the futures quotes of one push and repaint a full quote list page: the merge into the
// quote arrays, the page's refresh of what it shows, the page painted; `total_ms` of the three
// beside `target_ms`.
void BM_QuotePush(benchmark::State& state) {
    const int nQuotes = (int)state.range(0);
    CRunningClient* pClient = StartedClient(state);
    if (!pClient) return;
    CRunningClient& client = *pClient;
    if (g_FuturesCount < nQuotes) {
        state.SkipWithError("fewer futures contracts than the push names");
        return;
    }
    auto* pPage = DYNAMIC_DOWNCAST(CReportPageView, client.Open(114, 0x8400));
    if (!pPage || !pPage->m_pTable) {
        state.SkipWithError("no quote list page");
        return;
    }
    // The list: the contracts the push names, from the first.
    pPage->m_pCodeList = std::make_unique<CodeItem[]>(nQuotes);
    for (int i = 0; i < nQuotes; ++i) pPage->m_pCodeList[(size_t)i] = CodeItem { g_FuturesTable[i].key, (int16_t)i, CODE_EXACT };
    pPage->m_nCodeCount = nQuotes;
    pPage->m_nListPos = 0;
    pPage->RequestData();
    RepaintNow(pPage);
    std::vector<BYTE> pushes[2] = { FuturesPush(nQuotes, 1), FuturesPush(nQuotes, 2) };
    double merge = 0, apply = 0, repaint = 0, present = 0;
    int round = 0;
    for (auto _ : state) {
        const std::vector<BYTE>& push = pushes[round++ & 1];
        double start = ThreadSeconds();
        if (MergeQuotePush(push.data(), (int)push.size(), nullptr) != 1) {
            state.SkipWithError("push not merged");
            return;
        }
        merge += Since(start);
        start = ThreadSeconds();
        client.Frame()->SendToAllViews(WM_QUOTES_UPDATED, 0, 0);
        AdvanceQuotePushCycle();
        apply += Since(start);
        start = ThreadSeconds();
        present += RepaintNow(pPage);
        repaint += Since(start);
    }
    const double n = (double)state.iterations();
    CRect area;
    pPage->GetClientRect(area);
    state.counters["merge_ms"] = merge / n * 1e3;
    state.counters["apply_ms"] = apply / n * 1e3;
    state.counters["repaint_ms"] = repaint / n * 1e3;
    state.counters["present_ms"] = present / n * 1e3;
    state.counters["total_ms"] = (merge + apply + repaint) / n * 1e3;
    // The goal is a push of 10,000; a larger one shows whether the repaint grows with the quotes
    // that are not shown (its merge does, by nature).
    if (nQuotes == 10000) state.counters["target_ms"] = 2;  // at most
    state.counters["rows"] = pPage->m_pTable->m_nUsedRows;  // the rows painted
    state.counters["width"] = area.Width();
    state.counters["height"] = area.Height();
}

BENCHMARK(BM_QuotePush)
    ->ArgName("quotes")
    ->Arg(10000)->Arg(30000)
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Day bars of a random walk, one a day back from today.
std::vector<KLineBar> DayBars(int n) {
    const time_t today = std::time(nullptr) / 86400 * 86400 - 8 * 3600;
    return RandomWalkBars(n, 4242, (int64_t)today - (int64_t)(n - 1) * 86400, 86400, true);
}

// A push of the contract's quote, as the station sends one: the price steps, the day's volume
// grows, and the counter in the stamp's low half tells a new quote.
void MoveQuote(int index, int round) {
    int32_t* w = g_FuturesQuotes[index].word;
    const int32_t open = std::max(100, g_FuturesTable[index].refPrice);
    w[QUOTE_STAMP] = 1 << 16 | (round % 30000 + 1);
    w[QUOTE_TIME] = (int32_t)std::time(nullptr);
    w[QUOTE_FIRST_PUSH_FIELD] = open;
    w[QUOTE_HIGH] = open + 20;
    w[QUOTE_LOW] = open - 20;
    w[QUOTE_LAST_PRICE] = open + round % 13 - 6;
    w[QUOTE_VOLUME] = 1000 + round;
    w[QUOTE_AMOUNT] = 5000 + round;
}

// A day chart with MA, VOL and MACD as its contract's quote moves: the push's update of the last
// bar and of the indicators from it (`update_ms`), then the page repainted and presented
// (`repaint_ms` beside `target_ms`). The indicators are recalculated over all the bars only when
// the bars come (`recalc_ms`, measured apart), never before a repaint.
void BM_DayChart(benchmark::State& state) {
    const int nBars = (int)state.range(0);
    CRunningClient* pClient = StartedClient(state);
    if (!pClient) return;
    CRunningClient& client = *pClient;
    auto* pView = DYNAMIC_DOWNCAST(CTechAnalisysPageView, client.Open(0x8063, 12, g_FuturesTable[0].key));
    if (!pView || !pView->m_pChart) {
        state.SkipWithError("no chart page");
        return;
    }
    CDrawKLineChart* pChart = pView->m_pChart;
    const std::vector<KLineBar> bars = DayBars(nBars);
    pChart->MergeReply(bars.data(), (int)bars.size(), pView);
    std::string panes;
    for (const CChartPane* p : pChart->m_Panes)
        for (const auto& pObj : p->m_Indicators) panes += std::string(panes.empty() ? "" : " ") + pObj->m_szName;
    if (pChart->m_nBarCount != nBars || panes.find("MACD") == std::string::npos) {
        state.SkipWithError(("chart without its bars or indicators: " + panes).c_str());
        return;
    }
    std::vector<double> recalcs;
    for (int k = 0; k < 5; ++k) {
        const double start = ThreadSeconds();
        pChart->Recalculate(pView, 0);
        recalcs.push_back(Since(start));
    }
    pChart->m_bDataReceived = 1;  // the bars count as received: pushes move the last one
    int round = 0;
    MoveQuote(0, round++);
    pView->SendMessage(WM_QUOTES_UPDATED, 0, 0);
    RepaintNow(pView);
    double update = 0, repaint = 0, present = 0;
    for (auto _ : state) {
        MoveQuote(0, round++);
        double start = ThreadSeconds();
        pView->SendMessage(WM_QUOTES_UPDATED, 0, 0);
        update += Since(start);
        start = ThreadSeconds();
        present += RepaintNow(pView);
        repaint += Since(start);
    }
    const double n = (double)state.iterations();
    state.SetLabel(panes);
    state.counters["recalc_ms"] = Percentile(recalcs, 0.5) * 1e3;
    state.counters["update_ms"] = update / n * 1e3;
    state.counters["repaint_ms"] = repaint / n * 1e3;
    state.counters["present_ms"] = present / n * 1e3;
    state.counters["target_ms"] = 1;  // at most, whatever the bars not shown
    state.counters["bars"] = pChart->m_nBarCount;
    state.counters["shown"] = pChart->VisibleBarCount();
}

BENCHMARK(BM_DayChart)
    ->ArgName("bars")
    ->Arg(10000)->Arg(50000)
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
