// The frame's side of the station link: the connect and disconnect commands, the login with
// the saved password or the login dialog, the send operations that stamp the request header,
// the automatic reconnect to the partner station and the link steps of the frame timer.
#include <algorithm>
#include <cstring>

#include "framework/BasePageView.h"
#include "market/EnterDat.h"
#include "market/FrameSettings.h"
#include "market/InitData.h"
#include "market/RequestHeader.h"
#include "platform/afx/App.h"
#include "platform/afx/Document.h"
#include "platform/core/Clock.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/MessageBox.h"
#include "shell/ConnectProgressDlg.h"
#include "shell/LoginDialog.h"
#include "shell/MainFrame.h"


namespace {

const char* const kStationSection = "行情主站";
const char* const kConnectCaption = "连接主站";
constexpr int kAliveAfterSeconds = 70;
constexpr int kInitTimeoutSeconds = 80;
constexpr uint16_t kPaneResetSeq = 333;

#pragma pack(push, 1)
struct InitDataRequest {
    RequestHeader header;
    BYTE zero;
    uint32_t stamp;
    BYTE tail[2];
};
#pragma pack(pop)
static_assert(sizeof(InitDataRequest) == 19);
static_assert(offsetof(InitDataRequest, stamp) == 13);

int RunLoginDialog(CWnd* pParent, const char* pszUser, const char* pszPassword, LoginDialogResult& out) {
    CLoginDialog dlg(pszUser, pszPassword, pParent);
    if (dlg.DoModal() != IDOK) return IDCANCEL;
    out.strUser = dlg.m_strUser;
    out.strPassword = dlg.m_strPassword;
    out.bSettingsChanged = dlg.m_bSettingsChanged;
    return IDOK;
}

}  // namespace

LoginDialogRunner g_pfnRunLoginDialog = RunLoginDialog;

void CMainFrame::OnConnect() {
    if (m_hLink) return;
    CString user = AfxGetApp()->GetProfileString(kStationSection, "UID", "");
    CString saved;
    LoadSavedPassword(saved);
    const bool manual = AfxGetApp()->GetProfileInt(kStationSection, "ManualPwd", 1) != 0;
    if (!manual && !saved.IsEmpty()) {
        m_strUser = user;
        m_strPassword = saved;
    } else {
        LoginDialogResult result;
        if (g_pfnRunLoginDialog(this, user, saved, result) != IDOK) return;
        if (!m_strUser.IsEmpty()) m_bForceFullInit = result.bSettingsChanged ? 1 : 0;
        m_strUser = result.strUser;
        m_strPassword = result.strPassword;
        AfxGetApp()->WriteProfileString(kStationSection, "UID", m_strUser);
        // A password too long for the file is still used for this login; the user is told that
        // it will be asked again next time.
        if (m_strPassword != saved && !SaveSavedPassword(m_strPassword))
            MessageBox("口令长度不小于20个字节, 未能保存, 下次连接时需重新输入。", kConnectCaption, MB_OK | MB_ICONINFORMATION);
    }
    DestroyConnectDlg();
    Connect();
}

void CMainFrame::Connect() {
    if (m_hLink) return;
    g_LastSendTime = platform::Now();
    VMConnectParams params {};
    params.section = kStationSection;
    params.protocol = "TCP/IP";
    params.user = m_strUser;
    params.password = m_strPassword;
    params.loginType = 11;
    params.owner = GetSafeHwnd();
    params.outHandle = &m_hLink;
    params.clientValue = CLIENT_VERSION;
    if (VMConnect(&params)) return;
    DestroyConnectDlg();
    ReportConnectFailure();
}

void CMainFrame::OnDisconnect() {
    m_nReconnect = 1;
    VMDisconnect(m_hLink);
}

void CMainFrame::OnUpdateConnect(CCmdUI* pCmdUI) { pCmdUI->Enable(m_hLink == nullptr); }
void CMainFrame::OnUpdateDisconnect(CCmdUI* pCmdUI) { pCmdUI->Enable(m_hLink != nullptr); }

// A failed connect, or a failure record without the station's text.
void CMainFrame::ReportConnectFailure() {
    if (m_nReconnect == 100) {
        m_nReconnect = 1;
        if (MessageBox("断线后自动重连失败,想手动连接吗?", kConnectCaption, MB_YESNO) == IDYES)
            PostMessage(WM_COMMAND, 32771, 0);
        return;
    }
    MessageBox("连接主站失败!", kConnectCaption, MB_OK);
}

// After a close: on to the partner station when there is one, after a short wait that runs
// on a timer so that the window keeps answering.
void CMainFrame::StartReconnect() {
    if (m_nReconnect == 1) return;
    m_nReconnect = 100;
    const int count = (int)g_StationPartners.GetSize();
    if (g_CurStationIndex >= 0 && g_CurStationIndex < count && g_StationPartners[g_CurStationIndex] < count) {
        g_CurStationIndex = g_StationPartners[g_CurStationIndex];
        AfxGetApp()->WriteProfileInt(kStationSection, "当前站", g_CurStationIndex);
        SetTimer(FRAME_RECONNECT_TIMER_ID, std::max<DWORD>(1, GetTickCount() % 1000));
        return;
    }
    Connect();
}

