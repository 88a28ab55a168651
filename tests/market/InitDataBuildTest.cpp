// Replies of the initial data built on another thread and applied in their turn, one by one
// (CInitDataBuild) and through the frame's queue (CInitDataQueue), with the replies that come
// meanwhile waiting for them: they must leave what processing each reply at once leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "market/AppMessages.h"
#include "market/InitDataQueue.h"
#include "platform/core/EventLoop.h"
#include "platform/core/LargeBlock.h"
#include "platform/wm/Wnd.h"
#include "tests/framework/LinkReply.h"
#include "tests/market/InitDataFixture.h"

namespace {

using Replies = std::vector<std::vector<BYTE>>;

template <class T>
std::string TableBytes(const T* p, int n) {
    return p && n > 0 ? std::string((const char*)p, (size_t)n * sizeof(T)) : std::string();
}

std::string RowsText(const std::vector<LookupRow>& rows) {
    std::string out;
    for (const LookupRow& r : rows) {
        char head[32];
        snprintf(head, sizeof head, "%x/%d/%d/%d:", r.key, r.textColour, r.backColour, r.extra);
        out += head + std::string(r.texts[0]) + "|" + r.texts[1].c_str() + "|" + r.texts[2].c_str() + "\n";
    }
    return out;
}

// Everything the processing of replies leaves: the tables, what the frame was asked, the frame's
// stamps and flags, the cache files and the rejections logged.
struct Outcome {
    std::vector<int> results;
    std::string stocks, stockIds, futures, contracts, quotes, order, varieties, slots, rows, host, caches;
    int rejections { 0 };

    auto Tie() const {
        return std::tie(results, stocks, stockIds, futures, contracts, quotes, order, varieties, slots, rows, host, caches,
                        rejections);
    }
    bool operator==(const Outcome& o) const { return Tie() == o.Tie(); }
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    os << "results";
    for (int r : o.results) os << " " << r;
    return os << "; " << o.stocks.size() << " stock bytes, " << o.futures.size() << " futures bytes, rows:\n"
              << o.rows << "host: " << o.host << ", " << o.rejections << " rejections";
}

class InitDataBuildTest : public InitDataTest {
protected:
    Outcome Observe(const CTestInitHost& h, std::vector<int> results) {
        Outcome o;
        o.results = std::move(results);
        o.stocks = TableBytes(g_StockTable, g_StockCount);
        for (int m = 0; m < 2; ++m) o.stockIds += TableBytes(g_StockIdIndex[m], g_StockIdCounts[m]);
        o.futures = TableBytes(g_FuturesTable, g_FuturesCount);
        o.contracts = TableBytes(g_FuturesContracts, g_FuturesCount);
        o.quotes = TableBytes(g_FuturesQuotes, g_FuturesCount);
        o.order = TableBytes(g_FuturesOrder, g_FuturesCount) + "/" + std::to_string(g_FuturesOrderOtherMarketCount) + "/" +
                  std::to_string(g_FuturesOrderFuturesCount) + "/" + std::to_string(g_FuturesOrderOptionCount);
        o.varieties = TableBytes(g_FuturesVarieties, g_FuturesVarietyCount);
        o.slots = TableBytes(g_VarietyContractSlots, g_FuturesVarietyCount);
        o.rows = RowsText(h.rows);
        char host[256];
        snprintf(host, sizeof host, "stamps %u %u pending %d %d quotes %d commands %zu care %zu/%zu menus %d rewrites %d "
                 "selections %d resets %d fatal '%s'", h.m_nStockInitStamp, h.m_nFuturesInitStamp, h.m_bStockInitPending,
                 h.m_bFuturesInitPending, h.m_bQuotesReady, h.commands.size(), h.carePaneRefreshes.size(),
                 h.careRequests.size(), h.menuRowAdds, h.rewrites, h.firstRowSelections, h.scrollResets, h.fatal.c_str());
        o.host = host;
        for (UINT c : h.commands) o.host += " " + std::to_string(c);
        o.caches = File(STOCK_INIT_CACHE) + "/" + File(FUTURES_INIT_CACHE);
        const std::string log = Log();
        for (size_t at = log.find("rejected"); at != std::string::npos; at = log.find("rejected", at + 1)) ++o.rejections;
        return o;
    }

