// What the station link reports to the frame: failures, closes, the login with the initial-data
// requests after it, and the complete replies, which go to the frame's own handlers, to the
// initial-data processing and then to the page view that asked for them.
#include <cmath>
#include <cstring>

#include "framework/BasePageView.h"
#include "framework/Requesters.h"
#include "framework/RichTextViewer.h"
#include "market/FrameSettings.h"
#include "market/InitData.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "market/NewsTitles.h"
#include "market/QuotePush.h"
#include "market/RequestHeader.h"
#include "pages/InfoViewDlg.h"
#include "platform/core/Clock.h"
#include "platform/core/Unaligned.h"
#include "shell/ConnectProgressDlg.h"
#include "shell/MainFrame.h"

namespace {

constexpr int kMaxStationMessage = 5000;

// The trading date the station puts into a market's category block (slots 60 and 61).
uint32_t CategoryTradingDate(const MarketCategoryInfo& info) {
    return (uint32_t)info.slot[60] | (uint32_t)info.slot[61] << 16;
}

}  // namespace

LRESULT CMainFrame::OnLinkMessage(WPARAM wParam, LPARAM lParam) {
    if (wParam == VM_ALIVE_WPARAM) {
        g_LastSendTime = platform::Now();
        return 0;
    }
    const auto* pNotify = reinterpret_cast<const VMNotify*>(lParam);
    if (!pNotify) return 0;
    if (pNotify->connection != m_hLink && !(pNotify->kind & 0x53)) return 0;

    switch (pNotify->kind) {
    case VMN_FAILED: {
        // A close posted by a connection that has been replaced meanwhile says nothing about
        // the live one.
        if (m_hLink && pNotify->connection != m_hLink) return 0;
        const auto* pFailed = reinterpret_cast<const VMNotifyFailed*>(pNotify);
        m_InitData.AbandonPartReply();
        DestroyConnectDlg();
        m_hLink = nullptr;
        if (pFailed->text)
            MessageBox(pFailed->text, "连接主站", MB_OK);
        else
            ReportConnectFailure();
        break;
    }
    case VMN_CLOSED:
        if (m_hLink && pNotify->connection != m_hLink) return 0;
        // The titles pushed on this connection are known from now on.
        if (g_LastPushedNewsSerial > g_NewsNum) g_NewsNum = g_LastPushedNewsSerial;
        g_FirstPushedNewsSerial = g_LastPushedNewsSerial = 0;
        m_InitData.AbandonPartReply();
        m_bLoggedIn = 0;
        m_hLink = nullptr;
        DestroyConnectDlg();
        StartReconnect();
        break;
    case VMN_CONNECTING:
        if (!m_pConnectDlg) {
            MakeConnectDlg(pNotify->connection)->SetText("正在连接主站...");
        }
        break;
    case VMN_LOGGED_IN:
        OnLinkLoggedIn(reinterpret_cast<const VMNotifyLoggedIn*>(pNotify));
        break;
    case VMN_DATA:
        OnLinkData(reinterpret_cast<const VMNotifyData*>(pNotify), lParam);
        break;
    case VMN_ALL_CLOSED:
        CFrameWnd::OnClose();
        break;
    default:
        break;
    }
    return 0;
}

