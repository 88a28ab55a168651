// The update download: the link the station's versions choose, the worker against the
// simulated station's web side, and the rule that only a complete, signed updater ever runs.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "platform/core/Signature.h"
#include "shell/UpdateDownload.h"
#include "tests/shell/RunningFrame.h"
#include "tools/station/UpdateFiles.h"

namespace {

// Binary mode keeps the bytes exactly as given, which the signatures depend on. The temporary
// stream closes at the end of the statement, so the file is complete for whoever reads it next.
void WriteBytes(const std::string& path, const std::vector<BYTE>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

// Points the profile at the vmClient.INI of the test's own client folder, so the links and the
// public key read by the code under test come from there.
class UpdateFilesTest : public ClientFolder {
protected:
    void SetUp() override {
        ClientFolder::SetUp();
        SetProfileIniPath(Native("vmClient.INI").c_str());
    }
    void TearDown() override {
        // Taken back in reverse order, before the folder's own teardown.
        SetProfileIniPath(nullptr);
        ClientFolder::TearDown();
    }
};

// The shipped public key is the demo station's: what the station signs, the client accepts.
TEST_F(UpdateFilesTest, ShippedKeyIsTheDemoStationsKey) {
    BYTE publicKey[32], secretKey[64];
    ASSERT_TRUE(platform::KeyPairFromSeed(kDemoUpdateKeySeed, publicKey, secretKey));
    // The profile stores the 32 bytes of the public key as Base64. If the key and the demo seed
    // ever part, updates signed by the demo station are no longer accepted.
    EXPECT_EQ(platform::EncodeBase64(publicKey, 32), ProfileGetString("System", "UpdatePublicKey", ""));
}

// A minimum version of 462 takes the delta link and 463 the full one. An empty delta link is not
// replaced by the full link: the result is then empty.
struct LinkCase {
    int32_t minVersion;
    WORD flags;
    const char* deltaLink;
    const char* fullLink;
    const char* expected;
};
class UpdateLinkTest : public UpdateFilesTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(UpdateLinkTest, VersionsAndTheHostFlagChooseTheLink) {
    const auto& c = GetParam();
    Profile("System", "DeltaUpdLink", c.deltaLink);
    Profile("System", "UpdateLink", c.fullLink);
    Profile("System", "UpdateAltHost", "http://127.0.0.1:8080");
    // With flag 0x08 set, everything up to and including the first ".net" or ".cn" gives way to
    // the alternative host and the rest of the link is kept. A ".net" in the middle of a host name
    // therefore leaves the tail of that name behind the new host. A link with neither ending, or
    // flags without that bit, passes unchanged.
    EXPECT_EQ(ChooseUpdateLink(c.minVersion, c.flags), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Links, UpdateLinkTest, ::testing::Values(
    LinkCase{462, 0, "http://a.example.net/d.exe", "http://a.example.net/f.exe", "http://a.example.net/d.exe"},
    LinkCase{463, 0, "http://a.example.net/d.exe", "http://a.example.net/f.exe", "http://a.example.net/f.exe"},
    LinkCase{463, 0x08, "", "http://dl.example.net/up/f.exe", "http://127.0.0.1:8080/up/f.exe"},
    LinkCase{462, 0x08, "http://dl.example.cn/d.exe", "", "http://127.0.0.1:8080/d.exe"},
    LinkCase{462, 0x08, "http://dl.net.example.cn/d.exe", "", "http://127.0.0.1:8080.example.cn/d.exe"},  // the first ".net"
    LinkCase{462, 0x08, "http://host.example.org/d.exe", "", "http://host.example.org/d.exe"},          // neither: unchanged
    LinkCase{462, 0x07, "http://dl.example.net/d.exe", "", "http://dl.example.net/d.exe"},              // other flags
    LinkCase{462, 0x08, "", "http://dl.example.net/f.exe", ""}));                                      // nothing configured

struct VerifyCase {
    const char* what;
    bool signatureFile;
    int cutBytes;        // the updater as stored lost this many bytes at its end
    int flippedByte;     // -1 none
    bool otherKey;
    bool expected;
};
class VerifyUpdateTest : public UpdateFilesTest, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(VerifyUpdateTest, OnlyTheWholeSignedUpdaterPasses) {
    const auto& c = GetParam();
    std::vector<BYTE> updater = DemoUpdater();
    // Signed while the updater is still whole; the cut and the flipped bit come afterwards, so the
    // stored file no longer matches its signature.
    std::vector<BYTE> signature = SignWithDemoKey(updater);
    if (c.otherKey) {
        BYTE seed[32] = {1}, publicKey[32], secretKey[64];
        platform::KeyPairFromSeed(seed, publicKey, secretKey);
        // A valid signature over the right bytes, but from a key pair the profile does not name;
        // it replaces the demo signature in the same buffer.
        platform::SignDetached(updater.data(), updater.size(), secretKey, signature.data());
    }
    updater.resize(updater.size() - (size_t)c.cutBytes);
    if (c.flippedByte >= 0) updater[(size_t)c.flippedByte] ^= 0x20;
    WriteBytes(Native("KOVA.exe"), updater);
    // Without this file there is nothing to check against, which must count as a refusal.
    if (c.signatureFile) WriteBytes(Native("KOVA.exe.sig"), signature);
    EXPECT_EQ(VerifyUpdateFile(Native("KOVA.exe").c_str()), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Files, VerifyUpdateTest, ::testing::Values(
    VerifyCase{"signed", true, 0, -1, false, true},
    VerifyCase{"unsigned", false, 0, -1, false, false},
    VerifyCase{"truncated", true, 100, -1, false, false},
    VerifyCase{"tampered", true, 0, 12, false, false},
    VerifyCase{"signed with another key", true, 0, -1, true, false}));

TEST_F(UpdateFilesTest, NoKeyConfiguredVerifiesNothing) {
    const std::vector<BYTE> updater = DemoUpdater();
    WriteBytes(Native("KOVA.exe"), updater);
    WriteBytes(Native("KOVA.exe.sig"), SignWithDemoKey(updater));
    // The updater and its signature are a good pair, so only the key can cause the refusal: an
    // empty entry, text that is not Base64, and "AAAA", which decodes to 3 bytes where a key has
    // 32.
    for (const char* key : {"", "not base64!", "AAAA"}) {
        Profile("System", "UpdatePublicKey", key);
        EXPECT_FALSE(VerifyUpdateFile(Native("KOVA.exe").c_str())) << key;
    }
}

// ---- The worker against the station's web side ------------------------------------------------

// Records the frame commands the worker posts.
class CCommandSink : public CWnd {
public:
    // The window is never shown; it exists to give the worker a handle to post to.
    BOOL CreateHidden() { return CreateEx(0, AFX_WND, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_FRAME_COMMAND) m_Commands.push_back((int)wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<int> m_Commands;
};

struct WorkerCase {
    const char* what;
    int status;
    int bodyCut;          // the body sent is this much shorter than announced
    bool tamperedSignature;
    int command;          // what the worker posts
    // Separate from the command: a tampered signature still ends in 260, because that command
    // reports a complete download and the signature is judged by VerifyUpdateFile.
    bool verified;
};
class UpdateWorkerTest : public UpdateFilesTest, public ::testing::WithParamInterface<WorkerCase> {};

TEST_P(UpdateWorkerTest, DownloadsAndReportsAndOnlyAWholeSignedFileVerifies) {
    const auto& c = GetParam();
    CHttpFileServer web;
    ASSERT_TRUE(web.Start(0));
    const std::vector<BYTE> updater = DemoUpdater();
    std::vector<BYTE> signature = SignWithDemoKey(updater);
    if (c.tamperedSignature) signature[5] ^= 1;
    // The server announces the full size but sends this shorter body, so with a cut of 3000 the
    // worker has to notice the missing bytes itself.
    std::vector<BYTE> sent(updater.begin(), updater.end() - c.bodyCut);
    web.Serve("/u/KOVA.exe", CHttpFileServer::Answer {c.status, sent, (long long)updater.size()});
    web.Serve("/u/KOVA.exe.sig", CHttpFileServer::Answer {200, signature, -1});
    CCommandSink frame, progress;
    ASSERT_TRUE(frame.CreateHidden());
    ASSERT_TRUE(progress.CreateHidden());
    // An older signature beside the file must not count for the new one.
    WriteBytes(Native("KOVA.exe.sig"), SignWithDemoKey(updater));

    CString link;
    link.Format("http://127.0.0.1:%u/u/KOVA.exe", web.Port());
    // Written by the worker thread and read by this one, hence atomic.
    std::atomic<bool> done {false};
    std::thread worker([&] {
        RunUpdateDownload(link, Native("KOVA.exe").c_str(), frame.GetSafeHwnd(), progress.GetSafeHwnd());
        done = true;
    });
    // The sink windows belong to this thread and get posted messages only while it pumps, so it
    // must not simply block in join. A timeout is only recorded as a failure, and the join below
    // still runs before the locals captured by reference go away.
    EXPECT_TRUE(platform::PumpUntil([&] { return done.load(); }, 20000)) << c.what;
    worker.join();
    // The worker's last post may still be queued when done turns true; it is delivered here before
    // the commands are counted.
    platform::ProcessPendingEvents();
    // Exactly one command for each download, whether it worked or not.
    EXPECT_EQ(frame.m_Commands, std::vector<int> {c.command}) << c.what;
    EXPECT_EQ(g_UpdateState, UPDATE_IDLE);
    // The older signature left in the folder fits the updater, so in the tampered case a refusal
    // also proves that it did not survive the download.
    EXPECT_EQ(VerifyUpdateFile(Native("KOVA.exe").c_str()), c.verified) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Answers, UpdateWorkerTest, ::testing::Values(
    WorkerCase{"whole and signed", 200, 0, false, 260, true},
    WorkerCase{"tampered signature", 200, 0, true, 260, false},
    WorkerCase{"cut short", 200, 3000, false, 261, false},
    WorkerCase{"not found", 404, 0, false, 261, false}));

TEST_F(UpdateFilesTest, WorkerWithoutALinkEndsQuietly) {
    CCommandSink frame;
    ASSERT_TRUE(frame.CreateHidden());
    // Called on the test's own thread, as there is nothing to wait for. An empty link must post no
    // command, not even the failure 261, and must leave no file.
    RunUpdateDownload("", Native("KOVA.exe").c_str(), frame.GetSafeHwnd(), nullptr);
    platform::ProcessPendingEvents();
    EXPECT_TRUE(frame.m_Commands.empty());
    EXPECT_EQ(g_UpdateState, UPDATE_IDLE);
    EXPECT_FALSE(std::filesystem::exists(Native("KOVA.exe")));
}

// ---- The frame installs a verified updater ----------------------------------------------------

class FrameInstallTest : public RunningFrameTest {
protected:
    void TearDown() override {
        RunningFrameTest::TearDown();
        // A global the test raises to force the update; left at 463 it would carry over into later
        // tests.
        g_StationMinVersion = 0;
    }
};

TEST_F(FrameInstallTest, ASignedUpdaterIsStartedAndTheProgramCloses) {
    std::vector<BYTE> updater = DemoUpdater();
    WriteBytes(Native("KOVA.exe"), updater);
    WriteBytes(Native("KOVA.exe.sig"), SignWithDemoKey(updater));
    g_StationMinVersion = 463;  // forced: no question
    // Kept apart from m_pFrame, because a frame object deletes itself with its window; the last
    // check may only use the handle.
    HWND hFrame = m_pFrame->GetSafeHwnd();
    // The same command the worker posts after a complete download, sent here without one.
    m_pFrame->SendMessage(WM_FRAME_COMMAND, 260, 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "升级文件下载完毕, 现在安装");
    EXPECT_FALSE(IsUpdatePending());
    // The updater runs on its own after the command returns, so the test waits up to 5 seconds for
    // the file that shows it ran.
    EXPECT_TRUE(platform::PumpUntil([&] { return std::filesystem::exists(Native("updated.txt")); }, 5000));
    EXPECT_TRUE(platform::PumpUntil([&] { return !::IsWindow(hFrame); }, 5000)) << "the program closes for the updater";
}

}  // namespace
