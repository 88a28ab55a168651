/*
 * Downloads the updater on a worker thread and starts it after a signature check.
 * StartUpdateDownload picks the link, opens the progress window and launches RunUpdateDownload,
 * which reports to the frame by posted messages. Both sides share g_UpdateState, which goes from
 * idle through starting to downloading and back to idle when the worker finishes; a stop request
 * ends its read loop. InstallUpdate later reads the file and its signature from disk and runs the
 * updater if VerifyUpdateFile accepts the pair.
 */
#include "shell/UpdateDownload.h"

#include <cstdio>
#include <string>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/IniFile.h"
#include "market/Utilities.h"
#include "platform/core/File.h"
#include "platform/core/Ini.h"
#include "platform/core/Process.h"
#include "platform/core/Signature.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/net/Internet.h"
#include "shell/InitProgressDlg.h"
#include "shell/MainFrame.h"

std::atomic<BYTE> g_UpdateState { UPDATE_IDLE };

namespace {

constexpr int kReadSize = 1024;
constexpr WORD kAltHostFlag = 0x08;
constexpr int32_t kFirstFullUpdateVersion = 463;

std::mutex g_WorkerLock;
std::thread g_Worker;

// The worker is joined at exit at the latest: a thread object left running would end the
// program.
struct WorkerJoiner {
    // This object is declared after the lock and the thread, so it is destroyed before them and
    // can still use both. The exchange turns a running download into a stop request and leaves an
    // idle state alone.
    ~WorkerJoiner() {
        BYTE downloading = UPDATE_DOWNLOADING;
        g_UpdateState.compare_exchange_strong(downloading, UPDATE_STOP_REQUESTED);
        JoinUpdateWorker();
    }
} g_WorkerJoiner;

CString SignaturePath(const char* path) { return CString(path) + ".sig"; }

// The whole body into the file; false when the transfer failed or came short.
bool FetchWhole(const char* url, const char* path, size_t limit) {
    // The body is gathered in memory first, so a failed, short or oversized transfer leaves the
    // target file untouched.
    auto file = platform::CInternetFile::Open(url);
    if (!file || file->StatusCode() < 200 || file->StatusCode() > 299) return false;
    std::vector<BYTE> body;
    BYTE buffer[kReadSize];
    for (;;) {
        int n = file->Read(buffer, kReadSize);
        if (n < 0) return false;
        if (n == 0) break;
        body.insert(body.end(), buffer, buffer + n);
        if (body.size() > limit) return false;
    }
    // A negative length means the server gave none; then the end of the stream is taken as the end
    // of the body.
    if (file->ContentLength() >= 0 && (long long)body.size() != file->ContentLength()) return false;
    return ReplaceFileContents(path, body.data(), body.size());
}

}  // namespace

CString ReplaceLinkHost(const CString& link, const CString& host) {
    int end = link.Find(".net");
    // With ".net" at index 10, end becomes 14 and the text from there on is kept behind the new
    // host.
    if (end >= 0) end += 4;
    else if ((end = link.Find(".cn")) >= 0) end += 3;
    if (end < 0 || host.IsEmpty()) return link;
    return host + link.Mid(end);
}

CString ChooseUpdateLink(int32_t stationMinVersion, WORD stationFlags) {
    // A minimum of 462 takes the incremental link, 463 the full one.
    CString link = stationMinVersion < kFirstFullUpdateVersion ? ProfileGetString("System", "DeltaUpdLink", "")
                                                               : ProfileGetString("System", "UpdateLink", "");
    link.Trim();
    if (!link.IsEmpty() && (stationFlags & kAltHostFlag))
        link = ReplaceLinkHost(link, ProfileGetString("System", "UpdateAltHost", ""));
    return link;
}

bool VerifyUpdateFile(const char* path) {
    std::vector<BYTE> key;
    // A key that does not decode ends the check before any file is read. The signature file is
    // read with a limit of 4096 bytes, the same one its download has.
    if (!platform::DecodeBase64(ProfileGetString("System", "UpdatePublicKey", ""), key)) return false;
    std::string data, signature;
    if (!ReadFileBytes(path, data) || !ReadFileBytes(SignaturePath(path), signature, 4096)) return false;
    return platform::VerifyDetachedSignature(data.data(), data.size(), reinterpret_cast<const BYTE*>(signature.data()),
                                             signature.size(), key.data(), key.size());
}

