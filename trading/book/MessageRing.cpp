// The trade message ring: the last 100 messages of the bar, kept across runs in "TradeMsg.Log".
#include <cstdio>
#include <cstring>
#include <vector>

#include "market/AppMessages.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "platform/core/File.h"
#include "platform/core/Gbk.h"
#include "platform/wm/Wnd.h"
#include "trading/book/TradeBook.h"

namespace {

constexpr WPARAM kShowLatestEvent = 0xFE01;

// The stamp becomes part of the stored text: "x" at five past nine gives " 09:05:00 x", and null
// gives the stamp with nothing after it.
CString TimeStamped(const char* pszText, time_t now) {
    struct tm t {};
    platform::LocalTime(now, &t);
    CString text;
    text.Format(" %02d:%02d:%02d %s", t.tm_hour, t.tm_min, t.tm_sec, pszText ? pszText : "");
    return text;
}

}  // namespace

TradeMsgLogRecord MakeTradeMsgLogRecord(const TradeMessage& m) {
    // Zeroed first, so the text, cut one byte short of its field, still ends in a NUL.
    TradeMsgLogRecord r {};
    r.kind = m.kind;
    r.beep = m.beep;
    r.time = m.time;
    const std::string text = platform::GbkCut(std::string_view(m.text.c_str(), (size_t)m.text.GetLength()),
                                              TRADE_MSG_TEXT_BYTES - 1);
    std::memcpy(r.text, text.data(), text.size());
    return r;
}

void CTradeBook::ResetMessageRing() {
    CSingleLock lock(&m_mtxMessages, TRUE);
    m_arMessages.RemoveAll();
    // All slots exist from here on, so AddMessage takes its wrapping branch and, with the last
    // index at -1, begins at slot 0.
    m_arMessages.SetSize(TRADE_MSG_RING_SIZE, TRADE_MSG_RING_SIZE);
    m_nLastMessage = -1;
}

void CTradeBook::AddMessage(const char* pszText, BYTE nKind, BYTE nBeep) {
    const time_t now = platform::Now();
    {
        CSingleLock lock(&m_mtxMessages, TRUE);
        int index;
        // A ring loaded from a short log grows until it is full; only then are the oldest messages
        // overwritten. With 40 loaded the next goes to slot 40; in a full ring, slot 99 is
        // followed by slot 0.
        if (m_arMessages.GetSize() < TRADE_MSG_RING_SIZE) {
            index = m_arMessages.GetSize();
            m_arMessages.SetSize(index + 1, TRADE_MSG_RING_SIZE);
        } else {
            index = m_nLastMessage + 1;
            if (index < 0 || index >= TRADE_MSG_RING_SIZE) index = 0;
        }
        TradeMessage& m = m_arMessages[index];
        m.text = TimeStamped(pszText, now);
        m.kind = nKind;
        m.beep = nBeep;
        m.time = (int32_t)now;
        m_nLastMessage = index;
    }
    // Posted after the lock is released, and without text or index: the newest message has to be
    // read from the ring.
    if (HWND hWnd = MessageWindow()) ::PostMessage(hWnd, WM_TRADE_EVENT, kShowLatestEvent, 0);
}

int CTradeBook::LoadMessageLog(const char* pszPath) {
    std::string bytes;
    if (!ReadFileBytes(pszPath, bytes, sizeof(TradeMsgLogRecord) * TRADE_MSG_RING_SIZE)) return 0;
    // The division drops an incomplete record at the end. A file without one whole record leaves
    // the ring as it was.
    int n = (int)(bytes.size() / sizeof(TradeMsgLogRecord));
    if (n > TRADE_MSG_RING_SIZE) n = TRADE_MSG_RING_SIZE;
    if (n <= 0) return 0;
    CSingleLock lock(&m_mtxMessages, TRUE);
    m_arMessages.SetSize(n, TRADE_MSG_RING_SIZE);
    for (int i = 0; i < n; ++i) {
        TradeMsgLogRecord r;
        std::memcpy(&r, bytes.data() + i * sizeof r, sizeof r);
        TradeMessage& m = m_arMessages[i];
        m.kind = r.kind;
        m.beep = r.beep;
        m.time = r.time;
        // The length is bounded by the field, as a record read from disk may have no NUL.
        m.text = CString(r.text, (int)strnlen(r.text, sizeof r.text));
    }
    // WriteMessageLog stores the oldest first, so the last record read is the newest.
    m_nLastMessage = n - 1;
    return n;
}

