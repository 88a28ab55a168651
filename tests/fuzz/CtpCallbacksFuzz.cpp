// The CTP library's receive path into the session's callbacks: one account of a trade bar runs a
// CTP session through our library, whose front is this program; each input becomes frames the
// front sends on the link the library keeps up (answers, returns and flow items with their
// records), which the library checks and hands to the session's callbacks on its own thread,
// and these merge into the bar's book and post to its window. A last error answer of the
// input's own number tells that the library has handed everything over. The book starts empty
// for every input, and the bar's clock ticks after it.
//
// Input: records {u8 callback (an index into the callbacks the library knows), u8 flags (bit 0
// last, 1 record, 2 response info; the callback's shape has the last word), u8 flow (mod 3),
// u8 request id, then the response info and the record as the flags ask, zero-filled when the
// input ends}.
//
// LIRANO_FUZZ_RECORD=FOLDER records seeds instead: the library logs in to the simulated broker
// front through this program, which passes everything on, the account queries and trades, and
// the front's frames become a seed in FOLDER.
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ctp/CtpWire.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "tests/fuzz/CtpFuzzFront.h"
#include "tests/fuzz/FuzzTradeBar.h"
#include "tools/broker/BrokerServer.h"
#include "trading/book/CtpValues.h"
#include "trading/book/OrderStatus.h"
#include "trading/ctp/CtpSession.h"

