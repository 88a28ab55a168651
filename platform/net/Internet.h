#pragma once
// HTTP downloads, in the shape of an internet session: a link opened as a binary transfer whose
// status and length are known before the body is read, then read in pieces. Blocking: for
// worker threads only.
#include <memory>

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

}  // namespace platform