BOOL CTradeBook::WriteMessageLog(const char* pszPath) {
    std::vector<TradeMsgLogRecord> records;
    {
        // The records are copied under the lock and written after it, so a slow disk does not hold
        // up AddMessage.
        CSingleLock lock(&m_mtxMessages, TRUE);
        const int n = m_arMessages.GetSize();
        if (n > 0) {
            const int held = n < TRADE_MSG_RING_SIZE ? n : TRADE_MSG_RING_SIZE;
            if (m_nLastMessage < 0 || m_nLastMessage >= held) m_nLastMessage = n - 1;
            // A full ring starts just past its newest message: with the newest at 41 the order is
            // 42 to 99, then 0 to 41.
            int index = n < TRADE_MSG_RING_SIZE ? 0 : m_nLastMessage + 1;
            for (int i = 0; i < n; ++i, ++index) {
                if (index >= n) index = 0;
                records.push_back(MakeTradeMsgLogRecord(m_arMessages[index]));
            }
        }
    }
    if (records.empty()) {
        DeleteFileQuiet(pszPath);
        return TRUE;
    }
    CFile file;
    const bool bWritten = file.Open(pszPath, CFile::modeCreate | CFile::modeWrite) &&
                          file.Write(records.data(), (UINT)(records.size() * sizeof(TradeMsgLogRecord)));
    if (bWritten) return TRUE;
    CString line;
    line.Format("TradeMsg.Log: cannot write %s", pszPath);
    WriteLogLine(line.c_str());
    return FALSE;
}

bool CTradeBook::TakeMessageToShow(TradeMessage& out, time_t now) {
    CSingleLock lock(&m_mtxMessages, TRUE);
    if (m_nShownMessage == m_nLastMessage) return false;
    // Marked as shown before the checks below, so a message too old to show is not tried again. Of
    // several added between two calls, only the newest is returned.
    m_nShownMessage = m_nLastMessage;
    const int index = m_nShownMessage;
    if (index < 0 || index >= TRADE_MSG_RING_SIZE || index >= m_arMessages.GetSize()) {
        m_nLastMessage = 0;
        return false;
    }
    const TradeMessage& m = m_arMessages[index];
    const long long age = (long long)now - m.time;
    // A negative age means the message is stamped later than now, as after the clock was set back;
    // the same limit applies both ways.
    if (m.time <= 0 || age > TRADE_MSG_SHOW_SECONDS || age < -TRADE_MSG_SHOW_SECONDS) return false;
    out = m;
    return true;
}

CString CTradeBook::MessageSummary(time_t now) {
    CSingleLock lock(&m_mtxMessages, TRUE);
    const int n = m_arMessages.GetSize();
    std::string buffer;
    int index = (m_nLastMessage < 0 || m_nLastMessage >= n) ? n - 1 : m_nLastMessage;
    // Walks from the newest message back to the oldest, wrapping from slot 0 to the end.
    for (int i = 0; i < n; ++i, --index) {
        if (index < 0) index = n - 1;
        const TradeMessage& m = m_arMessages[index];
        if (m.time <= 0 || (long long)now - m.time > TRADE_MSG_SUMMARY_SECONDS) continue;
        if (m.text.GetLength() >= TRADE_MSG_TEXT_BYTES) continue;
        // The 2 counts the line break. The first message that does not fit ends the summary, so
        // older ones are left out even if they are shorter.
        if (buffer.size() + (size_t)m.text.GetLength() + 2 >= TRADE_MSG_SUMMARY_BYTES) break;
        buffer.append(m.text.c_str(), (size_t)m.text.GetLength());
        buffer += "\r\n";
    }
    return CString(buffer.c_str());
}
