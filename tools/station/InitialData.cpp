/*
 * Builds the station's instrument tables from a seed and a date, and writes them out as the two
 * table replies a client asks for. The constructor runs the steps in a fixed order: futures with
 * their options and spreads, an optional resize to a wanted number of instruments, the stocks,
 * then the figures per stock id. A contract is known by its position in m_Contracts, with the
 * futures in front, and a stock's averages and finance record are found by its id, so the order of
 * the tables is part of the data.
 */
#include "tools/station/InitialData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "platform/core/Clock.h"
#include "tools/station/QuoteFeed.h"
#include "tools/station/ReplyBytes.h"
#include "tools/station/StationDates.h"
#include "tools/station/StationServer.h"
#include "tools/station/TradingCalendar.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Stocks and indexes of Shanghai (0x10 + category) and Shenzhen (0x20 + category): 0 indexes,
// 1 A shares, 2 B shares, 3 funds (priced to 0.001), 4 bonds with the bond repos. Previous
// closes in yuan (index points; bonds per 100 yuan of face value, repos as their rate).

struct StockSpec {
    BYTE market;
    const char* code;
    const char* name;
    const char* pinyin;
    double price;
};

// Rows must stay grouped by market byte, in ascending order. Ids are handed out in row order,
// counting from 1 on each exchange, and BuildStocks takes a category's first position from the
// counts of the categories before it. Without extra stocks nothing sorts the table, so a row in
// the wrong group would put those positions out of step.
const StockSpec kStocks[] = {
    // Shanghai indexes go by the "0A" codes the client takes its market's main index by
    // (the composite first: the index pages open the first index of the market).
    { 0x10, "0A0001", "上证指数", "SZZS", 3350 },
    { 0x10, "0A0002", "A股指数", "AGZS", 3510 },
    { 0x10, "0A0003", "B股指数", "BGZS", 260 },
    { 0x10, "0A0004", "工业指数", "GYZS", 2850 },
    { 0x10, "0A0005", "商业指数", "SYZS", 2600 },
    { 0x10, "0A0006", "地产指数", "DCZS", 1650 },
    { 0x10, "0A0007", "公用指数", "GYZS", 2950 },
    { 0x10, "0A0008", "综合指数", "ZHZS", 2750 },
    { 0x10, "0A0009", "上证380", "SZ38", 5200 },
    { 0x10, "0A0010", "上证180", "SZ18", 9800 },
    { 0x10, "0A0016", "上证50", "SZ50", 2700 },
    { 0x10, "0A0300", "沪深300", "HS30", 3900 },
    { 0x10, "0A0688", "科创50", "KC50", 1000 },
    { 0x10, "0A0852", "中证1000", "ZZ10", 6300 },
    { 0x10, "0A0905", "中证500", "ZZ50", 5900 },
    { 0x11, "600000", "浦发银行", "PFYH", 11.20 },
    { 0x11, "600004", "白云机场", "BYJC", 9.80 },
    { 0x11, "600009", "上海机场", "SHJC", 32.50 },
    { 0x11, "600010", "包钢股份", "BGGF", 1.95 },
    { 0x11, "600011", "华能国际", "HNGJ", 7.10 },
    { 0x11, "600015", "华夏银行", "HXYH", 7.60 },
    { 0x11, "600016", "民生银行", "MSYH", 4.10 },
    { 0x11, "600018", "上港集团", "SGJT", 5.60 },
    { 0x11, "600019", "宝钢股份", "BGGF", 7.00 },
    { 0x11, "600025", "华能水电", "HNSD", 9.90 },
    { 0x11, "600028", "中国石化", "ZGSH", 5.90 },
    { 0x11, "600029", "南方航空", "NFHK", 5.80 },
    { 0x11, "600030", "中信证券", "ZXZQ", 27.50 },
    { 0x11, "600031", "三一重工", "SYZG", 19.60 },
    { 0x11, "600036", "招商银行", "ZSYH", 44.00 },
    { 0x11, "600048", "保利发展", "BLFZ", 8.80 },
    { 0x11, "600050", "中国联通", "ZGLT", 5.40 },
    { 0x11, "600085", "同仁堂", "TRT", 38.00 },
    { 0x11, "600104", "上汽集团", "SQJT", 16.50 },
    { 0x11, "600111", "北方稀土", "BFXT", 28.00 },
    { 0x11, "600115", "中国东航", "ZGDH", 4.00 },
    { 0x11, "600150", "中国船舶", "ZGCB", 35.00 },
    { 0x11, "600176", "中国巨石", "ZGJS", 12.00 },
    { 0x11, "600183", "生益科技", "SYKJ", 30.00 },
    { 0x11, "600196", "复星医药", "FXYY", 25.00 },
    { 0x11, "600276", "恒瑞医药", "HRYY", 55.00 },
    { 0x11, "600309", "万华化学", "WHHX", 62.00 },
    { 0x11, "600346", "恒力石化", "HLSH", 15.00 },
    { 0x11, "600406", "国电南瑞", "GDNR", 23.00 },
    { 0x11, "600436", "片仔癀", "PZH", 190.00 },
    { 0x11, "600438", "通威股份", "TWGF", 18.00 },
    { 0x11, "600519", "贵州茅台", "GZMT", 1450.00 },
    { 0x11, "600547", "山东黄金", "SDHJ", 30.00 },
    { 0x11, "600570", "恒生电子", "HSDZ", 28.00 },
    { 0x11, "600585", "海螺水泥", "HLSN", 23.00 },
    { 0x11, "600588", "用友网络", "YYWL", 13.00 },
    { 0x11, "600600", "青岛啤酒", "QDPJ", 68.00 },
    { 0x11, "600660", "福耀玻璃", "FYBL", 58.00 },
    { 0x11, "600690", "海尔智家", "HEZJ", 26.00 },
    { 0x11, "600703", "三安光电", "SAGD", 12.00 },
    { 0x11, "600745", "闻泰科技", "WTKJ", 33.00 },
    { 0x11, "600760", "中航沈飞", "ZHSF", 48.00 },
    { 0x11, "600809", "山西汾酒", "SXFJ", 190.00 },
    { 0x11, "600887", "伊利股份", "YLGF", 28.00 },
    { 0x11, "600893", "航发动力", "HFDL", 38.00 },
    { 0x11, "600900", "长江电力", "CJDL", 29.00 },
    { 0x11, "600905", "三峡能源", "SXNY", 4.40 },
    { 0x11, "600919", "江苏银行", "JSYH", 10.50 },
    { 0x11, "600938", "中国海油", "ZGHY", 26.00 },
    { 0x11, "600941", "中国移动", "ZGYD", 108.00 },
    { 0x11, "600958", "东方证券", "DFZQ", 9.50 },
    { 0x11, "600999", "招商证券", "ZSZQ", 18.00 },
    { 0x11, "601006", "大秦铁路", "DQTL", 6.20 },
    { 0x11, "601012", "隆基绿能", "LJLN", 16.00 },
    { 0x11, "601088", "中国神华", "ZGSH", 38.00 },
    { 0x11, "601111", "中国国航", "ZGGH", 7.20 },
    { 0x11, "601117", "中国化学", "ZGHX", 7.50 },
    { 0x11, "601138", "工业富联", "GYFL", 22.00 },
    { 0x11, "601166", "兴业银行", "XYYH", 20.50 },
    { 0x11, "601169", "北京银行", "BJYH", 5.90 },
    { 0x11, "601186", "中国铁建", "ZGTJ", 8.60 },
    { 0x11, "601225", "陕西煤业", "SXMY", 20.00 },
    { 0x11, "601229", "上海银行", "SHYH", 9.50 },
    { 0x11, "601288", "农业银行", "NYYH", 5.20 },
    { 0x11, "601318", "中国平安", "ZGPA", 52.00 },
    { 0x11, "601328", "交通银行", "JTYH", 7.30 },
    { 0x11, "601336", "新华保险", "XHBX", 45.00 },
    { 0x11, "601390", "中国中铁", "ZGZT", 5.50 },
    { 0x11, "601398", "工商银行", "GSYH", 6.80 },
    { 0x11, "601600", "中国铝业", "ZGLY", 7.20 },
    { 0x11, "601601", "中国太保", "ZGTB", 31.00 },
    { 0x11, "601628", "中国人寿", "ZGRS", 38.00 },
    { 0x11, "601633", "长城汽车", "CCQC", 23.00 },
    { 0x11, "601658", "邮储银行", "YCYH", 5.40 },
    { 0x11, "601668", "中国建筑", "ZGJZ", 5.60 },
    { 0x11, "601688", "华泰证券", "HTZQ", 18.00 },
    { 0x11, "601728", "中国电信", "ZGDX", 7.00 },
    { 0x11, "601766", "中国中车", "ZGZC", 7.30 },
    { 0x11, "601800", "中国交建", "ZGJJ", 9.20 },
    { 0x11, "601818", "光大银行", "GDYH", 3.80 },
    { 0x11, "601857", "中国石油", "ZGSY", 8.50 },
    { 0x11, "601888", "中国中免", "ZGZM", 62.00 },
    { 0x11, "601899", "紫金矿业", "ZJKY", 18.50 },
    { 0x11, "601919", "中远海控", "ZYHK", 15.00 },
    { 0x11, "601939", "建设银行", "JSYH", 8.80 },
    { 0x11, "601988", "中国银行", "ZGYH", 5.30 },
    { 0x11, "603259", "药明康德", "YMKD", 62.00 },
    { 0x11, "603288", "海天味业", "HTWY", 40.00 },
    { 0x11, "603986", "兆易创新", "ZYCX", 110.00 },
    { 0x11, "688008", "澜起科技", "LQKJ", 75.00 },
    { 0x11, "688012", "中微公司", "ZWGS", 180.00 },
    { 0x11, "688036", "传音控股", "CYKG", 85.00 },
    { 0x11, "688041", "海光信息", "HGXX", 140.00 },
    { 0x11, "688111", "金山办公", "JSBG", 290.00 },
    { 0x11, "688981", "中芯国际", "ZXGJ", 85.00 },
    { 0x12, "900901", "云赛B股", "YSBG", 0.620 },
    { 0x12, "900905", "老凤祥B", "LFXB", 4.300 },
    { 0x12, "900923", "百联B股", "BLBG", 0.450 },
    { 0x12, "900932", "陆家B股", "LJBG", 0.580 },
    { 0x12, "900942", "黄山B股", "HSBG", 0.820 },
    { 0x13, "510050", "50ETF", "50ET", 2.750 },
    { 0x13, "510300", "300ETF", "300E", 3.950 },
    { 0x13, "510500", "500ETF", "500E", 5.950 },
    { 0x13, "512880", "证券ETF", "ZQET", 0.980 },
    { 0x13, "518880", "黄金ETF", "HJET", 6.300 },
    { 0x13, "588000", "科创50", "KC50", 1.020 },
    { 0x14, "019740", "24国债09", "GZ09", 100.85 },
    { 0x14, "110059", "浦发转债", "PFZZ", 108.50 },
    { 0x14, "113052", "兴业转债", "XYZZ", 118.20 },
    { 0x14, "204001", "GC001", "GC00", 1.80 },
    { 0x14, "204002", "GC002", "GC00", 1.78 },
    { 0x14, "204003", "GC003", "GC00", 1.76 },
    { 0x14, "204007", "GC007", "GC00", 1.85 },
    { 0x20, "399001", "深证成指", "SZCZ", 10500 },
    { 0x20, "399002", "深成指R", "SCZR", 13000 },
    { 0x20, "399003", "成份B指", "CFBZ", 7000 },
    { 0x20, "399004", "深证100R", "SZ10", 6200 },
    { 0x20, "399005", "中小100", "ZX10", 6400 },
    { 0x20, "399006", "创业板指", "CYBZ", 2150 },
    { 0x20, "399106", "深证综指", "SZZZ", 1950 },
    { 0x20, "399107", "深证A指", "SZAZ", 2050 },
    { 0x20, "399108", "深证B指", "SZBZ", 1150 },
    { 0x20, "399330", "深证100", "SZ10", 4400 },
    { 0x21, "000001", "平安银行", "PAYH", 11.50 },
    { 0x21, "000002", "万科A", "WKA", 7.20 },
    { 0x21, "000063", "中兴通讯", "ZXTX", 35.00 },
    { 0x21, "000066", "中国长城", "ZGCC", 14.00 },
    { 0x21, "000069", "华侨城A", "HQCA", 2.90 },
    { 0x21, "000100", "TCL科技", "TCLK", 4.50 },
    { 0x21, "000157", "中联重科", "ZLZK", 7.50 },
    { 0x21, "000333", "美的集团", "MDJT", 73.00 },
    { 0x21, "000338", "潍柴动力", "WCDL", 15.50 },
    { 0x21, "000425", "徐工机械", "XGJX", 8.50 },
    { 0x21, "000538", "云南白药", "YNBY", 56.00 },
    { 0x21, "000568", "泸州老窖", "LZLJ", 130.00 },
    { 0x21, "000596", "古井贡酒", "GJGJ", 160.00 },
    { 0x21, "000625", "长安汽车", "CAQC", 13.00 },
    { 0x21, "000651", "格力电器", "GLDQ", 45.00 },
    { 0x21, "000661", "长春高新", "CCGX", 105.00 },
    { 0x21, "000725", "京东方A", "JDFA", 4.20 },
    { 0x21, "000768", "中航西飞", "ZHXF", 25.00 },
    { 0x21, "000776", "广发证券", "GFZQ", 16.50 },
    { 0x21, "000792", "盐湖股份", "YHGF", 17.00 },
    { 0x21, "000800", "一汽解放", "YQJF", 7.50 },
    { 0x21, "000858", "五粮液", "WLY", 130.00 },
    { 0x21, "000876", "新希望", "XXW", 9.00 },
    { 0x21, "000895", "双汇发展", "SHFZ", 27.00 },
    { 0x21, "000938", "紫光股份", "ZGGF", 27.00 },
    { 0x21, "000963", "华东医药", "HDYY", 36.00 },
    { 0x21, "000977", "浪潮信息", "LCXX", 50.00 },
    { 0x21, "000999", "华润三九", "HRSJ", 42.00 },
    { 0x21, "001979", "招商蛇口", "ZSSK", 9.50 },
    { 0x21, "002001", "新和成", "XHC", 22.00 },
    { 0x21, "002007", "华兰生物", "HLSW", 16.00 },
    { 0x21, "002027", "分众传媒", "FZCM", 6.80 },
    { 0x21, "002049", "紫光国微", "ZGGW", 60.00 },
    { 0x21, "002050", "三花智控", "SHZK", 25.00 },
    { 0x21, "002142", "宁波银行", "NBYH", 26.00 },
    { 0x21, "002230", "科大讯飞", "KDXF", 48.00 },
    { 0x21, "002236", "大华股份", "DHGF", 17.00 },
    { 0x21, "002241", "歌尔股份", "GEGF", 24.00 },
    { 0x21, "002271", "东方雨虹", "DFYH", 12.00 },
    { 0x21, "002304", "洋河股份", "YHGF", 75.00 },
    { 0x21, "002311", "海大集团", "HDJT", 55.00 },
    { 0x21, "002352", "顺丰控股", "SFKG", 40.00 },
    { 0x21, "002371", "北方华创", "BFHC", 420.00 },
    { 0x21, "002415", "海康威视", "HKWS", 29.00 },
    { 0x21, "002460", "赣锋锂业", "GFLY", 30.00 },
    { 0x21, "002466", "天齐锂业", "TQLY", 32.00 },
    { 0x21, "002475", "立讯精密", "LXJM", 38.00 },
    { 0x21, "002594", "比亚迪", "BYD", 360.00 },
    { 0x21, "002714", "牧原股份", "MYGF", 42.00 },
    { 0x21, "002812", "恩捷股份", "EJGF", 30.00 },
    { 0x21, "300014", "亿纬锂能", "YWLN", 45.00 },
    { 0x21, "300015", "爱尔眼科", "AEYK", 12.50 },
    { 0x21, "300059", "东方财富", "DFCF", 22.00 },
    { 0x21, "300122", "智飞生物", "ZFSW", 22.00 },
    { 0x21, "300124", "汇川技术", "HCJS", 65.00 },
    { 0x21, "300274", "阳光电源", "YGDY", 70.00 },
    { 0x21, "300408", "三环集团", "SHJT", 35.00 },
    { 0x21, "300413", "芒果超媒", "MGCM", 24.00 },
    { 0x21, "300433", "蓝思科技", "LSKJ", 22.00 },
    { 0x21, "300498", "温氏股份", "WSGF", 17.00 },
    { 0x21, "300750", "宁德时代", "NDSD", 260.00 },
    { 0x21, "300760", "迈瑞医疗", "MRYL", 240.00 },
    { 0x21, "300782", "卓胜微", "ZSW", 75.00 },
    { 0x22, "200011", "深物业B", "SWYB", 4.50 },
    { 0x22, "200012", "南玻B", "NBB", 2.40 },
    { 0x22, "200055", "方大B", "FDB", 2.10 },
    { 0x22, "200512", "闽灿坤B", "MCKB", 1.20 },
    { 0x22, "200596", "古井贡B", "GJGB", 95.00 },
    { 0x22, "200625", "长安B", "CAB", 4.30 },
    { 0x22, "200869", "张裕B", "ZYB", 9.80 },
    { 0x23, "159915", "创业ETF", "CYET", 2.150 },
    { 0x23, "159919", "300ETF", "300E", 4.050 },
    { 0x23, "159949", "创业50", "CY50", 1.050 },
    { 0x24, "123107", "温氏转债", "WSZZ", 125.30 },
    { 0x24, "127018", "本钢转债", "BGZZ", 109.40 },
    { 0x24, "128136", "立讯转债", "LXZZ", 131.00 },
    { 0x24, "131800", "R-003", "R003", 1.75 },
    { 0x24, "131801", "R-007", "R007", 1.82 },
    { 0x24, "131810", "R-001", "R001", 1.78 },
    { 0x24, "131811", "R-002", "R002", 1.76 },
};

