#pragma once
// The instruments the simulated station serves, built in code: the Shanghai and Shenzhen stock
// markets with their categories, indexes and stocks, and the futures exchanges SHFE, DCE, CZCE,
// INE, GFEX and CFFEX with their products, the delivery months listed on the station's date,
// options with strikes around the futures prices and a few calendar spreads. Everything but
// the date comes from the seed, so tests and the demo see the same tables.
//
// The replies follow the client's initial-data layout: 0x102 for the stock requests 0x101 and
// 0x111, 0x8101 for the futures request. Each category block also carries the trading date as
// yyyymmdd in slots 60 (low word) and 61 (high word).
#include <array>
#include <ctime>
#include <string>
#include <vector>

#include "platform/core/Types.h"

class CStationServer;

// Market bytes of the futures exchanges.
enum : BYTE {
    STATION_SHFE = '0',
    STATION_DCE = '1',
    STATION_CZCE = '2',
    STATION_INE = '3',
    STATION_GFEX = '4',
    STATION_CFFEX = '5',
};

struct StationStock {
    BYTE market;           // 0x10 + category Shanghai, 0x20 + category Shenzhen
    std::string code;      // 6 digits
    std::string name;      // GBK, at most 8 bytes
    std::string pinyin;    // initials, at most 4
    int16_t id;            // server stock id within its market
    int16_t volumeUnit;    // shares per lot (for amounts: the volumes it sends are in lots)
    int32_t refPrice;      // previous close times the category's divisor
    int32_t avgDailyVolume;  // lots
};

// The lots an index trades on an average day (an index lot: a hundred shares).
constexpr int32_t kIndexDailyVolume = 250000000;

// A stock's report figures as the client's finance record holds them.
struct StationFinance {
    double totalShares { 0 };     // ten thousand shares
    double floatingShares { 0 };  // the unit the turnover divides lots by
    float earnings { 0 };         // per share, over `quarter` quarters (0: the year)
    float netAssets { 0 };        // per share
    float reserve { 0 };          // capital reserve per share
    float retained { 0 };         // undistributed profit per share
    BYTE quarter { 0 };
};

// A stock market category: its records are consecutive in the stock table.
struct StationCategory {
    BYTE market;
    int first;             // index of its first record in the market
    int count;
    int divisor;           // price divisor: 100, or 1000 for three decimals
};

// A futures product of an exchange.
struct StationProduct {
    BYTE market;
    std::string letters;   // exchange product code: "rb", "SR", "IF"
    std::string name;      // full name: "螺纹钢"
    std::string stem;      // contract name stem: "螺纹" (name = stem + yymm)
    std::string pinyin;    // initials of the stem
    int tickNumerator;     // price tick = tickNumerator / 10^decimals
    int decimals;
    int multiplier;
    WORD monthMask;        // listed months as the variety table has them: 0x4000 >> (month - 1)
    BYTE lastTradingDay;   // usual day of the month
    std::string keyCode;   // 3-character product code of the instrument key
    std::vector<int> contracts;  // indexes into Contracts(), nearest month first
};

// One contract of the futures table, in table order.
struct StationContract {
    BYTE market;
    std::string keyCode;       // 6 characters
    std::string instrumentId;  // exchange id: "rb2610", "SR609", "m2609-C-3000"
    std::string name;          // futures only, GBK, at most 8 bytes
    std::string pinyin;
    BYTE kind;                 // 1 futures, 0x42 option, 0x44 combination
    BYTE type;                 // 0x02 listed in the variety row
    BYTE decimals;
    int product;               // into Products()
    int32_t refPrice;          // scaled by 10^decimals
    int32_t openInterest;
    // Trading details (the product record of the contract).
    int32_t tickNumerator;
    int32_t multiplier;
    int32_t expiryDate;        // yyyymmdd
    BYTE monthRank;            // futures: 1 nearest listed month; others 0
    int32_t strike;            // options, in price units
    bool put;
    bool tas;                  // trade at settlement allowed
    int underlying { -1 };     // options and spreads: the (first) futures contract
};

class CStationInitialData {
public:
    // The listing follows the local date of `now`. nInstruments > 0 pads the listing with
    // synthetic A shares and options (or drops options) to that many instruments, for the
    // speed measurements; the real listing is the least it makes.
    CStationInitialData(DWORD nSeed, time_t now, int nInstruments = 0);

    const std::vector<StationStock>& Stocks() const { return m_Stocks; }
    const std::vector<StationCategory>& Categories() const { return m_Categories; }
    int ShanghaiCount() const { return m_nShCount; }
    int ShanghaiIds() const { return m_nShIds; }  // sizes of the two id tables
    int ShenzhenIds() const { return m_nSzIds; }

    const std::vector<StationProduct>& Products() const { return m_Products; }
    const std::vector<StationContract>& Contracts() const { return m_Contracts; }
    int FuturesCount() const { return m_nFuturesCount; }  // the first group: futures
    int FindContract(const std::string& instrumentId) const;  // -1 when absent
    int FindStock(const BYTE* pKey) const;  // by the 7-byte key (market, code); -1 when absent
    int FindProduct(BYTE market, const std::string& letters) const;
    // A stock's report figures (all 0 for an index or a bond).
    const StationFinance& Finance(const StationStock& stock) const;

    int32_t StockStamp() const { return m_nStamp; }
    int32_t FuturesStamp() const { return m_nStamp; }
    int TradingDate() const { return m_nDate; }  // yyyymmdd
    time_t MadeAt() const { return (time_t)m_nStamp; }  // the moment of the listing and its prices

    // The replies to an initial-data request (its header is echoed).
    // The stock tables; their category blocks carry the date of the stock day shown at now (0:
    // at the tables' making), the finished day before the opening.
    std::vector<BYTE> StockReply(const BYTE* pRequest, int nLength, time_t now = 0) const;
    std::vector<BYTE> FuturesReply(const BYTE* pRequest, int nLength) const;

private:
    void BuildStocks(DWORD nSeed, int nExtra);
    void ResizeContracts(int nCount, DWORD nSeed);
    void BuildFutures(DWORD nSeed, const struct tm& today);
    void BuildStockFigures();

    std::vector<StationStock> m_Stocks;
    std::vector<StationCategory> m_Categories;
    int m_nShCount { 0 };
    int m_nShIds { 0 };
    int m_nSzIds { 0 };
    std::vector<StationProduct> m_Products;
    std::vector<StationContract> m_Contracts;
    // By stock id, Shanghai then Shenzhen: the previous close's averages (EMA12, EMA26, DEA)
    // and the report figures.
    std::vector<std::array<float, 3>> m_Averages[2];
    std::vector<StationFinance> m_Finance[2];
    int m_nFuturesCount { 0 };
    int32_t m_nStamp { 0 };
    int m_nDate { 0 };
};

// Whether a stock of market byte nStock belongs to the client's market category nCategory: a
// byte below 0x10 is that category of both exchanges (沪深Ａ股 = 1, the indexes 0), a category
// from 6 on the whole exchange, any other byte that market alone.
bool StockInCategory(BYTE nStock, BYTE nCategory);
// The stocks of a market category in the client's list order: for a combined category the
// Shenzhen stocks before the Shanghai ones, else table order.
std::vector<int> CategoryStocks(const CStationInitialData& data, BYTE nCategory);

// Answers the requests 0x101, 0x111 and 0x8101 of every session with the server's data.
void RegisterInitialDataHandlers(CStationServer& server);