void CMainFrame::OnLinkLoggedIn(const VMNotifyLoggedIn* pRecord) {
    m_bLoggedIn = 1;
    g_StationFlags = (WORD)pRecord->flags;
    g_ServerId = pRecord->serverId;
    g_StationNewestVersion = pRecord->newestVersion;
    g_StationMinVersion = pRecord->minVersion;

    if (g_StationNewestVersion > CLIENT_VERSION) {
        StartUpdateDownload();
        if (g_StationMinVersion > CLIENT_VERSION) {
            // Too old for this station: nothing is asked until the update is installed.
            if (!m_pConnectDlg) MakeConnectDlg(m_hLink);
            m_pConnectDlg->SetText("版本太旧, 升级完成后您才能使用...");
            return;
        }
    }

    if (m_nReconnect > 0) {
        PostFrameCommand(2);
        m_nReconnect = 0;
    }
    PostFrameCommand(110);

    if (m_pHeldRequest) {
        CView* pActive = GetActiveView();
        auto* pView = pActive && pActive->IsKindOf(RUNTIME_CLASS(CBasePageView)) ? static_cast<CBasePageView*>(pActive) : nullptr;
        SendRequest(m_pHeldRequest.get(), m_nHeldRequestLen, pView);
        m_pHeldRequest.reset();
        m_nHeldRequestLen = 0;
        DestroyConnectDlg();
        return;
    }

    // The replies' builder waits for them before they are asked for.
    m_InitData.StartBuilder();
    if (NeedFullStockInit()) {
        m_tInitRequested = platform::Now();
        if (m_pConnectDlg) {
            m_pConnectDlg->SetText("正在传输初始化数据...");
            m_pConnectDlg->SetMode(2);
        }
        SendInitRequest(INIT_STOCK_REQUEST, 0);
    } else {
        if (m_bFuturesInitPending == 1) m_tInitRequested = platform::Now();
        SendInitRequest(INIT_STOCK_SINCE_REQUEST, m_nStockInitStamp);
        DestroyConnectDlg();
    }
    if (m_bFuturesInitPending == 1) SendInitRequest(INIT_FUTURES_REPLY, m_nFuturesInitStamp);
}