namespace {

constexpr int16_t kKey = 5;

// The callbacks the library dispatches, by kind.
std::vector<uint16_t> g_Kinds;

// Live until the process ends, as the bar does (tests/fuzz/FuzzTradeBar.h).
CTradeBar* g_pBar = nullptr;
CBrokerServer* g_pBroker = nullptr;
CFuzzFront g_Front;
int32_t g_nSync = 0;
uint32_t g_nSequence[3] {};
std::string g_InstrumentId;

bool Pump(const std::function<bool()>& done, int ms = 8000) { return PumpFuzz(done, ms); }

AccountRecord& Account() { return g_pBar->m_arAccounts[0]; }
CCtpTraderSpi* Spi() {
    return g_pBar->m_arAccounts.GetSize() && Account().pCtpSession ? Account().pCtpSession->m_pSpi.get() : nullptr;
}

void MakeBar() {
    MakeFuzzTradeFolder("ctp");
    g_InstrumentId = InstallFuzzContracts(g_pBroker->Book().Instruments().All(),
                                          [](const BrokerInstrument& in) { return CtpMarketOfExchange(in.exchange.c_str()); });
    g_pBar = MakeFuzzTradeBar();
}

// The account and its session, made as the bar makes a CTP account's session.
void AddAccount() {
    AccountRecord& r = g_pBar->m_arAccounts[g_pBar->AddAccount()];
    std::strcpy(r.accountId, "10001");
    std::strcpy(r.password, "123456");
    r.accountKey = kKey;
    r.brokerIndex = 0;
    r.brokerFlags = BROKER_FLAG_CTP;
    const std::vector<std::string> fronts { "tcp://127.0.0.1:" + std::to_string(g_Front.Port()) };
    r.pCtpSession.reset(new CCtpSession(fronts, "9999", "", CtpSessionAccountOf(r, 0), g_pBar, ""));
}

// The frames of an input, each shaped as its callback must be.
std::vector<uint8_t> FramesOf(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out, record;
    out.reserve(size + 4096);
    size_t at = 0;
    for (int frames = 0; frames < 64 && at + 4 <= size; ++frames) {
        const uint16_t kind = g_Kinds[data[at] % g_Kinds.size()];
        uint16_t flags = data[at + 1] & (ctpwire::kLast | ctpwire::kHasRecord | ctpwire::kHasInfo);
        const uint8_t flow = (uint8_t)(data[at + 2] % 3);
        const int32_t requestId = data[at + 3];
        at += 4;
        const ctpwire::CallbackShape shape = ctpwire::CallbackShapeOf(kind);
        switch (shape.form) {
        case ctpwire::CallbackForm::kReturn: flags = ctpwire::kHasRecord; break;
        case ctpwire::CallbackForm::kErrorReturn: flags = ctpwire::kHasRecord | ctpwire::kHasInfo; break;
        case ctpwire::CallbackForm::kError: flags = (uint16_t)((flags & ctpwire::kLast) | ctpwire::kHasInfo); break;
        default: break;
        }
        // What the input still holds of a field, zero-filled after its end.
        const auto take = [&](void* pField, size_t n) {
            const size_t k = std::min(n, size - at);
            std::memset(pField, 0, n);
            if (k) std::memcpy(pField, data + at, k);
            at += k;
        };
        CThostFtdcRspInfoField rsp {};
        if (flags & ctpwire::kHasInfo) take(&rsp, sizeof rsp);
        record.resize(shape.recordSize);
        if (flags & ctpwire::kHasRecord) take(record.data(), shape.recordSize);
        const uint32_t sequence = flow ? ++g_nSequence[flow] : 0;
        const std::vector<uint8_t> frame = ctpwire::EncodeFrame(kind, requestId, flags, flow, sequence, (flags & ctpwire::kHasInfo) ? &rsp : nullptr,
                                                                (flags & ctpwire::kHasRecord) && shape.recordSize ? record.data() : nullptr,
                                                                shape.recordSize);
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

// An error answer of the input's own number, the last thing the front sends for it.
std::vector<uint8_t> SyncFrame() {
    CThostFtdcRspInfoField info {};
    info.ErrorID = kFuzzCtpMark | ++g_nSync;
    ctpwire::SetText(info.ErrorMsg, "fuzz");
    return ctpwire::EncodeFrame(ctpwire::CallbackKind(ctpwire::spi::OnRspError), 0, ctpwire::kLast | ctpwire::kHasInfo, 0, 0, &info,
                                nullptr, 0);
}

// Whether the library handed over the error answer nId before the bar let go of the session;
// nReports: the bar's CTP reports before it was sent. What the callbacks posted is handled in
// one go once the answer (or a failed login, or a drop) was reported.
bool Synced(int32_t nId, int nReports, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        const bool bReported = left > 0 && WaitForFuzzCtpReport(nReports, left);
        nReports = FuzzCtpReports();
        platform::ProcessPendingEvents();
        if (!Spi()) return false;
        if (FuzzCtpMarkSeen() >= nId) return true;
        if (!bReported) return false;
    }
}

// A fresh account whose session has its link up: an input made the bar let go of the session
// (a refused login) or the library drop its link.
void Renew() {
    while (g_pBar->m_arAccounts.GetSize()) g_pBar->RemoveAccount(0);
    platform::ProcessPendingEvents();
    const int nLinks = g_Front.Links();
    AddAccount();
    for (int i = 0; i < 20; ++i) {
        // The front's thread takes the link; the bar's window has nothing to do meanwhile.
        if (!g_Front.WaitForLink(nLinks, 3000)) continue;
        const int nReports = FuzzCtpReports();
        g_Front.Send(SyncFrame());
        if (Synced(kFuzzCtpMark | g_nSync, nReports, 3000)) return;
    }
    std::abort();
}

// ---- recording -------------------------------------------------------------------------------

void SendOrderOf(int lots, BYTE flags, double price) { SendFuzzOrder(*g_pBar, Account(), g_InstrumentId, lots, flags, price); }

// Runs the bar's query scheduler on a clock two seconds on each turn, and confirms a shown
// settlement, until done() holds.
bool RunUntil(const std::function<bool()>& done, int ms = 15000) {
    return Pump(
        [&] {
            if (done()) return true;
            if (CCtpTraderSpi* pSpi = Spi()) {
                if (pSpi->m_nLoginState & CTP_LOGIN_SENT && !pSpi->m_bSettlementConfirmed) pSpi->ConfirmSettlement();
                platform::AdvanceFakeClock(2000);
                pSpi->SendPendingQueries();
            }
            platform::ProcessPendingEvents(100);
            return done();
        },
        ms);
}

// The front's frames after its welcome, as an input: every callback frame of a known kind.
std::vector<uint8_t> InputOf(const std::vector<uint8_t>& stream) {
    ctpwire::FrameReader reader;
    reader.Feed(stream.data(), stream.size());
    std::vector<uint8_t> out;
    ctpwire::Frame f;
    std::string error;
    while (reader.Next(f, error) == ctpwire::FrameReader::kFrame) {
        const auto it = std::find(g_Kinds.begin(), g_Kinds.end(), f.header.kind);
        if (it == g_Kinds.end()) continue;
        out.push_back((uint8_t)(it - g_Kinds.begin()));
        out.push_back((uint8_t)f.header.flags);
        out.push_back(f.header.flow);
        out.push_back((uint8_t)f.header.requestId);
        if (f.info) out.insert(out.end(), f.info, f.info + sizeof(CThostFtdcRspInfoField));
        if (f.record) out.insert(out.end(), f.record, f.record + f.recordSize);
    }
    return out;
}

void Record(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    AddAccount();
    RunUntil([] { return Spi() && Spi()->m_bSettlementConfirmed; });
    RunUntil([] { return false; }, 4000);  // the login's queries
    SendOrderOf(2, 0, 0);
    RunUntil([] { return g_pBar->m_arFills.GetSize() >= 1; }, 6000);
    const BrokerInstrument* pIn = g_pBroker->Book().Instruments().Find(g_InstrumentId);
    SendOrderOf(3, 0, pIn ? pIn->Tick() : 1);
    RunUntil([] { return g_pBar->m_arOrders.GetSize() >= 2 && g_pBar->m_arOrders[1].status == ORDER_QUEUED; }, 4000);
    if (g_pBar->m_arOrders.GetSize() >= 2) g_pBar->CancelOrder(g_pBar->m_arOrders[1], 1);
    SendOrderOf(1, ORDER_SELL | ORDER_CLOSE_TODAY, 0);
    SendOrderOf(9, ORDER_SELL | ORDER_CLOSE, 0);
    RunUntil([] { return false; }, 6000);
    const std::vector<uint8_t> input = InputOf(g_Front.Recorded());
    std::ofstream(folder / "login-trade-query", std::ios::binary)
        .write(reinterpret_cast<const char*>(input.data()), (std::streamsize)input.size());
    std::printf("%s: %zu bytes from %zu received\n", (folder / "login-trade-query").c_str(), input.size(), g_Front.Recorded().size());
    Account().pCtpSession->m_pSpi->m_bClosing = 1;
    Account().pCtpSession.reset();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetUpFuzzProcess();
    {
        // The library starts two threads for every session an input ends, and the sanitizer
        // clears the shadow of each new thread's whole stack: small stacks keep that cheap.
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, 1 << 20);
        pthread_setattr_default_np(&attr);
        pthread_attr_destroy(&attr);
    }
    platform::SetFakeClock(CTime(2026, 3, 10, 10, 0, 0).GetTime(), 0);  // the tests' RunUntil moves it
    for (int slot = 0; slot < 160; ++slot) {
        const uint16_t kind = ctpwire::CallbackKind(slot);
        if (ctpwire::CallbackShapeOf(kind).form != ctpwire::CallbackForm::kNone) g_Kinds.push_back(kind);
    }
    const char* pszRecord = getenv("LIRANO_FUZZ_RECORD");
    BrokerConfig config;
    config.nSeed = 11;
    config.nQueriesPerSecond = 100;
    config.nMatchIntervalMs = 0;
    BrokerAccountConfig a;
    a.broker = "9999";
    a.user = "10001";
    a.password = "123456";
    config.accounts.push_back(a);
    g_pBroker = new CBrokerServer(config);
    if (pszRecord && !g_pBroker->Start(0)) std::abort();
    if (!g_Front.Start(pszRecord ? (int)g_pBroker->Port() : 0)) std::abort();
    MakeBar();
    if (pszRecord) {
        Record(pszRecord);
        std::fflush(stdout);
        std::_Exit(0);
    }
    StopFuzzBarClock(*g_pBar);
    Renew();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bar's clock takes away an account whose login failed.
    if (!Spi()) Renew();
    ClearFuzzBook(*g_pBar);
    std::vector<uint8_t> frames = FramesOf(data, size);
    const std::vector<uint8_t> sync = SyncFrame();
    frames.insert(frames.end(), sync.begin(), sync.end());
    const int nReports = FuzzCtpReports();
    g_Front.Send(std::move(frames));
    if (!Synced(kFuzzCtpMark | g_nSync, nReports, 10000)) Renew();
    TickFuzzBar(*g_pBar);
    platform::ProcessPendingEvents();
    return 0;
}
