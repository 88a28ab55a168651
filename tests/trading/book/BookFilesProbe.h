#pragma once
// Whether a change of the book reached the day's files: the probe points the trade folder at a
// folder of its own and writes every list there as the close does; later the periodic save runs
// and each file is compared with its list byte for byte. The save writes the lists whose changed
// mark is set only, so a change that did not mark its list is missing from its file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "market/AppPaths.h"
#include "platform/core/File.h"
#include "tests/platform/TempDir.h"
#include "tests/trading/book/TradeFolderFixture.h"
#include "trading/book/TradeBook.h"
#include "trading/book/TradeGlobals.h"

// The bytes a record, and a list, have in the day's files.
template <class T>
std::string Bytes(const T& record) {
    std::string out(sizeof(T), '\0');
    EncodeRecord(record, (BYTE*)out.data());
    return out;
}

template <class T>
std::string ListBytes(const CArray<T>& records) {
    std::string out;
    for (const T& r : records) out += Bytes(r);
    return out;
}

class CBookFilesProbe {
public:
    explicit CBookFilesProbe(CTradeBook& book, int32_t nDay = 20260310) : m_book(book) {
        if (m_book.m_nTradingDay == 0) m_book.m_nTradingDay = nDay;
        m_book.m_nBookDay = m_book.m_nTradingDay.load();
        m_book.SaveOrderBook();
    }
    ~CBookFilesProbe() { m_book.FlushOrderBook(); }
    CBookFilesProbe(const CBookFilesProbe&) = delete;
    CBookFilesProbe& operator=(const CBookFilesProbe&) = delete;

    ::testing::AssertionResult ChangesReachTheFiles() {
        m_book.SaveChangedBookLists();
        if (!m_book.FlushOrderBook()) return ::testing::AssertionFailure() << "a file could not be written";
        std::string differ;
        Compare(m_book.m_mtxOrderBook, m_book.m_arOrders, BOOK_ORDERS, differ);
        Compare(m_book.m_mtxPositions, m_book.m_arPositions, BOOK_POSITIONS, differ);
        Compare(m_book.m_mtxFills, m_book.m_arFills, BOOK_FILLS, differ);
        Compare(m_book.m_mtxOrderBook, m_book.m_arConditional, BOOK_CONDITIONAL, differ);
        Compare(m_book.m_mtxOrderBook, m_book.m_arParked, BOOK_PARKED, differ);
        Compare(m_book.m_mtxOrderBook, m_book.m_arArbitrage, BOOK_ARBITRAGE, differ);
        Compare(m_book.m_mtxExercise, m_book.m_arExercise, BOOK_EXERCISE, differ);
        if (differ.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "files that do not hold their list:" << differ;
    }

private:
    template <class T>
    void Compare(CMutex& mtx, const CArray<T>& records, OrderBookList list, std::string& differ) {
        std::string bytes;
        {
            CSingleLock lock(&mtx, TRUE);
            bytes = ListBytes(records);
        }
        const std::string path = platform::NativePath(m_book.OrderBookFilePath(list));
        const std::string file = std::filesystem::exists(path) ? TempDir::Read(path) : std::string();
        if (file != bytes) differ += " " + std::filesystem::path(path).filename().string();
    }

    CTradeBook& m_book;
    CTradeFolder m_folder { CTradeFolder::kKeepErrorLog };
};
