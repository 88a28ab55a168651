// The client's station link through the station simulators: login with a typed or a saved
// password, refusal, alive sign, initial-data time-out, reconnection to the partner station,
// station messages and the dispatch of replies.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "framework/Requesters.h"
#include "framework/RichTextViewer.h"
#include "market/AppPaths.h"
#include "market/DynamicMenus.h"
#include "market/EnterDat.h"
#include "market/InitData.h"
#include "market/InstrumentTables.h"
#include "market/NewsTitles.h"
#include "platform/dialogs/MessageBox.h"
#include "shell/ConnectProgressDlg.h"
#include "tests/integration/LinkClientFixture.h"
#include "tools/station/InitialData.h"

namespace {

std::vector<BYTE> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

std::vector<BYTE> InitRequest(WORD type, DWORD stamp) {
    std::vector<BYTE> r(19, 0);
    std::memcpy(&r[0], &type, 2);
    std::memcpy(&r[13], &stamp, 4);
    return r;
}

// A reply of the given type to a requester id, with some payload behind the header.
std::vector<BYTE> Reply(WORD type, DWORD requester) {
    std::vector<BYTE> r(20, 0x5A);
    RequestHeader h { type, 0, requester, 7, 0 };
    std::memcpy(r.data(), &h, sizeof h);
    return r;
}

}  // namespace

TEST_F(LinkClientTest, TypedPasswordLogsInAsksForTheInitialDataAndIsSaved) {
    ASSERT_NE(StartClient(), nullptr);
    EXPECT_EQ(LoginSeam::calls, 1);
    const StationLogin& login = m_station[0]->LastSession()->Login();
    EXPECT_EQ(login.nLoginType, 11);
    EXPECT_EQ(login.strUser, "trader");
    EXPECT_EQ(login.strPassword, "pass123");
    EXPECT_EQ(login.nClientValue, 462);

    // A first start asks for the full stock data and the futures data, both with stamp 0.
    ASSERT_TRUE(Pump([&] { return m_station[0]->Frames().size() >= 2; }));
    auto frames = m_station[0]->Frames();
    EXPECT_EQ(frames[0], InitRequest(0x101, 0));
    EXPECT_EQ(frames[1], InitRequest(0x8101, 0));
    EXPECT_EQ(m_pFrame->m_tInitRequested, m_tStart);

    // The replies build the tables and the lookup rows and end the wait.
    ASSERT_TRUE(Pump([&] { return !m_pFrame->m_bStockInitPending && !m_pFrame->m_bFuturesInitPending; }));
    EXPECT_GT(g_StockCount, 0);
    EXPECT_GT(g_FuturesCount, 0);
    // One row per instrument, then the menu blocks, quick codes and user blocks (the shipped
    // folder has no formula of the wizard's types).
    CGridCtrl& list = m_pFrame->m_CodeLookup.GetList();
    int instrumentRows = 0;
    for (int row = 0; row < list.m_nRows; ++row) instrumentRows += list.GetRowKey(row) < LOOKUP_INSTRUMENT_ROWS_END;
    EXPECT_EQ(instrumentRows, g_StockCount + g_FuturesCount);
    EXPECT_EQ((size_t)list.m_nRows, (size_t)instrumentRows + MenuCodeRows().size() + UserBlockCodeRows().size());
    EXPECT_EQ(m_pFrame->m_pConnectDlg, nullptr);
    TickAfter(1);
    EXPECT_EQ(m_pFrame->m_tInitRequested, 0);

    // The password is kept protected for the next start, the user in the profile.
    CString saved;
    LoadSavedPassword(saved);
    EXPECT_EQ(saved, "pass123");
    const auto file = ReadFileBytes(Native("Enter.dat"));
    EXPECT_EQ(std::search(file.begin(), file.end(), saved.c_str(), saved.c_str() + 7), file.end());
    EXPECT_EQ(m_app.GetProfileString("行情主站", "UID", ""), "trader");
    EXPECT_TRUE(m_messages.empty());
}

