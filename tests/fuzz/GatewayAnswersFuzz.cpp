// The own gateway's received bytes through an account's link into the trade bar: the bar runs
// on a frame of its own in a fresh folder, with the futures contracts of the gateway
// simulator's list in the tables; each input is what the link's socket hands over, in reads of
// up to 1,024 bytes: frames, alive bytes, envelopes and the gateway's answers in them. The
// order book starts empty for every input, and the bar's clock ticks after it.
//
// Input: byte 0 picks the account's broker flags (bits 0-1; they steer the position and order
// answers) and the form of the rest (bit 7): the received stream as it stands, or records
// {u16 length, payload} that are framed here, so that mutations reach the answers inside the
// frames (and a payload that opens with 0xFFFF is still taken for an envelope).
//
// LIRANO_FUZZ_RECORD=FOLDER records seeds instead: the account logs in to the gateway
// simulator, queries, trades, cancels and is refused; each session's received stream is
// written to FOLDER as it came (enciphered answers) and as records of the plain answers.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/LinkFrame.h"
#include "market/AppMessages.h"
#include "market/FrameSettings.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "tests/fuzz/FuzzTradeBar.h"
#include "tools/gateway/GatewaySim.h"
#include "tools/gateway/GatewayTrade.h"
#include "trading/book/OrderStatus.h"
#include "trading/gateway/GatewayEnvelope.h"