    // The tables, the frame's side, the cache files and the log as before the first reply.
    void StartOver() {
        FinishFileWrites();
        FreeInstrumentTables();
        g_FutVarietyList.RemoveAll();
        for (const char* f : { STOCK_INIT_CACHE, FUTURES_INIT_CACHE, FUT_VARIETY_FILE, "log.txt" })
            std::filesystem::remove(dir / f);
    }
};

struct SequenceCase {
    const char* what;
    std::function<Replies()> replies;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.what; }

class BuiltRepliesTest : public InitDataBuildTest, public ::testing::WithParamInterface<SequenceCase> {};

// Each reply processed at once, then (from the same start) each built on a thread of its own
// and applied after it.
TEST_P(BuiltRepliesTest, DoWhatProcessingThemAtOnceDoes) {
    const Replies replies = GetParam().replies();
    std::vector<int> results;
    for (const auto& reply : replies) results.push_back(Process(reply));
    const Outcome atOnce = Observe(host, results);

    StartOver();
    CTestInitHost built;
    results.clear();
    for (const auto& reply : replies) {
        CInitDataBuild build(platform::CLargeBytes(reply.data(), reply.size()));
        std::thread([&] { build.Build(); }).join();
        results.push_back(build.Apply(built));
        build.WriteCacheLater();
    }
    EXPECT_EQ(Observe(built, results), atOnce) << GetParam().what;
}

// A futures reply whose contracts its build takes in as they come (more than its first wake-up).
bool ManyContracts(const std::vector<BYTE>& reply) {
    if (reply.size() < FUTURES_INIT_RECORDS || (reply[0] | reply[1] << 8) != INIT_FUTURES_REPLY) return false;
    return (reply[14] | reply[15] << 8) > 5000;
}

// The same, each reply's build begun before its bytes and given them in parts, as the link hands
// them on, cut at the places a part may end: in the header, inside a record, at a record's end,
// byte by byte for a stretch, in pieces of a few kilobytes and in one piece; each build alone and
// with a helper that takes steps beside it.
TEST_P(BuiltRepliesTest, DoWhatProcessingThemAtOnceDoesWhenBuiltAsTheirPartsCome) {
    const Replies replies = GetParam().replies();
    std::vector<int> results;
    for (const auto& reply : replies) results.push_back(Process(reply));
    const Outcome atOnce = Observe(host, results);

    using Cuts = std::function<std::vector<size_t>(size_t length)>;  // where the parts end
    const std::pair<const char*, Cuts> cuttings[] = {
        { "in the header, then inside and at the ends of records",
          [](size_t n) { return std::vector<size_t> { 1, 2, 21, 22, 23, 70, 71, 72, 120, 4096, n - 1, n }; } },
        { "byte by byte", [](size_t n) {
             std::vector<size_t> cuts;
             for (size_t at = 1; at <= std::min<size_t>(n, 300); ++at) cuts.push_back(at);
             cuts.push_back(n);
             return cuts;
         } },
        { "in parts of a few kilobytes", [](size_t n) {
             std::vector<size_t> cuts;
             for (size_t at = 4093; at < n; at += 4093) cuts.push_back(at);
             cuts.push_back(n);
             return cuts;
         } },
        { "whole", [](size_t n) { return std::vector<size_t> { n }; } },
        // The build takes in what is there (past its first wake-up) before the rest comes.
        { "in two, the first part taken in first",
          [](size_t n) { return std::vector<size_t> { std::min<size_t>(n, (256 << 10) + 1000), 0, n }; } },
    };
    CBuildHelper helper;
    helper.Start();
    for (CBuildHelper* withHelper : { (CBuildHelper*)nullptr, &helper })
    for (const auto& [how, cuts] : cuttings) {
        StartOver();
        CTestInitHost built;
        results.clear();
        for (const auto& reply : replies) {
            CInitDataBuild build(reply.size());
            std::thread builder([&] { build.Build(withHelper); });
            size_t last = 0;
            for (size_t at : cuts(reply.size())) {
                if (at == 0) {
                    // Waits until the build has taken in the records there, when it takes any.
                    const size_t records = FUTURES_INIT_RECORDS + (last - FUTURES_INIT_RECORDS) / sizeof(FuturesInitRecord) * sizeof(FuturesInitRecord);
                    if (ManyContracts(reply)) {
                        ASSERT_TRUE(platform::PumpUntil([&] { return build.Taken() == records; }, 10000));
                    }
                    continue;
                }
                build.Receive(reply.data(), last = std::min(at, reply.size()));
            }
            builder.join();
            EXPECT_TRUE(build.IsComplete());
            results.push_back(build.Apply(built));
            build.WriteCacheLater();
        }
        EXPECT_EQ(Observe(built, results), atOnce) << GetParam().what << ", cut " << how << (withHelper ? ", with a helper" : "");
    }
}

FuturesReplyBuilder ManyFutures() {
    FuturesReplyBuilder f = SampleFuturesReply();
    for (int i = 0; i < 9000; ++i) {
        const std::string id = "m26" + std::to_string(10 + i % 3) + "-C-" + std::to_string(2000 + i);
        f.AddSecondGroup('1', "mO0009", id.c_str(), KIND_OPTION);
    }
    return f;
}

FuturesReplyBuilder MoreFutures() {
    FuturesReplyBuilder f = SampleFuturesReply();
    f.AddSecondGroup('1', "mO0004", "m2605-C-3100", KIND_OPTION);
    return f;
}

FuturesReplyBuilder WithoutVarieties(FuturesReplyBuilder f) {
    f.varieties.clear();
    return f;
}

std::vector<BYTE> Cut(std::vector<BYTE> reply, size_t keep) {
    reply.resize(keep);
    return reply;
}

INSTANTIATE_TEST_SUITE_P(Sequences, BuiltRepliesTest, ::testing::Values(
    SequenceCase { "stocks, then futures", [] { return Replies { SampleStockReply().Build(), SampleFuturesReply().Build() }; } },
    SequenceCase { "the same replies again: kept and refreshed in place",
                   [] {
                       return Replies { SampleStockReply().Build(), SampleFuturesReply().Build(), SampleStockReply().Build(),
                                        SampleFuturesReply().Build() };
                   } },
    SequenceCase { "more contracts: the futures built again",
                   [] { return Replies { SampleFuturesReply().Build(), MoreFutures().Build() }; } },
    SequenceCase { "a reply without varieties is placed in the tables' varieties",
                   [] { return Replies { SampleFuturesReply().Build(), WithoutVarieties(MoreFutures()).Build() }; } },
    SequenceCase { "a stock reply cut short is rejected, the futures taken",
                   [] { return Replies { Cut(SampleStockReply().Build(), 300), SampleFuturesReply().Build() }; } },
    SequenceCase { "a row update after the futures",
                   [] {
                       FuturesReplyBuilder f = SampleFuturesReply();
                       InitContract changed = f.contracts[4];
                       changed.refPrice = 2980;
                       return Replies { SampleStockReply().Build(), f.Build(), f.Update({ { 4, changed } }, 1700000999) };
                   } },
    SequenceCase { "thousands of contracts, more than a build's wake-up holds",
                   [] { return Replies { SampleStockReply().Build(), ManyFutures().Build() }; } },
    // The second group is ordered and its rows made before the product block says where the
    // group begins: rows of contracts that turn out outside it are dropped.
    SequenceCase { "thousands of options in groups that do not add up: no second group",
                   [] {
                       FuturesReplyBuilder f = ManyFutures();
                       f.groupA = 5;
                       return Replies { f.Build() };
                   } },
    SequenceCase { "thousands of options, the reply without its product block",
                   [] {
                       FuturesReplyBuilder f = ManyFutures();
                       f.productBlock = false;
                       return Replies { SampleStockReply().Build(), f.Build() };
                   } },
    SequenceCase { "a futures reply with its product block cut is rejected whole",
                   [] {
                       const std::vector<BYTE> f = SampleFuturesReply().Build();
                       return Replies { Cut(f, f.size() - 3) };
                   } },
    SequenceCase { "a replayed reply writes no cache",
                   [] {
                       StockReplyBuilder s = SampleStockReply();
                       s.replay = 0xFFFF;
                       return Replies { s.Build() };
                   } }));

// ---- The frame's queue ----

// The frame's part: the queue's message hands over the replies whose builds are done; the
// initial data are applied, and every reply is noted in the order it is handled.
class CQueueOwner : public CWnd {
public:
    CInitDataQueue queue;
    CTestInitHost host;
    std::vector<WORD> handled;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_INIT_DATA_BUILT) return CWnd::WindowProc(message, wParam, lParam);
        queue.HandleBuilt([this](const VMNotifyData& record, CInitDataBuild* pBuild) {
            const WORD type = (WORD)(record.data[0] | record.data[1] << 8);
            handled.push_back(type);
            if (pBuild) pBuild->Apply(host);
            else ProcessInitData(host, record.data, record.total);
        });
        return 0;
    }
};