void RunUpdateDownload(CString link, CString exePath, HWND hFrame, HWND hProgress) {
    g_UpdateState = UPDATE_DOWNLOADING;
    // Each way out goes through here, so the state returns to idle and another download can start.
    // Command 0 posts nothing; the two exchanges cover a normal end and a requested stop.
    auto finish = [&](int command) {
        if (command) ::PostMessage(hFrame, WM_FRAME_COMMAND, (WPARAM)command, 0);
        BYTE expected = UPDATE_DOWNLOADING;
        g_UpdateState.compare_exchange_strong(expected, UPDATE_IDLE);
        expected = UPDATE_STOP_REQUESTED;
        g_UpdateState.compare_exchange_strong(expected, UPDATE_IDLE);
    };
    if (link.IsEmpty()) return finish(0);
    auto file = platform::CInternetFile::Open(link);
    if (!file || file->StatusCode() < 200 || file->StatusCode() > 299) return finish(261);
    const long long total = file->ContentLength();
    // An older signature must never pass for the new file.
    DeleteFile(SignaturePath(exePath));
    FILE* out = std::fopen(platform::NativePath(exePath).c_str(), "wb");
    if (!out) return finish(0);
    long long sum = 0;
    BYTE buffer[kReadSize];
    int n = 0;
    bool failed = false;
    do {
        n = file->Read(buffer, kReadSize);
        if (n < 0) {
            failed = true;
            break;
        }
        sum += n;
        // Without a known length there is no fraction to show, and the division by zero is
        // avoided.
        if (total > 0) CInitProgressDlg::PostFraction(hProgress, (float)((double)sum / (double)total));
        // A short write, such as on a full disk, counts as a failure like a broken transfer.
        if (n > 0 && std::fwrite(buffer, 1, (size_t)n, out) != (size_t)n) failed = true;
    } while (!failed && n > 0 && g_UpdateState == UPDATE_DOWNLOADING);
    std::fclose(out);
    if (failed) return finish(261);
    // A requested stop ends without a command, so the frame hears of neither success nor failure.
    if (g_UpdateState != UPDATE_DOWNLOADING) return finish(0);
    // Only a whole body gets its signature; a short one stays unsigned and is never run.
    if (total < 0 || sum == total) FetchWhole(link + ".sig", SignaturePath(exePath), 4096);
    finish(260);
}

void JoinUpdateWorker() {
    // The worker does not take this lock, so waiting for it while holding the lock cannot
    // deadlock.
    std::lock_guard<std::mutex> lock(g_WorkerLock);
    if (g_Worker.joinable()) g_Worker.join();
}

// ---- The frame's side ------------------------------------------------------------------------

void CMainFrame::StartUpdateDownload() {
    // 1.
    if (g_UpdateState != UPDATE_IDLE || m_bUpdatePending) return;
    // 2.
    if (g_StationNewestVersion < CLIENT_VERSION) g_StationNewestVersion = CLIENT_VERSION;
    // 3.
    if (m_pUpdateDlg) return;
    // The state leaves idle before the thread exists, so a second call in between returns at the
    // first test.
    g_UpdateState = UPDATE_STARTING;
    auto pDlg = std::make_unique<CInitProgressDlg>("后台正在下载Lirano升级文件,请稍候...", this);
    HWND hProgress = pDlg->GetSafeHwnd();
    m_pUpdateDlg = std::move(pDlg);
    const CString link = ChooseUpdateLink(g_StationMinVersion, g_StationFlags);
    std::lock_guard<std::mutex> lock(g_WorkerLock);
    if (g_Worker.joinable()) g_Worker.join();  // the last one has ended: the state was idle
    g_Worker = std::thread(RunUpdateDownload, link, g_UpdateExePath, GetSafeHwnd(), hProgress);
}

// A verified updater is started and the program ends for it; any other is refused and waits.
void CMainFrame::InstallUpdate() {
    // The check runs on the file as it lies on disk at each install, so an updater left from an
    // earlier run is tested too.
    if (!VerifyUpdateFile(g_UpdateExePath)) {
        AfxMessageBox("升级文件未经校验, 不能安装!", MB_OK);
        WriteIniString("Setup", "Update", "1", g_ClientCfgPath);
        m_bUpdatePending = 1;
        return;
    }
    m_bUpdatePending = 0;
    WriteIniString("Setup", "Update", "0", g_ClientCfgPath);
    m_bCloseConfirmed = 1;
    PostMessage(WM_CLOSE);
    platform::MakeExecutable(g_UpdateExePath);
    if (!platform::StartProgram(g_UpdateExePath, {}, g_AppDir)) AfxMessageBox("升级程序无法启动!", MB_OK);
}
