#pragma once
// Sample dictionary shared by the lookup tests.
//
// Stocks (index: market code name):
//   0-9   0x10 000001..000010 indexes (9: 上证180, 8: 上证380)
//   10-13 0x11 600000 浦发银行, 600036 招商银行, 600519 贵州茅台, "6平安1" (a code with GBK bytes)
//   14    0x12 900901 云赛B股;  0x13 to 0x15 empty
//   15-18 0x20 399001 深证成指, 399002 深成指R, 399003 成份B指, 399106 深证综指
//   19-20 0x21 000001 平安银行, 000002 万科A (name zero-filled after its text)
// Futures:
//   0 rb2405, 1 rb2410 (SHFE), 2 IF2406 (CFFEX, 1 decimal), 3 sc2406 (INE, TAS), 4 lu2406 (INE),
//   5 au2406 (SHFE, TAS), 6 option m2405-C-3000, 7 combination with a 30-character id,
//   8 HSI403 on market 'P'
#include <string>

#include "tests/market/InstrumentFixture.h"

constexpr const char* SAMPLE_LONG_ID = "SP a2409&a2501 ABCDEFGHIJKLMNO";  // 30 characters, no terminator kept
static_assert(std::char_traits<char>::length(SAMPLE_LONG_ID) == 30);

inline void InstallSampleStocks() {
    StockTableBuilder b;
    b.Add(0x10, "000001", "上证指数", "SZZS", 1)
        .Add(0x10, "000002", "A股指数", "AGZS", 2)
        .Add(0x10, "000003", "B股指数", "BGZS", 3)
        .Add(0x10, "000004", "工业指数", "GYZS", 4)
        .Add(0x10, "000005", "商业指数", "SYZS", 5)
        .Add(0x10, "000006", "地产指数", "DCZS", 6)
        .Add(0x10, "000007", "公用指数", "GYZS", 7)
        .Add(0x10, "000008", "综合指数", "ZHZS", 8)
        .Add(0x10, "000009", "上证380", "SZ38", 9)
        .Add(0x10, "000010", "上证180", "SZ18", 10)
        .Add(0x11, "600000", "浦发银行", "PFYH", 100, 1050)
        .Add(0x11, "600036", "招商银行", "ZSYH", 101)
        .Add(0x11, "600519", "贵州茅台", "GZMT", 102)
        .Add(0x11, "6平安1", "测试", "CS", 103)
        .Add(0x12, "900901", "云赛B股", "YSBG", 150)
        .Add(0x20, "399001", "深证成指", "SZCZ", 1)
        .Add(0x20, "399002", "深成指R", "SCZR", 2)
        .Add(0x20, "399003", "成份B指", "CFBZ", 3)
        .Add(0x20, "399106", "深证综指", "SZZZ", 4)
        .Add(0x21, "000001", "平安银行", "PAYH", 5)
        .Add(0x21, "000002", "万科A", "WKA", 6, 0, '\0');
    StockTableSet set = b.Build(200, 10);
    set.shIdIndex[50] = 11;  // an entry whose record carries another id
    InstallStockTables(std::move(set));
}

inline void InstallSampleFutures() {
    FuturesTableBuilder b;
    b.AddFutures('0', "rb0405", "螺纹2405", "rb2405", 1);
    b.AddFutures('0', "rb0410", "螺纹2410", "rb2410", 2);
    b.Add('5', "IF0406", "IF2406", "IF2406", KIND_FUTURES, (int16_t)b.AddProduct(1), 1,
          CONTRACT_IN_VARIETY_ROW | CONTRACT_BID_ASK);
    b.AddFutures('3', "sc0406", "原油2406", "sc2406", 1, PRODUCT_TAS);
    b.AddFutures('3', "lu0406", "低硫2406", "lu2406", 1);
    b.AddFutures('0', "au0406", "黄金2406", "au2406", 1, PRODUCT_TAS);
    b.Add('1', "m05C30", "", "m2405-C-3000", KIND_GROUP2 | KIND_OPTION, (int16_t)b.AddProduct(0, 0, true), 1, 0);
    b.Add('1', "SPa001", "", SAMPLE_LONG_ID, KIND_GROUP2 | KIND_COMBINATION, (int16_t)b.AddProduct(0, 0, true), 0, 0);
    b.Add('P', "HSI403", "恒指2403", "HSI2403", KIND_FUTURES, -1, 0, CONTRACT_IN_VARIETY_ROW, 17000);
    b.Install();
    g_FuturesTable[0].refPrice = 3500;
    g_FuturesQuotes[0].word[QUOTE_REF_PRICE] = 3550;
}
