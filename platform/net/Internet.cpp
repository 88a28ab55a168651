/*
 * Fetches over HTTP with libcurl in two ways: a download that is pulled in pieces, and a single
 * blocking HTTPS post. Open starts a transfer and runs it until the final headers are in, and each
 * Read then runs it further on the caller's thread; between those calls nothing moves. Both go
 * through Pump, whose stop conditions look at the State that the curl callbacks fill. HttpsPost
 * shares none of that: it has its own handle and collects the answer before returning.
 */
#include "platform/net/Internet.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace platform {

// The body comes through curl's multi interface, which is driven only while the reader asks for
// bytes: what one callback brings beyond the asked count waits in a buffer.
struct CInternetFile::State {
    CURLM* multi { nullptr };
    CURL* easy { nullptr };
    std::string pending;
    bool headDone { false };
    bool finished { false };
    CURLcode result { CURLE_OK };
    // The order matters: the easy handle must leave the multi handle before either is cleaned up.
    // The null checks cover an Open that failed to create one of them.
    ~State() {
        if (multi && easy) curl_multi_remove_handle(multi, easy);
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
    }
};

namespace {

// The library's global state is set up while the program loads, on one thread: set up lazily
// on a download thread it raced the TLS library's own start and end (a crash at exit).
struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};
const CurlGlobal g_CurlGlobal;

// Returning less than the size received would make curl abort the transfer, so everything is
// buffered. Body bytes also prove that the head is over, whatever the status was.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<CInternetFile::State*>(user);
    s->headDone = true;
    s->pending.append(data, size * count);
    return size * count;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<CInternetFile::State*>(user);
    // The blank line after the last header of the final answer (redirects have their own).
    if (size * count <= 2 && (data[0] == '\r' || data[0] == '\n')) {
        // A 302 on the way leaves headDone unset, so Open keeps waiting for the next answer; a 200
        // or 404 sets it. If a 3xx is itself the last answer, Pump stops on body bytes or on the
        // end of the transfer instead.
        long status = 0;
        curl_easy_getinfo(s->easy, CURLINFO_RESPONSE_CODE, &status);
        if (status < 300 || status >= 400) s->headDone = true;
    }
    return size * count;
}

// Drives the transfer until the condition holds or it ends.
template <class Done>
void Pump(CInternetFile::State& s, const Done& done) {
    while (!done() && !s.finished) {
        int running = 0;
        if (curl_multi_perform(s.multi, &running) != CURLM_OK) {
            // No DONE message follows a failure of the multi handle itself, so the end and an
            // error are recorded here; otherwise result would stay CURLE_OK and Read would report
            // a normal end.
            s.finished = true;
            s.result = CURLE_RECV_ERROR;
            break;
        }
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(s.multi, &left)) {
            if (msg->msg == CURLMSG_DONE) {
                s.finished = true;
                s.result = msg->data.result;
            }
        }
        // Checked again before waiting, so that a condition just met does not cost up to 200 ms in
        // the poll.
        if (done() || s.finished) break;
        curl_multi_poll(s.multi, nullptr, 0, 200, nullptr);
    }
}

}  // namespace

// Defaulted here because unique_ptr needs the complete State to delete it, and the header only
// declares it.
CInternetFile::~CInternetFile() = default;

std::unique_ptr<CInternetFile> CInternetFile::Open(const char* url) {
    // The comparison is case-sensitive and needs the full prefix. The two protocol options below
    // hold curl, redirects included, to the same schemes.
    if (!url || (std::strncmp(url, "http://", 7) != 0 && std::strncmp(url, "https://", 8) != 0)) return nullptr;
    std::unique_ptr<CInternetFile> file(new CInternetFile);
    file->m_pState = std::make_unique<State>();
    State& s = *file->m_pState;
    s.multi = curl_multi_init();
    s.easy = curl_easy_init();
    if (!s.multi || !s.easy) return nullptr;
    curl_easy_setopt(s.easy, CURLOPT_URL, url);
    curl_easy_setopt(s.easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(s.easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(s.easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(s.easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(s.easy, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(s.easy, CURLOPT_LOW_SPEED_LIMIT, 1L);   // a transfer stalled for a minute fails
    curl_easy_setopt(s.easy, CURLOPT_LOW_SPEED_TIME, 60L);
    // Keeps curl from using signals for its timeouts, which does not suit a program with several
    // threads.
    curl_easy_setopt(s.easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(s.easy, CURLOPT_WRITEFUNCTION, OnBody);
    // The callbacks keep this raw pointer for the whole transfer. State lives on the heap, so its
    // address holds when the owning pointers move.
    curl_easy_setopt(s.easy, CURLOPT_WRITEDATA, &s);
    curl_easy_setopt(s.easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(s.easy, CURLOPT_HEADERDATA, &s);
    curl_multi_add_handle(s.multi, s.easy);
    Pump(s, [&] { return s.headDone; });
    long status = 0;
    curl_easy_getinfo(s.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status == 0) return nullptr;  // nothing answered
    file->m_nStatus = (int)status;
    curl_off_t length = -1;
    if (curl_easy_getinfo(s.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) file->m_nContentLength = length;
    return file;
}

// Waits until n bytes are buffered or the transfer ends, so a short count means the end is near.
// With 300 bytes left and n = 1000 it returns 300, and the next call gives 0, or -1 if the
// transfer failed: buffered bytes are handed out before the error.
int CInternetFile::Read(void* buffer, int n) {
    State& s = *m_pState;
    if (n <= 0) return 0;
    Pump(s, [&] { return s.pending.size() >= (size_t)n; });
    if (s.pending.empty()) return s.finished && s.result != CURLE_OK ? -1 : 0;
    const size_t take = std::min(s.pending.size(), (size_t)n);
    std::memcpy(buffer, s.pending.data(), take);
    s.pending.erase(0, take);
    return (int)take;
}

namespace {

std::string& AuthorityFile() {
    static std::string path;
    return path;
}

size_t AppendBody(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

}  // namespace

void SetHttpsAuthorityFile(const char* path) { AuthorityFile() = path ? path : ""; }

bool HttpsPost(const char* url, std::string_view body, const std::vector<std::string>& headers, HttpsAnswer& answer) {
    answer = HttpsAnswer {};
    if (!url || std::strncmp(url, "https://", 8) != 0) return false;
    CURL* easy = curl_easy_init();
    if (!easy) return false;
    curl_slist* list = nullptr;
    for (const std::string& h : headers) list = curl_slist_append(list, h.c_str());
    curl_easy_setopt(easy, CURLOPT_URL, url);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!AuthorityFile().empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, AuthorityFile().c_str());
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // curl does not copy the body, so the view must stay valid until the perform call returns; the
    // explicit size lets it contain zero bytes.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)body.size());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 120L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer.body);
    const CURLcode result = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    const char* type = nullptr;
    // The type string belongs to the easy handle and must be copied before the cleanup below.
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) answer.contentType = type;
    curl_slist_free_all(list);
    curl_easy_cleanup(easy);
    answer.status = (int)status;
    // A transfer that breaks off midway returns false although answer may already hold a status
    // and part of the body.
    return result == CURLE_OK && status != 0;
}

}  // namespace platform