struct PasswordCase {
    const char* manualPwd;  // null: not in the profile (the shipped one has 0)
    const char* saved;
    int dialogCalls;
    const char* loginPassword;
};
class SavedPasswordTest : public LinkClientTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(SavedPasswordTest, DialogOnlyWhenAskedOrNothingSaved) {
    const auto& c = GetParam();
    WritePrivateProfileString("行情主站", "ManualPwd", c.manualPwd, Native("vmClient.INI").c_str());
    Profile("行情主站", "UID", "trader");
    if (*c.saved) {
        g_EnterDatPath = Native("Enter.dat").c_str();  // start-up sets the same path
        ASSERT_TRUE(SaveSavedPassword(c.saved));
    }
    ASSERT_NE(StartClient(), nullptr);
    EXPECT_EQ(LoginSeam::calls, c.dialogCalls);
    if (c.dialogCalls) {
        EXPECT_EQ(LoginSeam::askedUser, "trader");
        EXPECT_EQ(LoginSeam::askedPassword, c.saved);
    }
    EXPECT_EQ(m_station[0]->LastSession()->Login().strPassword, c.loginPassword);
}
INSTANTIATE_TEST_SUITE_P(ManualPwd, SavedPasswordTest, ::testing::Values(
    PasswordCase{"0", "saved9", 0, "saved9"},
    PasswordCase{"0", "", 1, "pass123"},
    PasswordCase{"1", "saved9", 1, "pass123"},
    PasswordCase{nullptr, "saved9", 1, "pass123"}));

TEST_F(LinkClientTest, PasswordOfTwentyBytesIsUsedButNotSavedAndTheUserIsTold) {
    LoginSeam::answerPassword = "abcdefghij0123456789";
    ASSERT_NE(StartClient(), nullptr);
    EXPECT_EQ(m_station[0]->LastSession()->Login().strPassword, "abcdefghij0123456789");
    CString saved;
    LoadSavedPassword(saved);
    EXPECT_EQ(saved, "");
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("未能保存"), std::string::npos);
}

TEST_F(LinkClientTest, CancelledDialogDoesNotConnect) {
    LoginSeam::answer = IDCANCEL;
    ASSERT_NE(StartClient(false), nullptr);
    ASSERT_TRUE(Pump([&] { return LoginSeam::calls == 1; }));
    PumpFor(200);
    EXPECT_EQ(m_pFrame->m_hLink, nullptr);
    EXPECT_EQ(m_station[0]->Count(StationLogEntry::kConnect), 0);
}

TEST_F(LinkClientTest, RefusedLoginShowsTheStationsText) {
    m_station[0]->Config().loginMode = StationConfig::kRefuse;
    m_station[0]->Config().strRefusal = "该用户已过期,请与客服联系!";
    ASSERT_NE(StartClient(false), nullptr);
    ASSERT_TRUE(Pump([&] { return m_messages.size() >= 2; }));
    EXPECT_EQ(m_messages[0], "该用户已过期,请与客服联系!");
    EXPECT_EQ(m_messages[1], "连接主站失败!");  // the close that follows a refusal
    EXPECT_EQ(m_pFrame->m_hLink, nullptr);
    EXPECT_FALSE(m_pFrame->m_bLoggedIn);
    PumpFor(200);
    EXPECT_EQ(m_station[1]->Count(StationLogEntry::kConnect), 0);  // no reconnect after a refusal
}

