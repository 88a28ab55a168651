#pragma once
// The order book's benches: a trade folder of their own on the machine's disk, which the trade
// folder's globals name while it lives, and the orders of a busy day.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "platform/core/Sync.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeBook.h"

class CBenchTradeFolder {
public:
    explicit CBenchTradeFolder(const char* pszName) {
        m_dir = std::filesystem::temp_directory_path() / (std::string("lirano-") + pszName + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir / "LrTrade");
        g_TradeDir = (m_dir / "LrTrade").string().c_str();
        g_TradeDir += "\\";
        g_TradeIniPath = (m_dir / "LrTrade.ini").string().c_str();
    }
    ~CBenchTradeFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    CBenchTradeFolder(const CBenchTradeFolder&) = delete;
    CBenchTradeFolder& operator=(const CBenchTradeFolder&) = delete;

private:
    std::filesystem::path m_dir;
};

// The benches' trading day.
constexpr int32_t kBenchDay = 20261216;

// A trade book in a trade folder of its own; what the book handed its writer is on disk before
// the folder goes.
class CBenchBook {
public:
    explicit CBenchBook(const char* pszName) : folder(pszName) {}
    ~CBenchBook() { book.FlushOrderBook(); }
    CBenchBook(const CBenchBook&) = delete;
    CBenchBook& operator=(const CBenchBook&) = delete;

    CBenchTradeFolder folder;  // before the book, which writes into it
    CTradeBook book;
};

// n filled orders of a dozen rebar contracts, each its own number and reference.
inline void AddBusyOrders(CTradeBook& book, int n) {
    CSingleLock lock(&book.m_mtxOrderBook, TRUE);
    for (int i = 0; i < n; ++i) {
        OrderRecord& o = *book.AppendOrder();
        o.market = '0';
        std::snprintf(o.instrumentId, sizeof o.instrumentId, "rb26%02d", i % 12 + 1);
        o.flags = (BYTE)(i % 2);
        o.price = 3500 + i % 100;
        o.lots = 1 + i % 5;
        o.orderNo = 100000 + i;
        o.status = ORDER_FILLED;
        o.orderTime = 1781570000 + i;
        o.orderRef = i;
    }
}