// ---------------------------------------------------------------------------------------------
// Futures products. Ticks, multipliers and listed months as the exchanges set them.

constexpr WORD M(int month) { return (WORD)(0x4000 >> (month - 1)); }
// January is bit 14 (0x4000) and December bit 3 (0x0008), so twelve set bits make 0x7FF8. The
// value also acts as a marker: BuildFutures tests the main months against it to see whether a
// product has particular ones.
constexpr WORD ALL_MONTHS = 0x7FF8;
constexpr WORD ODD_MONTHS = M(1) | M(3) | M(5) | M(7) | M(9) | M(11);
constexpr WORD EVEN_MONTHS = M(2) | M(4) | M(6) | M(8) | M(10) | M(12);
constexpr WORD QUARTER_MONTHS = M(3) | M(6) | M(9) | M(12);
constexpr WORD MEAL_MONTHS = M(1) | M(3) | M(5) | M(7) | M(8) | M(9) | M(11) | M(12);

// Which rule ListedMonths follows. kTwelveMonths is the one that reads the product's month mask;
// the other three carry their months in the rule itself.
enum ListingKind {
    kTwelveMonths,  // the listed months of the next twelve
    kGold,          // three consecutive months, then the even months within thirteen
    kStockIndex,    // this month, the next, and the next two quarter months
    kBond,          // the three nearest quarter months
};

