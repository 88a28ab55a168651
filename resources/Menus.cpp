// The menu resources of the program: the main menu bar (2), the context menus of the frame and
// those of the pages.
// The market popups ("财经信息", "行情报价", "沪深排行", "交易", "颜色风格") are inserted at run time
// from the configuration files.
#include <algorithm>
#include <array>
#include <iterator>

#include "platform/afx/FrameIds.h"
#include "platform/core/Resources.h"
#include "platform/wm/Menu.h"
#include "resources/Resources.h"

namespace {

// Holds the program's menus as flat lists of items and registers them under their numbers. Nesting
// is expressed by order alone: a popup entry opens a level and an end entry closes it, so the two
// must balance in every finished menu. Fixed menus are written out as plain arrays, while the page
// menus are joined at compile time from shared parts, so a change to a part reaches each menu that
// uses it. The table near the end maps numbers to lists. The same command number may appear in
// several menus and then stands for the same command.
const MenuTemplateItem kMainMenu[] = {
    MenuPopup("系统(&S)"),
        MenuItem(32771, "连接主站[&C]"),
        MenuItem(32772, "断开连接[&D]"),
        MenuItem(32799, "通讯设置"),
        MenuItem(32973, "设置代理服务器"),
        MenuSeparator(),
        MenuItem(32897, "盘后数据下载"),
        MenuItem(32918, "软件升级"),
        MenuItem(32910, "用户意见"),
        MenuSeparator(),
        MenuItem(ID_FILE_PRINT, "打印(&P)...\tCtrl+P"),
        MenuItem(ID_FILE_PRINT_PREVIEW, "打印预览(&V)"),
        MenuSeparator(),
        MenuItem(ID_APP_EXIT, "退出(&X)"),
    MenuEnd(),
    MenuPopup("沪深大盘(&Z)"),
        MenuItem(32779, "上证走势"),
        MenuItem(32777, "上证180指数"),
        MenuItem(33154, "上证50指数"),
        MenuItem(32781, "上证Ａ股走势"),
        MenuItem(32782, "上证Ｂ股走势"),
        MenuItem(32780, "上证领先指标"),
        MenuItem(32773, "上证ADL指标"),
        MenuItem(32774, "上证多空指标"),
        MenuItem(32775, "上证买卖力道"),
        MenuSeparator(),
        MenuItem(32805, "深证成指走势"),
        MenuItem(32802, "深证综指走势"),
        MenuItem(32807, "深证Ａ股走势"),
        MenuItem(32808, "深证Ｂ股走势"),
        MenuItem(32806, "深证领先指标"),
        MenuItem(32809, "深证ADL指标"),
        MenuItem(32810, "深证多空指标"),
        MenuItem(32811, "深证买卖力道"),
        MenuSeparator(),
        MenuItem(32895, "上证深证走势"),
    MenuEnd(),
    MenuPopup("分析(&A)"),
        MenuItem(32977, "分笔成交"),
        MenuItem(32978, "分时走势"),
        MenuItem(32989, "日K线"),
        MenuItem(35004, "切换小分时/分笔"),
        MenuItem(33184, "大单明细"),
        MenuSeparator(),
        MenuItem(32997, "多合约(套利)分析"),
        MenuItem(35319, "复合字段关联设置"),
        MenuItem(33185, "公式管理"),
        MenuItem(35320, "口令设置"),
        MenuSeparator(),
        MenuPopup("复权"),
            MenuItem(33193, "还原"),
            MenuItem(33194, "向前复权"),
            MenuItem(33195, "向后复权"),
            MenuItem(33196, "高级复权"),
        MenuEnd(),
        MenuPopup("大单门坎选择"),
            MenuItem(35310, "50万元以上"),
            MenuItem(35311, "100万元以上"),
            MenuItem(35312, "200万元以上"),
            MenuItem(35313, "300万元以上"),
            MenuItem(35314, "500万元以上"),
            MenuItem(35315, "500手以上"),
        MenuEnd(),
        MenuPopup("技术分析右栏行情"),
            MenuItem(33150, "取消"),
            MenuItem(33151, "显示"),
            MenuItem(33152, "突出买卖价"),
        MenuEnd(),
        MenuItem(33140, "K线坐标考虑均线"),
        MenuSeparator(),
        MenuItem(35323, "预警开关"),
        MenuItem(35324, "预警设置"),
        MenuItem(35325, "预警列表"),
    MenuEnd(),
    MenuPopup("设置(&T)"),
        MenuItem(33129, "颜色设置"),
        MenuItem(33132, "另存颜色"),
        MenuItem(33133, "读取颜色"),
        MenuPopup("光栅设置"),
            MenuItem(33134, "无光栅"),
            MenuItem(33135, "横向光栅"),
            MenuItem(33136, "纵向光栅"),
            MenuItem(33137, "网格光栅"),
        MenuEnd(),
        MenuItem(33138, "奇偶行背景不同色"),
        MenuSeparator(),
        MenuItem(33128, "报价/列表间隔设置"),
        MenuItem(35406, "报价表最大行数设置"),
        MenuItem(33160, "抬头设置"),
        MenuItem(32974, "价格小数带下画线"),
        MenuItem(32975, "联动总开关"),
        MenuItem(32976, "沪深证券指数条"),
        MenuSeparator(),
        MenuItem(32957, "自选板块设定"),
        MenuItem(33130, "板块设置(管理员)"),
        MenuItem(34932, "新建空白自选板"),
        MenuItem(34949, "快捷键设置"),
        MenuItem(35005, "关注品种设置"),
        MenuItem(35321, "选择关注信息类别"),
        MenuPopup("资讯字体"),
            MenuItem(35353, "1号字"),
            MenuItem(35354, "2号字"),
            MenuItem(35355, "3号字"),
            MenuItem(35356, "4号字"),
            MenuItem(35357, "5号字"),
            MenuItem(35358, "6号字"),
        MenuEnd(),
        MenuItem(35305, "证券或期货风格"),
        MenuItem(35360, "自定义周期设置"),
        MenuSeparator(),
        MenuItem(35389, "提示音关闭"),
        MenuItem(35336, "忽略委托、成交刷新"),
        MenuItem(35408, "期权报价类T排列"),
    MenuEnd(),
    MenuPopup("屏幕(&W)"),
        MenuItem(33161, "保存当前屏幕"),
        MenuItem(33162, "读取屏幕文件"),
        MenuItem(33131, "选择启动屏幕"),
        MenuSeparator(),
        MenuItem(35328, "单窗口"),
        MenuItem(35329, "双窗口_横"),
        MenuItem(35330, "双窗口_竖"),
        MenuItem(35331, "三窗口"),
        MenuItem(35332, "四窗口"),
        MenuSeparator(),
        MenuItem(33158, "窗口放大/恢复(F11)"),
        MenuPopup("工具条"),
            MenuItem(ID_VIEW_TOOLBAR, "工具栏"),
            MenuItem(33201, "画线工具"),
            MenuItem(33146, "选项卡"),
            MenuItem(ID_VIEW_STATUS_BAR, "状态栏"),
        MenuEnd(),
    MenuEnd(),
    MenuPopup("帮助(&H)"),
        MenuItem(32912, "期权操作简要说明"),
        MenuItem(32913, "FAK、GIS等使用说明"),
        MenuItem(32917, "TAS操作简要说明"),
        MenuSeparator(),
        MenuItem(32914, "公司网站"),
        MenuItem(32915, "在线帮助"),
        MenuItem(32916, "交易程序在线帮助"),
        MenuItem(32919, "Lirano论坛"),
        MenuSeparator(),
        MenuItem(35409, "关于Lirano信息"),
    MenuEnd(),
};

// The context menu of the page tabs.
const MenuTemplateItem kTabMenu[] = {
    MenuPopup("选项卡"),
        MenuItem(33007, "插入"),
        MenuItem(33142, "追加"),
        MenuItem(33143, "删除"),
        MenuItem(33144, "修改"),
    MenuEnd(),
};

// The context menu of the care panes of the status bar.
const MenuTemplateItem kCarePaneMenu[] = {
    MenuPopup("关注品种"),
        MenuItem(35005, "关注品种设置"),
        MenuSeparator(),
        MenuItem(35301, "选为合约A(套利等)"),
        MenuItem(35302, "选为合约B(套利等)"),
    MenuEnd(),
};

// The menu bar of the chart data list: its one command saves the last bars to a text file.
const MenuTemplateItem kDataListMenu[] = {
    MenuItem(35359, "保存"),
};

// ---- The context menus of the pages, put together from shared parts.

// The parts joined into one array (a template array of the platform's form).
template <size_t... N>
constexpr auto Join(const std::array<MenuTemplateItem, N>&... parts) {
    // The length is the sum of the part lengths, so at least one part is needed: the sum of an
    // empty pack does not compile. The braces give every element a value first, which a constant
    // expression needs before C++20.
    std::array<MenuTemplateItem, (N + ...)> out {};
    // The next free position. The comma fold below copies the parts strictly from left to right
    // and moves this on after each: for the page keys, with parts of 1, 9 and 1 items, the copies
    // start at 0, 1 and 10 and it ends at 11.
    size_t i = 0;
    ((std::copy(parts.begin(), parts.end(), out.begin() + i), i += N), ...);
    // By now the parts have filled the array exactly, so none of the initial blank elements is
    // left. Balance of popups and ends is not checked here; it is up to the caller.
    return out;
}
// Opens a level that the caller must close with an end item. It returns a one-element array
// because Join accepts only arrays; the title should be a literal, as it is kept in constants that
// last for the whole run.
constexpr std::array<MenuTemplateItem, 1> Popup(const char* title) { return {MenuPopup(title)}; }
// Closes the innermost open level. Most joins finish with it to match their opening title.
constexpr std::array<MenuTemplateItem, 1> kEnd {MenuEnd()};
// Wrapped in an array for the same reason as the end item, so it can stand between two parts of a
// join.
constexpr std::array<MenuTemplateItem, 1> kSeparator {MenuSeparator()};

// Commands 33008 to 33034, 27 in a row. The number in the type must be kept in step by hand: too
// many items do not compile, but too few leave blank entries at the end that go into the menu
// unnoticed. The same holds for the other counted arrays below. The list has no title or end, so
// two different popups can wrap it.
constexpr std::array<MenuTemplateItem, 27> kIndicatorItems {
    MenuItem(33008, "MACD趋向指标"), MenuItem(33009, "DMI趋向指标"), MenuItem(33010, "DMA趋向指标"),
    MenuItem(33011, "EXPMA趋向指标"), MenuItem(33012, "TRIX趋向指标"), MenuItem(33013, "BRAR能量指标"),
    MenuItem(33014, "CR能量指标"), MenuItem(33015, "VR能量指标"), MenuItem(33016, "OBV量价指标"),
    MenuItem(33017, "ASI量价指标"), MenuItem(33018, "EMV量价指标"), MenuItem(33019, "WVAD量价指标"),
    MenuItem(33020, "RSI强弱指标"), MenuItem(33021, "W%R强弱指标"), MenuItem(33022, "SAR停顿指标"),
    MenuItem(33023, "KDJ超买超卖"), MenuItem(33024, "CCI超买超卖"), MenuItem(33025, "ROC超买超卖"),
    MenuItem(33026, "MIKE压力支撑"), MenuItem(33027, "BOLL压力支撑"), MenuItem(33028, "PUBU瀑布线"),
    MenuItem(33029, "宝塔线"), MenuItem(33030, "MA移动平均线"), MenuItem(33031, "VOL成交持仓指标"),
    MenuItem(33032, "CCL持仓量指标"), MenuItem(33033, "SPJ收盘价线"), MenuItem(33034, "KLINE赤裸K线"),
};
// A complete popup of 1 + 27 + 1 + 2 + 1 = 32 entries. Being balanced in itself, it can be placed
// at any point inside another menu and becomes a submenu there.
constexpr auto kIndicators = Join(Popup("指标"), kIndicatorItems, kSeparator,
    std::array<MenuTemplateItem, 2> {MenuItem(33082, "选择指标 专家指示"), MenuItem(33083, "专家指示")}, kEnd);
// The same indicators without the two expert commands and their separator, 29 entries, for the
// tick charts.
constexpr auto kTickIndicators = Join(Popup("指标"), kIndicatorItems, kEnd);
// Six entries: the title, four chart types and the end. Title and end count towards the array
// size.
constexpr std::array<MenuTemplateItem, 6> kChartTypes {
    MenuPopup("图形"), MenuItem(33078, "蜡烛线"), MenuItem(33079, "美国线"), MenuItem(33080, "宝塔线"),
    MenuItem(33081, "ＯＸ图"), MenuEnd(),
};
// Uses the four commands of the main menu's own adjustment popup, so one handler serves both
// places. Of the joined menus only the K-line menu takes this part.
constexpr std::array<MenuTemplateItem, 6> kPriceAdjust {
    MenuPopup("价格复权"), MenuItem(33193, "还原"), MenuItem(33194, "向前复权"), MenuItem(33195, "向后复权"),
    MenuItem(33196, "高级复权"), MenuEnd(),
};
// Loose items with no popup around them: they appear directly in the menu that joins them. The
// tick and spread menus each need just one of the two and spell it out instead of using this part.
constexpr std::array<MenuTemplateItem, 2> kParameters {MenuItem(33093, "参数设置,颜色设置"), MenuItem(33096, "指标叠加开关")};
// Also loose items, joined by the K-line and futures chart menus.
constexpr std::array<MenuTemplateItem, 2> kAxisFlip {MenuItem(33099, "坐标反转"), MenuItem(33100, "坐标反转恢复")};
// The commands run from 33085 for one chart to 33092 for eight. The text after the tab is only
// shown, right-aligned, as a hint; the key itself has to be handled elsewhere.
constexpr std::array<MenuTemplateItem, 10> kChartSplit {
    MenuPopup("分图"), MenuItem(33085, "1 幅图\tAlt_1"), MenuItem(33086, "2 幅图\tAlt_2"), MenuItem(33087, "3 幅图\tAlt_3"),
    MenuItem(33088, "4 幅图\tAlt_4"), MenuItem(33089, "5 幅图\tAlt_5"), MenuItem(33090, "6 幅图\tAlt_6"),
    MenuItem(33091, "7 幅图\tAlt_7"), MenuItem(33092, "8 幅图\tAlt_8"), MenuEnd(),
};
// Menu order and number order differ: the custom minutes, 32981, come after the 120 minutes,
// 32988. The tick, time-line and daily entries carry the same numbers as in the main menu.
constexpr std::array<MenuTemplateItem, 17> kPeriods {
    MenuPopup("分析周期"), MenuItem(32977, "分笔成交"), MenuItem(32978, "分时走势"), MenuSeparator(),
    MenuItem(32982, "1分钟"), MenuItem(32983, "3分钟"), MenuItem(32984, "5分钟"), MenuItem(32985, "15分钟"),
    MenuItem(32986, "30分钟"), MenuItem(32987, "60分钟"), MenuItem(32988, "120分钟"), MenuItem(32981, "自定义分钟"),
    MenuSeparator(), MenuItem(32989, "日线"), MenuItem(32990, "周线"), MenuItem(32991, "月线"), MenuEnd(),
};
// C1 to C6 are 32961 to 32966, followed by the main contract and the product index. It is shared
// by the futures chart, futures tick and quote list menus.
constexpr std::array<MenuTemplateItem, 10> kContinuousCharts {
    MenuPopup("连续图表"), MenuItem(32961, "C1连续"), MenuItem(32962, "C2连续"), MenuItem(32963, "C3连续"),
    MenuItem(32964, "C4连续"), MenuItem(32965, "C5连续"), MenuItem(32966, "C6连续"), MenuItem(32967, "主力合约"),
    MenuItem(32968, "品种指数"), MenuEnd(),
};
// F11, the function keys and Esc, at the end of most page menus.
constexpr std::array<MenuTemplateItem, 1> kF11 {MenuItem(33158, "窗口放大/恢复\tF11")};
// Repeats keyboard commands for mouse users. The quote lists join this part without the Esc item
// that follows the function keys elsewhere.
constexpr std::array<MenuTemplateItem, 9> kFunctionKeys {
    MenuPopup("功能键"), MenuItem(32903, "上一页\tPgUp"), MenuItem(32904, "下一页\tPgDn"), MenuItem(32905, "首页\tHome"),
    MenuItem(32906, "末页\tEnd"), MenuItem(32907, "分时/K线切换\tF5"), MenuItem(32908, "切换周期\tF8"),
    MenuItem(32909, "资料\tF10"), MenuEnd(),
};
// Kept apart from the function keys so that a menu can leave it out.
constexpr std::array<MenuTemplateItem, 1> kEsc {MenuItem(32902, "返回\tEsc")};
// The usual tail of a page menu, 1 + 9 + 1 = 11 entries. It has no end item for the surrounding
// menu, which the caller still has to add.
constexpr auto kPageKeys = Join(kF11, kFunctionKeys, kEsc);

// Menu 120: the K-line chart pages.
constexpr auto kKLineMenu = Join(Popup("K线图"), kIndicators, kChartTypes, kParameters, kPriceAdjust, kAxisFlip,
    kChartSplit, kPeriods, kSeparator, std::array<MenuTemplateItem, 1> {MenuItem(35322, "查看图表数据")}, kPageKeys, kEnd);
// Menu 209: a futures chart, with the continuous charts of its contract.
constexpr auto kFuturesChartMenu = Join(Popup("期货K线图"), kContinuousCharts, kSeparator, kIndicators, kChartTypes,
    kParameters, kAxisFlip, kChartSplit, kPeriods, kSeparator, kPageKeys, kEnd);
// Menu 238: the multi-contract (spread) chart.
constexpr auto kSpreadChartMenu = Join(Popup("套利分析"), kIndicators,
    std::array<MenuTemplateItem, 2> {MenuItem(33084, "第二坐标选择指标"), MenuItem(33096, "指标叠加开关")}, kChartTypes,
    kChartSplit, kSeparator, std::array<MenuTemplateItem, 1> {MenuItem(33102, "虚拟合约比价/差价")}, kSeparator, kPageKeys, kEnd);
// Menu 323: the tick chart; menu 322 the futures tick chart, with the continuous charts.
constexpr auto kTickItems = Join(kTickIndicators, std::array<MenuTemplateItem, 1> {MenuItem(33093, "参数设置,颜色设置")},
    kChartSplit, kPeriods, kSeparator, kPageKeys);
// The shared tick items carry neither title nor end, so each of the two tick menus supplies its
// own. That gives 1 + 69 + 1 = 71 entries here.
constexpr auto kTickMenu = Join(Popup("Tick"), kTickItems, kEnd);
// The continuous charts and a separator go in front of the shared items: 1 + 10 + 1 + 69 + 1 = 82
// entries.
constexpr auto kFuturesTickMenu = Join(Popup("Tick图表"), kContinuousCharts, kSeparator, kTickItems, kEnd);

// Menu 253: the quote lists ("加入自选板" is inserted at position 3 by the page); menus 351
// and 353 are the option and combination lists, with their own first item.
constexpr std::array<MenuTemplateItem, 15> kAddToBlock {
    MenuPopup("连续合约加入"), MenuItem(34935, "C1加入"), MenuItem(34936, "C2加入"), MenuItem(34937, "C3加入"),
    MenuItem(34938, "C4加入"), MenuItem(34939, "C5加入"), MenuItem(34940, "C6加入"), MenuItem(34941, "C7加入"),
    MenuItem(34942, "C8加入"), MenuItem(34943, "C9加入"), MenuItem(34944, "C10加入"), MenuItem(34945, "C11加入"),
    MenuItem(34946, "C12加入"), MenuEnd(), MenuItem(34947, "主力合约加入"),
};
// Positions count only the top level, and a popup is one entry there: 0 is the add command, 1 the
// popup of C1 to C12, 2 the main contract. An insert at position 3 in menu 253 thus lands just
// before the command that adds all contracts. Changing the first three entries means changing the
// position the page uses as well.
constexpr auto kQuoteListItems = Join(std::array<MenuTemplateItem, 1> {MenuItem(34934, "加入主自选板")}, kAddToBlock,
    std::array<MenuTemplateItem, 4> {MenuItem(34948, "全部合约加入主自选板"), MenuItem(33170, "板块保存"),
                                     MenuItem(34931, "板块另存"), MenuSeparator()},
    kContinuousCharts,
    std::array<MenuTemplateItem, 10> {MenuSeparator(), MenuItem(35318, "复合字段显示/取消"), MenuItem(35319, "复合字段关联设置"),
                                      MenuItem(35317, "大单字段显示/取消"), MenuSeparator(), MenuItem(34998, "选为合约A(套利等)"),
                                      MenuItem(34999, "选为合约B(套利等)"), MenuItem(35324, "预警设置"), MenuSeparator(),
                                      MenuItem(32909, "资料\tF10")},
    kF11, kFunctionKeys);
// Adds only the title and the end, so the positions of the shared items start at 0 inside the
// popup.
constexpr auto kQuoteListMenu = Join(Popup("行情列表"), kQuoteListItems, kEnd);
// The two entries in front move every shared item down by two: what is at position 3 in the quote
// list is at 5 here. Code that goes by position has to allow for this; code that goes by command
// number does not.
constexpr auto kOptionListMenu = Join(Popup("期权列表"),
    std::array<MenuTemplateItem, 2> {MenuItem(33169, "选为期权菜单"), MenuSeparator()}, kQuoteListItems, kEnd);
// Has the same shape and length as the option list, 1 + 2 + 50 + 1 = 54 entries; only the title
// and the first command differ.
constexpr auto kCombinationListMenu = Join(Popup("组合列表"),
    std::array<MenuTemplateItem, 2> {MenuItem(35407, "选为组合菜单"), MenuSeparator()}, kQuoteListItems, kEnd);

// Menu 254: the column header of a quote table.
constexpr std::array<MenuTemplateItem, 17> kHeaderMenu {
    MenuPopup("抬头"), MenuItem(35306, "排序↓"), MenuItem(35307, "排序↑"), MenuItem(35308, "取消排序"), MenuSeparator(),
    MenuItem(33171, "保存抬头"), MenuItem(33172, "另存抬头"), MenuItem(33174, "抬头设置"), MenuItem(34930, "恢复缺省抬头"),
    MenuSeparator(), MenuItem(35317, "大单字段显示/取消"), MenuItem(35318, "复合字段显示/取消"), MenuSeparator(),
    MenuItem(33139, "当前窗口字体设置"), MenuItem(33165, "字体放大"), MenuItem(33166, "字体缩小"), MenuEnd(),
};
// Menu 303: the news pages.
constexpr auto kNewsMenu = Join(Popup("财经信息"),
    std::array<MenuTemplateItem, 3> {MenuItem(33999, "全部财经信息"), MenuItem(33003, "财经信息标题补充"), MenuSeparator()},
    kPageKeys, kEnd);

// The scopes of the keyboard wizard; the popup adds the markets.
const MenuTemplateItem kLookupScopeMenu[] = {
    MenuPopup("范围"),
        MenuItem(33203, "全部\t\t/"),
        MenuItem(33204, "中国期货\t\t;"),
        MenuItem(33205, "沪深证券\t\t."),
        MenuItem(33206, "非沪深券\t\t,"),
        MenuItem(33207, "香港股票"),
    MenuEnd(),
};

// The trade list pages' menus: the funds (336), positions (344), orders (341), conditional
// (342) and arbitrage (335) rows, and the header row (343).
const MenuTemplateItem kAccountMenu[] = {
    MenuPopup("1"),
        MenuItem(35380, "美元帐户(双击鼠标)"),
        MenuSeparator(),
        MenuItem(35370, "查阅结算单"),
        MenuItem(35371, "按日期查阅结算单"),
        MenuItem(35372, "CFMMC结算单"),
        MenuSeparator(),
        MenuItem(35367, "帐户退出"),
        MenuItem(35368, "组退出"),
        MenuItem(35369, "交易退出"),
        MenuSeparator(),
        MenuItem(35375, "修改交易密码"),
        MenuItem(35374, "修改资金密码"),
        MenuItem(35373, "修改美元资金密码"),
        MenuSeparator(),
        MenuItem(35377, "修改权数"),
        MenuItem(35376, "帐户保存"),
        MenuItem(35379, "在用帐户快照"),
    MenuEnd(),
};
// A title such as "1" is never seen when the popup is shown as a context menu; it is there because
// the commands need a popup to sit in.
const MenuTemplateItem kPositionListMenu[] = {
    MenuPopup("1"),
        MenuItem(35404, "按组汇总"),
        MenuItem(35398, "移仓"),
        MenuSeparator(),
        MenuItem(35401, "自对冲申请"),
        MenuItem(35402, "自对冲快捷申请"),
        MenuItem(35403, "自对冲查询"),
    MenuEnd(),
};
// Cancelling comes first, from a single order to a batch or group, then repricing, then the choice
// of which orders are listed. The single cancel 35364 and the reprice 35365 are used again by the
// two menus that follow.
const MenuTemplateItem kOrderListMenu[] = {
    MenuPopup("1"),
        MenuItem(35364, "单笔撤单"),
        MenuItem(35390, "全部撤单"),
        MenuItem(35391, "本批号撤单"),
        MenuItem(35392, "本组撤单"),
        MenuSeparator(),
        MenuItem(35393, "本批号改价下单"),
        MenuItem(35365, "改价下单"),
        MenuSeparator(),
        MenuItem(35394, "显示全部帐户", MF_GRAYED),  // no action: shown disabled
        MenuItem(35394, "显示组", MF_GRAYED),
        MenuSeparator(),
        MenuItem(35395, "显示全部委托单"),
        MenuItem(35396, "显示可撤委托单"),
        MenuItem(35397, "显示不可撤委托单"),
    MenuEnd(),
};
// The first two commands have the numbers of the order list's cancel and reprice but other
// captions. The number alone does not tell which list was clicked, so a handler must also know the
// active list.
const MenuTemplateItem kConditionalListMenu[] = {
    MenuPopup("1"),
        MenuItem(35364, "撤单"),
        MenuItem(35365, "修改"),
        MenuSeparator(),
        MenuItem(35387, "手动平仓"),
        MenuItem(35388, "市价平仓"),
    MenuEnd(),
};
// Contains nothing but the two shared commands, so changes to the meaning of 35364 or 35365 affect
// this list too.
const MenuTemplateItem kArbitrageListMenu[] = {
    MenuPopup("1"),
        MenuItem(35364, "撤单"),
        MenuItem(35365, "修改"),
    MenuEnd(),
};
// The first command acts on one field, so its handler needs to know which column was clicked; the
// second needs no column.
const MenuTemplateItem kListHeaderMenu[] = {
    MenuPopup("1"),
        MenuItem(35399, "隐藏本字段"),
        MenuItem(35400, "显示全部字段"),
    MenuEnd(),
};

// The joined menus are std::array objects and give data() and size(); the plain arrays decay to a
// pointer and take their length from std::size. Entry 249 has no items at all, so code reading the
// table must go by the count and not touch the pointer when it is 0. The entries are not sorted,
// as 249 comes before 246, so a search must not assume rising numbers. A menu that is defined
// above but not listed here cannot be loaded.
const MenuResource kMenus[] = {
    {2, kMainMenu, std::size(kMainMenu)},
    {120, kKLineMenu.data(), kKLineMenu.size()},
    {209, kFuturesChartMenu.data(), kFuturesChartMenu.size()},
    {238, kSpreadChartMenu.data(), kSpreadChartMenu.size()},
    {249, nullptr, 0},  // the news dialogs' menu bar: the news popup is lent to it
    {246, kTabMenu, std::size(kTabMenu)},
    {253, kQuoteListMenu.data(), kQuoteListMenu.size()},
    {254, kHeaderMenu.data(), kHeaderMenu.size()},
    {290, kLookupScopeMenu, std::size(kLookupScopeMenu)},
    {303, kNewsMenu.data(), kNewsMenu.size()},
    {305, kCarePaneMenu, std::size(kCarePaneMenu)},
    {322, kFuturesTickMenu.data(), kFuturesTickMenu.size()},
    {323, kTickMenu.data(), kTickMenu.size()},
    {324, kDataListMenu, std::size(kDataListMenu)},
    {351, kOptionListMenu.data(), kOptionListMenu.size()},
    {353, kCombinationListMenu.data(), kCombinationListMenu.size()},
    // The trade list pages.
    {335, kArbitrageListMenu, std::size(kArbitrageListMenu)},
    {336, kAccountMenu, std::size(kAccountMenu)},
    {341, kOrderListMenu, std::size(kOrderListMenu)},
    {342, kConditionalListMenu, std::size(kConditionalListMenu)},
    {343, kListHeaderMenu, std::size(kListHeaderMenu)},
    {344, kPositionListMenu, std::size(kPositionListMenu)},
};

}  // namespace

// Call this before a window or page loads one of these menus by number. The joined lists were
// already built at compile time, so only the table's address and its entry count are passed on.
void RegisterMenuResources() { platform::RegisterMenuTable(kMenus, std::size(kMenus)); }