TEST_F(LinkClientTest, AliveSignGoesOutAfterSeventySecondsWithoutTraffic) {
    // No pages: the quote list of the shipped start screen refreshes on its own.
    Profile("System", "启动屏幕", nullptr);
    ASSERT_NE(StartClient(), nullptr);
    // Every reply to the login's requests is in (the news catch-up too): none moves the clock later.
    ASSERT_TRUE(Pump([&] { return !m_pFrame->m_bStockInitPending && !m_pFrame->m_bFuturesInitPending && g_NewsTitleCount > 0; }));
    ASSERT_TRUE(WaitForLoginQuotes());
    TickAfter(70);
    PumpFor(150);
    EXPECT_EQ(m_station[0]->Count(StationLogEntry::kAlive), 0);
    TickAfter(1);
    ASSERT_TRUE(Pump([&] { return m_station[0]->Count(StationLogEntry::kAlive) == 1; }));

    // A request sent restarts the 70 seconds.
    TickAfter(40);
    RequestHeader request { 0x0301, 0, 0, 1, 0 };  // not answered
    m_pFrame->SendRequest(&request, (int)sizeof request, nullptr);
    TickAfter(40);
    PumpFor(150);
    EXPECT_EQ(m_station[0]->Count(StationLogEntry::kAlive), 1);
    TickAfter(31);
    ASSERT_TRUE(Pump([&] { return m_station[0]->Count(StationLogEntry::kAlive) == 2; }));
}

TEST_F(LinkClientTest, StationsAliveSignRestartsTheSeventySeconds) {
    ASSERT_NE(StartClient(), nullptr);
    ASSERT_TRUE(Pump([&] { return !m_pFrame->m_bFuturesInitPending && g_NewsTitleCount > 0; }));
    ASSERT_TRUE(WaitForLoginQuotes());
    TickAfter(60);
    m_station[0]->LastSession()->SendAlive();
    ASSERT_TRUE(Pump([&] { return g_LastSendTime == m_tStart + 60; }));
    TickAfter(20);
    PumpFor(150);
    EXPECT_EQ(m_station[0]->Count(StationLogEntry::kAlive), 0);
}

struct CacheCase {
    bool stockCache;
    bool futuresCache;
    BYTE fromCache;     // m_bInitFromCache afterwards
    bool futuresBuilt;  // the futures table came from the cache
};
class InitTimeoutTest : public LinkClientTest, public ::testing::WithParamInterface<CacheCase> {};

TEST_P(InitTimeoutTest, ReplaysTheCacheAndDropsTheLink) {
    const auto& c = GetParam();
    // Cache files as an earlier session of the station left them.
    CStationServer source;
    auto stockRequest = InitRequest(0x101, 0), futuresRequest = InitRequest(0x8101, 0);
    const auto stock = source.InitialData().StockReply(stockRequest.data(), (int)stockRequest.size());
    const auto futures = source.InitialData().FuturesReply(futuresRequest.data(), (int)futuresRequest.size());
    if (c.stockCache) std::ofstream(Native("RereZevu0.dat"), std::ios::binary).write((const char*)stock.data(), (std::streamsize)stock.size());
    if (c.futuresCache) std::ofstream(Native("RereZevu1.dat"), std::ios::binary).write((const char*)futures.data(), (std::streamsize)futures.size());

    m_station[0]->Config().bSilent = true;
    ASSERT_NE(StartClient(), nullptr);
    // The initial data and the news catch-up.
    ASSERT_TRUE(Pump([&] { return m_station[0]->Frames().size() >= 3; }));
    TickAfter(80);
    EXPECT_TRUE(m_pFrame->m_hLink);
    EXPECT_EQ(m_pFrame->m_bInitFromCache, 0);
    TickAfter(1);
    EXPECT_EQ(m_pFrame->m_bInitFromCache, c.fromCache);
    EXPECT_EQ(m_pFrame->m_tInitRequested, 0);
    EXPECT_EQ(g_StockCount > 0, c.stockCache);
    EXPECT_EQ(g_FuturesCount > 0, c.futuresBuilt);
    // A replay is not written back: the files are as they were.
    if (c.stockCache) {
        EXPECT_EQ(ReadFileBytes(Native("RereZevu0.dat")), stock);
    }
    if (c.futuresCache) {
        EXPECT_EQ(ReadFileBytes(Native("RereZevu1.dat")), futures);
    }

    // The link is dropped and rebuilt on the partner station.
    ASSERT_TRUE(Pump([&] { return m_station[1]->Count(StationLogEntry::kLogin) == 1 && m_pFrame->m_bLoggedIn; }));
    ASSERT_TRUE(Pump([&] { return !m_station[1]->Frames().empty(); }));
    const auto types = RequestTypes(*m_station[1]);
    if (c.stockCache) {
        // The replayed stock data are today's: only what changed since their stamp is asked for.
        ASSERT_EQ(types[0], 0x111);
        DWORD stamp;
        std::memcpy(&stamp, &m_station[1]->Frames()[0][13], 4);
        DWORD cached;
        std::memcpy(&cached, &stock[10], 4);
        EXPECT_EQ(stamp, cached);
    } else {
        EXPECT_EQ(types[0], 0x101);
    }
}
INSTANTIATE_TEST_SUITE_P(Caches, InitTimeoutTest, ::testing::Values(
    CacheCase{true, true, 1, true},
    CacheCase{false, true, 0, false},   // no stock cache: the futures cache is not replayed
    CacheCase{true, false, 0, false}));