enum Expiry {
    kDay15,          // SHFE, INE: the 15th (a weekend moves it to Monday)
    kDay14,          // DCE, CZCE, GFEX: about the tenth trading day
    kPrevMonthEnd,   // crude oil: the last weekday of the month before delivery
    kLastMonday,     // container freight index
    kThirdFriday,    // stock index futures and options
    kSecondFriday,   // treasury bond futures
};

struct ProductSpec {
    BYTE market;
    const char* letters;
    const char* name;
    const char* stem;
    const char* pinyin;
    // One tick is this over 10^decimals: 2 with 2 decimals is 0.02 for au, 5 with 1 decimal is 0.5
    // for i.
    int tickNumerator;
    int decimals;
    int multiplier;
    double price;
    WORD months;
    ListingKind listing;
    Expiry expiry;
    bool tas;
};

// A row's place becomes the product's index, and its contracts follow those of the rows before, so
// moving a row renumbers contracts. The option and spread tables look a product up by its letters
// without the market, so the letters, whose case counts, must be unique across the table.
const ProductSpec kProducts[] = {
    // SHFE
    { STATION_SHFE, "cu", "铜", "沪铜", "HT", 10, 0, 5, 78000, ALL_MONTHS, kTwelveMonths, kDay15, false },
    { STATION_SHFE, "al", "铝", "沪铝", "HL", 5, 0, 5, 20500, ALL_MONTHS, kTwelveMonths, kDay15, false },
    { STATION_SHFE, "zn", "锌", "沪锌", "HX", 5, 0, 5, 22500, ALL_MONTHS, kTwelveMonths, kDay15, false },
    { STATION_SHFE, "pb", "铅", "沪铅", "HQ", 5, 0, 5, 17000, ALL_MONTHS, kTwelveMonths, kDay15, false },
    { STATION_SHFE, "ni", "镍", "沪镍", "HN", 10, 0, 1, 123000, ALL_MONTHS, kTwelveMonths, kDay15, false },
    { STATION_SHFE, "sn", "锡", "沪锡", "HX", 10, 0, 1, 265000, ALL_MONTHS, kTwelveMonths, kDay15, false },
    { STATION_SHFE, "au", "黄金", "沪金", "HJ", 2, 2, 1000, 760, ALL_MONTHS, kGold, kDay15, false },
    { STATION_SHFE, "ag", "白银", "沪银", "HY", 1, 0, 15, 8800, ALL_MONTHS, kTwelveMonths, kDay15, false },
    { STATION_SHFE, "rb", "螺纹钢", "螺纹", "LW", 1, 0, 10, 3150, ALL_MONTHS, kTwelveMonths, kDay15, false },
    { STATION_SHFE, "hc", "热轧卷板", "热卷", "RJ", 1, 0, 10, 3300, ALL_MONTHS, kTwelveMonths, kDay15, false },
    { STATION_SHFE, "ss", "不锈钢", "不锈", "BX", 5, 0, 5, 13000, ALL_MONTHS, kTwelveMonths, kDay15, false },
    { STATION_SHFE, "fu", "燃料油", "燃油", "RY", 1, 0, 10, 3000, ALL_MONTHS, kTwelveMonths, kDay15, false },
    { STATION_SHFE, "bu", "石油沥青", "沥青", "LQ", 1, 0, 10, 3500, ALL_MONTHS, kTwelveMonths, kDay15, false },
    { STATION_SHFE, "ru", "天然橡胶", "橡胶", "XJ", 5, 0, 10, 15000,
      M(1) | M(3) | M(4) | M(5) | M(6) | M(7) | M(8) | M(9) | M(10) | M(11), kTwelveMonths, kDay15, false },
    { STATION_SHFE, "sp", "纸浆", "纸浆", "ZJ", 2, 0, 10, 5400, ALL_MONTHS, kTwelveMonths, kDay15, false },
    // INE
    { STATION_INE, "sc", "原油", "原油", "YY", 1, 1, 1000, 480, ALL_MONTHS, kTwelveMonths, kPrevMonthEnd, true },
    { STATION_INE, "lu", "低硫燃料油", "低硫", "DL", 1, 0, 10, 3500, ALL_MONTHS, kTwelveMonths, kDay15, false },
    { STATION_INE, "ec", "集运指数(欧线)", "集运", "JY", 1, 1, 50, 1800, EVEN_MONTHS, kTwelveMonths, kLastMonday, false },
    // DCE
    { STATION_DCE, "a", "黄大豆1号", "豆一", "DY", 1, 0, 10, 4000, ODD_MONTHS, kTwelveMonths, kDay14, false },
    { STATION_DCE, "b", "黄大豆2号", "豆二", "DE", 1, 0, 10, 3500, ALL_MONTHS, kTwelveMonths, kDay14, false },
    { STATION_DCE, "m", "豆粕", "豆粕", "DP", 1, 0, 10, 2950, MEAL_MONTHS, kTwelveMonths, kDay14, false },
    { STATION_DCE, "y", "豆油", "豆油", "DY", 2, 0, 10, 8000, MEAL_MONTHS, kTwelveMonths, kDay14, false },
    { STATION_DCE, "p", "棕榈油", "棕榈", "ZL", 2, 0, 10, 8800, ALL_MONTHS, kTwelveMonths, kDay14, false },
    { STATION_DCE, "c", "玉米", "玉米", "YM", 1, 0, 10, 2250, ODD_MONTHS, kTwelveMonths, kDay14, false },
    { STATION_DCE, "cs", "玉米淀粉", "淀粉", "DF", 1, 0, 10, 2600, ODD_MONTHS, kTwelveMonths, kDay14, false },
    { STATION_DCE, "l", "聚乙烯", "塑料", "SL", 1, 0, 5, 7200, ALL_MONTHS, kTwelveMonths, kDay14, false },
    { STATION_DCE, "v", "聚氯乙烯", "PVC", "PVC", 1, 0, 5, 4900, ALL_MONTHS, kTwelveMonths, kDay14, false },
    { STATION_DCE, "pp", "聚丙烯", "PP", "PP", 1, 0, 5, 7000, ALL_MONTHS, kTwelveMonths, kDay14, false },
    { STATION_DCE, "j", "焦炭", "焦炭", "JT", 5, 1, 100, 1650, ALL_MONTHS, kTwelveMonths, kDay14, false },
    { STATION_DCE, "jm", "焦煤", "焦煤", "JM", 5, 1, 60, 1100, ALL_MONTHS, kTwelveMonths, kDay14, false },
    { STATION_DCE, "i", "铁矿石", "铁矿", "TK", 5, 1, 100, 760, ALL_MONTHS, kTwelveMonths, kDay14, false },
    { STATION_DCE, "lh", "生猪", "生猪", "SZ", 5, 0, 16, 13500, ODD_MONTHS, kTwelveMonths, kDay14, false },
    // CZCE
    { STATION_CZCE, "SR", "白糖", "白糖", "BT", 1, 0, 10, 5800, ODD_MONTHS, kTwelveMonths, kDay14, false },
    { STATION_CZCE, "CF", "棉花", "棉花", "MH", 5, 0, 5, 13800, ODD_MONTHS, kTwelveMonths, kDay14, false },
    { STATION_CZCE, "TA", "精对苯二甲酸", "PTA", "PTA", 2, 0, 5, 4800, ALL_MONTHS, kTwelveMonths, kDay14, false },
    { STATION_CZCE, "MA", "甲醇", "甲醇", "JC", 1, 0, 10, 2400, ALL_MONTHS, kTwelveMonths, kDay14, false },
    { STATION_CZCE, "FG", "玻璃", "玻璃", "BL", 1, 0, 20, 1150, ALL_MONTHS, kTwelveMonths, kDay14, false },
    { STATION_CZCE, "SA", "纯碱", "纯碱", "CJ", 1, 0, 20, 1300, ALL_MONTHS, kTwelveMonths, kDay14, false },
    { STATION_CZCE, "OI", "菜籽油", "菜油", "CY", 1, 0, 10, 9500, ODD_MONTHS, kTwelveMonths, kDay14, false },
    { STATION_CZCE, "RM", "菜籽粕", "菜粕", "CP", 1, 0, 10, 2500,
      M(1) | M(3) | M(5) | M(7) | M(8) | M(9) | M(11), kTwelveMonths, kDay14, false },
    { STATION_CZCE, "AP", "苹果", "苹果", "PG", 1, 0, 10, 7800,
      M(1) | M(3) | M(4) | M(5) | M(10) | M(11) | M(12), kTwelveMonths, kDay14, false },
    { STATION_CZCE, "UR", "尿素", "尿素", "NS", 1, 0, 20, 1750, ALL_MONTHS, kTwelveMonths, kDay14, false },
    { STATION_CZCE, "SF", "硅铁", "硅铁", "GT", 2, 0, 5, 5700, ALL_MONTHS, kTwelveMonths, kDay14, false },
    { STATION_CZCE, "SM", "锰硅", "锰硅", "MG", 2, 0, 5, 5900, ALL_MONTHS, kTwelveMonths, kDay14, false },
    { STATION_CZCE, "PK", "花生", "花生", "HS", 2, 0, 5, 8100,
      M(1) | M(3) | M(4) | M(10) | M(11) | M(12), kTwelveMonths, kDay14, false },
    { STATION_CZCE, "CJ", "红枣", "红枣", "HZ", 5, 0, 5, 9800,
      M(1) | M(3) | M(5) | M(7) | M(9) | M(12), kTwelveMonths, kDay14, false },
    { STATION_CZCE, "SH", "烧碱", "烧碱", "SJ", 1, 0, 30, 2500, ALL_MONTHS, kTwelveMonths, kDay14, false },
    { STATION_CZCE, "PX", "对二甲苯", "PX", "PX", 2, 0, 5, 6700, ALL_MONTHS, kTwelveMonths, kDay14, false },
    // GFEX
    { STATION_GFEX, "si", "工业硅", "工硅", "GG", 5, 0, 5, 9000, ALL_MONTHS, kTwelveMonths, kDay14, false },
    { STATION_GFEX, "lc", "碳酸锂", "碳锂", "TL", 50, 0, 1, 75000, ALL_MONTHS, kTwelveMonths, kDay14, false },
    { STATION_GFEX, "ps", "多晶硅", "多晶", "DJ", 5, 0, 3, 50000, ALL_MONTHS, kTwelveMonths, kDay14, false },
    // CFFEX: contracts are named by their ids
    { STATION_CFFEX, "IF", "沪深300", "IF", "HS30", 2, 1, 300, 3900, ALL_MONTHS, kStockIndex, kThirdFriday, false },
    { STATION_CFFEX, "IH", "上证50", "IH", "SZ50", 2, 1, 300, 2700, ALL_MONTHS, kStockIndex, kThirdFriday, false },
    { STATION_CFFEX, "IC", "中证500", "IC", "ZZ50", 2, 1, 200, 5900, ALL_MONTHS, kStockIndex, kThirdFriday, false },
    { STATION_CFFEX, "IM", "中证1000", "IM", "ZZ10", 2, 1, 200, 6300, ALL_MONTHS, kStockIndex, kThirdFriday, false },
    { STATION_CFFEX, "TS", "2年期国债", "TS", "2NGZ", 2, 3, 20000, 102.5, QUARTER_MONTHS, kBond, kSecondFriday, false },
    { STATION_CFFEX, "TF", "5年期国债", "TF", "5NGZ", 5, 3, 10000, 105.8, QUARTER_MONTHS, kBond, kSecondFriday, false },
    { STATION_CFFEX, "T", "10年期国债", "T", "10GZ", 5, 3, 10000, 108.5, QUARTER_MONTHS, kBond, kSecondFriday, false },
    { STATION_CFFEX, "TL", "30年期国债", "TL", "30GZ", 1, 2, 10000, 118.5, QUARTER_MONTHS, kBond, kSecondFriday, false },
};

