/*
 * Makes news titles and texts from serial numbers and serves them enciphered. A serial holds a
 * minute and a kind, and Title turns it back into the full item, so no titles are stored: Archive
 * and Flash work out serials, and TextReply rebuilds the item the client names. WireItem and
 * TitleReply put titles into bytes. The handlers answer catch-up, supplement and text requests,
 * and a session's first catch-up request also starts its chain of timed flashes if a push interval
 * is set.
 */
#include "tools/station/StationNews.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

#include "market/NewsCipher.h"
#include "market/NewsTitles.h"
#include "platform/core/Clock.h"
#include "tools/station/StationServer.h"

namespace {

// `type` has to appear in kCategoryTypes, or a supplement of categories 1 to 8 never contains the
// title. WireItem cuts titles at 82 bytes.
struct NewsSpec {
    int16_t type;
    BYTE flags;
    const char* title;
    const char* text;
};

// The archive's titles, taken in turn along the time grid. Every title begins with a bracketed
// tag of 12 bytes, as the station's titles do.
const NewsSpec kArchive[] = {
    { 1, 0, "【期货要闻】证监会：坚持稳中求进 推动期货市场高质量发展",
      "证监会：坚持稳中求进 推动期货市场高质量发展\r\n"
      "  证监会近日召开期货监管工作会议，要求坚持稳中求进工作总基调，稳步推进期货品种创新，"
      "完善交易、结算和交割制度，提升期货价格的代表性和影响力。\r\n"
      "  会议强调，要压实期货公司风险管理主体责任，加强对异常交易和过度投机的监测，"
      "切实维护市场平稳运行，更好服务实体企业套期保值需求。\r\n" },
    { 10, 0, "【交易公告】上期所关于调整螺纹钢期货交易保证金比例的通知",
      "各会员单位：\r\n"
      "  根据《上海期货交易所风险控制管理办法》有关规定，经研究决定，自下一交易日收盘结算时起，"
      "螺纹钢期货已上市合约的交易保证金比例调整为9%，涨跌停板幅度调整为7%。\r\n"
      "  请各会员单位做好风险防范工作，提醒投资者合理控制仓位。\r\n"
      "  特此通知。\r\n"
      "                                        上海期货交易所\r\n" },
    { 20, 0, "【国内宏观】统计局：制造业采购经理指数回升至扩张区间",
      "  国家统计局服务业调查中心发布数据显示，上月制造业采购经理指数（PMI）为50.4%，"
      "比前一个月上升0.6个百分点，重回扩张区间。\r\n"
      "  从分项指数看，生产指数和新订单指数分别为51.7%和50.9%，均高于临界点；"
      "原材料购进价格指数为52.3%，表明工业品价格有所回升。\r\n" },
    { 30, 0, "【金属期货】沪铜震荡走高 交易所库存下降提振市场信心",
      "沪铜震荡走高 交易所库存下降提振市场信心\r\n"
      "  沪铜主力合约日内震荡走高，午后一度触及日内高点，收盘涨幅超过1%。"
      "上期所公布的铜库存较前一周下降逾万吨，现货升水走强，下游逢低采购意愿回升。\r\n"
      "  分析人士指出，海外矿山供应扰动仍在，冶炼加工费维持低位，"
      "短期铜价有望在库存去化的支撑下保持偏强震荡。\r\n" },
    { 12, NEWS_PREFORMATTED, "【交易公告】郑商所：白糖期货仓单日报",
      "郑州商品交易所  白糖期货仓单日报        单位：张\r\n"
      "仓库名称            昨日仓单  今日仓单    增减\r\n"
      "------------------------------------------------\r\n"
      "广西柳州中储库          3120      3180      60\r\n"
      "广西南宁南储库          2845      2845       0\r\n"
      "云南昆明中转库          1510      1470     -40\r\n"
      "广东湛江港务库           960      1010      50\r\n"
      "------------------------------------------------\r\n"
      "合计                    8435      8505      70\r\n" },
    { 32, 0, "【能源化工】原油期货夜盘收涨 地缘局势支撑油价",
      "  上海国际能源交易中心原油期货主力合约夜盘收涨2.1%，"
      "国际油价受中东地缘局势和主要产油国延续减产的消息提振。\r\n"
      "  机构认为，当前全球原油库存处于同期偏低水平，炼厂开工率回升，"
      "短期油价下方支撑较强，但需关注宏观需求预期的变化。\r\n" },
    { 22, 0, "【国际宏观】美联储维持联邦基金利率目标区间不变",
      "  美联储结束为期两天的议息会议，宣布维持联邦基金利率目标区间不变，符合市场预期。"
      "会后声明称，通胀有所回落但仍处于较高水平，就业市场保持韧性。\r\n"
      "  消息公布后美元指数小幅回落，国际金价和铜价走高。\r\n" },
    { 34, 0, "【农产品讯】豆粕期货回落 南美大豆丰产预期增强",
      "  大商所豆粕主力合约收跌1.3%。南美主产区天气良好，大豆丰产预期不断增强，"
      "叠加近期进口大豆集中到港，油厂开机率维持高位，豆粕库存持续回升。\r\n"
      "  饲料企业按需采购，市场观望情绪较浓，预计短期豆粕价格延续弱势整理。\r\n" },
    { 40, NEWS_HTML, "【研究报告】螺纹钢周报：需求季节性回暖 价格震荡偏强",
      "<p><b>核心观点：</b>需求季节性回暖，库存去化加快，螺纹钢价格震荡偏强。</p>"
      "<table border=1 cellspacing=0 cellpadding=3>"
      "<tr><th>指标</th><th>本周</th><th>上周</th><th>变化</th></tr>"
      "<tr><td>表观消费量（万吨）</td><td>268.4</td><td>251.9</td><td>+16.5</td></tr>"
      "<tr><td>社会库存（万吨）</td><td>612.3</td><td>640.8</td><td>-28.5</td></tr>"
      "<tr><td>钢厂库存（万吨）</td><td>198.7</td><td>205.2</td><td>-6.5</td></tr>"
      "</table>"
      "<p><b>操作建议：</b>逢低做多为主，关注下游开工及政策变化。</p>"
      "<p>风险提示：需求恢复不及预期，原料价格大幅波动。</p>" },
    { 11, 0, "【交易公告】大商所关于铁矿石期货交割质量标准修订的公告",
      "  为进一步完善铁矿石期货合约规则，更好服务产业需求，大连商品交易所对铁矿石期货"
      "交割质量标准进行了修订，主要调整了可交割品牌范围和部分杂质元素的升贴水标准。\r\n"
      "  修订后的规则自规定合约起施行，请各会员单位及时通知客户，做好相关准备工作。\r\n" },
    { 2, NEWS_HIGHLIGHT, "【期货要闻】期货市场成交量同比增长 商品期货表现活跃",
      "  中国期货业协会最新统计数据显示，上月全国期货市场成交量和成交额同比分别增长"
      "12.6%和15.3%。其中商品期货成交活跃，有色金属、能源化工和农产品板块均有较大增长。\r\n"
      "  业内人士表示，实体企业利用期货工具管理价格风险的意识不断增强，"
      "法人客户持仓占比稳步提升。\r\n" },
    { 21, 0, "【国内宏观】央行开展逆回购操作 维护流动性合理充裕",
      "  中国人民银行今日以利率招标方式开展了7天期逆回购操作，"
      "中标利率与上次持平。央行表示，此举旨在维护银行体系流动性合理充裕。\r\n" },
    { 31, 0, "【金属期货】铝锭社会库存连续三周去化",
      "  据行业统计，国内主要消费地铝锭社会库存较上周减少约2万吨，已连续三周去化。"
      "下游加工企业开工率回升，铝棒出库量明显增加。\r\n"
      "  沪铝主力合约收涨0.8%，市场预计库存拐点确认后铝价重心将逐步上移。\r\n" },
    { 33, 0, "【能源化工】PTA装置检修增多 加工费有所修复",
      "  近期国内多套PTA装置进入检修期，行业开工率降至七成左右，"
      "PTA加工费由低位修复至每吨四百元附近。聚酯终端需求保持平稳，"
      "郑商所PTA期货主力合约小幅收涨。\r\n" },
    { 23, 0, "【国际宏观】欧元区通胀数据低于预期 欧元走弱",
      "  欧盟统计局公布的初值显示，欧元区上月调和消费者物价指数同比上涨2.2%，"
      "低于市场预期，核心通胀亦有所回落。数据公布后欧元兑美元走弱，"
      "市场对欧洲央行降息的预期升温。\r\n" },
    { 35, 0, "【农产品讯】生猪出栏均重下降 期价小幅反弹",
      "  规模养殖企业出栏均重连续下降，二次育肥入场积极性提高，"
      "生猪现货价格企稳，大商所生猪期货主力合约小幅反弹。\r\n"
      "  分析认为，能繁母猪存栏仍处相对高位，中期供应压力尚存，期价上方空间有限。\r\n" },
    { 41, NEWS_HTML, "【研究报告】铜期货月报：供应扰动持续 价格中枢有望上移",
      "<p><b>一、行情回顾</b></p>"
      "<p>本月沪铜主力合约累计上涨3.2%，伦铜走势偏强，沪伦比值小幅回落。</p>"
      "<p><b>二、供需分析</b></p>"
      "<ul><li>海外铜矿供应扰动持续，现货加工费维持低位；</li>"
      "<li>国内电网投资增速较快，铜杆开工率回升；</li>"
      "<li>全球显性库存处于近年同期低位。</li></ul>"
      "<p><b>三、结论</b></p>"
      "<p>供应偏紧格局延续，铜价中枢有望上移，建议关注回调后的买入机会。</p>" },
    { 13, 0, "【交易公告】中金所关于节假日休市安排的通知",
      "各会员单位：\r\n"
      "  根据国务院办公厅关于节假日安排的通知，节假日期间本所休市，节后第一个交易日照常开市。"
      "休市前最后一个交易日当晚不进行夜盘交易。\r\n"
      "  请各会员单位妥善安排好节假日期间的各项工作，提示投资者注意持仓风险。\r\n" },
    { 1, NEWS_HIGHLIGHT2, "【期货要闻】风险提示：节前合理控制仓位 防范价格大幅波动",
      "  临近长假，境外市场照常交易，期间可能出现较大的价格波动。"
      "请投资者充分认识期货交易风险，合理控制持仓规模，确保账户资金充足，"
      "避免因价格大幅波动造成损失。\r\n"
      "  期货有风险，投资需谨慎。\r\n" },
    { 3, 0, "【期货要闻】多家期货公司上调部分品种交易保证金",
      "  为防范节日期间市场风险，多家期货公司发布通知，"
      "上调贵金属、原油和有色金属等品种的客户交易保证金标准，"
      "调整自通知发布当日收盘结算时起执行。\r\n" },
};

// The flashes pushed while the client is connected: a product whose main contract they quote.
struct FlashSpec {
    int16_t type;
    const char* tag;
    const char* product;
    BYTE market;
    const char* letters;
};
const FlashSpec kFlashes[] = {
    { 30, "【金属期货】", "沪铜", '0', "cu" },  { 32, "【能源化工】", "原油", '3', "sc" },
    { 34, "【农产品讯】", "豆粕", '1', "m" },   { 2, "【期货要闻】", "螺纹钢", '0', "rb" },
    { 31, "【金属期货】", "沪铝", '0', "al" },  { 33, "【能源化工】", "PTA", '2', "TA" },
    { 35, "【农产品讯】", "生猪", '1', "lh" },
};

// A row's index plus one is the category, so type 23 in the fourth row belongs to category 4. -1
// fills up short rows.
constexpr int16_t kCategoryTypes[][4] = {
    { 1, 2, 3, -1 }, { 10, 11, 12, 13 }, { 20, 21, -1, -1 }, { 22, 23, -1, -1 },
    { 30, 31, -1, -1 }, { 32, 33, -1, -1 }, { 34, 35, -1, -1 }, { 40, 41, -1, -1 },
};

uint32_t MinuteOf(time_t t) { return (uint32_t)(t / 60); }

// The start of the yymmddHH hour; 0 for a number that is no hour.
time_t TimeOfHourNumber(int32_t n) {
    // 25071114 splits into year 125 (since 1900), month 6 (from 0), day 11 and hour 14.
    struct tm tm {};
    tm.tm_year = 100 + n / 1000000;
    tm.tm_mon = n / 10000 % 100 - 1;
    tm.tm_mday = n / 100 % 100;
    tm.tm_hour = n % 100;
    if (n <= 0 || tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23) return 0;
    return platform::MakeTime(&tm);
}

// Writes as many bytes as T has, so callers cast to the field's width. `out` must already reach to
// at + sizeof v. The copy allows for odd offsets such as 91.
template <class T>
void Put(std::vector<BYTE>& out, size_t at, T v) {
    std::memcpy(out.data() + at, &v, sizeof v);
}
template <class T>
T Get(const BYTE* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

int StationNewsCategory(int16_t type) {
    for (int c = 0; c < (int)std::size(kCategoryTypes); ++c)
        for (int16_t t : kCategoryTypes[c])
            if (t == type) return c + 1;
    return 0;
}

CStationNews::CStationNews(DWORD nSeed, int32_t nTitleKey, int32_t nTextKey, FlashFigures figures)
    : m_nSeed(nSeed), m_nTitleKey(nTitleKey), m_nTextKey(nTextKey), m_Figures(std::move(figures)) {}

bool CStationNews::Title(uint32_t serial, StationNewsTitle& out) const {
    const uint32_t minute = serial / 4;
    const uint32_t part = serial % 4;
    if (part == 0) {
        if (minute % kArchiveStepMinutes != 0) return false;
        // The entries follow each other in a cycle of 20 steps of 37 minutes, 12 hours 20 minutes
        // in all, and the seed shifts where it starts. With seed 0, minute 74 gives entry 2.
        const NewsSpec& spec = kArchive[(minute / kArchiveStepMinutes + m_nSeed) % std::size(kArchive)];
        out = StationNewsTitle { serial, minute * 60, spec.type, spec.flags, spec.title, spec.text };
        return true;
    }
    // Part 3 belongs to no title, and without figures there is nothing to quote. Part 1 stands for
    // second 0 of the minute and part 2 for second 30.
    if (part == 3 || !m_Figures) return false;
    // A flash: of a product that trades at its moment, quoting its main contract's figures then.
    const time_t t = (time_t)minute * 60 + (part - 1) * 30;
    struct Quoted {
        const FlashSpec* spec;
        int32_t last, ref;
        int decimals;
    };
    // The list must come out the same each time a serial is asked for, so m_Figures has to give
    // the same answer for the same moment; otherwise a text could differ from the title already
    // sent.
    std::vector<Quoted> trading;
    for (const FlashSpec& spec : kFlashes) {
        Quoted q { &spec, 0, 0, 0 };
        // A reference of 0 or less is left out because the move is divided by it.
        if (m_Figures(spec.market, spec.letters, t, &q.last, &q.ref, &q.decimals) && q.ref > 0) trading.push_back(q);
    }
    if (trading.empty()) return false;
    // Only whether n is odd is used below. The multiplier is odd, so that is the parity of serial
    // + m_nSeed: with an even seed, first-half flashes tell of growing volume and second-half ones
    // of shrinking.
    const uint32_t n = serial * 2654435761u + m_nSeed;
    // serial / 2 grows by one from each half minute to the next (4m + 1 gives 2m, 4m + 2 gives 2m
    // + 1), so consecutive flashes move on by one product while the same ones trade.
    const Quoted& q = trading[(serial / 2) % trading.size()];
    double divisor = 1;
    for (int i = 0; i < q.decimals; ++i) divisor *= 10;
    char price[32];
    std::snprintf(price, sizeof price, "%.*f", q.decimals, q.last / divisor);
    // The move as the quote list shows it, to a tenth of a percent.
    const long tenths = std::lround((q.last - q.ref) * 1000.0 / q.ref);
    // Stays as it is when the move rounds to zero. A last price of 10130 against 10000 gives 13
    // tenths, a rise of 1.3%; 10004 gives 0. The word carries the sign, so the number is printed
    // without one.
    char move[32] = "持平";
    if (tenths) std::snprintf(move, sizeof move, "%s%.1f%%", tenths > 0 ? "上涨" : "下跌", std::labs(tenths) / 10.0);
    char title[160], text[600];
    std::snprintf(title, sizeof title, "%s%s主力合约%s 报%s", q.spec->tag, q.spec->product, move, price);
    std::snprintf(text, sizeof text,
                  "  %s主力合约盘中%s，最新报价%s，成交量较前一交易日同期%s。"
                  "市场人士提示，短线波动加大，投资者注意控制风险。\r\n",
                  q.spec->product, move, price, n % 2 ? "放大" : "萎缩");
    out = StationNewsTitle { serial, (uint32_t)t, q.spec->type, 0, title, text };
    return true;
}

std::vector<StationNewsTitle> CStationNews::Archive(time_t from, time_t to) const {
    std::vector<StationNewsTitle> titles;
    if (to < from) return titles;
    const uint32_t step = kArchiveStepMinutes;
    // Rounds the start up to the grid: minute 100 gives (100 + 36) / 37 * 37 = 111. Both ends are
    // compared as whole minutes, and the last one counts.
    for (uint32_t minute = (MinuteOf(from) + step - 1) / step * step; minute <= MinuteOf(to); minute += step) {
        StationNewsTitle t;
        if (Title(minute * 4, t)) titles.push_back(t);
    }
    return titles;
}

bool CStationNews::Flash(time_t now, StationNewsTitle& out) const {
    // Second 45 of minute m gives 4m + 2, whose time is second 30, so the flash is never later
    // than `now`, and calls within the same half minute give the same serial.
    const uint32_t serial = MinuteOf(now) * 4 + 1 + (uint32_t)(now % 60 >= 30);
    return Title(serial, out);
}

std::vector<BYTE> CStationNews::WireItem(const StationNewsTitle& title) const {
    // The title takes bytes 0 to 81, the time starts at 82, the serial at 86, the flags at 90 and
    // the type at 91; serial and type come again at 93 and 97. The last two bytes stay zero.
    std::vector<BYTE> item(101, 0);
    const size_t n = std::min<size_t>(title.title.size(), 82);
    std::memcpy(item.data(), title.title.data(), n);
    // Only the title's own bytes are enciphered; the blanks after them go out plain. Titles use
    // chunk number 0 in the key, while text chunks count from 1.
    NewsCipherBytes(item.data(), (int)n, NewsKeyNumber(title.serial, title.type, 0, m_nTitleKey, m_nTextKey));
    std::memset(item.data() + n, ' ', 82 - n);
    Put(item, 82, title.time);
    Put(item, 86, title.serial);
    item[90] = title.flags;
    Put(item, 91, title.type);
    Put(item, 93, title.serial);            // the text locators: this station finds a text by serial
    Put(item, 97, (uint16_t)title.type);
    return item;
}

std::vector<BYTE> CStationNews::TitleReply(WORD wType, const BYTE* pRequest, int nLength,
                                           const std::vector<StationNewsTitle>& titles) const {
    std::vector<BYTE> reply(14, 0);
    // The request's first ten bytes are echoed before the type is written over the first two. A
    // shorter request leaves them zero.
    if (nLength >= 10) std::memcpy(reply.data(), pRequest, 10);
    Put(reply, 0, wType);
    Put(reply, 10, (uint32_t)titles.size());
    for (const StationNewsTitle& t : titles) {
        std::vector<BYTE> item = WireItem(t);
        reply.insert(reply.end(), item.begin(), item.end());
    }
    return reply;
}

std::vector<BYTE> CStationNews::TextReply(const BYTE* pRequest, int nLength) const {
    if (nLength < 19) return {};
    const WORD wType = Get<WORD>(pRequest);
    // Both kinds name the serial: the locator of this station's titles is the serial itself.
    const uint32_t serial = Get<uint32_t>(pRequest + 13);
    StationNewsTitle t;
    if (!Title(serial, t) || Get<int16_t>(pRequest + 17) != t.type) return {};
    std::vector<BYTE> reply(12, 0);
    std::memcpy(reply.data(), pRequest, 10);
    Put(reply, 0, wType);
    std::vector<BYTE> text(t.text.begin(), t.text.end());
    text.push_back(0);  // the area's last byte, the client's terminating zero
    const int length = (int)std::min<size_t>(text.size(), 0xFFFF);
    // Each chunk is enciphered with its own number in the key: 450 bytes become chunks 1, 2 and 3
    // of 200, 200 and 50 bytes.
    for (int start = 0, chunk = 1; start < length; start += 200, ++chunk)
        NewsCipherBytes(text.data() + start, std::min(200, length - start), NewsKeyNumber(serial, t.type, (int16_t)chunk, m_nTitleKey, m_nTextKey));
    Put(reply, 10, (uint16_t)length);
    reply.insert(reply.end(), text.begin(), text.begin() + length);
    return reply;
}

namespace {

// Pushes a flash to the session every interval while it is open.
void SchedulePush(CStationServer* s, CStationSession* session, std::weak_ptr<char> life) {
    const int seconds = s->Config().nNewsPushSeconds;
    if (seconds <= 0) return;
    CStationServer::After(seconds * 1000, [s, session, life] {
        // `life` is tested first: s and session are raw pointers, and the short-circuit keeps a
        // late timer from touching them once it has expired. Returning here also ends the chain.
        if (life.expired() || !session->IsOpen()) return;
        std::vector<BYTE> header(10, 0);
        StationNewsTitle flash;
        // The ten zero bytes take the place of a request header. When no product trades, nothing
        // is sent, but the next round is still scheduled.
        if (s->News().Flash(platform::Now(), flash)) session->SendFrame(s->News().TitleReply(0x0A01, header.data(), 10, { flash }));
        SchedulePush(s, session, life);
    });
}

}  // namespace

void RegisterNewsHandlers(CStationServer& server) {
    CStationServer* s = &server;
    // Held by the handler too, as it must outlive this function. It keeps a session that repeats
    // its catch-up request from getting a second chain of pushes.
    auto pushing = std::make_shared<std::set<CStationSession*>>();
    // Catch-up: u32 newest serial the client knows at 13.
    server.SetHandler(0x6A10, [s, pushing](CStationSession& session, const BYTE* p, int n) {
        if (n < 26) return;
        const uint32_t known = Get<uint32_t>(p + 13);
        const time_t now = platform::Now();
        std::vector<StationNewsTitle> titles = s->News().Archive(now - 2 * 86400, now);
        // Serials grow with time, so comparing with the newest known one is enough, even when that
        // was a flash. A client that sends 0 gets all titles of the two days.
        titles.erase(std::remove_if(titles.begin(), titles.end(), [known](const StationNewsTitle& t) { return t.serial <= known; }),
                     titles.end());
        session.SendFrame(s->News().TitleReply(0x0A01, p, n, titles));
        if (pushing->insert(&session).second) SchedulePush(s, &session, s->Alive());
    });
    // Supplement: category number at 13, yymmddHH start at 15 and end at 22.
    server.SetHandler(0x6A02, [s](CStationSession& session, const BYTE* p, int n) {
        if (n < 26) return;
        const int category = Get<uint16_t>(p + 13);
        const time_t from = TimeOfHourNumber(Get<int32_t>(p + 15));
        const time_t to = TimeOfHourNumber(Get<int32_t>(p + 22));
        if (!from || !to) return;
        // `to` is the start of its hour, so 3599 seconds take in the rest of it. The limit to the
        // present is needed because the archive is computed and would yield titles for future
        // times too.
        std::vector<StationNewsTitle> titles = s->News().Archive(from, std::min(to + 3599, platform::Now()));
        titles.erase(std::remove_if(titles.begin(), titles.end(),
                                    [category](const StationNewsTitle& t) { return StationNewsCategory(t.type) != category; }),
                     titles.end());
        session.SendFrame(s->News().TitleReply(0x0A02, p, n, titles));
    });
    // Serves both text requests, as TextReply puts the request's own type into the reply.
    auto text = [s](CStationSession& session, const BYTE* p, int n) {
        std::vector<BYTE> reply = s->News().TextReply(p, n);
        if (!reply.empty()) session.SendFrame(reply);
    };
    server.SetHandler(0x0A04, text);
    server.SetHandler(0x6A08, text);
}
