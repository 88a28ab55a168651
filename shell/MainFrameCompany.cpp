// The company file (F10) of a stock: shown from the local files, kept current by the station.
#include <algorithm>
#include <cstring>
#include <memory>

#include "framework/BasePageView.h"
#include "framework/Requesters.h"
#include "market/InfoFiles.h"
#include "market/Utilities.h"
#include "pages/InfoViewDlg.h"
#include "platform/dialogs/MessageBox.h"
#include "shell/MainFrame.h"

namespace {

// Shows a stock's company texts at once from the local file, then asks the station for what is
// newer. Each request is noted in m_CompanyRequests by requester and key, and a reply is applied
// only if it matches an open entry. An accepted reply closes its entry, and the merged file is
// shown again for the window that asked.
enum { MAX_OPEN_COMPANY_REQUESTS = 16 };

// The viewer takes ownership of what it shows, so items and text are copied into buffers of their
// own. The text gets a closing zero that the length passed on does not count. Without a viewer
// window or items nothing happens.
void ShowInViewer(const InstrumentKey& key, const CompanyFile& file, CWnd* pOwner) {
    if (!g_pInfoView || !::IsWindow(g_pInfoView->GetSafeHwnd()) || file.items.empty()) return;
    auto items = std::make_unique<InfoItem[]>(file.items.size());
    std::memcpy(items.get(), file.items.data(), file.items.size() * sizeof(InfoItem));
    auto text = std::make_unique<char[]>(file.text.size() + 1);
    std::memcpy(text.get(), file.text.data(), file.text.size());
    text[file.text.size()] = 0;
    g_pInfoView->ShowCompanyInfo(key, std::move(items), (int)file.items.size(), std::move(text), (int)file.text.size(), pOwner);
}

}  // namespace

// Returns 0 when the key is no stock or has no company file, and 1 once a request is sent, even if
// nothing local could be shown. Without local items date and time stay zero.
int CMainFrame::ShowCompanyInfo(const InstrumentKey& key, CBasePageView* pView) {
    if (!IsStockKey(&key) || !IsInfoFileCode(key)) return 0;
    CompanyFile file;
    int32_t date = 0, time = 0;
    if (ReadCompanyFile(key, file) && !file.items.empty()) {
        ShowInViewer(key, file, pView ? static_cast<CWnd*>(pView) : this);
        LatestItemStamp(file.items.data(), (int)file.items.size(), date, time);
    }
    const DWORD requester = pView ? pView->m_nRequesterId : 0;
    BYTE request[INFO_REQUEST_LENGTH];
    BuildInfoRequest(request, COMPANY_REQUEST, COMPANY_MARKER, key, date, time);
    // Asking again replaces the earlier entry, so one reply is enough to close it.
    std::erase_if(m_CompanyRequests, [&](const CompanyRequest& r) {
        return r.requester == requester && std::memcmp(&r.key, &key, sizeof key) == 0;
    });
    // The oldest entry makes room for the seventeenth; a reply to it will then be refused as
    // unasked.
    if (m_CompanyRequests.size() >= MAX_OPEN_COMPANY_REQUESTS) m_CompanyRequests.erase(m_CompanyRequests.begin());
    m_CompanyRequests.push_back(CompanyRequest { requester, key });
    SendRequestFor(request, INFO_REQUEST_LENGTH, requester);
    return 1;
}

void CMainFrame::OnCompanyInfoReply(const BYTE* pReply, int nLength) {
    InfoReply reply;
    if (!ParseInfoReply(pReply, nLength, reply)) {
        WriteLogLine("Company reply refused: its items exceed its bytes");
        return;
    }
    if (reply.marker != COMPANY_MARKER) return;
    // The request this reply answers: same requester and the key it asked for.
    auto it = std::find_if(m_CompanyRequests.begin(), m_CompanyRequests.end(), [&](const CompanyRequest& r) {
        return r.requester == reply.requester && std::memcmp(&r.key, &reply.key, sizeof r.key) == 0;
    });
    if (it == m_CompanyRequests.end()) {
        WriteLogLine("Company reply refused: no open request for its key");
        return;
    }
    // A copy, because erasing the entry below invalidates the iterator and the key is still needed
    // for the viewer.
    const InstrumentKey key = it->key;
    CompanyFile file;
    const CompanyReplyResult result = ApplyCompanyReply(reply, key, file);
    // A malformed reply leaves the request open for the real answer.
    if (result == COMPANY_REFUSED) {
        WriteLogLine("Company reply refused: its counts or lengths exceed its bytes");
        return;
    }
    m_CompanyRequests.erase(it);
    switch (result) {
    case COMPANY_REFUSED:
        return;
    case COMPANY_BAD_SLOT:
        AfxMessageBox("Error in F10 CommIdxData!");
        return;
    case COMPANY_NO_LOCAL:
        return;
    // A failed write does not stop the display, which uses the file in memory.
    case COMPANY_WRITE_FAILED:
    case COMPANY_WRITTEN:
        break;
    }
    CObject* pRequester = FindRequester(reply.requester);
    // The asking window may have closed meanwhile; the frame then stands in as owner.
    CWnd* pOwner = pRequester && pRequester->IsKindOf(RUNTIME_CLASS(CWnd)) ? static_cast<CWnd*>(pRequester) : this;
    ShowInViewer(key, file, pOwner);
}