void CMainFrame::DestroyConnectDlg() {
    if (!m_pConnectDlg) return;
    // One is kept hidden: a spare from before goes.
    if (m_pSpareConnectDlg) m_pSpareConnectDlg->DestroyWindow();  // clears m_pSpareConnectDlg
    m_pConnectDlg->PutAway(&m_pSpareConnectDlg);                  // clears m_pConnectDlg
}

CConnectProgressDlg* CMainFrame::MakeConnectDlg(VMHANDLE hConnection) {
    if (m_pSpareConnectDlg && m_pSpareConnectDlg->GetSafeHwnd()) m_pSpareConnectDlg->BringBack(hConnection, &m_pConnectDlg);
    else m_pConnectDlg = new CConnectProgressDlg(hConnection, &m_pConnectDlg, this);
    return m_pConnectDlg;
}

void CMainFrame::SendRequest(void* pRequest, int nLength, CBasePageView* pView) {
    if (m_pFileTransfer) return;
    g_LastSendTime = platform::Now();
    if (nLength >= (int)sizeof(RequestHeader)) {
        auto* header = static_cast<RequestHeader*>(pRequest);
        header->paneId = (uint16_t)(pView && pView->m_pSplitWnd ? GetPaneId(pView->m_pSplitWnd) : 0);
        header->requester = pView ? pView->m_nRequesterId : 0;
    }
    if (m_hLink) VMSendData(m_hLink, pRequest, nLength);
}

// For requesters that are not views: pane id 0 and the caller's id. Callers ignore the result.
const void* CMainFrame::SendRequestFor(void* pRequest, int nLength, DWORD nRequester) {
    if (m_pFileTransfer) return m_pFileTransfer;
    g_LastSendTime = platform::Now();
    if (nLength >= (int)sizeof(RequestHeader)) {
        auto* header = static_cast<RequestHeader*>(pRequest);
        header->paneId = 0;
        header->requester = nRequester;
    }
    if (!m_hLink) return pRequest;
    return reinterpret_cast<const void*>((intptr_t)VMSendData(m_hLink, pRequest, nLength));
}

void CMainFrame::SendRaw(const void* pData, int nLength) {
    if (m_pFileTransfer) return;
    if (m_hLink) VMSendData(m_hLink, pData, nLength);
}

// Every pane of the old layout is gone.
void CMainFrame::SendPaneReset() {
    RequestHeader reset { 0x5000, 0, 0, kPaneResetSeq, 0 };
    SendRaw(&reset, (int)sizeof reset);
}

void CMainFrame::SendInitRequest(WORD wType, DWORD nStamp) {
    InitDataRequest request {};
    request.header.type = wType;
    request.stamp = nStamp;
    SendRequest(&request, (int)sizeof request, nullptr);
}

BOOL CMainFrame::IsLiveView(const CObject* pView) {
    CDocument* pDoc = m_pPageDoc ? m_pPageDoc : GetActiveDocument();
    if (!pDoc || !pView) return FALSE;
    for (POSITION pos = pDoc->GetFirstViewPosition(); pos;) {
        CView* p = pDoc->GetNextView(pos);
        if (!p || !p->IsKindOf(RUNTIME_CLASS(CBasePageView))) return FALSE;
        if (p == pView) return TRUE;
    }
    return FALSE;
}

void CMainFrame::OnLinkTimer() {
    const time_t now = platform::Now();
    if (m_hLink && now - g_LastSendTime > kAliveAfterSeconds) {
        VMSendAliveSign();
        g_LastSendTime = now;
    }
    if (m_hLink && m_tInitRequested != 0) {
        if (!m_bStockInitPending && !m_bFuturesInitPending) {
            m_tInitRequested = 0;
        } else if (now - m_tInitRequested > kInitTimeoutSeconds) {
            // The station did not answer: the cached tables make the program usable while the
            // link is rebuilt.
            int result = 0;
            if (m_bStockInitPending) result = LoadCachedInitData(*this, STOCK_INIT_CACHE);
            if (result == 0) {
                if (m_bFuturesInitPending) result = LoadCachedInitData(*this, FUTURES_INIT_CACHE);
                if (result == 0) m_bInitFromCache = 1;
            }
            m_tInitRequested = 0;
            VMDisconnect(m_hLink);
        }
    }
    CDocument* pDoc = m_pPageDoc ? m_pPageDoc : GetActiveDocument();
    if (!pDoc) return;
    for (POSITION pos = pDoc->GetFirstViewPosition(); pos;) {
        CView* p = pDoc->GetNextView(pos);
        if (!p || !p->IsKindOf(RUNTIME_CLASS(CBasePageView))) break;
        static_cast<CBasePageView*>(p)->ExpireHighlights(CTime(g_CurTimeT));
    }
}

int CMainFrame::GetPaneId(CVmSplitWnd* pSplitWnd) { return pSplitWnd ? pSplitWnd->m_nPaneId : 0; }
void CMainFrame::RecalcSplitTree() {
    if (m_pRootSplitter) m_pRootSplitter->RecalcTree();
}
void CMainFrame::SetPrintPreviewMode(BYTE bOn) {
    m_bPrintPreview = bOn;
    if (m_bTabBarOn) ShowControlBar(&m_wndTabBar, !bOn, FALSE);
}
void CMainFrame::PostToTradeBar(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_TradeBar.GetSafeHwnd()) m_TradeBar.PostMessage(message, wParam, lParam);
}