TEST_F(LinkClientTest, ClosedLinkReconnectsToThePartnerAndBack) {
    ASSERT_NE(StartClient(), nullptr);
    ASSERT_TRUE(Pump([&] { return !m_pFrame->m_bFuturesInitPending; }));
    EXPECT_EQ(g_CurStationIndex, 0);

    m_station[0]->CloseSessions();
    ASSERT_TRUE(Pump([&] { return m_station[1]->Count(StationLogEntry::kLogin) == 1 && m_pFrame->m_bLoggedIn; }));
    EXPECT_EQ(g_CurStationIndex, 1);
    EXPECT_EQ(m_app.GetProfileInt("行情主站", "当前站", -1), 1u);
    EXPECT_EQ(m_pFrame->m_nReconnect, 0);  // the login after a reconnect ends it
    // The tables are held: only the stock data since the stamp are asked for.
    ASSERT_TRUE(Pump([&] { return !m_station[1]->Frames().empty(); }));
    EXPECT_EQ(TypeOf(m_station[1]->Frames()[0]), 0x111);

    m_station[1]->CloseSessions();
    ASSERT_TRUE(Pump([&] { return m_station[0]->Count(StationLogEntry::kLogin) == 2 && m_pFrame->m_bLoggedIn; }));
    EXPECT_EQ(g_CurStationIndex, 0);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(LinkClientTest, UserDisconnectIsNotFollowedByAReconnect) {
    ASSERT_NE(StartClient(), nullptr);
    m_pFrame->SendMessage(WM_COMMAND, 32772, 0);
    ASSERT_TRUE(Pump([&] { return m_pFrame->m_hLink == nullptr && !m_pFrame->m_bLoggedIn; }));
    PumpFor(1200);  // longer than the reconnect's wait
    EXPECT_EQ(m_station[0]->Count(StationLogEntry::kConnect) + m_station[1]->Count(StationLogEntry::kConnect), 1);
    EXPECT_EQ(m_pFrame->m_nReconnect, 1);
}

TEST_F(LinkClientTest, FailedReconnectOffersTheManualConnect) {
    ASSERT_NE(StartClient(), nullptr);
    m_answer = IDNO;
    m_station[1]->Stop();  // the partner is not there
    m_station[0]->CloseSessions();
    ASSERT_TRUE(Pump([&] { return !m_messages.empty(); }));
    EXPECT_EQ(m_messages[0], "断线后自动重连失败,想手动连接吗?");
    EXPECT_EQ(m_pFrame->m_nReconnect, 1);
}

TEST_F(LinkClientTest, FailureOfAReplacedConnectionLeavesTheLiveLinkAlone) {
    ASSERT_NE(StartClient(), nullptr);
    const VMHANDLE live = m_pFrame->m_hLink;
    int gone = 0;
    VMNotifyFailed failed { (int32_t)sizeof(VMNotifyFailed), VMN_FAILED, reinterpret_cast<VMHANDLE>(&gone), 0, nullptr };
    m_pFrame->SendMessage(g_WmLinkNotify, 0, (LPARAM)&failed);
    VMNotifyClosed closed { (int32_t)sizeof(VMNotifyClosed), VMN_CLOSED, reinterpret_cast<VMHANDLE>(&gone), 1 };
    m_pFrame->SendMessage(g_WmLinkNotify, 0, (LPARAM)&closed);
    EXPECT_EQ(m_pFrame->m_hLink, live);
    EXPECT_TRUE(m_pFrame->m_bLoggedIn);
    EXPECT_TRUE(m_messages.empty());
}

struct VersionCase {
    int32_t newest;
    int32_t min;
    bool requests;  // the initial data are asked for
};
class StationVersionTest : public LinkClientTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(StationVersionTest, MinimumAboveOursStopsTheLogin) {
    const auto& c = GetParam();
    m_station[0]->Config().nNewestVersion = c.newest;
    m_station[0]->Config().nMinVersion = c.min;
    ASSERT_NE(StartClient(), nullptr);
    EXPECT_EQ(g_StationNewestVersion, c.newest);
    EXPECT_EQ(g_StationMinVersion, c.min);
    EXPECT_EQ(g_ServerId, 1);
    if (c.requests) {
        // The care-quote request may come between them.
        ASSERT_TRUE(Pump([&] {
            const auto types = RequestTypes(*m_station[0]);
            return std::find(types.begin(), types.end(), (WORD)0x6A10) != types.end();
        }));
        const auto types = RequestTypes(*m_station[0]);
        EXPECT_EQ(std::vector<WORD>(types.begin(), types.begin() + 2), (std::vector<WORD> { 0x101, 0x8101 }));
    } else {
        PumpFor(300);
        EXPECT_TRUE(m_station[0]->Frames().empty());
        ASSERT_NE(m_pFrame->m_pConnectDlg, nullptr);
        CString text;
        m_pFrame->m_pConnectDlg->GetDlgItemText(1003, text);
        EXPECT_EQ(text, "版本太旧, 升级完成后您才能使用...");
        EXPECT_EQ(m_pFrame->m_tInitRequested, 0);
    }
}
INSTANTIATE_TEST_SUITE_P(Versions, StationVersionTest, ::testing::Values(
    VersionCase{462, 462, true},
    VersionCase{463, 462, true},
    VersionCase{463, 463, false},
    VersionCase{462, 463, true}));  // a minimum only counts with a newer version on offer

struct MessageCase {
    int textBytes;
    int declared;
    bool shown;
};
class StationMessageTest : public LinkClientTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(StationMessageTest, ShownOnlyWhenItsLengthFits) {
    const auto& c = GetParam();
    ASSERT_NE(StartClient(), nullptr);
    ASSERT_TRUE(Pump([&] { return !m_pFrame->m_bFuturesInitPending; }));
    std::string text(c.textBytes, 'a');
    m_station[0]->LastSession()->SendFrame(StationMessage(text.c_str(), 0, c.declared));
    // A notice without text comes after it: once it is seen, the message was handled.
    m_station[0]->LastSession()->SendFrame(StationMessage("", 100, 0));
    ASSERT_TRUE(Pump([&] { return m_pFrame->m_bStationNotice == 1; }));
    if (!c.shown) {
        EXPECT_EQ(m_pFrame->m_pStationMsgViewer, nullptr);
        return;
    }
    ASSERT_NE(m_pFrame->m_pStationMsgViewer, nullptr);
    EXPECT_EQ(m_pFrame->m_pStationMsgViewer->m_strText.GetLength(), c.declared);
    CString title;
    m_pFrame->m_pStationMsgViewer->GetWindowText(title);
    EXPECT_EQ(title, "主站消息");
}
INSTANTIATE_TEST_SUITE_P(Lengths, StationMessageTest, ::testing::Values(
    MessageCase{4999, 4999, true},
    MessageCase{5000, 5000, false},
    MessageCase{12, 12, true},
    MessageCase{50, 51, false},    // longer than what came
    MessageCase{50, 0, false}));

TEST_F(LinkClientTest, NewStationMessageReplacesTheShownOne) {
    m_station[0]->Config().strLoginMessage = "今日夜盘休市";
    ASSERT_NE(StartClient(), nullptr);
    ASSERT_TRUE(Pump([&] { return m_pFrame->m_pStationMsgViewer != nullptr; }));
    HWND first = m_pFrame->m_pStationMsgViewer->GetSafeHwnd();
    EXPECT_EQ(m_pFrame->m_pStationMsgViewer->m_strText, "今日夜盘休市");
    m_station[0]->BroadcastStationMessage("明日正常交易");
    ASSERT_TRUE(Pump([&] { return m_pFrame->m_pStationMsgViewer && m_pFrame->m_pStationMsgViewer->GetSafeHwnd() != first; }));
    EXPECT_FALSE(::IsWindow(first));
    EXPECT_EQ(m_pFrame->m_pStationMsgViewer->m_strText, "明日正常交易");
}

// A station's message that comes while a box is open waits for it and shows after it.
TEST_F(LinkClientTest, AStationMessageWaitsForTheBoxOpenWhenItCame) {
    ASSERT_NE(StartClient(), nullptr);
    ASSERT_TRUE(Pump([&] { return !m_pFrame->m_bFuturesInitPending; }));
    bool bShownUnderTheBox = true;
    platform::SetMessageBoxHook([&](const CString&, const CString&, UINT) {
        m_pFrame->m_bStationNotice = 0;
        m_station[0]->BroadcastStationMessage("明日正常交易");
        // A notice without text comes after it: once it is seen, the message was handled.
        m_station[0]->LastSession()->SendFrame(StationMessage("", 100, 0));
        Pump([&] { return m_pFrame->m_bStationNotice == 1; });
        bShownUnderTheBox = m_pFrame->m_pStationMsgViewer != nullptr;
        return IDOK;
    });
    EXPECT_EQ(::MessageBox(m_pFrame->GetSafeHwnd(), "合约: rb2510", "Lirano下单确认", MB_OKCANCEL), IDOK);
    EXPECT_FALSE(bShownUnderTheBox);
    ASSERT_TRUE(Pump([&] { return m_pFrame->m_pStationMsgViewer != nullptr; }));
    EXPECT_EQ(m_pFrame->m_pStationMsgViewer->m_strText, "明日正常交易");
}

struct ReplyCase {
    WORD type;
    bool delivered;
};
class ReplyDispatchTest : public LinkClientTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ReplyDispatchTest, ReachesTheLiveRequestingViewUpTo0x9000) {
    const auto& c = GetParam();
    ASSERT_NE(StartClient(), nullptr);
    ASSERT_TRUE(Pump([&] { return !m_pFrame->m_bFuturesInitPending; }));
    CBasePageView* pView = AddPageView();
    ASSERT_NE(pView, nullptr);
    CStationSession* session = m_station[0]->LastSession();
    session->SendFrame(Reply(c.type, pView->m_nRequesterId));
    session->SendFrame(Reply(0x0301, pView->m_nRequesterId));  // a marker behind it
    ASSERT_TRUE(Pump([&] { return !CReplyRecorder::s_types.empty() && CReplyRecorder::s_types.back() == 0x0301; }));
    const std::vector<WORD> expected = c.delivered ? std::vector<WORD> { c.type, 0x0301 } : std::vector<WORD> { 0x0301 };
    EXPECT_EQ(CReplyRecorder::s_types, expected);
}
INSTANTIATE_TEST_SUITE_P(Types, ReplyDispatchTest, ::testing::Values(
    ReplyCase{0x9000, true},
    ReplyCase{0x9001, false},
    ReplyCase{0xE000, false},
    ReplyCase{0x0CE0, false},
    ReplyCase{0x0210, true}));