class InitDataQueueTest : public InitDataBuildTest {
protected:
    void SetUp() override {
        InitDataBuildTest::SetUp();
        platform::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "queue", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    }
    void TearDown() override {
        owner.DestroyWindow();
        InitDataBuildTest::TearDown();
    }
    bool Take(const std::vector<BYTE>& reply) { return owner.queue.Take(LinkReply(reply).notify, owner.GetSafeHwnd(), WM_INIT_DATA_BUILT); }

    CQueueOwner owner;
};

TEST_F(InitDataQueueTest, RepliesTakenBackToBackAreHandledInTheOrderTheyCame) {
    FuturesReplyBuilder f = SampleFuturesReply();
    InitContract changed = f.contracts[4];
    changed.name = "豆粕新";
    const std::vector<BYTE> push { 0x00, 0x05, 0, 0 };  // a quote push: it needs the tables before it
    const Replies replies { SampleStockReply().Build(), push, f.Build(), f.Update({ { 4, changed } }, 1700000999) };
    std::vector<int> results;
    for (const auto& reply : replies) results.push_back(Process(reply));
    Outcome atOnce = Observe(host, results);
    StartOver();

    for (const auto& reply : replies) ASSERT_TRUE(Take(reply));
    ASSERT_TRUE(platform::PumpUntil([&] { return owner.queue.IsEmpty(); }, 10000));
    EXPECT_EQ(owner.handled, (std::vector<WORD> { INIT_STOCK_REPLY, 0x0500, INIT_FUTURES_REPLY, INIT_FUTURES_UPDATE }));
    atOnce.results.clear();  // the handler keeps no results
    EXPECT_EQ(Observe(owner.host, {}), atOnce);
    EXPECT_EQ(std::string(owner.host.Row(LOOKUP_FUTURES_ROWS + 4)->texts[2]), "豆粕新");

    // With nothing taken before it, a reply that builds nothing is the caller's to handle at once.
    EXPECT_FALSE(Take(push));
    EXPECT_FALSE(Take(f.Update({ { 4, f.contracts[4] } }, 1700001000)));
}

