#pragma once
// What the book's message ring got since the watch was set: the newest text without its time
// stamp and its kind, "" when nothing was added.
#include <string>

#include "trading/book/TradeBook.h"

struct RingWatch {
    explicit RingWatch(const CTradeBook& book) : m_book(book) { Mark(); }
    void Mark() {
        m_nSize = (int)m_book.m_arMessages.GetSize();
        m_nLast = m_book.m_nLastMessage;
    }
    bool Added() const { return (int)m_book.m_arMessages.GetSize() != m_nSize || m_book.m_nLastMessage != m_nLast; }
    std::string Text() const {
        if (!Added()) return "";
        std::string text(m_book.m_arMessages[m_book.m_nLastMessage].text);
        return text.size() >= 10 ? text.substr(10) : text;  // " HH:MM:SS "
    }
    int Kind() const { return Added() ? m_book.m_arMessages[m_book.m_nLastMessage].kind : -1; }

    const CTradeBook& m_book;
    int m_nSize { 0 };
    int m_nLast { -1 };
};
