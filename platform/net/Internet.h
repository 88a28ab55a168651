#pragma once
// HTTP downloads, in the shape of an internet session: a link opened as a binary transfer whose
// status and length are known before the body is read, then read in pieces. Blocking: for
// worker threads only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/Types.h"

namespace platform {

class LIRANO_EXPORT CInternetFile {
public:
    ~CInternetFile();
    CInternetFile(const CInternetFile&) = delete;
    CInternetFile& operator=(const CInternetFile&) = delete;

    // Opens the link (http or https only; the environment's proxy settings apply) and waits
    // for the head of the answer. Null when the host cannot be reached or the link is refused.
    static std::unique_ptr<CInternetFile> Open(const char* url);

    int StatusCode() const { return m_nStatus; }
    // The Content-Length of the answer, -1 when it named none.
    long long ContentLength() const { return m_nContentLength; }
    // Up to n bytes of the body; 0 at its end, -1 on an error of the transfer.
    int Read(void* buffer, int n);

    struct State;

private:
    CInternetFile() = default;
    std::unique_ptr<State> m_pState;
    int m_nStatus { 0 };
    long long m_nContentLength { -1 };
};

// The answer of an HttpsPost: the status, the body as received, its Content-Type.
struct HttpsAnswer {
    int status { 0 };
    std::string body;
    std::string contentType;
};

// One POST to an https address, blocking (a worker thread's call): the certificate and the
// host name are checked, a redirect may only lead to another https address, nothing is
// cached. False when the address is not https or nothing answered. The body may hold secrets:
// it is never logged.
LIRANO_EXPORT bool HttpsPost(const char* url, std::string_view body, const std::vector<std::string>& headers,
                             HttpsAnswer& answer);
// Tests: the authority file that HttpsPost trusts in place of the system's ("" the system's).
LIRANO_EXPORT void SetHttpsAuthorityFile(const char* path);

}  // namespace platform