// The link's parts of a reply: the record of a frame whose first `done` bytes are there.
VMNotifyData PartOf(const std::vector<BYTE>& reply, size_t done) {
    return VMNotifyData { (int32_t)sizeof(VMNotifyData), VMN_DATA, nullptr, VMN_DATA_PART, 0, (int32_t)reply.size(),
                          (int32_t)done, reply.data() };
}

TEST_F(InitDataQueueTest, RepliesTakenFromTheirFirstPartAreHandledInTheOrderTheyCame) {
    const std::vector<BYTE> push { 0x00, 0x05, 0, 0 };
    const Replies replies { SampleStockReply().Build(), push, ManyFutures().Build() };
    std::vector<int> results;
    for (const auto& reply : replies) results.push_back(Process(reply));
    Outcome atOnce = Observe(host, results);
    StartOver();

    for (const auto& reply : replies) {
        // The link hands on parts only of a reply that takes more than one receive.
        if (reply.size() > push.size())
            for (size_t done = 1; done < reply.size(); done += 3000) owner.queue.TakePart(PartOf(reply, done), owner.GetSafeHwnd(), WM_INIT_DATA_BUILT);
        ASSERT_TRUE(Take(reply));
    }
    ASSERT_TRUE(platform::PumpUntil([&] { return owner.queue.IsEmpty(); }, 10000));
    EXPECT_EQ(owner.handled, (std::vector<WORD> { INIT_STOCK_REPLY, 0x0500, INIT_FUTURES_REPLY }));
    atOnce.results.clear();
    EXPECT_EQ(Observe(owner.host, {}), atOnce);
}

// The link receives a large reply into a block of its own: the build reads the bytes there as
// each part is handed on, and keeps the block when the link lets it go before the build is done
// (a small reply's block is the ordinary allocator's: its parts are copied).
TEST_F(InitDataQueueTest, ARepliesBuildReadsTheLinksBlockWhereItIsReceived) {
    const Replies replies { SampleStockReply().Build(), ManyFutures().Build() };
    std::vector<int> results;
    for (const auto& reply : replies) results.push_back(Process(reply));
    Outcome atOnce = Observe(host, results);
    StartOver();

    for (const auto& reply : replies) {
        auto block = std::make_unique<platform::CLargeBytes>(reply.size());
        const BYTE* received = (const BYTE*)block->data();
        for (size_t done = 0; done < reply.size();) {
            const size_t part = std::min<size_t>(reply.size() - done, 3001);
            std::memcpy(block->Writable() + done, reply.data() + done, part);
            done += part;
            VMNotifyData record = PartOf(reply, done);
            record.data = received;
            if (done < reply.size()) {
                owner.queue.TakePart(record, owner.GetSafeHwnd(), WM_INIT_DATA_BUILT);
            } else {
                record.event = VMN_DATA_COMPLETE;
                ASSERT_TRUE(owner.queue.Take(record, owner.GetSafeHwnd(), WM_INIT_DATA_BUILT));
            }
        }
        block.reset();  // as the link does once the frame is handed on
    }
    ASSERT_TRUE(platform::PumpUntil([&] { return owner.queue.IsEmpty(); }, 10000));
    EXPECT_EQ(owner.handled, (std::vector<WORD> { INIT_STOCK_REPLY, INIT_FUTURES_REPLY }));
    atOnce.results.clear();
    EXPECT_EQ(Observe(owner.host, {}), atOnce);
}