// Options on the nearest months of a few products.
struct OptionSpec {
    const char* futures;     // letters of the underlying futures product
    const char* letters;     // option code ("IO" on IF), else the futures letters
    bool dashed;             // "m2609-C-3000" rather than "SR609C5800"
    int strikeStep;          // in price units
    int tickNumerator;
    int decimals;
    int multiplier;
    int months;              // how many of the nearest futures months
    // 5 gives eleven strikes, and with a call and a put of each 22 contracts a month, less those
    // whose strike would not be positive.
    int strikesEachSide;
    bool onIndex;            // the underlying is the index, not a futures contract
};

const OptionSpec kOptions[] = {
    { "m", "m", true, 50, 5, 1, 10, 3, 5, false },
    { "i", "i", true, 10, 1, 1, 100, 2, 5, false },
    { "SR", "SR", false, 100, 5, 1, 10, 2, 5, false },
    { "CF", "CF", false, 200, 1, 0, 5, 2, 4, false },
    { "cu", "cu", false, 1000, 1, 0, 5, 2, 4, false },
    { "au", "au", false, 8, 2, 2, 1000, 2, 5, false },
    { "IF", "IO", true, 50, 2, 1, 100, 2, 6, true },
    { "sc", "sc", false, 5, 5, 2, 1000, 2, 5, false },
    { "si", "si", true, 100, 1, 0, 5, 2, 5, false },
    { "IM", "MO", true, 100, 2, 1, 100, 2, 6, true },
};

// Calendar spreads of the two nearest months.
struct SpreadSpec {
    const char* futures;
    const char* prefix;  // "SP " on DCE, "SPD " on CZCE
};

const SpreadSpec kSpreads[] = { { "m", "SP " }, { "i", "SP " }, { "SR", "SPD " } };

// Legacy product codes of the instrument keys: the rest pad their letters with '0'.
struct LegacyCode {
    BYTE market;
    const char* code;
    const char* letters;
};
const LegacyCode kLegacyCodes[] = {
    { '0', "117", "cu" }, { '0', "217", "ru" }, { '0', "317", "al" }, { '0', "517", "fu" },
    { '0', "ZN0", "zn" }, { '1', "322", "a" },  { '1', "282", "m" },  { '2', "771", "CF" },
};

// Entry m goes out beside the market byte '0' + m, so the order follows the market bytes, and the
// number of entries must agree with markets in FuturesReply.
const char* const kExchangeNames[] = { "上期", "大连", "郑州", "能源", "广期", "中金" };

// The three characters that begin a future's key. cu on market '0' gives 117 from the table; rb
// has no row there and gives rb0, T gives T00. More than three letters would be cut.
std::string ProductKeyCode(BYTE market, const std::string& letters) {
    for (const LegacyCode& l : kLegacyCodes) {
        if (l.market == market && letters == l.letters) return l.code;
    }
    std::string code = letters;
    code.resize(3, '0');
    return code;
}

// ---------------------------------------------------------------------------------------------
// Dates

