// The trade bar's message line, its error report, the notices it posts to the frame and the
// ring's summary window.
#include <cstring>
#include <deque>

#include "framework/FrameServices.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "platform/core/File.h"
#include "platform/core/Gbk.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/TradeGlobals.h"

char g_FrameNoticeText[300] = {};

namespace {

// The texts of the code-1 notices posted and not yet shown, oldest first: each box shows its
// own error even when later ones reused the buffer meanwhile.
std::deque<CString> g_PendingErrorNotices;

}  // namespace

CString TakeErrorNoticeText() {
    if (g_PendingErrorNotices.empty()) return CString(g_FrameNoticeText);
    CString text = g_PendingErrorNotices.front();
    g_PendingErrorNotices.pop_front();
    return text;
}

namespace {

HWND FrameWindow() { return g_pMainFrame ? g_pMainFrame->FrameWindow() : nullptr; }

// How long an error stays on the message line before a plain line may replace it.
constexpr DWORD kErrorLineMs = 10000;
constexpr UINT kLineWaitStepMs = 250;  // how often a waiting line looks again

// The block's first 4 bytes name a window by its 32-bit handle value.
void PutWindowId(BYTE* pBlock, HWND hWnd) {
    const uint32_t id = (uint32_t)(uintptr_t)hWnd;
    std::memcpy(pBlock, &id, sizeof id);
}

size_t BoundedLength(const char* pszText, size_t nMax) {
    return pszText ? platform::GbkCutLength(std::string_view(pszText, strnlen(pszText, nMax + 2)), nMax) : 0;
}

}  // namespace

BYTE* MakeTradeNotice(HWND hWnd, const char* pszText) {
    const size_t n = BoundedLength(pszText, NOTICE_TEXT_MAX);
    BYTE* p = new BYTE[n + 5]();
    PutWindowId(p, hWnd);
    if (n) std::memcpy(p + NOTICE_TEXT_OFFSET, pszText, n);
    return p;
}

BYTE* MakeTradeErrorBox(HWND hWnd, const char* pszText, const char* pszCaption, BYTE nSpare) {
    const size_t n = BoundedLength(pszText, NOTICE_BOX_TEXT_MAX);
    const size_t c = BoundedLength(pszCaption, NOTICE_CAPTION_MAX);
    BYTE* p = new BYTE[n + NOTICE_BOX_TEXT_OFFSET + 1]();
    PutWindowId(p, hWnd);
    p[4] = nSpare;
    if (c) std::memcpy(p + NOTICE_CAPTION_OFFSET, pszCaption, c);
    if (n) std::memcpy(p + NOTICE_BOX_TEXT_OFFSET, pszText, n);
    return p;
}

HWND TradeNoticeWindow(const BYTE* pBlock) {
    uint32_t id = 0;
    if (pBlock) std::memcpy(&id, pBlock, sizeof id);
    return reinterpret_cast<HWND>((uintptr_t)id);
}

void FreeTradeNotice(BYTE* pBlock) { delete[] pBlock; }

namespace {

// Posts a block to the frame; a block no window takes is freed here.
void PostNoticeBlock(WPARAM nCode, BYTE* pBlock) {
    const HWND hFrame = FrameWindow();
    if (!hFrame || !::PostMessage(hFrame, WM_FRAME_NOTICE, nCode, (LPARAM)pBlock)) FreeTradeNotice(pBlock);
}

}  // namespace

void CTradeBar::LogError(const char* pszText, int16_t nLength, const void* pBytes, int nCount) {
    // 1.
    size_t n = pszText ? (nLength > 0 ? strnlen(pszText, (size_t)nLength) : std::strlen(pszText)) : 0;
    if (n > sizeof g_FrameNoticeText - 1) n = platform::GbkCutLength(std::string_view(pszText, n), sizeof g_FrameNoticeText - 1);
    if (n) std::memcpy(g_FrameNoticeText, pszText, n);
    g_FrameNoticeText[n] = 0;
    // 2.
    if (m_hWnd && IsWindowVisible()) AddMessage(g_FrameNoticeText, TRADE_MSG_ERROR, 1);
    else if (g_TradeErrorBoxes && FrameWindow() &&
             ::PostMessage(FrameWindow(), WM_FRAME_NOTICE, FRAME_NOTICE_ERROR, (LPARAM)m_hWnd))
        g_PendingErrorNotices.emplace_back(g_FrameNoticeText);
    // 3.
    AppendLogLine(g_TradeErrLogPath, g_FrameNoticeText);
    // 4.
    if (pBytes && nCount > 0) LogBinaryLine(pBytes, nCount);
}

void CTradeBar::PostNotice(const char* pszText) { PostNoticeBlock(FRAME_NOTICE_TEXT, MakeTradeNotice(MessageWindow(), pszText)); }

void CTradeBar::PostErrorBox(const char* pszText, const char* pszCaption, BYTE nSpare) {
    PostNoticeBlock(FRAME_NOTICE_ERROR_BOX, MakeTradeErrorBox(MessageWindow(), pszText, pszCaption, nSpare));
}

void CTradeBar::ShowLatestMessage() {
    TradeMessage newest;
    if (TakeMessageToShow(newest, platform::Now())) {
        m_WaitingLine = newest;
        m_bLineWaiting = true;
    }
    if (!m_bLineWaiting || !::IsWindow(m_ctlMessageLine.GetSafeHwnd())) return;
    // An error stays until it can have been read: a later error takes its place, anything else
    // waits (a newer message in its place) and comes after it.
    const DWORD now = ::GetTickCount();
    const int32_t left = (int32_t)(m_tErrorLineUntil - now);
    if (m_WaitingLine.kind != TRADE_MSG_ERROR && m_bErrorOnLine && left > 0) {
        SetTimer(TRADE_LINE_TIMER, kLineWaitStepMs);
        return;
    }
    KillTimer(TRADE_LINE_TIMER);
    m_bLineWaiting = false;
    const TradeMessage m = m_WaitingLine;
    m_bErrorOnLine = m.kind == TRADE_MSG_ERROR;
    if (m_bErrorOnLine) m_tErrorLineUntil = now + kErrorLineMs;
    m_ctlMessageLine.SetSel(0, -1);
    CHARFORMAT cf {};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_COLOR;
    cf.crTextColor = m.kind == TRADE_MSG_NOTICE ? RGB(0, 0, 255) : m.kind == TRADE_MSG_ERROR ? RGB(255, 0, 0) : RGB(0, 0, 0);
    m_ctlMessageLine.SetSelectionCharFormat(cf);
    m_ctlMessageLine.ReplaceSel(m.text);
    if (m.beep && FrameWindow()) ::PostMessage(FrameWindow(), WM_PLAY_BEEP, 330, 100);
}

void CTradeBar::SaveMessageLog() {
    // 1. The list page comes with the trade lists; nothing to destroy before.
    // 2., 3. A fresh installation has no second trade folder yet.
    CreateDirectoryTree(g_Trade2Dir);
    WriteMessageLog(g_Trade2Dir + "TradeMsg.Log");
}

void CTradeBar::ShowMessageSummary() {
    const CString text = MessageSummary(platform::Now());
    ShowTextWindow(text, "交易信息汇总", 3);
}