namespace {

constexpr int16_t kKey = 21;
const BYTE kBrokerFlags[] = { 0, 0x22, '!', 'H' };
constexpr BYTE kRecordsForm = 0x80;  // byte 0: the input is records to frame

// What the link's socket receives: the input in replay, the simulator's bytes (written down)
// in recording.
struct ReceiveSource {
    bool bRecording { false };
    const BYTE* pData { nullptr };
    size_t nLeft { 0 };
    std::vector<BYTE> recorded;
} g_Source;

class CFuzzSocket : public CGatewayLinkSocket {
public:
    using CGatewayLinkSocket::CGatewayLinkSocket;
    int Receive(void* lpBuf, int nBufLen, int nFlags = 0) override {
        if (g_Source.bRecording) {
            const int n = CGatewayLinkSocket::Receive(lpBuf, nBufLen, nFlags);
            if (n > 0) g_Source.recorded.insert(g_Source.recorded.end(), (BYTE*)lpBuf, (BYTE*)lpBuf + n);
            return n;
        }
        const size_t n = std::min(g_Source.nLeft, (size_t)std::max(nBufLen, 0));
        if (n == 0) {
            WSASetLastError(WSAEWOULDBLOCK);
            return SOCKET_ERROR;
        }
        std::memcpy(lpBuf, g_Source.pData, n);
        g_Source.pData += n;
        g_Source.nLeft -= n;
        return (int)n;
    }
    // Replayed sessions answer nothing: what the link sends goes nowhere.
    int Send(const void* lpBuf, int nBufLen, int nFlags = 0) override {
        return g_Source.bRecording ? CGatewayLinkSocket::Send(lpBuf, nBufLen, nFlags) : nBufLen;
    }
    // A replayed link is closed with a reset, which leaves no port waiting out its close: the
    // links that inputs end and the target dials again would otherwise fill the local ports, and
    // the next dial's bind searches them all.
    void Close() override {
        if (!g_Source.bRecording && m_hSocket != INVALID_SOCKET) {
            const LINGER reset { 1, 0 };
            SetSockOpt(SO_LINGER, &reset, sizeof reset);
        }
        CGatewayLinkSocket::Close();
    }
};

class CFuzzLink : public CGatewayLink {
protected:
    std::unique_ptr<CGatewayLinkSocket> NewSocket() override { return std::make_unique<CFuzzSocket>(this); }
};

// Live until the process ends, as the bar does (tests/fuzz/FuzzTradeBar.h).
CTradeBar* g_pBar = nullptr;
CGatewaySimServer* g_pSim = nullptr;
CGatewaySimTrade* g_pTrade = nullptr;
std::string g_InstrumentId;

bool Pump(const std::function<bool()>& done, int ms = 8000) { return PumpFuzz(done, ms); }

AccountRecord& Account() { return g_pBar->m_arAccounts[0]; }
CGatewayLink* Link() { return g_pBar->m_arAccounts.GetSize() ? Account().pGatewayLink.get() : nullptr; }

// The folder, the trade INI with the simulator as the account's server, the tables and the bar.
void MakeBar() {
    MakeFuzzTradeFolder("gw");
    WritePrivateProfileString("TradeBroke", "模拟期货CTP", "80 9999", g_TradeIniPath);
    WritePrivateProfileString("System", "TaIndex", "5", g_TradeIniPath);
    const std::string server = "1 127.0.0.1 " + std::to_string(g_pSim->Port()) + " Lirano Client";
    WritePrivateProfileString("TradeServers", "模拟CTP前置", "0 127.0.0.1 9", g_TradeIniPath);
    WritePrivateProfileString("TradeServers", "模拟网关", server.c_str(), g_TradeIniPath);
    g_InstrumentId = InstallFuzzContracts(g_pTrade->Instruments().All(),
                                          [](const BrokerInstrument& in) { return in.exchange == "SHFE" ? '0' : '\0'; });
    g_pBar = MakeFuzzTradeBar();
}

// The account and its link, dialled as the bar dials a gateway account.
void AddAccount(const char* pszPassword) {
    AccountRecord& r = g_pBar->m_arAccounts[g_pBar->AddAccount()];
    std::strcpy(r.accountId, "88001");
    std::strcpy(r.password, pszPassword);
    r.accountKey = kKey;
    r.brokerIndex = 1;
    r.serverIndex = 1;
    auto* pLink = new CFuzzLink();
    pLink->m_hTradeBar = g_pBar->GetSafeHwnd();
    pLink->m_nServerIndex = 1;
    pLink->m_nBrokerIndex = 1;
    pLink->m_nAccountSlot = r.accountSlot;
    pLink->m_nAccountKey = (WORD)kKey;
    r.pGatewayLink.reset(pLink);
    const std::string host = "127.0.0.1";
    pLink->Dial(GatewayServer { host.c_str(), (UINT)g_pSim->Port(), "Lirano", "Client" });
}

// A connected account for the next input: the link an input closed is dialled again (and taken
// as connected at once: what it would send goes nowhere anyway); an account the bar let go of
// is made again.
void Connect() {
    CGatewayLink* pLink = Link();
    if (pLink && pLink->m_nState == CGatewayLink::kConnected) return;
    if (!pLink) {
        while (g_pBar->m_arAccounts.GetSize()) g_pBar->RemoveAccount(0);
        platform::ProcessPendingEvents();
        AddAccount("123456");
        pLink = Link();
    } else if (pLink->m_nState != CGatewayLink::kConnecting) {
        // (A link the bar's clock dialled again is taken as it stands.)
        pLink->m_tLastAttempt = 0;
        pLink->Dial(GatewayServer { "127.0.0.1", (UINT)g_pSim->Port(), "Lirano", "Client" });
    }
    if (pLink && pLink->m_nState == CGatewayLink::kConnecting) pLink->OnConnect(true);
    if (!Pump([] { return Link() && Link()->m_nState == CGatewayLink::kConnected; })) std::abort();
}

// ---- recording -------------------------------------------------------------------------------

void SendOrderOf(int lots, BYTE flags, double price) { SendFuzzOrder(*g_pBar, Account(), g_InstrumentId, lots, flags, price); }

// The frames of a received stream as an input of records, each envelope opened.
std::vector<BYTE> PlainRecords(const std::vector<BYTE>& stream) {
    std::vector<BYTE> out { kRecordsForm };
    CFrameHeaderReader reader;
    for (size_t i = 0; i < stream.size();) {
        DWORD nLength = 0;
        if (reader.Take(stream[i++], nLength) != CFrameHeaderReader::kHeader) continue;
        if (nLength > stream.size() - i) break;
        std::vector<BYTE> payload(stream.begin() + (ptrdiff_t)i, stream.begin() + (ptrdiff_t)(i + nLength));
        i += nLength;
        std::vector<BYTE> body;
        if (payload.size() >= 2 && payload[0] == 0xFF && payload[1] == 0xFF && OpenGatewayEnvelope(payload.data(), (int)payload.size(), body))
            payload = body;
        if (payload.size() > 0xFFFF) continue;
        out.push_back((BYTE)payload.size());
        out.push_back((BYTE)(payload.size() >> 8));
        out.insert(out.end(), payload.begin(), payload.end());
    }
    return out;
}

// One session against the simulator: log in, then the steps; its stream becomes two seeds.
void RecordSession(const std::filesystem::path& out, const char* pszPassword, const std::function<void()>& steps) {
    ClearFuzzBook(*g_pBar);
    while (g_pBar->m_arAccounts.GetSize()) g_pBar->RemoveAccount(0);
    Pump([] { return false; }, 200);
    g_Source.recorded.clear();
    AddAccount(pszPassword);
    Pump([] { return (Account().loginFlags & ACCOUNT_LOGIN_OK) != 0 || g_Source.recorded.size() > 200; });
    Pump([] { return (Account().loginFlags & ACCOUNT_LOGIN_OK) != 0; }, 2000);
    if (Account().loginFlags & ACCOUNT_LOGIN_OK) steps();
    Pump([] { return false; }, 500);
    std::ofstream file(out.string() + "-stream", std::ios::binary);
    file.put(0);
    file.write(reinterpret_cast<const char*>(g_Source.recorded.data()), (std::streamsize)g_Source.recorded.size());
    const std::vector<BYTE> records = PlainRecords(g_Source.recorded);
    std::ofstream(out.string() + "-records", std::ios::binary).write(reinterpret_cast<const char*>(records.data()), (std::streamsize)records.size());
    std::printf("%s: %zu bytes received, %zu as records\n", out.c_str(), g_Source.recorded.size(), records.size());
}

void Record(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    g_Source.bRecording = true;
    RecordSession(folder / "trade-and-query", "123456", [] {
        for (unsigned kind = 0; kind < 4; ++kind) g_pBar->SendGatewayListQuery(Account(), kind);
        Pump([] { return false; }, 300);
        SendOrderOf(2, 0, 0);
        Pump([] { return g_pBar->m_arFills.GetSize() >= 1 && g_pBar->m_arPositions.GetSize() >= 1; });
        SendOrderOf(1, ORDER_SELL | ORDER_CLOSE, 0);
        Pump([] { return g_pBar->m_arFills.GetSize() >= 2; });
        for (unsigned kind = 0; kind < 4; ++kind) g_pBar->SendGatewayListQuery(Account(), kind);
        Pump([] { return false; }, 500);
    });
    RecordSession(folder / "fill-first-answer-twice", "123456", [] {
        g_pTrade->SetFillBeforeAnswer(true);
        g_pTrade->SetInsertAnswerTwice(true);
        SendOrderOf(1, 0, 0);
        Pump([] { return g_pBar->m_arFills.GetSize() >= 1; });
        Pump([] { return false; }, 300);
        g_pTrade->SetFillBeforeAnswer(false);
        g_pTrade->SetInsertAnswerTwice(false);
    });
    RecordSession(folder / "rest-cancel-leg-notice", "123456", [] {
        const BrokerInstrument* pIn = g_pTrade->Instrument(g_InstrumentId);
        SendOrderOf(3, 0, pIn ? pIn->Tick() : 1);
        Pump([] { return g_pBar->m_arOrders.GetSize() && g_pBar->m_arOrders[0].status == ORDER_QUEUED; });
        g_pBar->CancelOrder(g_pBar->m_arOrders[0], 1);
        Pump([] { return g_pBar->m_arOrders[0].status == ORDER_CANCELLED; });
        Account().legContracts[0] = 0;
        g_pBar->SendMessage(WM_LEG_QUOTE_CHECK, MakeAccountWord(0, (WORD)kKey), 0);
        g_pTrade->SetNotice("交易所通知: 模拟");
        g_pTrade->SetExchangeState(0, 3);
        Pump([] { return false; }, 500);
    });
    RecordSession(folder / "refused-order", "123456", [] {
        SendOrderOf(1, ORDER_SELL | ORDER_CLOSE, 0);
        Pump([] { return g_pBar->m_arOrders.GetSize() && g_pBar->m_arOrders[0].status == ORDER_ERROR; });
    });
    RecordSession(folder / "refused-login", "wrong", [] {});
    while (g_pBar->m_arAccounts.GetSize()) g_pBar->RemoveAccount(0);
    g_Source.bRecording = false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetUpFuzzProcess();
    if (!SetGatewayKey("Tq3#Lw8z")) std::abort();
    const char* pszRecord = getenv("LIRANO_FUZZ_RECORD");
    g_pSim = new CGatewaySimServer(GatewaySimConfig { 0, pszRecord == nullptr });
    if (!g_pSim->Start()) std::abort();
    g_pTrade = new CGatewaySimTrade(*g_pSim, 0, std::vector<GatewaySimAccountConfig> { { "88001", "123456", 1000000.0 } });
    MakeBar();
    if (pszRecord) {
        Record(pszRecord);
        std::fflush(stdout);
        std::_Exit(0);
    }
    StopFuzzBarClock(*g_pBar);
    Connect();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Connect();
    ClearFuzzBook(*g_pBar);
    Account().brokerFlags = kBrokerFlags[data[0] % sizeof kBrokerFlags];
    std::vector<BYTE> framed;
    if (data[0] & kRecordsForm) {
        for (size_t at = 1; at + 2 <= size;) {
            const size_t n = std::min<size_t>(data[at] | data[at + 1] << 8, size - at - 2);
            BYTE header[kFrameHeaderSize];
            WriteFrameHeader(header, (DWORD)n);
            framed.insert(framed.end(), header, header + kFrameHeaderSize);
            framed.insert(framed.end(), data + at + 2, data + at + 2 + n);
            at += 2 + n;
        }
        g_Source.pData = framed.data();
        g_Source.nLeft = framed.size();
    } else {
        g_Source.pData = data + 1;
        g_Source.nLeft = size - 1;
    }
    for (int reads = 0; g_Source.nLeft > 0 && reads < 4096; ++reads) {
        CGatewayLink* pLink = Link();
        if (!pLink || pLink->m_nState != CGatewayLink::kConnected) break;
        pLink->OnReceive();
    }
    g_Source.nLeft = 0;
    platform::ProcessPendingEvents();
    TickFuzzBar(*g_pBar);
    return 0;
}