// The stock tables held now are those of today when both markets carry today's trading date
// and the stamp of the data is of that date too.
BOOL CMainFrame::NeedFullStockInit() const {
    if (m_bInitFromCache) return FALSE;
    if (m_bForceFullInit) return TRUE;
    const MarketCategoryInfo* pSh = GetMarketCategoryTable(0x10);
    const MarketCategoryInfo* pSz = GetMarketCategoryTable(0x20);
    if (!pSh || !pSz || CategoryTradingDate(*pSh) != CategoryTradingDate(*pSz)) return TRUE;
    if (m_nStockInitStamp == 0) return TRUE;
    struct tm t {};
    if (!platform::LocalTime((time_t)m_nStockInitStamp, &t)) return TRUE;
    const uint32_t stampDate = (uint32_t)((t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday);
    return stampDate != CategoryTradingDate(*pSh);
}

void CMainFrame::OnLinkData(const VMNotifyData* pRecord, LPARAM lParam) {
    g_LastSendTime = platform::Now();
    if (m_pConnectDlg && pRecord->total > 0) {
        const float fraction = (float)pRecord->done / (float)pRecord->total;
        if (std::fabs(fraction - m_pConnectDlg->m_fFraction) >= 0.1f) m_pConnectDlg->SetFraction(fraction);
    }

    const BYTE* pReply = pRecord->data;
    if (pRecord->event != VMN_DATA_COMPLETE) {
        if (pRecord->done < 2 || !pReply) return;
        const WORD wType = platform::ReadU16(pReply);
        if (wType == 0xDFFF) {
            OnFileTransferData(pRecord);
            return;
        }
        if (wType == INIT_FUTURES_REPLY && !m_pConnectDlg) {
            MakeConnectDlg(m_hLink)->SetText("正在传输财经初始化数据...");
            m_pConnectDlg->SetMode(2);
        }
        // The initial data's replies are built as their parts come.
        if (pRecord->event == VMN_DATA_PART) m_InitData.TakePart(*pRecord, m_hWnd, WM_INIT_DATA_BUILT);
        return;
    }

    const int nLength = pRecord->total;
    if (nLength < 2 || !pReply) return;
    // The stock and futures replies of the initial data are built on threads of their own while
    // the link reads on; a reply that comes meanwhile waits for them: every reply is handled in
    // the order it came, and the start screen's progress ends as each reply arrives.
    if (KindOfReply(platform::ReadU16(pReply)) == ReplyKind::kData) DestroyConnectDlg();
    if (m_InitData.Take(*pRecord, m_hWnd, WM_INIT_DATA_BUILT)) return;
    OnLinkReply(pRecord, lParam, nullptr);
}

// Which of the frame's handlers a complete reply goes to, by its type.
CMainFrame::ReplyKind CMainFrame::KindOfReply(WORD wType) {
    if (wType >= 0x0B10 && wType <= 0x0B1F) return ReplyKind::kCompanyInfo;
    if (wType >= 0x0B40 && wType <= 0x0B5F) return ReplyKind::kInfoPage;
    if (wType == 0x0A01 || wType == 0x0A02) return ReplyKind::kNewsTitles;
    if (wType == 0x0A04 || wType == 0x6A08) return ReplyKind::kNewsText;
    if (wType == QUOTE_PUSH) return ReplyKind::kQuotePush;
    if (wType == 0x0C00) return ReplyKind::kStationMessage;
    if (wType == 0x0CE0) return ReplyKind::kDropped;
    if (wType == 0xDFFF) return ReplyKind::kFileTransfer;
    // The rest below 0x9000 go to the initial-data processing and then to the view that asked.
    if (wType <= 0x9000) return ReplyKind::kData;
    return ReplyKind::kDropped;
}

// A complete reply, at once or at its turn: pBuild holds what its initial data built already.
void CMainFrame::OnLinkReply(const VMNotifyData* pRecord, LPARAM lParam, CInitDataBuild* pBuild) {
    const BYTE* pReply = pRecord->data;
    const int nLength = pRecord->total;
    switch (KindOfReply(platform::ReadU16(pReply))) {
    case ReplyKind::kCompanyInfo:
        OnCompanyInfoReply(pReply, nLength);
        break;
    case ReplyKind::kInfoPage:
        if (nLength >= (int)sizeof(RequestHeader) && g_pInfoView && ::IsWindow(g_pInfoView->GetSafeHwnd())
            && FindRequester(platform::ReadU32(pReply + 4)) == g_pInfoView)
            g_pInfoView->SendMessage(g_WmLinkNotify, 0, lParam);
        break;
    case ReplyKind::kNewsTitles:
        OnNewsTitlesReply(pRecord);
        break;
    case ReplyKind::kNewsText:
        OnNewsTextReply(pRecord);
        break;
    case ReplyKind::kQuotePush:
        OnQuotesPush(pRecord);
        break;
    case ReplyKind::kStationMessage:
        OnStationMessage(pReply, nLength);
        break;
    case ReplyKind::kFileTransfer:
        OnFileTransferData(pRecord);
        break;
    case ReplyKind::kData:
        if (pBuild) pBuild->Apply(*this);
        else ProcessInitData(*this, pReply, nLength);
        // The reply goes on to the view that asked, when it is still there.
        if (nLength >= (int)sizeof(RequestHeader)) {
            const DWORD nRequester = platform::ReadU32(pReply + 4);
            CObject* pRequester = nRequester ? FindRequester(nRequester) : nullptr;
            if (pRequester && IsLiveView(pRequester))
                static_cast<CWnd*>(pRequester)->SendMessage(g_WmLinkNotify, 0, lParam);
        }
        break;
    case ReplyKind::kDropped:
        break;
    }
}

LRESULT CMainFrame::OnInitDataBuilt(WPARAM, LPARAM) {
    m_InitData.HandleBuilt([this](const VMNotifyData& record, CInitDataBuild* pBuild) {
        OnLinkReply(&record, reinterpret_cast<LPARAM>(&record), pBuild);
    });
    return 0;
}

// A text of the station: offset 8 its sequence (100 marks a notice), 10 the length, 14 the text.
void CMainFrame::OnStationMessage(const BYTE* pReply, int nLength) {
    if (nLength >= 10 && platform::ReadU16(pReply + 8) == 100) m_bStationNotice = 1;
    if (nLength < 14) return;
    const uint32_t nText = platform::ReadU32(pReply + 10);
    // The length must fit the bytes that came, not only the viewer's limit.
    if (nText == 0 || nText >= (uint32_t)kMaxStationMessage || nText > (uint32_t)(nLength - 14)) return;
    CString text((const char*)pReply + 14, (int)nText);
    // The message waits for the boxes open now.
    platform::WhenNoBoxOpen(m_hWnd, [this, text] {
        if (m_pStationMsgViewer) m_pStationMsgViewer->DestroyWindow();  // clears the pointer
        m_pStationMsgViewer = new CRichTextViewer("主站消息", text, 2, this);
        m_pStationMsgViewer->CreateModeless(&m_pStationMsgViewer);
    });
}