// A reply whose parts stop coming (the link closed) is given up: nothing of it is handled, and
// the replies after it are handled as if it had never begun.
TEST_F(InitDataQueueTest, AReplyWhoseRestNeverComesIsGivenUp) {
    const std::vector<BYTE> futures = ManyFutures().Build(), stocks = SampleStockReply().Build();
    const std::pair<const char*, std::function<void()>> endings[] = {
        { "the link closed", [&] { owner.queue.AbandonPartReply(); } },
        { "another reply's parts came", [&] { owner.queue.TakePart(PartOf(stocks, 100), owner.GetSafeHwnd(), WM_INIT_DATA_BUILT); } },
        { "another reply came whole", [] {} },
    };
    for (const auto& [how, end] : endings) {
        StartOver();
        owner.host = CTestInitHost {};
        owner.handled.clear();
        owner.queue.TakePart(PartOf(futures, 100000), owner.GetSafeHwnd(), WM_INIT_DATA_BUILT);
        EXPECT_FALSE(owner.queue.IsEmpty()) << how;
        end();
        ASSERT_TRUE(Take(stocks)) << how;
        ASSERT_TRUE(platform::PumpUntil([&] { return owner.queue.IsEmpty(); }, 10000)) << how;
        EXPECT_EQ(owner.handled, (std::vector<WORD> { INIT_STOCK_REPLY })) << how;
        EXPECT_EQ(g_FuturesTable, nullptr) << how;
        EXPECT_NE(g_StockTable, nullptr) << how;
    }
    // A queue that goes while a reply's parts come gives it up.
    {
        CInitDataQueue queue;
        queue.TakePart(PartOf(futures, 5000), owner.GetSafeHwnd(), WM_INIT_DATA_BUILT);
    }
    platform::ProcessPendingEvents();
}

// A reply's cache file waits while another reply is still built, and is written with it.
TEST_F(InitDataQueueTest, CacheFilesAreWrittenOnceNoBuildIsLeft) {
    const std::vector<BYTE> stocks = SampleStockReply().Build(), futures = ManyFutures().Build();
    ASSERT_TRUE(Take(stocks));
    owner.queue.TakePart(PartOf(futures, 100000), owner.GetSafeHwnd(), WM_INIT_DATA_BUILT);
    ASSERT_TRUE(platform::PumpUntil([&] { return owner.handled.size() == 1; }, 10000));
    EXPECT_EQ(File(STOCK_INIT_CACHE), "");
    ASSERT_TRUE(Take(futures));
    ASSERT_TRUE(platform::PumpUntil([&] { return owner.queue.IsEmpty(); }, 10000));
    EXPECT_EQ(File(STOCK_INIT_CACHE), std::string(stocks.begin(), stocks.end()));
    EXPECT_EQ(File(FUTURES_INIT_CACHE), std::string(futures.begin(), futures.end()));
}

TEST_F(InitDataQueueTest, AQueueThatGoesWaitsForItsBuildsAndHandlesNothing) {
    {
        CInitDataQueue queue;
        const std::vector<BYTE> stocks = SampleStockReply().Build(), futures = SampleFuturesReply().Build();
        ASSERT_TRUE(queue.Take(LinkReply(stocks).notify, owner.GetSafeHwnd(), WM_INIT_DATA_BUILT));
        ASSERT_TRUE(queue.Take(LinkReply(futures).notify, owner.GetSafeHwnd(), WM_INIT_DATA_BUILT));
    }
    platform::ProcessPendingEvents();
    EXPECT_EQ(g_StockTable, nullptr);
    EXPECT_EQ(g_FuturesTable, nullptr);
    EXPECT_TRUE(owner.handled.empty());
}

}  // namespace