int DayOfWeek(int y, int m, int d) {  // 0 Sunday
    static const int t[] = { 0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4 };
    // January and February count with the year before, so that a leap day comes at the end of the
    // counted year. 15 January 2024 works with 2023: 2023 + 505 - 20 + 5 + 0 + 15 = 2528, which
    // leaves 1 when divided by 7, a Monday.
    if (m < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

int Yyyymmdd(int y, int m, int d) { return y * 10000 + m * 100 + d; }

int NthWeekday(int y, int m, int weekday, int n) {
    int first = DayOfWeek(y, m, 1);
    // The 7 added keeps the remainder from going negative. Third Friday of January 2024: the 1st
    // is a Monday (1), so (5 - 1 + 7) % 7 = 4 and 1 + 4 + 14 = 19. Nothing checks the month's end,
    // so n should stay at 4 or below.
    return 1 + (weekday - first + 7) % 7 + 7 * (n - 1);
}

// Moves a Saturday by two days and a Sunday by one: 15 June 2024 is a Saturday and gives 17. The
// result is held inside the month, which matters for a day near its end; ExpiryDate passes 14 and
// 15.
int WeekdayOnOrAfter(int y, int m, int d) {
    int w = DayOfWeek(y, m, d);
    if (w == 6) d += 2;
    else if (w == 0) d += 1;
    return std::min(d, platform::DaysInMonth(y, m));
}

// Last trading day of the contract delivered in month index mi (12 * year + month - 1).
int ExpiryDate(Expiry rule, int mi) {
    // 24300 is 2025 * 12, so it stands for January 2025. Counting months in one number lets
    // callers step over a year's end by adding 1.
    int y = mi / 12, m = mi % 12 + 1;
    switch (rule) {
    case kDay15:
        return Yyyymmdd(y, m, WeekdayOnOrAfter(y, m, 15));
    case kDay14:
        return Yyyymmdd(y, m, WeekdayOnOrAfter(y, m, 14));
    case kPrevMonthEnd: {
        // Stepping back on the month index turns January into December of the year before: for
        // 24300 it looks at December 2024, whose 31st is a Tuesday, and returns 20241231.
        int py = (mi - 1) / 12, pm = (mi - 1) % 12 + 1;
        int d = platform::DaysInMonth(py, pm);
        while (DayOfWeek(py, pm, d) == 0 || DayOfWeek(py, pm, d) == 6) --d;
        return Yyyymmdd(py, pm, d);
    }
    case kLastMonday: {
        int d = platform::DaysInMonth(y, m);
        while (DayOfWeek(y, m, d) != 1) --d;
        return Yyyymmdd(y, m, d);
    }
    case kThirdFriday:
        return Yyyymmdd(y, m, NthWeekday(y, m, 5, 3));
    case kSecondFriday:
        return Yyyymmdd(y, m, NthWeekday(y, m, 5, 2));
    }
    // A new rule needs its own case above: ListedMonths moves on while the date returned is before
    // today, and a constant 0 would keep it going forever.
    return 0;
}

bool InMask(WORD mask, int mi) { return (mask & M(mi % 12 + 1)) != 0; }

// Where traders hold their positions: the months of the main contract and how many months
// ahead of the current one it lies at the least.
struct MainMonths {
    WORD months;
    int ahead;
};

// The first match wins. The months say where the main contract may fall, and ahead how many months
// from the current one it must lie: with 1 a contract of the running month is passed over, with 0
// it may be the main one.
MainMonths MainMonthsOf(const ProductSpec& p) {
    static const char* const kJanMaySep[] = { "fu", "ru", "sp", "lu", "a", "b", "m", "y", "p", "c", "cs", "l", "v", "pp",
                                              "j", "jm", "i", "lh", "SR", "CF", "TA", "MA", "FG", "SA", "OI", "RM", "UR",
                                              "SF", "SM", "CJ", "SH", "PX", "si", "lc", "ps" };
    std::string letters = p.letters;
    for (const char* l : kJanMaySep) {
        if (letters == l) return { (WORD)(M(1) | M(5) | M(9)), 1 };
    }
    if (letters == "rb" || letters == "hc" || letters == "AP") return { (WORD)(M(1) | M(5) | M(10)), 1 };
    if (letters == "au" || letters == "ag" || letters == "bu") return { (WORD)(M(6) | M(12)), 1 };
    if (letters == "PK") return { (WORD)(M(4) | M(10)), 1 };
    if (p.market == STATION_CFFEX || letters == "ec") return { ALL_MONTHS, 0 };
    return { ALL_MONTHS, 2 };  // metals and crude oil: the second month
}

// Month indexes listed on `today`, nearest first.
std::vector<int> ListedMonths(const ProductSpec& p, int thisMonth, int today) {
    // A contract stays listed on its last day, as the comparison is strict. For crude oil on 10
    // January 2025 the January contract ended on 20241231, so the list starts with February.
    int start = thisMonth;
    while (ExpiryDate(p.expiry, start) < today) ++start;
    std::vector<int> out;
    switch (p.listing) {
    case kTwelveMonths:
        // The window is twelve calendar months, not twelve contracts: a product with the odd
        // months gets six.
        for (int mi = start; mi < start + 12; ++mi) {
            if (InMask(p.months, mi)) out.push_back(mi);
        }
        break;
    case kGold:
        // With a start in January the list is January, February, March, then April, June, August,
        // October and December; the index counts from 0, so even months have odd indexes.
        for (int mi = start; mi <= start + 12; ++mi) {
            if (mi < start + 3 || mi % 12 % 2 == 1) out.push_back(mi);  // index 1 is February
        }
        break;
    case kStockIndex:
        out = { start, start + 1 };
        // The search for quarter months begins after the first two, so none is listed twice: a
        // start in January gives January, February, March, June, a start in February gives
        // February, March, June, September.
        for (int mi = start + 2; out.size() < 4; ++mi) {
            if (InMask(QUARTER_MONTHS, mi)) out.push_back(mi);
        }
        break;
    case kBond:
        for (int mi = start; out.size() < 3; ++mi) {
            if (InMask(QUARTER_MONTHS, mi)) out.push_back(mi);
        }
        break;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

int Pow10(int n) {
    int v = 1;
    while (n-- > 0) v *= 10;
    return v;
}

// A price in yuan as an integer multiple of the tick, scaled by 10^decimals.
int32_t ToTicks(double price, int tickNumerator, int decimals) {
    double scaled = price * Pow10(decimals);
    // 762.3 with a tick of 5 and one decimal: 7623 / 5 rounds to 1525 ticks, stored as 7625, or
    // 762.5. The next line keeps at least one tick, so a price near zero, as of a far option,
    // still comes out positive.
    int32_t ticks = (int32_t)std::llround(scaled / tickNumerator);
    return std::max(1, ticks) * tickNumerator;
}

std::string Base36(int value, int width) {
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string s((size_t)width, '0');
    // Filled from the right, so 37 in width 4 is 0011. A value too large for the width loses its
    // leading digits, and keys could then repeat: three digits hold 46656 values.
    for (int i = width - 1; i >= 0 && value > 0; --i, value /= 36) s[(size_t)i] = digits[value % 36];
    return s;
}

}  // namespace

// The futures reply counts its contracts in an i16.
constexpr int kMaxContracts = 32000;

// The seed goes into the drawn prices and volumes, now sets the date the months are listed for,
// and nInstruments, when above zero, asks for a total number of stocks and contracts.
CStationInitialData::CStationInitialData(DWORD nSeed, time_t now, int nInstruments) {
    struct tm today {};
    platform::LocalTime(now, &today);
    m_nDate = Yyyymmdd(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
    m_nStamp = (int32_t)now;
    BuildFutures(nSeed, today);
    int nExtraStocks = 0;
    if (nInstruments > 0) {
        const int nRealStocks = (int)(sizeof kStocks / sizeof kStocks[0]);
        // Contracts are filled up first and stocks take the rest. With N real stocks, a wish for N
        // + 5000 gives 5000 contracts and no extra stock; N + 40000 stops at 32000 contracts and
        // adds 8000 stocks. The lower bound keeps the futures whole, so a small wish can end with
        // more instruments than asked.
        int nContracts = std::clamp(nInstruments - nRealStocks, m_nFuturesCount, kMaxContracts);
        ResizeContracts(nContracts, nSeed);
        nExtraStocks = std::max(0, nInstruments - nContracts - nRealStocks);
    }
    BuildStocks(nSeed, nExtraStocks);
    // Last, since it reads the ids and the id ranges BuildStocks sets.
    BuildStockFigures();
}

// Drops options and spreads, or adds calls on the futures in turn with strikes of their own.
void CStationInitialData::ResizeContracts(int nCount, DWORD nSeed) {
    if ((int)m_Contracts.size() >= nCount) {
        // The futures stand in front and nCount is at least their number, so the cut takes options
        // and spreads from the end and the positions kept by the products stay valid.
        m_Contracts.resize((size_t)nCount);
        return;
    }
    CRandom rnd(nSeed * 97u + 5);
    for (int i = 0; (int)m_Contracts.size() < nCount; ++i) {
        int u = i % m_nFuturesCount;
        // The reference holds until the push_back at the end of the turn, which may move the
        // vector; it is taken afresh in the next one.
        const StationContract& f = m_Contracts[(size_t)u];
        // Starting from a copy, the call keeps the future's market, product, decimals, tick,
        // multiplier and expiry; what differs for an option is set below.
        StationContract c = f;
        // Grows with i, so ids stay distinct even when one future gets several calls. With the
        // three decimals of a bond future the scaled strike stays below 132 million at the cap of
        // 32000 contracts, within int32.
        int strike = 100000 + i;
        c.instrumentId = f.instrumentId + "-C-" + std::to_string(strike);
        c.keyCode = "QO" + Base36(i, 4);
        c.name.clear();
        c.pinyin.clear();
        c.kind = 0x42;
        c.type = 0;
        c.refPrice = std::max(1, f.refPrice / 50);
        c.openInterest = (int32_t)rnd.Between(10, 3000);
        c.monthRank = 0;
        c.strike = strike * Pow10(f.decimals);
        c.put = false;
        c.tas = false;
        c.underlying = u;
        m_Contracts.push_back(c);
    }
}

void CStationInitialData::BuildStocks(DWORD nSeed, int nExtra) {
    CRandom rnd(nSeed * 2654435761u + 17);
    int perMarket[2] = { 0, 0 };
    for (const StockSpec& s : kStocks) {
        int m = (s.market & 0xF0) == 0x10 ? 0 : 1;
        int category = s.market & 0x0F;
        // Shanghai B shares and the funds of both exchanges are priced to 0.001, Shenzhen B shares
        // to 0.01. The category loop below repeats this test for the divisor sent to the client,
        // and the two must agree: 0.620 is stored as 620 and read back through 1000.
        bool threeDecimals = s.market == 0x12 || category == 3;
        StationStock st;
        st.market = s.market;
        st.code = s.code;
        st.name = s.name;
        st.pinyin = s.pinyin;
        // Ids run from 1 through an exchange's categories and leave 0 unused. They are given
        // before the sort below, so a stock's id is not its place in the table.
        st.id = (int16_t)(++perMarket[m]);
        st.volumeUnit = category == 4 ? 10 : 100;
        double close = s.price * rnd.Between(0.97, 1.03);
        st.refPrice = (int32_t)std::llround(close * (threeDecimals ? 1000 : 100));
        st.avgDailyVolume = category == 0 ? kIndexDailyVolume : (int32_t)rnd.Between(20000, 2000000);
        m_Stocks.push_back(st);
    }
    // Synthetic A shares after the real ones of each market, codes ascending.
    for (int i = 0; i < nExtra; ++i) {
        int m = i % 2;
        char code[16];
        // i = 0, 1, 2 give 700000, 400000, 700001: Shanghai and Shenzhen in turn. The number wraps
        // after 100000 codes on one exchange.
        snprintf(code, sizeof code, "%c%05d", m == 0 ? '7' : '4', i / 2 % 100000);
        StationStock st;
        st.market = m == 0 ? 0x11 : 0x21;
        st.code = code;
        st.name = std::string("股") + (code + 1);
        st.pinyin = "G";
        st.id = (int16_t)(++perMarket[m]);
        st.volumeUnit = 100;
        st.refPrice = (int32_t)rnd.Between(200, 10000);
        st.avgDailyVolume = (int32_t)rnd.Between(20000, 2000000);
        m_Stocks.push_back(st);
    }
    if (nExtra > 0) {
        // The extra shares were added behind both exchanges' rows, while a category has to be one
        // unbroken run. A stable sort brings them next to the real A shares of their exchange and
        // keeps the rows of a market in the order they were added, ids and codes ascending.
        std::stable_sort(m_Stocks.begin(), m_Stocks.end(),
                         [](const StationStock& a, const StationStock& b) { return a.market < b.market; });
    }
    // Categories 0 to 5 of each market, consecutive.
    for (BYTE base : { (BYTE)0x10, (BYTE)0x20 }) {
        // Starts again for Shenzhen: positions count from the exchange's own first stock. With 15
        // Shanghai indexes, its A shares begin at 15.
        int first = 0;
        for (int c = 0; c < 6; ++c) {
            // A category without stocks, such as 5, still gets its entry, with a count of 0.
            int count = (int)std::count_if(m_Stocks.begin(), m_Stocks.end(), [&](const StationStock& s) { return s.market == base + c; });
            bool three = base + c == 0x12 || c == 3;
            m_Categories.push_back({ (BYTE)(base + c), first, count, three ? 1000 : 100 });
            first += count;
        }
    }
    m_nShCount = perMarket[0];
    // Ids reach up to the stock count itself, so the tables sized by this need more slots than
    // there are stocks; the slots beyond the last id go out as records without a stock.
    m_nShIds = perMarket[0] + 50;
    m_nSzIds = perMarket[1] + 50;
}

void CStationInitialData::BuildFutures(DWORD nSeed, const struct tm& today) {
    CRandom rnd(nSeed * 40503u + 7);
    int thisMonth = 12 * (today.tm_year + 1900) + today.tm_mon;
    int date = m_nDate;
    for (const ProductSpec& spec : kProducts) {
        StationProduct p;
        p.market = spec.market;
        p.letters = spec.letters;
        p.name = spec.name;
        p.stem = spec.stem;
        p.pinyin = spec.pinyin;
        p.tickNumerator = spec.tickNumerator;
        p.decimals = spec.decimals;
        p.multiplier = spec.multiplier;
        p.monthMask = spec.months;
        p.lastTradingDay = (BYTE)(ExpiryDate(spec.expiry, thisMonth) % 100);
        p.keyCode = ProductKeyCode(spec.market, spec.letters);
        double level = spec.price * rnd.Between(0.96, 1.04);
        std::vector<int> months = ListedMonths(spec, thisMonth, date);
        MainMonths main = MainMonthsOf(spec);
        double interest = rnd.Between(40000, 400000);
        size_t mainRank = 0;
        // Walks to the nearest month that is a main month and far enough ahead, and settles for
        // the last listed one when there is none. For rb early in January: January is too near,
        // February to April are not main months, so May is taken, rank 4.
        while (mainRank + 1 < months.size() &&
               (!InMask(main.months, months[mainRank]) || months[mainRank] < thisMonth + main.ahead))
            ++mainRank;
        for (size_t rank = 0; rank < months.size(); ++rank) {
            int mi = months[rank];
            int year = mi / 12, month = mi % 12 + 1;
            char yymm[8];
            snprintf(yymm, sizeof yymm, "%02d%02d", year % 100, month);
            StationContract c {};
            c.market = spec.market;
            // CZCE writes one digit of the year: for May 2026 the id is SR605 there and m2605 on
            // DCE.
            c.instrumentId = p.letters + (spec.market == STATION_CZCE ? std::string(yymm + 1) : std::string(yymm));
            // Three characters of the product and the last three digits of the id, which both id
            // forms have: rb2605 gives rb0605, m2605 gives 282605.
            c.keyCode = p.keyCode + c.instrumentId.substr(c.instrumentId.size() - 3);
            c.name = std::string(spec.stem) + yymm;
            c.pinyin = spec.pinyin;
            c.kind = 0x01;
            c.type = 0x02;
            c.decimals = (BYTE)spec.decimals;
            c.product = (int)m_Products.size();
            // The spread grows with the rank: the nearest month stands at the level itself, the
            // sixth (rank 5) within 3 percent of it.
            double price = level * (1.0 + 0.004 * (double)rank * rnd.Between(-1.5, 1.5));
            c.refPrice = ToTicks(price, spec.tickNumerator, spec.decimals);
            // Most of the open interest sits in the main contract, some in the next main month.
            double weight = 1.0;
            // Months before the main one get 0.2 of its weight. Later ones get 0.3 when they are
            // main months too, otherwise 0.15 over their distance: two ranks behind the main
            // contract leaves 0.075. With ALL_MONTHS the 0.3 is passed over, or the months after
            // the main one would not thin out.
            if (rank < mainRank) weight = 0.2;
            else if (rank > mainRank && main.months != ALL_MONTHS && InMask(main.months, mi)) weight = 0.3;
            else if (rank > mainRank) weight = 0.15 / (double)(rank - mainRank);
            c.openInterest = (int32_t)(interest * weight * rnd.Between(0.85, 1.15)) + 100;
            c.tickNumerator = spec.tickNumerator;
            c.multiplier = spec.multiplier;
            c.expiryDate = ExpiryDate(spec.expiry, mi);
            c.monthRank = (BYTE)(rank + 1);
            c.tas = spec.tas;
            p.contracts.push_back((int)m_Contracts.size());
            m_Contracts.push_back(c);
        }
        m_Products.push_back(p);
    }
    // Set before options and spreads are added: positions below it are futures, the rest are not.
    // ResizeContracts and FuturesReply rely on that split.
    m_nFuturesCount = (int)m_Contracts.size();

    // Options: strikes around the underlying's price, calls then puts of each strike.
    int serial = 0;
    for (const OptionSpec& o : kOptions) {
        int pi = -1;
        for (size_t i = 0; i < m_Products.size(); ++i) {
            if (m_Products[i].letters == o.futures) pi = (int)i;
        }
        if (pi < 0) continue;
        const StationProduct& p = m_Products[(size_t)pi];
        for (int k = 0; k < o.months && k < (int)p.contracts.size(); ++k) {
            const StationContract& f = m_Contracts[(size_t)p.contracts[(size_t)k]];
            double underlying = f.refPrice / (double)Pow10(f.decimals);
            // Nearest multiple of the step: 2963 with a step of 50 is 59.26 steps and gives 2950,
            // so five strikes on each side run from 2700 to 3200.
            int atm = (int)std::llround(underlying / o.strikeStep) * o.strikeStep;
            // What follows the letters, so CZCE's three-digit months carry over: SR605 gives 605,
            // IF2605 gives 2605 for the IO option.
            std::string month = f.instrumentId.substr(p.letters.size());
            for (int s = -o.strikesEachSide; s <= o.strikesEachSide; ++s) {
                int strike = atm + s * o.strikeStep;
                if (strike <= 0) continue;
                for (bool put : { false, true }) {
                    StationContract c {};
                    c.market = p.market;
                    std::string cp = put ? "P" : "C";
                    c.instrumentId = std::string(o.letters) + month + (o.dashed ? "-" + cp + "-" : cp) + std::to_string(strike);
                    std::string letters = o.letters;
                    // Letters, O and the serial fill six characters: the first option is mO0001,
                    // while two letters leave room for three digits. The serial runs on through
                    // the products and the spreads, so it does not repeat.
                    c.keyCode = letters + "O" + Base36(++serial, 6 - 1 - (int)letters.size());
                    c.kind = 0x42;
                    c.type = 0;
                    c.decimals = (BYTE)o.decimals;
                    c.product = pi;
                    double intrinsic = std::max(0.0, put ? strike - underlying : underlying - strike);
                    // Largest at the money, 1.8 percent of the underlying for the nearest month,
                    // growing with the root of the month's place and falling by a factor e for 6
                    // percent of distance. Underlying 3000, call strike 2800, nearest month: 200
                    // intrinsic and 54 * e^(-200/180), about 17.8, together 217.8; with a tick of
                    // 0.5 that is stored as 2180.
                    double timeValue = underlying * 0.018 * std::sqrt((double)k + 1) *
                                       std::exp(-std::fabs(underlying - strike) / (underlying * 0.06));
                    c.refPrice = ToTicks(intrinsic + timeValue, o.tickNumerator, o.decimals);
                    // Thins out away from the middle strike: half of the draw one step away, a
                    // sixth at five steps.
                    c.openInterest = (int32_t)(rnd.Between(200, 30000) / (1 + std::abs(s)));
                    c.tickNumerator = o.tickNumerator;
                    c.multiplier = o.multiplier;
                    c.expiryDate = f.expiryDate;
                    // Scaled by the option's own decimals, which can differ from the future's:
                    // 2950 on m is stored as 29500 though the future has no decimals.
                    c.strike = strike * Pow10(o.decimals);
                    c.put = put;
                    // -1 because the index is not in the contract table; code that follows this
                    // position must test for it first.
                    c.underlying = o.onIndex ? -1 : p.contracts[(size_t)k];
                    m_Contracts.push_back(c);
                }
            }
        }
    }
    // Spreads of the two nearest months.
    for (const SpreadSpec& sp : kSpreads) {
        int pi = -1;
        for (size_t i = 0; i < m_Products.size(); ++i) {
            if (m_Products[i].letters == sp.futures) pi = (int)i;
        }
        if (pi < 0 || m_Products[(size_t)pi].contracts.size() < 2) continue;
        const StationProduct& p = m_Products[(size_t)pi];
        const StationContract& near = m_Contracts[(size_t)p.contracts[0]];
        const StationContract& far = m_Contracts[(size_t)p.contracts[1]];
        StationContract c {};
        c.market = p.market;
        c.instrumentId = std::string(sp.prefix) + near.instrumentId + "&" + far.instrumentId;
        c.keyCode = p.letters + "S" + Base36(++serial, 6 - 1 - (int)p.letters.size());
        c.kind = 0x44;
        c.type = 0;
        c.decimals = near.decimals;
        c.product = pi;
        // A difference, so zero and negative values are valid here: 2950 against 2990 gives -40.
        // It does not pass through ToTicks, which would lift it to one tick.
        c.refPrice = near.refPrice - far.refPrice;
        c.openInterest = 0;
        c.tickNumerator = p.tickNumerator;
        c.multiplier = p.multiplier;
        c.expiryDate = near.expiryDate;
        c.underlying = p.contracts[0];
        m_Contracts.push_back(c);
    }
}

int CStationInitialData::FindContract(const std::string& instrumentId) const {
    for (size_t i = 0; i < m_Contracts.size(); ++i) {
        if (m_Contracts[i].instrumentId == instrumentId) return (int)i;
    }
    return -1;
}

// The key is seven bytes, the market and a six-character code without a terminator; callers must
// have checked that length. The size test keeps memcmp inside the stored code. Returns -1 when
// nothing matches.
int CStationInitialData::FindStock(const BYTE* pKey) const {
    for (size_t i = 0; i < m_Stocks.size(); ++i) {
        const StationStock& s = m_Stocks[i];
        if (s.market == pKey[0] && s.code.size() == 6 && std::memcmp(s.code.data(), pKey + 1, 6) == 0) return (int)i;
    }
    return -1;
}

// Tells whether a stock's market byte falls under a category given in one of three forms. 0x01
// means the A shares of both exchanges, 0x11 those of Shanghai alone, and a low half of 6 or more,
// such as 0x16, the whole exchange with categories 0 to 5.
bool StockInCategory(BYTE nStock, BYTE nCategory) {
    const BYTE exchange = nStock & 0xF0;
    if (exchange != 0x10 && exchange != 0x20) return false;
    if (nCategory < 0x10) return (nStock & 0x0F) == nCategory;
    if ((nCategory & 0xF0) != exchange) return false;
    return (nCategory & 0x0F) >= 6 ? (nStock & 0x0F) < 6 : nStock == nCategory;
}

// Collects positions in the stock table, not ids. A category without an exchange takes Shenzhen's
// stocks before Shanghai's, though the table has them the other way round; one of an unknown
// exchange yields an empty list.
std::vector<int> CategoryStocks(const CStationInitialData& data, BYTE nCategory) {
    std::vector<int> out;
    const std::vector<StationStock>& stocks = data.Stocks();
    auto take = [&](BYTE exchange) {
        for (size_t i = 0; i < stocks.size(); ++i)
            if ((stocks[i].market & 0xF0) == exchange && StockInCategory(stocks[i].market, nCategory)) out.push_back((int)i);
    };
    if (nCategory < 0x10) {
        take(0x20);
        take(0x10);
    } else {
        take(nCategory & 0xF0);
    }
    return out;
}

int CStationInitialData::FindProduct(BYTE market, const std::string& letters) const {
    for (size_t i = 0; i < m_Products.size(); ++i) {
        if (m_Products[i].market == market && m_Products[i].letters == letters) return (int)i;
    }
    return -1;
}

// Writes the stock tables in the order the client reads them: stamp, a block of session words for
// each exchange, id counts, a record per stock, then averages and finance records by id. Nothing
// in the bytes names a field, so the writes cannot be reordered.
std::vector<BYTE> CStationInitialData::StockReply(const BYTE* pRequest, int nLength, time_t now) const {
    const int date = TradingDateAt(StockSchedule(), now ? now : (time_t)m_nStamp);
    CBytes out;
    ReplyHeader(out, 0x102, pRequest, nLength);
    out.i32(m_nStamp);
    // Shenzhen block, then Shanghai; first indexes count from the market's first record.
    for (BYTE base : { (BYTE)0x20, (BYTE)0x10 }) {
        WORD slot[62] = {};
        for (const StationCategory& c : m_Categories) {
            if ((c.market & 0xF0) != base) continue;
            // Category 3 has k = 30 and fills words 33 to 41, except 37, which stays 0.
            int k = 10 * (c.market & 0x0F);
            slot[k + 3] = (WORD)c.count;
            slot[k + 4] = (WORD)c.first;
            slot[k + 5] = (WORD)c.divisor;
            // Two sessions of two hours; the words below give their bounds as minutes of the day:
            // 570, 690, 780 and 900.
            slot[k + 6] = 240;
            slot[k + 8] = 9 * 60 + 30;
            slot[k + 9] = 11 * 60 + 30;
            slot[k + 10] = 13 * 60;
            slot[k + 11] = 15 * 60;
        }
        // The date twice: the minute charts read the block's first two words, the frame the last two.
        slot[0] = slot[60] = (WORD)(date & 0xFFFF);
        // The high half: 20250110 goes out as 65022 and 308. The date must be written after the
        // loop, because the afternoon bounds of category 5 fall on words 60 and 61 as well.
        slot[1] = slot[61] = (WORD)((uint32_t)date >> 16);
        for (WORD w : slot) out.u16(w);
    }
    out.i16(m_nShIds).i16(m_nSzIds).i32(1).i32(1);
    for (const StationStock& s : m_Stocks) {
        // Every stock volume the station sends is counted in lots already: the divisor is 1.
        out.u8(s.market).text(s.code, 6, ' ').text(s.name, 8, ' ').i16(1).i32(s.refPrice).i16(s.id);
        out.text(s.pinyin, 4, ' ').i32(s.avgDailyVolume);
    }
    // Per stock id: the previous close's averages, then the finance records.
    for (const auto& averages : m_Averages)
        for (const auto& a : averages) out.f32(a[0]).f32(a[1]).f32(a[2]);
    // Shanghai's records first, then Shenzhen's, by id from 0, as with the averages above; ids
    // without a stock are sent too, or later records would shift.
    for (const auto& finances : m_Finance) {
        for (const StationFinance& f : finances) {
            out.f64(f.totalShares).f64(f.floatingShares).f32(f.earnings).f32(f.netAssets).f32(f.reserve).f32(f.retained);
            out.u8(f.quarter);
        }
    }
    return out.Take();
}

// The figures the stock reply carries per stock id; the sorts and rankings read them too.
void CStationInitialData::BuildStockFigures() {
    // Turns the table round from position to id; ids without a stock stay null. The pointers lead
    // into m_Stocks, which must not change until the loops are done.
    std::vector<const StationStock*> byId[2];
    byId[0].assign((size_t)m_nShIds, nullptr);
    byId[1].assign((size_t)m_nSzIds, nullptr);
    for (const StationStock& s : m_Stocks) byId[(s.market & 0xF0) == 0x10 ? 0 : 1][(size_t)s.id] = &s;
    CRandom rnd((DWORD)m_nShIds * 7919u + (DWORD)m_Stocks.size());
    for (int m = 0; m < 2; ++m) {
        for (const StationStock* s : byId[m]) {
            // A day's close moves the averages a little: their gap is a few tenths of a percent
            // and the signal line follows it.
            const double price = s ? s->refPrice : 0.0;
            const double ema12 = price * rnd.Between(0.996, 1.004), ema26 = price * rnd.Between(0.996, 1.004);
            // Pushed in id order, so the index is the id. With averages of 1002 and 999 the gap is
            // 3 and the third value lies between 1.8 and 3.3. An id without a stock gets zeros.
            m_Averages[m].push_back({ (float)ema12, (float)ema26, (float)((ema12 - ema26) * rnd.Between(0.6, 1.1)) });
        }
    }
    // 20250815 has month 8, and 7 / 3 gives 2; January to March give 0.
    const BYTE quarter = (BYTE)((m_nDate / 100 % 100 - 1) / 3);  // the latest report: 0 annual
    for (int m = 0; m < 2; ++m) {
        for (const StationStock* s : byId[m]) {
            StationFinance f;
            // False for an empty id, an index and a bond, which get no share capital.
            bool shares = s && (s->market & 0x0F) != 0 && (s->market & 0x0F) != 4;
            // A fund has units that turn over but no earnings.
            bool earnings = shares && (s->market & 0x0F) != 3;
            // Capital in ten thousand shares, the unit the turnover divides lots by: a day's
            // usual volume turns over about half a percent to four percent of the floating shares.
            f.floatingShares = shares ? std::floor(std::max(1, s->avgDailyVolume) / rnd.Between(0.5, 4.0)) : 0;
            // The floating part is 60 to 100 percent of the total. 200000 lots a day with draws of
            // 2.0 and 0.8 give 100000 floating and 125000 total, in ten thousand shares: the day's
            // 20 million shares are 2 percent of the 1000 million floating.
            f.totalShares = shares ? std::floor(f.floatingShares / rnd.Between(0.6, 1.0)) : 0;
            if (shares) {
                // A fund draws all four as well and then ignores them, so it moves the generator
                // as far as a share does. The braces evaluate from left to right, which keeps the
                // draws in a fixed order.
                const float drawn[4] = { (float)rnd.Between(0.05, 3.0), (float)rnd.Between(2, 40),
                                         (float)rnd.Between(-0.2, 0.4), (float)rnd.Between(0.02, 0.3) };
                if (earnings) {
                    f.earnings = drawn[0];
                    f.netAssets = drawn[1];
                    f.reserve = drawn[2];
                    f.retained = drawn[3];
                }
            }
            f.quarter = quarter;
            m_Finance[m].push_back(f);
        }
    }
}

// Returns a reference into the tables, or to a shared default record when the id lies outside
// them, so callers need no null check. BuildStockFigures must have run before.
const StationFinance& CStationInitialData::Finance(const StationStock& stock) const {
    static const StationFinance kNone;
    const std::vector<StationFinance>& finances = m_Finance[(stock.market & 0xF0) == 0x10 ? 0 : 1];
    return stock.id >= 0 && (size_t)stock.id < finances.size() ? finances[(size_t)stock.id] : kNone;
}

// Writes a record for each contract, then the exchanges, the products and the trading terms of the
// contracts. A contract record carries its position, but the terms have no key of their own, so
// both loops must go through m_Contracts in the same order.
std::vector<BYTE> CStationInitialData::FuturesReply(const BYTE* pRequest, int nLength) const {
    const int count = (int)m_Contracts.size();
    const int markets = 6;
    CBytes out;
    ReplyHeader(out, 0x8101, pRequest, nLength);
    out.i32(m_nStamp).i16(count).i16(markets).i16((int)m_Products.size()).zeros(2);
    int second = 0;
    for (int e = 0; e < count; ++e) {
        const StationContract& c = m_Contracts[(size_t)e];
        out.u8(c.market).text(c.keyCode, 6, '0').u8(c.market - '0');
        bool futures = e < m_nFuturesCount;
        if (futures) {
            out.text(c.instrumentId, 14, '\0').i16(e).text(c.name, 8, ' ');
        } else {
            // 24 bytes, as many as the future's 14 for the id, 2 for the position and 8 for the
            // name, so the fields after it stand at the same offset in both kinds.
            out.text(c.instrumentId, 24, '\0');
        }
        out.u8(c.type).i16(e).u8(c.kind).u8(c.decimals).i32(c.refPrice);
        if (futures) {
            out.i32(c.openInterest).text(c.pinyin, 4, ' ');
        } else {
            // A full 24-byte id continues where the open interest would be.
            if (c.instrumentId.size() > 24) out.text(c.instrumentId.substr(24, 6), 6, '\0');
            else out.i32(c.openInterest).zeros(2);
            // Numbers the contracts after the futures from 0. A long id's tail and the open
            // interest with its two zeros both take six bytes, so this number stays in place; ids
            // are cut at 30 characters.
            out.i16(second++);
        }
    }
    for (int m = 0; m < markets; ++m) out.u8('0' + m).text(kExchangeNames[m], 8, '\0').i32(0).zeros(5);
    for (const StationProduct& p : m_Products) {
        out.u8(p.market).text(p.keyCode, 3, '0').u8(0).u8(p.lastTradingDay).u8(0).u16(p.monthMask).u8(0);
    }
    int total = count;
    out.i16(total).i16(m_nFuturesCount).i16(m_nFuturesCount).i16(count - m_nFuturesCount);
    for (const StationContract& c : m_Contracts) {
        // 0x40 flags a put; 0 stands for a call, a future and a spread alike, so the flag alone
        // does not tell an option.
        out.i32(c.tickNumerator).i32(c.strike).i32(c.multiplier).u8(c.put ? 0x40 : 0).u8(c.tas ? 0x08 : 0);
        out.i32(c.expiryDate).zeros(8).i32(Pow10(c.decimals)).u8(c.monthRank).zeros(15);
    }
    return out.Take();
}

void RegisterInitialDataHandlers(CStationServer& server) {
    CStationServer* s = &server;
    // After its stock tables a client can take the quotes of the default instruments, once the
    // requests that came with them are answered: a start's futures tables wait for no market.
    auto stocks = [s](CStationSession& session, const BYTE* p, int n) {
        session.SendFrame(s->InitialData().StockReply(p, n, platform::Now()));
        // A weak pointer taken now lets the delayed call find out whether the server still exists;
        // s itself cannot tell.
        std::weak_ptr<char> life = s->Alive();
        // The session is remembered by its id, since it may be gone when the call runs; it is
        // looked up again and has to be open and logged in.
        CStationServer::After(1, [s, life, id = session.Id()] {
            if (life.expired()) return;
            CStationSession* pSession = s->Session(id);
            if (pSession && pSession->IsOpen() && pSession->IsLoggedIn()) s->QuoteFeed().WatchDefaults(*pSession);
        });
    };
    server.SetHandler(0x101, stocks);
    server.SetHandler(0x111, stocks);
    server.SetHandler(0x8101, [s](CStationSession& session, const BYTE* p, int n) {
        session.SendFrame(s->InitialData().FuturesReply(p, n));
    });
}