TEST_F(LinkClientTest, ReplyToAViewThatIsGoneIsDropped) {
    ASSERT_NE(StartClient(), nullptr);
    ASSERT_TRUE(Pump([&] { return !m_pFrame->m_bFuturesInitPending; }));
    CBasePageView* pLive = AddPageView();
    CBasePageView* pGone = AddPageView();
    ASSERT_TRUE(pLive && pGone);
    const DWORD goneId = pGone->m_nRequesterId;
    pGone->DestroyWindow();
    platform::ProcessPendingEvents();
    EXPECT_EQ(FindRequester(goneId), nullptr);
    // A requester that is alive but no view of the page document gets nothing either.
    CWnd other;
    const DWORD otherId = RegisterRequester(&other);

    CStationSession* session = m_station[0]->LastSession();
    session->SendFrame(Reply(0x0302, goneId));
    session->SendFrame(Reply(0x0303, otherId));
    session->SendFrame(Reply(0x0301, pLive->m_nRequesterId));
    ASSERT_TRUE(Pump([&] { return !CReplyRecorder::s_types.empty(); }));
    EXPECT_EQ(CReplyRecorder::s_types, std::vector<WORD> { 0x0301 });
    RevokeRequester(otherId);
}

TEST_F(LinkClientTest, RequestsAreStampedWithTheViewAndDroppedWithoutALink) {
    ASSERT_NE(StartClient(), nullptr);
    // The care-quote request and the news catch-up follow the futures data.
    ASSERT_TRUE(Pump([&] {
        return !m_pFrame->m_bFuturesInitPending && g_NewsTitleCount > 0 && m_station[0]->Frames().size() >= 4;
    }));
    m_station[0]->ClearLog();
    CBasePageView* pView = AddPageView();
    ASSERT_NE(pView, nullptr);
    RequestHeader request { 0x0301, 0x1234, 0xDEADBEEF, 9, 1 };
    pView->SendRequest(&request, (int)sizeof request);
    m_pFrame->SendRequestFor(&request, (int)sizeof request, 77);
    m_pFrame->SendPaneReset();
    // Only this test's frames, from the view's request on: a late pane reset or follow-up of
    // the start may still come in.
    const auto ours = [&] {
        std::vector<std::vector<BYTE>> kept;
        for (const auto& frame : m_station[0]->Frames()) {
            RequestHeader h;
            if (frame.size() < sizeof h) continue;
            std::memcpy(&h, frame.data(), sizeof h);
            if (kept.empty() && !(h.type == 0x0301 && h.requester == pView->m_nRequesterId)) continue;
            if (h.type == 0x5000 || (h.type == 0x0301 && (h.requester == pView->m_nRequesterId || h.requester == 77u)))
                kept.push_back(frame);
        }
        return kept;
    };
    ASSERT_TRUE(Pump([&] { return ours().size() >= 3; }));
    auto frames = ours();
    ASSERT_EQ(frames.size(), 3u);
    RequestHeader h;
    std::memcpy(&h, frames[0].data(), sizeof h);
    EXPECT_EQ(h.paneId, 0);  // a view outside the layout has no pane
    EXPECT_EQ(h.requester, pView->m_nRequesterId);
    EXPECT_EQ(h.seq, 9);
    std::memcpy(&h, frames[1].data(), sizeof h);
    EXPECT_EQ(h.requester, 77u);
    std::memcpy(&h, frames[2].data(), sizeof h);
    EXPECT_EQ(frames[2].size(), 12u);
    EXPECT_EQ(h.type, 0x5000);
    EXPECT_EQ(h.seq, 333);

    // While a file transfer runs nothing goes out; SendRequestFor answers the transfer.
    CWnd transfer;
    m_pFrame->m_pFileTransfer = &transfer;
    EXPECT_EQ(m_pFrame->SendRequestFor(&request, (int)sizeof request, 77), &transfer);
    m_pFrame->SendPaneReset();
    m_pFrame->m_pFileTransfer = nullptr;
    m_pFrame->SendPaneReset();
    ASSERT_TRUE(Pump([&] { return ours().size() >= 4; }));
    frames = ours();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(TypeOf(frames[3]), 0x5000);
}
